// The search warehouse of the barcode search: its list of choices and the screen that changes
// it, saved with the program parameters on confirmation and left alone on Esc.
#include <gtest/gtest.h>

#include "goods/goods.h"
#include "platform/core/memfile.h"
#include "platform/fs/paths.h"
#include "platform/suite/params.h"
#include "tests/stock/stock_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

class Goods2SearchWarehouse : public stock_testing::StockTest {
  protected:
    double saved_value() {
        memvar::release_publics("sp_mag_szu");
        restore_memvars(fs::map_path(suite::parameter_file("0001", "1")), true);
        return memvar::num("sp_mag_szu");
    }
};

TEST_F(Goods2SearchWarehouse, ListOfTheBranchWarehouses) {
    add("id_magaz", {{"przeds", Value("0001")}, {"zaklad", Value("2")}, {"magazyn", Value(7)}});
    int at = 0;
    const std::vector<std::string> all = goods::tab_mag_sz(Value(-1), at);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], " Wszystkie ");
    EXPECT_EQ(all[1], "         1 ");  // nine blanks, the number, a blank
    EXPECT_EQ(at, 1);
    for (const std::string& v : all) EXPECT_NE(v, "         7 ");  // another branch
    goods::tab_mag_sz(Value(2), at);
    EXPECT_EQ(at, 3);
    goods::tab_mag_sz(Value(12), at);  // not a warehouse of the branch
    EXPECT_EQ(at, 1);
}

TEST_F(Goods2SearchWarehouse, ChoiceIsSavedOnConfirmationOnly) {
    set("sp_mag_szu", Value(-1.0));
    ASSERT_TRUE(suite::save_sp("0001", "1"));
    // Space takes the next option (warehouse 1); Esc leaves without a change.
    keys().key(' ').key(K_ESC);
    goods::set_mag_szuk();
    EXPECT_EQ(memvar::num("sp_mag_szu"), -1);
    // Space twice: warehouse 2; Ctrl+W confirms and saves.
    keys().key(' ').key(' ').key(K_CTRL_W);
    goods::set_mag_szuk();
    EXPECT_EQ(memvar::num("sp_mag_szu"), 2);
    EXPECT_EQ(saved_value(), 2);
    // Back to " Wszystkie ": -1, not 0.
    keys().key(K_LEFT).key(K_LEFT).key(K_CTRL_W);
    goods::set_mag_szuk();
    EXPECT_EQ(memvar::num("sp_mag_szu"), -1);
}

}  // namespace
