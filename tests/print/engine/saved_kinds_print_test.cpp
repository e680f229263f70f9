// The printouts to a file of documents at the widest values, through the document print as the
// program prints them: an internal receipt the warehouse save made as wide as its header's value
// field, of a customer whose card is filled to every width, through the warehouse documents'
// form, and the demo's value correction of that customer through the correction's form. Every
// value prints whole, the name broken over the lines of its field at a blank; no amount turns
// into stars.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/term/console.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/print_dev.h"
#include "posting/statements/statements.h"
#include "print/engine/engine.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class SavedKindsPrint : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& [n, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"pt_wart_s", Value("999 999 999 999.99")},
                 {"pt_podat_s", Value("999 999 999 999.99")},
                 {"pikoperator", Value("Demo")},
                 {"sp_dwa", Value(false)},
                 {"p_licz_wie", Value(60)}})
            mv::declare_public(n) = v;
        platform::tk::set_report_folder(dir);
        for (const char* t : {"POZ_FAKT", "POZ_FA1"})
            if (!db::areas().find(t)) {
                ASSERT_TRUE(db::_open_set(t, "")) << t;
            }
    }
    void TearDown() override {
        platform::tk::set_report_folder("");
        ExportTest::TearDown();
    }
    // One copy printed to a report file; its lines in UTF-8 without the frame's sides, the
    // print's answer in ok.
    std::vector<std::string> print(const std::string& odn, const char* jaka, bool& ok,
                                   std::string& all) {
        platform::tk::choose_device(platform::tk::Device::File, "wydruk.txt");
        EXPECT_TRUE(platform::tk::dev_open());
        Value kom(false);
        stand_on(odn);
        ok = print::druk_fakt(Value(db::field_text(area("naglowek"), "odnosnik")), Value(1),
                              Value(jaka), Value(1), &kom, Value(""), Value(false), Value());
        EXPECT_TRUE(platform::tk::dev_close());
        std::string s;
        EXPECT_TRUE(platform::fs::readfile(dir + "/wydruk.txt", s));
        all = platform::text::to_utf8(s, 852);
        std::vector<std::string> lines;
        std::istringstream in(all);
        const std::string side = "\xe2\x94\x82";
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.rfind(side, 0) == 0) l = l.substr(side.size());
            if (l.size() >= side.size() && l.compare(l.size() - side.size(), side.size(), side) == 0)
                l = l.substr(0, l.size() - side.size());
            lines.push_back(platform::rtrim(l));
        }
        return lines;
    }
    // The lines from the one beginning with label up to the one holding until, each trimmed,
    // the label taken off the first.
    static std::vector<std::string> block(const std::vector<std::string>& lines,
                                          const std::string& label, const std::string& until) {
        std::vector<std::string> b;
        size_t i = 0;
        while (i < lines.size() && lines[i].rfind(label, 0) != 0) ++i;
        for (; i < lines.size() && lines[i].find(until) == std::string::npos; ++i)
            b.push_back(platform::alltrim(b.empty() ? lines[i].substr(label.size()) : lines[i]));
        return b;
    }
    static std::string utf8(const std::string& t) {
        return platform::text::to_utf8(platform::alltrim(t), 852);
    }
};

}  // namespace

// The internal receipt of 2 lines of 4 999 999 at 999.99 (9 999 898 000.02, 13 characters
// without the thousands blanks) of the widest customer, printed by the form its header proposes
// ("w"): the customer's name whole over the lines of its 60 characters, the street with the
// house number, the postal code and the town whole, the value whole under the table. In the
// item table the form's columns are narrower than the line's quantity (4999999.000 in 9) and
// value (4999949000.01 in 10): those cells are stars across the column, the engine's rule, never
// a number cut; the price beside them whole.
TEST_F(SavedKindsPrint, TheWidestInternalReceiptPrintsWhole) {
    const std::string pw = save_internal("3", 4999999, 999.99);
    const std::map<std::string, std::string> v = widest_customer(pw);
    ASSERT_FALSE(v.empty());
    put("naglowek", "rodzaj_fa", Value(warehouse::daj_format("3")));
    bool ok = false;
    std::string all;
    const std::vector<std::string> l = print(pw, "zakup", ok, all);
    EXPECT_TRUE(ok);
    int rows = 0;
    for (const std::string& s : l)
        if (s.find("999.99") != std::string::npos && s.find("Wartość") == std::string::npos) {
            ++rows;
            EXPECT_NE(s.find(" ********* "), std::string::npos) << s;
            EXPECT_NE(s.find("    999.99**********"), std::string::npos) << s;
            EXPECT_EQ(s.find("4999"), std::string::npos) << s;
        }
    EXPECT_EQ(rows, 2) << all;
    const std::vector<std::string> who = block(l, "Kontrahent:", "NIP:");
    std::string joined;
    for (const std::string& s : who) joined += (joined.empty() ? "" : " ") + s;
    EXPECT_EQ(joined, utf8(v.at("nazwa")) + " " + utf8(v.at("ulica")) + " " + v.at("nr_d") +
                          ", " + v.at("kod") + " " + utf8(v.at("miasto")))
        << all;
    bool value = false;
    for (const std::string& s : l)
        if (s.rfind("Wartość netto:", 0) == 0)
            value = s.find("9 999 898 000.02") != std::string::npos ||
                    s.find("9999898000.02") != std::string::npos;
    EXPECT_TRUE(value) << all;
}

