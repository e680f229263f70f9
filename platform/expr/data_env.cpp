#include "platform/expr/data_env.h"

#include <atomic>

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

uint64_t next_area_stamp() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace platform::expr
