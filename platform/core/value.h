// The runtime's value: nil, character, numeric, date, logical, memo, array, code block, object.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A calendar date held as its Julian day number; 0 is the empty date.
struct Date {
    int32_t jd = 0;
    bool empty() const { return jd == 0; }
    auto operator<=>(const Date&) const = default;
};

class Value;
using Array = std::vector<Value>;
using ArrayPtr = std::shared_ptr<Array>;

// A compiled code block or any callable the runtime treats as one.
class Block {
  public:
    virtual ~Block() = default;
    // Arguments are passed by reference so a block can assign to its parameters' variables.
    virtual Value eval(std::span<Value> args) = 0;
    // Source text where known ("{|a| a+1}"), for error messages and display.
    virtual std::string text() const { return "{||...}"; }
};
using BlockPtr = std::shared_ptr<Block>;

// Runtime objects (the toolkit's and the program's few classes).
class Object {
  public:
    virtual ~Object() = default;
    virtual std::string class_name() const = 0;
};
using ObjectPtr = std::shared_ptr<Object>;

enum class Type : uint8_t { Nil, Character, Numeric, Date, Logical, Memo, Array, Block, Object };

// Raised for runtime errors (wrong argument types, unknown names ...); the expression layer
// turns it into an error object that callers can catch.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(std::string operation, std::string description, int gen_code = 0)
        : std::runtime_error(operation.empty() ? description : operation + ": " + description),
          operation_(std::move(operation)),
          description_(std::move(description)),
          gen_code_(gen_code) {}
    const std::string& operation() const { return operation_; }
    const std::string& description() const { return description_; }
    int gen_code() const { return gen_code_; }

  private:
    std::string operation_, description_;
    int gen_code_;
};

class Value {
  public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(const char* s) : type_(Type::Character), data_(std::string(s)) {}
    Value(std::string s) : type_(Type::Character), data_(std::move(s)) {}
    Value(std::string_view s) : type_(Type::Character), data_(std::string(s)) {}
    Value(bool b) : type_(Type::Logical), data_(b) {}
    // Numbers: width and decimals as the runtime would display them; -1 picks the defaults
    // (integers 10 wide with no decimals, other values 10 wide plus the decimals setting).
    Value(double d, int width = -1, int decimals = -1);
    Value(int i) : Value(static_cast<double>(i)) {}
    Value(long i) : Value(static_cast<double>(i)) {}
    Value(long long i) : Value(static_cast<double>(i)) {}
    Value(Date d) : type_(Type::Date), data_(d) {}
    Value(ArrayPtr a) : type_(Type::Array), data_(std::move(a)) {}
    Value(BlockPtr b) : type_(Type::Block), data_(std::move(b)) {}
    Value(ObjectPtr o) : type_(Type::Object), data_(std::move(o)) {}

    static Value memo(std::string s) {
        Value v(std::move(s));
        v.type_ = Type::Memo;
        return v;
    }
    static Value array(size_t n = 0) { return Value(std::make_shared<Array>(n)); }
    static Value array(Array items) { return Value(std::make_shared<Array>(std::move(items))); }
    static Value number(double d, int width, int decimals) { return Value(d, width, decimals); }

    Type type() const { return type_; }
    // The letter VALTYPE() gives: U C N D L M A B O.
    char valtype() const;

    bool is_nil() const { return type_ == Type::Nil; }
    bool is_char() const { return type_ == Type::Character || type_ == Type::Memo; }
    bool is_num() const { return type_ == Type::Numeric; }
    bool is_date() const { return type_ == Type::Date; }
    bool is_log() const { return type_ == Type::Logical; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_block() const { return type_ == Type::Block; }
    bool is_object() const { return type_ == Type::Object; }

    // Accessors throw RuntimeError when the type does not match.
    const std::string& str() const;
    std::string& str_mut();
    double num() const;
    int width() const { return width_; }
    int decimals() const { return decimals_; }
    void set_format(int width, int decimals) {
        width_ = static_cast<int16_t>(width);
        decimals_ = static_cast<int16_t>(decimals);
    }
    Date date() const;
    bool log() const;
    Array& arr() const;
    const ArrayPtr& array_ptr() const;
    const BlockPtr& block() const;
    const ObjectPtr& object() const;

    // Shortcuts with a fallback for callers that accept anything.
    std::string as_str(std::string fallback = {}) const { return is_char() ? str() : fallback; }
    double as_num(double fallback = 0) const { return is_num() ? num() : fallback; }
    bool as_log(bool fallback = false) const { return is_log() ? log() : fallback; }

    // 1-based array element access, as the runtime indexes.
    Value& at(size_t i) const;

    // Runtime comparisons. `=` compares texts as a prefix (the right side decides the length,
    // exact when SET EXACT is on); `==` is exact. Both throw RuntimeError on mixed types
    // except with nil, which equals only nil.
    bool equal(const Value& o) const;        // =
    bool exact_equal(const Value& o) const;  // ==
    // <, <=, >, >=: texts byte by byte (the shorter padded as the runtime does), numbers,
    // dates, logicals (.F. < .T.).
    int compare(const Value& o) const;

    // Identity for arrays, blocks and objects (same instance).
    bool same_instance(const Value& o) const;

  private:
    Type type_ = Type::Nil;
    int16_t width_ = 0;
    int16_t decimals_ = 0;
    std::variant<std::monostate, std::string, double, Date, bool, ArrayPtr, BlockPtr, ObjectPtr>
        data_;
};

// SET EXACT: whether `=` on texts compares exactly (default off).
bool set_exact();
bool set_exact(bool on);
// SET DECIMALS: decimals given to computed numbers (default 2).
int set_decimals();
int set_decimals(int n);

// The name of a type for error messages ("character", "numeric" ...).
const char* type_name(Type t);

}  // namespace platform
