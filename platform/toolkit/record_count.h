// Record counts of the current table.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::tk {

// _REC_COUNT([cPrefix]): the records of the current table visible through its controlling
// order, its scope and its filter; with a prefix only those whose key begins with it. The
// table's record, scope and order are left as they were. 0 when no table is selected.
uint64_t _rec_count(std::string_view prefix = {});

}  // namespace platform::tk
