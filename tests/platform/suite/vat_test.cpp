#include <gtest/gtest.h>

#include "platform/core/numfmt.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/amounts.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"

using namespace platform;
using namespace platform::suite;

namespace {

class Vat : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(load_vat_rates(standard_vat_rates(), 1, "")); }
};

struct RateCase {
    const char* symbol;
    double procent;
    double net, vat_of_net;
    double gross, vat_exact, vat_rounded;  // VAT inside a gross amount, exact and 18.70 % share
};

TEST_F(Vat, NetToGrossAndGrossToNetPerRate) {
    const RateCase cases[] = {
        {"S", 23, 100.00, 23.00, 1000.00, 186.99, 187.00},
        {"S", 23, 0.01, 0.00, 123.00, 23.00, 23.00},
        {"T", 8, 19.99, 1.60, 1000.00, 74.07, 74.10},
        {"O", 5, 250.00, 12.50, 105.00, 5.00, 5.00},
        {"E", 0, 100.00, 0.00, 100.00, 0.00, 0.00},
        {"B", 0, 100.00, 0.00, 100.00, 0.00, 0.00},
        {"K", 0, 100.00, 0.00, 100.00, 0.00, 0.00},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.symbol);
        Value key(c.symbol);
        EXPECT_DOUBLE_EQ(getprocptu(key), c.procent);
        EXPECT_DOUBLE_EQ(e_round(c.net * getprocptu(key) / 100, 2), c.vat_of_net);
        double exact = e_round(c.gross * stbr(key, true) / 100, 2);
        double rounded = e_round(c.gross * stbr(key, false) / 100, 2);
        EXPECT_DOUBLE_EQ(exact, c.vat_exact);
        EXPECT_DOUBLE_EQ(rounded, c.vat_rounded);
        // Gross to net and back gives the gross again with the exact share.
        double net = c.gross - exact;
        EXPECT_NEAR(net + e_round(net * c.procent / 100, 2), c.gross, 0.011);
    }
    EXPECT_DOUBLE_EQ(stbr(Value("S"), false), 18.70);
    EXPECT_DOUBLE_EQ(stbr(Value("T"), false), 7.41);
}

TEST_F(Vat, PositionsSymbolsAndDescriptions) {
    EXPECT_EQ(lstawek(), 6);
    EXPECT_EQ(liczbaaktptu(), 6);
    EXPECT_EQ(getsymbptu(1), "S");
    EXPECT_EQ(getsymbptu(6), "K");
    EXPECT_EQ(getsymbptu(7), "");
    EXPECT_EQ(getpozptu(Value("T")), 2);
    EXPECT_EQ(getpozptu(Value(3)), 3);  // a position is a key too
    EXPECT_EQ(getopsptu(Value("B")), "zw");
    EXPECT_EQ(getopsptu(Value("K")), "np");
    EXPECT_EQ(current_vat_kind(), 1);
    EXPECT_EQ(osskraj(), "");
}

TEST_F(Vat, SymbolThatDoesNotExist) {
    for (const Value& key : {Value("X"), Value("A"), Value(" "), Value("SS"), Value(0), Value(7),
                             Value(2.5), Value()}) {
        EXPECT_EQ(getpozptu(key), 0);
        EXPECT_EQ(getprocptu(key), 0);
        EXPECT_EQ(stbr(key, true), 0);
        EXPECT_EQ(getopsptu(key), "");
        EXPECT_FALSE(getsetptu_get(key, 1).has_value());
        EXPECT_FALSE(getsetptu_set(key, 1, 5));
        EXPECT_FALSE(addptu(key, 10, 2.3));
    }
    EXPECT_EQ(niezerptu(), 0);  // nothing went anywhere
    EXPECT_FALSE(getsetptu_get(Value("S"), 4).has_value());
}

TEST_F(Vat, RateSumTableFilledAndEmptied) {
    ASSERT_TRUE(addptu(Value("S"), 100, 23));
    ASSERT_TRUE(addptu(Value("S"), 50.50, 11.62));
    ASSERT_TRUE(addptu(Value("T"), 10, 0.8));
    ASSERT_TRUE(addptu(Value("S"), -0.5, -0.12));  // a negative amount takes out
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("S"), 1), 150.00);
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("S"), 2), 34.50);
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("S"), 3), 184.50);
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("ALL"), 1), 160.00);
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("ALL"), 2), 35.30);
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("ALL"), 3), 195.30);
    EXPECT_EQ(niezerptu(), 2);

    // Copied out, emptied, loaded back.
    Value saved = allnettovat_get();
    ASSERT_EQ(saved.arr().size(), 6u);
    EXPECT_DOUBLE_EQ(saved.arr()[1].arr()[0].num(), 10.00);
    ASSERT_TRUE(getsetptu_set(Value("ALL"), 3, 0));
    EXPECT_EQ(niezerptu(), 0);
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("ALL"), 3), 0);
    allnettovat_set(saved);
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("ALL"), 3), 195.30);

    // One column set on every rate, gross following.
    ASSERT_TRUE(getsetptu_set(Value("ALL"), 2, 1));
    EXPECT_DOUBLE_EQ(*getsetptu_get(Value("O"), 3), 1.00);
}

