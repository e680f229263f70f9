// The units-of-measure register (table JM, alias "jm": unit entries with `slownik` " ",
// converter entries with "P") as the unit fields elsewhere use it: the register window in
// choosing mode, the unit dictionary behind F2 of a unit field and the unit field check.
#pragma once

#include "platform/core/value.h"

namespace goods {

// JMBROWSE(dzialanie, @c_jm_, @c_nazwa_[, jm_string, cNowaNazwa]): the register window. This
// build serves choosing ("wybor") and the plain browse: the units in name order, incremental
// search, Ins for a new unit (numbered under a lock of the whole table); Ctrl+W, a closing key
// or Enter while choosing return the current unit through c_jm_ and c_nazwa_. True unless the
// window was left with Esc. The selected area, order and record come back.
bool jmbrowse(const platform::Value& dzialanie, platform::Value& c_jm_, platform::Value& c_nazwa_,
              const platform::Value& cNowaNazwa = {});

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

}  // namespace goods
