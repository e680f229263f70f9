// The Varico-Poznan` file of a saved invoice, written as the program writes it after a save
// (WYSTAW_VARDOK with its setting on, the variant chosen, the business event typed): the
// fixed-width lines read back field by field and checked against the document's records: the
// ledger variant's first and second lines with the VAT structure per rate, the commercial
// books' head, rates and items; the run's assignment of a business event; the customs chain.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "exchange/edi/edi_export.h"
#include "exchange/varico/varico.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "tests/exchange/edi/export_fixture.h"
#include "tests/exchange/varico/varico_fixture.h"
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

class Varico : public varico_test::VaricoTest {
  protected:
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
        net += platform::read_number(w2.substr(11 + 16 * i + 4, 12));
        vat += platform::read_number(w2.substr(11 + 16 * rates + 16 * i + 4, 12));
        EXPECT_EQ(w2.substr(11 + 16 * i, 4), w2.substr(11 + 16 * rates + 16 * i, 4));
    }
    EXPECT_NEAR(net, db::field_num(h, "wartosc"), 0.005);
    EXPECT_NEAR(vat, db::field_num(h, "kw_podatku"), 0.005);
}

// A correction in the ledger: the demo's discount correction and a customer's return, each
// marked a correction, the second line's rate sums its net and VAT with their sign (less
// revenue, never more).
TEST_F(Varico, ACorrectionsLedgerLinesCarryItsNegativeTotals) {
    for (const bool is_return : {false, true}) {
        SCOPED_TRACE(is_return ? "a return" : "a value correction");
        if (is_return) as_return();
        clear_out();
        std::string name;
        const std::string text = export_one("5", 1, name);
        ASSERT_FALSE(text.empty()) << term::screen_text();
        const std::vector<std::string> l = file_lines(text);
        ASSERT_EQ(l.size(), 2u) << text;
        stand_on("5");
        db::WorkArea& h = area("naglowek");
        ASSERT_LT(db::field_num(h, "wartosc"), 0);
        EXPECT_EQ(l[0][199], 'K') << l[0].substr(190);
        const std::string& w2 = l[1];
        ASSERT_EQ((w2.size() - 11) % 32, 0u) << w2;
        const size_t rates = (w2.size() - 11) / 32;
        double net = 0, vat = 0;
        for (size_t i = 0; i < rates; ++i) {
            net += platform::read_number(w2.substr(11 + 16 * i + 4, 12));
            vat += platform::read_number(w2.substr(11 + 16 * rates + 16 * i + 4, 12));
        }
        EXPECT_NEAR(net, db::field_num(h, "wartosc"), 0.005) << w2;
        EXPECT_NEAR(vat, db::field_num(h, "kw_podatku"), 0.005) << w2;
    }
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
    EXPECT_NEAR(platform::read_number(l[0].substr(59, 12)),
                db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"), 0.005);
    // The items: one line each, their net and VAT as stored.
    const std::vector<std::array<double, 3>> items = lines_of_doc("1");
    std::vector<std::string> towary;
    for (const std::string& s : l)
        if (s.size() == 56) towary.push_back(s);
    ASSERT_EQ(towary.size(), items.size()) << text;
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_NEAR(platform::read_number(towary[i].substr(32, 12)), items[i][1], 0.005);
        EXPECT_NEAR(platform::read_number(towary[i].substr(44, 12)), items[i][2], 0.005);
    }
}

