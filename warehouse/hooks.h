// The routines of the areas above warehouse that the warehouse documents call: each a hook under
// the routine's own name, installed by the routine's area at start-up (platform/core/hook.h): the
// joinery order's issue into the edited document (exchange/exchange.h), installed by exchange.
#pragma once

#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace warehouse::above {

// STC_POZWW(@opisbledu): the items of the joinery order issued into TYMCZAS.
extern platform::Hook<bool(platform::Value& opisbledu)> stc_pozww;

}  // namespace warehouse::above
