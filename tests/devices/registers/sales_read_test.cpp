// A cash register's day of sales read through its family's link program (a stand-in of the
// test tree that checks its command line and leaves the family's sales file): the lines of the
// work table with returns and with a value its unit price does not give back; the goods cards
// found by PLU and the document driver opened once, after the read left the fiscal folder; the
// failures of the link (missing, ended with an error code, its error file) and a damaged sales
// file each a message with nothing kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "sales/sales.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
using platform::padl;
using platform::space;

namespace {

struct Line {
    std::string plu;
    double ilosc, wart_brut, il_z_kas, wart_z_kas;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Line& l) {
    return o << "[" << l.plu << "] " << l.ilosc << " " << l.wart_brut << " " << l.il_z_kas << " "
             << l.wart_z_kas;
}

std::string utf8(const char* backtick) {
    return platform::text::to_utf8(platform::text::_p(backtick), platform::text::data_codepage());
}

class Dev4SalesRead : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        edit("fisk_urz", urz,
             {{"numer", Value(" 12")},
              {"port", Value("2")},
              {"szybkosct", Value(" 9600")},
              {"nr_nad", Value("  1")}});
        ASSERT_TRUE(sales::przep_tymczas(Value(), Value(), Value(true)));
    }
    void TearDown() override {
        sales::zamknij_tymczas();
        RegisterTest::TearDown();
    }
    std::vector<Line> lines() {
        std::vector<Line> out;
        db::WorkArea& t = area("tymczas");
        db::KeepArea keep(&t);
        t.set_order(0);
        for (t.go_top(); !t.eof(); t.skip(1)) {
            if (t.table().deleted()) continue;
            out.push_back({db::field_text(t, "plu_z_kas"), db::field_num(t, "ilosc"),
                           db::field_num(t, "wart_brut"), db::field_num(t, "il_z_kas"),
                           db::field_num(t, "wart_z_kas")});
        }
        return out;
    }
    std::string calls() { return read_all(dir + "/FISK/calls.txt"); }
};

