// The device price list of this process and its sending: the table made, kept with its entries
// or made anew; the goods file of each family as the link receives it (the SYSTEM 600/ALFA
// header, the ENTRY01 closing command, the packaging entries of Novitus in a file of their own),
// the link's command line, and a failing link reported with the files left for a new try.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/rate_services.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
using platform::padl;
using platform::space;

namespace {

class Dev4PriceSend : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        db::_close_only("fiskal");
        ASSERT_TRUE(devices::otworzcenn(Value(true)));
        for (int device = 2; device <= 9; ++device) {
            platform::suite::fiski_set(device, "S", "1");
            platform::suite::fiski_set(device, "T", "2");
        }
        entry("12", "SER", "S", 12.34, "t");
        entry("900001", "SKRZYNKA", "T", 5, "o");
        entry("3", "MLEKO", "T", 2.5, "t");
        edit("fisk_urz", urz,
             {{"numer", Value(" 12")},
              {"port", Value("2")},
              {"szybkosct", Value(" 9600")},
              {"maxplu", Value(999999)}});
    }
    void entry(const char* plu, const char* nazwa, const char* vat, double cena,
               const char* grupa) {
        add("fiskal", {{"przeds", Value("0001")},
                       {"zaklad", Value("1")},
                       {"plu", Value(padl(plu, 20))},
                       {"nazwa", Value(nazwa)},
                       {"vat_symbol", Value(vat)},
                       {"cena", Value(cena)},
                       {"dopis", Value("D")},
                       {"grupa", Value(grupa)},
                       {"rodz_ceny", Value("O")}});
    }
    std::string fisk(const std::string& name) { return read_all(dir + "/FISK/" + name); }
    std::string stem() const { return platform::fs::nazwa_procesu().substr(2); }
    // A Novitus register linked, the list of what it was last sent holding SER as it stands.
    void novitus_sent_ser() {
        link("  2  8", "novitus.exe", {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}});
        ASSERT_TRUE(db::_open_set("FISK_CEN", "S"));
        add("fisk_cen", {{"zaklad", Value("1")},
                         {"kodurz", Value(db::field_text(area("fisk_urz"), "kodurz"))},
                         {"plu", Value(padl("12", 20))},
                         {"nazwa_fis", Value("SER")},
                         {"vat_symbol", Value("S")},
                         {"cena", Value(12.34)},
                         {"dopis", Value("D")},
                         {"grupa", Value("t")},
                         {"rodz_ceny", Value("O")}});
    }
};

TEST_F(Dev4PriceSend, TheTableKeptOrMadeAnew) {
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn(Value(false)));
    db::WorkArea& f = area("fiskal");
    EXPECT_EQ(f.table().record_count(), 3u);
    EXPECT_EQ(f.order_number(), 2);
    f.go_top();
    EXPECT_EQ(platform::alltrim(db::field_text(f, "plu")), "3");  // PLU order
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn());  // no argument: made anew
    EXPECT_EQ(area("fiskal").table().record_count(), 0u);
}

