// Removal of a deleted goods card's or group's price-list entry.
#include <sys/wait.h>

#include "platform/db/locks.h"
#include "pricelists_fixture.h"

using namespace platform;
using namespace pricelist_testing;
namespace pl = goods::pricelists;

namespace {

class Removal : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        goods_entry(2, "A", 1, 10, 1);
        goods_entry(6, "A", 1, 10, 2);
        goods_entry(2, "A", 3, 10, 3);   // another warehouse
        goods_entry(2, "A", 1, 11, 4);   // another lot price
        goods_entry(2, "AB", 1, 10, 5);  // a longer code
        group_entry(4, "7", "Siodma", 6);
    }
    std::vector<std::string> prices() { return column("cen_tow", "cena_sp"); }
};

TEST_F(Removal, TheEntryOfTheLowestListGoesAndNothingElse) {
    EXPECT_TRUE(pl::deltowcen(padr("A", 13), 1, 10));
    std::vector<std::string> left = prices();
    EXPECT_EQ(left.size(), 5u);
    EXPECT_EQ(std::count(left.begin(), left.end(), std::string(12, ' ') + "1.00"), 0);
    EXPECT_TRUE(pl::deltowcen(padr("A", 13), 1, 10));  // then list 6's
    EXPECT_EQ(prices().size(), 4u);
    EXPECT_TRUE(pl::deltowcen(padr("Z", 13), 1, 10));  // in no list
    EXPECT_TRUE(pl::delgrcen(padl("7", 5)));
    EXPECT_TRUE(pl::delgrcen(padl("7", 5)));
    EXPECT_EQ(prices().size(), 3u);
}

TEST_F(Removal, OpensTheTablesItNeedsAndClosesThemAgain) {
    for (const char* t : {"CEN_TOW", "CENNIK"}) db::_close_only(t);
    EXPECT_TRUE(pl::deltowcen("A", 3, 10));
    EXPECT_FALSE(db::_test_open("CENNIK"));
    EXPECT_FALSE(db::_test_open("CEN_TOW"));
    ASSERT_TRUE(db::_open_set("CENNIK|CEN_TOW", "SS"));
    EXPECT_EQ(prices().size(), 5u);
}

TEST_F(Removal, AnEntryLockedElsewhereStopsTheDeletion) {
    db::set_lock_policy({std::chrono::milliseconds(50), std::chrono::milliseconds(10), {}});
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    if (pid == 0) {
        db::areas().close_all();
        open_all();
        db::WorkArea& ct = area("cen_tow");
        db::AreaGuard g(ct.number());
        ct.go_to(6);  // the group entry
        const char c = db::_rec_lock() ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        char x;
        (void)!read(done[0], &x, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    ScreenShot s;
    keys().action(s.take()).key(term::K_ENTER);
    EXPECT_FALSE(pl::delgrcen(padl("7", 5)));
    EXPECT_NE(s.text.find("Grupa nie została usunięta z cennika!"), std::string::npos) << s.text;
    (void)!write(done[1], "x", 1);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(prices().size(), 6u);
}

}  // namespace
