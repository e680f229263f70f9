// Additional barcodes exchanged with a Delta register through the family's link program (the
// stand-in of the test tree): the marked codes written and deleted, a goods item's codes and every
// code deleted, each with the file the link receives and the sent marks afterwards; the register's
// codes read back: a known code marked, a new one added for the goods of its PLU, a code held by
// other goods refused; a failed link changes no mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "devices/devices.h"
#include "devices/register_codes.h"
#include "goods/barcodes/codes.h"
#include "platform/core/strings.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/devices/registers/registers_fixture.h"
#include "tests/support/other_station.h"

using namespace registers_testing;
using platform::padl;

namespace {

class Dev4CodeExchange : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        ASSERT_TRUE(db::_open_set("KODYKRES", ""));
        db::set_deleted(true);
        link("  2  4", "sys600.exe", {{"eprom", Value("DEL20")}, {"numer", Value(" 12")}});
        ser = card("SER", 1, 10, 5,
                   {{"plu", Value(padl("41", 20))}, {"kodpaskowy", Value("5900000000010")}});
        card("MLEKO", 1, 3, 5, {{"plu", Value(padl("7", 20))}});
        a = code("SER", "5900000000017", false);
        b = code("SER", "5900000000024", true);
        c = code("MLEKO", "5900000000031", true);
        gone = code("KEFIR", "5900000000048", false);  // its card does not exist
    }
    uint32_t code(const char* mat, const char* kod, bool sent) {
        return add("kodykres", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"material", Value(mat)},
                                {"magazyn", Value(1)},
                                {"kodpaskowy", Value(kod)},
                                {"przeslany", Value(sent)}});
    }
    // code -> goods/sent mark of every live code.
    std::map<std::string, std::string> codes() {
        std::map<std::string, std::string> out;
        db::WorkArea& k = area("kodykres");
        for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
            k.go_to(r);
            if (k.table().deleted()) continue;
            out[platform::rtrim(db::field_text(k, "kodpaskowy"))] =
                platform::rtrim(db::field_text(k, "material")) +
                (db::field_value(k, "przeslany").as_log() ? "/sent" : "/-");
        }
        return out;
    }
    std::string sent() { return read_all(dir + "/FISK/sys600.sent"); }
    std::string calls() { return read_all(dir + "/FISK/calls.txt"); }
    std::string proc() const { return platform::fs::nazwa_procesu().substr(2); }
    uint32_t ser = 0, a = 0, b = 0, c = 0, gone = 0;
};

const std::string kHeader = "#12\r\n#\r\n#\r\n";

TEST_F(Dev4CodeExchange, MarkedCodesWrittenThenDeleted) {
    // The code of goods without a card is left out when the operator goes on; only what the
    // file held is marked as sent.
    keys().key('N');
    EXPECT_TRUE(goods::zap_kody({a, b, gone}, "12"));
    EXPECT_EQ(sent(), kHeader + "$" + padl("41", 20) + "\t5900000000017\r\n$" + padl("41", 20) +
                          "\t5900000000024\r\n");
    EXPECT_NE(calls().find("sys600.exe|ZB|" + proc() + "f.pks"), std::string::npos) << calls();
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + proc() + "f.pks"));
    EXPECT_EQ(codes(), (std::map<std::string, std::string>{{"5900000000017", "SER/sent"},
                                                           {"5900000000024", "SER/sent"},
                                                           {"5900000000031", "MLEKO/sent"},
                                                           {"5900000000048", "KEFIR/-"}}));
    // Only codes known to be in the register are deleted from it.
    edit("kodykres", a, {{"przeslany", Value(false)}});
    EXPECT_TRUE(goods::zap_kody({a, b}, "13"));
    EXPECT_EQ(sent(), kHeader + "$5900000000024\r\n");
    EXPECT_EQ(codes()["5900000000024"], "SER/-");
    EXPECT_EQ(codes()["5900000000031"], "MLEKO/sent");
}

TEST_F(Dev4CodeExchange, GoodsCodesAndEveryCodeDeleted) {
    EXPECT_TRUE(goods::zap_kody({ser}, "14"));
    EXPECT_EQ(sent(), kHeader + "$" + padl("41", 20) + "\r\n");
    EXPECT_EQ(codes()["5900000000024"], "SER/-");
    EXPECT_EQ(codes()["5900000000031"], "MLEKO/sent");
    EXPECT_TRUE(goods::zap_kody({}, "15"));
    EXPECT_NE(calls().find("sys600.exe|AB|" + proc() + "f.tmp"), std::string::npos) << calls();
    EXPECT_EQ(codes()["5900000000031"], "MLEKO/-");
}

// Ctrl+F8 in the barcode window deletes every code of the register only after two yeses.
TEST_F(Dev4CodeExchange, EveryCodeDeletedFromTheWindowAfterTwoQuestions) {
    using namespace platform::term;
    std::string first;
    keys().key(K_CTRL_F8).action([&] { first = screen_text(); }).key('N');  // the first no
    keys().key(K_CTRL_F8).key('T').key('N');                                // the second no
    keys().action([&] { EXPECT_EQ(calls().find("|AB|"), std::string::npos) << calls(); });
    keys().key(K_CTRL_F8).key('T').key('T');
    keys().key(K_ESC);
    EXPECT_TRUE(goods::kody_paskowe());
    EXPECT_NE(first.find("Usunąć wszystkie dodatkowe kody z kasy?"), std::string::npos) << first;
    EXPECT_NE(first.find("Funkcja powoduje usunięcie wszystkich"), std::string::npos) << first;
    EXPECT_NE(calls().find("sys600.exe|AB|"), std::string::npos) << calls();
    EXPECT_EQ(codes()["5900000000031"], "MLEKO/-");
    EXPECT_EQ(keys().pending(), 0u);
}

// Without price history the register exchange is refused by the fiscal check before a register
// is chosen, and the reading before its own question is asked: told, nothing sent, read or
// marked.
TEST_F(Dev4CodeExchange, TheExchangeNeedsTheFiscalSetup) {
    set("sp_ceny", Value(true));
    const auto before = codes();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        std::string said;
        keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_FALSE(way == 0 ? goods::zap_kody({a}, "12") : goods::odcz_kodow());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(said.find("System musi działać z historią cen !"), std::string::npos) << said;
        EXPECT_EQ(said.find("Czy odczytać kody z kasy ?"), std::string::npos) << said;
    }
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(calls(), "");
}

