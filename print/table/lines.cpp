// Line assembly of the item table: the six fixed lines (top, two headings, heading separator,
// separator between items, bottom), the row lines of an item and the continuation lines that
// carry the rest of a goods description or of the item's additional data.
//
// Invariants: the six fixed lines are equally long, 3 + w(1) + the sum of (3 + w) over the
// other positions; a row line stops at the first position that holds no column in either line;
// the slots of the total columns keep the position of their last printed text for the table.
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/toolkit/print_dev.h"
#include "print/table/table.h"
#include "print/table/table_state.h"

using namespace platform;

namespace print {
namespace table_detail {

std::string frame_char(const char* name) {
    return memvar::text(name);
}

FixedLines build_fixed_lines(const TableState& s) {
    FixedLines l;
    const std::string lg = frame_char("zn_lg"), l1 = frame_char("zn_l1"), ld = frame_char("zn_ld");
    const std::string poz1 = frame_char("zn_poz1"), pion = frame_char("zn_pion");
    l.pocz = s.czy_otocz ? s.left_junction : frame_char("zn_rlg");
    l.nagl1 = l.nagl2 = s.edge;
    l.rozdz = l.rozdz2 = s.left_junction;
    l.ostat = s.czy_otocz ? s.left_junction : frame_char("zn_rld");
    auto close = [&] {
        l.pocz += s.czy_otocz ? s.right_junction : frame_char("zn_rpg");
        l.nagl1 += " " + s.edge;
        l.nagl2 += " " + s.edge;
        l.rozdz += s.right_junction;
        l.rozdz2 += s.right_junction;
        l.ostat += s.czy_otocz ? s.right_junction : frame_char("zn_rpd");
    };
    for (int i = 1; i <= s.rozm; ++i) {
        const int w = zrob_num(i);
        if (w == 0) {
            close();
            return l;
        }
        const std::string run = replicate(poz1, i == 1 ? w + 1 : w + 2);
        l.pocz += (i == 1 ? "" : lg) + run;
        for (int line = 1; line <= 2; ++line) {
            const int c = daj_indeks(line, i);
            std::string& h = line == 1 ? l.nagl1 : l.nagl2;
            h += i == 1 ? "" : pion;
            h += c == 0 ? space(w) : centr(s.cols[static_cast<size_t>(c)].title, w);
        }
        l.rozdz += (i == 1 ? "" : l1) + run;
        l.rozdz2 += (i == 1 ? "" : l1) + run;
        l.ostat += (i == 1 ? "" : ld) + run;
        if (i == s.rozm) close();
    }
    if (s.rozm == 0) close();
    return l;
}

std::string build_row(TableState& s, int line, Value& byl_kom, const std::string& item_text) {
    const std::string pion = frame_char("zn_pion");
    const int description_line = line == 1 ? 0 : std::max(s.gdzie_pelna_n, s.gdzie_p_dod);
    std::string row = s.edge;
    for (int i = 1; i <= s.rozm; ++i) {
        const std::string t = zrob_kolej(line, i, description_line, false, byl_kom, item_text);
        if (t.empty()) {
            row += " " + s.edge;
            break;
        }
        if (i > 1) row += pion;
        const int col = s.indeks ? static_cast<int>(s.indeks->as_num()) : 0;
        for (size_t k = 0; k < kTotalColumns.size(); ++k) {
            if (kTotalColumns[k] != col) continue;
            s.dl_[k] = static_cast<int>(row.size());
            if (line == 2) s.wiersz_2[k] = true;
        }
        row += t;
        if (i == s.rozm) row += " " + s.edge;
    }
    return row;
}

void print_continuations(TableState& s, int r, const Value& blok_s, Value& byl_kom,
                         const std::string& item_text) {
    if (s.gdzie_pelna_n == r) {
        const int count = mlcount(text(s.mag, "opis"), s.width(16));
        for (int ii = 2; ii <= count; ++ii) linie_opisu(s.rozm, ii, blok_s, byl_kom);
    } else if (s.gdzie_p_dod == r) {
        const int count = mlcount(item_text, s.width(48));
        for (int ii = 2; ii <= count; ++ii) linie_opisu(s.rozm, ii, blok_s, byl_kom, item_text);
    }
}

}  // namespace table_detail

using namespace table_detail;

void linie_opisu(int rozm, int ii, const Value& blok_s, Value& byl_kom, const std::string& cText) {
    TableState* s = current();
    if (!s) return;
    const std::string pion = frame_char("zn_pion");
    std::string line = s->edge;
    for (int i = 1; i <= rozm; ++i) {
        const std::string t = zrob_kolej(ii, i, 0, true, byl_kom, cText);
        if (t.empty()) {
            line += " " + s->edge;
            break;
        }
        line += (i == 1 ? "" : pion) + t;
        if (i == rozm) line += " " + s->edge;
    }
    tk::dev_linia(Value(line), blok_s);
}

}  // namespace print
