// The verification of the customers' packaging balances against the documents, run through
// the report generator to a file as the customer register's Ctrl+F6 runs it: per item of the
// period the balance its document carried, the balance computed from the items and the two
// marks; a document carrying a balance that disagrees is reported as an error, another
// customer's document and the documents outside the period are not listed.
#include <algorithm>
#include <string>
#include <vector>

#include "packaging/packaging.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/gen_coldef.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace {

class Pack5Verification : public print_testing::PrintTest {
  public:
    void SetUp() override {
        PrintTest::SetUp();
        ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        set("sp_ceny", Value(false));
        customer("000001", "Odbiorca Testowy", "5260001246");
        customer("000002", "Inny Odbiorca", "5260001253");
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"grupa", Value("o")},
                         {"material", Value("SKRZ")},
                         {"magazyn", Value(1)},
                         {"nazwa_mat", Value("Skrzynka")}});
    }
    term::VirtualBackend& vb() { return static_cast<term::VirtualBackend&>(term::backend()); }
    // A sales invoice of the customer with one crate item of quantity il (a return negative)
    // and, when carried is given, its balance row of the crate before it.
    void invoice(const char* odn, const char* nr, Date d, double il, const char* kontr = "000001",
                 const double* carried = nullptr) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(d)},
                         {"kontrahent", Value(kontr)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value("    0")},
                        {"nr_poz_gl", Value("    0")},
                        {"grupa", Value("o")},
                        {"material", Value("SKRZ")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(d)},
                        {"cena", Value(3.0)},
                        {"cena_sp", Value(10.0)},
                        {"ilosc", Value(il)},
                        {"il_analit", Value(il)}});
        if (carried) knt(odn, kontr, *carried);
    }
    // A purchase price correction of the customer's crate from 3.00 to 3.50 over il crates,
    // carrying the balance row of the old price.
    void price_correction(const char* odn, const char* nr, Date d, double il, double carried) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Ko ")},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(d)},
                         {"kontrahent", Value("000001")}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value("    1")},
                        {"nr_poz_gl", Value("    0")},
                        {"grupa", Value("o")},
                        {"material", Value("SKRZ")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(d)},
                        {"cena", Value(3.5)},
                        {"old_cw", Value(3.0)},
                        {"ilosc", Value(il)},
                        {"il_analit", Value(il)}});
        knt(odn, "000001", carried);
    }
    void knt(const char* odn, const char* kontr, double ilosc) {
        add("knt_opak", {{"zaklad", Value("1")},
                         {"kontrahent", Value(kontr)},
                         {"odnosnik", Value(odn)},
                         {"opakowanie", Value("SKRZ")},
                         {"magazyn", Value(1)},
                         {"cena", Value(3.0)},
                         {"cena_sp", Value(10.0)},
                         {"ilosc", Value(ilosc)}});
    }
    // Runs the report over March 2024 into verify.txt with the columns given (by default:
    // document number, quantity, balance carried, balance from the items, carried balance
    // expected, the marks).
    std::vector<std::string> run(const std::vector<int>& columns = {35, 40, 41, 44, 47, 48, 49}) {
        std::string order(150, ' ');
        for (size_t i = 0; i < columns.size(); ++i)
            order.replace(static_cast<size_t>(columns[i] - 1) * 3, 3,
                          padl(std::to_string(i + 1), 3));
        tk::GenSettings s;
        s.columns = order;
        EXPECT_TRUE(tk::save_settings("GENERUJ", ".kow", s));
        vb().key(term::K_F10);
        // The run's period and question first, then the output device.
        vb().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER})
            .type("01032024")
            .key(term::K_ENTER)
            .type("31032024")
            .key(term::K_ENTER);
        vb().key(term::K_ENTER);  // "Wykonać weryfikację ?" yes
        vb().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER})
            .type("verify.txt")
            .key(term::K_ENTER);
        vb().key(0);
        packaging::gg_wer_kop();
        std::string raw;
        EXPECT_TRUE(fs::readfile(dir + "/verify.txt", raw));
        const std::string out = text::to_utf8(raw, 852);
        std::vector<std::string> lines;
        for (size_t a = 0, b; a < out.size(); a = b + 1) {
            b = out.find('\n', a);
            if (b == std::string::npos) b = out.size();
            std::string l = out.substr(a, b - a);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    static std::string line_of(const std::vector<std::string>& lines, const std::string& nr) {
        for (const std::string& l : lines)
            if (l.rfind(nr, 0) == 0) return l;
        return "";
    }
    // The values of the document's row after its number; empty when it is not listed.
    static std::vector<std::string> values_of(const std::vector<std::string>& lines,
                                              const std::string& nr) {
        std::vector<std::string> w = words(line_of(lines, nr));
        if (!w.empty()) w.erase(w.begin());
        return w;
    }
    static std::vector<std::string> words(const std::string& l) {
        std::vector<std::string> w;
        for (int i = 1; i <= numtoken(l, " "); ++i) w.push_back(token(l, " ", i));
        return w;
    }
};

