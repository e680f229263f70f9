// The rounding table changed one range at a time: a new range put into its place (the ranges it
// meets cut, split or dropped, at most thirty), the question when it meets others, the
// continuity of a range and its repair, and the table's editor keeping what the operator saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace {

using platform::Value;
using platform::term::K_ENTER;
using platform::term::K_ESC;

constexpr double kTop = 9999999999.99;

struct R {
    double od, do_, step;
};

std::vector<std::string> lines(std::initializer_list<R> rs) {
    std::vector<std::string> out;
    for (const R& r : rs) out.push_back(goods::zrob_przedzial(r.od, r.do_, r.step));
    return out;
}

class Ranges : public ::testing::Test {
  protected:
    void SetUp() override {
        zel_test::fresh_run();
        platform::memvar::declare_public("p_query") = Value(3.0);
        for (int n = 1; n <= 30; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "r_zaokr_%02d", n);
            platform::memvar::declare_public(name) = Value("");
        }
    }
    void TearDown() override { zel_test::end_run(); }
    platform::term::VirtualBackend& vb() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
};

TEST_F(Ranges, ANewRangeTakesItsPlaceAmongTheOthers) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        R nowy;
        int replaced;
        std::vector<std::string> after;
        int at;
    };
    const std::vector<Case> cases = {
        {"into a gap",
         lines({{0, 9.99, 0.01}, {20, kTop, 0.01}}),
         {10, 19.99, 1},
         0,
         lines({{0, 9.99, 0.01}, {10, 19.99, 1}, {20, kTop, 0.01}}),
         2},
        {"splitting the one range",
         lines({{0, kTop, 0.01}}),
         {5, 7, 1},
         0,
         lines({{0, 4.99, 0.01}, {5, 7, 1}, {7.01, kTop, 0.01}}),
         2},
        {"over three ranges",
         lines({{0, 9.99, 0.01}, {10, 49.99, 1}, {50, kTop, 0.1}}),
         {0, 100, 10},
         0,
         lines({{0, 100, 10}, {100.01, kTop, 0.1}}),
         1},
        {"the same bounds replace the range",
         lines({{0, 9.99, 0.01}, {10, kTop, 1}}),
         {10, kTop, 100},
         0,
         lines({{0, 9.99, 0.01}, {10, kTop, 100}}),
         2},
        {"an edited range in its own place",
         lines({{0, 9.99, 0.01}, {10, kTop, 1}}),
         {8, kTop, 10},
         2,
         lines({{0, 7.99, 0.01}, {8, kTop, 10}}),
         2},
        {"at the end",
         lines({{0, 9.99, 0.01}}),
         {20, 30, 1},
         0,
         lines({{0, 9.99, 0.01}, {20, 30, 1}}),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int nr = c.replaced;
        EXPECT_EQ(goods::dod_przedz(c.before, c.nowy.od, c.nowy.do_, c.nowy.step, nr), c.after);
        EXPECT_EQ(nr, c.at);
    }
}

TEST_F(Ranges, TheThirtyFirstRangeIsRefusedAndTheListKept) {
    std::vector<std::string> full;
    for (int i = 0; i < 30; ++i) full.push_back(goods::zrob_przedzial(i * 10, i * 10 + 9.99, 1));
    std::string shown;
    vb().action([&] { shown = platform::term::screen_text(); }).key(K_ENTER);
    int nr = 7;
    EXPECT_EQ(goods::dod_przedz(full, 5, 5, 0.01, nr), full);  // would split one in two
    EXPECT_EQ(nr, 7);
    EXPECT_NE(shown.find("Przekroczona dozwolona liczba przedziałów (30) !"), std::string::npos)
        << shown;
    // the thirtieth range is taken: 29 ranges with the last one's place empty
    std::vector<std::string> room(full.begin(), full.end() - 1);
    nr = 0;
    EXPECT_EQ(goods::dod_przedz(room, 290, 299.99, 1, nr), full);
    EXPECT_EQ(nr, 30);
}

TEST_F(Ranges, ARangeMeetingOthersIsStoredOnlyWhenTheOperatorAgrees) {
    const std::vector<std::string> list = lines({{0, 9.99, 0.01}, {10, 49.99, 1}, {50, kTop, 1}});
    std::string shown;
    vb().action([&] { shown = platform::term::screen_text(); }).key('N');
    EXPECT_FALSE(goods::spr_zakresy(0, 100, list));
    EXPECT_NE(shown.find("Dolna granica nowego przedziału wchodzi w zakres przedziału:"),
              std::string::npos);
    EXPECT_NE(shown.find("tworzonego przedziału:"), std::string::npos) << shown;
    vb().key('T');
    EXPECT_TRUE(goods::spr_zakresy(0, 100, list));
    // Left out when edited, a range meets nothing; nor does a range in a gap.
    EXPECT_TRUE(goods::spr_zakresy(10, 49.99, list, 2));
    EXPECT_TRUE(goods::spr_zakresy(20, 30, lines({{0, 9.99, 0.01}, {40, kTop, 1}})));
    EXPECT_EQ(vb().pending(), 0u);
}