// The chosen register's kind gone from the device dictionary: told, nothing sent or marked.
TEST_F(Dev4CodeExchange, AChosenRegisterWithoutItsKindIsTold) {
    ASSERT_TRUE(db::_open_set("FISK_SLO", "S"));
    db::WorkArea& slo = area("fisk_slo");
    {
        db::AreaGuard g(slo.number());
        for (slo.go_top(); !slo.eof(); slo.skip(1)) {
            if (db::field_text(slo, "kodslo") != "  2  4") continue;
            ASSERT_TRUE(db::_rec_lock());
            slo.delete_record();
            slo.table().flush_record();
            db::_db_unlock(0);
        }
    }
    const auto before = codes();
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::zap_kody({a}, "12"));
    EXPECT_NE(said.find("Trzeba wykonać indeksowanie !"), std::string::npos) << said;
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(calls().find("|ZB|"), std::string::npos) << calls();
    EXPECT_EQ(keys().pending(), 0u);
}

// A register on a dial-up modem is called around each exchange of codes.
TEST_F(Dev4CodeExchange, ARegisterOnAModemIsCalledAroundTheExchange) {
    edit("fisk_urz", urz,
         {{"mplekser", Value("201")}, {"rodz_wybie", Value("T")}, {"nrtel", Value("123456")}});
    EXPECT_TRUE(goods::zap_kody({ser}, "14"));
    const std::string run = calls();
    const size_t ms = run.find("sys600.exe|MS|"), mk = run.find("sys600.exe|MK|");
    ASSERT_NE(ms, std::string::npos) << run;
    ASSERT_NE(mk, std::string::npos) << run;
    EXPECT_LT(ms, run.find("sys600.exe|", ms + 1));
    EXPECT_LT(run.find("sys600.exe|", ms + 1), mk);
    EXPECT_EQ(keys().pending(), 0u);
}

// A read of the codes the link reports failed stays failed on a register called by modem: the
// hang-up comes only once the link's error file was looked for.
TEST_F(Dev4CodeExchange, AReadOnAModemWhoseLinkFailsIsNoRead) {
    edit("fisk_urz", urz,
         {{"mplekser", Value("201")}, {"rodz_wybie", Value("T")}, {"nrtel", Value("123456")}});
    write_all(dir + "/FISK/sys600.fail.11", "");
    keys().key('N');  // the error file not viewed
    std::string filename;
    EXPECT_FALSE(devices::d_kodyzkasy("  5", filename));
    const std::string run = calls();
    EXPECT_LT(run.find("sys600.exe|OB|"), run.find("sys600.exe|MK|")) << run;
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + filename));
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/SYS600.ERR"));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev4CodeExchange, FailedLinkChangesNoMark) {
    write_all(dir + "/FISK/sys600.fail", "");
    const auto before = codes();
    keys().key('N');  // the link's error report not viewed
    EXPECT_FALSE(goods::zap_kody({a}, "12"));
    EXPECT_EQ(codes(), before);
    write_all(dir + "/FISK/exit.code", "4");
    std::filesystem::remove(dir + "/FISK/sys600.fail");
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::zap_kody({c}, "13"));
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(keys().pending(), 0u);
}

// The register holds a code of SER already known, a new one for PLU 41, one for a PLU no goods
// has, and MLEKO's code under SER's PLU: the known code is marked, the new one added for SER, the
// other two asked about and left; every other mark is cleared.
TEST_F(Dev4CodeExchange, RegisterCodesReadBack) {
    write_all(dir + "/FISK/sys600.codes", kHeader +
                                              "$41\t5900000000017\r\n$41\t5900000000055\r\n"
                                              "$77\t5900000000062\r\n$41\t5900000000031\r\n");
    keys().key('T').key('N').key('N');
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_EQ(codes(), (std::map<std::string, std::string>{{"5900000000017", "SER/sent"},
                                                           {"5900000000024", "SER/-"},
                                                           {"5900000000031", "MLEKO/-"},
                                                           {"5900000000048", "KEFIR/-"},
                                                           {"5900000000055", "SER/sent"}}));
    EXPECT_NE(calls().find("sys600.exe|OB|" + proc() + "f.tmp|" + proc() + "f.odk"),
              std::string::npos)
        << calls();
    EXPECT_EQ(keys().pending(), 0u);
}

// The codes the window of the branch walks: the branch's records in the goods order, as the
// index gives them (code -> goods/sent mark).
std::map<std::string, std::string> indexed_codes(db::WorkArea& k) {
    std::map<std::string, std::string> out;
    db::AreaGuard g(k.number());
    k.set_order(2);
    for (k.seek(Value("00011"), true); !k.eof() && db::field_text(k, "przeds") == "0001" &&
                                       db::field_text(k, "zaklad") == "1";
         k.skip(1))
        out[platform::rtrim(db::field_text(k, "kodpaskowy"))] =
            platform::rtrim(db::field_text(k, "material")) +
            (db::field_value(k, "przeslany").as_log() ? "/sent" : "/-");
    return out;
}

// A code the register holds for goods the program does not know it for is added where the
// branch's window finds it: in every order of the table's index, in this run and after the
// table is opened afresh.
TEST_F(Dev4CodeExchange, ARegisterCodeAddedIsInTheIndex) {
    write_all(dir + "/FISK/sys600.codes", kHeader + "$7\t5900000000079\r\n");
    keys().key('T');
    EXPECT_TRUE(goods::odcz_kodow());
    const std::map<std::string, std::string> all{{"5900000000017", "SER/-"},
                                                 {"5900000000024", "SER/-"},
                                                 {"5900000000031", "MLEKO/-"},
                                                 {"5900000000048", "KEFIR/-"},
                                                 {"5900000000079", "MLEKO/sent"}};
    EXPECT_EQ(codes(), all);
    EXPECT_EQ(indexed_codes(area("kodykres")), all);
    for (int order : {1, 3}) {
        db::WorkArea& k = area("kodykres");
        db::AreaGuard g(k.number());
        k.set_order(order);
        // Both orders lead with the branch and the code.
        EXPECT_TRUE(k.seek(Value("000115900000000079"))) << order;
        EXPECT_EQ(platform::rtrim(db::field_text(k, "material")), "MLEKO") << order;
    }
    db::areas().close(area("kodykres").number());
    ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    EXPECT_EQ(indexed_codes(area("kodykres")), all);
    EXPECT_EQ(keys().pending(), 0u);
}

