// The packaging returns a cash register recorded, read from its return file into the packaging
// work table (each family's records, a unit carrying the rounding, a card found by PLU or fiscal
// name), what gives an empty table (another family, no file, an empty one), what keeps nothing
// (a missing card, goods that are no packaging, a damaged file), and the returns fetched by the
// sales read through the stand-in link: in the same run or a run of their own, a failed fetch
// taking the sales with it, and returns that became a document never read into another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "packaging/packaging.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/text/codepage.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "sales/sales.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
using platform::padl;
using platform::space;

namespace {

struct Line {
    std::string plu;
    std::string opakowanie;
    double mag = 0, ilosc = 0, cena_sp = 0;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Line& l) {
    return o << "[" << l.plu << "] " << l.opakowanie << "/" << l.mag << " " << l.ilosc << " x "
             << l.cena_sp;
}

std::string utf8(const std::string& backtick) {
    return platform::text::to_utf8(platform::text::_p(backtick), platform::text::data_codepage());
}

class RegReturns : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        set("p_unik_plu", Value(false));
        set("sp_odb_op", Value(3));
        edit("fisk_urz", urz,
             {{"numer", Value(" 12")},
              {"port", Value("2")},
              {"szybkosct", Value(" 9600")},
              {"nr_nad", Value("  1")}});
        packaging_card("BUTELKA", "12", "BUTELKA 0.5");
        packaging_card("SKRZYNKA", "7", "SKRZYNKA");
        card("PIWO", 1, 0, 0,
             {{"plu", Value(padl("9", 20))}, {"nazwa_fis", Value("PIWO")}, {"grupa", Value("t")}});
    }
    void TearDown() override {
        if (db::areas().find("tymczas")) sales::zamknij_tymczas();
        packaging::cltymopak(Value(platform::fs::nazwa_procesu() + "d"));
        RegisterTest::TearDown();
    }
    void packaging_card(const char* mat, const char* plu, const char* fis) {
        card(mat, 1, 0, 10,
             {{"plu", Value(padl(plu, 20))}, {"nazwa_fis", Value(fis)}, {"grupa", Value("o")}});
    }
    std::string returns_path(const char* kodslo) {
        return dir + "/FISK/" + devices::file_ok(kodslo, true);
    }
    // The live lines of TYMOPAK in the order they were made; none when it is not open.
    std::vector<Line> lines() {
        std::vector<Line> out;
        db::WorkArea* t = db::areas().find("tymopak");
        if (!t) return out;
        db::KeepArea keep(t);
        t->set_order(0);
        for (t->go_top(); !t->eof(); t->skip(1)) {
            if (t->table().deleted()) continue;
            out.push_back({db::field_text(*t, "plu_z_kas"),
                           platform::rtrim(db::field_text(*t, "opakowanie")),
                           db::field_num(*t, "mag_opak"), db::field_num(*t, "ilosc"),
                           db::field_num(*t, "cena_sp")});
        }
        return out;
    }
    std::string calls() { return read_all(dir + "/FISK/calls.txt"); }
    const std::string sys_plu12 = space(7) + platform::str(12, 13, 0);
};

