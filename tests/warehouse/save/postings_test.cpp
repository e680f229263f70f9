// The postings of a saved warehouse document: a purchase goes to the book of revenue and
// expenses under the supplier's document, to the VAT register of deductions with its sums per
// rate, to finance-accounting and to settlements as a payable; each posting switched off leaves
// its mark unset while the next still runs; an internal issue is posted to none of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "documents/doc_kinds.h"
#include "goods/goods.h"
#include "platform/core/file_io.h"
#include "platform/core/seam.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/folders.h"
#include "platform/suite/posting/ledger_write.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "posting/statements/statements.h"
#include "sales/driver.h"
#include "tests/support/asked_postings.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/ledger_check.h"
#include "tests/support/next_start.h"
#include "tests/support/power_loss.h"
#include "tests/support/quiet_deletion.h"
#include "tests/support/suite_payments.h"
#include "tests/warehouse/save/save_fixture.h"

namespace {

using platform::Value;
using warehouse_save_testing::WarehouseSave;
namespace db = platform::db;
namespace mv = platform::memvar;

class WarehousePostings : public WarehouseSave {
  protected:
    // The statement's run to cash and bank over March 2024 for the one purchase `odnosnik`, its
    // window accepted.
    void cash_run(const std::string& odnosnik) {
        mv::PrivateScope scope;
        ASSERT_TRUE(zel_test::choose_statement_run(scope, area("dokument"), "Pz ", odnosnik));
        db::areas().select_area(area("naglowek").number());
        keys().key(platform::term::K_ENTER);
        posting::przesyl_do(3, false, true, false, 0);
    }
    // The book's message, then the payment window: "Tak", its amount `shown` on the screen, the
    // window as proposed.
    void answer_book_then_payment(const std::string& shown) {
        keys()
            .key(platform::term::K_ENTER)
            .key('T')
            .action([shown] {
                EXPECT_NE(platform::term::screen_text().find(shown), std::string::npos)
                    << platform::term::screen_text();
            })
            .key(platform::term::K_CTRL_W);
    }
    void SetUp() override {
        WarehouseSave::SetUp();
        open_ledgers();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Fo ")},
                         {"nazwa_dok", Value("Faktura obca")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("5")},
                         {"rodz_ewid", Value("ZV")},
                         {"nr_ewid", Value("1")}});
        mark_kind("Pz ", {{"ksiega", "1"}, {"fk", "1"}, {"rozrach", "1"}});
        posting_settings();
    }
    void open_ledgers() {
        ASSERT_TRUE(db::_open_set(
            "KONTRAHE | VAT | SUMY_VAT | VAT_WAL | KSIEGA | OPIS | ROZRACH | PLATNOSC | FK_DOK | "
            "FK_OBR | FK_STAT | MATKONTA | WALUTY",
            ""));
        ASSERT_TRUE(db::_open_local(platform::suite::config_folder(), "PRZEDS", "przeds"));
    }
    // Every posting of a purchase on, without questions.
    void posting_settings() {
        for (const char* f :
             {"_wrk_vat", "p_vat", "_wrk_ksiega", "p_ksiega", "_wrk_rozrach", "_wrk_fk", "p_fk"})
            set(f, Value(true));
        for (const char* f : {"_wrk_ryczalt", "p_ryczalt", "sp_dodfk"}) set(f, Value(false));
        for (const char* f : {"sp_vat", "sp_ksieg", "sp_rozr", "sp_fk", "sp_fktowar"})
            set(f, Value(1));
        set("sp_zaplac", Value(0));
        ASSERT_TRUE(
            platform::suite::ini_stawki(2));  // the purchase rates, as the editor loads them
        set("pik_data", Value(platform::make_date(2024, 3, 15)));
    }
    // A purchase of A and B from the supplier's invoice "FZ 7/2024" (or the number given),
    // saved; its header. With a mirror document its work table stands where the mirror's
    // editing parks it.
    db::WorkArea& purchase(bool mirror = false, const std::string& nr_obcy = "FZ 7/2024") {
        EXPECT_TRUE(save_purchase(mirror, nr_obcy));
        return last_purchase();
    }
    // The header just saved: the newest of the kind.
    db::WorkArea& last_purchase() {
        db::WorkArea& n = area("naglowek");
        uint32_t last = 0;
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "dokument") == "Pz ") last = r;
        }
        n.go_to(last);
        return n;
    }
    // A new purchase from the supplier's invoice nr_obcy, paid by transfer in two weeks.
    void begin_purchase(const std::string& nr_obcy) {
        begin_wh("4");
        mv::assign("_dok_obcy", Value("Fo "));
        mv::assign("_nr_obcy", Value(nr_obcy));
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
    }
    // The purchase typed and saved; false when the save failed.
    bool save_purchase(bool mirror = false, const std::string& nr_obcy = "FZ 7/2024") {
        begin_purchase(nr_obcy);
        if (mirror) work_table_under_its_working_name();
        rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
        deducted_in_full();
        mv::assign("_kw_podatku", Value(6.33));  // 2.88 + 3.45, as the editor totals it
        return save_wh();
    }
    // The purchase of an enterprise without a VAT register, typed and saved as its editor makes
    // it; false when the save failed.
    bool save_purchase_without_vat_register() {
        set("p_vat", Value(false));
        begin_purchase("FZ 7/2024");
        rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
        rows_without_vat_register();
        return save_wh();
    }
    // Every row at the purchase rate of 23 %, deducted in full, as the item form sets them; of
    // a document opened again, with the quantities stored (in the order of the rows).
    void deducted_in_full(const std::vector<double>& stored = {}) {
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            db::put_field(t, "odl_vat", Value("P"));
            db::put_field(t, "vat_symbol", Value("S"));
            if (r <= stored.size()) db::put_field(t, "old_ilosc", Value(stored[r - 1]));
        }
    }
    // The stored document at n opened again as the editor opens it: the stored header's values
    // in its variables, its work table empty for its rows.
    void opened_again(db::WorkArea& n) {
        area("tymczas").table().zap();
        mv::assign("czy_edycja", Value(true));
        mv::assign("czy_new", Value(false));
        mv::assign("_data_zpl", db::field_value(n, "data_zapl"));
        mv::assign("_czas", db::field_value(n, "czas"));
        mv::assign("_operator", db::field_value(n, "operator"));
    }
    // Each live settlement entry of the document odn given to the check; how many there are.
    int each_entry_of(const std::string& odn, const std::function<void(db::WorkArea&)>& check) {
        db::WorkArea& r = area("rozrach");
        int found = 0;
        for (uint32_t rec : live("rozrach")) {
            r.go_to(rec);
            if (db::field_text(r, "vat_odn") != odn) continue;
            ++found;
            check(r);
        }
        return found;
    }
    // The stored document n stands on opened again: its header's values in the editor's.
    void stored_opened_again(db::WorkArea& n) {
        for (const auto& [var, field] :
             {std::pair{"_odnosnik", "odnosnik"}, std::pair{"_dokument", "dokument"},
              std::pair{"text_dowodu", "nr_dowodu"}, std::pair{"_data_dok", "data_dok"}})
            mv::assign(var, db::field_value(n, field));
        mv::assign("_nr_dowodu", Value(platform::val(db::field_text(n, "numer"))));
        opened_again(n);
    }
    // A return of 2 of A at 2.50 (VAT 1.15) on the supplier's document "Fo " nr_obcy naming the
    // corrected document given, typed and saved, or its stored header at rec opened again and
    // saved; with `window` it has no payment date and its settlement window is accepted as
    // proposed. Its reference, empty when the save failed.
    std::string save_return(uint32_t rec, const char* nr_obcy, const char* kzp_dokum,
                            const std::string& kzp_numer, bool window) {
        area("tymczas").table().zap();
        begin_wh("5");
        mv::assign("_dok_obcy", Value("Fo "));
        mv::assign("_nr_obcy", Value(nr_obcy));
        mv::assign("_data_plat",
                   window ? Value(platform::Date{}) : Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
        mv::assign("_kzp_dokum", Value(kzp_dokum));
        mv::assign("_kzp_numer", Value(platform::padr(kzp_numer, 50)));
        db::WorkArea& n = area("naglowek");
        if (rec) {
            n.go_to(rec);
            stored_opened_again(n);
        }
        // A stored document opened again takes nothing more off stock for its rows as stored.
        const Value typ = mv::value("_typ");
        if (rec) mv::assign("_typ", Value(""));
        rows({{"A", 2, 2.5}});
        mv::assign("_typ", typ);
        deducted_in_full(rec ? std::vector<double>{2} : std::vector<double>{});
        mv::assign("_kw_podatku", Value(1.15));
        if (window) keys().key(platform::term::K_CTRL_W);  // accepted as proposed
        if (rec) n.go_to(rec);
        const bool saved = rec ? warehouse::zapis_dan(true, false, "") : save_wh();
        EXPECT_EQ(keys().pending(), 0u);
        const std::string odn = mv::text("_odnosnik");
        wh_state_.reset();
        return saved ? odn : std::string();
    }
    // The stored purchase at rec opened again (its header's values in the editor's) and saved
    // under the supplier and supplier's invoice given, with 5 A at 2.50 and `b` B at 5.00 (`vat`
    // its VAT; `was_b` B stored, the rows as stored by default); false when the save failed.
    bool save_again_under(uint32_t rec, const char* kontrahent, const char* nr_obcy, double b = 3,
                          double vat = 6.33, double was_b = 3) {
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        begin_purchase(platform::rtrim(db::field_text(n, "nr_obcego")));
        stored_opened_again(n);
        mv::assign("_kontrahent", Value(kontrahent));
        mv::assign("_nr_obcy", Value(nr_obcy));
        rows({{"A", 5, 2.5}, {"B", b, 5.0}});
        deducted_in_full({5, was_b});
        mv::assign("_kw_podatku", Value(vat));
        n.go_to(rec);
        return warehouse::zapis_dan(true, false, "");
    }
    // Two purchases received on one supplier's invoice "FZ 7/2024" saved one after the other,
    // their header records and references; `after` (when given) runs after each save.
    void two_purchases(std::vector<uint32_t>& heads, std::vector<std::string>& refs,
                       const std::function<void(int)>& after = {}) {
        for (int i = 0; i < 2; ++i) {
            area("tymczas").table().zap();
            EXPECT_TRUE(save_purchase());
            heads.push_back(last_purchase().recno());
            refs.push_back(db::field_text(last_purchase(), "odnosnik"));
            wh_state_.reset();
            if (after) after(i);
        }
    }
    // Two purchases as two_purchases, the first left out of settlements ("Nie" to "Czy przesl`ac`
    // informacje do rozrachunko`w ?"), the second passed; each save uses every key it is given.
    void two_purchases_the_first_left_out(std::vector<uint32_t>& heads,
                                          std::vector<std::string>& refs) {
        set("sp_rozr", Value(2));
        keys().key('N');
        two_purchases(heads, refs, [this](int i) {
            EXPECT_EQ(keys().pending(), 0u);
            if (i == 0) set("sp_rozr", Value(1));
        });
    }
    // Two purchases as two_purchases, the first posted as an older version posts: no share of it
    // kept.
    void two_purchases_the_first_posted_as_older_versions_post(std::vector<uint32_t>& heads,
                                                               std::vector<std::string>& refs) {
        two_purchases(heads, refs, [](int i) {
            if (i != 0) return;
            ASSERT_TRUE(zel_test::rewrite_kept_shares([](db::WorkArea& d) {
                d.delete_record();
                return true;
            }));
        });
    }
    // The stored purchase odn deleted with its stock given back, its settlement and its payments
    // ("Usuna`c` wszystkie"), without messages; false when refused.
    bool delete_with_settlement(const std::string& odn) {
        std::string why;
        const bool done = zel_test::delete_quietly(odn, why);
        EXPECT_TRUE(done) << why;
        return done;
    }
    // The data folder as it stands now copied aside, its tables closed: the state every run of
    // a kill loop starts from (kill_loop_from). Removed at the test's end.
    std::string kept_folder() {
        const std::string kept = dir + "-kept";
        db::areas().close_all();
        zel_test::remove_tree(kept);
        zel_test::copy_tree(dir, kept);
        return kept;
    }
    void TearDown() override {
        std::error_code ec;
        zel_test::remove_tree(dir + "-kept", ec);
        WarehouseSave::TearDown();
    }
    // A kill loop over a save of this fixture's settings, each run from the folder `kept`; the
    // start of a run is the same at every point: made once, in the loop's prepared process.
    zel_test::FileKillLoop kill_loop_from(const std::string& kept) {
        zel_test::FileKillLoop loop;
        loop.folder = dir;
        loop.start = kept;
        loop.step = 5;
        loop.stride = 2;
        loop.prepare = [this] { start_of_run(); };
        loop.open = [this] {
            open_run_tables();
            open_ledgers();
            posting_settings();
        };
        return loop;
    }
    // The next start after a killed save: its recoveries, its tables.
    void start_after_kill() {
        zel_test::recover_before_tables();
        restart();
        open_ledgers();
        zel_test::recover_with_tables();
    }
    struct Ledger {
        int records = 0;
        double amount = 0, vat = 0;
        std::string number;
    };
    Ledger ledger(const char* alias, const std::string& odn, const char* amount,
                  const char* vat = nullptr, const char* number = "nr_dowodu") {
        Ledger e;
        db::WorkArea& w = area(alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            const char* key = db::has_field(w, "odnosnik") ? "odnosnik" : "vat_odn";
            if (db::field_text(w, key) != odn) continue;
            ++e.records;
            e.amount += db::field_num(w, amount);
            if (vat) e.vat += db::field_num(w, vat);
            e.number = platform::alltrim(db::field_text(w, number));
        }
        return e;
    }
};

TEST_F(WarehousePostings, APurchaseReachesTheBookTheVatRegisterFinanceAndSettlements) {
    db::WorkArea& n = purchase();
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_GT(db::field_num(n, "lp"), 0);
    EXPECT_EQ(db::field_num(n, "do_vat"), 1);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
    EXPECT_EQ(db::field_num(n, "do_fk"), 1);
    // The book: the net value under the supplier's document.
    const Ledger book = ledger("ksiega", odn, "kwota");
    EXPECT_GE(book.records, 1);
    EXPECT_DOUBLE_EQ(book.amount, 27.5);
    EXPECT_EQ(book.number, "FZ 7/2024");
    // The VAT register of deductions: one entry, deducted in full, with the sums per rate.
    const Ledger vat = ledger("vat", odn, "netto_bezp", "vat_bezp");
    EXPECT_EQ(vat.records, 1);
    EXPECT_NEAR(vat.amount, 27.5, 0.001);
    EXPECT_NEAR(vat.vat, 6.33, 0.001);
    EXPECT_EQ(vat.number, "FZ 7/2024");
    // Settlements: a payable of the gross value with its VAT, under the supplier's document.
    const Ledger payable = ledger("rozrach", odn, "wartosc", "kw_pod_doz");
    EXPECT_EQ(payable.records, 1);
    EXPECT_NEAR(payable.amount, 33.83, 0.001);
    EXPECT_NEAR(payable.vat, 6.33, 0.001);
    EXPECT_EQ(payable.number, "FZ 7/2024");
    EXPECT_GE(ledger("fk_dok", odn, "kwota").records, 1);
}

// A purchase whose VAT on B is not deducted (B's 15.00 at 23 %: 3.45, which the editor keeps
// apart as its VAT adjustment): the book takes the net value with that VAT, 27.50 + 3.45 =
// 30.95, whether by the rows' columns or, the rows having no column (-1), as the document's
// value in the default column; the payable stays the gross 33.83.
TEST_F(WarehousePostings, TheBookTakesTheVatNotDeductedWithTheNetValue) {
    for (const double column : {0.0, -1.0}) {
        SCOPED_TRACE(column);
        begin_purchase(column == 0 ? "FZ 9/2024" : "FZ 10/2024");
        rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            db::put_field(t, "odl_vat", Value(r == 1 ? "P" : "N"));
            db::put_field(t, "vat_symbol", Value("S"));
            db::put_field(t, "kol_ks", Value(column));
        }
        mv::assign("_kw_podatku", Value(2.88));  // A's VAT, deducted
        mv::assign("dodaj_p", Value(3.45));      // B's, not deducted
        ASSERT_TRUE(save_wh());
        const std::string odn = db::field_text(last_purchase(), "odnosnik");
        const Ledger book = ledger("ksiega", odn, "kwota");
        EXPECT_GE(book.records, 1);
        EXPECT_NEAR(book.amount, 30.95, 0.001);
        EXPECT_NEAR(ledger("rozrach", odn, "wartosc").amount, 33.83, 0.001);
        wh_state_.reset();
        t.table().zap();
    }
}

// A purchase line of 3 A at 4.00 (12.00) swapped with Ctrl+Y for 5 B at 4.00, the editor's
// totals taken again as the key does: the book takes 20.00 and the supplier's payable 24.60 with
// 4.60 of VAT at 23 %.
TEST_F(WarehousePostings, ALineSwappedForItsSubstituteReachesTheBookAndThePayableAtItsValue) {
    begin_purchase("FZ 8/2024");
    rows({{"A", 3, 4.0}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "odl_vat", Value("P"));
    db::put_field(t, "vat_symbol", Value("S"));
    db::put_field(t, "tzam_mat", Value("A"));
    db::put_field(t, "tzam_mag", Value(1));
    db::put_field(t, "tzam_cena", Value(4.0));
    t.table().flush_record();
    for (const char* g : {"A", "B"}) {
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (platform::alltrim(db::field_text(m, "material")) != g) continue;
            db::AreaGuard ag(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "vat_symbol", Value("S"));
            m.table().flush_record();
            db::_db_unlock(0);
        }
    }
    ASSERT_TRUE(db::_open_set("ZAMIEN", ""));
    add("zamien", {{"zaklad", Value("1")},
                   {"material", Value("A")},
                   {"cena", Value(0.0, 13, 2)},
                   {"magazyn", Value(1.0, 3, 0)},
                   {"zamiennik", Value("B")},
                   {"cen_zam", Value(0.0, 13, 2)},
                   {"mag_zam", Value(1.0, 3, 0)},
                   {"typ_zam", Value(0.0)}});
    set("sp_zamien", Value(2));
    set("sp_pict", Value("@!"));
    set("sp_ceny", Value(false));
    keys().type("B").key(platform::term::K_ENTER).key(platform::term::K_ENTER).type("5");
    keys().key(platform::term::K_CTRL_W);
    t.go_top();
    ASSERT_TRUE(goods::wpr_zam_zak());
    warehouse::wysw_sumy(true);
    EXPECT_NEAR(mv::num("_kw_podatku"), 4.6, 0.001);
    ASSERT_TRUE(save_wh());
    db::WorkArea& n = last_purchase();
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 20);
    EXPECT_NEAR(ledger("ksiega", odn, "kwota").amount, 20, 0.001);
    const Ledger payable = ledger("rozrach", odn, "wartosc", "kw_pod_doz");
    EXPECT_EQ(payable.records, 1);
    EXPECT_NEAR(payable.amount, 24.6, 0.001);
    EXPECT_NEAR(payable.vat, 4.6, 0.001);
    db::_close_set("ZAMIEN");
}

