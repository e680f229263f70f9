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
// The reading side over a tree read by IE_IMPORT: VA_SEEK_NODE (a node of that name made the
// current item; the text only when lWymagane), VA_SEEK_POLE (a value element), VA_CHILDNODE
// (the named node, or the current item when no name is given, entered), VA_VALUE (a value read
// as a value element, wymagana true, or from a node of its own name, else wart_dom; texts get the
// program's Polish letters) and VA_NAME (the current item's name in capitals).
bool va_seek_node(const std::string& nazwa, std::string& opisbledu, bool lWymagane = true);
bool va_seek_pole(const std::string& nazwa, std::string& opisbledu);
bool va_childnode(const std::optional<std::string>& nazwa, std::string& opisbledu,
                  bool lWymagany = true);
bool va_value(const platform::Value& nazwa, platform::Value& wartpola, std::string& opisbledu,
              const platform::Value& wymagana = {}, const platform::Value& wart_dom = {});
std::string va_name();
// FIMP_PRZEB(przebieg): the number of the import run; a number replaces it; the one before is
// returned.
double fimp_przeb(std::optional<double> przebieg = std::nullopt);

// VXMLDATA(ddata): DD.MM.YYYY, "" for the empty date.
std::string vxmldata(platform::Date ddata);

// FIMP_PL(standard): the Polish-letter standard of the suite-XML file ("LATIN2" ...); a text
// replaces it; the standard held before the call is returned.
std::string fimp_pl(const std::optional<std::string>& standard = std::nullopt);
// FIMP_PL_ZN(st_pl): the 18 Polish letters in that standard ("MAZOVIA", "LATIN2", "CP1250",
// "ISOLATIN", compared exactly; plain letters for any other name). The standard is "BRAK" until
// set.
std::string fimp_pl_zn(const std::string& st_pl);

}  // namespace exchange
