// The device warehouse folder of a warehouse: named by the warehouse number alone, so it never
// leaves the enterprise's data folder whatever the device record holds.
#include "platform/suite/vansales_folders.h"

#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/folders.h"

namespace platform::suite {

std::string set_katalog(int nMag) {
    return przeds_path() + "SET" + strzero(nMag < 0 ? 0 : nMag, 3);
}

bool doki_w_sys() {
    db::WorkArea* w = db::areas().find("set_nagl");
    if (!w) return false;
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    const int status = w->field_index("status");
    for (uint32_t r = 1; r <= w->table().record_count(); ++r) {
        w->go_to(r);
        if (w->table().deleted()) continue;
        const double s = w->get(status).as_num();
        if (s == 1 || s == 2) return false;
    }
    return true;
}

namespace {
const expr::Registrar reg_doki_w_sys("DOKI_W_SYS", [](expr::Args&) { return Value(doki_w_sys()); });
const expr::Registrar reg_set_katalog("SET_KATALOG", [](expr::Args& a) {
    return Value(set_katalog(static_cast<int>(a[0].as_num())));
});
}  // namespace

}  // namespace platform::suite
