// The goods list's filter as the operator changes it in the list: where the cursor lands when
// the new filter hides the card under it, and which warehouse a list fixed to one warehouse
// keeps when the saved filter settings are restored over it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "goods/substitutes/substitutes.h"
#include "goods_list_fixture.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/support/operator_of.h"

using namespace goods_list_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace memvar = platform::memvar;

namespace {

class GoodsListFilter : public GoodsListTest {
  protected:
    static void operator_of(const char* magazyny) { zel_test::operator_of(magazyny); }
    // The list's filter state as the caller's: all warehouses and the stock state given (the
    // list puts the operator's warehouses into flt_m_oper).
    static void list_state(memvar::PrivateScope& scope, int filt_o_st) {
        scope.declare("filt_o_st", Value(filt_o_st));
        scope.declare("filt_o_mag", Value("wszystkie"));
        scope.declare("flt_m_oper", Value(""));
        scope.declare("flt_fakt", Value(""));
    }
    void TearDown() override {
        goods::s_flt_plus(Value(false));
        GoodsListTest::TearDown();
    }
    std::string filt_here() {
        db::WorkArea& w = area("stan_mag");
        return w.eof() ? "<eof>" : w.get(w.field_index("filt")).as_str();
    }
    // F8, the stock-state item, the state `down` rows below "Wszystkie", Esc from the dialog.
    void stock_state(std::vector<std::function<void(term::VirtualBackend&)>>& s, int down) {
        s.push_back(k(term::K_F8));
        s.push_back(k(term::K_DOWN));
        s.push_back(k(term::K_ENTER));
        for (int i = 0; i < down; ++i) s.push_back(k(term::K_DOWN));
        s.push_back(k(term::K_ENTER));
        s.push_back(k(term::K_ESC));
    }
};

// With price history the lots of a goods type stand between the cards in the order by type.
// The service under the cursor is hidden by "Dodatnie": the cursor goes on to the next card the
// filter lets through (W1), never onto a lot, and no lot is shown as a row of the list.
TEST_F(GoodsListFilter, AHiddenCardGivesWayToTheNextCardNeverToALot) {
    set("sp_ceny", Value(false));
    card("M1", 1, 0, 5, {{"grupa", Value("m")}});
    analytic("M1", 1, 2.0, 5, {{"grupa", Value("m")}});
    card("U1", 1, 0, 0, {{"grupa", Value("u")}});
    card("W1", 1, 0, 3, {{"grupa", Value("w")}});
    analytic("W1", 1, 4.0, 3, {{"grupa", Value("w")}});
    std::vector<std::function<void(term::VirtualBackend&)>> s = {k(term::K_HOME),
                                                                  k(term::K_ALT_U)};
    stock_state(s, 1);
    std::vector<std::string> rows;
    s.push_back(look([&] { rows = shown_rows(); }));
    s.push_back(k(term::K_ENTER));
    ASSERT_TRUE(run("wybor", s));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(here(), "W1");
    EXPECT_EQ(filt_here(), "11");
    // Every row shown is a card (a lot has no name here), each once.
    int w1 = 0;
    for (const std::string& r : rows) {
        if (has(r, "W1 ")) ++w1;
        if (has(r, "1 ")) {
            EXPECT_TRUE(has(r, "Towar ")) << r;
        }
        EXPECT_FALSE(has(r, "M1 ") && !has(r, "Towar M1")) << r;
    }
    EXPECT_EQ(w1, 1) << rows[0] << "\n" << rows[1] << "\n" << rows[2];
}

// The last card hidden and no later card let through: the cursor lands on the last card that
// is, and Enter gives that card.
TEST_F(GoodsListFilter, TheLastCardHiddenGivesWayToTheLastCardLetThrough) {
    set("sp_ceny", Value(false));
    card("M1", 1, 0, 5, {{"grupa", Value("m")}});
    analytic("M1", 1, 2.0, 5, {{"grupa", Value("m")}});
    card("T1", 1, 0, 2, {{"grupa", Value("t")}});
    analytic("T1", 1, 3.0, 2, {{"grupa", Value("t")}});
    card("U1", 1, 0, 0, {{"grupa", Value("u")}});
    std::vector<std::function<void(term::VirtualBackend&)>> s = {k(term::K_HOME),
                                                                  k(term::K_CTRL_PGDN)};
    stock_state(s, 1);
    s.push_back(k(term::K_ENTER));
    ASSERT_TRUE(run("wybor", s));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(here(), "T1");
    EXPECT_EQ(filt_here(), "11");
}

// The positive-stock switch (Ctrl+P) sets no scope: the card under the cursor, the branch's last
// in the order by code, is hidden, and the next record of the table that the filter lets
// through is a card of another branch. The cursor stays among the branch's cards (B), and no
// card of the other branch is shown or given.
TEST_F(GoodsListFilter, AHiddenLastCardNeverGivesWayToAnotherBranchsCard) {
    card("B", 1, 0, 4);
    card("C", 1, 0, 0);
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("2")},
                     {"filt", Value("11")},
                     {"material", Value("A2")},
                     {"magazyn", Value(1)},
                     {"ilosc", Value(7)},
                     {"grupa", Value("t")}});
    std::vector<std::string> rows;
    ASSERT_TRUE(run("wybor", {k(term::K_CTRL_PGDN), k(term::K_CTRL_P),
                              look([&] { rows = shown_rows(); }), k(term::K_ENTER)}));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(here(), "B");
    for (const std::string& r : rows) EXPECT_FALSE(has(r, "A2")) << r;
}

