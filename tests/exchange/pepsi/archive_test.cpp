// The Pepsi order archive through its runs: the orders of a period moved out of the register
// whole (lines, header, the link to a document) and copied back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/term/keys.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class Archive : public PepsiTest {
  protected:
    void SetUp() override {
        PepsiTest::SetUp();
        platform::suite::set_no_operator_control();
        add_customer("457", "ALA", "P100");
        const std::string file =
            order_file("PSI_ZAM.TXT",
                       {"#!PEPSI", "H0;20261229;ZADP;1001;;555;0001;;14;I",
                        "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
                        "D0;PEP05;590;Pepsi;szt;24;189;23;x", "D0;PEP15;590;Pepsi;szt;12;1234;23;x",
                        "S0", "H0;20261230;ZADP;1002;;555;0001;;14;I",
                        "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
                        "D0;PEP05;590;Pepsi;szt;1;189;23;x", "S0", "S1"});
        ASSERT_TRUE(pepsi::read_order_file(file, "PSI_ZAM.TXT"));
        ASSERT_TRUE(pepsi::zap_odn_psi("   300", "     1", false));
    }
    // The period proposed accepted as it stands, then the closing message.
    void accept_period() {
        keys().key(platform::term::K_ENTER).key(platform::term::K_CTRL_W);
        keys().action(closing.take()).key(platform::term::K_ENTER);
    }
    app_testing::ScreenShot closing;
};

TEST_F(Archive, OrdersOfThePeriodMovedWholeAndCopiedBack) {
    accept_period();
    ASSERT_TRUE(pepsi::doki2arch());
    EXPECT_NE(closing.text.find("29.12.2026 - 29.12.2026"), std::string::npos) << closing.text;
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "nr_zamow"}), (Rows{{"2", "1002.00"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik", "nr_poz"}), (Rows{{"2", "1"}}));
    EXPECT_EQ(platform::memvar::text("sp_psi_odn"), "     1");
    // The highest reference moved is in the parameter file.
    platform::memvar::assign("sp_psi_odn", Value(""));
    platform::suite::ini_sp("0001", "1");
    EXPECT_EQ(platform::memvar::text("sp_psi_odn"), "     1");

    ASSERT_TRUE(db::_open_local(platform::fs::map_path(folder_), "AR_PSI_N.DBF", "AR_PSI_N", "S"));
    ASSERT_TRUE(db::_open_local(platform::fs::map_path(folder_), "AR_PSI_P.DBF", "AR_PSI_P", "S"));
    EXPECT_EQ(rows("ar_psi_n", {"odnosnik", "nr_zamow", "odn_vor", "kontrahent", "data_dost"}),
              (Rows{{"1", "1001.00", "300", "457", "20261229"}}));
    EXPECT_EQ(rows("ar_psi_p", {"odnosnik", "nr_poz", "symb_prod", "ilosc"}),
              (Rows{{"1", "1", "PEP05", "24.00"}, {"1", "2", "PEP15", "12.00"}}));
    db::_close_local("AR_PSI_P");
    db::_close_local("AR_PSI_N");

    // The register stands in delivery-date order, and stays so.
    db::WorkArea& reg = *db::areas().find("psi_nagl");
    reg.set_order(2);
    accept_period();
    ASSERT_TRUE(pepsi::arch2doki());
    EXPECT_EQ(reg.order_number(), 2);
    EXPECT_NE(closing.text.find("skopiowane z archiwum"), std::string::npos) << closing.text;
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "nr_zamow", "odn_vor"}),
              (Rows{{"2", "1002.00", ""}, {"1", "1001.00", "300"}}));
    EXPECT_EQ(count("psi_poz"), 3u);
    // Copied back a second time: the register is as after the first.
    accept_period();
    ASSERT_TRUE(pepsi::arch2doki());
    EXPECT_EQ(count("psi_nagl"), 2u);
    EXPECT_EQ(count("psi_poz"), 3u);
}

TEST_F(Archive, NothingWithoutAnArchiveOrAfterEsc) {
    keys().key('T').key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::arch2doki());
    keys().key('T').key(platform::term::K_ESC);
    EXPECT_FALSE(pepsi::doki2arch());
    EXPECT_EQ(count("psi_nagl"), 2u);
    EXPECT_EQ(platform::memvar::text("sp_psi_odn"), "     0");
}

}  // namespace
