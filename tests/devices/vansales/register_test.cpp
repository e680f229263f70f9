// The device register screen driven through the virtual console: the choice of a device, a
// device added through its form and one deleted, each checked in SETSLO afterwards.
#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/toolkit/windows.h"
#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;
using namespace platform::term;

namespace {

class RegisterScreenTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        set("p_query", Value(1));
        db::set_deleted(true);  // as the program runs
        db::_close_local("set_nagl");
        db::_close_local("set_poz");
    }
    void TearDown() override {
        db::set_deleted(false);
        VanSalesTest::TearDown();
    }
    // The devices of the branch not deleted, as name|user|warehouse|method|program.
    std::vector<std::string> devices() {
        return rows("setslo",
                    {"nazwa", "uzytkownik", "magazyn", "sposob_kom", "program", "max_tow"});
    }
};

TEST_F(RegisterScreenTest, AChoiceGivesTheDevicesName) {
    Value name("Van");
    std::string shown;
    keys().action([&] { shown = platform::term::screen_text(); }).key(K_ENTER);
    EXPECT_TRUE(vs::set_slownik(Value(true), name));
    EXPECT_EQ(platform::rtrim(name.str()), "Van 1");
    // The device panel under the browse.
    EXPECT_NE(shown.find("Identyfikator u"), std::string::npos) << shown;
    keys().key(K_ESC);
    EXPECT_FALSE(vs::set_slownik(Value(true), name));
    EXPECT_EQ(name.str(), "");
}

