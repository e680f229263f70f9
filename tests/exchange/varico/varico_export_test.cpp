// The Varico-Poznan` file of a saved invoice, written as the program writes it after a save
// (WYSTAW_VARDOK with its setting on, the variant chosen, the business event typed): the
// fixed-width lines read back field by field and checked against the document's records: the
// ledger variant's first and second lines with the VAT structure per rate, the commercial
// books' head, rates and items; the run's assignment of a business event; the customs chain.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "exchange/edi/edi_export.h"
#include "exchange/varico/varico.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "tests/exchange/edi/export_fixture.h"
#include "tests/support/partner_file.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;
namespace term = platform::term;

std::vector<std::string> file_lines(const std::string& text) {
    return zel_test::crlf_lines(text);
}

std::string ddmmyyyy(platform::Date d) {
    const std::string s = platform::dtos(d);
    return s.substr(6, 2) + s.substr(4, 2) + s.substr(0, 4);
}

class Varico : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        for (const char* t : {"ROZRACH", "PLATNOSC"})
            if (!db::areas().find(t)) ASSERT_TRUE(db::_open_set(t, "S")) << t;
        mv::declare_public("var_fcat") = Value(out + "/");
        mv::declare_public("var_ifgen") = Value(1);
        mv::declare_public("var_stpol") = Value(2);
        platform::tk::pikedycja(false);
    }
    // The invoice exported after its save in the variant of that button (1 KPiR, 2 the books),
    // the business event typed; its file read whole.
    std::string export_one(const std::string& odnosnik, int button, std::string& name) {
        stand_on(odnosnik);
        db::areas().select_area(area("naglowek").number());
        for (int i = 1; i < button; ++i) keys().key(term::K_RIGHT);
        keys().key(term::K_ENTER);
        if (button == 1) keys().type("Sprzedaz towarow").key(term::K_ENTER);
        keys().key(term::K_ENTER);
        exchange::wystaw_vardok();
        for (const auto& e : stdfs::directory_iterator(out)) {
            name = e.path().filename().string();
            return read(e.path().string());
        }
        return "";
    }
    std::vector<std::array<double, 3>> lines_of_doc(const std::string& odnosnik) {
        return ExportTest::lines_of(odnosnik);
    }
};

}  // namespace

TEST_F(Varico, TheLedgerLinesOfAnInvoice) {
    std::string name;
    const std::string text = export_one("1", 1, name);
    ASSERT_FALSE(text.empty()) << term::screen_text();
    EXPECT_EQ(name, "fa1.txt");
    const std::vector<std::string> l = file_lines(text);
    ASSERT_EQ(l.size(), 2u) << text;
    stand_on("1");
    db::WorkArea& h = area("naglowek");
    const std::string& w1 = l[0];
    ASSERT_EQ(w1.size(), 200u) << w1;
    EXPECT_EQ(w1.substr(0, 8), ddmmyyyy(db::field_value(h, "data_dok").date()));
    EXPECT_EQ(w1.substr(8, 16),
              platform::padr(platform::alltrim(db::field_text(h, "nr_dowodu")), 16));
    EXPECT_EQ(w1.substr(119, 30), platform::padr("Sprzedaz towarow", 30));
    EXPECT_EQ(w1.substr(149, 12), "        0.00");  // no payment of a sale
    EXPECT_EQ(w1[196], ' ');                        // no payment mark of a sale
    EXPECT_EQ(w1.substr(198, 2), "FN");             // an invoice priced net, not a correction
    // The second line: the date, the register, then per rate its net and its VAT.
    const std::string& w2 = l[1];
    ASSERT_EQ((w2.size() - 11) % 32, 0u) << w2;
    const size_t rates = (w2.size() - 11) / 32;
    double net = 0, vat = 0;
    for (size_t i = 0; i < rates; ++i) {
        net += std::stod(w2.substr(11 + 16 * i + 4, 12));
        vat += std::stod(w2.substr(11 + 16 * rates + 16 * i + 4, 12));
        EXPECT_EQ(w2.substr(11 + 16 * i, 4), w2.substr(11 + 16 * rates + 16 * i, 4));
    }
    EXPECT_NEAR(net, db::field_num(h, "wartosc"), 0.005);
    EXPECT_NEAR(vat, db::field_num(h, "kw_podatku"), 0.005);
}

