// The report generator GENERUJ: the operator chooses the columns of a report from a catalogue,
// their conditions, the order and the device; the generator walks the main table (and a child
// table), calls the caller's row callbacks and prints the report on the print device.
#pragma once

#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

// GENERUJ with its positional arguments (0-based here; up to 30):
//   0 kind (7), 2/3/4 catalogue: value blocks, definition strings, captions, 6 title,
//   7 order blocks, 8 order names, 9/10 key fields and captions (accepted, not used),
//   11 key prefix block, 12 while block, 13 column-order string (3 characters per catalogue
//   column: its initial position, 0 not shown), 14 row callback, 15 child-row callback,
//   16 child alias, 17 child membership block, 18 child filter block, 21 row heading block,
//   22 before-run callback, 24 after-run callback, 27 extra-button captions, 28 their callbacks.
// Privates for the callbacks: `r_tytul1` (the title line, 75 characters), `przerwanie` (a
// callback sets it true to end the run) and `kolej` (per catalogue column its position, 0 when
// not chosen). A row callback returning "T" leaves its row out. Settings (conditions, order,
// columns) are kept per report under the private `extension`. False when nothing was printed.
bool generuj(const std::vector<Value>& args);

// The report body without the screens: prints rows of the chosen columns on the open device
// (program code and tests). positions: per catalogue column 0 or its position.
struct ReportLayout {
    std::vector<int> columns;  // catalogue indexes (0-based) in report order
    std::vector<int> widths;
};
ReportLayout report_layout(const Value& defs, const Value& captions,
                           const std::vector<int>& positions);

}  // namespace platform::tk
