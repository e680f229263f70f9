// The order register's tables in the Pepsi folder: made with their tags in the order the
// register selects them by, indexed again when the index is missing, packed on request, and an
// unknown table refused without anything left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "exchange/pepsi/order_write.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/db/cdx_routines.h"
#include "platform/fs/files.h"
#include "platform/term/console.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"
#include "tests/support/folder_tree.h"
#include "tests/support/table_checks.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;
namespace stdfs = std::filesystem;

namespace {

class OrderTables : public PepsiTest {
  protected:
    std::string native(const std::string& name) {
        return platform::fs::map_path(folder_) + "/" + name;
    }
    void close_register() {
        for (const char* t : {"psi_nagl", "psi_poz", "psi_kont"}) db::_close_local(t);
    }
    void put(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& a = w(alias);
        for (const auto& [f, v] : fields) db::put_field(a, f, v);
        a.table().flush_record();
    }
};

// The station the process stands for (ZEL_STATION), given back as it was.
class StationNumber {
  public:
    StationNumber() {
        if (const char* s = std::getenv("ZEL_STATION")) before_ = s;
    }
    ~StationNumber() {
        if (before_)
            setenv("ZEL_STATION", before_->c_str(), 1);
        else
            unsetenv("ZEL_STATION");
    }
    void be(const char* n) { setenv("ZEL_STATION", n, 1); }

  private:
    std::optional<std::string> before_;
};

TEST_F(OrderTables, MadeWithTheirTagsInOrder) {
    const std::pair<const char*, std::vector<std::string>> tables[] = {
        {"psi_nagl",
         {"zaklad + odnosnik", "zaklad + dtos( data_dost ) + typ_zamow + str( nr_zamow, 10 )",
          "zaklad + typ_zamow + str( nr_zamow, 10 )",
          "zaklad + _pl( skrot ) + typ_zamow + str( nr_zamow, 10 )",
          "zaklad + plik + typ_zamow + str( nr_zamow, 10 )"}},
        {"psi_poz",
         {"zaklad + odnosnik + nr_poz",
          "zaklad + symb_prod + str( magazyn, 3, 0 ) + odnosnik + nr_poz"}},
        {"psi_kont", {"kontrahent", "numer"}},
    };
    for (const auto& [alias, keys] : tables) {
        db::WorkArea& a = w(alias);
        ASSERT_EQ(db::index_count(a), static_cast<int>(keys.size())) << alias;
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(platform::upper_ascii(db::index_key(a, static_cast<int>(i + 1))),
                      platform::upper_ascii(keys[i]))
                << alias << " " << i + 1;
    }
    // The archives take the register's layouts; an unknown table is refused and not made.
    close_register();
    EXPECT_TRUE(pepsi::psi_cr_baza(folder_, false, Value("AR_PSI_N")));
    EXPECT_TRUE(stdfs::exists(native("AR_PSI_N.cdx")));
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi_cr_baza(folder_, false, Value("PSI_XYZ")));
    EXPECT_FALSE(stdfs::exists(native("PSI_XYZ.dbf")));
    EXPECT_FALSE(stdfs::exists(native("PSI_XYZ.cdx")));
}

