// The document register WOREKDOK: the browse of every current document of the enterprise and
// branch over NAGLOWEK, with the items of the highlighted document in a window below it. From
// here the operator starts a new document of any kind, edits, prints, enters the VAT-exemption
// reason and the JPK marks, writes the e-invoice file, looks at the duplicate-print date, sorts
// by moving between columns, narrows the list by a selection text per order and searches by
// typing.
//
// The register only reads NAGLOWEK. Its browse moves through the navigation of navigation.cpp
// (scopes on every order, the record condition evaluated per record), so a screen costs the
// records it shows plus those the condition passes over. The items window is rebuilt only when
// the highlighted document changed and the browse is stable. Every way out removes the scopes
// and gives back the colour set, the screen and the work areas.
#include <array>
#include <functional>
#include <memory>

#include "desk/register/register.h"
#include "documents/register/internal.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/index_expr.h"
#include "platform/db/toolkit.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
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
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "tax/tax.h"

using namespace platform;

namespace documents {
namespace {

// Descriptions of the orders, by order number (order 7 shows the fifth).
constexpr std::array<const char*, 6> kTabPorz = {"Wg dokumentu, daty i numeru",
                                                 "Wg daty, dokumentu i numeru",
                                                 " ",
                                                 "Wg dokumentu, numeru i daty",
                                                 "Wg kontrahenta",
                                                 " "};

// The order each column of the browse sorts by.
constexpr std::array<int, 8> kColumnOrder = {1, 4, 7, 2, 1, 1, 1, 1};

// The help line, the Ctrl+K legend and row_color all ask this one test, so the key is offered only
// when the rows are coloured.
bool colours_on() {
    return memvar::num("sp_kolory") == 1;
}

// State of one run of the register. run() is the key loop and the other methods are its steps.
// They share the browse, the selection text and the typed search text, and they select NAGLOWEK
// again whenever a called routine may have left another area current.
class Register {
  public:
    bool run();

  private:
    // Looked up by name on each call, so no reference is held across routines that may close and
    // reopen tables.
    db::WorkArea& n() { return reg::table("naglowek"); }
    void select() { db::areas().select_area(n().number()); }
    std::string help_line() const;
    void build_browse();
    Value key_value();
    bool reopen_customers();
    void show_pattern();
    // Keys; false when the register is to end.
    bool new_document();
    bool edit_document();
    // The other way round from the two methods above: true ends the register, false keeps it open.
    bool leave();
    void column_move(int k);
    void selection();
    void incremental(int k);
    void column_search();
    void tab_to_items();
    void on_branch(bool scope_back, const std::function<void()>& fn);

