// The price-list records a register family's link program is given: for a goods item with
// Polish letters in its name and one with the longest name the register takes, deleted and
// added, each family's exact line; the refusals of an entry with their messages.
#include <gtest/gtest.h>

#include <string>

#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "platform/core/strings.h"
#include "platform/suite/rate_services.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
using platform::space;
namespace text = platform::text;

namespace {

const std::string kCrLf = "\r\n";
// "żółty ser gouda" as the registers' letters have it.
const std::string kYellow1250 = "\xbf\xf3\xb3ty ser gouda";
const std::string kLong = "KEFIR NATURALNY 400G W BUTELCE PLASTIK X";

class Dev4PriceRecords : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // Every register kind gets the rates S "1", T "2", O "3", E "4", B "5".
        const char* symbols[] = {"S", "T", "O", "E", "B"};
        for (int device = 2; device <= 9; ++device)
            for (int i = 0; i < 5; ++i)
                platform::suite::fiski_set(device, symbols[i], std::to_string(i + 1));
        yellow = text::_p("x`o`l`ty ser gouda");
        first = add("fiskal", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"plu", Value(platform::padl("12", 20))},
                               {"nazwa", Value(yellow)},
                               {"vat_symbol", Value("S")},
                               {"cena", Value(12.34)},
                               {"dopis", Value("D")},
                               {"barcode", Value("5900000000012")},
                               {"grupa", Value("t")},
                               {"rodz_ceny", Value("O")},
                               {"jm", Value("szt")}});
        second = add("fiskal", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"plu", Value(platform::padl("7", 20))},
                                {"nazwa", Value(kLong)},
                                {"vat_symbol", Value("T")},
                                {"cena", Value(0.05)},
                                {"dzial", Value(" 2")},
                                {"dopis", Value("K")},
                                {"grupa", Value("o")},
                                {"rodz_ceny", Value("Z")}});
        edit("fisk_slo", slo, {{"dodatek", Value("AABBBBCCDDDD")}});
    }
    // The lines of both entries and the end call, the name cut to mnazwa.
    std::string lines(const char* kod, int mnazwa, double max_plu = 9999, const Value& newer = {}) {
        std::string all;
        db::WorkArea& f = area("fiskal");
        for (uint32_t r : {first, second}) {
            f.go_to(r);
            std::string line = "old";
            const std::string got = devices::getline(kod, line, mnazwa, false, max_plu, newer);
            EXPECT_EQ(got, line);
            all += got;
        }
        f.go_bottom();
        f.skip(1);
        std::string line = "old";
        all += devices::getline(kod, line, mnazwa, true, max_plu, newer);
        return all;
    }
    std::string yellow;
    uint32_t first = 0, second = 0;
};

