// The device price list into the PLU table of the fiscal printer: one PLU definition per entry in
// PLU order between the start and the end of the definition, the name cut, upper-cased and in
// the printer's letters, the fiscal rate letter of the entry's VAT symbol; a failing entry handed
// to the interruption question, the definition ended on every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/fs/files.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "tests/fiscal/receipts/receipt_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace pdev = platform::devices;
namespace term = platform::term;
namespace text = platform::text;

class Dev6PluList : public fiscal_testing::ReceiptTest {
  protected:
    void SetUp() override {
        ReceiptTest::SetUp();
        const auto* s = platform::suite::find_schema("FISKAL");
        ASSERT_NE(s, nullptr);
        platform::suite::create_table(dir, *s);
        ASSERT_TRUE(db::_open_local(dir, "FISKAL", "fiskal", "E"));
        ASSERT_TRUE(db::_open_set("FISK_URZ|FISK_SLO", "SS"));
        db::WorkArea& u = area("fisk_urz");
        u.go_top();
    }
    void TearDown() override {
        db::_close_only("fiskal");
        if (db::_test_open("FISK_URZ")) db::_close_set("FISK_URZ");
        ReceiptTest::TearDown();
    }
    void entry(const char* plu, const std::string& nazwa, const char* vat,
               const char* przeds = "0001") {
        add("fiskal", {{"przeds", Value(przeds)},
                       {"zaklad", Value("1")},
                       {"plu", Value(platform::padl(plu, 20))},
                       {"nazwa", Value(nazwa)},
                       {"vat_symbol", Value(vat)}});
    }
    // The PLU-definition calls the printer was sent, in order.
    static std::vector<std::string> plu_calls(const pdev::VirtualFiscalPrinter& p) {
        std::vector<std::string> out;
        for (const std::string& s : p.sent())
            if (s.rfind("FDPARDEFPL", 0) == 0 || s.rfind("FDBEDEFPLU", 0) == 0 ||
                s.rfind("FDDEFPLU", 0) == 0 || s.rfind("FDENDDEFPL", 0) == 0)
                out.push_back(s);
        return out;
    }
    std::vector<std::string> journal_names() {
        std::vector<std::string> out;
        for (const auto& r : pdev::read_printer_journal(dir + "/" + pdev::kPrinterJournal))
            if (r.name.rfind("PLU", 0) == 0) out.push_back(r.name);
        return out;
    }
};

// Every entry defined in PLU order (the list's order 2, which stays the caller's afterwards),
// the name cut to the printer's name length before it is upper-cased and turned into the
// printer's letters, the rate the printer's letter; the definition recorded in the printer's
// journal and read back by the next start; the OK event written.
TEST_F(Dev6PluList, EveryEntryBecomesOnePluOfThePrinter) {
    pdev::VirtualFiscalPrinter& p = printer();
    p.max_name = 12;
    entry("7", text::_p("x`o`l`ty ser gouda"), "T");
    entry("12", "kefir naturalny", "S");
    entry("3", "mleko", "O");
    db::WorkArea& f = area("fiskal");
    f.set_order(1);
    f.go_to(2);
    EXPECT_TRUE(devices::sendcsf());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(f.order_number(), 1);
    EXPECT_EQ(f.recno(), 2u);
    const std::string yellow = "\xaf\xd3\xa3TY SER GO";  // "ŻÓŁTY SER GO" in Windows-1250
    EXPECT_EQ(plu_calls(p), (std::vector<std::string>{"FDPARDEFPL", "FDBEDEFPLU",
                                                      "FDDEFPLU 3 C MLEKO       ",
                                                      "FDDEFPLU 7 B " + yellow,
                                                      "FDDEFPLU 12 A KEFIR NATURA",
                                                      "FDENDDEFPL"}));
    EXPECT_EQ(journal_names(),
              (std::vector<std::string>{"PLU-POCZATEK", "PLU", "PLU", "PLU", "PLU-KONIEC"}));
    auto again = pdev::VirtualFiscalPrinter::in_folder(dir);
    ASSERT_EQ(again->plu_table().size(), 3u);
    EXPECT_EQ(again->plu_table().at(12).name, "KEFIR NATURA");
    EXPECT_EQ(again->plu_table().at(12).rate, "A");
    EXPECT_EQ(again->plu_table().at(7).rate, "B");
    EXPECT_EQ(log_texts(8500), std::vector<std::string>{"Cennik do drukarki fisk. - OK"});
}

