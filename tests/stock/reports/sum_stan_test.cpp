// SUM_STAN: card quantities summed from their analytic records, for one card or the whole
// branch; empty analytic records priced 0 removed (one holding a quantity kept and summed),
// other empty ones on request while another remains; each
// change logged before and after; refusals change nothing.
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

namespace {

class Stockrep3SumStan : public StockTest {
  protected:
    // Both questions answered: the summing yes, the removal of empty records as asked.
    void answer(bool remove_empty) { keys().type("T").type(remove_empty ? "T" : "N"); }
    static std::string qty_line(const char* mat, int mag, const char* when, const char* q) {
        return platform::padr(mat, 13) + " " + platform::str(mag, 3, 0) + when + q;
    }
    uint32_t other_branch_card(const char* mat, double ilosc) {
        return add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("2")},
                                {"filt", Value("11")},
                                {"material", Value(mat)},
                                {"magazyn", Value(1)},
                                {"ilosc", Value(ilosc)}});
    }
};

TEST_F(Stockrep3SumStan, OneCardTakesOnlyItsOwnLotsAndRepairsOnTheWay) {
    const uint32_t k = card("A", 1, 5.5, 7, {{"stat_kwar", Value("X")}});
    const uint32_t other_wh = card("A", 2, 0, 1);
    analytic("A", 1, 2, 3);
    analytic("A", 1, 3, 4.5);
    const uint32_t priced0 = analytic("A", 1, 0, 10);       // a lot received at price 0: kept
    const uint32_t priced0_empty = analytic("A", 1, 0, 0);  // removed
    const uint32_t empty = analytic("A", 1, 4, 0);          // removed: others remain
    analytic("A", 2, 1, 100);                          // another warehouse
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    w.go_to(other_wh);
    answer(true);
    stock::sum_stan(platform::padr("A", 13), "  1");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_EQ(w.recno(), other_wh);  // a single card comes back to the caller's record
    EXPECT_EQ(num(k, "ilosc"), 17.5);
    EXPECT_EQ(num(k, "cena"), 0);
    EXPECT_EQ(platform::alltrim(text(k, "stat_kwar")), "");
    EXPECT_EQ(num(other_wh, "ilosc"), 1);  // not visited
    EXPECT_FALSE(deleted("stan_mag", priced0));
    EXPECT_EQ(num(priced0, "ilosc"), 10);
    EXPECT_TRUE(deleted("stan_mag", priced0_empty));
    EXPECT_TRUE(deleted("stan_mag", empty));
    EXPECT_EQ(log_lines(6014),
              (std::vector<std::string>{"Mat.:A|  1|0.00|sum.stan", "Mat.:A|  1|4.00|sum.stan"}));
    EXPECT_EQ(log_lines(6011), (std::vector<std::string>{qty_line("A", 1, " przed ", "7.00000"),
                                                         qty_line("A", 1, " po ", "17.50000")}));
    EXPECT_EQ(log_lines(6009), (std::vector<std::string>{"do konca, ok!"}));
}

TEST_F(Stockrep3SumStan, WholeBranchCardByCard) {
    struct Case {
        const char* mat;
        double card_qty;
        std::vector<std::pair<double, double>> lots;  // price, quantity
        double expected;
    };
    const std::vector<Case> cases = {
        {"NOLOTS", 4, {}, 0},               // no lot: 0, logged
        {"EQUAL", 3, {{1, 1}, {2, 2}}, 3},  // already right: not logged
        {"FINE", 0, {{1, 0.33333}, {2, 0.33334}}, 0.66667},
        {"NEG", 1, {{1, -2}, {2, 0.5}}, -1.5},
        {"ONLYZERO", 9, {{1, 0}}, 0},  // the last empty lot stays
    };
    std::vector<uint32_t> recs;
    for (const Case& c : cases) {
        recs.push_back(card(c.mat, 1, 0, c.card_qty));
        for (auto [cena, ilosc] : c.lots) analytic(c.mat, 1, cena, ilosc);
    }
    const uint32_t foreign = other_branch_card("EQUAL", 8);
    answer(true);
    stock::sum_stan("", "");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].mat);
        EXPECT_DOUBLE_EQ(num(recs[i], "ilosc"), cases[i].expected);
        EXPECT_EQ(num(recs[i], "imp_status"), db::get_import(false));  // marked even unchanged
    }
    EXPECT_EQ(records("0 ", "ONLYZERO", 1).size(), 1u);
    EXPECT_EQ(num(foreign, "ilosc"), 8);
    EXPECT_EQ(log_lines(6011).size(), 8u);  // four changed cards, before and after
    EXPECT_EQ(log_lines(6014).size(), 0u);
    EXPECT_EQ(log_lines(6009), (std::vector<std::string>{"do konca, ok!"}));
}

