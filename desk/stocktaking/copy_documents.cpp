// The items of chosen saved documents copied onto the stocktaking being edited (F9 of its item
// browse): every counted item of each document appended to the work table, or added to the
// work item of the same goods, warehouse and price when the operator asks for summing. Only
// the work table changes; the shared tables are read.
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "sales/sales.h"
#include "stock/records/fields.h"
#include "desk/stocktaking/stocktaking.h"
#include "desk/stocktaking/stocktaking_internal.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {
std::string choose_documents() { return sales::wyb_dok(Value(false), Value(2)); }
}  // namespace

Seam<std::string()> wyb_dok_inw(&choose_documents);

// Carries the current record of pozycje into the work table. A false result comes only from the
// append and makes kopiuj_inw stop; nLpDod is used only when a row is appended.
bool rek_z_poz(bool czy_sum, Value& nLpDod) {
    db::WorkArea& p = inw::table("pozycje");
    db::WorkArea& t = inw::table("tymczas");
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    t.set_order(2);
    const double cena = db::field_num(p, "cena");
    // Order 2 is sought by goods, warehouse and price in fixed widths. Warehouse 7 at price 12.5
    // gives "  7" followed by "12.50" padded on the left to 13 characters; other widths would miss
    // the row.
    const std::string key = text::_pl(db::field_text(p, "material")) +
                            str(db::field_num(p, "magazyn"), 3) + str(cena, 13, 2);
    if (czy_sum && t.seek(Value(key))) {
        const double old = db::field_num(t, "wartosc_p");
        const double ilosc = db::field_num(t, "ilosc") + db::field_num(p, "ilosc");
        // The value is recomputed from the summed quantity at the work row's price. A row of 10 at
        // 2.50 worth 25.00 that receives 4 more becomes 14 worth 35.00.
        const double wartosc = e_round(ilosc * db::field_num(t, "cena"), 2);
        db::put_field(t, "ilosc", Value(ilosc));
        db::put_field(t, "wartosc_p", Value(wartosc));
        t.table().flush_record();
        // The document total moves by the difference between the row's new and old value, 10.00 in
        // that example, so the other rows need not be read again.
        memvar::assign("suma_wart", Value(e_round(memvar::num("suma_wart") + wartosc - old, 2)));
        return true;
    }
    return add_rek_tymczas("pozycje", true, Value(true), &nLpDod);
}

// s_odn is a run of seven-character entries, each one leading character and a six-character
// reference. The result is false only for an empty string; a run the operator breaks off still
// returns true, and the rows already written stay.
bool kopiuj_inw(const std::string& s_odn) {
    if (s_odn.empty()) return false;
    const int selected = db::areas().current_area();
    db::WorkArea& n = inw::table("naglowek");
    db::WorkArea& p = inw::table("pozycje");
    db::WorkArea& t = inw::table("tymczas");
    db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    const std::string row23 = term::savescreen(23, 0, 23, 79);
    // Holds the saved screen row by reference, so row23 has to be declared before it and outlive
    // it.
    struct Restore {
        int area;
        const std::string& row;
        ~Restore() {
            term::restscreen(23, 0, 23, 79, row);
            db::areas().select_area(area);
        }
    } restore{selected, row23};
    n.set_order(3);
    p.set_order(1);
    const bool czy_sum = tk::decyzja(true, Value("Czy sumowac` powtarzaja`ce sie` pozycje ?"));
    db::areas().select_area(t.number());
    // A work table holding only the blank row a new stocktaking starts with loses that row; a
    // counted row stays.
    if (documents::moj_eof() == 1) {
        db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
        t.set_order(1);
        t.go_top();
        // Only a first row with a blank goods code is removed.
        if (!t.eof() && alltrim(db::field_text(t, "material")).empty()) {
            t.delete_record();
            t.table().flush_record();
        }
    }
    inw::Note note("przepisywanie pozycji z dokumento`w ...");
    Value counter;
    {
        // The counter is started once, in order 4, and then passed by reference through all the
        // documents, so the numbering does not start again with each one.
        db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
        t.set_order(4);
        counter = Value(daj_lp_dod());
    }
    // Stays in force through the whole loop, so the seeks of rek_z_poz cannot add a quantity to a
    // deleted work row.
    detail::DeletedHidden hidden;
    bool stop = false;
    // A string of 14 characters gives two references, taken from offsets 1 and 8; a tail shorter
    // than seven characters is dropped by the division.
    for (size_t i = 0; i < s_odn.size() / 7 && !stop; ++i) {
        const std::string odn = s_odn.substr(i * 7 + 1, 6);
        // A reference without a header is reported and passed over, and the remaining documents
        // are still copied.
        if (!n.seek(Value(suite::branch_key() + odn))) {
            tk::kom3(Value("Brak dokumentu o odnos`niku: \"" + odn + "\"."), 0, 0, 3);
            continue;
        }
        const std::string head = "Dok: " + db::field_text(n, "dokument") +
                                 ", nr: " + alltrim(db::field_text(n, "nr_dowodu")) + ", poz: ";
        // The item number is sought right-aligned in five characters, so the walk begins at item 1
        // and ends at the first record of another branch or document.
        for (bool f = p.seek(Value(suite::branch_key() + odn + "    1")); f && !p.eof(); p.skip(1)) {
            if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") != suite::branch_key() ||
                db::field_text(p, "odnosnik") != odn)
                break;
            tk::daj_wzorzec(Value(), Value(head + alltrim(db::field_text(p, "nr_poz"))));
            // The interruption is tested before the copy, so the item shown at that moment is not
            // written. stop also ends the outer loop.
            if (tk::przerwanie() || !rek_z_poz(czy_sum, counter)) {
                stop = true;
                break;
            }
        }
    }
    return true;
}

namespace {
// A missing or non-character argument becomes an empty string, for which kopiuj_inw returns false
// without touching a table.
const expr::Registrar reg_kopiuj_inw("KOPIUJ_INW", [](expr::Args& a) {
    return Value(kopiuj_inw(a.size() > 0 && a[0].is_char() ? a[0].str() : std::string()));
});
}  // namespace

}  // namespace stock
