// The device warehouse folders of van-sales devices: one folder per warehouse of the enterprise,
// below its data folder, holding the device's exchange files and its intermediate tables.
#pragma once

#include <string>

namespace platform::suite {

// SET_KATALOG(nMag): the device warehouse folder of warehouse nMag (program form, without the
// closing "\"): the enterprise's data folder + "SET" + the warehouse number in three digits.
std::string set_katalog(int nMag);
// DOKI_W_SYS(): true when no document of an earlier read still waits in the open intermediate
// header table set_nagl (status 1: read, 2: its posting failed); documents posted (3) or
// cancelled (4) wait no more. False when the table is not open.
bool doki_w_sys();

}  // namespace platform::suite
