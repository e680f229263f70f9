// A goods item's memberships go only with its last goods card: a code without any card left in
// the branch keeps them, like a code with several cards.
#include "groups_fixture.h"

namespace {

using namespace groups_testing;

class MembershipCards : public GroupsTest {};

TEST_F(MembershipCards, OnlyExactlyOneCardLetsTheMembershipsGo) {
    add_group(1, "Alfa");
    add_member(1, "N");  // no goods card of this code
    add_card("T", 1);
    add_card("T", 2);
    add_member(1, "T");
    EXPECT_TRUE(goods::deltowgr(padr_code("N")));
    EXPECT_TRUE(goods::deltowgr(padr_code("T")));
    db::set_deleted(true);
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("N")),
              std::vector<std::string>{nr(1)});
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("T")),
              std::vector<std::string>{nr(1)});
}

}  // namespace
