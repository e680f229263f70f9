// The goods list driven by key scripts on the virtual console: the picker and the register,
// the scope of the branch's goods cards, the orders and the typed search, marking and choosing
// all, the empty list and its filter question, panning with the order switch, the keys that
// reach routines of other subsystems, and what the caller finds afterwards.
#include "goods_list_fixture.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"

using namespace goods_list_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace memvar = platform::memvar;

namespace {

class GoodsList : public GoodsListTest {
  protected:
    void goods() {
        card("ALFA", 1, 0, 5, {{"nazwa_mat", Value("Alfa towar")}, {"grupa", Value("t")}});
        card("BETA", 1, 0, 0, {{"nazwa_mat", Value("Beta material")}, {"grupa", Value("m")}});
        card("GAMMA", 2, 0, -1, {{"nazwa_mat", Value("Gamma usluga")}, {"grupa", Value("u")}});
        card("DELTA", 2, 0, 3, {{"nazwa_mat", Value("Delta wyrob")}, {"grupa", Value("w")}});
        analytic("ALFA", 1, 10, 5);
        // Another enterprise and another branch: never shown.
        add("stan_mag", {{"przeds", Value("0002")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value("OBCY")},
                         {"magazyn", Value(1)},
                         {"grupa", Value("t")}});
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("2")},
                         {"filt", Value("11")},
                         {"material", Value("AAINNY")},
                         {"magazyn", Value(1)},
                         {"grupa", Value("t")}});
    }
};

TEST_F(GoodsList, PickerChoosesTheItemUnderTheCursorAndRestoresTheCallersState) {
    goods();
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    std::string screen;
    const bool chosen = run(
        "wybor", {look([&] { screen = term::screen_text(); }), k(term::K_DOWN), k(term::K_ENTER)});
    EXPECT_TRUE(chosen);
    EXPECT_EQ(here(), "BETA");  // order 2 after start-up: ALFA, BETA, DELTA, GAMMA
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_TRUE(w.filter_text().empty());
    EXPECT_TRUE(has(screen, "Lista przedmiotów obrotu")) << screen;
    // The title bar stands on the window's frame, which stays whole around it.
    const std::string top = screen.substr(0, screen.find('\n'));
    EXPECT_EQ(top.rfind("╔═", 0), 0u) << top;
    EXPECT_NE(top.find("═Lista przedmiotów obrotu═"), std::string::npos) << top;
    EXPECT_EQ(top.find("  "), std::string::npos) << top;
    EXPECT_EQ(top.substr(top.size() - 3), "╗") << top;
    EXPECT_TRUE(has(screen, "Wg skrótu")) << screen;
    EXPECT_FALSE(has(screen, "OBCY"));
    EXPECT_FALSE(has(screen, "AAINNY"));
    // The pane shows the current item.
    EXPECT_TRUE(has(screen, "Alfa towar")) << screen;
    // The screen comes back.
    EXPECT_FALSE(has(term::screen_text(), "Lista przedmiotów obrotu"));
}

TEST_F(GoodsList, EscInThePickerGivesFalseAndCtrlWAccepts) {
    goods();
    EXPECT_FALSE(run("wybor", {k(term::K_ESC)}));
    EXPECT_TRUE(run("wybor", {k(term::K_DOWN), k(term::K_DOWN), k(term::K_CTRL_W)}));
    EXPECT_EQ(here(), "DELTA");
}

TEST_F(GoodsList, MovementStaysInsideTheBranchsGoodsCards) {
    goods();
    struct Case {
        std::vector<int> keys;
        const char* expected;
    } cases[] = {
        {{term::K_CTRL_PGDN}, "GAMMA"},
        {{term::K_CTRL_PGDN, term::K_DOWN, term::K_DOWN}, "GAMMA"},
        {{term::K_PGDN, term::K_PGDN}, "GAMMA"},
        {{term::K_UP, term::K_PGUP}, "ALFA"},
        {{term::K_CTRL_PGDN, term::K_CTRL_PGUP}, "ALFA"},
    };
    for (const Case& c : cases) {
        std::vector<std::function<void(term::VirtualBackend&)>> script;
        for (int key : c.keys) script.push_back(k(key));
        script.push_back(k(term::K_ENTER));
        EXPECT_TRUE(run("wybor", script));
        EXPECT_EQ(here(), c.expected);
    }
}

