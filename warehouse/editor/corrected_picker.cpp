// DAJ_Z_KORYG: the F2 of the corrected number in a purchase-side header: the current headers of
// the counterparty in a period whose supplier's-document kind is the corrected kind are listed,
// and the chosen one's supplier's number and date go into _kzp_numer and _kzp_data. The header
// table's filter and scopes live only during the call; its order comes back.
#include <string>

#include "documents/dates_period.h"
#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "warehouse/editor/editor.h"
#include "warehouse/editor_state.h"

namespace warehouse {

using platform::alltrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

// Returns true only when a row was confirmed; every other way out returns false and leaves
// _kzp_numer and _kzp_data as they were.
bool daj_z_koryg() {
    // The list shows its search pattern on the caller's row, which is its own again at the end.
    const tk::PatternRowGuard caller_row;
    const std::string kontrahent = mv::text("_kontrahent");
    const std::string kind = mv::text("_kzp_dokum");
    // The filter further down is a text that names _obcy_dok, so the kind must stand in a named
    // variable and not just in the local kind. This scope is made before back, so it outlives it
    // and the reset of tekst_fl at the end still lands on the private variable.
    mv::PrivateScope scope;
    scope.declare("tekst_fl", Value(""));
    scope.declare("_obcy_dok", Value(kind));
    std::string skrot;
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        db::KeepArea keep(k);
        if (!k->seek(Value(mv::text("p_przds") + kontrahent))) {
            // The counterparty table gets its own place back before the message waits for the
            // user.
            keep.restore();
            tk::kom3(Value("Brak kontrahenta o numerze " + alltrim(kontrahent) + "w bazie!"), 0, 0,
                     3);
            return false;
        }
        skrot = db::field_text(*k, "skrot");
    }
    Value d(platform::today()), od(platform::today()), d_do(platform::today());
    // The default period is the first six digits of today's date text, so 15 March 2024 gives
    // "202403".
    Value okres(platform::dtos(platform::today()).substr(0, 6));
    Value jaki("");
    if (!documents::daj_okres(6, 40, d, okres, od, d_do, jaki)) return false;
    // "D" makes both bounds the one day. "M" spreads the period text over its month, so "202402"
    // becomes 2024-02-01 to 2024-02-29. With other values od and d_do stay as the period form left
    // them.
    if (jaki.as_str() == "D") {
        od = d;
        d_do = d;
    } else if (jaki.as_str() == "M") {
        od = Value(platform::stod(okres.as_str() + "01"));
        d_do = Value(platform::eom(od.date()));
    }
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    // cmfilter takes no area and works on the selected one, so the header table is selected before
    // its filter is touched, here and in the clean-up.
    db::areas().select_area(n->number());
    db::cmfilter(std::nullopt);
    const int ord_n = n->order_number();
    n->set_order(5);
    db::db_set_scope(*n, 255, Value());
    // The destructor undoes the filter, the scopes and the order on each exit from here on, the
    // one for an empty list included. Being declared before the list window, it runs after that
    // window's guard.
    struct Back {
        db::WorkArea* n;
        int ord;
        ~Back() {
            mv::assign("tekst_fl", Value(""));
            db::areas().select_area(n->number());
            db::cmfilter(std::nullopt);
            db::db_set_scope(*n, 255, Value());
            n->set_order(ord);
        }
    } back{n, ord_n};
    // The key of order 5 begins with these parts and goes on with the date as eight digits. The
    // two scopes, the browse and the quick search share this prefix, so a change to it must suit
    // all of them.
    const std::string prefix = mv::text("p_przds") + mv::text("p_zkld") + kontrahent + "A";
    {
        tk::WindowGuard note(tk::kom4(Value("wyszukiwanie dokumento`w ...")));
        mv::assign("tekst_fl", Value("aktualny .and. dok_obcego == _obcy_dok"));
        db::db_set_scope(*n, 0, Value(prefix + platform::dtos(od.date())));
        db::db_set_scope(*n, 1, Value(prefix + platform::dtos(d_do.date())));
        db::cmfilter(mv::text("tekst_fl"));
        // Comes after the scopes and the filter, so that it lands on the first header that
        // satisfies them; the eof test that follows then means an empty list.
        n->go_top();
    }
    if (n->eof()) {
        tk::kom3(Value("Brak dokumento`w " + kind + " w podanym okresie!"), 0, 0, 3);
        return false;
    }
    tk::WindowGuard okno(tk::_rozwin(
        2, 0, 0, 22, 79,
        "Wybo`r dokumentu korygowanego (" + alltrim(kind) + ") dla kontrahenta " + alltrim(skrot),
        Value(32)));
    // The colour set in force is kept here and put back after the loop, which is therefore left by
    // break and not by return.
    const Value kolor = term::k_set_zestaw(Value(35));
    tk::_rozwin(1, 2, 1, 21, 78, "", Value(35));
    tk::statline("Enter/Ctrl+W/Ctr+Enter-Potwierdzenie wyboru,Esc-Rezygnacja");
    auto b = tk::tbrowsenew(3, 2, 20, 77);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17, 19});
    // Reads the record the table stands on at the moment a cell is painted. The columns hold
    // copies of f, which itself holds only the table pointer.
    auto f = [n](const char* name) { return db::field_value(*n, name); };
    b->add_column(tk::tbcolumn("Dokument", [f] { return f("dokument"); }));
    b->add_column(tk::tbcolumn("Numer", [f] { return f("nr_dowodu"); }));
    b->add_column(tk::tbcolumn("Data", [f] { return f("data_dok"); }));
    b->add_column(
        tk::tbcolumn(platform::text::_p("Wartos`c`; NETTO"), [f] { return f("wartosc"); }));
    // The gross amount is worked out from two fields: a net value of 100.00 with 23.00 of tax
    // shows 123.00.
    b->add_column(tk::tbcolumn(platform::text::_p("Wartos`c`;BRUTTO"), [f] {
        return Value(f("wartosc").as_num() + f("kw_podatku").as_num());
    }));
    b->add_column(tk::tbcolumn(platform::text::_p("Korygowany ;dokument obcy"), [f] {
        return Value(f("dok_obcego").as_str() + " " + platform::padr(f("nr_obcego").as_str(), 25));
    }));
    tk::hold_to_prefix(*b, *n, prefix);
    const char* caption = "Wg symbolu dokumentu i daty";
    std::string szukanie;
    tk::daj_wzorzec(Value(szukanie), Value(caption));
    bool chosen = false;
    for (;;) {
        tk::dbstabilize(*b);
        const int key = term::e_inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        if (key == term::K_F10 || key == term::K_BS || (key >= 32 && key <= 255)) {
            // The quick search: the typed text is the beginning of the symbol and the date (as
            // year, month and day digits) of a listed document; the first such one is shown.
            if (key == term::K_F10)
                szukanie.clear();
            else if (key == term::K_BS) {
                // The test matters because pop_back on an empty string is undefined; Backspace
                // with no pattern changes nothing.
                if (!szukanie.empty()) szukanie.pop_back();
            } else
                szukanie += static_cast<char>(key);
            tk::daj_wzorzec(Value(szukanie), Value(caption));
            // Each change of the pattern searches from the top again, so a shortened pattern can
            // also find an earlier row. The browse is stabilized first, so that the record number
            // taken below is that of the settled top row.
            b->go_top();
            tk::dbstabilize(*b);
            db::areas().select_area(n->number());
            if (!szukanie.empty()) {
                const std::string want = platform::upper_ascii(szukanie);
                const uint32_t first = n->recno();
                bool found = false;
                while (!n->eof()) {
                    // Symbol "FZ" dated 5 March 2024 gives "FZ20240305", so typing "fz2024" or
                    // "fz202403" finds it. Both sides are upper-cased, which makes the case of the
                    // typed letters irrelevant.
                    const std::string key_text = platform::upper_ascii(
                        alltrim(db::field_text(*n, "dokument")) +
                        platform::dtos(db::field_value(*n, "data_dok").date()));
                    if (key_text.compare(0, want.size(), want) == 0) {
                        found = true;
                        break;
                    }
                    // A result of 0 means there was no further row to step to, which ends a search
                    // without a match.
                    if (tk::do_rekordu(1, prefix) == 0) break;
                }
                // Without a match the list goes back to its first row while the typed pattern
                // stays on show.
                if (!found) n->go_to(first);
            }
            b->refresh_all();
            continue;
        }
        // A key the common browse handler takes goes no further, so the tests below see only what
        // it left over.
        if (tk::obs_obiekt(key, *b)) continue;
        if (key == term::K_CTRL_K) {
            // The legend of the single row colour, where the program shows its colours.
            if (mv::num("sp_kolory") == 1)
                tk::legenda(Value::array({Value::array({Value(1), Value("Dokumenty")})}));
            continue;
        }
        if (key == term::K_ESC) break;
        const bool confirm =
            key == term::K_ENTER || key == term::K_CTRL_W || key == term::K_CTRL_ENTER;
        // At the end of the table there is no row to take, so the confirming keys are ignored
        // there.
        if (confirm && !n->eof()) {
            // The number is brought to the width of the header's field, whatever the length it is
            // stored with.
            mv::assign("_kzp_numer", Value(platform::padr(db::field_text(*n, "nr_obcego"),
                                                          header_width("kzp_numer", 50))));
            mv::assign("_kzp_data", f("data_dok"));
            chosen = true;
            break;
        }
        if (key == 4) b->right();
        if (key == 19) b->left();
        if (key == 6) b->pan_end();
        if (key == 1) b->pan_home();
    }
    term::k_set_zestaw(kolor);
    tk::statline(-1);
    // The variables were assigned outside the form's active field, so that field, if there is one,
    // is told to reload its text.
    if (chosen)
        if (tk::GetPtr a = tk::getactive()) a->update_buffer();
    return chosen;
}

}  // namespace warehouse
