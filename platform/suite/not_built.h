// Suite services the program calls whose part of the suite is not built yet. Each is declared
// here with the least body that keeps the callers working (platform/suite/not_built.cpp, all in
// one place); the real body replaces it when its part comes.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::suite {

// KONW2STRING(): the document-kind conversion setting of the exchange; "" (none).
std::string konw2string();
// DAJ_KONTRAH(cKind, x, y, lFlag): the customers picker behind a payer field; nil (nothing
// picked).
Value daj_kontrah(const Value& kind);
// F_KONTRAH(lFlag, cKind, @zmienna, @cPayer, lFlag2): the check of a payer code; true (the
// code stays as typed).
bool f_kontrah(Value& zmienna, Value& platnik);
// _FORMA_PL([lFlag]): the list of payment forms behind a payment-form field; nil.
Value _forma_pl(const Value& flag);
// DANE_ARCH(cTable, dDate): the data items of a record as they stood at a date;
// the current ZAKLAD record's bank accounts, as {name, value} pairs (BANK, BANK1 .. BANK5).
Value dane_arch(std::string_view table, const Value& when);
// The numbering-template library (SZABL_GET, SZABL_READ, SZABL_NUM): whether it is there;
// false, so a document number is typed as a plain number.
bool numbering_templates_built();
void szabl_get(const std::string& szablon, int row, int col, const Value& text, const Value& data);
Value szabl_read(const std::string& szablon, const Value& data);
Value szabl_num(const std::string& szablon, const Value& text);

}  // namespace platform::suite