TEST_F(GoodsList, TypedSearchFollowsTheOrder) {
    goods();
    struct Case {
        std::vector<int> pan;  // keys that move to the order's column
        std::string typed;
        const char* expected;
    } cases[] = {
        {{}, "DE", "DELTA"},                               // order 2, code
        {{}, "Q", "GAMMA"},                                // past the last code: the last card
        {{term::K_RIGHT, term::K_RIGHT}, "Gam", "GAMMA"},  // order 3, name
        {{term::K_LEFT}, "2", "DELTA"},                    // order 5, warehouse 2
    };
    for (const Case& c : cases) EXPECT_EQ(found_by(c.pan, c.typed), c.expected) << c.typed;
}

TEST_F(GoodsList, BackspaceAndF10EditTheSearchText) {
    goods();
    std::string shown;
    EXPECT_TRUE(run("wybor", {type("GX"), k(term::K_BS),
                              look([&] { shown = term::text_at(term::maxrow() - 1, 0, 80); }),
                              k(term::K_F10), k(term::K_ENTER)}));
    EXPECT_EQ(here(), "ALFA");
    EXPECT_TRUE(has(shown, "G")) << shown;
}

TEST_F(GoodsList, TheOrderByTypeSearchesWithinTheCurrentType) {
    goods();
    card("BRAVO", 1, 0, 0, {{"grupa", Value("m")}});
    card("ZULU", 1, 0, 0, {{"grupa", Value("m")}});
    area("stan_mag").set_order(4);
    // Home: the first column behind the mark column, the type, order 1 (m BETA BRAVO ZULU,
    // t ALFA, u GAMMA, w DELTA).
    EXPECT_TRUE(run("wybor", {k(term::K_DOWN), k(term::K_HOME), type("Z"), k(term::K_ENTER)}));
    EXPECT_EQ(here(), "ZULU");
    EXPECT_EQ(area("stan_mag").order_number(), 4);  // the caller's order comes back
    // Alt+U: the first service; Alt+M: the first material; down from the materials to ALFA.
    EXPECT_TRUE(run("wybor", {k(term::K_ALT_U), k(term::K_ENTER)}));
    EXPECT_EQ(here(), "GAMMA");
    EXPECT_TRUE(run("wybor", {k(term::K_ALT_M), k(term::K_DOWN), k(term::K_DOWN), k(term::K_DOWN),
                              k(term::K_ENTER)}));
    EXPECT_EQ(here(), "ALFA");
    EXPECT_TRUE(run("wybor", {k(term::K_CTRL_PGDN), k(term::K_ENTER)}));
    EXPECT_EQ(here(), "DELTA");
}

TEST_F(GoodsList, TheNextListStartsInTheOrderTheLastWasLeftIn) {
    goods();
    EXPECT_TRUE(run("wybor", {k(term::K_RIGHT), k(term::K_RIGHT), k(term::K_ENTER)}));
    std::string screen;
    EXPECT_TRUE(run("wybor", {look([&] { screen = term::screen_text(); }), k(term::K_ENTER)}));
    EXPECT_TRUE(has(screen, "Wg nazwy")) << screen;
    EXPECT_EQ(here(), "ALFA");
}

TEST_F(GoodsList, PanningIsBoundedByTheColumns) {
    goods();
    // Left on the first column behind the mark column is dropped; End goes to the fiscal name.
    std::string screen;
    EXPECT_TRUE(run("wybor", {k(term::K_HOME), k(term::K_LEFT), k(term::K_END),
                              look([&] { screen = term::screen_text(); }), k(term::K_ENTER)}));
    EXPECT_TRUE(has(screen, "Wg nazwy fiskalnej")) << screen;
}

TEST_F(GoodsList, MarkingWithItsLimitAndChoosingAll) {
    goods();
    Value marks = Value::array();
    goods::ViewMaterArgs a;
    a.czy_oznacz = &marks;
    a.czy_wszyst = true;
    a.ile_elem = 2;
    std::string refused;
    EXPECT_TRUE(run("wybor",
                    {k('+'), k('+'), k('+'), look([&] { refused = term::screen_text(); }),
                     k(term::K_ENTER), k(term::K_ENTER)},
                    a));
    EXPECT_TRUE(has(refused, "Brak możliwości zaznaczenia kolejnego elementu !")) << refused;
    ASSERT_EQ(marks.arr().size(), 2u);
    EXPECT_EQ(marks.at(1).num(), 1);  // ALFA
    EXPECT_EQ(marks.at(2).num(), 2);  // BETA
    // Unmarking is always possible; Alt+minus removes every mark.
    EXPECT_TRUE(run("wybor", {k('+'), k(term::K_ENTER)}, a));
    EXPECT_EQ(marks.arr().size(), 1u);
    EXPECT_TRUE(run("wybor", {k(term::K_ALT_MINUS), k(term::K_ENTER)}, a));
    EXPECT_TRUE(marks.arr().empty());
    // Choosing all under a filter: the marks go, the filter stays for the caller.
    memvar::PrivateScope scope;
    scope.declare("filt_o_st", Value(2));
    scope.declare("filt_o_mag", Value("wszystkie"));
    scope.declare("flt_m_oper", Value(""));
    scope.declare("flt_fakt", Value(""));
    marks.arr().push_back(Value(1));
    EXPECT_TRUE(run("wybor", {k(term::K_CTRL_ENTER), k('T')}, a));
    EXPECT_TRUE(marks.arr().empty());
    EXPECT_EQ(area("stan_mag").filter_text(), "ilosc > 0");
    platform::term::clear_keyboard();
}

