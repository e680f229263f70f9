// The Pepsi order archive through its runs: the orders of a period moved out of the register
// whole (lines, header, the link to a document) and copied back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/memfile.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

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

    // The register header of the order odn (its record number).
    uint32_t order_record(const char* odn) {
        db::WorkArea& n = w("psi_nagl");
        db::KeepArea keep(&n);
        n.set_order(1);
        EXPECT_TRUE(n.seek(Value(std::string("1") + odn)));
        return n.recno();
    }
    void put_order_field(const char* odn, const char* field, const Value& v) {
        db::WorkArea& n = w("psi_nagl");
        db::AreaGuard g(n.number());
        n.go_to(order_record(odn));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, field, v);
        n.table().flush_record();
        db::_db_unlock(1);
    }
    // Another station making a document from the order at record rec: it holds the order's
    // semaphore until released.
    std::unique_ptr<zel_test::StationHolding> making_document_from(uint32_t rec) {
        const std::string f = platform::fs::map_path(folder_);
        return std::make_unique<zel_test::StationHolding>([f, rec] {
            db::areas().close_all();
            if (!db::_open_local(f, "psi_nagl", "psi_nagl", "S")) return false;
            db::WorkArea& o = *db::areas().find("psi_nagl");
            db::AreaGuard g(o.number());
            o.go_to(rec);
            return db::semaf_t();
        });
    }
    // Both orders delivered on 29.12.2026: the proposed period takes both.
    void both_orders_on_one_day() {
        put_order_field("     2", "data_dost", Value(platform::ctod("29.12.2026")));
    }
    // Order 1 left in the register with its two lines, order 2 moved.
    void order_one_left_order_two_moved() {
        EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"1"}}));
        EXPECT_EQ(rows("psi_poz", {"odnosnik", "nr_poz"}), (Rows{{"1", "1"}, {"1", "2"}}));
        ASSERT_TRUE(
            db::_open_local(platform::fs::map_path(folder_), "AR_PSI_N.DBF", "AR_PSI_N", "S"));
        ASSERT_TRUE(
            db::_open_local(platform::fs::map_path(folder_), "AR_PSI_P.DBF", "AR_PSI_P", "S"));
        EXPECT_EQ(rows("ar_psi_n", {"odnosnik"}), (Rows{{"2"}}));
        EXPECT_EQ(rows("ar_psi_p", {"odnosnik", "nr_poz"}), (Rows{{"2", "1"}}));
        db::_close_local("AR_PSI_P");
        db::_close_local("AR_PSI_N");
    }
};

TEST_F(Archive, OrdersOfThePeriodMovedWholeAndCopiedBack) {
    accept_period();
    ASSERT_TRUE(pepsi::doki2arch());
    EXPECT_NE(closing.text.find("29.12.2026 - 29.12.2026"), std::string::npos) << closing.text;
    EXPECT_EQ(closing.text.find("Pozostawiono"), std::string::npos) << closing.text;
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

// Another station reading the archive (its route browser holds AR_PSI_N open for its run, a
// print looks up an order's kind) keeps neither run from its work: the orders of the period
// are copied back and moved out again while it holds the archive open.
TEST_F(Archive, TheRunsGoOnWhileAnotherStationReadsTheArchive) {
    accept_period();
    ASSERT_TRUE(pepsi::doki2arch());
    const std::string f = platform::fs::map_path(folder_);
    zel_test::StationHolding reader([f] {
        db::areas().close_all();
        return db::_open_local(f, "AR_PSI_N.DBF", "AR_PSI_N", "S");
    });
    ASSERT_TRUE(reader.held());
    accept_period();
    EXPECT_TRUE(pepsi::arch2doki());
    EXPECT_NE(closing.text.find("skopiowane z archiwum"), std::string::npos) << closing.text;
    EXPECT_EQ(count("psi_nagl"), 2u);
    accept_period();
    EXPECT_TRUE(pepsi::doki2arch());
    EXPECT_NE(closing.text.find("zostały przeniesione do archiwum!"), std::string::npos)
        << closing.text;
    EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"2"}}));
    reader.release();
}