// A purchase saved without its data window opened (no receipt, issue or tax-obligation date
// typed): its VAT register entry takes the document's date for each, so that a statement of the
// month finds it.
// The purchase of 33.83 with 6.33 of VAT paid 20.00 at once, then the rest: the first payment
// carries 6.33 * 20 / 33.83 = 3.74 of the VAT, the second the rest, 2.59, which its window
// proposes; the payable owes no VAT after both.
TEST_F(WarehousePostings, EachPaymentOfAPurchaseCarriesItsShareOfTheVat) {
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(2));
    std::string second;
    double vat_after_first = -1;
    keys()
        .key('T')
        .key(platform::term::K_CTRL_Y)
        .type("20")
        .key(platform::term::K_CTRL_W)
        .action([&] {
            db::WorkArea& r = area("rozrach");
            for (uint32_t rec : live("rozrach")) {
                r.go_to(rec);
                vat_after_first = db::field_num(r, "kw_pod_doz");
            }
        })
        .key('T')
        .action([&] { second = platform::term::screen_text(); })
        .key(platform::term::K_CTRL_W);
    db::WorkArea& n = purchase();
    EXPECT_EQ(keys().pending(), 0u);
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_NEAR(vat_after_first, 2.59, 0.001);
    EXPECT_NE(second.find("2.59"), std::string::npos) << second;
    const Ledger payable = ledger("rozrach", odn, "do_zaplaty", "kw_pod_doz");
    EXPECT_EQ(payable.records, 1);
    EXPECT_NEAR(payable.amount, 0, 0.001);
    EXPECT_NEAR(payable.vat, 0, 0.001);
}

// The purchase's header says when it was paid: left unpaid at its save it keeps no payment date,
// though the editor proposed today for a payment; paid at the save it carries the date of the
// payment recorded in PLATNOSC.
TEST_F(WarehousePostings, OnlyAPaymentMadeAtTheSaveDatesThePurchasesHeader) {
    // The purchase as the editor leaves it: the payment date proposed for a payment now (the
    // editor proposes the day it runs).
    auto save = [this](const std::string& nr_obcy) {
        begin_purchase(nr_obcy);
        mv::assign("_data_zpl", Value(platform::make_date(2024, 3, 20)));
        rows({{"A", 5, 2.5}});
        db::WorkArea& t = area("tymczas");
        t.go_to(1);
        db::put_field(t, "odl_vat", Value("P"));
        db::put_field(t, "vat_symbol", Value("S"));
        mv::assign("_kw_podatku", Value(2.88));
        EXPECT_TRUE(save_wh());
        wh_state_.reset();
        t.table().zap();
    };
    save("FZ 7/2024");
    {
        db::WorkArea& n = last_purchase();
        EXPECT_TRUE(db::field_value(n, "data_zapl").date().empty())
            << platform::dtos(db::field_value(n, "data_zapl").date());
        EXPECT_EQ(area("platnosc").table().record_count(), 0u);
    }
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(2));
    keys().key('T').key(platform::term::K_CTRL_W);
    save("FZ 8/2024");
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& p = area("platnosc");
    ASSERT_EQ(p.table().record_count(), 1u);
    p.go_to(1);
    EXPECT_EQ(db::field_value(p, "data_zapl").date().jd, platform::make_date(2024, 3, 20).jd);
    db::WorkArea& n = last_purchase();
    EXPECT_EQ(db::field_value(n, "data_zapl").date().jd, platform::make_date(2024, 3, 20).jd);
}

// A purchase paid in cash at its save and the payment passed to the cash module, then opened
// again and saved with nothing changed, the VAT and finance-accounting postings declined this
// time: paid in full, the save asks for no payment, and its header keeps every mark of what
// stands posted (its book entry, the VAT register, finance-accounting, settlements, the cash
// module) and the payment date; the book holds the purchase at its 27.50, the cash module its
// one row of the 33.83 paid out. A header that had lost its cash mark (saved again before, with
// its cash row standing) gets it back.
class PurchaseSavedAgain : public WarehousePostings, public ::testing::WithParamInterface<bool> {};

TEST_P(PurchaseSavedAgain, APurchasePaidToTheCashModuleSavedAgainKeepsItsPostingMarks) {
    const bool lost_mark = GetParam();
    ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(1));
    const platform::Date paid_on = platform::make_date(2024, 3, 20);
    auto typed = [&](bool stored) {
        rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
        deducted_in_full(stored ? std::vector<double>{5, 3} : std::vector<double>{});
        mv::assign("_kw_podatku", Value(6.33));
    };
    // "Czy dokonać płatności dokumentu ?" yes, the payment window as proposed, the cash
    // question yes.
    keys().key('T').key(platform::term::K_CTRL_W).key('T');
    begin_purchase("FZ 7/2024");
    mv::assign("_forma_plat", Value("Goto`wka"));
    mv::assign("_data_zpl", Value(paid_on));
    typed(false);
    ASSERT_TRUE(save_wh());
    ASSERT_EQ(keys().pending(), 0u);
    db::WorkArea& n = last_purchase();
    const uint32_t head = n.recno();
    const std::string odn = db::field_text(n, "odnosnik");
    const double lp = db::field_num(n, "lp");
    ASSERT_GT(lp, 0);
    ASSERT_EQ(db::field_num(n, "do_kasy"), 1);

    opened_again(n);
    typed(true);
    set("sp_vat", Value(2));
    set("sp_fk", Value(2));
    // "Czy przesłać informacje do modułu VAT ?" and "Czy przesłać dane do FK ?": no.
    keys().key('N').key('N');
    n.go_to(head);
    if (lost_mark) {
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "do_kasy", Value(0));
        db::_db_unlock(0);
    }
    ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
    EXPECT_EQ(keys().pending(), 0u) << "a question more or less than the two";

    n.go_to(head);
    ASSERT_EQ(db::field_text(n, "odnosnik"), odn);
    EXPECT_EQ(db::field_num(n, "lp"), lp);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
    EXPECT_EQ(db::field_num(n, "do_vat"), 1);
    EXPECT_EQ(db::field_num(n, "do_fk"), 1);
    EXPECT_EQ(db::field_num(n, "do_kasy"), 1);
    EXPECT_EQ(db::field_value(n, "data_zapl").date().jd, paid_on.jd);
    EXPECT_DOUBLE_EQ(ledger("ksiega", odn, "kwota").amount, 27.5);
    int cash_rows = 0;
    double cash = 0;
    db::WorkArea& k = area("kasa_obr");
    for (uint32_t r : live("kasa_obr")) {
        k.go_to(r);
        if (platform::alltrim(db::field_text(k, "nr_dowodu")) != "FZ 7/2024") continue;
        ++cash_rows;
        cash += db::field_num(k, "kwota");
    }
    EXPECT_EQ(cash_rows, 1);
    EXPECT_NEAR(cash, -33.83, 0.001);
}
INSTANTIATE_TEST_SUITE_P(CashMark, PurchaseSavedAgain, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("ItsCashMarkLostBefore")
                                            : std::string("AsSaved");
                         });

// A posted purchase (5 A at 2.50 and 3 B at 5.00: 27.50 net, 6.33 VAT, 33.83 gross) opened
// again with B raised to 4 (32.50 net; VAT 2.88 + 4.60 = 7.48; 39.98 gross) and saved.
// Posted again, each ledger holds the document once at its new amounts, the book at the
// position it had; declined, each keeps the first save's entry and amounts; either way the
// header keeps every mark (its book position, the VAT register, finance-accounting,
// settlements). Cut short once written (a loss of power before its postings), the header
// written anew already carries the marks of the entries that stand.
TEST_F(WarehousePostings, APostedPurchaseSavedAgainKeepsItsMarksAndPostsItsNewAmounts) {
    enum Way { kPosted, kDeclined, kCut };
    for (const Way way : {kPosted, kDeclined, kCut}) {
        SCOPED_TRACE(way == kPosted ? "posted again" : way == kDeclined ? "declined" : "cut");
        const bool declined = way != kPosted;
        TearDown();
        SetUp();
        db::WorkArea& n = purchase();
        ASSERT_EQ(keys().pending(), 0u);
        const uint32_t head = n.recno();
        const std::string odn = db::field_text(n, "odnosnik");
        const double lp = db::field_num(n, "lp");
        ASSERT_GT(lp, 0);
        ASSERT_EQ(db::field_num(n, "do_vat"), 1);
        ASSERT_EQ(db::field_num(n, "do_fk"), 1);
        ASSERT_TRUE(db::field_value(n, "rozrach").as_log(false));
        const int fk_records = ledger("fk_dok", odn, "kwota").records;
        ASSERT_GT(fk_records, 0);

        opened_again(n);
        rows({{"A", 5, 2.5}, {"B", 4, 5.0}});
        deducted_in_full({5, 3});
        mv::assign("_kw_podatku", Value(7.48));
        // Declined, or cut short before its postings, the save leaves the first save's entry,
        // which then owes the old amount: the ledger check's settlements rule is left out.
        if (declined) ledger_skip_.push_back("settlements");
        if (way == kDeclined) {
            for (const char* f : {"sp_ksieg", "sp_vat", "sp_fk", "sp_rozr"}) set(f, Value(2));
            keys().type("N").type("N").type("N").type("N");
        }
        if (way == kCut)
            warehouse::set_save_point_hook([](std::string_view p) { return p != "follow-up"; });
        n.go_to(head);
        try {
            ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
        }
        warehouse::set_save_point_hook({});
        EXPECT_EQ(keys().pending(), 0u);

        n.go_to(head);
        ASSERT_EQ(db::field_text(n, "odnosnik"), odn);
        EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 32.5);
        EXPECT_EQ(db::field_num(n, "lp"), lp);
        EXPECT_EQ(db::field_num(n, "do_vat"), 1);
        EXPECT_EQ(db::field_num(n, "do_fk"), 1);
        // Declined, the settlement entry still holds the old 33.83 while the header owes 39.98:
        // the header is no longer marked as passed there, so that the next save or the
        // statement's settlement run passes it. The other ledgers' marks stay.
        EXPECT_EQ(db::field_value(n, "rozrach").as_log(false), way != kDeclined);
        const Ledger book = ledger("ksiega", odn, "kwota");
        EXPECT_EQ(book.records, 1);
        EXPECT_DOUBLE_EQ(book.amount, declined ? 27.5 : 32.5);
        double book_lp = 0;
        db::WorkArea& k = area("ksiega");
        for (uint32_t r : live("ksiega")) {
            k.go_to(r);
            if (db::field_text(k, "odnosnik") == odn) book_lp = db::field_num(k, "lp");
        }
        EXPECT_EQ(book_lp, lp);
        const Ledger vat = ledger("vat", odn, "netto_bezp", "vat_bezp");
        EXPECT_EQ(vat.records, 1);
        EXPECT_NEAR(vat.amount, declined ? 27.5 : 32.5, 0.001);
        EXPECT_NEAR(vat.vat, declined ? 6.33 : 7.48, 0.001);
        const Ledger payable = ledger("rozrach", odn, "wartosc", "kw_pod_doz");
        EXPECT_EQ(payable.records, 1);
        EXPECT_NEAR(payable.amount, declined ? 33.83 : 39.98, 0.001);
        EXPECT_EQ(ledger("fk_dok", odn, "kwota").records, fk_records);
        wh_state_.reset();
    }
}

// A posted purchase (33.83 gross, 6.33 VAT: the payable of supplier 1 on "FZ 7/2024") opened
// again and saved with its supplier changed to 2, or with the supplier's invoice number changed
// to "FZ 8/2024": the document owes once, under the data the header now names. Supplier 1's
// entry (or the entry under the old number) owes nothing more, and the one entry owing holds
// the 33.83 and its 6.33 VAT; the header keeps its settlement mark.
TEST_F(WarehousePostings, APostedPurchaseSavedAgainUnderOtherDataOwesOnceUnderTheNewData) {
    struct Case {
        const char* what;
        const char* kontrahent;
        const char* nr_obcy;
    };
    for (const Case& c : {Case{"supplier changed", "     2", "FZ 7/2024"},
                          Case{"invoice number changed", "     1", "FZ 8/2024"}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        db::WorkArea& n = purchase();
        ASSERT_EQ(keys().pending(), 0u);
        const uint32_t head = n.recno();
        const std::string odn = db::field_text(n, "odnosnik");
        ASSERT_TRUE(db::field_value(n, "rozrach").as_log(false));
        ASSERT_NEAR(ledger("rozrach", odn, "do_zaplaty").amount, 33.83, 0.001);

        opened_again(n);
        mv::assign("_kontrahent", Value(c.kontrahent));
        mv::assign("_nr_obcy", Value(c.nr_obcy));
        rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
        deducted_in_full({5, 3});
        mv::assign("_kw_podatku", Value(6.33));
        n.go_to(head);
        try {
            ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);

        n.go_to(head);
        EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
        int owing = 0;
        double due = 0, vat_due = 0, value = 0;
        db::WorkArea& r = area("rozrach");
        for (uint32_t rec : live("rozrach")) {
            r.go_to(rec);
            if (db::field_text(r, "vat_odn") != odn) continue;
            const double d = db::field_num(r, "do_zaplaty");
            if (d == 0 && db::field_num(r, "wartosc") == 0) continue;
            ++owing;
            due += d;
            vat_due += db::field_num(r, "kw_pod_doz");
            value += db::field_num(r, "wartosc");
            EXPECT_EQ(db::field_text(r, "kontrahent"), c.kontrahent);
            EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_dowodu")), c.nr_obcy);
        }
        EXPECT_EQ(owing, 1);
        EXPECT_NEAR(value, 33.83, 0.001);
        EXPECT_NEAR(due, 33.83, 0.001);
        EXPECT_NEAR(vat_due, 6.33, 0.001);
        wh_state_.reset();
    }
}

// What the payables owe, each live entry of the purchase side holding an amount: "supplier
// number" -> the amount still to pay (its value, and the VAT still to pay, checked with it).
std::map<std::string, double> owed_payables(db::WorkArea& r, const std::vector<uint32_t>& recs) {
    std::map<std::string, double> out;
    for (uint32_t rec : recs) {
        r.go_to(rec);
        if (db::field_text(r, "oper_kier") != "z" || db::field_num(r, "do_zaplaty") == 0) continue;
        const std::string who = platform::alltrim(db::field_text(r, "kontrahent")) + " " +
                                platform::alltrim(db::field_text(r, "nr_dowodu"));
        out[who] += platform::e_round(db::field_num(r, "do_zaplaty"), 2);
        EXPECT_NEAR(db::field_num(r, "wartosc"), db::field_num(r, "do_zaplaty"), 0.001) << who;
        EXPECT_NEAR(db::field_num(r, "kw_pod_doz"),
                    platform::e_round(db::field_num(r, "do_zaplaty") * 6.33 / 33.83, 2), 0.011)
            << who;
    }
    return out;
}

// Purchases (each 5 A at 2.50 and 3 B at 5.00: 27.50 net, 6.33 VAT, 33.83 gross) saved and then
// saved again, one after another, under the supplier and supplier's invoice each step gives:
// after every save each document owes its 33.83 once, under the supplier and number its header
// names, and an entry two purchases of one supplier's invoice joined gives each back its own
// share. Worked by hand: two purchases on "FZ 7/2024" of supplier 1 owe 67.66 there; the first
// corrected to "FZ 8/2024" leaves 33.83 under each number; the second corrected too leaves
// 67.66 under "FZ 8/2024" and nothing under "FZ 7/2024".
TEST_F(WarehousePostings, PurchasesSavedAgainOweEachTheirAmountOnceUnderTheirHeadersData) {
    struct Step {
        int purchase;  // 0 the first, 1 the second; a purchase not yet saved is saved new
        const char* kontrahent;
        const char* nr_obcy;
        std::map<std::string, double> owed;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"supplier changed and changed back",
         {{0, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 33.83}}},
          {0, "     2", "FZ 7/2024", {{"2 FZ 7/2024", 33.83}}},
          {0, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 33.83}}}}},
        {"supplier changed twice",
         {{0, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 33.83}}},
          {0, "     2", "FZ 7/2024", {{"2 FZ 7/2024", 33.83}}},
          {0, "     3", "FZ 7/2024", {{"3 FZ 7/2024", 33.83}}}}},
        {"the first of one invoice's two purchases corrected, then the second",
         {{0, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 33.83}}},
          {1, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 67.66}}},
          {0, "     1", "FZ 8/2024", {{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}},
          {1, "     1", "FZ 8/2024", {{"1 FZ 8/2024", 67.66}}}}},
        {"the second of one invoice's two purchases corrected, then saved unchanged",
         {{0, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 33.83}}},
          {1, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 67.66}}},
          {1, "     1", "FZ 8/2024", {{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}},
          {1, "     1", "FZ 8/2024", {{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}},
          {0, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}}}},
        {"one of one invoice's two purchases moved to another supplier and back",
         {{0, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 33.83}}},
          {1, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 67.66}}},
          {0, "     2", "FZ 7/2024", {{"1 FZ 7/2024", 33.83}, {"2 FZ 7/2024", 33.83}}},
          {0, "     1", "FZ 7/2024", {{"1 FZ 7/2024", 67.66}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<uint32_t> heads;
        int n_step = 0;
        for (const Step& st : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++n_step));
            if (st.purchase >= static_cast<int>(heads.size())) {
                area("tymczas").table().zap();
                begin_purchase(st.nr_obcy);
                mv::assign("_kontrahent", Value(st.kontrahent));
                rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
                deducted_in_full();
                mv::assign("_kw_podatku", Value(6.33));
                ASSERT_TRUE(save_wh());
                heads.push_back(last_purchase().recno());
            } else {
                try {
                    ASSERT_TRUE(save_again_under(heads[st.purchase], st.kontrahent, st.nr_obcy));
                } catch (const platform::term::ScriptEnded&) {
                    FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
                }
            }
            EXPECT_EQ(keys().pending(), 0u);
            db::WorkArea& n = area("naglowek");
            n.go_to(heads[st.purchase]);
            EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
            EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")), st.owed);
            wh_state_.reset();
        }
    }
}