TEST_F(Ranges, BoundChecks) {
    vb().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    EXPECT_TRUE(goods::ok_od_do(5, 5));
    EXPECT_FALSE(goods::ok_od_do(5.01, 5));
    EXPECT_FALSE(goods::ok_zakr_od(-0.01));
    EXPECT_FALSE(goods::ok_zakr_do(10000000000.00));
    EXPECT_TRUE(goods::ok_zakr_od(0));
    EXPECT_TRUE(goods::ok_zakr_do(kTop));
}

TEST_F(Ranges, AGapOrOverlapIsMendedOnTheNeighbours) {
    // A gap below and an overlap above the middle range.
    std::vector<std::string> list = lines({{0, 4.99, 0.01}, {6, 20, 1}, {15, kTop, 10}});
    std::string shown;
    vb().action([&] { shown = platform::term::screen_text(); }).key('T');
    EXPECT_FALSE(goods::ciaglosci(list, 2));
    EXPECT_NE(shown.find("Nieciągłość poniżej dolnej granicy przedzialu:"), std::string::npos);
    EXPECT_NE(shown.find("Górny zakres pokrywa się z następnym przedziałem:"), std::string::npos);
    EXPECT_EQ(list, lines({{0, 5.99, 0.01}, {6, 20, 1}, {20.01, kTop, 10}}));
    EXPECT_TRUE(goods::ciaglosci(list, 2));  // nothing asked now
    // A single range is widened to the whole scale; a declined repair changes nothing.
    std::vector<std::string> one = lines({{1, 5, 1}});
    vb().key('N');
    EXPECT_FALSE(goods::ciaglosci(one, 1));
    EXPECT_EQ(one, lines({{1, 5, 1}}));
    vb().key('T');
    EXPECT_FALSE(goods::ciaglosci(one, 1));
    EXPECT_EQ(one, lines({{0, kTop, 1}}));
    EXPECT_EQ(vb().pending(), 0u);
}

