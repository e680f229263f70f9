// The orders register (ZAMOWIENIA): the orders of one customer or of one order kind, customer
// orders ("s", edited with the sales driver) or own orders ("z", edited with the warehouse
// document editor), with the lines of the current order below. The keys add, edit, delete,
// approve and change the realisation status of orders, edit their remarks and reservations,
// show their value, realising documents and quantities per unit, and keep the customer's
// running debt. The entries from the menu (ZAMOW_Z_KONTR, ZAMOW_Z_DOK) open it.
#include <memory>

#include "platform/core/dates.h"
#include "documents/documents.h"
#include "documents/editors.h"
#include "documents/order_settings.h"
#include "orders/orders.h"
#include "orders/register/register.h"
#include "orders/reservations/holds.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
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
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace orders {

using rez::block;
using rez::query_level;

namespace {

// The layout in run() is derived from these: the browse ends on row 12, its box on row 13 and the
// outer frame on row 22.
constexpr int kRows = 25, kCols = 80;

// A setting that does not hold a logical value counts as off, so callers need no type test.
bool setting_on(int n) {
    const Value v = daj_par_zam(n);
    return v.is_log() && v.log();
}

// A setting that is not a number gives 0, which fails the "> 1" tests made on setting 7.
double num_setting(int n) {
    const Value v = daj_par_zam(n);
    return v.is_num() ? v.num() : 0;
}

db::WorkArea& table(const char* alias) {
    return rez::area(alias);
}

// Net value plus tax of the record the area stands on now. Callers that need the amount from
// before an edit or a deletion must take it first.
double gross(db::WorkArea& n) {
    return db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku");
}

Value lines(std::initializer_list<std::string> texts) {
    Value a = Value::array();
    for (const std::string& t : texts) a.arr().push_back(Value(t));
    return a;
}

// A small window with one labelled amount per row, closed by any key.
void amount_window(int top, int left, int bottom, int right, const std::string& title,
                   const std::vector<std::pair<std::string, double>>& rows, int row, int col) {
    // The guards undo the colours, the window and the status line in reverse order when the
    // function ends, so the screen stays up until wait_key() returns.
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, top, left, bottom, right, title, Value(38)));
    // The amount is written straight after its label, without a new position, so labels set the
    // column of the figures. The three rows of debt_window start at 13 and fill rows 13 to 15,
    // inside a frame of 11 to 16.
    for (const auto& [label, amount] : rows) {
        devpos(row++, col);
        devout(tk::screen_form(label), k_norm(Value(0), Value(38)));
        devout(str(amount, 15, 2), k_bold(Value(0), Value(38)));
    }
    tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
    wait_key();
}

// One run of the register: its parameters, scope and running state.
class Register {
  public:
    Register(int rodzaj_zest, std::string kontr, std::string skr_kontr, double dlug,
             std::string kier, std::string symb_dok, std::string s_doki)
        : rodzaj_(rodzaj_zest),
          kontr_(std::move(kontr)),
          skr_(std::move(skr_kontr)),
          dlug_(dlug),
          kier_(std::move(kier)),
          symb_(std::move(symb_dok)),
          doki_(std::move(s_doki)) {}

    std::string run();

  private:
    // A non-empty list of references turns the register into a chooser: run() then filters the
    // headers by it and switches off the keys that change orders.
    bool picker() const { return !doki_.empty(); }
    // The number 5 has two roles: it means one customer's orders, and set_scope() passes the same
    // rodzaj_ as the index order of the headers.
    bool by_customer() const { return rodzaj_ == 5; }
    bool customer_orders() const { return kier_ == "s"; }
    // The closing status depends on the direction: 3 for customer orders, 6 for own orders. Own
    // orders with status 3 are therefore still open.
    bool realised(db::WorkArea& n) const {
        return db::field_num(n, "status") == (customer_orders() ? 3 : 6);
    }
    // Must match the start of the key of index order rodzaj_. For a customer the letter after the
    // customer code separates customer orders (Z) from own orders (N); for an order kind the
    // symbol follows the branch directly.
    std::string scope_key() const {
        return by_customer() ? suite::branch_key() + kontr_ + (customer_orders() ? "Z" : "N")
                             : suite::branch_key() + symb_;
    }
    // Prefix for the browse movement functions. For a customer it lacks the direction letter of
    // scope_key(), so it is the scope set on the area that keeps the two directions apart.
    std::string nav_prefix() const {
        return by_customer() ? suite::branch_key() + kontr_ : suite::branch_key() + symb_;
    }
    std::string help_text() const;
    void set_scope();
    void clear_scope();
    void open_tables();
    void close_tables();
    void kind_of_current();
    void kind_of_direction();
    void show_lines(bool force);
    void remember_session(const std::string& odn);

    // Operations; each true when the register is to be left.
    bool new_order();
    void edit_order();
    void delete_order();
    void approval();
    void realisation_status();
    void remarks();
    void value_window();
    void realising_documents();
    void reservations();
    void debt_window();

    // Looked up by alias at every call, so code that runs after an editor returns gets the area as
    // it is at that moment.
    db::WorkArea& n() { return table("naglowek"); }

