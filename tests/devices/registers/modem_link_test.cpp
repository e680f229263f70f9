// The dial-up modem of a SYSTEM 600/ALFA register connected and disconnected through the
// register's link program: the command line of the family, the register-number file removed
// after each run, and a link that ends with an error code or leaves its error file reported as
// a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
