// The statement of receipts: the receipts of the period and of the chosen kinds printed
// grouped by payment form, each group with its sum and the whole with its total, through the
// operator's device; the work table of the run removed afterwards; the choice of kinds in the
// marking list.
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "posting/posting.h"
#include "tests/posting/printout.h"
#include "tests/stock/stock_engine_fixture.h"

namespace {

using namespace stock_testing;
using platform::Date;
using platform::make_date;
using platform::Value;
namespace tk = platform::tk;
namespace term = platform::term;

class Receipts : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        set("p_graf", Value(false));
        set("p_licz_wie", Value(60));
        set("sp_lmargin", Value(0));
        set("p_nazwa_p", Value("Firma"));
        set("p_nazwa_z", Value("Sklep"));
        for (const char* k : {"Pa ", "Pb "})
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value(k)},
                             {"nazwa_dok", Value("Paragon")},
                             {"oper_kier", Value("s")},
                             {"magazyn", Value("3")},
                             {"fiskalny", Value("1")}});
        lpt = dir + "/lpt.out";
        tk::PrinterConfig c;
        c.kind = tk::PrinterConfig::Kind::DeviceFile;
        c.name = lpt;
        c.codepage = 4;
        tk::set_printer_config(c);
    }
    void TearDown() override {
        tk::set_printer_config({});
        EngineTest::TearDown();
    }
    void receipt(const char* kind, const char* nr, Date d, const char* forma, double net,
                 double vat) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(d)},
                         {"forma_plat", Value(forma)},
                         {"wartosc", Value(net)},
                         {"kw_podatku", Value(vat)},
                         {"operator", Value("Kasjer")},
                         {"aktualny", Value(true)}});
    }
    // The statement run as the print row starts it: the printed lines ("" when nothing).
    std::vector<std::string> run(const std::string& typ, Date day, const std::string& okres,
                                 Date od, Date do_, const std::string& choice, int& opcja) {
        std::filesystem::remove(lpt);
        before = files();
        platform::memvar::PrivateScope scope;
        scope.declare("parag_all", Value(posting::daj_arr_par()));
        term::keyboard("\r");  // the printer, here a device file
        posting::zrob_zest(typ, day, okres, od, do_, choice, opcja);
        term::clear_keyboard();
        return posting_testing::printout_lines(lpt);
    }
    // The files of the data folder but the printout.
    std::set<std::string> files() {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.path() != lpt && e.path().extension() != ".LCK") out.insert(e.path().string());
        return out;
    }
    // The run left no work table behind: no new file, no open tmp_parag.
    bool work_left() {
        for (const auto& f : files())
            if (!before.count(f)) ADD_FAILURE() << "left: " << f;
        return files() != before || platform::db::areas().find("tmp_parag") != nullptr;
    }
    static std::vector<std::string> rows_of(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.size() == 114 && l[0] == '|' && l[1] != '-' &&
                platform::alltrim(l.substr(1, 5)).find_first_not_of("0123456789") ==
                    std::string::npos &&
                !platform::alltrim(l.substr(1, 5)).empty())
                out.push_back(l);
        return out;
    }
    std::string lpt;
    std::set<std::string> before;
};

