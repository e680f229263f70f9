// The ledger check's rules of what a document owes and keeps, on folders the sales save made:
// an invoice passed on to settlements, saved again by its editor. A save that settles it once
// under its header's customer and number keeps every rule; one that leaves the document owing
// under two customers breaks the settlements rule, unless the operator kept the old entry; a stored
// document saved again under another customer breaks the identity rule unless the run says it saved
// it again.
#include <string>
#include <vector>

#include "documents/doc_kinds.h"
#include "platform/term/keys.h"
#include "tests/sales/driver/postings_fixture.h"
#include "tests/support/ledger_check.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class Driver2LedgerRules : public driver_testing::PostingsSave {
  protected:
    void SetUp() override {
        PostingsSave::SetUp();
        ledger_by_the_test();
        // The invoice's kind a sale that issues stock, as the check reads its kinds.
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}});
    }
    // The invoice opened for editing, saved again under the customer given: once the customer
    // changed the save asks whether the old entry is cancelled, and the operator agrees (or,
    // with `keep_old`, declines).
    void save_again(uint32_t rec, const char* kontrahent, double a = 5, bool keep_old = false) {
        open_for_edit(rec);
        if (a != 5) change_quantity("A", a);
        const bool other = kontrahent && mv::text("_kontrahent") != kontrahent;
        if (kontrahent) mv::assign("_kontrahent", Value(kontrahent));
        if (other && keep_old) keys().key(platform::term::K_ENTER).type("N");
        if (other && !keep_old) keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
        EXPECT_EQ(keys().pending(), 0u);
        state_.reset();
        area("tymczas").table().zap();
    }
    std::string reference(uint32_t rec) {
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        return platform::alltrim(db::field_text(n, "odnosnik"));
    }
    static std::vector<std::string> of_rule(const std::vector<std::string>& lines,
                                            const std::string& rule) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(rule + ":", 0) == 0) out.push_back(l);
        return out;
    }
    // The document begun reckoned again (its lines' discounts taken in, its totals), passed on
    // and saved, the ledger check watching from before the save.
    void reckoned_and_saved() {
        ASSERT_TRUE(sales::_oblicz(Value(8)));
        sales::daj_wart_vat(sales::totals_kind());
        passed_on();
        watch.start(dir);
        ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    }
    // The line items standing on the first line of the document the header `n` stands on (on
    // the last live line when it has none).
    db::WorkArea& first_line_of(db::WorkArea& n) {
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == db::field_text(n, "odnosnik") &&
                db::field_text(p, "nr_poz") == "    1")
                break;
        }
        return p;
    }
    zel_test::LedgerWatch watch;
};