// A purchase saved without a payment date: the settlement window proposes the document's date
// plus the payment term, whatever month the station works in, and the payable falls due then.
// Dated 15 March with a term of 14 days it falls due on 29 March when typed on 2 April (not on
// 16 April, the 15th of the working month plus 14 days), and on 29 March when typed ahead on
// 1 February too (not on 29 February, before the document's own date).
TEST_F(WarehousePostings, APurchaseWithoutPaymentDateFallsDueItsTermAfterItsDate) {
    set("sp_term_pl", Value(1));
    set("sp_data", Value(14));
    set("p_query", Value(1));
    int number = 0;
    for (const platform::Date working :
         {platform::make_date(2024, 4, 2), platform::make_date(2024, 2, 1)}) {
        SCOPED_TRACE(platform::dtos(working));
        set("pik_data", Value(working));
        begin_purchase("FZ " + std::to_string(++number) + "/2024");
        mv::assign("_data_plat", Value(platform::Date{}));
        rows({{"A", 5, 2.5}});
        db::WorkArea& t = area("tymczas");
        t.go_to(1);
        db::put_field(t, "odl_vat", Value("P"));
        db::put_field(t, "vat_symbol", Value("S"));
        mv::assign("_kw_podatku", Value(2.88));
        // The book's message takes a key; the settlement window is accepted as proposed.
        keys().type("\r").key(platform::term::K_CTRL_W);
        ASSERT_TRUE(save_wh());
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea& n = last_purchase();
        const std::string odn = db::field_text(n, "odnosnik");
        EXPECT_EQ(each_entry_of(odn,
                                [](db::WorkArea& r) {
                                    EXPECT_EQ(db::field_value(r, "data_plat").date().jd,
                                              platform::make_date(2024, 3, 29).jd);
                                }),
                  1);
        wh_state_.reset();
        t.table().zap();
    }
}

TEST_F(WarehousePostings, AVatEntryWithoutTypedDatesTakesTheDocumentsDate) {
    db::WorkArea& n = purchase();
    const std::string odn = db::field_text(n, "odnosnik");
    const platform::Date dok = db::field_value(n, "data_dok").date();
    ASSERT_FALSE(dok.empty());
    db::WorkArea& v = area("vat");
    int found = 0;
    for (uint32_t r : live("vat")) {
        v.go_to(r);
        if (db::field_text(v, "odnosnik") != odn) continue;
        ++found;
        for (const char* f : {"data_wyst", "data_wp_sp", "data_obow"})
            EXPECT_EQ(db::field_value(v, f).date().jd, dok.jd) << f;
    }
    EXPECT_EQ(found, 1);
}

TEST_F(WarehousePostings, APostingSwitchedOffLeavesItsMarkUnsetAndTheNextOneStillRuns) {
    struct Case {
        const char* setting;
        const char* ledger;
        const char* amount;
        const char* mark;
    };
    for (const Case& c :
         {Case{"sp_ksieg", "ksiega", "kwota", "lp"}, Case{"sp_vat", "vat", "netto_bezp", "do_vat"},
          Case{"sp_rozr", "rozrach", "wartosc", "rozrach"},
          Case{"sp_fk", "fk_dok", "kwota", "do_fk"}}) {
        SCOPED_TRACE(c.setting);
        set(c.setting, Value(3));
        db::WorkArea& n = purchase();
        const std::string odn = db::field_text(n, "odnosnik");
        EXPECT_EQ(ledger(c.ledger, odn, c.amount).records, 0);
        const Value m = db::field_value(n, c.mark);
        EXPECT_TRUE(m.is_log() ? !m.log() : m.as_num(0) == 0);
        // The others ran.
        int posted = 0;
        for (const char* other : {"lp", "do_vat", "do_fk"})
            if (std::string(other) != c.mark && db::field_num(n, other) != 0) ++posted;
        EXPECT_EQ(posted, std::string(c.mark) == "rozrach" ? 3 : 2);
        set(c.setting, Value(1));
        wh_state_.reset();
        area("tymczas").table().zap();
    }
}

// An export that fails once the purchase is written: its failure is said, the save ends as
// written (the editor closes instead of writing it again), and the postings, their marks and
// the event-log line still follow.
TEST_F(WarehousePostings, AFollowUpThatFailsLeavesThePurchaseWrittenOncePostedAndLogged) {
    platform::fs::set_event_log_folder(dir);
    // The accounting export after each save, into a folder that is not there: its variant is
    // chosen, then its failure said.
    set("var_ifgen", Value(1));
    set("var_fcat", Value((std::filesystem::path(dir) / "brak").string() + "/"));
    keys().type("\r\r");
    db::WorkArea& n = purchase();
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(card_quantity("A"), 15);
    EXPECT_GT(db::field_num(n, "lp"), 0);
    EXPECT_EQ(db::field_num(n, "do_vat"), 1);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
    EXPECT_EQ(ledger("ksiega", odn, "kwota").records, 1);
    EXPECT_EQ(ledger("rozrach", odn, "wartosc").records, 1);
    int logged = 0;
    for (const std::string& line : platform::fs::file2array(platform::fs::event_log_path()))
        logged += line.find(" 6003 Pz  Nr ") != std::string::npos;
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(keys().pending(), 0u);  // the export ran to its failure
}

TEST_F(WarehousePostings, AnInternalIssueGoesToNoLedger) {
    begin_wh("1");
    rows({{"A", 3, 2.0}});
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    for (auto [alias, amount] : {std::pair{"ksiega", "kwota"}, std::pair{"vat", "netto_bezp"},
                                 std::pair{"rozrach", "wartosc"}})
        EXPECT_EQ(ledger(alias, odn, amount).records, 0) << alias;
}

// An internal issue posted to finance-accounting by its save: 1 of A at 2.00 is 2.00 at its
// purchase price under every valuation setting; valued by sale price it is its line's sale
// price, the card's 5.00 the line is written with, and under the average price 2.00.
TEST_F(WarehousePostings, AnInternalIssueReachesFinanceAtItsValuation) {
    mark_kind("Ww ", {{"fk", "1"}});
    set("sp_cena_sp", Value(1));
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r : live("stan_mag")) {
        s.go_to(r);
        if (platform::alltrim(db::field_text(s, "material")) != "A" ||
            db::field_num(s, "magazyn") != 1 || db::field_text(s, "filt") != "11")
            continue;
        db::AreaGuard g(s.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "cena1", Value(5.0));
        s.table().flush_record();
        db::_db_unlock(0);
    }
    for (const auto& [sp_cfk, sp] : {std::pair<int, double>{2, 5.00}, {4, 2.00}}) {
        SCOPED_TRACE(sp_cfk);
        set("sp_cfk", Value(sp_cfk));
        wh_state_.reset();
        {
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            t.table().zap();
        }
        begin_wh("1");
        rows({{"A", 1, 2.0}});
        ASSERT_TRUE(save_wh());
        const std::string odn = mv::text("_odnosnik");
        std::map<std::string, double> posted;
        db::WorkArea& f = area("fk_dok");
        for (uint32_t r : live("fk_dok")) {
            f.go_to(r);
            if (db::field_text(f, "odnosnik") == odn)
                posted[platform::alltrim(db::field_text(f, "opis"))] += db::field_num(f, "kwota");
        }
        EXPECT_EQ(posted,
                  (std::map<std::string, double>{{"_global_wart", 2.00}, {"_global_sp", sp}}));
    }
}

// A return to the supplier takes its VAT back: its item and its header carry the VAT with the
// sign of the return, as its value does, and the supplier's payable is the gross taken back.
TEST_F(WarehousePostings, AReturnToTheSupplierTakesItsVatBack) {
    purchase();
    wh_state_.reset();
    area("tymczas").table().zap();
    return_kind("rozrach", "1");
    begin_wh("5");
    mv::assign("_dok_obcy", Value("Fo "));
    mv::assign("_nr_obcy", Value("FZK 1/2024"));
    mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
    mv::assign("_forma_plat", Value("przelew"));
    rows({{"A", 2, 2.5}});  // 5.00 net, 1.15 VAT at 23 %
    db::WorkArea& t = area("tymczas");
    t.go_to(1);
    db::put_field(t, "odl_vat", Value("P"));
    db::put_field(t, "vat_symbol", Value("S"));
    mv::assign("_kw_podatku", Value(1.15));  // as the editor totals the items
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011" + odn)));
    EXPECT_EQ(db::field_text(n, "dokument"), "Zd ");
    EXPECT_NEAR(db::field_num(n, "wartosc"), -5.0, 0.001);
    EXPECT_NEAR(db::field_num(n, "kw_podatku"), -1.15, 0.001);
    const Ledger item = ledger("pozycje", odn, "kw_podatku", nullptr, "vat_symbol");
    EXPECT_EQ(item.records, 1);
    EXPECT_NEAR(item.amount, -1.15, 0.001);
    // The item's old value is twice its old price; its VAT symbol is the row's.
    EXPECT_NEAR(ledger("pozycje", odn, "old_cw", nullptr, "odnosnik").amount, 5.0, 0.001);
    EXPECT_EQ(item.number, "S");
    const Ledger payable = ledger("rozrach", odn, "wartosc", "kw_pod_doz");
    EXPECT_EQ(payable.records, 1);
    EXPECT_NEAR(payable.amount, -6.15, 0.001);
    EXPECT_NEAR(payable.vat, -1.15, 0.001);
    EXPECT_EQ(payable.number, "FZK 1/2024");
    expect_consistent();
}

// A return to the supplier of 2 A (5.00 net, 1.15 VAT: 6.15 taken back) received on the
// purchase of the supplier's invoice "FZ 7/2024" (33.83), under the supplier's correction
// "FZK 1/2024": its own entry owes -6.15 and names the document its header gives as corrected
// (the kind "Fo " and no number when the header names none), the settlement window opened or
// not; the purchase's entry still owes its 33.83. Saved again naming "FZ 8/2024" as corrected,
// the return's entry owes -6.15 once and names that one; deleted with its settlement ("Usuna`c`
// wszystkie"), its entry goes and the purchase's still owes its 33.83.
TEST_F(WarehousePostings, AReturnsEntryNamesTheDocumentItsHeaderCorrectsAndLeavesThePurchases) {
    struct Case {
        bool window;  // no payment date: the settlement window opens
        const char *kzp_dokum, *kzp_numer;
        const char *dok_zewn, *nr_zewn;  // the return's entry names
    };
    for (const Case& c :
         {Case{false, "Fo ", "FZ 7/2024", "Fo ", "FZ 7/2024"},
          Case{true, "Fo ", "FZ 7/2024", "Fo ", "FZ 7/2024"}, Case{false, "   ", "", "Fo ", ""}}) {
        SCOPED_TRACE(std::string(c.window ? "window " : "") + c.kzp_numer);
        TearDown();
        SetUp();
        return_kind("rozrach", "1");
        const std::string bought = db::field_text(purchase(), "odnosnik");
        wh_state_.reset();
        // The return typed, or its stored header opened again (at rec) naming kzp_numer.
        auto save_return = [&](uint32_t rec, const std::string& kzp_numer) {
            return this->save_return(rec, "FZK 1/2024", c.kzp_dokum, kzp_numer, c.window);
        };
        // The return's entries: its own -6.15 once, naming what is given.
        auto expect_return = [&](const std::string& odn, const std::string& nr_zewn) {
            EXPECT_EQ(each_entry_of(odn,
                                    [&](db::WorkArea& r) {
                                        EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_dowodu")),
                                                  "FZK 1/2024");
                                        EXPECT_NEAR(db::field_num(r, "wartosc"), -6.15, 0.001);
                                        EXPECT_NEAR(db::field_num(r, "do_zaplaty"), -6.15, 0.001);
                                        EXPECT_EQ(db::field_text(r, "dok_zewn"), c.dok_zewn);
                                        EXPECT_EQ(platform::rtrim(db::field_text(r, "nr_zewn")),
                                                  nr_zewn);
                                    }),
                      1);
            EXPECT_NEAR(ledger("rozrach", bought, "do_zaplaty").amount, 33.83, 0.001);
        };
        const std::string odn = save_return(0, c.kzp_numer);
        ASSERT_FALSE(odn.empty());
        expect_return(odn, c.nr_zewn);
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011" + odn)));
        const uint32_t rec = n.recno();
        if (*c.kzp_numer) {
            ASSERT_EQ(save_return(rec, "FZ 8/2024"), odn);
            expect_return(odn, "FZ 8/2024");
        }
        ASSERT_TRUE(delete_with_settlement(odn));
        EXPECT_EQ(ledger("rozrach", odn, "wartosc").records, 0);
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
        expect_consistent();
    }
}

// A return to the supplier kept under the purchase's own supplier's invoice "FZ 7/2024" (the
// supplier sent no correction), naming it as corrected: it joins the purchase's entry, which
// then owes 33.83 - 6.15 = 27.68 and still names the purchase and nothing external; saved again
// naming "FZ 8/2024" as corrected, the shared entry keeps what it names and owes 27.68 once;
// the return deleted with its settlement ("Usuna`c` wszystkie") takes off only its own -6.15:
// the purchase's entry owes its 33.83 again.
TEST_F(WarehousePostings, AReturnJoinedToThePurchasesEntryLeavesItThePurchasesWhenDeleted) {
    return_kind("rozrach", "1");
    const std::string bought = db::field_text(purchase(), "odnosnik");
    wh_state_.reset();
    auto save_return = [&](uint32_t rec, const char* kzp_numer) {
        return this->save_return(rec, "FZ 7/2024", "Fo ", kzp_numer, false);
    };
    auto expect_joined = [&] {
        db::WorkArea& r = area("rozrach");
        int found = 0;
        for (uint32_t rec : live("rozrach")) {
            r.go_to(rec);
            if (db::field_text(r, "oper_kier") != "z") continue;
            ++found;
            EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_dowodu")), "FZ 7/2024");
            EXPECT_EQ(db::field_text(r, "vat_odn"), bought);
            EXPECT_NEAR(db::field_num(r, "do_zaplaty"), 27.68, 0.001);
            EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_zewn")), "");
        }
        EXPECT_EQ(found, 1);
    };
    const std::string odn = save_return(0, "FZ 7/2024");
    ASSERT_FALSE(odn.empty());
    expect_joined();
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011" + odn)));
    ASSERT_EQ(save_return(n.recno(), "FZ 8/2024"), odn);
    expect_joined();
    ASSERT_TRUE(delete_with_settlement(odn));
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
    EXPECT_EQ(ledger("rozrach", bought, "do_zaplaty").records, 1);
    expect_consistent();
}

// A purchase that gets a mirror document is settled at its net value when the settings say so
// (or the operator answers so when asked), its VAT then left out of the payable; at the gross
// otherwise.
TEST_F(WarehousePostings, AMirroredPurchaseIsSettledAtItsNetWhenTheSettingSaysSo) {
    // Settled at its net by a setting the ledger check does not read: its settlements rule,
    // which owes a document its gross, is left out.
    ledger_skip_.push_back("settlements");
    mark_kind("Fo ", {{"rodz_ewid", "WN"}});
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fw ")},
                     {"nazwa_dok", Value("Faktura wewnetrzna")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("WT")},
                     {"nr_ewid", Value("1")}});
    ASSERT_TRUE(documents::przep_dok());
    set("sp_lustrz", Value(2));
    // The mirror document written by the sales editor, under its reference.
    platform::Seam<bool(platform::expr::Args&)>::StandIn mirror(
        sales::faktura, [](platform::expr::Args& a) {
            a[10].arr()[2] = Value("  0777");
            return true;
        });
    struct Case {
        double sp_lst_net;
        const char* answer;  // to "Do rozrachunków przesłać kwotę NETTO?"
        double amount, vat;
    };
    int number = 0;
    for (const Case& c : {Case{1, "", 27.5, 0}, Case{2, "T", 27.5, 0}, Case{2, "N", 33.83, 6.33},
                          Case{3, "", 33.83, 6.33}}) {
        SCOPED_TRACE(std::to_string(c.sp_lst_net) + c.answer);
        set("sp_lst_net", Value(c.sp_lst_net));
        // The book's message takes a key, then the question its answer.
        keys().type(std::string("\r") + c.answer);
        // Each case settles a supplier's document of its own.
        db::WorkArea& n = purchase(true, "FZ " + std::to_string(++number) + "/2024");
        const std::string odn = db::field_text(n, "odnosnik");
        EXPECT_EQ(mv::text("cOdnLustrz"), "  0777");
        const Ledger payable = ledger("rozrach", odn, "wartosc", "kw_pod_doz");
        EXPECT_EQ(payable.records, 1);
        EXPECT_NEAR(payable.amount, c.amount, 0.001);
        EXPECT_NEAR(payable.vat, c.vat, 0.001);
        EXPECT_EQ(keys().pending(), 0u);
        wh_state_.reset();
        area("tymczas").table().zap();
    }
}

// The purchase with its postings killed before each write it makes to any file, and before each
// file it makes, renames or removes (the journal, the masters and their indexes, the ledgers,
// the undo notes). Right after the next start's recoveries, before any editor opens: the
// purchase is whole or absent with its stock and lots, no journal is left, every ledger holds
// only the purchase's entries and each at most once, a mark of the header stands only with its
// entry and the turnover of the accounts only with the finance entry, every tag agrees with its
// table, and a purchase posted in part is named to be saved again. CI kills at every fifth
// point; ZEL_KILL_SWEEP=all kills at every one.
TEST_F(WarehousePostings, KilledBeforeEveryWriteTheStateAfterTheStartHolds) {
    const std::pair<const char*, const char*> ledgers[] = {
        {"ksiega", "kwota"}, {"vat", "netto_bezp"}, {"rozrach", "wartosc"}, {"fk_dok", "kwota"}};
    const auto turnover = [] { return zel_test::tables_state({"fk_obr"}); };
    // The turnover before the purchase and after it, from a save that ran to its end.
    const zel_test::TablesState before = turnover();
    const std::string kept = kept_folder();
    restart();
    open_ledgers();
    posting_settings();
    ASSERT_TRUE(save_purchase());
    const zel_test::TablesState after = turnover();
    wh_state_.reset();

    int runs = 0, saved_runs = 0, in_part = 0;
    zel_test::FileKillLoop loop = kill_loop_from(kept);
    loop.work = [&] { return save_purchase(); };
    loop.check = [&](const zel_test::KillRun&) {
        ++runs;
        start_after_kill();
        EXPECT_FALSE(journal_left());
        expect_consistent();
        for (const auto& [t, amount] : ledgers) journal_testing::expect_tags_agree(area(t), t);
        const std::vector<uint32_t> headers = live("naglowek");
        ASSERT_LE(headers.size(), 1u);
        const bool saved = headers.size() == 1;
        saved_runs += saved;
        EXPECT_EQ(live("pozycje").size(), saved ? 2u : 0u);
        EXPECT_EQ(card_quantity("A"), saved ? 15 : 10);
        EXPECT_EQ(card_quantity("B"), saved ? 8 : 5);
        EXPECT_EQ(lot_quantities("A"),
                  saved ? (std::vector<double>{4, 6, 5}) : (std::vector<double>{4, 6}));
        EXPECT_EQ(kind_counter("Pz "), saved ? 1 : 0);
        std::string odn;
        if (saved) {
            area("naglowek").go_to(headers.front());
            odn = db::field_text(area("naglowek"), "odnosnik");
        }
        // Every entry of a ledger is the purchase's.
        size_t entries = 0;
        for (const auto& [t, amount] : ledgers) {
            entries += live(t).size();
            EXPECT_EQ(static_cast<size_t>(ledger(t, odn, amount).records),
                      saved ? live(t).size() : 0u)
                << t;
        }
        const std::vector<std::string> left = platform::suite::left_unposted();
        if (!saved) {
            EXPECT_EQ(entries, 0u);
            EXPECT_EQ(turnover(), before);
            return;
        }
        db::WorkArea& n = area("naglowek");
        n.go_to(headers.front());
        const bool lp = db::field_num(n, "lp") != 0, vat = db::field_num(n, "do_vat") != 0,
                   fk = db::field_num(n, "do_fk") != 0,
                   roz = db::field_value(n, "rozrach").as_log(false);
        EXPECT_LE(ledger("ksiega", odn, "kwota").records, 1);
        EXPECT_LE(ledger("vat", odn, "netto_bezp").records, 1);
        EXPECT_LE(ledger("rozrach", odn, "wartosc").records, 1);
        if (lp) {
            EXPECT_EQ(ledger("ksiega", odn, "kwota").records, 1);
        }
        if (vat) {
            EXPECT_EQ(ledger("vat", odn, "netto_bezp").records, 1);
        }
        if (roz) {
            EXPECT_EQ(ledger("rozrach", odn, "wartosc").records, 1);
        }
        if (fk) {
            EXPECT_GE(ledger("fk_dok", odn, "kwota").records, 1);
        }
        const bool fk_entry = ledger("fk_dok", odn, "kwota").records > 0;
        EXPECT_EQ(turnover(), fk_entry ? after : before);
        // A note that tells the postings over has every ledger's entry behind it.
        if (!left.empty() && left.front().ends_with("|zaksiegowano")) {
            EXPECT_EQ(ledger("ksiega", odn, "kwota").records, 1);
            EXPECT_EQ(ledger("vat", odn, "netto_bezp").records, 1);
            EXPECT_EQ(ledger("rozrach", odn, "wartosc").records, 1);
            EXPECT_TRUE(fk_entry);
        }
        if (!(lp && vat && fk && roz)) {
            ++in_part;
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left.front().substr(0, left.front().find('|')), odn);
        }
    };
    const int killed = zel_test::kill_at_every_file_point(loop);
    zel_test::remove_tree(kept);
    EXPECT_GT(saved_runs, 0);
    EXPECT_GT(in_part, 0);
    std::fprintf(stderr, "purchase killed at %d points (writes every %d), %d saved, %d in part\n",
                 killed, zel_test::file_kill_step(loop.step), saved_runs, in_part);
}