// The demo's value correction (56.25 net, 4.50 VAT lowered) of the widest customer, printed by
// the correction's form: the buyer's name, street with house number, postal code and town
// whole, the corrected invoice's buyer whole too, the amounts whole, no stars.
TEST_F(SavedKindsPrint, TheWidestCustomersValueCorrectionPrintsWhole) {
    const std::map<std::string, std::string> v = widest_customer("5");
    ASSERT_FALSE(v.empty());
    bool ok = false;
    std::string all;
    const std::vector<std::string> l = print("5", "sprzedaz", ok, all);
    EXPECT_TRUE(ok);
    EXPECT_EQ(all.find('*'), std::string::npos) << all;
    const std::vector<std::string> who = block(l, "Nabywca:", "NIP:");
    std::string joined;
    for (const std::string& s : who) joined += (joined.empty() ? "" : " ") + s;
    EXPECT_EQ(joined, utf8(v.at("nazwa")) + " " + utf8(v.at("ulica")) + " " + v.at("nr_d") +
                          ", " + v.at("kod") + " " + utf8(v.at("miasto")))
        << all;
    EXPECT_NE(all.find("Nabywca na fakturze korygowanej: " + utf8(v.at("nazwa")).substr(0, 20)),
              std::string::npos)
        << all;
    bool rate = false;
    for (const std::string& s : l)
        if (s.rfind("Razem", 0) == 0)
            rate = s.find("-56.25") != std::string::npos && s.find("-4.50") != std::string::npos &&
                   s.find("-60.75") != std::string::npos;
    EXPECT_TRUE(rate) << all;
}

