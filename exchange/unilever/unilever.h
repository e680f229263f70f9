// The parameter file of the outside Unilever exporter, "UNILEVER\UNILEVER.PAR" under the
// program's current folder: sixteen lines, a section line before each value (the groups, the
// document kinds, the enterprise and branch that wrote it, the sale price, all goods, the tax
// number's form and the wholesaler's code). The program only keeps the file (PAR_UNILEVER);
// it is written whole under a temporary name and renamed over the last one.
#pragma once

#include <string>

namespace exchange::unilever {

// The values the file holds.
struct Params {
    std::string grupy;            // group list: "|" and the five-character group per group
    std::string doki;             // document-kind list: a blank and the kind per kind
    std::string przeds = "   0";  // enterprise that wrote the file
    std::string zaklad = "0";     // its branch
    double cena_sp = 1;           // the sale price exported: 1, 2 or 3
    bool wszystkie = false;       // all goods when none carries a mark
    double plnip = 1;             // tax number: 1 with dashes, 2 without
    std::string id_oddzial;       // the wholesaler's code given by Unilever
};

// The file in the program's path form.
std::string par_file();
// CZYT_PLIK(...): the file read over the defaults; false when it exists and holds no line, or
// when a value is of no form the screen writes (a sale price other than 1 to 3, a tax-number
// mark other than 1 or 2, a list of another form, of a choice twice or of more than 9 999
// choices, a control byte, a code longer than its field): said with its line, that value's
// default taken (after its message).
bool czyt_plik(Params& p);
// The sixteen lines of the file.
bool write_par_file(const Params& p);
// DAJ_PAR(@nCenaSp, @lWszystkie, @plnip, @IdOddzial): the parameter window; false after Esc
// (the values kept).
bool daj_par(Params& p);
// PAR_UNILEVER(): the settings screen.
bool par_unilever();

}  // namespace exchange::unilever
