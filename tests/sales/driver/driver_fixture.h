// The sales save's test fixture: the stock engine's data folder (goods A and B in warehouse 1
// with their lots), the editor state of a new document as an automatic serial run declares it
// (no screens), the document's lines in the work table, and the save through WRITE_ALL.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/numbering.h"
#include "platform/db/toolkit.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/term/console.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "tests/stock/stock_engine_fixture.h"
#include "tests/support/ledger_check.h"
#include "tests/support/other_station.h"

namespace driver_testing {

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

struct Line {
    const char* material;
    double ilosc;
    double cena_sp = 10;
};

class DriverSave : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ledger_pid_ = ::getpid();
        deleted_before_ = db::set_deleted(true);  // deleted records hidden, as the program runs
        stock_data();
        // No change window after a sale unless a test asks for it.
        set("sp_reszta", Value(false));
    }
    void TearDown() override {
        if (ledger_.started() && !ledger_hand_ && ::getpid() == ledger_pid_ &&
            !HasFatalFailure())
            ledger_check();
        ledger_.drop();
        ledger_hand_ = ledger_off_ = false;
        ledger_skip_.clear();
        sales::set_save_point_hook({});
        stock::set_journal_point_hook({});
        state_.reset();
        db::set_deleted(deleted_before_);
        EngineTest::TearDown();
    }
    // The crate SKRZ in warehouse 1, packaging whose card keeps its sale price gross: 5.00 at
    // 23 % ("S"); with its lot of 20 at 63.90.
    void crate_kept_gross() {
        card("SKRZ", 1, 0, 20,
             {{"grupa", Value("o")},
              {"vat_symbol", Value("S")},
              {"czy_brut", Value(true)},
              {"cena1", Value(5.00)}});
        lot("SKRZ", 1, 63.90, 20, 1);
    }
    // A sale of the crates SKRZ typed (its one line, of packaging) and saved; false when the save
    // failed.
    bool crates_sold(double ilosc, double cena_sp) {
        begin();
        area("tymczas").table().zap();
        lines({{"SKRZ", ilosc, cena_sp}});
        db::WorkArea& t = area("tymczas");
        t.go_top();
        db::put_field(t, "grupa", Value("o"));
        const bool saved = save();
        state_.reset();
        return saved;
    }
    // Sets the posting marks of the document kind (every record of it in DOKUMENT).
    void mark_kind(const char* kind,
                   std::initializer_list<std::pair<const char*, const char*>> marks) {
        by_hand();
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") != kind) continue;
            db::AreaGuard g(d.number());
            ASSERT_TRUE(db::_rec_lock());
            for (auto [f, v] : marks) db::put_field(d, f, Value(v));
            d.table().flush_record();
            db::_db_unlock(0);
        }
    }
    void stock_data() {
        card("A", 1, 0, 10);
        lot("A", 1, 2.0, 4, 1);
        lot("A", 1, 3.0, 6, 2);
        card("B", 1, 0, 5);
        lot("B", 1, 5.0, 5, 1);
    }
    // The kind of the day's non-invoiced sales ("Sn "), which a new sale joins.
    void undocumented_sales_kind() {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Sn ")},
                         {"nazwa_dok", Value("Sprzedaz niedokumentowana")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("T")}});
    }
    // The ledger check (tests/support/ledger_check.h) of the folder after each test: the folder
    // as the test's work found it (its first document begun or opened) against the folder the
    // work left, one reader for the test binary. Records a test puts in by hand meanwhile are
    // not the program's: the work up to them is checked then, and the check starts again at the
    // next document begun or opened (work after the last of them is not checked). A fixture
    // leaves out, in ledger_skip_, a rule its own data cannot hold, saying why.
    void ledger_work() {
        if (ledger_off_ || ::getpid() != ledger_pid_ || (ledger_.started() && !ledger_hand_))
            return;
        ledger_.start(dir);
        ledger_hand_ = false;
    }
    void by_hand() override {
        if (::getpid() != ledger_pid_ || !ledger_.started() || ledger_hand_) return;
        ledger_check();
        ledger_hand_ = true;
    }
    void ledger_check() {
        for (const std::string& v : ledger_.violations(ledger_skip_))
            ADD_FAILURE() << "the ledger check of the test's folder: " << v;
    }
    // The stored document of reference odn saved again under another kind, number or party.
    void ledger_resaved(const std::string& odn) { ledger_.resaved(platform::alltrim(odn)); }
    // A test that runs the ledger check itself, on folders of its own choosing.
    void ledger_by_the_test() {
        ledger_.drop();
        ledger_off_ = true;
    }
    bool ledger_off_ = false;
    zel_test::LedgerWatch ledger_;
    std::vector<std::string> ledger_skip_;
    bool ledger_hand_ = false;
    pid_t ledger_pid_ = 0;

    // The editor state of a new document of the kind in mode (automatic serial run: no
    // screens), its number proposed as the header form proposes it.
    void begin(int mode = 1, const char* kind = "Fa ") {
        ledger_work();
        state_.reset();
        state_ = std::make_unique<mv::PrivateScope>();
        sales::declare_state(*state_, mode);
        state_->declare("_faktura", Value(mode));
        state_->declare("nSeryjny", Value(2));
        state_->declare("cOdnSer", Value());
        state_->declare("aLustrzane", Value());
        state_->declare("ujemna_sprz", Value(1));
        mv::assign("czy_fakt", Value(mode == 1 || mode == 3));
        mv::assign("czy_edycja", Value(false));
        mv::assign("czy_opak", Value(false));
        mv::assign("_typ", Value("rozchod"));
        mv::assign("czy_parag", Value(false));
        mv::assign("czy_kasa", Value(false));
        mv::assign("_kol", Value(7));
        mv::assign("__uwagi", Value(std::string(25, ' ')));
        sales::new_header();
        // What the header form then fills in.
        mv::assign("_dokument", Value(kind));
        mv::assign("_data_dok", Value(platform::make_date(2024, 3, 15)));
        mv::assign("_kontrahent", Value("     1"));
        mv::assign("_skrot", Value("KLIENT"));
        mv::assign("_czy_vat", Value(true));
        propose_number(kind);
    }
    // The editor state of a run of mode standing on the header at rec, with the private
    // state of the item stage (the additional data already seen). The flags are those the run
    // derives from its mode: an invoice for 1, 3 and the corrections, an edit for 3 and 4. A
    // short document (mode 4) takes its stored header through open_short_edit, not through the
    // invoices' load_stored_header.
    void open_as(int mode, uint32_t rec) {
        ledger_work();
        state_.reset();
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.go_to(rec);
        state_ = std::make_unique<mv::PrivateScope>();
        sales::declare_state(*state_, mode);
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"_faktura", Value(mode)},
                 {"nSeryjny", Value(0)},
                 {"cOdnSer", Value()},
                 {"aLustrzane", Value()},
                 {"kontr", Value()},
                 {"opisbledu", Value("")},
                 {"ujemna_sprz", Value(mode == 11 ? -1 : 1)},
                 {"czy_magazyn", Value(false)},
                 {"bylo_f10", Value(true)},
                 {"kasowane", Value("")},
                 {"wprow", Value(false)}})
            state_->declare(name, v);
        mv::assign("czy_fakt", Value(mode == 1 || mode == 3 || mode > 10));
        mv::assign("czy_edycja", Value(mode == 3 || mode == 4));
        mv::assign("czy_opak", Value(false));
        mv::assign("_typ", Value(mode == 11                 ? "ujemny_rozchod"
                                 : mode >= 12 && mode <= 14 ? "nic"
                                                            : "rozchod"));
        mv::assign("czy_parag", Value(false));
        mv::assign("czy_kasa", Value(false));
        mv::assign("_kol", Value(7));
        mv::assign("__uwagi", Value(std::string(25, ' ')));
        set("sp_zamfakt", Value(0));
    }
    // The stored short document at rec (the day's statement of non-invoiced sales) opened for
    // editing as the run opens it in mode 4: the header of a new document prepared from it, the
    // short header form confirmed on the statement's date (the date, the margin question and the
    // note that the statement keeps its own price kind), which takes the day's statement over,
    // and its lines loaded into the work table.
    void open_short_edit(uint32_t rec) {
        open_as(4, rec);
        mv::assign("global_wart", Value(0));
        mv::assign("global_podat", Value(0));
        ASSERT_EQ(sales::new_header(), sales::NewHeader::kReady);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        mv::assign("_data_dok", db::field_value(n, "data_dok"));
        keys().keys({platform::term::K_ENTER, platform::term::K_ENTER, platform::term::K_ENTER});
        ASSERT_TRUE(sales::n_edit_nagl(true));
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_TRUE(sales::load_stored_items());
    }
    // The work-table line of the goods, current afterwards.
    db::WorkArea& work_line(const char* mat) {
        db::WorkArea& t = area("tymczas");
        db::areas().select_area(t.number());
        for (t.go_top(); !t.eof(); t.skip())
            if (platform::alltrim(db::field_text(t, "material")) == mat) return t;
        ADD_FAILURE() << "no work line of " << mat;
        return t;
    }
    // The line's quantity changed as the item editor changes it: checked against stock (which
    // books the change on the card) and valued again, with the document's totals.
    void change_quantity(const char* mat, double ilosc) {
        db::WorkArea& t = work_line(mat);
        const double before = db::field_num(t, "ilosc");
        db::put_field(t, "ilosc", Value(ilosc));
        ASSERT_TRUE(sales::s_ok_ilosc(before));
        sales::_oblicz(Value(5));
        sales::daj_wart_vat(sales::totals_kind());
    }
    void propose_number(const char* kind) {
        const double n = documents::_numer_d(kind, Value(true));
        mv::assign("_nr_dowodu", Value(n));
        mv::assign("text_dowodu",
                   Value(platform::suite::szabl_zloz("", n, "", platform::make_date(2024, 3, 15))));
    }
    void lines(const std::vector<Line>& ls) {
        double net = 0, vat = 0;
        for (const Line& l : ls) {
            const double w = platform::e_round(l.ilosc * l.cena_sp, 2);
            add("tymczas", {{"material", Value(l.material)},
                            {"magazyn", Value(1)},
                            {"ilosc", Value(l.ilosc)},
                            {"cena_sp", Value(l.cena_sp)},
                            {"cena_pobon", Value(l.cena_sp)},
                            {"wart_obl", Value(w)},
                            {"wartosc_p", Value(w)},
                            {"kw_podatku", Value(platform::e_round(w * 0.23, 2))},
                            {"vat_symbol", Value("S")},
                            {"grupa", Value("t")}});
            net += w;
            vat += platform::e_round(w * 0.23, 2);
        }
        mv::assign("global_wart", Value(net));
        mv::assign("global_podat", Value(vat));
    }
    bool save() { return sales::write_all(Value("nie"), Value(true), Value()); }
    // A new invoice of `ilosc` of the goods whose line is checked against the stock on hand as
    // the item editor checks it: the control on, no negative stock, no minimum warning.
    void begin_checked_line(const char* mat, double ilosc) {
        begin();
        lines({{mat, ilosc}});
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
    }
    // While `station` stands at its question (`what` it sits at, for the message), this station
    // (started again on the folder) saves an invoice of 1 A; the question is answered after it.
    // The save must not wait for the question, and the other station must end well.
    void saves_one_a_while_asked(zel_test::StationAtQuestion& station,
                                 const char* what = "the question") {
        ASSERT_TRUE(station.started());
        restart();
        const bool asked = station.asked();
        bool saved = false;
        if (asked) {
            begin();
            lines({{"A", 1}});
            saved = save();
        }
        EXPECT_TRUE(station.answer());
        const int status = station.finish();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(saved) << "the other station's save waited for " << what;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The editor state of a return correction of the invoice corrected, as the correction's
    // choice of the invoice leaves it.
    void begin_return(const std::string& corrected) {
        begin(11, "Fa ");
        mv::assign("czy_fakt", Value(true));
        mv::assign("_typ", Value("ujemny_rozchod"));
        mv::assign("ujemna_sprz", Value(-1));
        mv::assign("_odnosnik", Value(corrected));
        mv::assign("odn_list", Value(corrected + "|"));
    }
    // Fields of a stored record changed under its lock.
    void edit(const char* alias, uint32_t rec,
              std::initializer_list<std::pair<const char*, Value>> fields) {
        by_hand();
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        w.go_to(rec);
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [name, value] : fields) db::put_field(w, name, value);
        w.table().flush_record();
        db::_db_unlock(0);
    }

    // Live headers of the branch: reference -> {number text, value}.
    std::vector<uint32_t> live(const char* alias) {
        std::vector<uint32_t> out;
        db::WorkArea& w = area(alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted()) out.push_back(r);
        }
        return out;
    }
    double on_hand(const char* mat) { return card_quantity(mat); }
    // The goods of the live lines of the document `odn`, their codes one after another in the
    // order the lines were written.
    std::string goods_of(const std::string& odn) {
        std::string goods;
        db::WorkArea& p = area("pozycje");
        for (uint32_t q : live("pozycje")) {
            p.go_to(q);
            if (db::field_text(p, "odnosnik") == odn)
                goods += platform::alltrim(db::field_text(p, "material"));
        }
        return goods;
    }
    bool journal_left() {
        // A journal table present, its memo counted only with its table.
        const std::vector<int> f = stock::spr_pl_tra(Value("0001"));
        return f.at(0) == 1 || f.at(2) == 1 || f.at(4) == 1;
    }
    // What stood while a window waited for its answer: the screen, whether a journal was left,
    // and whether the headers', lines' and stock tables were free of every whole-table lock.
    struct WindowSeen {
        std::string shown;
        bool journal = true;
        bool free = false;
    };
    // The next key (Enter) answers a window, what stood then noted first in `seen`.
    void answer_window_noting(WindowSeen& seen) {
        keys()
            .action([this, &seen] {
                seen.shown = platform::term::screen_text();
                seen.journal = journal_left();
                seen.free = !area("naglowek").table().file_locked() &&
                            !area("pozycje").table().file_locked() &&
                            !area("stan_mag").table().file_locked();
            })
            .key(platform::term::K_ENTER);
    }

    std::unique_ptr<mv::PrivateScope> state_;
    bool deleted_before_ = false;
};

// The save as an operator runs it, with screens: the editor state of DriverSave::begin in a run
// that is not a serial one, the document's additional data already given (the F10 form), and
// every question of the save answered by keys scripted on the virtual console. A question the
// test did not script ends the script and fails the save's test.
class InteractiveSave : public DriverSave {
  protected:
    void begin_on_screen(int mode = 1, const char* kind = "Fa ") {
        begin(mode, kind);
        mv::assign("nSeryjny", Value(0));
        mv::assign("bylo_f10", Value(true));
        set("sp_zamfakt", Value(0));
    }
    // The VAT-register kind of a document kind ("" outside the register).
    void kind_register(const char* kind, const char* rodz_ewid) {
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") != kind) continue;
            db::AreaGuard g(d.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(d, "rodz_ewid", Value(rodz_ewid));
            d.table().flush_record();
            db::_db_unlock(0);
            return;
        }
        FAIL() << "no kind " << kind;
    }
    // Saved without a printout and not passed on, every scripted key used.
    bool save_on_screen() {
        const bool ok = sales::write_all(Value("nie"), Value(false), Value());
        EXPECT_EQ(keys().pending(), 0u);
        return ok;
    }
    db::WorkArea& saved_header() {
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        return n;
    }
};

}  // namespace driver_testing
