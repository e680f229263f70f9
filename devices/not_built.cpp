// The bodies of the device services not built yet (declared in devices/devices.h).
#include "platform/core/not_built.h"
#include "devices/devices.h"

namespace devices {

bool kl_daj_tow(int, const std::string&) {
    platform::not_built("KL_DAJ_TOW");
}

void kl_rap_kop() {
    platform::not_built("KL_RAP_KOP");
}

}  // namespace devices
