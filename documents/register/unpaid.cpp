// The unpaid sale documents of one customer, as the settlements table ROZRACH records them, in a
// full-screen list with the items of the highlighted document below it. Only shows: nothing is
// written. Overdue documents stand out in colour.
//
// Both orders of ROZRACH it uses (2 and 5) are confined to enterprise + branch + customer + "s"
// (the sale side); the filter keeps the records with something left to pay, past their payment
// date or not, as the customer's debt counts them. On every way out the screen, the selected work area, the
// tables' positions and orders, the colour set and the cursor are as before, ROZRACH is left
// without the filter and scopes, and NAGLOWEK gets the register's branch scopes again.
#include "documents/register/internal.h"
#include "documents/register/register.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

// A field of the settlement, blank when this data folder's table does not hold it.
std::string text_of(db::WorkArea& w, const char* name) {
    // Several columns may be absent from a folder's table, so the lookup is tested first; the cell
    // then shows blank instead of reading a field that does not exist.
    return db::has_field(w, name) ? db::field_text(w, name) : std::string();
}
// An absent field gives an empty text, not a date, so date_key below turns it into an empty key.
Value value_of(db::WorkArea& w, const char* name) {
    return db::has_field(w, name) ? db::field_value(w, name) : Value("");
}
// Groups the digits by thousands with two decimals. There is no has_field test here: wartosc and
// do_zaplaty are taken as present, as the filter also names do_zaplaty directly.
std::string amount(db::WorkArea& w, const char* name) {
    return transform(Value(db::field_num(w, name)), "999 999 999 999.99");
}
// Year, month and day as eight digits, so 5 March 2024 becomes "20240305" and dates compare
// correctly as plain text. A value that is not a date gives an empty string.
std::string date_key(db::WorkArea& w, const char* name) {
    const Value v = value_of(w, name);
    return v.is_date() ? dtos(v.date()) : std::string();
}

// One run of the window. The object must outlive its browse, because the go-top, go-bottom and
// skip blocks hold a pointer to it; doki_zadl keeps it on the stack for the whole of run.
class Unpaid {
  public:
    explicit Unpaid(std::string numer) : numer_(std::move(numer)) {}
    bool run();

  private:
    db::WorkArea& r() { return reg::table("rozrach"); }
    // Both orders are confined to the enterprise; the filter keeps the customer's sale-side
    // records with something left to pay in every branch (those the customer's debt sums) and
    // the selection's.
    std::string scope() const { return suite::przeds(); }
    std::string filter() const;
    // With no current record the station's own branch stands in, so a key can still be built from
    // the result.
    std::string branch_of_record() { return r().eof() ? suite::zaklad() : text_of(r(), "zaklad"); }
    void build(int top, int bottom);
    void items_below();
    void selection();
    void search(int k);
    void column_search();

    // numer_ is the customer key as the caller gave it, used to seek KONTRAHE and to build the
    // search key. kontrahent_ is the field read back from the found card, which the filter
    // compares.
    std::string numer_, kontrahent_;
    tk::TBrowsePtr b_;
    Value przeglad2_;
    // roz_war_ is the selection in force and part of the filter; wwar_ is the search text typed so
    // far. After a successful selection wwar_ equals roz_war_, and Backspace in search does not
    // cut it shorter than that.
    std::string roz_war_, wwar_;
    // Record number whose items are on screen. It starts at 0, which no record has, so the first
    // complete draw fills the items window.
    uint32_t seen_ = 0;
};

