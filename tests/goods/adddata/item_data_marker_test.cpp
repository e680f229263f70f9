// Opening a document for editing without a reference of its own copies nothing: the rows under
// the process marker are already the editing's temporary rows.
#include <gtest/gtest.h>

#include "goods/adddata/item_data.h"
#include "tests/goods/adddata/goods_data_fixture.h"

using namespace platform;
using goods_testing::GoodsDataTest;

namespace {

class ItemDataMarker : public GoodsDataTest {};

TEST_F(ItemDataMarker, NoReferenceCopiesNothing) {
    const std::string m = goods::process_marker();
    add_item_value(m, 1, 1, "C", 10, 0, "a");
    add_item_value(m, 1, 2, "C", 10, 0, "b");
    add_item_value("    30", 1, 1, "C", 10, 0, "saved");
    for (const char* ref : {"", "     0"}) {
        SCOPED_TRACE(ref);
        EXPECT_TRUE(goods::pdod2tmp(ref));
        EXPECT_EQ(rows("pozydod", {"odnosnik"}).size(), 3u);
    }
}

}  // namespace
