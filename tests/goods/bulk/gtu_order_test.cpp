// The delivery-mark run walked in the order by goods type, whose key has the type letter before
// the record kind: the analytic records of the goods, which that order puts among the cards,
// are passed over and never written or counted.
#include <string>

#include "bulk_fixture.h"
#include "goods/goods.h"

using namespace platform;
using namespace bulk_testing;
using term::K_CTRL_W;
using term::K_DOWN;
using term::K_ENTER;

namespace {

constexpr int kF5 = -4;
constexpr int kF10 = -9;

class GtuByTypeOrder : public BulkTest {};

TEST_F(GtuByTypeOrder, AnalyticRecordsAreNotWrittenInTheOrderByType) {
    const uint32_t an1 = card({"A1", 1, "S", false, 0, 0, 0, "1", "0 "});
    const uint32_t c1 = card({"A1", 1});
    const uint32_t an2 = card({"B1", 1, "S", false, 0, 0, 0, "1", "0 "});
    const uint32_t c2 = card({"B1", 1});
    std::string closing;
    // F5: the order menu; the fifth order is "Grupy (m/t/u/w/o) i materiału". Then F10 runs,
    // one Space gives the mark 01, Ctrl+W and yes.
    vb().key(kF5).keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER}).key(kF10).keys(
        {' ', K_CTRL_W, K_ENTER});
    answer_message("Liczba towar", &closing, true);
    ASSERT_TRUE(goods::bulk::gen_tow_gtu());
    EXPECT_EQ(text(c1, "oz_tow_gtu"), "01");
    EXPECT_EQ(text(c2, "oz_tow_gtu"), "01");
    EXPECT_EQ(text(an1, "oz_tow_gtu"), "  ");
    EXPECT_EQ(text(an2, "oz_tow_gtu"), "  ");
    EXPECT_NE(closing.find("Liczba towarów, którym zmieniono oznaczenie: 2"), std::string::npos)
        << closing;
}

}  // namespace