    int rodzaj_;
    std::string kontr_, skr_;
    // Running debt. It starts with the caller's amount, run() may add the customer's orders to it,
    // delete_order() and realisation_status() correct it, and debt_window() compares it with the
    // limit.
    double dlug_;
    std::string kier_, symb_, doki_;
    // References of orders saved during this run, each closed by a bar, for example
    // "000012|000015|". delete_order() reads it to decide whether the deleted value belongs to the
    // debt.
    std::string doki_sesji_;
    // Stays empty unless an order is picked in the choosing mode, so an empty result means that
    // nothing was chosen.
    std::string chosen_;
    std::string tables_;  // the set the register opened ("ZAMOW" or "KNT_OPAK | ZAMOW")
    std::shared_ptr<tk::TBrowse> b_;
    Value lines_;
    // Record number of the order whose lines are displayed, 0 for the end of file. The largest
    // unsigned value matches no record and makes the next show_lines() redraw.
    uint32_t shown_ = 0;
    // Holds ss_doki, which the header filter refers to by name. It has to outlive the filter,
    // which run() removes on its way out.
    memvar::PrivateScope privates_;
};

// The tests go from the narrowest mode to the widest: choosing, customer orders by kind, customer
// orders of one customer, own orders by kind, own orders of one customer. Changing their order
// would give a mode the text of another.
std::string Register::help_text() const {
    const bool colours = memvar::num("sp_kolory") == 1;
    const std::string k = colours ? ",Ctrl+K-Kolory wierszy" : "";
    // Uses the same condition as the F9 branch in run() that copies an own order to a file, so the
    // key is announced when it works.
    const std::string f9 = num_setting(7) > 1 ? "F9-Kopiowanie zamo`wienia do pliku," : "";
    if (picker())
        return "Tab-Przel`a`cz,F8-Wartos`c`,Ctrl+F8-Ilos`c`/j.m,Esc-Wyjs`cie bez wyboru" + k +
               ",Enter/Ctrl+W-Wyjs`cie z wyborem";
    if (customer_orders() && !by_customer())
        return "Tab-Przel`a`cz,Del-Kasowanie,F2-Dopuszczenie do realizacji,F7-Status \"nie "
               "zrealizowany\",F8-Wartos`c`,Ctrl+F8-Ilos`c`/j.m,F6-Druk,Alt+F5-Rezerwacja,"
               "Alt+F4-Uwagi" +
               k + ",Esc/Ctrl+W-Koniec";
    if (customer_orders())
        return "Tab-Przel`a`cz,Ins-Dopisz,F4-Edycja,Del-Kasowanie,F2-Dopuszczenie do "
               "realizacji,F7-Status \"nie zrealizowany\",F6-Druk,F8-Wartos`c`,F9-Limit "
               "zadl`ux`enia,Ctrl+F8-Ilos`c`/j.m,Alt+F4-Uwagi" +
               k + ",Alt+F5-Rezerwacja,Esc/Ctrl+W-Koniec";
    if (!by_customer())
        return "Tab-Przel`a`cz,Enter/F4-Edycja,Del-Kasowanie,F7-Status \"nie zrealizowany\","
               "F8-Wartos`c`,Ctrl+F8-Ilos`c`/j.m,F6-Druk," +
               f9 + "Alt+F4-Uwagi" + k + ",Esc/Ctrl+W-Koniec";
    return "Tab-Przel`a`cz,Ins-Dopisz,Enter/F4-Edycja,Del-Kasowanie,F7-Status \"nie "
           "zrealizowany\",F6-Druk,F8-Wartos`c`,Ctrl+F8-Ilos`c`/j.m," +
           f9 + "Alt+F4-Uwagi" + k + ",Esc/Ctrl+W-Koniec";
}

// The index order is chosen first because the scope key is built for that order. The same key
// serves as lower and upper limit, which confines the list to orders whose index key starts with
// it.
void Register::set_scope() {
    db::WorkArea& h = n();
    h.set_order(rodzaj_);
    db::cmx_set_scope(h, 0, Value(scope_key()));
    db::cmx_set_scope(h, 1, Value(scope_key()));
}

// Called before an editor or a deletion takes over the headers, so that they are not limited to
// this register's orders. set_scope() has to follow before the list is shown again.
void Register::clear_scope() {
    db::db_set_scope(n(), 255, Value());
}

// When KNT_OPAK is already open, ZAMOW alone is opened and the other table is left to whoever
// opened it. A failed opening leaves tables_ empty, and close_tables() then does nothing.
void Register::open_tables() {
    if (db::_test_open("KNT_OPAK")) {
        tables_ = db::_open_set("ZAMOW", "S") ? "ZAMOW" : "";
    } else {
        tables_ = db::_open_set("KNT_OPAK | ZAMOW", "SS") ? "KNT_OPAK" : "";
    }
}

// Emptying the name makes a second call do nothing. This matters because run() closes the tables
// once more on exit, possibly just after an operation has closed them.
void Register::close_tables() {
    if (!tables_.empty()) db::_close_set(tables_);
    tables_.clear();
}

// Puts the document kinds on the kind of the current order, which the lines are then shown with.
// The selected area is restored, but the new position in the kinds is left on purpose as the
// result.
void Register::kind_of_current() {
    if (db::WorkArea* d = db::areas().find("dokument")) {
        db::AreaGuard g(d->number());
        d->set_order(1);
        d->seek(Value(suite::branch_key() + db::field_text(n(), "dokument")));
    }
}

