/*
 * Pins the arithmetic of the sale price routines with tables of inputs and expected results: the
 * choice of a price, markup, VAT, discounts, truncation and currency. The routines take few
 * arguments and read the rest from settings, memory variables and the current records of STAN_MAG
 * and POZYCJE. So each test first sets that shared state, then calls the routine, and the order of
 * the two matters. The fixture supplies one goods card and one document item for the whole suite.
 * Most tables sit close to a rounding boundary, where a change in the order of the roundings would
 * show as one grosz.
 */
#include "documents/currency.h"
#include "documents/prices_checks.h"
#include "documents/prices_conversions.h"
#include "documents_fixture.h"
#include "platform/text/polish.h"

using namespace platform;
using namespace docs_testing;

namespace {

class Prices : public DocsTest {
  protected:
    // The three card prices, the item's own price 44 and the 10 % bonus all differ, so a result
    // tells which field it was read from. Card and item carry the same 23 % symbol, so a rate
    // taken from either gives the same result.
    void SetUp() override {
        DocsTest::SetUp();
        open("STAN_MAG|POZYCJE");
        // Rate "A" is 23 %, "B" 8 % in the standard rates.
        card = add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"filt", Value("11")},
                                {"material", Value("TOWAR1       ")},
                                {"magazyn", Value(1)},
                                {"cena1", Value(10.0, 13, 2)},
                                {"cena2", Value(20.0, 13, 2)},
                                {"cena3", Value(30.0, 13, 2)},
                                {"narzut", Value(25.0, 8, 2)},
                                {"vat_symbol", Value(symbol(23))}});
        item = add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value("     1")},
                               {"cena_sp", Value(44.0, 13, 2)},
                               {"bon_proc", Value(10.0, 6, 2)},
                               {"vat_symbol", Value(symbol(23))}});
        set("p_vat", Value(true));
        set("sp_stawki", Value(true));
        set("sp_bonifki", Value(true));
    }
    // The symbol of the standard rate of that percent.
    static std::string symbol(double percent) {
        // The percent is compared exactly, which holds for whole numbers such as 23 and 8. Rows
        // with a country are passed over, so a foreign rate of the same percent cannot be picked.
        for (const suite::VatRateRow& r : suite::standard_vat_rates())
            if (r.rodzaj == 1 && r.procent == percent && r.kraj.empty()) return r.symbol;
        return "?";
    }
    // Rewrites the markup of the fixture's card and leaves STAN_MAG standing on it, which the
    // following call of csp_znarzut relies on. A failed ASSERT here ends only this helper, not the
    // test that called it.
    void narzut(double n) {
        db::WorkArea& s = area("stan_mag");
        s.go_to(card);
        // The lock and unlock calls name no work area, so the card's area is put under the guard
        // before them.
        db::AreaGuard g(s.number());
        ASSERT_TRUE(db::_rec_lock());
        s.put(s.field_index("narzut"), Value(n, 8, 2));
        db::_db_unlock(0);
    }
    uint32_t card = 0, item = 0;
};

// A given number picks cena1 to cena3, and "4" the item's cena_sp. The match is exact: "1 " gives
// 0, as does the unknown "5". With nil the settings decide: sp_ktora takes the item's price,
// otherwise sp_cena_sp is the number.
TEST_F(Prices, RegisterPriceByPriceNumber) {
    struct Case {
        Value ktora;
        bool sp_ktora;
        double sp_cena_sp;
        double want;
    } cases[] = {
        {Value("1"), false, 1, 10}, {Value("2"), false, 1, 20}, {Value("3"), false, 1, 30},
        {Value("4"), false, 1, 44}, {Value(""), false, 1, 10},  {Value("  "), false, 1, 10},
        {Value("5"), false, 1, 0},  {Value("1 "), false, 1, 0}, {Value(), true, 1, 44},
        {Value(), false, 2, 20},    {Value(), false, 10, 0},  // STR(10, 1) is "*"
    };
    for (const Case& c : cases) {
        set("sp_ktora", Value(c.sp_ktora));
        set("sp_cena_sp", Value(c.sp_cena_sp));
        EXPECT_EQ(documents::csp_zbaz(c.ktora), c.want) << c.ktora.as_str("nil");
    }
}

// With sp_narzut 1 the percent is a share of the sale price: 75 + 75 * 25 / (100 - 25) = 100. With
// 2 it is added to the purchase price: 75 * 1.25 = 93.75. At 100 % the first way gives 10 + 10 *
// 100 / 1 = 1010, and above 100 % the divisor turns negative, hence 10 - 30.
TEST_F(Prices, MarkupOrMargin) {
    struct Case {
        double narzut, sp_narzut, price, want;
    } cases[] = {
        {25, 1, 75, 100},      {25, 2, 75, 93.75},      {25, 2, 80, 100},
        {0, 1, 75.004, 75.00}, {100, 1, 10, 1010},  // no division by zero: the divisor 1 stands in
        {150, 1, 10, 10 - 30}, {33.33, 2, 9.99, 13.32},
    };
    for (const Case& c : cases) {
        narzut(c.narzut);
        set("sp_narzut", Value(c.sp_narzut));
        EXPECT_DOUBLE_EQ(documents::csp_znarzut(c.price), c.want) << c.narzut << " " << c.sp_narzut;
    }
}

