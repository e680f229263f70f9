// The printouts of the two bulk price reports, sent to a file: the repricing report (DR_RAPORT)
// and the VAT-rate change report (DR_RAPZMST) from a report table filled as their generators
// fill it, on pages short enough that a group runs over a page break.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/fs/identity.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "tests/goods/bulk/bulk_fixture.h"

using namespace platform;
using namespace bulk_testing;

namespace {

class ReportPrint : public BulkTest {
  protected:
    void SetUp() override {
        BulkTest::SetUp();
        set("p_graf", Value(false));
        set("sp_lmargin", Value(0));
        set("pikoperator", Value("Jan"));
        scope_ = std::make_unique<memvar::PrivateScope>();
        for (const char* n : {"n_all", "n_nieskas", "n_niskie", "nSumPrzec", "nSumPrzec1",
                              "nSumPrzec2", "nSumPrzec3"})
            scope_->declare(n, Value(0.0));
        scope_->declare("NewVatSymb", Value("A"));
        scope_->declare("lPrzeliczac", Value(true));
        scope_->declare("data_przec", Value(make_date(2024, 3, 15)));
        base_ = dir + "/" + fs::nazwa_procesu() + "x";
    }
    void TearDown() override {
        if (db::_test_open("baz_raport")) db::_close_only("baz_raport");
        scope_.reset();
        BulkTest::TearDown();
    }
    void row(std::initializer_list<std::pair<const char*, std::string>> fields) {
        db::WorkArea& r = area("baz_raport");
        db::AreaGuard g(r.number());
        ASSERT_TRUE(db::_appe_blan());
        for (const auto& [f, v] : fields) db::put_field(r, f, Value(v));
        r.table().flush_record();
    }
    // The printout sent to the file `name`; its lines.
    std::vector<std::string> print(const std::function<bool()>& routine, const char* name) {
        namespace k = term;
        vb().keys({k::K_DOWN, k::K_DOWN, k::K_ENTER}).type(name).key(k::K_ENTER);
        std::filesystem::remove(dir + "/" + name);
        EXPECT_TRUE(routine());
        EXPECT_EQ(vb().pending(), 0u);
        std::vector<std::string> lines;
        std::ifstream in(dir + "/" + name, std::ios::binary);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(text::to_utf8(l, 852));
        }
        return lines;
    }
    term::VirtualBackend& vb() {
        return static_cast<term::VirtualBackend&>(term::backend());
    }
    std::unique_ptr<memvar::PrivateScope> scope_;
    std::string base_;
};

size_t find_line(const std::vector<std::string>& lines, const std::string& part, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) return i;
    return std::string::npos;
}

// Three goods of the VAT-rate change report, their four lines each, on pages of 24 lines with
// the footer's two: the first page holds the header (11 lines) and the first two groups with
// their rules (10 lines); the third group's rule would be the last line there, alone, so it
// goes over with its goods line. Every group opens with a rule, and the page's first line has
// one under the repeated headings.
TEST_F(ReportPrint, TheVatChangeReportOpensEveryGroupAndEveryPageWithARule) {
    set("p_licz_wie", Value(24));
    ASSERT_TRUE(goods::zrob_b_st(base_));
    for (int g = 1; g <= 3; ++g) {
        std::string code = "G";
        code += std::to_string(g);
        row({{"lp", str(g, 7)}, {"magcena", "  1"}, {"skrotcena", code},
             {"staracena", "23%"}, {"nowacena", "8%"}, {"opis", "Zmiana poprawna"}});
        for (int c = 1; c <= 3; ++c) {
            std::string which = "C.";
            which += std::to_string(c);
            row({{"magcena", which},
                 {"skrotcena", c == 1 ? str(1.5, 13, 2) : std::string()},
                 {"staracena", str(10.0 * c, 13, 2)},
                 {"nowacena", str(9.0 * c, 13, 2)}});
        }
    }
    memvar::assign("n_all", Value(3.0));
    const std::vector<std::string> lines = print([] { return goods::dr_rapzmst(true); }, "vat.txt");
    const std::string rule = "|--------+-----+---------------+---------------+---------------+"
                             "-------------------------------------|";
    const std::string heading2 = "|        | Cena|  Cena zakupu  |Stara cena sp. | Nowa cena sp. |";
    ASSERT_NE(find_line(lines, "Zmiana stawek VAT w magazynach z dnia: "), std::string::npos);
    EXPECT_NE(find_line(lines, "(Wydruk próbny)"), std::string::npos);
    EXPECT_NE(find_line(lines, "Przeliczanie cen sprzedaży: BRUTTO"), std::string::npos);
    const size_t second_page = find_line(lines, heading2);
    ASSERT_NE(second_page, std::string::npos);
    ASSERT_LT(second_page + 2, lines.size());
    EXPECT_EQ(lines[second_page + 1], rule);
    EXPECT_EQ(lines[second_page + 2].substr(0, 10), "|      3 |") << lines[second_page + 2];
    // The first page ends with its last detail line, then the bottom rule and the footer; the
    // trial line stands on the following page too.
    const size_t footer = find_line(lines, "Wydruk z programu");
    ASSERT_LT(footer, second_page);
    EXPECT_EQ(lines[footer - 1].substr(0, 3), "\\--");
    size_t last = footer - 2;
    while (last > 0 && lines[last].empty()) --last;
    EXPECT_EQ(lines[last].substr(0, 14), "|        | C.3") << lines[last];
    size_t rules = 0;
    for (const std::string& l : lines)
        if (l == rule) ++rules;
    EXPECT_EQ(rules, 3u);
    // The closing block.
    const size_t counters = find_line(lines, "Liczba towarów, którym zmieniono stawkę VAT:      3");
    ASSERT_NE(counters, std::string::npos);
    EXPECT_EQ(lines[counters + 1], "Liczba towarów, którym nie zmieniono stawki VAT:      0");
    EXPECT_EQ(lines[counters + 4], std::string(35, ' ') + "Operator: Jan");
}