// Finds the first kind of this direction whose magazyn is "7" and leaves the kinds standing on it,
// under order 1 as kind_of_current() uses them. Without such a kind the record is not chosen here.
void Register::kind_of_direction() {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return;
    db::AreaGuard g(d->number());
    d->set_order(2);
    uint32_t kind = 0;
    // Order 2 keeps the kinds of one company, branch and direction together, so the walk starts at
    // the first of them and stops as soon as one of the three fields changes.
    for (d->seek(Value(suite::branch_key() + kier_));
         !d->eof() && db::field_text(*d, "przeds") == suite::przeds() &&
         db::field_text(*d, "zaklad") == suite::zaklad() &&
         db::field_text(*d, "oper_kier") == kier_;
         d->skip())
        if (db::field_text(*d, "magazyn") == "7") {
            kind = d->recno();
            break;
        }
    // The record number was noted during the walk, so the order can be switched back first and the
    // record reached directly afterwards.
    d->set_order(1);
    if (kind) d->go_to(kind);
}

// The lines are read again when the header record changes or when force is set. Moving from record
// 12 to 15 redraws once, and further passes of the main loop on 15 return early.
void Register::show_lines(bool force) {
    db::WorkArea& h = n();
    const uint32_t rec = h.eof() ? 0 : h.recno();
    if (!force && rec == shown_) return;
    shown_ = rec;
    kind_of_current();
    // With no order to show, six blanks stand in for the reference, the same value run() uses to
    // create an empty lines window.
    documents::freshshpoz(lines_, h.eof() ? std::string(6, ' ') : db::field_text(h, "odnosnik"));
}

// Needed when setting 1 is on and setting 3 is off. With setting 3 on, delete_order() subtracts
// any order's open value and does not consult the list. A reference already listed, as after a
// second edit, is not added again.
void Register::remember_session(const std::string& odn) {
    if (setting_on(1) && !setting_on(3) && !contains(odn + "|", doki_sesji_))
        doki_sesji_ += odn + "|";
}

// Returns true when the register should close: after a refusal in an empty register, or when
// nothing was saved and the old position is the end of file. A refusal in a register with orders
// returns false and the list stays.
bool Register::new_order() {
    db::WorkArea& h = n();
    const bool empty = h.eof();
    // An empty register asks at every query level, since without this question the operator would
    // land in the editor without having pressed a key.
    if (query_level() > 1 || empty) {
        Value extra;
        if (empty)
            extra = lines(
                {"Rejestr zamo`wien`" +
                 (by_customer() ? " dla kontrahenta " + alltrim(skr_) : " dla dokumentu " + symb_) +
                 " jest pusty !"});
        if (!tk::decyzja(true, Value("Czy dodac` nowe zamo`wienie ?"), 0, 0, extra)) return empty;
    }
    // The editor moves the headers, so the position is kept for the case that nothing is saved. In
    // an empty register it is the end of file, and returning to it yields eof() and so leave.
    const uint32_t before = h.recno();
    // The register's own tables and scope are released before the editor runs and are restored on
    // both paths, whether or not an order was saved.
    close_tables();
    clear_scope();
    bool saved = false;
    bool leave = false;
    if (customer_orders()) {
        expr::Args a;
        a.push(Value(203.0));
        a.push(Value());
        a.push(Value());
        a.push(Value(kontr_));
        saved = documents::above::faktura(a);
        tk::statline(help_text());
        db::areas().select_area(n().number());
        if (saved) {
            // The reference and value are read while the headers still stand where the invoice
            // editor left them, before the scope is set again.
            remember_session(db::field_text(n(), "odnosnik"));
            spr_dopuszczenie(dlug_, gross(n()));
            set_scope();
        } else {
            set_scope();
            n().go_to(before);
            leave = n().eof();
        }
    } else {
        const bool kind_register = !by_customer();
        // A register by kind has KONTRAHE open for its customer name column. It is closed around
        // the warehouse editor and must be opened again before the browse redraws, because
        // symb_kontr() returns an empty text without it.
        if (kind_register) db::_close_set("KONTRAHE");
        warehouse::ObrotyArgs a;
        a.operacja = "4";
        a.lZamow = Value(true);
        // A register by kind has no fixed customer, so the editor receives nil here instead of a
        // code.
        a.cKontr = by_customer() ? Value(kontr_) : Value();
        saved = documents::above::obroty_run(a);
        tk::statline(help_text());
        db::areas().select_area(n().number());
        set_scope();
        if (saved) {
            // After saving, the cursor goes to the last order in the index order of the scope, not
            // to a remembered record.
            n().go_bottom();
        } else {
            n().go_to(before);
            leave = n().eof();
        }
        if (kind_register) db::_open_set("KONTRAHE", "S");
    }
    open_tables();
    db::areas().select_area(n().number());
    b_->refresh_all();
    // The record number may be the same as before while the lines differ, so the stored number is
    // spoiled to force a redraw.
    shown_ = static_cast<uint32_t>(-1);
    return leave;
}

