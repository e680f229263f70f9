#include "platform/expr/data_env.h"

namespace platform::expr {

namespace {
DataEnvironment* g_env = nullptr;
}

void set_data_environment(DataEnvironment* env) {
    g_env = env;
}
DataEnvironment* data_environment() {
    return g_env;
}

}  // namespace platform::expr
