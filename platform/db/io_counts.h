// Counts of the records every table of the process loaded and wrote since it started, for the
// benchmarks that report the record reads and writes of a piece of work.
#pragma once

#include <cstdint>

namespace platform::db {

uint64_t records_read();
uint64_t records_written();

}  // namespace platform::db
