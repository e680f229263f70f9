// An invoice passed on to the book, the VAT register, finance-accounting and settlements, then
// edited and saved again: the edit replaces what the document posted. Its settlement holds the
// new amounts once (an entry under the old customer or number is cancelled), the book and
// finance-accounting keep one entry of the document at its position (in finance-accounting the
// rows of the goods accounts and the document's own net and VAT, as "Dokumentu + Towaro`w"
// asks), and the VAT register one entry.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/suite/posting/posting.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "posting/statements/statements.h"
#include "print/engine/engine.h"
#include "tests/sales/driver/postings_fixture.h"
#include "tests/support/other_station.h"
#include "tests/support/quiet_deletion.h"
#include "tests/support/suite_payments.h"

namespace print {
// The amount paid for the printed document, as the printout's driver reads it.
double daj_zapl_for_print();
}  // namespace print

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

using Driver2EditPostings = driver_testing::PostingsSave;

TEST_F(Driver2EditPostings, AnEditReplacesWhatTheDocumentPosted) {
    struct Case {
        const char* name;
        bool euro;
        double a;                 // the new quantity of A (10.00 each, 23% VAT)
        const char* kontrahent;   // the new customer, nullptr: unchanged
        const char* numer;        // the new number text, nullptr: unchanged
        double gross, vat, book;  // the settlement's gross and VAT, the book's amount
    } cases[] = {
        {"unchanged", false, 5, nullptr, nullptr, 61.50, 11.50, 50},
        {"lower total", false, 3, nullptr, nullptr, 36.90, 6.90, 30},
        {"higher total", false, 7, nullptr, nullptr, 86.10, 16.10, 70},
        {"another customer", false, 5, "     2", nullptr, 61.50, 11.50, 50},
        {"another number", false, 6, nullptr, "FV 99/2024", 73.80, 13.80, 60},
        {"currency invoice, higher total", true, 6, nullptr, nullptr, 73.80, 0, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const uint32_t rec = invoice(5, c.euro);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
        const double lp = db::field_num(n, "lp");
        ASSERT_GT(lp, 0);
        ASSERT_TRUE(db::field_value(n, "rozrach").as_log());
        ASSERT_EQ(db::field_num(n, "do_fk"), 1);
        const FkParts fk_before = fk_parts(odn);
        ASSERT_EQ(fk_before.accounts.records, 1);
        ASSERT_EQ(fk_before.own.records, 2);
        ASSERT_EQ(fk_before.own.positions, fk_before.accounts.positions);

        open_for_edit(rec);
        if (c.kontrahent || c.numer) ledger_resaved(odn);
        if (c.a != 5) change_quantity("A", c.a);
        if (c.kontrahent) mv::assign("_kontrahent", Value(c.kontrahent));
        if (c.numer) mv::assign("text_dowodu", Value(c.numer));
        // The book's message is passed, and the old settlement entry is cancelled when the
        // operator agrees.
        if (c.kontrahent || c.numer)
            keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
        EXPECT_EQ(keys().pending(), 0u);
        state_.reset();

        n.go_to(rec);
        EXPECT_DOUBLE_EQ(db::field_num(n, "lp"), lp);
        const Entry book = entries("ksiega", odn, "kwota");
        EXPECT_EQ(book.records, 1);
        EXPECT_EQ(book.positions, std::set<double>{lp});
        EXPECT_DOUBLE_EQ(book.amount, c.book);
        EXPECT_EQ(entries("vat", odn, "pozycja").records, 1);
        const FkParts fk = fk_parts(odn);
        EXPECT_EQ(fk.accounts.records, 1);
        EXPECT_EQ(fk.accounts.positions, fk_before.accounts.positions);
        EXPECT_EQ(fk.own.records, fk_before.own.records);
        EXPECT_EQ(fk.own.positions, fk_before.accounts.positions);
        EXPECT_DOUBLE_EQ(fk.accounts.amount, c.book);
        // A currency invoice's amounts in zloty at its rate of 4.00.
        EXPECT_NEAR(fk.own.amount, c.euro ? c.gross * 4 : c.gross, 0.005);
        area("fk_obr").set_order(1);
        ASSERT_TRUE(area("fk_obr").seek(Value("000112024" + platform::padr("700", 14) + " 3")));
        EXPECT_DOUBLE_EQ(db::field_num(area("fk_obr"), "obroty_ma"), fk.accounts.amount);

        const std::string kontr = c.kontrahent ? platform::alltrim(c.kontrahent) : "1";
        const std::string now = c.numer ? c.numer : numer;
        std::map<std::string, Settled> s = settlements();
        ASSERT_TRUE(s.count(kontr + " " + now)) << ::testing::PrintToString(s.size());
        EXPECT_DOUBLE_EQ(s[kontr + " " + now].wartosc, c.gross);
        EXPECT_DOUBLE_EQ(s[kontr + " " + now].do_zaplaty, c.gross);
        EXPECT_DOUBLE_EQ(s[kontr + " " + now].kw_pod_doz, c.vat);
        if (c.kontrahent || c.numer) {
            ASSERT_EQ(s.size(), 2u);
            EXPECT_DOUBLE_EQ(s["1 " + numer].wartosc, 0);
            EXPECT_DOUBLE_EQ(s["1 " + numer].do_zaplaty, 0);
            EXPECT_DOUBLE_EQ(s["1 " + numer].kw_pod_doz, 0);
        } else {
            EXPECT_EQ(s.size(), 1u);
        }
    }
}

}  // namespace

namespace {

using Driver2FkDocumentAmounts = driver_testing::PostingsSave;

// Finance-accounting set to the document's own amounts (sp_fktowar 1, no split by goods
// accounts): the save passes the invoice's net and VAT, and its header keeps the mark; saved
// again, the document's amounts stand once.
TEST_F(Driver2FkDocumentAmounts, TheSavePassesTheDocumentsNetAndVat) {
    set("sp_fktowar", Value(1));
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(db::field_num(n, "do_fk"), 1);
    const Entry fk = entries("fk_dok", odn, "kwota", "S");
    EXPECT_EQ(fk.records, 2);
    EXPECT_DOUBLE_EQ(fk.amount, 61.50);
    EXPECT_EQ(fk.positions.size(), 1u);

    open_for_edit(rec);
    change_quantity("A", 3);
    set("sp_fktowar", Value(1));
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    state_.reset();
    n.go_to(rec);
    const Entry again = entries("fk_dok", odn, "kwota", "S");
    EXPECT_EQ(again.records, 2);
    EXPECT_DOUBLE_EQ(again.amount, 36.90);
    EXPECT_EQ(again.positions, fk.positions);
}

}  // namespace

