// The units-of-measure register (table JM, alias "jm": unit entries with `slownik` " ",
// converter entries with "P"): the register window with its converters window, the unit
// dictionary behind F2 of a unit field, the unit field check, and the conversion look-ups the
// rest of the system uses. A unit code is the unit's number right-aligned in the width of the
// field `jm` (six characters); a converter (base A, converted B, factor m) means 1 A = m B.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "platform/toolkit/tbrowse.h"

namespace goods {

// JMBROWSE(dzialanie, @c_jm_, @c_nazwa_[, @jm_string, cNowaNazwa]): the register window;
// "wybor" chooses, anything else maintains (Tab/Enter to the converters, Del, F4). A text in
// jm_string switches on marking (Plus, F8) and comes back with the marks (" " + code each).
// Ctrl+W, a closing key or Enter while choosing return the current unit through c_jm_ and
// c_nazwa_. True unless the window was left with Esc. The selected area, order and record
// come back.
bool jmbrowse(const platform::Value& dzialanie, platform::Value& c_jm_, platform::Value& c_nazwa_,
              platform::Value* jm_string = nullptr, const platform::Value& cNowaNazwa = {});

// OK_JM(_nazwa_, typing, edit): the name check of the register's forms.
bool ok_jm(const platform::Value& nazwa, bool typing, bool edit);

// SLOWNIK_JM(name, @code, @chosen): the unit dictionary; the chosen unit's name (the given one
// after Esc) and, through code, its code.
platform::Value slownik_jm(const platform::Value& name, platform::Value& code, bool& chosen);

// JM_OK(@code, @name, check): the check of a unit field. With check false the code and the
// name held by the caller are accepted when they are those of one unit; with check true the
// name typed in the active field is accepted when one unit alone bears it. Otherwise the
// register opens for a choice: Esc refuses, a choice sets code and name and accepts.
bool jm_ok(platform::Value& code, platform::Value& name, const platform::Value& check);

// The converters window of one unit (the lower window of the register): INISHJM builds it,
// FRESHSHJM points it at a unit and redraws it, SHJM works it until the operator goes back.
platform::tk::TBrowsePtr inishjm(const std::string& code);
bool freshshjm(platform::tk::TBrowse& b, const std::string& code);
// SHJM leaves, through left_on, the converter the cursor stood on when the operator went back;
// UNMARK_CONVERTERS takes the window's highlight off that row, drawn from that converter.
bool shjm(platform::tk::TBrowse& b, const std::string& code, uint32_t* left_on = nullptr);
void unmark_converters(platform::tk::TBrowse& b, uint32_t left_on);
// SA_PRZELICZNIKI(code): the unit (the current JM record's when code is not a text) has a
// converter of its own.
bool sa_przeliczniki(const platform::Value& code);
// EDYTJMPRZEL(base, @converted, @factor, new): the converter form; true when it was left with
// a key other than Esc and a converted unit was given.
bool edytjmprzel(const std::string& base, platform::Value& converted, platform::Value& factor,
                 bool nowy);
// OKNAZWAPRZEL(base, @code, @name, @from_dictionary, new): the check of the converted unit.
bool oknazwaprzel(const std::string& base, platform::Value& code, platform::Value& name,
                  bool& from_dictionary, bool nowy);

// A unit code as JM holds it: a number right-aligned, a text padded on the left.
std::string unit_code_text(const platform::Value& code);
// JM_NR(name): the code of the first unit whose name begins with the text (blanks count), or
// blanks of the code's width.
std::string jm_nr(const platform::Value& name);
// DAJ_PRZELICZNIK(code1, code2): what a quantity in unit 1 is multiplied by to give unit 2;
// 1 for equal units, the direct converter's factor, else 1 / the reverse one's, else 0.
double daj_przelicznik(const platform::Value& code1, const platform::Value& code2);
// SA_PRZELJM(code1, code2): the units are equal or a converter joins them either way.
bool sa_przeljm(const platform::Value& code1, const platform::Value& code2);

}  // namespace goods
