/*
 * Builds the lump-sum rate columns and checks their number, order and values, first through direct
 * calls, then through expression text.
 */
#include <vector>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/expr/expr.h"
#include "tests/app/data_fixture.h"

namespace {

using platform::Value;

class Dev3LumpSumColumns : public app_testing::DataFolderTest {};

TEST_F(Dev3LumpSumColumns, OneColumnPerRateInForceInTheRegistersOrder) {
    enter_branch();
    goods::ini_rykol();
    ASSERT_EQ(goods::len_kolej(), 10);
    std::vector<double> codes;
    for (int n = 1; n <= goods::len_kolej(); ++n) codes.push_back(goods::ry_kolej(n));
    EXPECT_EQ(codes, (std::vector<double>{17, 15, 14, 12.5, 12, 10, 8.5, 5.5, 3, 2}));
    // Columns count from 1, so 0 and 11 fall just outside the ten and give 0.
    EXPECT_EQ(goods::ry_kolej(0), 0);
    EXPECT_EQ(goods::ry_kolej(11), 0);
    // The rates in force decide the columns.
    platform::memvar::declare_public("p_st_rycz") =
        Value::array({Value(15.0), Value(0.0), Value(8.5)});
    // The columns are built again after the array changes; the zero rate gets none, so 8.5 moves
    // from third place to second.
    EXPECT_EQ(platform::expr::eval_text("(INI_RYKOL(), LEN_KOLEJ())").as_num(), 2);
    EXPECT_EQ(platform::expr::eval_text("RY_KOLEJ(2)").as_num(), 8.5);
}

}  // namespace