namespace {

using Driver2FkMissing = driver_testing::PostingsSave;

// Finance-accounting set to "Automatycznie" where the installation has no FK module, or the
// enterprise keeps no FK: the save says the document was not passed, and passes nothing.
TEST_F(Driver2FkMissing, TheSaveSaysTheDocumentWasNotPassed) {
    const std::pair<bool, const char*> cases[] = {{false, "brak modułu FK w tej instalacji."},
                                                  {true, "przedsiębiorstwo nie prowadzi FK."}};
    for (const auto& [module, why] : cases) {
        SCOPED_TRACE(why);
        set("sp_fktowar", Value(1));
        set("sp_ksieg", Value(3));  // no book entry: its message would come first
        set("_wrk_fk", Value(module));
        set("p_fk", Value(false));
        std::string shown;
        keys().action([&] { shown = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        const uint32_t rec = invoice(5, false);
        EXPECT_NE(shown.find("Dokument nie został przesłany do FK:"), std::string::npos) << shown;
        EXPECT_NE(shown.find(why), std::string::npos) << shown;
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        EXPECT_EQ(db::field_num(n, "do_fk"), 0);
        EXPECT_EQ(entries("fk_dok", db::field_text(n, "odnosnik"), "kwota").records, 0);
    }
}

}  // namespace

namespace {

using Driver2PaymentToFk = driver_testing::PostingsSave;

// A payment taken at the save goes to finance-accounting with its own amounts: without an
// account split of its own it is posted from the payment's amount variables (before, it was
// refused with "Brak kwot do przesl`ania do FK !" and nothing of the payment reached FK_DOK).
TEST_F(Driver2PaymentToFk, APaymentTakenAtTheSaveIsPostedWithItsAmount) {
    // The payment window accepted as proposed: the whole 61.50.
    const uint32_t rec = paid_invoice();
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(area("platnosc").table().record_count(), 1u);
    // The payment's records (empty kind) carry the amount paid.
    std::vector<double> amounts;
    db::WorkArea& f = area("fk_dok");
    for (uint32_t r = 1; r <= f.table().record_count(); ++r) {
        f.go_to(r);
        if (!f.table().deleted() && db::field_text(f, "odnosnik") == odn &&
            db::field_text(f, "rodzaj") == " ")
            amounts.push_back(db::field_num(f, "kwota"));
    }
    ASSERT_FALSE(amounts.empty());
    EXPECT_DOUBLE_EQ(*std::max_element(amounts.begin(), amounts.end()), 61.50);
    // The document's own posting stands beside it, once: its goods account and its net and VAT.
    const FkParts fk = fk_parts(odn);
    EXPECT_EQ(fk.accounts.records, 1);
    EXPECT_EQ(fk.own.records, 2);
    EXPECT_DOUBLE_EQ(fk.own.amount, 61.50);
}

}  // namespace

namespace {

using Driver2PaymentDate = driver_testing::PostingsSave;

// The header's payment date says when the document was paid: a new invoice left unpaid at its
// save keeps none, though the editor proposed today for a payment; one paid at the save carries
// the date of the payment recorded, as its payment in PLATNOSC does.
TEST_F(Driver2PaymentDate, OnlyAPaymentMadeAtTheSaveDatesTheHeader) {
    db::WorkArea& n = area("naglowek");
    const uint32_t unpaid = invoice(5, false);
    n.go_to(unpaid);
    EXPECT_TRUE(db::field_value(n, "data_zapl").date().empty())
        << platform::dtos(db::field_value(n, "data_zapl").date());
    EXPECT_EQ(area("platnosc").table().record_count(), 0u);

    const uint32_t paid = paid_invoice();
    db::WorkArea& p = area("platnosc");
    ASSERT_EQ(p.table().record_count(), 1u);
    p.go_to(1);
    const platform::Date paid_on = db::field_value(p, "data_zapl").date();
    ASSERT_FALSE(paid_on.empty());
    n.go_to(paid);
    EXPECT_EQ(db::field_value(n, "data_zapl").date().jd, paid_on.jd);
}

}  // namespace

namespace {

using Driver2PaymentToCash = driver_testing::PostingsSave;

// "Przesyłać zapłatę: Po zapytaniu" (sp_kasa 1): a cash payment taken at the save is passed to
// cash and bank after the question, the cash module's table taken for it where the save had
// not opened it; answered no, the payment stands in the settlements only. The whole 61.50 paid.
TEST_F(Driver2PaymentToCash, ACashPaymentGoesToTheCashModuleAfterTheQuestion) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(1));
        set("sp_fk", Value(3));
        if (db::areas().find("kasa_obr")) db::_close_only("kasa_obr");
        std::string asked;
        // The book's message, "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the payment window
        // accepted as proposed, then the cash question.
        keys().key(platform::term::K_ENTER).type("T").key(platform::term::K_CTRL_W);
        keys().action([&] { asked = platform::term::screen_text(); }).type(yes ? "T" : "N");
        uint32_t rec = 0;
        ASSERT_NO_FATAL_FAILURE(save_cash_invoice(rec));
        EXPECT_NE(asked.find("Czy przesłać zapłatę do KASY/BANKU ?"), std::string::npos) << asked;
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        EXPECT_EQ(db::field_num(n, "do_kasy"), yes ? 1 : 0);
        ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
        std::vector<double> cash;
        db::WorkArea& k = area("kasa_obr");
        for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
            k.go_to(r);
            if (!k.table().deleted() &&
                db::field_text(k, "nr_dowodu") == db::field_text(n, "nr_dowodu"))
                cash.push_back(db::field_num(k, "kwota"));
        }
        db::_close_only("kasa_obr");
        if (yes) {
            ASSERT_EQ(cash.size(), 1u);
            EXPECT_DOUBLE_EQ(cash[0], 61.50);
        } else {
            EXPECT_TRUE(cash.empty());
        }
    }
}

// A payment date the operator typed over the proposed one (on the continued page of the
// additional data) is the header's, though the save records no payment.
TEST_F(Driver2PaymentDate, APaymentDateTheOperatorTypedIsKeptOnAnUnpaidInvoice) {
    begin();
    lines({{"A", 2}});
    passed_on();
    mv::assign("_data_zpl", Value(platform::make_date(2024, 3, 20)));
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    state_.reset();
    area("tymczas").table().zap();
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_EQ(platform::dtos(db::field_value(n, "data_zapl").date()), "20240320");
    EXPECT_EQ(area("platnosc").table().record_count(), 0u);
}

}  // namespace

namespace {

using Driver2CurrencyRates = driver_testing::PostingsSave;

// A euro invoice whose rate record of the day before its sale holds no average rate (only the
// buying and selling ones): the book and the VAT register have no rate of theirs. Each is told
// so, and neither entry claims the average rate while its amounts were turned at 0.
TEST_F(Driver2CurrencyRates, ARateRecordWithoutItsAverageRateGivesThePostingsNoRate) {
    set("sp_wyb_kwal", Value(0));
    for (const char* f : {"_wrk_fk", "p_fk", "_wrk_rozrach"}) set(f, Value(false));
    edit("waluty", 1, {{"kurs_sred", Value(0.0)}});
    stock_testing::ScreenShot book, vat;
    keys()
        .action(book.take())
        .key(platform::term::K_ENTER)
        .key(platform::term::K_ENTER)  // the note that the book took it
        .action(vat.take())
        .key(platform::term::K_ENTER);
    begin();
    in_euro();
    mv::assign("_data_wpl", Value(platform::make_date(2024, 3, 15)));
    lines({{"A", 5}});
    passed_on();
    EXPECT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    state_.reset();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(book.text.find("Nie wybrano kursu średniego NBP  w walucie: EUR"), std::string::npos)
        << book.text;
    EXPECT_NE(book.text.find("dla potrzeb obliczenia podatku dochodowego"), std::string::npos)
        << book.text;
    EXPECT_NE(vat.text.find("dla potrzeb obliczenia podatku VAT"), std::string::npos) << vat.text;
    for (const char* alias : {"ksiega", "vat"}) {
        SCOPED_TRACE(alias);
        db::WorkArea& w = area(alias);
        const std::vector<uint32_t> rows = live(alias);
        ASSERT_FALSE(rows.empty());
        w.go_to(rows.back());
        EXPECT_EQ(db::field_num(w, "kurs_walut"), 0);
        EXPECT_EQ(platform::alltrim(db::field_text(w, "id_kurs")), "");
    }
}

}  // namespace

