// Removal of a set of records of a shared table, one at a time under the table's semaphore and
// the record's own lock, as the goods card's deletion and code change remove what hangs on a
// goods item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/workarea.h"

namespace goods {

// Deletes the records `rows` of the table open in `w` (the selected area), in the order given;
// records already deleted are passed over. Above `bar_from` records a progress bar with
// `bar_title` runs. False when a record could not be taken (its semaphore or lock refused): the
// deletion stops there, the records before it deleted and on disk, it and the rest as they were.
bool delete_records_locked(platform::db::WorkArea& w, const std::vector<uint32_t>& rows,
                           size_t bar_from, const std::string& bar_title = {});

}  // namespace goods