// 5 x A at 10.00 and 23 % VAT: 61.50 gross. Saved again with 3 x A it owes 36.90, once, under
// its customer and number; saved again under customer 2 (the run saying so) it owes 61.50
// under customer 2 alone.
TEST_F(Driver2LedgerRules, ASaveThatSettlesTheDocumentOnceKeepsTheRules) {
    const struct {
        const char* name;
        const char* kontrahent;
        double a;
    } cases[] = {{"a lower total", nullptr, 3}, {"another customer", "     2", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const uint32_t rec = invoice(5, false);
        watch.start(dir);
        if (c.kontrahent) watch.resaved(reference(rec));
        save_again(rec, c.kontrahent, c.a);
        EXPECT_EQ(watch.violations(), std::vector<std::string>{});
    }
}

// Saved again under customer 2 and then back under customer 1, the old entry cancelled each
// time: it owes 61.50 under customer 1 and nothing under customer 2.
TEST_F(Driver2LedgerRules, ADocumentSettledBackUnderItsFirstCustomerKeepsTheRules) {
    const uint32_t rec = invoice(5, false);
    watch.start(dir);
    watch.resaved(reference(rec));
    save_again(rec, "     2");
    save_again(rec, "     1");
    EXPECT_EQ(watch.violations(), std::vector<std::string>{});
}

// Saved again under customer 2, the operator keeping the old entry ("Nie" to removing it): the
// invoice owes its 61.50 under customer 2, and customer 1's entry stands as the operator kept
// it, the invoice's share there; not owing twice. Saved again back under customer 1 with the
// old entry cancelled, it owes 61.50 once, under customer 1.
TEST_F(Driver2LedgerRules, AnOldEntryTheOperatorKeptStandsAsKept) {
    const uint32_t rec = invoice(5, false);
    watch.start(dir);
    watch.resaved(reference(rec));
    save_again(rec, "     2", 5, true);
    EXPECT_EQ(watch.violations(), std::vector<std::string>{});
    save_again(rec, "     1");
    EXPECT_EQ(watch.violations(), std::vector<std::string>{});
}

// Saved again under customer 2 with no word of it to the check: the document that stood
// changed its party.
TEST_F(Driver2LedgerRules, AStoredDocumentThatChangedItsPartyUntoldBreaksTheIdentity) {
    const uint32_t rec = invoice(5, false);
    watch.start(dir);
    save_again(rec, "     2");
    const std::vector<std::string> v = watch.violations();
    ASSERT_EQ(v.size(), 1u) << ::testing::PrintToString(v);
    EXPECT_EQ(v[0], "identity: 0001 1 " +
                        platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + " (" +
                        reference(rec) + "): its party 1 became 2");
}

// 5 x A listed at 10.00 given 10 % off by the line's discount stage: 9.00 after it, 45.00
// net, a discount of 5 x 1.00 = 5.00; the saved header's discount amount is its line's 5.00,
// and the discount rule holds.
TEST_F(Driver2LedgerRules, ADiscountedLineSavedKeepsItsDiscountAndTheHeadersAmount) {
    begin();
    lines({{"A", 5}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "bon_proc", Value(10.0));
    ASSERT_NO_FATAL_FAILURE(reckoned_and_saved());
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_DOUBLE_EQ(db::field_num(n, "bonifik_n"), 5.00);
    db::WorkArea& p = first_line_of(n);
    ASSERT_EQ(db::field_text(p, "nr_poz"), "    1");
    EXPECT_DOUBLE_EQ(db::field_num(p, "cena_pobon"), 9.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "bonifik_p"), 5.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 45.00);
    EXPECT_EQ(watch.violations(), std::vector<std::string>{});
}

// An invoice in euro at 4.0000: 5 x A at 10.00 EUR with 10 % off, 9.00 EUR a unit. Its line
// keeps its discount in euro (5 x 1.00 = 5.00) and in złoty (20.00, at 36.00 of 40.00 a unit);
// the header's discount amount is its lines' in the document's currency, 5.00 EUR, and the
// saved invoice keeps the ledger check's discount rule.
TEST_F(Driver2LedgerRules, ADiscountedLineOfAnEuroInvoiceKeepsItsHeadersAmountInEuro) {
    begin();
    in_euro();
    lines({{"A", 5}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "bon_proc", Value(10.0));
    ASSERT_NO_FATAL_FAILURE(reckoned_and_saved());
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_EQ(platform::alltrim(db::field_text(n, "waluta")), "EUR");
    EXPECT_DOUBLE_EQ(db::field_num(n, "bonifik_n"), 5.00);
    db::WorkArea& p = first_line_of(n);
    EXPECT_DOUBLE_EQ(db::field_num(p, "wcena_pobo"), 9.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "wbonifik_p"), 5.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "cena_pobon"), 36.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "bonifik_p"), 20.00);
    EXPECT_EQ(of_rule(watch.violations(), "discounts"), std::vector<std::string>{});
}

// Priced from gross, 5 x A at 12.30 with 10 % off: 1.23 a unit, of which its 23 % VAT part
// (18.70 % of the gross) 0.23, so the line's discount is 5 x 1.00 = 5.00 and the header's the
// line's with its VAT, 5.00 + 1.15 = 6.15; the same on a kind kept outside the VAT register,
// whose lines carry no VAT, and the saved document keeps the ledger check's rules.
TEST_F(Driver2LedgerRules, AGrossDiscountedLineKeepsTheDiscountRuleInsideAndOutsideTheRegister) {
    for (const char* ewid : {"SP", "RN"}) {
        SCOPED_TRACE(ewid);
        area("tymczas").table().zap();
        mark_kind("Fa ", {{"rodz_ewid", ewid}});
        // The editor's copy of the branch's kinds, standing on the document's kind.
        ASSERT_TRUE(documents::przep_dok());
        ASSERT_TRUE(area("baza_dok").seek(Value("00011Fa ")));
        begin();
        mv::assign("_czy_vat", Value(false));
        lines({{"A", 5, 12.30}});
        db::WorkArea& t = area("tymczas");
        t.go_top();
        db::put_field(t, "bon_proc", Value(10.0));
        // Outside the register the line is taken without VAT (the fixture lays lines out with it).
        if (std::string(ewid) == "RN") {
            db::put_field(t, "kw_podatku", Value(0.0));
            mv::assign("global_podat", Value(0.0));
        }
        ASSERT_NO_FATAL_FAILURE(reckoned_and_saved());
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        EXPECT_TRUE(db::field_value(n, "od_brutta").as_log());
        EXPECT_DOUBLE_EQ(db::field_num(n, "bonifik_n"), 6.15);
        db::WorkArea& p = first_line_of(n);
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena_pobon"), 11.07);
        EXPECT_DOUBLE_EQ(db::field_num(p, "bonifik_p"), 5.00);
        EXPECT_EQ(watch.violations(), std::vector<std::string>{});
        state_.reset();
        db::areas().close(area("baza_dok").number());
    }
}

}  // namespace