TEST_F(Stockrep3SumStan, EmptyLotsStayWhenTheOperatorDeclines) {
    const uint32_t k = card("Z", 1, 0, 0);
    analytic("Z", 1, 1, 0);
    analytic("Z", 1, 2, 0);
    analytic("Z", 1, 3, 2);
    answer(false);
    stock::sum_stan(platform::padr("Z", 13), "  1");
    EXPECT_EQ(records("0 ", "Z", 1).size(), 3u);
    EXPECT_EQ(num(k, "ilosc"), 2);
}

TEST_F(Stockrep3SumStan, RefusalsChangeNothing) {
    const uint32_t k = card("R", 1, 2, 5);
    analytic("R", 1, 1, 1);
    const std::string mat = platform::padr("R", 13);
    // The register without price history: a message, no question.
    card_mode(true);
    ScreenShot shown;
    keys().action(shown.take()).key(term::K_ENTER);
    stock::sum_stan(mat, "  1");
    EXPECT_NE(shown.text.find("dotyczy tylko użytkowników"), std::string::npos) << shown.text;
    card_mode(false);
    // The question declined.
    keys().type("N");
    stock::sum_stan(mat, "  1");
    // The table held by another station: nothing changed, no closing line.
    {
        auto held = ForeignLock::table(table_path("stan_mag"));
        answer(true);
        stock::sum_stan(mat, "  1");
        EXPECT_EQ(keys().pending(), 0u);
    }
    // A goods code without its warehouse matches no card.
    answer(true);
    stock::sum_stan(mat, "");
    EXPECT_EQ(num(k, "ilosc"), 5);
    EXPECT_EQ(num(k, "cena"), 2);
    EXPECT_TRUE(log_lines(6011).empty());
    EXPECT_EQ(log_lines(6009), (std::vector<std::string>{"do konca, ok!"}));
}

TEST_F(Stockrep3SumStan, InterruptedRunKeepsWhatWasDoneAndSaysHowFar) {
    const uint32_t first = card("I1", 1, 3, 9);
    const uint32_t second = card("I2", 1, 0, 9);
    analytic("I1", 1, 1, 1);
    analytic("I2", 1, 1, 1);
    set("p_query", Value(3));
    ScreenShot closing;
    answer(false);
    // Esc before the first card, the stop confirmed.
    keys().key(term::K_ESC).type("T").action(closing.take()).key(term::K_ENTER);
    stock::sum_stan("", "");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(num(first, "cena"), 0);   // the price reset of the card reached stays
    EXPECT_EQ(num(first, "ilosc"), 9);  // its quantity is not summed
    EXPECT_EQ(num(second, "ilosc"), 9);
    EXPECT_EQ(log_lines(6009), (std::vector<std::string>{"przerwano po  0%"}));
    EXPECT_NE(closing.text.find("Sumowanie stanów zostało przerwane."), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Ilość pozycji poprawionych do momentu przerwania 0 !"),
              std::string::npos);
}

TEST_F(Stockrep3SumStan, StartsByNameFromTheMenuForTheWholeBranch) {
    const uint32_t k = card("M", 1, 0, 1);
    analytic("M", 1, 1, 6);
    set("p_query", Value(3));
    ScreenShot closing;
    answer(false);
    keys().action(closing.take()).key(term::K_ENTER);
    platform::expr::call("SUM_STAN");
    EXPECT_EQ(num(k, "ilosc"), 6);
    EXPECT_NE(closing.text.find("Sumowanie stanów zostało zakończone."), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Ilość pozycji poprawionych 1 !"), std::string::npos);
}

}  // namespace

namespace {

// The run's work note and progress bar are both gone from the screen once it ends: the bar,
// opened over the note, is closed first, so that closing it does not bring the note back.
TEST_F(Stockrep3SumStan, NoWindowOfTheRunStaysOnTheScreen) {
    card("W", 1, 0, 3);
    analytic("W", 1, 2, 3);
    set("p_query", Value(1));
    const std::string before = platform::term::screen_text();
    answer(false);
    stock::sum_stan(platform::padr("W", 13), "  1");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(platform::term::screen_text(), before);
}

}  // namespace
