// The goods generators in every order they offer find the branch's goods cards: the device price
// list's copy from the goods register and the assignment of goods to a goods group, over a
// register with price history whose goods are of two types (so in the order by type the lots lie
// between the cards) and a card of another branch. Marking in the generator's list walks the cards
// alone, in the order by type too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/registers/price_list.h"
#include "goods/groups/groups.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/term/keys.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/print_dev.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
using platform::alltrim;
using platform::padl;
namespace term = platform::term;
namespace tk = platform::tk;

namespace {

class Dev6GoodsGenerators : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY|JM", "S"));
        tk::set_report_folder(dir);
        set("p_unik_plu", Value(false));
        set("p_graf", Value(false));
        set("sp_gr_unik", Value(3.0));
        goods("A", "m", "1", "ALFA");
        goods("B", "t", "2", "BETA");
        goods("C", "t", "3", "GAMMA");
        // Another branch's card: of no run of this branch.
        change(goods("D", "m", "4", "DELTA"), {{"zaklad", Value("2")}});
    }
    void TearDown() override {
        tk::set_report_folder("");
        RegisterTest::TearDown();
    }
    // A card of warehouse 1 with its PLU, fiscal name and price, and a lot of it.
    uint32_t goods(const char* mat, const char* grupa, const char* plu, const char* nazwa) {
        const uint32_t r =
            card(mat, 1, 0, 5,
                 {{"grupa", Value(grupa)},
                  {"plu", Value(padl(plu, db::field_width(area("stan_mag"), "plu")))},
                  {"nazwa_fis", Value(nazwa)},
                  {"cena1", Value(2.5)},
                  {"czy_brut", Value(true)},
                  {"vat_symbol", Value("A")}});
        analytic(mat, 1, 1.5, 5, {{"grupa", Value(grupa)}});
        return r;
    }
    // The generator of the extension kept with its order the given one of its list.
    static void order(const char* extension, int n) {
        tk::GenSettings g;
        g.order = n;
        ASSERT_TRUE(tk::save_settings("GEN", extension, g));
    }
    // The device list's entries by PLU, emptied for the next case.
    std::string taken_into_list() {
        db::WorkArea& f = area("fiskal");
        db::AreaGuard g(f.number());
        f.set_order(2);
        std::string out;
        for (f.go_top(); !f.eof(); f.skip(1))
            if (!f.table().deleted()) out += alltrim(db::field_text(f, "plu")) + " ";
        f.table().zap();
        return out;
    }
    // The goods codes of goods group n.
    std::string members_of(double n) {
        db::WorkArea& m = area("matgrupy");
        std::string out;
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (!m.table().deleted() && db::field_text(m, "grupa") == platform::str(n, 5, 0))
                out += alltrim(db::field_text(m, "material")) + " ";
        }
        return out;
    }
    // A new goods group of the branch, GRUPY standing on it.
    void group(double n) {
        add("grupy", {{"przeds", Value("0001")},
                      {"zaklad", Value("1")},
                      {"grupa", Value(platform::str(n, 5, 0))},
                      {"nazwa", Value("Grupa " + std::to_string(static_cast<int>(n)))}});
        db::WorkArea& g = area("grupy");
        g.set_order(2);
        ASSERT_TRUE(g.seek(Value("00011" + platform::str(n, 5, 0))));
    }
};