// Each family's records: Novitus 3 bottles for 1.00 (one unit carrying the rounding) and 2
// crates for 1.00; Posnet on the driver library 5 issued less 2 returned, and a record naming
// the register's packaging number under the packaging base; Posnet on its own link by fiscal
// name (a unit price of 0 skipped); SYSTEM 600 by "$" records after its header.
TEST_F(RegReturns, EveryFamilysRecordsIntoLines) {
    const std::string nov12 = space(7) + padl("12", 13), nov7 = space(7) + padl("7", 13);
    const struct {
        const char* what;
        const char* kodslo;
        const char* eprom;
        double pluopak;
        std::string file;
        std::vector<Line> want;
    } cases[] = {
        {"Novitus",
         "  2  8",
         "NOVI",
         0,
         "\"12\",\"BUTELKA 0.5\",\"\",\"\",\"3000\",\"100\"\r\n"
         "\"7\",\"SKRZYNKA\",\"\",\"\",\"2000\",\"100\"\r\n",
         {{nov12, "BUTELKA", 1, -1, 0.34},
          {nov12, "BUTELKA", 1, -2, 0.33},
          {nov7, "SKRZYNKA", 1, -2, 0.5}}},
        {"Posnet on the driver library",
         "  2  7",
         "ergo",
         0,
         "\"12\",\"\",\"\",\"\",\"5000\",\"500\",\"\",\"2000\",\"200\",\"\"\r\n"
         "\"7\",\"\",\"\",\"\",\"2000\",\"100\",\"\",\"0\",\"0\",\"\"\r\n",
         {{padl("12", 20), "BUTELKA", 1, 3, 1}, {padl("7", 20), "SKRZYNKA", 1, 2, 0.5}}},
        {"Posnet on the driver library, packaging numbers above the base",
         "  2  7",
         "ergo",
         5,
         "\"7\",\"\",\"\",\"\",\"2000\",\"100\",\"\",\"0\",\"0\",\"\"\r\n",
         {{padl("12", 20), "BUTELKA", 1, 2, 0.5}}},
        {"Posnet on its own link",
         "  2  7",
         "ecr",
         0,
         "\"SKRZYNKA\",\"50\",\"0\",\"150\"\r\n\"BUTELKA 0.5\",\"0\",\"0\",\"150\"\r\n",
         {{platform::padr(space(7) + "SKRZYNKA", 20), "SKRZYNKA", 1, -3, 0.5}}},
        {"SYSTEM 600",
         "  2  4",
         "",
         0,
         "#12\r\n#\r\n#\r\n$12\t2\t150;\r\n$7\t1\t333;\r\n",
         {{space(7) + platform::str(12, 13, 0), "BUTELKA", 1, -2, 0.75},
          {space(7) + platform::str(7, 13, 0), "SKRZYNKA", 1, -1, 3.33}}},
    };
    for (const auto& c : cases) {
        device(c.kodslo, {{"eprom", Value(c.eprom)}});
        set("sp_pluopak", Value(c.pluopak));
        write_all(returns_path(c.kodslo), c.file);
        ASSERT_TRUE(packaging::opak2tym()) << c.what;
        EXPECT_EQ(lines(), c.want) << c.what;
        // A successful read leaves the register's file for the run's end.
        EXPECT_TRUE(std::filesystem::exists(returns_path(c.kodslo))) << c.what;
        std::filesystem::remove(returns_path(c.kodslo));
    }
}

// What a program may leave after the last record is no record: the end-of-file byte (0x1A), a
// further line end, or both; the records before it are read. A record cut short before that
// byte is still a damaged file, refused whole.
TEST_F(RegReturns, TheEndOfFileByteAndALineEndAfterTheRecordsAreNoRecords) {
    const std::string nov = "\"7\",\"SKRZYNKA\",\"\",\"\",\"2000\",\"100\"\r\n";
    const std::string sys = "#12\r\n#\r\n#\r\n$7\t2\t100;\r\n";
    const std::string link = "\"SKRZYNKA\",\"50\",\"0\",\"100\"\r\n";
    const std::vector<Line> nov_want{{space(7) + padl("7", 13), "SKRZYNKA", 1, -2, 0.5}};
    const std::vector<Line> sys_want{{space(7) + platform::str(7, 13, 0), "SKRZYNKA", 1, -2, 0.5}};
    const std::vector<Line> link_want{
        {platform::padr(space(7) + "SKRZYNKA", 20), "SKRZYNKA", 1, -2, 0.5}};
    const struct {
        const char* what;
        const char* kodslo;
        const char* eprom;
        std::string file;
        std::vector<Line> want;
    } cases[] = {
        {"Novitus, the end-of-file byte", "  2  8", "NOVI", nov + "\x1A", nov_want},
        {"Novitus, a further line end", "  2  8", "NOVI", nov + "\r\n", nov_want},
        {"Novitus, a line end and the byte", "  2  8", "NOVI", nov + "\r\n\x1A", nov_want},
        {"Posnet on its own link, the end-of-file byte", "  2  7", "ecr", link + "\x1A",
         link_want},
        {"SYSTEM 600, the end-of-file byte", "  2  4", "", sys + "\x1A", sys_want},
        {"SYSTEM 600, a further line end", "  2  4", "", sys + "\r\n", sys_want},
    };
    for (const auto& c : cases) {
        device(c.kodslo, {{"eprom", Value(c.eprom)}});
        write_all(returns_path(c.kodslo), c.file);
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ESC);
        EXPECT_TRUE(packaging::opak2tym()) << c.what << "\n" << shot.text;
        EXPECT_EQ(lines(), c.want) << c.what;
        EXPECT_EQ(keys().pending(), 2u) << c.what;  // no message waited for its key
        platform::term::install_virtual();
        std::filesystem::remove(returns_path(c.kodslo));
    }
    device("  2  8", {{"eprom", Value("NOVI")}});
    write_all(returns_path("  2  8"), nov + "\"12\",\"BUT\x1A");
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(packaging::opak2tym());
    EXPECT_NE(shot.text.find(utf8("Zbio`r zwroto`w opakowan` odczytany z kasy jest uszkodzony !")),
              std::string::npos)
        << shot.text;
    EXPECT_EQ(db::areas().find("tymopak"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(returns_path("  2  8")));
}

