// The postings after a save passed on (czy_przesyly not "nie", not a serial run): the book of
// revenue and expenses and the VAT register receive the saved invoice and their marks reach the
// saved header; a posting switched off leaves its mark unset while the next one still runs; a
// receipt's own settings stand only for its postings.
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/folders.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class Driver2Postings : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        ASSERT_TRUE(db::_open_set("KONTRAHE | VAT | SUMY_VAT | VAT_WAL | KSIEGA | OPIS", ""));
        ASSERT_TRUE(db::_open_local(platform::suite::config_folder(), "PRZEDS", "przeds"));
        mark_kind("Fa ", {{"ksiega", "1"}, {"rodz_ewid", "SP"}, {"nr_ewid", "1"}, {"fk", "0"}});
        for (const char* f : {"_wrk_vat", "p_vat", "_wrk_ksiega", "p_ksiega"}) set(f, Value(true));
        for (const char* f : {"_wrk_fk", "p_fk", "_wrk_ryczalt", "p_ryczalt", "_wrk_rozrach"})
            set(f, Value(false));
        set("sp_vat", Value(1));
        set("sp_ksieg", Value(1));
        set("sp_zamfakt", Value(0));
        set("p_query", Value(1));
        set("pikoperator", Value("TESTER"));
    }
    // An invoice of the kind saved and passed on by an operator (no serial run).
    bool save_passed_on() {
        begin();
        lines({{"A", 5}});
        mv::assign("nSeryjny", Value(0));
        mv::assign("bylo_f10", Value(true));
        mv::assign("czy_ksieg", Value(true));
        return sales::write_all(Value("tak"), Value(false), Value());
    }
    db::WorkArea& saved_header() {
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        return n;
    }
    int entries(const char* alias, const std::string& odnosnik) {
        db::WorkArea& w = area(alias);
        int count = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() && db::has_field(w, "odnosnik") &&
                db::field_text(w, "odnosnik") == odnosnik)
                ++count;
        }
        return count;
    }
};

TEST_F(Driver2Postings, ASavedInvoiceReachesTheBookAndTheVatRegisterAndItsHeaderKeepsTheMarks) {
    ASSERT_TRUE(save_passed_on());
    db::WorkArea& n = saved_header();
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_GT(db::field_num(n, "lp"), 0);
    EXPECT_EQ(db::field_num(n, "do_vat"), 1);
    EXPECT_EQ(entries("vat", odn), 1);
    EXPECT_GE(entries("ksiega", odn), 1);
    db::WorkArea& k = area("ksiega");
    for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
        k.go_to(r);
        if (db::field_text(k, "odnosnik") != odn) continue;
        EXPECT_EQ(db::field_num(k, "lp"), db::field_num(n, "lp"));
    }
    EXPECT_EQ(log_lines(6003).size(), 1u);
}

TEST_F(Driver2Postings, APostingSwitchedOffLeavesItsMarkUnsetAndTheNextOneStillRuns) {
    struct Case {
        double sp_ksieg, sp_vat;
        bool book, vat;
    };
    for (const Case& c :
         {Case{3, 1, false, true}, Case{1, 3, true, false}, Case{3, 3, false, false}}) {
        SCOPED_TRACE(std::to_string(c.sp_ksieg) + "/" + std::to_string(c.sp_vat));
        area("tymczas").table().zap();
        set("sp_ksieg", Value(c.sp_ksieg));
        set("sp_vat", Value(c.sp_vat));
        ASSERT_TRUE(save_passed_on());
        db::WorkArea& n = saved_header();
        const std::string odn = db::field_text(n, "odnosnik");
        EXPECT_EQ(db::field_num(n, "lp") > 0, c.book);
        EXPECT_EQ(db::field_num(n, "do_vat") == 1, c.vat);
        EXPECT_EQ(entries("vat", odn), c.vat ? 1 : 0);
        EXPECT_EQ(entries("ksiega", odn) > 0, c.book);
    }
}

TEST_F(Driver2Postings, AReceiptPostsUnderItsOwnSettingsAndTheGeneralOnesComeBack) {
    set("sp_kspr", Value(3));
    set("sp_vatpr", Value(3));
    begin();
    lines({{"A", 1}});
    mv::assign("nSeryjny", Value(0));
    mv::assign("bylo_f10", Value(true));
    mv::assign("czy_ksieg", Value(true));
    mv::assign("czy_parag", Value(true));
    mv::assign("_nip_parag", Value(""));
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    db::WorkArea& n = saved_header();
    EXPECT_EQ(db::field_num(n, "lp"), 0);
    EXPECT_EQ(db::field_num(n, "do_vat"), 0);
    EXPECT_EQ(mv::num("sp_ksieg"), 1);
    EXPECT_EQ(mv::num("sp_vat"), 1);
}

