// Built-in number and date functions.
#include <cmath>

#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/expr/builtins.h"
#include "platform/expr/ops.h"

namespace platform::expr::builtin {

namespace {

const Builtin abs_("ABS", [](Args& a) -> Value {
    double d = num_arg(a, 0, "ABS");
    return Value(std::fabs(d), a[0].width(), a[0].decimals());
});

const Builtin int_("INT", [](Args& a) -> Value { return number(e_int(num_arg(a, 0, "INT")), 0); });

const Builtin round_("ROUND", [](Args& a) -> Value {
    double d = num_arg(a, 0, "ROUND");
    int dec = int_arg(a, 1, "ROUND", 0);
    return number(e_round(d, dec), std::max(dec, 0));
});

// MOD: the remainder with the sign of the divisor.
const Builtin mod_("MOD", [](Args& a) -> Value {
    double x = num_arg(a, 0, "MOD");
    double y = num_arg(a, 1, "MOD");
    if (y == 0)
        return raise(Error(EG_ZERODIV, "MOD", "zero divisor", 1341).with_args({a[0], a[1]}));
    double r = std::fmod(x, y);
    if (r != 0 && ((r < 0) != (y < 0))) r += y;
    return number(r, std::max(a[0].decimals(), a[1].decimals()));
});

Value pick(Args& a, const char* fn, bool want_max) {
    const Value& x = a[0];
    const Value& y = a[1];
    bool ok = (x.is_num() && y.is_num()) || (x.is_date() && y.is_date()) ||
              (x.is_char() && y.is_char()) || (x.is_log() && y.is_log());
    if (!ok) arg_error(fn, a);
    int c = x.compare(y);
    return want_max ? (c >= 0 ? x : y) : (c <= 0 ? x : y);
}

const Builtin max_("MAX", [](Args& a) -> Value { return pick(a, "MAX", true); });
const Builtin min_("MIN", [](Args& a) -> Value { return pick(a, "MIN", false); });

const Builtin sqrt_("SQRT", [](Args& a) -> Value {
    double d = num_arg(a, 0, "SQRT");
    return number(d > 0 ? std::sqrt(d) : 0.0, set_decimals());
});

// E_ROUND(x, n): rounded to n decimals (negative n: tens, hundreds ...);
// E_ROUND(x, width, n): the same with the display width given.
const Builtin e_round_("E_ROUND", [](Args& a) -> Value {
    double d = num_arg(a, 0, "E_ROUND");
    if (!a.missing(2)) {
        int w = int_arg(a, 1, "E_ROUND", 0);
        int dec = int_arg(a, 2, "E_ROUND", 0);
        double r = e_round(d, dec);
        dec = std::max(dec, 0);
        if (w <= 0 || w > 255) return number(r, dec);
        return Value(r, w, dec);
    }
    int dec = int_arg(a, 1, "E_ROUND", 0);
    return number(e_round(d, dec), std::max(dec, 0));
});

const Builtin e_int_("E_INT",
                     [](Args& a) -> Value { return number(e_int(num_arg(a, 0, "E_INT")), 0); });

const Builtin date_("DATE", [](Args&) -> Value { return Value(today()); });
const Builtin time_("TIME", [](Args&) -> Value { return Value(time_hhmmss()); });

// YEAR, MONTH, DAY and DOW give numbers as wide as the runtime shows them.
Value date_part(Args& a, const char* fn, int which, int width) {
    Date d = date_arg(a, 0, fn);
    int y = 0, m = 0, day = 0;
    split_date(d, y, m, day);
    int v = which == 0 ? y : which == 1 ? m : which == 2 ? day : dow(d);
    return Value(static_cast<double>(v), width, 0);
}

const Builtin year_("YEAR", [](Args& a) -> Value { return date_part(a, "YEAR", 0, 5); });
const Builtin month_("MONTH", [](Args& a) -> Value { return date_part(a, "MONTH", 1, 3); });
const Builtin day_("DAY", [](Args& a) -> Value { return date_part(a, "DAY", 2, 3); });
const Builtin dow_("DOW", [](Args& a) -> Value { return date_part(a, "DOW", 3, 3); });

const Builtin cmonth_("CMONTH",
                      [](Args& a) -> Value { return Value(cmonth(date_arg(a, 0, "CMONTH"))); });
const Builtin bom_("BOM", [](Args& a) -> Value { return Value(bom(date_arg(a, 0, "BOM"))); });
const Builtin eom_("EOM", [](Args& a) -> Value { return Value(eom(date_arg(a, 0, "EOM"))); });

}  // namespace

}  // namespace platform::expr::builtin
