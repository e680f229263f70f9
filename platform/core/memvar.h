// Memory variables: publics that live for the run and privates with dynamic scope.
//
// A routine that declares privates opens a PrivateScope; every routine and code block it calls
// sees those privates by name until the scope ends. A private hides a public or an outer private
// of the same name. Names ignore case and are significant to their first 10 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::memvar {

// The canonical form of a name: upper case, at most 10 characters.
std::string canonical(std::string_view name);

// The variable visible under name (innermost private, else public), or nullptr.
Value* find(std::string_view name);
// Like find, but a missing variable is a runtime error naming it.
Value& get(std::string_view name);
// The visible variable's value, nil when there is none.
Value value(std::string_view name);
// The visible variable's text (character or memo), or the fallback when it is missing or of
// another type.
std::string text(std::string_view name, std::string fallback = {});
// The visible variable's number or logical value, or the fallback when it is missing or of
// another type.
double num(std::string_view name, double fallback = 0);
bool log(std::string_view name, bool fallback = false);

// A variable name read again and again (kept as a static where it is read): it finds its entry
// once and keeps it, so a read by it costs no look-up. What it reads is what a read by the text
// gives at that moment (the innermost private, else the public, else nothing).
class Name {
  public:
    explicit Name(std::string_view name);
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

  private:
    friend Value* find(const Name& name);
    friend Value& assign(const Name& name, Value v);
    std::string canonical_;
    mutable void* entry_ = nullptr;    // the name's entry in the store
    mutable uint64_t generation_ = 0;  // the store's generation the entry belongs to
};

Value* find(const Name& name);
Value& assign(const Name& name, Value v);
Value value(const Name& name);
std::string text(const Name& name, std::string fallback = {});
double num(const Name& name, double fallback = 0);
bool log(const Name& name, bool fallback = false);

// The text of a name literal ("sp_ceny"_mv).
template <size_t N>
struct NameText {
    char text[N];
    consteval NameText(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

inline namespace literals {
// The Name of a literal, one for each text: "sp_ceny"_mv.
template <NameText S>
const Name& operator""_mv() {
    static const Name name(std::string_view(S.text, sizeof(S.text) - 1));
    return name;
}
}  // namespace literals

// Assigns to the visible variable; a name not declared anywhere becomes a private of the
// innermost open scope (a public when no scope is open), as the runtime does.
Value& assign(std::string_view name, Value v);

// Declares a public. An existing public keeps its value; a new one starts as .F.
Value& declare_public(std::string_view name);
bool is_public(std::string_view name);
bool is_private(std::string_view name);

// TYPE() of a variable by name without failing: "U" when it does not exist.
char type_of(std::string_view name);

// Visits every public whose name matches the mask (`*` and `?` wildcards, case ignored),
// in the order they were declared.
void for_each_public(std::string_view mask,
                     const std::function<void(const std::string&, Value&)>& fn);
// Releases publics matching the mask (they cease to exist).
void release_publics(std::string_view mask);
// Sets every visible private matching the mask to nil (SYMNILPRIVATES).
void nil_privates(std::string_view mask);

// Wildcard match of names, case ignored (`*` any run, `?` one character).
bool name_matches(std::string_view name, std::string_view mask);

// Opens a scope of privates for the time of one routine (RAII).
class PrivateScope {
  public:
    PrivateScope();
    ~PrivateScope();
    PrivateScope(const PrivateScope&) = delete;
    PrivateScope& operator=(const PrivateScope&) = delete;

    // PRIVATE name [:= init]: a new private in this scope (hides any outer one).
    Value& declare(std::string_view name, Value init = Value());

  private:
    size_t depth_;
};

// Removes every variable (tests and a clean end of the run).
void reset_all();

}  // namespace platform::memvar
