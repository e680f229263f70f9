// WRK_RAND over one generator of the process, seeded once from the system's random source.
#include "platform/core/wrk_rand.h"

#include <random>

namespace platform {

int wrk_rand(int n) {
    if (n < 1) return 0;
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n)(gen);
}

}  // namespace platform
