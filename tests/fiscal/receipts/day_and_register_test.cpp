// The printer's day from the menu and the device register: a shift report on a "DF301"
// printer records the closing of the shift in FISK_ZM and the next documents get the next
// shift; the daily report empties the printer's totals; a fiscal printer added in the empty
// register of the branch is written with its code and defaults.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "platform/fs/identity.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/fiscal/receipts/receipt_fixture.h"

using namespace fiscal_testing;
namespace term = platform::term;

namespace {

class Fisc2Day : public ReceiptTest {};

TEST_F(Fisc2Day, TheShiftReportClosesTheShiftAndTheNextTakesItsNumber) {
    pdev::VirtualFiscalPrinter& p = printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    EXPECT_EQ(fiscal::st_kodurz(), "  1     0");
    const std::string odn = save_receipt({{"A", "S", 1, 10}});
    ASSERT_TRUE(fiscal::_druk_parag(odn));
    EXPECT_EQ(p.shift_totals().total(), 1230);
    // "Zmiany", the shift's name, no packaging turnover.
    keys().key('Z').type("RANO").key(term::K_ENTER).key('N');
    fiscal::_dfzmiana(false);
    EXPECT_EQ(keys().pending(), 0u);
    const auto reports = journal("RAPORT-ZMIANY");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].fields.at("suma"), "12.30");
    EXPECT_EQ(reports[0].fields.at("A"), "12.30");
    EXPECT_EQ(p.shift_totals().total(), 0);
    ASSERT_TRUE(db::_open_set("FISK_ZM", "S"));
    db::WorkArea& zm = area("fisk_zm");
    std::vector<std::string> closed;
    for (zm.go_top(); !zm.eof(); zm.skip(1))
        closed.push_back(db::field_text(zm, "zaklad") + db::field_text(zm, "kodurz") + "|" +
                         db::field_text(zm, "zmiana") + "|" + db::field_text(zm, "nazwa_zm"));
    EXPECT_EQ(closed, std::vector<std::string>{"1  1|     0|RANO    "});
    db::_close_set("FISK_ZM");
    EXPECT_EQ(fiscal::st_kodurz(), "  1     1");
    // The daily report: the day's totals go.
    keys().key('F').key('T');
    fiscal::_dfzmiana(false);
    EXPECT_EQ(journal("RAPORT-DOBOWY").size(), 1u);
    EXPECT_EQ(p.day_totals().total(), 0);
    EXPECT_EQ(log_texts(8512), std::vector<std::string>{"Zamkniecie doby - OK."});
}

TEST_F(Fisc2Day, APrinterAddedInTheEmptyRegister) {
    // The register of a branch without devices.
    area("stan_mag");
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    {
        db::WorkArea& u = area("fisk_urz");
        db::AreaGuard g(u.number());
        for (u.go_top(); !u.eof(); u.skip(1)) {
            ASSERT_TRUE(db::_rec_lock());
            u.delete_record();
            db::_db_unlock(0);
        }
    }
    db::_close_set("FISK_URZ");
    printer();
    // The question on the empty list, the kind, the description, saved with Ctrl+W; Esc.
    keys().key('T').key(term::K_ENTER).type("Kasa 1").key(term::K_CTRL_W).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& u = area("fisk_urz");
    std::vector<std::string> rows;
    for (u.go_top(); !u.eof(); u.skip(1))
        rows.push_back(db::field_text(u, "kodurz") + "|" + db::field_text(u, "kodslo") + "|" +
                       platform::rtrim(db::field_text(u, "opis")) + "|" +
                       db::field_text(u, "szybkosct") + "|" + db::field_text(u, "port"));
    EXPECT_EQ(rows, std::vector<std::string>{"  1|  1  1|Kasa 1|  9600|1"});
    db::_close_set("FISK_URZ");
}

}  // namespace

