// The routine registry: every routine that a text (menu entry, index key, filter, report column,
// print format, hot key) may call is registered once under its upper-case name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::expr {

// The arguments of one call. Each argument is a Value; one passed by reference (@name) is bound
// to the caller's variable, so assigning through operator[] changes that variable.
class Args {
  public:
    Args() = default;
    explicit Args(std::vector<Value> values);
    // Appends an argument by value, or bound to a variable (by reference).
    void push(Value v);
    void push_ref(Value& var);

    void reserve(size_t n) { slots_.reserve(n); }
    // Drops every argument (the storage is kept for the next call).
    void clear() { slots_.clear(); }
    size_t size() const { return slots_.size(); }
    // 0-based; an argument the caller left out reads as nil (and writing it is harmless).
    Value& operator[](size_t i);
    const Value& operator[](size_t i) const;
    bool by_ref(size_t i) const { return i < slots_.size() && slots_[i].ref != nullptr; }
    // True when the argument is missing or nil.
    bool missing(size_t i) const { return i >= slots_.size() || (*this)[i].is_nil(); }

  private:
    struct Slot {
        Value value;
        Value* ref = nullptr;
    };
    std::vector<Slot> slots_;
    mutable Value nil_;
};

using Routine = std::function<Value(Args&)>;

// Registers (or replaces) a routine under name; case is ignored.
void register_routine(std::string_view name, Routine fn);
// The routine registered under name, or nullptr.
const Routine* find_routine(std::string_view name);
// Calls a routine by name; an unknown name raises RuntimeError "undefined function: NAME".
Value call(std::string_view name, Args& args);
Value call(std::string_view name, std::vector<Value> args = {});

// Registration next to a routine's definition:
//   static const expr::Registrar reg_kom3("KOM3", [](expr::Args& a) { ... });
// Two such registrations of one name would leave the program with whichever the loader ran
// last: they are noted, and the link check reports them.
struct Registrar {
    Registrar(std::string_view name, Routine fn);
};
// The names registered more than once by Registrar, sorted.
std::vector<std::string> duplicate_registrations();

}  // namespace platform::expr
