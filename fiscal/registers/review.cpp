// The review of what a cash register reported for the lines of a cash-register sales
// document: PLU, quantity and value as read, with the goods code and the fiscal name of the
// card, and a search by PLU typed over the browse. Nothing is written; the tables, the screen
// row 23, the colour set and the key-help line come back as they were.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {
namespace {

constexpr int kPluOrder = 7;
constexpr int kReadOrder = 3;  // TYMCZAS: the lines read from the register, by PLU

Value block(std::function<Value()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return fn(); }));
}

// The fiscal name of the line's goods card ("" when none is found).
std::string fiscal_name(db::WorkArea& s, db::WorkArea& t) {
    const std::string part =
        memvar::log("p_unik_plu") ? str(db::field_num(t, "magazyn"), 3, 0) : std::string(3, ' ');
    const std::string key =
        suite::przeds() + suite::zaklad() + "11" + part + db::field_text(t, "plu_z_kas");
    return s.seek(Value(text::_pl(key))) ? db::field_text(s, "nazwa_fis") : std::string();
}

// SZUKANIE(obj, klawisz): the search text typed over the browse.
void szukanie(tk::TBrowse& b, db::WorkArea& t, std::string& search, int key) {
    if (key >= 32 && key <= 255)
        search += static_cast<char>(key);
    else if (key == term::K_BS && !search.empty())
        search.pop_back();
    else if (key == term::K_F10)
        search.clear();
    b.go_top();
    const int width = db::field_width(t, "plu_z_kas");
    t.seek(Value(padl(alltrim(search), width)), true);
    tk::ustaw_eof(b);  // past the last PLU: on the last line, not an empty window
    tk::daj_wzorzec(Value(search), Value("PLU"));
}

}  // namespace

void show_z_kasy() {
    db::WorkArea* t = db::areas().find("tymczas");
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!t || !s) return;
    db::AreaGuard selected(t->number());
    db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_t(t, db::KeepArea::kOrderRecord);
    s->set_order(kPluOrder);
    t->set_order(kReadOrder);
    const std::string row23 = term::savescreen(23, 0, 23, 60);
    const Value old_set = term::k_set_zestaw(Value(35.0));
    if (t->bof()) t->go_top();
    if (!t->eof() && db::field_num(*t, "wart_z_kas") == 0 && db::field_num(*t, "il_z_kas") == 0)
        t->skip(1);
    const uint32_t marked = t->recno();
    tk::TBrowsePtr b = tk::tbrowsedb(3, 2, 20, 77);
    b->col_sep = std::string(" ") + static_cast<char>(179) + " ";
    b->head_sep =
        std::string(1, static_cast<char>(196)) + static_cast<char>(194) + static_cast<char>(196);
    auto column = [&](const std::string& heading, std::function<Value()> fn) {
        b->add_column(std::make_shared<tk::TBColumn>(heading, block(std::move(fn))));
    };
    db::WorkArea& tt = *t;
    db::WorkArea& ss = *s;
    column(" ", [&tt, marked] { return Value(tt.recno() == marked ? "*" : " "); });
    column(text::_p("Numer PLU"), [&tt] { return db::field_value(tt, "plu_z_kas"); });
    column(text::_p("Ilos`c`"), [&tt] { return db::field_value(tt, "il_z_kas"); });
    column(text::_p("Wartos`c`"), [&tt] { return db::field_value(tt, "wart_z_kas"); });
    column(text::_p("Skro`t"), [&tt] { return db::field_value(tt, "material"); });
    column("Nazwa fiskalna", [&tt, &ss] { return Value(fiscal_name(ss, tt)); });
    b->set_freeze(1);
    b->set_col_pos(2);
    std::string search;
    {
        tk::WindowGuard window(
            tk::_rozwin(2, 0, 0, 22, 79, "Wartos`ci faktycznie odebrane z kasy", Value(32.0)));
        tk::WindowGuard frame(tk::_rozwin(1, 2, 1, 21, 78, {}, Value(35.0)));
        tk::daj_wzorzec(Value(search), Value("PLU"));
        tk::statline("Esc-Wyjs`cie");
        for (;;) {
            tk::dbstabilize(*b);
            const int key = term::e_inkey(0);
            if (key == term::K_ESC) break;
            if (tk::obs_obiekt(key, *b)) continue;
            if ((key >= 32 && key <= 255) || key == term::K_BS || key == term::K_F10)
                szukanie(*b, tt, search, key);
            else if (key == term::K_LEFT)
                b->left();
            else if (key == term::K_RIGHT)
                b->right();
            else if (key == term::K_CTRL_LEFT)
                b->pan_left();
            else if (key == term::K_CTRL_RIGHT)
                b->pan_right();
        }
        tk::daj_wzorzec(Value(), Value(""));
    }
    term::k_set_zestaw(old_set);
    keep_t.restore();
    keep_s.restore();
    term::restscreen(23, 0, 23, 60, row23);
    tk::statline(-1);
}

}  // namespace fiscal