    tk::TBrowsePtr b_;
    // The items window's browse, made by inishpoz for the highlighted document and passed on to
    // freshshpoz and shpoz.
    Value przeglad2_;
    // The record the items window was last built for. Setting it to 0 forces a rebuild on the next
    // stable pass, even if the highlight stays on the same record.
    uint32_t nWhichRecno_ = 0;
    // The selection text of the current order. The condition block set in run() holds a copy of
    // this pointer, so change the text through it and never put another pointer here: the block
    // would go on reading the old text.
    std::shared_ptr<std::string> st_war_ = std::make_shared<std::string>();
    // Selection texts kept per order and indexed by order number 1 to 7, which leaves slot 0
    // unused.
    std::array<std::string, 8> war_sel_st_;
    // The text typed for the incremental search. It continues st_war_ and is cleared when the
    // column changes.
    std::string wwar_;
    std::string help_;
    // Set by the print when KONTRAHE could not be reopened. The loop then ends and the saved work
    // areas are left alone.
    bool wylot_ = false;
};

std::string Register::help_line() const {
    std::string s =
        "Ctrl+F1-Informacja,Tab-Przel`a`cz,Ins-Dodanie dokumentu,Enter/F4-Edycja,"
        "Ctrl+F6-Wydruk dokumentu,";
    if (colours_on()) s += "Ctrl+K-Opis koloro`w,";
    return s + "Ctrl+T-JPK,Ctrl+Z-Przyczyna zwolnienia,Ctrl+N-Duplikat,Esc/Ctrl+W-Koniec";
}

// Evaluates the index expression on the current record, or gives an empty value at end of file or
// without an expression. Callers take it before an edit or a change of order, so that tk::after
// can find the place again.
Value Register::key_value() {
    db::AreaGuard g(n().number());
    const std::string k = db::index_key(n(), 0);
    if (k.empty() || n().eof()) return Value();
    return db::eval_index_text(k);
}

// Pairs with the closing of KONTRAHE before a document is added or edited. When it fails the
// callers end the register.
bool Register::reopen_customers() {
    return db::_open_set("KONTRAHE", "S");
}

void Register::build_browse() {
    const int rows = reg::def_rows(), cols = reg::def_cols();
    // On a screen of 25 rows and 80 columns the browse takes rows 3 to 12 and columns 2 to 77. The
    // rows below are left for the items.
    b_ = tk::tbrowsenew(3, 2, rows - 13, cols - 3);
    b_->area = n().number();
    reg::separators(*b_);
    // row_color answers with positions in this list, counted from 1: position 5 is colour 15 and
    // position 7 is colour 19. The Ctrl+K legend names the same colours, so the three places have
    // to change together.
    b_->colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17, 19});
    const int area = n().number();
    // The blocks carry the area number and select it through a guard, because the browse may call
    // them while another area is current.
    b_->go_top_block = reg::block([area](std::span<Value>) {
        db::AreaGuard g(area);
        o_dbgotop();
        return Value();
    });
    b_->go_bottom_block = reg::block([area](std::span<Value>) {
        db::AreaGuard g(area);
        o_dbgobottom();
        return Value();
    });
    // Returns the number of records really moved, which the browse needs to notice the top and the
    // bottom of the list. Without an argument it moves by one.
    b_->skip_block = reg::block([area](std::span<Value> a) {
        db::AreaGuard g(area);
        return Value(static_cast<double>(o_dbskip(a.empty() ? Value(1) : a[0], Value(true))));
    });
    b_->empty_test = [area] { return db::areas().area(area)->eof(); };
    const Value colour = reg::block([](std::span<Value>) { return row_color(); });
    // The column functions keep this address, so the NAGLOWEK area must stay open at it as long as
    // the browse is in use.
    db::WorkArea* w = &n();
    auto col = [&](const char* heading, std::function<Value()> fn) {
        b_->add_column(tk::tbcolumn(heading, std::move(fn), colour));
    };
    const int nr_szer = static_cast<int>(memvar::num("sp_nr_szer", 20));
    // The position of a column here is its index in kColumnOrder: the third, the customer, sorts
    // by order 7. A column added or moved needs the same change in that table.
    col("Symbol;dokumentu", [w] { return Value(db::field_text(*w, "dokument")); });
    col("Numer;dokumentu",
        [w, nr_szer] { return Value(padr(db::field_text(*w, "nr_dowodu"), nr_szer)); });
    col("Skro`t;kontrahenta", [w] { return Value(db::field_text(*w, "skrot")); });
    col("Data;dokumentu", [w] { return db::field_value(*w, "data_dok"); });
    // The amount shown is the sum of both fields: 100.00 and 23.00 appear as 123.00.
    col("Wartos`c`", [w] {
        return Value(db::field_num(*w, "wartosc") + db::field_num(*w, "kw_podatku"), 14, 2);
    });
    col("Uwagi", [w] { return Value(db::field_text(*w, "uwagi")); });
    col("Pl`atnik", [] { return Value(daj_platnika()); });
    col("Numer KSeF;dokumentu", [w] { return Value(db::field_text(*w, "nr_ksef")); });
}

void Register::show_pattern() {
    const int order = n().order_number();
    // Without an active order there is no description, and the index below would be negative.
    if (order <= 0) return;
    // Order 7 becomes 5 and reads the entry at index 4, while order 4 reads the one at index 3. A
    // number past 6 gives a blank.
    const int idx = order == 7 ? 5 : order;
    const std::string desc = idx <= 6 ? kTabPorz[idx - 1] : " ";
    tk::daj_wzorzec(Value(*st_war_ + wwar_), Value(desc));
}