// Three of PLU 12 for 10.00 (3.34 + 6.66), one of PLU 7 returned for 2.50, one of PLU 9 sold
// for 9.00 at a discount.
TEST_F(Dev4SalesRead, EveryFamilysSalesFileIntoLines) {
    const std::string datecs_fill(37, '.');
    const struct {
        const char* kodslo;
        const char* program;
        std::initializer_list<std::pair<const char*, Value>> fields;
        std::string sales;
        std::string plu12, plu7, plu9;
    } cases[] = {
        {"  2  1",
         "ps2000.exe",
         {},
         "0000000000012 00000300 0000001000\r\n0000000000007 -0000100 -000000250\r\n"
         "0000000000009 00000100 0000000900\r\n",
         padl("12", 20),
         padl("7", 20),
         padl("9", 20)},
        {"  2  2",
         "entry.exe",
         {},
         "RAPORT\r\n00001@B,C12,V1000,Q3,\r\n00002@B,C7,V-250,Q-1,\r\n00003@B,C9,V900,Q1,\r\n"
         "SUMA\r\n",
         padl("12", 20),
         padl("7", 20),
         padl("9", 20)},
        {"  2  4",
         "sys600.exe",
         {},
         "#12\r\n$12\t3\t1000;\r\n$7\t-1\t-250;\r\n$9\t1\t900;\r\n",
         padl("12", 20),
         padl("7", 20),
         padl("9", 20)},
        {"  2  5",
         "sharp.exe",
         {},
         "PLU0012,1,0,10.00,3,0,0\r\nPLU0007,1,0,-2.50,-1,0,0\r\nPLU0009,1,0,9.00,1,0,0\r\n",
         padl("12", 20),
         padl("7", 20),
         padl("9", 20)},
        {"  2  6",
         "datecs.exe",
         {{"sysop", Value(2)}, {"eprom", Value("3")}},
         "$00000000000012" + datecs_fill + "000000003000         1000\r\n$00000000000007" +
             datecs_fill + "-00000001000         -250\r\n$00000000000009" + datecs_fill +
             "000000001000          900\r\n",
         padl("12", 20),
         padl("7", 20),
         padl("9", 20)},
        {"  2  7",
         "posnnew.exe",
         {{"eprom", Value("ergo")}},
         "\"12\",\"SER\",\"\",\"\",\"3000\",\"1000\"\r\n\"7\",\"MLEKO\",\"\",\"\",\"-1000\","
         "\"-250\"\r\n\"9\",\"SOK\",\"\",\"\",\"1000\",\"900\"\r\n",
         padl("12", 20),
         padl("7", 20),
         padl("9", 20)},
        {"  2  7",
         "posnet.exe",
         {{"eprom", Value("ecr")}},
         "\"12\",\"SER\",\"\",\"\",\"3000\",\"1000\"\r\n\"7\",\"MLEKO\",\"\",\"\",\"-1000\","
         "\"-250\"\r\n\"9\",\"SOK\",\"\",\"\",\"1000\",\"900\"\r\n",
         padl("12", 20),
         padl("7", 20),
         padl("9", 20)},
        {"  2  8",
         "novitus.exe",
         {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}},
         "\"12\",\"SER\",\"\",\"\",\"3000\",\"1000\"\r\n\"7\",\"MLEKO\",\"\",\"\",\"-1000\","
         "\"-250\"\r\n\"9\",\"SOK\",\"\",\"\",\"1000\",\"900\"\r\n",
         padl("12", 20),
         padl("7", 20),
         padl("9", 20)},
    };
    // Each file as the register leaves it, and without its last CR LF: the same lines.
    for (const bool cut_end : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.program) + (cut_end ? " without the last CR LF" : ""));
            link(c.kodslo, c.program, c.fields);
            const std::string family =
                std::string(c.program) == "posnnew.exe"
                    ? "posnet"
                    : std::string(c.program).substr(0, std::string(c.program).find('.'));
            write_all(dir + "/FISK/" + family + ".sales",
                      cut_end ? c.sales.substr(0, c.sales.size() - 2) : c.sales);
            std::filesystem::remove(dir + "/FISK/calls.txt");
            ASSERT_TRUE(devices::readps2()) << c.program << "\n" << calls();
            EXPECT_EQ(calls().find("REFUSED"), std::string::npos) << calls();
            const std::vector<Line> want = {{c.plu12, 1, 3.34, 0, 0},
                                            {c.plu12, 2, 6.66, 3, 10},
                                            {c.plu7, -1, -2.5, -1, -2.5},
                                            {c.plu9, 1, 9, 1, 9}};
            EXPECT_EQ(lines(), want) << c.program;
            // The read file stays for the document; the next read starts from an empty table.
            EXPECT_TRUE(platform::fs::file("fisk\\" + devices::file_ok(c.kodslo))) << c.program;
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            for (t.go_top(); !t.eof(); t.skip(1)) {
                t.table().set_deleted(true);
                t.table().flush_record();
            }
            std::filesystem::remove(dir + "/FISK/" + devices::file_ok(c.kodslo));
        }
}

// A record of quantity 0 (a line cancelled on the register) makes no line; the records around
// it make theirs.
TEST_F(Dev4SalesRead, ARecordOfQuantityZeroMakesNoLine) {
    link("  2  7", "posnnew.exe", {{"eprom", Value("ergo")}});
    write_all(dir + "/FISK/posnet.sales",
              "\"12\",\"SER\",\"\",\"\",\"1000\",\"450\"\r\n"
              "\"7\",\"MLEKO\",\"\",\"\",\"0\",\"250\"\r\n"
              "\"9\",\"SOK\",\"\",\"\",\"2000\",\"600\"\r\n");
    ASSERT_TRUE(devices::readps2()) << calls();
    const std::vector<Line> want = {{padl("12", 20), 1, 4.5, 1, 4.5},
                                    {padl("9", 20), 2, 6, 2, 6}};
    EXPECT_EQ(lines(), want);
}

