// The services of the devices around the program (labels, scales, data collectors) other areas
// use. Routines not built yet are declared here with their bodies in devices/not_built.cpp.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace devices {

// CIEZARZWAGI(@nCiezar, cTowar, nMag, nCena): the weight read from the scale in the goods' unit;
// false (no weight read) meanwhile.
bool ciezarzwagi(platform::Value& ciezar, const std::string& towar, int mag, double cena);
// IL_Z_WAGI(): the weight of the line's goods into the active quantity field; nothing meanwhile.
void il_z_wagi();

// KL_PL2SP(): the run's collector file read into TYMCZAS. Not built yet: an error.
void kl_pl2sp();

}  // namespace devices
