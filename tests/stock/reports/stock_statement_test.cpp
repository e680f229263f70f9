// The stock statement "Stany magazynowe" driven by keys from its parameter screen: the
// statement printed to a file, its rows, warehouse tables and value lines, the restrictions
// of the screen, the quantities per unit of measure and what the run gives back.
#include <map>
#include <sstream>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/toolkit/print_dev.h"
#include "catalog/list/list.h"
#include "goods/hooks.h"
#include "stock/reports/reports.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace tk = platform::tk;

namespace {

class StockStatement : public StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        tk::set_report_folder(dir);
        set("p_graf", Value(false));
        set("sp_lmargin", Value(0));
        set("p_licz_wie", Value(60));
        set("sp_waski", Value(false));
        set("sp_ilosc", Value(3));
        set("sp_minim", Value(false));
        set("sp_il_jm", Value(1));
        set("p_nazwa_p", Value("Firma"));
        set("p_nazwa_z", Value("Zaklad"));
        set("p_unik_plu", Value(false));
        card_mode(true);
        ASSERT_TRUE(db::_open_set("JM", ""));
        for (auto [code, name] : {std::pair{"szt", "sztuka"}, {"kg", "kilogram"}})
            add("jm", {{"slownik", Value(" ")},
                       {"jm", Value(platform::padl(code, 6))},
                       {"nazwa", Value(name)}});
    }
    void TearDown() override {
        tk::set_report_folder("");
        StockTest::TearDown();
    }
    // The device menu answered with "Plik" and the file's name.
    void to_file(const char* name) {
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type(name).key(term::K_ENTER);
    }
    // The parameter screen's "WYDRUKI", the last line.
    void print_line() { keys().key(term::K_END).key(term::K_ENTER); }
    // Down to the option of line n (1, 3, 5 ...) from line 1, and Enter.
    void option(int line) {
        for (int i = 1; i < line; i += 2) keys().key(term::K_DOWN);
        keys().key(term::K_ENTER);
    }
    // The n-th item of a choice list (from the first), chosen.
    void item(int n, int from = 1) {
        for (int i = from; i < n; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_ENTER);
    }
    std::string run(const char* file) {
        keys().key(term::K_ESC);
        EXPECT_TRUE(stock::zest_sta());
        EXPECT_EQ(keys().pending(), 0u);
        std::string s;
        EXPECT_TRUE(platform::fs::readfile(dir + "/" + file, s));
        return s;
    }
    static std::vector<std::string> lines(const std::string& s) {
        std::vector<std::string> out;
        std::istringstream in(s);
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
        }
        return out;
    }
    // The table rows: goods code of each in order.
    static std::vector<std::string> codes(const std::string& s) {
        std::vector<std::string> out;
        for (const auto& l : lines(s))
            if (l.size() > 24 && l[0] == '|' && l[7] >= '0' && l[7] <= '9' && l[8] == ' ')
                out.push_back(platform::alltrim(l.substr(11, 13)));
        return out;
    }
    static bool has(const std::string& s, const std::string& part) {
        return s.find(part) != std::string::npos;
    }
    // A card with a unit code.
    uint32_t goods(const char* mat, int mag, double cena, double ilosc, const char* jm,
                   const char* grupa = "t", double minimum = 0) {
        return card(mat, mag, cena, ilosc,
                    {{"jm", Value(platform::padl(jm, 6))},
                     {"grupa", Value(grupa)},
                     {"minimum", Value(minimum)}});
    }
};