TEST_F(Prices, NetGrossAndBonus) {
    // A logical value in place of a VAT symbol leaves the rate to be found from the records, and
    // the bonus comes from the item's bon_proc, so both areas must stand on the fixture's records.
    area("stan_mag").go_to(card);
    area("pozycje").go_to(item);
    // Kinds "n" and "x" end in a net price, "b" and "y" in a gross one; "x" and "y" also take off
    // the 10 % bonus. For "y", 100 net becomes 90, and 90 + 20.70 VAT is 110.70. Other kinds,
    // capital "N" and nil included, return the price untouched. The amount 123 cannot tell the two
    // VAT settings apart, since 18.70 % of it is 23.001 and rounds to 23.00; 1000 can.
    struct Case {
        double price;
        Value kind, symbol, gross;
        bool vat_payer;
        bool sp_stawki;  // the setting as the program keeps it: true 23/123, false 18.70 %
        double want;
    } cases[] = {
        {123, Value("n"), Value(symbol(23)), Value(true), true, false, 100.00},
        {123, Value("n"), Value(symbol(23)), Value(true), true, true, 100.00},
        {123, Value("n"), Value(symbol(23)), Value(true), false, true, 123},
        {100, Value("y"), Value(false), Value(false), true, true, 110.70},
        {100, Value("b"), Value(true), Value(false), true, true, 123},
        // 10.01 net at 23 %: the VAT 2.3023 rounded to 2.30 before it is added
        {10.01, Value("b"), Value(symbol(23)), Value(false), true, true, 12.31},
        {100, Value("b"), Value(symbol(23)), Value(true), true, true, 100},
        {100, Value("n"), Value(symbol(23)), Value(false), true, true, 100},
        {100, Value("y"), Value(symbol(23)), Value(), false, true, 90},  // bonus without VAT
        {100, Value("x"), Value(symbol(23)), Value(false), true, true, 90},
        {108, Value("x"), Value(symbol(8)), Value(true), true, true, 90},
        {100, Value("N"), Value(symbol(23)), Value(true), true, true, 100},
        {100, Value(), Value(symbol(23)), Value(true), true, true, 100},
        {10.005, Value("z"), Value(symbol(23)), Value(true), true, true, 10.005},  // not rounded
        // 1.01 gross at 23 %: VAT share 0.1889 -> 0.19 (exact) / 0.1889 (18.70 %) -> 0.19
        {1.01, Value("n"), Value(symbol(23)), Value(true), true, true, 0.82},
        {1.01, Value("n"), Value(symbol(23)), Value(true), true, false, 0.82},
        // 0.35 gross at 8 %: 0.35*8/108 = 0.02593 -> 0.03; 0.35 * 7.41 % = 0.0259 -> 0.03
        {0.35, Value("n"), Value(symbol(8)), Value(true), true, true, 0.32},
        // 1000 gross at 23 %: 23/123 is 186.99, 18.70 % is 187.00
        {1000, Value("n"), Value(symbol(23)), Value(true), true, true, 813.01},
        {1000, Value("n"), Value(symbol(23)), Value(true), true, false, 813.00},
    };
    for (const Case& c : cases) {
        set("p_vat", Value(c.vat_payer));
        set("sp_stawki", Value(c.sp_stawki));
        // The tolerance absorbs binary error only; it is far below the half grosz by which an
        // unwanted rounding of 10.005 would show.
        EXPECT_NEAR(documents::csp_obl(c.price, c.kind, c.symbol, c.gross), c.want, 1e-9)
            << c.price << " " << c.kind.as_str("nil");
    }
}