// The kept list's tags are built again whenever it is opened: a list whose index file is gone
// (or left behind by an earlier run) is offered whole, in PLU order, its entries found by PLU.
TEST_F(Dev4PriceSend, TheKeptTableIsIndexedAgainWhenItsIndexIsGone) {
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn(Value(false)));
    db::_close_only("fiskal");
    const std::string stem = platform::fs::nazwa_procesu() + "f";
    std::error_code ec;
    const std::string folder = db::przeds_path().empty() ? dir : db::przeds_path();
    int removed = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (platform::upper_ascii(name) == platform::upper_ascii(stem + ".cdx"))
            removed += std::filesystem::remove(e.path(), ec) ? 1 : 0;
    }
    ASSERT_EQ(removed, 1);
    ASSERT_TRUE(devices::otworzcenn(Value(false)));
    db::WorkArea& f = area("fiskal");
    EXPECT_EQ(f.table().record_count(), 3u);
    EXPECT_EQ(f.order_number(), 2);
    f.go_top();
    EXPECT_EQ(platform::alltrim(db::field_text(f, "plu")), "3");
    EXPECT_TRUE(f.seek(Value(platform::text::_pl("00011" + padl("12", 20)))));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev4PriceSend, GoodsFileOfEachFamilyAndTheLinksLine) {
    link("  2  1", "ps2000.exe");
    ASSERT_TRUE(devices::sendps2());
    const std::string ps = fisk("ps2000.sent");
    EXPECT_EQ(ps.substr(0, 3), "1, ");
    EXPECT_EQ(std::count(ps.begin(), ps.end(), '\n'), 3) << ps;
    EXPECT_NE(fisk("calls.txt").find("/F" + stem() + "f.cnn|"), std::string::npos)
        << fisk("calls.txt");

    link("  2  2", "entry.exe");
    ASSERT_TRUE(devices::sendps2());
    const std::string en = fisk("entry.sent");
    EXPECT_EQ(en.substr(0, 14), "LOAD,@B,N1,R1,");
    EXPECT_EQ(en.substr(en.size() - 8), ";\r\nCLEA;");

    link("  2  4", "sys600.exe");
    keys().key('T');  // the full goods information
    ASSERT_TRUE(devices::sendps2());
    EXPECT_EQ(fisk("sys600.sent").substr(0, 12), "#12\r\n#\r\n#\r\n$");
    EXPECT_NE(fisk("calls.txt").find("sys600.exe|CZ|" + stem() + "f.cnn"), std::string::npos);

    // Novitus: the packaging goods in their own file, named beside the goods file.
    link("  2  8", "novitus.exe", {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}});
    keys().key('N');  // the whole list, not only the changed goods
    ASSERT_TRUE(devices::sendps2());
    const std::string goods = fisk(stem() + "f.cnn"), pack = fisk(stem() + "f.cn2");
    EXPECT_NE(goods.find("\"00000000000003\",\"MLEKO\""), std::string::npos) << goods;
    EXPECT_NE(goods.find("\"00000000000012\",\"SER\""), std::string::npos) << goods;
    EXPECT_EQ(goods.find("SKRZYNKA"), std::string::npos) << goods;
    EXPECT_EQ(pack.substr(0, 27), "\"00000000900001\",\"SKRZYNKA\"");
    EXPECT_NE(fisk(platform::fs::nazwa_procesu() + "n.par").find("Plik2=" + stem() + "f.cn2"),
              std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// Two goods whose fiscal names, cut to the register's 15 characters, are one name at two rates:
// the sending lists them and asks before anything is written; no sends nothing (the list goes
// back to be mended), yes sends them.
TEST_F(Dev4PriceSend, FiscalNamesOneOnceCutAreListedBeforeTheSending) {
    entry("21", "WODA MINERALNA GAZOWANA 1,5L", "S", 2.5, "t");
    entry("22", "WODA MINERALNA NIEGAZOWANA 1,5L", "T", 2.4, "t");
    link("  2  1", "ps2000.exe", {{"maxnazwa", Value(15)}});
    stock_testing::ScreenShot asked;
    keys().action(asked.take()).key('N');
    EXPECT_FALSE(devices::sendps2());
    EXPECT_NE(asked.text.find("Nazwy fiskalne obcięte do 15 znaków powtarzają się:"),
              std::string::npos)
        << asked.text;
    EXPECT_NE(asked.text.find("WODA MINERALNA: PLU 21 (S) PLU 22 (T)"), std::string::npos)
        << asked.text;
    EXPECT_EQ(asked.text.find("MLEKO"), std::string::npos) << asked.text;
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/ps2000.sent"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt"));
    keys().key('T');
    ASSERT_TRUE(devices::sendps2());
    EXPECT_NE(fisk("ps2000.sent").find("WODA MINERALNA"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// A Novitus register on its resident link whose list holds no packaging goods gets its goods in
// the one run all the same, without a packaging file.
TEST_F(Dev4PriceSend, ANovitusListWithoutPackagingIsSentInOneRun) {
    db::WorkArea& f = area("fiskal");
    for (f.go_top(); !f.eof(); f.skip(1))
        if (db::field_text(f, "grupa") == "o") put(f, "grupa", Value("t"));
    f.table().flush_record();
    link("  2  8", "novitus.exe", {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}});
    keys().key('N');  // the whole list, not only the changed goods
    ASSERT_TRUE(devices::sendps2());
    const std::string sent = fisk("novitus.sent");
    EXPECT_NE(sent.find("\"00000000000012\",\"SER\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"00000000000003\",\"MLEKO\""), std::string::npos) << sent;
    const std::string calls = fisk("calls.txt");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 1) << calls;
    EXPECT_EQ(fisk(platform::fs::nazwa_procesu() + "n.par").find("Plik2="), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// A Novitus register on its resident link whose speed its link does not know is sent nothing.
TEST_F(Dev4PriceSend, ANovitusRegisterWithAWrongSpeedIsSentNothing) {
    link("  2  8", "novitus.exe",
         {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}, {"szybkosct", Value(" 9601")}});
    stock_testing::ScreenShot shot;
    keys().key('N');  // the whole list, not only the changed goods
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(devices::sendps2());
    EXPECT_NE(shot.text.find("Błędnie określona prędkość transmisji !"), std::string::npos)
        << shot.text;
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt")) << fisk("calls.txt");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev4PriceSend, AFailingLinkIsReported) {
    link("  2  7", "posnet.exe", {{"eprom", Value("ecr")}});
    write_all(dir + "/FISK/exit.code", "1");
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(devices::sendps2());
    EXPECT_NE(shot.text.find("Program komunikacyjny zakończył pracę z błędem !"), std::string::npos)
        << shot.text;
    EXPECT_NE(fisk("ERROR.WRK").find("Kod bledu 1"), std::string::npos) << fisk("ERROR.WRK");
    // A missing link: nothing is written.
    std::filesystem::remove(dir + "/FISK/posnet.exe");
    std::filesystem::remove(dir + "/FISK/" + stem() + "f.cnn");
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(devices::sendps2());
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + stem() + "f.cnn"));
    EXPECT_EQ(keys().pending(), 0u);
}

