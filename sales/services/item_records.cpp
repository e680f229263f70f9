// Item-record helpers of the work table: clearing a line, the stored quantity of summed items,
// and the two steps with which the save of an edited document matches its stored items with
// the work-table lines (find or add the line, move on to the next analytic share).
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

// Carries stored items over into the lines of the work table and keeps the quantities of both
// sides in step. The functions work on the current records of the open areas, so the caller
// positions them first. ustaw_rek reads the item that pozycje stands on and leaves tymczas on the
// line it found or added; nast_poz then moves pozycje on. old_ilosci only reads, and zer_rek_tym
// zeroes the amounts of the line tymczas stands on.
bool zer_rek_tym() {
    db::WorkArea& t = open_area("tymczas");
    for (const char* f :
         {"ilosc", "wartosc_p", "kw_podatku", "wart_brut", "wart_obl", "bonifik_p", "old_cw"})
        db::put_field(t, f, Value(0));
    return true;
}

double old_ilosci(const Value& cOdn, const std::string& sPozSum) {
    if (!cOdn.is_char()) return 0;
    const std::string list = rtrim(sPozSum);
    db::WorkArea& p = open_area("pozycje");
    db::SavedAreas saved;
    saved.save("POZYCJE", 1);
    double sum = 0;
    // The list holds item numbers of five characters with no separator: "    1    3" sums items 1
    // and 3. A shorter tail is ignored, and a number that is not found adds nothing.
    for (size_t k = 0; k + 5 <= list.size(); k += 5)
        if (p.seek(Value(branch_key() + cOdn.str() + list.substr(k, 5))))
            sum += db::field_num(p, "ilosc");
    return sum;
}

bool ustaw_rek(const LineTest& bWarSzuk, const Value& mag_new, const Value& nr_poz_gl,
               const Value& ilosc, const Value& old_ilosc, const Value& lCenaZak,
               const Value& od_brutta) {
    db::WorkArea& t = open_area("tymczas");
    db::WorkArea& p = open_area("pozycje");
    const double new_mag = mag_new.as_num(0);
    const std::string line_id =
        nr_poz_gl.is_char() ? nr_poz_gl.str() : db::field_text(p, "nr_poz_gl");
    const double add = ilosc.as_num(0);
    const bool with_price = lCenaZak.as_log(false);
    const std::string material = db::field_text(p, "material");
    const double magazyn = db::field_num(p, "magazyn"), cena = db::field_num(p, "cena");
    bool found = false;
    // Without a test no line is looked for, so the item gets a line of its own.
    if (bWarSzuk) {
        std::string key = text::_pl(material) + str(magazyn, 3);
        if (with_price) key += str(cena, 13, 2);
        // The order of tymczas is not set here: the active one must begin with material and
        // warehouse, and with the price too when lCenaZak is true.
        if (t.seek(Value(key))) {
            while (!t.eof() && db::field_num(t, "magazyn") == magazyn &&
                   db::field_text(t, "material") == material &&
                   (!with_price || db::field_num(t, "cena") == cena)) {
                // The test takes no arguments; it is called while tymczas stands on the candidate
                // line.
                if (bWarSzuk()) {
                    found = true;
                    break;
                }
                t.skip();
            }
        }
    }
    // An omitted old_ilosc means the item's stored quantity for a new line, but 0 for a line
    // found. With ilosc 4 and a stored item of 10, a new line gets ilosc 4 and old_ilosc 10.
    double old_add = 0;
    if (!found) {
        old_add = old_ilosc.is_num() ? old_ilosc.num() : db::field_num(p, "ilosc");
        // _appe_blan is given no area, so tymczas has to be the current one while the record is
        // added.
        db::AreaGuard g(t.number());
        if (!db::_appe_blan()) return false;
        const bool net = memvar::log("_czy_vat");
        db::put_field(t, "mag_new", Value(new_mag, 3, 0));
        db::put_field(t, "material", Value(material));
        db::put_field(t, "magazyn", Value(magazyn, 3, 0));
        db::put_field(t, "grupa", db::field_value(p, "grupa"));
        db::put_field(t, "cena", Value(cena, 13, 2));
        db::put_field(t, "cena_sp",
                      Value(documents::csp_obl(db::field_num(p, "cena_sp"), Value(net ? "n" : "b"),
                                               Value(false), od_brutta),
                            13, 2));
        db::put_field(t, "nr_poz_gl", Value(line_id));
    } else {
        old_add = old_ilosc.as_num(0);
    }
    db::put_field(t, "ilosc", Value(db::field_num(t, "ilosc") + add, 13, 5));
    db::put_field(t, "old_ilosc", Value(db::field_num(t, "old_ilosc") + old_add, 13, 5));
    t.table().flush_record();
    return true;
}

bool nast_poz() {
    db::WorkArea& p = open_area("pozycje");
    db::WorkArea& tr = open_area("tranpoz");
    const std::string odn = db::field_text(p, "odnosnik");
    db::KeepArea keep(&tr, db::KeepArea::kOrderRecord);
    tr.set_order(1);
    const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
    p.skip();
    // Rows numbered "    0" are passed over as long as tranpoz has an entry for them; the first
    // one without an entry becomes the next item. The result is true even past the document's last
    // item, so the caller has to check where pozycje stands.
    while (!p.eof() && db::field_text(p, "nr_poz") == str(0, 5) &&
           db::field_text(p, "odnosnik") == odn && db::field_text(p, "zaklad") == zaklad &&
           db::field_text(p, "przeds") == przeds) {
        // The key is built from the record number: record 42 gives " 5     42".
        if (!tr.seek(Value(str(5, 2) + str(p.recno(), 7)))) break;
        p.skip();
    }
    return true;
}

}  // namespace sales
