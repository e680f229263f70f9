// A renumbering refused part-way through its locking gives back every lock and semaphore it
// took in every table, and changes nothing.
#include <fcntl.h>
#include <unistd.h>

#include "groups_fixture.h"
#include "platform/fs/files.h"

namespace {

using namespace groups_testing;

class RenumberingLocks : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(12, "Dwunasta");
        add_member(12, "A");
        add_member(12, "B");
        add_price_entry(12, "C1");
        held = add_price_entry(12, "C2");
        add_account("grkonta", nr(12), "701");
    }
    uint32_t held = 0;
};

// Another station holds the group's second price-list entry: the group record and both goods
// memberships were already locked when the refusal comes; none of them may stay locked.
TEST_F(RenumberingLocks, ARefusedPriceListEntryReleasesTheGoodsAlreadyLocked) {
    const int fd = ::open(area("cen_tow").table().path().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(db::ofd_try_lock(fd, db::kLockBase - held, 1, db::LockKind::Write));
    bool zwrot = true;
    EXPECT_FALSE(goods::zm_grupy(Value(nr(12)), nr(5), zwrot));
    EXPECT_FALSE(zwrot);
    ::close(fd);
    EXPECT_EQ(column("grupy", "grupa"), std::vector<std::string>{nr(12)});
    EXPECT_EQ(column("matgrupy", "grupa"), (std::vector<std::string>{nr(12), nr(12)}));
    EXPECT_EQ(column("cen_tow", "grupa"), (std::vector<std::string>{nr(12), nr(12)}));
    EXPECT_FALSE(platform::fs::file(data_folder() + "/" + goods::czmplik()));
    for (const char* t : {"grupy", "matgrupy", "cen_tow", "grkonta"})
        EXPECT_TRUE(area(t).table().locked_records().empty()) << t;
    // Once the entry is free the same renumbering goes through: no semaphore was left behind.
    EXPECT_TRUE(goods::zm_grupy(Value(nr(12)), nr(5), zwrot));
    EXPECT_TRUE(zwrot);
    EXPECT_EQ(column("matgrupy", "grupa"), (std::vector<std::string>{nr(5), nr(5)}));
    EXPECT_EQ(column("cen_tow", "grupa"), (std::vector<std::string>{nr(5), nr(5)}));
}

}  // namespace
