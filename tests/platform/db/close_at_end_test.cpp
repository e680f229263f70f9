// The end of a run: every work area is closed while the layers a write needs still live, and
// none stays open, also one whose pending change cannot reach its index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"
#include "tests/support/damaged_tag.h"

namespace platform::db {
namespace {

using testing::TempFolder;

// A change whose key cannot be made (the tag's expression damaged) cannot be written while the
// run goes on: the area stays open. At the end the record's own bytes reach the table, the
// index is left marked, and its next user builds it again with the change.
TEST(CloseAtEnd, ChangeWhoseKeyCannotBeMadeReachesTheTable) {
    TempFolder dir;
    const std::string path = zel_test::make_goods_table(dir.path());
    const std::string cdx = dir.file("goods.cdx");
    const zel_test::DamagedTagKey damaged(cdx, "NAZWA");
    ASSERT_TRUE(damaged.damaged());

    int n = areas().open(path, "GOODS", {}, 0, true);
    {
        WorkArea& w = *areas().area(n);
        w.go_to(2);
        ASSERT_TRUE(w.table().lock_record(2));
        w.put(1, Value("Changed"));
    }
    EXPECT_THROW(areas().close(n), FileError);
    ASSERT_NE(areas().area(n), nullptr);

    const std::vector<std::string> failures = areas().close_at_end();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("goods.cdx"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("tag NAZWA"), std::string::npos) << failures[0];
    EXPECT_EQ(areas().highest_used(), 0);
    EXPECT_NE(testing::slurp(cdx)[8] & 0x80, 0);  // marked, as a writer killed mid-change leaves it

    damaged.restore();
    {
        auto t = Table::open(path, {.exclusive = true});
        t->go_to(2);
        EXPECT_EQ(alltrim(t->get(1).str()), "Changed");
        t->go_to(1);
        EXPECT_EQ(alltrim(t->get(1).str()), "Name A1");
    }
    // The next writer builds the index again: the changed record is found by its new name.
    n = areas().open(path, "GOODS", {}, 0, true);
    WorkArea& w = *areas().area(n);
    w.go_to(1);
    ASSERT_TRUE(w.table().lock_record(1));
    w.put(0, Value("A2"));
    w.table().flush_record();
    w.table().unlock_record(1);
    ASSERT_TRUE(w.set_order("NAZWA"));
    EXPECT_TRUE(w.seek(Value("Changed")));
    EXPECT_EQ(w.recno(), 2u);
    ASSERT_TRUE(w.set_order("KOD"));
    EXPECT_TRUE(w.seek(Value("A2")));
    EXPECT_EQ(w.recno(), 1u);
    EXPECT_TRUE(areas().close_at_end().empty());
    EXPECT_EQ(testing::slurp(cdx)[8] & 0x80, 0);
}

// Areas whose changes can be written are written and closed as by close_all.
TEST(CloseAtEnd, WritesWhatIsPendingAndLeavesTheIndexSound) {
    TempFolder dir;
    const std::string path = zel_test::make_goods_table(dir.path());
    const int n = areas().open(path, "GOODS", {}, 0, true);
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.append_blank());
    w.put(0, Value("C1"));
    EXPECT_TRUE(areas().close_at_end().empty());
    EXPECT_EQ(areas().highest_used(), 0);
    EXPECT_EQ(testing::slurp(dir.file("goods.cdx"))[8] & 0x80, 0);
    const int again = areas().open(path, "GOODS", {}, 0, true);
    ASSERT_TRUE(areas().area(again)->set_order("KOD"));
    EXPECT_TRUE(areas().area(again)->seek(Value("C1")));
    EXPECT_EQ(areas().area(again)->recno(), 3u);
    areas().close(again);
}

}  // namespace
}  // namespace platform::db
