#include "platform/expr/ops.h"

#include <cmath>
#include <string>

#include "platform/core/strings.h"
#include "platform/expr/error.h"

namespace platform::expr {

namespace {

[[noreturn]] void arg_error(const char* op, const Value& a, const Value& b) {
    throw Error(
        EG_ARG, op,
        std::string("argument error: ") + type_name(a.type()) + " and " + type_name(b.type()))
        .with_args({a, b});
}

// A date moved by n days; n must be a day count a calendar can hold.
Value shift_date(const char* op, const Value& date, double n) {
    if (!(std::fabs(n) < 1e7))
        throw Error(EG_ARG, op, "argument error: date out of range").with_args({date, Value(n)});
    return Value(Date{date.date().jd + static_cast<int32_t>(n)});
}

}  // namespace

Value number(double d, int decimals) {
    if (decimals < 0) decimals = 0;
    int width = std::fabs(d) < 1e10 ? 10 : 20;
    if (decimals > 0) width += decimals + 1;
    return Value(d, width, decimals);
}

Value op_plus(Value a, const Value& b) {
    if (a.is_char() && b.is_char()) {
        if (a.type() == Type::Memo) a = Value(std::move(a.str_mut()));
        a.str_mut() += b.str();
        return a;
    }
    if (a.is_num() && b.is_num())
        return number(a.num() + b.num(), std::max(a.decimals(), b.decimals()));
    if (a.is_date() && b.is_num()) return shift_date("+", a, b.num());
    if (a.is_num() && b.is_date()) return shift_date("+", b, a.num());
    arg_error("+", a, b);
}

Value op_minus(Value a, const Value& b) {
    if (a.is_char() && b.is_char()) {
        // The left side's trailing blanks move to the end of the result.
        std::string s = std::move(a.str_mut());
        size_t end = s.find_last_not_of(' ');
        size_t keep = end == std::string::npos ? 0 : end + 1;
        size_t blanks = s.size() - keep;
        s.resize(keep);
        s += b.str();
        s.append(blanks, ' ');
        return Value(std::move(s));
    }
    if (a.is_num() && b.is_num())
        return number(a.num() - b.num(), std::max(a.decimals(), b.decimals()));
    if (a.is_date() && b.is_date()) return Value(a.date().jd - b.date().jd);
    if (a.is_date() && b.is_num()) return shift_date("-", a, -b.num());
    arg_error("-", a, b);
}

Value op_mult(const Value& a, const Value& b) {
    if (!a.is_num() || !b.is_num()) arg_error("*", a, b);
    return number(a.num() * b.num(), a.decimals() + b.decimals());
}

Value op_div(const Value& a, const Value& b) {
    if (!a.is_num() || !b.is_num()) arg_error("/", a, b);
    if (b.num() == 0) throw Error(EG_ZERODIV, "/", "zero divisor", 1340).with_args({a, b});
    return number(a.num() / b.num(), set_decimals());
}

Value op_mod(const Value& a, const Value& b) {
    if (!a.is_num() || !b.is_num()) arg_error("%", a, b);
    if (b.num() == 0) throw Error(EG_ZERODIV, "%", "zero divisor", 1341).with_args({a, b});
    return number(std::fmod(a.num(), b.num()), std::max(a.decimals(), b.decimals()));
}

Value op_pow(const Value& a, const Value& b) {
    if (!a.is_num() || !b.is_num()) arg_error("**", a, b);
    double r = std::pow(a.num(), b.num());
    if (!std::isfinite(r)) throw Error(EG_NUMERR, "**", "numeric error").with_args({a, b});
    return number(r, set_decimals());
}

Value op_neg(const Value& a) {
    if (!a.is_num())
        throw Error(EG_ARG, "-", std::string("argument error: ") + type_name(a.type()));
    Value r(-a.num(), a.width(), a.decimals());
    return r;
}

namespace {
bool comparable(const Value& a, const Value& b) {
    if (a.is_char() && b.is_char()) return true;
    return a.type() == b.type();
}
}  // namespace

bool op_eq(const Value& a, const Value& b) {
    if (a.is_nil() || b.is_nil()) return a.is_nil() && b.is_nil();
    if (!comparable(a, b)) arg_error("=", a, b);
    return a.equal(b);
}

bool op_exact(const Value& a, const Value& b) {
    if (a.is_nil() || b.is_nil()) return a.is_nil() && b.is_nil();
    if (!comparable(a, b)) arg_error("==", a, b);
    return a.exact_equal(b);
}

int op_compare(const Value& a, const Value& b, const char* op) {
    if (!comparable(a, b)) arg_error(op, a, b);
    switch (a.type()) {
        case Type::Character:
        case Type::Memo:
        case Type::Numeric:
        case Type::Date:
        case Type::Logical:
        case Type::Nil:
            return a.compare(b);
        default:
            arg_error(op, a, b);
    }
}

bool op_contains(const Value& a, const Value& b) {
    if (!a.is_char() || !b.is_char()) arg_error("$", a, b);
    return contains(a.str(), b.str());
}

}  // namespace platform::expr
