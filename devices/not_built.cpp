// Routines of the devices area whose subsystems are not built yet; each raises not_built so no
// caller takes it for a result.
#include "platform/core/not_built.h"
#include "devices/vansales/vansales.h"

namespace devices::vansales {

platform::Value set_sh_doki(int, bool) {
    platform::not_built("SET_SH_DOKI");
}
bool set_ed_doki(int) {
    platform::not_built("SET_ED_DOKI");
}
bool set_export() {
    platform::not_built("SET_EXPORT");
}
bool showposred() {
    platform::not_built("SHOWPOSRED");
}
bool showkontr() {
    platform::not_built("SHOWKONTR");
}

}  // namespace devices::vansales