// Nothing to read is an empty table and true: a family without returns, no file, an empty file
// (no window). In test mode the family's sample is read and left by DEL_OPAKI.
TEST_F(RegReturns, NothingToReadAndTheTestModeSample) {
    device("  2  6");
    ASSERT_TRUE(packaging::opak2tym());
    EXPECT_NE(db::areas().find("tymopak"), nullptr);
    EXPECT_TRUE(lines().empty());

    device("  2  8", {{"eprom", Value("NOVI")}});
    ASSERT_TRUE(packaging::opak2tym());
    EXPECT_TRUE(lines().empty());
    write_all(returns_path("  2  8"), "");
    ASSERT_TRUE(packaging::opak2tym());
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(keys().pending(), 0u);

    write_all(dir + "/DEBUG", "");
    write_all(dir + "/FISK/opak.nvs", "\"7\",\"SKRZYNKA\",\"\",\"\",\"1000\",\"250\"\r\n");
    ASSERT_TRUE(packaging::opak2tym());
    EXPECT_EQ(lines(), (std::vector<Line>{{space(7) + padl("7", 13), "SKRZYNKA", 1, -1, 2.5}}));
    EXPECT_TRUE(packaging::del_opaki());
    EXPECT_TRUE(std::filesystem::exists(dir + "/FISK/opak.nvs"));
    EXPECT_FALSE(std::filesystem::exists(returns_path("  2  8")));
    EXPECT_EQ(db::areas().find("tymopak"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + platform::fs::nazwa_procesu() + "d.dbf"));
}

