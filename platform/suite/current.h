// The enterprise and branch the run works for (p_przds, p_zkld, set when the operator chooses
// them), and the key that leads the index of every table kept per branch.
#pragma once

#include <string>

namespace platform::suite {

// p_przds and p_zkld ("" before a choice).
std::string przeds();
std::string zaklad();
// p_przds + p_zkld.
std::string branch_key();

}  // namespace platform::suite