// Creates the browse over ROZRACH without reading a row yet. The area number is captured instead
// of relying on the selected area, since the items window and the dialogs select other tables
// between two draws.
void Unpaid::build(int top, int bottom) {
    b_ = tk::tbrowsenew(top, 2, bottom, reg::def_cols() - 3);
    const int area = r().number();
    b_->area = area;
    reg::separators(*b_);
    // Five colour entries, which the column colour block picks by position. The fourth is made
    // with 13 and the fifth with 15, the same numbers the Ctrl+K legend in run lists for overdue
    // and unpaid documents.
    b_->colour_spec = term::k_set_kolor(0, Value(35), 1) + "," +
                      term::k_set_kolor(0, Value(35), 3) + "," + term::k_bold(Value(0), Value(35)) +
                      "," + term::k_set_kolor(0, Value(35), 13) + "," +
                      term::k_set_kolor(0, Value(35), 15);
    auto prefix = [this] { return scope(); };
    // The guard selects ROZRACH just for the move and then gives the caller its area back; the two
    // blocks after this one do the same.
    b_->go_top_block = reg::block([area, prefix](std::span<Value>) {
        db::AreaGuard g(area);
        tk::na_gore(prefix());
        return Value();
    });
    b_->go_bottom_block = reg::block([area, prefix](std::span<Value>) {
        db::AreaGuard g(area);
        tk::na_dol(prefix());
        return Value();
    });
    // Called without an argument it moves one record forward. It must return the number of records
    // really moved, because the browse works out from it where the list ends.
    b_->skip_block = reg::block([area, prefix](std::span<Value> a) {
        db::AreaGuard g(area);
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), prefix())));
    });
    b_->empty_test = [area] { return db::areas().area(area)->eof(); };
    // One block serves all the columns, so a whole row changes colour together. It is evaluated on
    // the current ROZRACH record.
    const Value colour = reg::block([](std::span<Value>) { return kol_niezapl(); });
    db::WorkArea* w = &r();
    // Columns are numbered from 1 in the order they are added. The widths set further down and the
    // freeze count go by those numbers, so inserting or moving a column means adjusting them too.
    auto col = [&](const char* heading, std::function<Value()> fn) {
        b_->add_column(tk::tbcolumn(heading, std::move(fn), colour));
    };
    col("Symbol i nr dok.",
        [w] { return Value(text_of(*w, "dokument") + " " + text_of(*w, "nr_dowodu")); });
    col("Data dok.", [w] { return value_of(*w, "data_dok"); });
    col("Wartos`c`;", [w] { return Value(amount(*w, "wartosc")); });
    col("Do zapl`aty", [w] { return Value(amount(*w, "do_zaplaty")); });
    col("Data pl`atnos`ci", [w] { return value_of(*w, "data_plat"); });
    col("Data wpl`.", [w] { return value_of(*w, "data_wpl"); });
    col("Waluta", [w] { return Value(text_of(*w, "waluta")); });
    col("Forma pl`atnos`ci", [w] { return Value(text_of(*w, "forma_plat")); });
    col("Uwagi o rozrachunku", [w] { return Value(text_of(*w, "uwagi")); });
    col("Nota odsetkowa",
        [w] { return Value(text_of(*w, "dok_noty") + " " + text_of(*w, "nr_noty")); });
    col("Symb. i nr dok. zewn.",
        [w] { return Value(text_of(*w, "dok_zewn") + " " + text_of(*w, "nr_zewn")); });
    // Kinds and numbers in 24 columns and the remarks in 30 (longer texts are cut), so that
    // each column fits beside the two frozen ones when the list is panned.
    for (int c : {1, 10, 11}) b_->get_column(c)->width = 24;
    b_->get_column(9)->width = 30;
    b_->set_freeze(2);
}

// Follows the highlighted settlement to its document header and redraws the items window. It moves
// NAGLOWEK and DOKUMENT but leaves the position in ROZRACH alone.
void Unpaid::items_below() {
    db::WorkArea& n = reg::table("naglowek");
    db::WorkArea* d = db::areas().find("dokument");
    // The items window shows the documents of the station's branch: a settlement of another
    // branch shows none (its reference would name a document of this branch).
    const std::string base = suite::przeds() + suite::zaklad();
    // Six blanks stand for "no document" and are passed on when the branch differs or the header
    // is not found, so the items of the previous row do not stay on screen.
    std::string odn = space(6);
    if (branch_of_record() == suite::zaklad()) {
        db::AreaGuard g(n.number());
        // The key is enterprise, branch, document kind and number, so it relies on the order run
        // prepared for NAGLOWEK. The found header stays current, and run reads its odnosnik again
        // when Tab opens the items.
        if (n.seek(Value(base + text_of(r(), "dokument") + text_of(r(), "nr_dowodu")))) {
            odn = db::field_text(n, "odnosnik");
            if (d) {
                db::AreaGuard gd(d->number());
                d->seek(Value(base + db::field_text(n, "dokument")));
            }
        }
    }
    przeglad2_ = inishpoz(odn, Value(), Value(), Value(10));
    // The output is buffered between these two calls, so the frame's contents appear at once
    // instead of line by line.
    term::dispbegin();
    freshshpoz(przeglad2_, odn);
    term::dispend();
}

