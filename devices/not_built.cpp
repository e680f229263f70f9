// The bodies of the device services not built yet (declared in devices/devices.h).
#include "platform/core/not_built.h"
#include "devices/devices.h"

namespace devices {

bool ciezarzwagi(platform::Value&, const std::string&, int, double) {
    return false;
}

void il_z_wagi() {}

void kl_pl2sp() {
    platform::not_built("KL_PL2SP");
}

}  // namespace devices
