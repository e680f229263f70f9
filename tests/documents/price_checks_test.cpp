/*
 * Checks the price limits of a sales line: the highest purchase price among the batches and the
 * minimum price on the goods card. The price after discount is compared with the limit, and a mode
 * setting, sp_speqzak or sp_speqmin, decides whether a lower price passes, raises a question or is
 * refused. Cards and batches share the table stan_mag and differ by filt, "11" for the card and "0
 * " for a batch. Settings are changed between calls, so a test carries the last value it set into
 * its next check.
 */
#include "documents/prices_checks.h"
#include "documents_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

// A goods card, its purchase batches and a line of the work table under test.
class PriceChecks : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("STAN_MAG|POZYCJE");
        // Each row gives a column's name, type, width and decimals.
        ASSERT_TRUE(db::create_dbf(
            dir + "/tymczas", "tymczas",
            Value::array({Value::array({Value("MATERIAL"), Value("C"), Value(13), Value(0)}),
                          Value::array({Value("MAGAZYN"), Value("N"), Value(3), Value(0)}),
                          Value::array({Value("CENA"), Value("N"), Value(13), Value(2)}),
                          Value::array({Value("BON_PROC"), Value("N"), Value(6), Value(2)}),
                          Value::array({Value("VAT_SYMBOL"), Value("C"), Value(1), Value(0)})})));
        // The record number is kept so that a test can return to this line before changing its
        // discount.
        line = add("tymczas", {{"material", Value(kGoods)},
                               {"magazyn", Value(1)},
                               {"cena", Value(0.0, 13, 2)},
                               {"bon_proc", Value(0.0, 6, 2)},
                               {"vat_symbol", Value(rate23())}});
        card("11", 0, 1, "t");
        set("sp_ceny", Value(false));
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_speqzak", Value(2));
        set("sp_speqmin", Value(2));
        set("sp_bonifki", Value(true));
        set("p_vat", Value(true));
        set("sp_stawki", Value(true));
    }
    // The symbol is looked up by its properties, so the tests don't depend on how the rate table
    // codes 23 %. The result "?" means that no such rate exists.
    static std::string rate23() {
        for (const suite::VatRateRow& r : suite::standard_vat_rates())
            if (r.rodzaj == 1 && r.procent == 23 && r.kraj.empty()) return r.symbol;
        return "?";
    }
    // Builds both kinds of record: filt makes it the card or a batch, and grupa separates goods
    // "t" from services "u".
    uint32_t card(const char* filt, double price, double qty, const char* grupa,
                  double csp_min = 0) {
        return add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"filt", Value(filt)},
                                {"material", Value(kGoods)},
                                {"magazyn", Value(1)},
                                {"cena", Value(price, 13, 2)},
                                {"ilosc", Value(qty, 13, 5)},
                                {"grupa", Value(grupa)},
                                {"csp_min", Value(csp_min, 13, 2)},
                                {"vat_symbol", Value(rate23())},
                                {"czy_brut", Value(false)}});
    }
    void set_min(double m) {
        db::WorkArea& s = area("stan_mag");
        // Order 0 walks the records as stored, so the search for the card needs no index key.
        s.set_order(0);
        for (s.go_top(); !s.eof(); s.skip(1))
            if (s.get(s.field_index("filt")).str() == "11") {
                // The lock and unlock calls name no area and act on the current one, so stan_mag
                // has to be selected first.
                db::AreaGuard g(s.number());
                ASSERT_TRUE(db::_rec_lock());
                s.put(s.field_index("csp_min"), Value(m, 13, 2));
                db::_db_unlock(0);
            }
    }
    // Padded with spaces to 13 characters, the width of the MATERIAL column.
    static constexpr const char* kGoods = "TOWAR1       ";
    uint32_t line = 0;
};

TEST_F(PriceChecks, HighestPurchasePriceCountsTheBatchesBySettings) {
    card("0 ", 10.00, 5, "t");
    card("0 ", 12.00, 0, "t");   // empty batch
    card("0 ", 11.00, -2, "t");  // negative stock
    // With stock control on, only the 10.00 batch has stock; uj_stan adds the negative one at
    // 11.00, and with control off the empty one at 12.00 counts too. The multiplier 1.10 turns
    // 10.00 into 11.00, while 0.50 and 100 are ignored and leave 10.00.
    struct Case {
        bool kontrol, uj_stan;
        double speq, mnoz;
        const char* odn;
        double want;
    } cases[] = {
        {true, false, 2, 1, "", 10.00},       {true, true, 2, 1, "", 11.00},
        {false, false, 2, 1, "", 12.00},      {true, false, 2, 1.10, "", 11.00},
        {true, false, 2, 0.50, "", 10.00},    {true, false, 2, 100, "", 10.00},
        {true, false, 2, 1, "     7", 12.00},  // the edited document used the 12.00 batch
    };
    // This line is present in all the cases, yet the empty 12.00 batch counts only in the one that
    // passes its reference, "     7".
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("     7")},
                    {"material", Value(kGoods)},
                    {"magazyn", Value(1)},
                    {"cena", Value(12.0, 13, 2)},
                    {"ilosc", Value(1.0, 13, 5)}});
    for (const Case& c : cases) {
        set("sp_kontrol", Value(c.kontrol));
        set("sp_uj_stan", Value(c.uj_stan));
        set("sp_speqzak", Value(c.speq));
        set("sp_zakmnoz", Value(c.mnoz));
        EXPECT_DOUBLE_EQ(documents::max_cena_zak(kGoods, 1, 0, c.odn), c.want)
            << c.kontrol << c.uj_stan << " " << c.mnoz << " '" << c.odn << "'";
    }
    set("sp_ceny", Value(true));
    set("sp_zakmnoz", Value(1));
    // With sp_ceny on, the price passed in comes back as the limit, although no batch costs 7.77.
    EXPECT_DOUBLE_EQ(documents::max_cena_zak(kGoods, 1, 7.77), 7.77);
}