// F3 in the branch's window: the codes read are listed at once, the new one among them, and
// the table keeps them all in its index when opened afresh.
TEST_F(Dev4CodeExchange, TheBranchWindowListsTheCodesReadFromTheRegister) {
    using namespace platform::term;
    write_all(dir + "/FISK/sys600.codes",
              kHeader + "$41\t5900000000017\r\n$7\t5900000000079\r\n");
    std::string after;
    keys().key(K_F3).key('T').key('T');
    keys().action([&] { after = screen_text(); }).key(K_ESC);
    EXPECT_TRUE(goods::kody_paskowe());
    EXPECT_EQ(after.find("Brak kodów kreskowych !"), std::string::npos) << after;
    for (const char* c : {"5900000000017", "5900000000024", "5900000000031", "5900000000079"})
        EXPECT_NE(after.find(c), std::string::npos) << c << "\n" << after;
    const std::map<std::string, std::string> all{{"5900000000017", "SER/sent"},
                                                 {"5900000000024", "SER/-"},
                                                 {"5900000000031", "MLEKO/-"},
                                                 {"5900000000048", "KEFIR/-"},
                                                 {"5900000000079", "MLEKO/sent"}};
    EXPECT_EQ(codes(), all);
    db::areas().close(area("kodykres").number());
    ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    EXPECT_EQ(indexed_codes(area("kodykres")), all);
    EXPECT_EQ(keys().pending(), 0u);
}

// A branch whose table of codes starts empty, one code then added by hand for one goods item,
// and the register's code read for another: the window and the index hold both.
class Dev4CodeExchangeFromEmpty : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        ASSERT_TRUE(db::_open_set("KODYKRES", ""));
        db::set_deleted(true);
        link("  2  4", "sys600.exe", {{"eprom", Value("DEL20")}, {"numer", Value(" 12")}});
        card("A000005", 1, 10, 5, {{"plu", Value(padl("5", 20))}});
        card("A000007", 1, 3, 5, {{"plu", Value(padl("7", 20))}});
    }
};

TEST_F(Dev4CodeExchangeFromEmpty, TheReadCodeJoinsTheHandAddedOne) {
    using namespace platform::term;
    db::WorkArea& k = area("kodykres");
    ASSERT_EQ(k.table().record_count(), 0u);
    ASSERT_TRUE(goods::dodaj_kod("5900000000703", "A000007", 1));
    write_all(dir + "/FISK/sys600.codes", kHeader + "$5\t5900000000505\r\n");
    std::string after;
    keys().key(K_F3).key('T').key('T');
    keys().action([&] { after = screen_text(); }).key(K_ESC);
    EXPECT_TRUE(goods::kody_paskowe());
    EXPECT_EQ(after.find("Brak kodów kreskowych !"), std::string::npos) << after;
    EXPECT_NE(after.find("5900000000505"), std::string::npos) << after;
    EXPECT_NE(after.find("5900000000703"), std::string::npos) << after;
    const std::map<std::string, std::string> all{{"5900000000505", "A000005/sent"},
                                                 {"5900000000703", "A000007/-"}};
    EXPECT_EQ(indexed_codes(area("kodykres")), all);
    db::areas().close(area("kodykres").number());
    ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    EXPECT_EQ(indexed_codes(area("kodykres")), all);
    EXPECT_EQ(keys().pending(), 0u);
}

// As the program opens the window from the menu: the device tables are not open, the branch has
// no code yet, so the window offers one at once and it is entered there; F3 then reads the
// register's code of another goods item. The list shows both codes at once (the read opens and
// closes the device tables on its way) and no offer of a first code comes again.
TEST_F(Dev4CodeExchangeFromEmpty, AReadAfterTheFirstCodeEnteredInTheWindowListsBoth) {
    using namespace platform::term;
    ASSERT_TRUE(db::_close_set("FISK_URZ"));
    ASSERT_EQ(db::areas().find("fisk_urz"), nullptr);
    write_all(dir + "/FISK/sys600.codes", kHeader + "$5\t5900000000505\r\n");
    std::string after;
    keys().key(K_ENTER);  // "Czy dodać nowy kod kreskowy ?"
    keys().type("A000007").key(K_ENTER).type("5900000000703").key(K_CTRL_W);
    keys().key(K_F3).key('T').key('T');
    keys().action([&] { after = screen_text(); }).key(K_ESC);
    EXPECT_TRUE(goods::kody_paskowe());
    EXPECT_EQ(after.find("Brak kodów kreskowych !"), std::string::npos) << after;
    EXPECT_NE(after.find("5900000000505"), std::string::npos) << after;
    EXPECT_NE(after.find("5900000000703"), std::string::npos) << after;
    EXPECT_EQ(indexed_codes(area("kodykres")),
              (std::map<std::string, std::string>{{"5900000000505", "A000005/sent"},
                                                  {"5900000000703", "A000007/-"}}));
    EXPECT_EQ(keys().pending(), 0u);
}

// A Posnet register on the newer link: one line per PLU with its codes, the goods' main barcode
// first when asked for; a goods item's codes deleted by its PLU on the command line.
TEST_F(Dev4CodeExchange, PosnetRegisterCodes) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    keys().key('T');  // the main barcodes too
    EXPECT_TRUE(goods::zap_kody({b, a}, "12"));
    EXPECT_EQ(read_all(dir + "/FISK/posnet.sent"),
              "\"41\",\"5900000000010;5900000000017;5900000000024\",\"D\"\r\n");
    EXPECT_EQ(codes()["5900000000017"], "SER/sent");
    EXPECT_TRUE(goods::zap_kody({ser}, "14"));
    EXPECT_NE(calls().find("|14|41"), std::string::npos) << calls();
    EXPECT_EQ(codes()["5900000000017"], "SER/-");
    EXPECT_EQ(codes()["5900000000031"], "MLEKO/sent");
    EXPECT_EQ(calls().find("REFUSED"), std::string::npos) << calls();
    EXPECT_EQ(keys().pending(), 0u);
}