// Two purchases received on one supplier's invoice "FZ 7/2024" (33.83 each, joined in one entry
// of 67.66), one of them deleted with its settlement ("Usuna`c` wszystkie"): the entry keeps the
// other's 33.83 and names it, and that purchase saved again to "FZ 8/2024" moves its own 33.83
// there, leaving nothing under "FZ 7/2024".
TEST_F(WarehousePostings, APurchaseDeletedFromAJoinedEntryLeavesTheOthersShare) {
    for (const int gone : {0, 1}) {
        SCOPED_TRACE(gone == 0 ? "the first deleted" : "the second deleted");
        TearDown();
        SetUp();
        std::vector<uint32_t> heads;
        std::vector<std::string> refs;
        two_purchases(heads, refs);
        ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
        ASSERT_TRUE(delete_with_settlement(refs[gone]));
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
        const int kept = 1 - gone;
        ASSERT_EQ(ledger("rozrach", refs[kept], "do_zaplaty").records, 1);
        EXPECT_EQ(ledger("rozrach", refs[gone], "do_zaplaty").records, 0);
        area("tymczas").table().zap();
        ASSERT_TRUE(save_again_under(heads[kept], "     1", "FZ 8/2024"));
        wh_state_.reset();
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 8/2024", 33.83}}));
    }
}

// Two purchases received on one supplier's invoice "FZ 7/2024" (33.83 each, one entry of 67.66
// under the first's reference), the first corrected to "FZ 8/2024" and then deleted with its
// settlement ("Usuna`c` wszystkie"): its own entry under "FZ 8/2024" goes, the entry of
// "FZ 7/2024" keeps the second's 33.83 and names the second, whose share it holds alone.
TEST_F(WarehousePostings, APurchaseMovedOffAJoinedEntryAndDeletedLeavesTheOthersEntry) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    two_purchases(heads, refs);
    area("tymczas").table().zap();
    ASSERT_TRUE(save_again_under(heads[0], "     1", "FZ 8/2024"));
    wh_state_.reset();
    ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}));
    EXPECT_EQ(ledger("rozrach", refs[1], "do_zaplaty").records, 1);
    ASSERT_TRUE(delete_with_settlement(refs[0]));
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
    EXPECT_EQ(ledger("rozrach", refs[1], "do_zaplaty").records, 1);
    EXPECT_EQ(ledger("rozrach", refs[0], "do_zaplaty").records, 0);
}

// Each live payables entry's amount still to pay against its value less its live payments:
// "supplier number" -> what the payments leave unexplained (none when the entry agrees).
std::map<std::string, double> unexplained(db::WorkArea& r, db::WorkArea& p) {
    std::map<std::string, double> out;
    for (uint32_t rec = 1; rec <= r.table().record_count(); ++rec) {
        r.go_to(rec);
        if (r.table().deleted() || db::field_text(r, "oper_kier") != "z") continue;
        double paid = 0;
        for (uint32_t q = 1; q <= p.table().record_count(); ++q) {
            p.go_to(q);
            if (!p.table().deleted() &&
                db::field_text(p, "rozr_odn") == db::field_text(r, "rozr_odn"))
                paid += db::field_num(p, "kwota");
        }
        const double gap = platform::e_round(
            db::field_num(r, "wartosc") - paid - db::field_num(r, "do_zaplaty"), 2);
        if (gap != 0)
            out[platform::alltrim(db::field_text(r, "kontrahent")) + " " +
                platform::alltrim(db::field_text(r, "nr_dowodu"))] = gap;
    }
    return out;
}

// Two purchases received on one supplier's invoice "FZ 7/2024", the first paid its 33.83 at its
// save, the second joined there (67.66, 33.83 still to pay): the first deleted with its
// settlement and payments ("Usuna`c` wszystkie"), or moved to "FZ 8/2024" and then deleted so,
// leaves the entry of "FZ 7/2024" with the second's 33.83, its amount still to pay what its
// value less the payments standing on it leaves, and none of those payments naming the deleted
// purchase.
TEST_F(WarehousePostings, APaymentOnAJoinedEntryStaysWithTheEntryTheOtherPurchaseKeeps) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved, then deleted" : "deleted");
        TearDown();
        SetUp();
        std::vector<uint32_t> heads;
        std::vector<std::string> refs;
        // The first paid at its save: "Czy dokonac` pl`atnos`ci dokumentu ?" yes, as proposed.
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(2));
        keys().key('T').key(platform::term::K_CTRL_W);
        two_purchases(heads, refs, [&](int) {
            EXPECT_EQ(keys().pending(), 0u);
            set("sp_zaplac", Value(0));
        });
        ASSERT_EQ(live("platnosc").size(), 1u);
        ASSERT_EQ(unexplained(area("rozrach"), area("platnosc")),
                  (std::map<std::string, double>{}));
        if (moved) {
            area("tymczas").table().zap();
            ASSERT_TRUE(save_again_under(heads[0], "     1", "FZ 8/2024"));
            wh_state_.reset();
        }
        ASSERT_TRUE(delete_with_settlement(refs[0]));
        EXPECT_EQ(unexplained(area("rozrach"), area("platnosc")),
                  (std::map<std::string, double>{}));
        EXPECT_EQ(ledger("rozrach", refs[1], "wartosc").amount, 33.83);
        EXPECT_EQ(ledger("platnosc", refs[0], "kwota").records, 0);
    }
}

// A purchase posted by an older version (its entry of 33.83 on "FZ 7/2024", no share of it
// kept) and a second purchase of that invoice posted now (joined there: 67.66, its share of
// 33.83 kept): the second deleted with its settlement takes off its 33.83 and leaves the first's;
// the first corrected to "FZ 8/2024" moves only its own 33.83, the second's staying.
TEST_F(WarehousePostings, AnEntryOfAnOlderVersionJoinedNowGivesEachPurchaseItsOwn) {
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "the second deleted" : "the first corrected");
        TearDown();
        SetUp();
        std::vector<uint32_t> heads;
        std::vector<std::string> refs;
        // The first posted as an older version posts: no share of it kept.
        ASSERT_NO_FATAL_FAILURE(two_purchases_the_first_posted_as_older_versions_post(heads, refs));
        ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
        if (deleted) {
            ASSERT_TRUE(delete_with_settlement(refs[1]));
            EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                      (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
        } else {
            area("tymczas").table().zap();
            ASSERT_TRUE(save_again_under(heads[0], "     1", "FZ 8/2024"));
            wh_state_.reset();
            EXPECT_EQ(
                owed_payables(area("rozrach"), live("rozrach")),
                (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}));
            // The first deleted then: the entry it left is the second's.
            ASSERT_TRUE(delete_with_settlement(refs[0]));
            EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                      (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
        }
    }
}

// A posted purchase (33.83 of supplier 1 on "FZ 7/2024") saved again to supplier 2, killed
// before each write it makes to any file; after the next start it is saved again, to supplier 3
// (changed again) or to supplier 1 (changed back). Whatever point the kill came at, that save
// leaves the purchase owing its 33.83 once, under the supplier it names, and no other supplier
// owing anything, its header with its settlement mark. Both follow each kill: the folder the
// kill left is put back before the second's start.
TEST_F(WarehousePostings, AnInterruptedSupplierChangeSavedAgainOwesOnceUnderTheLastSupplier) {
    ASSERT_TRUE(save_purchase());
    const uint32_t rec = last_purchase().recno();
    wh_state_.reset();
    const std::string kept = kept_folder();
    std::map<std::string, int> runs;
    zel_test::FileKillLoop loop = kill_loop_from(kept);
    loop.work = [&] { return save_again_under(rec, "     2", "FZ 7/2024"); };
    loop.check = [&](const zel_test::KillRun&) {
        db::areas().close_all();
        const zel_test::kill_loop_detail::FolderImage left(dir);
        ASSERT_TRUE(left.ok());
        for (const char* last : {"     3", "     1"}) {
            SCOPED_TRACE(std::string("saved again to supplier") + last);
            db::areas().close_all();
            left.put_back(dir);
            ++runs[last];
            start_after_kill();
            posting_settings();
            (void)platform::suite::left_unposted();
            ASSERT_EQ(live("naglowek").size(), 1u);
            ASSERT_TRUE(save_again_under(rec, last, "FZ 7/2024"));
            EXPECT_EQ(keys().pending(), 0u);
            wh_state_.reset();
            const std::string who = platform::alltrim(last) + " FZ 7/2024";
            EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                      (std::map<std::string, double>{{who, 33.83}}));
            db::WorkArea& n = area("naglowek");
            n.go_to(rec);
            EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
        }
    };
    const int killed = zel_test::kill_at_every_file_point(loop);
    for (const char* last : {"     3", "     1"}) EXPECT_GT(runs[last], 10) << last;
    std::fprintf(stderr, "supplier change killed at %d points\n", killed);
    zel_test::remove_tree(kept);
}

// A purchase with every posting asked (the book, VAT, finance-accounting and settlement settings
// at 2) and every question answered "Nie", a loss at each of its changes: the next start names it
// as not posted whole where the loss came before the questions (its postings still to be made)
// and never once the answers stood on the disk.
TEST_F(WarehousePostings, APurchaseAnsweredNoToEveryPostingIsNamedUnpostedOnlyBeforeItsQuestions) {
    const auto asking = [this] {
        for (const char* f : {"sp_ksieg", "sp_vat", "sp_fk", "sp_rozr"}) set(f, Value(2));
    };
    const auto save_asked = [this, asking] {
        asking();
        zel_test::answer_no(dir, 4);
        return save_purchase() && keys().pending() == 0;
    };
    const auto next_start = [this] {
        zel_test::recover_before_tables();
        restart();
        if (HasFatalFailure()) return;
        open_ledgers();
        posting_settings();
        zel_test::recover_with_tables();
    };
    db::areas().close_all();
    zel_test::QuestionsSeen seen;
    zel_test::PowerLossLoop l;
    l.folder = dir;
    l.device_files = {zel_test::kQuestionsProgress};
    l.open = [this] {
        start_of_run();
        open_run_tables();
        open_ledgers();
        posting_settings();
    };
    l.work = [this, save_asked] {
        zel_test::note_answers_when_posted(dir);
        return save_asked();
    };
    l.recover = next_start;
    l.state = [] {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "dokument"},
                                      {"czas", "data_obow", "data_kontr", "data_zakld"});
    };
    l.told_state = [] {
        return zel_test::tables_state(
            {"naglowek", "pozycje", "stan_mag", "dokument", "ksiega", "vat", "rozrach", "fk_dok"},
            {"czas", "data_obow", "data_kontr", "data_zakld"});
    };
    l.more = [this, &seen] {
        std::vector<std::string> out;
        if (journal_left()) out.push_back("a journal is left after the start");
        for (const char* t : {"ksiega", "vat", "rozrach", "fk_dok"})
            if (!live(t).empty()) out.push_back(std::string("an entry in ") + t);
        zel_test::check_unposted_message(dir, !live("naglowek").empty(), seen, out);
        return out;
    };
    l.again = [next_start, save_asked] {
        next_start();
        return save_asked();
    };
    l.stride = 5;
    l.step = 10;
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(l);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
    EXPECT_GT(seen.before, 0) << "no loss came before the questions";
    EXPECT_GT(seen.after, 0) << "no loss came after the answers reached the disk";
    zel_test::print_questions_seen(seen);
}

}  // namespace

namespace {

// A move posted to finance-accounting, saved at another station that dies after its documents
// stand and before its postings: its receipt is written a second after its issue, as a move of
// many lines is. The next start names the move as saved and not posted in whole, never as a
// document that was not saved (to be entered again, moving the stock twice).
TEST_F(WarehousePostings, AMoveKilledBeforeItsPostingsIsNamedAsSavedAtTheNextStart) {
    mark_kind("Ww ", {{"fk", "1"}});
    const auto kill = [](std::string_view p) {
        if (p == "receiving") {
            const std::string issued = platform::time_hhmmss();
            while (platform::time_hhmmss() == issued) {
            }
        }
        if (p == "follow-up") raise(SIGKILL);
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(
        save_killed_at_another_station("8", {{"A", 3, 2.0, 1, 2}}, kill, [this] {
            open_ledgers();
            posting_settings();
        }));
    zel_test::recover_before_tables();
    restart();
    open_ledgers();
    zel_test::recover_with_tables();
    ASSERT_EQ(live("naglowek").size(), 2u);
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    platform::suite::tell_left_unposted();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("nie został zaksięgowany w całości"), std::string::npos) << said;
    EXPECT_EQ(said.find("nie został zapisany."), std::string::npos) << said;
}

// The ledger check's settlements rule on purchases the save made: two purchases of the
// supplier's invoice "FZ 7/2024", 33.83 each, share its one entry, which owes their 67.66; the
// second saved again unchanged still owes its 33.83 in it, the entry 67.66. The check finds the
// entry whole after the two saves, and after the third says what the entry then holds against
// the 67.66 the two owe, whichever the save left.
TEST_F(WarehousePostings, TheLedgerCheckSeesWhatTheEntryOfTwoPurchasesOfOneInvoiceHolds) {
    ledger_by_the_test();
    zel_test::LedgerWatch watch;
    watch.start(dir);
    purchase();
    wh_state_.reset();
    area("tymczas").table().zap();
    db::WorkArea& n = purchase();
    const uint32_t second = n.recno();
    const auto settlements = [&watch] {
        std::vector<std::string> out;
        for (const std::string& v : watch.violations())
            if (v.rfind("settlements:", 0) == 0 || v.rfind("ledger check", 0) == 0)
                out.push_back(v);
        return out;
    };
    const auto entry = [this] {
        double held = 0;
        db::WorkArea& r = area("rozrach");
        for (uint32_t rec : live("rozrach")) {
            r.go_to(rec);
            if (platform::alltrim(db::field_text(r, "nr_dowodu")) == "FZ 7/2024")
                held += db::field_num(r, "wartosc");
        }
        return held;
    };
    ASSERT_NEAR(entry(), 67.66, 0.001);
    EXPECT_EQ(settlements(), std::vector<std::string>{});

    opened_again(n);
    rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
    deducted_in_full({5, 3});
    mv::assign("_kw_podatku", Value(6.33));
    n.go_to(second);
    ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
    const double held = entry();
    const std::vector<std::string> v = settlements();
    if (std::abs(held - 67.66) < 0.005) {
        EXPECT_EQ(v, std::vector<std::string>{});
    } else {
        const std::string want = "settlements: 0001 1 settlement z Fo FZ 7/2024 of 1: holds " +
                                 platform::alltrim(platform::str(held, 15, 2)) +
                                 " where its documents (";
        ASSERT_EQ(v.size(), 1u) << ::testing::PrintToString(v);
        EXPECT_EQ(v[0].rfind(want, 0), 0u) << v[0];
        EXPECT_NE(v[0].find(") owe 67.66"), std::string::npos) << v[0];
    }
    wh_state_.reset();
}

}  // namespace