// An order another station is making a document from (it holds the order's semaphore) stays in
// the register with its lines, so that the document saved there finds its order and writes the
// link; the other orders of the period move.
TEST_F(Archive, MoveLeavesAnOrderAnotherStationIsMakingADocumentFrom) {
    both_orders_on_one_day();
    auto other = making_document_from(order_record("     1"));
    ASSERT_TRUE(other->held());
    zel_test::ShortLockWait short_wait;
    accept_period();
    EXPECT_TRUE(pepsi::doki2arch());
    other->release();
    EXPECT_NE(closing.text.find("29.12.2026 - 29.12.2026"), std::string::npos) << closing.text;
    EXPECT_NE(closing.text.find("zostały przeniesione do archiwum!"), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Pozostawiono w rejestrze zamówienia Pepsi:"), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("odnośnik 1: tworzony jest dokument na innym stanowisku"),
              std::string::npos)
        << closing.text;
    EXPECT_EQ(closing.text.find("odnośnik 2"), std::string::npos) << closing.text;
    order_one_left_order_two_moved();
}

// An order a saved document names while the order's own link is still blank (its station died
// between the two writes) is an order made into a document: it is not moved without its link.
TEST_F(Archive, MoveLeavesAnOrderASavedDocumentNamesThoughItsOwnLinkIsBlank) {
    both_orders_on_one_day();
    put_order_field("     1", "odn_vor", Value(""));
    ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
    {
        db::WorkArea& h = w("naglowek");
        db::AreaGuard g(h.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(h, "przeds", Value("0001"));
        db::put_field(h, "zaklad", Value("1"));
        db::put_field(h, "odnosnik", Value("   300"));
        db::put_field(h, "odn_psi", Value("     1"));
        db::put_field(h, "aktualny", Value(true));
        db::_db_unlock(0);
    }
    accept_period();
    EXPECT_TRUE(pepsi::doki2arch());
    EXPECT_NE(closing.text.find("Pozostawiono w rejestrze zamówienia Pepsi:"), std::string::npos)
        << closing.text;
    EXPECT_NE(
        closing.text.find("odnośnik 1: zapisany z niego dokument nie jest jeszcze z nim powiązany"),
        std::string::npos)
        << closing.text;
    order_one_left_order_two_moved();
}

// The copy back does not write over a register order another station is making a document from:
// the link that station has written stays.
TEST_F(Archive, CopyBackLeavesAnOrderAnotherStationIsMakingADocumentFrom) {
    accept_period();
    ASSERT_TRUE(pepsi::doki2arch());  // order 1 (linked to 300) into the archive
    accept_period();
    ASSERT_TRUE(pepsi::arch2doki());
    put_order_field("     1", "odn_vor", Value("   301"));
    auto other = making_document_from(order_record("     1"));
    ASSERT_TRUE(other->held());
    zel_test::ShortLockWait short_wait;
    accept_period();
    EXPECT_TRUE(pepsi::arch2doki());
    other->release();
    EXPECT_NE(closing.text.find("zostały skopiowane z archiwum!"), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Nie skopiowano zamówień Pepsi:"), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("odnośnik 1: tworzony jest dokument na innym stanowisku"),
              std::string::npos)
        << closing.text;
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "odn_vor"}), (Rows{{"2", ""}, {"1", "301"}}));
    EXPECT_EQ(count("psi_poz"), 3u);
}

