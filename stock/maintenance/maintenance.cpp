// Maintenance of the stock register kept with price history: the check that lot records and
// goods cards belong together (STAN_CHECK, with its review ACH_STAN), the removal of unused lot
// records (DEL_ZEROWE, DEL_TOW_0) and the zeroing of the quantities taken off by documents
// being edited (ZER_ZDJ).
//
// Invariants: the check deletes on its way only empty lots priced 0, never one holding stock
// or one a document being edited holds a taken-off quantity on;
// the check and the zeroing hold the file lock of STAN_MAG for their whole pass;
// the removal deletes one record at a time under the table's semaphore and the record's lock,
// reading the record again under the lock (a lot given a quantity meanwhile stays). A deletion
// from the check's review deletes a listed lot record only while it is still an undeleted lot
// of the branch and its goods item and warehouse still have no card. Every lock, scope and work
// area taken is given back on every way out.
#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/hooks.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

using detail::Rec;

namespace {

// The alias is the only link between the check and its review. stan_check creates the findings
// table under it, and ach_stan, which receives just a mode number, finds the table again by the
// same alias. Both must go on using this one constant.
constexpr const char* kError = "error";

// Wraps a function without parameters as a block value for the browse columns. Arguments passed to
// the block are ignored, so a column must capture whatever it reads.
Value block(std::function<Value()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return fn(); }));
}

// The value is read afresh at each call. ach_stan asks before leaving the browse only when it is
// above 1; at 0 or 1 the exit key ends the browse at once.
int query() {
    return static_cast<int>(memvar::num("p_query"));
}

// The scope of order 4 set to one key, the keys counted, the scope cleared.
double count_keys(db::WorkArea& w, const std::string& key) {
    // No order is chosen here: the count runs over whichever order is current in w, so the caller
    // sets the order first and passes a key built for it. The scope has to be cleared again, since
    // one left in place would confine the caller's later seeks and skips to these keys.
    db::db_set_scope(w, 255, Value(key));
    const double n = static_cast<double>(db::cmx_key_count(w));
    db::db_set_scope(w, 255, Value());
    return n;
}

// Del is offered only for choice 1, the check of lots. This matches the test in ach_stan, which
// acts on Del only when wybor is 1, so the two conditions have to change together.
std::string check_help(int wybor) {
    return std::string("F6-Wydruk,") + (wybor == 1 ? "Del-Kasowanie," : "") +
           "Esc/Ctrl_W-Koniec przegla`dania";
}

// The printed list of the check's findings.
void print_findings(db::WorkArea& e) {
    // Printing walks the whole findings table, which is the one the browse is showing. The record
    // number is kept so that the operator returns to the same row afterwards.
    const uint32_t rec = e.recno();
    // The device routines take their settings and heading lines from memory variables, not from
    // arguments. Declaring them in a private scope gives the caller's values back when the
    // function ends, so a report already set up elsewhere is not disturbed.
    memvar::PrivateScope scope;
    for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(n);
    scope.declare("urzadzenie", Value(0.0));
    scope.declare("rap_file", Value(""));
    scope.declare("dev_left", Value(memvar::num("sp_lmargin")));
    scope.declare("dev_top", Value(0.0));
    scope.declare("dac_stronke", Value(false));
    // The heading widths mirror the row built below: 8+2+13+1+40+5+8+1+9+1+17 gives 105
    // characters. The two blanks after the first column stand over the ". " of the row, and " Mag
    // " covers a 3-digit number with a blank on each side. A width changed in one place must be
    // changed in the other.
    const std::string head = padc("Lp", 8) + "  " + padc(text::_p("Skro`t"), 13) + " " +
                             padc(text::_p("Nazwa material`u"), 40) + " Mag " + padc("Grupa", 8) +
                             " " + padc("Nr rek.", 9) + " " + padc("Cena zakupu", 17);
    const std::string rule(head.size(), '\xC4');
    scope.declare("dev_tytul",
                  Value::array({Value("P: " + memvar::text("p_nazwa_p")),
                                Value("Z: " + memvar::text("p_nazwa_z")), Value(rule), Value(head),
                                Value(rule)}));
    scope.declare("dev_stopka", Value::array({Value(rule), Value(tk::txt_reklama())}));
    if (tk::wyb_urz("Kontrola stano`w magazynowych") != tk::Device::None && tk::dev_open()) {
        tk::dev_tytul();
        long lp = 0;
        for (e.go_top(); !e.eof(); e.skip(1)) {
            tk::dev_linia(Value(
                padl(std::to_string(++lp), 8) + ". " + padr(db::field_text(e, "material"), 13) +
                " " + padr(db::field_text(e, "nazwa_mat"), 40) + " " +
                str(db::field_num(e, "magazyn"), 3, 0) + " " +
                padr(goods::jaka_grupa(db::field_text(e, "grupa")), 8) + " " +
                transform(db::field_value(e, "nr_rek"), "9 999 999") + " " +
                transform(db::field_value(e, "cena_z"), "99 999 999 999.99")));
        }
        tk::dev_stopka(false);
    }
    // Tested apart from the condition above, so the device is closed whenever it is open at this
    // point, and left alone when the operator chose none or it could not be opened.
    if (tk::dev_is_open()) tk::dev_close();
    e.go_to(rec);
}