namespace {

using Driver2ReturnCorrection = driver_testing::PostingsSave;

// A return of 3 of the 5 A invoiced (10.00 net at 23 %) goes to finance-accounting with the
// document's own amounts negative, -30.00 net and -6.90 VAT, -36.90 in all, and to the VAT
// register as -30.00 and -6.90.
TEST_F(Driver2ReturnCorrection, AReturnCorrectionPostsItsAmountsNegative) {
    // The return kind posted as the invoice's kind is.
    mark_kind(
        sale_return_kind(),
        {{"ksiega", "1"}, {"rodz_ewid", "SP"}, {"nr_ewid", "1"}, {"fk", "1"}, {"rozrach", "1"}});
    set("sp_fktowar", Value(1));
    set("_wrk_rozrach", Value(false));
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string corrected = db::field_text(n, "odnosnik");
    begin_return(corrected);
    lines({{"A", 3}});
    passed_on();
    try {
        ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    } catch (const platform::term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
    }
    const std::string odn = mv::text("_odnosnik");
    state_.reset();
    ASSERT_NE(odn, corrected);
    const Entry fk = entries("fk_dok", odn, "kwota", "S");
    EXPECT_EQ(fk.records, 2);
    EXPECT_DOUBLE_EQ(fk.amount, -36.90);
    // The VAT register's entry the same way.
    double net = 0, vat = 0;
    int found = 0;
    db::WorkArea& v = area("vat");
    for (uint32_t r : live("vat")) {
        v.go_to(r);
        if (db::field_text(v, "odnosnik") != odn) continue;
        ++found;
        for (int i = 1; i <= 10; ++i) {
            net += db::field_num(v, "netto" + std::to_string(i));
            vat += db::field_num(v, "vat" + std::to_string(i));
        }
    }
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(net, -30.00, 1e-9);
    EXPECT_NEAR(vat, -6.90, 1e-9);
}

}  // namespace

namespace {

class Driver2EditKeepsMarks : public driver_testing::PostingsSave {
  protected:
    // The amounts of the cash module's rows.
    std::vector<double> cash_rows() {
        std::vector<double> cash;
        db::WorkArea& k = area("kasa_obr");
        for (uint32_t r : live("kasa_obr")) {
            k.go_to(r);
            cash.push_back(db::field_num(k, "kwota"));
        }
        return cash;
    }
};

// An invoice posted to the book, the VAT register, finance-accounting and settlements, and paid
// at its save to the cash module, opened again and saved a second time without posting again:
// the book, VAT, FK and settlement questions declined, or the save told to pass nothing on. Its
// header keeps every mark of what stands posted, and every ledger holds the document as the
// first save left it: the book's one 50.00 at its position, one VAT entry, in
// finance-accounting the 50.00 of the goods account and the 61.50 of the document's own net and
// VAT, one settlement of 61.50 paid in full, one cash row of 61.50.
TEST_F(Driver2EditKeepsMarks, ASaveAgainThatPostsNothingKeepsTheMarksOfWhatStands) {
    struct Ledgers {
        Entry book, vat, fk;
        FkParts fk_parts;
        std::map<std::string, Settled> settled;
        std::vector<double> cash;
    };
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "re-post declined" : "passed nothing on");
        TearDown();
        SetUp();
        ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
        auto ledgers = [&](const std::string& odn) {
            Ledgers l;
            l.book = entries("ksiega", odn, "kwota");
            l.vat = entries("vat", odn, "pozycja");
            l.fk = entries("fk_dok", odn, "kwota");
            l.fk_parts = fk_parts(odn);
            l.settled = settlements();
            l.cash = cash_rows();
            return l;
        };
        uint32_t rec = 0;
        invoice_paid_to_cash(rec);
        ASSERT_FALSE(HasFailure());
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
        const double lp = db::field_num(n, "lp");
        ASSERT_GT(lp, 0);
        ASSERT_TRUE(db::field_value(n, "rozrach").as_log());
        ASSERT_EQ(db::field_num(n, "do_vat"), 1);
        ASSERT_EQ(db::field_num(n, "do_fk"), 1);
        ASSERT_EQ(db::field_num(n, "do_kasy"), 1);
        const Ledgers before = ledgers(odn);
        ASSERT_EQ(before.book.records, 1);
        ASSERT_DOUBLE_EQ(before.book.amount, 50.00);
        ASSERT_EQ(before.vat.records, 1);
        ASSERT_DOUBLE_EQ(before.fk_parts.accounts.amount, 50.00);
        ASSERT_DOUBLE_EQ(before.fk_parts.own.amount, 61.50);
        ASSERT_EQ(before.settled.size(), 1u);
        ASSERT_DOUBLE_EQ(before.settled.at("1 " + numer).wartosc, 61.50);
        ASSERT_DOUBLE_EQ(before.settled.at("1 " + numer).do_zaplaty, 0);
        ASSERT_EQ(before.cash, std::vector<double>{61.50});

        open_for_edit(rec);
        if (asked) {
            for (const char* f : {"sp_ksieg", "sp_vat", "sp_fk", "sp_rozr"}) set(f, Value(2));
            // "Czy zaksie`gowac` (KSIE`GA) ...", "Czy przesl`ac` informacje do modul`u VAT ?",
            // "Czy przesl`ac` dane do FK ?", "Czy przesl`ac` informacje do rozrachunko`w ?": no.
            keys().type("N").type("N").type("N").type("N");
        }
        ASSERT_TRUE(
            sales::write_all(Value(asked ? "tak" : "nie"), Value(false), mv::value("wart_zal_ed")));
        EXPECT_EQ(keys().pending(), 0u);
        state_.reset();

        n.go_to(rec);
        ASSERT_EQ(db::field_text(n, "odnosnik"), odn);
        EXPECT_EQ(db::field_num(n, "lp"), lp);
        EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
        EXPECT_EQ(db::field_num(n, "do_vat"), 1);
        EXPECT_EQ(db::field_num(n, "do_fk"), 1);
        EXPECT_EQ(db::field_num(n, "do_kasy"), 1);
        const Ledgers after = ledgers(odn);
        EXPECT_EQ(after.book.records, 1);
        EXPECT_EQ(after.book.positions, std::set<double>{lp});
        EXPECT_DOUBLE_EQ(after.book.amount, 50.00);
        EXPECT_EQ(after.vat.records, 1);
        EXPECT_EQ(after.vat.amount, before.vat.amount);  // its register position
        EXPECT_EQ(after.fk.records, before.fk.records);
        EXPECT_DOUBLE_EQ(after.fk.amount, before.fk.amount);
        EXPECT_DOUBLE_EQ(after.fk_parts.accounts.amount, 50.00);
        EXPECT_DOUBLE_EQ(after.fk_parts.own.amount, 61.50);
        ASSERT_EQ(after.settled.size(), 1u);
        EXPECT_DOUBLE_EQ(after.settled.at("1 " + numer).wartosc, 61.50);
        EXPECT_DOUBLE_EQ(after.settled.at("1 " + numer).do_zaplaty, 0);
        EXPECT_EQ(after.cash, std::vector<double>{61.50});
    }
}

