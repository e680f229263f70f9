// The dial-up modem of a SYSTEM 600/ALFA register connected and disconnected through the
// register's link program: the command line of the family, the register-number file removed
// after each run, and a link that ends with an error code or leaves its error file reported as
// a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "platform/fs/identity.h"
#include "platform/term/keys.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;

namespace {

class Dev5ModemLink : public RegisterTest {
  protected:
    std::string stem() const { return platform::fs::nazwa_procesu().substr(2); }
    std::string calls() { return read_all(dir + "/FISK/calls.txt"); }
};

TEST_F(Dev5ModemLink, ConnectAndDisconnectThroughTheLink) {
    link("  2  4", "sys600.exe", {{"numer", Value(" 12")}});
    EXPECT_TRUE(fiscal::modem_uruchom(true));
    EXPECT_TRUE(fiscal::modem_uruchom(false));
    EXPECT_NE(calls().find("sys600.exe|MS|" + stem() + "f.tmp\n"), std::string::npos) << calls();
    EXPECT_NE(calls().find("sys600.exe|MK|" + stem() + "f.tmp\n"), std::string::npos) << calls();
    EXPECT_EQ(calls().find("REFUSED"), std::string::npos) << calls();
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + stem() + "f.tmp"));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev5ModemLink, AFailingLinkIsNoConnection) {
    link("  2  4", "sys600.exe", {{"numer", Value(" 12")}});
    // An error code: said and noted, not a connection.
    write_all(dir + "/FISK/exit.code", "2");
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(fiscal::modem_uruchom(true));
    EXPECT_NE(read_all(dir + "/FISK/ERROR.WRK").find("Kod bledu 2"), std::string::npos);
    // The link's error file: offered for viewing (not now), removed, not a connection.
    std::filesystem::remove(dir + "/FISK/exit.code");
    write_all(dir + "/FISK/sys600.fail", "");
    keys().key('N');
    EXPECT_FALSE(fiscal::modem_uruchom(true));
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/SYS600.ERR"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + stem() + "f.tmp"));
    EXPECT_EQ(keys().pending(), 0u);
}

// The new modem password through the link's password file: the register's number as stored, two
// empty lines and the trimmed password, removed after the run; the link's error file makes it a
// failure after the run's OK event; a komunik with arguments is no program file.
TEST_F(Dev5ModemLink, ThePasswordFileOfTheModem) {
    link("  2  4", "sys600.exe", {{"numer", Value(" 12")}});
    const std::string has = dir + "/FISK/" + stem() + "f.has";
    EXPECT_TRUE(fiscal::sendhasmod("  nowe1 "));
    EXPECT_EQ(calls(), "sys600.exe|MH|" + stem() + "f.has\n");
    EXPECT_EQ(read_all(dir + "/FISK/sys600.sent"), "# 12\r\n#\r\n#\r\n$nowe1\r\n600\n");
    EXPECT_FALSE(std::filesystem::exists(has));
    EXPECT_EQ(log_lines(8524), std::vector<std::string>{"Zmiana hasla autoryzacji - OK."});

    write_all(dir + "/FISK/sys600.fail", "");
    keys().key('N');  // the error file is not viewed
    EXPECT_FALSE(fiscal::sendhasmod("nowe2"));
    EXPECT_FALSE(std::filesystem::exists(has));
    EXPECT_EQ(log_lines(8524), (std::vector<std::string>{"Zmiana hasla autoryzacji - OK.",
                                                         "Zmiana hasla autoryzacji - OK.",
                                                         "Blad zmiany hasla"}));
    std::filesystem::remove(dir + "/FISK/sys600.fail");

    std::filesystem::remove(dir + "/FISK/calls.txt");
    edit("fisk_slo", slo, {{"komunik", Value("sys600.exe X")}});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(fiscal::sendhasmod("nowe3"));
    EXPECT_NE(shot.text.find("Nie znaleziono programu komunikacyjnego !"), std::string::npos);
    EXPECT_EQ(log_lines(8524).back(), "Nie znaleziono link'a kasy fiskalnej.");
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt"));
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