// A damaged sales file is refused whole, with its line, before any line is made.
TEST_F(Dev4SalesRead, DamagedSalesFilesAreRefusedWholeWithTheirLine) {
    const std::string good = "\"12\",\"SER\",\"\",\"\",\"3000\",\"1000\"\r\n";
    const std::string datecs_fill(37, '.');
    const struct {
        const char* what;
        const char* kodslo;
        const char* program;
        std::string sales;
        int line;
    } cases[] = {
        {"an exponent in a value", "  2  7", "posnnew.exe",
         good + "\"7\",\"M\",\"\",\"\",\"1000\",\"1e300\"\r\n", 2},
        {"a letter among the digits", "  2  7", "posnnew.exe",
         good + "\"7\",\"M\",\"\",\"\",\"1X00\",\"250\"\r\n", 2},
        {"a number of 25 digits", "  2  7", "posnnew.exe",
         "\"7\",\"M\",\"\",\"\",\"1000\",\"1234567890123456789012345\"\r\n", 1},
        {"lines ended by LF", "  2  7", "posnnew.exe",
         good.substr(0, good.size() - 2) + "\n" + good, 1},
        {"lines ended by CR", "  2  7", "posnnew.exe",
         good + good.substr(0, good.size() - 2) + "\r", 2},
        {"garbage", "  2  7", "posnnew.exe", std::string("\x01\x02\xff garbage\r\n", 14), 1},
        {"an empty line between records", "  2  7", "posnnew.exe", good + "\r\n" + good, 2},
        {"PS2000: a letter in a quantity", "  2  1", "ps2000.exe",
         "0000000000012 00000300 0000001000\r\n0000000000007 -00001X0 -000000250\r\n", 2},
        {"PS2000: a record cut", "  2  1", "ps2000.exe",
         "0000000000012 00000300 0000001000\r\n0000000000007 -00001", 2},
        {"SYSTEM 600: an exponent", "  2  4", "sys600.exe",
         "#12\r\n$12\t3\t1000;\r\n$7\t1e3\t-250;\r\n", 3},
        {"Sharp: an exponent", "  2  5", "sharp.exe", "PLU0012,1,0,1e300,3,0,0\r\n", 1},
        {"Entry: a letter in a value", "  2  2", "entry.exe", "RAPORT\r\n00001@B,C12,V10X0,Q3,\r\n",
         2},
        {"Datecs: a record cut", "  2  6", "datecs.exe",
         "$00000000000012" + datecs_fill + "000000003000         1000\r\n$0000000000000", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link(c.kodslo, c.program,
             std::string(c.program) == "datecs.exe"
                 ? std::initializer_list<std::pair<const char*, Value>>{{"sysop", Value(2)},
                                                                        {"eprom", Value("3")}}
             : std::string(c.program) == "posnnew.exe"
                 ? std::initializer_list<std::pair<const char*, Value>>{{"eprom", Value("ergo")}}
                 : std::initializer_list<std::pair<const char*, Value>>{});
        const std::string family =
            std::string(c.program) == "posnnew.exe"
                ? "posnet"
                : std::string(c.program).substr(0, std::string(c.program).find('.'));
        write_all(dir + "/FISK/" + family + ".sales", c.sales);
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ESC);
        EXPECT_FALSE(devices::readps2());
        EXPECT_NE(shot.text.find(utf8("Zbio`r odczytany z kasy jest uszkodzony !")),
                  std::string::npos)
            << shot.text;
        EXPECT_NE(shot.text.find(", wiersz " + std::to_string(c.line) + ":"), std::string::npos)
            << shot.text;
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(keys().pending(), 0u);
        std::filesystem::remove(dir + "/FISK/" + devices::file_ok(c.kodslo));
    }
}

