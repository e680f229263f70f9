// The customer's price when an area's filter makes the look-up walk the lists by seeks: with
// sp_csp_cen 3 a list that gives two prices does not end the walk.
#include "pricelists_fixture.h"

using namespace platform;
using namespace pricelist_testing;
using goods::pricelists::c_sp_z_cen;

namespace {

class CustomerPriceBySeeks : public PriceListTest {};

TEST_F(CustomerPriceBySeeks, TwoPricesOfOneListDoNotEndTheWalk) {
    member("F", "3");
    group("3", "Gamma");
    for (int n = 10; n < 70; ++n) {
        list(n, std::string("L").append(std::to_string(n)));
        goods_entry(n, "F", 1, 2.5, n);
        group_entry(n, "3", "Gamma", 1000 + n);
        assign("K1", n);
    }
    set("sp_ceny", Value(false));
    set("sp_csp_cen", Value(3));
    area("cen_tow").set_filter(".T.");
    ScreenShot s;
    keys().action(s.take());
    keys().key(term::K_ENTER);
    bool gross = true;
    const double p = c_sp_z_cen(padr("K1", 6), 1, "F", 2.5, gross);
    area("cen_tow").set_filter("");
    EXPECT_EQ(keys().pending(), 0u);
    // List 10's own entry; 50 lists of two prices reach the limit before list 60.
    EXPECT_DOUBLE_EQ(p, 10);
    EXPECT_FALSE(gross);
    EXPECT_NE(s.text.find("przekroczyła 100."), std::string::npos) << s.text;
}

}  // namespace
