// What the routines of the warehouse save share: the editor's variables read and written by
// name, the shared tables by alias, and the points a test may stop a save at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "warehouse/vars.h"

namespace warehouse::save_detail {

using vars::L;
using vars::N;
using vars::set;
using vars::T;
using vars::V;

// A variable that exists with the given type ('C', 'N', 'L', 'D').
inline bool exists_as(std::string_view name, char type) {
    const platform::Value* v = platform::memvar::find(name);
    return v && v->valtype() == type;
}

// The table open under the alias; a save without it is a program fault.
platform::db::WorkArea& area(std::string_view alias);
inline void select(platform::db::WorkArea& w) {
    platform::db::areas().select_area(w.number());
}
inline void put(platform::db::WorkArea& w, std::string_view name, const platform::Value& v) {
    platform::db::put_field(w, name, v);
}

// True when the save may go on past the named point (see set_save_point_hook).
bool save_point(std::string_view point);

// What the write's commit was refused with when the e-invoice guard's document could not be
// taken back from the outside sender: told by the save once its locks are given back.
std::vector<std::string>& e_invoice_refusal();

// The operation code contained in a fixed list ("5a" is in "45a5b5c", "10" in none of "158").
inline bool code_in(const std::string& code, std::string_view list) {
    return !code.empty() && list.find(code) != std::string_view::npos;
}

// The receiving number of a move (_dok_2, _nr_d_2, text_d_2) carried by another header, as the
// receiving half's check finds it once the reference is taken (czy_new: a new document), with
// no window; and that check's window, which keeps the operator's answer in text_d_2 and _nr_d_2.
bool receiving_number_taken(bool czy_new);
void ask_receiving_number(bool czy_new);

}  // namespace warehouse::save_detail