TEST_F(StockStatement, WarehouseTablesWithTheirValuesAndTheTotal) {
    goods("A", 1, 2.5, 4, "szt");
    goods("B", 1, 10, 1.5, "kg");
    goods("C", 2, 3, 2, "szt");
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("2")},
                     {"filt", Value("11")},
                     {"material", Value("OTHER")},
                     {"magazyn", Value(1)},
                     {"cena", Value(1)},
                     {"ilosc", Value(100)}});
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    w.go_to(2);
    print_line();
    to_file("sta.txt");
    const std::string s = run("sta.txt");
    EXPECT_EQ(codes(s), (std::vector<std::string>{"A", "B", "C"})) << s;
    EXPECT_TRUE(has(s, "ZESTAWIENIE STAN")) << s;
    EXPECT_TRUE(has(s, "MAGAZYNOWYCH na dzie")) << s;
    EXPECT_TRUE(has(s, "strona nr 1")) << s;
    EXPECT_TRUE(has(s, "P: Firma"));
    EXPECT_TRUE(has(s, "Magazyn   1 Magazyn 1"));
    EXPECT_TRUE(has(s, "Magazyn   2 Magazyn 2")) << s;
    EXPECT_TRUE(has(s, "     Magazyn: wszystkie"));
    EXPECT_TRUE(has(s, "     Towar: wszystkie"));
    // Warehouse 1: 4 * 2.50 + 1.5 * 10 = 25; warehouse 2: 6; all: 31.
    const auto ls = lines(s);
    auto line_with = [&](const std::string& part) {
        for (const auto& l : ls)
            if (l.find(part) != std::string::npos) return l;
        return std::string();
    };
    const std::string w1 = line_with("w magazynie   1 wynosi");
    EXPECT_NE(w1.find("25.00"), std::string::npos) << s;
    EXPECT_NE(line_with("w magazynie   2 wynosi").find("6.00"), std::string::npos);
    const std::string all = line_with("wyszczeg");
    EXPECT_NE(all.find("31.00"), std::string::npos) << s;
    // The value lines end two characters before the table's right edge.
    std::string top;
    for (const auto& l : ls)
        if (!l.empty() && l[0] == '/') top = l;
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(w1.size(), top.size() - 2);
    EXPECT_EQ(all.size(), top.size() - 2);
    // A row in the normal layout: quantity with 3 decimals, price, value, unit name.
    const std::string row_a = line_with("| A  ");
    EXPECT_NE(row_a.find("| sztuka     |"), std::string::npos) << row_a;
    EXPECT_NE(row_a.find("4.000 |"), std::string::npos) << row_a;
    EXPECT_NE(row_a.find("2.50 |"), std::string::npos) << row_a;
    // The value column is narrower than its picture: the figure is shown whole.
    EXPECT_NE(row_a.find(" 10.00 |"), std::string::npos) << row_a;
    EXPECT_EQ(row_a.size(), top.size());
    // STAN_MAG comes back as it was found, without a filter.
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_EQ(w.recno(), 2u);
    EXPECT_TRUE(w.filter_text().empty());
}

// A row's value is its quantity times the price rounded to grosze, rounded to grosze:
// 3 x 2.33 (of 2.333) = 6.99.
TEST_F(StockStatement, ARowIsValuedAtItsPriceInGrosze) {
    goods("R", 1, 2.333, 3, "szt");
    print_line();
    to_file("grosz.txt");
    const std::string s = run("grosz.txt");
    std::string row;
    for (const auto& l : lines(s))
        if (l.find("| R  ") != std::string::npos) row = l;
    EXPECT_NE(row.find(" 2.33 |"), std::string::npos) << s;
    EXPECT_NE(row.find(" 6.99 |"), std::string::npos) << row;
}

