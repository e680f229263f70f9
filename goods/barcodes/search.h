// The barcode search with all its arguments (SZUKAJ_KOD as the document screens and the
// collectors call it). The short form the goods list uses, and USTAW_TOWAR, are declared in
// goods/goods.h.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace goods {

struct BarcodeHit {
    std::string material;  // "" when nothing was found
    double magazyn = 0;
    double cena_sp = 0;  // ZWROC_CENE of the card found (when asked for)
};
struct BarcodeSearch {
    std::string gdzie = "m";     // the price kind passed on to ZWROC_CENE
    bool lWybTowar = true;       // several goods: the operator chooses (else the first)
    platform::Value WyswIlCeny;  // the goods list's display flag
    bool czysc_bufor = false;    // empty the keyboard buffer even with a scanner prefix/suffix
    bool with_price = true;      // the caller wants the sale price
};
// SZUKAJ_KOD(cCode, @cMat, @nMag, @nPrice, ...): the goods card of the code; true with STAN_MAG
// on it. False, with its message, when the code is unknown, its card is missing or the operator
// chose nothing; STAN_MAG and KODYKRES are then as they were.
bool szukaj_kod(const std::string& cbarkod, BarcodeHit& hit, const BarcodeSearch& how);

}  // namespace goods