namespace {

// The live payables entries: "supplier number" -> {value, amount still to pay, VAT still to pay,
// the reference of the document it names}.
struct Payable {
    double wartosc = 0, do_zaplaty = 0, kw_pod_doz = 0;
    std::string vat_odn;
    bool operator==(const Payable&) const = default;
    friend void PrintTo(const Payable& p, std::ostream* os) {
        *os << platform::alltrim(platform::str(p.wartosc, 15, 2)) << " "
            << platform::alltrim(platform::str(p.do_zaplaty, 15, 2)) << " "
            << platform::alltrim(platform::str(p.kw_pod_doz, 15, 2)) << " naming \"" << p.vat_odn
            << "\"";
    }
};
std::map<std::string, Payable> payables(db::WorkArea& r) {
    std::map<std::string, Payable> out;
    for (uint32_t rec = 1; rec <= r.table().record_count(); ++rec) {
        r.go_to(rec);
        if (r.table().deleted() || db::field_text(r, "oper_kier") != "z") continue;
        out[platform::alltrim(db::field_text(r, "kontrahent")) + " " +
            platform::alltrim(db::field_text(r, "nr_dowodu"))] = {
            platform::e_round(db::field_num(r, "wartosc"), 2),
            platform::e_round(db::field_num(r, "do_zaplaty"), 2),
            platform::e_round(db::field_num(r, "kw_pod_doz"), 2),
            platform::alltrim(db::field_text(r, "vat_odn"))};
    }
    return out;
}

// A purchase of 33.83 paid in full at its save, then a return to the supplier of 2 A (6.15)
// kept under the purchase's own invoice "FZ 7/2024": the shared entry holds 27.68 and owes
// -6.15, the return's own. The purchase saved again owes nothing of it and is offered no
// payment, nor does the statement's run to cash and bank pay it any; the return saved again is
// offered its own -6.15, and paid, the entry owes nothing.
TEST_F(WarehousePostings, APaidPurchaseSharingItsEntryWithAReturnIsOfferedNoPayment) {
    return_kind("rozrach", "1");
    set("sp_zaplac", Value(1));
    // "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the window as proposed.
    keys().key('T').key(platform::term::K_CTRL_W);
    const uint32_t head = purchase().recno();
    const std::string bought = db::field_text(last_purchase(), "odnosnik");
    wh_state_.reset();
    EXPECT_EQ(keys().pending(), 0u);
    set("sp_zaplac", Value(0));
    const std::string back = save_return(0, "FZ 7/2024", "Fo ", "FZ 7/2024", false);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(payables(area("rozrach")),
              (std::map<std::string, Payable>{
                  {"1 FZ 7/2024", {27.68, -6.15, -1.15, platform::alltrim(bought)}}}));
    set("sp_zaplac", Value(1));
    // The book's message; were the payment offered, "Nie".
    keys().key(platform::term::K_ENTER).key('N');
    area("tymczas").table().zap();
    ASSERT_TRUE(save_again_under(head, "     1", "FZ 7/2024"));
    EXPECT_EQ(keys().pending(), 1u);
    keys() = platform::term::VirtualBackend();
    wh_state_.reset();
    EXPECT_EQ(ledger("platnosc", bought, "kwota").amount, 33.83);
    // Nor does the statement's run to cash and bank pay the purchase anything.
    {
        ASSERT_NO_FATAL_FAILURE(cash_run(bought));
        keys() = platform::term::VirtualBackend();
    }
    EXPECT_EQ(ledger("platnosc", bought, "kwota").amount, 33.83);
    EXPECT_EQ(ledger("platnosc", bought, "kwota").records, 1);
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011" + back)));
    // The book's message, then the payment: "Tak", the window as proposed.
    answer_book_then_payment("-6.15");
    ASSERT_EQ(save_return(n.recno(), "FZ 7/2024", "Fo ", "FZ 7/2024", false), back);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(ledger("platnosc", back, "kwota").amount, -6.15);
    EXPECT_TRUE(owed_payables(area("rozrach"), live("rozrach")).empty());
}

// A purchase of 33.83 paid in full at its save, then 5.00 more paid on its entry by another
// program of the suite, whose payment names no document: the entry, the purchase's alone, owes
// -5.00. The purchase saved again is offered that refund as its own, and paid back, the entry
// owes nothing.
TEST_F(WarehousePostings, APurchaseAloneOverpaidByAPaymentNamingNoDocumentIsOfferedTheRefund) {
    set("sp_zaplac", Value(1));
    // "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the window as proposed.
    keys().key('T').key(platform::term::K_CTRL_W);
    const uint32_t head = purchase().recno();
    const std::string bought = db::field_text(last_purchase(), "odnosnik");
    wh_state_.reset();
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(ledger("platnosc", bought, "kwota").amount, 33.83);
    {
        // The other program's payment on the entry: recorded against it, naming no document.
        db::WorkArea& r = area("rozrach");
        uint32_t entry = 0;
        for (uint32_t rec : live("rozrach")) {
            r.go_to(rec);
            if (db::field_text(r, "vat_odn") == bought) entry = rec;
        }
        ASSERT_NE(entry, 0u);
        r.go_to(entry);
        ASSERT_FALSE(db::field_text(r, "kontrahent").empty());
        ASSERT_TRUE(zel_test::pay_entry_naming_no_document(r, area("platnosc"), 5.00));
    }
    EXPECT_EQ(payables(area("rozrach")),
              (std::map<std::string, Payable>{
                  {"1 FZ 7/2024", {33.83, -5.00, 0.00, platform::alltrim(bought)}}}));
    // The book's message, then the refund: "Tak", the window as proposed.
    answer_book_then_payment("-5.00");
    area("tymczas").table().zap();
    ASSERT_TRUE(save_again_under(head, "     1", "FZ 7/2024"));
    EXPECT_EQ(keys().pending(), 0u);
    keys() = platform::term::VirtualBackend();
    wh_state_.reset();
    EXPECT_EQ(ledger("platnosc", bought, "kwota").amount, 28.83);
    EXPECT_TRUE(owed_payables(area("rozrach"), live("rozrach")).empty());
}

// A purchase (33.83 of supplier 1 on "FZ 7/2024") corrected to "FZ 8/2024" leaves its entry
// under the old number at 0.00 naming no document; a second purchase received on "FZ 7/2024"
// then joins that entry and takes it as its own, and the first deleted with its settlement
// ("Usuna`c` wszystkie") takes only its own entry: the second still owes its 33.83 under
// "FZ 7/2024".
TEST_F(WarehousePostings, AnEntryAPurchaseLeftIsThatOfThePurchaseJoiningItLater) {
    const uint32_t first = purchase().recno();
    const std::string ref1 = db::field_text(last_purchase(), "odnosnik");
    const std::string odn1 = platform::alltrim(ref1);
    wh_state_.reset();
    area("tymczas").table().zap();
    ASSERT_TRUE(save_again_under(first, "     1", "FZ 8/2024"));
    wh_state_.reset();
    EXPECT_EQ(payables(area("rozrach"))["1 FZ 7/2024"], (Payable{0, 0, 0, ""}));
    area("tymczas").table().zap();
    const std::string odn2 = platform::alltrim(db::field_text(purchase(), "odnosnik"));
    wh_state_.reset();
    EXPECT_EQ(payables(area("rozrach")),
              (std::map<std::string, Payable>{{"1 FZ 7/2024", {33.83, 33.83, 6.33, odn2}},
                                              {"1 FZ 8/2024", {33.83, 33.83, 6.33, odn1}}}));
    ASSERT_TRUE(delete_with_settlement(ref1));
    EXPECT_EQ(payables(area("rozrach")),
              (std::map<std::string, Payable>{{"1 FZ 7/2024", {33.83, 33.83, 6.33, odn2}}}));
}

// A purchase paid its 33.83 at its save (by transfer, or in cash and passed to the cash module),
// saved again under supplier 2 or with the supplier's invoice number corrected: its payment goes
// with it to the entry under its new data, which owes nothing, and the entry it left holds
// neither amount nor payment; paid in full, the save offers no second payment (with payments at
// the save on, it would ask first). The cash module's row stays as the cash was paid out (to
// supplier 1, on its document's old data), and the header keeps its cash mark.
TEST_F(WarehousePostings, APaidPurchaseSavedAgainUnderOtherDataTakesItsPaymentWithIt) {
    struct Case {
        const char* what;
        const char* kontrahent;
        const char* nr_obcy;
        bool cash;
    };
    for (const Case& c : {Case{"another supplier", "     2", "FZ 7/2024", false},
                          Case{"another invoice number", "     1", "FZ 8/2024", false},
                          Case{"another supplier, paid in cash", "     2", "FZ 7/2024", true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(c.cash ? 1 : 2));
        if (c.cash) {
            ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
        }
        // "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the window as proposed, the cash question
        // yes.
        keys().key('T').key(platform::term::K_CTRL_W);
        if (c.cash) keys().key('T');
        begin_purchase("FZ 7/2024");
        if (c.cash) mv::assign("_forma_plat", Value("Goto`wka"));
        rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
        deducted_in_full();
        mv::assign("_kw_podatku", Value(6.33));
        ASSERT_TRUE(save_wh());
        ASSERT_EQ(keys().pending(), 0u);
        const uint32_t head = last_purchase().recno();
        const std::string odn = db::field_text(last_purchase(), "odnosnik");
        wh_state_.reset();
        ASSERT_EQ(live("platnosc").size(), 1u);

        area("tymczas").table().zap();
        try {
            ASSERT_TRUE(save_again_under(head, c.kontrahent, c.nr_obcy));
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the save asked:\n" << platform::term::screen_text();
        }
        wh_state_.reset();
        const std::string now = platform::alltrim(c.kontrahent) + " " + c.nr_obcy;
        EXPECT_EQ(payables(area("rozrach")),
                  (std::map<std::string, Payable>{{"1 FZ 7/2024", {0, 0, 0, ""}},
                                                  {now, {33.83, 0, 0, platform::alltrim(odn)}}}));
        EXPECT_EQ(unexplained(area("rozrach"), area("platnosc")),
                  (std::map<std::string, double>{}));
        db::WorkArea& p = area("platnosc");
        ASSERT_EQ(live("platnosc").size(), 1u);
        p.go_to(live("platnosc")[0]);
        EXPECT_EQ(db::field_text(p, "kontrahent"), c.kontrahent);
        EXPECT_EQ(platform::alltrim(db::field_text(p, "nr_dowodu")), c.nr_obcy);
        EXPECT_EQ(db::field_text(p, "vat_odn"), odn);
        db::WorkArea& n = area("naglowek");
        n.go_to(head);
        EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
        if (c.cash) {
            EXPECT_EQ(db::field_num(n, "do_kasy"), 1);
            db::WorkArea& k = area("kasa_obr");
            ASSERT_EQ(live("kasa_obr").size(), 1u);
            k.go_to(live("kasa_obr")[0]);
            EXPECT_EQ(db::field_text(k, "kontrahent"), "     1");
            EXPECT_NEAR(db::field_num(k, "kwota"), -33.83, 0.001);
        }
    }
}

// A purchase paid its 33.83 at its save, saved again under supplier 2 or with the supplier's
// invoice number corrected to "FZ 8/2024", killed before each write the save makes to any file
// (between its journal's commit and its settlement's among them), then the start: whichever
// data its header names, the purchase owes nothing there, its entry holding its 33.83 and its
// payment (naming it, of the entry's supplier and number); any entry it left holds neither
// amount nor payment, and every entry owes its value less the payments on it. Saved again as it
// stands, payments at the save on, it is offered no second payment and the entries stay so.
TEST_F(WarehousePostings, APaidPurchaseKilledInItsChangeOfDataHasItsPaymentWhereItsShareStands) {
    for (const auto& [kontrahent, nr_obcy] :
         {std::pair{"     2", "FZ 7/2024"}, std::pair{"     1", "FZ 8/2024"}}) {
        SCOPED_TRACE(std::string("saved again under") + kontrahent + " " + nr_obcy);
        TearDown();
        SetUp();
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(2));
        // "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the window as proposed.
        keys().key('T').key(platform::term::K_CTRL_W);
        ASSERT_TRUE(save_purchase());
        ASSERT_EQ(keys().pending(), 0u);
        const uint32_t head = last_purchase().recno();
        const std::string odn = db::field_text(last_purchase(), "odnosnik");
        wh_state_.reset();
        area("tymczas").table().zap();
        ASSERT_EQ(live("platnosc").size(), 1u);
        const std::string kept = kept_folder();
        int runs = 0, moved = 0;
        zel_test::FileKillLoop loop = kill_loop_from(kept);
        loop.work = [&, kontrahent = kontrahent, nr_obcy = nr_obcy] {
            return save_again_under(head, kontrahent, nr_obcy);
        };
        // Where the purchase stands: every entry as it must be, for the header's data.
        const auto expect_paid_where_it_stands = [&](const char* when) {
            SCOPED_TRACE(when);
            db::WorkArea& n = area("naglowek");
            n.go_to(head);
            const std::string now = platform::alltrim(db::field_text(n, "kontrahent")) + " " +
                                    platform::alltrim(db::field_text(n, "nr_obcego"));
            std::map<std::string, Payable> want{{now, {33.83, 0, 0, platform::alltrim(odn)}}};
            if (now != "1 FZ 7/2024") want["1 FZ 7/2024"] = {0, 0, 0, ""};
            EXPECT_EQ(payables(area("rozrach")), want);
            EXPECT_EQ(unexplained(area("rozrach"), area("platnosc")),
                      (std::map<std::string, double>{}));
            db::WorkArea& p = area("platnosc");
            EXPECT_EQ(live("platnosc").size(), 1u);
            for (uint32_t rec : live("platnosc")) {
                p.go_to(rec);
                EXPECT_EQ(db::field_text(p, "vat_odn"), odn);
                EXPECT_EQ(platform::alltrim(db::field_text(p, "kontrahent")) + " " +
                              platform::alltrim(db::field_text(p, "nr_dowodu")),
                          now);
            }
            EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
            return now;
        };
        loop.check = [&](const zel_test::KillRun&) {
            ++runs;
            start_after_kill();
            posting_settings();
            (void)platform::suite::left_unposted();
            ASSERT_EQ(live("naglowek").size(), 1u);
            const std::string now = expect_paid_where_it_stands("after the start");
            moved += now != "1 FZ 7/2024";
            if (HasFailure()) return;
            set("sp_zaplac", Value(1));
            area("tymczas").table().zap();
            db::WorkArea& n = area("naglowek");
            n.go_to(head);
            const std::string as_is = platform::rtrim(db::field_text(n, "nr_obcego"));
            const std::string supplier = db::field_text(n, "kontrahent");
            try {
                ASSERT_TRUE(save_again_under(head, supplier.c_str(), as_is.c_str()));
            } catch (const platform::term::ScriptEnded&) {
                FAIL() << "the save asked:\n" << platform::term::screen_text();
            }
            wh_state_.reset();
            platform::term::clear_keyboard();
            expect_paid_where_it_stands("saved again as it stands");
        };
        const int killed = zel_test::kill_at_every_file_point(loop);
        EXPECT_GT(runs, 10);
        EXPECT_GT(moved, 0);
        std::fprintf(stderr, "paid purchase's change killed at %d points, %d moved\n", killed,
                     moved);
        if (HasFatalFailure()) break;
    }
}

// Two purchases received on one supplier's invoice "FZ 7/2024" (33.83 each, one entry of 67.66),
// the second paid at its save with the window's proposed amount: it is offered, and pays, its own
// 33.83 (not the first's share), the payment naming it; the entry still owes the first's 33.83.
// The second deleted then with its settlement and payments, the entry owes the first's 33.83
// alone, naming it.
TEST_F(WarehousePostings, APurchaseJoiningAnEntryIsOfferedAndPaysItsOwnShare) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    std::string window;
    two_purchases(heads, refs, [&](int i) {
        if (i != 0) return;
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(2));
        // "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the window as proposed.
        keys()
            .key('T')
            .action([&] { window = platform::term::screen_text(); })
            .key(platform::term::K_CTRL_W);
    });
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(window.find("33.83"), std::string::npos) << window;
    EXPECT_EQ(window.find("67.66"), std::string::npos) << window;
    const std::string first = platform::alltrim(refs[0]);
    EXPECT_EQ(payables(area("rozrach")),
              (std::map<std::string, Payable>{{"1 FZ 7/2024", {67.66, 33.83, 6.33, first}}}));
    EXPECT_EQ(ledger("platnosc", refs[1], "kwota").amount, 33.83);
    EXPECT_EQ(ledger("platnosc", refs[1], "kwota").records, 1);
    ASSERT_TRUE(delete_with_settlement(refs[1]));
    EXPECT_EQ(payables(area("rozrach")),
              (std::map<std::string, Payable>{{"1 FZ 7/2024", {33.83, 33.83, 6.33, first}}}));
    EXPECT_TRUE(live("platnosc").empty());
}

// A posted purchase (33.83 of supplier 1 on "FZ 7/2024") saved again with the settlements asked
// (sp_rozr 2) and "Czy przesl`ac` informacje do rozrachunko`w ?" answered "Nie": saved under
// supplier 2, or with the supplier's invoice number corrected, or with 4 B instead of 3 (32.50
// net, 7.48 VAT: 39.98 gross), its amount stays where it was posted and its header is no longer
// marked as passed, so that the next save answered "Tak" passes it, leaving it owing once (33.83,
// or 39.98) under its header's data, marked; saved unchanged it stays marked and owing there.
TEST_F(WarehousePostings, APurchaseNotPassedAgainUnderOtherDataIsNoLongerMarkedAsPassed) {
    struct Case {
        const char* kontrahent;
        const char* nr_obcy;
        double b = 3, vat = 6.33, gross = 33.83;
    };
    for (const Case& c :
         {Case{"     2", "FZ 7/2024"}, Case{"     1", "FZ 8/2024"}, Case{"     1", "FZ 7/2024"},
          Case{"     1", "FZ 7/2024", 4, 7.48, 39.98},
          // Fewer: 22.50 net, 23 % of it 5.175, 5.18 VAT; its entry above what it owes now.
          Case{"     1", "FZ 7/2024", 2, 5.18, 27.68}}) {
        SCOPED_TRACE(std::string("saved again under supplier") + c.kontrahent + " " + c.nr_obcy +
                     " with " + std::to_string(c.b) + " B");
        TearDown();
        SetUp();
        const uint32_t head = purchase().recno();
        wh_state_.reset();
        set("sp_rozr", Value(2));
        const bool moved = std::string(c.kontrahent) != "     1" ||
                           std::string(c.nr_obcy) != "FZ 7/2024" || c.b != 3;
        keys().key('N');
        area("tymczas").table().zap();
        ASSERT_TRUE(save_again_under(head, c.kontrahent, c.nr_obcy, c.b, c.vat));
        EXPECT_EQ(keys().pending(), 0u);
        wh_state_.reset();
        db::WorkArea& n = area("naglowek");
        n.go_to(head);
        EXPECT_EQ(db::field_value(n, "rozrach").as_log(false), !moved);
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));

        keys().key('T');
        area("tymczas").table().zap();
        ASSERT_TRUE(save_again_under(head, c.kontrahent, c.nr_obcy, c.b, c.vat, c.b));
        EXPECT_EQ(keys().pending(), 0u);
        wh_state_.reset();
        n.go_to(head);
        EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{
                      {platform::alltrim(c.kontrahent) + " " + c.nr_obcy, c.gross}}));
    }
}