TEST_F(Vat, AddingToAnArrayCreatesItsRows) {
    Value arr = Value::array();
    ASSERT_TRUE(addptu(Value("O"), 40, 2, &arr));
    ASSERT_TRUE(addptu(Value("O"), 60, 3, &arr));
    ASSERT_EQ(arr.arr().size(), 3u);
    EXPECT_DOUBLE_EQ(arr.arr()[2].arr()[0].num(), 100);
    EXPECT_DOUBLE_EQ(arr.arr()[2].arr()[1].num(), 5);
    EXPECT_DOUBLE_EQ(arr.arr()[0].arr()[0].num(), 0);
    EXPECT_EQ(niezerptu(), 0);  // the table itself is untouched
}

TEST_F(Vat, RoutinesByName) {
    EXPECT_DOUBLE_EQ(expr::eval_text("GETPROCPTU('S')").num(), 23);
    EXPECT_DOUBLE_EQ(expr::eval_text("E_ROUND(1000 * STBR('S', .F.) / 100, 2)").num(), 187.00);
    EXPECT_EQ(expr::eval_text("GETSYMBPTU(2)").str(), "T");
    EXPECT_TRUE(expr::eval_text("ADDPTU('S', 10, 2.3)").log());
    EXPECT_DOUBLE_EQ(expr::eval_text("GETSETPTU('ALL', 3)").num(), 12.30);
    expr::eval_text("GETSETPTU('ALL', 3, 0)");
    EXPECT_DOUBLE_EQ(expr::eval_text("GETSETPTU('S', 1)").num(), 0);
    EXPECT_EQ(expr::eval_text("LEN(ALLNETTOVAT('ALL'))").num(), 6);
}

TEST_F(Vat, SummaryLinesPerRateWithTheirTotal) {
    EXPECT_EQ(expr::eval_text("LEN(SUMY_ST())").num(), 0);  // nothing summed, nothing printed
    ASSERT_TRUE(addptu(Value("S"), 100, 23));
    ASSERT_TRUE(addptu(Value("T"), 10, 0.8));
    const Value lines = expr::eval_text("SUMY_ST()");
    ASSERT_EQ(lines.arr().size(), 3u);
    EXPECT_NE(lines.arr()[0].str().find("100.00"), std::string::npos) << lines.arr()[0].str();
    EXPECT_NE(lines.arr()[0].str().find("123.00"), std::string::npos) << lines.arr()[0].str();
    const std::string total = lines.arr()[2].str();
    EXPECT_EQ(total.substr(0, 5), "Razem");
    EXPECT_NE(total.find("110.00"), std::string::npos) << total;
    EXPECT_NE(total.find("23.80"), std::string::npos) << total;
    EXPECT_NE(total.find("133.80"), std::string::npos) << total;
}

TEST_F(Vat, PurchaseKindAndMissingKinds) {
    EXPECT_TRUE(load_vat_rates(standard_vat_rates(), 2, ""));
    EXPECT_EQ(current_vat_kind(), 2);
    EXPECT_TRUE(load_vat_rates(standard_vat_rates(), 3, ""));  // takes the sale rates
    EXPECT_EQ(lstawek(), 6);
    // A country without rates is refused and the table stays as it was.
    EXPECT_FALSE(load_vat_rates(standard_vat_rates(), 1, "DE"));
    EXPECT_EQ(current_vat_kind(), 3);
}

TEST(Amounts, RoundingToAUnit) {
    struct C {
        double amount, unit, want;
    } cases[] = {
        {1.024, 0.01, 1.02}, {1.025, 0.05, 1.05}, {1.024, 0.05, 1.00}, {12.49, 1, 12},
        {12.50, 1, 13},      {-12.50, 1, -13},    {2.675, 0.01, 2.68}, {99.99, 0.1, 100.0},
        {5.555, 0, 5.56},    {7.1, -1, 7.10},
    };
    for (const C& c : cases)
        EXPECT_DOUBLE_EQ(licz_zaokr(c.amount, c.unit), c.want) << c.amount << " by " << c.unit;
}

TEST(Amounts, InWords) {
    struct C {
        Value amount;
        Value grosze;
        const char* want;  // backtick form
    } cases[] = {
        {Value("0.00"), Value(1), "zero zl`otych 00/100"},
        {Value("1"), Value(1), "jeden zl`oty 00/100"},
        {Value("2.05"), Value(2), "dwa zl`ote pie`c` groszy"},
        {Value("12.01"), Value(2), "dwanas`cie zl`otych jeden grosz"},
        {Value("22.22"), Value(2), "dwadzies`cia dwa zl`ote dwadzies`cia dwa grosze"},
        {Value("1234.56"), Value(1), "tysia`c dwies`cie trzydzies`ci cztery zl`ote 56/100"},
        {Value("1 000 000,10"), Value(1), "milion zl`otych 10/100"},
        {Value(2000512.0), Value(true), "dwa miliony pie`c`set dwanas`cie zl`otych zero groszy"},
        {Value("115"), Value(), "sto pie`tnas`cie zl`otych 00/100"},
        {Value("-3.5"), Value(1), "minus trzy zl`ote 50/100"},
    };
    for (const C& c : cases) EXPECT_EQ(slownie(c.amount, 1, c.grosze), text::_p(c.want));
    EXPECT_EQ(slownie(Value("abc"), 1, Value(1)), "");
    EXPECT_EQ(slownie(Value(""), 1, Value(1)), "");
    EXPECT_EQ(slownie(Value("14"), 2, Value(1)), text::_p("czternas`cie"));
    EXPECT_EQ(expr::eval_text("SLOWNIE('5', 1, 1)").str(), text::_p("pie`c` zl`otych 00/100"));
}

}  // namespace
