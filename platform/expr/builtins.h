// Internal: argument helpers for the built-in functions.
#pragma once

#include <string>

#include "platform/expr/error.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"

namespace platform::expr::builtin {

// Registers a built-in (side-effect free, so TYPE() may call it).
struct Builtin {
    Builtin(std::string_view name, Routine fn) { register_builtin(name, std::move(fn)); }
};

[[noreturn]] inline void arg_error(const char* fn, const Args& a) {
    std::vector<Value> args;
    for (size_t i = 0; i < a.size(); ++i) args.push_back(a[i]);
    throw Error(EG_ARG, fn, "argument error", 0).with_args(std::move(args));
}

inline const std::string& text_arg(const Args& a, size_t i, const char* fn) {
    const Value& v = a[i];
    if (!v.is_char()) arg_error(fn, a);
    return v.str();
}

inline double num_arg(const Args& a, size_t i, const char* fn) {
    const Value& v = a[i];
    if (!v.is_num()) arg_error(fn, a);
    return v.num();
}

// A whole number argument, clamped to the int range; `dflt` when the argument is left out.
inline int int_arg(const Args& a, size_t i, const char* fn, int dflt) {
    const Value& v = a[i];
    if (v.is_nil()) return dflt;
    if (!v.is_num()) arg_error(fn, a);
    double d = v.num();
    if (!(d <= 2e9)) return d > 0 ? 2000000000 : (d < 0 ? -2000000000 : 0);
    if (d < -2e9) return -2000000000;
    return static_cast<int>(d);
}

inline Date date_arg(const Args& a, size_t i, const char* fn) {
    if (!a[i].is_date()) arg_error(fn, a);
    return a[i].date();
}

inline Array& array_arg(const Args& a, size_t i, const char* fn) {
    if (!a[i].is_array()) arg_error(fn, a);
    return a[i].arr();
}

// Texts longer than this are refused rather than built (SPACE(1e12) and the like).
constexpr long long kMaxText = 1LL << 24;

inline void check_length(long long n, const char* fn) {
    if (n > kMaxText) throw Error(EG_STROVERFLOW, fn, "string overflow");
}

// STR(x, width, decimals) computed without text conversions for the common case (|x| from 1
// up to where fifteen significant digits still reach below the decimals, or 0); false when
// the case is not covered, and the caller uses the general STR. The result is the same text.
bool fast_str(double x, int width, int decimals, std::string& out);

}  // namespace platform::expr::builtin
