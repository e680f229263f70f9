// The first PLU number of goods held itself: the next proposal is the one after it.
#include "card_fixture.h"

using namespace card_testing;
using platform::Value;

namespace {

class PluStart : public CardTest {};

TEST_F(PluStart, TheStartNumberInUseGivesTheNextOne) {
    set("sp_plu0", Value(100));
    set("sp_pluopak", Value(0));
    card("PIERWSZY", 1, 0, 0,
         {{"plu", Value(platform::padl("100", 20))}, {"grupa", Value("t")}});
    stan().go_to(card("BIEZACY", 2));
    double n = 0;
    EXPECT_EQ(goods::last_plu(n, 1, Value("t")), 101);
    n = 0;
    EXPECT_EQ(goods::niewyk_plu(n, 1, Value("t")), 101);
}

}  // namespace