// Every order of the device price list's generator; the order by type is the sixth.
TEST_F(Dev6GoodsGenerators, TheDeviceListTakesEveryCardInEachOrder) {
    const std::vector<const char*> names = {"PLU",
                                            "Magazynu i materialu",
                                            "Magazynu i nazwy materialu",
                                            "Materialu i magazynu",
                                            "Nazwy materialu i magazynu",
                                            "Grupy (m/t/u/w/o) i materialu",
                                            "Nazwy fiskalnej"};
    for (int n = 1; n <= static_cast<int>(names.size()); ++n) {
        SCOPED_TRACE(names[n - 1]);
        order(".CF1", n);
        // F10; the run report to a file; every goods item asked for.
        keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
        keys().type("lista.txt").key(term::K_ENTER);
        // The list of the order before: "Tak" to replacing it.
        if (std::filesystem::exists(tk::report_folder() + "/lista.txt")) keys().key('T');
        keys().key('T');
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
        EXPECT_TRUE(devices::fc_generator("  5"));
        EXPECT_EQ(taken_into_list(), "1 2 3 ");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The copying tells the register's list that it took goods when any run of the call did, also
// when a later run of the same call was refused (its counters then stand at 0).
TEST_F(Dev6GoodsGenerators, ARefusedSecondRunStillSaysGoodsWereTaken) {
    order(".CF1", 1);
    std::filesystem::remove(tk::report_folder() + "/lista.txt");
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("lista.txt").key(term::K_ENTER);
    keys().key('T');  // every goods item
    keys().pause().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("lista.txt").key(term::K_ENTER);
    keys().key('T');  // the list of the run before replaced
    keys().key('N');  // not every goods item: the run refused
    keys().pause().key(term::K_ESC);
    EXPECT_TRUE(devices::fc_generator("  5"));
    EXPECT_EQ(taken_into_list(), "1 2 3 ");
    EXPECT_EQ(keys().pending(), 0u);
}

// The assignment to a goods group in the order by type (the fifth) and by warehouse (the
// first): the branch's three cards each once.
TEST_F(Dev6GoodsGenerators, TheGroupTakesEveryCardInTheOrderByType) {
    struct Case {
        int order;
        double group;
    };
    for (const Case& c : {Case{5, 1}, Case{1, 2}}) {
        SCOPED_TRACE(c.order);
        group(c.group);
        order(".KT4", c.order);
        // F10, the consent, no run report.
        keys().key(term::K_F10).key('T').key(term::K_ESC);
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
        EXPECT_TRUE(goods::gr_gen_tow());
        EXPECT_EQ(members_of(c.group), "A B C ");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// F6 in the order by type lists the cards alone (ALFA, BETA, GAMMA: no lot between them): the
// first and the third marked are what the run takes, without the question meant for a run with
// nothing marked.
TEST_F(Dev6GoodsGenerators, MarkedCardsInTheOrderByType) {
    order(".CF1", 6);
    keys().key(-5).key(' ').key(term::K_DOWN).key(' ').key(term::K_ENTER);
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("lista.txt").key(term::K_ENTER);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(devices::fc_generator("  5"));
    EXPECT_EQ(taken_into_list(), "1 3 ");
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// The generator's report printed at page lengths around the table's end (7 header lines, a row
// per card, then the bottom line, an empty line and three counts): a row that would leave no
// room for those five lines closes its page with the table's bottom line and goes to the next
// page under the column captions; the footer stays on the page of the last row, whole.
TEST_F(Dev6GoodsGenerators, TheReportIsFramedOnEveryPageAndKeepsItsFooterWhole) {
    order(".CF1", 1);
    PrinterToFile printer(dir + "/printer.out");
    // Page length, the cards (their PLU) on each page, worked out from the line counts.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {16, {"123"}},     {15, {"123"}},     {14, {"12", "3"}},
        {13, {"1", "23"}}, {10, {"1", "23"}}, {9, {"1", "2", "3"}}};
    for (const auto& [length, want] : cases) {
        SCOPED_TRACE(length);
        printer.page_length(length);
        keys().key(term::K_F10).key(term::K_ENTER);  // the printer
        keys().key('T');                             // every goods item
        keys().pause().key(term::K_ESC);
        EXPECT_TRUE(devices::fc_generator("  5"));
        EXPECT_EQ(taken_into_list(), "1 2 3 ");
        const auto pages = printer.pages();
        ASSERT_EQ(pages.size(), want.size()) << printer.text();
        for (size_t n = 0; n < pages.size(); ++n) {
            const std::vector<std::string>& l = pages[n];
            std::string rows;
            size_t first = 0, last = 0;
            for (size_t i = 0; i < l.size(); ++i)
                if (l[i].rfind("|      ", 0) == 0) {
                    if (rows.empty()) first = i;
                    last = i;
                    rows += alltrim(l[i].substr(1, 7));
                }
            EXPECT_EQ(rows, want[n]) << printer.text();
            ASSERT_GE(first, 3u) << printer.text();
            EXPECT_EQ(l[first - 2].find("L.p."), 3u) << printer.text();  // the captions above
            EXPECT_EQ(l[first - 1].rfind("|--------+", 0), 0u) << printer.text();
            ASSERT_LT(last + 1, l.size()) << printer.text();
            EXPECT_EQ(l[last + 1].rfind("\\--------", 0), 0u) << printer.text();  // closed
            bool counts = false;
            for (const std::string& line : l)
                if (line.find("Liczba towar") != std::string::npos) counts = true;
            EXPECT_EQ(counts, n + 1 == pages.size()) << printer.text();
            if (counts) {
                ASSERT_GT(l.size(), last + 5) << printer.text();
                EXPECT_NE(l[last + 5].find("zmieniono dane:       0"), std::string::npos)
                    << printer.text();
            }
        }
    }
}

}  // namespace