// Two of PLU 12 for 10.01 split into 5.00 and 5.01 (the second carrying what was read); two of
// PLU 9 for 10.00 stay one line.
TEST_F(Dev4SalesRead, TwoUnitsWhosePriceDoesNotGiveTheValueBackAreSplit) {
    link("  2  5", "sharp.exe", {});
    write_all(dir + "/FISK/sharp.sales", "PLU0012,1,0,10.01,2,0,0\r\nPLU0009,1,0,10.00,2,0,0\r\n");
    ASSERT_TRUE(devices::readps2()) << calls();
    const std::vector<Line> want = {{padl("12", 20), 1, 5.00, 0, 0},
                                    {padl("12", 20), 1, 5.01, 2, 10.01},
                                    {padl("9", 20), 2, 10.00, 2, 10.00}};
    EXPECT_EQ(lines(), want);
}

// A quantity with decimals above 1 is split like a whole one, and its two lines still give back
// the value the register sold: 1.5 for 10.00 at 6.67 a unit is 6.67 for the first unit and 3.33
// for the half (6.67 x 0.5 rounded would make 10.01); 2.5 for 10.01 at 4.00 gives 4.01 and 6.00;
// 2.75 for 7.77 at 2.83 gives 2.82 and 4.95.
TEST_F(Dev4SalesRead, AQuantityWithDecimalsSplitKeepsTheValueRead) {
    link("  2  5", "sharp.exe", {});
    write_all(dir + "/FISK/sharp.sales",
              "PLU0012,1,0,10.00,1.5,0,0\r\nPLU0013,1,0,10.01,2.5,0,0\r\n"
              "PLU0016,1,0,7.77,2.75,0,0\r\n");
    ASSERT_TRUE(devices::readps2()) << calls();
    const std::vector<Line> want = {
        {padl("12", 20), 1, 6.67, 0, 0}, {padl("12", 20), 0.5, 3.33, 1.5, 10.00},
        {padl("13", 20), 1, 4.01, 0, 0}, {padl("13", 20), 1.5, 6.00, 2.5, 10.01},
        {padl("16", 20), 1, 2.82, 0, 0}, {padl("16", 20), 1.75, 4.95, 2.75, 7.77}};
    EXPECT_EQ(lines(), want);
}

// A SYSTEM 600/ALFA record is read with or without the ";" that may close it: the value is the
// same either way.
TEST_F(Dev4SalesRead, ASystem600RecordWithoutItsClosingSemicolonIsRead) {
    link("  2  4", "sys600.exe", {});
    write_all(dir + "/FISK/sys600.sales", "#12\r\n$9\t2\t1000\r\n$12\t1\t250;\r\n");
    ASSERT_TRUE(devices::readps2()) << calls();
    const std::vector<Line> want = {{padl("9", 20), 2, 10.00, 2, 10.00},
                                    {padl("12", 20), 1, 2.50, 1, 2.50}};
    EXPECT_EQ(lines(), want);
}