TEST_F(Dev4PriceRecords, GoldenLinesOfEveryFamily) {
    const std::string y18 = platform::padr(yellow, 18), l18 = kLong.substr(0, 18);
    const std::string w18 = platform::padr(kYellow1250, 18);

    device("  2  1");
    EXPECT_EQ(lines("  2  1", 18),
              "1," + space(11) + "12,\"" + y18 + "\", 1,    1234,AA,1BBBB,CC,DDDD" + kCrLf + "2," +
                  space(12) + "7,\"" + l18 + "\", 2,     005,AA,2BBBB,CC,DDDD" + kCrLf);

    device("  2  2");
    EXPECT_EQ(lines("  2  2", 18), "LOAD,@B,N1,R1,C12,:" + text::_p("X`O`L`TY SER GOUDA   ") +
                                       ",B0,P1234;" + kCrLf + "LOAD,@B,N1,R2,C7,:" + l18 +
                                       ",B0,P005,K1;" + kCrLf + "CLEA;");

    device("  2  4");
    EXPECT_EQ(lines("  2  4", 18),
              "$00012\t" + w18 + "\t1\t1\t3\t 1\t0\t5900000000012\t    1234\t0" + kCrLf +
                  "$00007\t" + l18 + "\t2\t2\t3\t 1\t1\t0000000000000\t     005\t1" + kCrLf);

    device("  2  5");
    EXPECT_EQ(lines("  2  5", 18, 9999),
              "PLU0012,1,0,0,1,0,0,3,0,0,12.34," + y18 + ",0.00,0.00,0.00,0.00,0.00" + kCrLf +
                  "PLU0007,2,0,0,1,0,0,3,0,0,0.05," + l18 + ",0.00,0.00,0.00,0.00,0.00" + kCrLf);

    device("  2  6", {{"sysop", Value(0)}});
    const std::string zero = space(11) + "0";
    EXPECT_EQ(lines("  2  6", 18), "$00000000000012 " + w18 + " " + space(8) + "1234 0 1 " + zero +
                                       " " + zero + kCrLf + "$00000000000007 " + l18 + " " +
                                       space(9) + "005 0 2 " + zero + " " + zero + kCrLf);
    device("  2  6", {{"sysop", Value(2)}});
    EXPECT_EQ(lines("  2  6", 18).substr(0, 16), "$00000000000012;");

    // The second entry's price kind "Z" is Novitus's closed mark; this register's is "1".
    device("  2  7", {{"eprom", Value("ergo")}});
    EXPECT_EQ(lines("  2  7", 40, 9999, Value(true)),
              "\"12\",\"" + kYellow1250 +
                  "\",\"5900000000012\",\"1234\",\"\",\"\",\"0\",\"0\",\"\","
                  "\"1\",\"0\",\"D\"" +
                  kCrLf + "\"7\",\"" + kLong +
                  "\",\"\",\"5\",\"\",\"\",\"0\",\"0\",\"2\",\"2\",\"0\",\"K\"" + kCrLf);
    device("  2  7", {{"eprom", Value("ecr")}});
    EXPECT_EQ(lines("  2  7", 40, 9999, Value(false)),
              "\"00000000000012\",\"" + kYellow1250 +
                  "\",\"5900000000012\",\"1234\",\"\",\"\",\"0\",\"0\",\"0\",\"1\",\"D\"" + kCrLf +
                  "\"00000000000007\",\"" + kLong +
                  "\",\"\",\"5\",\"\",\"\",\"0\",\"0\",\"0\",\"2\",\"K\"" + kCrLf);

    device("  2  8");
    EXPECT_EQ(lines("  2  8", 40),
              "\"00000000000012\",\"" + kYellow1250 +
                  "\",\"5900000000012\",\"1234\",\"\",\"\",\"0\",\"\",\"\",\"1\",\"D\"" + kCrLf +
                  "\"00000000000007\",\"" + kLong +
                  "\",\"\",\"5\",\"\",\"\",\"1\",\"\",\"\",\"2\",\"K\"" + kCrLf);

    device("  1  1");
    EXPECT_EQ(lines("  1  1", 18), "");
}