TEST_F(Pack5Verification, EveryItemAgainstTheBalanceItsDocumentCarried) {
    // Before the period the customer held 1 crate; FA1 sold one more (its document carried
    // -1). In March FA2 sold 3 (carried -2), FA3 took 1 back (carried -5) and FA4 sold 1 but
    // carried -9 instead of -4. Another customer's invoice and an April one are not listed.
    const double c1 = -1, c2 = -2, c3 = -5, c4 = -9, other = -7;
    invoice("000010", "FA1", make_date(2024, 2, 20), 1, "000001", &c1);
    invoice("000011", "FA2", make_date(2024, 3, 5), 3, "000001", &c2);
    invoice("000012", "FA3", make_date(2024, 3, 10), -1, "000001", &c3);
    invoice("000013", "FB1", make_date(2024, 3, 11), 4, "000002", &other);
    invoice("000014", "FA4", make_date(2024, 3, 15), 1, "000001", &c4);
    invoice("000015", "FA5", make_date(2024, 4, 2), 2, "000001", &c4);
    knt("      ", "000001", -5);
    const std::vector<std::string> lines = run();
    const std::string all = ::testing::PrintToString(lines);
    struct Row {
        const char* nr;
        std::vector<std::string> values;  // quantity, carried, from items, expected, marks
    } rows[] = {
        {"FA2", {"-3.00000", "-2.00000", "-2.00000", "-2.00000", "Ok", "Ok"}},
        {"FA3", {"1.00000", "-5.00000", "-5.00000", "-5.00000", "Ok", "Ok"}},
        {"FA4", {"-1.00000", "-9.00000", "-4.00000", "-4.00000", "Błąd", "Błąd"}},
    };
    for (const Row& r : rows) {
        const std::string l = line_of(lines, r.nr);
        ASSERT_FALSE(l.empty()) << r.nr << "\n" << all;
        std::vector<std::string> w = words(l);
        w.erase(w.begin());
        EXPECT_EQ(w, r.values) << r.nr << ": " << l;
    }
    EXPECT_TRUE(line_of(lines, "FA1").empty()) << all;  // before the period
    EXPECT_TRUE(line_of(lines, "FB1").empty()) << all;  // another customer
    EXPECT_TRUE(line_of(lines, "FA5").empty()) << all;  // after the period
    // Nothing is written.
    EXPECT_EQ(area("knt_opak").table().record_count(), 7u);
}

