// The load run of a van-sales device: its goods file, its customer file and its parameters file
// written in turn, each only after the one before succeeded, the last starting the transfer to
// the device; the device record's semaphore is held for the whole run.
#include "devices/vansales/device_run.h"
#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {

bool set_export() {
    db::WorkArea* w = db::areas().find("setslo");
    DeviceRun run;
    if (!run.start(w, "Chcesz zal`adowac` urza`dzenie SET ?")) return false;
    const int rows = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    const int cols = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
    tk::WindowGuard window(tk::_rozwin(
        2, 0, 0, rows - 3, cols - 1,
        "Eksport danych do SETa (SET: " + text::_p(alltrim(db::field_value(*w, "nazwa").as_str())) +
            ")",
        Value(32)));
    tk::daj_wzorzec(Value(), Value("Magazyn nr: " + db::field_value(*w, "magazyn").as_str()));
    if (set_tow2plik() && set_kont2plik()) set_wyslanie();
    return true;
}

namespace {
const expr::Registrar reg_set_export("SET_EXPORT", [](expr::Args&) { return Value(set_export()); });
}  // namespace

}  // namespace devices::vansales
