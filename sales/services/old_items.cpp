// The stored items of an edited sales document into the journal as deletions, when it is saved
// again: every stored item (main items and their analytic shares) gets a journal record with
// operation 5, and the work table gets a line for every stored quantity the editor no longer
// shows, so that the stock update, which works from ILOSC and OLD_ILOSC of each line, sees the
// whole change. Runs inside the save's transaction; on failure the save abandons the journal.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"
#include "stock/journal/journal.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

void old_items_failed() {
    tk::kom3(Value::array({Value("Niepowodzenie w trakcie zapisu starych pozycji"),
                           Value("edytowanego dokumentu."),
                           Value("Niekto`re pozycje mogl`y zostac` usunie`te !"),
                           Value("Opus`c` edycje` dokumentu i skontaktuj sie`"),
                           Value("z producentem oprogramowania.")}),
             0, 0, 0);
}

}  // namespace

bool prz_ed_sp(const std::string& cOdn) {
    db::WorkArea& t = open_area("tymczas");
    db::WorkArea& n = open_area("naglowek");
    db::WorkArea& p = open_area("pozycje");
    const int selected = db::areas().current_area();
    db::SavedAreas saved;
    saved.save("TYMCZAS", 2);
    saved.save("NAGLOWEK", 3);
    db::areas().select_area(selected);
    const std::string key = branch_key() + cOdn;
    const Value od_brutta =
        n.seek(Value(key)) ? Value(db::field_value(n, "od_brutta").as_log()) : Value(false);
    const bool sp_ceny = memvar::log("sp_ceny");
    const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
    const std::string zero = str(0, 5);

    // Main-line test: an ordinary line of the stored item's main number, or a summed line
    // whose list holds it.
    std::string poz_gl;
    const LineTest main_line = [&] {
        if (db::field_num(t, "mag_new") != 0) return false;
        if (db::field_text(t, "nr_poz_gl") == poz_gl) return true;
        const std::string pozsum = db::field_text(t, "pozsum");
        return !alltrim(pozsum).empty() &&
               rtrim(db::field_text(t, "ktore_sum")).find(poz_gl) != std::string::npos;
    };
    // Every stored lot share gets a line of its own, in the order of the stored records: two
    // shares of one price may be of two lots (two lot dates), and the lot analysis gives each
    // back to its own lot only while it can tell them apart.
    std::string poz2;
    const LineTest share_line;

    bool zwrot = true;
    for (int nPoz1 = 1;; ++nPoz1) {
        if (!p.seek(Value(key + str(nPoz1, 5)))) break;
        poz_gl = db::field_text(p, "nr_poz_gl");
        if (!sp_ceny) {
            zwrot = ustaw_rek(main_line, {}, {}, {}, {}, {}, od_brutta);
            if (zwrot) {
                const std::string pozsum = db::field_text(t, "pozsum");
                poz2 = alltrim(pozsum).empty() ? db::field_text(t, "nr_poz_gl") : pozsum;
                zwrot =
                    ustaw_rek(share_line, Value(-1), Value(poz2), db::field_value(p, "il_analit"),
                              db::field_value(p, "ilosc"), Value(true), od_brutta);
            }
            if (zwrot) {
                const uint32_t main_rec = p.recno();
                p.seek(Value(key + zero));
                while (!p.eof() && db::field_text(p, "nr_poz") == zero &&
                       db::field_text(p, "odnosnik") == cOdn &&
                       db::field_text(p, "zaklad") == zaklad &&
                       db::field_text(p, "przeds") == przeds) {
                    if (db::field_text(p, "nr_poz_gl") == poz_gl) {
                        zwrot = ustaw_rek(share_line, Value(-1), Value(poz2),
                                          db::field_value(p, "il_analit"), Value(0), Value(true),
                                          od_brutta);
                        if (!zwrot) break;
                        db::AreaGuard g(p.number());
                        if (!stock::rek2tran("POZYCJE", 5)) {
                            zwrot = false;
                            break;
                        }
                    }
                    nast_poz();
                }
                p.go_to(main_rec);
            }
        } else {
            zwrot = ustaw_rek(main_line, {}, {}, {}, {}, Value(true), od_brutta);
        }
        if (!zwrot) {
            old_items_failed();
            break;
        }
        db::AreaGuard g(p.number());
        if (!stock::rek2tran("POZYCJE", 5)) {
            zwrot = false;
            break;
        }
    }
    return zwrot;
}

}  // namespace sales
