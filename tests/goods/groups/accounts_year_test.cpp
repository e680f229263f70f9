// The group accounts copied to a goods card are those of the working year only, also when the
// same group's assignments of the next year follow them in the table's order.
#include "groups_fixture.h"

namespace {

using namespace groups_testing;

class AccountsYear : public GroupsTest {};

TEST_F(AccountsYear, TheNextYearsAssignmentsOfTheGroupAreNotCopied) {
    add_group(7, "Jedyna");
    add_member(7, "A");
    add_card("A", 1);
    add_account("grkonta", nr(7), "701");                  // 2024, the working year
    add_account("grkonta", nr(7), "702", "s", 1, "2025");  // the next year
    const std::string k1 = padr_code("A") + "  1";
    EXPECT_TRUE(goods::dopkontagr(k1));
    EXPECT_EQ(column("matkonta", "konto", "klucz", platform::padr(k1, 29)),
              std::vector<std::string>{
                  platform::padr("701", db::field_width(area("matkonta"), "konto"))});
}

}  // namespace
