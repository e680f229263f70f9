// The devices area: scales, collectors and the other station devices the program talks to.
// Services not built yet are declared here with bodies in devices/not_built.cpp.
#pragma once

namespace devices {

// IS_WAGA(): whether a scale is configured on this station; false (none).
bool is_waga();

}  // namespace devices
