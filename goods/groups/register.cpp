// The group register and picker: the groups of the branch above, the goods (or the accounts)
// of the group under the cursor below; maintenance keys in "edycja" mode, the choice of one
// group in "wybor" mode, and a marking mode that hands back a marked-groups string.
//
// The register checks first that no renumbering of the branch is left unfinished (and
// completes it), reads without locks and leaves every change to the maintenance routines. The
// caller's tables come back in their order and on their record, or are closed when the
// register opened them.
#include <span>
#include <string>

#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/suite/posting/posting.h"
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

namespace goods {

using namespace groups_detail;

namespace {

// The browse movement of a table within a key prefix (given by a function, so the goods
// window follows the current group).
void scoped_blocks(tk::TBrowse& b, int area, std::function<std::string()> prefix) {
    // Each block selects its own table for the length of the call, as the other window's table may
    // be current. The prefix is asked for anew on every call.
    b.go_top_block = expr::make_block([area, prefix](std::span<Value>) {
        db::AreaGuard g(area);
        tk::na_gore(prefix());
        return Value();
    });
    b.go_bottom_block = expr::make_block([area, prefix](std::span<Value>) {
        db::AreaGuard g(area);
        tk::na_dol(prefix());
        return Value();
    });
    // Without an argument the step is one row. The result is the number of rows really moved,
    // which can be smaller at the edge of the range.
    b.skip_block = expr::make_block([area, prefix](std::span<Value> a) {
        db::AreaGuard g(area);
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), prefix())));
    });
    // The list counts as empty when the table is not open, stands at its end, or stands on a key
    // outside the prefix.
    b.empty_test = [area, prefix] {
        db::AreaGuard g(area);
        db::WorkArea* w = db::areas().area(area);
        return !w || w->eof() || !tk::key_has_prefix(tk::order_prefix(prefix()));
    };
    b.head_sep = tk::heading_separator();
    b.col_sep = " " + tk::kody_ramek("|") + " ";
}

// The heading is converted for display here, the value is not; callers convert the fields that
// need it.
void column(tk::TBrowse& b, const std::string& heading, std::function<std::string()> value) {
    b.add_column(tk::tbcolumnnew(
        text::_p(heading), expr::make_block([value](std::span<Value>) { return Value(value()); })));
}

// At question level 1 or below the answer is false without asking, so the register closes at once.
bool asks_to_stay() {
    return memvar::num("p_query") > 1 && tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?"));
}

}  // namespace