// A customer's return in the commercial books: its document amount the stored total, negative,
// and its rate sums, net and VAT, adding up to the header's with the same sign.
TEST_F(Varico, TheCommercialBooksOfACustomersReturnCarryItsSign) {
    as_return();
    std::string name;
    const std::string text = export_one("5", 2, name);
    ASSERT_FALSE(text.empty()) << term::screen_text();
    const std::vector<std::string> l = file_lines(text);
    stand_on("5");
    db::WorkArea& h = area("naglowek");
    const double net = db::field_num(h, "wartosc"), vat = db::field_num(h, "kw_podatku");
    ASSERT_LT(net, 0);
    ASSERT_FALSE(l.empty());
    EXPECT_NEAR(platform::read_number(l[0].substr(59, 12)), net + vat, 0.005);
    std::vector<std::string> rates;
    for (size_t i = 1; i < l.size() && l[i].size() == 16; ++i) rates.push_back(l[i]);
    ASSERT_FALSE(rates.empty());
    ASSERT_EQ(rates.size() % 2, 0u) << text;
    double rn = 0, rv = 0;
    for (size_t i = 0; i < rates.size(); ++i)
        (i < rates.size() / 2 ? rn : rv) += platform::read_number(rates[i].substr(4, 12));
    EXPECT_NEAR(rn, net, 0.005) << text;
    EXPECT_NEAR(rv, vat, 0.005) << text;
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
        EXPECT_NEAR(platform::read_number(heads[i].substr(59, 12)), gross, 0.005) << i;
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

// An invoice in euro holds złoty amounts (each line's VAT in euro turned into złoty on its own,
// and the header's totals); the file, which carries no currency nor rate, writes them as they
// are: each rate's net and VAT the sums of the stored lines, adding up to the header's VAT, in
// the ledger's second line and in the books' rate lines, in each of the three variants.
TEST_F(Varico, AEuroInvoiceIsWrittenInItsStoredZlotyAmounts) {
    mv::assign("var_ifgen", Value(0));  // no file at the save itself
    const std::string odn = save_euro_invoice();
    mv::assign("var_ifgen", Value(1));
    stand_on(odn);
    db::WorkArea& h = area("naglowek");
    ASSERT_EQ(platform::alltrim(db::field_text(h, "waluta")), "EUR");
    const double net = db::field_num(h, "wartosc"), vat = db::field_num(h, "kw_podatku");
    ASSERT_NEAR(vat, 13.11, 1e-9);
    std::map<std::string, std::array<double, 2>> lines = line_sums(odn);
    ASSERT_EQ(lines.size(), 2u);
    const std::map<std::string, std::string> rate_of = {{"23,0", "S"}, {" 8,0", "T"}};
    // The sums per rate of one group of rate fields (16 characters each: rate, amount).
    auto check_rates = [&](const std::vector<std::string>& nets,
                           const std::vector<std::string>& vats, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_EQ(nets.size(), 2u);
        ASSERT_EQ(vats.size(), 2u);
        double sum = 0;
        for (size_t i = 0; i < 2; ++i) {
            ASSERT_TRUE(rate_of.count(nets[i].substr(0, 4))) << nets[i];
            ASSERT_EQ(nets[i].substr(0, 4), vats[i].substr(0, 4));
            const std::array<double, 2>& l = lines[rate_of.at(nets[i].substr(0, 4))];
            EXPECT_NEAR(platform::read_number(nets[i].substr(4, 12)), l[0], 1e-9) << nets[i];
            EXPECT_NEAR(platform::read_number(vats[i].substr(4, 12)), l[1], 1e-9) << vats[i];
            sum += platform::read_number(vats[i].substr(4, 12));
        }
        EXPECT_NEAR(sum, vat, 1e-9);
    };
    struct Variant {
        int button;
        bool books, ledger;
    };
    for (const Variant& v :
         {Variant{1, false, true}, Variant{2, true, false}, Variant{3, true, true}}) {
        SCOPED_TRACE(v.button);
        clear_out();
        stand_on(odn);
        db::areas().select_area(area("naglowek").number());
        for (int i = 1; i < v.button; ++i) keys().key(term::K_RIGHT);
        keys().key(term::K_ENTER);
        if (v.button != 2) keys().type("Sprzedaz towarow").key(term::K_ENTER);
        keys().key(term::K_ENTER);
        exchange::wystaw_vardok();
        std::string text;
        for (const auto& e : stdfs::directory_iterator(out)) text = read(e.path().string());
        ASSERT_FALSE(text.empty()) << term::screen_text();
        EXPECT_EQ(text.find("EUR"), std::string::npos) << text;
        const std::vector<std::string> l = file_lines(text);
        stand_on(odn);
        if (v.books) {
            ASSERT_FALSE(l.empty());
            EXPECT_EQ(l[0].substr(0, 5), "SPFVN") << l[0];
            EXPECT_NEAR(platform::read_number(l[0].substr(59, 12)), net + vat, 1e-9);
            std::vector<std::string> rates;  // the net group's lines, then the VAT group's
            for (const std::string& s : l)
                if (s.size() == 16) rates.push_back(s);
            ASSERT_EQ(rates.size(), 4u) << text;
            check_rates({rates[0], rates[1]}, {rates[2], rates[3]}, "books");
        }
        if (v.ledger) {
            ASSERT_GE(l.size(), 2u);
            const std::string& w2 = l.back();
            ASSERT_EQ(w2.size(), 11u + 4 * 16) << w2;
            std::vector<std::string> f;
            for (size_t i = 0; i < 4; ++i) f.push_back(w2.substr(11 + 16 * i, 16));
            check_rates({f[0], f[1]}, {f[2], f[3]}, "ledger");
        }
    }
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
    const double clo = platform::read_number(w2.substr(charges, 12));
    EXPECT_GT(clo, 0);
    EXPECT_DOUBLE_EQ(platform::read_number(w2.substr(charges + 36, 12)), 7);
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

// The deduction elements of a purchase by its lines' deduction marks: the first line's deducted
// at once ("P": ZSSO, V1), the second's not deductible ("S": ZSSN, V3), the others' deducted in
// the following periods ("R": ZSSOiN, V2); each category's net is its lines' quantity times
// purchase price, its VAT worked out per rate from that net; no exempt purchase (ZZ 0).
TEST_F(Varico, APurchasesDeductionElementsFollowTheLinesMarks) {
    db::WorkArea& k = area("dokument");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("00011Fo ")));
    put("dokument", "rodz_ewid", Value("IM"));
    ASSERT_TRUE(k.seek(Value("00011Fa ")));
    put("dokument", "oper_kier", Value("z"));
    put("dokument", "rodz_ewid", Value("ZV"));
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    // Category (0 P, 1 R, 2 S) -> rate symbol -> net.
    std::map<std::string, double> by_rate[3];
    int line = 0;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            db::field_text(p, "zaklad") == "1") {
            const int cat = line == 0 ? 0 : line == 1 ? 2 : 1;
            ++line;
            put("pozycje", "odl_vat", Value(cat == 0 ? "P" : cat == 2 ? "S" : "R"));
            by_rate[cat][db::field_text(p, "vat_symbol")] +=
                platform::e_round(db::field_num(p, "ilosc") * db::field_num(p, "cena"), 2);
        }
    ASSERT_GE(line, 3);
    double net[3] = {0, 0, 0}, vat[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (const auto& [symbol, n] : by_rate[c]) {
            net[c] += n;
            vat[c] += platform::e_round(n * platform::suite::getprocptu(Value(symbol)) / 100, 2);
        }
    stand_on("1");
    put("naglowek", "dok_obcego", Value("Fo "));
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_ENTER);  // KPiR
    keys().type("Import towarow").key(term::K_ENTER);
    keys().type("100").key(term::K_ENTER).type("EUR").key(term::K_ENTER).key(term::K_ENTER);
    keys().type("10").key(term::K_ENTER);
    for (int i = 0; i < 10; ++i) keys().key(term::K_ENTER);
    keys().type("7").key(term::K_ENTER);
    keys().key(term::K_ENTER).key(term::K_ESC);
    exchange::wystaw_vardok();
    std::string text;
    for (const auto& e : stdfs::directory_iterator(out)) text = read(e.path().string());
    const std::vector<std::string> l = file_lines(text);
    ASSERT_EQ(l.size(), 2u) << text;
    const std::string& w2 = l[1];
    ASSERT_GE(w2.size(), 11u + 7 * 12) << w2;
    auto el = [&w2](int i) { return platform::read_number(w2.substr(11 + 12 * i, 12)); };
    ASSERT_GT(net[0], 0);
    ASSERT_GT(net[1], 0);
    ASSERT_GT(net[2], 0);
    const double want[7] = {net[0], net[1], net[2], vat[0], vat[1], vat[2], 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(el(i), want[i], 0.001) << "element " << i << ": " << w2;
    }
}