TEST_F(GoodsList, AServiceIsRefusedWhenServicesMayNotBeChosen) {
    goods();
    goods::ViewMaterArgs a;
    a.czy_usl = false;
    std::string message;
    EXPECT_TRUE(
        run("wybor",
            {k(term::K_CTRL_PGDN), k(term::K_ENTER), look([&] { message = term::screen_text(); }),
             k(term::K_ESC), k(term::K_UP), k(term::K_ENTER)},
            a));
    EXPECT_TRUE(has(message, "Grupa USŁUGI - brak możliwości wyboru !")) << message;
    EXPECT_EQ(here(), "DELTA");
}

TEST_F(GoodsList, LeavingTheRegisterAsksFromTheSecondQuestionLevel) {
    goods();
    EXPECT_FALSE(run("edycja", {k(term::K_ESC)}));
    set("p_query", Value(2));
    std::string question;
    // The question defaults to no: Enter leaves; "T" stays in the list.
    EXPECT_FALSE(run("edycja", {k(term::K_CTRL_W), look([&] { question = term::screen_text(); }),
                                k('T'), k(term::K_ESC), k(term::K_ENTER)}));
    EXPECT_TRUE(has(question, "Czy kontynuować przegląd ?")) << question;
}

TEST_F(GoodsList, AnEmptyListOffersAnAdditionAndTheFilterRelease) {
    // No goods at all: declining the addition ends the list.
    std::string question;
    EXPECT_FALSE(run("wybor", {look([&] { question = term::screen_text(); }), k('N')}));
    EXPECT_TRUE(has(question, "Nie wprowadzono jeszcze przedmiotów obrotu !")) << question;
    // Goods that the filter hides: declining the addition, then releasing the filter shows them.
    card("ZERO", 1, 0, 0);
    memvar::PrivateScope scope;
    scope.declare("filt_o_st", Value(2));
    scope.declare("filt_o_mag", Value("wszystkie"));
    scope.declare("flt_m_oper", Value(""));
    scope.declare("flt_fakt", Value(""));
    EXPECT_TRUE(run("wybor", {look([&] { question = term::screen_text(); }), k('N'), k('T'),
                              k(term::K_ENTER)}));
    EXPECT_TRUE(has(question, "Nie wprowadzono przedmiotów obrotu dla nałożonego filtra !"))
        << question;
    EXPECT_EQ(here(), "ZERO");
}

TEST_F(GoodsList, APositionGivenByRecordOrCodeWins) {
    goods();
    goods::ViewMaterArgs a;
    a.wybr_m = "DE";
    EXPECT_TRUE(run("wybor", {k(term::K_ENTER)}, a));
    EXPECT_EQ(here(), "DELTA");
    a.wybr_m = "ZZZ";  // past the last code: the last card
    EXPECT_TRUE(run("wybor", {k(term::K_ENTER)}, a));
    EXPECT_EQ(here(), "GAMMA");
    a.rek_pocz = 2;  // the record number wins over the code
    EXPECT_TRUE(run("wybor", {k(term::K_ENTER)}, a));
    EXPECT_EQ(here(), "BETA");
}

TEST_F(GoodsList, ARoutineThatFailsUnderAKeyLeavesTheListCleanedUp) {
    goods();
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    // A routine behind a key that raises (here a hot key's block) leaves the list through the
    // error: the table's order comes back and the list's window is gone.
    const Value old = term::setkey(term::K_F12, term::make_block([](std::span<Value>) -> Value {
                                       throw platform::RuntimeError("ZEPSUTA", "failed");
                                   }));
    try {
        run("wybor", {k(term::K_F12)});
        ADD_FAILURE() << "the routine did not raise";
    } catch (const platform::RuntimeError& e) {
        EXPECT_TRUE(has(e.what(), "ZEPSUTA")) << e.what();
    }
    term::setkey(term::K_F12, old);
    term::clear_keyboard();
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_FALSE(has(term::screen_text(), "Lista przedmiotów obrotu"));
}

