#include "platform/core/not_built.h"

#include <string>

#include "platform/core/value.h"

namespace platform {

void not_built(std::string_view routine) {
    // 12: the runtime's code of an undefined function.
    throw RuntimeError(std::string(routine), "not built yet", 12);
}

}  // namespace platform