TEST(VaricoForms, RateTexts) {
    platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
    EXPECT_EQ(exchange::varico::rate_text("B"), "ZWOL");
    EXPECT_EQ(exchange::varico::rate_text("S"), "23,0");
    EXPECT_EQ(exchange::varico::rate_text("T"), " 8,0");
    EXPECT_EQ(exchange::varico::rate_text("E"), " 0,0");
}

// A sale priced from gross prices: the ledger's first group holds each rate's gross sum, its
// VAT the part of that sum its rate gives (VAT = gross x p / (100 + p), to the grosz of the
// lines' rounding).
TEST_F(Varico, AGrossPricedSalesLedgerGroupHoldsTheGrossSums) {
    stand_on("1");
    put("naglowek", "od_brutta", Value(true));
    std::string name;
    const std::string text = export_one("1", 1, name);
    const std::vector<std::string> l = file_lines(text);
    ASSERT_EQ(l.size(), 2u) << text;
    const std::string& w2 = l[1];
    ASSERT_EQ((w2.size() - 11) % 32, 0u) << w2;
    const size_t rates = (w2.size() - 11) / 32;
    ASSERT_GT(rates, 0u);
    for (size_t i = 0; i < rates; ++i) {
        const std::string rate = w2.substr(11 + 16 * i, 4);
        const double p = platform::read_number(platform::strtran(rate, ",", "."));
        const double amount = platform::read_number(w2.substr(11 + 16 * i + 4, 12));
        const double vat = platform::read_number(w2.substr(11 + 16 * rates + 16 * i + 4, 12));
        ASSERT_GT(p, 0) << rate;
        EXPECT_NEAR(vat, amount * p / (100 + p), 0.03) << rate << ": " << w2;
    }
}