TEST_F(Receipts, AMonthGroupedByPaymentFormWithSumsAndTotal) {
    receipt("Pa ", "1/11/2026", make_date(2026, 11, 3), "przelew", 10, 2.3);
    receipt("Pa ", "2/11/2026", make_date(2026, 11, 2), "gotowka", 20, 4.6);
    receipt("Pb ", "3/11/2026", make_date(2026, 11, 1), "gotowka", 5, 0);
    receipt("Pa ", "4/12/2026", make_date(2026, 12, 1), "gotowka", 100, 23);  // other month
    receipt("Fa ", "5/11/2026", make_date(2026, 11, 5), "gotowka", 7, 0);     // not a receipt
    int opcja = 7;
    const auto lines = run("M", Date{}, "202611", Date{}, Date{}, "wszystkie", opcja);
    ASSERT_FALSE(lines.empty());
    const auto rows = rows_of(lines);
    ASSERT_EQ(rows.size(), 3u);
    // By payment form, then date: the two cash receipts (1 and 2 November), then the transfer.
    EXPECT_NE(rows[0].find("Pb  3/11/2026"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("Pa  2/11/2026"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("Pa  1/11/2026"), std::string::npos) << rows[2];
    EXPECT_EQ(platform::alltrim(rows[2].substr(1, 5)), "3");       // numbered across the groups
    EXPECT_NE(rows[1].find("        24.60|"), std::string::npos);  // gross: net + VAT
    auto line_with = [&](const std::string& t) {
        for (const auto& l : lines)
            if (l.find(t) != std::string::npos) return l;
        return std::string();
    };
    EXPECT_NE(line_with("Suma formy pl").find("29.60"), std::string::npos);
    EXPECT_NE(line_with("przelew").find("przelew"), std::string::npos);
    const std::string total = line_with("Razem:");
    EXPECT_NE(total.find("41.90"), std::string::npos) << total;
    EXPECT_NE(line_with("Paragony: Wszystkie"), "");
    EXPECT_NE(line_with(": 2026.11"), "");
    for (const auto& l : lines)
        if (!l.empty() && (l[0] == '|' || l[0] == '/' || l[0] == '\\')) {
            EXPECT_EQ(l.size(), 114u) << l;
        }
    EXPECT_FALSE(work_left());
    EXPECT_EQ(opcja, 7);
}

// The header a collective VAT posting of the receipts leaves (no current document, no payment
// form, no value) is no receipt: it is not listed, and no payment form of its own is summed.
TEST_F(Receipts, ACollectivePostingsHeaderIsNoReceipt) {
    receipt("Pa ", "1/11/2026", make_date(2026, 11, 3), "gotowka", 10, 2.3);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Pa ")},
                     {"nr_dowodu", Value("ZB 11/2026")},
                     {"data_dok", Value(make_date(2026, 11, 30))},
                     {"aktualny", Value(false)},
                     {"do_vat", Value(1)}});
    int opcja = 7;
    const auto lines = run("M", Date{}, "202611", Date{}, Date{}, "wszystkie", opcja);
    const auto rows = rows_of(lines);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("Pa  1/11/2026"), std::string::npos) << rows[0];
    int sums = 0;
    for (const auto& l : lines) sums += l.find("Suma formy pl") != std::string::npos;
    EXPECT_EQ(sums, 1);
}

