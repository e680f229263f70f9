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
// SET_DEL_MOZNA(nMag): the device assignment of warehouse nMag may be removed now: its folder
// holds no intermediate header table, or one that no other station uses and in which no
// document waits.
bool set_del_mozna(int nMag);
// SET_DEL_KAT(nMag): the device warehouse folder of nMag removed with what it holds, only when
// it lies inside the enterprise's data folder; true when it is gone afterwards.
bool set_del_kat(int nMag);

}  // namespace platform::suite
