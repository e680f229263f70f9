// The bodies of the devices services not built yet (declared in devices/devices.h).
#include "devices/devices.h"

namespace devices {

bool is_waga() {
    return false;
}

}  // namespace devices