TEST_F(OrderTables, MissingIndexMadeAgainAndReindexPacks) {
    for (const char* n : {"1", "2", "3"}) {
        db::WorkArea& a = w("psi_kont");
        db::AreaGuard g(a.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(a, "numer", Value(n));
        if (std::string(n) == "2") a.delete_record();
        db::_db_unlock(0);
    }
    close_register();
    // Nothing to do when table and index are there: the index file is not touched.
    const auto stamp = stdfs::last_write_time(native("psi_kont.cdx"));
    EXPECT_TRUE(pepsi::psi_cr_baza(folder_, false, Value("PSI_KONT")));
    EXPECT_EQ(stdfs::last_write_time(native("psi_kont.cdx")), stamp);

    stdfs::remove(native("psi_kont.cdx"));
    EXPECT_TRUE(pepsi::psi_cr_baza(folder_, false, Value("PSI_KONT")));
    open_register();
    EXPECT_EQ(w("psi_kont").table().record_count(), 3u);  // not packed
    w("psi_kont").set_order(2);
    EXPECT_TRUE(w("psi_kont").seek(Value("3")));
    EXPECT_FALSE(w("psi_kont").seek(Value("2")));  // a deleted record is in no order
    close_register();

    EXPECT_TRUE(pepsi::psi_cr_baza(folder_, true, Value("PSI_KONT")));
    open_register();
    EXPECT_EQ(w("psi_kont").table().record_count(), 2u);
    w("psi_kont").set_order(2);
    EXPECT_TRUE(w("psi_kont").seek(Value("1")));
    EXPECT_TRUE(w("psi_kont").seek(Value("3")));
}

// The re-index run: every register table packed, an archive never made by it.
TEST_F(OrderTables, ReindexRunPacksAndMakesNoArchive) {
    db::WorkArea& a = w("psi_poz");
    for (const char* n : {"    1", "    2"}) {
        db::AreaGuard g(a.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(a, "nr_poz", Value(n));
        if (std::string(n) == "    1") a.delete_record();
        db::_db_unlock(0);
    }
    close_register();
    EXPECT_TRUE(pepsi::psi_indeksy());
    EXPECT_FALSE(stdfs::exists(native("AR_PSI_N.dbf")));
    open_register();
    EXPECT_EQ(w("psi_poz").table().record_count(), 1u);
}

// A station that died while it wrote an order leaves its order journal, which names the records
// it appended and changed by their numbers. A re-index made meanwhile keeps those numbers (it
// does not pack away the deleted orders before them): the dead station's recovery then takes
// back its half-written order alone, and an order read after the re-index stays whole.
TEST_F(OrderTables, AReindexKeepsTheRecordsADeadStationsJournalNames) {
    StationNumber station;
    station.be("1");
    add_customer("457", "ALA", "P100");
    ASSERT_TRUE(pepsi::read_order_file(
        order_file("PSI_ZAM.TXT",
                   {"#!PEPSI", "H0;20261229;ZADP;1001;;555;0001;;14;I",
                    "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
                    "D0;PEP05;590;Pepsi;szt;24;189;23;x", "S0",
                    "H0;20261230;ZADP;1002;;555;0001;;30;I",
                    "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
                    "D0;PEP05;590;Pepsi;szt;1;189;23;x", "D0;PEP15;590;Pepsi;szt;1;189;23;x", "S0",
                    "S1"}),
        "PSI_ZAM.TXT"));
    // The first order deleted: its header and line stay in the tables, marked deleted.
    w("psi_nagl").set_order(1);
    ASSERT_TRUE(w("psi_nagl").seek(Value("1     1")));
    ASSERT_TRUE(pepsi::psi_del_zam());
    // Station 2 dies writing an order: its header and first line appended under its journal.
    station.be("2");
    {
        pepsi::OrderUndo undo;
        ASSERT_TRUE(undo.append(w("psi_nagl")));
        put("psi_nagl", {{"zaklad", Value("1")},
                         {"odnosnik", Value("    90")},
                         {"typ_zamow", Value("ZADP")},
                         {"nr_zamow", Value(9001)}});
        ASSERT_TRUE(undo.append(w("psi_poz")));
        put("psi_poz", {{"zaklad", Value("1")},
                        {"odnosnik", Value("    90")},
                        {"nr_poz", Value("    1")},
                        {"symb_prod", Value("PEP05")}});
        db::flush_all();
    }
    const std::string journal = pepsi::order_journal_file();
    ASSERT_TRUE(stdfs::exists(journal));
    // Station 1 re-indexes the register, told why nothing is packed, and reads a new order.
    station.be("1");
    close_register();
    app_testing::ScreenShot told;
    keys().action(told.take()).key(platform::term::K_ENTER);
    EXPECT_TRUE(pepsi::psi_indeksy());
    EXPECT_NE(told.text.find("stanowisku 2"), std::string::npos) << told.text;
    EXPECT_EQ(keys().pending(), 0u);
    open_register();
    ASSERT_TRUE(pepsi::read_order_file(
        order_file("PSI_ZAM2.TXT",
                   {"#!PEPSI", "H0;20261231;ZADP;1003;;555;0001;;14;I",
                    "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
                    "D0;PEP05;590;Pepsi;szt;2;189;23;x", "D0;MIR05;590;Mirinda;szt;3;189;23;x",
                    "S0", "S1"}),
        "PSI_ZAM2.TXT"));
    // Station 2 comes back: its register takes its half-written order back.
    station.be("2");
    ASSERT_TRUE(pepsi::recover_order_journal());
    EXPECT_FALSE(stdfs::exists(journal));
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "nr_zamow"}),
              (std::vector<std::vector<std::string>>{{"2", "1002.00"}, {"91", "1003.00"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik", "symb_prod"}),
              (std::vector<std::vector<std::string>>{
                  {"2", "PEP05"}, {"2", "PEP15"}, {"91", "PEP05"}, {"91", "MIR05"}}));
    zel_test::expect_open_tables_agree();
    // Once the journal is gone the re-index packs the deleted orders away.
    station.be("1");
    close_register();
    EXPECT_TRUE(pepsi::psi_indeksy());
    open_register();
    EXPECT_EQ(w("psi_nagl").table().record_count(), 2u);
    EXPECT_EQ(w("psi_poz").table().record_count(), 4u);
}

// A table held by another user cannot be indexed again: said, and left as it was.
TEST_F(OrderTables, TableInUseIsNotIndexed) {
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi_cr_baza(folder_, true, Value("PSI_NAGL")));
    EXPECT_NE(shot.text.find("Nie otwarto bazy"), std::string::npos) << shot.text;
    EXPECT_TRUE(stdfs::exists(native("PSI_NAGL.dbf")));
    EXPECT_TRUE(stdfs::exists(native("PSI_NAGL.cdx")));
}

// A table in use whose index file is missing is not indexed either, and no index file is left
// in its place: an empty one would pass at the next entry for an index without a tag, and the
// register would seek its orders in nothing. Once the table is free the index is made whole.
TEST_F(OrderTables, TableInUseWithoutItsIndexGetsNoEmptyIndex) {
    stdfs::remove(native("PSI_NAGL.cdx"));
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi_cr_baza(folder_, false, Value("PSI_NAGL")));
    EXPECT_NE(shot.text.find("Nie otwarto bazy"), std::string::npos) << shot.text;
    EXPECT_FALSE(stdfs::exists(native("PSI_NAGL.cdx")));
    close_register();
    EXPECT_TRUE(pepsi::psi_cr_baza(folder_, false, Value("PSI_NAGL")));
    open_register();
    EXPECT_EQ(db::index_count(w("psi_nagl")), 5);
}