// A list fixed to warehouse 1 (the issuing warehouse of a move) with the positive-stock switch
// on: the saved filter settings of the goods list, restored when the list opens, hold "all
// warehouses"; the list still shows the goods of warehouse 1 only, as on its first opening.
TEST_F(GoodsListFilter, TheFixedWarehouseOutlivesTheRestoredSettings) {
    card("A", 1, 0, 5);
    card("B", 2, 0, 5);
    ASSERT_TRUE(platform::update_memfile(
        platform::fs::map_path(platform::suite::filt_mem()), [](platform::MemVars& v) {
            v = {{"FILT_O_MAG", Value("wszystkie")}, {"FILT_O_ST", Value(1)}};
        }));
    goods::ViewMaterArgs fixed;
    fixed.nr_mag_set = 1;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        goods::s_flt_plus(Value(true));
        std::vector<std::string> rows;
        std::string filter;
        ASSERT_TRUE(run("wybor", {look([&] {
                                      rows = shown_rows();
                                      filter = area("stan_mag").filter_text();
                                  }),
                                  k(term::K_DOWN),
                                  k(term::K_ENTER)},
                        fixed));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(here(), "A");
        for (const std::string& r : rows) EXPECT_FALSE(has(r, " B ")) << r;
        EXPECT_EQ(filter, "magazyn =   1 .AND. ( grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0 )");
    }
    memvar::release_publics("filt_o_*");
}

// The goods list's saved filter settings (warehouse 2, as the suite saves them under the name it
// gives the file) apply when the list opens: the goods of warehouse 1 are not shown.
TEST_F(GoodsListFilter, TheSavedSettingsApplyWhenTheListOpens) {
    card("A", 1, 0, 5);
    card("B", 2, 0, 5);
    card("C", 1, 0, 5);
    ASSERT_TRUE(platform::update_memfile(
        platform::fs::map_path(platform::suite::filt_mem()), [](platform::MemVars& v) {
            v = {{"FILT_O_MAG", Value("  2|")}, {"FILT_O_ST", Value(1)}};
        }));
    std::vector<std::string> rows;
    ASSERT_TRUE(
        run("wybor", {k(term::K_HOME), look([&] { rows = shown_rows(); }), k(term::K_ENTER)}));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(here(), "B");
    for (const std::string& r : rows) {
        EXPECT_FALSE(has(r, "Towar A")) << r;
        EXPECT_FALSE(has(r, "Towar C")) << r;
    }
}

// An empty list under the operator's filter (stock "Dodatnie"): declining the addition and
// cancelling the filter clears what the operator chose and nothing more: an operator limited to
// warehouse 1 still sees, and may choose, only the goods of warehouse 1, and a list limited to a
// fiscal device's warehouse 2 only those of warehouse 2. Where only those limits leave the
// list empty there is nothing to cancel: declining the addition ends the list.
TEST_F(GoodsListFilter, CancellingTheFilterKeepsTheOperatorsAndTheDevicesWarehouses) {
    struct Case {
        const char* magazyny;  // the operator's warehouses ("" any)
        const char* flt_m_fis;  // the device's warehouse (nullptr: none)
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {{"1", nullptr, "ZERO1", "ZERO2"}, {"", "  2", "ZERO2", "ZERO1"}};
    card("ZERO1", 1, 0, 0);
    card("ZERO2", 2, 0, 0);
    struct Operator {
        ~Operator() { platform::suite::set_no_operator_control(); }
    } back;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        operator_of(c.magazyny);
        memvar::PrivateScope scope;
        list_state(scope, 2);
        if (c.flt_m_fis) scope.declare("flt_m_fis", Value(c.flt_m_fis));
        std::vector<std::string> rows;
        std::string filter;
        ASSERT_TRUE(run("wybor", {k('N'), k('T'), look([&] {
                                      rows = shown_rows();
                                      filter = area("stan_mag").filter_text();
                                  }),
                                  k(term::K_CTRL_PGDN), k(term::K_ENTER)}));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(here(), c.shown);
        for (const std::string& r : rows) EXPECT_FALSE(has(r, c.hidden)) << r;
        EXPECT_EQ(filter, c.flt_m_fis ? "str( magazyn, 3) == flt_m_fis"
                                      : "str( magazyn, 3 ) $ flt_m_oper");
    }
    // Limited to warehouse 3, with no goods there: no filter of the operator's to cancel.
    operator_of("3");
    memvar::PrivateScope scope;
    list_state(scope, 1);
    EXPECT_FALSE(run("wybor", {k('N')}));  // a question more would find no key for it
    EXPECT_EQ(keys().pending(), 0u);
}