// A posted invoice saved again and cut short once written (a loss of power before its
// postings): the header written anew already carries the marks of the book, VAT, FK and
// settlement entries that stand, so that no statement posts them a second time.
TEST_F(Driver2EditKeepsMarks, ASaveAgainCutShortOnceWrittenKeepsTheMarksInTheNewHeader) {
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    const double lp = db::field_num(n, "lp");
    ASSERT_GT(lp, 0);
    ASSERT_EQ(db::field_num(n, "do_vat"), 1);
    ASSERT_EQ(db::field_num(n, "do_fk"), 1);
    ASSERT_TRUE(db::field_value(n, "rozrach").as_log());
    open_for_edit(rec);
    sales::set_save_point_hook([](std::string_view p) { return p != "follow-up"; });
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    sales::set_save_point_hook({});
    state_.reset();
    n.go_to(rec);
    ASSERT_EQ(db::field_text(n, "odnosnik"), odn);
    EXPECT_EQ(db::field_num(n, "lp"), lp);
    EXPECT_EQ(db::field_num(n, "do_vat"), 1);
    EXPECT_EQ(db::field_num(n, "do_fk"), 1);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
    EXPECT_EQ(entries("ksiega", odn, "kwota").records, 1);
}

// The same invoice paid to the cash module, whose header had lost its cash mark (saved again
// before, its cash row standing), saved again with its settlement passed on anew and the book,
// VAT and FK declined: paid in full, it is asked for no payment, and its header gets the cash
// mark back; the cash module still holds its one row of 61.50, so a statement passes nothing.
TEST_F(Driver2EditKeepsMarks, AHeaderThatLostItsCashMarkGetsItBackWhenSettledAgain) {
    ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
    uint32_t rec = 0;
    invoice_paid_to_cash(rec);
    ASSERT_FALSE(HasFailure());
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    ASSERT_EQ(db::field_num(n, "do_kasy"), 1);
    edit("naglowek", rec, {{"do_kasy", Value(0)}});

    open_for_edit(rec);
    for (const char* f : {"sp_ksieg", "sp_vat", "sp_fk"}) set(f, Value(2));
    keys().type("N").type("N").type("N");
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    EXPECT_EQ(keys().pending(), 0u);
    state_.reset();

    n.go_to(rec);
    EXPECT_EQ(db::field_num(n, "do_kasy"), 1);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
    const auto settled = settlements();
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_DOUBLE_EQ(settled.at("1 " + numer).wartosc, 61.50);
    EXPECT_DOUBLE_EQ(settled.at("1 " + numer).do_zaplaty, 0);
    EXPECT_EQ(cash_rows(), std::vector<double>{61.50});
}

}  // namespace

namespace {

using Driver2EditTakesBackTheSettlement = driver_testing::PostingsSave;

// An invoice in settlements saved again under another number: the operator has its entry under
// the old number taken off, and the one write that takes it off and makes the entry under the
// new number fails. Nothing of it stands: the old entry keeps its 61.50 and the header its
// settlement mark (a mark standing exactly with its entry), the failure is said, and the next
// save finds the document's amount under the old number and moves it. The book, VAT and FK
// postings this save made again keep theirs.
TEST_F(Driver2EditTakesBackTheSettlement, ASettlementWriteThatFailsLeavesTheStoredEntryAndItsMark) {
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    ASSERT_TRUE(db::field_value(n, "rozrach").as_log());

    open_for_edit(rec);
    ledger_resaved(db::field_text(n, "odnosnik"));
    mv::assign("text_dowodu", Value("FV 99/2024"));
    int settlement_records = 0;
    platform::suite::set_posting_fault([&](std::string_view point) {
        if (point == "settlement:record" && ++settlement_records == 1)
            throw std::runtime_error("the settlements table could not be written");
    });
    struct NoFault {
        ~NoFault() { platform::suite::set_posting_fault({}); }
    } no_fault;
    // The book's message, "Czy usuna`c` stary zapis w rozrachunkach ?" yes, the message that
    // the entry was not written.
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(settlement_records, 1);
    state_.reset();

    std::map<std::string, Settled> s = settlements();
    ASSERT_EQ(s.size(), 1u) << ::testing::PrintToString(s.size());
    ASSERT_TRUE(s.count("1 " + numer));
    EXPECT_DOUBLE_EQ(s["1 " + numer].wartosc, 61.50);
    EXPECT_DOUBLE_EQ(s["1 " + numer].do_zaplaty, 61.50);
    n.go_to(rec);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
    EXPECT_GT(db::field_num(n, "lp"), 0);
    EXPECT_EQ(db::field_num(n, "do_vat"), 1);
    EXPECT_EQ(db::field_num(n, "do_fk"), 1);

    // Saved again as it stands: the question comes (its amount stands under the old number),
    // and the entry under the new number then owes the 61.50 alone.
    platform::suite::set_posting_fault({});
    area("tymczas").table().zap();
    open_for_edit(rec);
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    EXPECT_EQ(keys().pending(), 0u);
    state_.reset();
    s = settlements();
    EXPECT_DOUBLE_EQ(s["1 " + numer].do_zaplaty, 0);
    EXPECT_DOUBLE_EQ(s["1 FV 99/2024"].do_zaplaty, 61.50);
    EXPECT_DOUBLE_EQ(s["1 FV 99/2024"].kw_pod_doz, 11.50);
}

// A new invoice whose header another station holds locked (its record lock) while the
// settlement is written, the operator giving up the retry: the entry is not written without its
// mark. Nothing stands in settlements, the header has no settlement mark (a statement is to
// settle it) and the failure is said; the next save, the header let go, settles it once.
TEST_F(Driver2EditTakesBackTheSettlement, ASettlementWhoseHeaderIsHeldElsewhereIsNotWrittenWithoutItsMark) {
    std::unique_ptr<zel_test::StationHolding> other;
    const std::string naglowek = area("naglowek").table().path();
    platform::suite::set_posting_fault([&](std::string_view point) {
        if (point != "settlement:record" || other) return;
        const std::string odn = mv::text("_odnosnik");
        other = std::make_unique<zel_test::StationHolding>([naglowek, odn] {
            db::areas().close_all();
            const int a = db::areas().open(naglowek, "held", {}, 0, true);
            db::areas().select_area(a);
            db::WorkArea& w = *db::areas().area(a);
            for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
                w.go_to(r);
                if (db::field_text(w, "odnosnik") == odn) return db::_rec_lock();
            }
            return false;
        });
    });
    struct NoFault {
        ~NoFault() { platform::suite::set_posting_fault({}); }
    } no_fault;
    // The book's message, "Czy powto`rzyc` operacje` blokowania rekordu ?" no (the message that
    // the entry was not written passes by itself).
    keys().key(platform::term::K_ENTER).type("N");
    const uint32_t rec = invoice(5, false);
    ASSERT_TRUE(other && other->held());
    other.reset();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(settlements().empty());
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    EXPECT_FALSE(db::field_value(n, "rozrach").as_log(true));

    platform::suite::set_posting_fault({});
    area("tymczas").table().zap();
    open_for_edit(rec);
    keys().key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    state_.reset();
    const std::map<std::string, Settled> s = settlements();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(s.begin()->second.do_zaplaty, 61.50);
    n.go_to(rec);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
}

}  // namespace

