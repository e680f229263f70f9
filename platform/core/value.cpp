#include "platform/core/value.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {
bool g_exact = false;
int g_decimals = 2;

[[noreturn]] void type_error(const char* what, Type t) {
    throw RuntimeError(what, std::string("argument error: ") + type_name(t), 1);
}

// Compares texts as the runtime does. With prefix set, a right side shorter than the left one
// compares equal when it is a prefix (`=` with SET EXACT off).
int compare_text(const std::string& a, const std::string& b, bool prefix) {
    if (prefix && b.size() <= a.size()) {
        int c = std::memcmp(a.data(), b.data(), b.size());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Pad the shorter side with blanks, as trailing blanks do not count.
    size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
        unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}
}  // namespace

bool set_exact() {
    return g_exact;
}
bool set_exact(bool on) {
    bool old = g_exact;
    g_exact = on;
    return old;
}
int set_decimals() {
    return g_decimals;
}
int set_decimals(int n) {
    int old = g_decimals;
    g_decimals = n;
    return old;
}

const char* type_name(Type t) {
    switch (t) {
        case Type::Nil:
            return "nil";
        case Type::Character:
            return "character";
        case Type::Numeric:
            return "numeric";
        case Type::Date:
            return "date";
        case Type::Logical:
            return "logical";
        case Type::Memo:
            return "memo";
        case Type::Array:
            return "array";
        case Type::Block:
            return "code block";
        case Type::Object:
            return "object";
    }
    return "?";
}

Value::Value(double d, int width, int decimals) : type_(Type::Numeric), data_(d) {
    if (decimals < 0) {
        double ip;
        decimals = (std::modf(d, &ip) == 0.0 || !std::isfinite(d)) ? 0 : g_decimals;
    }
    if (width < 0) width = decimals ? 10 + 1 + decimals : 10;
    width_ = static_cast<int16_t>(width);
    decimals_ = static_cast<int16_t>(decimals);
}

char Value::valtype() const {
    switch (type_) {
        case Type::Nil:
            return 'U';
        case Type::Character:
            return 'C';
        case Type::Numeric:
            return 'N';
        case Type::Date:
            return 'D';
        case Type::Logical:
            return 'L';
        case Type::Memo:
            return 'M';
        case Type::Array:
            return 'A';
        case Type::Block:
            return 'B';
        case Type::Object:
            return 'O';
    }
    return 'U';
}

const std::string& Value::str() const {
    if (!is_char()) type_error("str", type_);
    return std::get<std::string>(data_);
}
std::string& Value::str_mut() {
    if (!is_char()) type_error("str", type_);
    return std::get<std::string>(data_);
}
double Value::num() const {
    if (type_ != Type::Numeric) type_error("num", type_);
    return std::get<double>(data_);
}
Date Value::date() const {
    if (type_ != Type::Date) type_error("date", type_);
    return std::get<Date>(data_);
}
bool Value::log() const {
    if (type_ != Type::Logical) type_error("logical", type_);
    return std::get<bool>(data_);
}
Array& Value::arr() const {
    if (type_ != Type::Array) type_error("array", type_);
    return *std::get<ArrayPtr>(data_);
}
const ArrayPtr& Value::array_ptr() const {
    if (type_ != Type::Array) type_error("array", type_);
    return std::get<ArrayPtr>(data_);
}
const BlockPtr& Value::block() const {
    if (type_ != Type::Block) type_error("block", type_);
    return std::get<BlockPtr>(data_);
}
const ObjectPtr& Value::object() const {
    if (type_ != Type::Object) type_error("object", type_);
    return std::get<ObjectPtr>(data_);
}

Value& Value::at(size_t i) const {
    Array& a = arr();
    if (i < 1 || i > a.size())
        throw RuntimeError("array access", "bound error: " + std::to_string(i), 2);
    return a[i - 1];
}

bool Value::same_instance(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Array:
            return std::get<ArrayPtr>(data_) == std::get<ArrayPtr>(o.data_);
        case Type::Block:
            return std::get<BlockPtr>(data_) == std::get<BlockPtr>(o.data_);
        case Type::Object:
            return std::get<ObjectPtr>(data_) == std::get<ObjectPtr>(o.data_);
        default:
            return false;
    }
}

bool Value::equal(const Value& o) const {
    if (is_nil() || o.is_nil()) return is_nil() && o.is_nil();
    if (is_char() && o.is_char()) {
        if (g_exact) return compare_text(str(), o.str(), false) == 0;
        if (o.str().empty()) return true;
        return compare_text(str(), o.str(), true) == 0 && str().size() >= o.str().size();
    }
    if (type_ == Type::Array || type_ == Type::Block || type_ == Type::Object)
        return same_instance(o);
    return compare(o) == 0;
}

bool Value::exact_equal(const Value& o) const {
    if (is_nil() || o.is_nil()) return is_nil() && o.is_nil();
    if (is_char() && o.is_char()) return str() == o.str();
    if (type_ == Type::Array || type_ == Type::Block || type_ == Type::Object)
        return same_instance(o);
    return compare(o) == 0;
}

int Value::compare(const Value& o) const {
    if (is_char() && o.is_char()) return compare_text(str(), o.str(), !g_exact);
    if (type_ != o.type_)
        throw RuntimeError(
            "compare",
            std::string("argument error: ") + type_name(type_) + " and " + type_name(o.type_), 1);
    switch (type_) {
        case Type::Numeric: {
            double a = num(), b = o.num();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case Type::Date: {
            auto a = date().jd, b = o.date().jd;
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case Type::Logical:
            return int(log()) - int(o.log());
        case Type::Nil:
            return 0;
        default:
            throw RuntimeError("compare", std::string("argument error: ") + type_name(type_), 1);
    }
}

}  // namespace platform