// Deletes the listed lot records that are still lots of the branch without a card.
void delete_listed(db::WorkArea& e) {
    // The caller must already hold the file lock of this table, because the deletions below take
    // no record locks of their own. Order and record of the area are put back at the end by the
    // KeepArea.
    db::WorkArea& s = stan_mag();
    Rec r(s);
    detail::DeletedHidden hidden;
    tk::WindowGuard note(tk::kom4(Value("usuwanie nadmiarowych rekordo`w ...")));
    tk::WindowGuard bar(tk::initprogres());
    const double total = static_cast<double>(e.table().record_count());
    double done = 0;
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    for (e.go_top(); !e.eof(); e.skip(1)) {
        const uint32_t nr = static_cast<uint32_t>(db::field_num(e, "nr_rek"));
        // The number comes from a field of the findings table, so it is checked against the
        // current size of the register before the jump. A row holding 0 or a number past the end
        // is passed over and stays in the list.
        if (nr >= 1 && nr <= s.table().record_count()) {
            s.go_to(nr);
            // The record is identified only by its number, and the check gave up its lock before
            // the review began. Another station may have changed or deleted it since, so its kind
            // and branch are tested again here.
            if (!s.eof() && !s.table().deleted() && r.text("filt") == kAnalyticFilt &&
                r.text("przeds") == suite::przeds() && r.text("zaklad") == suite::zaklad()) {
                const std::string material = r.text("material");
                const int mag = static_cast<int>(r.num("magazyn"));
                // A card made meanwhile by another station keeps its lot.
                s.set_order(kOrderGoodsWh);
                const bool has_card = s.seek(Value(goods_wh_key(kCardFilt, material, mag)));
                // The seek for the card moved the area off the lot, on success as well as on
                // failure. Without this return the deletion below would hit whatever record the
                // seek ended on.
                s.go_to(nr);
                if (!has_card) {
                    s.delete_record();
                    s.table().flush_record();
                    // Once the lot is gone its row leaves the list too. A row whose lot was kept
                    // for any reason stays, so what remains listed is what was not deleted.
                    db::AreaGuard sel(e.number());
                    e.delete_record();
                    e.table().flush_record();
                }
            }
        }
        // The lower bound of 1 keeps the total handed to the progress bar above zero.
        tk::goprogres(++done, std::max(1.0, total));
    }
    e.go_top();
}

}  // namespace