// The change for the customer after an interactive sale: the amount handed over is asked, the
// amount paid kept for the settlement; an automatic run and a cash-register sale ask nothing.
TEST_F(Driver2Postings, AnInteractiveSaleAsksTheAmountHandedOverAndKeepsWhatWasPaid) {
    set("sp_reszta", Value(true));
    struct Case {
        double seryjny;
        bool kasa;
        bool asked;
    };
    for (const Case& c : {Case{0, false, true}, Case{2, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(std::to_string(c.seryjny) + (c.kasa ? " kasa" : ""));
        area("tymczas").table().zap();
        begin();
        lines({{"A", 5}});
        mv::assign("nSeryjny", Value(c.seryjny));
        mv::assign("bylo_f10", Value(true));
        mv::assign("czy_kasa", Value(c.kasa));
        state_->declare("kw_zaplaty", Value(0));
        if (c.asked) keys().type("100").key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_DOUBLE_EQ(mv::num("kw_zaplaty"), c.asked ? 61.5 : 0);
    }
}

// An enterprise on the lump-sum register (no book): a saved invoice is entered with its net
// value per lump-sum rate of its lines, each in the register's column of that rate (3 % in
// column 1, 8.5 % in column 3: the columns the statement of documents posts them in; a line
// without a rate in none), its position kept as the header's mark; a price correction is entered
// with the difference of each line against the value it corrects.
class Driver2LumpSum : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        ASSERT_TRUE(db::_open_set("KONTRAHE | VAT | SUMY_VAT | VAT_WAL | KSIEGA | OPIS | RYCZALT | "
                                  "RYCZAL_S",
                                  ""));
        ASSERT_TRUE(db::_open_local(platform::suite::config_folder(), "PRZEDS", "przeds"));
        for (const char* k : {"Fa ", "Kf "})
            mark_kind(k, {{"ksiega", "1"}, {"rodz_ewid", "SP"}, {"nr_ewid", "1"}, {"fk", "0"}});
        for (const char* f : {"_wrk_ryczalt", "p_ryczalt"}) set(f, Value(true));
        for (const char* f : {"_wrk_vat", "p_vat", "_wrk_ksiega", "p_ksiega", "_wrk_fk", "p_fk",
                              "_wrk_rozrach"})
            set(f, Value(false));
        set("sp_ksieg", Value(1));
        set("sp_zaokr", Value(0.01));
        set("sp_zamfakt", Value(0));
        set("p_query", Value(1));
        set("pikoperator", Value("TESTER"));
    }
    void passed_on() {
        mv::assign("nSeryjny", Value(0));
        mv::assign("bylo_f10", Value(true));
        mv::assign("czy_ksieg", Value(false));
    }
    // The document's first line at the lump-sum rate of 3 %, saved and passed on.
    bool passed_on_at_3_percent() {
        db::WorkArea& t = area("tymczas");
        t.go_top();
        db::put_field(t, "ryczalt", Value(3.0));
        passed_on();
        return sales::write_all(Value("tak"), Value(false), Value());
    }
    // The register entry of the document: "lp kw_0 kw_1 ... kw_9" (amounts as numbers).
    std::string entry(const std::string& odn) {
        db::WorkArea& w = area("ryczalt");
        std::string out;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || db::field_text(w, "odnosnik") != odn) continue;
            out += qty(db::field_num(w, "lp"));
            for (int i = 0; i < 10; ++i) {
                std::string field = "kw_";
                field += std::to_string(i);
                out += ' ';
                out += qty(db::field_num(w, field));
            }
        }
        return out;
    }
};

