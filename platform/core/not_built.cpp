#include "platform/core/not_built.h"

#include <string>

#include "platform/core/value.h"

namespace platform {

namespace {
constexpr const char* kNotBuilt = "not built yet";
}  // namespace

void not_built(std::string_view routine) {
    // 12: the runtime's code of an undefined function.
    throw RuntimeError(std::string(routine), kNotBuilt, 12);
}

bool is_not_built(const RuntimeError& e) {
    return e.gen_code() == 12 && e.description() == kNotBuilt;
}

}  // namespace platform
