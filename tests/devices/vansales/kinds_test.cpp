// The document kinds of a device: the check of a new list against itself and against the other
// devices of the branch, and the edit window storing what was chosen.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/term/keys.h"
#include "platform/toolkit/windows.h"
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
        {1, "   WZA", false},                       // ... and at any other position too
        {2, std::string(27, ' ') + "WZA", false},   // even at an exempt one
        {1, "FVX", true},                           // another branch's device
        {1, std::string(12, ' ') + "ZAMZAM", true}  // 5 exempt with the first set
    };
    for (const Case& c : cases) {
        change_device({{"typ_plikow", Value(c.typ)}});
        EXPECT_EQ(vs::set_ok_doki(platform::padr(c.doki, 30)), c.ok) << c.typ << " " << c.doki;
        EXPECT_EQ(area("setslo").recno(), device);
    }
}

// A list handed over without its trailing blanks (as an expression may give it) has a short
// last entry: "WZ" is the kind "WZ " all the same, found twice in "WZ WZ" and held by Van 3 in
// "FAKKP".
TEST_F(KindsTest, AShortLastEntryIsTheKindItNames) {
    add("setslo", {{"zaklad", Value("1")}, {"nazwa", Value("Van 3")}, {"doki", Value("KP ")}});
    area("setslo").go_to(device);
    change_device({{"typ_plikow", Value(1)}});
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_ok_doki("WZ WZ"));
    EXPECT_FALSE(vs::set_ok_doki("FAKKP"));
    EXPECT_TRUE(vs::set_ok_doki("FAKKS"));
    EXPECT_EQ(keys().pending(), 0u);
}

// The device holding the kind is named, whatever position each of the two lists has it at.
TEST_F(KindsTest, AKindHeldByAnotherDeviceNamesThatDevice) {
    change_device({{"typ_plikow", Value(1)}});
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_ok_doki(platform::padr("      WZA", 30)));  // at position 3
    EXPECT_NE(said.find("Dokument: \"WZA\"jest już przypisany do SETa"), std::string::npos) << said;
    EXPECT_NE(said.find("o nazwie: \"Van 2\" !"), std::string::npos) << said;
}

TEST_F(KindsTest, TheEditStoresTheChoicesAndNoDocumentMarks) {
    ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    change_device({{"doki", Value("")}});
    keys().key(platform::term::K_CTRL_W);
    ASSERT_TRUE(vs::set_ed_doki(8));
    EXPECT_EQ(db::field_value(area("setslo"), "doki").str(), "???????????????      ???   ???");
}

// A kind of a long name keeps within the window: its choice field stops before the window's
// right frame (column 74), which stays drawn on the row.
TEST_F(KindsTest, ALongKindNameStaysInsideTheWindow) {
    ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("FKW")},
                     {"nazwa_dok", Value("Faktura korygujaca walutowa VAT")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"fiskalny", Value("0")}});
    change_device({{"doki", Value("FKW")}, {"sposob_kom", Value(1)}});
    const Value window = vs::set_sh_doki(8, false);
    std::string row;
    keys()
        .action([&] {
            std::stringstream ss(platform::term::screen_text());
            for (int i = 0; i <= 8 && std::getline(ss, row);) ++i;
        })
        .key(platform::term::K_ESC);
    EXPECT_FALSE(vs::set_ed_doki(8));
    platform::tk::zwin(window);
    EXPECT_EQ(keys().pending(), 0u);
    const size_t at = row.find("FKW");
    ASSERT_NE(at, std::string::npos) << row;
    EXPECT_NE(row.find("\u2551", at), std::string::npos) << row;  // the frame after the field
}

}  // namespace
