// The quantity check of a correction line: a correction cannot give back more of a goods item
// than the corrected document holds. Sums the work table's lines of the goods and warehouse
// (and price, in the register without price history) and the corrected document's items.
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "documents/correction_check.h"

namespace sales {

using platform::Value;
namespace db = platform::db;

// Compares two sums taken with the same test: the work table's lines plus ile_dod, and the
// corrected document's items. With 10 stored, lines of 4 and 3 and ile_dod 5, the sum is 12, the
// excess 2, and an accepted offer lowers ile_dod to 3.
bool s_ok_zwrot(double* ile_dod) {
    if (platform::memvar::num("_faktura") != 11) return true;
    db::WorkArea* t = db::areas().find("TYMCZAS");
    db::WorkArea* p = db::areas().find("POZYCJE");
    if (!t || !p) return true;
    const bool cards = platform::memvar::log("sp_ceny");
    const uint32_t line = t->recno();
    const std::string mat = db::field_text(*t, "material");
    const double mag = db::field_num(*t, "magazyn");
    const double cena = db::field_num(*t, "cena");
    // Compares with values read from the current line before the loops move the work table. The
    // price counts only when sp_ceny is true.
    auto same = [&](db::WorkArea& w) {
        return db::field_text(w, "material") == mat && db::field_num(w, "magazyn") == mag &&
               (!cards || db::field_num(w, "cena") == cena);
    };
    double corrected = ile_dod ? *ile_dod : 0;
    double stored = 0;
    {
        // Order 0 walks the records without an index, so deleted ones are skipped by hand. The
        // guard puts order and record back at the end of the block.
        db::KeepArea keep(t, db::KeepArea::kOrderRecord);
        t->set_order(0);
        for (t->go_top(); !t->eof(); t->skip(1))
            if (!t->table().deleted() && same(*t)) corrected += db::field_num(*t, "ilosc");
    }
    {
        db::KeepArea keep(p, db::KeepArea::kOrderRecord);
        p->set_order(1);
        const std::string odn = platform::memvar::text("_odnosnik");
        // The seek may land on a following key when the document has no items; the loop condition
        // then fails at once and stored stays 0.
        p->seek(Value(platform::suite::branch_key() + odn), true);
        for (; !p->eof() && db::field_text(*p, "odnosnik") == odn &&
               db::field_text(*p, "przeds") == platform::suite::przeds() &&
               db::field_text(*p, "zaklad") == platform::suite::zaklad();
             p->skip(1)) {
            if (!same(*p)) continue;
            if (!cards && db::field_text(*p, "nr_poz") == "    0") continue;
            stored += db::field_num(*p, "ilosc");
        }
    }
    bool ok = true;
    if (corrected > stored) {
        Value lines = Value::array();
        lines.arr().push_back(Value("Wprowadzona ilos`c` przewyx`sza ilos`c` dla towaru "));
        lines.arr().push_back(Value("na dokumencie, kto`rego dotyczy korekta."));
        // A refusal returns false and leaves the quantities as they are; acceptance returns true
        // after lowering one of them.
        ok = platform::tk::decyzja(true, Value("Czy wpisac` maksymalna` ilos`c` ?"), 0, 0, lines);
        if (ok) {
            const double excess = corrected - stored;
            t->go_to(line);
            if (ile_dod)
                *ile_dod -= excess;
            else
                db::put_field(*t, "ilosc", Value(db::field_num(*t, "ilosc") - excess));
        }
    }
    // The caller gets the work table back selected and on the line it was called for.
    t->go_to(line);
    db::areas().select_area(t->number());
    return ok;
}

}  // namespace sales