namespace {

using Driver2SettlementAfterEdits = driver_testing::PostingsSave;

// The invoice's live settlement entries, "customer number" -> {value, still to pay, VAT still
// to pay} as text, for a comparison of all of them at once.
template <class Settlements>
std::map<std::string, std::string> owed(const Settlements& s) {
    std::map<std::string, std::string> out;
    for (const auto& [who, e] : s)
        out[who] = platform::alltrim(platform::str(e.wartosc, 15, 2)) + " " +
                   platform::alltrim(platform::str(e.do_zaplaty, 15, 2)) + " " +
                   platform::alltrim(platform::str(e.kw_pod_doz, 15, 2));
    return out;
}

// The stored invoice deleted with its stock given back, its settlement and its payments
// ("Usuna`c` wszystkie", or mode 4 "Nie usuwac` x`adnych"), without messages.
void delete_with_settlement(const std::string& odn, int mode = 5) {
    std::string why;
    EXPECT_TRUE(zel_test::delete_quietly(odn, why, true, mode, mode)) << why;
}

// An invoice of 61.50 (11.50 VAT) under customer 1 saved again under customer 2, "Czy usuna`c`
// stary zapis w rozrachunkach ?" answered "Nie": customer 1's entry stays as the operator asked,
// beside customer 2's. Saved again under customer 1, answered "Tak": it owes its 61.50 once,
// under customer 1, and customer 2's entry nothing. Deleted then with its settlement, nothing
// of it is owed anywhere.
TEST_F(Driver2SettlementAfterEdits, AnOldEntryKeptThenTheInvoiceBackUnderItsCustomerOwesOnce) {
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    const auto saved_under = [&](const char* kontrahent, const char* answer) {
        area("tymczas").table().zap();
        open_for_edit(rec);
        ledger_resaved(odn);
        mv::assign("_kontrahent", Value(kontrahent));
        // The book's message, then the old entry's question.
        keys().key(platform::term::K_ENTER).type(answer);
        ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
        EXPECT_EQ(keys().pending(), 0u);
        state_.reset();
    };
    saved_under("     2", "N");
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"},
                                                  {"2 " + numer, "61.50 61.50 11.50"}}));
    saved_under("     1", "T");
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"},
                                                  {"2 " + numer, "0.00 0.00 0.00"}}));
    delete_with_settlement(odn);
    for (const auto& [who, e] : settlements()) {
        EXPECT_EQ(e.wartosc, 0) << who;
        EXPECT_EQ(e.do_zaplaty, 0) << who;
    }
}

// An invoice of 61.50 (11.50 VAT) under customer 1 saved again under customer 2, the old entry
// kept ("Nie"), then saved again unchanged with "Nie" to "Czy przesl`ac` informacje do
// rozrachunko`w ?", or by a save told to pass nothing on: what it posted under its own data
// stands as its header owes, so it stays marked as passed; customer 1's entry is the
// operator's, kept beside it. Its next save, passed on, asks the old entry's question again:
// "Nie" keeps both, "Tak" takes customer 1's off.
TEST_F(Driver2SettlementAfterEdits,
       AnInvoiceWithAnOldEntryKeptStaysPassedWhenSavedUnchangedWithNie) {
    struct Case {
        const char* what;
        bool asked;        // "Nie" to the question; else the save passes nothing on
        const char* last;  // the old entry's question at the next save
    };
    for (const Case& c :
         {Case{"\"Nie\" to passing it on", true, "N"}, Case{"\"Nie\" to passing it on", true, "T"},
          Case{"nothing passed on", false, "N"}}) {
        SCOPED_TRACE(std::string(c.what) +
                     ", the old entry's question at the next save: " + c.last);
        TearDown();
        SetUp();
        const uint32_t rec = invoice(5, false);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
        const auto saved = [&](const char* kontrahent, std::vector<std::string> answers,
                               bool pass = true) {
            area("tymczas").table().zap();
            open_for_edit(rec);
            if (kontrahent) {
                ledger_resaved(odn);
                mv::assign("_kontrahent", Value(kontrahent));
            }
            // The book's message, then the questions (none when nothing is passed on).
            if (pass) keys().key(platform::term::K_ENTER);
            for (const std::string& a : answers) keys().type(a);
            ASSERT_TRUE(sales::write_all(Value(pass ? "tak" : "nie"), Value(false),
                                         mv::value("wart_zal_ed")));
            EXPECT_EQ(keys().pending(), 0u);
            state_.reset();
        };
        saved("     2", {"N"});
        const std::map<std::string, std::string> both{{"1 " + numer, "61.50 61.50 11.50"},
                                                      {"2 " + numer, "61.50 61.50 11.50"}};
        EXPECT_EQ(owed(settlements()), both);
        set("sp_rozr", Value(2));
        if (c.asked)
            saved(nullptr, {"N"});
        else
            saved(nullptr, {}, false);
        n.go_to(rec);
        EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
        EXPECT_EQ(owed(settlements()), both);
        // Passed on: "Tak" to passing, then the old entry's question.
        saved(nullptr, {"T", c.last});
        n.go_to(rec);
        EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
        EXPECT_EQ(owed(settlements()),
                  c.last[0] == 'N'
                      ? both
                      : (std::map<std::string, std::string>{{"1 " + numer, "0.00 0.00 0.00"},
                                                            {"2 " + numer, "61.50 61.50 11.50"}}));
    }
}

// An invoice of 61.50 paid in full at its save, then 5.00 more paid on its entry by another
// program of the suite, whose payment names no document: the entry, the invoice's alone, owes
// -5.00. The invoice saved again unchanged is offered that refund, and paid back, the entry
// owes nothing; its own payments stand at 56.50.
TEST_F(Driver2SettlementAfterEdits, AnInvoiceAloneOverpaidByAPaymentNamingNoDocumentIsRefunded) {
    const uint32_t rec = paid_invoice();
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    {
        // The other program's payment on the entry: recorded against it, naming no document.
        // The invoice's entry: the last live one.
        db::WorkArea& r = area("rozrach");
        for (uint32_t e : live("rozrach")) r.go_to(e);
        ASSERT_TRUE(zel_test::pay_entry_naming_no_document(r, area("platnosc"), 5.00));
    }
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 -5.00 0.00"}}));
    area("tymczas").table().zap();
    open_for_edit(rec);
    // The book's message, then the refund: "Tak", the window as proposed.
    std::string asked;
    keys()
        .key(platform::term::K_ENTER)
        .type("T")
        .action([&] { asked = platform::term::screen_text(); })
        .key(platform::term::K_CTRL_W);
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    state_.reset();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("-5.00"), std::string::npos) << asked;
    double own = 0;
    db::WorkArea& pl = area("platnosc");
    for (uint32_t r : live("platnosc")) {
        pl.go_to(r);
        if (db::field_text(pl, "vat_odn") == odn) own += db::field_num(pl, "kwota");
    }
    EXPECT_NEAR(own, 56.50, 0.001);
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 0.00 0.00"}}));
}