// A purchase of 33.83 (6.33 VAT) paid 20.00 at its save, deleted: the settlement entry and the
// payments each as the operator decides. Its payments deleted while its entry is kept ("Nie
// usuwac` x`adnych" for the entry, "Usuna`c` wszystkie" for the payments): the entry, no longer
// naming the purchase, is given back what they paid and owes the whole 33.83 with its 6.33 VAT.
// Both kept: the entry owes the 13.83 the payment left, the payment stays; both deleted: nothing
// stays. With a second purchase of 33.83 received on the same invoice (the entry 67.66 of both,
// unpaid by the second), the entry passes to the second, and the first's payments deleted give
// it back what they paid: kept, it owes 67.66 with 12.66 VAT; deleted, the first's share goes
// with them and it owes the second's 33.83 with 6.33 VAT; never the first's payment left on it
// under the second's name.
TEST_F(WarehousePostings, PaymentsDeletedWithAPurchaseGiveTheEntryKeptBackWhatTheyPaid) {
    struct Case {
        const char* what;
        int rozrach, platnosc;
        std::map<std::string, Payable> left;
        size_t payments;
        bool joined = false;  // a second purchase on the same invoice ("" in left: its name)
    };
    const Case cases[] = {
        {"entry kept, payments deleted", 4, 5, {{"1 FZ 7/2024", {33.83, 33.83, 6.33, ""}}}, 0},
        {"both kept", 4, 4, {{"1 FZ 7/2024", {33.83, 13.83, 2.59, ""}}}, 1},
        {"both deleted", 5, 5, {}, 0},
        {"joined, entry kept, payments deleted",
         4,
         5,
         {{"1 FZ 7/2024", {67.66, 67.66, 12.66, ""}}},
         0,
         true},
        {"joined, both deleted", 5, 5, {{"1 FZ 7/2024", {33.83, 33.83, 6.33, ""}}}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(2));
        // "Czy dokonac` pl`atnos`ci dokumentu ?" yes, 20.00 typed, the rest not paid.
        keys()
            .key('T')
            .key(platform::term::K_CTRL_Y)
            .type("20")
            .key(platform::term::K_CTRL_W)
            .key('N');
        const std::string odn = db::field_text(purchase(), "odnosnik");
        ASSERT_EQ(keys().pending(), 0u);
        wh_state_.reset();
        ASSERT_EQ(payables(area("rozrach")),
                  (std::map<std::string, Payable>{
                      {"1 FZ 7/2024", {33.83, 13.83, 2.59, platform::alltrim(odn)}}}));
        std::map<std::string, Payable> left = c.left;
        if (c.joined) {
            // The second, "Czy dokonac` pl`atnos`ci dokumentu ?" no.
            area("tymczas").table().zap();
            keys().key('N');
            const std::string second = db::field_text(purchase(), "odnosnik");
            ASSERT_EQ(keys().pending(), 0u);
            wh_state_.reset();
            for (auto& [k, v] : left) v.vat_odn = platform::alltrim(second);
        }
        std::string why;
        ASSERT_TRUE(zel_test::delete_quietly(odn, why, true, c.rozrach, c.platnosc)) << why;
        EXPECT_EQ(payables(area("rozrach")), left);
        EXPECT_EQ(live("platnosc").size(), c.payments);
        EXPECT_EQ(unexplained(area("rozrach"), area("platnosc")),
                  (std::map<std::string, double>{}));
    }
}

// Two purchases of 33.83 (6.33 VAT) received on one supplier's invoice "FZ 7/2024"; the first
// deleted keeping the entry ("Nie usuwac` z`adnych"), the second received before the deletion
// (one entry of 67.66, which passes to the second) or after it (joining the 33.83 the deletion
// kept, naming no document): the entry holds the first's 33.83 by the operator's word beside
// the second's share, 67.66 naming the second, and the ledger check reckons the 33.83 as kept.
// The second then deleted with its entry ("Usuna`c` wszystkie"): its own 33.83 goes, the entry
// stays with the 33.83 kept, naming no document; it is not deleted as the second's alone.
TEST_F(WarehousePostings, AnEntryADeletionKeptStaysWhenTheOtherPurchaseIsDeletedWithIt) {
    auto del = [](const std::string& odn, int mode_r) {
        std::string why;
        EXPECT_TRUE(zel_test::delete_quietly(odn, why, true, mode_r, 4)) << why;
    };
    for (const bool joined_before : {true, false}) {
        SCOPED_TRACE(joined_before ? "the second received before the deletion"
                                   : "the second received after the deletion");
        TearDown();
        SetUp();
        const std::string first = db::field_text(purchase(), "odnosnik");
        wh_state_.reset();
        area("tymczas").table().zap();
        std::string second;
        if (joined_before) {
            second = db::field_text(purchase(), "odnosnik");
            wh_state_.reset();
            area("tymczas").table().zap();
            ASSERT_EQ(payables(area("rozrach")),
                      (std::map<std::string, Payable>{
                          {"1 FZ 7/2024", {67.66, 67.66, 12.66, platform::alltrim(first)}}}));
        }
        del(first, 4);
        if (!joined_before) {
            EXPECT_EQ(payables(area("rozrach")),
                      (std::map<std::string, Payable>{{"1 FZ 7/2024", {33.83, 33.83, 6.33, ""}}}));
            second = db::field_text(purchase(), "odnosnik");
            wh_state_.reset();
            area("tymczas").table().zap();
        }
        EXPECT_EQ(payables(area("rozrach")),
                  (std::map<std::string, Payable>{
                      {"1 FZ 7/2024", {67.66, 67.66, 12.66, platform::alltrim(second)}}}));
        ledger_check();
        del(second, 5);
        EXPECT_EQ(payables(area("rozrach")),
                  (std::map<std::string, Payable>{{"1 FZ 7/2024", {33.83, 33.83, 6.33, ""}}}));
    }
}

// Two purchases received on one supplier's invoice "FZ 7/2024" (33.83 each, one entry of
// 67.66 with 12.66 VAT), each paid by the statement's run to cash and bank, one at a time: each
// pays its own 33.83 with its 6.33 VAT (the entry owes the other's 33.83 and 6.33 after the
// first), never the whole entry; paid in full, the entry owes no VAT.
TEST_F(WarehousePostings, TheCashRunPaysEachPurchaseOfAJoinedEntryItsOwnAmount) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    two_purchases(heads, refs);
    ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
    const double owed_after[] = {33.83, 0};
    for (int i : {1, 0}) {
        SCOPED_TRACE(i == 1 ? "the second paid" : "then the first");
        ASSERT_NO_FATAL_FAILURE(cash_run(refs[i]));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NEAR(ledger("platnosc", refs[i], "kwota").amount, 33.83, 0.001);
        EXPECT_EQ(ledger("platnosc", refs[i], "kwota").records, 1);
        // What the entry still owes, and of its VAT (6.33 each).
        double due = 0, vat_due = 0;
        db::WorkArea& r = area("rozrach");
        for (uint32_t rec : live("rozrach")) {
            r.go_to(rec);
            due += db::field_num(r, "do_zaplaty");
            vat_due += db::field_num(r, "kw_pod_doz");
        }
        EXPECT_NEAR(due, i == 1 ? owed_after[0] : owed_after[1], 0.001);
        EXPECT_NEAR(vat_due, i == 1 ? 6.33 : 0, 0.001);
    }
}

// Two purchases received on the supplier's invoice "FZ 7/2024" (33.83 each), the first left out
// of settlements ("Nie" to "Czy przesl`ac` informacje do rozrachunko`w ?"), the second passed:
// the entry holds the second's 33.83. The statement's run to cash and bank for the first finds
// no settlement of its own ("Brak rozrachunku dokumentu Fo FZ 7/2024 !"): nothing paid, the
// first not marked as passed to cash; the run for the second pays its 33.83, naming it, and
// marks it.
TEST_F(WarehousePostings, TheCashRunPaysNoPurchaseLeftOutOfSettlementsOnTheEntryOfAnotherOne) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    ASSERT_NO_FATAL_FAILURE(two_purchases_the_first_left_out(heads, refs));
    ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
    auto cashed = [this](uint32_t head) {
        db::WorkArea& n = area("naglowek");
        n.go_to(head);
        return db::field_num(n, "do_kasy") != 0;
    };
    // The first: its message answered, then the run's closing one.
    keys().key(platform::term::K_ENTER);
    ASSERT_NO_FATAL_FAILURE(cash_run(refs[0]));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(live("platnosc").empty());
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
    EXPECT_FALSE(cashed(heads[0]));
    ASSERT_NO_FATAL_FAILURE(cash_run(refs[1]));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NEAR(ledger("platnosc", refs[1], "kwota").amount, 33.83, 0.001);
    EXPECT_EQ(live("platnosc").size(), 1u);
    EXPECT_TRUE(owed_payables(area("rozrach"), live("rozrach")).empty());  // nothing owed
    EXPECT_TRUE(cashed(heads[1]));
    EXPECT_FALSE(cashed(heads[0]));
    ledger_check();
}

// A purchase on the supplier's invoice "FZ 7/2024" (33.83) deleted with its entry kept ("Nie
// usuwac` z`adnych": the entry owes its 33.83, naming no document), then a second purchase on that
// invoice left out of settlements ("Nie" to passing it on): the entry is what the deletion kept,
// not the second's. The statement's run to cash and bank for the second finds no settlement of
// its own ("Brak rozrachunku dokumentu Fo FZ 7/2024 !"): nothing paid, the kept entry owes its
// 33.83, the second is not marked as passed to cash. The collective run's check does not show it
// paid by that entry either: it asks whether to go on.
TEST_F(WarehousePostings, TheCashRunPaysNoPurchaseLeftOutOfSettlementsOnAnEntryADeletionKept) {
    for (const bool collective : {false, true}) {
        SCOPED_TRACE(collective ? "the collective run" : "the run of the one document");
        TearDown();
        SetUp();
        area("tymczas").table().zap();
        ASSERT_TRUE(save_purchase());
        const std::string first = db::field_text(last_purchase(), "odnosnik");
        wh_state_.reset();
        {
            documents::DelDokOptions o;
            o.czy_komy = false;
            o.belka = false;
            int mode_r = 4, mode_p = 4;
            o.nDelRozrach = &mode_r;
            o.nDelPlatnosc = &mode_p;
            std::string why;
            ASSERT_TRUE(documents::del_dok(first, true, o, why)) << why;
        }
        set("sp_rozr", Value(2));
        keys().key('N');
        area("tymczas").table().zap();
        ASSERT_TRUE(save_purchase());
        EXPECT_EQ(keys().pending(), 0u);
        const uint32_t head = last_purchase().recno();
        const std::string second = db::field_text(last_purchase(), "odnosnik");
        wh_state_.reset();
        set("sp_rozr", Value(1));
        ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
        if (!collective) {
            keys().key(platform::term::K_ENTER);  // its message
            ASSERT_NO_FATAL_FAILURE(cash_run(second));
        } else {
            mv::PrivateScope scope;
            ASSERT_TRUE(zel_test::choose_statement_run(scope, area("dokument"), "Pz ", second));
            mv::assign("tekst_3", Value("Wszystkie"));
            db::areas().select_area(area("naglowek").number());
            bool asked = false;
            keys()
                .key(platform::term::K_ENTER)  // "Dzienny"
                .action([&asked] {
                    asked = platform::term::screen_text().find("nie został zapłacony") !=
                            std::string::npos;
                })
                .key('N')
                .key(platform::term::K_ENTER);
            posting::przesyl_do(3, false, true, false, 0);
            EXPECT_TRUE(asked) << platform::term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);
        keys() = platform::term::VirtualBackend();
        EXPECT_TRUE(live("platnosc").empty());
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
        db::WorkArea& n = area("naglowek");
        n.go_to(head);
        EXPECT_EQ(db::field_num(n, "do_kasy"), 0);
        if (!collective) ledger_check();
    }
}

// Two purchases received on the supplier's invoice "FZ 7/2024" (33.83 each, one entry of 67.66),
// the first deleted with the entry kept ("Nie usuwac` z`adnych": 33.83 of it names no document
// now). The second still holds its own share there: the statement's run to cash and bank for it
// pays its 33.83 with its 6.33 VAT, naming it, and marks it; the entry owes the kept 33.83 and
// 6.33 after it.
TEST_F(WarehousePostings, TheCashRunPaysAPurchaseItsOwnOnAnEntryADeletionKeptTheOthersShareOf) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    two_purchases(heads, refs);
    {
        documents::DelDokOptions o;
        o.czy_komy = false;
        o.belka = false;
        int mode_r = 4, mode_p = 4;
        o.nDelRozrach = &mode_r;
        o.nDelPlatnosc = &mode_p;
        std::string why;
        ASSERT_TRUE(documents::del_dok(refs[0], true, o, why)) << why;
    }
    ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
    ASSERT_NO_FATAL_FAILURE(cash_run(refs[1]));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NEAR(ledger("platnosc", refs[1], "kwota").amount, 33.83, 0.001);
    EXPECT_EQ(live("platnosc").size(), 1u);
    double due = 0, vat_due = 0;
    db::WorkArea& r = area("rozrach");
    for (uint32_t rec : live("rozrach")) {
        r.go_to(rec);
        due += db::field_num(r, "do_zaplaty");
        vat_due += db::field_num(r, "kw_pod_doz");
    }
    EXPECT_NEAR(due, 33.83, 0.001);
    EXPECT_NEAR(vat_due, 6.33, 0.001);
    db::WorkArea& n = area("naglowek");
    n.go_to(heads[1]);
    EXPECT_NE(db::field_num(n, "do_kasy"), 0);
    ledger_check();
}

// The same two purchases, the second paid in full by the run to cash and bank for it; then the
// collective run of March ("Wszystkie", "Dzienny"): the first, holding no share in settlements,
// is not shown paid by the second's entry, so the run asks whether it goes on ("Tak") and takes
// the first's 33.83 into cash, the second's nothing.
TEST_F(WarehousePostings, TheCollectiveCashRunTakesNoOtherPurchasesEntryAsPayingOneLeftOut) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    ASSERT_NO_FATAL_FAILURE(two_purchases_the_first_left_out(heads, refs));
    ASSERT_NO_FATAL_FAILURE(cash_run(refs[1]));
    ASSERT_TRUE(owed_payables(area("rozrach"), live("rozrach")).empty());
    ASSERT_TRUE(db::_open_set("KASA_OBR", ""));
    auto in_cash = [this] {
        double sum = 0;
        db::WorkArea& k = area("kasa_obr");
        for (uint32_t r : live("kasa_obr")) {
            k.go_to(r);
            sum += db::field_num(k, "kwota");
        }
        return platform::e_round(sum, 2);
    };
    const double before = in_cash();
    {
        mv::PrivateScope scope;
        ASSERT_TRUE(zel_test::choose_statement_run(scope, area("dokument"), "Pz ", refs[0]));
        mv::assign("tekst_3", Value("Wszystkie"));
        db::areas().select_area(area("naglowek").number());
        keys()
            .key(platform::term::K_ENTER)  // "Dzienny"
            .action([] {
                EXPECT_NE(platform::term::screen_text().find("nie został zapłacony"),
                          std::string::npos)
                    << platform::term::screen_text();
            })
            .key('T')
            .key(platform::term::K_ENTER);
        posting::przesyl_do(3, false, true, false, 0);
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NEAR(in_cash() - before, -33.83, 0.001);
    db::WorkArea& n = area("naglowek");
    n.go_to(heads[0]);
    EXPECT_NE(db::field_num(n, "do_kasy"), 0);
    EXPECT_TRUE(owed_payables(area("rozrach"), live("rozrach")).empty());
}

// A purchase posted by an older version (its entry of 33.83 on "FZ 7/2024" named by it, no
// share of it kept) and a second purchase of that invoice posted now (joined there: 67.66, its
// share of 33.83 kept). The statement's run to cash and bank for the first pays its own 33.83,
// the entry then owing the second's 33.83 with its 6.33 VAT; the run for the second pays that.
TEST_F(WarehousePostings, TheCashRunPaysAnOlderVersionsPurchaseItsOwnOfAJoinedEntry) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    ASSERT_NO_FATAL_FAILURE(two_purchases_the_first_posted_as_older_versions_post(heads, refs));
    ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
    ASSERT_NO_FATAL_FAILURE(cash_run(refs[0]));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NEAR(ledger("platnosc", refs[0], "kwota").amount, 33.83, 0.001);
    ASSERT_EQ(live("rozrach").size(), 1u);
    db::WorkArea& r = area("rozrach");
    r.go_to(live("rozrach").front());
    EXPECT_NEAR(db::field_num(r, "do_zaplaty"), 33.83, 0.001);
    EXPECT_NEAR(db::field_num(r, "kw_pod_doz"), 6.33, 0.001);
    ASSERT_NO_FATAL_FAILURE(cash_run(refs[1]));
    EXPECT_NEAR(ledger("platnosc", refs[1], "kwota").amount, 33.83, 0.001);
    r.go_to(live("rozrach").front());
    EXPECT_NEAR(db::field_num(r, "do_zaplaty"), 0, 0.001);
    EXPECT_NEAR(db::field_num(r, "kw_pod_doz"), 0, 0.001);
    ledger_check();
}

// A posted purchase (33.83 of supplier 1 on "FZ 7/2024") saved again with the settlements
// asked (sp_rozr 2) and "Czy przesl`ac` informacje do rozrachunko`w ?" answered "Nie", under
// supplier 2 and then back under supplier 1: not marked as passed, its 33.83 still in the entry
// of supplier 1's "FZ 7/2024", which its header names again. A second purchase received on that
// invoice and passed joins the entry: 67.66, what the first posted beside the second's share,
// which the ledger check reckons; the first then passed ("Tak") leaves the 67.66 of both.
TEST_F(WarehousePostings, APurchaseNotPassedBackUnderItsEntryStandsThereBesideAJoiningOne) {
    const uint32_t head = purchase().recno();
    wh_state_.reset();
    set("sp_rozr", Value(2));
    for (const char* kontrahent : {"     2", "     1"}) {
        keys().key('N');
        area("tymczas").table().zap();
        ASSERT_TRUE(save_again_under(head, kontrahent, "FZ 7/2024"));
        EXPECT_EQ(keys().pending(), 0u);
        wh_state_.reset();
    }
    db::WorkArea& n = area("naglowek");
    n.go_to(head);
    EXPECT_FALSE(db::field_value(n, "rozrach").as_log(true));
    keys().key('T');
    area("tymczas").table().zap();
    const std::string second = db::field_text(purchase(), "odnosnik");
    EXPECT_EQ(keys().pending(), 0u);
    wh_state_.reset();
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
    ledger_check();
    keys().key('T');
    area("tymczas").table().zap();
    ASSERT_TRUE(save_again_under(head, "     1", "FZ 7/2024"));
    EXPECT_EQ(keys().pending(), 0u);
    wh_state_.reset();
    n.go_to(head);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
    ledger_check();
}