TEST_F(StockStatement, KindsOfStockAndTheGoodsTypeRestrictTheRows) {
    goods("POS", 1, 1, 5, "szt", "t");
    goods("ZERO", 1, 1, 0, "szt", "t");
    goods("NEG", 1, 1, -2, "szt", "t");
    goods("PACK", 1, 1, 3, "szt", "o");
    struct Case {
        int stan;  // 1 all .. 5 non-zero
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {{1, {"NEG", "PACK", "POS", "ZERO"}},
                                     {2, {"PACK", "POS"}},
                                     {3, {"ZERO"}},
                                     {4, {"NEG"}},
                                     {5, {"NEG", "PACK", "POS"}}};
    for (const Case& c : cases) {
        option(9);
        item(c.stan);  // with sp_ceny and no minimum the cursor goes to "WYDRUKI"
        keys().key(term::K_ENTER);
        const std::string file = "k" + std::to_string(c.stan) + ".txt";
        to_file(file.c_str());
        EXPECT_EQ(codes(run(file.c_str())), c.expected) << "stock kind " << c.stan;
    }
    // Goods type "opakowanie" (the fourth type) of the goods choice's "wg grupy".
    option(5);
    item(2);     // wg grupy
    item(4);     // opakowanie
    print_line();
    to_file("grupa.txt");
    const std::string s = run("grupa.txt");
    EXPECT_EQ(codes(s), std::vector<std::string>{"PACK"}) << s;
    EXPECT_TRUE(has(s, "     Grupa: opakowanie"));
}

TEST_F(StockStatement, OrderByGoodsTypeListsTheCardsOfEveryType) {
    // The order by goods type keeps the type before the record kind in its key.
    goods("M1", 1, 1, 1, "szt", "m");
    goods("T1", 1, 1, 1, "szt", "t");
    goods("O1", 2, 1, 1, "szt", "o");
    analytic("T1", 1, 1, 1);
    option(7);
    item(5);  // grupy (m/t/u/w/o) i towaru
    print_line();
    to_file("gr.txt");
    const std::string s = run("gr.txt");
    EXPECT_EQ(codes(s), (std::vector<std::string>{"M1", "O1", "T1"})) << s;
    EXPECT_FALSE(has(s, "jest pusty"));
}

TEST_F(StockStatement, EmptySelectionPrintsOneLine) {
    goods("A", 1, 1, 5, "szt");
    option(9);
    item(4);  // negative
    keys().key(term::K_ENTER);
    to_file("pusty.txt");
    const std::string s = run("pusty.txt");
    EXPECT_TRUE(codes(s).empty());
    EXPECT_TRUE(has(s, "magazyn jest pusty !"));
    EXPECT_FALSE(has(s, "Parametry zestawienia"));
    for (const auto& l : lines(s)) EXPECT_NE(l.rfind("\\-", 0), 0u) << l;
}

TEST_F(StockStatement, LotsTakeTheUnitOfTheirCardAndQuantitiesAreSummedPerUnit) {
    card_mode(false);
    set("sp_il_jm", Value(3));
    goods("A", 1, 0, 10, "szt");
    goods("B", 1, 0, 2, "kg");
    analytic("A", 1, 2, 6);
    analytic("A", 1, 3, 4);
    analytic("B", 1, 5, 2);
    analytic("X", 1, 1, 7);  // no card: a blank unit
    option(11);
    item(2);  // analytic records; the cursor goes to "WYDRUKI"
    keys().key(term::K_ENTER);
    to_file("lots.txt");
    // The browse of the units after the print: F6 prints its list, Esc leaves it.
    keys().key(term::K_F6);
    to_file("jm.txt");
    keys().key(term::K_ESC);
    const std::string s = run("lots.txt");
    EXPECT_EQ(codes(s), (std::vector<std::string>{"A", "A", "B", "X"})) << s;
    EXPECT_TRUE(has(s, "     Rodzaj towar")) << s;
    EXPECT_TRUE(has(s, ": analityczne")) << s;
    EXPECT_FALSE(has(s, "Minimum"));
    // 6 * 2 + 4 * 3 + 2 * 5 + 7 * 1 = 41.
    EXPECT_TRUE(has(s, "41.00")) << s;
    std::string u;
    ASSERT_TRUE(platform::fs::readfile(dir + "/jm.txt", u));
    const auto ul = lines(u);
    std::vector<std::string> unit_rows;
    for (const auto& l : ul)
        if (l.size() > 9 && l[8] == '.') unit_rows.push_back(l);
    ASSERT_EQ(unit_rows.size(), 3u) << u;
    EXPECT_NE(unit_rows[0].find("7.000"), std::string::npos) << u;  // the blank unit first
    EXPECT_NE(unit_rows[1].find("kilogram"), std::string::npos) << u;
    EXPECT_NE(unit_rows[1].find("2.000"), std::string::npos) << u;
    EXPECT_NE(unit_rows[2].find("sztuka"), std::string::npos) << u;
    EXPECT_NE(unit_rows[2].find("10.000"), std::string::npos) << u;
    EXPECT_EQ(unit_rows[2].size(), 49u);  // the quantity column as wide as its picture
    // The list's title, its rules and headings, and its footer: the rule and the program's line.
    ASSERT_GE(ul.size(), 9u) << u;
    EXPECT_NE(ul[0].find("lnych jednostkach miary."), std::string::npos) << u;
    EXPECT_EQ(ul[1].size(), 49u) << u;
    EXPECT_EQ(ul[1].find_first_not_of(ul[1][0]), std::string::npos) << u;
    EXPECT_EQ(ul[2].rfind("   Lp     Jednostka miary  ", 0), 0u) << u;
    EXPECT_EQ(ul[3], ul[1]) << u;
    EXPECT_EQ(ul[ul.size() - 2], ul[1]) << u;
    EXPECT_EQ(ul.back(), "Wydruk z programu ZELMORAN") << u;
    // The per-unit table is gone.
    EXPECT_FALSE(db::_test_open("ilejm"));
    EXPECT_FALSE(platform::fs::file(platform::fs::map_path(
        platform::fs::join(db::przeds_path(), platform::fs::nazwa_procesu() + "j.dbf"))));
}

// The marked warehouses restrict the rows, and a warehouse's value is the sum of its rows'
// values in grosze: warehouse 1 alone marked, its two cards of 1.006 pieces at 1.00 are 1.01
// each, 2.02 together (not the 2.01 of the unrounded 2.012); warehouse 2's card is left out.
TEST_F(StockStatement, MarkedWarehousesAndTheirValueSummedInGrosze) {
    goods("A1", 1, 1, 1.006, "szt");
    goods("A2", 1, 1, 1.006, "szt");
    goods("B", 2, 1, 5, "szt");
    option(3);
    keys().key(term::K_SPACE).key(term::K_CTRL_W);  // warehouse 1 marked; the cursor to line 5
    keys().key(term::K_END).key(term::K_ENTER);
    to_file("marked.txt");
    const std::string s = run("marked.txt");
    EXPECT_EQ(codes(s), (std::vector<std::string>{"A1", "A2"})) << s;
    EXPECT_TRUE(has(s, "     Magazyn:   1.")) << s;
    std::string w1, all;
    for (const auto& l : lines(s)) {
        if (l.find("w magazynie   1 wynosi") != std::string::npos) w1 = l;
        if (l.find("wyszczeg") != std::string::npos) all = l;
    }
    EXPECT_EQ(w1.substr(w1.size() - 5), " 2.02") << s;
    EXPECT_EQ(all.substr(all.size() - 5), " 2.02") << s;
    EXPECT_FALSE(has(s, "w magazynie   2")) << s;
}

// The goods picker's choice, a card by its record number, for the time of a scope; the
// program's own picker is put back at its end.
struct ChosenCard {
    static uint32_t& recno() {
        static uint32_t r = 0;
        return r;
    }
    explicit ChosenCard(uint32_t r) {
        recno() = r;
        goods::above::view_mater.install(&choose);
    }
    ~ChosenCard() { goods::above::view_mater.install(&goods::view_mater); }
    static bool choose(std::string_view, const goods::ViewMaterArgs&) {
        db::WorkArea* w = db::areas().find("stan_mag");
        if (!w) return false;
        w->go_to(recno());
        return true;
    }
};

// One goods item chosen in the picker: the statement lists the chosen card alone, not the
// same goods' card in another warehouse nor other goods.
TEST_F(StockStatement, OneGoodsItemChosenListsItsCardInItsWarehouse) {
    goods("A", 1, 2, 5, "szt");
    const uint32_t a2 = goods("A", 2, 2, 7, "szt");
    goods("B", 2, 1, 1, "szt");
    ChosenCard chosen(a2);
    option(5);
    item(3);  // wg towaru: the picker
    print_line();
    to_file("one.txt");
    const std::string s = run("one.txt");
    EXPECT_EQ(codes(s), std::vector<std::string>{"A"}) << s;
    EXPECT_TRUE(has(s, "     Towar: A  ")) << s;
    EXPECT_TRUE(has(s, "w magazynie   2 wynosi")) << s;
    EXPECT_FALSE(has(s, "w magazynie   1 wynosi")) << s;
    EXPECT_TRUE(has(s, "7.000")) << s;
}

// A lot's unit is its card's, whatever the statement's filter says of the card: an emptied
// lot of A (0 pieces at 3.00) listed among the zero stock, its card holding 10 pieces, is a
// row in "sztuka", not in a blank unit.
TEST_F(StockStatement, ALotListedWhoseCardTheFilterLeavesOutKeepsTheCardsUnit) {
    card_mode(false);
    goods("A", 1, 0, 10, "szt");
    analytic("A", 1, 2, 10);
    analytic("A", 1, 3, 0);
    option(9);
    item(3);                  // zero stock; the cursor goes to the kind of records
    keys().key(term::K_ENTER);
    item(2);                  // analytic records; the cursor goes to "WYDRUKI"
    keys().key(term::K_ENTER);
    to_file("zero_lot.txt");
    const std::string s = run("zero_lot.txt");
    EXPECT_EQ(codes(s), std::vector<std::string>{"A"}) << s;
    std::string row;
    for (const auto& l : lines(s))
        if (l.find("| A  ") != std::string::npos) row = l;
    EXPECT_NE(row.find("| sztuka     |"), std::string::npos) << s;
}

// A unit's sum past the quantities of one card: 9 000 000 and 1 000 000 pieces are 10 000 000
// pieces, summed and shown whole, and the rows after them (C in kilograms) are printed and
// summed too, the statement ending with its total: 9 000 000 * 1 + 1 000 000 * 1 + 2 * 3 =
// 10 000 006.00.
TEST_F(StockStatement, AUnitsSumPastOneCardsQuantityIsHeldWhole) {
    set("sp_il_jm", Value(3));
    goods("A", 1, 1, 9000000, "szt");
    goods("B", 1, 1, 1000000, "szt");
    goods("C", 1, 3, 2, "kg");
    std::string shown;
    print_line();
    to_file("big.txt");
    keys().action([&] { shown = term::screen_text(); });
    keys().key(term::K_F6);
    to_file("bigjm.txt");
    keys().key(term::K_ESC);
    const std::string s = run("big.txt");
    EXPECT_EQ(codes(s), (std::vector<std::string>{"A", "B", "C"})) << s;
    EXPECT_TRUE(has(s, "10 000 006.00")) << s;
    EXPECT_TRUE(has(shown, "10 000 000.00000")) << shown;
    EXPECT_TRUE(has(shown, "2.00000")) << shown;
    std::string u;
    ASSERT_TRUE(platform::fs::readfile(dir + "/bigjm.txt", u));
    std::vector<std::string> unit_rows;
    for (const auto& l : lines(u))
        if (l.size() > 9 && l[8] == '.') unit_rows.push_back(l);
    ASSERT_EQ(unit_rows.size(), 2u) << u;
    EXPECT_NE(unit_rows[0].find("kilogram"), std::string::npos) << u;
    EXPECT_NE(unit_rows[0].find(" 2.000"), std::string::npos) << u;
    EXPECT_NE(unit_rows[1].find("sztuka"), std::string::npos) << u;
    EXPECT_NE(unit_rows[1].find("10 000 000.000"), std::string::npos) << u;
    EXPECT_FALSE(db::_test_open("ilejm"));
}

// The browse of the units after the print, left with Esc: with the question level at 1 or
// less it ends at once; above 1 it asks "Czy kontynuowac` przegla`d ?", Yes keeps it, No ends.
TEST_F(StockStatement, UnitsBrowseAsksBeforeClosingAboveQuestionLevelOne) {
    set("sp_il_jm", Value(3));
    goods("A", 1, 0, 10, "szt");
    for (const int level : {0, 1, 2, 3}) {
        SCOPED_TRACE(level);
        set("p_query", Value(level));
        const std::string file = "units" + std::to_string(level) + ".txt";
        print_line();
        to_file(file.c_str());
        int asked = 0;
        const auto look = [&] {
            asked += platform::term::screen_text().find("Czy kontynuowa") != std::string::npos;
        };
        keys().key(term::K_ESC);
        if (level > 1) {
            keys().action(look).type("T");  // yes: the browse goes on
            keys().key(term::K_ESC).action(look).type("N");
        }
        run(file.c_str());
        EXPECT_EQ(asked, level > 1 ? 2 : 0);
        EXPECT_FALSE(db::_test_open("ilejm"));
    }
}

// A browse of the units that finds nothing to show ends by itself, waiting for no key.
TEST_F(StockStatement, EmptyUnitsBrowseEndsAtOnce) {
    std::string n_b_jm;
    ASSERT_TRUE(stock::zrob_ilejm(n_b_jm));
    db::areas().select_area(area("ilejm").number());
    EXPECT_TRUE(stock::pokaz_ilejm());
    EXPECT_EQ(keys().pending(), 0u);
    db::_close_only("ilejm");
    platform::fs::ferase(n_b_jm + ".dbf");
    platform::fs::ferase(n_b_jm + ".cdx");
}

TEST_F(StockStatement, MinimumConditionAndItsColumn) {
    card_mode(false);
    set("sp_minim", Value(true));
    goods("LOW", 1, 0, 1, "szt", "t", 5);
    goods("HIGH", 1, 0, 9, "szt", "t", 5);
    goods("EQ", 1, 0, 5, "szt", "t", 5);
    option(13);
    item(2);  // below the minimum; the cursor goes to "WYDRUKI"
    keys().key(term::K_ENTER);
    to_file("min.txt");
    const std::string s = run("min.txt");
    EXPECT_EQ(codes(s), std::vector<std::string>{"LOW"}) << s;
    EXPECT_TRUE(has(s, "Minimum"));
    EXPECT_TRUE(has(s, "5.00000")) << s;
    // Cards of a register with price history: no prices, no value lines.
    EXPECT_FALSE(has(s, "wynosi"));
}

// A page end keeps each table whole on its page: the bottom border right under the table's last
// row, the warehouse's value line on the page of its rows, no table (headings) without rows,
// and each page's title naming the warehouse of its first row. Eight cards in warehouse 1 and
// three in warehouse 2, by warehouse at 24, 27 and 28 lines a page and by goods at 24, 25 and 27
// (where the last row fills the first page).
TEST_F(StockStatement, APageEndKeepsEachTableWholeOnItsPage) {
    for (int i = 1; i <= 8; ++i) goods(("A" + std::to_string(i)).c_str(), 1, 1, 1, "szt");
    for (int i = 1; i <= 3; ++i) goods(("B" + std::to_string(i)).c_str(), 2, 1, 1, "szt");
    struct Case {
        int lines;
        bool by_warehouse;
    } cases[] = {{24, true}, {27, true}, {28, true}, {24, false}, {25, false}, {27, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + (c.by_warehouse ? " by warehouse" : " by goods"));
        set("p_licz_wie", Value(c.lines));
        const std::string file =
            "p" + std::to_string(c.lines) + (c.by_warehouse ? "m" : "t") + ".txt";
        if (!c.by_warehouse) {
            option(7);
            item(3);  // towaru i magazynu
        }
        print_line();
        to_file(file.c_str());
        const std::string s = run(file.c_str());
        const auto ls = lines(s);
        auto is_row = [](const std::string& l) {
            return l.size() > 24 && l[0] == '|' && l[7] >= '0' && l[7] <= '9' && l[8] == ' ';
        };
        auto is_heads = [](const std::string& l) {
            return !l.empty() && l[0] == '|' && l.find("J.M.") != std::string::npos;
        };
        auto is_bottom = [](const std::string& l) { return l.rfind("\\-", 0) == 0; };
        int page = 1, titles = 0, rows = 0;
        std::map<int, int> last_row_page;  // warehouse -> page of its last row
        std::map<int, int> value_page;     // warehouse -> page of its value line
        int total_page = 0, last_page_row = 0;
        std::string page_warehouse;  // the warehouse the page's title names
        bool first_row_of_page = true;
        for (size_t i = 0; i < ls.size(); ++i) {
            const std::string& l = ls[i];
            if (l.find("strona nr") != std::string::npos) {
                if (titles++ > 0) ++page;
                first_row_of_page = true;
            }
            if (c.by_warehouse && l.rfind("Magazyn   ", 0) == 0) page_warehouse = l.substr(8, 3);
            if (is_heads(l)) {
                // The headings, the separator under them, then a row.
                ASSERT_LT(i + 2, ls.size()) << s;
                EXPECT_TRUE(is_row(ls[i + 2])) << "headings without rows at line " << i << "\n"
                                               << s;
            }
            if (is_bottom(l)) {
                ASSERT_GT(i, 0u);
                EXPECT_TRUE(is_row(ls[i - 1])) << "border not under a row at line " << i << "\n"
                                               << s;
            }
            if (is_row(l)) {
                ++rows;
                const int mag = std::stoi(l.substr(1, 7));
                last_row_page[mag] = page;
                last_page_row = page;
                if (c.by_warehouse && first_row_of_page) {
                    EXPECT_EQ(std::stoi(page_warehouse), mag) << "title of page " << page << "\n"
                                                              << s;
                }
                first_row_of_page = false;
            }
            for (int mag : {1, 2})
                if (l.find("w magazynie   " + std::to_string(mag) + " wynosi") != std::string::npos)
                    value_page[mag] = page;
            if (l.find("wyszczeg") != std::string::npos) total_page = page;
        }
        EXPECT_EQ(rows, 11) << s;
        if (c.by_warehouse) {
            for (int mag : {1, 2})
                EXPECT_EQ(value_page[mag], last_row_page[mag]) << mag << "\n" << s;
        }
        EXPECT_EQ(total_page, last_page_row) << s;
    }
}

TEST(StockStatementText, WarehouseListAndMinimumTerms) {
    EXPECT_EQ(stock::rozpisz("wszystkie"), "wszystkie");
    EXPECT_EQ(stock::rozpisz("  1  2 10"), "  1,   2,  10.");
    EXPECT_EQ(stock::rozpisz(""), "");
    EXPECT_EQ(stock::daj_minim(2), ".AND.ilosc<minimum");
    EXPECT_EQ(stock::daj_minim(9), "");
}

}  // namespace
