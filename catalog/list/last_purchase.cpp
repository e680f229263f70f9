// The last purchase of a goods item into a warehouse (OSTATNI_ZAKUP): from the newest document
// item of the goods item in that warehouse backwards, the first whose document is a purchase
// into stock (direction "z", stock effect "3") with a supplier in the customer register is
// shown with its supplier until a key is pressed. It reads only; STAN_MAG comes back to its
// record, the other tables to their saved state, F3 to its binding, and the keyboard buffer
// is left empty.
#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

namespace {

// The result can be null. Only kontrahe is tested for that at its use; the other three tables must
// first pass saved.save.
db::WorkArea* open_area(const char* alias) {
    return db::areas().find(alias);
}

// The result window: the document and supplier of the purchase found.
void show_purchase(const std::string& mat, double mag, double cena, db::WorkArea& nag,
                   db::WorkArea& kon) {
    tk::ColourSetGuard colours{Value(38)};
    tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
    // Output is held back until dispend, so the window and its texts appear in one step.
    term::dispbegin();
    tk::WindowGuard okno(
        tk::_rozwin(-2, 8, 5, 15, 75, "Dane ostatniego dokumentu zakupu i dostawcy", Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    // Positions count from the window's corner at row 8, column 5: label(2, 3) writes at row 10,
    // column 8.
    const auto label = [](int r, int c, const std::string& t) {
        term::devpos(8 + r, 5 + c);
        term::devout(t);
    };
    const auto value = [&bold](int r, int c, const std::string& t) {
        term::devpos(8 + r, 5 + c);
        term::devout(t, bold);
    };
    label(2, 3, "Towar: ");
    value(2, 10, mat);
    label(2, 23, ", mag.: ");
    value(2, 31, str(mag, 3, 0));
    label(2, 34, ", cena: ");
    value(2, 42, str(cena, 13, 2));
    label(3, 3, "Dokument: ");
    value(3, 13, db::field_text(nag, "dokument") + " " + db::field_text(nag, "nr_dowodu"));
    label(3, 44, ", data: ");
    const Value data = db::field_value(nag, "data_dok");
    // A field without a date is shown as blank.
    value(3, 52, data.is_date() ? dtoc(data.date()) : "");
    label(4, 3, "Dokument obcy: ");
    value(4, 18, db::field_text(nag, "dok_obcego") + " " + db::field_text(nag, "nr_obcego"));
    label(5, 3, text::_p("Kontrahent (skro`t): "));
    value(5, 23, db::field_text(kon, "skrot"));
    label(6, 3, text::_p("Nazwa: "));
    std::string nazwa = alltrim(db::field_text(kon, "nazwa"));
    // A longer name is cut to 52 characters plus three dots, 55 in all. Starting at column 15 it
    // ends at column 69, inside the window's right edge at 75.
    if (nazwa.size() > 55) nazwa = nazwa.substr(0, 52) + "...";
    value(6, 10, nazwa);
    term::dispend();
    term::e_inkey(0);
}

}  // namespace

// Takes code, warehouse and price from the stock record, then follows each item of pozycje through
// odnosnik to its header in naglowek, and from there to the document type and the supplier. The
// first item that passes all the tests is shown and ends the search.
void ostatni_zakup(uint32_t recno) {
    db::WorkArea& sm = stock::stan_mag();
    const uint32_t back = sm.recno();
    // F3 loses its binding for the duration, so pressing it in here does not start the handler
    // bound outside.
    const Value f3 = term::setkey(term::K_F3, Value());
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // Every way out after this point goes through finish: the refused record, the exception and
    // the normal end.
    const auto finish = [&] {
        sm.go_to(back);
        term::setkey(term::K_F3, f3);
        term::clear_keyboard();
    };
    sm.go_to(recno);
    const bool ceny = memvar::log("sp_ceny");
    // The number comes from the caller, so the record is checked before use: it must exist, belong
    // to the current enterprise and branch, and have filt "11" with sp_ceny on or "0 " (with its
    // blank) with it off.
    if (sm.eof() || db::field_text(sm, "przeds") != przeds ||
        db::field_text(sm, "zaklad") != zaklad ||
        db::field_text(sm, "filt") != (ceny ? "11" : "0 ")) {
        Value lines = Value::array();
        lines.arr().push_back(
            Value("Brak w bazie STAN_MAG.dbf rekordu o numerze " + alltrim(str(recno))));
        lines.arr().push_back(Value("lub rekord posiada niepoprawne dane!"));
        tk::kom3(lines, 0, 0, 3);
        finish();
        return;
    }
    const std::string mat = db::field_text(sm, "material");
    const double mag = db::field_num(sm, "magazyn");
    const double cena = db::field_num(sm, "cena");
    try {
        // Declared inside the try block, so the saved areas are restored before finish moves
        // STAN_MAG back, also when an exception is thrown.
        db::SavedAreas saved;
        if (!saved.save("pozycje", 3) || !saved.save("naglowek", 3) || !saved.save("dokument", 1))
            throw RuntimeError("OSTATNI_ZAKUP", "the document tables are not open");
        db::WorkArea& poz = *open_area("pozycje");
        db::WorkArea& nag = *open_area("naglowek");
        db::WorkArea& dok = *open_area("dokument");
        db::WorkArea* kon = open_area("kontrahe");
        // The key joins enterprise, branch, goods code in collation form and the warehouse in
        // three places, so warehouse 7 is sought as "  7".
        const std::string key = przeds + zaklad + text::_pl(mat) + str(mag, 3, 0);
        db::areas().select_area(poz.number());
        // The scope is set before counting, so the progress bar's total covers the items of this
        // key and not the whole table.
        db::db_set_scope(poz, 255, Value(key));
        const double total = static_cast<double>(db::cmx_key_count(poz));
        // The last argument asks for the last record with this key instead of the first, which is
        // what lets the loop walk backwards from the newest item.
        if (!poz.seek(Value(key), false, true)) {
            tk::kom3(Value("Brak dokumento`w dla towaru " + alltrim(mat) + " z magazynu " +
                           alltrim(str(mag, 3, 0))),
                     0, 0, 3);
        } else {
            bool found = false;
            {
                tk::WindowGuard note(
                    tk::kom4(Value("wyszukiwanie ostatniego dokumentu zakupu...")));
                tk::ProgressBar bar;
                double visited = 0;
                // The fields are compared as well, so the walk stops at the first item of another
                // card even if the scope did not hold it.
                while (!poz.bof() && !poz.eof() && db::field_text(poz, "przeds") == przeds &&
                       db::field_text(poz, "zaklad") == zaklad &&
                       db::field_text(poz, "material") == mat &&
                       db::field_num(poz, "magazyn") == mag) {
                    bar.step(++visited, total);
                    const std::string odn = db::field_text(poz, "odnosnik");
                    nag.seek(Value(przeds + zaklad + odn));
                    if (nag.found()) {
                        dok.seek(Value(przeds + zaklad + db::field_text(nag, "dokument")));
                        // Without an open customer table kon is null, no item can qualify, and the
                        // walk ends with the message that there were no deliveries.
                        if (dok.found() && db::field_text(dok, "oper_kier") == "z" &&
                            db::field_text(dok, "magazyn") == "3" && kon) {
                            // Selects the customer table for the search and the display; the guard
                            // gives the selection back when the block ends, also through break.
                            db::AreaGuard g(kon->number());
                            // Customers are sought by enterprise and code without the branch,
                            // unlike the header and document type above.
                            kon->seek(Value(przeds + db::field_text(nag, "kontrahent")));
                            if (kon->found()) {
                                show_purchase(mat, mag, cena, nag, *kon);
                                found = true;
                                break;
                            }
                        }
                    }
                    db::areas().select_area(poz.number());
                    poz.skip(-1);
                }
            }
            // Told only after the block has closed the waiting note and the progress bar.
            if (!found) tk::kom3(Value("Brak dostaw dla towaru!"), 0, 0, 3);
        }
        // Lifts the limit to one goods item from this table before the saved areas are restored.
        db::db_set_scope(poz, 255, Value());
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

namespace {
// The expression call answers false whether or not a purchase was shown.
const expr::Registrar reg_ostatni_zakup("OSTATNI_ZAKUP", [](expr::Args& a) {
    ostatni_zakup(static_cast<uint32_t>(a[0].as_num()));
    return Value(false);
});
}  // namespace

}  // namespace goods
