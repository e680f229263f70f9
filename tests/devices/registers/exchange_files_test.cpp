// The exchange files of the cash registers: each family's records read back one by one with
// the file left at each record's line end, the sales records parsed into PLU, quantity and
// value, the price texts, and the empty-file tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "platform/core/strings.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
namespace fs = platform::fs;
using platform::space;

namespace {

// Feeds small hand-made files and records to the exchange functions and compares the results
// exactly; the register code, such as "  2  4", picks the format by which the same bytes are read.
// The helper covers the whole path from file to list of records, while the tests of file position
// and of empty files open the file and close the handle themselves. The parsing tests need no
// file: they hand over one record and read value, quantity and PLU from reference arguments.
class Dev4ExchangeFiles : public RegisterTest {
  protected:
    // Every record of the file through the callers' loop.
    std::vector<std::string> records(const char* kod, long ile, const std::string& content) {
        // Written under the fixture's directory with a forward slash and opened below as
        // FISK\in.txt: both names must lead to the same file.
        write_all(dir + "/FISK/in.txt", content);
        std::vector<std::string> out;
        // The result must be true even when no record comes, as for an empty file or the code "  1
        // 1"; having nothing to read is not a failure.
        EXPECT_TRUE(devices::each_record("FISK\\in.txt", kod, ile, [&](const std::string& r) {
            out.push_back(r);
            // True asks for the next record, so the reading ends by itself and not at the
            // callback's wish.
            return true;
        }));
        return out;
    }
};

const std::string kCrLf = "\r\n";

TEST_F(Dev4ExchangeFiles, RecordsOfEveryFamily) {
    // With its CR LF this filler takes 197 bytes, so what follows starts at offset 197: the "$" of
    // SYSTEM 600 stands there, while the "@B" of ENTRY01 stands at 202, behind its five digits.
    const std::string pad195(195, 'x');
    // The length given for PS2000 is 13 + 1 + 6 + 1 + 10 = 31 characters without the line end; the
    // 13 characters left at the end of that file are dropped, not returned as a short record. The
    // long ENTRY01 record has 19 + 231 = 250 characters and must come back whole. In the Datecs
    // case the second "$" is at offset 194 and its line end at 211, so the reading stops there and
    // $REC3 is not reached.
    const struct {
        const char* what;
        const char* kod;
        long ile;
        std::string content;
        std::vector<std::string> want;
    } cases[] = {
        {"PS2000: fixed records, a short last one",
         "  2  1",
         31,
         "0000000000123 000150 0000001234\r\n0000000000124 000001 0000000100\r\n0000000000125",
         {"0000000000123 000150 0000001234", "0000000000124 000001 0000000100"}},
        {"ENTRY01: only lines with the marker",
         "  2  2",
         0,
         "NAGLOWEK\r\n00001@B,C000123,V1234,Q2,\r\nSUMA 12.34\r\n00002@B,C7,V500,Q1,\r\n",
         {"00001@B,C000123,V1234,Q2,", "00002@B,C7,V500,Q1,"}},
        {"ENTRY01: a marker at the start of a search block",
         "  2  2",
         0,
         pad195 + "\r\n12345@B,C1,V100,Q1,\r\n",
         {"12345@B,C1,V100,Q1,"}},
        {"ENTRY01: a record running into the next block",
         "  2  2",
         0,
         "12345@B,C9,V100,Q3," + std::string(231, 'z') + "\r\n",
         {"12345@B,C9,V100,Q3," + std::string(231, 'z')}},
        {"SYSTEM 600: text before the marker passed over",
         "  2  4",
         0,
         "#12\r\n#\r\nxx$000123\t2\t1234;\r\n",
         {"$000123\t2\t1234;"}},
        {"SYSTEM 600: a marker near the end of a block",
         "  2  4",
         0,
         pad195 + "\r\n$77\t1\t500\r\n",
         {"$77\t1\t500"}},
        {"Datecs: a record whose line end is past its block ends the reading",
         "  2  6",
         0,
         "$REC1\r\n" + std::string(185, 'y') + "\r\n$ABCDEFGHIJKLMNOP\r\n$REC3\r\n",
         {"$REC1"}},
        {"SHARP: plain lines",
         "  2  5",
         0,
         "PLU000012,1,3\r\nPLU000013,1,4\r\n",
         {"PLU000012,1,3", "PLU000013,1,4"}},
        {"Posnet: plain lines",
         "  2  7",
         0,
         "\"1\",\"A\"\r\n\"2\",\"B\"\r\n",
         {"\"1\",\"A\"", "\"2\",\"B\""}},
        {"Novitus: a line end across two blocks",
         "  2  8",
         0,
         std::string(199, 'n') + "\r\nlast\r\n",
         {std::string(199, 'n'), "last"}},
        {"a fiscal printer has no records",
         "  1  1",
         31,
         "0000000000123 000150 0000001234\r\n",
         {}},
    };
    // Whole lists are compared, so a surplus, missing or reordered record fails as well as a wrong
    // text.
    for (const auto& c : cases) EXPECT_EQ(records(c.kod, c.ile, c.content), c.want) << c.what;
    for (const char* kod : {"  2  1", "  2  2", "  2  4", "  2  5", "  2  6", "  2  7", "  2  8"})
        EXPECT_TRUE(records(kod, 31, "").empty()) << kod;
}

// After every record of a marker or plain-line family the next two characters are CR LF.
TEST_F(Dev4ExchangeFiles, TheFileStandsAtTheRecordsLineEnd) {
    // No line end parts the filler from the record, so its start can only be found by going back
    // five characters from "@B"; a record taken from the start of the line would bring the x's
    // along.
    write_all(dir + "/FISK/in.txt", std::string(197, 'x') + "12345@B,C1,V1,Q1,\r\nrest");
    const int h = fs::fopen("FISK\\in.txt");
    ASSERT_GE(h, 0);
    std::string line = "kept";
    ASSERT_TRUE(devices::freadline(h, "  2  2", 0, line));
    EXPECT_EQ(line, "12345@B,C1,V1,Q1,");
    std::string two;
    // Reading on through the same handle shows where freadline left it: the line end is not yet
    // consumed.
    fs::fread(h, two, 2);
    EXPECT_EQ(two, kCrLf);
    line = "kept";
    // "rest" is still unread here, so the false comes from the register code and not from the end
    // of the file; the caller's line must stay untouched.
    EXPECT_FALSE(devices::freadline(h, "  1  1", 0, line));
    EXPECT_EQ(line, "kept");
    fs::fclose(h);
}

// A file with text can still hold no sales: for the marker families lines without "@B" or "$" do
// not count, while a single plain line is enough for Novitus. The printer code reports none
// whatever the content.
TEST_F(Dev4ExchangeFiles, NoSalesInTheFile) {
    const struct {
        const char* kod;
        std::string content;
        bool none;
    } cases[] = {
        {"  2  1", "", true},
        {"  2  1", "0000000000123 000150 0000001234\r\n", false},
        {"  2  2", "NAGLOWEK\r\nSUMA 0.00\r\n", true},
        {"  2  2", "00001@B,C1,V1,Q1,\r\n", false},
        {"  2  4", "#12\r\n#\r\n#\r\n", true},
        {"  2  4", "$1\t1\t100\r\n", false},
        {"  2  7", "", true},
        {"  2  8", "\"1\"\r\n", false},
        {"  1  1", "anything", true},
    };
    for (const auto& c : cases) {
        write_all(dir + "/FISK/s.txt", c.content);
        const int h = fs::fopen("FISK\\s.txt");
        ASSERT_GE(h, 0);
        EXPECT_EQ(devices::spfis_zero(h, c.kod), c.none) << c.kod << " " << c.content;
        fs::fclose(h);
    }
}

TEST_F(Dev4ExchangeFiles, SalesRecordsOfEveryFamily) {
    // Leading zeros of the PLU become blanks and the width stays 13; Datecs keeps 14, hence its 11
    // blanks before "123".
    const std::string plu123 = space(10) + "123";
    const std::string datecs =
        "$00000000000123" + std::string(37, '.') + "000000001500" + " " + space(8) + "1234";
    // Values come in hundredths, 1234 giving 12.34, except for SHARP, whose -4.50 already has its
    // point. Quantities differ more: PS2000 takes 000150 as 150 at width 6 but 00000150 as 1.5 at
    // width 8, and Datecs, Posnet and Novitus count thousandths, so 1500 gives 1.5. In the SHARP
    // record the quantity is third and the value fourth from the end.
    const struct {
        const char* what;
        const char* kod;
        int w;
        std::string record;
        std::string plu;
        double ilosc, wartosc;
    } cases[] = {
        {"PS2000, quantity of 6", "  2  1", 6, "0000000000123 000150 0000001234", plu123,
         150, 12.34},
        {"PS2000, quantity of 8 in hundredths", "  2  1", 8, "0000000000123 00000150 0000001234",
         plu123, 1.5, 12.34},
        {"ENTRY01", "  2  2", 0, "00001@B,C000123,V1234,Q2,", plu123, 2, 12.34},
        {"SYSTEM 600 with the closing mark", "  2  4", 0, "$000123\t2.5\t1234;", plu123, 2.5,
         12.34},
        {"SYSTEM 600 without it", "  2  4", 0, "$000123\t2.5\t1234", plu123, 2.5, 12.34},
        {"SHARP: value and quantity counted from the end", "  2  5", 0, "PLU000123,1,0,-4.50,3,X,Y",
         plu123, 3, -4.5},
        {"Datecs", "  2  6", 0, datecs, space(11) + "123", 1.5, 12.34},
        {"Posnet", "  2  7", 0, "\"000123\",\"SER\",\"\",\"\",\"1234\",\"1234\"", plu123, 1.234,
         12.34},
        {"Posnet, a return", "  2  7", 0, "\"7\",\"SER\",\"\",\"\",\"-1\",\"-250\"",
         space(12) + "7", -0.001, -2.5},
        {"Novitus", "  2  8", 0, "\"000123\",\"SER\",\"\",\"\",\"2000\",\"499\"", plu123, 2, 4.99},
    };
    for (const auto& c : cases) {
        // Starting values that no case expects, so an output left unwritten shows up.
        double value = -1, qty = -1;
        std::string plu = "?";
        devices::dajwar_odb(c.record, c.kod, c.w, value, qty, plu);
        EXPECT_EQ(plu, c.plu) << c.what;
        EXPECT_DOUBLE_EQ(qty, c.ilosc) << c.what;
        EXPECT_DOUBLE_EQ(value, c.wartosc) << c.what;
    }
    double value = -1, qty = -1;
    std::string plu = "?";
    // A printer code must leave the outputs as the caller set them.
    devices::dajwar_odb("0000000000123 000150 0000001234", "  1  1", 6, value, qty, plu);
    EXPECT_EQ(plu, "?");
    EXPECT_EQ(qty, -1);
}

// The packaging files of Posnet registers: on the older link the quantity comes from the amounts
// taken and returned; a register on the newer link gives quantity and value less the returns.
TEST_F(Dev4ExchangeFiles, PosnetPackagingRecords) {
    device("  2  7", {{"eprom", Value("ecr")}});
    double value = 0, qty = 0;
    std::string plu;
    // The second field is the value of one piece: 50 gives 0.50, and the 200 between 100 and 300
    // divided by 50 gives 4 pieces. The PLU keeps its zeros on this link.
    devices::dajwar_odb("\"0012\",\"50\",\"100\",\"300\"", "  2  7", 70, value, qty, plu,
                        Value(true));
    EXPECT_EQ(plu, "0012");
    EXPECT_DOUBLE_EQ(qty, 4);
    EXPECT_DOUBLE_EQ(value, 0.5);
    // A piece value of zero gives quantity 0 instead of a division by zero.
    devices::dajwar_odb("\"0012\",\"0\",\"100\",\"300\"", "  2  7", 70, value, qty, plu,
                        Value(true));
    EXPECT_EQ(qty, 0);
    device("  2  7", {{"eprom", Value("ergo")}});
    // Returns are subtracted before scaling: (5000 - 2000) / 1000 = 3 pieces and (5000 - 2000) /
    // 100 = 30.00.
    devices::dajwar_odb("\"12\",\"\",\"\",\"\",\"5000\",\"5000\",\"\",\"2000\",\"2000\"", "  2  7",
                        70, value, qty, plu, Value(true));
    EXPECT_EQ(plu, space(11) + "12");
    EXPECT_DOUBLE_EQ(qty, 3);
    EXPECT_DOUBLE_EQ(value, 30);
}

// Novitus in the mode of two codes per goods: the PLU is the one of the card with the fiscal
// name; a name no card has keeps the register's PLU after a message.
TEST_F(Dev4ExchangeFiles, NovitusTwoCodesFindsTheCardByItsFiscalName) {
    device("  2  8");
    set("sp_novi2c", Value(2));
    set("p_unik_plu", Value(false));
    const uint32_t here =
        card("SER", 1, 10, 5,
             {{"plu", Value(platform::padl("41", 20))}, {"nazwa_fis", Value("SER ZOLTY")}});
    db::WorkArea& stan = area("stan_mag");
    // An order and a record are chosen beforehand because the search by name moves through this
    // same table; both must be back in place afterwards, or a caller walking the stock would lose
    // its position.
    stan.set_order(3);
    stan.go_to(here);
    double value = 0, qty = 0;
    std::string plu;
    // The register pads the name with blanks, which must not prevent the match with the card.
    devices::dajwar_odb("\"7\",\"SER ZOLTY   \",\"\",\"\",\"1000\",\"100\"", "  2  8", 0, value,
                        qty, plu);
    EXPECT_EQ(platform::alltrim(plu), "41");
    EXPECT_EQ(stan.order_number(), 3);
    EXPECT_EQ(stan.recno(), here);
    stock_testing::ScreenShot shot;
    // The keys are queued before the call, since the message waits for one: the screen is captured
    // while it shows, then Enter closes it.
    keys().action(shot.take()).key(platform::term::K_ENTER);
    devices::dajwar_odb("\"7\",\"MLEKO\",\"\",\"\",\"1000\",\"100\"", "  2  8", 0, value, qty, plu);
    EXPECT_EQ(plu, space(12) + "7");
    EXPECT_NE(shot.text.find("\"MLEKO\"."), std::string::npos) << shot.text;
}

// One function converts both ways: a text without a point gets one before its last two digits,
// padded with zeros behind any sign, so "-5" gives "-0.05"; a text with a point loses the first
// one only, so "1.2.3" gives "12.3". Leading blanks stay, and an empty text gives "0.".
TEST(Dev4PriceText, PointPutAndTaken) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1234", "12.34"}, {"5", "0.05"},           {"12", "0.12"}, {"-5", "-0.05"},
        {"005", "0.05"},   {"   1234", "   12.34"}, {"", "0."},     {"    12.34", "    1234"},
        {"1.2.3", "12.3"}};
    for (const auto& c : cases) EXPECT_EQ(devices::cena_ps2(c.in), c.out) << c.in;
}

}  // namespace

namespace {

// The file a System 600/Alfa link writes its reading into names the enterprise (its blanks as
// "_"), the branch and the station as two digits; its packaging returns go beside it.
TEST_F(Dev4ExchangeFiles, TheSys600ReadingIsNamedAfterItsStation) {
    const char* kept = std::getenv("ZEL_STATION");
    // Copied at once, because setenv may invalidate the text getenv points to; later the pointer
    // only tells whether the variable was set.
    const std::string before = kept ? kept : "";
    ::setenv("ZEL_STATION", "3", 1);
    std::string stem = "s" + platform::strtran(platform::suite::przeds(), " ", "_") +
                       platform::suite::zaklad() + "03";
    EXPECT_EQ(devices::file_ok("  2  4"), stem + ".odb");
    EXPECT_EQ(devices::file_ok("  2  4", true), stem + ".opa");
    // The environment belongs to the whole test process, so it is put back for later tests; a
    // variable that was not set is removed, not left empty.
    if (kept)
        ::setenv("ZEL_STATION", before.c_str(), 1);
    else
        ::unsetenv("ZEL_STATION");
}

}  // namespace
