#include "platform/core/dates.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Dates, JulianDayNumbersOfKnownDays) {
    EXPECT_EQ(make_date(2000, 1, 1).jd, 2451545);
    EXPECT_EQ(make_date(1970, 1, 1).jd, 2440588);
    EXPECT_EQ(make_date(1, 1, 1).jd, 1721426);
    EXPECT_EQ(make_date(9999, 12, 31).jd, 5373484);
    int y, m, d;
    ASSERT_TRUE(split_date(Date{2451545 + 59}, y, m, d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20000229);
    EXPECT_FALSE(split_date(Date{}, y, m, d));
    EXPECT_EQ(y + m + d, 0);
}

TEST(Dates, ImpossibleDaysAreEmpty) {
    struct Case {
        int y, m, d;
        bool valid;
    };
    const Case cases[] = {
        {2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
        {2024, 4, 31, false}, {2024, 13, 1, false}, {2024, 0, 1, false},  {2024, 1, 0, false},
        {0, 1, 1, false},     {10000, 1, 1, false}, {2024, 12, 31, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(!make_date(c.y, c.m, c.d).empty(), c.valid);
    }
}

TEST(Dates, TextFormsRoundTrip) {
    // Every day of a leap year and its neighbours survives both text forms.
    for (int32_t jd = make_date(2023, 12, 1).jd; jd <= make_date(2025, 1, 31).jd; ++jd) {
        Date d{jd};
        ASSERT_EQ(ctod(dtoc(d)), d) << dtoc(d);
        ASSERT_EQ(platform::stod(dtos(d)), d) << dtos(d);
    }
    EXPECT_EQ(dtoc(make_date(2024, 2, 9)), "09.02.2024");
    EXPECT_EQ(dtos(make_date(2024, 2, 9)), "20240209");
    EXPECT_EQ(dtos(make_date(12, 3, 4)), "00120304");
    EXPECT_EQ(dtoc(Date{}), "  .  .    ");
    EXPECT_EQ(dtos(Date{}), "        ");
}

TEST(Dates, BadTextGivesEmptyDate) {
    const char* bad[] = {"",           "  .  .    ", "31.02.2024",  "29.02.2023",  "1.13.2024",
                         "ab.cd.efgh", "12.2024",    "01.01.20245", "01.01.2024x", "00.01.2024"};
    for (const char* s : bad) EXPECT_TRUE(ctod(s).empty()) << s;
    const char* bad_s[] = {"", "        ", "2024021", "20240230", "2024-02-", "abcdefgh"};
    for (const char* s : bad_s) EXPECT_TRUE(stod(s).empty()) << s;
    EXPECT_EQ(ctod("1.2.2024"), make_date(2024, 2, 1));
    EXPECT_EQ(ctod("01/02/2024  "), make_date(2024, 2, 1));
}

TEST(Dates, TwoDigitYearsFollowTheEpoch) {
    EXPECT_EQ(ctod("01.02.24"), make_date(2024, 2, 1));
    EXPECT_EQ(ctod("01.02.49"), make_date(2049, 2, 1));
    EXPECT_EQ(ctod("01.02.50"), make_date(1950, 2, 1));
    int old = set_epoch(1900);
    EXPECT_EQ(ctod("01.02.24"), make_date(1924, 2, 1));
    set_epoch(old);
}

TEST(Dates, WeekdaysAndMonths) {
    EXPECT_EQ(dow(make_date(2000, 1, 1)), 7);  // Saturday
    EXPECT_EQ(dow(make_date(2024, 3, 3)), 1);  // Sunday
    EXPECT_EQ(dow(make_date(2024, 3, 4)), 2);  // Monday
    EXPECT_EQ(dow(Date{}), 0);
    EXPECT_EQ(bom(make_date(2024, 2, 17)), make_date(2024, 2, 1));
    EXPECT_EQ(eom(make_date(2024, 2, 17)), make_date(2024, 2, 29));
    EXPECT_EQ(eom(make_date(2100, 2, 1)), make_date(2100, 2, 28));
    EXPECT_TRUE(bom(Date{}).empty());
    EXPECT_EQ(add_months(make_date(2024, 1, 31), 1), make_date(2024, 2, 29));
    EXPECT_EQ(add_months(make_date(2024, 3, 31), -13), make_date(2023, 2, 28));
    EXPECT_EQ(add_months(make_date(2024, 11, 15), 2), make_date(2025, 1, 15));
    EXPECT_TRUE(add_months(make_date(9999, 12, 1), 1).empty());
    EXPECT_EQ(cmonth(make_date(2024, 10, 1)), "Paz`dziernik");
    EXPECT_EQ(cmonth(make_date(2024, 1, 1)), "Styczen`");
    EXPECT_EQ(cmonth(Date{}), "");
}

TEST(Dates, ClockTexts) {
    EXPECT_FALSE(today().empty());
    std::string t = time_hhmmss();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
}