namespace {

class Fisc3ModemSequences : public ReceiptTest {
  protected:
    std::string path() { return dir + "/FISK/MODKONF.TXT"; }
    std::string content() {
        std::ifstream in(path(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// The AT-sequence file of the installation from the register's F2: a missing file is not made
// for a viewer (false), is made empty for an editor; a confirmed text is written whole, Esc
// keeps the former one, a viewer's changes are never written.
TEST_F(Fisc3ModemSequences, TheFileIsShownMadeAndWrittenWhole) {
    std::filesystem::create_directories(dir + "/FISK");
    keys().key(term::K_ENTER);  // the message
    EXPECT_FALSE(fiscal::ed_mod_konf(false));
    EXPECT_FALSE(std::filesystem::exists(path()));

    keys().type("ATZ").key(term::K_CTRL_W);
    EXPECT_TRUE(fiscal::ed_mod_konf(true));
    EXPECT_EQ(content(), "ATZ");

    keys().type("X").key(term::K_ESC);
    EXPECT_TRUE(fiscal::ed_mod_konf(true));
    EXPECT_EQ(content(), "ATZ");

    // A viewer's window is only looked through: what is typed does not show in it.
    std::string shown;
    keys().type("Y").action([&] { shown = term::screen_text(); }).key(term::K_CTRL_W);
    EXPECT_TRUE(fiscal::ed_mod_konf(false));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(content(), "ATZ");
    EXPECT_NE(shown.find("ATZ"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("YATZ"), std::string::npos) << shown;
}

}  // namespace

namespace {

// The register's number of a goods unit: the slot where its code first stands, when that is a
// slot's start; " 1" otherwise.
TEST(Fisc3ElzabUnits, TheUnitNumberIsTheSlotOfTheCodesFirstOccurrence) {
    auto slots = [](std::initializer_list<std::pair<int, const char*>> filled) {
        std::string s(96, ' ');
        for (const auto& [n, code] : filled) s.replace(6 * (n - 1), 6, code);
        return s;
    };
    const struct {
        const char* name;
        const char* jm;
        std::string stopka;
        const char* number;
    } cases[] = {
        {"first slot", "     1", slots({{1, "     1"}}), " 1"},
        {"tenth slot", "     7", slots({{10, "     7"}}), "10"},
        {"the first of two slots", "     3", slots({{4, "     3"}, {9, "     3"}}), " 4"},
        {"in no slot", "     5", slots({{2, "     3"}}), " 1"},
        {"a blank table", "     5", std::string(96, ' '), " 1"},
        {"first found across two slots", "  1  2",
         slots({{2, "    1 "}, {3, " 2    "}, {5, "  1  2"}}), " 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fiscal::register_unit(c.jm, c.stopka), c.number);
    }
}

}  // namespace

namespace {

class Fisc3ElzabSend : public ReceiptTest {
  protected:
    void SetUp() override {
        ReceiptTest::SetUp();
        std::string stopka(96, ' ');
        stopka.replace(0, 6, "     1");
        stopka.replace(18, 6, "     2");
        stopka.replace(36, 6, "     5");
        for (auto [jm, nazwa] : {std::pair{"     1", "szt."}, std::pair{"     2", "kg"},
                                 std::pair{"     5", "opak."}})
            suite::append_to_table(db::table_folder("JM"), "JM",
                                   [jm = jm, nazwa = nazwa](db::WorkArea& w) {
                                       suite::append(w);
                                       suite::put(w, "jm", Value(jm));
                                       suite::put(w, "nazwa", Value(nazwa));
                                   });
        device_record("FISK_URZ", {{"przeds", Value("0001")},
                                   {"zaklad", Value("1")},
                                   {"kodurz", Value("  2")},
                                   {"kodslo", Value("  2  4")},
                                   {"opis", Value("Kasa ELZAB")},
                                   {"numer", Value(" 12")},
                                   {"stopka", Value(stopka)}});
        device_record("FISK_SLO",
                      {{"kodslo", Value("  2  4")}, {"komunik", Value("elzab.exe /k")}});
        ASSERT_TRUE(db::_open_set("FISK_URZ|FISK_SLO", "SS"));
        // The units dictionary, open in the program from its start.
        if (!db::areas().find("jm")) {
            ASSERT_TRUE(db::_open_set("JM", "S"));
            jm_opened = true;
        }
        for (const char* alias : {"fisk_urz", "fisk_slo"}) {
            db::WorkArea& w = area(alias);
            for (w.go_top(); !w.eof(); w.skip(1))
                if (db::field_text(w, "kodslo") == "  2  4") break;
            ASSERT_FALSE(w.eof()) << alias;
        }
        std::filesystem::create_directories(dir + "/FISK");
    }
    void TearDown() override {
        std::filesystem::remove(dir + "/DEBUG");
        db::_close_set("FISK_URZ");
        if (jm_opened) db::_close_set("JM");
        ReceiptTest::TearDown();
    }
    bool jm_opened = false;
};

// Without the register's link program nothing is written and the run log says so; in the test
// mode the definition file is written and kept: the register's number, two header lines and one
// line per slot with the unit's name cut to four characters.
TEST_F(Fisc3ElzabSend, TheUnitFileGoesToTheLinkProgram) {
    keys().key(term::K_ENTER);
    EXPECT_FALSE(fiscal::jm2kasa());
    EXPECT_EQ(log_texts(8500), std::vector<std::string>{"Nie znaleziono link'a kasy fiskalnej."});
    const std::string file = dir + "/FISK/" + platform::fs::nazwa_procesu().substr(2) + "f.jme";
    EXPECT_FALSE(std::filesystem::exists(file));

    { std::ofstream(dir + "/DEBUG"); }
    keys().key(term::K_ESC);  // the viewer
    EXPECT_TRUE(fiscal::jm2kasa());
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // szt. in slot 1, kg in slot 4, opak. cut to "opak" in slot 7, the other slots empty.
    std::string expected = "#12\r\n#\r\n#\r\n";
    for (int n = 1; n <= 16; ++n)
        expected += std::string("$").append(std::to_string(n)) + "\t" +
                    (n == 1 ? "szt." : n == 4 ? "kg" : n == 7 ? "opak" : "") + "\r\n";
    EXPECT_EQ(text, expected);
}

}  // namespace
