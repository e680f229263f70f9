// The price rounding ranges of the repricing: a range's line and its numbers read back, the
// range a price lies in, the table kept in r_zaokr_01 .. r_zaokr_30, and a new price rounded to
// its range's step.
#include <gtest/gtest.h>

#include "goods/goods.h"
#include "platform/core/memvar.h"

namespace {

using platform::Value;

// Sets one program setting by name; the tests use it to fill the table that the goods functions
// then look up for themselves.
void keep(const char* name, const std::string& v) {
    platform::memvar::declare_public(name) = Value(v);
}

class Rounding : public ::testing::Test {
  protected:
    // The settings live outside the fixture, so ranges left by one test would be read by the next;
    // blanking all thirty gives each test an empty table.
    void SetUp() override {
        for (int n = 1; n <= 30; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "r_zaokr_%02d", n);
            keep(name, "");
        }
    }
};

TEST_F(Rounding, ALineKeepsItsThreeNumbersInTheirFields) {
    struct Case {
        double od, do_, step;
    };
    for (const Case& c : {Case{0, 9999999999.99, 0.01}, Case{1234.5, 2000, 10}}) {
        const std::string line = goods::zrob_przedzial(c.od, c.do_, c.step);
        EXPECT_EQ(line.size(), 56u);
        EXPECT_DOUBLE_EQ(goods::daj_od(line), c.od);
        EXPECT_DOUBLE_EQ(goods::daj_do(line), c.do_);
        EXPECT_DOUBLE_EQ(goods::daj_zaokr(line), c.step);
    }
    // A line too short to reach a field gives 0 for that field: "  12" holds digits, yet its step
    // reads as 0.
    EXPECT_EQ(goods::daj_od(""), 0);
    EXPECT_EQ(goods::daj_zaokr("  12"), 0);
}

TEST_F(Rounding, ThePriceLiesInTheFirstRangeHoldingIt) {
    // The second and third ranges overlap from 50 to 99.99, so the price 60 shows that order
    // decides: it gets position 2, not 3.
    const std::vector<std::string> ranges = {goods::zrob_przedzial(0, 9.99, 0.01),
                                             goods::zrob_przedzial(10, 99.99, 1),
                                             goods::zrob_przedzial(50, 200, 10)};
    struct Case {
        double cena;
        int at;
        double od, do_, step;
    };
    // Positions count from 1. The price 500 lies in no range, so the result is 0 and the outputs
    // are the widest range with step 0.01.
    for (const Case& c :
         {Case{9.99, 1, 0, 9.99, 0.01}, Case{10.00, 2, 10, 99.99, 1}, Case{60, 2, 10, 99.99, 1},
          Case{150, 3, 50, 200, 10}, Case{500, 0, 0, 9999999999.99, 0.01}}) {
        // No case expects -1, so an output left unwritten fails the test, also when no range is
        // found.
        double od = -1, do_ = -1, step = -1;
        EXPECT_EQ(goods::szuk_przedz(c.cena, ranges, od, do_, &step), c.at) << c.cena;
        EXPECT_DOUBLE_EQ(od, c.od);
        EXPECT_DOUBLE_EQ(do_, c.do_);
        EXPECT_DOUBLE_EQ(step, c.step);
    }
}

TEST_F(Rounding, TheTableIsReadUpToItsFirstEmptySettingAndWrittenWhole) {
    // With all settings blank the table is one default range, not an empty list.
    EXPECT_EQ(goods::rounding_ranges(),
              (std::vector<std::string>{goods::zrob_przedzial(0, 9999999999.99, 0.01)}));
    keep("r_zaokr_01", goods::zrob_przedzial(0, 10, 0.1));
    keep("r_zaokr_02", goods::zrob_przedzial(10.01, 100, 1));
    // Setting 03 stays blank, so reading stops there and 04 is not counted.
    keep("r_zaokr_04", goods::zrob_przedzial(200, 300, 10));
    EXPECT_EQ(goods::rounding_ranges().size(), 2u);
    // Writing one range must blank the later settings too, even 04 behind the gap; an old 02 would
    // otherwise still be read as part of the table.
    goods::keep_rounding_ranges({goods::zrob_przedzial(0, 5, 0.01)});
    EXPECT_EQ(platform::memvar::text("r_zaokr_01"), goods::zrob_przedzial(0, 5, 0.01));
    EXPECT_EQ(platform::memvar::text("r_zaokr_02"), "");
    EXPECT_EQ(platform::memvar::text("r_zaokr_04"), "");
}

TEST_F(Rounding, ANewPriceIsRoundedToItsRangesStep) {
    struct Case {
        double step, cena, rounded;
    };
    // Rounding goes to the nearest multiple of the step: 12345.67 with step 10 is 1234.567 steps,
    // so 1235 steps, 12350. A price under half a step becomes 0, as 4.99 does.
    const Case cases[] = {
        {10.00, 12345.67, 12350}, {100.00, 12345.67, 12300},
        {1.00, 12345.67, 12346},  {10.00, 4.99, 0},
        {0.10, 12.34, 12.3},      {0.10, 12.36, 12.4},
        {0.01, 12.345678, 12.35}, {0.05, 12.347, 12.35},  // a step outside the nine: 0.01
        {1000.00, 1499, 1000},    {1000000.00, 2600000, 3000000},
    };
    for (const Case& c : cases) {
        keep("r_zaokr_01", goods::zrob_przedzial(0, 9999999999.99, c.step));
        EXPECT_DOUBLE_EQ(goods::prz_zaokr(c.cena), c.rounded) << c.step << " " << c.cena;
    }
    // A price in no range keeps two decimals.
    keep("r_zaokr_01", goods::zrob_przedzial(0, 10, 1));
    EXPECT_DOUBLE_EQ(goods::prz_zaokr(12.345), 12.35);
    // 9.6 lies within 0 to 10, so step 1 applies.
    EXPECT_DOUBLE_EQ(goods::prz_zaokr(9.6), 10);
}

}  // namespace