// A value correction in euro (kind "Kw ") of the euro invoice, in the ledger and in the books:
// a correction, its document amount the header's (-8.46 net, -1.31 VAT: each rate's difference
// in euro turned at 4.229 as the save turned them), and per rate the same turned amounts (23 %:
// -4.23 / -0.97, 8 %: -4.23 / -0.34), negative as a lowering correction is, never the stored
// złoty lines' differences (-4.22 / -0.98 at 23 %) that miss the header by a grosz.
TEST_F(Varico, AEuroCorrectionsRatesAreTheHeadersTurnedPerRate) {
    mv::assign("var_ifgen", Value(0));  // no file at the saves themselves
    const std::string kw = save_euro_correction(save_euro_invoice());
    mv::assign("var_ifgen", Value(1));
    stand_on(kw);
    db::WorkArea& h = area("naglowek");
    ASSERT_NEAR(db::field_num(h, "wartosc"), -8.46, 1e-9);
    ASSERT_NEAR(db::field_num(h, "kw_podatku"), -1.31, 1e-9);
    const std::map<std::string, std::array<double, 2>> want = {{"23,0", {-4.23, -0.97}},
                                                               {" 8,0", {-4.23, -0.34}}};
    auto check = [&](const std::vector<std::string>& f, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_EQ(f.size(), 4u);
        for (size_t i = 0; i < 2; ++i) {
            ASSERT_TRUE(want.count(f[i].substr(0, 4))) << f[i];
            EXPECT_EQ(f[i].substr(0, 4), f[2 + i].substr(0, 4));
            EXPECT_NEAR(platform::read_number(f[i].substr(4, 12)), want.at(f[i].substr(0, 4))[0],
                        1e-9)
                << f[i];
            EXPECT_NEAR(platform::read_number(f[2 + i].substr(4, 12)),
                        want.at(f[i].substr(0, 4))[1], 1e-9)
                << f[2 + i];
        }
    };
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button);
        clear_out();
        std::string name;
        const std::string text = export_one(kw, button, name);
        ASSERT_FALSE(text.empty()) << term::screen_text();
        const std::vector<std::string> l = file_lines(text);
        ASSERT_FALSE(l.empty());
        if (button == 1) {
            ASSERT_EQ(l.size(), 2u) << text;
            EXPECT_EQ(l[0][199], 'K') << l[0].substr(190);
            const std::string& w2 = l[1];
            ASSERT_EQ(w2.size(), 11u + 4 * 16) << w2;
            std::vector<std::string> f;
            for (size_t i = 0; i < 4; ++i) f.push_back(w2.substr(11 + 16 * i, 16));
            check(f, "ledger");
        } else {
            EXPECT_NEAR(platform::read_number(l[0].substr(59, 12)), -8.46 - 1.31, 1e-9) << l[0];
            std::vector<std::string> f;
            for (const std::string& s : l)
                if (s.size() == 16) f.push_back(s);
            check(f, "books");
        }
    }
}

// The moves between warehouses and the stocktaking, kinds of no sale nor purchase, make no file
// after their saves in either variant.
TEST_F(Varico, AMoveAndAStocktakingMakeNoFile) {
    mv::assign("var_ifgen", Value(0));  // no file at the saves themselves
    const auto [ww, pw] = save_move(3);
    const std::string in = save_stocktaking(2, 1);
    mv::assign("var_ifgen", Value(1));
    for (const std::string& odn : {ww, pw, in}) {
        SCOPED_TRACE(odn);
        clear_out();
        stand_on(odn);
        db::areas().select_area(area("naglowek").number());
        exchange::wystaw_vardok();  // nothing asked: no key typed
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(stdfs::is_empty(out));
    }
}