// The filter the list leaves for its caller stands without the list's state: the names are
// replaced by their values, and a value holding quotes stays a text, never code.
TEST_F(GoodsListFilter, TheFilterLeftToTheCallerStandsAlone) {
    card("W1", 1, 0, 1);
    card("W2", 2, 0, 1);
    const std::string canary = dir + "/canary.txt";
    std::ofstream(canary) << "x";
    const std::string hostile = "  1|\" .OR. FERASE(\"" + canary + "\") == 0 .OR. \"'";
    std::string text;
    {
        memvar::PrivateScope list;
        list.declare("flt_mag_tow", Value(hostile));
        list.declare("flt_m_oper", Value("  1|  2|"));
        text = goods::filter_standing_alone(
            "str( magazyn, 3 ) $ flt_mag_tow .AND. ilosc > 0.and. str( magazyn, 3 ) $ flt_m_oper");
    }
    EXPECT_EQ(text.find("flt_m"), std::string::npos) << text;
    db::WorkArea& w = area("stan_mag");
    w.set_order(2);
    w.set_filter(text);
    std::vector<std::string> seen;
    for (w.go_top(); !w.eof(); w.skip(1)) seen.push_back(here());
    w.set_filter("");
    EXPECT_EQ(seen, std::vector<std::string>{"W1"});
    EXPECT_TRUE(std::filesystem::exists(canary));
}

// A substitute the list's filter hides (Ctrl+P, positive stock only: Z has -2) is still shown
// with its name in the lower substitutes window that follows the list, and chosen in that
// window (the list giving a chosen substitute) the goods register stands on it.
TEST_F(GoodsListFilter, ASubstituteTheFilterHidesKeepsItsNameAndQuantityAndCanBeChosen) {
    ASSERT_TRUE(db::_open_set("ZAMIEN", ""));
    area("zamien").set_order(1);
    set("sp_zamlust", Value(2));  // one-sided, without a question
    set("p_query", Value(1));
    card("A", 1, 0, 4);
    card("Z", 1, 0, -2);
    const std::string key_a = platform::padr("A", 13) + platform::str(0.0, 13, 2) + "  1";
    keys().type("Z").key(term::K_ENTER).type("x").key(term::K_CTRL_W);
    ASSERT_TRUE(goods::dodaj_zam(key_a, true));
    ASSERT_EQ(keys().pending(), 0u);
    goods::ViewMaterArgs args;
    args.czy_zamien = true;
    std::vector<std::string> upper;
    std::string screen;
    run("wybor",
        {k(term::K_HOME), k(term::K_CTRL_P), k(term::K_CTRL_Y), look([&] {
             upper = shown_rows();
             screen = term::screen_text();
         }),
         k(term::K_ESC)},
        args);
    EXPECT_EQ(keys().pending(), 0u);
    for (const std::string& r : upper) EXPECT_FALSE(has(r, "Towar Z")) << r;  // hidden above
    EXPECT_TRUE(has(screen, "Towar Z")) << screen;
    // The substitute chosen in the window: the list ends on its card.
    goods::forget_list_state();
    args.lWybZam = true;
    std::string said;
    EXPECT_TRUE(run(
        "wybor",
        {k(term::K_HOME), k(term::K_CTRL_P), k(term::K_CTRL_Y), k(term::K_TAB), k(term::K_ENTER),
         k('T'), look([&] { said = term::screen_text(); }), k(term::K_ESC), k(term::K_ESC)},
        args));
    EXPECT_FALSE(has(said, "Nie zmaleziono")) << said;
    while (keys().pending()) term::inkey(0);  // the keys kept for a refusal
    EXPECT_EQ(here(), "Z");
}

}  // namespace
