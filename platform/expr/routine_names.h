// The names of the routines registered so far, for listings and checks of the linked program.
#pragma once

#include <string>
#include <vector>

namespace platform::expr {

// Every registered name, upper case, sorted.
std::vector<std::string> routine_names();

}  // namespace platform::expr
