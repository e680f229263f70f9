// The brewery's sales report: the three work tables of the process (created with their orders,
// deleted on every way out, kept as copies only when asked for) and their files KLIENCI.csv,
// NAGLOWKI.csv and POZYCJE.csv: every column in its written form, the lines in the order the
// brewery expects, an empty table writing no file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exchange/brewery/sales_report.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;
namespace sfs = std::filesystem;

namespace {

// Runs the sales report against real tables and files inside a temporary working folder. SetUp
// points the report's output setting at a subfolder and moves the process into the test folder;
// each test then opens SalesTables, fills it through row, calls the writers and compares whole
// files through file_text. The tables live exactly as long as the SalesTables object, so tests
// that check deletion put it in an inner block and look after the block ends. The current folder
// is shared by the whole process and has to be put back afterwards.
class BrewerySales : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        exchange_dir = sfs::path(dir) / "wymiana";
        sfs::create_directories(exchange_dir);
        // The CSV writers take their target folder from this variable, so it has to be set before
        // any of them is called; file_text reads from the same folder.
        memvar::assign("kp_fcat", Value(exchange_dir.string()));
        // The work tables lie in the current folder: the test's own, as a station's is.
        previous_folder = sfs::current_path();
        // Relative names such as KLIENCI.dbf in the tests resolve here from now on. The old folder
        // must be saved first, or TearDown would have nothing to go back to.
        sfs::current_path(dir);
    }
    void TearDown() override {
        // An empty path means SetUp stopped before saving the folder, so there is nothing to
        // restore. The move back comes before the base teardown, which then runs with the process
        // out of the test folder.
        if (!previous_folder.empty()) sfs::current_path(previous_folder);
        ReservationsTest::TearDown();
    }
    // Appends one record to an open work table and fills only the named fields; the others stay
    // blank, which the tests use to see how blanks are written. The alias must already be open,
    // because the result of find is dereferenced directly. A failed append leaves this helper
    // only, not the calling test.
    static void row(const char* alias, std::initializer_list<std::pair<const char*, Value>> v) {
        db::WorkArea& w = *db::areas().find(alias);
        ASSERT_TRUE(w.append_blank());
        for (const auto& [name, value] : v) db::put_field(w, name, value);
        w.table().flush_record();
    }
    // Binary mode keeps the CR LF line ends, so the comparison covers them too. A file that can't
    // be opened gives an empty string.
    std::string file_text(const char* name) {
        std::ifstream f(exchange_dir / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The letter selects the work table: k for klienci, n for naglowki, p for pozy. The base name
    // comes from the report's own function, so the tests don't repeat how it is built.
    static bool exists(char letter, const char* ext) {
        return sfs::exists(exchange::brewery::sales_table_base(letter) + ext);
    }
    sfs::path exchange_dir;
    sfs::path previous_folder;
};

TEST_F(BrewerySales, TheTablesAreTheProcesssAndGoneAfterTheirScope) {
    {
        exchange::brewery::SalesTables t;
        ASSERT_TRUE(t.ok());
        for (char l : {'k', 'n', 'p'}) {
            EXPECT_TRUE(exists(l, ".dbf")) << l;
            EXPECT_TRUE(exists(l, ".cdx")) << l;
        }
        // Creation leaves the second order active, and the line order of the headers file depends
        // on an active order.
        EXPECT_EQ(db::areas().find("naglowki")->order_number(), 2);  // dwa is current
        EXPECT_EQ(upper_ascii(db::areas().current()->alias()), "POZY");
    }
    for (char l : {'k', 'n', 'p'}) {
        EXPECT_FALSE(exists(l, ".dbf")) << l;
        EXPECT_FALSE(exists(l, ".cdx")) << l;
    }
    // Besides the files being gone, the alias must be closed and, as keep was not called, no copy
    // may lie in the current folder.
    EXPECT_FALSE(db::_test_open("klienci"));
    EXPECT_FALSE(sfs::exists("KLIENCI.dbf"));
}

TEST_F(BrewerySales, KeptTablesAreCopiedBeforeTheyAreDeleted) {
    {
        exchange::brewery::SalesTables t;
        ASSERT_TRUE(t.ok());
        row("pozy", {{"MATERIAL", Value("PIWO1")}});
        // This only marks the tables; the copies are expected once the block closes and the object
        // is destroyed.
        t.keep(true);
    }
    EXPECT_FALSE(exists('p', ".dbf"));
    // Copies of all three are expected, although only pozy got a record. They carry the plain
    // table names in the current folder, unlike the deleted work files.
    for (const char* f : {"POZY.dbf", "NAGLOWKI.dbf", "KLIENCI.dbf"}) {
        EXPECT_TRUE(sfs::exists(f)) << f;
        sfs::remove(f);
    }
}

TEST_F(BrewerySales, TheFilesHoldEveryColumnInItsWrittenForm) {
    exchange::brewery::SalesTables t;
    ASSERT_TRUE(t.ok());
    // The values exercise the conversions: "  1" loses its leading blanks, quotes inside a name
    // are doubled, 2.5 becomes 2.50 and 14.0 becomes 14. KOD_POCZTO is cut to the ten characters a
    // DBF field name allows, while the file's heading has the full KOD_POCZTOWY.
    row("klienci", {{"ID_ODDZIAL", Value("1")},
                    {"ID_MAGAZYN", Value("  1")},
                    {"ID_KLIENT", Value("  0001_0007")},
                    {"NAZWA_1", Value("Bar \"Pod Beczka\"")},
                    {"NAZWA_2", Value("BECZKA")},
                    {"KOD_POCZTO", Value("60-101")},
                    {"RABAT", Value(2.5)},
                    {"TYP_PLAT", Value("G")},
                    {"TERM_PLAT", Value(14.0)}});
    // Headers appended out of their document order come out by reference and warehouse.
    row("naglowki", {{"ID_ODDZIAL", Value("1")},
                     {"ID_MAGAZYN", Value("  1")},
                     {"ID", Value(12.0)},
                     {"TYP", Value("KFA")},
                     {"NUMER", Value("FK 1/2024")},
                     {"DATA_WYST", Value(make_date(2024, 3, 9))},
                     {"TYP_ZR", Value("FA")},
                     {"NUMER_ZR", Value("FA 1/2024")},
                     {"DATA_SP_ZR", Value(make_date(2024, 3, 7))},
                     {"NETTO", Value(-10.0)},
                     {"VAT", Value(-2.3)},
                     {"BRUTTO", Value(-12.3)}});
    // Added second with ID 7, this header must be written before the one with ID 12.
    row("naglowki", {{"ID_ODDZIAL", Value("1")},
                     {"ID_MAGAZYN", Value("  1")},
                     {"ID", Value(7.0)},
                     {"TYP", Value("FA")},
                     {"NUMER", Value("FA 1/2024")},
                     {"DATA_WYST", Value(make_date(2024, 3, 7))},
                     {"DATA_ZAPL", Value(make_date(2024, 3, 21))},
                     {"DATA_SPRZ", Value(make_date(2024, 3, 7))},
                     {"NETTO", Value(123.45)},
                     {"VAT", Value(28.39)},
                     {"BRUTTO", Value(151.84)}});
    // Items go out in the order they were added, not by their order.
    row("pozy", {{"ID_ODDZIAL", Value("1")},
                 {"ID_MAGAZYN", Value("  1")},
                 {"MATERIAL", Value("PIWO1")},
                 {"ID_NAG", Value(12.0)},
                 {"ID_PRO_KAT", Value("1_PIWO1")},
                 {"NAZWA", Value("Piwo \"Jasne\"")},
                 {"LP", Value(1.0)},
                 {"ILOSC", Value(-2.0)},
                 {"CENA_N", Value(5.0)},
                 {"RABAT", Value(10.0)},
                 {"VAT", Value(23.0)},
                 {"WARTOSC", Value(-10.0)},
                 {"DATA_REAL", Value(make_date(2024, 3, 9))}});
    // WARTOSC is given without CENA_N, and the file shows 123.45 beside a price of 0.00: stored
    // values go out as they are, with nothing calculated from the others.
    row("pozy", {{"ID_ODDZIAL", Value("1")},
                 {"ID_MAGAZYN", Value("  1")},
                 {"ID_NAG", Value(7.0)},
                 {"LP", Value(1.0)},
                 {"ILOSC", Value(24.69)},
                 {"VAT_ZW", Value(true)},
                 {"WARTOSC", Value(123.45)},
                 {"NR_ZAM", Value("Z/5")}});
    // The writers read the open work tables, so they must run while t is still alive.
    ASSERT_TRUE(exchange::brewery::kli2plik());
    ASSERT_TRUE(exchange::brewery::nag2plik());
    ASSERT_TRUE(exchange::brewery::pozy2plik());
    EXPECT_EQ(file_text("KLIENCI.csv"),
              "\"ID_ODDZIAL\",\"ID_MAGAZYN\",\"ID_KLIENT\",\"NAZWA_1\",\"NAZWA_2\",\"KRAJ\","
              "\"KOD_POCZTOWY\",\"MIEJSCOWOSC\",\"ULICA\",\"NR_LOKALU\",\"NIP\",\"ID_PLATNIK\","
              "\"RABAT\",\"TYP_PLAT\",\"TERM_PLAT\",\"WOJEWODZTWO\",\"POWIAT\",\"GMINA\"\r\n"
              "\"1\",\"1\",\"0001_0007\",\"Bar \"\"Pod Beczka\"\"\",\"BECZKA\",\"\",\"60-101\","
              "\"\",\"\",\"\",\"\",\"\",\"2.50\",\"G\",\"14\",\"\",\"\",\"\"\r\n");
    EXPECT_EQ(file_text("NAGLOWKI.csv"),
              "\"ID_ODDZIAL\",\"ID_MAGAZYN\",\"ID\",\"TYP\",\"NUMER\",\"ID_KLIENT\",\"AKWIZYTOR\","
              "\"DATA_WYST\",\"DATA_ZAPL\",\"DATA_SPRZ\",\"FORMA_ZAPL\",\"TYP_ZR\",\"NUMER_ZR\","
              "\"DATA_SP_ZR\",\"NETTO\",\"VAT\",\"BRUTTO\"\r\n"
              "\"1\",\"1\",\"7\",\"FA\",\"FA 1/2024\",\"\",\"\",\"2024-03-07\",\"2024-03-21\","
              "\"2024-03-07\",\"\",\"\",\"\",\"\",\"123.45\",\"28.39\",\"151.84\"\r\n"
              "\"1\",\"1\",\"12\",\"KFA\",\"FK 1/2024\",\"\",\"\",\"2024-03-09\",\"\",\"\",\"\","
              "\"FA\",\"FA 1/2024\",\"2024-03-07\",\"-10.00\",\"-2.30\",\"-12.30\"\r\n");
    // MATERIAL has no column here. Blank numbers come out as 0 or 0.00 depending on the column,
    // blank dates as empty quotes and blank logicals as False. VAT is a whole number in this file,
    // 23, but an amount with two decimals in the headers file.
    EXPECT_EQ(
        file_text("POZYCJE.csv"),
        "\"ID_ODDZIAL\",\"ID_MAGAZYN\",\"ID_NAG\",\"ID\",\"ID_PRODUKT/ID_KAT\",\"NAZWA\","
        "\"LP\",\"ILOSC\",\"ILOSC_SZT\",\"ILOSC_L\",\"CENA_ZAK\",\"CENA_N_B\",\"CENA_B_B\","
        "\"RABAT\",\"CENA_N\",\"CENA_B\",\"VAT\",\"VAT_ZW\",\"WARTOSC\",\"GRATIS\",\"ID_KAT\","
        "\"NR_ZAM\",\"DATA_REAL\",\"ID_KLIENT\",\"NR_DOK_MAG\"\r\n"
        "\"1\",\"1\",\"12\",\"0\",\"1_PIWO1\",\"Piwo \"\"Jasne\"\"\",\"1\",\"-2.00\",\"0.00\","
        "\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"10.00\",\"5.00\",\"0.00\",\"23\",\"False\","
        "\"-10.00\",\"False\",\"\",\"\",\"2024-03-09\",\"\",\"\"\r\n"
        "\"1\",\"1\",\"7\",\"0\",\"\",\"\",\"1\",\"24.69\",\"0.00\",\"0.00\",\"0.00\",\"0.00\","
        "\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"0\",\"True\",\"123.45\",\"False\",\"\","
        "\"Z/5\",\"\",\"\",\"\"\r\n");
}

TEST_F(BrewerySales, AnEmptyTableWritesNoFileAndLeavesAnEarlierOne) {
    exchange::brewery::SalesTables t;
    ASSERT_TRUE(t.ok());
    {
        // The inner block closes the stream, so the old content is on disk before the writer runs.
        std::ofstream old(exchange_dir / "KLIENCI.csv", std::ios::binary);
        old << "earlier\r\n";
    }
    // Having no records counts as success, so a caller can't tell from the result whether a file
    // was written.
    EXPECT_TRUE(exchange::brewery::kli2plik());
    EXPECT_TRUE(exchange::brewery::pozy2plik());
    EXPECT_EQ(file_text("KLIENCI.csv"), "earlier\r\n");
    EXPECT_FALSE(sfs::exists(exchange_dir / "POZYCJE.csv"));
}

TEST_F(BrewerySales, WithoutPriceHistoryTheRunRefusesAndMakesNothing) {
    memvar::assign("sp_ceny", Value(true));
    std::string shown;
    // The action copies the screen while the message is still showing, before the queued keys
    // dismiss it. Keys must be queued before the call, since the run waits for them itself.
    static_cast<term::VirtualBackend&>(term::backend())
        .action([&] { shown = term::screen_text(); })
        .key(term::K_ENTER)
        .key(term::K_ENTER);
    EXPECT_FALSE(exchange::brewery::kp_raport());
    EXPECT_NE(shown.find("z historią cen"), std::string::npos) << shown;
    EXPECT_FALSE(exists('k', ".dbf"));
}

TEST_F(BrewerySales, AFailedTableGivesBackTheOnesMadeBeforeIt) {
    // A folder under the header table's name: its creation fails.
    const std::string blocked = exchange::brewery::sales_table_base('n') + ".dbf";
    // A folder can't be opened as a table file, so creation fails at the second table, after
    // klienci has been made.
    sfs::create_directories(blocked);
    std::string shown;
    static_cast<term::VirtualBackend&>(term::backend())
        .action([&] { shown = term::screen_text(); })
        .key(term::K_ENTER);
    {
        // The block ends before the checks, so they see the state after both the failed
        // construction and the destructor.
        exchange::brewery::SalesTables t;
        EXPECT_FALSE(t.ok());
    }
    // The blocking folder is removed before the checks, so it goes even when one of them fails.
    sfs::remove(blocked);
    EXPECT_NE(shown.find("tworzenia bazy NAGLOWKI"), std::string::npos) << shown;
    EXPECT_FALSE(db::_test_open("klienci"));
    EXPECT_FALSE(exists('k', ".dbf"));
    EXPECT_FALSE(exists('k', ".cdx"));
    EXPECT_FALSE(exists('p', ".dbf"));
}

}  // namespace