// The Posnet deletions: the marked codes deleted with the action letter "K" and marked as no
// longer in the register; the codes of the marked goods, a goods item without a PLU asked
// about and, answered to go on, left out of the goods file.
TEST_F(Dev4CodeExchange, PosnetDeletionsOfCodesAndOfGoods) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    EXPECT_TRUE(goods::zap_kody({b}, "13"));
    EXPECT_EQ(read_all(dir + "/FISK/posnet.sent"), "\"41\",\"5900000000024\",\"K\"\r\n");
    EXPECT_EQ(codes()["5900000000024"], "SER/-");
    EXPECT_EQ(keys().pending(), 0u);

    const uint32_t bez = card("BEZPLU", 1, 2, 5);
    code("BEZPLU", "5900000000055", true);
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key('N');  // go on without it
    EXPECT_TRUE(goods::zap_kody({ser, bez}, "14"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Towar: BEZPLU, mag: 1."), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Błędny numeru PLU!"), std::string::npos) << shot.text;
    EXPECT_NE(calls().find("|14|41"), std::string::npos) << calls();
    EXPECT_EQ(codes()["5900000000017"], "SER/-");
}

// Asked to zero the goods' codes first, a goods item read from a Posnet register keeps exactly
// the additional codes of its line; the codes of other goods stay.
TEST_F(Dev4CodeExchange, APosnetReadWithZeroingLeavesTheLinesCodesOnly) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    write_all(dir + "/FISK/posnet.codes", "\"41\",\"5900000000099;5900000000086\"\r\n");
    keys().key('T').key('T');  // read; the goods' codes zeroed first
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(codes(), (std::map<std::string, std::string>{{"5900000000031", "MLEKO/-"},
                                                           {"5900000000048", "KEFIR/-"},
                                                           {"5900000000086", "SER/sent"}}));
}

// With PLU numbers unique per warehouse and a register that names no warehouse it serves, the
// codes of a PLU held in two warehouses go to the goods of the first warehouse of the register
// of warehouses.
TEST_F(Dev4CodeExchange, APosnetPluOfTwoWarehousesGoesToTheFirst) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")},
          {"port", Value("2")},
          {"szybkosct", Value(" 9600")},
          {"magazyn", Value(0)}});
    ASSERT_TRUE(db::_open_set("ID_MAGAZ", "S"));
    set("p_unik_plu", Value(true));  // the PLU order then keys the warehouse too
    const uint32_t in2 = card("SER2", 2, 10, 5, {{"plu", Value(padl("42", 20))}});
    const uint32_t in1 = card("SER1", 1, 10, 5, {{"plu", Value(padl("42", 20))}});
    write_all(dir + "/FISK/posnet.codes", "\"42\",\"5900000000099;5900000000062\"\r\n");
    keys().key('T').key('N');  // read; the goods' other codes kept
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(codes()["5900000000062"], "SER1/sent");
    db::WorkArea& s = area("stan_mag");
    s.go_to(in1);
    EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "5900000000099");
    s.go_to(in2);
    EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "");
}

