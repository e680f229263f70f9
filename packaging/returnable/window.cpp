// The packaging window of the edited document ("Opakowania zwrotne"): the live lines of the
// packaging work table with their quantities, prices and values and the gross total, lines
// added and changed through the entry form and deleted with what they hold given back; read
// only for the returns of a cash register and for a document that may only be viewed. The
// window gives back the screen, the colour set, the key-help line and the caller's work area on
// every way out; the total goes to global_opak when the sales driver keeps one.
#include <functional>
#include <span>
#include <string>

#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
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

using namespace platform;
using namespace platform::term;

namespace packaging {

namespace {

// Runs one key loop over the tymopak table: shtymopak limits it to the live lines, paints the
// frame and the total, then takes a key, acts on it and redraws. Adding, changing and deleting are
// handed to edyttop and del_tymopak along with the total wart, and ok_edoppow stands before change
// and delete to refuse packaging tied to goods. These routines share the open work areas, so
// refresh selects tymopak again before it redraws. The table must be open before the window is
// called, and the scopes set at the start are lifted at the end.
std::string quantity_picture() {
    const int d = static_cast<int>(memvar::num("sp_ilosc", 0));
    return d >= 1 ? "9 999 999." + std::string(static_cast<size_t>(d), '9') : "9 999 999";
}

// The gross total of the live lines.
double total_of(db::WorkArea& t, bool oper_zak, bool netto) {
    // STAN_MAG is saved once around the whole walk and opcenspbr is told with Value(false) not to
    // do it itself, which spares a save and restore for each line.
    Value saved;
    if (netto) db::zap_obszar(saved, "STAN_MAG", 2);
    double total = 0;
    const uint32_t at = t.recno();
    // The walk follows the active order, so it covers the live lines only while zal_scopy is in
    // force.
    for (t.go_top(); !t.eof(); t.skip(1)) {
        const double q = db::field_num(t, "ilosc");
        // Each line is rounded before it is added, so the total is a sum of whole groszy. Without
        // oper_zak the stored sign is turned: a stored quantity of -4 at 2.50 adds 10.00.
        total += e_round((oper_zak ? q : -q) * opcenspbr(netto, Value(false)), 2);
    }
    // The record is put back because the browse stands on the same work area.
    t.go_to(at);
    if (netto) db::odtw_obszar(saved);
    db::areas().select_area(t.number());
    return total;
}

}  // namespace

// Tells whether a packaging line may be edited: it walks the opakow rows of that code, warehouse
// and price and looks in tymczas for the goods each one belongs to. Arguments of another type than
// expected are replaced by the fields of the current tymopak line, so a call without them needs
// the table to stand on a line. With sp_edoppow set, or with either table closed, nothing is
// checked and the answer is true.
bool ok_edoppow(const Value& opakowanie, const Value& mag_opak, const Value& cen_opak) {
    if (memvar::log("sp_edoppow")) return true;
    db::WorkArea& t = need("tymopak");
    const std::string code =
        opakowanie.is_char() ? opakowanie.as_str() : db::field_text(t, "opakowanie");
    const double mag = mag_opak.is_num() ? mag_opak.num() : db::field_num(t, "mag_opak");
    const double cen = cen_opak.is_num() ? cen_opak.num() : db::field_num(t, "cen_opak");
    if (!db::areas().find("opakow") || !db::areas().find("tymczas")) return true;
    // Both areas are put back in one call at the end, so the loop leaves by break and not by
    // return.
    Value saved;
    db::zap_obszar(saved, "OPAKOW", 2);
    db::zap_obszar(saved, "TYMCZAS", 2);
    db::WorkArea& o = need("opakow");
    db::WorkArea& l = need("tymczas");
    const std::string zaklad = memvar::text("p_zkld");
    bool ok = true;
    // The key has fixed widths: the code padded to 13, the warehouse in 3 and the price in 13 with
    // 2 decimals, so warehouse 3 at 12.50 gives "  3" followed by "        12.50". Another width
    // would miss the rows.
    for (o.seek(Value(text::_pl(zaklad + " " + padr(code, 13) + str(mag, 3) + str(cen, 13, 2))));
         !o.eof(); o.skip(1)) {
        // Rows with the same key lie together, so the first one that differs ends the search.
        if (db::field_num(o, "cen_opak") != cen || db::field_num(o, "mag_opak") != mag ||
            db::field_text(o, "opakowanie") != padr(code, 13) || db::field_text(o, "typ") != " " ||
            db::field_text(o, "zaklad") != zaklad)
            break;
        const std::string mat = db::field_text(o, "material");
        const double mag_mat = db::field_num(o, "mag_mat");
        // A row counts as tied only when its goods are found in tymczas and both carry the same
        // nr_pow. A blank nr_pow is no tie, or two unnumbered rows would match each other.
        if (l.seek(Value(
                text::_pl(mat + str(mag_mat, 3) + str(db::field_num(o, "cen_mat"), 13, 2)))) &&
            !alltrim(db::field_text(l, "nr_pow")).empty() &&
            db::field_text(l, "nr_pow") == db::field_text(o, "nr_pow")) {
            tk::kom3(Value::array(
                         {Value("Opakowanie powia`zane z towarem:"),
                          Value(text::_p(alltrim(mat)) + ", z mag. " + alltrim(str(mag_mat, 3))),
                          Value("Nie mox`na go edytowac` !"),
                          // Where the operator allows it, e.g. to take back more empty crates on
                          // a correction than its goods bring.
                          Value("Wl`a`cz \"Edycja opakowan` powia`zanych\" (Parametry "
                                "dokumento`w 2)")}),
                     0, 0, 5);
            ok = false;
            break;
        }
    }
    db::odtw_obszar(saved);
    return ok;
}

// Shows the window and returns when the operator leaves it. The order of the steps matters: the
// screen and the caller's area are saved before anything is touched, the table is selected before
// the browse is made on it, and the scopes are set before the total is counted.
void shtymopak(int top, int left, int bottom, int right, bool oper_zak, bool netto, bool odb_z_kasy,
               bool podglad, const std::string& odn_zwr) {
    db::WorkArea& t = need("tymopak");
    const int rows = maxrow() + 1, cols = maxcol() + 1;
    const std::string screen = savescreen(0, 0, rows - 1, cols - 1);
    tk::ColourSetGuard colours{Value(38)};
    Value saved;
    const int caller = db::areas().current_area();
    // With no area in use saved stays nil, and the end of the window tests for that.
    if (db::WorkArea* c = db::areas().current())
        db::zap_obszar(saved, c->alias(), c->order_number());
    db::areas().select_area(t.number());
    t.set_order(1);
    // The coordinates are given for a screen of 25 by 80 and the far corner moves with the real
    // size: on 30 rows by 100 columns a bottom of 18 becomes 23 and a right of 77 becomes 97.
    auto b = packaging_browse(top, left, bottom + rows - 25, right + cols - 80);
    whole_range(*b);
    db::WorkArea* w = &t;
    // The block keeps the table's pointer and its own copy of fn, since it is called long after
    // this lambda has returned.
    auto column = [&](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            text::_p(heading), expr::make_block([w, fn](std::span<Value>) { return fn(*w); })));
    };
    // Decides the sign shown: a stored -4 appears as 4 on a document that is neither a purchase
    // nor tied to odn_zwr, and as -4 otherwise.
    const bool as_stored = oper_zak || !alltrim(odn_zwr).empty();
    auto shown = [as_stored](db::WorkArea& r) {
        const double q = db::field_num(r, "ilosc");
        return as_stored ? q : -q;
    };
    const std::string qpic = quantity_picture();
    column("Opakowanie",
           [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "opakowanie"))); });
    column("Mag", [](db::WorkArea& r) { return db::field_value(r, "mag_opak"); });
    if (memvar::log("sp_ceny"))
        column("Cena", [](db::WorkArea& r) { return db::field_value(r, "cen_opak"); });
    column("Ilos`c`",
           [qpic, shown](db::WorkArea& r) { return Value(transform(Value(shown(r)), qpic)); });
    // On a purchase the line's price is what the crates cost.
    column(oper_zak && alltrim(odn_zwr).empty() ? "Cena zak." : "Cena sp.",
           [](db::WorkArea& r) { return db::field_value(r, "cena_sp"); });
    // This column multiplies by cena_sp as stored, while the total goes through opcenspbr, so with
    // netto set the column need not add up to the painted total.
    column("Wartos`c`", [shown](db::WorkArea& r) {
        return Value(e_round(shown(r) * db::field_num(r, "cena_sp"), 2), 13, 2);
    });
    // From here to zdj_scopy, orders 1 and 2 show live lines only; the total, the browse and the
    // test for an empty table all rely on it.
    zal_scopy();
    const std::string norm = k_norm(Value(0), Value(38));
    const int width = cols - 4;
    if (top > 6) {
        devpos(top - 4, 2);
        devout(std::string(static_cast<size_t>(width), ' '), norm);
    }
    devpos(top - 3, 2);
    devout(std::string(static_cast<size_t>(width), ' '), norm);
    devpos(top - 3, 2);
    devout(padc("Opakowania zwrotne", width), k_bold(Value(0), Value(38)));
    devpos(rows - 5, 2);
    devout(std::string(static_cast<size_t>(width), ' '), norm);
    devpos(rows - 5, 5);
    devout(text::_p("Wartos`c` opakowan`:"), norm);
    // A zero stands in the total's place while total_of runs, which may stop on messages about
    // packaging missing from stock.
    s_wart_opak(0);
    tk::WindowGuard frame(
        tk::_rozwin(1, top - 1, 1, bottom + rows - 25 + 1, cols - 2, "", Value(35)));
    double wart = total_of(t, oper_zak, netto);
    s_wart_opak(wart);
    t.go_top();
    tk::StatlineGuard help(odb_z_kasy
                               ? "Tab/Ctrl+W/Esc/Ctrl+F5-Powro`t do dokumentu"
                               : "Tab/Ctrl+W/Esc/Ctrl+F5-Powro`t do dokumentu,Ins-Dodanie "
                                 "opakowania,Enter/F4-Edycja opakowania,Del-Usuwanie opakowania");
    std::string pattern;
    tk::daj_wzorzec(Value(pattern), Value("Wg opakowania"));
    const bool editing = !odb_z_kasy && !podglad;
    uint32_t drawn = 0;
    // The form and the delete may leave another area selected, so the table is selected before the
    // browse reads it again.
    auto refresh = [&] {
        db::areas().select_area(t.number());
        b->refresh_all();
    };
    for (;;) {
        const bool stable = tk::stabilize_redrawn(*b, t, drawn);
        int key;
        // The end of the table means an empty window only once the browse has settled. An empty
        // window that can be edited acts as if Ins had been pressed; the other two kinds report it
        // and close, so the made-up key reaches the Ins branch only when editing is allowed.
        if (t.eof() && stable) {
            if (odb_z_kasy) {
                tk::kom3(Value("Nie odebrano x`adnych opakowan` z kasy !"), 0, 0, 0);
                break;
            }
            if (podglad) {
                tk::kom3(Value("Brak opakowan` dla tego dokumentu !"), 0, 0, 0);
                break;
            }
            key = K_INS;
        } else {
            key = e_inkey(0);
            if (tk::ifdelfresh(*b)) continue;
        }
        if (tk::obs_obiekt(key, *b)) continue;
        if (key == K_INS) {
            if (!editing) continue;
            const bool empty = t.eof();
            const uint32_t before = t.recno();
            bool added = false;
            // An empty table asks every time; one with lines asks only when p_query is above 1.
            if ((memvar::num("p_query") <= 1 && !empty) ||
                tk::decyzja(true, Value("Czy dodac` nowe opakowanie ?"), 0, 0,
                            empty ? Value("Rejestr opakowan` jest pusty !") : Value())) {
                // The lock is tested first, so a blocked operation never opens the form.
                if (!suite::blokada(3) && edyttop(true, wart, oper_zak, netto, odn_zwr)) {
                    added = true;
                    db::areas().select_area(t.number());
                    const uint32_t at = t.recno();
                    refresh();
                    // Returns to the new line after the redraw has been ordered, so the window
                    // stays on what was just added.
                    t.go_to(at);
                }
            }
            db::areas().select_area(t.number());
            if (!added) {
                // Nothing added: the window stays on the line it stood on (a form left without
                // saving leaves the table past its end), and closes when it has no line at all.
                t.go_top();
                if (t.eof()) break;
                if (!empty) t.go_to(before);
            }
        } else if (key == K_ENTER || key == K_F4) {
            // The end of the table is tested before ok_edoppow, which reads the code, warehouse
            // and price from the current line.
            if (!editing || t.eof() || !ok_edoppow() || suite::blokada(3)) continue;
            if (edyttop(false, wart, oper_zak, netto, odn_zwr)) refresh();
        } else if (key == K_DEL) {
            if (!editing || t.eof() || !ok_edoppow() || suite::blokada(3)) continue;
            if (memvar::num("p_query") > 1 &&
                !tk::decyzja(false, Value("Czy usuna`c` wybrana` pozycje` ?")))
                continue;
            if (del_tymopak(wart, oper_zak, netto)) {
                db::areas().select_area(t.number());
                // The line the table stood on has been deleted, so the window starts again from
                // the first live one. If that was the last line, the next pass finds the table
                // empty and offers to add.
                t.go_top();
                refresh();
            }
        } else if (key == K_ESC || key == K_CTRL_W || key == K_CTRL_F5 || tk::k_close(key)) {
            break;
        } else if (pan_key(*b, key)) {
        } else if ((key >= 32 && key <= 255) || key == K_BS || key == K_F10) {
            if (key == K_BS) {
                // Taking a character from an empty string is undefined, so Backspace on an empty
                // pattern changes nothing.
                if (!pattern.empty()) pattern.pop_back();
            } else if (key == K_F10) {
                pattern.clear();
            } else {
                pattern += static_cast<char>(key);
            }
            db::areas().select_area(t.number());
            // The leading blank is the mark of live lines that the scopes also use, so typing K
            // and R looks for " KR". A search that ends past the last line goes back to the first.
            t.seek(Value(text::_pl(" " + pattern)), true);
            if (t.eof()) t.go_top();
            tk::daj_wzorzec(Value(pattern), Value("Wg opakowania"));
            const uint32_t at = t.recno();
            b->refresh_all();
            t.go_to(at);
        }
    }
    // The table stays open after the window closes, so its scopes are lifted before the caller's
    // area comes back.
    zdj_scopy();
    // The frame is closed before the saved screen is painted, so that nothing it draws on closing
    // stays visible.
    frame.reset(Value());
    restscreen(0, 0, rows - 1, cols - 1, screen);
    if (saved.is_array()) db::odtw_obszar(saved);
    db::areas().select_area(caller);
    // The total is passed on only when global_opak already exists as a number; the window does not
    // create it.
    if (memvar::type_of("global_opak") == 'N') memvar::assign("global_opak", Value(wart));
}

}  // namespace packaging