// With prior 1 a non-zero csp wins over the group. Otherwise the group decides and wraps in
// threes: "4", "5" and "6" give "1", "2" and "3", and an empty group gives "3". The result is one
// character wide, so 12 comes out as "*".
TEST_F(Prices, PriceNumberOfACustomerGroup) {
    struct Case {
        Value prior, group, csp;
        const char* want;
    } cases[] = {
        {Value(1), Value("2"), Value(0), "2"}, {Value(1), Value("2"), Value(3), "3"},
        {Value(0), Value(""), Value(1), "3"},  {Value(0), Value("4"), Value(2), "1"},
        {Value(), Value("5"), Value(), "2"},   {Value(0), Value("6"), Value(1), "3"},
        {Value(1), Value("X"), Value(2), "2"}, {Value(1), Value("1"), Value(12), "*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documents::cenagrkon(c.prior, c.group, c.csp), c.want) << c.group.as_str();
}

TEST_F(Prices, PriceAfterTheCustomersDiscount) {
    struct Case {
        double price, percent;
        bool czy_jest, no_discount, bonifki;
        double want;
    } cases[] = {
        {10.00, 15, true, false, true, 8.50},
        {10.00, 15, false, false, true, 10.00},
        {10.00, 15, true, true, false, 10.00},
        {10.003, 0, true, false, false, 10.00},
        {10.003, 0, true, false, true, 10.003},
        // 0.5 cent discount: the two roundings differ
        {0.10, 5, true, false, true, 0.09},   // 0.10 - round(0.005) = 0.10 - 0.01
        {0.10, 5, true, false, false, 0.10},  // round(0.095) = 0.10
    };
    memvar::PrivateScope scope;
    scope.declare("_czy_jest");
    scope.declare("_bon_proc");
    set("sp_upust", Value(1));
    for (const Case& c : cases) {
        memvar::assign("_czy_jest", Value(c.czy_jest));
        memvar::assign("_bon_proc", Value(c.percent));
        set("sp_bonifki", Value(c.bonifki));
        EXPECT_NEAR(documents::wyl_cpobon(c.price, c.no_discount, Value("000001")), c.want, 1e-9)
            << c.price << " " << c.percent;
    }
}

TEST_F(Prices, DiscountFromTheGroupOrThePriceList) {
    memvar::PrivateScope scope;
    scope.declare("_czy_jest", Value(true));
    scope.declare("_bon_proc", Value(50));
    std::string asked;
    Seam<double()>::StandIn groups(documents::group_discount, [&asked] {
        asked = "UPUST_GRUPY";
        return 20.0;
    });
    Seam<double(const Value&)>::StandIn lists(documents::price_list_discount,
                                              [&asked](const Value&) {
                                                  asked = "UPUST_INDYW";
                                                  return 30.0;
                                              });
    set("sp_upust", Value(2));
    EXPECT_DOUBLE_EQ(documents::wyl_cpobon(10, false, Value("000001")), 8);
    EXPECT_EQ(asked, "UPUST_GRUPY");
    for (double mode : {3.0, 4.0, 5.0}) {
        set("sp_upust", Value(mode));
        EXPECT_DOUBLE_EQ(documents::wyl_cpobon(10, false, Value("000001")), 7);
        EXPECT_EQ(asked, "UPUST_INDYW");
    }
}

// Digits are cut toward zero, so -1.239 gives -1.23, not -1.24. The value 0.3 must survive
// although its binary form is inexact.
TEST_F(Prices, TruncationWithoutRounding) {
    struct Case {
        Value n;
        int m;
        double want;
    } cases[] = {
        {Value(12.3456, 10, 4), 2, 12.34},
        {Value(-1.239, 10, 3), 2, -1.23},
        {Value(5), 2, 5},
        {Value(9.999, 10, 3), 0, 9},
        {Value(0.3, 10, 1), 2, 0.3},
        {Value(2.675, 10, 3), 2, 2.67},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(documents::obetnij(c.n, c.m), c.want);
}

TEST_F(Prices, ForeignCurrency) {
    EXPECT_FALSE(documents::jestwaluta());
    {
        // The block bounds the life of the private variables; once it closes, jestwaluta() must be
        // false again.
        memvar::PrivateScope scope;
        scope.declare("jest_waluta", Value("T"));
        // Text does not count as a yes: only a logical true switches currency mode on.
        EXPECT_FALSE(documents::jestwaluta());
        memvar::assign("jest_waluta", Value(true));
        EXPECT_TRUE(documents::jestwaluta());
        scope.declare("_wart_kursu", Value(4.5));
        // A product is rounded to the grosz: 10.01 * 4.3215 = 43.258 gives 43.26. A nil rate falls
        // back on _wart_kursu, 100 * 4.5 = 450. A zero or negative rate returns the amount as it
        // is, so 12.345 keeps three decimals.
        struct Case {
            double amount;
            Value rate;
            double want;
        } cases[] = {
            {100, Value(4.3215), 432.15}, {10.01, Value(4.3215), 43.26},
            {100, Value(), 450.00},       {12.345, Value(-1), 12.345},
            {12.345, Value(0), 12.345},   {-10.01, Value(4.3215), -43.26},
        };
        for (const Case& c : cases) EXPECT_DOUBLE_EQ(documents::wal2zl(c.amount, c.rate), c.want);
        // The fallback rate obeys the same rule: zero leaves the amount unconverted instead of
        // turning it into 0.
        memvar::assign("_wart_kursu", Value(0));
        EXPECT_DOUBLE_EQ(documents::wal2zl(100), 100);
    }
    EXPECT_FALSE(documents::jestwaluta());
}

}  // namespace
