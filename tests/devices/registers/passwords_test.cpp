// The manager passwords of Posnet "ecr_1" and Novitus registers: asked with the masked input
// (never shown), given in the forms the links take, refused when none is typed, and carried
// into the sales read's command line or parameter file; other registers are not asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/services.h"
#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "platform/core/strings.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/ui.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "sales/sales.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
namespace term = platform::term;

namespace {

std::string utf8(const char* backtick) {
    return platform::text::to_utf8(platform::text::_p(backtick), platform::text::data_codepage());
}

class Dev6Passwords : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        old_secret = platform::suite::ui::set_read_secret(app::svc::get_secret);
        edit("fisk_urz", urz,
             {{"numer", Value(" 12")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    }
    void TearDown() override {
        platform::suite::ui::set_read_secret(old_secret);
        RegisterTest::TearDown();
    }
    std::string calls() { return read_all(dir + "/FISK/calls.txt"); }
    platform::suite::ui::SecretFn old_secret;
    stock_testing::ScreenShot shot;
};

// Posnet "ecr_1": the password trimmed and quoted; none typed is a refusal with its message.
// Another Posnet model and another family: no window, true, no password.
TEST_F(Dev6Passwords, ThePosnetManagerPassword) {
    device("  2  7", {{"eprom", Value("ecr_1")}});
    std::string haslo = "old";
    keys().type(" tajne ").action(shot.take()).key(term::K_ENTER);
    EXPECT_TRUE(devices::haslo_kier(haslo));
    EXPECT_EQ(haslo, "\"tajne\"");
    EXPECT_NE(shot.text.find(utf8("Hasl`o kierownika")), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find("tajne"), std::string::npos);
    keys().key(term::K_ENTER).action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(devices::haslo_kier(haslo));
    EXPECT_EQ(haslo, "");
    EXPECT_NE(shot.text.find(utf8("Nie wprowadzono hasl`a kierownika!")), std::string::npos);
    for (const auto& [kodslo, eprom] : {std::pair{"  2  7", "ecr"}, std::pair{"  2  4", "ecr_1"}}) {
        device(kodslo, {{"eprom", Value(eprom)}});
        haslo = "old";
        EXPECT_TRUE(devices::haslo_kier(haslo));
        EXPECT_EQ(haslo, "");
    }
    EXPECT_EQ(keys().pending(), 0u);
}

// Novitus with autoryz "TAK": name and password joined by " " CHR(179) " " (an empty name
// accepted); Esc at the name, or no password, refused. autoryz other than "TAK": not asked.
TEST_F(Dev6Passwords, TheNovitusManagerCredentials) {
    device("  2  8", {{"autoryz", Value("TAK")}});
    const std::string bar(1, static_cast<char>(179));
    const struct {
        const char* name;
        const char* password;
        bool esc;
        bool ok;
        std::string joined;
    } cases[] = {{"jan", " pw1 ", false, true, "jan " + bar + " pw1"},
                 {"", "pw2", false, true, " " + bar + " pw2"},
                 {"jan", "", false, false, ""},
                 {"jan", "x", true, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        keys().type(c.name);
        if (c.esc) {
            keys().key(term::K_ESC);
        } else {
            keys().key(term::K_ENTER).type(c.password).key(term::K_ENTER);
            if (!c.ok) keys().key(term::K_ENTER);  // "Nie wprowadzono hasl`a kierownika!"
        }
        std::string haslo = "old";
        EXPECT_EQ(devices::nvs_haslo(haslo), c.ok);
        EXPECT_EQ(haslo, c.joined);
        EXPECT_EQ(keys().pending(), 0u);
    }
    device("  2  8", {{"autoryz", Value("NIE")}});
    std::string haslo = "old";
    EXPECT_TRUE(devices::nvs_haslo(haslo));
    EXPECT_EQ(haslo, "");
}

// The sales read: the Posnet password on the old link's command line (its quotes group it with
// the file name, as the link's command-line parser takes them), the Novitus credentials in
// its parameter file (an empty name keeps the password in its key); without a password nothing
// is run and nothing is read.
TEST_F(Dev6Passwords, TheSalesReadCarriesThePassword) {
    ASSERT_TRUE(sales::przep_tymczas(Value(), Value(), Value(true)));
    struct Tymczas {
        ~Tymczas() { sales::zamknij_tymczas(); }
    } tymczas;
    const std::string file = devices::file_ok("  2  7");
    link("  2  7", "posnet.exe", {{"eprom", Value("ecr_1")}});
    keys().key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_FALSE(devices::readps2());
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + file));
    write_all(dir + "/FISK/posnet.sales", "\"12\",\"SER\",\"\",\"\",\"3000\",\"1000\"\r\n");
    keys().type("tajne").key(term::K_ENTER);
    devices::readps2();
    EXPECT_EQ(calls(), "posnet.exe|ecr_1|2|9600|2|" + file + "tajne\n");

    link("  2  8", "novitus.exe",
         {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}, {"autoryz", Value("TAK")},
          {"ret", Value(0)}});
    std::filesystem::remove(dir + "/FISK/" + devices::file_ok("  2  8"));
    keys().key(term::K_ENTER).type("pw3").key(term::K_ENTER);
    devices::readps2();
    EXPECT_EQ(keys().pending(), 0u);
    const std::string par =
        read_all(dir + "/FISK/" + platform::fs::nazwa_procesu() + "n.par");
    EXPECT_NE(par.find("[Autoryzacja]\r\nOperator=\r\nHaslo=pw3\r\n"), std::string::npos) << par;
}

// A run the manager's password is refused for starts no link and is logged as a failed run
// under its own code: the sales read, the price-list read and the price-list sending.
TEST_F(Dev6Passwords, ARefusedPasswordIsLoggedAsAFailedRun) {
    ASSERT_TRUE(sales::przep_tymczas(Value(), Value(), Value(true)));
    struct Tymczas {
        ~Tymczas() { sales::zamknij_tymczas(); }
    } tymczas;
    ASSERT_TRUE(db::_open_set("FISK_CEN", "S"));
    platform::fs::set_event_log_folder(dir);
    struct LogBack {
        ~LogBack() { platform::fs::set_event_log_folder(""); }
    } log_back;
    const struct {
        const char* what;
        int code;
        std::function<bool()> run;
    } cases[] = {
        {"sales read", 8520, [] { return devices::readps2(); }},
        {"price-list read", 8522, [] { return devices::cennps2("  5"); }},
        {"price-list sending", 8500, [] { return devices::sendps2(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link("  2  7", "posnet.exe", {{"eprom", Value("ecr_1")}});
        db::_close_only("fiskal");
        ASSERT_TRUE(devices::otworzcenn(Value(true)));
        std::filesystem::remove(platform::fs::event_log_path());
        keys().key(term::K_ENTER).key(term::K_ENTER);  // no password; its message
        {
            db::AreaGuard g(area("fiskal").number());
            EXPECT_FALSE(c.run());
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt"));
        EXPECT_NE(read_all(platform::fs::event_log_path())
                      .find(" " + std::to_string(c.code) + " Uruchomienie link'a - FAIL."),
                  std::string::npos)
            << read_all(platform::fs::event_log_path());
    }
}

}  // namespace
