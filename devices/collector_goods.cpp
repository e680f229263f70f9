// The collector register's goods loading: the goods chosen in the goods-to-group generator go
// into the goods list KOLE_TOW of the current collector (KOLE_URZ), matched in the order that
// suits the collector's kind.
#include "devices/devices.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {

bool kl_tow_gen() {
    db::WorkArea* k = db::areas().find("kole_tow");
    db::WorkArea* urz = db::areas().find("kole_urz");
    if (!k || !urz) return true;
    const bool fk = memvar::log("p_fk") && memvar::log("_wrk_fk");
    const char* set = fk ? "KONTRAHE | GRUPY | GRKONTA | MATGRUPY | MATKONTA | CENNIK | CEN_TOW | "
                           "RYCZ_STA | FK_STAT | FK_KONTA | FK_OBR"
                         : "GRUPY | MATGRUPY | CENNIK | CEN_TOW | RYCZ_STA";
    db::KeepArea keep(k, db::KeepArea::kAll);
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        k->set_order(db::field_num(*urz, "aplikacja") < 6 ? 2 : 4);
        if (!db::_open_set(set, "")) {
            // Nothing is written; the list goes on as it was.
            if (fk) suite::fk_release();
            return true;
        }
    }
    goods::gr_gen_tow(Value(3.0));
    db::_close_set(set);
    return true;
}

namespace {

const expr::Registrar reg_kl_tow_gen("KL_TOW_GEN", [](expr::Args&) { return Value(kl_tow_gen()); });

}  // namespace
}  // namespace devices
