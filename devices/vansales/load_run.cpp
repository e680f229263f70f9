// The load run of a van-sales device: its goods file, its customer file and its parameters file
// written in turn, each only after the one before succeeded, the last starting the transfer to
// the device; the device record's semaphore is held for the whole run.
#include "devices/vansales/device_run.h"
#include "devices/vansales/vansales.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {

bool set_export() {
    db::WorkArea* w = db::areas().find("setslo");
    DeviceRun run;
    if (!run.start(w, "Chcesz zal`adowac` urza`dzenie SET ?")) return false;
    tk::WindowGuard window(run.open_window("Eksport danych do SETa"));
    if (set_tow2plik() && set_kont2plik()) set_wyslanie();
    return true;
}

namespace {
const expr::Registrar reg_set_export("SET_EXPORT", [](expr::Args&) { return Value(set_export()); });
}  // namespace

}  // namespace devices::vansales
