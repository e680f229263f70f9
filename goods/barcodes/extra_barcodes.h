// The additional barcodes of goods (table KODYKRES): whether a Delta cash register is
// configured, and the removal of a goods item's additional barcodes.
#pragma once

#include <string_view>

namespace goods {

// JEST_DELTA(): a cash register of the Delta family is configured for the branch.
bool jest_delta();
// DEL_TOW_KODY(cMat, nMag, , lDelta, lRevo): deletes every additional barcode of the goods item
// in the warehouse (KODYKRES opened for the call when it is not open), all or none. False, with
// a message naming the goods item, when they could not be deleted.
bool del_tow_kody(std::string_view cMat, int nMag, bool lDelta, bool lRevo);

}  // namespace goods
