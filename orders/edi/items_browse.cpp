// The items window of the orders browse: the DELPOZ items of one order (order 1, key order
// number + item number right-aligned in 5), kept inside the order by the browse's own movement
// and by a scope. The window is built again whenever the orders browse moves to another order;
// Tab there makes it active. It never changes a table.
#include <string>

#include "orders/edi/edi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/browse_freeze.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace orders::edi {

namespace {

// The area of the browse itself; its frame is drawn one cell further out, from row 14 to 21 and
// column 1 to 78.
constexpr int kTop = 15, kLeft = 2, kBottom = 20, kRight = 77;

// The area is looked up on every call, since DELPOZ is closed and opened again around the browse;
// the reference holds only while the table stays open.
db::WorkArea& items() {
    db::WorkArea* w = db::areas().find("delpoz");
    if (!w) throw RuntimeError("DELPOZ", "the table of delivery-order items is not open");
    return *w;
}

// Bound 0 is the first key and bound 1 the last. The key is the whole onbr field followed by five
// characters, so cOdn must come with the field's full width: a trimmed number would put "    1" in
// the wrong place. Items numbered 1 to 99999 fall inside.
void set_scope(db::WorkArea& p, const std::string& cOdn) {
    db::db_set_scope(p, 0, Value(cOdn + "    1"));
    db::db_set_scope(p, 1, Value(cOdn + "99999"));
}

void sku_window() {
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 7, 13, 73, "Pole SKU towaru", Value(38)));
    devpos(12, 10);
    devout(padr(db::field_text(items(), "sku"), 60).substr(0, 60), k_bold(Value(0), Value(38)));
    tk::statline("Nacis`nij dowolny klawisz...");
    e_inkey(0);
    tk::statline(-1);
}

}  // namespace

// Returns the browse as an object that the caller keeps and hands to the other functions here,
// last of all to dlr_closeshpoz. The selected area is put back on return, but the scope stays set
// on DELPOZ.
Value dlr_inishpoz(const std::string& cOdn) {
    db::WorkArea& p = items();
    db::KeepArea keep(&p, db::KeepArea::kSelection);
    const uint32_t rec = p.recno();
    db::areas().select_area(p.number());
    auto b = tk::tbrowsedb(kTop, kLeft, kBottom, kRight);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = set_colours(35, {1, 3, 7});
    // The column blocks outlive this function, so they copy this pointer and their own function
    // instead of referring to locals. They can be used only while DELPOZ remains open.
    db::WorkArea* w = &p;
    auto column = [&](const char* heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(text::_p(heading),
                                      make_block([w, fn](std::span<Value>) { return fn(*w); })));
    };
    column("Lp", [](db::WorkArea& r) { return db::field_value(r, "nbr"); });
    column("Towar", [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "material"))); });
    column("Nazwa",
           [](db::WorkArea& r) { return Value(padr(text::_p(db::field_text(r, "sname")), 40)); });
    column("Ilos`c`", [](db::WorkArea& r) { return db::field_value(r, "qty"); });
    column("J.m.`", [](db::WorkArea& r) { return db::field_value(r, "uom"); });
    column("Upust", [](db::WorkArea& r) { return db::field_value(r, "dsct"); });
    column("Kod paskowy", [](db::WorkArea& r) { return db::field_value(r, "ean"); });
    // Lp and Towar stay in view while the other columns scroll. The 2 passed to
    // podswietlpozycjefreeze in dlr_shpoz must agree with it, so a column added in front affects
    // both.
    b->set_freeze(2);
    tk::hold_to_prefix(*b, cOdn);
    set_scope(p, cOdn);
    // The window is kept in cargo because dlr_closeshpoz receives nothing but the browse.
    b->cargo = tk::_rozwin(1, kTop - 1, 1, kBottom + 1, 78, "", Value(35));
    if (rec != p.recno()) p.go_to(rec);
    return Value(std::static_pointer_cast<Object>(b));
}

// Repaints the window for another order without making it active. The selection and the order are
// restored by the guard, the record by hand at the end.
bool dlr_freshshpoz(const Value& przeglad, const std::string& cOdn) {
    tk::TBrowse& b = tk::browse_of(przeglad, "DLR_FRESHSHPOZ", "items window");
    db::WorkArea& p = items();
    db::KeepArea keep(&p, db::KeepArea::kSelection | db::KeepArea::kOrder);
    const uint32_t rec = p.recno();
    db::areas().select_area(p.number());
    // Both the scope and the movement by prefix are built on the key of order 1, so it must be
    // active before they are set.
    p.set_order(1);
    tk::hold_to_prefix(b, cOdn);
    set_scope(p, cOdn);
    tk::na_gore(cOdn);
    // Output is held back until dispend, so the change of order appears as one repaint.
    dispbegin();
    tk::hilite(b, 1, true);
    b.refresh_all();
    b.force_stable();
    tk::hilite(b, 3, true);
    dispend();
    // The scope is removed before the old record is restored, because that record may belong to a
    // different order.
    db::db_set_scope(p, 255, Value());
    p.go_to(rec);
    return true;
}

