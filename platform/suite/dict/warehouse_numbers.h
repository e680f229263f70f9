// The warehouses of the branch as numbers, for the runs that walk them all.
#pragma once

#include <vector>

namespace platform::suite {

// The numbers of the warehouses of the branch of the run (p_przds, p_zkld) in the dictionary's
// order, the order its marking shows them in; none when the dictionary cannot be opened. An
// open ID_MAGAZ keeps its order and record.
std::vector<int> warehouse_numbers();

}  // namespace platform::suite
