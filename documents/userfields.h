// User-defined document fields: the print-format code of a field number and the move of the
// values between the editor's variables w_fx<n> and a header record.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// DAJ_NR_H(liczba): "01".."99", then "9A" for 100, "9B" for 101 ...
std::string daj_nr_h(double liczba);

// ZAP_DOD_DANE(zapis, cBaza, cOdn): .T. writes w_fx<n> into the columns F<fx_hash n> of the
// current record of cBaza (NAGLOWEK by default), .F. reads them; with cOdn the values come from
// the header of that reference.
void zap_dod_dane(bool zapis, const platform::Value& cBaza = {}, const platform::Value& cOdn = {});

}  // namespace documents