// A SYSTEM 600/ALFA register on a dial-up modem is called before its sales are read and let go
// after the read; a read the link reports failed stays failed, the hang-up taking none of its
// error file.
TEST_F(Dev4SalesRead, ARegisterOnAModemIsCalledAroundTheRead) {
    link("  2  4", "sys600.exe",
         {{"mplekser", Value("201")}, {"rodz_wybie", Value("T")}, {"nrtel", Value("123456")}});
    write_all(dir + "/FISK/sys600.sales", "#12\r\n$12\t1\t1000;\r\n");
    ASSERT_TRUE(devices::readps2()) << calls();
    const std::string run = calls();
    const size_t ms = run.find("sys600.exe|MS|"), read = run.find("sys600.exe|S|"),
                 mk = run.find("sys600.exe|MK|");
    ASSERT_NE(ms, std::string::npos) << run;
    ASSERT_NE(read, std::string::npos) << run;
    ASSERT_NE(mk, std::string::npos) << run;
    EXPECT_LT(ms, read);
    EXPECT_LT(read, mk);
    EXPECT_EQ(lines().size(), 1u);

    std::filesystem::remove(dir + "/FISK/" + devices::file_ok("  2  4"));
    std::filesystem::remove(dir + "/FISK/calls.txt");
    write_all(dir + "/FISK/sys600.fail.2", "");
    keys().key('N');  // the error file not viewed
    EXPECT_FALSE(devices::readps2());
    EXPECT_LT(calls().find("sys600.exe|S|"), calls().find("sys600.exe|MK|")) << calls();
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/SYS600.ERR"));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev4SalesRead, FailuresLeaveNoLines) {
    const std::string good = "\"12\",\"SER\",\"\",\"\",\"3000\",\"1000\"\r\n";
    const struct {
        const char* what;
        std::function<void(const std::string&)> arrange;
        const char* message;
    } cases[] = {
        {"the link program is missing",
         [](const std::string& d) { std::filesystem::remove(d + "/FISK/posnnew.exe"); },
         "Szukano pliku: FISK\\POSNNEW.EXE"},
        {"the link ends with an error code",
         [](const std::string& d) { write_all(d + "/FISK/exit.code", "2"); },
         "Program komunikacyjny zakon`czyl` prace` z bl`e`dem !"},
        {"the link leaves its error file",
         [](const std::string& d) { write_all(d + "/FISK/posnet.fail", ""); },
         "Czy chcesz przegla`dac` zbio`r z opisem bl`e`du ?"},
        {"the sales file is cut in the middle of a line",
         [&](const std::string& d) { write_all(d + "/FISK/posnet.sales", good + "\"7\",\"MLE"); },
         "Zbio`r odczytany z kasy jest uszkodzony !"},
        {"the register recorded no sale",
         [](const std::string& d) { write_all(d + "/FISK/posnet.sales", ""); },
         "Kasa nie zarejestrowal`a x`adnej sprzedax`y !"},
    };
    for (const auto& c : cases) {
        link("  2  7", "posnnew.exe", {{"eprom", Value("ergo")}});
        for (const char* f : {"exit.code", "posnet.fail", "POSNET.ERR"})
            std::filesystem::remove(dir + "/FISK/" + f);
        write_all(dir + "/FISK/posnet.sales", good);
        c.arrange(dir);
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ESC);
        EXPECT_FALSE(devices::readps2()) << c.what;
        EXPECT_NE(shot.text.find(utf8(c.message)), std::string::npos) << c.what << "\n"
                                                                      << shot.text;
        EXPECT_TRUE(lines().empty()) << c.what;
        EXPECT_EQ(keys().pending(), 0u) << c.what;
    }
    EXPECT_FALSE(platform::fs::file("FISK\\POSNET.ERR"));
}