// A purchase of 33.83 deleted keeping its entry ("Nie usuwac` z`adnych"), then that entry
// deleted in the settlements by another program of the suite (marked deleted, or the table
// packed too): the settlements table gives the entry's reference back. A purchase of 33.83 received
// then on the same invoice "FZ 7/2024" owes its 33.83 there alone, and saved again to "FZ 8/2024"
// moves it there: nothing of the deleted purchase stands in the new entry, nothing is refused.
TEST_F(WarehousePostings, AnEntryADeletionKeptGoneFromTheTableLeavesNothingInTheNextEntry) {
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "the table packed" : "the entry only marked deleted");
        TearDown();
        SetUp();
        const std::string first = db::field_text(purchase(), "odnosnik");
        wh_state_.reset();
        area("tymczas").table().zap();
        std::string why;
        ASSERT_TRUE(zel_test::delete_quietly(first, why, true, 4, 4)) << why;
        ASSERT_EQ(live("rozrach").size(), 1u);
        // The other program's deletion and packing, the table its alone.
        ASSERT_TRUE(db::_close_set("ROZRACH"));
        ASSERT_TRUE(db::_open_local(db::table_folder("ROZRACH"), "ROZRACH", "rozr_pack", "E"));
        {
            db::WorkArea& p = area("rozr_pack");
            p.go_to(1);
            p.delete_record();
            p.table().flush_record();
            if (packed) p.table().pack();
            ASSERT_EQ(p.table().record_count(), packed ? 0u : 1u);
        }
        ASSERT_TRUE(db::_close_local("rozr_pack"));
        ASSERT_TRUE(db::_open_set("ROZRACH", ""));
        db::WorkArea& n = purchase();
        const uint32_t head = n.recno();
        const std::string second = db::field_text(n, "odnosnik");
        wh_state_.reset();
        EXPECT_EQ(payables(area("rozrach")),
                  (std::map<std::string, Payable>{
                      {"1 FZ 7/2024", {33.83, 33.83, 6.33, platform::alltrim(second)}}}));
        ledger_check();
        area("tymczas").table().zap();
        ASSERT_TRUE(save_again_under(head, "     1", "FZ 8/2024"));
        EXPECT_EQ(keys().pending(), 0u);
        wh_state_.reset();
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 8/2024", 33.83}}));
        ledger_check();
    }
}

}  // namespace
// Two purchases received on one supplier's invoice "FZ 7/2024" (33.83 each, joined in one entry
// of 67.66), the second's share row damaged as another program packing or editing the tables,
// a lost row or a cut file leaves it: the second deleted with its settlement ("Usuna`c`
// wszystkie") either leaves the first's 33.83 owed or is refused, naming the entry, with
// nothing changed: the entry still holds 67.66 and the purchase stands. Never "done" with
// another amount left. The second's save again to "FZ 8/2024" is refused the same way before
// anything is written, the purchase and the entry named: the purchase stays on "FZ 7/2024".
// A purchase whose header says it was passed to settlements and whose share row is lost is no
// new document, also where the entry holds no share row at all (a cut table lost both rows):
// taken as a new one, its save again would leave 67.66 on "FZ 7/2024" and 33.83 more on
// "FZ 8/2024", its deletion 67.66 for the one purchase left.
TEST_F(WarehousePostings, ADamagedShareIsCheckedBeforeADeletionOrASaveTrustsIt) {
    struct Case {
        const char* what;
        std::function<void(db::WorkArea& d, uint32_t row, const std::string& first)> damage;
        // The entry the refusal names (the joined entry when none).
        const char* entry = nullptr;
    };
    auto put = [](const char* f, Value v) {
        return [f, v](db::WorkArea& d, uint32_t row, const std::string&) {
            d.go_to(row);
            db::put_field(d, f, v);
            d.table().flush_record();
        };
    };
    const Case cases[] = {
        {"an entry that is not there", put("rozr_odn", Value("      9999")), "9999"},
        {"a blank entry", put("rozr_odn", Value(std::string(10, ' '))), ""},
        {"the other purchase",
         [](db::WorkArea& d, uint32_t row, const std::string& first) {
             d.go_to(row);
             db::put_field(d, "odnosnik", Value(first));
             d.table().flush_record();
         }},
        {"no row",
         [](db::WorkArea& d, uint32_t row, const std::string&) {
             d.go_to(row);
             d.delete_record();
             d.table().flush_record();
         }},
        {"no share row of the entry at all",
         [](db::WorkArea& d, uint32_t, const std::string&) {
             for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
                 d.go_to(r);
                 if (d.table().deleted()) continue;
                 d.delete_record();
                 d.table().flush_record();
             }
         }},
        {"1 000 000.00", put("wartosc", Value(1000000.0, 15, 2))},
        {"-33.83", put("wartosc", Value(-33.83, 15, 2))},
        {"the row twice",
         [](db::WorkArea& d, uint32_t row, const std::string&) {
             d.go_to(row);
             platform::suite::PostingUndo undo;
             db::NewRecord n(d.table());
             for (const char* f : {"przeds", "zaklad", "odnosnik", "oper_kier", "rozr_odn",
                                   "wartosc", "kw_podatku"})
                 n.put(f, db::field_value(d, f));
             platform::suite::append_under(d, undo, n);
             d.table().flush_record();
             undo.commit();
         }},
    };
    for (const bool save : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (save ? ", saved again" : ", deleted"));
            TearDown();
            SetUp();
            // The damaged share, refused and left as it was, stands above the purchase's gross.
            if (std::string(c.what) == "1 000 000.00") ledger_skip_.push_back("settlements");
            std::vector<uint32_t> heads;
            std::vector<std::string> refs;
            two_purchases(heads, refs);
            ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                      (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
            ASSERT_TRUE(db::_open_set("ROZR_DOK", "S"));
            {
                db::WorkArea& d = area("rozr_dok");
                db::areas().select_area(d.number());
                ASSERT_TRUE(db::_file_lock());
                uint32_t row = 0;
                for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
                    d.go_to(r);
                    if (!d.table().deleted() && db::field_text(d, "odnosnik") == refs[1]) row = r;
                }
                ASSERT_NE(row, 0u);
                c.damage(d, row, refs[0]);
                db::_db_unlock(0);
            }
            ASSERT_TRUE(db::_close_set("ROZR_DOK"));
            // The joined entry, and the second purchase as its kind and number name it.
            std::string joined;
            for (uint32_t rec : live("rozrach")) {
                area("rozrach").go_to(rec);
                joined = platform::alltrim(db::field_text(area("rozrach"), "rozr_odn"));
            }
            const std::string entry = c.entry ? c.entry : joined;
            std::string second;
            {
                db::WorkArea& n = area("naglowek");
                n.go_to(heads[1]);
                second = platform::alltrim(db::field_text(n, "dokument")) + " nr \"" +
                         platform::alltrim(db::field_text(n, "nr_dowodu")) + "\"";
            }
            if (save) {
                // Saved again to "FZ 8/2024": refused (its message acknowledged) before anything
                // is written, the purchase on "FZ 7/2024" and the entry as they were.
                std::string told;
                keys()
                    .action([&] { told = platform::term::screen_text(); })
                    .key(platform::term::K_ENTER);
                area("tymczas").table().zap();
                const bool saved = save_again_under(heads[1], "     1", "FZ 8/2024");
                wh_state_.reset();
                EXPECT_EQ(keys().pending(), 0u);
                platform::term::clear_keyboard();
                db::WorkArea& n = area("naglowek");
                n.go_to(heads[1]);
                EXPECT_FALSE(saved);
                EXPECT_NE(told.find("Udział dokumentu " + second + " w rozrachunku " + entry +
                                    " jest błędny:"),
                          std::string::npos)
                    << told;
                EXPECT_EQ(platform::rtrim(db::field_text(n, "nr_obcego")), "FZ 7/2024");
                EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
                EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                          (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
                // The share left as the damage left it, against the ledger's rules.
                ledger_by_the_test();
                continue;
            }
            std::string why;
            const bool done = zel_test::delete_quietly(refs[1], why);
            if (done) {
                EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                          (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
            } else {
                EXPECT_NE(why.find("udzial`"), std::string::npos) << why;
                EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                          (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
                db::WorkArea& n = area("naglowek");
                n.go_to(heads[1]);
                EXPECT_FALSE(n.table().deleted());
            }
        }
}

// The second of two purchases on "FZ 7/2024" (33.83 each, one entry of 67.66) whose share row
// was damaged as another program editing the tables leaves it, opened in the warehouse editor
// to be edited: refused as it is opened, before its header or a line is edited, the purchase
// and the entry named (the message acknowledged), nothing taken off stock and nothing written:
// the purchase stays on "FZ 7/2024" and the entry holds 67.66.
TEST_F(WarehousePostings, ADamagedShareIsRefusedAsTheEditorOpensThePurchase) {
    struct Case {
        const char* what;
        const char* field;
        Value value;
        const char* entry;  // the entry the refusal names (nullptr: the joined one)
    };
    const Case cases[] = {
        {"an entry that is not there", "rozr_odn", Value("      9999"), "9999"},
        {"1 000 000.00", "wartosc", Value(1000000.0, 15, 2), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<uint32_t> heads;
        std::vector<std::string> refs;
        two_purchases(heads, refs);
        ASSERT_TRUE(zel_test::rewrite_kept_shares([&](db::WorkArea& d) {
            if (db::field_text(d, "odnosnik") != refs[1]) return false;
            db::put_field(d, c.field, c.value);
            return true;
        }));
        std::string joined;
        for (uint32_t rec : live("rozrach")) {
            area("rozrach").go_to(rec);
            joined = platform::alltrim(db::field_text(area("rozrach"), "rozr_odn"));
        }
        db::WorkArea& n = area("naglowek");
        n.go_to(heads[1]);
        const std::string second = platform::alltrim(db::field_text(n, "dokument")) + " nr \"" +
                                   platform::alltrim(db::field_text(n, "nr_dowodu")) + "\"";
        const std::vector<double> stock{card_quantity("A", 1), card_quantity("B", 1)};
        std::string told;
        keys().action([&] { told = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        area("tymczas").table().zap();
        db::areas().select_area(n.number());
        warehouse::ObrotyArgs a;
        a.operacja = "4 E";
        Value opis;
        a.opisbledu = &opis;
        bool opened = true;
        try {
            opened = warehouse::obroty_run(a);
        } catch (const platform::term::ScriptEnded&) {
            ADD_FAILURE() << "the editor went on to this screen:\n"
                          << platform::term::screen_text();
        }
        wh_state_.reset();
        EXPECT_FALSE(opened);
        EXPECT_EQ(keys().pending(), 0u);
        platform::term::clear_keyboard();
        EXPECT_NE(told.find("Udział dokumentu " + second + " w rozrachunku " +
                            (c.entry ? std::string(c.entry) : joined) + " jest błędny:"),
                  std::string::npos)
            << told;
        n.go_to(heads[1]);
        EXPECT_EQ(platform::rtrim(db::field_text(n, "nr_obcego")), "FZ 7/2024");
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
        EXPECT_EQ((std::vector<double>{card_quantity("A", 1), card_quantity("B", 1)}), stock);
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r : live("stan_mag")) {
            s.go_to(r);
            EXPECT_EQ(db::field_num(s, "zdjety"), 0) << "stock record " << r;
        }
        // The share left as the damage left it, against the ledger's rules.
        ledger_by_the_test();
    }
}

// Stored documents whose shares hold, each made by the program's own saves, opened in the
// warehouse editor to be edited: each opens (the editor goes on to its header), none refused as
// a damaged share. A purchase alone; each of two purchases joined on one entry; the first of two
// posted as an older version posts (no share of it); a purchase of a folder from before shares
// were kept; a purchase in euro; a purchase left out of settlements ("Nie"); a purchase its entry
// another program paid in part; a return joined to the purchase's entry, and that purchase; an
// internal issue, which never goes to settlements.
TEST_F(WarehousePostings, AStoredDocumentWhoseSharesHoldOpensInTheEditor) {
    struct Case {
        const char* what;
        const char* operacja;
        // Makes the documents; the header record of the one opened.
        std::function<uint32_t()> make;
    };
    // The newest header of the kind (0: none).
    auto newest_of = [this](const char* kind) {
        db::WorkArea& n = area("naglowek");
        uint32_t last = 0;
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "dokument") == kind) last = r;
        }
        return last;
    };
    auto of_two = [this](bool older, size_t which) {
        return [this, older, which] {
            std::vector<uint32_t> heads;
            std::vector<std::string> refs;
            if (older)
                two_purchases_the_first_posted_as_older_versions_post(heads, refs);
            else
                two_purchases(heads, refs);
            return heads.size() == 2 ? heads[which] : 0u;
        };
    };
    auto with_return = [this, newest_of](bool the_return) {
        return [this, newest_of, the_return] {
            return_kind("rozrach", "1");
            const uint32_t bought = purchase().recno();
            wh_state_.reset();
            EXPECT_FALSE(save_return(0, "FZ 7/2024", "Fo ", "FZ 7/2024", false).empty());
            return the_return ? newest_of("Zd ") : bought;
        };
    };
    const Case cases[] = {
        {"a purchase", "4 E", [this] { return purchase().recno(); }},
        {"the first of two on one entry", "4 E", of_two(false, 0)},
        {"the second of two on one entry", "4 E", of_two(false, 1)},
        {"the first of two, posted as an older version", "4 E", of_two(true, 0)},
        {"the second of two, the first posted as an older version", "4 E", of_two(true, 1)},
        {"a purchase of a folder from before shares were kept", "4 E",
         [this] {
             const uint32_t rec = purchase().recno();
             // The folder as an older version leaves it: no table of shares at all.
             if (db::areas().find("rozr_dok")) db::_close_only("rozr_dok");
             for (const char* ext : {".dbf", ".cdx"}) {
                 const std::string share = db::find_file_nocase(db::table_folder("ROZR_DOK"),
                                                                std::string("ROZR_DOK") + ext);
                 EXPECT_FALSE(share.empty()) << ext;
                 if (!share.empty()) std::filesystem::remove(share);
             }
             return rec;
         }},
        {"a purchase in euro", "4 E",
         [this] {
             begin_purchase("FZ 7/2024");
             mv::assign("_waluta", Value("EUR"));
             mv::assign("kurs_wal", Value(1));
             mv::assign("_id_kurs", Value("NBP1"));
             rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
             deducted_in_full();
             db::WorkArea& t = area("tymczas");
             for (t.go_top(); !t.eof(); t.skip(1)) db::put_field(t, "wcena", Value(0.50));
             t.table().flush_record();
             mv::assign("_kw_podatku", Value(6.33));
             EXPECT_TRUE(save_wh());
             return last_purchase().recno();
         }},
        {"a purchase left out of settlements", "4 E",
         [this] {
             set("sp_rozr", Value(2));
             keys().key('N');
             const uint32_t rec = purchase().recno();
             set("sp_rozr", Value(1));
             return rec;
         }},
        {"a purchase paid in part by another program", "4 E",
         [this] {
             const uint32_t rec = purchase().recno();
             db::WorkArea& r = area("rozrach");
             const std::vector<uint32_t> entries = live("rozrach");
             EXPECT_EQ(entries.size(), 1u);
             if (!entries.empty()) r.go_to(entries.front());
             EXPECT_TRUE(zel_test::pay_entry_naming_no_document(r, area("platnosc"), 20.00));
             return rec;
         }},
        {"a return joined to the purchase's entry", "5 E", with_return(true)},
        {"the purchase a return joined", "4 E", with_return(false)},
        {"an internal issue", "1 E",
         [this, newest_of] {
             begin_wh("1");
             rows({{"A", 3, 2.0}});
             EXPECT_TRUE(save_wh());
             return newest_of("Ww ");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const uint32_t rec = c.make();
        wh_state_.reset();
        ASSERT_NE(rec, 0u);
        EXPECT_EQ(keys().pending(), 0u);
        platform::term::clear_keyboard();
        area("tymczas").table().zap();
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        db::areas().select_area(n.number());
        warehouse::ObrotyArgs a;
        a.operacja = c.operacja;
        Value opis;
        a.opisbledu = &opis;
        // The first screen the editor waits on.
        std::string shown;
        keys().action([&] { shown = platform::term::screen_text(); });
        try {
            warehouse::obroty_run(a);
            ADD_FAILURE() << "the editor ended without a screen: " << opis.as_str();
        } catch (const platform::term::ScriptEnded&) {
        }
        wh_state_.reset();
        platform::term::clear_keyboard();
        EXPECT_EQ(shown.find("jest błędny"), std::string::npos) << shown;
        EXPECT_NE(shown.find("EDYCJA"), std::string::npos) << "the editor opened on:\n" << shown;
        EXPECT_NE(opis.as_str(), "Bl`e`dny udzial` dokumentu w rozrachunku");
    }
}

// A purchase of an enterprise without a VAT register as its editor makes it (5 A at 2.50 and
// 3 B at 5.00: 27.50, no VAT) owes the supplier 27.50 under "FZ 7/2024"; saved and deleted with
// its settlement ("Usuna`c` wszystkie") it is deleted, its entry with it: nothing is left owed.
TEST_F(WarehousePostings, APurchaseOfAnEnterpriseWithoutVatIsDeletedWithItsSettlement) {
    ASSERT_TRUE(save_purchase_without_vat_register());
    wh_state_.reset();
    const std::string odn = db::field_text(last_purchase(), "odnosnik");
    EXPECT_DOUBLE_EQ(db::field_num(last_purchase(), "kw_podatku"), 0);
    const int entries = each_entry_of(odn, [](db::WorkArea& r) {
        EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_dowodu")), "FZ 7/2024");
        EXPECT_DOUBLE_EQ(db::field_num(r, "do_zaplaty"), 27.50);
        EXPECT_DOUBLE_EQ(db::field_num(r, "kw_pod_doz"), 0);
    });
    ASSERT_EQ(entries, 1);
    EXPECT_TRUE(delete_with_settlement(odn));
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")), (std::map<std::string, double>{}));
    EXPECT_TRUE(live("rozrach").empty());
    EXPECT_TRUE(live("naglowek").empty());
}

// A purchase of an enterprise without a VAT register as its editor makes it: 5 A at 2.50 and
// 3 B at 5.00 are 27.50, no VAT. Its header holds 27.50 and no VAT ("0"), and its entry under
// "FZ 7/2024" owes the 27.50 and no VAT: the ledger check of the folder finds each document
// owing its header's gross.
TEST_F(WarehousePostings, APurchaseOfAnEnterpriseWithoutVatOwesItsHeadersAmount) {
    ASSERT_TRUE(save_purchase_without_vat_register());
    wh_state_.reset();
    db::WorkArea& n = last_purchase();
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 27.50);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 0);
    EXPECT_EQ(platform::rtrim(db::field_text(n, "o_p_vat")), "0");
    const std::string odn = db::field_text(n, "odnosnik");
    const int entries = each_entry_of(odn, [](db::WorkArea& r) {
        EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_dowodu")), "FZ 7/2024");
        EXPECT_DOUBLE_EQ(db::field_num(r, "wartosc"), 27.50);
        EXPECT_DOUBLE_EQ(db::field_num(r, "do_zaplaty"), 27.50);
        EXPECT_DOUBLE_EQ(db::field_num(r, "kw_pod_doz"), 0);
    });
    EXPECT_EQ(entries, 1);
}

// Two purchases on "FZ 7/2024" (67.66 joined); the first's number corrected to "FZ 8/2024" at
// another station, which dies in its settlement's write (the journal committed, the header on
// "FZ 8/2024", the entry as it was). This station's start leaves what the other station left:
// the 67.66 stays under "FZ 7/2024". The other station's own start finishes its settlement
// step: each purchase then owes 33.83 under the number its header names.
TEST_F(WarehousePostings, TheStartFinishesTheSettlementOnlyOfItsOwnStationsDocument) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    two_purchases(heads, refs);
    area("tymczas").table().zap();
    killed_at_another_station([&] {
        open_ledgers();
        posting_settings();
        platform::suite::set_posting_fault([](std::string_view point) {
            if (point == "settlement:record") raise(SIGKILL);
        });
        save_again_under(heads[0], "     1", "FZ 8/2024");
    });
    start_after_kill();
    posting_settings();
    db::WorkArea& n = area("naglowek");
    n.go_to(heads[0]);
    ASSERT_EQ(platform::alltrim(db::field_text(n, "nr_obcego")), "FZ 8/2024");
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
    // The other station started again: its start finishes its document's settlement step.
    killed_at_another_station([&] {
        open_ledgers();
        posting_settings();
        zel_test::recover_with_tables();
        std::fflush(nullptr);
        raise(SIGKILL);
    });
    start_after_kill();
    posting_settings();
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}));
    (void)platform::suite::left_unposted();
}