// The repricing report with price history (96 columns): a group of a goods line and its price
// line, another without price lines; the total under the repricing values, the counters.
TEST_F(ReportPrint, TheRepricingReportPutsItsTotalUnderTheRepricingValues) {
    set("sp_ceny", Value(false));
    set("p_licz_wie", Value(60));
    memvar::PrivateScope method;
    method.declare("r_rodzprzec", Value(1.0));
    method.declare("r_podstproc", Value(1.0));
    method.declare("aPodst", Value::array({Value(" Ceny sprzedaży ")}));
    for (const char* n : {"r_proc1", "r_proc2", "r_proc3"}) method.declare(n, Value(10.0));
    method.declare("aTab", Value::array({Value(" Procentowa zmiana ceny ")}));
    ASSERT_TRUE(goods::repricing_zrob_baze(base_));
    row({{"lp", str(1, 7)}, {"magcena", "  1"}, {"skrotcena", "G1"},
         {"ilosckwota", str(2, 13, 5)}, {"opisikwoty", padr("towar przeceniony", 41)}});
    row({{"magcena", "c.1"}, {"skrotcena", str(10, 13, 2)}, {"ilosckwota", str(20, 13, 2)},
         {"opisikwoty", str(11, 13, 2) + "   " + str(22, 13, 2) + "   " + str(2, 13, 2)}});
    row({{"lp", str(2, 7)}, {"magcena", "  1"}, {"skrotcena", "G2"},
         {"ilosckwota", str(1, 13, 5)}, {"opisikwoty", padr("towar nieprzeceniony", 41)}});
    memvar::assign("nSumPrzec", Value(2.0));
    memvar::assign("nSumPrzec1", Value(2.0));
    memvar::assign("n_all", Value(2.0));
    memvar::assign("n_nieskas", Value(1.0));
    const std::vector<std::string> lines =
        print([] { return goods::dr_raport(false); }, "przec.txt");
    EXPECT_EQ(find_line(lines, "(Wydruk próbny)"), std::string::npos);
    const size_t title = find_line(lines, "Przecena towarów w magazynach z dnia: 15.03.2024");
    ASSERT_NE(title, std::string::npos);
    // Centred in 96 columns (one of them a two-byte letter here).
    EXPECT_EQ(lines[title].size(), 97u);
    EXPECT_EQ(lines[title].find("Przecena"), (96u - 48u) / 2);
    const size_t price = find_line(lines, "| c.1 |");
    ASSERT_NE(price, std::string::npos);
    EXPECT_EQ(lines[price], "|        | c.1 |         10.00 |         20.00 | " + str(11, 13, 2) +
                                "   " + str(22, 13, 2) + "   " + str(2, 13, 2) + " |");
    const size_t sum = find_line(lines, "Suma przeceny: ");
    ASSERT_NE(sum, std::string::npos);
    EXPECT_EQ(lines[sum], std::string(94 - 28, ' ') + "Suma przeceny:          2.00");
    // Under it the rise of each price level alone, the values standing in the same column.
    EXPECT_EQ(lines[sum + 1], std::string(94 - 27, ' ') + "w tym cena 1:          2.00");
    EXPECT_EQ(lines[sum + 2], std::string(94 - 27, ' ') + "w tym cena 2:          0.00");
    EXPECT_EQ(lines[sum + 3], std::string(94 - 27, ' ') + "w tym cena 3:          0.00");
    EXPECT_EQ(lines[sum + 6], "Liczba towarów, którym zmieniono cenę:      1");
    EXPECT_EQ(lines[sum + 7], "Liczba towarów, którym nie zmieniono ceny:      1");
    EXPECT_EQ(lines[sum + 9], std::string(10, ' ') + "Operator: Jan");
}

