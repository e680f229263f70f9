// The report generator GENERUJ: the operator chooses the columns of a report from a catalogue,
// their conditions, the order and the device; the generator walks the main table (and its
// related tables), calls the caller's row callbacks and prints the report on the print device.
#pragma once

#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

// GENERUJ with its positional arguments (0-based here; up to 30):
//   0 kind (7), 1 per catalogue column its table (" 0|" main, " n|" related table n; none:
//   all of the main table), 2/3/4 catalogue: value blocks, definition strings, captions,
//   5 per catalogue column none or a block giving the multiplier of its numbers (printed and
//   tested by the conditions times it), 6 title (a text, or a list of lines: the first titles
//   the screens, all head the report), 7 order blocks, 8 order names, 9/10 key fields and
//   captions (accepted, not used), 11 key prefix block (evaluated with the chosen order set),
//   12 scope test block (a main row of the prefix it refuses is passed over: see GenScope),
//   13 column-order string (3
//   characters per catalogue column: its initial position, 0 not shown), 14 main-row callback (it
//   positions the related tables), 15 related-row callback, 16 related alias or list of aliases, 17
//   per related table a block on its row, 18 per related table a block on the main row (a related
//   row belongs to the main row while the two give equal values; without 18 while 17 gives true; a
//   constant in 18 instead of a block: rows that do not read the table, made while 17 gives
//   true, also at the table's end),
//   21 row heading block, 22 before-run callback, 24 after-run callback, 27 extra-button
//   captions, 28 their callbacks.
// Each related row that belongs is printed (columns of other related tables blank); a main row
// without any related row is printed alone when argument 1 marks the columns' tables.
// With RelatedRows::under_main_row and the columns' tables marked, each main row is printed as
// a row of its own (none when no main-table column is chosen) and its related rows under it
// carry only their own table's columns; a condition on a related table's column keeps the main
// rows with a related row that meets it.
// With RelatedRows::main_row_once and the columns' tables marked, a main row none of whose
// related tables' columns is printed is printed once, on the first related row that the
// related-row callback takes and the conditions let through (a condition on a related column
// not printed keeps the main rows with any related row that meets it); with a related column
// printed, as with_main_columns.
// Privates for the callbacks: `r_tytul1` (the title line, 75 characters), `przerwanie` (a
// callback sets it true to end the run) and `kolej` (per catalogue column its position, 0 when
// not chosen). A row callback returning "T" leaves its row out. Settings (conditions, order,
// columns) are kept per report under the private `extension`. False when nothing was printed.
// With Totals::summed_columns the rows printed are followed by a rule and a line "RAZEM:" with
// the sum of every numeric column printed whose definition does not end in "$" (a column whose
// values do not add up), each value taken as printed, rounded to the column's decimals.
enum class RelatedRows { with_main_columns, under_main_row, main_row_once };
enum class Totals { none, summed_columns };
bool generuj(const std::vector<Value>& args,
             RelatedRows related_rows = RelatedRows::with_main_columns,
             Totals totals = Totals::none);

// The report body without the screens: prints rows of the chosen columns on the open device
// (program code and tests). positions: per catalogue column 0 or its position.
struct ReportLayout {
    std::vector<int> columns;  // catalogue indexes (0-based) in report order
    std::vector<int> widths;
};
ReportLayout report_layout(const Value& defs, const Value& captions,
                           const std::vector<int>& positions);

}  // namespace platform::tk