// A SYSTEM 600/ALFA register on a dial-up modem is called before its price list goes and let
// go after it.
TEST_F(Dev4PriceSend, ARegisterOnAModemIsCalledAroundTheSending) {
    link("  2  4", "sys600.exe",
         {{"mplekser", Value("201")}, {"rodz_wybie", Value("T")}, {"nrtel", Value("123456")}});
    keys().key('T');
    ASSERT_TRUE(devices::sendps2());
    const std::string calls = fisk("calls.txt");
    const size_t ms = calls.find("sys600.exe|MS|"), cz = calls.find("sys600.exe|CZ|"),
                 mk = calls.find("sys600.exe|MK|");
    ASSERT_NE(ms, std::string::npos) << calls;
    ASSERT_NE(cz, std::string::npos) << calls;
    ASSERT_NE(mk, std::string::npos) << calls;
    EXPECT_LT(ms, cz);
    EXPECT_LT(cz, mk);
    EXPECT_EQ(keys().pending(), 0u);
}

// A sending the link reports failed stays failed on a register called by modem: the hang-up
// after it comes only once the link's error file was looked for, and takes none of it.
TEST_F(Dev4PriceSend, ARegisterOnAModemWhoseLinkFailsIsNotSent) {
    link("  2  4", "sys600.exe",
         {{"mplekser", Value("201")}, {"rodz_wybie", Value("T")}, {"nrtel", Value("123456")}});
    write_all(dir + "/FISK/sys600.fail.1", "");
    keys().key('T').key('N');  // the full list; the error file not viewed
    EXPECT_FALSE(devices::sendps2());
    const std::string calls = fisk("calls.txt");
    EXPECT_LT(calls.find("sys600.exe|CZ|"), calls.find("sys600.exe|MK|")) << calls;
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/SYS600.ERR"));
    EXPECT_EQ(keys().pending(), 0u);
}

// A Novitus register may be sent only what changed since the last sending: the goods it holds
// as they stand stay out of the file.
TEST_F(Dev4PriceSend, NovitusIsSentOnlyTheChangedGoodsWhenAsked) {
    ASSERT_NO_FATAL_FAILURE(novitus_sent_ser());
    keys().key('T');
    ASSERT_TRUE(devices::sendps2());
    const std::string goods = fisk(stem() + "f.cnn");
    EXPECT_NE(goods.find("\"MLEKO\""), std::string::npos) << goods;
    EXPECT_EQ(goods.find("\"SER\""), std::string::npos) << goods;
    EXPECT_EQ(keys().pending(), 0u);
}