// The sendings test their codes file first: one without a code record is not sent and counts
// as sent, one that cannot be opened is said and not sent; a Posnet goods item's codes ("14")
// and the deletion of all ("15") go without the test.
TEST_F(Dev4CodeExchange, ASendingTestsItsCodesFileFirst) {
    const struct {
        const char* what;
        bool posnet;
        const char* co;
        const char* file;  // nullptr: none there
        bool result, sent;
    } cases[] = {
        {"Delta, no code record", false, "12", "#12\r\n#\r\n#\r\n", true, false},
        {"Delta, no file", false, "13", nullptr, false, false},
        {"Delta, a code record", false, "12", "#12\r\n#\r\n#\r\n$41\t590\r\n", true, true},
        {"Delta, every code", false, "15", nullptr, true, true},
        {"Posnet, no code record", true, "12", "41\r\n", true, false},
        {"Posnet, no file", true, "13", nullptr, false, false},
        {"Posnet, a code record", true, "12", "\"41\",\"590\",\"D\"\r\n", true, true},
        {"Posnet, a goods item", true, "14", "\"41\"\r\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.posnet)
            link("  2  7", "posnnew.exe",
                 {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
        else
            link("  2  4", "sys600.exe", {{"eprom", Value("DEL20")}, {"numer", Value(" 12")}});
        const std::string name = std::string(c.co) == "15" ? "" : "codes.txt";
        std::filesystem::remove(dir + "/FISK/codes.txt");
        if (c.file) write_all(dir + "/FISK/codes.txt", c.file);
        stock_testing::ScreenShot shot;
        if (!c.file && !name.empty()) keys().action(shot.take()).key(platform::term::K_ENTER);
        const bool result =
            c.posnet ? devices::kodypos2kasa(c.co, name, "41") : devices::kodydokasy(c.co, name);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(calls().find(c.posnet ? "posnnew.exe|" : "sys600.exe|") != std::string::npos,
                  c.sent)
            << calls();
        if (!c.file && !name.empty()) {
            EXPECT_NE(shot.text.find("Błąd otwarcia zbioru pomocniczego !"), std::string::npos)
                << shot.text;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A Posnet register's codes read back: the first code of a PLU the goods' main barcode, the
// others its additional codes (its own one marked, a new one added); a line of another form
// stops the storing with a message naming it.
TEST_F(Dev4CodeExchange, PosnetRegisterCodesReadBack) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    write_all(dir + "/FISK/posnet.codes",
              "\"41\",\"5900000000099;5900000000017;5900000000086\"\r\n");
    keys().key('T').key('N');  // read; the goods' other codes kept
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_EQ(codes(), (std::map<std::string, std::string>{{"5900000000017", "SER/sent"},
                                                           {"5900000000024", "SER/-"},
                                                           {"5900000000031", "MLEKO/-"},
                                                           {"5900000000048", "KEFIR/-"},
                                                           {"5900000000086", "SER/sent"}}));
    db::WorkArea& s = area("stan_mag");
    s.go_to(ser);
    EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "5900000000099");
    EXPECT_NE(calls().find("posnnew.exe|"), std::string::npos) << calls();
    EXPECT_EQ(calls().find("REFUSED"), std::string::npos) << calls();
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + proc() + "f.odk"));

    // The second line lacks its opening quote: the file is refused before the question of the
    // goods' codes and before any mark is cleared, naming the line.
    write_all(dir + "/FISK/posnet.codes",
              "\"41\",\"5900000000099;5900000000017\"\r\n41\",\"5900000000031\"\r\n");
    const auto before = codes();
    stock_testing::ScreenShot shot;
    keys().key('T').action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::odcz_kodow());
    EXPECT_NE(shot.text.find("wiersz 2 - Brak początkowego znaku w lini: \""), std::string::npos)
        << shot.text;
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(keys().pending(), 0u);
}

// A damaged codes file from the register is refused whole, naming the file and its line: no
// sent mark is cleared, no code and no goods' main barcode is changed. A register that holds
// no code at all clears the marks and says so.
TEST_F(Dev4CodeExchange, ADamagedCodesFileChangesNoMark) {
    const std::string ok = "$41\t5900000000017\r\n";
    const struct {
        const char* what;
        bool posnet;
        std::string file;
        int line;
        const char* said;
    } cases[] = {
        {"LF alone", false, kHeader + "$41\t5900000000055\n", 4, "CR LF"},
        {"a line without its $", false, kHeader + ok + "41\t5900000000055\r\n", 5, "znaku $"},
        {"binary bytes", false, kHeader + "$41\t59\x01\x02\xff\r\n", 4, "steruj"},
        {"a very long line", false, kHeader + "$41\t" + std::string(300, '5') + "\r\n", 4,
         "dłuższy niż 198"},
        {"a code longer than its field", false, kHeader + "$41\t" + std::string(40, '7') + "\r\n",
         4, "dłuższy niż 13"},
        {"NUL in a code", false, kHeader + std::string("$41\t5900\0000055\r\n", 16), 4, "steruj"},
        {"ESC in a code", false,
         kHeader + "$41\t5900\x1b"
                   "000055\r\n",
         4, "steruj"},
        {"an empty code", false, kHeader + ok + "$41\t\r\n", 5, "pusty kod"},
        {"a blank code", false, kHeader + "$41\t      \r\n", 4, "pusty kod"},
        {"a cut last line", false, kHeader + ok + "$41\t59000", 5, "urwany"},
        {"a Posnet line of 1000 codes", true,
         "\"41\",\"" +
             [] {
                 std::string c;
                 for (int i = 0; i < 1000; ++i) {
                     if (i) c += ';';
                     c += std::to_string(5900000000000 + i);
                 }
                 return c;
             }() +
             "\"\r\n",
         1, "dłuższy niż 198"},
        {"a Posnet blank code", true, "\"41\",\"5900000000099;   \"\r\n", 1, "pusty kod"},
        {"a Posnet code longer than its field", true, "\"41\",\"59000000000990\"\r\n", 1,
         "dłuższy niż 13"},
        {"a Posnet line without its closing quote", true, "\"41\",\"5900000000099\r\n", 1,
         "Brak końcowego znaku"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.posnet)
            link("  2  7", "posnnew.exe",
                 {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
        else
            link("  2  4", "sys600.exe", {{"eprom", Value("DEL20")}, {"numer", Value(" 12")}});
        write_all(dir + (c.posnet ? "/FISK/posnet.codes" : "/FISK/sys600.codes"), c.file);
        const auto before = codes();
        stock_testing::ScreenShot shot;
        keys().key('T').action(shot.take()).key(platform::term::K_ENTER);
        EXPECT_FALSE(goods::odcz_kodow());
        EXPECT_NE(shot.text.find("Plik z danymi z kasy jest uszkodzony"), std::string::npos)
            << shot.text;
        const std::string where =
            "FISK\\" + platform::upper_ascii(proc()) + "F.ODK, wiersz " + std::to_string(c.line);
        EXPECT_NE(shot.text.find(where), std::string::npos) << shot.text;
        EXPECT_NE(shot.text.find(c.said), std::string::npos) << shot.text;
        EXPECT_EQ(codes(), before);
        db::WorkArea& s = area("stan_mag");
        s.go_to(ser);
        EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "5900000000010");
        EXPECT_EQ(keys().pending(), 0u);
    }
    // Only the header: the register holds no code.
    link("  2  4", "sys600.exe", {{"eprom", Value("DEL20")}, {"numer", Value(" 12")}});
    write_all(dir + "/FISK/sys600.codes", kHeader);
    stock_testing::ScreenShot shot;
    keys().key('T').action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::odcz_kodow());
    EXPECT_NE(shot.text.find("dodatkowych koddów kreskowych !"), std::string::npos) << shot.text;
    EXPECT_EQ(codes()["5900000000024"], "SER/-");
}

// A Posnet line that would give a goods card a code another card holds (as its main barcode,
// or as an additional one for the main barcode) is refused by name and stores nothing of it;
// the operator may go on with the other lines.
TEST_F(Dev4CodeExchange, APosnetCodeOfAnotherCardIsRefusedByName) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    write_all(dir + "/FISK/posnet.codes",
              "\"7\",\"5900000000010;5900000000077\"\r\n"     // SER's main barcode
              "\"7\",\"5900000000017\"\r\n"                   // SER's additional code
              "\"41\",\"5900000000010;5900000000017\"\r\n");  // SER's own
    stock_testing::ScreenShot first, second;
    keys().key('T').key('N');  // read; the goods' other codes kept
    keys().action(first.take()).key('N').action(second.take()).key('N');
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_NE(first.text.find("Kod kreskowy: 5900000000010 z kasy (PLU: 7) dla towaru: MLEKO"),
              std::string::npos)
        << first.text;
    EXPECT_NE(first.text.find("jako kod główny towaru: SER, mag.: 1"), std::string::npos)
        << first.text;
    EXPECT_NE(second.text.find("jako kod dodatkowy towaru: SER, mag.: 1"), std::string::npos)
        << second.text;
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (platform::rtrim(db::field_text(s, "material")) == "MLEKO") {
            EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "");
        }
    }
    EXPECT_EQ(codes().count("5900000000077"), 0u);
    EXPECT_EQ(codes()["5900000000017"], "SER/sent");
    EXPECT_EQ(keys().pending(), 0u);
}