// Runs a routine of another part of the system on the register's document: a selection's scope
// narrows the register's own list only, so the routine finds every document of the branch in
// every order (a number check, a day's statement to join, the documents an e-invoice names). The
// register's list stays narrowed by the record condition meanwhile. scope_back puts the
// selection's scope back on the register's order afterwards; without it the branch scopes stay,
// as the routines that lay them again when they end leave them.
void Register::on_branch(bool scope_back, const std::function<void()>& fn) {
    select();
    db::WorkArea& w = n();
    const int order = w.order_number();
    // Both scope ends are read before scpy_zaloz replaces them. With order 0 there is no order
    // object to ask.
    const Value top = order > 0 ? w.order()->scope(0) : Value();
    const Value bottom = order > 0 ? w.order()->scope(1) : Value();
    scpy_zaloz();
    reg::guarded(fn);
    // The routine may have closed the table or opened it with fewer orders, so it is looked up
    // again and the saved order number is checked before use.
    db::WorkArea* after = db::areas().find("naglowek");
    if (!scope_back || order <= 0 || !after || order > after->order_count()) return;
    const int now = after->order_number();
    // The scopes are set on the active order, so the saved order is made active for the two calls
    // and the routine's own choice is put back afterwards.
    after->set_order(order);
    db::cmx_set_scope(*after, 0, top);
    db::cmx_set_scope(*after, 1, bottom);
    after->set_order(now);
}

bool Register::new_document() {
    select();
    // This decides what a refusal means. On an empty list run() sends Ins by itself, so a refusal
    // has to end the register or the question would come back without end.
    const bool empty = n().eof();
    bool go = suite::spr_upraw("02", "f", "Wystawianie dokumento`w");
    if (go && (reg::p_query() > 1 || empty)) {
        Value lines = empty ? Value::array({Value("Rejestr dokumento`w jest pusty !")}) : Value();
        go = tk::decyzja(true, Value("Czy dodac` nowy dokument ?"), 0, 0, lines);
    }
    if (!go) return !empty;
    // KONTRAHE is closed around nowy_dok and opened again after it, as in edit_document.
    db::_close_set("KONTRAHE");
    on_branch(false, [] { nowy_dok(); });
    tk::statline(help_);
    if (!reopen_customers()) return false;
    select();
    // End of file after the routine may only mean a lost position, so the top is tried first. If
    // that is empty too, no document was added and the register ends.
    if (n().eof()) o_dbgotop();
    if (n().eof()) return false;
    // The new document among the documents before it, not alone on the window's first row.
    tk::after_saved(*b_);
    nWhichRecno_ = 0;
    return true;
}

bool Register::edit_document() {
    select();
    if (n().eof()) return true;
    if (suite::blokada_kom(1) || !suite::spr_upraw("01", "f", "Edycja dokumentu")) return true;
    if (reg::p_query() > 1 && !tk::decyzja(true, Value("Czy dokonac` edycji dokumentu ?")))
        return true;
    // The e-invoice guard checks now and holds the document's queue row; the edit takes it out
    // only when the editor really opens, a declined or refused edit gives it back.
    tax::EditHold e_invoice;
    if (!e_invoice.take()) return true;
    select();
    // Taken before the edit, which may change the fields the key is built from.
    const Value old_key = key_value();
    db::_close_set("KONTRAHE");
    on_branch(false, [&e_invoice] { edyc_dok(&e_invoice); });
    tk::statline(help_);
    // Only this failure ends the register; the refusals above return true and leave the browse as
    // it was.
    if (!reopen_customers()) return false;
    select();
    tk::after(*b_, old_key);
    nWhichRecno_ = 0;
    return true;
}

bool Register::leave() {
    // The question asks whether to continue, so a yes turns into false and the loop goes on. With
    // p_query() at 1 or less nothing is asked.
    if (reg::p_query() > 1) return !tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?"));
    return true;
}

