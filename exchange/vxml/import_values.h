// The values an imported suite-XML document is read into: value blocks (a node's leaf elements
// described as a small table, filled in one call and read by name), the VAT rate of a line or
// goods item, and the conversions of values read from the tree to the types the posting needs.
//
// Reader contract: a reader answers whether the tree could be read; an ok flag by reference
// says whether the data were accepted, and the error text carries the reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace exchange {

// One entry of a value block: the element's name, its read mode (2 required, above 0
// optional, 0 or less not read) and its default, replaced by the value read.
struct BlockEntry {
    std::string name;
    int mode = 1;
    platform::Value value;
};
using ValueBlock = std::vector<BlockEntry>;

// FI_CZYTBLOK(cBlok, @okdok, aWartosci, @opisbledu, lZamkWezel): the block filled from the
// child node cBlok of the current node; back on the current node afterwards unless
// lZamkWezel is false. False when the node, a required element or the way back failed.
bool fi_czytblok(const std::string& cBlok, bool& okdok, ValueBlock& aWartosci,
                 std::string& opisbledu, bool lZamkWezel = true);
// FI_WARTOSC(cPole, aWartosci, @Wartosc, @opisbledu): the value of the first entry of that name
// (letter case ignored); false with "Blednie okreslone pole w tablicy" and nil when none.
bool fi_wartosc(std::string_view cPole, const ValueBlock& aWartosci, platform::Value& Wartosc,
                std::string& opisbledu);

// FI_ST_VAT(@cStVAT, @okstawka, @opisbledu): "StawkaVAT" of the current level turned into the
// program's VAT symbol (cStVAT changed only when the rate is known). True when the element
// was read and the reader is back on the calling level; a refused rate gives true with
// okstawka false.
bool fi_st_vat(std::string& cStVAT, bool& okstawka, std::string& opisbledu);
// The symbol of a percentage and kind of the suite-XML rates ("" for a pair not in the table).
std::string vat_symbol_of(double procent, int rodzaj);
// The percentage of a symbol of the suite-XML rates (-1 for a symbol not in the table).
double vat_percent_of(const std::string& symbol);
// The name of a kind of suite-XML rate, 1 "STANDARD" .. 7 "NIE_ROZL" ("" outside).
std::string vat_kind_name(int rodzaj);

// A value read from the tree as the type the posting needs: the definition file types only some
// elements, so a number, a date or a logical may come as its text.
double num_of(const platform::Value& v);
// A number of the file: a numeric value, or a text that is a plain decimal; false for anything
// else (letters, an exponent, "NaN", a hexadecimal number), out unchanged.
bool number_of(const platform::Value& v, double& out);
// Whether a number can be put into the numeric field of the table open under the alias (its
// width and decimals), so that a put never fails half-way through a document.
bool fits_field(std::string_view alias, std::string_view field, double x);
// Whether a value an element gave fits its field of the table open under the alias whole: a
// text its width once the blanks around it are dropped, a number the field's width and
// decimals; another value, or a field of another type, is not judged here. When it does not
// fit, opisbledu names the element and the field (a value is refused, never cut).
bool value_fits(std::string_view alias, std::string_view field, std::string_view element,
                const platform::Value& v, std::string& opisbledu);
// A text of the file that only describes the document (a remark, a person's name) as the field
// of the table open under the alias keeps it: as read when it fits, else without the blanks
// around it and cut to the field's width, so that it never refuses the document. Codes and
// numbers are not for this: cut, they would name something else (value_fits refuses them).
platform::Value kept_cut(std::string_view alias, std::string_view field, const std::string& text);
// The source document's identification (kind, number and date, `cDokPierw`) as the remarks of
// the header take it when the setting puts it there (`vxml_infod`): the import makes this text
// itself and the number alone may be longer than the remarks, so it is kept cut to their width.
platform::Value source_remarks();
platform::Date date_of(const platform::Value& v);
std::string text_of(const platform::Value& v);

// Why a document's kind symbol as the file gives it (the blanks after it dropped) cannot be the
// kind of a header: there is none, or it is longer than a kind's three characters. Empty when
// it can be.
std::string kind_symbol_refusal(const std::string& symbol);
bool log_of(const platform::Value& v);

// The walk of the lines of "Tabela-pozycje". first_line: the first element of the level made
// current; false, with okdok false and "Brak pozycji dokumentu", when there is none or it is no
// "Pozycja". enter_line: the current element entered as a line, then its "Towar"; an element
// that is no "Pozycja" ends the walk (okdok false, not_a_line the text), a line that cannot be
// entered refuses the document (okdok false).
bool first_line(bool& okdok, std::string& opisbledu);
struct LineEntry {
    bool line = false;     // the current element is a "Pozycja"
    bool entered = false;  // the line was entered
    bool towar = false;    // and its "Towar": the reader stands on the goods' elements
};
LineEntry enter_line(const char* not_a_line, bool& okdok, std::string& opisbledu);

// The import's branch table (imp_zakl, read by name) on the line whose "Towar" the reader stands
// on: taken when the table is no text, or when the current branch's position in it is the line's
// "NrZakladu"; false (the reason in opisbledu) when the table is not 10 long or the line has no
// branch number.
bool line_taken(bool& taken, std::string& opisbledu);

// VA_VALUE with the name given as a text.
bool read_value(const std::string& name, platform::Value& v, std::string& opisbledu, bool required,
                const platform::Value& dflt = {});

}  // namespace exchange