// Nothing of a Posnet read goes without a word: a PLU no goods has is named even when the
// register gives it no code, and an additional code another card holds as its own additional
// code is named with that card, the line storing nothing (the other card keeps its code).
TEST_F(Dev4CodeExchange, APosnetReadNamesAPluOfNoGoodsAndACodeAnotherCardHolds) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    write_all(dir + "/FISK/posnet.codes",
              "\"99\",\"\"\r\n"
              "\"41\",\"5900000000099;5900000000031\"\r\n");  // 031: MLEKO's additional code
    stock_testing::ScreenShot first, second;
    keys().key('T').key('N');  // read; the goods' other codes kept
    keys().action(first.take()).key('N').action(second.take()).key('N');
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_NE(first.text.find("Brak w nagazynie towaru o numerze PLU: \"99\"!"), std::string::npos)
        << first.text;
    EXPECT_NE(second.text.find("Kod kreskowy: 5900000000031 z kasy (PLU: 41) dla towaru: SER"),
              std::string::npos)
        << second.text;
    EXPECT_NE(second.text.find("jako kod dodatkowy towaru: MLEKO, mag.: 1"), std::string::npos)
        << second.text;
    // Every mark cleared by the read, no code moved nor added.
    EXPECT_EQ(codes(), (std::map<std::string, std::string>{{"5900000000017", "SER/-"},
                                                           {"5900000000024", "SER/-"},
                                                           {"5900000000031", "MLEKO/-"},
                                                           {"5900000000048", "KEFIR/-"}}));
    db::WorkArea& s = area("stan_mag");
    s.go_to(ser);
    EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "5900000000010");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev4CodeExchange, RecordsOfTheCodesFile) {
    std::string plu, code;
    goods::daj_plu_kod("$00041\t5900000000017", plu, code);
    EXPECT_EQ(plu, padl("41", 13));
    EXPECT_EQ(code, "5900000000017");
    goods::daj_plu_kod("$5900000000017XYZ", plu, code);
    EXPECT_EQ(plu, padl("0", 13));
    EXPECT_EQ(code, "$590000000001");
    EXPECT_EQ(goods::d_getline(Value("7"), Value("123")), "$00007\t123          \r\n");
    EXPECT_EQ(goods::d_getline(Value("1234567890123"), Value()), "$1234567890123\r\n");
}

}  // namespace

namespace {

// A sending whose link leaves its error file logs the sendings' own text of the error; a read's
// keeps its own.
TEST_F(Dev4CodeExchange, ASendingsLinkErrorIsLoggedAsASendingsOne) {
    platform::fs::set_event_log_folder(dir);
    const struct {
        const char* what;
        bool posnet;
        const char* logged;
    } cases[] = {
        {"Delta", false, " 8528 Blad podczas dzialania link'a."},
        {"Posnet", true, " 8528 Blad podczas dzialania link'a."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(platform::fs::event_log_path());
        if (c.posnet) {
            link("  2  7", "posnnew.exe",
                 {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
            write_all(dir + "/FISK/posnet.fail", "");
            write_all(dir + "/FISK/codes.txt", "\"41\",\"590\",\"D\"\r\n");
        } else {
            link("  2  4", "sys600.exe", {{"eprom", Value("DEL20")}, {"numer", Value(" 12")}});
            write_all(dir + "/FISK/sys600.fail", "");
            write_all(dir + "/FISK/codes.txt", "#12\r\n#\r\n#\r\n$41\t590\r\n");
        }
        keys().key('N');  // the error file not viewed
        EXPECT_FALSE(c.posnet ? devices::kodypos2kasa("12", "codes.txt", "41")
                              : devices::kodydokasy("12", "codes.txt"));
        const std::string log = read_all(platform::fs::event_log_path());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("dzialania linka"), std::string::npos) << log;
        EXPECT_EQ(keys().pending(), 0u);
        std::filesystem::remove(dir + "/FISK/posnet.fail");
        std::filesystem::remove(dir + "/FISK/sys600.fail");
    }
    platform::fs::set_event_log_folder("");
}

// Each Posnet exchange ends its log under its own event with its own closing text: the end
// after the marks were written, or what was not written when a mark could not be (the codes
// table held by another station).
TEST_F(Dev4CodeExchange, APosnetExchangeLogsItsOwnEnd) {
    platform::fs::set_event_log_folder(dir);
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    const struct {
        const char* co;
        bool held;
        const char* logged;
    } cases[] = {
        {"12", false, " 8528 Koniec - OK"},
        {"13", false, " 8529 Koniec - OK"},
        {"14", false, " 8530 koniec - OK"},
        {"15", false, " 8531 koniec - OK"},
        {"12", true, " 8528 Zazn. kodow w kasie nie zapisane"},
        {"13", true, " 8529 Zazn. kodow w kasie nie usuniete"},
        {"14", true, " 8530 Zazn. kodow w kasie nie usuniete"},
        {"15", true, " 8531 Nieskasowane znacz. kodow w kasie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.co) + (c.held ? " held" : ""));
        std::filesystem::remove(platform::fs::event_log_path());
        const std::string co = c.co;
        std::vector<uint32_t> marks = co == "14" ? std::vector<uint32_t>{ser}
                                                 : std::vector<uint32_t>{a, b};
        if (co == "12") keys().key('N');  // no main barcodes
        bool result = false;
        if (c.held) {
            zel_test::StationHoldingTable other(area("kodykres").table().path());
            ASSERT_TRUE(other.locked());
            keys().key(platform::term::K_ENTER);  // the refusal's message
            result = goods::zap_kody(marks, co);
        } else {
            result = goods::zap_kody(marks, co);
        }
        EXPECT_EQ(result, !c.held);
        const std::string log = read_all(platform::fs::event_log_path());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(keys().pending(), 0u);
        while (keys().pending()) platform::term::inkey(0);
    }
    platform::fs::set_event_log_folder("");
}

// The codes of a Posnet register are read only through the newer link of a register driven
// through the driver library's DLL: an older Posnet is not called.
TEST_F(Dev4CodeExchange, AnOlderPosnetIsNotReadForItsCodes) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("ecr")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    write_all(dir + "/FISK/posnet.codes", "\"41\",\"5900000000099\"\r\n");
    std::string filename;
    EXPECT_FALSE(devices::p_kodyzkasy(filename));
    EXPECT_EQ(calls().find("posnnew.exe|"), std::string::npos) << calls();
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// A register code that the table holds for the same goods in another warehouse than the card of
// its PLU is the other warehouse's code: it is told of, and neither marked nor added again.
TEST_F(Dev4CodeExchange, ARegisterCodeOfTheGoodsInAnotherWarehouseIsToldOf) {
    add("kodykres", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"material", Value("SER")},
                     {"magazyn", Value(2)},
                     {"kodpaskowy", Value("5900000000079")},
                     {"przeslany", Value(false)}});
    write_all(dir + "/FISK/sys600.codes", kHeader + "$41\t5900000000079\r\n");
    std::string asked;
    keys().key('T').action([&] { asked = platform::term::screen_text(); }).key('N');
    goods::odcz_kodow();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("W bazie dodatkowych kodów kreskowych jest przypisany do"),
              std::string::npos)
        << asked;
    EXPECT_NE(asked.find("towaru: SER, w mag.: 2"), std::string::npos) << asked;
    EXPECT_EQ(codes()["5900000000079"], "SER/-");
    int records = 0;
    db::WorkArea& k = area("kodykres");
    for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
        k.go_to(r);
        if (!k.table().deleted() &&
            platform::rtrim(db::field_text(k, "kodpaskowy")) == "5900000000079")
            ++records;
    }
    EXPECT_EQ(records, 1);
}