// The same sending of only the changed goods when SER, sent as it stands, is since marked to be
// deleted: its mark is a change, so it goes to the register (to be deleted there).
TEST_F(Dev4PriceSend, NovitusIsSentAnEntryWhoseOnlyChangeIsItsDeletionMark) {
    ASSERT_NO_FATAL_FAILURE(novitus_sent_ser());
    db::WorkArea& f = area("fiskal");
    f.set_order(2);
    ASSERT_TRUE(f.seek(Value(platform::text::_pl("00011" + padl("12", 20)))));
    db::put_field(f, "dopis", Value("K"));
    f.table().flush_record();
    keys().key('T');
    ASSERT_TRUE(devices::sendps2());
    const std::string goods = fisk(stem() + "f.cnn");
    EXPECT_NE(goods.find("\"SER\""), std::string::npos) << goods;
    EXPECT_EQ(keys().pending(), 0u);
}

// An entry marked to be deleted ("K") goes to a Novitus register with that record kind as the
// last field of its line; the verification after the sending then forgets it in the record of
// what the register holds and records the entries sent to be added, so that the next selection
// of goods to delete no longer brings it.
TEST_F(Dev4PriceSend, AnEntryToDeleteIsSentSoAndForgottenInTheRecordOfWhatWasSent) {
    ASSERT_TRUE(db::_open_set("FISK_CEN", "S"));
    struct Close {
        ~Close() { db::_close_set("FISK_CEN"); }
    } close;
    db::WorkArea& f = area("fiskal");
    f.set_order(2);
    ASSERT_TRUE(f.seek(Value(platform::text::_pl("00011" + padl("3", 20)))));
    db::put_field(f, "dopis", Value("K"));
    f.table().flush_record();
    // MLEKO was sent before; the other two never were.
    add("fisk_cen", {{"zaklad", Value("1")},
                     {"kodurz", Value("  5")},
                     {"plu", Value(padl("3", 20))},
                     {"nazwa_fis", Value("MLEKO")},
                     {"vat_symbol", Value("T")},
                     {"cena", Value(2.5)},
                     {"dopis", Value("D")}});
    link("  2  8", "novitus.exe", {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}});
    keys().key('N');  // the whole list
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(devices::sendps2());
    }
    const std::string goods = fisk(stem() + "f.cnn");
    const size_t mleko = goods.find("\"00000000000003\",\"MLEKO\"");
    ASSERT_NE(mleko, std::string::npos) << goods;
    const std::string line = goods.substr(mleko, goods.find("\r\n", mleko) - mleko);
    EXPECT_EQ(line.substr(line.size() - 4), ",\"K\"") << line;
    const size_t ser = goods.find("\"00000000000012\",\"SER\"");
    ASSERT_NE(ser, std::string::npos) << goods;
    const std::string ser_line = goods.substr(ser, goods.find("\r\n", ser) - ser);
    EXPECT_EQ(ser_line.substr(ser_line.size() - 4), ",\"D\"") << ser_line;
    // The verification after the sending: the summary window answered.
    keys().key(platform::term::K_ENTER);
    {
        db::AreaGuard g(f.number());
        EXPECT_TRUE(devices::fc_wercen("  5", Value(false)));
    }
    EXPECT_EQ(keys().pending(), 0u);
    std::string sent;
    db::WorkArea& c = area("fisk_cen");
    c.set_order(1);
    for (c.go_top(); !c.eof(); c.skip(1))
        if (!c.table().deleted())
            sent += platform::alltrim(db::field_text(c, "plu")) + ":" + db::field_text(c, "dopis") +
                    " ";
    EXPECT_EQ(sent, "12:D 900001:D ");
}

