// Calls of routines of other areas through the routine registry, with a local fallback while
// no area registers them.
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/value.h"
#include "platform/expr/registry.h"

namespace documents {

// Calls a routine by name; when no area has registered it, the fallback runs instead.
platform::Value call_or(std::string_view name, platform::expr::Args& args,
                        const std::function<platform::Value(platform::expr::Args&)>& fallback);

}  // namespace documents
