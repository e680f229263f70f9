// The bodies of the device services not built yet (declared in devices/devices.h).
#include "devices/devices.h"

namespace devices {

bool ciezarzwagi(platform::Value&, const std::string&, int, double) {
    return false;
}

void il_z_wagi() {}

}  // namespace devices
