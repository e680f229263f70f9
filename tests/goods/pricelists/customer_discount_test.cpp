// The customer's discount on the price lists that hold a goods card: every group of the goods
// item is tried, and a goods entry counts only for the card's own warehouse and lot price.
#include "pricelists_fixture.h"

using namespace platform;
using namespace pricelist_testing;
using goods::pricelists::upust_indyw;

namespace {

class DiscountCandidates : public PriceListTest {
  protected:
    double discount(const char* material, double magazyn, double cena) {
        area("stan_mag").go_to(card(material, magazyn, cena));
        const double d = upust_indyw(Value(padr("K1", 6)));
        EXPECT_EQ(keys().pending(), 0u);
        return d;
    }
};

TEST_F(DiscountCandidates, EveryGroupOfTheGoodsItemGivesItsList) {
    for (int n : {4, 6}) list(n, "Lista " + std::to_string(n));
    group("1", "Jeden");
    group("2", "Dwa");
    member("M", "1");
    member("M", "2");
    group_entry(6, "1", "Jeden", 0);
    group_entry(4, "2", "Dwa", 0);
    assign("K1", 6, 6);
    assign("K1", 4, 4);
    set("sp_upust", Value(5));
    // Group 1 gives list 6, group 2 list 4; the lowest number wins.
    EXPECT_DOUBLE_EQ(discount("M", 1, 0), 4);
}

TEST_F(DiscountCandidates, GoodsEntryOfAnotherWarehouseIsNoCandidate) {
    for (int n : {2, 5}) list(n, "Lista " + std::to_string(n));
    goods_entry(5, "W", 1, 10, 0);
    goods_entry(2, "W", 2, 10, 0);  // the same lot price in warehouse 2
    assign("K1", 5, 5);
    assign("K1", 2, 2);
    set("sp_upust", Value(5));
    EXPECT_DOUBLE_EQ(discount("W", 1, 10), 5);
    EXPECT_DOUBLE_EQ(discount("W", 2, 10), 2);
}

}  // namespace
