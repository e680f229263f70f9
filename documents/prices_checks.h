// Sale price checks of a sales line against the goods' highest purchase price and its minimum
// sale price.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// MAX_CENA_ZAK(_mat, _mag, _cena, cOdnosnik): the highest purchase price of the goods in the
// warehouse (counting batches by sp_speqzak, sp_kontrol and sp_uj_stan, and the edited
// document's own items), times sp_zakmnoz (1 to 99.99, else 1), rounded to 2 decimals.
double max_cena_zak(const std::string& mat, double mag, double cena,
                    const std::string& odnosnik = {});

// SP_EQ_MAXZAK(...): true when the price after discount may stay against the purchase price.
// Missing arguments are nil (cMat, nMag, nCena from the current TYMCZAS record).
bool sp_eq_maxzak(double cena_sp, const platform::Value& cena_pobon, bool czy_brut,
                  bool czy_decyzja, const platform::Value& mat = platform::Value(),
                  const platform::Value& mag = platform::Value(),
                  const platform::Value& cena = platform::Value(),
                  const platform::Value& odnosnik = platform::Value());

// SP_EQ_MINSP(...): true when the price after discount may stay against the minimum price.
bool sp_eq_minsp(double cena_sp, const platform::Value& cena_pobon, bool czy_brut, bool czy_decyzja,
                 const platform::Value& mat = platform::Value(),
                 const platform::Value& mag = platform::Value(),
                 const platform::Value& cena = platform::Value());

}  // namespace documents