void Register::tab_to_items() {
    select();
    if (n().eof()) return;
    tk::hilite(*b_, 1, false);
    tk::hilite(*b_, 3, true);
    shpoz(przeglad2_, db::field_text(n(), "odnosnik"));
    select();
    tk::hilite(*b_, 1, true);
    tk::clphilite(*b_, 2, false);
}

void Register::column_move(int k) {
    const int c = b_->col_pos(), last = b_->col_count();
    // A move past the first or last column changes nothing, and the typed search text survives it.
    if (((k == term::K_RIGHT || k == term::K_END) && c >= last) ||
        ((k == term::K_LEFT || k == term::K_HOME) && c <= 1))
        return;
    wwar_.clear();
    // The key has to be read while the old order is still active, since it comes from that order's
    // expression.
    const Value old_key = key_value();
    if (k == term::K_RIGHT) b_->right();
    if (k == term::K_LEFT) b_->left();
    if (k == term::K_HOME) b_->set_col_pos(1);
    if (k == term::K_END) b_->set_col_pos(last);
    select();
    const int old_ord = n().order_number();
    const int order = kColumnOrder[b_->col_pos() - 1];
    // The text is stored under the order being left and the one of the new order is fetched: from
    // column 1 to 2, slot 1 is written and slot 4 read. Columns 5 and 6 share order 1, so the same
    // text comes back.
    if (old_ord >= 1 && old_ord <= 7) war_sel_st_[old_ord] = *st_war_;
    *st_war_ = war_sel_st_[order];
    // Scopes belong to an order, so the range that selection() laid on this order becomes active
    // together with its text.
    n().set_order(order);
    tk::after(*b_, old_key);
}

void Register::selection() {
    // Kept for the way back when the new text finds nothing.
    const std::string warunek = *st_war_;
    Value input(padr(*st_war_, 30));
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(
            tk::_rozwin(-2, 8, 10, 11, reg::def_cols() - 10, "Selekcja", Value(38)));
        term::devpos(10, 12);
        term::devout("Warunek selekcji: ", term::k_norm(Value(-1), Value(38)));
        tk::StatlineGuard line("Enter/Ctrl+W-Potwierdzenie,Esc-Rezygnacja");
        tk::GetList list{tk::Get::ref(10, 31, input, "ST_WAR")};
        tk::readmodal(list);
    }
    select();
    // Until here only the local input has changed, so Esc leaves text, scopes and position
    // untouched.
    if (term::lastkey() == term::K_ESC) return;
    const uint32_t rekord = n().recno();
    const std::string prefix = suite::przeds() + suite::zaklad();
    const std::string text = rtrim(input.as_str());
    // Both ends are cleared first, so that a new top is never paired with the old bottom.
    db::cmx_set_scope(n(), 0, Value());
    db::cmx_set_scope(n(), 1, Value());
    // The same partial key at both ends limits the list to the keys that begin with it.
    auto scope_to = [this](const std::string& s) {
        const Value v(tk::order_prefix(s));
        db::cmx_set_scope(n(), 0, v);
        db::cmx_set_scope(n(), 1, v);
    };
    *st_war_ = text;
    // st_war_ already holds the new text, because the record condition reads it as soon as the
    // navigation moves.
    if (!text.empty()) {
        scope_to(prefix + text);
        // If nothing is found, the text, the scopes and the record return to what they were before
        // the window opened.
        if (!o_dbseek(Value(prefix + text), Value(true))) {
            *st_war_ = warunek;
            scope_to(prefix + rtrim(warunek));
            tk::kom3(Value("Brak danych spel`niaja`cych podany warunek selekcji !"), 0, 0, 3);
            select();
            n().go_to(rekord);
        }
    } else {
        scope_to(prefix);
        n().go_to(rekord);
        // The record kept may fail the condition; the skip by 0 then leaves the choice of a
        // fitting one to the navigation.
        if (!fblok(Value(*st_war_))) o_dbskip(Value(0), Value(true));
    }
    if (n().eof()) o_dbgotop();
    b_->refresh_all();
}