// The Posnet codes file names the PLU as the goods card holds it: a PLU of twenty digits (the
// width of the card's field) is written digit for digit, never as the nearest number a
// calculation holds; a PLU written with leading zeros is the same PLU as without them.
TEST_F(Dev4CodeExchange, APosnetCodesFileKeepsAPluOfTwentyDigits) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    card("DLUGI", 1, 4, 5, {{"plu", Value("12345678901234567891")}});
    card("ZERA", 1, 6, 5, {{"plu", Value(padl("00041", 20))}});
    const uint32_t d = code("DLUGI", "5900000000093", false);
    const uint32_t z = code("ZERA", "5900000000109", false);
    keys().key('N');  // no main barcodes
    EXPECT_TRUE(goods::zap_kody({d, z, a}, "12"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(read_all(dir + "/FISK/posnet.sent"),
              "\"41\",\"5900000000017;5900000000109\",\"D\"\r\n"
              "\"12345678901234567891\",\"5900000000093\",\"D\"\r\n");
    EXPECT_EQ(codes()["5900000000093"], "DLUGI/sent");
}

// With PLU numbers unique per warehouse, a register serving warehouse 2 reads back the PLU of
// warehouse 2's goods: its codes and main barcode go to that goods item, not to the goods of
// the same number in the first warehouse of the register of warehouses.
TEST_F(Dev4CodeExchange, APosnetReadGoesToTheGoodsOfTheRegistersWarehouse) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")},
          {"port", Value("2")},
          {"szybkosct", Value(" 9600")},
          {"magazyn", Value(2)}});
    ASSERT_TRUE(db::_open_set("ID_MAGAZ", "S"));
    set("p_unik_plu", Value(true));
    const uint32_t in1 = card("SER1", 1, 10, 5,
                              {{"plu", Value(padl("42", 20))}, {"kodpaskowy", Value("5900000000116")}});
    const uint32_t in2 = card("SER2", 2, 10, 5, {{"plu", Value(padl("42", 20))}});
    write_all(dir + "/FISK/posnet.codes", "\"42\",\"5900000000099;5900000000062\"\r\n");
    keys().key('T').key('N');  // read; the goods' other codes kept
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(codes()["5900000000062"], "SER2/sent");
    db::WorkArea& s = area("stan_mag");
    s.go_to(in2);
    EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "5900000000099");
    s.go_to(in1);
    EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "5900000000116");
}