// The archive tables: made in the Pepsi folder with the register's tags the first time, left
// alone while they and their index files are there, indexed without packing when an index file
// is missing; from then on the re-index run packs them too. A Pepsi folder that cannot be made
// gives false without a word.
TEST_F(OrderTables, ArchiveTablesMadeOnceThenIndexedAndPacked) {
    close_register();
    std::string got = "elsewhere";
    ASSERT_TRUE(pepsi::psi_arch_zrob(got));
    EXPECT_EQ(got, pepsi::psi_katalog());
    for (const char* f : {"AR_PSI_N.dbf", "AR_PSI_N.cdx", "AR_PSI_P.dbf", "AR_PSI_P.cdx"})
        EXPECT_TRUE(stdfs::exists(native(f))) << f;
    const auto open_archive = [this] {
        ASSERT_TRUE(db::_open_local(platform::fs::map_path(folder_), "AR_PSI_N", "ar_psi_n", "S"));
    };
    open_archive();
    EXPECT_EQ(db::index_count(w("ar_psi_n")), 5);
    for (const char* odn : {"     1", "     2"}) {
        db::WorkArea& a = w("ar_psi_n");
        db::AreaGuard g(a.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(a, "zaklad", Value("1"));
        db::put_field(a, "odnosnik", Value(odn));
        if (std::string(odn) == "     1") a.delete_record();
        db::_db_unlock(0);
    }
    db::_close_local("ar_psi_n");

    const auto stamp = stdfs::last_write_time(native("AR_PSI_P.cdx"));
    EXPECT_TRUE(pepsi::psi_arch_zrob(got));
    EXPECT_EQ(stdfs::last_write_time(native("AR_PSI_P.cdx")), stamp);

    stdfs::remove(native("AR_PSI_N.cdx"));
    EXPECT_TRUE(pepsi::psi_arch_zrob(got));
    open_archive();
    {
        db::WorkArea& a = w("ar_psi_n");
        EXPECT_EQ(db::index_count(a), 5);
        EXPECT_EQ(a.table().record_count(), 2u);  // not packed
        a.set_order(1);
        EXPECT_FALSE(a.seek(Value("1     1")));  // a deleted order is in no tag
        EXPECT_TRUE(a.seek(Value("1     2")));
    }
    db::_close_local("ar_psi_n");

    EXPECT_TRUE(pepsi::psi_indeksy());
    open_archive();
    EXPECT_EQ(w("ar_psi_n").table().record_count(), 1u);
    db::_close_local("ar_psi_n");

    // The Pepsi folder's place taken by a file.
    zel_test::remove_tree(platform::fs::map_path(folder_));
    std::ofstream(platform::fs::map_path(folder_)) << "x";
    EXPECT_FALSE(pepsi::psi_arch_zrob(got));
    EXPECT_EQ(platform::term::screen_text().find("Bl"), std::string::npos);
    stdfs::remove(platform::fs::map_path(folder_));
}

}  // namespace