TEST_F(Driver2LumpSum, AnInvoiceAndItsPriceCorrectionAreEnteredByTheLinesRates) {
    // A: 5 x 10 at 3 %; B: 2 x 7.5 at 8.5 %; A again: 1 x 10 without a rate.
    begin();
    lines({{"A", 5}, {"B", 2, 7.5}, {"A", 1}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "ryczalt", Value(3.0));
    t.skip();
    db::put_field(t, "ryczalt", Value(8.5));
    passed_on();
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    const std::string odn = mv::text("_odnosnik");
    EXPECT_EQ(entry(odn), "1 0 50 0 15 0 0 0 0 0 0");
    db::WorkArea& n = area("naglowek");
    const uint32_t rec = live("naglowek").back();
    n.go_to(rec);
    EXPECT_DOUBLE_EQ(db::field_num(n, "lp"), 1);
    state_.reset();
    t.table().zap();

    // The price of A (3 %) raised to 12: 60 against the 50 corrected.
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kf ")},
                     {"nazwa_dok", Value("Faktura korygujaca")},
                     {"oper_kier", Value("-")},
                     {"magazyn", Value("T")},
                     {"ksiega", Value("1")},
                     {"rodz_ewid", Value("SP")},
                     {"nr_ewid", Value("1")},
                     {"fk", Value("0")}});
    open_as(13, rec);
    // The kind "Kf " here bears no correction's marks: its header's VAT is not the one the
    // ledger check's totals rule reckons for a correction.
    ledger_skip_.push_back("totals");
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    propose_number("Kf ");
    mv::assign("_data_dok", Value(platform::make_date(2024, 3, 20)));
    db::WorkArea& a = work_line("A");
    db::put_field(a, "cena_sp", Value(12.0));
    sales::_oblicz(Value(6));
    sales::daj_wart_vat(sales::totals_kind());
    passed_on();
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    EXPECT_EQ(entry(mv::text("_odnosnik")), "2 0 10 0 0 0 0 0 0 0 0");
    EXPECT_EQ(entry(odn), "1 0 50 0 15 0 0 0 0 0 0");
    db::semaf_f(true);
}

// A return of 3 of the 5 A invoiced at 3 % is entered against the invoice's 50.00 with its own
// value negative, -30.00 in the 3 % column: the register's income goes down by what came back.
TEST_F(Driver2LumpSum, AReturnIsEnteredWithItsValueNegative) {
    begin();
    lines({{"A", 5}});
    ASSERT_TRUE(passed_on_at_3_percent());
    const std::string invoice = mv::text("_odnosnik");
    ASSERT_EQ(entry(invoice), "1 0 50 0 0 0 0 0 0 0 0");
    state_.reset();
    area("tymczas").table().zap();

    begin_return(invoice);
    lines({{"A", 3}});
    try {
        ASSERT_TRUE(passed_on_at_3_percent());
    } catch (const platform::term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
    }
    const std::string ret = mv::text("_odnosnik");
    ASSERT_NE(ret, invoice);
    EXPECT_EQ(entry(ret), "2 0 -30 0 0 0 0 0 0 0 0");
    EXPECT_EQ(entry(invoice), "1 0 50 0 0 0 0 0 0 0 0");
    db::semaf_f(true);
}

// An invoice in euro (at 4.0, the rate taken for income tax too) enters a register kept in whole
// złoty converted first and rounded after: B 1 x 10.40 EUR at 3 % is 41.60 zł, 42 (rounded in
// euro first, 10 and so 40).
TEST_F(Driver2LumpSum, AnInvoiceInEuroIsRoundedInZlotyAfterItsConversion) {
    set("sp_zaokr", Value(1));
    set("sp_wyb_kwal", Value(1));
    begin();
    mv::assign("jest_waluta", Value(true));
    mv::assign("_waluta", Value("EUR"));
    mv::assign("_id_kurs", Value("000001"));
    mv::assign("_wart_kursu", Value(4.0));
    lines({{"B", 1, 10.40}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "ryczalt", Value(3.0));
    passed_on();
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    EXPECT_EQ(entry(mv::text("_odnosnik")), "1 0 42 0 0 0 0 0 0 0 0");
    db::semaf_f(true);
}

// The save opens no lump-sum tables of its own: the register's posting takes them for itself and
// gives them back, so that the invoice is entered (and its month's closure checked) all the same.
TEST_F(Driver2LumpSum, AnInvoiceIsEnteredWhenTheSaveHasNotOpenedTheRegister) {
    db::_close_only("ryczalt");
    db::_close_only("ryczal_s");
    begin();
    lines({{"A", 5}});
    ASSERT_TRUE(passed_on_at_3_percent());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_EQ(db::areas().find("ryczalt"), nullptr);
    EXPECT_EQ(db::areas().find("ryczal_s"), nullptr);
    ASSERT_TRUE(db::_open_set("RYCZALT | RYCZAL_S", ""));
    EXPECT_EQ(entry(odn), "1 0 50 0 0 0 0 0 0 0 0");
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_DOUBLE_EQ(db::field_num(n, "lp"), 1);
    db::semaf_f(true);
}

}  // namespace
