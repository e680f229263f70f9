// The period prompt of reports and registers, and the default date of a new document.
#pragma once

#include <functional>

#include "platform/core/value.h"

namespace documents {

// DAJ_OKRES(x, y, NIL, @_data_dok, @okres, @_data_od, @_data_do, @tekst_okr, @end_30): a day,
// a month (okres "YYYYMM") or a range, chosen in the menu "Podaj okres"; true when accepted.
// end_30 receives the 30-character description only when it holds a text.
bool daj_okres(int x, int y, platform::Value& data_dok, platform::Value& okres,
               platform::Value& data_od, platform::Value& data_do, platform::Value& tekst_okr,
               platform::Value* end_30 = nullptr);

// OK_OD_DO(_data_od, _data_do): the end is not empty and not before the start (else the
// message, and false).
bool ok_od_do(const platform::Value& data_od, const platform::Value& data_do);

// The period asked in the small framed window "Okres od... do..." (rows row..row+4, columns
// col..col+18, colour set 38): the start must not be empty, the end is accepted when
// `end_ok` says so (it gives its own message). False after Esc.
bool period_window(int row, int col, platform::Value& data_od, platform::Value& data_do,
                   const std::function<bool()>& end_ok);

// DZIENDATA(czy_faktura): _data_dok := the date of the branch's last document of the working
// month (the day after it when the block gives .T.), else the first day of that month.
void dziendata(const platform::Value& czy_faktura);

// DZIENDATA1(@ddata): the same date with the constant false condition, into ddata only.
bool dziendata1(platform::Value& ddata);

// The name of a month (1-12) from tab_mies, or the program's own table.
std::string month_name(int month);

}  // namespace documents
