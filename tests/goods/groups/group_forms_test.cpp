// The new-group form keeps the operator in the discount field for a discount of 100 or more.
#include "goods/groups/groups_internal.h"
#include "groups_fixture.h"

namespace {

using namespace groups_testing;

class GroupForms : public GroupsTest {};

TEST_F(GroupForms, ADiscountOfAHundredIsRefusedInTheNewGroupForm) {
    set("p_zkld", Value("2"));  // an empty branch
    bool declined = true;
    keys().key(platform::term::K_ENTER);  // "Czy dodać nową grupę ?"
    keys().type("Napoje").key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    // 100 is refused each time Enter is pressed; Esc then leaves the form without saving.
    keys().type("100").key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    keys().key(platform::term::K_ENTER);
    keys().key(platform::term::K_ESC).key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::groups_detail::add_group(declined));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(column("grupy", "grupa", "zaklad", "2").empty());
}

}  // namespace
