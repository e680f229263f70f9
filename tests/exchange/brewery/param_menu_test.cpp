// The brewery exchange's parameter menu driven on the virtual console: the exchange location
// typed on its screen and the settings saved from the menu's save item, then read back as a
// run loads them (the password recovered from its scrambled form); Esc on the location screen
// keeps every setting; a port outside 1 to 65535 and a time-out of 0 are not taken.
#include <string>

#include "exchange/brewery/settings.h"
#include "exchange/exchange.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Brewery3ParamMenu : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        set("sp_ceny", Value(false));
        set("p_query", Value(2));
    }
    bool kp_param() {
        expr::Args a;
        return expr::call("KP_PARAM", a).as_log(false);
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
};

TEST_F(Brewery3ParamMenu, TheLocationTypedIsSavedFromTheMenu) {
    using namespace term;
    keys().key(K_ENTER);                                 // item 1: the location screen
    keys().key(K_DOWN).type("ftp.kp.test").key(K_DOWN);  // the address
    keys().type("dystrybutor").key(K_DOWN);              // the login
    keys().type("Tajne-1").key(K_DOWN);                  // the password
    keys().type("2121").key(K_DOWN);                     // the port
    keys().key(K_CTRL_W);                                // left: taken over
    keys().key(K_END).key(K_ENTER).type("T");            // the save item, confirmed
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::type_of("kp_init"), 'U');  // released with the menu
    ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
    EXPECT_EQ(memvar::text("kp_ftp_adr"), "ftp.kp.test");
    EXPECT_EQ(memvar::text("kp_ftp_log"), "dystrybutor");
    EXPECT_EQ(memvar::text("kp_ftp_pas"), "Tajne-1");
    EXPECT_EQ(memvar::num("kp_ftp_port"), 2121);
    EXPECT_EQ(memvar::text("kp_fcat"), ".\\");
    exchange::brewery::kp_release();
}

TEST_F(Brewery3ParamMenu, APortOutOfRangeAndATimeOutOfZeroAreRefusedOnTheLocationScreen) {
    using namespace term;
    std::string shown;
    keys().key(K_ENTER).key(K_DOWN).type("ftp.kp.test").key(K_DOWN);  // the address
    keys().key(K_DOWN).type("Tajne-1").key(K_DOWN);                   // login, password
    keys().type("70000").key(K_DOWN);                                 // the port: refused
    keys().action([&] { shown = term::screen_text(); }).key(K_ENTER);
    keys().type("2121").key(K_DOWN);
    keys().type("0").key(K_DOWN);  // the time-out: refused
    keys().action([&] { shown += term::screen_text(); }).key(K_ENTER);
    keys().type("5000").key(K_DOWN).key(K_CTRL_W);
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Port musi być z zakresu 1 - 65535 !"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Timeout musi być większy od zera !"), std::string::npos) << shown;
    ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
    EXPECT_EQ(memvar::num("kp_ftp_port"), 2121);
    EXPECT_EQ(memvar::num("kp_ftp_tim"), 5000);
    exchange::brewery::kp_release();
}

TEST_F(Brewery3ParamMenu, EscOnTheLocationScreenKeepsEverySetting) {
    using namespace term;
    keys().key(K_ENTER).key(K_DOWN).type("ftp.kp.test").key(K_ESC);
    keys().key(K_ESC);  // the menu left: nothing changed, nothing asked
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(exchange::brewery::kp_ini());
    EXPECT_FALSE(memvar::log("kp_init"));
    EXPECT_EQ(memvar::text("kp_ftp_adr"), "");
    exchange::brewery::kp_release();
}

// A screen left as it was says nothing; values taken are said taken, and the menu left after
// them asks, saying they are not yet in the file; a No keeps the menu.
TEST_F(Brewery3ParamMenu, OnlyChangesAreSaidAndAskedAbout) {
    using namespace term;
    set("p_query", Value(3));
    std::string unchanged, taken, asked;
    keys().key(K_ENTER).key(K_ESC);  // the location screen, left at once
    // Item 1 again (the menu stands on the next item), left unchanged with Ctrl+W.
    keys().action([&] { unchanged = term::screen_text(); }).key(K_UP).key(K_ENTER).key(K_CTRL_W);
    keys().action([&] { unchanged += term::screen_text(); }).key(K_UP).key(K_ENTER);
    keys().key(K_DOWN).type("ftp.kp.test").key(K_CTRL_W);  // the address typed and taken
    keys().action([&] { taken = term::screen_text(); }).key(K_ENTER);  // the message closed
    keys().key(K_ESC);
    keys().action([&] { asked = term::screen_text(); }).type("N");  // the menu stays
    keys().key(K_ESC).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(unchanged.find("zapamiętane"), std::string::npos) << unchanged;
    EXPECT_NE(taken.find("Parametry są zapamiętane !"), std::string::npos) << taken;
    EXPECT_NE(asked.find("Chcesz wyjść bez zapisania parametrów ?"), std::string::npos) << asked;
    EXPECT_NE(asked.find("nie zostały zapisane do pliku"), std::string::npos) << asked;
}

// The branch list marks a branch with Space as with Ins, and its key help names the keys as
// they are typed.
TEST_F(Brewery3ParamMenu, SpaceMarksABranch) {
    using namespace term;
    std::string shown;
    keys().key(K_DOWN).key(K_ENTER);  // item 2: the branches
    keys().action([&] { shown = term::screen_text(); }).key(' ');
    keys().key(K_UP).key(K_ENTER);  // back on the first, taken
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Ins/Spacja-Oznacz,+/- Oznacz/Anuluj wszystkie"), std::string::npos)
        << shown;
    ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
    EXPECT_EQ(memvar::text("kp_oddzial"), "1|");
    exchange::brewery::kp_release();
}

}  // namespace