// The euro correction of a customer whose card is filled to every width, in the ledger and in
// the books: the file's fields are fixed, the name and the address padded or cut to their 40
// characters (the name its first 40, the address its postal code, town and the street's first
// letter), the customer's code whole in its 20 and the tax number whole in its 15, the
// amounts whole beside them (-9.77 gross).
TEST_F(Varico, TheWidestCustomerOfAEuroCorrectionFillsTheFixedFields) {
    mv::assign("var_ifgen", Value(0));
    const std::string kw = save_euro_correction(save_euro_invoice());
    mv::assign("var_ifgen", Value(1));
    const std::map<std::string, std::string> v = widest_customer(kw);
    ASSERT_FALSE(v.empty());
    stand_on(kw);
    const std::string nr =
        platform::padr(platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")), 16);
    const std::string name = v.at("nazwa").substr(0, 40);
    const std::string address =
        (v.at("kod") + " " + v.at("miasto") + ", " + v.at("ulica")).substr(0, 40);
    const std::string nip = platform::padr("526-025-09-95", 15);
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button);
        clear_out();
        std::string file;
        const std::vector<std::string> l = file_lines(export_one(kw, button, file));
        ASSERT_FALSE(l.empty()) << term::screen_text();
        if (button == 1) {
            ASSERT_EQ(l[0].size(), 200u);
            EXPECT_EQ(l[0].substr(8, 16), nr);
            EXPECT_EQ(l[0].substr(24, 40), name);
            EXPECT_EQ(l[0].substr(64, 40), address);
            EXPECT_EQ(l[0].substr(104, 15), nip);
        } else {
            const size_t at = l[0].find(platform::padr(v.at("skrot"), 20) + name + address + nip);
            EXPECT_NE(at, std::string::npos) << l[0];
            EXPECT_NEAR(platform::read_number(l[0].substr(59, 12)), -8.46 - 1.31, 1e-9) << l[0];
        }
    }
}

// The selection run of the books over the demo's invoice made as wide as its header's net value
// holds (9 999 999 999.99, its total past the file's 12-character amount) and its correction:
// the invoice is refused, and the run report's row gives the refusal whole, the document, the
// amount and the field's width, over as many lines of its column as it takes; the correction's
// row says it was written.
TEST_F(Varico, TheRunReportGivesARefusalWhole) {
    using term::K_DOWN;
    using term::K_ENTER;
    stand_on("1");
    put("naglowek", "wartosc", Value(9999999999.99));
    const std::string nr = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    const double vat = db::field_num(area("naglowek"), "kw_podatku");
    const std::string total = platform::alltrim(platform::str(9999999999.99 + vat, 30, 2));
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_RIGHT).key(K_ENTER);  // "Ks.handl."
    keys().key(term::K_F6).key(' ').key(K_DOWN).key(' ').key(K_ENTER).key(term::K_F10);
    keys().keys({K_DOWN, K_DOWN, K_ENTER}).type("raport.txt").key(K_ENTER);
    keys().key(K_ENTER);  // the closing window of the file
    keys().key(term::K_ESC);  // the generator's screen
    try {
        exchange::gendok2xml(Value(3));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << term::screen_text();
    }
    platform::tk::set_report_folder("");
    EXPECT_EQ(keys().pending(), 0u);
    const std::string report = platform::text::to_utf8(read(dir + "/raport.txt"), 852);
    // The entries: a row naming a document begins one, the rows under it with an empty document
    // cell continue it; each entry's description joined.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& l : file_lines(report)) {
        const std::string bar = "\xe2\x94\x82";
        const size_t a = l.find(bar), b = a == std::string::npos ? a : l.find(bar, a + 3);
        const size_t c = b == std::string::npos ? b : l.find(bar, b + 3);
        if (c == std::string::npos) continue;
        const std::string dok = platform::alltrim(l.substr(a + 3, b - a - 3)),
                          opis = platform::alltrim(l.substr(b + 3, c - b - 3));
        if (dok == "Dokument") continue;
        if (!dok.empty() || entries.empty())
            entries.push_back({dok, opis});
        else
            entries.back().second += " " + opis;
    }
    ASSERT_GE(entries.size(), 2u) << report;
    EXPECT_EQ(entries[0].first, "Fa " + nr);
    EXPECT_EQ(entries[0].second,
              "Dokument Fa " + nr + ": kwota KwotaDok " + total + " nie mieści się w 12 znakach")
        << report;
    EXPECT_EQ(entries[1].second, "Wyeksportowany do pliku") << report;
}