// Asks for the beginning of a date or of a kind and number, and narrows the filter to it. The new
// text is tried first and taken back when no record matches, so the list is not left empty by a
// selection.
void Unpaid::selection() {
    // Padded to the 50 places of the field, starting from the selection in force so that it can be
    // amended. Blanks are trimmed off again after the entry, and an empty entry removes the
    // selection.
    Value input(padr(roz_war_, 50));
    {
        tk::WindowGuard win(tk::_rozwin(-2, 8, 7, 11, reg::def_cols() - 7, "Selekcja", Value(38)));
        term::devpos(10, 9);
        term::devout("Selekcja:", term::k_norm(Value(-1), Value(38)));
        tk::StatlineGuard line("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        tk::GetList list{tk::Get::ref(10, 19, input, "ROZ_WAR", std::string(50, 'X'))};
        tk::readmodal(list);
    }
    db::areas().select_area(r().number());
    // Esc leaves before anything has been changed; the window has already been closed by its
    // guard.
    if (term::lastkey() == term::K_ESC) return;
    const uint32_t rec = r().recno();
    const std::string text = alltrim(input.as_str());
    const std::string before = roz_war_;
    // Must be set before the next line, because filter() builds its condition from this member and
    // from the order current at that moment.
    roz_war_ = text;
    r().set_filter(filter());
    tk::na_gore(scope());
    if (!r().eof()) {
        wwar_ = text;
        b_->go_top();
        b_->refresh_all();
    } else {
        // Put the old text and filter back first and only then return to the remembered record,
        // which the rejected filter would have hidden.
        roz_war_ = before;
        r().set_filter(filter());
        tk::kom3(Value("Brak danych spel`niaja`cych podany warunek selekcji !"), 0, 0, 3);
        db::areas().select_area(r().number());
        r().go_to(rec);
        b_->refresh_current();
    }
}

// Handles one keystroke of the incremental search: F10 goes back to the selection text, Backspace
// drops one character, and another key is appended. With the selection "2024" and the pattern
// "20240", one Backspace gives "2024" and a second changes nothing.
void Unpaid::search(int k) {
    b_->go_top();
    if (k == term::K_F10) {
        wwar_ = roz_war_;
    } else if (k == term::K_BS) {
        if (wwar_.size() > roz_war_.size()) wwar_.pop_back();
    } else {
        wwar_ += static_cast<char>(k);
    }
    // The browse has to finish its move to the top before the seek; otherwise its pending movement
    // would shift the record the seek finds.
    tk::dbstabilize(*b_);
    db::areas().select_area(r().number());
    // Within the branch of the highlighted document.
    r().seek(Value(suite::przeds() + branch_of_record() + numer_ + "s" + wwar_), false);
    b_->refresh_all();
}

// Offers a search by a chosen column. The headings and the value blocks are parallel arrays,
// filled from one table so that they cannot drift apart.
void Unpaid::column_search() {
    db::WorkArea* w = &r();
    struct Col {
        const char* heading;
        std::function<std::string()> value;
    };
    // All values are given as text: dates as eight digits and amounts right-aligned in 15 places
    // with two decimals, so 12.5 and 112.5 line up and compare digit by digit.
    const std::vector<Col> cols = {
        {" Symbol dokumentu ", [w] { return text_of(*w, "dokument"); }},
        {" Nr dokumentu ", [w] { return text_of(*w, "nr_dowodu"); }},
        {" Data dokumentu ", [w] { return date_key(*w, "data_dok"); }},
        {" Waluta ", [w] { return text_of(*w, "waluta"); }},
        {" Wartos`c` ", [w] { return str(db::field_num(*w, "wartosc"), 15, 2); }},
        {" Pozostal`o do zapl`aty ", [w] { return str(db::field_num(*w, "do_zaplaty"), 15, 2); }},
        {" Data pl`atnos`ci ", [w] { return date_key(*w, "data_plat"); }},
        {" Data wpl`ywu ", [w] { return date_key(*w, "data_wpl"); }},
        {" Forma pl`atnos`ci ", [w] { return text_of(*w, "forma_plat"); }},
        {" Uwagi ", [w] { return text_of(*w, "uwagi"); }},
        {" Symbol dokumentu noty odsetkowej ", [w] { return text_of(*w, "dok_noty"); }},
        {" Nr dokumentu noty odsetkowej ", [w] { return text_of(*w, "nr_noty"); }},
    };
    Value blocks = Value::array(0), headings = Value::array(0);
    for (const Col& c : cols) {
        headings.arr().push_back(Value(c.heading));
        // The function is copied into the block, so the block does not depend on this loop
        // variable.
        auto fn = c.value;
        blocks.arr().push_back(reg::block([fn](std::span<Value>) { return Value(fn()); }));
    }
    if (tk::szuk_lin(blocks, headings, scope())) b_->refresh_all();
}

// A text as a literal of the expression language.
std::string literal(const std::string& t) {
    // The delimiter is chosen so that it does not occur in the text: double quotes first, then
    // single quotes, and square brackets for a text holding both kinds of quotes.
    if (t.find('"') == std::string::npos) return "\"" + t + "\"";
    if (t.find('\'') == std::string::npos) return "'" + t + "'";
    return "[" + t + "]";
}

// Builds the condition as text for the table to evaluate on each record. With order 5 and the
// selection "202405" the last part reads left(dtos(rozrach->data_dok), 6) == "202405", which keeps
// the documents of May 2024.
std::string Unpaid::filter() const {
    std::string f = "rozrach->do_zaplaty > 0 .and. rozrach->kontrahent == " + literal(kontrahent_) +
                    " .and. lower(rozrach->oper_kier) == \"s\"";
    // The selection: the beginning of the date (order 5) or of the kind and number (order 2).
    if (!roz_war_.empty()) {
        const std::string n = std::to_string(roz_war_.size());
        const std::string of =
            db::areas().find("rozrach") && db::areas().find("rozrach")->order_number() == 2
                ? "rozrach->dokument + rozrach->nr_dowodu"
                : "dtos(rozrach->data_dok)";
        f += " .and. left(" + of + ", " + n + ") == " + literal(roz_war_);
    }
    return f;
}

// Saves the surroundings, prepares the tables, serves the keyboard and puts everything back. It
// returns false when ROZRACH is not open or the customer is not found, and true otherwise, even
// when there was nothing to show.
bool Unpaid::run() {
    if (!db::_test_open("ROZRACH")) {
        tk::kom3(Value("Nieotwarta baza rozrachunko`w!"), 0, 0, 3);
        return false;
    }
    const int selected = db::areas().current_area();
    const int cursor = term::setcursor(0);
    tk::ColourSetGuard colours{Value(35)};
    Value saved;
    // All four tables are recorded in the one value, so a single odtw_obszar call brings them back
    // on either way out.
    db::zap_obszar(saved, "ROZRACH", 5);
    db::zap_obszar(saved, "KONTRAHE", 1);
    db::zap_obszar(saved, "NAGLOWEK", 4);
    db::zap_obszar(saved, "DOKUMENT", 1);
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k || !k->seek(Value(suite::przeds() + numer_))) {
        // This early exit undoes just what has been done up to here: no scope, filter or window
        // has been set yet.
        db::odtw_obszar(saved);
        tk::kom3(Value::array({Value("Brak kontrahenta w bazie kontrahento`w!"),
                               Value("Wykonaj porza`dkowanie bazy.")}),
                 0, 0, 3);
        db::areas().select_area(selected);
        term::setcursor(cursor);
        return false;
    }
    kontrahent_ = db::field_text(*k, "kontrahent");
    const std::string title =
        "Kontrahent: " + alltrim(db::field_text(*k, "skrot")) + " - niezapl`acone dokumenty";
    db::areas().select_area(r().number());
    const int rows = reg::def_rows(), cols = reg::def_cols();
    const std::string screen = term::savescreen(0, 0, rows - 1, cols - 1);
    const Value saved_line = tk::savestatline();
    build(3, rows - 13);
    tk::_rozwin(-2, 0, 0, rows - 3, cols - 1, title, Value(32));
    tk::_rozwin(1, 2, 1, rows - 12, cols - 2, "", Value(35));
    // Order 5 comes last on purpose: it stays current, so the list opens by date. Both ends of
    // each scope get the same prefix, which confines the order to keys beginning with it.
    for (int order : {2, 5}) {
        r().set_order(order);
        db::cmx_set_scope(r(), 0, Value(scope()));
        db::cmx_set_scope(r(), 1, Value(scope()));
    }
    tk::statline("F3-Selekcja dokumento`w,Ctrl+K-Opis koloro`w,Esc/Enter/Ctrl_W-Koniec");
    b_->set_col_pos(2);
    tk::daj_wzorzec(Value(wwar_), Value("Data wpl`ywu (RRRRMMDD)"));
    // Every document with something left to pay: the debt the question weighs counts each of
    // them, past its payment date or not (the overdue ones stand out in colour).
    r().set_filter(filter());
    tk::na_gore(scope());

    for (;;) {
        // The area is selected again after nearly every helper, because the calls that follow work
        // on the selected area and a helper may have left another one there.
        db::areas().select_area(r().number());
        const bool stable = tk::dbstabilize(*b_);
        db::areas().select_area(r().number());
        if (stable) {
            // The items are redrawn only after a complete draw and for a new record, so passes
            // that stay on the same row do not repeat the seeks.
            if (r().recno() != seen_) {
                seen_ = r().recno();
                items_below();
                db::areas().select_area(r().number());
            }
            // The label of the search text follows the current order, since the same typed
            // characters mean a date in one and a kind and number in the other.
            const int order = r().order_number();
            if (order == 5)
                tk::daj_wzorzec(Value(wwar_), Value("Data dok. (RRRRMMDD)"));
            else if (order == 2)
                tk::daj_wzorzec(Value(wwar_), Value("Symbol i nr dok."));
        }
        // The end of file counts as an empty list only once the draw is complete. Leaving by
        // break, not return, runs the cleanup below.
        if (stable && r().eof()) {
            tk::kom3(Value("Kontrahent nie ma niezapl`aconych dokumento`w !"), 0, 0, 3);
            break;
        }
        const int key = term::wait_key();
        db::areas().select_area(r().number());
        // These two get the key first; when either reports it handled, the loop redraws without
        // looking at the branches below.
        if (tk::ifdelfresh(*b_)) continue;
        if (tk::obs_obiekt(key, *b_)) continue;
        if (key == term::K_LEFT) {
            tk::wlewo(*b_);
        } else if (key == term::K_RIGHT) {
            tk::wprawo(*b_);
        } else if (key == term::K_HOME) {
            tk::dopoczatku(*b_);
        } else if (key == term::K_END) {
            tk::dokonca(*b_);
        } else if (key == term::K_F3) {
            selection();
        } else if (key == term::K_CTRL_K) {
            // The legend is shown under the same setting that makes kol_niezapl colour the rows.
            if (memvar::num("sp_kolory") == 1)
                tk::legenda(Value::array({
                    Value::array({Value(13), Value("Dokumenty przeterminowane")}),
                    Value::array({Value(15), Value("Dokumenty niezapl`acone")}),
                }));
        } else if (key == term::K_ESC || key == term::K_ENTER || key == term::K_CTRL_W ||
                   tk::k_close(key)) {
            // With p_query() at 1 or less the window closes at once; above that the operator is
            // asked, and answering yes to continuing keeps the loop running.
            if (reg::p_query() <= 1 || !tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                break;
        } else if (key == term::K_TAB) {
            // Moves the highlight over to the items while they have the keyboard and gives it back
            // to the list afterwards.
            tk::hilite(*b_, 1, false);
            tk::hilite(*b_, 3, true);
            shpoz(przeglad2_, reg::table("naglowek").eof()
                                  ? space(6)
                                  : db::field_text(reg::table("naglowek"), "odnosnik"));
            db::areas().select_area(r().number());
            tk::hilite(*b_, 1, true);
            tk::clphilite(*b_, 2, false);
        } else if (key == term::K_CTRL_F3) {
            column_search();
        } else if ((key >= 32 && key <= 255) || key == term::K_BS || key == term::K_F10) {
            // Reached only by keys that no branch above has taken, so printable characters extend
            // the search text.
            search(key);
        }
    }

    // Scopes and filter are taken off before odtw_obszar puts back orders and positions, so that
    // ROZRACH is not left confined to this customer.
    db::areas().select_area(r().number());
    for (int order : {2, 5}) {
        r().set_order(order);
        db::cmx_set_scope(r(), 0, Value());
        db::cmx_set_scope(r(), 1, Value());
    }
    r().set_filter("");
    db::odtw_obszar(saved);
    term::restscreen(0, 0, rows - 1, cols - 1, screen);
    tk::reststatline(saved_line);
    db::areas().select_area(selected);
    scpy_zaloz();
    // Selected again because laying the scopes works on NAGLOWEK; the caller gets back the area it
    // had.
    db::areas().select_area(selected);
    term::setcursor(cursor);
    return true;
}

}  // namespace

// A document is overdue from the day after its payment date: due on 10 May, it gives {5, 2} on
// that day and {4, 2} on 11 May. With the colour setting off, or nothing left to pay, the result
// is {5, 2}.
Value kol_niezapl() {
    db::WorkArea& r = reg::table("rozrach");
    const Value plat = db::field_value(r, "data_plat");
    const bool overdue = memvar::num("sp_kolory") == 1 && db::field_num(r, "do_zaplaty") > 0 &&
                         plat.is_date() && today() > plat.date();
    return Value::array({Value(overdue ? 4 : 5), Value(2)});
}

bool doki_zadl(const std::string& numer_kontr) {
    Unpaid u(numer_kontr);
    return u.run();
}

namespace {

// Registers the routine under its name when the program starts, so that expressions can call it
// with the customer key as first argument.
const expr::Registrar reg_doki_zadl("DOKI_ZADL",
                                    [](expr::Args& a) { return Value(doki_zadl(a[0].as_str())); });

}  // namespace
}  // namespace documents