// An order made into a document and moved to the archive is still an order made into a document
// when a register that showed it asks (Del): its saved document keeps its reference to the
// order, which the archive holds with its link.
TEST_F(Archive, AnOrderMovedWithItsLinkStaysDoneAndItsDocumentKeepsTheReference) {
    ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
    db::WorkArea& h = w("naglowek");
    {
        db::AreaGuard g(h.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(h, "przeds", Value("0001"));
        db::put_field(h, "zaklad", Value("1"));
        db::put_field(h, "odnosnik", Value("   300"));
        db::put_field(h, "odn_psi", Value("     1"));
        db::put_field(h, "aktualny", Value(true));
        db::_db_unlock(0);
    }
    const uint32_t doc = h.recno();
    accept_period();
    ASSERT_TRUE(pepsi::doki2arch());  // order 1, delivered on 29.12.2026, with its link to 300
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_TRUE(pepsi::order_done("     1"));
    while (keys().pending()) platform::term::inkey(0);
    h.go_to(doc);
    EXPECT_EQ(db::field_text(h, "odn_psi"), "     1");
}

// The highest reference moved must reach the parameter file before an order leaves the
// register: when that save fails (the file's place taken by a folder) it is said with the file,
// no order moves, and once the file can be written the same run moves them and keeps reference 1.
TEST_F(Archive, MoveStopsWhenTheHighestReferenceCannotBeSaved) {
    const std::string file =
        platform::suite::parameter_file(platform::suite::przeds(), platform::suite::zaklad());
    const std::string native = platform::fs::map_path(file);
    std::filesystem::remove(native);
    std::filesystem::create_directories(native);
    app_testing::ScreenShot said;
    keys().key(platform::term::K_ENTER).key(platform::term::K_CTRL_W);
    keys().action(said.take()).key(platform::term::K_ENTER);
    keys().action(closing.take()).key(platform::term::K_ENTER);
    const bool moved = pepsi::doki2arch();
    std::filesystem::remove(native);
    EXPECT_FALSE(moved);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.text.find("Nie zapisano ustawie"), std::string::npos) << said.text;
    EXPECT_NE(said.text.find(file.substr(file.find_last_of("\\/") + 1)), std::string::npos)
        << said.text;
    EXPECT_NE(closing.text.find("nie zosta"), std::string::npos) << closing.text;
    // Both orders and their three lines stay; the archive holds none.
    EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"1"}, {"2"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik", "nr_poz"}), (Rows{{"1", "1"}, {"1", "2"}, {"2", "1"}}));
    ASSERT_TRUE(db::_open_local(platform::fs::map_path(folder_), "AR_PSI_N.DBF", "AR_PSI_N", "S"));
    EXPECT_EQ(count("ar_psi_n"), 0u);
    db::_close_local("AR_PSI_N");

    accept_period();
    ASSERT_TRUE(pepsi::doki2arch());
    EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"2"}}));
    platform::memvar::assign("sp_psi_odn", Value(""));
    platform::suite::ini_sp("0001", "1");
    EXPECT_EQ(platform::memvar::text("sp_psi_odn"), "     1");
}

// Another station's archive run raised the highest reference to 50 in the parameter file after
// this station read its parameters (0 here): moving order 1 keeps 50, not 1, and the next order
// read here gets 51, though no table holds a reference above 2.
TEST_F(Archive, MoveKeepsAHigherReferenceAnotherStationSaved) {
    const std::string native = platform::fs::map_path(
        platform::suite::parameter_file(platform::suite::przeds(), platform::suite::zaklad()));
    ASSERT_TRUE(platform::update_memfile(native, [](platform::MemVars& vars) {
        bool found = false;
        for (auto& [name, value] : vars)
            if (name == "SP_PSI_ODN") value = Value("    50"), found = true;
        if (!found) vars.emplace_back("SP_PSI_ODN", Value("    50"));
    }));
    ASSERT_EQ(platform::memvar::text("sp_psi_odn"), "     0");
    accept_period();
    ASSERT_TRUE(pepsi::doki2arch());
    EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"2"}}));
    const std::string file =
        order_file("PSI_ZAM2.TXT", {"#!PEPSI", "H0;20261231;ZADP;1003;;555;0001;;14;I",
                                    "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
                                    "D0;PEP05;590;Pepsi;szt;2;189;23;x", "S0", "S1"});
    ASSERT_TRUE(pepsi::read_order_file(file, "PSI_ZAM2.TXT"));
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "nr_zamow"}),
              (Rows{{"2", "1002.00"}, {"51", "1003.00"}}));
    platform::memvar::assign("sp_psi_odn", Value(""));
    platform::suite::ini_sp("0001", "1");
    EXPECT_EQ(platform::memvar::text("sp_psi_odn"), "    50");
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