// Within a payment form: by date, then by kind, then in the order the statement collected them
// (the headers' order: by number within a kind and day); a number longer than its column is cut
// at the column's edge.
TEST_F(Receipts, WithinAFormByDateKindAndOrderOfMaking) {
    const std::string long_nr = "PA/2026/11/000000000001/KASA/3";  // 30 characters
    receipt("Pb ", "B1", make_date(2026, 11, 3), "gotowka", 1, 0);
    receipt("Pa ", "A2", make_date(2026, 11, 3), "gotowka", 2, 0);
    receipt("Pa ", "A1", make_date(2026, 11, 3), "gotowka", 3, 0);
    receipt("Pa ", long_nr.c_str(), make_date(2026, 11, 2), "gotowka", 4, 0);
    int opcja = 7;
    const auto rows = rows_of(run("M", Date{}, "202611", Date{}, Date{}, "wszystkie", opcja));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[0].find("Pa  " + long_nr.substr(0, 25) + "|"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[0].find(long_nr), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("Pa  A1"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("Pa  A2"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("Pb  B1"), std::string::npos) << rows[3];
}

TEST_F(Receipts, PagesCarryTheSumsOfTheRowsAbove) {
    set("p_licz_wie", Value(30));
    for (int i = 1; i <= 40; ++i)
        receipt("Pa ", (std::to_string(i) + "/11").c_str(), make_date(2026, 11, 1 + i % 28),
                i % 3 ? "gotowka" : "karta", i, 0);
    int opcja = 7;
    const auto lines = run("M", Date{}, "202611", Date{}, Date{}, "wszystkie", opcja);
    double above = 0;
    int carried = 0;
    for (const auto& l : lines) {
        if (l.find("przeniesienia suma:") != std::string::npos &&
            l.find("formy") == std::string::npos) {
            EXPECT_NEAR(platform::read_number(l.substr(l.size() - 13)), above, 0.001) << l;
            ++carried;
        }
        const auto r = rows_of({l});
        if (!r.empty()) above += platform::read_number(r[0].substr(100, 13));
    }
    // Each page break: the sum to carry at the foot and the sum brought at the next head, for
    // the form and for all, so four lines, the two overall ones checked here.
    EXPECT_GE(carried, 4);
    EXPECT_EQ(carried % 2, 0);
    EXPECT_NEAR(above, 40 * 41 / 2, 0.001);
}

TEST_F(Receipts, ADayAndAChosenKindOnly) {
    receipt("Pa ", "1/11/2026", make_date(2026, 11, 3), "gotowka", 10, 0);
    receipt("Pb ", "2/11/2026", make_date(2026, 11, 3), "gotowka", 20, 0);
    receipt("Pa ", "3/11/2026", make_date(2026, 11, 4), "gotowka", 30, 0);
    int opcja = 7;
    // The range given to a one-day statement is ignored: only the day counts.
    const auto rows = rows_of(run("D", make_date(2026, 11, 3), "", make_date(2026, 11, 1),
                                  make_date(2026, 11, 30), "Pb `", opcja));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("Pb  2/11/2026"), std::string::npos);
    // A range of days over all kinds.
    const auto range = rows_of(
        run("O", Date{}, "", make_date(2026, 11, 3), make_date(2026, 11, 4), "wszystkie", opcja));
    EXPECT_EQ(range.size(), 3u);
}

TEST_F(Receipts, NothingChosenOrNothingFoundPrintsNothingAndLeavesNoWorkTable) {
    receipt("Pa ", "1/11/2026", make_date(2026, 11, 3), "gotowka", 10, 0);
    int opcja = 7;
    term::keyboard("\r");  // the message
    EXPECT_TRUE(run("M", Date{}, "202611", Date{}, Date{}, "", opcja).empty());
    EXPECT_EQ(opcja, 3);
    EXPECT_FALSE(work_left());
    opcja = 7;
    term::keyboard("\r");
    EXPECT_TRUE(run("M", Date{}, "202610", Date{}, Date{}, "wszystkie", opcja).empty());
    EXPECT_FALSE(work_left());
    EXPECT_EQ(platform::db::areas().current()->alias(), "TYMCZAS");  // as it was
}

TEST_F(Receipts, MarkingListOfKinds) {
    EXPECT_EQ(posting::daj_arr_par(), "Pa `Pb `");
    struct Case {
        const char* start;
        std::vector<int> keys;
        bool accepted;
        const char* choice;
    };
    const int ins = 22;
    const std::vector<Case> cases = {
        {"wszystkie", {term::K_ENTER}, true, "wszystkie"},
        {"wszystkie", {ins, ins, term::K_ENTER}, true, ""},  // both unmarked
        {"Pb `", {ins, term::K_ENTER}, true, "wszystkie"},   // Pa marked: every kind
        {"Pb `", {ins, term::K_ESC}, false, "Pb `"},         // Esc keeps the old choice
        {"", {term::K_DOWN, ins, term::K_ENTER}, true, "Pb `"},
    };
    for (const Case& c : cases) {
        for (int k : c.keys) term::push_key(k);
        std::string choice = c.start;
        EXPECT_EQ(posting::wybor_parag(8, choice), c.accepted) << c.start;
        EXPECT_EQ(choice, c.choice) << c.start;
        term::clear_keyboard();
    }
}

}  // namespace

// Each payment form's sum is the sum of its own receipts: cash 24.60 + 5.00 = 29.60, card
// 61.50, transfer 12.30; the total of all 103.40.
TEST_F(Receipts, EachPaymentFormsSumIsItsOwn) {
    receipt("Pa ", "1/11/2026", make_date(2026, 11, 3), "przelew", 10, 2.3);
    receipt("Pa ", "2/11/2026", make_date(2026, 11, 2), "gotowka", 20, 4.6);
    receipt("Pb ", "3/11/2026", make_date(2026, 11, 1), "gotowka", 5, 0);
    receipt("Pa ", "4/11/2026", make_date(2026, 11, 4), "karta", 50, 11.5);
    int opcja = 7;
    const auto lines = run("M", Date{}, "202611", Date{}, Date{}, "wszystkie", opcja);
    std::vector<double> sums;
    std::string total;
    for (const auto& l : lines) {
        if (l.find("Suma formy pl") != std::string::npos)
            sums.push_back(platform::read_number(l.substr(l.size() - 14, 13)));
        if (l.find("Razem:") != std::string::npos) total = l;
    }
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_NEAR(sums[0], 29.60, 0.005);
    EXPECT_NEAR(sums[1], 61.50, 0.005);
    EXPECT_NEAR(sums[2], 12.30, 0.005);
    EXPECT_NE(total.find("103.40"), std::string::npos) << total;
}
