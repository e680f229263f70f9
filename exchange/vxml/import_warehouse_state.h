// What the steps of an imported warehouse document share: the editor's private variables read
// and written by name (the warehouse editor's readers), the tables by alias.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "warehouse/vars.h"

namespace exchange::import_detail {

using warehouse::vars::D;
using warehouse::vars::L;
using warehouse::vars::N;
using warehouse::vars::set;
using warehouse::vars::T;
using warehouse::vars::V;

// The table open under the alias; a posting without it is a program fault.
platform::db::WorkArea& area(std::string_view alias);
inline void select(platform::db::WorkArea& w) {
    platform::db::areas().select_area(w.number());
}
inline void put(platform::db::WorkArea& w, std::string_view name, const platform::Value& v) {
    platform::db::put_field(w, name, v);
}
// The enterprise and branch that lead every key.
inline std::string branch_key() {
    return T("p_przds") + T("p_zkld");
}
// A refusal of the document: okdok false, the reason in its refused form.
void refuse(bool& okdok, std::string& opisbledu, const std::string& reason);

}  // namespace exchange::import_detail
