/*
 * Looks the routine up at each call, so one registered later takes over from the fallback.
 */
#include "documents/kinds_common.h"

using namespace platform;

namespace documents {

Value call_or(std::string_view name, expr::Args& args,
              const std::function<Value(expr::Args&)>& fallback) {
    if (expr::find_routine(name)) return expr::call(name, args);
    return fallback(args);
}

}  // namespace documents