// A return file that cannot be taken whole keeps nothing: its message, no work table, and the
// register's file removed; a damaged file is refused even when its first records were good.
TEST_F(RegReturns, AFileNotTakenWholeKeepsNothing) {
    const std::string good = "\"12\",\"BUTELKA 0.5\",\"\",\"\",\"1000\",\"50\"\r\n";
    const struct {
        const char* what;
        const char* kodslo;
        const char* eprom;
        std::string file;
        std::vector<std::string> message;
    } cases[] = {
        {"a PLU no card has",
         "  2  8",
         "NOVI",
         good + "\"99\",\"X\",\"\",\"\",\"1000\",\"50\"\r\n",
         {"w bazie STAN_MAG numeru PLU odczytanego z kasy ! ", "PLU : \"99\""}},
        {"a Posnet fiscal name no card has",
         "  2  7",
         "ecr",
         "\"KUFEL\",\"50\",\"0\",\"100\"\r\n",
         {"w magazynie opakowania KUFEL  odczytanego z kasy!"}},
        {"goods that are no packaging",
         "  2  4",
         "",
         "#12\r\n#\r\n#\r\n$9\t1\t300;\r\n",
         {"w bazie STAN_MAG nie jest opakowaniem ! ", "Towar : \"PIWO\", mag: \"1\""}},
        {"a record cut short",
         "  2  8",
         "NOVI",
         good + "\"7\",\"SKRZ",
         {"Zbio`r zwroto`w opakowan` odczytany z kasy jest uszkodzony !", "Rekord nr 2: "}},
        {"a quantity that is no number",
         "  2  8",
         "NOVI",
         good + "\"7\",\"SKRZYNKA\",\"\",\"\",\"1x00\",\"50\"\r\n",
         {"Zbio`r zwroto`w opakowan` odczytany z kasy jest uszkodzony !", "Rekord nr 2: "}},
        {"a SYSTEM 600 record without its value",
         "  2  4",
         "",
         "#12\r\n#\r\n#\r\n$12\t2\t150;\r\n$7\t1\r\n",
         {"Zbio`r zwroto`w opakowan` odczytany z kasy jest uszkodzony !", "Rekord nr 2: "}},
        // Numbers of 25 digits are no register's: the record is named, nothing of the file kept.
        {"a Novitus record of 25-digit numbers",
         "  2  8",
         "NOVI",
         good + "\"7\",\"SKRZYNKA\",\"\",\"\",\"" + std::string(25, '9') + "\",\"" +
             std::string(25, '9') + "\"\r\n",
         {"Zbio`r zwroto`w opakowan` odczytany z kasy jest uszkodzony !",
          "Rekord nr 2: liczba dl`ux`sza nix` 15 cyfr."}},
        {"a Posnet record of 25-digit numbers",
         "  2  7",
         "ecr",
         "\"SKRZYNKA\",\"" + std::string(25, '5') + "\",\"0\",\"" + std::string(25, '1') +
             "\"\r\n",
         {"Rekord nr 1: liczba dl`ux`sza nix` 15 cyfr."}},
        {"a SYSTEM 600 record of 25-digit numbers",
         "  2  4",
         "",
         "#12\r\n#\r\n#\r\n$12\t2\t150;\r\n$7\t" + std::string(25, '2') + "\t" +
             std::string(25, '3') + ";\r\n",
         {"Rekord nr 2: liczba dl`ux`sza nix` 15 cyfr."}},
        // 99 999 999 crates: more than the document's quantity holds.
        {"a quantity past its field",
         "  2  8",
         "NOVI",
         good + "\"7\",\"SKRZYNKA\",\"\",\"\",\"99999999000\",\"100\"\r\n",
         {"Odbio`r zwrotu opakowan` zostanie przerwany,",
          "poniewax` ilos`c` lub wartos`c` rekordu nr 2 (PLU : \"7\")",
          "nie mieszcza` sie` w polach dokumentu !"}},
    };
    for (const auto& c : cases) {
        device(c.kodslo, {{"eprom", Value(c.eprom)}});
        write_all(returns_path(c.kodslo), c.file);
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ESC);
        EXPECT_FALSE(packaging::opak2tym()) << c.what;
        for (const std::string& m : c.message)
            EXPECT_NE(shot.text.find(utf8(m)), std::string::npos) << c.what << "\n" << shot.text;
        EXPECT_EQ(db::areas().find("tymopak"), nullptr) << c.what;
        EXPECT_FALSE(std::filesystem::exists(returns_path(c.kodslo))) << c.what;
        EXPECT_EQ(keys().pending(), 0u) << c.what;
    }
}

// The sales read fetches the returns: SYSTEM 600 in a run of its own (operation "9"), a Novitus
// register on its resident link in the same run (its second file), none when the operator says
// no; the returns are in the work table beside the sales lines.
TEST_F(RegReturns, TheSalesReadFetchesTheReturns) {
    ASSERT_TRUE(sales::przep_tymczas(Value(), Value(), Value(true)));
    link("  2  4", "sys600.exe");
    write_all(dir + "/FISK/sys600.sales", "#12\r\n$9\t1\t300;\r\n");
    write_all(dir + "/FISK/sys600.packaging", "#12\r\n$7\t2\t200;\r\n");
    ASSERT_TRUE(devices::readps2()) << calls();
    EXPECT_NE(calls().find("sys600.exe|O|"), std::string::npos) << calls();
    EXPECT_EQ(lines(),
              (std::vector<Line>{{space(7) + platform::str(7, 13, 0), "SKRZYNKA", 1, -2, 1}}));

    std::filesystem::remove(returns_path("  2  4"));
    std::filesystem::remove(dir + "/FISK/" + devices::file_ok("  2  4"));
    set("sp_odb_op", Value(2));
    keys().key('N');
    std::filesystem::remove(dir + "/FISK/calls.txt");
    ASSERT_TRUE(devices::readps2());
    EXPECT_EQ(calls().find("sys600.exe|O|"), std::string::npos) << calls();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(keys().pending(), 0u);

    set("sp_odb_op", Value(3));
    link("  2  8", "novitus.exe",
         {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}, {"ret", Value(0)}});
    write_all(dir + "/FISK/novitus.sales", "\"9\",\"PIWO\",\"\",\"\",\"1000\",\"300\"\r\n");
    write_all(dir + "/FISK/novitus.packaging",
              "\"12\",\"BUTELKA 0.5\",\"\",\"\",\"2000\",\"100\"\r\n");
    ASSERT_TRUE(devices::readps2()) << calls();
    EXPECT_EQ(calls().find("REFUSED"), std::string::npos) << calls();
    EXPECT_EQ(lines(), (std::vector<Line>{{space(7) + padl("12", 13), "BUTELKA", 1, -2, 0.5}}));
}

