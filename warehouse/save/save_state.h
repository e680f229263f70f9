// What the routines of the warehouse save share: the editor's variables read and written by
// name, the shared tables by alias, and the points a test may stop a save at.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"

namespace warehouse::save_detail {

inline double N(std::string_view name) {
    return platform::memvar::num(name);
}
inline bool L(std::string_view name) {
    return platform::memvar::log(name);
}
inline std::string T(std::string_view name) {
    return platform::memvar::text(name);
}
inline platform::Value V(std::string_view name) {
    return platform::memvar::value(name);
}
inline void set(std::string_view name, platform::Value v) {
    platform::memvar::assign(name, std::move(v));
}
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

// The operation code contained in a fixed list ("5a" is in "45a5b5c", "10" in none of "158").
inline bool code_in(const std::string& code, std::string_view list) {
    return !code.empty() && list.find(code) != std::string_view::npos;
}

}  // namespace warehouse::save_detail
