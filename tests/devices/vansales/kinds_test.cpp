// The document kinds of a device: the check of a new list against itself and against the other
// devices of the branch, and the edit window storing what was chosen.
#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;

namespace {

class KindsTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        add("setslo", {{"zaklad", Value("1")}, {"nazwa", Value("Van 2")}, {"doki", Value("WZA")}});
        add("setslo", {{"zaklad", Value("2")}, {"nazwa", Value("Far")}, {"doki", Value("FVX")}});
        area("setslo").go_to(device);
        area("setslo").set_order(1);
    }
};

TEST_F(KindsTest, AListIsCheckedAgainstItselfAndTheOtherDevices) {
    struct Case {
        int typ;
        std::string doki;
        bool ok;
    } cases[] = {
        {1, "FAKFAK", false},                       // twice at 1 and 2
        {2, "FAKFAK", true},                        // 2 exempt with the second set
        {1, "      ZWKZWK", false},                 // 3 and 4
        {2, "      ZWKZWK", true},                  // 4 exempt
        {1, "?????????", true},                     // no-document marks never clash
        {1, "WZA", false},                          // Van 2 holds it at position 1
        {1, "   WZA", true},                        // ... but not at position 2
        {1, "FVX", true},                           // another branch's device
        {1, std::string(12, ' ') + "ZAMZAM", true}  // 5 exempt with the first set
    };
    for (const Case& c : cases) {
        change_device({{"typ_plikow", Value(c.typ)}});
        EXPECT_EQ(vs::set_ok_doki(platform::padr(c.doki, 30)), c.ok) << c.typ << " " << c.doki;
        EXPECT_EQ(area("setslo").recno(), device);
    }
}

TEST_F(KindsTest, TheEditStoresTheChoicesAndNoDocumentMarks) {
    ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    change_device({{"doki", Value("")}});
    keys().key(platform::term::K_CTRL_W);
    ASSERT_TRUE(vs::set_ed_doki(8));
    EXPECT_EQ(db::field_value(area("setslo"), "doki").str(), "???????????????      ???   ???");
}

}  // namespace