// A name past the branch's last device, given to the choice or typed in it, stands on that
// device: the register is not taken for empty (which opens the new device's form by itself).
TEST_F(RegisterScreenTest, ANamePastTheLastDeviceStandsOnIt) {
    add("setslo", {{"zaklad", Value("1")}, {"nazwa", Value("Auto 2")}});
    add("setslo", {{"zaklad", Value("2")}, {"nazwa", Value("Zefir")}});
    struct Case {
        const char* start;
        const char* typed;
    } cases[] = {{"Zz", ""}, {"", "z"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Value name(c.start);
        keys().type(c.typed).key(K_ENTER);
        EXPECT_TRUE(vs::set_slownik(Value(true), name));
        EXPECT_EQ(platform::rtrim(name.str()), "Van 1");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(RegisterScreenTest, ADeviceIsAddedThroughItsForm) {
    keys().key(K_INS);
    keys().type("Van 3").key(K_ENTER);  // name
    keys().key(K_ENTER);                // COM
    keys().type("V2").key(K_ENTER);     // version
    keys().key(K_ENTER);                // method 1
    keys().key(K_ENTER);                // file-type set
    keys().key(K_ENTER);                // program set126  .exe
    keys().type("KAS").key(K_ENTER);    // user
    keys().key(K_ENTER);                // VAT
    keys().type("100").key(K_ENTER);    // goods
    keys().type("50").key(K_ENTER);     // customers
    keys().key(K_CTRL_W);               // save
    keys().key(K_ESC);                  // leave the register
    Value none;
    EXPECT_TRUE(vs::set_slownik(Value(), none));
    EXPECT_EQ(devices(), (std::vector<std::string>{"Van 1|JAN|  2|2.00||0.00",
                                                   "Van 3|KAS||1.00|set126  .exe|100.00"}));
}

// A version of four characters stays whole in view while it is typed, and is saved so.
TEST_F(RegisterScreenTest, AVersionTypedStaysWholeInView) {
    std::string typed;
    keys().key(K_INS);
    keys().type("Van 3").key(K_ENTER).key(K_ENTER);  // name, COM
    keys().type("1.26").action([&] { typed = platform::term::screen_text(); });
    keys().key(K_ESC).key(K_ESC);  // out of the form, out of the register
    Value none;
    EXPECT_TRUE(vs::set_slownik(Value(), none));
    EXPECT_NE(typed.find("Wersja SETa:  1.26"), std::string::npos) << typed;
    EXPECT_EQ(keys().pending(), 0u);
}

// A method changed from 1 to 2 shows at once the program the form will store (winset), not
// the one of method 1, and the program field is gone from the form.
TEST_F(RegisterScreenTest, AChangedMethodShowsTheProgramItWillStore) {
    std::string shown;
    keys().key(K_INS);
    keys().type("Van 3").key(K_ENTER).key(K_ENTER);  // name, COM
    keys().type("V2").key(K_ENTER);                  // version
    keys().key(K_SPACE).key(K_ENTER);                // method 2
    keys().action([&] { shown = platform::term::screen_text(); });
    keys().key(K_ENTER);              // file-type set
    keys().type("KAS").key(K_ENTER);  // user, the field after the file-type set
    keys().key(K_ENTER);              // VAT
    keys().type("100").key(K_ENTER);  // goods
    keys().type("50").key(K_ENTER);   // customers
    keys().key(K_CTRL_W).key(K_ESC);  // save, leave the register
    Value none;
    EXPECT_TRUE(vs::set_slownik(Value(), none));
    EXPECT_NE(shown.find("komputer-SET: winset  .exe"), std::string::npos) << shown;
    EXPECT_EQ(devices(), (std::vector<std::string>{"Van 1|JAN|  2|2.00||0.00",
                                                   "Van 3|KAS||2.00|winset  .exe|100.00"}));
}

TEST_F(RegisterScreenTest, ADeviceTakingAnotherDevicesUserIsNotSaved) {
    keys().key(K_INS);
    keys().type("Van 3").key(K_ENTER).key(K_ENTER).type("V2").key(K_ENTER);
    keys().key(K_ENTER).key(K_ENTER).key(K_ENTER);
    keys().type("JAN").key(K_ENTER);  // Van 1's identifier: refused in the field
    keys().key(K_ENTER);              // the message
    keys().key(K_ESC).key(K_ESC);     // out of the form, out of the register
    Value none;
    EXPECT_TRUE(vs::set_slownik(Value(), none));
    EXPECT_EQ(devices().size(), 1u);
}

// A save refused by a check goes on in the field that check looks at: what is typed next
// lands there, the name typed first stays.
TEST_F(RegisterScreenTest, ARefusedSaveGoesOnInTheRefusedField) {
    struct Step {
        const char* message;  // the refusal shown
        const char* typed;    // then typed into the field the cursor stands in
    } steps[] = {
        {"Wersja urządzenia nie może być pusta!", "V2"},
        {"Symbol użytkownika nie może być pusty !", "KAS"},
        {"Dopuszczalna ilość towarów musi być większa od zera !", "100"},
        {"Dopuszczalna ilość kontrahentów musi być większa od zera !", "50"},
    };
    keys().key(K_INS);
    keys().type("Van 3").key(K_ENTER);  // name
    keys().key(K_CTRL_W);               // save from the COM field
    std::vector<std::string> shown(std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        keys().action([&shown, i] { shown[i] = platform::term::screen_text(); }).key(K_ENTER);
        keys().type(steps[i].typed).key(K_CTRL_W);
    }
    keys().key(K_ESC);  // leave the register
    Value none;
    EXPECT_TRUE(vs::set_slownik(Value(), none));
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_NE(shown[i].find(steps[i].message), std::string::npos) << i << "\n" << shown[i];
    EXPECT_EQ(devices(), (std::vector<std::string>{"Van 1|JAN|  2|2.00||0.00",
                                                   "Van 3|KAS||1.00|set126  .exe|100.00"}));
    EXPECT_EQ(rows("setslo", {"wersja", "max_kontr"}).back(), "V2|50.00");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(RegisterScreenTest, DelDeletesTheDevice) {
    keys().key(K_DEL).key('T');
    // The register is empty now: it offers a new device; no leaves.
    keys().key('N');
    Value none;
    EXPECT_TRUE(vs::set_slownik(Value(), none));
    EXPECT_TRUE(devices().empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// The documents read from a device are posted only from the register's device: while one of them
// still waits (not marked, marked to be posted, or failed) the device is not deleted; posted or
// cancelled ones let it go.
TEST_F(RegisterScreenTest, DelKeepsADeviceWhoseDocumentsWait) {
    ASSERT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
    add("set_nagl", {{"numer", Value("1")}, {"status", Value(0)}});
    db::_close_local("set_nagl");
    for (auto [status, kept] : {std::pair{0, true}, {1, true}, {2, true}, {3, false}}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
        db::WorkArea& n = area("set_nagl");
        n.go_top();
        db::put_field(n, "status", Value(status));
        n.table().flush_record();
        db::_close_local("set_nagl");
        std::string said;
        keys().key(K_DEL).action([&] { said = platform::term::screen_text(); }).key('T');
        // Deleted, the register is empty and offers a new device: no leaves; kept, Esc leaves.
        keys().key(kept ? K_ESC : 'N');
        Value none;
        EXPECT_TRUE(vs::set_slownik(Value(), none));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(devices().size(), kept ? 1u : 0u);
        EXPECT_EQ(said.find("zanim usuniesz urz") != std::string::npos, kept) << said;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

}  // namespace

namespace {
TEST_F(RegisterScreenTest, ThePanelShowsTheDevice) {
    platform::tk::WindowGuard panel(vs::set_sh_set(14));
    const std::string shown = platform::term::screen_text();
    EXPECT_NE(shown.find("Identyfikator u"), std::string::npos) << shown;
}
// Removing the warehouse assignment removes the device warehouse folder: an exchange file in it
// not yet read (read or carried) refuses the removal, and the folder and assignment stay.
TEST_F(RegisterScreenTest, AnUnreadDeviceFileKeepsTheWarehouseAssignment) {
    namespace fsys = std::filesystem;
    for (const char* name : {"JAN.fan", "JAN.opn"}) {
        SCOPED_TRACE(name);
        std::ofstream(folder + "/" + name) << "unread";
        std::string said;
        keys().key(K_ALT_DEL).key('T');
        keys().action([&] { said = platform::term::screen_text(); }).key(K_ENTER);
        keys().key(K_ESC);
        Value none;
        EXPECT_TRUE(vs::set_slownik(Value(false), none));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(said.find(std::string("nieodczytany plik: \"") + name), std::string::npos)
            << said;
        EXPECT_EQ(read_all(folder + "/" + name), "unread");
        db::WorkArea& w = area("setslo");
        w.go_to(device);
        EXPECT_EQ(db::field_value(w, "magazyn").str(), "  2");
        fsys::remove(folder + "/" + name);
    }
    // With the file read (under its backup name) the assignment goes with the folder.
    std::ofstream(folder + "/JAN.!an") << "read";
    keys().key(K_ALT_DEL).key('T').key(K_ENTER).key(K_ESC);
    Value none;
    EXPECT_TRUE(vs::set_slownik(Value(false), none));
    area("setslo").go_to(device);
    EXPECT_EQ(db::field_value(area("setslo"), "magazyn").str(), "   ");
    EXPECT_FALSE(fsys::exists(folder));
}

}  // namespace