TEST_F(PriceChecks, ServicesCountEveryBatchInTheModesWithServices) {
    card("0 ", 12.00, 0, "u");
    set("sp_speqzak", Value(2));
    // The service batch has no stock, so mode 2 skips it like goods and finds nothing, which gives
    // 0. Mode 3 counts it regardless of stock.
    EXPECT_DOUBLE_EQ(documents::max_cena_zak(kGoods, 1, 0), 0);
    set("sp_speqzak", Value(3));
    EXPECT_DOUBLE_EQ(documents::max_cena_zak(kGoods, 1, 0), 12.00);
}

TEST_F(PriceChecks, PurchasePriceDecisions) {
    card("0 ", 10.00, 5, "t");
    // The limit is 10.00. In mode 2 a price of 9.99 raises a question when decyzja is true, where
    // N accepts the price and T rejects it; otherwise a message is shown and the price passes.
    // Modes 4 and 5 refuse it, mode 1 makes no check, and a zero or negative price passes even in
    // mode 4.
    struct Case {
        double speq;
        double pobon;
        bool decyzja;
        int answer;  // key typed at the question or message (0: nothing shown)
        bool want;
    } cases[] = {
        {2, 10.00, true, 0, true},  {2, 9.99, true, 'N', true}, {2, 9.99, true, 'T', false},
        {2, 9.99, false, 27, true}, {4, 9.99, true, 27, false}, {5, 9.99, false, 27, false},
        {1, 1.00, true, 0, true},   {4, 0.00, true, 0, true},   {4, -5.0, true, 0, true},
    };
    for (const Case& c : cases) {
        set("sp_speqzak", Value(c.speq));
        // A key is queued only where a question or message is expected; finding it used up
        // afterwards proves that something was shown.
        if (c.answer) keys().key(c.answer);
        EXPECT_EQ(documents::sp_eq_maxzak(12, Value(c.pobon), false, c.decyzja), c.want)
            << c.speq << " " << c.pobon;
        EXPECT_EQ(keys().pending(), 0u) << "nothing was shown for " << c.speq << " " << c.pobon;
    }
}

TEST_F(PriceChecks, MessageLinesAndHiddenPrices) {
    card("0 ", 10.00, 5, "t");
    set("sp_speqzak", Value(4));
    ScreenShot shot;
    keys().action(shot.take()).key(27);
    EXPECT_FALSE(documents::sp_eq_maxzak(12, Value(9.5), false, false));
    // The goods code appears without the padding it has in the table.
    EXPECT_NE(shot.text.find("Pozycja dok. \"1\"  towar \"TOWAR1\""), std::string::npos);
    EXPECT_NE(shot.text.find("cena zakupu NETTO:           10.00"), std::string::npos);
    EXPECT_NE(shot.text.find("po bonifikacie:            9.50"), std::string::npos);
    // An operator without the right to see purchase prices gets asterisks; the same decision.
    suite::Operator op;
    op.numer = 5;
    op.uprawn = 1;
    // The empty second argument gives this operator no rights, so the purchase price must be
    // hidden.
    suite::set_operator(op, {});
    keys().action(shot.take()).key(27);
    EXPECT_FALSE(documents::sp_eq_maxzak(12, Value(9.5), false, false));
    EXPECT_NE(shot.text.find("cena zakupu NETTO: ***************"), std::string::npos);
    // The limit must not show up anywhere else on the screen either.
    EXPECT_EQ(shot.text.find("10.00"), std::string::npos);
}