// The families whose price goes in 8 digits (PS2000, ENTRY01, System 600) take 999 999.99 as
// "99999999"; a price of 1 234 567.89 would lose its leading digit there (23456789), so the
// entry is refused with its message and writes nothing.
TEST_F(Dev4PriceRecords, APriceWiderThanTheEightDigitFormIsRefused) {
    for (const char* kod : {"  2  1", "  2  2", "  2  4"}) {
        SCOPED_TRACE(kod);
        device(kod);
        edit("fiskal", first, {{"cena", Value(999999.99)}});
        area("fiskal").go_to(first);
        std::string line;
        EXPECT_NE(devices::getline(kod, line, 18, false, 9999).find("99999999"),
                  std::string::npos)
            << line;
        edit("fiskal", first, {{"cena", Value(1234567.89)}});
        area("fiskal").go_to(first);
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ENTER);
        line = "old";
        EXPECT_EQ(devices::getline(kod, line, 18, false, 9999), "");
        EXPECT_EQ(line, "");
        EXPECT_NE(shot.text.find("Cena przekracza 999 999.99 !"), std::string::npos) << shot.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// On the newer Posnet link a packaging card's PLU above the packaging base is sent less the
// base, without the range check, and a goods item linked to it names that same number as its
// packaging: card PLU 9001 with base 9000 is register packaging 1 both ways; with base 0 the
// PLU goes as it is.
TEST_F(Dev4PriceRecords, PosnetPackagingItemAndItsLinkNameOneNumber) {
    device("  2  7", {{"eprom", Value("ergo")}});
    card("KUFEL", 1, 0, 0, {{"plu", Value(platform::padl("9001", 20))}, {"grupa", Value("o")}});
    edit("fiskal", second, {{"plu", Value(platform::padl("9001", 20))}});
    edit("fiskal", first, {{"opakowanie", Value("KUFEL")}, {"mag_opak", Value(1)}});
    const struct {
        double base;
        const char* own;   // the packaging item's PLU field
        const char* link;  // the goods item's packaging field
    } cases[] = {{9000, "\"1\",", ",\"1\",\"D\""}, {0, "\"9001\",", ",\"9001\",\"D\""}};
    for (const auto& c : cases) {
        set("sp_pluopak", Value(c.base));
        std::string line;
        area("fiskal").go_to(second);
        const std::string own =
            devices::getline("  2  7", line, 40, false, c.base > 0 ? 5 : 9999, Value(true));
        EXPECT_EQ(own.substr(0, std::string(c.own).size()), c.own) << c.base << " " << own;
        area("fiskal").go_to(first);
        const std::string goods = devices::getline("  2  7", line, 40, false, 9999, Value(true));
        const std::string tail = std::string(c.link) + kCrLf;
        ASSERT_GE(goods.size(), tail.size()) << goods;
        EXPECT_EQ(goods.substr(goods.size() - tail.size()), tail) << c.base << " " << goods;
    }
}

// A packaging card numbered at or below the start of the packaging numbering (the crates of
// PLU 14 with the numbering from 900000) has no register number: neither its own record nor a
// goods record linked to it goes to the register, each refused with the packaging named, and
// no number below 1 is written.
TEST_F(Dev4PriceRecords, PosnetPackagingBelowItsNumberingIsRefusedAndNamed) {
    device("  2  7", {{"eprom", Value("ergo")}});
    card("KUFEL", 1, 0, 0, {{"plu", Value(platform::padl("14", 20))}, {"grupa", Value("o")}});
    edit("fiskal", second, {{"plu", Value(platform::padl("14", 20))}});
    edit("fiskal", first, {{"opakowanie", Value("KUFEL")}, {"mag_opak", Value(1)}});
    set("sp_pluopak", Value(900000));
    const struct {
        uint32_t rec;
        const char* named;
    } cases[] = {{second, "Opakowanie KEFIR NATURALNY"}, {first, "Opakowanie KUFEL towaru"}};
    for (const auto& c : cases) {
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ENTER);
        std::string line;
        area("fiskal").go_to(c.rec);
        EXPECT_EQ(devices::getline("  2  7", line, 40, false, 999999, Value(true)), "");
        EXPECT_NE(shot.text.find(c.named), std::string::npos) << shot.text;
        EXPECT_NE(shot.text.find("(900000) !"), std::string::npos) << shot.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A Posnet register takes PLU numbers up to its highest one, that one included; its price goes
// in grosze rounded (1.15 is 115, though 1.15 x 100 falls just short of it in binary).
TEST_F(Dev4PriceRecords, PosnetTakesAPluUpToItsHighest) {
    device("  2  7", {{"eprom", Value("ergo")}});
    edit("fiskal", second, {{"cena", Value(1.15)}});
    area("fiskal").go_to(second);
    std::string line;
    const std::string record = devices::getline("  2  7", line, 40, false, 7, Value(true));
    EXPECT_EQ(record.substr(0, 4), "\"7\",");
    EXPECT_NE(record.find(",\"115\","), std::string::npos) << record;
    EXPECT_EQ(keys().pending(), 0u);
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_EQ(devices::getline("  2  7", line, 40, false, 6, Value(true)), "");
    EXPECT_NE(shot.text.find("Przekroczony zakres PLU !"), std::string::npos) << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// A Posnet register on the driver library keeps its price kind in RODZ_CENY as "1" closed, "0"
// open (what the bulk change and the entry form store): a list made closed goes to the register
// with the closed mark "1", made open with "0".
TEST_F(Dev4PriceRecords, APosnetPriceKindMadeClosedIsSentClosed) {
    device("  2  7", {{"eprom", Value("ergo")}});
    for (const auto& [kind, mark] : {std::pair{"Z", "1"}, std::pair{"O", "0"}}) {
        SCOPED_TRACE(kind);
        area("fiskal").go_to(first);
        {
            db::AreaGuard g(area("fiskal").number());
            ASSERT_TRUE(devices::save_rodz(kind, Value(2.0)));
        }
        area("fiskal").go_to(first);
        std::string line;
        const std::string got = devices::getline("  2  7", line, 40, false, 9999, Value(true));
        // PLU, name, barcode, price, two empty fields, then the price kind.
        const std::string want = "\"12\",\"" + kYellow1250 + "\",\"5900000000012\",\"1234\",\"\",\"\",\"" +
                                 mark + "\",";
        EXPECT_EQ(got.substr(0, want.size()), want) << got;
    }
    EXPECT_EQ(keys().pending(), 0u);
}

// A PLU a register cannot hold is refused with its message: a Novitus register takes PLU numbers
// up to its highest one; the five digits of a SYSTEM 600/ALFA record and the digits of a SHARP
// register's highest PLU never lose the PLU's leading digits, which would program the goods item
// under another goods item's number.
TEST_F(Dev4PriceRecords, APluTheRegisterCannotHoldIsRefusedNotSentAsAnother) {
    const struct {
        const char* what;
        const char* kod;
        const char* plu;
        double max_plu;
        const char* starts;  // the record's beginning; "" when refused
    } cases[] = {
        {"Novitus, its highest PLU", "  2  8", "12", 12, "\"00000000000012\","},
        {"Novitus, past its highest PLU", "  2  8", "12", 11, ""},
        {"SYSTEM 600, five digits", "  2  4", "99999", 9999, "$99999\t"},
        {"SYSTEM 600, six digits", "  2  4", "123456", 999999, ""},
        {"SYSTEM 600, 100012 is not PLU 12", "  2  4", "100012", 99999, ""},
        {"SHARP, the digits of its highest PLU", "  2  5", "9999", 9999, "PLU9999,"},
        {"SHARP, more digits", "  2  5", "12345", 9999, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device(c.kod);
        edit("fiskal", first, {{"plu", Value(platform::padl(c.plu, 20))}});
        area("fiskal").go_to(first);
        const bool refused = std::string(c.starts).empty();
        stock_testing::ScreenShot shot;
        if (refused) keys().action(shot.take()).key(platform::term::K_ENTER);
        std::string line = "old";
        const std::string got = devices::getline(c.kod, line, 18, false, c.max_plu);
        EXPECT_EQ(got.substr(0, std::string(c.starts).size()), c.starts) << got;
        if (refused) {
            EXPECT_EQ(got, "");
            EXPECT_EQ(line, "");
            EXPECT_NE(shot.text.find("Przekroczony zakres PLU !"), std::string::npos) << shot.text;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Dev4PriceRecords, RefusedEntriesWriteNothing) {
    // A character the registers' letters do not have.
    std::string odd;
    for (int b = 0x80; b <= 0xff && odd.empty(); ++b) {
        unsigned char out = 0;
        if (!text::from_unicode(
                text::to_unicode(static_cast<unsigned char>(b), text::data_codepage()),
                text::kWin1250, out))
            odd = std::string(1, static_cast<char>(b));
    }
    ASSERT_FALSE(odd.empty());
    edit("fiskal", first, {{"nazwa", Value("SER " + odd)}, {"vat_symbol", Value("K")}});
    const struct {
        const char* what;
        const char* kod;
        double max_plu;
        std::vector<const char*> messages;
    } cases[] = {
        {"SYSTEM 600: the letters and the rate",
         "  2  4",
         9999,
         {"Bl`a`d przy konwersji polskich znako`w !", "Bl`a`d przy konwersji stawki VAT !"}},
        {"Posnet: the letters only", "  2  7", 9999, {"Bl`a`d przy konwersji polskich znako`w !"}},
        {"Posnet: a PLU past the register's highest",
         "  2  7",
         5,
         {"Przekroczony zakres PLU !", "Bl`a`d przy konwersji polskich znako`w !"}},
        {"PS2000: the rate", "  2  1", 9999, {"Bl`a`d przy konwersji stawki VAT"}},
    };
    for (const auto& c : cases) {
        device(c.kod, {{"eprom", Value("ecr")}});
        area("fiskal").go_to(first);
        std::vector<stock_testing::ScreenShot> shots(c.messages.size());
        for (auto& s : shots) keys().action(s.take()).key(platform::term::K_ENTER);
        std::string line = "old";
        EXPECT_EQ(devices::getline(c.kod, line, 18, false, c.max_plu), "") << c.what;
        EXPECT_EQ(line, "") << c.what;
        for (size_t i = 0; i < shots.size(); ++i)
            EXPECT_NE(
                shots[i].text.find(text::to_utf8(text::_p(c.messages[i]), text::data_codepage())),
                std::string::npos)
                << c.what << ": " << shots[i].text;
        EXPECT_EQ(keys().pending(), 0u) << c.what;
    }
    // A Novitus entry under PLU 0.
    device("  2  8");
    edit("fiskal", second, {{"plu", Value(platform::padl("0", 20))}});
    area("fiskal").go_to(second);
    keys().key(platform::term::K_ENTER);
    std::string line;
    EXPECT_EQ(devices::getline("  2  8", line, 18, false, 9999), "");
}

}  // namespace

namespace {

// A Datecs register takes the eighteen Polish letters in its own set; every other character of
// the name goes to it as it stands, and the entry is written.
TEST_F(Dev4PriceRecords, DatecsNamesHaveOnlyTheirPolishLettersTranslated) {
    // A character of the data code page that Windows-1250 lacks.
    std::string odd;
    for (int b = 0x80; b <= 0xff && odd.empty(); ++b) {
        unsigned char out = 0;
        if (!text::from_unicode(
                text::to_unicode(static_cast<unsigned char>(b), text::data_codepage()),
                text::kWin1250, out))
            odd = std::string(1, static_cast<char>(b));
    }
    ASSERT_FALSE(odd.empty());
    edit("fiskal", first, {{"nazwa", Value(text::_p("x`o`l`ty ") + odd)}});
    device("  2  6", {{"sysop", Value(0)}});
    area("fiskal").go_to(first);
    std::string line;
    EXPECT_EQ(devices::getline("  2  6", line, 18, false, 9999),
              "$00000000000012 " + platform::padr("\xbf\xf3\xb3ty " + odd, 18) + " " + space(8) +
                  "1234 0 1 " + space(11) + "0 " + space(11) + "0" + kCrLf);
    // An empty text is translated too.
    std::string empty;
    EXPECT_TRUE(devices::dts_pl(empty, true));
    EXPECT_TRUE(devices::dts_pl(empty, false));
    EXPECT_EQ(empty, "");
}

}  // namespace