// Refuses realised orders, then runs the editor that fits the direction and returns to the same
// record whether or not anything was saved.
void Register::edit_order() {
    db::WorkArea& h = n();
    if (h.eof() || suite::blokada_kom(1)) return;
    if (db::field_num(h, "status") >= (customer_orders() ? 3 : 6)) {
        tk::kom3(Value("Zamo`wienie zrealizowane - brak mox`liwos`ci edycji !"), 0, 0, 3);
        return;
    }
    if (query_level() > 1 && !tk::decyzja(true, Value("Czy dokonac` edycji zamo`wienia ?"))) return;
    const uint32_t rec = h.recno();
    // Has to be read before the editor runs, because the header will hold the new amounts
    // afterwards.
    const double before = gross(h);
    close_tables();
    clear_scope();
    if (customer_orders()) {
        expr::Args a;
        a.push(Value(205.0));
        a.push(Value());
        a.push(Value());
        a.push(Value(kontr_));
        const bool saved = documents::above::faktura(a);
        tk::statline(help_text());
        db::areas().select_area(n().number());
        n().go_to(rec);
        remember_session(db::field_text(n(), "odnosnik"));
        // With setting 3 the debt already contains this order's old value, so the difference alone
        // is checked: 1000 before and 1200 after gives 200. Without setting 3 the full 1200 is
        // passed.
        if (saved) spr_dopuszczenie(dlug_, gross(n()) - (setting_on(3) ? before : 0));
    } else {
        const bool kind_register = !by_customer();
        if (kind_register) db::_close_set("KONTRAHE");
        warehouse::ObrotyArgs a;
        a.operacja = "4 E";
        a.lZamow = Value(true);
        a.cKontr = by_customer() ? Value(kontr_) : Value();
        documents::above::obroty_run(a);
        if (kind_register) db::_open_set("KONTRAHE", "S");
        tk::statline(help_text());
    }
    open_tables();
    db::areas().select_area(n().number());
    // The scope comes before the return to the record, so the browse continues on the edited order
    // within the register's limits.
    set_scope();
    n().go_to(rec);
    tk::after(*b_);
    shown_ = static_cast<uint32_t>(-1);
}

// Deletes the current order after a question, logs the start and the outcome, and lowers the debt
// when the order was part of it. The list returns to its first order even if the deletion failed.
void Register::delete_order() {
    db::WorkArea& h = n();
    if (h.eof() || suite::blokada_kom(2)) return;
    if (query_level() > 1 && !tk::decyzja(false, Value("Czy usuna`c` wybrane zamo`wienie ?")))
        return;
    // ZAMOW is opened here if nobody has it open, and the same flag decides at the end whether to
    // close it, so a set opened by the register stays open.
    const bool opened = !db::_test_open("ZAMOW");
    if (opened && !db::_open_set("ZAMOW", "S")) return;
    // Everything needed for the messages, the log and the debt is copied now, since after the
    // deletion the header can no longer be relied on to describe this order.
    const std::string kind = db::field_text(h, "dokument");
    const std::string pomoc = kind + " nr " + alltrim(db::field_text(h, "nr_dowodu"));
    const std::string odn = db::field_text(h, "odnosnik");
    // Orders with status 3 or higher count as 0, because a realised customer order no longer
    // weighs on the debt.
    const double value = db::field_num(h, "status") < 3 ? gross(h) : 0;
    bool deleted = false;
    {
        // The notice lives in its own block, so it is gone before the closing message appears.
        tk::WindowGuard note(tk::kom4(Value("usuwanie zamo`wienia " + pomoc)));
        fs::raport(6004, "Zamow.-start.:" + kind + " " + alltrim(db::field_text(h, "numer")) +
                             ", odn:" + alltrim(odn));
        clear_scope();
        std::string opis;
        deleted = documents::above::del_dok(odn, true, documents::DelDokOptions{}, opis);
        fs::raport(6004, deleted ? "Zamow.-skasowany: Ok" : "Zamow.-koniec: Nie skasowany");
    }
    if (deleted) {
        if (query_level() > 2)
            tk::kom3(Value("zamowienie " + pomoc + " zostal`o usunie`te !"), 0, 0, 3);
        // The value is taken off if it was counted before: under setting 3 all of the customer's
        // open orders are in the debt, otherwise those saved in this session. An older order
        // deleted without setting 3 leaves the debt unchanged.
        if (setting_on(1) && (setting_on(3) || contains(odn + "|", doki_sesji_))) dlug_ -= value;
    }
    db::areas().select_area(n().number());
    set_scope();
    n().go_top();
    b_->refresh_all();
    if (opened) db::_close_set("ZAMOW");
}

// Switches an unrealised customer order between status 1 and 2, that is between not approved and
// approved for realisation. From status 3 on it does nothing.
void Register::approval() {
    db::WorkArea& h = n();
    if (h.eof() || db::field_num(h, "status") >= 3 || suite::blokada_kom(3)) return;
    const double status = db::field_num(h, "status");
    const std::string doc = "Dokument: " + db::field_text(h, "dokument") + " " +
                            alltrim(db::field_text(h, "nr_dowodu"));
    // The text names the present state, not the one the change leads to: status 1 is shown as not
    // approved and becomes 2 after a yes.
    const std::string state =
        std::string("Status: ") + (status == 1 ? "nie" : "") + "dopuszczony do realizacji";
    if (!tk::decyzja(true, Value("Chcesz zmienic` status dokumentu ?"), 0, 0, lines({doc, state})))
        return;
    // The lock and unlock calls take no area and act on the selected one, so the headers are
    // selected for as long as the guard lives.
    db::AreaGuard g(h.number());
    if (!db::_rec_lock()) return;
    db::put_field(h, "status", Value(status == 1 ? 2.0 : 1.0));
    // The record is flushed while still locked, so that other stations do not lock it and read the
    // old content in between.
    h.table().flush_record();
    db::_db_unlock(0);
    b_->refresh_current();
}