// A Novitus register sent a list of which its writers refused the entries of a VAT symbol
// without a fiscal rate: the verification after the sending records only the entry sent (SER),
// so that MLEKO and SKRZYNKA are still found changed, and unsent, once the rate is given.
TEST_F(Dev4PriceSend, TheVerificationAfterASendingRecordsOnlyTheEntriesSent) {
    ASSERT_TRUE(db::_open_set("FISK_CEN", "S"));
    struct Close {
        ~Close() { db::_close_set("FISK_CEN"); }
    } close;
    for (int device = 2; device <= 9; ++device) platform::suite::fiski_set(device, "T", " ");
    link("  2  8", "novitus.exe", {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}});
    stock_testing::ScreenShot left_out_shown, summary;
    keys()
        .key('N')                      // the whole list
        .key(platform::term::K_ENTER)  // MLEKO refused
        .key(platform::term::K_ENTER)  // SKRZYNKA refused
        .action(left_out_shown.take())
        .key(platform::term::K_ENTER)  // "Pominięte towary ...: 2"
        .action(summary.take())
        .key(platform::term::K_ENTER);  // the verification's summary
    db::WorkArea& f = area("fiskal");
    std::vector<uint32_t> left_out;
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(devices::sendps2(Value(), &left_out));
        EXPECT_EQ(left_out.size(), 2u);
        EXPECT_TRUE(devices::fc_wercen("  5", Value(false), left_out));
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(left_out_shown.text.find("Pominięte towary (nie przygotowane do wysłania): 2"),
              std::string::npos)
        << left_out_shown.text;
    EXPECT_NE(summary.text.find("Ilość towarów zweryfikowanych: 1"), std::string::npos)
        << summary.text;
    std::string recorded;
    db::WorkArea& c = area("fisk_cen");
    c.set_order(1);
    for (c.go_top(); !c.eof(); c.skip(1))
        if (!c.table().deleted()) recorded += platform::alltrim(db::field_text(c, "plu")) + " ";
    EXPECT_EQ(recorded, "12 ");
}

// The price-list run as the menu starts it, through its screens: the kept list, the device, the
// list sent whole to a Novitus register whose writer refuses MLEKO (its VAT symbol has no fiscal
// rate), the verification answered: the record of what the register holds names SER and
// SKRZYNKA, not MLEKO, which the next sending of the changed goods only still brings.
TEST_F(Dev4PriceSend, TheRunsVerificationRecordsOnlyTheEntriesSent) {
    edit("fiskal", 2, {{"vat_symbol", Value("S")}});  // SKRZYNKA
    db::_close_only("fiskal");
    for (int device = 2; device <= 9; ++device) platform::suite::fiski_set(device, "T", " ");
    link("  2  8", "novitus.exe", {{"eprom", Value("NOVI")}, {"szuflady", Value(1)}});
    stock_testing::ScreenShot left_out_shown, summary;
    keys()
        .key('T')                           // keep the list entered last
        .key(platform::term::K_CTRL_ENTER)  // send it
        .key('T')                           // "Czy na pewno chcesz przesłać cennik ?"
        .key('N')                           // the whole list
        .key(platform::term::K_ENTER)       // MLEKO refused
        .action(left_out_shown.take())
        .key(platform::term::K_ENTER)  // "Pominięte towary ...: 1"
        .key('T')                      // verify
        .action(summary.take())
        .key(platform::term::K_ENTER);  // the verification's summary
    devices::_uftowar();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(left_out_shown.text.find("Pominięte towary (nie przygotowane do wysłania): 1"),
              std::string::npos)
        << left_out_shown.text;
    EXPECT_NE(summary.text.find("Ilość towarów zweryfikowanych: 2"), std::string::npos)
        << summary.text;
    {
        ASSERT_TRUE(db::_open_set("FISK_CEN", "S"));
        struct Close {
            ~Close() { db::_close_set("FISK_CEN"); }
        } close;
        std::string recorded;
        db::WorkArea& c = area("fisk_cen");
        c.set_order(1);
        for (c.go_top(); !c.eof(); c.skip(1))
            if (!c.table().deleted()) recorded += platform::alltrim(db::field_text(c, "plu")) + " ";
        EXPECT_EQ(recorded, "12 900001 ");
    }

    // The rate given, the changed goods only: MLEKO alone goes.
    for (int device = 2; device <= 9; ++device) platform::suite::fiski_set(device, "T", "2");
    stock_testing::ScreenShot second;
    keys()
        .key('T')
        .key(platform::term::K_CTRL_ENTER)
        .key('T')
        .key('T')  // the changed goods only
        .action(second.take())
        .key('N');  // no verification
    devices::_uftowar();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(second.text.find("Zweryfikować informacje o zapisie towarów w kasie ?"),
              std::string::npos)
        << second.text;
    const std::string goods = fisk(stem() + "f.cnn");
    EXPECT_NE(goods.find("\"MLEKO\""), std::string::npos) << goods;
    EXPECT_EQ(goods.find("\"SER\""), std::string::npos) << goods;
}