// The selection run of the books takes the warehouse documents too: a move of 3 of each of two
// goods from warehouse 1 to 2 the warehouse save made is its receiving half MMP and its issuing
// half MMW, each with its document amount (net and VAT of the header) and its items' NETTO and
// VAT as the save stored them (3 at each lot's price), positive as stored; the stocktaking, of
// neither direction, is not in the run.
TEST_F(Varico, TheBooksRunWritesAMovesHalvesAtTheirStoredValues) {
    using term::K_DOWN;
    using term::K_ENTER;
    mv::assign("var_ifgen", Value(0));  // no file at the saves themselves
    const auto [ww, pw] = save_move(3);
    const std::string in = save_stocktaking(2, 1);
    mv::assign("var_ifgen", Value(1));
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_RIGHT).key(K_ENTER);  // "Ks.handl."
    keys().key(term::K_F10).key('T');      // every document of the kinds
    keys().keys({K_DOWN, K_DOWN, K_ENTER}).type("raport.txt").key(K_ENTER);
    // The demo's two undocumented sales without a customer, the closing window, the generator.
    for (int i = 0; i < 4; ++i) keys().action([] {}).key(term::K_ESC);
    try {
        exchange::gendok2xml(Value(3));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << term::screen_text();
    }
    platform::tk::set_report_folder("");
    std::string text;
    for (const auto& e : stdfs::directory_iterator(out)) text = read(e.path().string());
    ASSERT_FALSE(text.empty());
    const std::vector<std::string> l = file_lines(text);
    db::WorkArea& h = area("naglowek");
    stand_on(in);
    EXPECT_EQ(text.find(platform::alltrim(db::field_text(h, "nr_dowodu"))), std::string::npos)
        << text;
    for (const auto& [odn, head] : {std::pair{ww, "MAMMW"}, std::pair{pw, "MAMMP"}}) {
        SCOPED_TRACE(head);
        stand_on(odn);
        const std::string nr = platform::alltrim(db::field_text(h, "nr_dowodu"));
        const double amount = db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
        EXPECT_GT(amount, 0);
        size_t at = l.size();
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i].rfind(head, 0) == 0 && l[i].find(nr) != std::string::npos) at = i;
        ASSERT_LT(at, l.size()) << text;
        EXPECT_NEAR(platform::read_number(l[at].substr(59, 12)), amount, 1e-9) << l[at];
        // The items under it: goods, NETTO, VAT.
        std::vector<std::array<double, 2>> items;
        for (size_t i = at + 1; i < l.size() && l[i].rfind("MA", 0) != 0 &&
                                l[i].rfind("SP", 0) != 0 && !platform::alltrim(l[i]).empty();
             ++i) {
            std::istringstream f(l[i]);
            std::string code;
            double net = 0, vat = 0;
            f >> code >> net >> vat;
            items.push_back({net, vat});
        }
        const std::vector<std::array<double, 3>> stored = lines_of(odn);
        ASSERT_EQ(items.size(), stored.size()) << text;
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_NEAR(items[i][0], stored[i][1], 1e-9) << i;
            EXPECT_NEAR(items[i][1], stored[i][2], 1e-9) << i;
        }
    }
}

// The euro correction at 10^8 times its amounts: its document amount, -976 899 000.00 (net and
// VAT of the header), is wider than the books' 12-character field: the export after its save
// is refused before any file, the closing window naming the document and the amount.
TEST_F(Varico, AEuroCorrectionWiderThanTheBooksFieldIsRefusedNamingIt) {
    mv::assign("var_ifgen", Value(0));
    const std::string kw = save_euro(save_euro("", 1e8), 1e8);
    mv::assign("var_ifgen", Value(1));
    stand_on(kw);
    const std::string nr = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    db::areas().select_area(area("naglowek").number());
    std::string shown;
    keys().key(term::K_RIGHT).key(term::K_ENTER);
    keys().action([&shown] { shown = term::screen_text(); }).key(term::K_ENTER);
    exchange::wystaw_vardok();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Dokument Kw " + nr), std::string::npos) << shown;
    // The window breaks the reason over its lines.
    EXPECT_NE(shown.find("KwotaDok -976899000.00 nie mieści się w"), std::string::npos) << shown;
    EXPECT_NE(shown.find("12 znakach"), std::string::npos) << shown;
    EXPECT_TRUE(stdfs::is_empty(out));
}