// Moves an order out of the realised state or, under narrower conditions, into it. The debt
// follows the change when this register keeps the customer's orders in it.
void Register::realisation_status() {
    db::WorkArea& h = n();
    if (h.eof()) return;
    const double status = db::field_num(h, "status");
    const std::string doc = "Dokument: " + db::field_text(h, "dokument") + " " +
                            alltrim(db::field_text(h, "nr_dowodu"));
    double to = -1;
    const std::string question = "Chcesz zmienic` status dokumentu ?";
    if (realised(h) && !suite::blokada_kom(3)) {
        if (!tk::decyzja(true, Value(question), 0, 0, lines({doc, "Status: zrealizowany"}))) return;
        // Reopening steps back by one status: 3 becomes 2 for a customer order, 6 becomes 5 for an
        // own order.
        to = customer_orders() ? 2 : 5;
    } else if (fs::file("lobrant") && status == 2 && customer_orders() && !suite::blokada_kom(3)) {
        if (!tk::decyzja(true, Value(question), 0, 0, lines({doc, "Status: niezrealizowany"})))
            return;
        to = 3;
    } else {
        return;
    }
    db::AreaGuard g(h.number());
    if (!db::_rec_lock()) return;
    const double value = gross(h);
    db::put_field(h, "status", Value(to));
    // The realisation date is blanked in both directions of the change.
    db::put_field(h, "data_wpl", Value(Date{}));
    h.table().flush_record();
    db::_db_unlock(0);
    // These are the conditions under which run() added the customer's orders to the debt. With a
    // debt of 5000 and an order of 800, closing the order gives 4200 and reopening it gives 5000
    // again.
    if (by_customer() && setting_on(3) && customer_orders()) dlug_ += to == 3 ? -value : value;
    b_->refresh_current();
}

void Register::remarks() {
    db::WorkArea& h = n();
    if (h.eof()) return;
    // The semaphore object lives until the end of the function, so it spans both the editing and
    // the writing of the remark.
    rez::Holds sem;
    if (!sem.semaphore(h)) return;
    // The operator edits a copy. The header is locked later and for the write alone, so it is not
    // held locked while someone types.
    Value text = db::field_value(h, "uwagi");
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 11, 18, 14, 62, "Uwagi", Value(38)));
        tk::GetList list;
        list.push_back(tk::Get::ref(13, 20, text, "uwagi"));
        tk::readmodal(list);
    }
    // An unchanged remark causes no lock and no write. If the lock is not obtained, the new text
    // is dropped and the old remark stays.
    if (text.is_char() && text.str() != db::field_text(h, "uwagi")) {
        db::AreaGuard g(h.number());
        if (db::_rec_lock()) {
            db::put_field(h, "uwagi", text);
            h.table().flush_record();
            db::_db_unlock(0);
            b_->refresh_current();
        }
    }
}

void Register::value_window() {
    db::WorkArea& h = n();
    if (h.eof()) return;
    amount_window(11, 17, 14, 63,
                  " Dokument \"" + db::field_text(h, "dokument") + " " +
                      alltrim(db::field_text(h, "nr_dowodu")) + "\"",
                  {{"Wartos`c`:", gross(h)}}, 13, 29);
}

// Shows the opis text of a realised customer order. run() calls it for status 3 and outside the
// choosing mode.
void Register::realising_documents() {
    db::WorkArea& h = n();
    std::string opis = alltrim(text::_p(db::field_text(h, "opis")));
    // The last two characters of the trimmed text are not shown, so 20 characters become 18. The
    // length test keeps an empty or one-character text from wrapping the unsigned size.
    if (opis.size() >= 2) opis.resize(opis.size() - 2);
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 11, 15, 17, 65,
                                    " Zamo`wienie \"" + db::field_text(h, "dokument") + " " +
                                        alltrim(db::field_text(h, "nr_dowodu")) + "\"",
                                    Value(38)));
    const std::string norm = k_norm(Value(0), Value(38));
    devpos(13, 18);
    devout(tk::screen_form("Dokument, na kto`rym zrealizowano zamo`wienie:"), norm);
    devpos(14, 18);
    devout(padc("(symbol, nr dokumentu, data)", 44), norm);
    devpos(16, 18);
    devout(padc(opis, 44), k_bold(Value(0), Value(38)));
    tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
    wait_key();
}

// Reservations can be edited while the status is below 3. The register's tables are closed around
// the call and reopened after it, and the lines are then redrawn because their reservations may
// have changed.
void Register::reservations() {
    db::WorkArea& h = n();
    if (h.eof() || suite::blokada_kom(3)) return;
    if (db::field_num(h, "status") >= 3) {
        tk::kom3(Value("Zamo`wienie zrealizowane - brak mox`liwos`ci edycji !"), 0, 0, 3);
        return;
    }
    if (query_level() > 1 &&
        !tk::decyzja(true, Value("Chcesz dokonac` edycji rezerwacji dla zamo`wienia ?")))
        return;
    close_tables();
    errorplik(db::field_text(h, "odnosnik"), false, true);
    open_tables();
    db::areas().select_area(n().number());
    shown_ = static_cast<uint32_t>(-1);
}