// Handles characters, Backspace and F10, which are all that run() passes on. Each of them changes
// wwar_ and then searches again from the complete key, so Backspace widens the search.
void Register::incremental(int k) {
    const bool appended = k >= 32 && k <= 255;
    if (k == term::K_BS) {
        if (!wwar_.empty()) wwar_.pop_back();
    } else if (k == term::K_F10) {
        wwar_.clear();
    } else {
        wwar_ += static_cast<char>(k);
    }
    if (appended) {
        b_->go_top();
        tk::dbstabilize(*b_);
    }
    select();
    // With selection "FA" and typed text "12" the key sought is enterprise, branch and "FA12".
    o_dbseek(Value(suite::przeds() + suite::zaklad() + *st_war_ + wwar_), Value(true));
    // A text beyond the last key leaves the highlight on the last document rather than on no
    // record.
    if (n().eof()) o_dbgobottom();
    b_->refresh_all();
}

void Register::column_search() {
    select();
    db::WorkArea* w = &n();
    // Blocks and headings go together by position. The date is given as dtoc text, as the other
    // two columns are text.
    const Value blocks = Value::array({
        reg::block([w](std::span<Value>) { return Value(db::field_text(*w, "dokument")); }),
        reg::block([w](std::span<Value>) { return Value(db::field_text(*w, "nr_dowodu")); }),
        reg::block(
            [w](std::span<Value>) { return Value(dtoc(db::field_value(*w, "data_dok").date())); }),
    });
    const Value headings = Value::array(
        {Value(" Symbol dokumentu "), Value(" Nr dokumentu "), Value(" Data dokumentu ")});
    if (tk::szuk_lin(blocks, headings, suite::przeds() + suite::zaklad())) {
        select();
        // The search may stop on a record that the current selection excludes, hence the same
        // check as in selection().
        if (!fblok(Value(*st_war_))) o_dbskip(Value(0), Value(true));
        b_->refresh_all();
    }
}