// An invoice of 61.50 (11.50 VAT) under customer 1 whose share row was damaged (another program
// editing the tables, a cut file): opened again to be saved under customer 2, it is refused
// before a line is edited or anything written, the invoice and its entry named; it stays under
// customer 1, its entry as it was. A share that holds is trusted: the save moves it.
TEST_F(Driver2SettlementAfterEdits, ASaveAgainChecksTheInvoicesShareBeforeItTrustsIt) {
    struct Case {
        const char* what;
        const char* field;
        Value value;
        const char* entry;  // the entry the refusal names; nullptr: not refused
    };
    const Case cases[] = {
        {"an entry that is not there", "rozr_odn", Value("      9999"), "9999"},
        {"1 000 000.00", "wartosc", Value(1000000.0, 15, 2), "1"},
        {"sound", nullptr, Value(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const uint32_t rec = invoice(5, false);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
        ASSERT_EQ(owed(settlements()),
                  (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"}}));
        if (c.field) {
            ASSERT_TRUE(zel_test::rewrite_kept_shares([&](db::WorkArea& d) {
                if (db::field_text(d, "odnosnik") != odn) return false;
                db::put_field(d, c.field, c.value);
                return true;
            }));
        }
        std::string told;
        if (c.entry) {
            // Refused as it is opened, before a line is edited (and taken off stock).
            open_as(3, rec);
            keys()
                .action([&] { told = platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
            EXPECT_EQ(sales::load_stored_header(), sales::StoredHeader::kShares);
        } else {
            open_for_edit(rec);
            mv::assign("_kontrahent", Value("     2"));
            ledger_resaved(odn);
            // The book's message, then the old entry's question.
            keys().key(platform::term::K_ENTER).type("T");
            EXPECT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
        }
        EXPECT_EQ(keys().pending(), 0u);
        platform::term::clear_keyboard();
        state_.reset();
        area("tymczas").table().zap();
        n.go_to(rec);
        if (!c.entry) {
            EXPECT_EQ(platform::alltrim(db::field_text(n, "kontrahent")), "2");
            EXPECT_EQ(owed(settlements()),
                      (std::map<std::string, std::string>{{"1 " + numer, "0.00 0.00 0.00"},
                                                          {"2 " + numer, "61.50 61.50 11.50"}}));
            continue;
        }
        EXPECT_NE(told.find("Udział dokumentu " + platform::alltrim(db::field_text(n, "dokument")) +
                            " nr \"" + numer + "\" w rozrachunku " + c.entry + " jest błędny:"),
                  std::string::npos)
            << told;
        EXPECT_EQ(platform::alltrim(db::field_text(n, "kontrahent")), "1");
        EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
        EXPECT_EQ(owed(settlements()),
                  (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"}}));
        // The share left as the damage left it, against the ledger's rules.
        ledger_by_the_test();
    }
}

// An invoice of 61.50 renumbered to "FV 99/2024" ("Czy usuna`c` stary zapis w rozrachunkach ?"
// "Tak") leaves its entry under the old number at 0.00, naming no document; a new invoice of
// 61.50 typed under the number so freed joins that entry and takes it as its own. The first
// deleted with its settlement ("Usuna`c` wszystkie") takes its own entry only: the new invoice
// still owes its 61.50.
TEST_F(Driver2SettlementAfterEdits,
       AnEntryARenumberedInvoiceLeftIsThatOfTheInvoiceTakingItsNumber) {
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    const double nr = db::field_num(n, "numer");
    open_for_edit(rec);
    ledger_resaved(odn);
    mv::assign("text_dowodu", Value("FV 99/2024"));
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    EXPECT_EQ(keys().pending(), 0u);
    state_.reset();
    area("tymczas").table().zap();

    begin();
    lines({{"A", 5}});
    passed_on();
    mv::assign("_nr_dowodu", Value(nr));
    mv::assign("text_dowodu", Value(numer));
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    state_.reset();
    area("tymczas").table().zap();
    const std::string second = db::field_text(area("naglowek"), "odnosnik");
    ASSERT_NE(second, odn);
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"},
                                                  {"1 FV 99/2024", "61.50 61.50 11.50"}}));

    delete_with_settlement(odn);
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"}}));
}

// An invoice of 61.50 deleted with its settlement entry kept ("Nie usuwac` x`adnych": the entry
// of customer 1 under number "1" stays, naming no document); a new invoice typed under the
// number so freed, not passed to settlements ("Czy przesl`ac` informacje do rozrachunko`w ?"
// "Nie"), then renumbered "FV 99/2024" and passed, "Czy usuna`c` stary zapis w rozrachunkach ?"
// "Tak": the entry the first invoice left is none of the new one's and keeps its 61.50; the new
// invoice owes its 61.50 under its new number.
TEST_F(Driver2SettlementAfterEdits, AnEntryADeletionKeptIsNotTakenDownByAnotherInvoiceOfItsNumber) {
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    const double nr = db::field_num(n, "numer");
    delete_with_settlement(db::field_text(n, "odnosnik"), 4);
    ASSERT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"}}));

    set("sp_rozr", Value(2));
    begin();
    lines({{"A", 5}});
    passed_on();
    mv::assign("_nr_dowodu", Value(nr));
    mv::assign("text_dowodu", Value(numer));
    // The book's message, then the settlements' question.
    keys().key(platform::term::K_ENTER).type("N");
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    EXPECT_EQ(keys().pending(), 0u);
    state_.reset();
    area("tymczas").table().zap();
    const uint32_t second = live("naglowek").back();
    n.go_to(second);
    ASSERT_FALSE(db::field_value(n, "rozrach").as_log(true));

    open_for_edit(second);
    ledger_resaved(db::field_text(n, "odnosnik"));
    mv::assign("text_dowodu", Value("FV 99/2024"));
    // The book's message, the settlements' question "Tak", the old entry's question "Tak".
    keys().key(platform::term::K_ENTER).type("T").key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    EXPECT_EQ(keys().pending(), 0u);
    state_.reset();
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"},
                                                  {"1 FV 99/2024", "61.50 61.50 11.50"}}));
}

// The printout of the invoice at header rec: the lines of its payments table and the amount
// paid for it, as the printout's driver reads them (the header, its kind and customer current).
std::pair<std::vector<std::string>, double> printed_payments(uint32_t rec) {
    db::WorkArea& n = *db::areas().find("naglowek");
    n.go_to(rec);
    db::WorkArea& d = *db::areas().find("dokument");
    d.set_order(1);
    EXPECT_TRUE(d.seek(Value(db::field_text(n, "przeds") + db::field_text(n, "zaklad") +
                             db::field_text(n, "dokument"))));
    mv::assign("_kontrahent", db::field_value(n, "kontrahent"));
    std::vector<std::string> lines;
    const Value t = print::tab_plat();
    for (const Value& l : t.arr()) lines.push_back(platform::alltrim(l.as_str()));
    return {lines, print::daj_zapl_for_print()};
}

// An invoice of 61.50 paid at its save prints its payment; deleted with its settlement entry and
// payment kept ("Nie usuwac` x`adnych"), and a new invoice typed under the number so freed, left
// out of settlements ("Nie"): the new invoice's printout shows no payment and nothing paid, the
// entry under its data being what the deleted invoice left.
TEST_F(Driver2SettlementAfterEdits, ThePrintoutShowsNoPaymentOfAnEntryADeletionKept) {
    // The invoice kind on the sales side, as a folder's kinds stand: the printout finds the
    // document's settlement by its kind's side.
    db::WorkArea& d = area("dokument");
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        if (db::field_text(d, "dokument") == "Fa ")
            edit("dokument", r, {{"oper_kier", Value("s")}});
    }
    const uint32_t rec = paid_invoice();
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    const double nr = db::field_num(n, "numer");
    {
        const auto [lines, paid] = printed_payments(rec);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NE(lines[2].find("61.50"), std::string::npos) << lines[2];
        EXPECT_DOUBLE_EQ(paid, 61.50);
    }
    n.go_to(rec);
    delete_with_settlement(db::field_text(n, "odnosnik"), 4);
    ASSERT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 0.00 0.00"}}));

    set("sp_zaplac", Value(0));
    set("sp_rozr", Value(2));
    begin();
    lines({{"A", 5}});
    passed_on();
    mv::assign("_nr_dowodu", Value(nr));
    mv::assign("text_dowodu", Value(numer));
    // The book's message, then the settlements' question.
    keys().key(platform::term::K_ENTER).type("N");
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    EXPECT_EQ(keys().pending(), 0u);
    state_.reset();
    area("tymczas").table().zap();
    const uint32_t second = live("naglowek").back();
    ASSERT_NE(second, rec);
    const auto [lines, paid] = printed_payments(second);
    EXPECT_TRUE(lines.empty()) << lines.size() << " lines, the last: " << lines.back();
    EXPECT_EQ(paid, 0);
}

// An invoice of 61.50 paid in cash at its save, the payment passed to the cash module, saved
// again under customer 2: its payment goes with it to customer 2's entry, which owes nothing,
// and the save offers no second payment. Customer 1's entry taken off ("Czy usuna`c` stary zapis
// w rozrachunkach ?" "Tak") holds neither amount nor payment; kept ("Nie"), it keeps its 61.50
// as the operator asked, owed there again without the payment that went. The cash module keeps
// its one row of 61.50 as the cash was taken (from customer 1), and the header its cash mark.
TEST_F(Driver2SettlementAfterEdits, APaidInvoiceMovedToAnotherCustomerTakesItsPaymentWithIt) {
    for (const bool taken_off : {true, false}) {
        SCOPED_TRACE(taken_off ? "old entry taken off" : "old entry kept");
        TearDown();
        SetUp();
        // The old entry the operator keeps stands beside the document's own under its new
        // customer: the ledger check counts the invoice as owed twice there.
        if (!taken_off) ledger_skip_.push_back("settlements");
        set("sp_fk", Value(3));
        uint32_t rec = 0;
        ASSERT_NO_FATAL_FAILURE(invoice_paid_to_cash(rec));
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
        ASSERT_EQ(db::field_num(n, "do_kasy"), 1);

        open_for_edit(rec);
        ledger_resaved(odn);
        mv::assign("_kontrahent", Value("     2"));
        mv::assign("_forma_plat", Value("Goto`wka"));
        keys().key(platform::term::K_ENTER).type(taken_off ? "T" : "N");
        try {
            ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the save asked:\n" << platform::term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);
        state_.reset();
        EXPECT_EQ(owed(settlements()),
                  (std::map<std::string, std::string>{
                      {"1 " + numer, taken_off ? "0.00 0.00 0.00" : "61.50 61.50 11.50"},
                      {"2 " + numer, "61.50 0.00 0.00"}}));
        db::WorkArea& p = area("platnosc");
        ASSERT_EQ(live("platnosc").size(), 1u);
        p.go_to(live("platnosc")[0]);
        EXPECT_EQ(db::field_text(p, "kontrahent"), "     2");
        EXPECT_DOUBLE_EQ(db::field_num(p, "kwota"), 61.50);
        n.go_to(rec);
        EXPECT_EQ(db::field_num(n, "do_kasy"), 1);
        ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
        std::vector<std::string> cash;
        db::WorkArea& k = area("kasa_obr");
        for (uint32_t r : live("kasa_obr")) {
            k.go_to(r);
            cash.push_back(platform::alltrim(db::field_text(k, "kontrahent")) + " " +
                           platform::alltrim(platform::str(db::field_num(k, "kwota"), 15, 2)));
        }
        db::_close_only("kasa_obr");
        EXPECT_EQ(cash, std::vector<std::string>{"1 61.50"});
    }
}

// An invoice of 61.50 under customer 1 saved again under customer 2, or with 4 A instead of 5
// (40.00 net, 9.20 VAT: 49.20 gross), with the settlements asked (sp_rozr 2) and "Czy przesl`ac`
// informacje do rozrachunko`w ?" answered "Nie", or told to pass nothing on: what it posted
// stays under customer 1 and its header is no longer marked as passed. The next save, answered
// "Tak", or the statement's settlement run for the invoice then settles it under its header's
// customer at its amount, once, marked.
TEST_F(Driver2SettlementAfterEdits, AnInvoiceNotPassedAgainUnderAnotherCustomerIsNoLongerMarked) {
    struct Case {
        const char* what;
        const char* kontrahent;                   // the new customer, nullptr: unchanged
        double a;                                 // the new quantity of A
        std::map<std::string, std::string> owed;  // after the next pass, "1" the number
        bool nothing_passed = false;              // the save told to pass nothing on
    };
    const Case cases[] = {
        {"another customer",
         "     2",
         5,
         {{"1 1", "0.00 0.00 0.00"}, {"2 1", "61.50 61.50 11.50"}}},
        {"another customer, nothing passed on",
         "     2",
         5,
         {{"1 1", "0.00 0.00 0.00"}, {"2 1", "61.50 61.50 11.50"}},
         true},
        {"4 A instead of 5", nullptr, 4, {{"1 1", "49.20 49.20 9.20"}}},
        {"4 A instead of 5, nothing passed on", nullptr, 4, {{"1 1", "49.20 49.20 9.20"}}, true},
    };
    // How the invoice goes on: deleted with its settlement ("Usuna`c` wszystkie"), which takes
    // off what it posted, or passed by the next save or by the statement's run.
    for (const Case& c : cases)
        for (const char* next : {"deleted with its settlement", "passed by the next save",
                                 "passed by the statement's run"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + next);
            const bool by_run = std::string(next).find("run") != std::string::npos;
            TearDown();
            SetUp();
            const uint32_t rec = invoice(5, false);
            db::WorkArea& n = area("naglowek");
            n.go_to(rec);
            const std::string odn = db::field_text(n, "odnosnik");
            ASSERT_EQ(platform::alltrim(db::field_text(n, "nr_dowodu")), "1");
            set("sp_rozr", Value(2));
            open_for_edit(rec);
            if (c.kontrahent) {
                ledger_resaved(odn);
                mv::assign("_kontrahent", Value(c.kontrahent));
            }
            if (c.a != 5) change_quantity("A", c.a);
            // The book's message, then the settlements' question (nothing asked when nothing
            // is passed on).
            if (!c.nothing_passed) keys().key(platform::term::K_ENTER).type("N");
            ASSERT_TRUE(sales::write_all(Value(c.nothing_passed ? "nie" : "tak"), Value(false),
                                         mv::value("wart_zal_ed")));
            EXPECT_EQ(keys().pending(), 0u);
            state_.reset();
            area("tymczas").table().zap();
            n.go_to(rec);
            EXPECT_FALSE(db::field_value(n, "rozrach").as_log(true));
            EXPECT_EQ(owed(settlements()),
                      (std::map<std::string, std::string>{{"1 1", "61.50 61.50 11.50"}}));

            if (next[0] == 'd') {
                delete_with_settlement(odn);
                for (const auto& [who, e] : settlements()) {
                    EXPECT_EQ(e.wartosc, 0) << who;
                    EXPECT_EQ(e.do_zaplaty, 0) << who;
                }
                n.go_to(rec);
                EXPECT_TRUE(n.table().deleted());
                continue;
            }
            if (by_run) {
                // The statement's run to settlements for this invoice: its settlement window
                // accepted, then the run's closing window. The run settles a kind on the side
                // its record names: a sales kind's, "s".
                mark_kind("Fa ", {{"oper_kier", "s"}});
                mv::PrivateScope scope;
                ASSERT_TRUE(zel_test::choose_statement_run(scope, area("dokument"), "Fa ", odn));
                db::areas().select_area(n.number());
                keys().key(platform::term::K_CTRL_W).key(platform::term::K_ENTER);
                posting::przesyl_do(5, false, true, false, 0);
            } else {
                open_for_edit(rec);
                // The book's message, the settlements' question "Tak" and, the customer changed,
                // the old entry's question "Tak".
                keys().key(platform::term::K_ENTER).type("T");
                if (c.kontrahent) keys().key(platform::term::K_ENTER);
                ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
                state_.reset();
            }
            EXPECT_EQ(keys().pending(), 0u);
            n.go_to(rec);
            EXPECT_TRUE(db::field_value(n, "rozrach").as_log(false));
            EXPECT_EQ(owed(settlements()), c.owed);
        }
}

}  // namespace

// An invoice of 61.50 (11.50 VAT) under customer 1 saved again under customer 2 with 4 A
// (40.00 + 9.20 = 49.20), the old entry kept ("Nie"): customer 1's entry keeps the 61.50 the
// operator kept, customer 2's holds 49.20. The kept share stands above what the invoice owes
// now and is sound: the invoice is saved again unchanged, then deleted with its settlement,
// which takes off both.
TEST_F(Driver2SettlementAfterEdits, AnOldEntryKeptAboveTheInvoicesNewAmountIsNoFault) {
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    area("tymczas").table().zap();
    open_for_edit(rec);
    ledger_resaved(odn);
    mv::assign("_kontrahent", Value("     2"));
    change_quantity("A", 4);
    // The book's message, then the old entry's question.
    keys().key(platform::term::K_ENTER).type("N");
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    EXPECT_EQ(keys().pending(), 0u);
    state_.reset();
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"},
                                                  {"2 " + numer, "49.20 49.20 9.20"}}));
    area("tymczas").table().zap();
    open_for_edit(rec);
    ledger_resaved(odn);
    // The book's message, then the old entry's question, answered "Nie" again.
    keys().key(platform::term::K_ENTER).type("N");
    EXPECT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
    EXPECT_EQ(keys().pending(), 0u);
    platform::term::clear_keyboard();
    state_.reset();
    area("tymczas").table().zap();
    EXPECT_EQ(owed(settlements()),
              (std::map<std::string, std::string>{{"1 " + numer, "61.50 61.50 11.50"},
                                                  {"2 " + numer, "49.20 49.20 9.20"}}));
    delete_with_settlement(odn);
    for (const auto& [who, e] : settlements()) {
        EXPECT_EQ(e.wartosc, 0) << who;
        EXPECT_EQ(e.do_zaplaty, 0) << who;
    }
}