// A trial printout proposes a file name of its own, so that the printout made once the prices
// or rates are written does not take its place: the name is the title's, with "wydruk próbny"
// for a trial.
TEST_F(ReportPrint, ATrialPrintoutProposesAFileNameOfItsOwn) {
    // The repricing's date is the one given with its method (the fixture's 15.03.2024), the VAT
    // change's today.
    std::string today_ = dtoc(today());
    for (char& c : today_)
        if (c == '.') c = '_';
    const std::string date = "15_03_2024";
    struct Case {
        bool vat, trial;
        std::string name;
    };
    const Case cases[] = {
        {false, true, "PRZECENA_TOWAROW_WYDRUK_PROBNY_" + date + ".TXT"},
        {false, false, "PRZECENA_TOWAROW_" + date + ".TXT"},
        {true, true, "ZMIANA_STAWEK_VAT_WYDRUK_PROBNY_" + today_ + ".TXT"},
        {true, false, "ZMIANA_STAWEK_VAT_" + today_ + ".TXT"},
    };
    for (const Case& c : cases) {
        if (db::_test_open("baz_raport")) db::_close_only("baz_raport");
        if (c.vat) {
            ASSERT_TRUE(goods::zrob_b_st(base_));
            row({{"lp", str(1, 7)},
                 {"magcena", "  1"},
                 {"skrotcena", "G1"},
                 {"staracena", "23%"},
                 {"nowacena", "8%"},
                 {"opis", "Zmiana poprawna"}});
        } else {
            ASSERT_TRUE(goods::repricing_zrob_baze(base_));
            row({{"lp", str(1, 7)},
                 {"magcena", "  1"},
                 {"skrotcena", "G1"},
                 {"ilosckwota", str(1, 13, 5)},
                 {"opisikwoty", padr("towar nieprzeceniony", 41)}});
        }
        std::string shown;
        vb().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER})
            .action([&] { shown = term::screen_text(); })
            .key(term::K_ESC);
        c.vat ? goods::dr_rapzmst(c.trial) : goods::dr_raport(c.trial);
        EXPECT_NE(shown.find(c.name), std::string::npos) << c.name << "\n" << shown;
        EXPECT_EQ(vb().pending(), 0u);
    }
}

// Every page of both reports carries its own number after "Str. ", the following pages too.
TEST_F(ReportPrint, EveryPageOfBothReportsCarriesItsNumber) {
    set("p_licz_wie", Value(24));
    std::vector<std::string> titles;
    auto numbered = [](const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind("Str. ", 0) == 0) out.push_back(l);
        return out;
    };
    ASSERT_TRUE(goods::zrob_b_st(base_));
    for (int g = 1; g <= 6; ++g) {
        row({{"lp", str(g, 7)}, {"magcena", "  1"}, {"skrotcena", "G" + std::to_string(g)},
             {"staracena", "23%"}, {"nowacena", "8%"}, {"opis", "Zmiana poprawna"}});
        for (int c = 1; c <= 3; ++c)
            row({{"magcena", "C." + std::to_string(c)},
                 {"staracena", str(10.0 * c, 13, 2)},
                 {"nowacena", str(9.0 * c, 13, 2)}});
    }
    titles = numbered(print([] { return goods::dr_rapzmst(true); }, "vatpages.txt"));
    ASSERT_GE(titles.size(), 3u);
    for (size_t n = 0; n < titles.size(); ++n)
        EXPECT_EQ(titles[n], "Str. " + str(static_cast<double>(n + 1), 4, 0)) << n;
    db::_close_only("baz_raport");

    memvar::PrivateScope method;
    method.declare("r_rodzprzec", Value(0.0));
    ASSERT_TRUE(goods::repricing_zrob_baze(base_));
    for (int g = 1; g <= 12; ++g) {
        row({{"lp", str(g, 7)}, {"magcena", "  1"}, {"skrotcena", "G" + std::to_string(g)},
             {"ilosckwota", str(2, 13, 5)}, {"opisikwoty", padr("towar przeceniony", 41)}});
        row({{"magcena", "c.1"}, {"skrotcena", str(10, 13, 2)}, {"ilosckwota", str(20, 13, 2)},
             {"opisikwoty", str(11, 13, 2) + "   " + str(22, 13, 2) + "   " + str(2, 13, 2)}});
    }
    titles = numbered(print([] { return goods::dr_raport(false); }, "przpages.txt"));
    ASSERT_GE(titles.size(), 3u);
    for (size_t n = 0; n < titles.size(); ++n)
        EXPECT_EQ(titles[n], "Str. " + str(static_cast<double>(n + 1), 4, 0)) << n;
}

}  // namespace