bool Register::run() {
    const int rows = reg::def_rows(), cols = reg::def_cols();
    const std::string screen = term::savescreen(0, 0, rows - 1, cols - 1);
    const Value saved_line = tk::savestatline();
    help_ = help_line();
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 1);
    // The Finish object does not exist yet, so this path gives back the areas and the screen by
    // hand.
    if (!reopen_customers()) {
        db::odtw_obszar(saved);
        note.close();
        term::restscreen(0, 0, rows - 1, cols - 1, screen);
        return false;
    }
    // These calls add to the same saved value, so one odtw_obszar gives back all three areas.
    db::zap_obszar(saved, "DOKUMENT", 1);
    db::zap_obszar(saved, "KONTRAHE", 2);
    select();
    tk::ColourSetGuard colours{Value(35)};
    tk::statline(help_);
    scpy_zaloz();
    // Every way out, an error raised by a routine run from here included, removes the scopes
    // and gives back the work areas, the key help and the screen.
    struct Finish {
        std::function<void()> fn;
        bool done = false;
        // The normal end calls this directly and the destructor calls it again; the flag keeps the
        // second call from doing the work twice.
        void run() {
            if (!done) fn();
            done = true;
        }
        ~Finish() { run(); }
    } finish{[&] {
        // The scopes go first, while NAGLOWEK is still open as the register used it.
        scpy_zdejm();
        if (!wylot_) {
            db::odtw_obszar(saved);
            db::_close_set("KONTRAHE");
        }
        // Restoring may have closed NAGLOWEK if it was not open before, so it is selected only
        // when found.
        if (db::areas().find("naglowek")) select();
        tk::reststatline(saved_line);
        term::restscreen(0, 0, rows - 1, cols - 1, screen);
    }};
    // The block gets its own copy of the pointer, so the text stays valid for as long as the
    // condition is held, even after the Register object is gone.
    const std::shared_ptr<std::string> st = st_war_;
    set_warunki(reg::block([st](std::span<Value>) { return Value(fblok(Value(*st))); }));
    build_browse();
    note.close();
    tk::_rozwin(-2, 0, 0, rows - 3, cols - 1, "Przegla`d i edycja dokumento`w", Value(32));
    term::dispbox(2, 1, rows - 12, cols - 2, tk::frame_chars(1), term::standard_attr());
    select();
    o_dbgotop();
    przeglad2_ = inishpoz(db::field_text(n(), "odnosnik"));

    for (;;) {
        select();
        const bool stable = tk::dbstabilize(*b_);
        select();
        if (stable) {
            // Waiting for a stable browse spares the items window a rebuild for each document
            // passed while a key is held down.
            if (n().recno() != nWhichRecno_) {
                nWhichRecno_ = n().recno();
                reg::seek_kind();
                const std::string odn = db::field_text(n(), "odnosnik");
                // The window is redrawn between dispbegin and dispend, so the change reaches the
                // screen in one go.
                term::dispbegin();
                przeglad2_ = inishpoz(odn);
                freshshpoz(przeglad2_, odn);
                term::dispend();
                select();
            }
            show_pattern();
        }
        int k;
        // An empty list acts as if Ins had been pressed. new_document then either brings a record
        // or returns false and ends the loop.
        if (stable && n().eof()) {
            k = term::K_INS;
        } else {
            k = term::wait_key();
            select();
            if (tk::ifdelfresh(*b_)) continue;
        }
        if (tk::obs_obiekt(k, *b_)) continue;
        select();
        if (k == term::K_TAB) {
            tab_to_items();
        } else if (k == term::K_INS) {
            if (!new_document()) break;
        } else if (k == term::K_ENTER || k == term::K_F4) {
            if (!edit_document()) break;
        } else if (k == term::K_CTRL_Z) {
            // The key can arrive while the browse is still unstable, so end of file is tested here
            // as well.
            if (!n().eof() &&
                (reg::p_query() <= 1 ||
                 tk::decyzja(true,
                             Value("Chcesz wprowadzic` przyczyne` zwolnienia dla dokumentu?"))))
                on_branch(true, [] { tax::daj_prz_zwol(); });
        } else if (k == term::K_CTRL_T) {
            if (!n().eof() && (reg::p_query() <= 1 ||
                               tk::decyzja(true, Value("Chcesz wprowadzic` dane dla JPK?"))))
                on_branch(true, [] { tax::jpk_dok(); });
        } else if (k == term::K_CTRL_K) {
            if (colours_on())
                tk::legenda(Value::array({
                    Value::array({Value(15), Value("Dokument przesl`any do KSeF")}),
                    Value::array({Value(19), Value("BFK - Faktura elektroniczna lub papierowa")}),
                    Value::array({Value(17), Value("DI - Dowo`d inny nix` faktura")}),
                    Value::array({Value(7), Value("OFF - Faktura wystawiona w trybie offline")}),
                    Value::array({Value(13), Value("Dokument zamknie`ty")}),
                    Value::array({Value(1), Value("Pzostal`e dokumenty")}),
                }));
        } else if (k == term::K_RIGHT || k == term::K_LEFT || k == term::K_HOME ||
                   k == term::K_END) {
            column_move(k);
        } else if (k == term::K_ESC || k == term::K_CTRL_W || tk::k_close(k)) {
            if (leave()) break;
        } else if (k == term::K_F3) {
            selection();
        } else if (k == term::K_CTRL_F6) {
            if (!n().eof()) {
                // No selection scope is put back, since _dr_dok lays the branch scopes itself
                // after printing. The record condition still narrows the list.
                on_branch(false, [this] { _dr_dok(wylot_); });
                if (wylot_) break;
                select();
                b_->refresh_all();
            }
        } else if (k == term::K_F8) {
            if (!n().eof()) {
                // Copied before on_branch, which changes the scopes and hands control to another
                // routine.
                const std::string odn = db::field_text(n(), "odnosnik");
                on_branch(true, [&odn] { tax::ks_rap_worek(odn); });
            }
        } else if (k == term::K_CTRL_N) {
            if (!n().eof()) pok_duplikat();
        } else if (k == term::K_CTRL_F3) {
            column_search();
        } else if ((k >= 32 && k <= 255) || k == term::K_BS || k == term::K_F10) {
            incremental(k);
        }
    }

    // Called before the return rather than left to the destructor, which serves the way out by an
    // exception.
    finish.run();
    return true;
}

}  // namespace