// Returns the name of the accepted group, or 20 spaces. The number goes back through nr_grupy,
// emptied on Esc, and the marks through grupy_str; passing a non-null grupy_str is what turns
// marking on. With czy_otwierac_bazy the caller's czy_fk is replaced by the program's own setting.
std::string viewgroups(const std::string& dzialanie, bool czy_otwierac_bazy, std::string* nr_grupy,
                       bool czy_fk, std::string* grupy_str, bool lInnyModul) {
    const std::string blank(20, ' ');
    const int selected = db::areas().current_area();
    const bool edit = dzialanie == "edycja";
    const bool pick = dzialanie == "wybor";
    const bool marking = grupy_str != nullptr;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    bool opened = false, stan_opened = false;
    if (czy_otwierac_bazy) {
        czy_fk = accounting_link();
        // Comes before any table is opened, so a failure here leaves nothing to close.
        if (czy_fk && !suite::ini_fk(przeds, zaklad)) return blank;
        // The mode string below carries one letter per table, eleven or five; a table added to a
        // list needs its letter there.
        const char* set = czy_fk ? "KONTRAHE | GRUPY | GRKONTA | MATGRUPY | MATKONTA | CENNIK | "
                                   "CEN_TOW | RYCZ_STA | FK_STAT | FK_KONTA | FK_OBR"
                                 : "GRUPY | MATGRUPY | CENNIK | CEN_TOW | RYCZ_STA";
        if (!db::_open_set(set, czy_fk ? "SSSSSSSSSSS" : "SSSSS")) {
            if (czy_fk) suite::fk_release();
            return blank;
        }
        opened = true;
    }
    // The stock table is handled apart from the set, since the caller may or may not have it open
    // in either case. It is closed later only if it was opened here.
    if (!db::_test_open("STAN_MAG")) stan_opened = db::_open_set("STAN_MAG", "S");
    // Undoes what was opened above. The set is closed under the name of its first table, which
    // depends on czy_fk, so that flag must not change after the opening.
    auto close_own = [&] {
        if (stan_opened) db::_close_set("STAN_MAG");
        if (!opened) return;
        db::_close_set(czy_fk ? "KONTRAHE" : "GRUPY");
        if (czy_fk) suite::fk_release();
    };
    // An unfinished renumbering that can't be completed ends the register before anything is
    // shown, with the tables closed and the caller's area selected again.
    if (!okoldzmgr()) {
        close_own();
        db::areas().select_area(selected);
        return blank;
    }
    db::WorkArea& g = need("VIEWGROUPS", "grupy");
    db::WorkArea& m = need("VIEWGROUPS", "matgrupy");
    db::WorkArea& s = need("VIEWGROUPS", "stan_mag");
    // Kept so that Esc can undo the marking.
    const std::string marks_on_entry = marking ? *grupy_str : std::string();
    std::string result = blank;
    {
        // Tables opened here need no restoring, hence the null. The guards sit in an inner block
        // so that they put order and record back before close_own closes anything.
        db::KeepArea keep_g(opened ? nullptr : &g, db::KeepArea::kOrderRecord);
        db::KeepArea keep_m(opened ? nullptr : &m, db::KeepArea::kOrderRecord);
        db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
        const int cursor = term::setcursor(0);
        g.set_order(1);
        m.set_order(1);
        s.set_order(4);
        const std::string prefix = przeds + zaklad;
        {
            db::AreaGuard sel(g.number());
            tk::na_gore(prefix);
        }
        tk::ColourSetGuard colours{Value(35.0)};
        // The notice must be gone before the screen is saved, or it would come back with the
        // picture at the end.
        note.close();
        const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
        const std::string screen = term::savescreen(0, 0, rows - 1, cols - 1);
        // The help is put together from the same flags that the key tests below use, so a change
        // to one needs the other.
        std::string upper_help = "Ctrl+F1-Informacja";
        upper_help += edit ? ",Enter/" : ",";
        upper_help += "Tab-Przel`a`czanie okien,Ins-Nowa grupa";
        if (marking) upper_help += ",Plus-Oznacz/Anuluj,F8-Zeruj";
        if (!lInnyModul) upper_help += ",Del-Usuwanie grupy";
        if (edit) upper_help += ",F4-Edycja pozycji";
        if (edit && !lInnyModul)
            upper_help += ",F7-Zmiana priorytetu,Alt+F7-Przenumerowanie prioryteto`w";
        upper_help += ",F6-Druk";
        if (czy_fk) upper_help += ",Alt+F9-Okno towaru/konta";
        if (!edit) upper_help += ",Enter-Wybo`r";
        if (edit) upper_help += ",F2-Zbiorcze dodawanie towaro`w do grupy,";
        if (marker_ubreta()) upper_help += ",F7-Towar zaste`pczy,";
        upper_help += ",Esc-Koniec";
        const std::string lower_help =
            std::string("Tab/Esc-Przel`a`cz") + (edit ? ",Ins-Nowy towar,Del-Kasowanie" : "");
        tk::StatlineGuard line(upper_help);

        tk::WindowGuard frame(tk::_rozwin(
            -2, 0, 0, rows - 3, cols - 1,
            padc(std::string("Grupy towarowe - ") + (edit ? "przegla`d" : "wybo`r"), 80),
            Value(32.0)));
        // With 25 rows split is 9: the upper box takes rows 2 to 9 with data in 3 to 8, the lower
        // one rows 10 to 21 with data in 11 to 20.
        const int split = (rows - 7) / 2;
        term::dispbox(2, 1, split, cols - 2, tk::frame_chars(1), term::standard_attr());
        term::dispbox(split + 1, 1, rows - 4, cols - 2, tk::frame_chars(1), term::standard_attr());

        db::areas().select_area(g.number());
        auto upper = tk::tbrowsedb(3, 2, split - 1, cols - 3);
        scoped_blocks(*upper, g.number(), [prefix] { return prefix; });
        // In marking mode the first column shows the mark instead of the number. It reads the
        // caller's string at each drawing, so a changed mark shows after a refresh.
        if (marking)
            column(*upper, tk::kody_ramek("*"), [&g, grupy_str] {
                return contains(db::field_text(g, "grupa"), *grupy_str) ? tk::kody_ramek("*")
                                                                        : std::string(" ");
            });
        else
            column(*upper, "Prior.", [&g] { return db::field_text(g, "grupa"); });
        column(*upper, "Grupa", [&g] { return text::_p(db::field_text(g, "nazwa")); });
        column(*upper, "Uwagi", [&g] { return text::_p(db::field_text(g, "uwagi")); });
        column(*upper, "Upust", [&g] { return str(db::field_num(g, "upust"), 6, 2); });
        // Read once, so that the column and the F7 key agree for as long as the register is open.
        const bool substitutes = marker_ubreta();
        if (substitutes) column(*upper, "Towar zaste`pczy", [] { return tbrtowzast(); });
        // Column 2 is the name, which fits order 1 set above; column 1 is the number and goes with
        // order 2.
        upper->set_col_pos(2);

        // The lower window's blocks hold a reference to this string, so it is declared before the
        // browse and changing it is enough to switch the window to another group.
        std::string goods_prefix;
        db::areas().select_area(m.number());
        auto lower = tk::tbrowsedb(split + 2, 2, rows - 5, cols - 3);
        scoped_blocks(*lower, m.number(), [&goods_prefix] { return goods_prefix; });
        column(*lower, "Skro`t", [&m] { return text::_p(db::field_text(m, "material")); });
        column(*lower, "Stawka VAT", [&m] { return daj_vat(db::field_text(m, "material")); });
        column(*lower, "Nazwa towaru",
               [&m] { return text::_p(daj_naztow(db::field_text(m, "material"))); });
        lower->set_freeze(2);

        // A number passed in sets the starting group. It is found in number order, then sought
        // again by name, because the list opens in name order. An unknown number is cleared.
        if (nr_grupy) {
            if (!nr_grupy->empty()) {
                db::KeepArea keep(&g, db::KeepArea::kOrder);
                g.set_order(2);
                if (seek_group(g, *nr_grupy)) {
                    const std::string name = db::field_text(g, "nazwa");
                    g.set_order(1);
                    if (!g.seek(Value(text::_pl(prefix + name)))) g.go_top();
                } else {
                    nr_grupy->clear();
                }
            }
        }

        // accounts is the panel wanted, accounts_shown the one on the screen; the loop brings them
        // together. ended_with_esc stays true on every way out except acceptance.
        bool on_upper = true, accounts = false, accounts_shown = false, new_saved = false,
             declined = false, ended_with_esc = true;
        Value panel;
        // The record for which the lower window was last filled. Zero forces a refill, as record
        // numbers start at 1.
        uint32_t shown = 0;
        std::string search;
        auto upper_empty = [&] { return upper->empty_test(); };
        // The prefix is set first, since both the seek and the window's blocks work from it. With
        // the panel on, the accounts are refreshed and the goods left alone.
        auto refresh_lower = [&] {
            goods_prefix = prefix + db::field_text(g, "grupa");
            if (accounts) {
                suite::freshshkonta(panel, "GRKONTA", db::field_text(g, "grupa"));
            } else {
                db::AreaGuard sel(m.number());
                m.seek(Value(goods_prefix));
                lower->refresh_all();
                tk::dbstabilize(*lower);
            }
            // With no group in the list this stays zero, so the next stable pass fills the window
            // again.
            shown = upper_empty() ? 0 : g.recno();
        };
        auto to_upper = [&] {
            on_upper = true;
            tk::statline(upper_help);
            db::areas().select_area(g.number());
        };
        for (;;) {
            tk::TBrowse& active = on_upper ? *upper : *lower;
            db::areas().select_area(on_upper ? g.number() : m.number());
            const bool stable = tk::dbstabilize(active);
            // The lower window is brought up to date only when the active one has settled, so it
            // need not follow each step of an unfinished redraw.
            if (stable) {
                if (accounts != accounts_shown) {
                    if (accounts) {
                        panel = suite::inishkonta("GRKONTA", db::field_text(g, "grupa"));
                    } else {
                        suite::closeshkonta(panel);
                        panel = Value();
                    }
                    accounts_shown = accounts;
                    // The newly chosen panel has to be filled even though the group has not
                    // changed.
                    shown = 0;
                }
                if (shown == 0 || shown != g.recno()) refresh_lower();
                // The caption names what typed letters search: the number in order 2, the name in
                // order 1, the goods code in the lower window.
                std::string caption = on_upper
                                          ? (g.order_number() == 2 ? "Priorytet" : "Nazwa grupy")
                                          : "Skro`t towaru";
                tk::daj_wzorzec(Value(search), Value(caption));
            }
            int k = 0;
            const bool empty_here = on_upper ? upper_empty() : lower->empty_test();
            // An empty list acts as if Ins had been pressed and offers the first entry at once. If
            // adding goods was just declined, Tab is put in instead; otherwise the same offer
            // would return without end.
            if (empty_here && stable) {
                if (!on_upper && declined) {
                    k = term::K_TAB;
                    declined = false;
                } else {
                    k = term::K_INS;
                }
            } else if (new_saved) {
                k = term::K_TAB;
            } else {
                k = term::wait_key();
                if (tk::ifdelfresh(active)) continue;
            }
            new_saved = false;
            // Keys the browse handles itself end here; the tests below see the rest.
            if (tk::obs_obiekt(k, active)) continue;

            // Enter changes windows like Tab, except when picking, where it takes the group and is
            // handled further down.
            if (k == term::K_TAB || (k == term::K_ENTER && !pick)) {
                if (on_upper) {
                    if (upper_empty()) continue;
                    // An empty group can't be entered outside edit mode: its window would answer
                    // with Ins, which is handled there only when editing, and the loop would go
                    // round without waiting for a key.
                    if (!edit && empty_grupa()) continue;
                    // With the accounts panel on, Tab edits the group's accounts instead of moving
                    // to the lower window, unless blokada(3) holds. If something was changed, the
                    // user may carry it over to the goods of the group.
                    if (accounts) {
                        if (!suite::blokada(3)) {
                            bool changed = false;
                            suite::shkonta(panel, "GRKONTA", db::field_text(g, "grupa"), changed);
                            if (changed &&
                                tk::decyzja(
                                    true,
                                    Value("Wprowadzic` zmiany dla wszystkich towaro`w grupy ?"), 0,
                                    0, Value("Zmieniano konta grupy.")))
                                dopzmkgr();
                        }
                        continue;
                    }
                    db::areas().select_area(m.number());
                    // The seek is made only when MATGRUPY has left the group, so that coming back
                    // keeps the row last used.
                    if (m.eof() || db::field_text(m, "grupa") != db::field_text(g, "grupa"))
                        m.seek(Value(goods_prefix));
                    on_upper = false;
                    tk::statline(lower_help);
                } else {
                    to_upper();
                }
                continue;
            }
            // In the lower window Esc goes back to the groups and does not close the register.
            if (k == term::K_ESC && !on_upper) {
                to_upper();
                continue;
            }
            if (k == term::K_INS && on_upper) {
                bool refused = false;
                if (add_group(refused)) {
                    // Only edit mode jumps on to the goods window; with the picker the cursor
                    // stays among the groups.
                    new_saved = edit;
                    upper->refresh_all();
                    shown = 0;
                } else if (refused && upper_empty()) {
                    if (marking) grupy_str->clear();
                    break;
                }
                continue;
            }
            if (k == term::K_INS && !on_upper && edit) {
                // declined is handed over here and read at the top of the loop, where it decides
                // between another offer and the way back.
                add_goods(czy_fk, declined);
                lower->refresh_all();
                continue;
            }
            if (k == term::K_DEL && on_upper && !lInnyModul) {
                if (upper_empty()) continue;
                delete_group(czy_fk);
                // The record the cursor stood on may be gone, so the list starts again from the
                // top and the lower window is refilled.
                upper->go_top();
                upper->refresh_all();
                shown = 0;
                continue;
            }
            if (k == term::K_DEL && !on_upper && edit) {
                remove_goods(czy_fk);
                lower->go_top();
                lower->refresh_all();
                continue;
            }
            if (k == term::K_F4 && on_upper && edit) {
                if (upper_empty()) continue;
                change_group();
                tk::after(*upper);
                // The cursor is still on the same record, so only the zero makes the lower window
                // refill.
                shown = 0;
                continue;
            }
            // Must stay ahead of the next F7 test: among the groups in edit mode F7 means the
            // priority, unless lInnyModul is set, and elsewhere the substitute goods.
            if ((k == term::K_F7 || k == term::K_ALT_F7) && on_upper && edit && !lInnyModul) {
                // The check made at the start is repeated, so that a new renumbering does not
                // begin on top of an unfinished one.
                if (upper_empty() || !okoldzmgr()) continue;
                // The tables are flushed and the list redrawn only if some number changed.
                if (k == term::K_F7 ? zm_gr_prior() : przen_prior()) {
                    db::flush_all();
                    tk::after(*upper);
                    shown = 0;
                }
                continue;
            }
            if (k == term::K_F7 && substitutes) {
                if (upper_empty()) continue;
                tow_zastep();
                tk::after(*upper);
                continue;
            }
            if (k == term::K_F2 && on_upper && edit) {
                if (upper_empty()) continue;
                gr_gen_tow();
                upper->refresh_all();
                shown = 0;
                continue;
            }
            if (k == term::K_F6 && on_upper) {
                if (upper_empty()) continue;
                wydruk_grup(czy_fk);
                continue;
            }
            if (k == term::K_ALT_F9 && on_upper && czy_fk) {
                // Only the wish is noted; the panel is opened or closed at the top of the loop
                // once the browse is stable.
                accounts = !accounts;
                continue;
            }
            // Stands before the typed search, which would otherwise take the plus as a letter.
            // Outside marking mode it does become part of the search.
            if (k == '+' && marking) {
                if (upper_empty()) continue;
                // Each mark is a bar and the group's number. With "|00003|00007" a second plus on
                // 00003 removes its bar as well and leaves "|00007".
                const std::string entry = "|" + db::field_text(g, "grupa");
                if (contains(db::field_text(g, "grupa"), *grupy_str))
                    *grupy_str = strtran(*grupy_str, entry, "");
                else
                    *grupy_str += entry;
                // Moving on one row lets the user mark several groups in a row with the same key.
                active.down();
                active.refresh_all();
                continue;
            }
            if (k == term::K_F8 && marking && on_upper) {
                grupy_str->clear();
                upper->refresh_all();
                continue;
            }
            if ((k == term::K_LEFT || k == term::K_RIGHT || k == term::K_HOME ||
                 k == term::K_END)) {
                // The cursor's column decides the order of the list: number on column 1, name on
                // the others. In marking mode column 1 holds the mark, so the order is left as it
                // is.
                if (on_upper && !marking) {
                    // The letters typed so far belong to the old column and would mislead in the
                    // new order.
                    search.clear();
                    if (k == term::K_RIGHT) tk::wprawo(*upper);
                    if (k == term::K_LEFT) tk::wlewo(*upper);
                    if (k == term::K_HOME) tk::dopoczatku(*upper);
                    if (k == term::K_END) tk::dokonca(*upper);
                    const int order = upper->col_pos() == 1 ? 2 : 1;
                    if (order != g.order_number()) {
                        // The record number is kept over the change of order, so the cursor stays
                        // on the same group at its new place.
                        const uint32_t here = g.recno();
                        g.set_order(order);
                        g.go_to(here);
                        tk::after(*upper);
                    }
                } else {
                    if (k == term::K_RIGHT) tk::wprawo(active);
                    if (k == term::K_LEFT) tk::wlewo(active);
                    if (k == term::K_HOME) tk::dopoczatku(active);
                    if (k == term::K_END) tk::dokonca(active);
                }
                continue;
            }
            // Ctrl+W or a closing key accepts in every mode, Enter only when picking. An empty
            // list has nothing to accept, and the picker leaves without the question about
            // staying.
            if (on_upper &&
                (k == term::K_CTRL_W || tk::k_close(k) || (k == term::K_ENTER && pick))) {
                if (upper_empty()) continue;
                if (!pick && asks_to_stay()) continue;
                if (nr_grupy) *nr_grupy = db::field_text(g, "grupa");
                if (marking) spr_gr_zaz(*grupy_str);
                // Set last, once nothing can send the user back to the list; it lets the group's
                // name become the result.
                ended_with_esc = false;
                break;
            }
            if (on_upper && k == term::K_ESC) {
                if (marking) *grupy_str = marks_on_entry;
                // Esc leaves under the same rule as accepting: the picker at once.
                if (!pick && asks_to_stay()) continue;
                // An empty number tells the caller that nothing was chosen.
                if (nr_grupy) nr_grupy->clear();
                break;
            }
            // Typed characters build up a search text, Backspace takes the last one off and F10
            // empties it. After each key the search starts anew with the whole text.
            if ((k >= 32 && k <= 255) || k == term::K_BS || k == term::K_F10) {
                if (k == term::K_BS) {
                    if (!search.empty()) search.pop_back();
                } else if (k == term::K_F10) {
                    search.clear();
                } else {
                    search += static_cast<char>(k);
                }
                active.go_top();
                if (on_upper) {
                    db::AreaGuard sel(g.number());
                    // The number order is searched with the text as typed, the name order with the
                    // converted text. Marking mode has no number column, so it is searched by
                    // name.
                    const std::string key = upper->col_pos() == 1 && !marking
                                                ? prefix + search
                                                : text::_pl(prefix + search);
                    // The inexact seek stops at the nearest following key, which may lie past the
                    // branch's last group; the next call is therefore given the branch's range.
                    g.seek(Value(key), true);
                    tk::stand_in_range(prefix);
                } else {
                    // The same search among the goods, held to the current group through its
                    // prefix.
                    db::AreaGuard sel(m.number());
                    m.seek(Value(goods_prefix + text::_pl(search)), true);
                    tk::stand_in_range(goods_prefix);
                }
                tk::ustaw_eof(active);
                continue;
            }
        }
        // After Esc or a refused first group the result stays blank, whatever row the cursor is
        // on.
        if (!ended_with_esc && !upper_empty()) result = db::field_text(g, "nazwa");
        // Goes by the panel really on the screen, as the wish may have changed since the last
        // stable pass.
        if (accounts_shown) suite::closeshkonta(panel);
        tk::daj_wzorzec(Value(), Value(""));
        term::restscreen(0, 0, rows - 1, cols - 1, screen);
        term::setcursor(cursor);
    }
    // The inner block has ended, so the guards have already put back orders and records while the
    // tables were still open.
    close_own();
    db::areas().select_area(selected);
    return result;
}

namespace {

// Entry for expressions: without arguments it runs in "edycja" mode and opens its own tables.
// Number and marks are worked on in local strings, and marking is on only if the fifth argument is
// text.
const expr::Registrar reg_viewgroups("VIEWGROUPS", [](expr::Args& a) {
    std::string nr = a[2].is_char() ? a[2].str() : std::string();
    std::string marks = a[4].is_char() ? a[4].str() : std::string();
    const std::string r =
        viewgroups(a[0].is_char() ? a[0].str() : "edycja", a[1].as_log(true),
                   a.by_ref(2) || a[2].is_char() ? &nr : nullptr, a[3].as_log(false),
                   a[4].is_char() ? &marks : nullptr, a[5].as_log(false));
    // The number goes back only to an argument passed by reference; a plain text value merely
    // chooses the starting group.
    if (a.by_ref(2)) a[2] = Value(nr);
    if (a[4].is_char()) a[4] = Value(marks);
    return Value(r);
});

}  // namespace
}  // namespace goods