TEST_F(Varico, TheCommercialBooksOfAnInvoice) {
    std::string name;
    const std::string text = export_one("1", 2, name);
    ASSERT_FALSE(text.empty()) << term::screen_text();
    const std::vector<std::string> l = file_lines(text);
    stand_on("1");
    db::WorkArea& h = area("naglowek");
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0].substr(0, 2), "SP");
    EXPECT_EQ(l[0].substr(5, 8), ddmmyyyy(db::field_value(h, "data_dok").date()));
    EXPECT_NEAR(std::stod(l[0].substr(59, 12)),
                db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"), 0.005);
    // The items: one line each, their net and VAT as stored.
    const std::vector<std::array<double, 3>> items = lines_of_doc("1");
    std::vector<std::string> towary;
    for (const std::string& s : l)
        if (s.size() == 56) towary.push_back(s);
    ASSERT_EQ(towary.size(), items.size()) << text;
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_NEAR(std::stod(towary[i].substr(32, 12)), items[i][1], 0.005);
        EXPECT_NEAR(std::stod(towary[i].substr(44, 12)), items[i][2], 0.005);
    }
}

// The commercial books with VAT: one file written by the second pass, the books' lines first and
// the ledger's lines of the VAT register after them.
TEST_F(Varico, TheBooksWithVatMakeOneFileOfBothBlocks) {
    stand_on("1");
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_RIGHT).key(term::K_RIGHT).key(term::K_ENTER);
    keys().type("Sprzedaz towarow").key(term::K_ENTER).key(term::K_ENTER);
    exchange::wystaw_vardok();
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(out)) names.push_back(e.path().filename());
    ASSERT_EQ(names, std::vector<std::string>{"fa1.txt"});
    const std::vector<std::string> l = file_lines(read(out + "/fa1.txt"));
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0].substr(0, 5), "SPFVN");
    EXPECT_EQ(l[l.size() - 2].size(), 200u);  // the ledger's first line
    EXPECT_EQ(l[l.size() - 2].substr(119, 30), platform::padr("Sprzedaz towarow", 30));
}

// The books with VAT over two marked documents in the selection run: the generator's two passes
// make one file of the day, the books' block of both documents first, then the VAT register's
// ledger lines of both, the business event typed once in the second pass and assigned to all.
TEST_F(Varico, TheSelectionRunOfTheBooksWithVatWritesBothBlocksOfEveryDocument) {
    using term::K_DOWN;
    using term::K_ENTER;
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_RIGHT).key(term::K_RIGHT).key(K_ENTER);  // "Ks.handl.+VAT"
    keys().key(term::K_F6).key(' ').key(K_DOWN).key(' ').key(K_ENTER).key(term::K_F10);
    keys().keys({K_DOWN, K_DOWN, K_ENTER}).type("raport.txt").key(K_ENTER);
    keys().type("Sprzedaz towarow").key(K_ENTER).key('W');
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(K_ENTER);
    for (int i = 0; i < 4; ++i) keys().action([] {}).key(term::K_ESC);
    try {
        exchange::gendok2xml(Value(3));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << term::screen_text();
    }
    EXPECT_NE(screen.find("Eksport do pliku zako"), std::string::npos) << screen;
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(out)) names.push_back(e.path().filename());
    ASSERT_EQ(names, std::vector<std::string>{platform::dtos(platform::today()) + ".txt"});
    const std::vector<std::string> l = file_lines(read(out + "/" + names[0]));
    // The documents of the run in the generator's order (kind, date, number): Fa 1, Fk 5.
    std::vector<std::string> heads, ledger;
    size_t last_head = 0, first_ledger = l.size();
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i].size() == 200) {
            ledger.push_back(l[i]);
            first_ledger = std::min(first_ledger, i);
        } else if (l[i].substr(0, 2) == "SP") {
            heads.push_back(l[i]);
            last_head = i;
        }
    }
    ASSERT_EQ(heads.size(), 2u) << read(out + "/" + names[0]);
    ASSERT_EQ(ledger.size(), 2u) << read(out + "/" + names[0]);
    EXPECT_LT(last_head, first_ledger);  // the books' block before the VAT register's
    for (size_t i = 0; i < 2; ++i) {
        stand_on(i == 0 ? "1" : "5");
        db::WorkArea& h = area("naglowek");
        const double gross = db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
        EXPECT_NEAR(std::stod(heads[i].substr(59, 12)), gross, 0.005) << i;
        EXPECT_EQ(ledger[i].substr(8, 16),
                  platform::padr(platform::alltrim(db::field_text(h, "nr_dowodu")), 16));
        EXPECT_EQ(ledger[i].substr(119, 30), platform::padr("Sprzedaz towarow", 30)) << i;
    }
    // Both passes reported each document.
    const std::string report = read(dir + "/raport.txt");
    size_t rows = 0;
    for (size_t at = report.find("Wyeksportowany do pliku"); at != std::string::npos;
         at = report.find("Wyeksportowany do pliku", at + 1))
        ++rows;
    EXPECT_EQ(rows, 4u) << report;
}

