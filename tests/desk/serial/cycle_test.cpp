// The cycle of a serial task: its stored form read and built, and the planning of its dates
// (the first planned date, the next one after a run, the term moved off free days), as a table
// of cases: month ends, leap years, every N days, weeks, quarters and years.
#include <gtest/gtest.h>

#include "desk/serial/cycle.h"
#include "platform/core/dates.h"
#include "platform/text/polish.h"

using platform::Date;
using platform::make_date;

namespace {

Date D(int y, int m, int d) {
    return make_date(y, m, d);
}

TEST(SerialCycle, StoredFormsReadBackAsTheirParameters) {
    struct Case {
        std::string okres;
        bool ok;
        int kind, count, days, shift, weekday, day;
        std::string day_month;
    };
    const Case cases[] = {
        {std::string(40, ' '), true, 1, 1, 1, 1, 1, 1, ""},
        {"X  3WN", true, 1, 1, 1, 1, 1, 1, ""},
        {"D  1WN", true, 2, 1, 1, 1, 1, 1, ""},
        {"D  0WN", false, 2, 0, 1, 1, 1, 1, ""},
        {"D  1XN", false, 2, 1, 0, 1, 1, 1, ""},
        {"D  1WX", false, 2, 1, 1, 0, 1, 1, ""},
        {"T  2PiRN", true, 3, 2, 2, 1, 5, 1, ""},
        {"T  2XxRN", false, 3, 2, 1, 1, 0, 1, ""},
        {"M  131WP", true, 4, 1, 1, 2, 1, 31, ""},
        {"M  132WP", false, 4, 1, 1, 1, 1, 32, ""},
        {"M  1 0WP", false, 4, 1, 1, 1, 1, 0, ""},
        {"R  101.05     WN", true, 5, 1, 1, 1, 1, 1, "01.05"},
        {"R  131.12     WP", true, 5, 1, 1, 2, 1, 1, "31.12"},
        {"R  031.12     WP", false, 5, 0, 1, 1, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.okres);
        documents::Cycle p;
        EXPECT_EQ(documents::daj_par_cyklu(c.okres, false, p), c.ok);
        EXPECT_EQ(p.nOkres, c.kind);
        EXPECT_EQ(p.nIleOkr, c.count);
        EXPECT_EQ(p.nRodzDni, c.days);
        EXPECT_EQ(p.nPrzes, c.shift);
        EXPECT_EQ(p.nDzTyg, c.weekday);
        EXPECT_EQ(p.nDzMies, c.day);
        EXPECT_EQ(p.cDzRok, c.day_month);
    }
}

TEST(SerialCycle, BuildingAndReadingGoRoundTrip) {
    for (const char* kind : {"D", "T", "M", "R"})
        for (int days = 1; days <= 2; ++days)
            for (int shift = 1; shift <= 2; ++shift) {
                documents::Cycle c;
                c.nIleOkr = 12;
                c.nRodzDni = days;
                c.nPrzes = shift;
                c.nDzTyg = 7;
                c.nDzMies = 29;
                c.cDzRok = "29.02";
                const std::string s = documents::zrob_okres(kind, c);
                documents::Cycle back;
                ASSERT_TRUE(documents::daj_par_cyklu(s, false, back)) << s;
                EXPECT_EQ(back.nIleOkr, 12);
                EXPECT_EQ(back.nRodzDni, days);
                EXPECT_EQ(back.nPrzes, shift);
                EXPECT_EQ(back.nDzTyg, std::string(kind) == "T" ? 7 : 1);
                EXPECT_EQ(back.nDzMies, std::string(kind) == "M" ? 29 : 1);
                EXPECT_EQ(back.cDzRok, std::string(kind) == "R" ? "29.02" : "");
            }
    EXPECT_EQ(documents::zrob_okres("B", {}, 40), std::string(40, ' '));
    documents::Cycle c;
    c.nIleOkr = 2;
    c.nDzTyg = 5;
    c.nRodzDni = 2;
    EXPECT_EQ(documents::zrob_okres("T", c), "T  2PiRN");
}

TEST(SerialCycle, TheFirstPlannedDate) {
    struct Case {
        const char* okres;
        Date start, plan;
    };
    const Case cases[] = {
        {"D  3WN", D(2024, 3, 15), D(2024, 3, 15)},
        // Friday 15 March 2024: the Monday after, and the same Friday.
        {"T  1PoWN", D(2024, 3, 15), D(2024, 3, 18)},
        {"T  2PiWN", D(2024, 3, 15), D(2024, 3, 15)},
        // The 31st of a month that has 30 days is its last; past it, the next month's.
        {"M  131WN", D(2024, 4, 10), D(2024, 4, 30)},
        {"M  110WN", D(2024, 4, 11), D(2024, 5, 10)},
        {"M  131WN", D(2024, 12, 31), D(2024, 12, 31)},
        {"M  115WN", D(2024, 12, 16), D(2025, 1, 15)},
        // November into December stays in its year.
        {"M  110WN", D(2024, 11, 11), D(2024, 12, 10)},
        // 29 February in a common year is the 28th; a leap year gives it back.
        {"R  129.02     WN", D(2023, 1, 1), D(2023, 2, 28)},
        {"R  129.02     WN", D(2023, 3, 1), D(2024, 2, 29)},
        {"R  101.05     WN", D(2024, 5, 2), D(2025, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.okres) + " from " + platform::dtoc(c.start));
        Date plan{};
        ASSERT_TRUE(documents::first_plan(c.okres, c.start, D(2030, 1, 1), plan, false));
        EXPECT_EQ(platform::dtoc(plan), platform::dtoc(c.plan));
    }
    Date plan = D(2000, 1, 1);
    EXPECT_FALSE(documents::first_plan("M  131WN", D(2024, 4, 10), D(2024, 4, 20), plan, false));
    EXPECT_EQ(plan, D(2000, 1, 1));
}

TEST(SerialCycle, TheNextPlannedDateAfterARun) {
    struct Case {
        const char* okres;
        Date previous, after, next;
    };
    const Case cases[] = {
        {"D 10WN", D(2024, 3, 1), D(2024, 3, 1), D(2024, 3, 11)},
        {"D  1WN", D(2024, 2, 28), D(2024, 2, 28), D(2024, 2, 29)},
        {"T  2PiWN", D(2024, 3, 15), D(2024, 3, 15), D(2024, 3, 29)},
        // Every month on the 31st: the month's own last day, each step from the 31st again.
        {"M  131WN", D(2024, 1, 31), D(2024, 1, 31), D(2024, 2, 29)},
        {"M  131WN", D(2024, 2, 29), D(2024, 2, 29), D(2024, 3, 31)},
        {"M  131WN", D(2023, 1, 31), D(2023, 1, 31), D(2023, 2, 28)},
        // A quarter, over the year's end; several steps until past the date given.
        {"M  315WN", D(2024, 11, 15), D(2024, 11, 15), D(2025, 2, 15)},
        {"M  115WN", D(2024, 1, 15), D(2024, 4, 20), D(2024, 5, 15)},
        // Into December the year stays; out of it the year goes on; two years at once.
        {"M  115WN", D(2024, 11, 15), D(2024, 11, 15), D(2024, 12, 15)},
        {"M  115WN", D(2024, 12, 15), D(2024, 12, 15), D(2025, 1, 15)},
        {"M 2415WN", D(2024, 3, 15), D(2024, 3, 15), D(2026, 3, 15)},
        {"R  129.02     WN", D(2024, 2, 29), D(2024, 2, 29), D(2025, 2, 28)},
        {"R  429.02     WN", D(2024, 2, 29), D(2024, 2, 29), D(2028, 2, 29)},
        // Already after the date: taken as it is.
        {"M  110WN", D(2024, 6, 10), D(2024, 6, 1), D(2024, 6, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.okres) + " after " + platform::dtoc(c.previous));
        Date next{};
        ASSERT_TRUE(documents::next_plan(c.okres, c.previous, c.after, D(2030, 1, 1), next, false));
        EXPECT_EQ(platform::dtoc(next), platform::dtoc(c.next));
    }
    Date next{};
    EXPECT_FALSE(documents::next_plan("M  1 5WN", D(2024, 5, 5), D(2024, 5, 5), D(2024, 5, 31),
                                      next, false));
}

TEST(SerialCycle, TheTermMovesOffFreeDaysByTheRule) {
    struct Case {
        const char* okres;
        Date plan, previous, term;
    };
    const Case cases[] = {
        // Saturday 16 March 2024: all days keep it; working days go to Monday or Friday.
        {"D  1WN", D(2024, 3, 16), Date{}, D(2024, 3, 16)},
        {"D  1RN", D(2024, 3, 16), Date{}, D(2024, 3, 18)},
        {"D  1RP", D(2024, 3, 16), Date{}, D(2024, 3, 15)},
        // The previous day would not be after the last term: the next day is taken.
        {"D  1RP", D(2024, 3, 16), D(2024, 3, 15), D(2024, 3, 18)},
        // 1 May 2024 (a holiday, Wednesday) and 3 May (a holiday, Friday): Thursday 2 May.
        {"M  1 1RN", D(2024, 5, 1), Date{}, D(2024, 5, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.okres) + " on " + platform::dtoc(c.plan));
        Date term{};
        ASSERT_TRUE(documents::daj_term(c.okres, c.plan, term, c.previous, D(2024, 1, 1),
                                        D(2030, 1, 1), true, false));
        EXPECT_EQ(platform::dtoc(term), platform::dtoc(c.term));
    }
    Date term{};
    EXPECT_FALSE(documents::daj_term("D  1RN", D(2024, 3, 16), term, Date{}, D(2024, 1, 1),
                                     D(2024, 3, 17), true, false));
    EXPECT_TRUE(term.empty());
}

}  // namespace