// A missing link program is named with the file looked for; a kind that names no program says
// so, pointing at the device dictionary.
TEST_F(Dev4SalesRead, AMissingLinkProgramIsNamed) {
    link("  2  4", "sys600.exe");
    std::filesystem::remove(dir + "/FISK/sys600.exe");
    stock_testing::ScreenShot missing, unnamed;
    keys().action(missing.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(devices::readps2());
    EXPECT_NE(missing.text.find("Nie znaleziono programu komunikacyjnego !"), std::string::npos)
        << missing.text;
    EXPECT_NE(missing.text.find("Szukano pliku: FISK\\SYS600.EXE"), std::string::npos)
        << missing.text;
    edit("fisk_slo", slo, {{"komunik", Value("")}});
    keys().action(unnamed.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(devices::readps2());
    EXPECT_NE(unnamed.text.find(utf8("Rodzaj urza`dzenia w sl`owniku FISK_SLO")),
              std::string::npos)
        << unnamed.text;
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(keys().pending(), 0u);
}

// A sales file that holds no record (line ends only, lines without a record's marker) is said
// as no sale, not read as an empty sale.
TEST_F(Dev4SalesRead, AFileOfNoRecordIsNoSale) {
    const struct {
        const char* what;
        const char* kodslo;
        const char* program;
        const char* family;
        std::string sales;
    } cases[] = {
        {"Datecs: line ends only", "  2  6", "datecs.exe", "datecs", "\r\n\r\n\r\n"},
        {"SYSTEM 600: no record", "  2  4", "sys600.exe", "sys600", "#12\r\n\r\n"},
        {"Entry: a header only", "  2  2", "entry.exe", "entry", "RAPORT\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link(c.kodslo, c.program,
             std::string(c.program) == "datecs.exe"
                 ? std::initializer_list<std::pair<const char*, Value>>{{"sysop", Value(2)},
                                                                        {"eprom", Value("3")}}
                 : std::initializer_list<std::pair<const char*, Value>>{});
        write_all(dir + "/FISK/" + c.family + ".sales", c.sales);
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ESC);
        EXPECT_FALSE(devices::readps2());
        EXPECT_NE(shot.text.find(utf8("Kasa nie zarejestrowal`a x`adnej sprzedax`y !")),
                  std::string::npos)
            << shot.text;
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(keys().pending(), 0u);
        std::filesystem::remove(dir + "/FISK/" + devices::file_ok(c.kodslo));
    }
}

// The lines priced from their cards, the read out of the fiscal folder before the driver opens,
// the driver opened once as a cash-register sale, the register zeroed after the save.
TEST_F(Dev4SalesRead, SavedDocumentThenZeroing) {
    link("  2  1", "ps2000.exe");
    set("p_unik_plu", Value(false));
    set("sp_netto", Value(false));
    card("SER", 1, 4, 10, {{"plu", Value(padl("12", 20))}, {"vat_symbol", Value("S")}});
    write_all(dir + "/FISK/ps2000.sales", "0000000000012 00000300 0000001000\r\n");
    ASSERT_TRUE(devices::readps2());
    const std::string read = "fisk\\" + devices::file_ok("  2  1");
    int opened = 0;
    bool read_still_there = true;
    double vat = 0, price = 0, net = 0, net_obl = 0;
    std::string material;
    platform::Seam<bool(platform::expr::Args&)>::StandIn driver(
        sales::faktura, [&](platform::expr::Args& a) {
            ++opened;
            EXPECT_EQ(a[0].as_num(), 2);
            EXPECT_TRUE(a[2].as_log());
            read_still_there = platform::fs::file(read);
            db::WorkArea& t = area("tymczas");
            t.set_order(0);
            t.go_bottom();
            material = platform::rtrim(db::field_text(t, "material"));
            vat = db::field_num(t, "kw_podatku");
            price = db::field_num(t, "cena_sp");
            net = db::field_num(t, "wartosc_p");
            net_obl = db::field_num(t, "wart_obl");
            return true;
        });
    db::_close_set("FISK_URZ");
    std::filesystem::remove(dir + "/FISK/calls.txt");
    EXPECT_TRUE(devices::fresh_stany("  5", 1, read));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(read_still_there);
    EXPECT_EQ(material, "SER");
    // The VAT the gross value holds: 6.66 x 23 / 123, kept in hundredths.
    EXPECT_DOUBLE_EQ(vat, 1.25);
    // The net value is the gross less that VAT: 6.66 - 1.25.
    EXPECT_DOUBLE_EQ(net, 5.41);
    EXPECT_DOUBLE_EQ(net_obl, 5.41);
    EXPECT_NEAR(price, 3.33, 1e-9);
    EXPECT_NE(calls().find("/D3"), std::string::npos) << calls();
}

// A PS2000 register writes its PLU in thirteen digits with leading zeros; the goods card
// holds its PLU as the program numbers it (right-aligned, no zeros): the card is found and the
// document made, valued as the record says.
TEST_F(Dev4SalesRead, APs2000SaleFindsTheCardNumberedAsTheProgramNumbersIt) {
    link("  2  1", "ps2000.exe");
    set("p_unik_plu", Value(false));
    set("sp_netto", Value(false));
    card("SER", 1, 4, 10, {{"plu", Value(padl("12", 20))}, {"vat_symbol", Value("S")}});
    write_all(dir + "/FISK/ps2000.sales", "0000000000012 00000100 0000000450\r\n");
    ASSERT_TRUE(devices::readps2());
    int opened = 0;
    std::string material;
    double gross = 0, vat = 0;
    platform::Seam<bool(platform::expr::Args&)>::StandIn driver(
        sales::faktura, [&](platform::expr::Args&) {
            ++opened;
            db::WorkArea& t = area("tymczas");
            t.set_order(0);
            t.go_top();
            material = platform::rtrim(db::field_text(t, "material"));
            gross = db::field_num(t, "wart_brut");
            vat = db::field_num(t, "kw_podatku");
            return false;
        });
    db::_close_set("FISK_URZ");
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    devices::fresh_stany("  5", 1, "fisk\\" + devices::file_ok("  2  1"));
    EXPECT_EQ(opened, 1) << shot.text;
    EXPECT_EQ(material, "SER");
    // 4.50 gross at 23 %: VAT 4.50 x 23 / 123 = 0.84.
    EXPECT_DOUBLE_EQ(gross, 4.5);
    EXPECT_DOUBLE_EQ(vat, 0.84);
}

TEST_F(Dev4SalesRead, UnknownPluMakesNoDocument) {
    link("  2  1", "ps2000.exe");
    write_all(dir + "/FISK/ps2000.sales", "0000000000099 00000100 0000000100\r\n");
    ASSERT_TRUE(devices::readps2());
    int opened = 0;
    platform::Seam<bool(platform::expr::Args&)>::StandIn driver(
        sales::faktura, [&](platform::expr::Args&) { return ++opened, true; });
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(devices::fresh_stany("  5", 1, "fisk\\" + devices::file_ok("  2  1")));
    EXPECT_EQ(opened, 0);
    EXPECT_NE(shot.text.find("PLU : \"99\""), std::string::npos) << shot.text;
}

}  // namespace

