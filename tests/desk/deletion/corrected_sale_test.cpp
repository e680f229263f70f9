// The deletion of a sale that saved return corrections corrected: refused while they stand (its
// lots would get back again what they gave back, and a return left alone would take it out
// again when deleted). The folder's goods A:
// lots of 4 at 2.00 (1 March) and 6 at 3.00 (2 March), its card 10; a sale of 7 takes the 4 and 3
// of the 6, a return gives back the newest lot first.
#include <string>
#include <vector>

#include "tests/desk/drawn/drawn_saves.h"

namespace {

using platform::Value;

class CorrectedSaleDeletion : public drawn_testing::DrawnSaves {
  protected:
    void SetUp() override {
        DrawnSaves::SetUp();
        saved_kinds();
    }
    void more_settings() override {
        set("sp_kontrol", Value(false));
        set("sp_uj_stan", Value(true));
    }
    // A save with every question answered as an operator who pays nothing answers it.
    template <class F>
    std::string answered(F&& save) {
        std::string odn;
        with_answers(drawn_testing::Answers{}, [&] {
            odn = save();
            return !odn.empty();
        });
        return odn;
    }
};

// The sale stands, refused with its stock and its returns as they were, until its returns are
// deleted (the newest first): then it goes, its lots and card back as before it.
TEST_F(CorrectedSaleDeletion, IsRefusedWhileItsReturnsStand) {
    struct Case {
        const char* what;
        double sold;
        std::vector<double> returns;
        std::vector<double> lots;  // with the returns
        double card;
    } cases[] = {
        // 1 of the 2.00 lot, given back by the return.
        {"sold 1, returned 1", 1, {1}, {4, 6}, 10},
        // The return gave the 3.00 lot 2.
        {"sold 7, returned 2", 7, {2}, {0, 5}, 5},
        // Then 3 more: 1 to the 3.00 lot, 2 to the 2.00 lot.
        {"sold 7, returned 2 and 3", 7, {2, 3}, {2, 6}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string sale = answered([&] {
            return save_new_sale("     1", "FS 1/2024", {{"A", c.sold}}, true);
        });
        ASSERT_FALSE(sale.empty());
        std::vector<std::string> returns;
        int n = 0;
        for (const double q : c.returns) {
            const std::string number = "KS " + std::to_string(++n) + "/2024";
            returns.push_back(answered([&] {
                return save_new_return(sale, number, {{"A", q}}, true);
            }));
            ASSERT_FALSE(returns.back().empty());
        }
        ASSERT_EQ(lot_quantities("A"), c.lots);
        ASSERT_EQ(card_quantity("A"), c.card);
        std::string why;
        EXPECT_FALSE(delete_doc(sale, 3, 3, why));
        EXPECT_EQ(why, "niesk.- ma korekty - zwroty");
        EXPECT_NE(header_rec(sale), 0u);
        EXPECT_EQ(lot_quantities("A"), c.lots);
        EXPECT_EQ(card_quantity("A"), c.card);
        EXPECT_FALSE(journal_left());
        for (auto r = returns.rbegin(); r != returns.rend(); ++r)
            ASSERT_TRUE(delete_doc(*r, 3, 3, why)) << why;
        ASSERT_TRUE(delete_doc(sale, 3, 3, why)) << why;
        EXPECT_EQ(header_rec(sale), 0u);
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
        EXPECT_EQ(card_quantity("A"), 10);
    }
}

}  // namespace
