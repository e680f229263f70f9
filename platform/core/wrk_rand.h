// WRK_RAND: a random whole number for filler and drawings that need no secrecy.
#pragma once

namespace platform {

// WRK_RAND(n): a random whole number from 0 up to n (0 for n below 1).
int wrk_rand(int n);

}  // namespace platform