// The third row depends on the sign of the difference: limit 10000 and debt 7500 show 2500 still
// available, while debt 12000 shows 2000 over the limit. Equal amounts show 0 available.
void Register::debt_window() {
    if (suite::blokada_kom(3)) return;
    const double limit = akt_limit();
    std::vector<std::pair<std::string, double>> rows{{"Limit:            ", limit},
                                                     {"Nalex`nos`ci:", dlug_}};
    if (dlug_ <= limit)
        rows.emplace_back("Do wykorzystania:", limit - dlug_);
    else
        rows.emplace_back("Przekroczenie:", dlug_ - limit);
    amount_window(11, 22, 16, 58, "Nalex`nos`ci", rows, 13, 24);
}

// Prepares the headers, the browse and the lines window, then serves keys until the operator
// leaves. Cleanup hangs on local objects, so every break from the loop, and an exception too,
// passes through it.
std::string Register::run() {
    const int selected = db::areas().current_area();
    db::WorkArea& h = n();
    db::KeepArea keep_header(&h);
    Value kinds_saved;
    // The position and order of the document kinds are kept because showing lines moves them with
    // each order. They are put back just before the return.
    if (db::areas().find("dokument")) db::zap_obszar(kinds_saved, "DOKUMENT", 1);
    tk::ColourSetGuard colours{Value(35)};
    tk::WindowGuard screen(tk::save_window(0, 0, kRows - 1, kCols - 1));
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        db::areas().select_area(h.number());
        // With setting 3 the customer's orders are part of the debt from the start, so later
        // edits, deletions and status changes must correct it rather than count the orders again.
        if (by_customer() && setting_on(3) && customer_orders() && !picker())
            dlug_ += all_wart_zam(kontr_, Value(true));
        set_scope();
        if (picker()) {
            // The filter is a text expression and cannot see class members, so the list is
            // published as a memory variable first. The $ operator keeps headers whose reference
            // occurs in that string.
            privates_.declare("ss_doki", Value(doki_));
            h.set_filter("naglowek->odnosnik $ ss_doki");
        }
        open_tables();
        h.go_top();
    }
    // Declared after keep_header, so it is destroyed earlier: the tables, filter and scope are
    // released before the header area gets its former state back.
    struct Close {
        Register& r;
        db::WorkArea& h;
        ~Close() {
            r.close_tables();
            h.set_filter("");
            db::db_set_scope(h, 255, Value());
        }
    } close{*this, h};

    tk::StatlineGuard help(help_text());
    // The browse walks the area current when it is made: the headers, not the table the
    // register's set opened last (the reservations), whose end would leave the list empty.
    db::areas().select_area(h.number());
    b_ = tk::tbrowsedb(3, 2, kRows - 13, kCols - 3);
    // the screen's own box characters: a line with a down-T over each column separator
    b_->head_sep = "\xC4\xC2\xC4";
    b_->col_sep = " \xB3 ";
    // The indexes returned by kolor_zam() are positions in this list: 1 is colour 1, 4 is colour
    // 13 and 7 is colour 19. The legend names the same three numbers, so a change here must be
    // made in all three places.
    b_->colour_spec = set_colours(35, {1, 3, 7, 13, 15, 17, 19});
    const std::string kier = kier_;
    auto column = [&](const char* heading, std::function<Value()> fn) {
        auto c = tk::tbcolumnnew(tk::screen_form(heading), block(std::move(fn)));
        c->colour_block = make_block([kier](std::span<Value>) { return kolor_zam(kier); });
        b_->add_column(c);
    };
    // The accessor keeps the bare pointer to the field name. This works because string literals
    // are passed, which exist for the whole run.
    auto f = [this](const char* field) {
        return [this, field] { return db::field_value(n(), field); };
    };
    // The value that is fixed for the register is left out of the columns: a customer's register
    // shows the document symbol, a register by kind shows the customer's short name instead.
    if (by_customer()) column("Symbol;dokumentu", f("dokument"));
    column("Numer;dokumentu", f("nr_dowodu"));
    if (!by_customer()) column("Skro`t;kontrahenta", [] { return Value(symb_kontr()); });
    column("Data;dokumentu", f("data_dok"));
    column("Termin;realizacji", f("data_plat"));
    column("Data;realizacji", f("data_wpl"));
    if (customer_orders())
        column("Dopuszcz.;do realiz.",
               [this] { return Value(db::field_num(n(), "status") > 1 ? "tak" : "nie"); });
    column("Zrealizowane", [this] { return Value(realised(n()) ? "tak" : "nie"); });
    column("Wartos`c`", [this] { return Value(str(gross(n()), 15, 2)); });
    column("Uwagi", [this] { return Value(text::_p(db::field_text(n(), "uwagi"))); });
    // Copied into the three movement blocks, since the browse calls them long after this point.
    const std::string prefix = nav_prefix();
    b_->go_top_block = block([this, prefix] {
        db::AreaGuard g(n().number());
        tk::na_gore(prefix);
        return Value();
    });
    b_->go_bottom_block = block([this, prefix] {
        db::AreaGuard g(n().number());
        tk::na_dol(prefix);
        return Value();
    });
    // Without an argument the block moves by one record. It returns the number do_rekordu() gives
    // back, which the browse uses to learn how far it really moved.
    b_->skip_block = make_block([this, prefix](std::span<Value> a) {
        db::AreaGuard g(n().number());
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), prefix)));
    });
    kind_of_current();
    // A register without orders yet makes its lines window on an order kind of its direction,
    // so that the lines of its first order show what an order's lines show.
    if (h.eof()) kind_of_direction();
    lines_ = documents::inishpoz(h.eof() ? std::string(6, ' ') : db::field_text(h, "odnosnik"),
                                 Value(true), Value(), Value());
    // The kind was set for the direction just to build the window, so the kinds go back to
    // following the current header.
    if (h.eof()) kind_of_current();
    struct CloseLines {
        Value& l;
        ~CloseLines() { documents::closeshpoz(l); }
    } close_lines{lines_};
    // The title changes with the mode: a prompt to choose an order, the customer's short name, or
    // the document symbol.
    std::string title = std::string(32, ' ') + "Zamo`wienia" + std::string(12, ' ');
    if (picker())
        title = "Wybo`r zamo`wienia, z kto`rego sa` kopiowane dodatkowe dane";
    else if (by_customer())
        title += "Kontrahent: \"" + alltrim(skr_) + "\" ";
    else
        title += std::string(10, ' ') + "Dokument: \"" + symb_ + "\" ";
    tk::WindowGuard frame(tk::_rozwin(-2, 0, 0, kRows - 3, kCols - 1, "", Value(32)));
    tk::frame_top_text(0, 0, tk::screen_form(title), k_set_kolor(0, Value(32), 11), 0, kCols - 1);
    tk::WindowGuard box(tk::_rozwin(1, 2, 1, kRows - 12, kCols - 2, "", Value(35)));
    h.go_top();
    b_->refresh_all();
    shown_ = static_cast<uint32_t>(-1);

    // The five blocks pair by position with the five headings below, so an entry added to one list
    // needs its partner at the same place in the other.
    const Value search_blocks = Value::array(
        {block([this] { return db::field_value(n(), "dokument"); }),
         block([this] { return db::field_value(n(), "nr_dowodu"); }),
         block([this] { return Value(dtoc(db::field_value(n(), "data_dok").date())); }),
         block([this] { return Value(dtoc(db::field_value(n(), "data_plat").date())); }),
         block([this] { return Value(dtoc(db::field_value(n(), "data_wpl").date())); })});
    const Value search_heads = lines({" Symbol dokumentu ", " Nr dokumentu ", " Data dokumentu ",
                                      " Termin realizacji ", " Data realizacji "});
    // The search text typed so far. It is appended to the scope key for the seek, so it matches
    // the part of the index key that follows the scope.
    std::string wzorzec;
    for (;;) {
        const bool stable = tk::dbstabilize(*b_);
        // The lines are drawn once the browse has settled. While it is still drawing, a waiting
        // key is served first, which keeps quick scrolling from reading the lines of orders passed
        // over.
        if (stable) {
            show_lines(false);
            tk::daj_wzorzec(Value(wzorzec), Value("Data dokumentu"));
        }
        // An empty list ends the choosing mode and a register of customer orders by kind, neither
        // of which can add orders. The others offer a new order and draw again if one was saved.
        if (stable && h.eof()) {
            if (picker()) {
                tk::kom3(Value("Brak zamo`wien` do wyboru !"), 0, 0, 3);
                break;
            }
            if (customer_orders() && !by_customer()) {
                tk::kom3(Value("Brak dokumento`w o symbolu \"" + symb_ + "\" !"), 0, 0, 3);
                break;
            }
            if (new_order()) break;
            continue;
        }
        const int k = wait_key();
        if (tk::ifdelfresh(*b_)) continue;
        if (tk::obs_obiekt(k, *b_)) continue;
        const bool registers = !picker();
        // Adding and editing are closed in the choosing mode and in a register of customer orders
        // by kind, and open in the other registers.
        const bool may_add = (by_customer() || !customer_orders()) && registers;
        // The highlight moves from the headers to the lines, shpoz() keeps control until the
        // operator leaves them, and the highlight then returns.
        if (k == K_TAB) {
            tk::hilite(*b_, 1, false);
            tk::hilite(*b_, 3, true);
            documents::shpoz(lines_, db::field_text(h, "odnosnik"), nullptr);
            tk::hilite(*b_, 1, true);
            tk::clphilite(*b_, 2, false);
        } else if (k == K_F9 && by_customer() && customer_orders() && setting_on(1) && registers) {
            debt_window();
        } else if (k == K_INS && may_add) {
            if (new_order()) break;
        } else if (k == K_F9 && !customer_orders() && num_setting(7) > 1 && registers) {
            zamow2plik(db::field_text(h, "odnosnik"));
        } else if ((k == K_ENTER || k == K_F4) && may_add) {
            edit_order();
        } else if (k == K_DEL && registers) {
            delete_order();
        } else if (k == K_F2 && customer_orders() && registers) {
            approval();
        } else if (k == K_F7 && registers) {
            realisation_status();
        } else if (k == K_ALT_F4 && registers) {
            remarks();
        } else if (k == K_F6 && registers) {
            // The statement runs without the register's own tables. The headers are selected again
            // after the reopening, because opening tables can change the selected area.
            close_tables();
            wydruk_zam(rodzaj_, by_customer() ? kontr_ : symb_, by_customer() ? skr_ : "", kier_);
            open_tables();
            db::areas().select_area(h.number());
        } else if (k == K_F8) {
            value_window();
        } else if (k == K_CTRL_F5 && db::field_num(h, "status") == 3 && registers) {
            realising_documents();
        } else if (k == K_CTRL_F8) {
            jm_ilosci(db::field_text(h, "odnosnik"));
        } else if (k == K_ALT_F5 && customer_orders() && registers) {
            reservations();
        } else if (!registers && (k == K_ENTER || k == K_CTRL_W || tk::k_close(k))) {
            if (query_level() <= 1 || tk::decyzja(true, Value("Chcesz wybrac` zamo`wienie ?"))) {
                chosen_ = db::field_text(h, "odnosnik");
                break;
            }
        } else if (!registers && k == K_ESC) {
            if (query_level() <= 1 ||
                tk::decyzja(true, Value("Chcesz wyjs`c` bez wyboru zamo`wienia ?")))
                break;
        } else if (rez::pan_key(*b_, k)) {
        } else if (k == K_ESC || k == K_CTRL_W || tk::k_close(k)) {
            // The question is whether to continue, so a "no" ends the loop. At query level 1 or
            // lower the register closes without asking.
            if (query_level() <= 1 || !tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                break;
        } else if (k == K_CTRL_K && memvar::num("sp_kolory") == 1) {
            tk::legenda(
                Value::array({Value::array({Value(k_set_kolor(0, Value(35), 1)),
                                            Value("Zamo`wienie dopuszczone do realizacji")}),
                              Value::array({Value(k_set_kolor(0, Value(35), 13)),
                                            Value("Zamo`wienie nie dopuszczone do realizacji")}),
                              Value::array({Value(k_set_kolor(0, Value(35), 19)),
                                            Value("Zamo`wienie zrealizowane")})}));
        } else if (k == K_CTRL_F3) {
            if (tk::szuk_lin(search_blocks, search_heads, scope_key())) b_->refresh_all();
        } else if (rez::pattern_key(wzorzec, k)) {
            // The browse is sent to the top before the soft seek moves the headers, so the seek
            // has the last word on the position. With a scope key K and the typed text 12 it looks
            // for K12 or the next key after it.
            b_->go_top();
            h.seek(Value(scope_key() + wzorzec), true);
            // A text past the last key stands on the last record: the list is not taken for empty.
            tk::ustaw_eof(*b_);
        }
    }
    tk::daj_wzorzec(Value(), Value(""));
    if (!kinds_saved.is_nil()) db::odtw_obszar(kinds_saved);
    // The caller's area is selected last, after the kinds are restored, because that step may
    // select another one.
    db::areas().select_area(selected);
    return chosen_;
}

}  // namespace

