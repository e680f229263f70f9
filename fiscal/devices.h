// The devices of the branch: the count of fiscal devices, the scale of this workstation, and
// the cash drawer of the fiscal printer.
#pragma once

#include "platform/core/value.h"

namespace fiscal {

// ILE_FISKAL(klucz): the FISK_URZ records of the current enterprise and branch whose device
// kind begins with klucz (an empty or non-text klucz: every device). FISK_URZ is opened shared
// for the count when it is not open; otherwise its order and record are as before. 0 when the
// table cannot be opened.
int ile_fiskal(const platform::Value& klucz);

// The device family of scales in FISK_URZ kinds ("  3  1" is the Axis scale).
inline constexpr const char* kScaleFamily = "  3";

// IS_WAGA(): true when a scale is configured for this workstation: a FISK_URZ device of the
// current enterprise and branch of the scale family whose station number (numer) is this
// station's (STATION_NR), or is left empty for every station of the branch.
bool is_waga();

// _dfSzuflady(z_menu): opens the cash drawer of the fiscal printer after the operator agrees;
// from the menu (true) only when a fiscal printer is configured and its driver starts.
void _dfszuflady(bool z_menu);

}  // namespace fiscal
