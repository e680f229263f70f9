// The goods substitutes (table ZAMIEN) as the goods deletion needs them: whether a goods item
// takes part in a substitute relation of the branch, and the removal of its relations.
#pragma once

#include <string_view>

namespace goods {

// JEST_ZAMIEN(cKey): cKey is the goods code (13) + purchase price (13, 2 decimals) + warehouse
// (3); true when the goods item stands on either side of a relation of the branch.
bool jest_zamien(std::string_view cKey);
// DEL_ZAMIEN(cKey): deletes every relation of the branch naming the goods item on either side,
// each under its semaphore and record lock; false, with a message, when one could not be.
bool del_zamien(std::string_view cKey);

}  // namespace goods
