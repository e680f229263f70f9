// The goods card of an imported document line: found in STAN_MAG by code and warehouse, or
// added and filled from the line's "Towar" node; refreshed from the node when the import's
// setting vxml_amat asks for it.
#pragma once

#include <string>

namespace exchange {

// FI_TOW_SYNT(cMat, nMag, nGr, lLock, @okmat, @opisbledu): with the reader on the children of
// "Towar". True when the node's elements could be read; okmat false when the card could not be
// locked or added, its VAT rate was refused, or its goods type number is not 1 to 5. On success
// STAN_MAG stands on the card (order 4) and no lock of this routine is left; after a failure it
// is put back as it was, and a card added by this call is deleted.
bool fi_tow_synt(const std::string& cMat, double nMag, double nGr, bool lLock, bool& okmat,
                 std::string& opisbledu);

// The key of a goods card in STAN_MAG order 4 (enterprise, branch, "11", code, warehouse).
std::string card_key(const std::string& material, double magazyn);
// The key of a purchase-price lot in STAN_MAG order 2.
std::string lot_key(const std::string& material, double cena, double magazyn);
// The goods code as the stock keys hold it: padded or cut to 13.
std::string goods_code(const std::string& skrot);

}  // namespace exchange
