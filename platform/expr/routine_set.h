// The routines an expression read from data may call.
//
// A text that comes from the data folder or from an outside file (an index key, a print field,
// a condition kept in a table, a filter kept in settings) is compiled against the set of
// routines its job needs. The compiler refuses, before anything runs, a call of any other
// routine and every construct that could reach one or change state: macros (&name, &(...)),
// assignments (:= += ++ ...) and messages to objects (:name). Code blocks written in such a
// text are checked the same way. Texts the program itself holds (its menu file, its own code)
// are compiled with expr::compile and may call anything.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/expr.h"

namespace platform::expr {

class RoutineSet {
  public:
    // `job` names the kind of text in the refusal ("index key", "print field"); routine names
    // ignore case.
    RoutineSet(std::string job, std::initializer_list<std::string_view> routines);
    // A set of `base` and the routines named more.
    RoutineSet(std::string job, const RoutineSet& base,
               std::initializer_list<std::string_view> more);

    const std::string& job() const { return job_; }
    bool allows(std::string_view routine) const;
    // The routines, upper case, sorted.
    const std::vector<std::string>& routines() const { return names_; }

  private:
    std::string job_;
    std::vector<std::string> names_;
};

// Functions of text, numbers, dates and collation that read nothing but their arguments and
// change nothing: what any expression read from data may call.
const RoutineSet& pure_routines();

// The refusal of compile_limited: an Error with EG_NOFUNC, the routine (or construct) as its
// operation and this subcode.
constexpr int kRefusedInData = 1910;

// Compiles a text read from data, refusing what `may_call` does not hold (see above) with an
// Error (EG_NOFUNC, subcode kRefusedInData); a syntax error throws as compile does. Trees are
// reused as compile reuses them, per set.
CompiledPtr compile_limited(std::string_view text, const RoutineSet& may_call);
// Evaluates a text read from data (compiled once, kept as compile_cached keeps texts); a refusal
// or a syntax error is raised to the error block like eval_text's syntax errors.
Value eval_limited(std::string_view text, const RoutineSet& may_call);
// A code block from a text read from data, checked against `may_call`.
BlockPtr compile_block_limited(std::string_view text, const RoutineSet& may_call);
// Whether an error is compile_limited's refusal.
bool refused_in_data(const RuntimeError& e);

}  // namespace platform::expr
