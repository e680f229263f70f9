// A register's sales zeroed through its family's link program (the stand-in of the test tree):
// the families zeroed on the device only told so, the others run with operation 4; a link that
// reports an error, a link missing and a device not found each said the way the caller needs
// (from the zeroing menu, or after reading the sales).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "platform/fs/identity.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;

namespace {

std::string utf8(const char* backtick) {
    return platform::text::to_utf8(platform::text::_p(backtick), platform::text::data_codepage());
}

class Dev6Zeroing : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        edit("fisk_urz", urz,
             {{"numer", Value(" 12")},
              {"port", Value("2")},
              {"szybkosct", Value(" 9600")},
              {"eprom", Value("1")}});
    }
    std::string calls() { return read_all(dir + "/FISK/calls.txt"); }
    std::string zero_file() {
        return dir + "/FISK/" + platform::fs::nazwa_procesu().substr(2) + "f.zer";
    }
    // Zeroes the register with the keys given for what it shows; the screen before the last.
    std::string zero(bool menu, std::initializer_list<int> answers = {platform::term::K_ENTER},
                     const char* kodurz = "  5") {
        stock_testing::ScreenShot shot;
        size_t n = 0;
        for (int k : answers) {
            if (++n == answers.size()) keys().action(shot.take());
            keys().key(k);
        }
        devices::zerops2(menu, kodurz);
        EXPECT_EQ(keys().pending(), 0u);
        return shot.text;
    }
};

// Datecs on the older link, Posnet and Novitus: the operator is told to zero the register on the
// device; nothing is created or run, from the menu and after reading the sales alike.
TEST_F(Dev6Zeroing, FamiliesZeroedOnTheDeviceAreOnlyToldSo) {
    const struct {
        const char* kodslo;
        const char* program;
        double sysop;
        const char* family;
    } cases[] = {{"  2  6", "datecs.exe", 1, "DATECS"},
                 {"  2  7", "posnet.exe", 1, "POSNET"},
                 {"  2  8", "novitus.exe", 1, "NOVITUS"}};
    for (const auto& c : cases)
        for (bool menu : {true, false}) {
            SCOPED_TRACE(std::string(c.family) + (menu ? " menu" : " read"));
            link(c.kodslo, c.program, {{"sysop", Value(c.sysop)}});
            const std::string shown = zero(menu);
            EXPECT_NE(shown.find(std::string("Dla kas ") + c.family), std::string::npos) << shown;
            EXPECT_NE(shown.find(utf8("przeprowadzic` na urza`dzeniu fiskalnym!")),
                      std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt"));
            EXPECT_FALSE(std::filesystem::exists(zero_file()));
        }
    EXPECT_TRUE(log_lines(8521).empty());
    EXPECT_TRUE(log_lines(8520).empty());
}

// SYSTEM 600/ALFA through its own link, a Datecs on the newer link through "datecs.exe": the zero
// file made, the family's command line of operation 4 run, the zeroing said and logged under the
// caller's code.
TEST_F(Dev6Zeroing, OtherFamiliesAreZeroedThroughTheirLink) {
    const struct {
        const char* kodslo;
        const char* program;
        double sysop;
        std::string line;
    } cases[] = {
        {"  2  4", "sys600.exe", 1,
         "sys600.exe|Z|" + platform::fs::nazwa_procesu().substr(2) + "f.tmp\n"},
        {"  2  6", "datecs.exe", 2, "datecs.exe|2|9600|12|1|Z\n"},
    };
    for (const auto& c : cases)
        for (bool menu : {true, false}) {
            SCOPED_TRACE(std::string(c.program) + (menu ? " menu" : " read"));
            link(c.kodslo, c.program, {{"sysop", Value(c.sysop)}});
            const size_t before = log_lines(menu ? 8521 : 8520).size();
            const std::string shown = zero(menu);
            EXPECT_EQ(calls(), c.line);
            EXPECT_TRUE(std::filesystem::exists(zero_file()));
            EXPECT_NE(shown.find(utf8("Sprzedax` zarejestrowana w kasie zostal`a wyzerowana !")),
                      std::string::npos)
                << shown;
            const std::vector<std::string> log = log_lines(menu ? 8521 : 8520);
            ASSERT_EQ(log.size(), before + 1);
            EXPECT_EQ(log.back(), "Sprzedaz wyzerowana - OK.");
        }
}

// The link's error file (not viewed): from the menu only the event; after reading the sales the
// operator is sent to the zeroing entry. A link missing, and a device code not in the register.
TEST_F(Dev6Zeroing, FailuresAreSaidTheWayTheCallerNeeds) {
    const std::string again = utf8("Zerowanie nie powiodl`o sie` wykonaj \"Zerowanie sprzedax`y\" !");
    link("  2  4", "sys600.exe");
    write_all(dir + "/FISK/sys600.fail", "");
    // The error file is offered for viewing: not now.
    zero(true, {'N'});
    EXPECT_EQ(log_lines(8521), std::vector<std::string>{"Zerowanie sprzedazy - FAIL."});
    EXPECT_NE(zero(false, {'N', platform::term::K_ENTER}).find(again), std::string::npos);
    EXPECT_EQ(log_lines(8520), std::vector<std::string>{"Zerowanie sprzedazy - FAIL."});
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/SYS600.ERR"));
    std::filesystem::remove(dir + "/FISK/sys600.fail");

    std::filesystem::remove(dir + "/FISK/sys600.exe");
    EXPECT_NE(zero(true).find("Nie znaleziono programu komunikacyjnego !"), std::string::npos);
    EXPECT_EQ(log_lines(8521).back(), "Nie znaleziono link'a kasy fiskalnej.");

    EXPECT_NE(zero(true, {platform::term::K_ENTER}, "  9").find(utf8("Trzeba wykonac` indeksowanie !")),
              std::string::npos);
    EXPECT_NE(zero(false, {platform::term::K_ENTER}, "  9").find(again), std::string::npos);
}

}  // namespace