Value row_color() {
    db::WorkArea& w = reg::table("naglowek");
    int pos = 1;
    if (colours_on() && !w.eof()) {
        const std::string znacz = alltrim(db::field_text(w, "znacz_ksef"));
        // The first match wins: a document marked "OFF" that already has a KSeF number gets
        // position 5, not 3. The closed mark, zam_fakt, counts only when nothing above applied.
        if (!alltrim(db::field_text(w, "nr_ksef")).empty())
            pos = 5;
        else if (znacz == "BFK")
            pos = 7;
        else if (znacz == "DI")
            pos = 6;
        else if (znacz == "OFF")
            pos = 3;
        else if (db::field_num(w, "zam_fakt") == 1)
            pos = 4;
    }
    // The first number is the colour of the plain row and the second that of the highlighted one,
    // which is the same for every document.
    return Value::array({Value(pos), Value(2)});
}

std::string daj_platnika() {
    db::WorkArea& n = reg::table("naglowek");
    db::WorkArea* k = db::areas().find("kontrahe");
    std::string s = db::field_text(n, "skrot");
    if (k) {
        // The register keeps KONTRAHE on order 2 and this search needs order 1; the guard puts the
        // area back after each row drawn.
        db::KeepArea keep(k);
        db::areas().select_area(k->number());
        k->set_order(1);
        // When the payer is not found, or KONTRAHE is not open, the short name stored in the
        // document itself is shown.
        if (k->seek(Value(suite::przeds() + db::field_text(n, "platnik"))))
            s = db::field_text(*k, "skrot");
    }
    return s;
}

// With a text argument the document is sought by it in order 3 and the area is restored
// afterwards; without one the current record is used and stays current. False means only that the
// search found nothing.
bool pok_duplikat(const Value& cOdn) {
    Value saved;
    const bool given = cOdn.is_char();
    if (given) {
        db::zap_obszar(saved, "NAGLOWEK", 3);
        if (!reg::table("naglowek").seek(Value(suite::przeds() + suite::zaklad() + cOdn.str()))) {
            db::odtw_obszar(saved);
            return false;
        }
    }
    db::WorkArea& n = reg::table("naglowek");
    const Date dpl = db::field_value(n, "data_dpl").date();
    // The number without its trailing blanks: the stored 50 characters would push the date out
    // of the window's line.
    const std::string doc = db::field_text(n, "dokument") + ", " +
                            rtrim(db::field_text(n, "nr_dowodu")) + ", " +
                            dtoc(db::field_value(n, "data_dok").date());
    const Value lines = Value::array({
        Value(padr("Dokument (Dokument, numer, data):", 42)),
        Value(padr(doc, 42)),
        Value(space(42)),
        Value(padc(dpl.empty() ? std::string("Duplikatu nie drukowano!")
                               : "Data drukowania duplikatu: " + dtoc(dpl),
                   42)),
    });
    tk::WindowGuard win(tk::kom5(lines, 0, 0, "Informacja o duplikacie"));
    term::wait_key();
    // The window is closed before the area is restored, and only a call that saved the area
    // restores it.
    win.close();
    if (given) db::odtw_obszar(saved);
    return true;
}

bool worekdok() {
    // Each call starts a new Register, so selection texts do not carry over from one opening to
    // the next.
    Register r;
    return r.run();
}

namespace {

// These objects register both routines by name while the program starts, before any expression can
// call them.
const expr::Registrar reg_worekdok("WOREKDOK", [](expr::Args&) { return Value(worekdok()); });
const expr::Registrar reg_pok_duplikat("POK_DUPLIKAT",
                                       [](expr::Args& a) { return Value(pok_duplikat(a[0])); });

}  // namespace
}  // namespace documents