// A purchase on "FZ 7/2024" (33.83) and a return to the supplier entered against the same
// invoice (2 A at 2.50: 5.00 and 1.15 VAT taken back) are settled in one entry of 27.68 (33.83
// less 6.15): each share is sound though the entry holds less than the purchase's and more
// than the return's. Either deleted with its settlement ("Usuna`c` wszystkie") is deleted and
// leaves the other's amount owed: -6.15 after the purchase (its stock left as it stands, part
// of it returned), 33.83 after the return; the purchase saved again under another number of
// the supplier's takes its 33.83 there and leaves the return's -6.15.
TEST_F(WarehousePostings, APurchaseAndAReturnInOneEntryAreEachDeletedWithTheirShare) {
    for (const bool purchase_first : {true, false}) {
        SCOPED_TRACE(purchase_first ? "the purchase deleted" : "the return deleted");
        TearDown();
        SetUp();
        const std::string purchase_odn = db::field_text(purchase(), "odnosnik");
        const uint32_t purchase_rec = last_purchase().recno();
        wh_state_.reset();
        area("tymczas").table().zap();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zd ")},
                         {"nazwa_dok", Value("Zwrot do dostawcy")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("4")},
                         {"rozrach", Value("1")}});
        begin_wh("5");
        mv::assign("_dok_obcy", Value("Fo "));
        mv::assign("_nr_obcy", Value("FZ 7/2024"));
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
        rows({{"A", 2, 2.5}});
        db::WorkArea& t = area("tymczas");
        t.go_to(1);
        db::put_field(t, "odl_vat", Value("P"));
        db::put_field(t, "vat_symbol", Value("S"));
        mv::assign("_kw_podatku", Value(1.15));
        ASSERT_TRUE(save_wh());
        const std::string return_odn = mv::text("_odnosnik");
        wh_state_.reset();
        ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 27.68}}));
        if (purchase_first) {
            // The purchase saved again under its supplier's corrected number "FZ 9/2024": its
            // share leaves the joined entry, the return's -6.15 stays there.
            area("tymczas").table().zap();
            ASSERT_TRUE(save_again_under(purchase_rec, "     1", "FZ 9/2024"));
            wh_state_.reset();
            platform::term::clear_keyboard();
            EXPECT_EQ(
                owed_payables(area("rozrach"), live("rozrach")),
                (std::map<std::string, double>{{"1 FZ 7/2024", -6.15}, {"1 FZ 9/2024", 33.83}}));
        }
        // The purchase's goods partly returned, its deletion leaves the stock as it stands (the
        // cards then differ from the documents' movements by design).
        if (purchase_first) ledger_skip_.push_back("movement");
        std::string why;
        EXPECT_TRUE(zel_test::delete_quietly(purchase_first ? purchase_odn : return_odn, why,
                                             !purchase_first))
            << why;
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", purchase_first ? -6.15 : 33.83}}));
    }
}

// Two purchases on "FZ 7/2024" (67.66 joined); another station saves the first again with its
// supplier's number corrected to "FZ 8/2024" and a new payment term (30 April): its journal is
// committed, its settlement step still to come, when this station saves the second. This save
// leaves the first purchase's share alone (another living station's, not a state left behind):
// the 67.66 stays under "FZ 7/2024" until the other station's settlement step moves the first's
// 33.83 to "FZ 8/2024", in an entry of the term its operator gave.
TEST_F(WarehousePostings, ASaveLeavesTheShareOfADocumentAnotherStationIsSaving) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    two_purchases(heads, refs);
    area("tymczas").table().zap();
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const std::string other = std::to_string(platform::fs::station_nr() % 99 + 1);
    db::areas().close_all();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(go[1]);
        setenv("ZEL_STATION", other.c_str(), 1);
        restart();
        open_ledgers();
        posting_settings();
        warehouse::set_save_point_hook([&](std::string_view point) {
            if (point == "locks") mv::assign("_data_plat", Value(platform::make_date(2024, 4, 30)));
            if (point == "follow-up") {
                char c = 1;
                if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(4);
            }
            return true;
        });
        const bool saved = save_again_under(heads[0], "     1", "FZ 8/2024");
        std::fflush(nullptr);
        _exit(saved ? 0 : 3);
    }
    close(ready[1]);
    close(go[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    restart();
    open_ledgers();
    posting_settings();
    area("tymczas").table().zap();
    const bool saved = save_again_under(heads[1], "     1", "FZ 7/2024");
    wh_state_.reset();
    platform::term::clear_keyboard();
    const std::map<std::string, double> meanwhile = owed_payables(area("rozrach"), live("rozrach"));
    ASSERT_EQ(write(go[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(go[1]);
    EXPECT_TRUE(saved);
    EXPECT_EQ(meanwhile, (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    restart();
    open_ledgers();
    posting_settings();
    EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}));
    db::WorkArea& r = area("rozrach");
    for (uint32_t rec : live("rozrach")) {
        r.go_to(rec);
        if (platform::alltrim(db::field_text(r, "nr_dowodu")) == "FZ 8/2024") {
            EXPECT_EQ(db::field_value(r, "data_plat").date(), platform::make_date(2024, 4, 30));
        }
    }
}

namespace {

// The ledger check's lines of the settlements rule (and the reader's own failures).
std::vector<std::string> settlement_lines(zel_test::LedgerWatch& watch) {
    std::vector<std::string> out;
    for (const std::string& v : watch.violations())
        if (v.rfind("settlements:", 0) == 0 || v.rfind("ledger check", 0) == 0) out.push_back(v);
    return out;
}

// A purchase's header line in the check's words: "0001 1 <number> (<reference>)".
std::string check_name(db::WorkArea& n) {
    return "0001 1 " + platform::alltrim(db::field_text(n, "nr_dowodu")) + " (" +
           platform::alltrim(db::field_text(n, "odnosnik")) + ")";
}

}  // namespace

// A posted purchase (33.83 of supplier 1 on "FZ 7/2024") saved again to supplier 2: its save
// settled keeps the ledger check's rules; its settlement step lost (given up at its write, as a
// loss between the journal's commit and the settlement's leaves it) leaves the purchase owing
// nothing under supplier 2, which its header names, and its 33.83 under supplier 1, which no
// header names: both said.
TEST_F(WarehousePostings, ThePurchaseOwesUnderItsHeadersSupplierOrTheLedgerCheckSaysSo) {
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the settlement step lost" : "settled");
        TearDown();
        SetUp();
        ledger_by_the_test();
        ASSERT_TRUE(save_purchase());
        const uint32_t rec = last_purchase().recno();
        wh_state_.reset();
        area("tymczas").table().zap();
        zel_test::LedgerWatch watch;
        watch.start(dir);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        watch.resaved(platform::alltrim(db::field_text(n, "odnosnik")));
        if (lost)
            platform::suite::set_posting_fault([](std::string_view point) {
                if (point == "settlement:record") throw std::runtime_error("lost");
            });
        keys().key(platform::term::K_ENTER);  // the message of a settlement not written
        const bool saved = save_again_under(rec, "     2", "FZ 7/2024");
        platform::suite::set_posting_fault({});
        ASSERT_TRUE(saved);
        wh_state_.reset();
        if (!lost) platform::term::clear_keyboard();
        n.go_to(rec);
        ASSERT_TRUE(db::field_value(n, "rozrach").as_log(false));
        if (!lost) {
            EXPECT_EQ(settlement_lines(watch), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
                  (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
        const std::vector<std::string> v = settlement_lines(watch);
        const std::string entry = "0001 1 settlement z Fo FZ 7/2024 of 1";
        EXPECT_EQ(v, (std::vector<std::string>{
                         "settlements: " + check_name(n) +
                             ": owes nothing under its header's Fo FZ 7/2024 of 2: its 33.83 "
                             "stands under " +
                             entry,
                         "settlements: " + entry +
                             ": holds 33.83 (owes 33.83) under a key no document's header names"}));
    }
}

// Purchase 1 on "FZ 7/2024" (33.83) saved again to "FZ 8/2024", then purchase 2 received on
// "FZ 7/2024": it joins the entry purchase 1 left at 0.00. Where that entry still names
// purchase 1, the check says a stale name holds purchase 2's amount, not that purchase 1 owes
// twice (it owes its 33.83 once, under "FZ 8/2024"); where the entry passed to purchase 2,
// nothing is said.
TEST_F(WarehousePostings, AStaleNameOnAJoinedEntryIsNotSaidToOweTwice) {
    ledger_by_the_test();
    zel_test::LedgerWatch watch;
    watch.start(dir);
    ASSERT_TRUE(save_purchase());
    db::WorkArea& first = last_purchase();
    const uint32_t rec = first.recno();
    const std::string ref1 = db::field_text(first, "odnosnik");
    wh_state_.reset();
    area("tymczas").table().zap();
    ASSERT_TRUE(save_again_under(rec, "     1", "FZ 8/2024"));
    wh_state_.reset();
    area("tymczas").table().zap();
    ASSERT_TRUE(save_purchase());
    const std::string ref2 = platform::alltrim(db::field_text(last_purchase(), "odnosnik"));
    wh_state_.reset();
    ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}, {"1 FZ 8/2024", 33.83}}));
    bool stale = false;
    db::WorkArea& r = area("rozrach");
    for (uint32_t e : live("rozrach")) {
        r.go_to(e);
        stale = stale || (platform::alltrim(db::field_text(r, "nr_dowodu")) == "FZ 7/2024" &&
                          db::field_text(r, "vat_odn") == ref1);
    }
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::vector<std::string> v = settlement_lines(watch);
    if (!stale) {
        EXPECT_EQ(v, std::vector<std::string>{});
    } else {
        EXPECT_EQ(v, std::vector<std::string>{
                         "settlements: " + check_name(n) +
                         ": a stale name: 0001 1 settlement z Fo FZ 7/2024 of 1 names it and "
                         "holds 33.83 of " +
                         ref2});
    }
}

// A purchase paid its 33.83 at its save ("Czy dokonac` pl`atnos`ci dokumentu ?" yes) and saved
// again to supplier 2: where its payment stayed on supplier 1's entry, it owes 33.83 again
// under supplier 2 and the check says its payment is left on the other entry; where the payment
// went with it, nothing is said.
TEST_F(WarehousePostings, APaymentLeftOnAnotherSuppliersEntryIsReckoned) {
    ledger_by_the_test();
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(2));
    keys().key('T').key(platform::term::K_CTRL_W);
    ASSERT_TRUE(save_purchase());
    EXPECT_EQ(keys().pending(), 0u);
    set("sp_zaplac", Value(0));
    const uint32_t rec = last_purchase().recno();
    wh_state_.reset();
    area("tymczas").table().zap();
    ASSERT_EQ(live("platnosc").size(), 1u);
    zel_test::LedgerWatch watch;
    watch.start(dir);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    watch.resaved(platform::alltrim(db::field_text(n, "odnosnik")));
    ASSERT_TRUE(save_again_under(rec, "     2", "FZ 7/2024"));
    wh_state_.reset();
    platform::term::clear_keyboard();
    // Where the payment stands: the supplier of its entry.
    std::string paid_at;
    db::WorkArea& p = area("platnosc");
    db::WorkArea& r = area("rozrach");
    p.go_to(live("platnosc").front());
    for (uint32_t e : live("rozrach")) {
        r.go_to(e);
        if (db::field_text(r, "rozr_odn") == db::field_text(p, "rozr_odn"))
            paid_at = platform::alltrim(db::field_text(r, "kontrahent"));
    }
    n.go_to(rec);
    const std::vector<std::string> v = settlement_lines(watch);
    if (paid_at == "2") {
        EXPECT_EQ(v, std::vector<std::string>{});
    } else {
        ASSERT_EQ(paid_at, "1");
        EXPECT_EQ(v, std::vector<std::string>{
                         "settlements: " + check_name(n) +
                         ": owes 33.83 under 0001 1 settlement z Fo FZ 7/2024 of 2, its payment "
                         "of 33.83 left on 0001 1 settlement z Fo FZ 7/2024 of 1"});
    }
}

// Two purchases received on one supplier's invoice "FZ 7/2024" (33.83 each, joined in one entry
// of 67.66), the first's supplier number corrected to "FZ 8/2024" and killed before each write
// it makes to any file (between its journal's commit and its settlement's among them); after
// the next start the second is corrected to "FZ 8/2024" too, before the first is saved again.
// Whatever point the kill came at, each purchase then owes its 33.83 once, under the number
// its header names: 67.66 under "FZ 8/2024" where the first's correction stands, else 33.83
// under each number.
TEST_F(WarehousePostings, AnInterruptedNumberChangeOfAJoinedPurchaseHoldsWhicheverIsSavedNext) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    two_purchases(heads, refs);
    ASSERT_EQ(owed_payables(area("rozrach"), live("rozrach")),
              (std::map<std::string, double>{{"1 FZ 7/2024", 67.66}}));
    area("tymczas").table().zap();
    const std::string kept = kept_folder();
    int runs = 0, corrected = 0;
    zel_test::FileKillLoop loop = kill_loop_from(kept);
    loop.step = 2;
    loop.stride = 1;
    loop.work = [&] { return save_again_under(heads[0], "     1", "FZ 8/2024"); };
    loop.check = [&](const zel_test::KillRun&) {
        ++runs;
        start_after_kill();
        posting_settings();
        (void)platform::suite::left_unposted();
        ASSERT_EQ(live("naglowek").size(), 2u);
        ASSERT_TRUE(save_again_under(heads[1], "     1", "FZ 8/2024"));
        wh_state_.reset();
        area("tymczas").table().zap();
        platform::term::clear_keyboard();
        std::map<std::string, double> owed;
        db::WorkArea& n = area("naglowek");
        for (uint32_t h : heads) {
            n.go_to(h);
            owed["1 " + platform::alltrim(db::field_text(n, "nr_obcego"))] += 33.83;
        }
        corrected += owed.size() == 1;
        for (auto& [who, amount] : owed) amount = platform::e_round(amount, 2);
        EXPECT_EQ(owed_payables(area("rozrach"), live("rozrach")), owed);
    };
    const int killed = zel_test::kill_at_every_file_point(loop);
    zel_test::remove_tree(kept);
    EXPECT_GT(runs, 10);
    EXPECT_GT(corrected, 0);
    std::fprintf(stderr, "number change killed at %d points, %d with the correction standing\n",
                 killed, corrected);
}

// A new purchase on "FZ 7/2024" (33.83) killed before each write it makes to any file: after
// the next start its entry stands only with its header marked as passed to settlements (an
// entry without the mark is one the statement's settlement run posts a second time), and a
// header marked so has its entry.
TEST_F(WarehousePostings, ANewPurchaseKilledAnywhereHasItsEntryOnlyWithItsMark) {
    const std::string kept = kept_folder();
    int runs = 0, entries = 0;
    zel_test::FileKillLoop loop = kill_loop_from(kept);
    loop.step = 2;
    loop.stride = 1;
    loop.work = [&] { return save_purchase(); };
    loop.check = [&](const zel_test::KillRun&) {
        ++runs;
        start_after_kill();
        posting_settings();
        (void)platform::suite::left_unposted();
        const std::map<std::string, double> owed = owed_payables(area("rozrach"), live("rozrach"));
        bool marked = false;
        db::WorkArea& n = area("naglowek");
        for (uint32_t h : live("naglowek")) {
            n.go_to(h);
            marked = marked || db::field_value(n, "rozrach").as_log(false);
        }
        entries += !owed.empty();
        EXPECT_EQ(marked, !owed.empty()) << ::testing::PrintToString(owed);
        if (!owed.empty()) {
            EXPECT_EQ(owed, (std::map<std::string, double>{{"1 FZ 7/2024", 33.83}}));
        }
    };
    const int killed = zel_test::kill_at_every_file_point(loop);
    zel_test::remove_tree(kept);
    EXPECT_GT(runs, 10);
    EXPECT_GT(entries, 0);
    std::fprintf(stderr, "new purchase killed at %d points, %d with its entry\n", killed, entries);
}

// The same number change of the first of two purchases joined on "FZ 7/2024", cut short by a
// loss of power before each change it makes to a file: after the next start each purchase owes
// its 33.83 under the number its header names (the ledger's rules hold), and after the second
// is corrected to "FZ 8/2024" too, both owe 67.66 there, or 33.83 under each number where the
// first's correction did not stand.
TEST_F(WarehousePostings, ANumberChangeOfAJoinedPurchaseLostAtAnyChangeHoldsWhicheverIsSavedNext) {
    std::vector<uint32_t> heads;
    std::vector<std::string> refs;
    two_purchases(heads, refs);
    area("tymczas").table().zap();
    const auto next_start = [this] {
        zel_test::recover_before_tables();
        restart();
        if (HasFatalFailure()) return;
        open_ledgers();
        posting_settings();
        zel_test::recover_with_tables();
        (void)platform::suite::left_unposted();
    };
    const auto owed_by_headers = [this, heads] {
        std::map<std::string, double> owed;
        db::WorkArea& n = area("naglowek");
        for (uint32_t h : heads) {
            n.go_to(h);
            owed["1 " + platform::alltrim(db::field_text(n, "nr_obcego"))] += 33.83;
        }
        for (auto& [who, amount] : owed) amount = platform::e_round(amount, 2);
        return owed;
    };
    const auto owing_as_headers = [this, owed_by_headers](const char* when) {
        std::vector<std::string> out;
        if (owed_payables(area("rozrach"), live("rozrach")) != owed_by_headers())
            out.push_back(std::string(when) + ": the entries owe other than the headers name");
        return out;
    };
    db::areas().close_all();
    zel_test::PowerLossLoop l;
    l.folder = dir;
    l.open = [this] {
        start_of_run();
        open_run_tables();
        open_ledgers();
        posting_settings();
    };
    l.work = [this, heads] { return save_again_under(heads[0], "     1", "FZ 8/2024"); };
    l.recover = next_start;
    l.state = [] {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "dokument"},
                                      {"czas", "data_obow", "data_kontr", "data_zakld"});
    };
    l.told_state = [] {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "dokument", "rozrach"},
                                      {"czas", "data_obow", "data_kontr", "data_zakld"});
    };
    l.more = [owing_as_headers] { return owing_as_headers("after the start"); };
    l.again = [this, next_start, heads] {
        next_start();
        area("tymczas").table().zap();
        const bool saved = save_again_under(heads[1], "     1", "FZ 8/2024");
        platform::term::clear_keyboard();
        return saved;
    };
    l.more_after_again = [owing_as_headers] {
        return owing_as_headers("the second corrected after the start");
    };
    l.stride = 3;
    l.step = 10;
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(l);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}