// The document rounding setting: an invoice's gross and VAT each passed to settlements rounded to
// its unit, its share the same. At whole złoty A x 5 at 10.00 (50.00 and 11.50 VAT: 61.50) owes
// 62.00 and 12.00 of VAT; at ten groszy A x 1 at 10.01 (10.01 and 2.30: 12.31) owes 12.30 and
// 2.30. The ledger check of the folder (its own watch: the lines typed into the work table are
// not the program's) finds neither a share above what the invoice owes nor an entry holding
// other than it owes.
TEST_F(Driver2SettlementAfterEdits, AnInvoiceRoundedByTheSettingOwesItsRoundedGrossAsItsShare) {
    struct Case {
        double unit, qty, price, header, owes;
        const char* vat;
    };
    for (const Case& c : {Case{1.00, 5, 10.00, 61.50, 62.00, "12.00"},
                          Case{0.10, 1, 10.01, 12.31, 12.30, "2.30"}}) {
        SCOPED_TRACE("unit " + std::to_string(c.unit));
        TearDown();
        SetUp();
        ledger_by_the_test();
        set("sp_zaokr", Value(c.unit, 12, 2));
        zel_test::LedgerWatch watch;
        watch.start(dir);
        begin();
        lines({{"A", c.qty, c.price}});
        passed_on();
        ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
        state_.reset();
        area("tymczas").table().zap();
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        EXPECT_NEAR(db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku"), c.header, 0.001);
        const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
        const std::string owes = platform::alltrim(platform::str(c.owes, 15, 2));
        EXPECT_EQ(
            owed(settlements()),
            (std::map<std::string, std::string>{{"1 " + numer, owes + " " + owes + " " + c.vat}}));
        for (const std::string& v : watch.violations()) ADD_FAILURE() << v;
    }
}
// An invoice of 61.50 paid at its save, deleted with its settlement entry and payment kept
// ("Nie usuwac` x`adnych"); a new invoice of 61.50 typed under the number so freed and passed to
// settlements joins the entry kept (123.00, owing 61.50, the kept payment naming no document).
// Unpaid, its printout shows no payment and nothing paid; paid at its save, its own payment of
// 61.50 alone, not the 123.00 the entry holds.
TEST_F(Driver2SettlementAfterEdits,
       ThePrintoutOfAnInvoiceJoiningAnEntryADeletionKeptShowsItsOwnPayments) {
    for (const bool pays : {false, true}) {
        SCOPED_TRACE(pays ? "paid at its save" : "unpaid");
        TearDown();
        SetUp();
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") == "Fa ")
                edit("dokument", r, {{"oper_kier", Value("s")}});
        }
        const uint32_t rec = paid_invoice();
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
        const double nr = db::field_num(n, "numer");
        delete_with_settlement(db::field_text(n, "odnosnik"), 4);

        set("sp_zaplac", Value(pays ? 1 : 0));
        set("sp_rozr", Value(2));
        begin();
        lines({{"A", 5}});
        passed_on();
        mv::assign("_nr_dowodu", Value(nr));
        mv::assign("text_dowodu", Value(numer));
        // The book's message, the settlements' question, then the payment and its window.
        keys().key(platform::term::K_ENTER).type("T");
        if (pays) keys().type("T").key(platform::term::K_CTRL_W);
        try {
            ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the save asked:\n" << platform::term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);
        state_.reset();
        area("tymczas").table().zap();
        EXPECT_EQ(owed(settlements()),
                  (std::map<std::string, std::string>{
                      {"1 " + numer, pays ? "123.00 0.00 0.00" : "123.00 61.50 11.50"}}));
        const uint32_t second = live("naglowek").back();
        ASSERT_NE(second, rec);
        const auto [lines, paid] = printed_payments(second);
        if (pays) {
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_NE(lines[2].find("61.50"), std::string::npos) << lines[2];
            EXPECT_DOUBLE_EQ(paid, 61.50);
        } else {
            EXPECT_TRUE(lines.empty()) << lines.size() << " lines, the last: " << lines.back();
            EXPECT_EQ(paid, 0);
        }
    }
}
