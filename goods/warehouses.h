// The warehouse choice list of the barcode search (TAB_MAG_SZ).
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace goods {

// TAB_MAG_SZ(nWarehouse, @nPosition): " Wszystkie " followed by every warehouse of ID_MAGAZ of
// the current enterprise and branch ("  7 " right-aligned in 11 characters), in the table's
// order; nPosition gets the place of nWarehouse in the list, 1 when it is not there. ID_MAGAZ is
// opened for the call when it is not open; an open one keeps its order, scopes and record.
std::vector<std::string> tab_mag_sz(const platform::Value& nWarehouse, int& nPosition);

// The list element of a warehouse number.
std::string warehouse_element(double magazyn);

}  // namespace goods
