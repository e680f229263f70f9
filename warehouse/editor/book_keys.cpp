// The keys of the item browse for the book of revenue and expenses and the amounts: the
// document's default book column (F3), an item's own column (F2), the values going to the book
// (Ctrl-F2), the book remarks (Alt-F4), the rounding value (F9) and the tax amount of one item
// (F8, edited in place in the next pass of the browse).
#include <algorithm>
#include <string>

#include "documents/book_columns.h"
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "warehouse/editor/editor.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

// One field read in a small window of colour set 38; the colour set and key help come back.
void small_window(int left, int right, const char* title, int row, int col, const char* var,
                  const char* picture, tk::Get::Check check = {}) {
    // The previous colour set is kept so the last step can put it back. The window guard lives
    // until the function returns, so the window stays open for the whole read.
    const Value kolor = term::k_set_zestaw(Value(38));
    tk::WindowGuard okno(tk::_rozwin(-2, 10, left, 13, right, title, Value(38)));
    auto g = tk::Get::memvar(row, col, var, picture);
    if (check) g->valid(check);
    tk::statline("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
    tk::GetList list{g};
    tk::readmodal(list);
    tk::statline(-1);
    term::k_set_zestaw(kolor);
}

}  // namespace

// Returns true when the key has been dealt with, even if only by a message, and false when it does
// not apply to this document or is not one of these keys.
bool book_key(int key, tk::TBrowse& b) {
    const std::string code = operation();
    // False for an order whatever its code, which switches off F3, F2 and Ctrl-F2 together.
    const bool zakup = code_in(code, "45a5b5c") && !mv::log("lZamow");
    const bool any = documents::moj_eof() > 0;
    db::WorkArea& t = tymczas();
    switch (key) {
        case -2: {  // F3
            if (!zakup) return false;
            const int kol = static_cast<int>(mv::num("kol_"));
            tk::MenuOptions o;
            o.title = "Kolumna domys`lna do ksie`gowania";
            o.current = kol == 10 ? 2 : kol == 13 ? 3 : kol == 16 ? 4 : 1;
            const int c = tk::menu({" 10. Zakup towaro`w handlowych           ",
                                    " 11. Koszty uboczne zakupu              ",
                                    " 12. Koszty reprezentacji i reklamy ... ",
                                    " 14, Pozostal`e wydatki                  "},
                                   o);
            // k starts as the present default and is written back after the call, so a k left
            // untouched keeps kol_ as it was. What is passed on is the menu position, not the
            // column number printed in the menu line.
            Value k = mv::value("kol_");
            documents::zrob_kol_dom(k, Value(c));
            mv::assign("kol_", k);
            db::areas().select_area(t.number());
            tk::after(b);
            return true;
        }
        case -1: {  // F2
            // Needs a current item, since the column is read from and written to its record, and
            // applies only while sp_kkol is 2.
            if (!zakup || !any || mv::num("sp_kkol") != 2) return false;
            Value k = db::field_value(t, "kol_ks");
            documents::kol_ks_poz(8, 25, k, mv::value("kol_"), true);
            db::put_field(t, "kol_ks", k);
            b.refresh_current();
            return true;
        }
        case -21:  // Ctrl-F2
            if (!zakup || !any) return false;
            documents::pok_wart_kol(code, mv::value("kol_"));
            return true;
        case -33:  // Alt-F4
            if (!(mv::log("_wrk_ksiega") && mv::log("p_ksiega"))) return false;
            // The right edge follows the screen width: with 80 columns the window spans 27 to 55,
            // and the 25-character field fills 29 to 53.
            small_window(27, def_cols() - 25, "Uwagi w ksie`dze", 12, 29, "__uwagi",
                         "XXXXXXXXXXXXXXXXXXXXXXXXX");
            return true;
        case -8: {  // F9
            if (!any) return false;
            // A variable that holds no number yet gets 0.01, so the field and its check start from
            // a positive number.
            if (!mv::value("sp_zaokr").is_num()) mv::assign("sp_zaokr", Value(0.01));
            const std::string text =
                platform::text::_p("Wartos`c` do jakiej ma byc` zaokra`glona kwota dokumentu:");
            const Value kolor = term::k_set_zestaw(Value(38));
            tk::WindowGuard okno(
                tk::_rozwin(-2, 10, 3, 13, def_cols() - 3, "Zaokra`glenie", Value(38)));
            term::devpos(12, 6);
            term::devout(text);
            // The field starts one blank column after the text, so its place depends on the length
            // of the converted text, not of the literal.
            auto g = tk::Get::memvar(12, 6 + static_cast<int>(text.size()) + 1, "sp_zaokr",
                                     "999999999.99");
            // Zero and negative values are refused.
            g->valid([](tk::Get&) { return mv::num("sp_zaokr") > 0; });
            tk::statline("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
            tk::GetList list{g};
            tk::readmodal(list);
            tk::statline(-1);
            term::k_set_zestaw(kolor);
            return true;
        }
        case -7:  // F8
            // Narrower than the purchase test above: only the exact codes 4 and 5 pass. While
            // zmien_p is set an edit is already pending, and the key is refused.
            if (!mv::log("p_vat") || (code != "4" && code != "5") || mv::log("lZamow") ||
                mv::log("zmien_p"))
                return false;
            // Nothing is edited here: the browse is moved to column position 7 and the flag
            // raised, and the edit follows later.
            if (mv::text("_o_p_vat") == "2") {
                b.set_col_pos(7);
                mv::assign("zmien_p", Value(true));
            } else {
                tk::kom3(Value::array({Value("Opcja niedoste`pna w przypadku obliczania"),
                                       Value("podatku od sumy NETTO wg stawek.")}),
                         0, 0, 3);
            }
            return true;
        default:
            return false;
    }
}

// Edits the tax of the current item at the cursor position, through a private variable, so the
// record stays untouched until the read has ended with a different amount. The colour is restored
// and the totals are shown again in either case.
bool zm_pod_br() {
    db::WorkArea& t = tymczas();
    const std::string kolor = term::k_norm(Value(-1), Value(38));
    const double before = db::field_num(t, "kw_podatku");
    // Row 19 is the lowest used: a cursor on row 21 gives 19, one on row 12 stays.
    const int row = std::min(term::row(), 19);
    mv::PrivateScope scope;
    scope.declare("kw_pod_br", Value(before, 15, 2));
    auto g =
        tk::Get::memvar(row, term::col(), "kw_pod_br", mv::text("pt_podat_s", "99 999 999.99"));
    tk::GetList list{g};
    tk::readmodal(list);
    const double now = mv::num("kw_pod_br");
    if (now != before) {
        db::put_field(t, "kw_podatku", Value(now, 15, 2));
        // Gross follows the new tax, so both fields must change together: net 100.00 with tax
        // changed from 23.00 to 22.99 gives 122.99.
        db::put_field(t, "wart_brut", Value(db::field_num(t, "wartosc_p") + now, 15, 2));
    }
    term::setcolor(kolor);
    wysw_sumy(true);
    return true;
}

namespace {
// Makes the routine callable by name from evaluated expressions; arguments are ignored.
const platform::expr::Registrar reg_zm_pod_br("ZM_POD_BR", [](platform::expr::Args&) {
    return Value(zm_pod_br());
});
}  // namespace

}  // namespace warehouse