// The browse calls this for the row being drawn, so it reads the header at its current position.
// Own orders have two looks, realised and normal, while customer orders with status 1 or lower get
// a third. With colours off or no current order the normal pair is returned.
Value kolor_zam(const std::string& kier) {
    db::WorkArea* h = db::areas().find("naglowek");
    if (memvar::num("sp_kolory") == 1 && h && !h->eof()) {
        const double status = db::field_num(*h, "status");
        if (kier == "s" && status <= 1) return Value::array({Value(4.0), Value(2.0)});
        if (status == (kier == "s" ? 3 : 6)) return Value::array({Value(7.0), Value(2.0)});
    }
    return Value::array({Value(1.0), Value(2.0)});
}

// Looks the customer up by company and code and leaves kontrahe on the record found. An unknown
// customer gives blanks of the field's width, which keeps the column aligned; a closed table gives
// an empty text.
std::string symb_kontr() {
    db::WorkArea* k = db::areas().find("kontrahe");
    db::WorkArea* h = db::areas().find("naglowek");
    if (!k || !h) return {};
    const int width = db::field_width(*k, "skrot");
    if (!k->seek(Value(suite::przeds() + db::field_text(*h, "kontrahent"))))
        return std::string(static_cast<size_t>(width), ' ');
    return text::_p(db::field_text(*k, "skrot"));
}

