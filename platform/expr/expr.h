// The expression language: texts such as index keys, filters, report columns, print formats
// and menu actions are compiled once into a tree and evaluated many times.
//
// Names are resolved as the runtime resolves them: a code block's parameters first, then a
// field of the current work area, then a memory variable (private, then public). Field indexes
// are cached per work area and checked against the area's stamp; routines are bound through the
// registry when the text is compiled (or on first use, when registered later).
//
// Evaluation is single-threaded, as the runtime is: a compiled tree keeps small caches that it
// updates while it runs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"

namespace platform::expr {

namespace detail {
struct Node;
}

class Compiled {
  public:
    Compiled(std::string text, std::shared_ptr<const detail::Node> root);
    const std::string& text() const { return text_; }
    Value eval() const;
    // Whether the text names something that can be assigned (a variable, field, element).
    bool assignable() const;
    // Assigns to what the text names (as `text := v`); an error when it is not assignable.
    void assign(const Value& v) const;

  private:
    std::string text_;
    std::shared_ptr<const detail::Node> root_;
};
using CompiledPtr = std::shared_ptr<const Compiled>;

// Compiles a text; a syntax error throws Error (EG_SYNTAX, operation "&"). The tree is the
// caller's alone while it holds it; a tree every holder let go is given again to the next
// caller compiling the same text (a table reopened does not parse its tags' texts again).
CompiledPtr compile(std::string_view text);
// Like compile, but keeps the last few hundred texts compiled (macros, TYPE, evaluation by text).
CompiledPtr compile_cached(std::string_view text);

Value eval(const Compiled& c);
// Macro evaluation of a text (&(text)); a syntax error is raised to the error block, like any
// other error of the evaluation, with EG_SYNTAX and the operation "&".
Value eval_text(std::string_view text);

// A code block from its text "{|a, b| ...}". Throws Error (EG_SYNTAX) when the text is not
// exactly one code block.
BlockPtr compile_block(std::string_view text);

// A text as a literal of the language, to be put into an expression text: in double quotes,
// any double quote in it written as CHR(34), so that nothing of the text is read as code.
std::string text_literal(std::string_view text);

// Calls a block value with arguments (EVAL); an error when v is not a block.
Value eval_block(const Value& v, std::span<Value> args = {});

// TYPE(text): the type letter of the text's value, "U" when it names something undefined,
// "UE" for a syntax error, "UI" for an error while evaluating. Routines other than the
// side-effect-free built-ins are not called (gives "UI").
std::string type_of_text(std::string_view text);

// Registers a routine that TYPE() may call because it has no side effects (the built-ins,
// and such table functions as RECNO or EOF).
void register_builtin(std::string_view name, Routine fn);
bool is_builtin(std::string_view name);

}  // namespace platform::expr
