// The body of a routine whose part of the system is not built yet and that has no neutral
// answer: it says so with a RuntimeError naming the routine (as the runtime reports a routine
// it does not know), so no caller mistakes it for a result.
#pragma once

#include <string_view>

namespace platform {

class RuntimeError;

[[noreturn]] void not_built(std::string_view routine);
// Whether an error is the one not_built raised (its operation names the routine).
bool is_not_built(const RuntimeError& e);

}  // namespace platform