// A fetch of the returns that fails takes the sales read with it, and so does a return file
// that cannot be taken: the read is not offered again to become a document without its returns.
TEST_F(RegReturns, SalesWithoutTheirReturnsAreNotKept) {
    ASSERT_TRUE(sales::przep_tymczas(Value(), Value(), Value(true)));
    link("  2  4", "sys600.exe");
    const std::string read = dir + "/FISK/" + devices::file_ok("  2  4");
    write_all(dir + "/FISK/sys600.sales", "#12\r\n$9\t1\t300;\r\n");

    write_all(dir + "/FISK/sys600.fail.9", "");
    keys().key(platform::term::K_ESC);
    EXPECT_FALSE(devices::readps2());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(read));
    EXPECT_FALSE(std::filesystem::exists(returns_path("  2  4")));
    std::filesystem::remove(dir + "/FISK/sys600.fail.9");
    std::filesystem::remove(dir + "/FISK/SYS600.ERR");

    write_all(dir + "/FISK/sys600.packaging", "#12\r\n$99\t2\t200;\r\n");
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(devices::readps2());
    EXPECT_NE(shot.text.find("PLU : \"99\""), std::string::npos) << shot.text;
    EXPECT_FALSE(std::filesystem::exists(read));
    EXPECT_FALSE(std::filesystem::exists(returns_path("  2  4")));
    EXPECT_EQ(keys().pending(), 0u);
}

// Returns that went into a saved document are out of the fiscal folder before the document opens:
// a later read that fetches no returns (sp_odb_op 1) finds none of them. A document not saved
// gives the return file back.
TEST_F(RegReturns, ReturnsOfASavedDocumentAreNotReadAgain) {
    ASSERT_TRUE(sales::przep_tymczas(Value(), Value(), Value(true)));
    link("  2  4", "sys600.exe");
    card("SOK", 1, 0, 0, {{"plu", Value(padl("5", 20))}, {"vat_symbol", Value("A")}});
    const std::string read = "fisk\\" + devices::file_ok("  2  4");
    const std::string returns = "fisk\\" + devices::file_ok("  2  4", true);
    write_all(dir + "/FISK/sys600.sales", "#12\r\n$5\t1\t300;\r\n");
    write_all(dir + "/FISK/sys600.packaging", "#12\r\n$7\t2\t200;\r\n");
    ASSERT_TRUE(devices::readps2());
    ASSERT_EQ(lines().size(), 1u);
    bool returns_there = true, saved = false;
    std::vector<Line> in_driver;
    platform::Seam<bool(platform::expr::Args&)>::StandIn driver(
        sales::faktura, [&](platform::expr::Args&) {
            returns_there = platform::fs::file(returns);
            in_driver = lines();
            return saved;
        });
    // Not saved: the returns come back for the next run.
    EXPECT_FALSE(devices::fresh_stany("  5", 1, read, returns));
    EXPECT_FALSE(returns_there);
    EXPECT_EQ(in_driver.size(), 1u);
    EXPECT_TRUE(platform::fs::file(returns));

    saved = true;
    db::_close_set("FISK_URZ");
    write_all(dir + "/FISK/" + devices::file_ok("  2  4"), "#12\r\n$5\t1\t300;\r\n");
    devices::fresh_stany("  5", 1, read, returns);
    EXPECT_FALSE(returns_there);
    EXPECT_FALSE(platform::fs::file(returns));

    // The next day's read fetches no returns: the saved ones are not read again.
    ASSERT_TRUE(db::_open_set("FISK_URZ|FISK_SLO", "S"));
    db::WorkArea& u = area("fisk_urz");
    u.set_order(1);
    ASSERT_TRUE(u.seek(Value("00011  5")));
    set("sp_odb_op", Value(1));
    write_all(dir + "/FISK/sys600.sales", "#12\r\n$5\t1\t300;\r\n");
    ASSERT_TRUE(devices::readps2());
    EXPECT_TRUE(lines().empty());
}