// A goods file that cannot be made (its name is taken by a folder): the message, nothing started,
// no event, false; the link work files "ks*" left by an earlier run go all the same.
TEST_F(Dev4PriceSend, AGoodsFileNotMadeSendsNothingAndClearsTheLinkWorkFiles) {
    link("  2  7", "posnet.exe", {{"eprom", Value("ecr")}});
    std::filesystem::create_directories(dir + "/FISK/" + stem() + "f.cnn");
    write_all(dir + "/FISK/ks0001.tmp", "half a transfer");
    const auto log_before = read_all(platform::fs::event_log_path());
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(devices::sendps2());
    EXPECT_NE(shot.text.find("Błąd przy tworzeniu zbioru pomocniczego."), std::string::npos)
        << shot.text;
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/ks0001.tmp"));
    EXPECT_EQ(read_all(platform::fs::event_log_path()), log_before);
    EXPECT_EQ(area("fiskal").order_number(), 2);
    EXPECT_EQ(keys().pending(), 0u);
}

// The runs each register is given: a Datecs register asked to delete what the list lacks gets
// the deleting sending ("D" where the plain one has "S"), any other register the plain one; a
// Posnet register on the newer link gets its packaging list ("16") before its goods ("1").
TEST_F(Dev4PriceSend, TheRunsOfADeletingDatecsAndOfAPosnetOnTheNewerLink) {
    const struct {
        const char* kind;
        const char* program;
        const char* eprom;
        bool kasowac;
        std::vector<std::string> calls;  // the operation of each run, in order
    } cases[] = {
        {"  2  6", "datecs.exe", "4", true, {"D"}},
        {"  2  6", "datecs.exe", "4", false, {"S"}},
        {"  2  7", "posnet.exe", "ecr", true, {"1"}},
        {"  2  7", "posnnew.exe", "neo", false, {"16", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.kasowac ? " deleting" : ""));
        link(c.kind, c.program, {{"eprom", Value(c.eprom)}, {"sysop", Value(1)}});
        ASSERT_TRUE(devices::sendps2(Value(c.kasowac)));
        std::vector<std::string> ops;
        for (const std::string& line : platform::fs::file2array(dir + "/FISK/calls.txt")) {
            std::vector<std::string> args;
            for (size_t at = 0, bar; at <= line.size(); at = bar + 1) {
                bar = line.find('|', at);
                if (bar == std::string::npos) bar = line.size();
                args.push_back(line.substr(at, bar - at));
            }
            // The operation (the Datecs letter) stands just before the file's name.
            ASSERT_GE(args.size(), 3u) << line;
            ops.push_back(args[args.size() - 2]);
        }
        EXPECT_EQ(ops, c.calls);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The success of a run is told only from question level 3 on; the OK event is written at every
// level.
TEST_F(Dev4PriceSend, TheSuccessMessageFromQuestionLevelThree) {
    link("  2  7", "posnet.exe", {{"eprom", Value("ecr")}});
    const std::string shown = "Uruchomienie programu komunikacyjnego przebiegło poprawnie !";
    for (const int level : {2, 3}) {
        SCOPED_TRACE(level);
        set("p_query", Value(level));
        const std::string log_before = read_all(platform::fs::event_log_path());
        stock_testing::ScreenShot shot;
        keys().action(shot.take());
        if (level == 3) keys().key(platform::term::K_ENTER);
        ASSERT_TRUE(devices::sendps2());
        EXPECT_EQ(shot.text.find(shown) != std::string::npos, level == 3) << shot.text;
        // An action no message took is read off here, for the next run.
        for (int i = 0; i < 3 && keys().pending() > 0; ++i) platform::term::inkey(0.01);
        EXPECT_EQ(keys().pending(), 0u);
        const std::string log = read_all(platform::fs::event_log_path());
        ASSERT_GE(log.size(), log_before.size());
        EXPECT_NE(log.substr(log_before.size()).find("Uruchomienie link'a - OK."),
                  std::string::npos);
    }
}

// Entries whose VAT symbol has no fiscal rate in the register's kind are refused one by one.
// When every entry was refused the link is not started over an empty file: the failure is told,
// the FAIL event written and the sending is false (so nothing is recorded as sent). When only
// some were, the rest goes, and in place of the plain success message the operator learns how
// many goods the register did not get.
TEST_F(Dev4PriceSend, EntriesWithoutAFiscalRateAreNotSentAsASuccess) {
    const std::string none_shown = "Żaden towar nie został wysłany do kasy !";
    const std::string ok_shown = "Uruchomienie programu komunikacyjnego przebiegło poprawnie !";
    struct Rates {  // the rates SetUp gave, back for the next test
        ~Rates() {
            for (int device = 2; device <= 9; ++device) {
                platform::suite::fiski_set(device, "S", "1");
                platform::suite::fiski_set(device, "T", "2");
            }
        }
    } rates;
    const struct {
        const char* name;
        std::vector<const char*> without;  // symbols left without a rate
        bool sent;
        std::string shown;  // the last message of the run
    } cases[] = {
        {"no rates at all", {"S", "T"}, false, none_shown},
        // SER (S) goes; MLEKO and SKRZYNKA (T) are left out.
        {"rate T missing", {"T"}, true, "Pominięte towary (nie przygotowane do wysłania): 2"},
    };
    set("p_query", Value(3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link("  2  7", "posnet.exe", {{"eprom", Value("ecr")}});
        std::filesystem::remove(dir + "/FISK/posnet.sent");
        for (int device = 2; device <= 9; ++device) {
            platform::suite::fiski_set(device, "S", "1");
            platform::suite::fiski_set(device, "T", "2");
            for (const char* symbol : c.without) platform::suite::fiski_set(device, symbol, " ");
        }
        const std::string log_before = read_all(platform::fs::event_log_path());
        stock_testing::ScreenShot refusal, last;
        // One message for each refused entry, then the run's own.
        keys().action(refusal.take()).key(platform::term::K_ENTER);
        for (size_t i = 1; i < (c.sent ? 2u : 3u); ++i) keys().key(platform::term::K_ENTER);
        keys().action(last.take()).key(platform::term::K_ENTER);
        EXPECT_EQ(devices::sendps2(), c.sent);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(refusal.text.find("Błąd przy konwersji stawki VAT !"), std::string::npos)
            << refusal.text;
        EXPECT_NE(last.text.find(c.shown), std::string::npos) << last.text;
        EXPECT_EQ(last.text.find(ok_shown), std::string::npos) << last.text;
        const std::string log = read_all(platform::fs::event_log_path()).substr(log_before.size());
        EXPECT_NE(log.find("Konwersja VAT - FAIL."), std::string::npos) << log;
        EXPECT_EQ(log.find("Uruchomienie link'a - OK.") != std::string::npos, c.sent) << log;
        EXPECT_EQ(log.find("Uruchomienie link'a - FAIL.") != std::string::npos, !c.sent) << log;
        EXPECT_EQ(std::filesystem::exists(dir + "/FISK/calls.txt"), c.sent);
        if (c.sent) {
            const std::string sent = fisk("posnet.sent");
            EXPECT_NE(sent.find("\"SER\""), std::string::npos) << sent;
            EXPECT_EQ(sent.find("MLEKO"), std::string::npos) << sent;
            EXPECT_EQ(sent.find("SKRZYNKA"), std::string::npos) << sent;
        }
    }
}

// A Posnet register on the newer link gets its packaging list in a run of its own before the
// goods. When that run fails the goods are still sent, but the sending is not told as done: the
// register lacks the packaging the goods name.
TEST_F(Dev4PriceSend, AFailedPackagingRunOfTheNewerPosnetLinkFailsTheSending) {
    set("p_query", Value(3));
    link("  2  7", "posnnew.exe", {{"eprom", Value("neo")}});
    write_all(dir + "/FISK/exit.code.16", "1");
    const std::string log_before = read_all(platform::fs::event_log_path());
    // The failed run's message, and no other: no success is told at question level 3.
    stock_testing::ScreenShot failed;
    keys().action(failed.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(devices::sendps2());
    EXPECT_NE(failed.text.find("Program komunikacyjny zakończył pracę z błędem !"),
              std::string::npos)
        << failed.text;
    // Both runs were made: the packaging list, then the goods.
    const std::string calls = fisk("calls.txt");
    EXPECT_NE(calls.find("|16|"), std::string::npos) << calls;
    EXPECT_NE(calls.find("|1|"), std::string::npos) << calls;
    const std::string log = read_all(platform::fs::event_log_path()).substr(log_before.size());
    EXPECT_NE(log.find("Blad podczas dzialania link'a."), std::string::npos) << log;
    EXPECT_EQ(log.find("Uruchomienie link'a - OK."), std::string::npos) << log;
    EXPECT_NE(log.find("Uruchomienie link'a - FAIL."), std::string::npos) << log;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
