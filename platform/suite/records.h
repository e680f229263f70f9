// Reading and writing the fields of the suite's ledger and data tables by name, for the suite's
// services: an unknown field is an error that names it, never a silent no-op.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace platform::suite {

// The open table of that alias, or null.
db::WorkArea* open_area(std::string_view alias);
// The field of the current record (nil at the end of the table).
Value field(db::WorkArea& w, std::string_view name);
void put(db::WorkArea& w, std::string_view name, const Value& v);
// Whether the table has the field.
bool has_field(const db::WorkArea& w, std::string_view name);
// p_przds + p_zkld.
std::string branch_prefix();

}  // namespace platform::suite