TEST_F(GoodsList, KeysThatTheirConditionBarsDoNothing) {
    goods();
    // Del and F2 in the picker, F9 without price history, Ctrl+K without row colours, Alt+M
    // outside the order by type, F6 and F8 with a fixed warehouse.
    set("sp_kolory", Value(2));
    set("sp_ceny", Value(true));
    goods::ViewMaterArgs a;
    a.nr_mag_set = 1;
    EXPECT_TRUE(
        run("wybor",
            {k(term::K_DEL), k(term::K_F2), k(term::K_F9), k(term::K_CTRL_K), k(term::K_ALT_M),
             k(term::K_F6), k(term::K_F8), k(term::K_ALT_F8), k(term::K_ENTER)},
            a));
    EXPECT_EQ(here(), "ALFA");
}

}  // namespace

namespace {

// F2 in the register under its filter of goods in stock (Ctrl+P): the card is summed from all
// its lots, the one below zero that the filter hides included: 5 - 2 = 3, not 5. The filter is
// the list's again afterwards.
TEST_F(GoodsList, SummingACardUnderTheListsFilterTakesEveryLot) {
    set("sp_ceny", Value(false));
    const bool plus_before = goods::flt_plus();
    const uint32_t a = card("A", 1, 0, 9);
    analytic("A", 1, 2.0, 5);
    analytic("A", 1, 3.0, -2);
    std::string filter = "not looked at";
    run("edycja", {k(term::K_CTRL_P), k(term::K_F2), type("T"), type("N"),
                   look([&] { filter = area("stan_mag").filter_text(); }), k(term::K_ESC)});
    goods::s_flt_plus(Value(plus_before));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_DOUBLE_EQ(num(a, "ilosc"), 3);
    EXPECT_NE(filter.find("ilosc > 0"), std::string::npos) << filter;
}

// Alt+F7 in the register under its filter of goods in stock (Ctrl+P): the purchase value sums
// every lot of the card, the one below zero that the filter hides included: 5 * 2.00 - 2 * 3.00
// = 4.00, not 10.00. The filter is the list's again afterwards.
TEST_F(GoodsList, TheStockValueUnderTheListsFilterTakesEveryLot) {
    set("sp_ceny", Value(false));
    const bool plus_before = goods::flt_plus();
    card("A", 1, 0, 3);
    analytic("A", 1, 2.0, 5);
    analytic("A", 1, 3.0, -2);
    std::string shown, filter;
    run("edycja", {k(term::K_CTRL_P), k(term::K_ALT_F7),
                   look([&] { shown = platform::rtrim(term::text_at(3, 2, 76)); }), k(' '),
                   look([&] { filter = area("stan_mag").filter_text(); }), k(term::K_ESC)});
    goods::s_flt_plus(Value(plus_before));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(shown, "Ceny zakupu: " + platform::transform(Value(4.0), "9 999 999 999.99"));
    EXPECT_NE(filter.find("ilosc > 0"), std::string::npos) << filter;
}

// F9 in the register under its filter of goods in stock (Ctrl+P), for the card under the
// cursor: the empty lot the filter hides is deleted, the lot holding stock stays, and the list's
// filter is its own again afterwards.
TEST_F(GoodsList, ZeroLotsUnderTheListsFilterAreDeleted) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    const bool plus_before = goods::flt_plus();
    card("A", 1, 0, 5);
    const uint32_t full = analytic("A", 1, 2.0, 5);
    const uint32_t empty = analytic("A", 1, 3.0, 0);
    std::string filter;
    run("edycja", {k(term::K_CTRL_P), k(term::K_F9), type("T"), k(term::K_ENTER),
                   look([&] { filter = area("stan_mag").filter_text(); }), k(term::K_ESC)});
    goods::s_flt_plus(Value(plus_before));
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& w = area("stan_mag");
    w.go_to(empty);
    EXPECT_TRUE(w.table().deleted());
    w.go_to(full);
    EXPECT_FALSE(w.table().deleted());
    EXPECT_NE(filter.find("ilosc > 0"), std::string::npos) << filter;
}

}  // namespace