// The printed statement of documents over the demo's two invoices made as wide as their headers'
// fields hold (9 999 999 999.99 net and 2 299 999 999.99 VAT each, 12 299 999 999.98 gross) and
// dated today, the first of the widest customer: each row and the grand total (19 999 999 999.98
// net, 24 599 999 999.96 gross, 4 599 999 999.98 VAT) whole in the picture's columns, the
// customer's code and name in the row's 40 characters (cut there, as the row has them).
TEST_F(SavedKindsPrint, TheStatementOfTheWidestInvoicesPrintsItsTotalsWhole) {
    const std::map<std::string, std::string> v = widest_customer("1");
    ASSERT_FALSE(v.empty());
    for (const char* odn : {"1", "3"}) {
        stand_on(odn);
        put("naglowek", "data_dok", Value(platform::today()));
        put("naglowek", "wartosc", Value(9999999999.99));
        put("naglowek", "kw_podatku", Value(2299999999.99));
        put("naglowek", "do_vat", Value(0));
    }
    for (const auto& [n, val] : std::initializer_list<std::pair<const char*, Value>>{
             {"p_graf", Value(false)},
             {"sp_waski", Value(false)},
             {"sp_lmargin", Value(0)},
             {"_wrk_fk", Value(false)},
             {"p_fk", Value(false)},
             {"_wrk_rozrach", Value(false)},
             {"_wrk_ksiega", Value(false)},
             {"p_ksiega", Value(false)},
             {"_wrk_ryczalt", Value(false)},
             {"p_ryczalt", Value(false)},
             {"_wrk_vat", Value(true)},
             {"p_vat", Value(true)}})
        mv::declare_public(n) = val;
    const platform::Date today = platform::today();
    mv::PrivateScope scope;
    for (auto [n, val] : {std::pair<const char*, Value>{"tekst_1", Value("M")},
                          {"okres", Value(platform::dtos(today).substr(0, 6))},
                          {"_data_dok", Value(platform::bom(today))},
                          {"_data_od", Value(platform::bom(today))},
                          {"_data_do", Value(platform::eom(today))},
                          {"_dokument", Value("Fa ")},
                          {"tekst_3", Value("Wszystkie")},
                          {"tekst_4", Value("Wszyscy")},
                          {"_kontrahent", Value("     0")},
                          {"_odnosnik", Value("")},
                          {"brak_faktur", Value(false)},
                          {"_waluta", Value("")},
                          {"jest_waluta", Value(false)},
                          {"_szablon", Value("")}})
        scope.declare(n, val);
    for (const char* n :
         {"global_wn", "global_wb", "global_podat", "suma_wn", "suma_wb", "suma_podat"})
        scope.declare(n, Value(0));
    scope.declare("dev_tytul", Value::array(7));
    scope.declare("dev_stopka", Value::array(4));
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value(std::string("00011Fa "))));
    db::areas().select_area(area("naglowek").number());
    area("naglowek").set_order(1);
    platform::tk::choose_device(platform::tk::Device::File, "zestaw.txt");
    ASSERT_TRUE(platform::tk::dev_open(12));
    posting::drukowanie(false, true, false);
    EXPECT_FALSE(mv::log("brak_faktur"));
    EXPECT_TRUE(platform::tk::dev_close());
    std::string raw;
    ASSERT_TRUE(platform::fs::readfile(dir + "/zestaw.txt", raw));
    const std::string all = platform::text::to_utf8(raw, 852);
    EXPECT_EQ(all.find('*'), std::string::npos) << all;
    int rows = 0;
    std::string grand;
    std::istringstream in(all);
    const std::string knt = platform::text::to_utf8(
        (platform::rtrim(v.at("skrot")) + " " + v.at("nazwa")).substr(0, 40), 852);
    for (std::string l; std::getline(in, l);) {
        if (l.find("RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos) grand = l;
        if (l.find("9 999 999 999.99") == std::string::npos || l.find("RAZEM") != std::string::npos)
            continue;
        ++rows;
        EXPECT_NE(l.find("12 299 999 999.98"), std::string::npos) << l;
        EXPECT_NE(l.find("2 299 999 999.99"), std::string::npos) << l;
        if (l.find(knt.substr(0, 20)) != std::string::npos) {
            EXPECT_NE(l.find(knt), std::string::npos) << l;
        }
    }
    EXPECT_EQ(rows, 2) << all;
    EXPECT_NE(grand.find("19 999 999 999.98"), std::string::npos) << all;
    EXPECT_NE(grand.find("24 599 999 999.96"), std::string::npos) << grand;
    EXPECT_NE(grand.find("4 599 999 999.98"), std::string::npos) << grand;
    EXPECT_NE(all.find(knt), std::string::npos) << all;
}

// A move of 3 of each of two goods and a stocktaking emitted with its differences (+2 and -1),
// both made by the warehouse saves, printed by the forms their headers propose (the move's
// issuing half "x", the stocktaking "i"): the kind's name and number, and the value the save
// stored whole (the move's at its lots' prices; the stocktaking's the counted value).
TEST_F(SavedKindsPrint, AMoveAndAStocktakingPrintTheirStoredValues) {
    const auto [ww, pw] = save_move(3);
    const std::string in = save_stocktaking(2, 1);
    const struct {
        std::string odn;
        const char* form;
        const char* title;
        const char* value_label;
    } cases[] = {{ww, "x", "Wydanie wewnętrzne nr ", "Wartość netto:"},
                 {in, "i", "Inwentaryzacja nr ", "Wartość spisu:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        stand_on(c.odn);
        put("naglowek", "rodzaj_fa", Value(c.form));
        const double value = db::field_num(area("naglowek"), "wartosc");
        const std::string nr = utf8(db::field_text(area("naglowek"), "nr_dowodu"));
        ASSERT_GT(value, 0);
        bool ok = false;
        std::string all;
        const std::vector<std::string> l = print(c.odn, "zakup", ok, all);
        EXPECT_TRUE(ok);
        EXPECT_EQ(all.find('*'), std::string::npos) << all;
        EXPECT_NE(all.find(c.title + nr), std::string::npos) << all;
        std::string shown;
        for (const std::string& s : l)
            if (s.rfind(c.value_label, 0) == 0) shown = platform::alltrim(s.substr(std::string(c.value_label).size()));
        EXPECT_EQ(platform::strtran(shown, " ", ""),
                  platform::alltrim(platform::str(value, 20, 2)))
            << all;
    }
}
