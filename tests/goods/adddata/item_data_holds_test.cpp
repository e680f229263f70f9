// The item additional data of a document when another station holds one of its rows: the
// deletion of a reference is all or nothing, and the deletion of an item stops before it
// renumbers the items after it.
#include <gtest/gtest.h>

#include <algorithm>

#include "goods/adddata/item_data.h"
#include "platform/db/toolkit.h"
#include "platform/suite/schema.h"
#include "tests/goods/adddata/goods_data_fixture.h"
#include "tests/support/other_station.h"

using namespace platform;
using goods_testing::GoodsDataTest;

namespace {

class ItemDataHolds : public GoodsDataTest {
  protected:
    // "reference/item/data=value" of every live row, sorted.
    std::vector<std::string> contents() {
        std::vector<std::string> out;
        for (auto& r : rows("pozydod", {"odnosnik", "nr_poz", "nr_pola", "wartosc"}))
            out.push_back(r["odnosnik"] + "/" + r["nr_poz"] + "/" + r["nr_pola"] + "=" +
                          r["wartosc"]);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Another station holding the semaphore of one POZYDOD record.
    std::unique_ptr<zel_test::StationHolding> hold(uint32_t rec) {
        return std::make_unique<zel_test::StationHolding>([rec] {
            db::areas().close_all();
            if (!db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()))
                return false;
            db::WorkArea* w = db::areas().find("pozydod");
            if (!w) return false;
            db::areas().select_area(w->number());
            w->go_to(rec);
            return db::semaf_t(false);
        });
    }
    void drain() {
        while (keys().pending()) term::inkey(0);
    }
};

TEST_F(ItemDataHolds, DeletionOfAReferenceIsAllOrNothing) {
    add_item_value("    20", 1, 1, "C", 10, 0, "a");
    const uint32_t held = add_item_value("    20", 1, 2, "C", 10, 0, "b");
    add_item_value("    20", 2, 1, "C", 10, 0, "c");
    add_item_value("    21", 1, 1, "C", 10, 0, "other");
    const std::vector<std::string> all = {"20/1/1=a", "20/1/2=b", "20/2/1=c", "21/1/1=other"};
    {
        auto other = hold(held);
        ASSERT_TRUE(other->held());
        keys().key('N').key('N').key('N');  // no to trying again
        EXPECT_FALSE(goods::pdoddel("    20"));
        drain();
        EXPECT_EQ(contents(), all);
    }
    EXPECT_TRUE(goods::pdoddel("    20"));
    EXPECT_EQ(contents(), std::vector<std::string>{"21/1/1=other"});
}

TEST_F(ItemDataHolds, DeletedItemHeldElsewhereRenumbersNothing) {
    const std::string m = goods::process_marker(), mk = alltrim(m);
    add_item_value(m, 1, 1, "C", 10, 0, "a");
    const uint32_t second = add_item_value(m, 2, 1, "C", 10, 0, "b");
    const uint32_t third = add_item_value(m, 3, 1, "C", 10, 0, "c");
    struct Case {
        const char* what;
        uint32_t held;
        std::vector<std::string> after;
    } cases[] = {
        // The deleted item's row is held: nothing deleted and nothing renumbered.
        {"deleted item held", second, {mk + "/1/1=a", mk + "/2/1=b", mk + "/3/1=c"}},
        // A following item's row is held: the item is deleted, the renumbering stops at it.
        {"following item held", third, {mk + "/1/1=a", mk + "/3/1=c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = hold(c.held);
        ASSERT_TRUE(other->held());
        keys().key('N').key('N').key('N');
        EXPECT_FALSE(goods::pdoddelpoz("", str(2, 5), true));
        drain();
        EXPECT_EQ(contents(), c.after);
    }
}

}  // namespace
