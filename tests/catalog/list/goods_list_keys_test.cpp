// Keys of the goods list that switch its state or open windows of built subsystems: the PLU
// and barcode orders, the positive-stock switch, the big window, the accounts window with its
// key-help line, the reservation display, the analytic stock window, the full name and the
// hidden-code search left with Esc.
#include <sstream>

#include "goods_list_fixture.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/statline.h"

using namespace goods_list_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace memvar = platform::memvar;

namespace {

class ListKeys : public GoodsListTest {
  protected:
    void goods(int n = 3) {
        for (int i = 1; i <= n; ++i) {
            const std::string code = std::string("K").append(std::to_string(100 + i));
            card(code.c_str(), 1, 0, i == 2 ? 0 : i,
                 {{"plu", Value(platform::padl(std::to_string(i * 7), 20))},
                  {"kodpaskowy", Value("590000000" + std::to_string(1000 + i))},
                  {"nazwa_fis", Value("FIS " + code)}});
        }
    }
};

TEST_F(ListKeys, PluAndBarcodeOrdersSearchRightAlignedOrUnconverted) {
    goods();
    struct Case {
        std::vector<int> pan;
        std::string typed;
        const char* expected;
    } cases[] = {
        {{term::K_END, term::K_LEFT}, "14", "K102"},  // order 12, PLU 14
        {{term::K_LEFT}, "5900000001003", "K103"},    // order 9, barcode
    };
    for (const Case& c : cases) EXPECT_EQ(found_by(c.pan, c.typed), c.expected) << c.typed;
}

// A barcode with letters is found in the barcode order as typed: the order's keys are in
// collation form, as every key of the goods cards.
TEST_F(ListKeys, BarcodeWithLettersIsFoundInTheBarcodeOrder) {
    const char* codes[] = {"ABC100", "ABC123", "ABD000"};
    for (int i = 1; i <= 3; ++i) {
        const std::string code = std::string("K").append(std::to_string(100 + i));
        card(code.c_str(), 1, 0, i, {{"kodpaskowy", Value(codes[i - 1])}});
    }
    struct Case {
        std::vector<int> pan;
        std::string typed;
        const char* expected;
    } cases[] = {
        {{term::K_END, term::K_LEFT, term::K_LEFT}, "ABC123", "K102"},
        {{term::K_END, term::K_LEFT, term::K_LEFT}, "ABD", "K103"},
    };
    for (const Case& c : cases) EXPECT_EQ(found_by(c.pan, c.typed), c.expected) << c.typed;
}

TEST_F(ListKeys, PositiveStockSwitchFiltersAndComesBackOnExit) {
    goods();
    std::string screen;
    EXPECT_TRUE(run("wybor", {k(term::K_CTRL_P), look([&] { screen = term::screen_text(); }),
                              k(term::K_DOWN), k(term::K_ENTER)}));
    EXPECT_EQ(here(), "K103");  // K102 has no stock
    EXPECT_TRUE(has(screen, "Filtr")) << screen;
    EXPECT_FALSE(goods::flt_plus());
    EXPECT_TRUE(area("stan_mag").filter_text().empty());
}

TEST_F(ListKeys, BigWindowShowsMoreRowsAndGivesThePaneBack) {
    goods(12);
    std::string big, normal;
    EXPECT_TRUE(run("wybor",
                    {k(term::K_CTRL_N), look([&] { big = term::screen_text(); }), k(term::K_CTRL_N),
                     look([&] { normal = term::screen_text(); }), k(term::K_ENTER)}));
    EXPECT_TRUE(has(big, "K112")) << big;
    EXPECT_FALSE(has(big, "Cena sp.1:")) << big;
    EXPECT_FALSE(has(normal, "K112")) << normal;
    EXPECT_TRUE(has(normal, "Cena sp.1:")) << normal;
}

TEST_F(ListKeys, AccountsWindowBringsItsKeyHelpLineAndGivesTheMainOneBack) {
    goods();
    goods::ViewMaterArgs a;
    a.czy_fk = true;
    std::string main_line, with, without;
    EXPECT_TRUE(run("wybor",
                    {look([&] { main_line = platform::tk::current_statline(); }), k(term::K_ALT_F9),
                     look([&] { with = platform::tk::current_statline(); }), k(term::K_ALT_F9),
                     look([&] { without = platform::tk::current_statline(); }), k(term::K_ENTER)},
                    a));
    EXPECT_TRUE(has(main_line, "Alt+F9-Okno towaru/Konta")) << main_line;
    EXPECT_TRUE(has(with, "F7-Stany analityczne")) << with;
    EXPECT_EQ(without, main_line);
}

TEST_F(ListKeys, ReservationDisplayAndTheAnalyticWindow) {
    goods();
    analytic("K101", 1, 2.5, 1);
    std::string pane, analytic_window;
    EXPECT_TRUE(run("wybor", {k(term::K_ALT_I), look([&] { pane = term::screen_text(); }),
                              k(term::K_F7), look([&] { analytic_window = term::screen_text(); }),
                              k(term::K_ESC), k(term::K_ENTER)}));
    EXPECT_TRUE(memvar::log("ps_rez_min"));
    EXPECT_TRUE(has(pane, "(Ilość - rezerwacja)")) << pane;
    EXPECT_TRUE(has(analytic_window, "Stan analityczny towaru")) << analytic_window;
}

TEST_F(ListKeys, FullNameIsKeptInTheMemo) {
    goods();
    EXPECT_TRUE(
        run("wybor", {k(term::K_F3), type("Pelna nazwa"), k(term::K_CTRL_W), k(term::K_ENTER)}));
    EXPECT_EQ(here(), "K101");
    db::WorkArea& w = area("stan_mag");
    EXPECT_TRUE(has(w.get(w.field_index("opis")).as_str(), "Pelna nazwa"));
}

// A full name written to a card is a change of the card for the suite's other modules: its
// change marks (imp_status 1, an empty stat_kwar); the other cards keep theirs.
TEST_F(ListKeys, AWrittenFullNameMarksTheCardChanged) {
    goods();
    db::WorkArea& w = area("stan_mag");
    for (uint32_t r = 1; r <= w.table().record_count(); ++r)
        change(r, {{"imp_status", Value(7)}, {"stat_kwar", Value("X")}});
    EXPECT_TRUE(
        run("wybor", {k(term::K_F3), type("Pelna nazwa"), k(term::K_CTRL_W), k(term::K_ENTER)}));
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        const bool named = platform::alltrim(text(r, "material")) == "K101";
        EXPECT_EQ(num(r, "imp_status"), named ? 1 : 7) << r;
        EXPECT_EQ(platform::rtrim(text(r, "stat_kwar")), named ? "" : "X") << r;
    }
}