// Key handler of the findings browse. Its result steers the browse: 0 ends it, 1 goes on, and 2
// goes on after printing or deleting, when the screen or the rows may have changed. An empty table
// ends the browse at once.
int ach_stan(int tryb) {
    // Each return goes through this helper so that the keyboard buffer is emptied first. Keys
    // typed ahead during a printout or a deletion then do not act on the browse.
    auto give = [](int r) {
        term::keyboard("");
        return r;
    };
    if (tryb == tk::kDbeEmpty) return give(0);
    const int k = term::lastkey();
    if (k == term::K_ESC || k == term::K_CTRL_W || tk::k_close(k)) {
        // The question is whether to continue, so "yes" gives 1 and keeps the browse open, while
        // "no" gives 0 and closes it.
        if (query() > 1) return give(tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")) ? 1 : 0);
        return give(0);
    }
    db::WorkArea* e = db::areas().find(kError);
    if (!e) return give(1);
    const int wybor = static_cast<int>(memvar::num("wybor"));
    if (tryb == tk::kDbeKey && k == term::K_F6) {
        print_findings(*e);
        tk::statline(std::string_view(check_help(wybor)));
        return give(2);
    }
    // The conditions are tested from left to right, so the question appears only for Del in the
    // check of lots. Cards without lots are never deleted from here; for services that state is
    // normal, as the closing message of the check says.
    if (tryb == tk::kDbeKey && k == term::K_DEL && wybor == 1 &&
        tk::decyzja(false, Value("Czy skasowac` nadmiarowe pozycje ?"))) {
        db::WorkArea& s = stan_mag();
        bool locked = false;
        {
            db::AreaGuard sel(s.number());
            // The lock call names no table and works on the selected area, hence the guard around
            // it. The check released its own lock before opening the browse, so the deletion takes
            // a new one. If it is refused, nothing is deleted and the browse goes on.
            locked = db::_file_lock();
        }
        if (!locked) return give(1);
        delete_listed(*e);
        db::AreaGuard sel(s.number());
        db::_db_unlock(0);
        return give(2);
    }
    return give(1);
}

void stan_check() {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    // ach_stan reads this variable by name, because the browse passes it no choice of its own. It
    // must therefore stay a memory variable, and stay in scope until the browse has ended.
    scope.declare("wybor", Value(1.0));
    if (!price_history()) {
        tk::kom3(Value::array({Value("Opcja \"Kontroli stano`w\" dotyczy tylko ux`ytkowniko`w"),
                               Value("wykorzystuja`cych \"historie` cen\" !")}),
                 0, 0, 3);
        return;
    }
    if (suite::blokada(3)) return;
    const int wybor = tk::_alert(Value("Czy dokonac` kontroli stano`w magazynowych ?"),
                                 Value::array({Value("Analitycznych"), Value("Syntetycznych")}), 1);
    if (wybor == 0) return;
    memvar::assign("wybor", Value(static_cast<double>(wybor)));
    // Cards and lots are records of the same table, told apart by the field filt. The check walks
    // one kind and looks for a partner of the other: choice 1 walks lots and seeks cards, choice 2
    // walks cards and seeks lots.
    const std::string anal_synt(wybor == 1 ? kAnalyticFilt : kCardFilt);
    const std::string other(wybor == 1 ? kCardFilt : kAnalyticFilt);
    scope.declare("anal_synt", Value(anal_synt));
    tk::WindowGuard note(tk::kom4(Value(wybor == 1 ? "kontrola stano`w analitycznych ..."
                                                   : "kontrola stano`w syntetycznych ...")));
    db::WorkArea& s = stan_mag();
    Rec r(s);
    {
        db::AreaGuard sel(s.number());
        // Returning here leaves nothing to undo: the findings table does not exist yet, and the
        // guards restore the window and the selected area.
        if (!db::_file_lock()) return;
    }
    auto row = [](const char* name, const char* type, double width, double dec) {
        return Value::array({Value(name), Value(type), Value(width), Value(dec)});
    };
    // These field names and widths are used by the rows written below, by the printout and by the
    // browse columns. NR_REK has 7 digits, so it holds record numbers up to 9999999.
    const Value structure = Value::array(
        {row("MATERIAL", "C", 13, 0), row("NAZWA_MAT", "C", 40, 0), row("MAGAZYN", "N", 3, 0),
         row("GRUPA", "C", 1, 0), row("NR_REK", "N", 7, 0), row("CENA_Z", "N", 13, 2)});
    if (db::_test_open(kError)) db::_close_only(kError);
    // A per-process table of the enterprise folder, removed when the check ends: in the current
    // folder stations (and processes of one machine) of other data folders would share it.
    const std::string error_base =
        (db::przeds_path().empty() ? std::string() : db::przeds_path() + "/") +
        fs::nazwa_procesu() + "e";
    // Declared before the table is created, so the file is erased on the failure path too. The
    // alias is closed first, because the file should not be erased while it is still open.
    struct ErrorTableRemoval {
        std::string base;
        ~ErrorTableRemoval() {
            if (db::_test_open(kError)) db::_close_only(kError);
            fs::ferase(base + ".dbf");
        }
    } removal{error_base};
    fs::ferase(error_base + ".dbf");
    if (!db::create_dbf(error_base, kError, structure)) {
        db::AreaGuard sel(s.number());
        db::_db_unlock(0);
        db::areas().select_area(selected);
        return;
    }
    db::WorkArea& e = *db::areas().find(kError);
    long findings = 0;
    bool przerwano = false;
    {
        detail::DeletedHidden hidden;
        db::AreaGuard sel(s.number());
        db::KeepArea keep(&s, db::KeepArea::kOrder);
        s.set_order(kOrderGoodsWh);
        const std::string prefix = text::_pl(suite::branch_key() + anal_synt);
        const double count = count_keys(s, prefix);
        tk::WindowGuard bar(tk::initprogres());
        // One hundredth of the count, used to space the tests for an interruption. With 250
        // records step is 2 and every second record tests; with 99 it is 0 and every record does.
        // The test for 0 stands first in the condition below, which prevents a division by zero.
        const long step = static_cast<long>(count / 100);
        long visited = 0;
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        s.seek(Value(prefix));
        // The seek only finds the start of the range. These field tests end the walk at the first
        // record of another branch or kind.
        while (!s.eof() && r.text("przeds") == przeds && r.text("zaklad") == zaklad &&
               r.text("filt") == anal_synt) {
            if (step == 0 || visited % step == 0) {
                if (tk::przerwanie()) {
                    przerwano = true;
                    break;
                }
            }
            // Everything the findings row needs is read now, because the seek for the partner
            // below moves this same area to another record.
            const uint32_t rec = s.recno();
            const std::string material = r.text("material");
            const int mag = static_cast<int>(r.num("magazyn"));
            const std::string nazwa = r.text("nazwa_mat"), grupa = r.text("grupa");
            const double cena_z = stanmag_cena();
            // A card carries no price of its own, only lots do. A card found with one is corrected
            // in passing, marked as changed, and then checked like the others.
            if (wybor == 2 && r.num("cena") != 0) {
                r.put("cena", Value(0.0));
                detail::mark_changed(r);
                s.table().flush_record();
            } else if (wybor == 1 && r.num("cena") == 0 && detail::empty_lot(r)) {
                // An empty lot priced 0 goes; one holding stock (received at price 0, or
                // issued below zero), or one a document being edited holds a quantity on, is a
                // lot like any other and is checked as one.
                s.delete_record();
                s.table().flush_record();
                tk::goprogres(static_cast<double>(++visited), count);
                s.skip(1);
                continue;
            }
            // The key has the same goods item and warehouse with the other kind in front. One
            // partner is enough: a card with five lots and a card with one both pass.
            if (!s.seek(Value(goods_wh_key(other, material, mag)))) {
                ++findings;
                db::AreaGuard on_error(e.number());
                if (db::_appe_blan()) {
                    db::put_field(e, "material", Value(material));
                    db::put_field(e, "nazwa_mat", Value(nazwa));
                    db::put_field(e, "magazyn", Value(static_cast<double>(mag), 3, 0));
                    db::put_field(e, "grupa", Value(grupa));
                    db::put_field(e, "nr_rek", Value(static_cast<double>(rec), 7, 0));
                    db::put_field(e, "cena_z", Value(cena_z, 13, 2));
                    e.table().flush_record();
                }
            }
            // Back to the record being checked, so that the skip continues the walk from it and
            // not from the partner that was found.
            s.go_to(rec);
            tk::goprogres(static_cast<double>(++visited), count);
            s.skip(1);
        }
        // The lock ends with the pass, before the messages and the browse. Other stations are thus
        // not held up while the operator reads the list.
        db::_db_unlock(0);
    }
    note.close();
    const std::string w = przerwano ? "przerwana." : "zakon`czona.";
    const std::string n = std::to_string(findings);
    if (wybor == 1)
        tk::kom3(Value::array({Value("Kontrola analitycznych stano`w zostal`a " + w),
                               Value("Ilos`c` rekordo`w analitycznych nie posiadaja`cych "
                                     "syntetyki " + n + " !")}),
                 0, 0, 10);
    else
        tk::kom3(Value::array({Value("Kontrola syntetycznych stano`w zostal`a " + w),
                               Value("Ilos`c` rekordo`w syntetycznych nie posiadaja`cych "
                                     "analityki " + n + " !"),
                               Value(""), Value("Uwaga.  Brak analityki nie jest bl`e`dem !"),
                               Value("Dla usl`ug jest to sytuacja cal`kowicie normalna.")}),
                 0, 0, 10);
    if (findings > 0) {
        db::AreaGuard sel(e.number());
        e.go_top();
        // The windows nest by one row and column. On a screen of 25 by 80 the outer one ends at
        // row 22 and column 79, the inner at 21 and 78, and the browse at 20 and 77.
        const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
        tk::WindowGuard outer(tk::_rozwin(2, 0, 0, rows - 3, cols - 1, "", Value(32)));
        const Value previous = term::k_set_zestaw(Value(35));
        {
            tk::WindowGuard inner(tk::_rozwin(1, 2, 1, rows - 4, cols - 2, "", Value(35)));
            term::devpos(0, 0);
            term::devout(padc(text::_p(wybor == 2 ? "Dla ponix`szych towaro`w brak analityki"
                                                  : "Dla ponix`szych towaro`w brak syntetyki"),
                              cols),
                         term::k_set_kolor(0, Value(32), 11));
            tk::StatlineGuard help(check_help(wybor));
            // The column blocks capture this pointer and read the record current at the moment of
            // the call, so they are valid only while the findings area is open. It is closed after
            // the browse has returned.
            db::WorkArea* ep = &e;
            const Value columns = Value::array(
                {block([ep] { return db::field_value(*ep, "material"); }),
                 block([ep] { return db::field_value(*ep, "nazwa_mat"); }),
                 block([ep] { return db::field_value(*ep, "magazyn"); }),
                 block([ep] { return Value(goods::jaka_grupa(db::field_text(*ep, "grupa"))); }),
                 block([ep] {
                     return Value(transform(db::field_value(*ep, "nr_rek"), "9 999 999"));
                 }),
                 block([ep] {
                     return Value(transform(db::field_value(*ep, "cena_z"), "99 999 999 999.99"));
                 })});
            const Value headings =
                Value::array({Value(text::_p("Skro`t")), Value("Nazwa"), Value("Mag"),
                              Value("Grupa"), Value("Nr rek."), Value("Cena zakupu")});
            tk::e_dbedit(3, 2, rows - 5, cols - 3, columns, "ach_stan", Value(true), headings,
                         std::string("\xC4\xC2\xC4"), std::string(" \xB3 "));
        }
        term::k_set_zestaw(previous);
    }
    if (db::_test_open(kError)) db::_close_only(kError);
    db::areas().select_area(selected);
}

// Handles one goods item in one warehouse. The register must stand on its card at the call, and
// the document lines must already be in the order whose key is enterprise, branch, goods item and
// warehouse. The number of lots deleted is added to l_usuniete, which the caller carries from card
// to card. The register's position, order and selected area are given back at the end.
bool del_tow_0(double& l_usuniete) {
    db::WorkArea& s = stan_mag();
    db::WorkArea* p = db::areas().find("pozycje");
    Rec r(s);
    const std::string material = r.text("material");
    const int mag = static_cast<int>(r.num("magazyn"));
    db::KeepArea keep(&s, db::KeepArea::kAll);
    db::AreaGuard sel(s.number());
    s.set_order(kOrderGoodsWh);
    const std::string lots = goods_wh_key(kAnalyticFilt, material, mag);
    const double n_lots = count_keys(s, lots);
    // The parts must have the widths used in the index key. The warehouse number is padded to
    // three places, so 7 becomes two blanks and a 7.
    const std::string lines_key =
        suite::przeds() + suite::zaklad() + text::_pl(material) + str(mag, 3, 0);
    double n_lines = 0;
    if (p) n_lines = count_keys(*p, lines_key);
    // The bar is sized for the worst case, in which every lot is compared with every line: 3 lots
    // and 20 lines make 60 steps.
    const double total = n_lots * n_lines;
    tk::WindowGuard indicator(tk::initdbase());
    double done = 0, krok = 0;
    s.seek(Value(lots));
    while (!s.eof() && static_cast<int>(r.num("magazyn")) == mag && r.text("material") == material &&
           r.text("filt") == kAnalyticFilt && r.text("zaklad") == suite::zaklad() &&
           r.text("przeds") == suite::przeds()) {
        done += 1;
        const double cena = r.num("cena");
        // A lot holding stock, or one a document being edited holds a quantity on, is used.
        bool used = !detail::empty_lot(r);
        // Document lines are searched only for a lot already known to be empty. A line counts as
        // use of the lot only when its price is equal too, and the first such line ends the
        // search.
        if (!used && p && p->seek(Value(lines_key))) {
            for (; !p->eof() && static_cast<int>(db::field_num(*p, "magazyn")) == mag &&
                   db::field_text(*p, "material") == material &&
                   db::field_text(*p, "zaklad") == suite::zaklad() &&
                   db::field_text(*p, "przeds") == suite::przeds();
                 p->skip(1)) {
                tk::godbase(++krok, total);
                if (db::field_num(*p, "cena") == cena) {
                    used = true;
                    break;
                }
            }
        }
        // Brings the bar to the end of this lot's share even if the search stopped early or never
        // ran. With 20 lines it stands at 40 after the second lot.
        krok = done * n_lines;
        tk::godbase(krok, total);
        if (used) {
            s.skip(1);
            continue;
        }
        const uint32_t rec = s.recno();
        s.skip(1);
        // The successor is noted before the deletion, while the current record still has its place
        // in the order. 0 stands for the end of the table, as record numbers start at 1.
        const uint32_t next = s.eof() ? 0 : s.recno();
        s.go_to(rec);
        // The semaphore is taken before the record lock and released after it. If either is
        // refused, the lot simply stays and the walk moves on to the next one.
        if (db::semaf_t(true)) {
            if (db::_rec_lock()) {
                // The lock read the record again: a lot given a quantity meanwhile stays.
                if (detail::empty_lot(r)) {
                    s.delete_record();
                    s.table().flush_record();
                    l_usuniete += 1;
                }
                db::_db_unlock(1);
            }
            db::semaf_f();
        }
        if (next == 0) {
            // With no successor the area must be brought to its end, as the loop stops on eof.
            // Going to the last record and skipping once does that even when the deleted lot was
            // the last.
            s.go_bottom();
            s.skip(1);
        } else {
            s.go_to(next);
        }
    }
    tk::godbase(total, total);
    indicator.close();
    return true;
}

bool del_zerowe() {
    if (!price_history()) {
        tk::kom3(Value::array({Value("Korzystanie z  opcji  jest  mox`liwe tylko"),
                               Value("przy prowadzeniu rejestru \"z historia` cen\".")}),
                 0, 0, 3);
        return false;
    }
    if (!tk::decyzja(false, Value("Chcesz usuna`c` niewykorzystywane analityki ?"))) return false;
    // True only if this call opened the set itself. A set that was already open is left open at
    // the end.
    const bool pozycje_opened = !db::_test_open("POZYCJE") && db::_open_set("POZYCJE", "S");
    double cards = 0, before = 0, l_usuniete = 0;
    bool przerwano = false;
    {
        tk::WindowGuard note(tk::kom4(Value("usuwnie nieux`ywanych analityk...")));
        tk::WindowGuard bar(tk::initprogres());
        db::WorkArea& s = stan_mag();
        Rec r(s);
        db::WorkArea* p = db::areas().find("pozycje");
        db::KeepArea keep_s(&s, db::KeepArea::kAll);
        std::unique_ptr<db::KeepArea> keep_p;
        if (p) {
            // The area of the document lines is put in the order del_tow_0 relies on, and its
            // former state is kept. The keeper lives in the inner block, so it restores the area
            // before the set is closed below.
            keep_p = std::make_unique<db::KeepArea>(p, db::KeepArea::kAll);
            p->set_order(3);
        }
        db::AreaGuard sel(s.number());
        detail::DeletedHidden hidden;
        s.set_order(kOrderGoodsWh);
        before = count_keys(s, text::_pl(suite::branch_key() + std::string(kAnalyticFilt)));
        const std::string card_prefix = text::_pl(suite::branch_key() + std::string(kCardFilt));
        cards = count_keys(s, card_prefix);
        const long step = static_cast<long>(cards / 100);
        long done = 0;
        if (s.seek(Value(card_prefix))) {
            while (!s.eof() && r.text("filt") == kCardFilt && r.text("zaklad") == suite::zaklad() &&
                   r.text("przeds") == suite::przeds()) {
                if (step == 0 || done % step == 0) {
                    przerwano = tk::przerwanie();
                    if (przerwano) break;
                }
                tk::goprogres(static_cast<double>(++done), cards);
                del_tow_0(l_usuniete);
                // del_tow_0 returned the area to the card it started from, so this skip leads to
                // the next card, whatever lots were deleted in between.
                s.skip(1);
            }
        }
    }
    if (pozycje_opened) db::_close_set("POZYCJE");
    // Worked out from the count taken at the start, not counted again: 500 lots with 30 deleted
    // leave 470. After an interruption it still holds, as only real deletions were added up.
    const double remaining = before - l_usuniete;
    auto t = [](double x) { return alltrim(str(x, 12, 0)); };
    // All three numbers are padded to the longest. For 1200, 35 and 980 the width is 4, and the
    // rule above them is 31+4 characters: 29 for the label, 2 blanks and the number.
    const int width = static_cast<int>(
        std::max({t(cards).size(), t(l_usuniete).size(), t(remaining).size()}));
    auto line = [&](const char* label, double x) {
        return Value(padl(text::_p(label), 29) + "  " + padl(t(x), width));
    };
    Array lines = {Value("Raport z przebiegu kasowania"), Value(text::_p("nieux`ywanych analityk"))};
    if (przerwano) {
        lines.push_back(Value(""));
        lines.push_back(Value("Operacja przerwana przez operatora"));
    }
    lines.push_back(Value(std::string(static_cast<size_t>(31 + width), '\xC4')));
    lines.push_back(line("Liczba towaro`w:", cards));
    lines.push_back(line("Liczba usunie`tych analityk:", l_usuniete));
    lines.push_back(line("Liczba pozostal`ych analityk:", remaining));
    tk::kom3(Value::array(lines), 0, 0, 0);
    return true;
}

bool zer_zdj() {
    // Every taken-off quantity of the branch goes at one Enter: asked first.
    if (!tk::decyzja(false, Value("Wyzerowac` ilos`ci zdje`te w trakcie edycji dokumento`w ?")))
        return false;
    tk::WindowGuard note(tk::kom4(Value("zerowanie rezerwowanych ilos`ci w trakcie edycji")));
    // The bottom line names each goods item looked at: it is given back on every way out.
    struct BottomLine {
        std::string saved = term::savescreen(23, 0, 23, 79);
        ~BottomLine() { term::restscreen(23, 0, 23, 79, saved); }
    } bottom_line;
    const bool graf = memvar::log("p_graf");
    // Picks the line-drawing character when p_graf is set, and otherwise a plain sign, so the same
    // table can be drawn with or without them.
    auto ch = [graf](int c, char plain) {
        return graf ? std::string(1, static_cast<char>(c)) : std::string(1, plain);
    };
    const std::string h = ch(196, '-'), v = ch(179, '|'), sep = " " + v + " ";
    // Each width is the printed field plus a blank on either side: 7, 13, 3, 13 and 13 characters
    // give 9, 15, 5, 15 and 15. The heading and the report rows depend on these numbers.
    const int widths[] = {9, 15, 5, 15, 15};
    auto rule = [&](const std::string& l, const std::string& m, const std::string& r) {
        std::string out = l;
        for (size_t i = 0; i < 5; ++i) {
            if (i) out += m;
            for (int k = 0; k < widths[i]; ++k) out += h;
        }
        return out + r;
    };
    memvar::PrivateScope scope;
    scope.declare("dev_tytul",
                  Value::array({Value(padc(text::_p("Zerowanie zdje`tych - raport"), 70) +
                                      dtoc(today())),
                                Value(""), Value(rule(ch(218, '/'), ch(194, '-'), ch(191, '\\'))),
                                Value(v + padc("L.p.", 9) + v + padc(text::_p("Material`"), 15) +
                                      v + " Mag." + v + padc("Cena", 15) + v +
                                      padc(text::_p("Zdje`ta ilos`c`"), 15) + v),
                                Value(rule(ch(195, '|'), ch(197, '+'), ch(180, '|')))}));
    scope.declare("dev_stopka",
                  Value::array({Value(rule(ch(192, '\\'), ch(193, '-'), ch(217, '/')))}));
    db::WorkArea& s = stan_mag();
    Rec r(s);
    double examined = 0, zeroed = 0;
    bool report = false, asked = false, done = false;
    {
        db::AreaGuard sel(s.number());
        db::FileLockHold lock;
        if (!lock) return false;
        // A document edited at a station still running holds its items off stock until it is
        // saved or cancelled, which gives them back: zeroed now, that station's end would leave
        // them below zero. Looked at under the table's lock, so no editing started later takes
        // anything off before the zeroing ends.
        if (above::tymczas_innych()) {
            note.close();
            tk::kom3(Value::array({Value("Na innym stanowisku jest edytowany dokument."),
                                   Value("Ilos`ci zdje`te nie zostal`y wyzerowane !")}),
                     0, 0, 3);
            return false;
        }
        db::KeepArea keep(&s, db::KeepArea::kAll);
        s.set_order(kOrderGroupGoodsPrice);
        const std::string key = text::_pl(suite::przeds() + suite::zaklad());
        const double count = count_keys(s, key);
        // The records of runs that died holding quantities taken off are made void first: one
        // given back after the zeroing would lower the zeroed quantities a second time. They
        // stay for the start that has the register alone (they may hold another branch's).
        const std::string& path = s.table().path();
        // The folder is the part of the table's path before the last slash, or "." when there is
        // none: "data/x.dbf" gives "data".
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        const bool zeroing = stock::zero_taken_off(folder, false, [&] {
            // A branch without records leaves here before the progress bar is opened, and both
            // totals stay at 0.
            if (count <= 0) return;
            tk::WindowGuard bar(tk::initprogres());
            for (s.seek(Value(key)); !s.eof() && r.text("przeds") == suite::przeds() &&
                                     r.text("zaklad") == suite::zaklad();
                 s.skip(1)) {
                tk::goprogres(++examined, count);
                tk::daj_wzorzec(Value(), Value("Towar: " + text::_p(r.text("material"))));
                const double zdjety = r.num("zdjety");
                if (zdjety == 0) continue;
                // The question comes at the first quantity that is not zero, and only once. With
                // nothing to zero it is not asked at all; refusing it, or failing to open the
                // device, stops the report but not the zeroing.
                if (!report && !asked) {
                    asked = true;
                    if (tk::decyzja(true,
                                    Value("Chcesz wydrukowac` raport z przebiegu zerowania?"))) {
                        report = tk::wyb_urz("Zerowanie zdje`tych") != tk::Device::None &&
                                 tk::dev_open();
                    }
                }
                zeroed += 1;
                if (report)
                    tk::dev_linia(Value(v + " " + str(zeroed, 7, 0) + sep +
                                        padr(text::_p(r.text("material")), 13) + sep +
                                        str(r.num("magazyn"), 3, 0) + sep +
                                        str(e_round(r.num("cena"), 2), 13, 2) + sep +
                                        str(zdjety, 13, 5) + " " + v));
                // The old quantity was read into zdjety and printed before this line, so the
                // report shows what was taken off and not the zero.
                r.put("zdjety", Value(0.0));
                s.table().flush_record();
            }
        });
        if (!zeroing) {
            note.close();
            tk::kom3(Value::array({Value("Ilos`ci zdje`te nie zostal`y wyzerowane !")}), 0, 0, 3);
            return false;
        }
        done = true;
    }
    if (report && tk::dev_is_open()) tk::dev_close();
    note.close();
    if (done) {
        const std::string a = alltrim(str(examined, 12, 0)), b = alltrim(str(zeroed, 12, 0));
        const int width = static_cast<int>(std::max(a.size(), b.size()));
        tk::kom3(Value::array({Value("Operacja zerowania ilos`ci zdje`tych zakon`czona poprawnie."),
                               Value(""), Value("Liczba sprawdzonych pozycji: " + padl(a, width)),
                               Value("Liczba pozycji wyzerowanych: " + padl(b, width))}),
                 0, 0, 0);
    }
    return false;
}

namespace {
const expr::Registrar reg_stan_check("STAN_CHECK", [](expr::Args&) {
    stan_check();
    return Value();
});
// The browse is given its handler as the text "ach_stan", not as a function, so the name
// registered here and that text must agree. The single argument is the browse mode, converted from
// a number value.
const expr::Registrar reg_ach_stan("ACH_STAN", [](expr::Args& a) {
    return Value(static_cast<double>(ach_stan(static_cast<int>(a[0].as_num()))));
});
const expr::Registrar reg_del_zerowe("DEL_ZEROWE", [](expr::Args&) { return Value(del_zerowe()); });
const expr::Registrar reg_zer_zdj("ZER_ZDJ", [](expr::Args&) { return Value(zer_zdj()); });
}  // namespace

}  // namespace stock
