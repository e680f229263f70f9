/*
 * Checks two lookups over the device records in FISK_URZ: the count of a branch's devices by key,
 * and the clock delay read from its fiscal printer. The fixture enters enterprise 0001, branch 1,
 * and each test writes its own records, some of them for branch 2, which must not show in the
 * results. The lookups run with the table closed and, for the count, also open, and the work areas
 * must be left as they were found.
 */
#include "fiscal/devices.h"
#include "tests/app/data_fixture.h"

using namespace platform;
using namespace app_testing;

namespace {

class Devices : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A fatal failure here keeps the test body from running, so no lookup is made without a
        // current branch.
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
    }
    void add(const char* zaklad, const char* kodslo, int wlaczzegar = 0) {
        suite::append_to_table(db::przeds_path(), "FISK_URZ", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value(zaklad));
            suite::put(w, "kodslo", Value(kodslo));
            suite::put(w, "wlaczzegar", Value(wlaczzegar));
        });
    }
};

TEST_F(Devices, CountsTheDevicesOfTheBranch) {
    EXPECT_EQ(fiscal::ile_fiskal(Value("")), 0);
    add("1", "  1  1");
    add("1", "  2  7");
    add("1", "  1  3");
    add("2", "  1  1");
    // The key is matched as the beginning of kodslo: "  1" takes "  1  1" and "  1  3" of branch
    // 1, so 2, while the whole "  2  7" takes one. Empty text and an empty Value both count all 3.
    struct Case {
        Value klucz;
        int want;
    } cases[] = {
        {Value(""), 3}, {Value(), 3}, {Value("  1"), 2}, {Value("  2  7"), 1}, {Value(" 10"), 0}};
    // The caller's table stays selected while the devices' table is opened for the count only.
    ASSERT_TRUE(db::_open_set("DOKUMENT", "S"));
    const int caller = db::areas().find("dokument")->number();
    db::areas().select_area(caller);
    for (const Case& c : cases) {
        EXPECT_EQ(fiscal::ile_fiskal(c.klucz), c.want);
        EXPECT_EQ(db::areas().current_area(), caller);
    }
    EXPECT_EQ(db::areas().find("fisk_urz"), nullptr);  // opened for the count only
    db::_close_set("DOKUMENT");

    // Open already: its order and record stay.
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea* w = db::areas().find("fisk_urz");
    w->set_order(1);
    w->go_bottom();
    uint32_t rec = w->recno();
    EXPECT_EQ(fiscal::ile_fiskal(Value("  1")), 2);
    EXPECT_EQ(w->order_number(), 1);
    EXPECT_EQ(w->recno(), rec);
}

// The clock delay of the branch's first fiscal printer, by its code: each code's seconds, and
// for any other code (or no printer) 3 seconds and no clock. A register's code is not read.
TEST_F(Devices, TheClockDelayFollowsThePrintersCode) {
    int delay = 0;
    EXPECT_FALSE(fiscal::daj_czaszwl(delay));
    EXPECT_EQ(delay, 3);
    add("1", "  2  7", 5);
    add("2", "  1  1", 6);
    EXPECT_FALSE(fiscal::daj_czaszwl(delay));
    add("1", "  1  1", 0);
    // A negative number marks a code with no clock: the call must return false and set 3.
    const std::pair<int, int> delays[] = {{2, 0},  {3, 10},  {4, 20},  {5, 30},   {6, 45},
                                          {7, 60}, {8, 120}, {9, 180}, {10, 300}, {11, 600},
                                          {1, -1}, {12, -1}, {0, -1}};
    for (auto [code, seconds] : delays) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea* w = db::areas().find("fisk_urz");
        // Only the printer of branch 1 is rewritten. The register keeps 5 and the printer of
        // branch 2 keeps 6, so reading the wrong record would show.
        for (w->go_top(); !w->eof(); w->skip(1))
            if (db::field_text(*w, "zaklad") == "1" && db::field_text(*w, "kodslo") == "  1  1") {
                ASSERT_TRUE(w->table().lock_record(w->recno()));
                db::put_field(*w, "wlaczzegar", Value(code));
                w->table().flush();
                w->table().unlock_record(w->recno());
            }
        db::_close_set("FISK_URZ");
        // No expected delay is -7, so a value left unset cannot pass.
        delay = -7;
        EXPECT_EQ(fiscal::daj_czaszwl(delay), seconds >= 0);
        EXPECT_EQ(delay, seconds >= 0 ? seconds : 3);
        EXPECT_EQ(db::areas().find("fisk_urz"), nullptr);
    }
}

}  // namespace