// Another enterprise's list left in the station's table never reaches this printer.
TEST_F(Dev6PluList, AnotherEnterprisesEntriesAreNotDefined) {
    pdev::VirtualFiscalPrinter& p = printer();
    entry("4", "obcy", "S", "0002");
    entry("3", "mleko", "O");
    EXPECT_TRUE(devices::sendcsf());
    EXPECT_EQ(plu_calls(p), (std::vector<std::string>{"FDPARDEFPL", "FDBEDEFPLU",
                                                      "FDDEFPLU 3 C " + platform::padr("MLEKO", 40),
                                                      "FDENDDEFPL"}));
}

// An empty list: the definition begun and ended with no PLU; true.
TEST_F(Dev6PluList, AnEmptyListBeginsAndEndsTheDefinition) {
    pdev::VirtualFiscalPrinter& p = printer();
    EXPECT_TRUE(devices::sendcsf());
    EXPECT_EQ(plu_calls(p),
              (std::vector<std::string>{"FDPARDEFPL", "FDBEDEFPLU", "FDENDDEFPL"}));
    EXPECT_TRUE(p.plu_table().empty());
    EXPECT_EQ(log_texts(8500), std::vector<std::string>{"Cennik do drukarki fisk. - OK"});
}

// A failing second entry (a VAT symbol without a fiscal rate, a PLU the printer refuses) is not
// defined and asks whether to stop: stopped, the third is not sent; not stopped, it is; either
// way the result is false, the definition is ended and no OK event is written. A refused start
// sends no PLU and still ends the definition.
TEST_F(Dev6PluList, AFailingEntryEndsTheLoadingFalse) {
    const struct {
        const char* name;
        const char* vat2;  // the second entry's VAT symbol (X: the printer's rate E, not set)
        bool stop;         // the answer to "Czy przerwac` wykonywanie ?"
        int begin_answer;  // the printer's answer to the start of the definition
        std::vector<std::string> defined;
        const char* logged;
    } cases[] = {
        {"vat, stopped", "Q", true, 0, {"1 A"}, "Konwersja VAT - FAIL."},
        {"vat, go on", "Q", false, 0, {"1 A", "9 A"}, "Konwersja VAT - FAIL."},
        {"plu refused, stopped", "X", true, 0, {"1 A", "5 E"}, nullptr},
        {"plu refused, go on", "X", false, 0, {"1 A", "5 E", "9 A"}, nullptr},
        {"start refused", "S", false, -2, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        area("fiskal").table().zap();
        entry("1", "pierwszy", "S");
        entry("5", "drugi", c.vat2);
        entry("9", "trzeci", "S");
        platform::fs::e_filedelete(dir + "/" + pdev::kPrinterJournal);
        pdev::VirtualFiscalPrinter& p = printer();
        p.rates[4] = -1;
        if (c.begin_answer != 0) p.results["FDBEDEFPLU"] = c.begin_answer;
        keys().key(term::K_ENTER);  // the failure's message
        if (c.begin_answer == 0) keys().type(c.stop ? "T" : "N");
        const size_t before = log_texts(8500).size();
        EXPECT_FALSE(devices::sendcsf());
        EXPECT_EQ(keys().pending(), 0u);
        std::vector<std::string> defined;
        for (const std::string& s : plu_calls(p))
            if (s.rfind("FDDEFPLU ", 0) == 0) defined.push_back(s.substr(9, s.find(' ', 9) - 9 + 2));
        EXPECT_EQ(defined, c.defined);
        EXPECT_EQ(plu_calls(p).back(), "FDENDDEFPL");
        EXPECT_FALSE(p.plu_definition_open());
        EXPECT_EQ(p.plu_table().count(5), 0u);
        EXPECT_EQ(p.plu_table().count(9), c.stop || c.begin_answer != 0 ? 0u : 1u);
        std::vector<std::string> log = log_texts(8500);
        log.erase(log.begin(), log.begin() + static_cast<long>(before));
        EXPECT_EQ(log, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
}

}  // namespace
