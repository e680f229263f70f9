#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal_check.h"
#include "fiscal/printer/printer.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/devices/collector.h"
#include "platform/text/codepage.h"
#include "tests/fiscal/printer/printer_fixture.h"

using namespace fiscal_testing;
namespace term = platform::term;
using app_testing::ScreenShot;

namespace {

class Dev3FiscalPrinter : public PrinterTest {};

TEST_F(Dev3FiscalPrinter, WithoutADriverNothingIsTouched) {
    add_device({});
    EXPECT_EQ(fiscal::_dfsymbol(), "");
    ScreenShot s;
    keys().action(s.take()).key(term::K_ENTER);
    EXPECT_FALSE(fiscal::_dfinit(false));
    EXPECT_NE(s.text.find("Moduł TK_RW nie jest przygotowany do pracy z drukarkami fiskalnymi !"),
              std::string::npos);
    Value n(7.0);
    EXPECT_FALSE(fiscal::fdgetlastt(n, Value()));
    EXPECT_EQ(n.num(), 7);
    EXPECT_TRUE(log_texts(8515).empty());
}

// The fiscal work check on an enterprise without devices: a kind asked for is refused with the
// line of its family; without a kind nothing is counted; a register without price history is
// refused before anything else.
TEST_F(Dev3FiscalPrinter, FiscalWorkCheckNamesTheMissingDevices) {
    struct Case {
        Value klucz;
        bool ok;
        const char* line;
    };
    for (const Case& c :
         {Case{Value("  1"), false, "żadnych drukarek fiskalnych !"},
          Case{Value("  2"), false, "żadnych kas fiskalnych !"},
          Case{Value(""), false, "żadnych urządzeń fiskalnych !"}, Case{Value(), true, nullptr}}) {
        SCOPED_TRACE(c.klucz.is_char() ? "[" + c.klucz.str() + "]" : std::string("no kind"));
        ScreenShot s;
        if (!c.ok) keys().action(s.take()).key(term::K_ENTER);
        EXPECT_EQ(fiscal::ok_fiskal(Value(0.0), c.klucz), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.line) {
            EXPECT_NE(s.text.find("Przedsiębiorstwo nie ma zdefiniowanych"), std::string::npos)
                << s.text;
            EXPECT_NE(s.text.find(c.line), std::string::npos) << s.text;
        }
    }
    platform::memvar::assign("sp_ceny", Value(true));
    ScreenShot s;
    keys().action(s.take()).key(term::K_ENTER);
    EXPECT_FALSE(fiscal::ok_fiskal(Value(0.0), Value()));
    EXPECT_NE(s.text.find("System musi działać z historią cen !"), std::string::npos) << s.text;
    platform::memvar::assign("sp_ceny", Value(false));
}

TEST_F(Dev3FiscalPrinter, InitialisesOnceWithTheDeviceRecord) {
    Device d;
    d.port = "2";
    d.sysop = 2;
    d.t1 = 0;
    d.szuflady = 2;
    d.portszuf = 3;
    d.numer = "  4";
    d.nip_novi = true;
    d.stopka = std::string(100, 'A') + std::string(100, 'B');
    add_device(d);
    add_kind("  1  1", "ABC", 10, 20);
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    p.drawer_names = {"Szuflada gl`o`wna"};
    p.footer_lines = 3;
    p.footer_length = 40;
    EXPECT_TRUE(fiscal::_dfinit(false));
    const std::vector<std::string> want = {
        "FDPARDRAWE 1 2",
        "FDPARDRAWE 2 2",
        "FDSTART DF301 2   9600 1 2",
        "FDPARPLU",
        "FDPARFOOTE",
        "FDDEFFOOTE " + std::string(100, 'A') + std::string(20, 'B')};
    EXPECT_EQ(p.sent(), want);
    const fiscal::PrinterSettings s = fiscal::akt_druk_get();
    EXPECT_EQ(s.nr_stan.as_num(), 4);
    EXPECT_EQ(s.il_szuf.as_num(), 2);
    EXPECT_EQ(s.port_s.as_num(), 3);
    EXPECT_EQ(s.typ_szuf.as_num(), 1);  // the only drawer type: no list
    EXPECT_TRUE(s.nip_novi.as_log());
    EXPECT_EQ(fiscal::st_kodurz(), "  1     0");
    EXPECT_EQ(log_texts(8515), std::vector<std::string>{"Inicjacja - OK"});
    // The printer's PLU parameters went into its kind record.
    ASSERT_TRUE(db::_open_set("FISK_SLO", "S"));
    db::WorkArea* k = db::areas().find("fisk_slo");
    k->go_top();
    EXPECT_EQ(platform::rtrim(db::field_text(*k, "znaki")), p.chars);
    EXPECT_EQ(db::field_num(*k, "maxplu"), p.max_plu);
    EXPECT_EQ(db::field_num(*k, "maxNazwa"), p.max_name);
    db::_close_set("FISK_SLO");

    // Once initialised the printer is not touched again.
    EXPECT_TRUE(fiscal::_dfinit(false));
    EXPECT_EQ(p.count("FDSTART"), 1);
    EXPECT_EQ(db::areas().find("fisk_urz"), nullptr);
}

TEST_F(Dev3FiscalPrinter, StartArguments) {
    add_device({});
    struct Case {
        const char* family;
        double sysop, t1;
        const char* start;
    } cases[] = {{"DF301", 2, 0, "FDSTART DF301 1   9600 1 2"},
                 {"DF301", 2, 1, "FDSTART DF301 1   9600 0 2"},
                 {"FP600", 3, 0, "FDSTART FP600 1   9600 5 3"},
                 {"DF301", 0, 0, "FDSTART DF301 1"},
                 {"DF301", 4, 0, "FDSTART DF301 1"}};
    for (const Case& c : cases) {
        change_device([&](db::WorkArea& w) {
            db::put_field(w, "sysop", Value(c.sysop));
            db::put_field(w, "t1", Value(c.t1));
        });
        pdev::VirtualFiscalPrinter& p = printer(c.family);
        keys().type("T");  // "Czy zainicjowac` drukarke` ?"
        EXPECT_TRUE(fiscal::_dfinit(true)) << c.start;
        ASSERT_EQ(p.count("FDSTART"), 1) << c.start;
        EXPECT_EQ(p.sent()[0], c.start);
    }
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3FiscalPrinter, AFailedStartWaitsForTheMenu) {
    add_device({});
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    p.results["FDSTART"] = -2;
    p.error_code = 258;
    p.error_group = "Brak papieru";
    p.error_detail = "Wl`o`z` papier";
    ScreenShot box;
    keys().action(box.take()).key(term::K_ENTER);  // the printer's own error: always shown
    EXPECT_FALSE(fiscal::_dfinit(false));
    EXPECT_NE(box.text.find("Informacja z drukarki fiskalnej => Brak papieru"), std::string::npos);
    EXPECT_EQ(log_texts(8511),
              (std::vector<std::string>{"mfeFunction", "Brak papieru", "Wl`o`z` papier"}));
    EXPECT_EQ(log_texts(8515), std::vector<std::string>{"Inicjacja - FAIL"});

    ScreenShot refused;
    keys().action(refused.take()).key(term::K_ENTER);
    EXPECT_FALSE(fiscal::_dfinit(false));
    EXPECT_NE(refused.text.find("Wykonaj opcję \"Inicjacja drukarki\" !"), std::string::npos);
    EXPECT_EQ(p.count("FDSTART"), 1);

    // From the menu, after the operator's yes, it starts again.
    p.results["FDSTART"] = 0;
    keys().type("T");
    EXPECT_TRUE(fiscal::_dfinit(true));
    EXPECT_EQ(p.count("FDSTART"), 2);
    EXPECT_EQ(log_texts(8515),
              (std::vector<std::string>{"Inicjacja - FAIL", "Inicjacja z menu", "Inicjacja - OK"}));
    EXPECT_EQ(keys().pending(), 0u);
}

// A folder for the fiscal files that cannot be made (a file stands in its place): the printer is
// not started and the initialisation answers false with a message; once the folder can be made
// the next call starts the printer.
TEST_F(Dev3FiscalPrinter, WithoutItsFolderThePrinterIsNotReady) {
    add_device({});
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    ASSERT_TRUE(platform::fs::writefile("FISK", "not a folder"));
    ScreenShot box;
    keys().action(box.take()).key(term::K_ENTER);
    EXPECT_FALSE(fiscal::_dfinit(false));
    EXPECT_NE(box.text.find("Nie można utworzyć katalogu plików fiskalnych \"FISK\" !"),
              std::string::npos)
        << box.text;
    EXPECT_EQ(p.count("FDSTART"), 0);
    EXPECT_TRUE(log_texts(8515).empty());

    ASSERT_EQ(platform::fs::ferase("FISK"), 0);
    EXPECT_TRUE(fiscal::_dfinit(false));
    EXPECT_EQ(p.count("FDSTART"), 1);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3FiscalPrinter, TheOperatorChoosesAmongSeveralPrinters) {
    Device a, b;
    b.kodurz = "  2";
    b.opis = "Druga";
    b.port = "3";
    add_device(a);
    add_device(b);
    pdev::VirtualFiscalPrinter& p = printer("FP600");
    ScreenShot list;
    keys().action(list.take()).key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_TRUE(fiscal::_dfinit(false));
    EXPECT_NE(list.text.find("Pracujące urządzenia"), std::string::npos);
    EXPECT_EQ(fiscal::st_kodurz(), "  2     0");
    ASSERT_FALSE(p.sent().empty());
    EXPECT_EQ(p.sent()[0], "FDSTART FP600 3");
    // Leaving the list from the menu: no printer, and on this family the state as it was.
    keys().type("T").key(term::K_ESC);
    EXPECT_FALSE(fiscal::_dfinit(true));
    EXPECT_EQ(fiscal::st_kodurz(), "        0");
    EXPECT_EQ(p.count("FDSTART"), 1);
    EXPECT_TRUE(fiscal::_dfinit(false));  // still initialised from before
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3FiscalPrinter, Footer) {
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    // A printer that takes no footer: said only when asked to show it.
    p.results["FDPARFOOTE"] = -3;
    fiscal::_dfdefstopka("Dziekujemy", 0, 0, false);
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    fiscal::_dfdefstopka("Dziekujemy", 0, 0, true);
    EXPECT_NE(shot.text.find("nie można definiować stopki paragonu"), std::string::npos);
    EXPECT_EQ(p.count("FDDEFFOOTE"), 0);
    // Lines and length given: the printer is not asked; a shorter text goes whole.
    fiscal::_dfdefstopka("Dziekujemy", 2, 20, false);
    EXPECT_EQ(p.sent().back(), "FDDEFFOOTE Dziekujemy");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3FiscalPrinter, SettingsStore) {
    const fiscal::PrinterSettings empty = fiscal::akt_druk_get();
    EXPECT_EQ(empty.nr_stan.as_num(), 1);
    EXPECT_EQ(empty.il_szuf.as_num(), 0);
    EXPECT_EQ(empty.port_s.as_num(), 1);
    EXPECT_EQ(empty.typ_szuf.as_num(), 1);
    EXPECT_EQ(empty.ceprom.as_str(), "");
    EXPECT_FALSE(empty.nip_novi.as_log());
    Value model("x");
    fiscal::akt_druk_set({Value(2.0), Value(1.0), Value(1.0), Value(1.0), Value(" MER30 "),
                          Value(false), Value(true)});
    EXPECT_TRUE(fiscal::akt_druk(Value("GET"), Value(), Value(), Value(), Value(), model));
    EXPECT_EQ(model.str(), "MER30");
    EXPECT_FALSE(fiscal::akt_druk(Value("XXX"), Value(), Value(), Value(), Value(), model));
}

TEST_F(Dev3FiscalPrinter, BuyersNipOnAReceipt) {
    Device d;
    d.eprom = "MER30";
    add_device(d);
    pdev::VirtualFiscalPrinter& df = printer("DF301");
    EXPECT_TRUE(fiscal::ok_nip_par());
    EXPECT_TRUE(df.sent().empty());  // not touched
    printer("FP600");
    EXPECT_TRUE(fiscal::ok_nip_par());
    change_device([](db::WorkArea& w) { db::put_field(w, "eprom", Value("MER20")); });
    keys().type("T");
    ASSERT_TRUE(fiscal::_dfinit(true));
    EXPECT_FALSE(fiscal::ok_nip_par());
}

TEST_F(Dev3FiscalPrinter, LastReceiptNumber) {
    pdev::VirtualFiscalPrinter& p = printer("FP600");
    p.last_number = 41;
    Value n(0.0);
    EXPECT_TRUE(fiscal::fdgetlastt(n, Value("MER30")));
    EXPECT_EQ(n.num(), 41);
    p.results["FDGETLASTT"] = -2;
    Value m(3.0);
    EXPECT_FALSE(fiscal::fdgetlastt(m, Value()));
    EXPECT_EQ(m.num(), 3);
}

TEST_F(Dev3FiscalPrinter, Drawer) {
    Device d;
    add_device(d);
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    auto settings = [](double drawers, double type) {
        fiscal::akt_druk_set({Value(1.0), Value(drawers), Value(2.0), Value(type), Value(""),
                              Value(false), Value(false)});
    };
    // No drawer: nothing asked.
    settings(0, 1);
    fiscal::_dfszuflady(false);
    settings(1, 0);
    fiscal::_dfszuflady(false);
    EXPECT_TRUE(p.sent().empty());
    // One drawer: the question, then drawer 1.
    settings(1, 1);
    keys().type("T");
    fiscal::_dfszuflady(false);
    EXPECT_EQ(p.sent(), (std::vector<std::string>{"FDDEFDRAWE 1 2", "FDDRAWEROP 1"}));
    // Three drawers: the list; the second chosen.
    settings(3, 2);
    ScreenShot list;
    keys().type("T").action(list.take()).key(term::K_DOWN).key(term::K_ENTER);
    fiscal::_dfszuflady(false);
    EXPECT_NE(list.text.find("       3"), std::string::npos);
    EXPECT_EQ(p.sent().back(), "FDDRAWEROP 2");
    // Esc in the list opens nothing; a refused drawer definition stops before the list.
    const size_t before = p.sent().size();
    keys().type("T").key(term::K_ESC);
    fiscal::_dfszuflady(false);
    EXPECT_EQ(p.count("FDDRAWEROP"), 2);
    p.results["FDDEFDRAWE"] = -1;
    keys().type("T").key(term::K_ENTER);  // the report's box
    fiscal::_dfszuflady(false);
    EXPECT_EQ(p.count("FDDRAWEROP"), 2);
    EXPECT_EQ(p.sent().size(), before + 2);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3FiscalPrinter, DeviceReportVerdicts) {
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    p.error_code = 0;
    const std::string line = platform::text::to_utf8(std::string(10, static_cast<char>(196)), 852);
    struct Case {
        int result;
        bool show;
        int verdict;
        bool box;
        std::vector<std::string> log;
    } cases[] = {
        {0, true, 0, false, {}},
        {1, false, 1, false, {"mfeImplementation", "Błąd zwrócony przez funkcję.", ""}},
        {-3, false, 1, false, {"mfeAssociation", "Błąd zwrócony przez funkcję.", ""}},
        {-1, true, 2, true, {"mfeApplication", "Błąd zwrócony przez funkcję.", ""}},
        {-2, false, 2, false, {"mfeFunction", "", ""}},  // the device reported no code
        {5, false, 2, false, {line, "Błąd zwrócony przez funkcję.", ""}},
    };
    for (const Case& c : cases) {
        const size_t logged = log_texts(8511).size();
        ScreenShot box;
        if (c.box) keys().action(box.take()).key(term::K_ENTER);
        EXPECT_EQ(fiscal::_dfbladkom(c.result, c.show), c.verdict) << c.result;
        std::vector<std::string> now = log_texts(8511);
        std::vector<std::string> added(now.begin() + static_cast<long>(logged), now.end());
        for (std::string& a : added) a = platform::text::to_utf8(a, 852);
        EXPECT_EQ(added, c.log) << c.result;
        if (c.box) {
            EXPECT_NE(box.text.find("Informacja z drukarki fiskalnej => Błąd zwrócony przez"),
                      std::string::npos);
        }
        EXPECT_EQ(keys().pending(), 0u) << c.result;
    }
}

TEST_F(Dev3FiscalPrinter, CollectorErrorDetails) {
    platform::devices::set_collector_error(7, "Brak transmisji", "Kolektor nie odpowiada");
    ScreenShot box, details;
    keys().action(box.take()).key(term::K_RIGHT).key(term::K_ENTER);
    keys().action(details.take()).key(term::K_ESC);
    keys().key(term::K_ENTER);
    EXPECT_EQ(fiscal::_dfbladkom(-2, false, false, Value(" 10  1"), "KL_TEST"), 2);
    EXPECT_NE(box.text.find("Informacja z kolektora danych => Brak transmisji"), std::string::npos);
    EXPECT_NE(details.text.find("#7"), std::string::npos);
    EXPECT_NE(details.text.find("KL_TEST"), std::string::npos);
    EXPECT_NE(details.text.find("Kolektor nie odpowiada"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// The device's detail text in the program's form shows with its Polish letters, on the
// details screen and in the whole-text window of F2.
TEST_F(Dev3FiscalPrinter, TheDetailTextShowsWithItsPolishLetters) {
    platform::devices::set_collector_error(7, "Bl`a`d transmisji",
                                           "Kolektor nie odpowiada na x`a`danie");
    ScreenShot details, whole;
    keys().action([] {}).key(term::K_RIGHT).key(term::K_ENTER);
    keys().action(details.take()).key(term::K_F2);
    keys().action(whole.take()).key(term::K_ENTER);
    keys().key(term::K_ESC);
    keys().key(term::K_ENTER);
    EXPECT_EQ(fiscal::_dfbladkom(-2, false, false, Value(" 10  1"), "KL_TEST"), 2);
    for (const ScreenShot* s : {&details, &whole}) {
        EXPECT_NE(s->text.find("Kolektor nie odpowiada na żądanie"), std::string::npos) << s->text;
        EXPECT_EQ(s->text.find('`'), std::string::npos) << s->text;
    }
    EXPECT_EQ(keys().pending(), 0u);
}

TEST(Dev3DetailText, LinesOfTheWholeDetailText) {
    auto lines = fiscal::detail_lines(std::string(57, 'a'));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "   " + std::string(57, 'a') + std::string(3, ' '));
    // A first line that would end inside a word ends at its last blank.
    lines = fiscal::detail_lines(std::string(50, 'a') + " " + std::string(10, 'b'));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(platform::rtrim(lines[0]), "   " + std::string(50, 'a'));
    EXPECT_EQ(platform::rtrim(lines[1]), std::string(10, 'b'));
    // A word longer than the width is split with "-".
    lines = fiscal::detail_lines(std::string(70, 'c'));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(platform::rtrim(lines[0]), "   " + std::string(56, 'c') + "-");
    EXPECT_EQ(platform::rtrim(lines[1]), std::string(14, 'c'));
    // More than 14 lines: the fourteenth ends with "...".
    std::string text;
    for (int i = 0; i < 30; ++i) text += std::string(59, 'x') + " ";
    lines = fiscal::detail_lines(text);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(platform::rtrim(lines[13]).substr(57), "...");
}

}  // namespace

namespace {

// The deposit balance of a day from the menu entry: the day of the form reaches the
// printer with the shift and the cashier; an "FP600" printer is told the function is not
// there; Esc in the form sends nothing; the "DEBUG" marker initialises nothing.
TEST_F(Dev3FiscalPrinter, DepositBalanceOfADay) {
    add_device({});
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    // A driver that does not take whole documents is sent nothing.
    ScreenShot form;
    keys().action(form.take()).key(term::K_ENTER);
    fiscal::_dfkaucje();
    EXPECT_EQ(p.count("WD_DRKAUCJE"), 0);
    EXPECT_NE(form.text.find("Wprowadź datę raportowania salda opakowań"), std::string::npos)
        << form.text;
    EXPECT_NE(form.text.find("Data raportowania salda opakowań:"), std::string::npos);
    p.whole_receipts = true;
    keys().key(term::K_ENTER);
    fiscal::_dfkaucje();
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(p.count("WD_DRKAUCJE"), 1);
    const std::vector<std::string> sent = p.sent();
    const auto at = std::find_if(sent.begin(), sent.end(),
                                 [](const std::string& s) { return s.starts_with("WD_DRKAUCJE"); });
    EXPECT_NE(at->find("  1     0"), std::string::npos) << *at;
    EXPECT_NE(at->find(platform::dtos(platform::today())), std::string::npos) << *at;

    keys().key(term::K_ESC);
    fiscal::_dfkaucje();
    EXPECT_EQ(p.count("WD_DRKAUCJE"), 1);

    ASSERT_TRUE(platform::fs::writefile("DEBUG", ""));
    ScreenShot test_mode;
    keys().key(term::K_ENTER).action(test_mode.take()).key(term::K_ENTER);
    fiscal::_dfkaucje();
    EXPECT_NE(test_mode.text.find("Wersja testowa bez inicjacji drukarki fiskalnej !"),
              std::string::npos);
    EXPECT_EQ(p.count("WD_DRKAUCJE"), 1);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3FiscalPrinter, DepositBalanceOnlyOnDf301) {
    add_device({});
    pdev::VirtualFiscalPrinter& p = printer("FP600");
    ScreenShot box;
    keys().action(box.take()).key(term::K_ENTER);
    fiscal::_dfkaucje();
    EXPECT_NE(box.text.find("dostępna jest wyłącznie na drukarkach DF301!"), std::string::npos);
    EXPECT_EQ(p.count("WD_DRKAUCJE"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// The cash box: a pay-in of 150.00 and a pay-out of 0.29 (to the grosz, though 0.29 × 100 falls
// short of 29 in binary) reach the printer with their signs, an amount of 0 is not accepted, Esc
// in the amount sends nothing, the state is asked; then the key sound.
TEST_F(Dev3FiscalPrinter, CashBoxAndKeySound) {
    add_device({});
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    keys().key('W').type("150").key(term::K_ENTER);       // pay-in
    keys().key('P').key(term::K_ENTER).key(term::K_ESC);  // 0 refused, then Esc
    keys().key('P').type("0.29").key(term::K_ENTER);      // pay-out
    keys().key('S');                                      // the state
    keys().key('K');                                      // the end
    fiscal::_dfobs_kasy();
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> box;
    for (const std::string& s : p.sent())
        if (s.starts_with("PSN_KASA")) box.push_back(s);
    EXPECT_EQ(box,
              (std::vector<std::string>{"PSN_KASA 150.00", "PSN_KASA -0.29", "PSN_KASA 0.00"}));

    keys().key('N');
    fiscal::_dfglos();
    keys().key(term::K_ESC);
    fiscal::_dfglos();
    EXPECT_EQ(p.count("PSN_GLOS"), 1);
    EXPECT_EQ(p.sent().back(), "PSN_GLOS N");
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// The receipt footer edited as the printer's lines: a changed line is stored and loaded into
// the printer at once; Esc stores and sends nothing.
TEST_F(Dev3FiscalPrinter, FooterEditedAndLoaded) {
    Device dev;
    dev.stopka = std::string(40, 'A') + std::string(40, 'B');
    add_device(dev);
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    ASSERT_TRUE(fiscal::_dfinit(false));
    const int loaded = p.count("FDDEFFOOTE");
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    w.go_top();

    keys().key(term::K_ESC);
    fiscal::fis_stopka();
    EXPECT_EQ(p.count("FDDEFFOOTE"), loaded);

    keys().key(term::K_ENTER).key(term::K_ENTER).type("Zapraszamy").key(term::K_ENTER);
    fiscal::fis_stopka();
    EXPECT_EQ(keys().pending(), 0u);
    const std::string want =
        std::string(40, 'A') + std::string(40, 'B') + platform::padr("Zapraszamy", 40);
    EXPECT_EQ(platform::left(db::field_text(w, "stopka"), 120), want);
    EXPECT_EQ(p.count("FDDEFFOOTE"), loaded + 1);
    EXPECT_EQ(p.sent().back(), "FDDEFFOOTE " + want);
    db::_close_set("FISK_URZ");
}

// A printer of more footer lines than the stored footer holds (six of 40 characters against
// 200): the editor offers the five lines that are kept, and what the printer receives is the
// footer as stored, so that the next start loads the same footer.
TEST_F(Dev3FiscalPrinter, AFooterLongerThanItsFieldIsEditedAsFarAsItIsKept) {
    add_device({});
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    p.footer_lines = 6;
    ASSERT_TRUE(fiscal::_dfinit(false));
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    w.go_top();
    for (int i = 0; i < 4; ++i) keys().key(term::K_ENTER);
    keys().type("Zapraszamy").key(term::K_ENTER);
    fiscal::fis_stopka();
    EXPECT_EQ(keys().pending(), 0u);
    const std::string want = std::string(160, ' ') + platform::padr("Zapraszamy", 40);
    EXPECT_EQ(db::field_text(w, "stopka"), want);
    EXPECT_EQ(p.sent().back(), "FDDEFFOOTE " + want);
    db::_close_set("FISK_URZ");
}

}  // namespace

namespace {

// The register's modem keys: Ctrl+F4 and F3 act only on a SYSTEM 600/ALFA register, Alt+F4
// only there and only for an operator who may edit, F2 on any device; leaving the modem screen
// with Esc and a password change refused for a modem not configured touch no device.
TEST_F(Dev3FiscalPrinter, ModemKeysOfTheRegister) {
    add_device({});
    Device kasa;
    kasa.kodurz = "  2";
    kasa.kodslo = "  2  4";
    kasa.opis = "Kasa ALFA";
    add_device(kasa);
    printer("FP600");
    ScreenShot printer_keys, f2, modem, password, units;
    std::filesystem::create_directories(dir + "/FISK");
    // On the printer: Ctrl+F4, Alt+F4 and F3 do nothing, F2 opens the modem's AT sequences.
    keys().key(term::K_CTRL_F4).key(term::K_ALT_F4).key(term::K_F3);
    keys().action(printer_keys.take()).key(term::K_F2);
    keys().action(f2.take()).key(term::K_ESC);
    // On the register every key opens its screen.
    keys().key(term::K_DOWN).key(term::K_CTRL_F4);
    keys().action(modem.take()).key(term::K_ESC).key(term::K_ALT_F4);
    keys().action(password.take()).key(term::K_ENTER).key(term::K_F3);
    keys().action(units.take()).key(term::K_ESC).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(printer_keys.text.find("dostępn"), std::string::npos);
    EXPECT_NE(f2.text.find("Sekwencje AT modemu do komunikacji z kasą"), std::string::npos)
        << f2.text;
    EXPECT_NE(modem.text.find("Konfiguracja modemu"), std::string::npos);
    EXPECT_NE(modem.text.find("Nie przypisany"), std::string::npos);
    EXPECT_NE(password.text.find("Wprowadź poprawny rodzaj wybierania centrali !"),
              std::string::npos)
        << password.text;
    EXPECT_NE(units.text.find("Jednostki miary w kasie ELZAB"), std::string::npos) << units.text;
    EXPECT_NE(units.text.find("Jednostka miary nr 16:"), std::string::npos);
    // Nothing of the devices changed.
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    std::vector<std::string> rows;
    for (w.go_top(); !w.eof(); w.skip(1))
        rows.push_back(db::field_text(w, "kodurz") + db::field_text(w, "kodslo"));
    EXPECT_EQ(rows, (std::vector<std::string>{"  1  1  1", "  2  2  4"}));
    db::_close_set("FISK_URZ");
}

// The family of a device kind: each test answers for its own codes only.
TEST_F(Dev3FiscalPrinter, FamiliesOfDeviceKinds) {
    using Test = bool (*)(const Value&);
    const std::pair<Test, std::vector<std::string>> families[] = {
        {fiscal::k_ps2000, {"  2  1", "  2  3"}}, {fiscal::k_entry, {"  2  2"}},
        {fiscal::k_sys600, {"  2  4"}},           {fiscal::k_sharp, {"  2  5"}},
        {fiscal::k_datecs, {"  2  6"}},           {fiscal::k_posnet, {"  2  7"}},
        {fiscal::k_novitus, {"  2  8"}}};
    const std::vector<std::string> all = {"  1  1", "  2  1", "  2  2", "  2  3", "  2  4",
                                          "  2  5", "  2  6", "  2  7", "  2  8", "  2  9",
                                          "  2",    "",       "2  4",   "  2  4 "};
    for (const auto& [test, mine] : families)
        for (const std::string& code : all)
            EXPECT_EQ(test(Value(code)), std::find(mine.begin(), mine.end(), code) != mine.end())
                << code;
    EXPECT_FALSE(fiscal::k_sys600(Value()));
    EXPECT_FALSE(fiscal::k_sys600(Value(24.0)));
}

}  // namespace

namespace {

// The device picker: a prefix left out means every device of the branch; the only device that
// qualifies is taken without a window, none gives three blanks.
TEST_F(Dev3FiscalPrinter, TheDevicePickerTakesTheOnlyDevice) {
    Device kasa;
    kasa.kodurz = "  2";
    kasa.kodslo = "  2  4";
    kasa.opis = "Kasa ALFA";
    add_device(kasa);
    EXPECT_EQ(fiscal::prac_fisk(Value(), Value(), Value(), Value()), "  2");
    EXPECT_EQ(fiscal::prac_fisk(Value(), Value(), Value(), Value("  2")), "  2");
    EXPECT_EQ(fiscal::prac_fisk(Value(), Value(), Value(), Value("  1")), "   ");
    EXPECT_EQ(fiscal::ile_fiskal(Value("")), 1);
}

}  // namespace

namespace {

// The coded "FP600" footer: each message leaves its room for the text; a blank footer reads
// with the cashier's line and no messages, and is written back as " 6", four " 0", a blank and
// 128 blanks; a message number out of range reads as none, and texts are cut to their room.
TEST(Fisc3Fp600Footer, TheCodedFooterIsReadAndWrittenByItsLayout) {
    const int rooms[19] = {22, 28, 31, 22, 27, 30, 26, 26, 30, 31,
                           25, 30, 26, 32, 24, 31, 22, 23, 22};
    for (int m = 0; m < 19; ++m) EXPECT_EQ(fiscal::fp6_room(m), rooms[m]) << m;
    const fiscal::Fp6Footer blank = fiscal::fp6_read(std::string(139, ' '));
    EXPECT_TRUE(blank.cashier);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blank.message[i], 0);
        EXPECT_EQ(blank.text[i], std::string(22, ' '));
    }
    EXPECT_EQ(fiscal::fp6_write(blank), " 6 0 0 0 0" + std::string(129, ' '));

    std::string coded = " 0 316 440 ";
    coded += platform::padr("KARTA LUB GOTOWKA", 32);
    coded += platform::padr("PLATNOSC KARTA VISA MASTERCARD", 32);
    coded += platform::padr("DZIEKUJEMY", 32);
    coded += platform::padr("X", 32);
    const fiscal::Fp6Footer f = fiscal::fp6_read(coded);
    EXPECT_FALSE(f.cashier);
    EXPECT_EQ(f.message[0], 3);
    EXPECT_EQ(f.message[1], 16);
    EXPECT_EQ(f.message[2], 4);
    EXPECT_EQ(f.message[3], 0);                      // 40 is out of range
    EXPECT_EQ(f.text[1], "PLATNOSC KARTA VISA MA");  // the room of message 16: 22
    EXPECT_EQ(f.text[2], platform::padr("DZIEKUJEMY", 27));
    const std::string again = fiscal::fp6_write(f);
    EXPECT_EQ(again.size(), 139u);
    EXPECT_EQ(again.substr(0, 11), " 0 316 4 0 ");
    EXPECT_EQ(fiscal::fp6_read(again).text[1], f.text[1]);
}

}  // namespace

namespace {

// On an "FP600" printer driven whole-receipt under a Windows system (sysop 2) F9 opens the coded
// footer: Esc stores and sends the footer as it was; a text typed on line 2 is stored coded and
// sent.
TEST_F(Dev3FiscalPrinter, TheFp600FooterIsDefinedCoded) {
    Device dev;
    dev.sysop = 2;
    add_device(dev);
    pdev::VirtualFiscalPrinter& p = printer("FP600");
    p.whole_receipts = true;
    ASSERT_TRUE(fiscal::_dfinit(false));
    const int loaded = p.count("FDDEFFOOTE");
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    w.go_top();

    keys().key(term::K_ESC);
    fiscal::fis_stopka();
    EXPECT_EQ(p.count("FDDEFFOOTE"), loaded + 1);
    EXPECT_EQ(platform::alltrim(db::field_text(w, "stopka")), "");

    // Field 1 the cashier's line, field 2 line 2's message, field 3 its text.
    keys().key(term::K_DOWN).key(term::K_DOWN).type("Dziekujemy").key(term::K_ENTER);
    keys().key(term::K_CTRL_W);
    fiscal::fis_stopka();
    EXPECT_EQ(keys().pending(), 0u);
    const std::string stored = db::field_text(w, "stopka");
    EXPECT_EQ(stored.substr(0, 11), " 6 0 0 0 0 ");
    EXPECT_EQ(stored.substr(11, 32), platform::padr("Dziekujemy", 32));
    EXPECT_EQ(p.count("FDDEFFOOTE"), loaded + 2);
    db::_close_set("FISK_URZ");
}

}  // namespace

namespace {

// The information screen: the two free resources each from its own figure; a driver asked one
// fact at a time shows the marker where the printer does not offer a value and no seventh
// rate; a driver that gives everything at once shows the seventh rate too.
TEST_F(Dev3FiscalPrinter, TheInformationScreenShowsEachFactOnce) {
    Device d;
    add_device(d);
    add_kind("  1  1", "ABC", 10, 20);
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    p.last_number = 41;
    p.whole = false;
    ASSERT_TRUE(fiscal::_dfinit(false));
    p.results["FDPARPLU"] = 1;
    ScreenShot one_by_one, at_once;
    keys().action(one_by_one.take()).key(term::K_ENTER);
    fiscal::_dfinfo();
    EXPECT_NE(one_by_one.text.find("odzyskiwalne    : 100.00%"), std::string::npos)
        << one_by_one.text;
    EXPECT_NE(one_by_one.text.find("nieodzyskiwalne :  99.95%"), std::string::npos)
        << one_by_one.text;
    EXPECT_NE(one_by_one.text.find("wartość PLU = |||NIM|||, długość nazwy = |||NIM|||"),
              std::string::npos)
        << one_by_one.text;
    EXPECT_EQ(one_by_one.text.find(" G="), std::string::npos) << one_by_one.text;
    EXPECT_NE(one_by_one.text.find("Ostatni nr :     41"), std::string::npos) << one_by_one.text;
    p.whole = true;
    p.results.erase("FDPARPLU");
    keys().action(at_once.take()).key(term::K_ENTER);
    fiscal::_dfinfo();
    EXPECT_NE(at_once.text.find(" G="), std::string::npos) << at_once.text;
    EXPECT_EQ(at_once.text.find("|||NIM|||"), std::string::npos) << at_once.text;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// The fiscal day: begun after the question and logged; ended with the daily report, an
// "FP600" printer without the report choice and with its EPROM kind.
TEST_F(Dev3FiscalPrinter, TheFiscalDayIsBegunAndEndedOnAnFp600) {
    Device dev;
    dev.eprom = "E7";
    add_device(dev);
    pdev::VirtualFiscalPrinter& p = printer("FP600");
    keys().key(term::K_ENTER);  // yes, begin
    fiscal::_dfzmiana(true);
    EXPECT_EQ(p.count("FDBEGINSHI"), 1);
    keys().key(term::K_ENTER);  // yes, end (no report choice)
    fiscal::_dfzmiana(false);
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(p.count("FDSHIFTEND"), 1);
    const std::vector<std::string> sent = p.sent();
    const auto at = std::find_if(sent.begin(), sent.end(),
                                 [](const std::string& s) { return s.starts_with("FDSHIFTEND"); });
    EXPECT_EQ(*at, "FDSHIFTEND E7");
    EXPECT_EQ(log_texts(8512),
              (std::vector<std::string>{"Rozpoczecie doby - OK.", "Zamkniecie doby - OK."}));
}

// On a "DF301" printer the report is chosen; Esc there ends nothing; the daily report goes
// without an EPROM kind.
TEST_F(Dev3FiscalPrinter, TheFiscalDayOfADf301IsEndedByTheChosenReport) {
    Device dev;
    dev.eprom = "E7";
    add_device(dev);
    pdev::VirtualFiscalPrinter& p = printer("DF301");
    keys().key(term::K_ESC);
    fiscal::_dfzmiana(false);
    EXPECT_EQ(p.count("FDSHIFTEND"), 0);
    EXPECT_EQ(p.count("FDPARMAXSH"), 0);
    keys().key(term::K_ENTER).key(term::K_ENTER);  // "Fiskalny dobowy", then yes
    fiscal::_dfzmiana(false);
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(p.count("FDSHIFTEND"), 1);
    const std::vector<std::string> sent = p.sent();
    const auto at = std::find_if(sent.begin(), sent.end(),
                                 [](const std::string& s) { return s.starts_with("FDSHIFTEND"); });
    EXPECT_EQ(*at, "FDSHIFTEND");
    EXPECT_EQ(log_texts(8512), (std::vector<std::string>{"Zamkniecie doby - OK."}));
}

}  // namespace