// The packaging number of a Posnet register on the driver library and back: the card's PLU less
// the packaging base, none (never a number below 1) for a PLU not above the base, "0" for no
// packaging or no card; read back, the card of the number plus the
// base (the device's warehouse under p_unik_plu), false for "", blanks, "0" or no card; STAN_MAG
// kept on its order and record.
TEST_F(RegReturns, PackagingNumbersOfAPosnetRegister) {
    card("KUFEL", 2, 0, 0, {{"plu", Value(padl("9001", 20))}, {"grupa", Value("o")}});
    card("KUFEL2", 1, 0, 0, {{"plu", Value(padl("9001", 20))}, {"grupa", Value("o")}});
    card("PUSTE", 1, 0, 0, {{"grupa", Value("o")}});
    db::WorkArea& s = area("stan_mag");
    s.set_order(3);
    s.go_top();
    const uint32_t rec = s.recno();
    const struct {
        const char* opak;
        int mag;
        double base;
        const char* want;
    } to_register[] = {{"BUTELKA", 1, 0, "12"}, {"KUFEL", 2, 9000, "1"}, {"PUSTE", 1, 9000, ""},
                       {"KUFEL", 2, 9001, ""},  {"KUFEL", 2, 9500, ""},  {"PUSTE", 1, 0, ""},
                       {"", 1, 0, "0"},         {"NIEMA", 1, 0, "0"}};
    for (const auto& c : to_register) {
        set("sp_pluopak", Value(c.base));
        EXPECT_EQ(devices::pos_pluopak(c.opak, c.mag), c.want) << c.opak << " " << c.base;
    }
    const struct {
        const char* number;
        double base;
        bool unik;
        int device_mag;
        bool found;
        const char* opak;
        int mag;
    } from_register[] = {
        {"1", 9000, false, 1, true, "KUFEL2", 1}, {" 1 ", 9000, true, 2, true, "KUFEL", 2},
        {"12", 0, false, 1, true, "BUTELKA", 1},  {"", 0, false, 1, false, "", -1},
        {"   ", 0, false, 1, false, "", -1},      {"0", 0, false, 1, false, "", -1},
        {"77", 0, false, 1, false, "", -1}};
    for (const auto& c : from_register) {
        set("sp_pluopak", Value(c.base));
        set("p_unik_plu", Value(c.unik));
        edit("fisk_urz", urz, {{"magazyn", Value(c.device_mag)}});
        std::string opak;
        double mag = -1;
        EXPECT_EQ(devices::pos_opakplu(c.number, opak, mag), c.found) << "[" << c.number << "]";
        EXPECT_EQ(platform::rtrim(opak), c.opak) << "[" << c.number << "]";
        EXPECT_EQ(mag, c.mag) << "[" << c.number << "]";
    }
    EXPECT_EQ(s.order_number(), 3);
    EXPECT_EQ(s.recno(), rec);
}

// A fetch that fails leaves no return file and logs how it failed: a link that wrote the returns
// and then ended with an error code (FAIL), and one that left its error file (OK, then the error).
TEST_F(RegReturns, AFailedFetchDeletesWhatTheLinkWroteAndSaysHow) {
    link("  2  4", "sys600.exe");
    write_all(dir + "/FISK/sys600.packaging", "#12\r\n$7\t2\t200;\r\n");
    const struct {
        const char* marker;  // the stand-in link's file that makes it fail
        int answer;          // the key for the link's report
        std::vector<std::string> events;
    } cases[] = {
        {"exit.code.9", platform::term::K_ENTER, {"Uruchomienie link'a - FAIL."}},
        {"sys600.fail.9", 'N', {"Uruchomienie link'a - OK.", "Blad podczas dzialania."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        write_all(dir + "/FISK/" + c.marker, "1");
        const size_t before = platform::fs::file2array(platform::fs::event_log_path()).size();
        keys().key(c.answer);
        EXPECT_FALSE(devices::odb_opakow(Value("")));
        EXPECT_FALSE(std::filesystem::exists(returns_path("  2  4")));
        std::vector<std::string> events;
        const auto log = platform::fs::file2array(platform::fs::event_log_path());
        for (size_t k = before; k < log.size(); ++k)
            if (const size_t at = log[k].find(" 8526 "); at != std::string::npos)
                events.push_back(log[k].substr(at + 6));
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(keys().pending(), 0u);
        std::filesystem::remove(dir + "/FISK/" + std::string(c.marker));
        std::filesystem::remove(dir + "/FISK/SYS600.ERR");
    }
}

}  // namespace