std::string zamowienia(int rodzaj_zest, const Value& kontr, const Value& skr_kontr,
                       const Value& dlug, const Value& kier, const Value& symb_dok,
                       const Value& s_doki) {
    // The customer code is padded to six characters because the direction letter follows it in the
    // scope key: "123" must become "123" and three blanks, or the letter would land in the code's
    // place. Arguments of another type fall back to empty texts, 0 and direction "s".
    Register r(rodzaj_zest, kontr.is_char() ? padr(kontr.str(), 6) : std::string(),
               skr_kontr.is_char() ? skr_kontr.str() : std::string(),
               dlug.is_num() ? dlug.num() : 0, kier.is_char() ? kier.str() : "s",
               symb_dok.is_char() ? symb_dok.str() : std::string(),
               s_doki.is_char() ? s_doki.str() : std::string());
    return r.run();
}

// Makes the register callable by name from expressions. The first argument falls back to 5, a
// customer's orders, when it is not a number. The result is true in any case; the chosen reference
// travels through the eighth argument.
static const expr::Registrar reg_zamowienia("ZAMOWIENIA", [](expr::Args& a) {
    const std::string chosen = zamowienia(static_cast<int>(a[0].is_num() ? a[0].num() : 5), a[1],
                                          a[2], a[3], a[4], a[5], a[6]);
    // The reference is written back when the caller passed that argument by reference; otherwise
    // the choice is dropped.
    if (a.by_ref(7)) a[7] = Value(chosen);
    return Value(true);
});

}  // namespace orders
