// Anchor blocks: the get/set block through which an input field built at run time edits a
// variable. Called without arguments it gives the variable's value; called with one it stores
// that value and gives it back.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::tk {

// ANCHORCB(@var): a block over a variable that outlives it (a memory variable of a scope still
// open, or a C++ variable of the caller).
Value anchorcb(Value& var);
// ANCHORCB("name"): a block over the memory variable visible under that name when the block
// runs (a name declared nowhere is an error naming it).
Value anchorcb_by_name(const std::string& name);

}  // namespace platform::tk