TEST_F(PriceChecks, GrossPricesAndForeignCurrency) {
    card("0 ", 40.00, 5, "t");
    set("sp_speqzak", Value(4));
    // Gross: 40.00 net purchase is 49.20 gross.
    EXPECT_TRUE(documents::sp_eq_maxzak(60, Value(49.20), true, false));
    keys().key(27);
    EXPECT_FALSE(documents::sp_eq_maxzak(60, Value(49.19), true, false));
    // The currency and rate live only as long as this scope, so they don't reach other tests.
    memvar::PrivateScope scope;
    scope.declare("_waluta", Value("EUR"));
    scope.declare("_wart_kursu", Value(4.0));
    // At the rate of 4.0 the 40.00 purchase price becomes 10.00 EUR, so 10.00 passes and 9.99 does
    // not.
    EXPECT_TRUE(documents::sp_eq_maxzak(12, Value(10.00), false, false));
    keys().key(27);
    EXPECT_FALSE(documents::sp_eq_maxzak(12, Value(9.99), false, false));
    // For PLN the rate is not applied although it still holds 4.0: 10.00 is compared with 40.00
    // and refused.
    memvar::assign("_waluta", Value("PLN"));
    keys().key(27);
    EXPECT_FALSE(documents::sp_eq_maxzak(12, Value(10.00), false, false));
}

TEST_F(PriceChecks, PriceAfterDiscountComputedFromTheLine) {
    card("0 ", 10.00, 5, "t");
    set("sp_speqzak", Value(4));
    db::WorkArea& t = area("tymczas");
    // The calls below pass no price after discount, so it is worked out from bon_proc of the
    // current work line; the area must therefore stand on that line.
    t.go_to(line);
    {
        db::AreaGuard g(t.number());
        t.put(t.field_index("bon_proc"), Value(10.0, 6, 2));
        t.table().flush_record();
    }
    // 11.11 less 10 %: 11.11 - 1.11 = 10.00 (discount rounded) vs round(9.999) = 10.00
    EXPECT_TRUE(documents::sp_eq_maxzak(11.11, Value(), false, false));
    keys().key(27);
    EXPECT_FALSE(documents::sp_eq_maxzak(11.10, Value(), false, false));  // 9.99
}

TEST_F(PriceChecks, MinimumPrice) {
    // No batches are added here, so the limit comes from the card alone.
    set_min(20.00);
    // The first argument, 25, is above the minimum of 20.00, yet 19.99 is still stopped: the price
    // after discount is what counts. Mode 3 only shows a message and lets the price pass.
    struct Case {
        double speq, pobon;
        bool decyzja;
        int key;
        bool want;
    } cases[] = {
        {2, 20.00, true, 0, true},   {2, 19.99, true, 'N', true}, {2, 19.99, true, 'T', false},
        {3, 19.99, false, 27, true}, {4, 19.99, true, 27, false}, {5, 19.99, true, 27, false},
    };
    for (const Case& c : cases) {
        set("sp_speqmin", Value(c.speq));
        if (c.key) keys().key(c.key);
        EXPECT_EQ(documents::sp_eq_minsp(25, Value(c.pobon), false, c.decyzja), c.want)
            << c.speq << " " << c.pobon;
        EXPECT_EQ(keys().pending(), 0u);
    }
    // An operator without the right "10" is asked instead of refused.
    suite::Operator op;
    op.numer = 5;
    op.uprawn = 1;
    suite::set_operator(op, {});
    keys().key('N');
    // The mode is still 5 from the last case, which refused this same price. Without the right the
    // operator gets a question instead, and N accepts the price.
    EXPECT_TRUE(documents::sp_eq_minsp(25, Value(19.99), false, true));
    suite::set_no_operator_control();
    // The minimum as gross for a gross document (20.00 net is 24.60 gross); not converted
    // into a foreign currency.
    set("sp_speqmin", Value(4));
    memvar::PrivateScope scope;
    scope.declare("_waluta", Value("EUR"));
    scope.declare("_wart_kursu", Value(4.0));
    // Converted at 4.0, the limit would be 6.15 and 24.59 would pass; its refusal below shows that
    // the rate is left out.
    EXPECT_TRUE(documents::sp_eq_minsp(30, Value(24.60), true, false));
    keys().key(27);
    EXPECT_FALSE(documents::sp_eq_minsp(30, Value(24.59), true, false));
}

TEST_F(PriceChecks, MissingCardIsRefused) {
    ScreenShot shot;
    keys().action(shot.take()).key(27);
    // Goods, warehouse and price are given here instead of being taken from the work line. The
    // price of 30.0 is no reason to refuse, so the refusal comes from the missing card.
    EXPECT_FALSE(documents::sp_eq_minsp(25, Value(30.0), false, false, Value("BRAK         "), Value(1),
                                   Value(0)));
    EXPECT_NE(shot.text.find("Nie znaleziono towaru: BRAK w mag.: 1"), std::string::npos);
    set("sp_ceny", Value(true));
    keys().action(shot.take()).key(27);
    // With sp_ceny on, the price is part of the search for the card, so the message names 2.50 as
    // well.
    EXPECT_FALSE(documents::sp_eq_minsp(25, Value(30.0), false, false, Value("BRAK         "), Value(1),
                                   Value(2.5)));
    EXPECT_NE(shot.text.find("Nie znaleziono towaru: BRAK o cenie: 2.50 w mag.: 1"),
              std::string::npos);
}

}  // namespace
