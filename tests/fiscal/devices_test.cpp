#include "fiscal/devices.h"
#include "tests/app/data_fixture.h"

using namespace platform;
using namespace app_testing;

namespace {

class Devices : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
    }
    void add(const char* zaklad, const char* kodslo) {
        suite::append_to_table(db::przeds_path(), "FISK_URZ", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value(zaklad));
            suite::put(w, "kodslo", Value(kodslo));
        });
    }
};

TEST_F(Devices, CountsTheDevicesOfTheBranch) {
    EXPECT_EQ(fiscal::ile_fiskal(Value("")), 0);
    add("1", "  1  1");
    add("1", "  2  7");
    add("1", "  1  3");
    add("2", "  1  1");
    struct Case {
        Value klucz;
        int want;
    } cases[] = {
        {Value(""), 3}, {Value(), 3}, {Value("  1"), 2}, {Value("  2  7"), 1}, {Value(" 10"), 0}};
    for (const Case& c : cases) EXPECT_EQ(fiscal::ile_fiskal(c.klucz), c.want);
    EXPECT_EQ(db::areas().find("fisk_urz"), nullptr);  // opened for the count only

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

}  // namespace
