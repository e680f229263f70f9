// The brewery exchange's goods-group tests over the memberships of MATGRUPY (the brewery's own
// groups against its competitors', the branch of the membership counting) and the check of a
// customer's data before export.
#include <string>

#include "exchange/brewery/group_tests.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Brewery3Groups : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        ASSERT_TRUE(db::_open_set("MATGRUPY", ""));
        for (auto [zaklad, mat, grupa] :
             {std::tuple{"1", "PIWO", "G0001"}, std::tuple{"1", "PIWO", "G0002"},
              std::tuple{"1", "PIWO", "G0003"}, std::tuple{"2", "OBCE", "G0003"},
              std::tuple{"1", "OBCE", "G0009"}})
            add("matgrupy", {{"przeds", Value("0001")},
                             {"zaklad", Value(zaklad)},
                             {"material", Value(mat)},
                             {"grupa", Value(grupa)}});
        area("matgrupy").set_order(2);
        set("kz_grkomp", Value("|G0003"));
        set("kz_grkon", Value("|G0009|G0007"));
    }
    static Value code(const char* m) { return Value(platform::padr(m, 13)); }
};

TEST_F(Brewery3Groups, AGoodsItemIsTheBrewerysOrACompetitorsByItsGroupsInTheBranch) {
    EXPECT_TRUE(exchange::brewery::kp_gr_komp(code("PIWO")));  // its third group
    EXPECT_FALSE(exchange::brewery::kp_gr_kon(code("PIWO")));
    // OBCE's G0003 membership is of branch 2: it does not count here.
    EXPECT_FALSE(exchange::brewery::kp_gr_komp(code("OBCE")));
    EXPECT_TRUE(exchange::brewery::kp_gr_kon(code("OBCE")));
    EXPECT_FALSE(exchange::brewery::kp_gr_komp(code("BRAK")));
    set("kz_grkomp", Value(""));
    EXPECT_FALSE(exchange::brewery::kp_gr_komp(code("PIWO")));
    // Without a code: the goods item of the current goods card.
    card("PIWO");
    set("kz_grkomp", Value("|G0001"));
    EXPECT_TRUE(exchange::brewery::kp_gr_komp(Value()));
}

// The membership that follows in key order is the same goods item's in the next branch: it
// does not count for the current one (branch 2 here, whose last goods item is ZYWIEC).
TEST_F(Brewery3Groups, TheSameGoodsItemsGroupInTheNextBranchDoesNotCount) {
    for (auto [zaklad, grupa] : {std::pair{"2", "G0009"}, std::pair{"3", "G0003"}})
        add("matgrupy", {{"przeds", Value("0001")},
                         {"zaklad", Value(zaklad)},
                         {"material", Value("ZYWIEC")},
                         {"grupa", Value(grupa)}});
    set("p_zkld", Value("2"));
    EXPECT_FALSE(exchange::brewery::kp_gr_komp(code("ZYWIEC")));
    EXPECT_TRUE(exchange::brewery::kp_gr_kon(code("ZYWIEC")));
    EXPECT_TRUE(exchange::brewery::kp_gr_komp(code("OBCE")));  // its branch-2 group
}

TEST_F(Brewery3Groups, ACustomersMissingDataIsSaidBeforeExport) {
    customer_k1();
    db::WorkArea& k = area("kontrahe");
    k.go_top();
    // "K1" reads as no number: nothing is asked of it.
    EXPECT_TRUE(exchange::brewery::kp_sprknt("", "", "", "", "", ""));
    k.go_to(
        add("kontrahe",
            {{"przeds", Value("0001")}, {"kontrahent", Value("    12")}, {"skrot", Value("S")}}));
    std::string shown;
    term::VirtualBackend& keys = static_cast<term::VirtualBackend&>(term::backend());
    keys.action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::brewery::kp_sprknt("S", "", "Poznan", "", "1", "2"));
    EXPECT_NE(shown.find("Nazwa kontrahenta nie może być pusta!"), std::string::npos) << shown;
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_TRUE(exchange::brewery::kp_sprknt("S", "N", "M", "U", "1", "2"));
}

}  // namespace