// Each balance row is printed on a row of its own with its customer and packaging, and its
// items under it carry the document's columns alone; a balance row with no item in the period
// is printed all the same, with nothing under it.
TEST_F(Pack5Verification, TheItemsArePrintedUnderTheirBalanceRow) {
    const double c2 = -2, c3 = -5;
    invoice("000011", "FA2", make_date(2024, 3, 5), 3, "000001", &c2);
    invoice("000012", "FA3", make_date(2024, 3, 10), -1, "000001", &c3);
    knt("      ", "000001", -4);
    knt("      ", "000002", -7);
    // Customer's short name, packaging, document number, quantity.
    const std::vector<std::string> lines = run({1, 19, 35, 40});
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> indented;
    for (const std::string& l : lines) {
        const std::vector<std::string> w = words(l);
        if (w.empty() || !(w[0].rfind("K00000", 0) == 0 || w[0].rfind("FA", 0) == 0)) continue;
        rows.push_back(w);
        indented.push_back(l[0] == ' ');
    }
    using W = std::vector<std::string>;
    EXPECT_EQ(
        rows,
        (std::vector<W>{
            {"K000001", "SKRZ"}, {"FA2", "-3.00000"}, {"FA3", "1.00000"}, {"K000002", "SKRZ"}}))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(indented, (std::vector<bool>{false, true, true, false}));
}

// The report is headed by its three title lines: the report's name, the enterprise and the
// branch.
TEST_F(Pack5Verification, TheReportIsHeadedByItsTitleTheEnterpriseAndTheBranch) {
    set("p_nazwa_p", Value("Hurtownia Napojow"));
    set("p_nazwa_z", Value("Magazyn Centralny"));
    const double c2 = -2;
    invoice("000011", "FA2", make_date(2024, 3, 5), 3, "000001", &c2);
    knt("      ", "000001", -5);
    const std::vector<std::string> lines = run();
    const std::string all = ::testing::PrintToString(lines);
    size_t at = 0;
    while (at < lines.size() &&
           lines[at].find("Weryfikacja rozliczenia opakowań z kontrahentami") == std::string::npos)
        ++at;
    ASSERT_LT(at + 2, lines.size()) << all;
    EXPECT_EQ(platform::alltrim(lines[at + 1]), "P: Hurtownia Napojow") << all;
    EXPECT_EQ(platform::alltrim(lines[at + 2]), "Z: Magazyn Centralny") << all;
    EXPECT_FALSE(line_of(lines, "FA2").empty()) << all;
}

// A customer with no document before the period: the running balance starts at 0, so the
// first document carrying a balance is an error in both marks. The next document carries the
// first one's balance plus its quantity (-2 - 3 = -5): its second mark is right although the
// running balance (-3) still disagrees.
TEST_F(Pack5Verification, NoEarlierDocumentStartsTheRunningBalanceAtZero) {
    const double c2 = -2, c3 = -5;
    invoice("000011", "FA2", make_date(2024, 3, 5), 3, "000001", &c2);
    invoice("000012", "FA3", make_date(2024, 3, 10), 1, "000001", &c3);
    knt("      ", "000001", -6);
    const std::vector<std::string> lines = run();
    const std::string all = ::testing::PrintToString(lines);
    const struct {
        const char* nr;
        std::vector<std::string> values;  // quantity, carried, from items, expected, marks
    } rows[] = {
        {"FA2", {"-3.00000", "-2.00000", "0.00000", "0.00000", "Błąd", "Błąd"}},
        {"FA3", {"-1.00000", "-5.00000", "-3.00000", "-5.00000", "Błąd", "Ok"}},
    };
    for (const auto& r : rows) EXPECT_EQ(values_of(lines, r.nr), r.values) << r.nr << "\n" << all;
}

// A purchase price correction of the crate from 3.00 to 3.50 takes its 2 crates off the
// balance row of the old price: after FA2 (-3, carried -2) the correction counts -2 and is
// expected to carry -2 - 3 = -5.
TEST_F(Pack5Verification, APurchasePriceCorrectionTakesItsQuantityOffTheOldPrice) {
    const double c2 = -2;
    invoice("000011", "FA2", make_date(2024, 3, 5), 3, "000001", &c2);
    price_correction("000012", "KO1", make_date(2024, 3, 8), 2, -5);
    knt("      ", "000001", -5);
    const std::vector<std::string> lines = run();
    EXPECT_EQ(values_of(lines, "KO1"), (std::vector<std::string>{"-2.00000", "-5.00000", "-3.00000",
                                                                 "-5.00000", "Błąd", "Ok"}))
        << ::testing::PrintToString(lines);
}

}  // namespace