namespace {

// A Novitus register on its resident link whose link settings do not fit its way of
// communication is not called: the first wrong setting is told and the run is a failure.
TEST_F(Dev4SalesRead, ANovitusRegisterWithWrongLinkSettingsIsNotCalled) {
    const struct {
        const char* what;
        std::initializer_list<std::pair<const char*, Value>> fields;
        const char* message;
    } cases[] = {
        {"a speed the link does not know",
         {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}, {"szybkosct", Value(" 9601")}},
         "Bl`e`dnie okres`lona pre`dkos`c` transmisji !"},
        {"a LAN link without its address",
         {{"eprom", Value("NOVI")}, {"szuflady", Value(7)}, {"naglowek", Value("")}},
         "Niewypel`niony adres IP !"},
        {"a multiplexer link without its multiplexer",
         {{"eprom", Value("NOVI")},
          {"szuflady", Value(2)},
          {"szybkosct", Value(" 9600")},
          {"mplekser", Value("")}},
         "Bl`e`dnie okres`lony typ multipleksera !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link("  2  8", "novitus.exe", c.fields);
        write_all(dir + "/FISK/novitus.sales", "\"12\",\"SER\",\"\",\"\",\"3000\",\"1000\"\r\n");
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ENTER);
        EXPECT_FALSE(devices::readps2());
        EXPECT_NE(shot.text.find(utf8(c.message)), std::string::npos) << shot.text;
        EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt")) << calls();
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace
