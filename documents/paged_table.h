// A framed table printed line by line into a document through the print device and carried
// over page ends: the head (top edge, captions, the line under them) is printed where the table
// fits, or on a new page when not even its head and two rows would; a table that does not fit
// in what is left of the page ends each page it fills with its bottom edge, "Do przeniesienia :"
// and the running total, and opens each continuation page with the document's header lines
// (the page number in the first, when pages are numbered), "Przeniesione ze str. " with the page
// it came from, the same total and its head again. On a page too short to hold that header, a
// row and the footer, the table runs on under the document's header lines without carrying.
//
// The header and footer lists (`dev_tytul`, `dev_stopka`) put in force here end with the
// routine; the caller's come back. The page number goes back through nr_str.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace print {

// The lines of one table, built by the caller from its columns and the format's frame.
struct PagedTable {
    std::string head_top;        // the first line of the head (with the text before the table)
    std::string captions;        // the captions row
    std::string separator;       // under the captions, and between rows with `between`
    std::string top;             // the top edge as the continuation header repeats it
    std::string bottom;          // the bottom edge that closes the table
    std::string footer_bottom;   // the bottom edge as the first line of the carry-over footer
    std::string page_bottom;     // the footer's closing line (the page frame's bottom, or "")
    std::string no_title_line;   // stands for the document's last header line when it has none
    std::string total_edge;      // when not empty: the footer's totals line ends with it
    bool between = false;        // a separator line between rows
    bool totals_at_end = false;  // the totals line after the bottom edge
    bool close = true;    // the bottom edge (and totals) printed here; else left to the caller
    int page_prefix = 5;  // characters of the first header line kept before the page number
};

// One row: its printed line, where the total's column starts in it, and what it adds.
struct PagedRow {
    std::string line;
    int value_at = 0;
    double value = 0;
};

struct PagedResult {
    bool byl_eject = false;  // the page ended after the last row (no bottom edge printed)
    int value_at = 0;        // where the total's column starts (0 when no row was printed)
};

// Prints the table of `rows` rows, made in turn by `row` (0-based) as they are printed;
// `fit_rows` the rows the fit test counts. `totals(value_at, total)` is the totals line the
// footer, the continuation header and the table's end show. `total` is the rows' sum on return.
PagedResult print_paged_table(const PagedTable& t, const std::vector<std::string>& tab_nagl,
                              size_t rows, int fit_rows, const std::function<PagedRow(size_t)>& row,
                              const std::function<std::string(int, double)>& totals, int& nr_str,
                              double& total);

}  // namespace print