// An import purchase (its outside kind of the import register): the ledger's operation I with
// the customs charges typed in the customs window, the duty computed from its rate.
TEST_F(Varico, AnImportCarriesTheChargesOfTheCustomsWindow) {
    db::WorkArea& k = area("dokument");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("00011Fo ")));
    put("dokument", "rodz_ewid", Value("IM"));
    ASSERT_TRUE(k.seek(Value("00011Fa ")));
    put("dokument", "oper_kier", Value("z"));
    put("dokument", "rodz_ewid", Value("ZV"));
    stand_on("1");
    put("naglowek", "dok_obcego", Value("Fo "));
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_ENTER);  // KPiR
    keys().type("Import towarow").key(term::K_ENTER);
    // The customs window: the currency value and symbol, the statistical value converted, a
    // duty rate of 10 %, the rest as computed, a handling fee of 7.
    keys().type("100").key(term::K_ENTER).type("EUR").key(term::K_ENTER).key(term::K_ENTER);
    keys().type("10").key(term::K_ENTER);
    for (int i = 0; i < 10; ++i) keys().key(term::K_ENTER);
    keys().type("7").key(term::K_ENTER);
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    keys().action([&] { screen += term::screen_text(); }).key(term::K_ESC);
    try {
        exchange::wystaw_vardok();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << screen;
    }
    std::string name;
    std::string text;
    for (const auto& e : stdfs::directory_iterator(out)) text = read(e.path().string());
    ASSERT_FALSE(text.empty()) << screen;
    const std::vector<std::string> l = file_lines(text);
    ASSERT_EQ(l.size(), 2u) << text;
    EXPECT_EQ(l[0].substr(198, 1), "I");
    // The second line: date, register, the seven deduction elements, KZ, then the charges.
    const std::string& w2 = l[1];
    ASSERT_EQ(w2.size(), 11u + 7 * 12 + 12 + 4 * 12) << w2;
    const size_t charges = 11 + 7 * 12 + 12;
    const double clo = std::stod(w2.substr(charges, 12));
    EXPECT_GT(clo, 0);
    EXPECT_DOUBLE_EQ(std::stod(w2.substr(charges + 36, 12)), 7);
}

// A description holding a letter of another alphabet is refused in its field with a message;
// the one typed over it goes into the file.
TEST_F(Varico, TheEventFieldRefusesWhatTheFileCannotCarry) {
    stand_on("1");
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_ENTER).type("Caf\u00e9").key(term::K_ENTER);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_HOME).type("Sprzedaz towarow").key(term::K_ENTER).key(term::K_ENTER);
    exchange::wystaw_vardok();
    EXPECT_NE(shown.find("Opis zdarzenia mo"), std::string::npos) << shown;
    std::string text;
    for (const auto& e : stdfs::directory_iterator(out)) text = read(e.path().string());
    const std::vector<std::string> l = file_lines(text);
    ASSERT_EQ(l.size(), 2u) << text << term::screen_text();
    EXPECT_EQ(l[0].substr(119, 30), platform::padr("Sprzedaz towarow", 30));
}

// Esc in the variant question: no file, no window.
TEST_F(Varico, NoVariantNoFile) {
    stand_on("1");
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_ESC);
    exchange::wystaw_vardok();
    EXPECT_TRUE(stdfs::is_empty(out));
}

// The customs chain: duty from its rate, the value with duty, and the two codes of a percentage.
TEST(OblClo, TheCustomsChainStepByStep) {
    double clo = 5, z_clem = 0;
    exchange::varico::obl_clo(10, 1000, clo, "*1000", true);
    EXPECT_DOUBLE_EQ(clo, 100);
    exchange::varico::obl_clo(clo, 1000, z_clem, "+", true);
    EXPECT_DOUBLE_EQ(z_clem, 1100);
    double a = 0, b = 0;
    exchange::varico::obl_clo(23, 33.33, a, "*", true);
    exchange::varico::obl_clo(23, 33.33, b, "*1000", true);
    EXPECT_DOUBLE_EQ(a, b);
    double kept = 7;
    exchange::varico::obl_clo(10, 1000, kept, "*", false);
    EXPECT_DOUBLE_EQ(kept, 7);
}

TEST(VaricoForms, DatesAndRates) {
    EXPECT_EQ(exchange::varico::date_text(platform::make_date(2024, 3, 5)), "05032024");
    EXPECT_EQ(exchange::varico::date_text(platform::Date{}), "        ");
}