TEST_F(ListKeys, HiddenCodeSearchLeftWithEscStaysPut) {
    goods();
    std::string question;
    EXPECT_TRUE(
        run("wybor", {k(term::K_DOWN), k(term::K_CTRL_Q), k(term::K_ESC),
                      look([&] { question = term::screen_text(); }), k('T'), k(term::K_ENTER)}));
    EXPECT_TRUE(has(question, "Chcesz wyjść bez znalezienia towaru?")) << question;
    EXPECT_EQ(here(), "K102");
}

}  // namespace

namespace {

TEST_F(ListKeys, KeysOfAScannerBurstAreOneSearch) {
    goods();
    set("sp_cz_kres", Value(1));
    // "K103" arrives at once and is searched key by key. The virtual console has no
    // pause after it, so the list then waits for a key the script no longer has; it stands
    // on the goods found, and the keyboard buffer is empty.
    EXPECT_THROW(run("wybor", {type("K103")}), term::ScriptEnded);
    EXPECT_EQ(here(), "K103");
    EXPECT_EQ(term::nextkey(), 0);
}

// Typed by hand ahead of the screen, through the console keyboard the program reads: the
// scanner's look ahead takes the keys after the first and gives them back, and the search gets
// every key once and in order.
TEST_F(ListKeys, KeysTypedAheadOfTheScreenReachTheSearchOnceAndInOrder) {
    goods();
    set("sp_cz_kres", Value(1));
    set("sp_cz_ocz", Value(0.05));
    auto ahead = [](platform::term::VirtualBackend& v) { v.typed_ahead().pause(); };
    auto pause = [](platform::term::VirtualBackend& v) { v.pause(); };
    // The PLU order, "14" typed in one burst: the digits start the scanner's look ahead.
    EXPECT_TRUE(run("wybor",
                    {k(term::K_END), k(term::K_LEFT), ahead, type("14"), pause, k(term::K_ENTER)}));
    static_cast<platform::term::VirtualBackend&>(term::backend()).typed_ahead(false);
    EXPECT_EQ(here(), "K102");
}

// Typed by hand, a key at a time with a pause after each: the list has searched for each key
// and shown its search text before it waits on the keyboard for the next one (a look placed
// right after a key runs at the first wait), also where a digit makes the scanner's reader look
// for a burst.
TEST_F(ListKeys, EachKeyTypedIntoTheSearchIsAnsweredBeforeTheKeyboardIsWaitedOn) {
    goods();
    auto ahead = [](platform::term::VirtualBackend& v) { v.typed_ahead().pause(); };
    auto pause = [](platform::term::VirtualBackend& v) { v.pause(); };
    auto search_line = [] {
        const std::string s = term::screen_text();
        const size_t at = s.find("Wzorzec:");
        return at == std::string::npos ? std::string() : s.substr(at, s.find('\n', at) - at);
    };
    for (int kres : {1, 2}) {
        set("sp_cz_kres", Value(kres));
        std::vector<std::string> seen;
        auto look_here = look([&] { seen.push_back(search_line()); });
        EXPECT_TRUE(run("wybor", {ahead, k('K'), look_here, pause, k('1'), look_here, pause, k('0'),
                                  look_here, pause, k('3'), look_here, pause, k(term::K_ENTER)}));
        static_cast<platform::term::VirtualBackend&>(term::backend()).typed_ahead(false);
        ASSERT_EQ(seen.size(), 4u);
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(has(seen[i], std::string("K103").substr(0, i + 1) + " "))
                << kres << ": " << seen[i];
        EXPECT_EQ(here(), "K103");
    }
}

TEST_F(ListKeys, ANewGoodsRequestStartsWithTheCollectorsTypeWindow) {
    goods();
    Value request = Value::array();
    for (const char* v : {"NOWY", "", "", "5901234567890"}) request.arr().push_back(Value(v));
    request.at(2) = Value(1);
    goods::ViewMaterArgs a;
    a.aNewTowar = request;
    std::string window, card;
    // The type window, then the goods card of the new goods, given up; Esc leaves the list.
    run("wybor",
        {look([&] { window = term::screen_text(); }), k(term::K_ENTER),
         look([&] { card = term::screen_text(); }), k(term::K_ESC), k(term::K_ESC)},
        a);
    term::clear_keyboard();
    EXPECT_TRUE(has(card, "NOWY")) << card;
    EXPECT_TRUE(has(window, "Nowy towar")) << window;
    EXPECT_TRUE(has(window, "NOWY")) << window;
    EXPECT_TRUE(has(window, "5901234567890")) << window;
    // The window's texts where the type window puts them: labels at column 31, values at 38, in
    // rows 7 and 8 of its frame from row 5 to 17 and column 29 to 52.
    std::vector<std::string> rows;
    std::istringstream in(window);
    for (std::string l; std::getline(in, l);) rows.push_back(l);
    const auto column = [&](size_t row, const std::string& text) {
        if (row >= rows.size()) return -1;
        const size_t at = rows[row].find(text);
        if (at == std::string::npos) return -1;
        int col = 0;
        for (size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(rows[row][i]) & 0xC0) != 0x80;
        return col;
    };
    EXPECT_EQ(column(7, "Towar:"), 31) << window;
    EXPECT_EQ(column(7, "NOWY"), 38) << window;
    EXPECT_EQ(column(8, "Kod:"), 33) << window;
    EXPECT_EQ(column(8, "5901234567890"), 38) << window;
    const int title = column(5, "Nowy towar");
    EXPECT_GT(title, 29) << window;
    EXPECT_LT(title, 52) << window;
}

}  // namespace