// A range continuous below but not above: a gap up to the next range (20.00, then 25.00) and an
// overlap with it (30.00 against 25.00) are each found by the upper bound alone and mended on
// the next range, which starts at 20.01 and 30.01 then.
TEST_F(Ranges, ARangeBrokenOnlyAboveIsFoundByItsUpperBound) {
    struct Case {
        double do_;
        const char* says;
    } cases[] = {{20, "Nieciągłość powyżej górnej granicy przedziału:"},
                 {30, "Górny zakres pokrywa się z następnym przedziałem:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.do_);
        std::vector<std::string> list = lines({{0, 4.99, 0.01}, {5, c.do_, 1}, {25, kTop, 10}});
        std::string shown;
        vb().action([&] { shown = platform::term::screen_text(); }).key('T');
        EXPECT_FALSE(goods::ciaglosci(list, 2));
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
        EXPECT_EQ(list, lines({{0, 4.99, 0.01}, {5, c.do_, 1}, {c.do_ + 0.01, kTop, 10}}));
        EXPECT_EQ(vb().pending(), 0u);
    }
}

// The new-range form under its own title; left with Esc at the lowest question level it
// changes nothing and says no.
TEST_F(Ranges, TheNewRangeFormLeftWithEscChangesNothing) {
    platform::memvar::assign("p_query", Value(1.0));
    std::vector<std::string> list = lines({{0, kTop, 0.01}});
    const std::vector<std::string> before = list;
    std::string shown;
    vb().action([&] { shown = platform::term::screen_text(); }).key(K_ESC);
    int wybor = 1;
    EXPECT_FALSE(goods::ins_przedz(list, wybor));
    EXPECT_EQ(list, before);
    EXPECT_NE(shown.find("Wprowadź dane nowego zakresu cen i zaokrąglenie"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Zakres cen od    -      do                 Zaokrąglenia"),
              std::string::npos);
    EXPECT_EQ(vb().pending(), 0u);
}

// The editor: a range added in its form, then saved; a deletion reaches the settings at once.
TEST_F(Ranges, TheEditorSavesTheAddedRangeAndADeletionAtOnce) {
    using platform::term::K_CTRL_W;
    // Ins, its question, the form: 0.00 .. 9.99, step 0.10 (the second), accepted; both bounds
    // lie in the default range, so it asks before the range is stored (the rest of the default
    // range then follows it); saved.
    std::string form;
    vb().keys({platform::term::K_INS, 'T'}).action([&] { form = platform::term::screen_text(); });
    vb().key(K_ENTER).type("9.99").key(K_ENTER).key(' ').key(K_CTRL_W);
    vb().key('T');                        // stored anyway
    vb().keys({K_CTRL_W, 'T', K_ENTER});  // save, and its message
    ASSERT_TRUE(goods::zaokraglenia());
    EXPECT_EQ(goods::rounding_ranges(), lines({{0, 9.99, 0.1}, {10, kTop, 0.01}}));
    EXPECT_DOUBLE_EQ(goods::prz_zaokr(9.96), 10.0);
    EXPECT_NE(form.find("Wprowadź dane nowego zakresu cen i zaokrąglenie"), std::string::npos)
        << form;
    // Del on the first line, its question and message; leaving with Esc keeps the deletion.
    vb().keys({platform::term::K_DEL, 'T', K_ENTER, K_ESC, 'T'});
    ASSERT_TRUE(goods::zaokraglenia());
    EXPECT_EQ(goods::rounding_ranges(), lines({{10, kTop, 0.01}}));
    EXPECT_EQ(vb().pending(), 0u);
}

// A range edited in place keeps its stored step unless the step field is changed: a step of
// 0.05 left by other means stays 0.05 when only the range is confirmed, and becomes 1.00 when
// the step is moved to the third of the nine.
TEST_F(Ranges, AnEditedRangeKeepsItsStepUnlessTheStepIsChanged) {
    using platform::term::K_CTRL_W;
    for (bool change : {false, true}) {
        SCOPED_TRACE(change);
        goods::keep_rounding_ranges(lines({{0, 9.99, 0.05}, {10, kTop, 0.01}}));
        vb().key(K_ENTER);  // the first range edited
        if (change) vb().keys({K_ENTER, K_ENTER, ' ', ' '});
        vb().key(K_CTRL_W);
        vb().keys({K_CTRL_W, 'T', K_ENTER});  // saved, and its message
        ASSERT_TRUE(goods::zaokraglenia());
        EXPECT_EQ(goods::rounding_ranges(),
                  lines({{0, 9.99, change ? 1.0 : 0.05}, {10, kTop, 0.01}}));
        EXPECT_EQ(vb().pending(), 0u);
    }
}

// A deletion reaches the settings at once but only itself: a step changed earlier in the same
// run is gone when the operator then leaves without saving, and a range deleted before it was
// ever stored leaves the settings as they were.
TEST_F(Ranges, ADeletionWritesOnlyItselfAndLeavingDropsTheEarlierEdits) {
    using platform::term::K_CTRL_W;
    using platform::term::K_DOWN;
    const std::vector<std::string> stored =
        lines({{0, 9.99, 0.05}, {10, 99.99, 0.01}, {100, kTop, 0.01}});
    goods::keep_rounding_ranges(stored);
    // The first range's step moved to 1.00 (the third of the nine), then the second deleted.
    vb().keys({K_ENTER, K_ENTER, K_ENTER, ' ', ' ', K_CTRL_W});
    vb().keys({K_DOWN, platform::term::K_DEL, 'T', K_ENTER, K_ESC, 'T'});
    ASSERT_TRUE(goods::zaokraglenia());
    EXPECT_EQ(goods::rounding_ranges(), lines({{0, 9.99, 0.05}, {100, kTop, 0.01}}));
    EXPECT_DOUBLE_EQ(goods::prz_zaokr(3.30), 3.30);
    EXPECT_EQ(vb().pending(), 0u);

    // A range added in this run and deleted again: nothing reaches the settings.
    goods::keep_rounding_ranges(stored);
    vb().keys({platform::term::K_INS, 'T', K_ENTER}).type("9.99").key(K_ENTER);
    vb().keys({' ', K_CTRL_W, 'T'});  // 0.00 .. 9.99 at 0.10 in place of the first, anyway
    vb().keys({platform::term::K_DEL, 'T', K_ENTER, K_ESC, 'T'});
    ASSERT_TRUE(goods::zaokraglenia());
    EXPECT_EQ(goods::rounding_ranges(), stored);
    EXPECT_EQ(vb().pending(), 0u);
}

}  // namespace
