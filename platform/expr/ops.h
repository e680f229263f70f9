// The runtime's operators on values, shared by the compiled tree and the built-ins.
// Each throws Error (not yet raised) when the operand types do not fit.
#pragma once

#include "platform/core/value.h"

namespace platform::expr {

// A computed number with the runtime's display width for its decimals.
Value number(double d, int decimals);

Value op_plus(Value a, const Value& b);
Value op_minus(Value a, const Value& b);
Value op_mult(const Value& a, const Value& b);
Value op_div(const Value& a, const Value& b);
Value op_mod(const Value& a, const Value& b);
Value op_pow(const Value& a, const Value& b);
Value op_neg(const Value& a);

bool op_eq(const Value& a, const Value& b);                      // =
bool op_exact(const Value& a, const Value& b);                   // ==
int op_compare(const Value& a, const Value& b, const char* op);  // < <= > >=
bool op_contains(const Value& a, const Value& b);                // a $ b

}  // namespace platform::expr
