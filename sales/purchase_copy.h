// The lines of a purchase document copied into the sales work table at their purchase price.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace warehouse {

// KOPPOZPZ(cOdnPz, cOdnSp, czy_waluta): the lines of the document with reference cOdnPz copied
// into the sales work table TYMCZAS at their purchase price (wcena with czy_waluta), with the
// VAT symbols of the matching lines of the sales document cOdnSp. False (with a message) when a
// line could not be added.
bool koppozpz(const platform::Value& zakup, const platform::Value& sprzedaz, bool waluta);
// DAJ_POZ_SP(cOdnSp, cNrPoz, cMat, nMag, nCena): {the VAT symbol} of line cNrPoz of the sales
// document cOdnSp when it holds the same goods and warehouse (and price, without price
// history); an empty array otherwise.
platform::Value daj_poz_sp(const platform::Value& cOdnSp, const std::string& cNrPoz,
                           const std::string& cMat, double nMag, double nCena);

}  // namespace warehouse