bool dlr_closeshpoz(const Value& przeglad) {
    tk::zwin(tk::browse_of(przeglad, "DLR_CLOSESHPOZ", "items window").cargo);
    return true;
}

// Runs the key loop until the user leaves or the order proves to have no items. Cursor, colours
// and work area are saved first and restored after the loop, which is why the loop is left by
// break and not by return.
bool dlr_shpoz(const Value& przeglad, const std::string& cOdn) {
    tk::TBrowse& b = tk::browse_of(przeglad, "DLR_SHPOZ", "items window");
    db::WorkArea& p = items();
    const Value colour_set = k_set_zestaw();
    const int cursor = setcursor(0);
    Value saved;
    db::zap_obszar(saved, "DELPOZ", 1);
    db::areas().select_area(p.number());
    tk::hold_to_prefix(b, cOdn);
    set_scope(p, cOdn);
    // A record already inside the order is kept, so coming back to the window continues at the
    // same item. The comparison is exact, padding included.
    if (p.eof() || db::field_text(p, "onbr") != cOdn) tk::na_gore(cOdn);
    tk::statline("Tab/Esc/Crl+W-Przel`a`cz,F2-Pole SKU,F4-Uwagi do pozycji");
    std::string pattern;
    uint32_t shown = 0;
    // Makes the first pass paint whatever the record number is; afterwards a repaint follows only
    // when the record has changed.
    bool shown_any = false;
    for (;;) {
        db::areas().select_area(p.number());
        const bool stable = tk::dbstabilize(b);
        if (stable) {
            if (!shown_any || p.recno() != shown) {
                shown = p.recno();
                shown_any = true;
                dispbegin();
                b.refresh_all();
                b.force_stable();
                tk::podswietlpozycjefreeze(b, 2);
                dispend();
            }
            tk::daj_wzorzec(Value(pattern), Value("Numer pozycji"));
        }
        // An order without items leaves the table at its end once the browse is stable. The window
        // is then left, with a message only when p_query is above 2.
        if (p.eof() && stable) {
            if (memvar::num("p_query", 1) > 2)
                tk::kom3(Value("Brak pozycji dla wybranego zlecenia!"), 0, 0, 3);
            break;
        }
        const int k = e_inkey(0);
        if (tk::ifdelfresh(b)) continue;
        // The shared handlers come first, and a key they take does not reach the branches below.
        if (tk::obs_obiekt(k, b)) continue;
        if (k == K_TAB || k == K_ESC || k == K_CTRL_W || tk::k_close(k)) {
            tk::hilite(b, 1, false);
            tk::hilite(b, 3, true);
            break;
        } else if (k == K_F2) {
            sku_window();
        } else if (k == K_F4) {
            uwagi_poz();
        } else if (k == K_RIGHT) {
            tk::wprawo(b);
        } else if (k == K_LEFT) {
            tk::wlewo(b);
        } else if (k == K_END) {
            tk::dokonca(b);
        } else if (k == K_HOME) {
            tk::dopoczatku(b);
        } else if (std::string typed = pattern; tk::pattern_key(typed, k)) {
            // The browse to its top row: the item found is shown first.
            b.set_row_pos(1);
            // The typed text is taken over only once pattern_key has accepted the key, so a
            // rejected key leaves the search as it was.
            pattern = typed;
            db::areas().select_area(p.number());
            // A soft seek: without an exact match it stops at the next higher key. Reaching the
            // end means that no item of the order lies at or after the pattern, and the browse
            // then shows the last item on its bottom row.
            p.seek(Value(cOdn + pattern), true);
            dispbegin();
            if (p.eof()) {
                tk::zgaspozycjefreeze(b);
                b.set_row_pos(b.row_count());
                tk::na_dol(cOdn);
            }
            b.refresh_all();
            dispend();
        }
    }
    p.set_order(1);
    // The scope goes before odtw_obszar, so the saved state is restored without the limits of this
    // order.
    db::db_set_scope(p, 255, Value());
    db::odtw_obszar(saved);
    tk::statline(-1);
    setcursor(cursor);
    k_set_zestaw(colour_set);
    return true;
}

}  // namespace orders::edi
