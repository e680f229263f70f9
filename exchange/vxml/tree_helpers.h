// The tree helpers of the suite-XML files and the Polish-letter standard of the file being
// written or read: every writer of a suite-XML file (and the EDI XML export) builds its part of
// the tree only through VA_ADDNODE, VA_ADDELEM and VA_PARENTNODE, and writes every date through
// VXMLDATA.
//
// Each helper answers whether it did its work and, only on failure, overwrites the caller's
// error text; nothing is shown.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace exchange {

// VA_ADDNODE(nazwa, @opisbledu): a child node added and entered.
bool va_addnode(const std::string& nazwa, std::string& opisbledu);
// VA_ADDELEM(nazwa, wartosc, dlugosc, @opisbledu, lBezBlokow): one value; a text is cut (format
// 33.02 on: to its last dlugosc characters), its Polish letters translated from p_pol to the
// file's standard and escaped. lBezBlokow true: straight into the current node; otherwise in a
// node of its own name.
bool va_addelem(const std::string& nazwa, const platform::Value& wartosc,
                const platform::Value& dlugosc, std::string& opisbledu,
                const platform::Value& lBezBlokow = {});
// VA_PARENTNODE(@opisbledu): the parent node made current.
bool va_parentnode(std::string& opisbledu);
// VXMLDATA(ddata): DD.MM.YYYY, "" for the empty date.
std::string vxmldata(platform::Date ddata);

// FIMP_PL(standard): the Polish-letter standard of the suite-XML file ("LATIN2" ...); a text
// replaces it; the standard held before the call is returned.
std::string fimp_pl(const std::optional<std::string>& standard = std::nullopt);
// FIMP_PL_ZN(st_pl): the 18 Polish letters in that standard ("MAZOVIA", "LATIN2", "CP1250",
// "ISOLATIN"; plain letters for any other name).
std::string fimp_pl_zn(const std::string& st_pl);

}  // namespace exchange
