// The goods types the stock reports' generators offer in their type column (the first list of
// T_Glob), as a goods card's type field holds them.
#pragma once

#include "platform/core/value.h"

namespace stock::reports {

platform::Value goods_types();

}  // namespace stock::reports
