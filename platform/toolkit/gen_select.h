// The selection generator GEN: the operator chooses records of a scope by conditions over a
// catalogue of columns (and by marking them in a list), chooses the order, and the caller's row
// action is applied to every chosen record.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

// GEN with its 22 positional arguments (0-based here):
//   0 run title, 1 -, 2 value blocks, 3 definition strings, 4 captions (the condition columns),
//   5 order blocks (each gives an index order of the current table), 6 order names,
//   7 list value blocks, 8 list captions, 9 scope key block (evaluated with the chosen order
//   set, so the prefix may follow the order), 10 scope test block (a record of the prefix it
//   refuses is passed over: see GenScope),
//   11 row-data callback, 12 row action, 13 -, 14 before-run callback, 15 after-run callback,
//   16 row label block, 17 header and footer callback (gives two lists of lines: the run
//   report's header, printed before the first row, and its footer, taken after the last row),
//   18 -, 19 message for an empty scope, 20 extra-button captions, 21 their callbacks,
//   22 names of the caller's variables kept with the settings (they come back at the next
//   start before the screen is shown, and are kept again as the screen leaves them),
//   23 -, 24 number of passes (one when not a number).
// The operator may narrow the run by a range of the chosen order's key (F4), by marking records
// in the list (F6) and by conditions. The before-run callback sees the choices in the privates
// `r_zakr_od`, `r_zakr_do` (the range), `g_tab_ozn` (not empty when records are marked) and
// `r_selekcji` (the stored selection text of the conditions, empty for none). With a header
// and footer callback the operator chooses the report's device first, and the report is open
// while the rows are treated.
// The table is the current work area. The operator may start any number of runs from the
// screen: after each run, and after one that did not start (the report's device choice left,
// the before-run callback refusing), the screen comes back with the conditions, order, range,
// marks and kept variables as they stand, until the operator leaves it with Esc; then `gen`
// returns, so what a caller makes before the call and removes after it serves every run. In a
// run the before-run callback runs once before any record is visited (false: nothing is
// changed, no after-run callback); every record of the scope gets the row-data callback and
// then the conditions; the records that pass are collected first and then each gets the row
// action standing on it (so an action that changes an index key cannot make the walk skip or
// repeat records); the after-run callback runs once at the end. With several passes the
// before-run callback, the row actions over the same chosen records and the after-run callback
// run again for each pass, its number (1, 2, ...) held in the caller's private `g_przebieg` when
// it has one; a run the operator stopped, or a before-run callback that refuses, makes no
// further pass. A scope a run left empty is told with the empty-scope message and ends the call.
// Conditions and order are kept per caller under the private `extension`, each time the
// operator leaves the screen. False when no run took place.
bool gen(const std::vector<Value>& args);
// Within a row action: how many records the run's row actions treat in this pass (a report over
// many records may read its tables at once instead of per record); 0 outside a run.
size_t gen_records_chosen();

}  // namespace platform::tk