// A goods card whose main barcode the Posnet read replaces is a changed card: its change marks
// are set as every writer of a card sets them (imp_status from the exchange mark, stat_kwar
// emptied); a card the read leaves as it was keeps its marks.
TEST_F(Dev4CodeExchange, APosnetReadMarksTheCardWhoseMainBarcodeItChanged) {
    link("  2  7", "posnnew.exe",
         {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
    edit("stan_mag", ser, {{"imp_status", Value(7)}, {"stat_kwar", Value("K")}});
    const uint32_t same = card("CHLEB", 1, 2, 5,
                               {{"plu", Value(padl("43", 20))},
                                {"kodpaskowy", Value("5900000000123")},
                                {"imp_status", Value(7)},
                                {"stat_kwar", Value("K")}});
    write_all(dir + "/FISK/posnet.codes", "\"41\",\"5900000000099\"\r\n\"43\",\"5900000000123\"\r\n");
    keys().key('T').key('N');
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& s = area("stan_mag");
    s.go_to(ser);
    EXPECT_EQ(platform::rtrim(db::field_text(s, "kodpaskowy")), "5900000000099");
    EXPECT_EQ(db::field_num(s, "imp_status"), db::get_import(false));
    EXPECT_EQ(platform::rtrim(db::field_text(s, "stat_kwar")), "");
    s.go_to(same);
    EXPECT_EQ(db::field_num(s, "imp_status"), 7);
    EXPECT_EQ(platform::rtrim(db::field_text(s, "stat_kwar")), "K");
}

// A Delta codes file holds a code in 13 characters: a longer code (code 128) cut there would be
// another code, written into the register or deleted from it. It is told by name and, answered
// to go on, left out of the file; its sent mark stays as it was.
TEST_F(Dev4CodeExchange, ADeltaCodeLongerThanTheFileHoldsIsLeftOut) {
    const uint32_t longer = code("SER", "59000000000171234567", false);
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key('N');  // go on without it
    EXPECT_TRUE(goods::zap_kody({longer, a}, "12"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("59000000000171234567"), std::string::npos) << shot.text;
    EXPECT_EQ(sent(), kHeader + "$" + padl("41", 20) + "\t5900000000017\r\n");
    EXPECT_EQ(codes()["59000000000171234567"], "SER/-");
    EXPECT_EQ(codes()["5900000000017"], "SER/sent");

    edit("kodykres", longer, {{"przeslany", Value(true)}});
    keys().key('N');
    EXPECT_TRUE(goods::zap_kody({longer, a}, "13"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(sent(), kHeader + "$5900000000017\r\n");
    EXPECT_EQ(codes()["59000000000171234567"], "SER/sent");
}

}  // namespace

namespace {

// A code a Delta register holds for goods the program does not know it for is added to the
// goods card: the card carries the change marks every writer of a card sets; the card of a
// code the program knew already keeps them.
TEST_F(Dev4CodeExchange, ADeltaReadMarksTheCardItAddedACodeFor) {
    edit("stan_mag", ser, {{"imp_status", Value(7)}, {"stat_kwar", Value("K")}});
    write_all(dir + "/FISK/sys600.codes", kHeader + "$41\t5900000000055\r\n");
    keys().key('T');
    EXPECT_TRUE(goods::odcz_kodow());
    EXPECT_EQ(codes()["5900000000055"], "SER/sent");
    db::WorkArea& s = area("stan_mag");
    s.go_to(ser);
    EXPECT_EQ(db::field_num(s, "imp_status"), db::get_import(false));
    EXPECT_EQ(platform::rtrim(db::field_text(s, "stat_kwar")), "");
}

}  // namespace

namespace {

// A Delta register's code that another goods card holds as its main barcode is not given to
// the goods of the register's PLU: the code would stand for two goods. The read names the
// other card and stores nothing for the line.
TEST_F(Dev4CodeExchange, ADeltaCodeAnotherCardHoldsAsItsMainBarcodeIsRefusedByName) {
    write_all(dir + "/FISK/sys600.codes", kHeader + "$7\t5900000000010\r\n");  // SER's main
    stock_testing::ScreenShot asked;
    keys().key('T').action(asked.take()).key('N');
    goods::odcz_kodow();
    EXPECT_NE(asked.text.find("jako kod główny towaru: SER, mag.: 1"), std::string::npos)
        << asked.text;
    EXPECT_EQ(codes().count("5900000000010"), 0u);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

// With PLU numbers unique per warehouse a register serves the goods of its own warehouse: the
// same PLU in another warehouse is other goods, so the codes and goods of another warehouse
// marked with the register's own go into none of its files (Delta and Posnet, writing,
// deleting the marked codes and deleting a goods item's codes) and keep their sent marks; the
// register's own go as ever.
TEST_F(Dev4CodeExchange, ARegisterServingAWarehouseIsSentOnlyThatWarehousesCodes) {
    ASSERT_TRUE(db::_open_set("ID_MAGAZ", "S"));
    set("p_unik_plu", Value(true));
    const uint32_t ser2 = card("SER2", 2, 10, 5, {{"plu", Value(padl("41", 20))}});
    const uint32_t kef2 = card("KEFIR2", 2, 10, 5, {{"plu", Value(padl("43", 20))}});
    auto code2 = [&](const char* kod, bool sent) {
        return add("kodykres", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"material", Value("SER2")},
                                {"magazyn", Value(2)},
                                {"kodpaskowy", Value(kod)},
                                {"przeslany", Value(sent)}});
    };
    const uint32_t new2 = code2("5900000000079", false);
    const uint32_t sent2 = code2("5900000000093", true);
    const std::string p41 = padl("41", 20);
    struct Case {
        bool posnet;
        const char* co;
        std::vector<uint32_t> marks;
        std::string file;  // what the link receives
        std::map<std::string, std::string> after;
    };
    const std::string delta = kHeader;
    const std::vector<Case> cases = {
        {false, "12", {a, new2}, delta + "$" + p41 + "\t5900000000017\r\n",
         {{"5900000000017", "SER/sent"}, {"5900000000079", "SER2/-"}}},
        {false, "13", {b, sent2}, delta + "$5900000000024\r\n",
         {{"5900000000024", "SER/-"}, {"5900000000093", "SER2/sent"}}},
        {false, "14", {ser2, ser}, delta + "$" + p41 + "\r\n",
         {{"5900000000024", "SER/-"}, {"5900000000093", "SER2/sent"}}},
        {true, "12", {new2, a}, "\"41\",\"5900000000017\",\"D\"\r\n",
         {{"5900000000017", "SER/sent"}, {"5900000000079", "SER2/-"}}},
        {true, "13", {sent2, b}, "\"41\",\"5900000000024\",\"K\"\r\n",
         {{"5900000000024", "SER/-"}, {"5900000000093", "SER2/sent"}}},
        {true, "14", {kef2, ser2, ser}, "",
         {{"5900000000024", "SER/-"}, {"5900000000093", "SER2/sent"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.posnet ? "Posnet " : "Delta ") + c.co);
        if (c.posnet)
            link("  2  7", "posnnew.exe",
                 {{"eprom", Value("revox")}, {"port", Value("2")}, {"szybkosct", Value(" 9600")}});
        else
            link("  2  4", "sys600.exe", {{"eprom", Value("DEL20")}, {"numer", Value(" 12")}});
        for (uint32_t r : {a, b, new2, sent2})
            edit("kodykres", r, {{"przeslany", Value(r == b || r == sent2)}});
        std::filesystem::remove(dir + (c.posnet ? "/FISK/posnet.sent" : "/FISK/sys600.sent"));
        if (c.posnet && std::string(c.co) == "12") keys().key('N');  // no main barcodes
        EXPECT_TRUE(goods::zap_kody(c.marks, c.co));
        EXPECT_EQ(keys().pending(), 0u);
        if (c.posnet && std::string(c.co) == "14") {  // the link is given the goods' PLU
            EXPECT_NE(calls().find("|14|41"), std::string::npos) << calls();
            EXPECT_EQ(calls().find("|14|43"), std::string::npos) << calls();
        } else {
            EXPECT_EQ(read_all(dir + (c.posnet ? "/FISK/posnet.sent" : "/FISK/sys600.sent")),
                      c.file);
        }
        auto now = codes();
        for (const auto& [kod, mark] : c.after) EXPECT_EQ(now[kod], mark) << kod;
    }
}
