// The device warehouse folders of van-sales devices: one folder per warehouse of the enterprise,
// below its data folder, holding the device's exchange files and its intermediate tables.
#pragma once

#include <string>

namespace platform::suite {

// SET_KATALOG(nMag): the device warehouse folder of warehouse nMag (program form, without the
// closing "\"): the enterprise's data folder + "SET" + the warehouse number in three digits.
std::string set_katalog(int nMag);

}  // namespace platform::suite
