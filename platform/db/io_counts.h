// Counts of the records every table of the process loaded and wrote, and of the reads of index
// files, since it started, for the benchmarks that report the reads and writes of a piece of
// work.
#pragma once

#include <cstdint>

namespace platform::db {

uint64_t records_read();
uint64_t records_written();
uint64_t index_reads();
// Reads and writes of table files (system calls), which buffering and kept records save.
uint64_t table_file_reads();
uint64_t table_file_writes();
// A table on a local disk reads records (and, in shared use, marks) through a view of the file
// (no read call); off, every table reads them with read calls, as on a network file system (for
// tests of that path). On unless set.
void set_file_views(bool on);
// Called by the index files for each read.
void count_index_read();

}  // namespace platform::db
