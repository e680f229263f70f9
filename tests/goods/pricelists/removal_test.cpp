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
    // The list prices of the entries not deleted, in record order.
    std::vector<double> prices() {
        db::WorkArea& w = area("cen_tow");
        std::vector<double> out;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted()) out.push_back(db::field_num(w, "cena_sp"));
        }
        return out;
    }
};

// A deleted card's or group's entries go from every list: an entry left in list 6 would price
// a later card of the same code, warehouse and lot price (or a group given the freed number).
TEST_F(Removal, TheEntriesOfEveryListGoAndNothingElse) {
    group_entry(9, "7", "Siodma", 7);
    EXPECT_TRUE(pl::deltowcen(padr("A", 13), 1, 10));
    EXPECT_EQ(prices(), (std::vector<double>{3, 4, 5, 6, 7}));
    EXPECT_TRUE(pl::deltowcen(padr("Z", 13), 1, 10));  // in no list
    EXPECT_TRUE(pl::delgrcen(padl("7", 5)));
    EXPECT_EQ(prices(), (std::vector<double>{3, 4, 5}));
}

// A card of one warehouse: the lists' entries of the same code and lot price in the next
// warehouse are another card's and stay.
TEST_F(Removal, TheEntriesOfTheSameCodeInAnotherWarehouseStay) {
    goods_entry(2, "B", 1, 10, 8);
    goods_entry(6, "B", 1, 10, 9);
    goods_entry(2, "B", 2, 10, 10);
    goods_entry(6, "B", 2, 10, 11);
    EXPECT_TRUE(pl::deltowcen(padr("B", 13), 1, 10));
    EXPECT_EQ(prices(), (std::vector<double>{1, 2, 3, 4, 5, 6, 10, 11}));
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

// One of the card's entries locked elsewhere: none of them goes, the deletion is refused.
TEST_F(Removal, AnEntryOfALaterListLockedElsewhereKeepsThemAll) {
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
        ct.go_to(2);  // list 6's entry of the card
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
    EXPECT_FALSE(pl::deltowcen(padr("A", 13), 1, 10));
    EXPECT_NE(s.text.find("Towar nie został usunięty z cennika!"), std::string::npos) << s.text;
    (void)!write(done[1], "x", 1);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(prices().size(), 6u);
}

}  // namespace
