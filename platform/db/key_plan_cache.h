// Key plans shared by the orders whose tables read a text the same way: the plan of a text
// depends only on the fields its names find (their positions, types and widths), so a table
// opened again, or made again with the same fields, takes the plan worked out before.
#pragma once

#include <memory>
#include <string_view>

#include "platform/db/key_plan.h"

namespace platform::db {

class Table;

// KeyPlan::compile(t, text), or the plan it gave for a table whose fields the text's names find
// alike. A text naming another area (->) is compiled each time: its plan depends on the
// aliases open.
std::shared_ptr<const KeyPlan> shared_key_plan(const Table& t, std::string_view text);

}  // namespace platform::db
