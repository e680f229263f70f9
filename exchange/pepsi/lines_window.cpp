// The lower window of the Pepsi order register: the lines of the order current above. It only
// shows lines; the upper window keeps the keyboard except while SHOWPOZ has it.
#include <string>

#include "exchange/pepsi/pepsi.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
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

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

// Looks the area up by alias on each call and throws when it is not there, so callers can use the
// reference without a null test.
db::WorkArea& lines() {
    db::WorkArea* w = db::areas().find("psi_poz");
    if (!w) throw platform::RuntimeError("PSI_POZ", "the order lines are not open");
    return *w;
}

// The lines of the order `key` in scope for the time of a step, order 1 in force.
class OrderScope {
  public:
    // `key` is zaklad directly followed by odnosnik, with the padding field_text returns. The
    // order number in force is saved before order 1 replaces it.
    explicit OrderScope(const std::string& key) : w_(lines()), order_(w_.order_number()) {
        w_.set_order(1);
        db::cmx_set_scope(w_, 0, Value(key));
        db::cmx_set_scope(w_, 1, Value(key));
        // The pointer is moved only when it stands outside the order; a record already within it
        // keeps its place. A key with other padding would fail this comparison and send every step
        // to the top.
        if (db::field_text(w_, "zaklad") + db::field_text(w_, "odnosnik") != key) w_.go_top();
    }
    // The bounds are cleared while order 1, on which they were set, is still in force; only then
    // does the earlier order come back.
    ~OrderScope() {
        db::cmx_set_scope(w_, 0, Value());
        db::cmx_set_scope(w_, 1, Value());
        w_.set_order(order_);
    }

  private:
    db::WorkArea& w_;
    int order_;
};

}  // namespace

// Builds the browse and draws its frame but stabilizes no rows; that is left to freshshpoz and
// showpoz, which get the key again because the browse serves one order after another.
tk::TBrowsePtr inishpoz(const std::string& klucz) {
    db::WorkArea& p = lines();
    db::AreaGuard g(p.number());
    auto b = tk::tbrowsedb(15, 2, 20, 77);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = term::set_colours(35, {1, 3, 7});
    db::WorkArea* w = &p;
    for (auto [heading, field] : {std::pair{"Nazwa produktu", "nazwa_mat"},
                                  {"Ilosc", "ilosc"},
                                  {"Cena", "cena_net"},
                                  {"Symbol", "symb_prod"},
                                  {"Jm", "jm"},
                                  {"VAT", "vat"},
                                  {"EAN", "ean"},
                                  {"PKWiU", "pkwiu"}}) {
        // The column blocks outlive this call, so each holds its own copy of the field name and
        // the area's pointer by value. The area must stay open as long as the browse is used.
        const std::string f = field;
        b->add_column(tk::tbcolumnnew(heading, platform::expr::make_block([w, f](std::span<Value>) {
                                          return db::field_value(*w, f);
                                      })));
    }
    // The product name stays in view while the other columns are panned sideways.
    b->set_freeze(1);
    tk::hold_to_prefix(*b, klucz);
    // The frame (14,1 to 21,78) lies one cell outside the browse area (15,2 to 20,77); change both
    // together.
    tk::_rozwin(1, 14, 1, 21, 78, "", Value(35));
    p.seek(Value(klucz), true);
    return b;
}

bool freshshpoz(tk::TBrowse& przeglad, const std::string& key) {
    db::WorkArea& p = lines();
    db::AreaGuard g(p.number());
    // Destroyed before the area guard above it, so scope and order are put back first and the
    // caller's area is selected last.
    OrderScope scope(key);
    tk::hold_to_prefix(przeglad, key);
    // The order is shown from its first line, wherever the lines' table stood (on the last line
    // appended, after an order file was read).
    p.go_top();
    // The cursor row goes to the top to match go_top, as the browse may still hold a lower row
    // from the order shown before.
    przeglad.set_row_pos(1);
    // Output is buffered until dispend, so the rows appear at once instead of being painted one by
    // one.
    term::dispbegin();
    tk::hilite(przeglad, 1, true);
    przeglad.refresh_all();
    while (!tk::dbstabilize(przeglad)) {
    }
    tk::hilite(przeglad, 3, true);
    term::dispend();
    return true;
}

// Runs the key loop with the scope held throughout, so movement stays within the order. Returns
// true however the loop ends, also for an order without lines.
bool showpoz(tk::TBrowse& przeglad, const std::string& klucz) {
    db::WorkArea& p = lines();
    db::AreaGuard g(p.number());
    OrderScope scope(klucz);
    tk::hold_to_prefix(przeglad, klucz);
    tk::StatlineGuard help("Tab/Ctrl+W/Esc-Go`rne okno,Ctrl+F3-Szukanie liniowe");
    przeglad.refresh_all();
    // Record numbers start at 1, so 0 makes the first stable pass highlight its row.
    uint32_t shown = 0;
    for (;;) {
        const bool stable = tk::dbstabilize(przeglad);
        if (stable && p.recno() != shown) {
            shown = p.recno();
            tk::hilite(przeglad, 2, false);
        }
        // End of file once stable means the scope holds no line: the message is shown and the loop
        // left without waiting for a key.
        if (p.eof() && stable) {
            tk::kom3(Value("Brak pozycji dokumentu !"), 0, 0, 3);
            break;
        }
        const int k = term::e_inkey(0);
        if (tk::ifdelfresh(przeglad)) continue;
        // A key handled here never reaches the exit test or the tests below it.
        if (tk::obs_obiekt(k, przeglad)) continue;
        if (k == term::K_TAB || k == term::K_CTRL_W || k == term::K_ESC || tk::k_close(k)) break;
        if (k == term::K_CTRL_F3) {
            // A line of this order by its name, product symbol, EAN, unit or PKWiU.
            const int before = db::areas().current_area();
            db::areas().select_area(p.number());
            Value blocks = Value::array();
            for (const char* f : {"nazwa_mat", "symb_prod", "ean", "jm", "pkwiu"}) {
                const std::string field = f;
                blocks.arr().push_back(Value(platform::expr::make_block(
                    [&p, field](std::span<Value>) { return db::field_value(p, field); })));
            }
            // Headings pair with the blocks above by position, so a field added to one list needs
            // its entry at the same place in the other.
            const Value heads =
                Value::array({Value(" Nazwa towaru "), Value(" Symbol produktu "), Value(" EAN "),
                              Value(" Jednostka miary "), Value(" PKWiU ")});
            if (tk::szuk_lin(blocks, heads, klucz)) przeglad.refresh_all();
            db::areas().select_area(before);
        }
        if (k == term::K_RIGHT) tk::wprawo(przeglad);
        if (k == term::K_LEFT) tk::wlewo(przeglad);
        if (k == term::K_HOME) tk::dopoczatku(przeglad);
        if (k == term::K_END) tk::dokonca(przeglad);
    }
    tk::hilite(przeglad, 1, false);
    // Ends on the same mode 3 call as freshshpoz, in place of the mode 2 used while the keyboard
    // was here.
    tk::hilite(przeglad, 3, true);
    return true;
}

}  // namespace exchange::pepsi
