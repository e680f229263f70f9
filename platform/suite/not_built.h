// Suite services the program calls whose part of the suite is not built yet. Each is declared
// here with the least body that keeps the callers working (platform/suite/not_built.cpp, all in
// one place); the real body replaces it when its part comes.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/suite/hidden_codes.h"

namespace platform::suite {

// KONW2STRING(): the document-kind conversion setting of the exchange; "" (none).
std::string konw2string();
// DAJ_KONTRAH(cKind, x, y, lFlag): the customers picker behind a payer field; nil (nothing
// picked).
Value daj_kontrah(const Value& kind);
// _FORMA_PL([lFlag]): the list of payment forms behind a payment-form field; nil.
Value _forma_pl(const Value& flag);
// The numbering-template library (SZABL_GET, SZABL_READ, SZABL_NUM): whether it is there;
// false, so a document number is typed as a plain number.
bool numbering_templates_built();
void szabl_get(const std::string& szablon, int row, int col, const Value& text, const Value& data);
Value szabl_read(const std::string& szablon, const Value& data);
Value szabl_num(const std::string& szablon, const Value& text);

// WYB_MAG("oznacz", 8): the warehouses marked in the dictionary, each STR(n, 3) followed by a
// separator; "wszystkie" (all warehouses) meanwhile.
std::string wyb_mag_oznacz();

}  // namespace platform::suite
