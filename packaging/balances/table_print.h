// The framed packaging tables printed line by line through the print device: the document's
// packaging table ("#op"), the packaging a document settled with its counterparty ("#ro") and
// a counterparty's packaging balance. All three have the same nine columns (number, code, name,
// warehouse, price, quantity, unit, value, remarks) whose widths and captions come from the
// table's two layout parameters; a table that runs over a page end closes the page with its
// bottom edge and the running total and opens the next one with the document's header, the
// page it came from, the carried total and its caption rows.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace packaging::tables {

// One printed row: the packaging's card fields (found or not) and the row's figures.
struct Row {
    bool empty = false;  // a row left blank for hand-written additions
    bool card = false;
    std::string material, nazwa_mat, jm;
    double magazyn = 0;
    double cena = 0, ilosc = 0, wart = 0;
};

// Whether the packaging's card was found (found): then its code, name, unit and warehouse
// into the row from the current record of STAN_MAG.
bool take_card(Row& r, bool found);

// The frame and figures of the print format the table goes into.
struct Format {
    bool framed = false, style3 = false, rozdz = false, suma = false, spacja = false;
    int dlugosc = 80;
};

// The layout, margin and page rules of one table printout.
struct Table {
    Format form;
    std::array<int, 9> widths{};
    std::array<std::string, 9> captions;
    std::string lin_przed;  // the text in front of the table (printer strings in place)
    int lin_przed_w = 0;    // its visible width
    bool standalone = false;  // the balance printout: no format, its own title and closing
    int page_prefix = 5;      // characters of the first title line kept before the page number
};

// The format record of a form code of the current branch (POZ_FAKT); false when missing.
bool find_format(const std::string& rodzaj_fa, Format& f);
// The failure printed at the table's place after its window; false.
bool failure(const std::string& window, const std::string& line, int stars);
// The text of the format line before the marker with the printer's strings in place of its
// codes, and its visible width; false when its codes are wrong (already told).
bool text_before(const std::string& linia, const char* marker, std::string& lin_przed, int& width);
// The nine widths and captions from the two layout parameters, an empty one first given its
// default, saved with the other parameters and told with the table's two-line message. True
// when at least one column has a width.
bool layout(Table& t, const char* szer_param, const std::string& szer_default,
            const char* nazw_param, const std::string& nazw_default, const std::string& first_line);

// SPR_P_O(tekst, szer): right-aligned in szer characters, or szer asterisks when too long.
std::string spr_p_o(const std::string& tekst, int szer);
// OP_RAZEM(dl_, total, szer): the totals line of a document table (the total in bold under the
// column starting dl_ characters after the line's start, between the format's edges).
std::string op_razem(int dl_, double total, int szer, const Format& f);
// OP_RAZ_RO(dl_, total, szer, ile_znakow): the same without a frame, at the line width given.
std::string op_raz_ro(int dl_, double total, int szer, int ile_znakow);

// Prints the table of the rows; nr_str the number of the next page, glob_w_op the total of the
// rows' values on return, byl_kom whether the missing-card message was shown. For a standalone
// table the title lines are the printout's own and its closing is left to the caller (the
// bottom edge and totals line, unless the page ended after the last row: byl_eject); a
// document table ends with them (the totals line when the format asks for it).
struct Printed {
    bool byl_eject = false;
    int dl_ = 0;
    int ile_znakow = 0;
    int value_width = 0;
    std::string ostat;  // the bottom edge (a standalone table's caller closes the table)
};
Printed print(const Table& t, const std::vector<std::string>& tab_nagl,
              const std::vector<Row>& rows, int& nr_str, double& glob_w_op, bool& byl_kom);

}  // namespace packaging::tables
