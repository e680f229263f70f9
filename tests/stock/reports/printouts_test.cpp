// The stock printouts written to a file as the operator chooses it: the shortage list (cards
// below their minimum stock) and the possible production of a recipe product with its
// component report; their lines, figures and frames.
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "goods/list/list.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/append_seam.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/toolkit/print_dev.h"
#include "stock/reports/reports.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace tk = platform::tk;

namespace {

class Stockrep3Printouts : public StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        tk::set_report_folder(dir);
        set("p_graf", Value(false));
        set("sp_lmargin", Value(0));
        set("p_licz_wie", Value(60));
        set("pikoperator", Value("Jan"));
    }
    void TearDown() override {
        tk::set_report_folder("");
        StockTest::TearDown();
    }
    // The device menu answered with "Plik" and the file's name.
    void to_file(const char* name) {
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type(name).key(term::K_ENTER);
    }
    std::vector<std::string> lines_of(const char* name) {
        std::string s;
        EXPECT_TRUE(platform::fs::readfile(dir + "/" + name, s));
        std::vector<std::string> out;
        std::istringstream in(s);
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
        }
        return out;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& part) {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The rows of the shortage table: the lines that carry a row number.
    static std::vector<std::string> rows(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.size() > 8 && l[0] == '|' && l[7] >= '0' && l[7] <= '9') out.push_back(l);
        return out;
    }
};

TEST_F(Stockrep3Printouts, ShortagesListOnlyCardsBelowTheirMinimum) {
    card("NONE", 1, 0, -5, {{"minimum", Value(0)}});    // no minimum: never listed
    card("EQUAL", 1, 0, 10, {{"minimum", Value(10)}});  // at the minimum: not short
    card("SHORT", 1, 0, 2.5, {{"minimum", Value(10)}});
    card("NEG", 2, 0, -3, {{"minimum", Value(10)}});
    analytic("LOT", 1, 1, 0, {{"minimum", Value(10)}});  // lots never appear
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("2")},
                     {"filt", Value("11")},
                     {"material", Value("OTHER")},
                     {"magazyn", Value(1)},
                     {"minimum", Value(10)}});
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    const uint32_t at = card("LONGNAME", 1, 0, 1,
                             {{"minimum", Value(2)}, {"nazwa_mat", Value(std::string(40, 'N'))}});
    w.go_to(at);
    to_file("nied.txt");
    EXPECT_TRUE(platform::expr::call("DR_NIEDOB").as_log());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_EQ(w.recno(), at);
    const auto lines = lines_of("nied.txt");
    ASSERT_GE(lines.size(), 8u);
    EXPECT_NE(lines[0].find("Wydruk niedoboru towar"), std::string::npos);
    EXPECT_EQ(lines[0].size(), 107u);
    EXPECT_NE(lines[3].find("Jan"), std::string::npos);
    const std::string top = lines[5];
    EXPECT_EQ(top.size(), 107u);
    EXPECT_EQ(top.front(), '/');
    EXPECT_EQ(top.back(), '\\');
    EXPECT_EQ(lines[7].find('+'), 9u);
    const auto r = rows(lines);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].substr(0, 8), "|      1");
    EXPECT_NE(r[0].find(platform::padr("LONGNAME", 13) + " |   1 | " + std::string(40, 'N') + " |"),
              std::string::npos);
    EXPECT_NE(r[1].find("NEG"), std::string::npos);
    EXPECT_NE(r[1].find("     -3.00000 |      13.00000 |"), std::string::npos) << r[1];
    EXPECT_NE(r[2].find("SHORT"), std::string::npos);
    EXPECT_NE(r[2].find("      2.50000 |       7.50000 |"), std::string::npos) << r[2];
    for (const auto& l : r) EXPECT_EQ(l.size(), 107u);
    EXPECT_EQ(lines.back(), tk::txt_reklama());
    EXPECT_EQ(lines[lines.size() - 2].front(), '\\');
    EXPECT_FALSE(has(lines, "Brak niedoboru"));
}

TEST_F(Stockrep3Printouts, NoShortageSaysSo) {
    card("OK", 1, 0, 5, {{"minimum", Value(1)}});
    to_file("brak.txt");
    EXPECT_TRUE(stock::dr_niedob());
    const auto lines = lines_of("brak.txt");
    EXPECT_TRUE(rows(lines).empty());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3].front(), '\\');
    EXPECT_NE(lines[lines.size() - 2].find("Brak niedoboru towar"), std::string::npos);
}

// On a page too short for the heading, the table head, a row and the footer together, the
// first short card must not go to a page of its own: the first page would end with "no
// shortage" and the rows would follow without their table head. Such a page is lengthened to
// hold them (heading 5 + table head 3 + row 1 + footer 3 = 12 lines).
TEST_F(Stockrep3Printouts, AShortPageNeverSaysNoShortageBeforeTheRows) {
    for (const char* mat : {"S0", "S1", "S2"}) card(mat, 1, 0, 1, {{"minimum", Value(10)}});
    for (int page : {8, 10, 11, 12}) {
        set("p_licz_wie", Value(page));
        const std::string name = "short" + std::to_string(page) + ".txt";
        to_file(name.c_str());
        EXPECT_TRUE(stock::dr_niedob());
        const auto lines = lines_of(name.c_str());
        EXPECT_FALSE(has(lines, "Brak niedoboru")) << page;
        // The first row comes right under the table head (the separator line).
        size_t first = 0;
        while (first < lines.size() && lines[first].rfind("|      1", 0) != 0) ++first;
        ASSERT_LT(first, lines.size()) << page;
        ASSERT_GE(first, 7u) << page;
        EXPECT_EQ(lines[first - 1].substr(0, 10), "|--------+") << page;
        EXPECT_EQ(rows(lines).size(), 3u) << page;
    }
}

class Stockrep3Recipe : public Stockrep3Printouts {
  protected:
    // A recipe product in warehouse 1 (recipe number nr) made of the given components (code,
    // warehouse, per unit, stock, grupa).
    struct Component {
        const char* mat;
        int mag;
        double per_unit, stock;
        const char* grupa;
    };
    void recipe(const std::string& product, int nr, const std::vector<Component>& parts,
                double typ_rec = 1) {
        const std::string number = platform::str(nr, 10, 0);
        card(product.c_str(), 1, 0, 0, {{"typ_rec", Value(typ_rec)}, {"skladniki", Value(number)}});
        for (const Component& c : parts) {
            if (records("11", c.mat, c.mag).empty())
                card(c.mat, c.mag, 0, c.stock, {{"grupa", Value(c.grupa)}});
            line(nr, c.mat, c.mag, c.per_unit);
        }
    }
    void line(int nr, const char* mat, int mag, double per_unit) {
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value(platform::str(nr, 10, 0))},
                         {"material", Value(mat)},
                         {"magazyn", Value(mag)},
                         {"ilosc", Value(per_unit)}});
    }
    static std::string cell(const char* q) { return " " + platform::padl(q, 13) + " "; }
    // A quantity's cell of the demand printout, three places: as wide as 14 whole digits.
    static std::string demand_cell(const char* q) { return " " + platform::padl(q, 22) + " "; }
    // The goods card of a code in warehouse 1 changed in the given fields.
    void change_card(const char* mat,
                     std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& sm = area("stan_mag");
        sm.set_order(4);
        ASSERT_TRUE(sm.seek(Value(platform::text::_pl("00011"
                                                      "11" +
                                                      platform::padr(mat, 13) + "  1"))));
        change(sm.recno(), fields);
    }
};

TEST_F(Stockrep3Recipe, PossibleQuantityIsTheSmallestShareOfTheComponents) {
    struct Case {
        const char* name;
        std::vector<Component> parts;
        double expected;
    };
    const std::vector<Case> cases = {
        {"P1", {{"A", 1, 3, 10, "m"}, {"B", 2, 1, 50, "t"}}, 10.0 / 3},
        {"P2", {{"B", 2, 1, 50, "t"}, {"N", 1, 1, -4, "m"}}, 0},
        {"P3", {{"S", 1, 2, 0, "u"}, {"Z", 1, 0, 0, "m"}}, 9999999.99999},
        {"P4", {{"B", 2, 1, 50, "t"}, {"Z", 1, 2, 0, "m"}}, 0},
    };
    int nr = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recipe(c.name, ++nr, c.parts);
        const stock::RecipeQuantity q = stock::recipe_quantity(platform::padr(c.name, 13), 1);
        ASSERT_TRUE(q.computed);
        EXPECT_DOUBLE_EQ(q.il_rec, c.expected);
        ASSERT_EQ(q.skladniki.size(), c.parts.size());
        // In recipe-line order: by goods code, then warehouse.
        EXPECT_EQ(q.skladniki[0].key, platform::padr(c.parts[0].mat, 13) +
                                          platform::str(c.parts[0].mag, 3, 0) + c.parts[0].grupa);
    }
}

// Called from a goods picker whose caller has not opened the recipe lines: they are opened for
// the computation and closed again.
TEST_F(Stockrep3Recipe, TheRecipeLinesAreOpenedWhenTheCallerHasThemClosed) {
    recipe("P1", 1, {{"A", 1, 3, 10, "m"}});
    ASSERT_TRUE(db::_close_set("SKLADNIK"));
    ASSERT_EQ(db::areas().find("skladnik"), nullptr);
    const stock::RecipeQuantity q = stock::recipe_quantity(platform::padr("P1", 13), 1);
    ASSERT_TRUE(q.computed);
    EXPECT_DOUBLE_EQ(q.il_rec, 10.0 / 3);
    EXPECT_EQ(db::areas().find("skladnik"), nullptr);
}

TEST_F(Stockrep3Recipe, RefusedComputationsSayWhy) {
    struct Case {
        const char* name;
        const char* message;  // part of the message as shown
    };
    card("SERV", 1, 0, 0, {{"grupa", Value("u")}, {"typ_rec", Value(1)}});
    recipe("KIND3", 1, {{"A", 1, 1, 1, "m"}}, 3);
    card("NOLINES", 1, 0, 0,
         {{"typ_rec", Value(2)}, {"skladniki", Value(platform::str(2, 10, 0))}});
    recipe("GONE", 3, {});
    line(3, "LOST", 1, 1);
    const std::vector<Case> cases = {
        {"NOCARD", "Nie znaleziono w magazynie: 1 towaru: NOCARD"},
        {"SERV", "Wyliczenie nie jest możliwe dla usług!"},
        {"KIND3", "receptur realizowanych"},
        {"NOLINES", "Nie znaleziono definicji składników receptury"},
        {"GONE", "Składnik: LOST w mag.: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenShot shown;
        keys().action(shown.take()).key(term::K_ENTER);
        EXPECT_FALSE(stock::symilerec(platform::padr(c.name, 13), 1));
        EXPECT_NE(shown.text.find(c.message), std::string::npos) << shown.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
    // The register without price history is refused before anything is read.
    card_mode(true);
    keys().key(term::K_ENTER);
    EXPECT_FALSE(stock::symilerec(platform::padr("KIND3", 13), 1));
}

TEST_F(Stockrep3Recipe, WindowShowsTheFigureAndTheReportListsTheComponents) {
    set("sp_ilosc", Value(3));
    recipe("P", 1, {{"A", 1, 3, 10, "m"}, {"S", 1, 1, 0, "u"}});
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    w.go_top();
    const uint32_t at = w.recno();
    ScreenShot window;
    keys().action(window.take()).key(term::K_ENTER).type("T");
    to_file("rec.txt");
    EXPECT_TRUE(
        platform::expr::call("SYMILEREC", {Value(platform::padr("P", 13)), Value(1)}).as_log());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_EQ(w.recno(), at);
    EXPECT_NE(window.text.find("Możliwa ilość do wytworzenia:"), std::string::npos) << window.text;
    EXPECT_NE(window.text.find("3.333"), std::string::npos);
    const auto lines = lines_of("rec.txt");
    EXPECT_TRUE(has(lines, "Receptura: P, magazyn nr: 1"));
    // A: 3 per unit, 10 on hand, 3 x 3.333 used; the service is listed, not limiting.
    EXPECT_TRUE(has(lines, "| " + platform::padr("A", 14) + "|   1 |"));
    EXPECT_TRUE(has(lines, cell("3.000") + "|" + cell("10.000") + "|" + cell("10.000") + "|"));
    EXPECT_TRUE(has(lines, cell("1.000") + "|" + cell("0.000") + "|" + cell("3.333") + "|"));
    EXPECT_EQ(lines.back(), tk::txt_reklama());
    EXPECT_NE(lines[lines.size() - 2].find("3.333"), std::string::npos);
}

// A component report longer than a page: each page's title gives its own number, and the
// closing line with the possible quantity stands once, on the last page under the last
// component, also where that component is the one that ends a page (8 components at 20 lines a
// page: 4, 3 and the last on a page of its own).
TEST_F(Stockrep3Recipe, EachPageOfTheComponentReportHasItsNumberAndOnlyTheLastTheResult) {
    set("sp_ilosc", Value(3));
    set("p_licz_wie", Value(20));
    std::vector<Component> parts;
    for (const char* code : {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"})
        parts.push_back({code, 1, 1, 10, "m"});
    recipe("P", 1, parts);
    keys().key(term::K_ENTER).type("T");
    to_file("rec.txt");
    EXPECT_TRUE(stock::symilerec(platform::padr("P", 13), 1));
    const auto lines = lines_of("rec.txt");
    std::vector<std::string> titles;
    size_t last_title = 0, result_at = 0;
    int results = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Str. ", 0) == 0) {
            titles.push_back(lines[i].substr(0, 9));
            last_title = i;
        }
        if (lines[i].find("do wytworzenia") != std::string::npos) {
            ++results;
            result_at = i;
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Str.    1", "Str.    2", "Str.    3"}));
    EXPECT_EQ(results, 1);
    EXPECT_GT(result_at, last_title);
    EXPECT_EQ(lines.back(), tk::txt_reklama());
}

// The component report's captions stand centred in their columns, as in the demand printout.
TEST_F(Stockrep3Recipe, ComponentReportCaptionsAreCentred) {
    set("sp_ilosc", Value(3));
    recipe("P", 1, {{"A", 1, 3, 10, "m"}});
    keys().key(term::K_ENTER).type("T");
    to_file("rec.txt");
    EXPECT_TRUE(stock::symilerec(platform::padr("P", 13), 1));
    EXPECT_EQ(keys().pending(), 0u);
    const auto lines = lines_of("rec.txt");
    EXPECT_TRUE(has(lines, "| Mag.|  Grupa   |")) << lines.size();
    EXPECT_TRUE(has(lines, "|   stan mag.   | Wykorzystane  |"));
}

// The demand simulation: two recipe products planned, their components' demand summed per
// goods code and warehouse, a service component left out, a product without recipe demanded
// itself; the stock on hand and the shortfall are printed.
TEST_F(Stockrep3Recipe, DemandOfPlannedProductsFromTheirRecipes) {
    set("sp_ceny", Value(false));
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}, {"S", 1, 1, 0, "u"}});
    recipe("P2", 2, {{"A", 1, 0.5, 5, "m"}, {"B", 2, 3, 1, "t"}});
    card("PLAIN", 1, 0, 4);
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& sm = area("stan_mag");
    db::WorkArea& s = area("symulacja");
    sm.set_order(4);
    struct Plan {
        const char* mat;
        double ilosc;
    };
    for (const Plan& p : {Plan{"P1", 3}, Plan{"P2", 4}, Plan{"PLAIN", 2}}) {
        ASSERT_TRUE(
            sm.seek(Value(platform::text::_pl("00011"
                                              "11" +
                                              platform::padr(p.mat, 13) + "  1"))));
        std::string outcome;
        ASSERT_TRUE(stock::dopisztow(&outcome));
        EXPECT_EQ(outcome, "Dodany");
        db::AreaGuard g(s.number());
        db::put_field(s, "ilosc", Value(p.ilosc));
        s.table().flush_record();
    }
    // The same goods item again adds nothing.
    std::string again;
    ASSERT_TRUE(stock::dopisztow(&again));
    EXPECT_EQ(again, "Istnieje w zestawieniu");
    s.set_order(1);
    ASSERT_TRUE(stock::zr_zapotrz());
    struct Demand {
        double ilosc, ilmag;
    };
    std::map<std::string, Demand> got;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (s.table().deleted() || db::field_text(s, "produkt") != "P") continue;
        got[platform::alltrim(db::field_text(s, "material")) +
            platform::str(db::field_num(s, "magazyn"), 1, 0)] = {db::field_num(s, "ilosc"),
                                                                 db::field_num(s, "ilmag")};
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_DOUBLE_EQ(got["A1"].ilosc, 3 * 2 + 4 * 0.5);
    EXPECT_DOUBLE_EQ(got["A1"].ilmag, 5);
    EXPECT_DOUBLE_EQ(got["B2"].ilosc, 4 * 3);
    EXPECT_DOUBLE_EQ(got["PLAIN1"].ilosc, 2);
    // The printout: the products, then the demand with the shortfall (A: 8 needed, 5 on hand).
    keys()
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)
        .type("zap.txt")
        .key(term::K_ENTER);
    stock::dr_zapotrz();
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(dir + "/zap.txt", text));
    EXPECT_NE(text.find("Zapotrzebowanie na towary:"), std::string::npos) << text;
    EXPECT_NE(
        text.find(demand_cell("8.000") + "|" + demand_cell("5.000") + "|" + demand_cell("3.000")),
        std::string::npos)
        << text;
    db::_close_only("symulacja");
}

// Demand past one planned quantity: 4 000 000 of P1 take 2 of A each and 8 000 000 of P2 take
// 0.5 of A and 3 of B each, so A is demanded 8 000 000 + 4 000 000 = 12 000 000 (5 on hand,
// 11 999 995 short) and B 24 000 000; the sums are held and printed whole.
TEST_F(Stockrep3Recipe, DemandPastOnePlannedQuantityIsHeldWhole) {
    set("sp_ceny", Value(false));
    set("sp_ilosc", Value(3));
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}});
    recipe("P2", 2, {{"A", 1, 0.5, 5, "m"}, {"B", 2, 3, 1, "t"}});
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& sm = area("stan_mag");
    db::WorkArea& s = area("symulacja");
    sm.set_order(4);
    for (auto [mat, ilosc] : {std::pair{"P1", 4000000.0}, std::pair{"P2", 8000000.0}}) {
        ASSERT_TRUE(
            sm.seek(Value(platform::text::_pl("00011"
                                              "11" +
                                              platform::padr(mat, 13) + "  1"))));
        ASSERT_TRUE(stock::dopisztow(nullptr));
        db::AreaGuard g(s.number());
        db::put_field(s, "ilosc", Value(ilosc));
        s.table().flush_record();
    }
    s.set_order(1);
    ASSERT_TRUE(stock::zr_zapotrz());
    std::map<std::string, double> got;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (s.table().deleted() || db::field_text(s, "produkt") != "P") continue;
        got[platform::alltrim(db::field_text(s, "material"))] = db::field_num(s, "ilosc");
    }
    EXPECT_DOUBLE_EQ(got["A"], 12000000);
    EXPECT_DOUBLE_EQ(got["B"], 24000000);
    to_file("zap.txt");
    stock::dr_zapotrz();
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(dir + "/zap.txt", text));
    EXPECT_NE(text.find("12 000 000.000"), std::string::npos) << text;
    EXPECT_NE(text.find("11 999 995.000"), std::string::npos) << text;
    EXPECT_NE(text.find("24 000 000.000"), std::string::npos) << text;
    EXPECT_NE(text.find(" 8 000 000.000"), std::string::npos) << text;
    db::_close_only("symulacja");
}

// The recipe listing: each goods item with a recipe, then its lines with the component's name
// from its own card; a goods item without recipe is not listed; the goods table is left without
// scopes or filter, on its order.
TEST_F(Stockrep3Recipe, RecipeListingPrintsProductsWithTheirLines) {
    set("sp_ceny", Value(false));
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}, {"B", 2, 0.5, 1, "t"}});
    card("PLAIN", 1, 0, 4);
    db::WorkArea& sm = area("stan_mag");
    sm.set_order(2);
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("rec.txt").key(term::K_ENTER);
    stock::druk_rec();
    EXPECT_EQ(keys().pending(), 0u);
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(dir + "/rec.txt", text));
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        std::istringstream cells(l);
        std::vector<std::string> c;
        for (std::string x; cells >> x;) c.push_back(x);
        if (!c.empty() && (c[0] == "P1" || c[0] == "PLAIN")) rows.push_back(c);
    }
    ASSERT_EQ(rows.size(), 2u) << text;
    EXPECT_EQ(rows[0][0], "P1");
    EXPECT_NE(std::find(rows[0].begin(), rows[0].end(), "A"), rows[0].end()) << text;
    EXPECT_NE(std::find(rows[1].begin(), rows[1].end(), "B"), rows[1].end()) << text;
    EXPECT_EQ(sm.order_number(), 2);
    EXPECT_EQ(sm.filter_text(), "");
}

// The simulation's list by keys: with a product listed, F6 computes the demand and prints it to
// a file, Esc leaves; an empty list left at its adding question leaves at once.
TEST_F(Stockrep3Recipe, SimulationListComputesAndPrintsOnF6) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}});
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& sm = area("stan_mag");
    sm.set_order(4);
    ASSERT_TRUE(
        sm.seek(Value(platform::text::_pl("00011"
                                          "11" +
                                          platform::padr("P1", 13) + "  1"))));
    ASSERT_TRUE(stock::dopisztow(nullptr));
    db::WorkArea& s = area("symulacja");
    {
        db::AreaGuard g(s.number());
        db::put_field(s, "ilosc", Value(3));
        s.table().flush_record();
    }
    keys().key(term::K_ENTER);                  // keep the listed products
    keys().key(term::K_F6).key(term::K_ENTER);  // compute: yes
    keys()
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)
        .type("sym.txt")
        .key(term::K_ENTER);
    keys().key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(dir + "/sym.txt", text));
    EXPECT_NE(
        text.find(demand_cell("6.000") + "|" + demand_cell("5.000") + "|" + demand_cell("1.000")),
        std::string::npos)
        << text;

    // Emptied, the list asks how to add goods; left there, it ends.
    {
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    keys().key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    db::_close_only("symulacja");
}

// The list's order follows its column: the warehouse column orders by warehouse, the name
// column by name, the others by goods code; the typed text is sought in the order in force,
// and a column move empties it. Ctrl+K shows the colour legend when rows are coloured.
TEST_F(Stockrep3Recipe, SimulationListOrderFollowsTheColumnAndTypedTextIsSought) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    set("sp_kolory", Value(1));
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}});
    recipe("P2", 2, {{"A", 1, 1, 5, "m"}});
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& sm = area("stan_mag");
    db::WorkArea& s = area("symulacja");
    sm.set_order(4);
    for (const char* p : {"P1", "P2"}) {
        ASSERT_TRUE(sm.seek(Value(platform::text::_pl("00011" "11" + platform::padr(p, 13) + "  1"))));
        ASSERT_TRUE(stock::dopisztow(nullptr));
        db::AreaGuard g(s.number());
        db::put_field(s, "nazwa_mat", Value(std::string(p) == "P1" ? "Zeta" : "Alfa"));
        s.table().flush_record();
    }
    auto current = [&] { return platform::alltrim(db::field_text(s, "material")); };
    s.set_order(1);
    // Typed "P2" in the order by code.
    keys().key(term::K_ENTER).type("P2").key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(s.order_number(), 1);
    EXPECT_EQ(current(), "P2");
    // The last column orders by name; "Z" finds Zeta, the first product.
    keys().key(term::K_ENTER).key(term::K_END).type("Z").key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(s.order_number(), 3);
    EXPECT_EQ(current(), "P1");
    // Opened in order 3 the list stands on the name column: one to the left is the kind
    // column, ordered by code again; Home keeps that order.
    ScreenShot shot;
    keys().key(term::K_ENTER).key(term::K_LEFT).key(term::K_CTRL_K).action(shot.take())
        .key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(s.order_number(), 1);
    EXPECT_NE(shot.text.find("Zwykły towar"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Receptura real. w trakcie Pw"), std::string::npos);
    // The cursor stays where the arrows put it: the second product's quantity is edited.
    keys().key(term::K_ENTER).key(term::K_HOME).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("7").key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(current(), "P2");
    EXPECT_EQ(db::field_num(s, "ilosc"), 7);
    db::_close_only("symulacja");
}

// " Zbiorczy " on the empty list (as Ctrl+Ins) copies goods cards through the selection generator:
// the run over every card asks first; each card gets its report line and one product row
// (a service none); a card already listed is counted as such and adds nothing.
TEST_F(Stockrep3Recipe, GeneratorCopiesTheChosenGoodsIntoTheSimulation) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    card("G1", 1, 0, 1);
    card("G2", 2, 0, 1);
    card("SRV", 1, 0, 0, {{"grupa", Value("u")}});
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& s = area("symulacja");
    {
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    auto products = [&] {
        std::vector<std::string> out;
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (!s.table().deleted() && db::field_text(s, "produkt") == "T")
                out.push_back(platform::alltrim(db::field_text(s, "material")) + "/" +
                              platform::str(db::field_num(s, "magazyn"), 1, 0));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // F10 runs: the report's device first, then the consent to a run over every card.
    auto sm_seek = [&](const char* mat, int mag) {
        db::WorkArea& sm = area("stan_mag");
        sm.set_order(4);
        return sm.seek(Value(platform::text::_pl("00011" "11" + platform::padr(mat, 13) +
                                                 platform::str(mag, 3, 0))));
    };
    auto gen_to_file = [&](const char* name) {
        keys().key(term::K_F10);
        to_file(name);
        keys().key('T');
    };
    keys().key(term::K_DOWN).key(term::K_ENTER);  // " Zbiorczy "
    gen_to_file("gen1.txt");
    // The generator's screen comes back after the run: a second run over the same cards finds
    // them listed. Each key held back until a screen asks for it (the run's progress bar
    // would take it as a stop).
    keys().action([] {});
    gen_to_file("gen2.txt");
    keys().action([] {}).key(term::K_ESC);  // the generator's screen
    keys().action([] {}).key(term::K_ESC);  // the list
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(products(), (std::vector<std::string>{"G1/1", "G2/2"}));
    const auto first = lines_of("gen1.txt");
    auto count = [](const std::vector<std::string>& ls, const std::string& part) {
        int n = 0;
        for (const auto& l : ls) n += l.find(part) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count(first, "Dodany"), 2);
    EXPECT_TRUE(has(first, "Kopiowanie towar"));
    // Three cards processed; the service counts as copied and added.
    EXPECT_TRUE(has(first, "skopiowanych do cennika:      3"));
    EXPECT_TRUE(has(first, "dodanych do cennika:          3"));
    EXPECT_TRUE(has(first, "zmieniono dane:       0"));
    // The second run counts its own cards: the two goods already there, the service added.
    const auto second = lines_of("gen2.txt");
    EXPECT_EQ(count(second, "Dodany"), 0);
    EXPECT_EQ(count(second, "Istnieje w zestawieniu"), 2);
    EXPECT_TRUE(has(second, "skopiowanych do cennika:      3"));
    EXPECT_TRUE(has(second, "dodanych do cennika:          1"));
    // A card already listed is counted so and its row left as it is.
    stock::SimulationCounts c;
    ASSERT_TRUE(sm_seek("G1", 1));
    EXPECT_TRUE(stock::sym_dop_tow(c));
    EXPECT_EQ(c.n_all, 1);
    EXPECT_EQ(c.n_jest, 1);
    EXPECT_EQ(products(), (std::vector<std::string>{"G1/1", "G2/2"}));
    const auto closing = stock::sym_nag_st(c).arr()[1].arr();
    EXPECT_NE(closing[3].str().find("     0"), std::string::npos) << closing[3].str();
    db::_close_only("symulacja");
}

// The copying tells the list that it has new rows when any run of the call processed a card,
// also when a later run of the same call was refused (its counters then stand at 0).
TEST_F(Stockrep3Recipe, CopyingAfterARefusedSecondRunStillSaysRowsWereAdded) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    card("G1", 1, 0, 1);
    ASSERT_TRUE(stock::otwsymula());
    ASSERT_TRUE(db::_open_set("SKLADNIK | GRUPY | MATGRUPY", "SSS"));
    db::WorkArea& s = area("symulacja");
    {
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    keys().key(term::K_F10);
    to_file("gen1.txt");
    keys().key('T');
    keys().action([] {}).key(term::K_F10);
    to_file("gen2.txt");
    keys().key('N');  // the run over every card refused
    keys().action([] {}).key(term::K_ESC);  // the generator's screen
    EXPECT_TRUE(stock::sym_gener());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(s.table().record_count(), 1u);
    db::_close_set("SKLADNIK");
    db::_close_only("symulacja");
}

// All goods chosen in the goods picker (Ctrl+Enter, yes): every goods card of the branch joins
// the list (a service none), not only the one the picker stood on.
TEST_F(Stockrep3Recipe, AllGoodsChosenInThePickerJoinTheSimulation) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    card("G1", 1, 0, 1);
    card("G2", 2, 0, 1);
    card("SRV", 1, 0, 0, {{"grupa", Value("u")}});
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& s = area("symulacja");
    {
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    keys().key(term::K_ENTER);  // the first way: through the goods picker
    keys().key(term::K_CTRL_ENTER).key('T');
    keys().action([] {}).key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (!s.table().deleted() && db::field_text(s, "produkt") == "T")
            out.push_back(platform::alltrim(db::field_text(s, "material")));
    }
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::string>{"G1", "G2"}));
    db::_close_only("symulacja");
}

// All goods chosen under the picker's filter of goods in stock (Ctrl+P): the cards the filter
// lets through join the simulation, and the filter does not stay on the goods table after it.
TEST_F(Stockrep3Recipe, AllGoodsChosenUnderThePickersFilterLeaveNoFilterBehind) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    card("G1", 1, 0, 1);
    card("G0", 1, 0, 0);
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& s = area("symulacja");
    {
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    const bool plus_before = goods::flt_plus();
    keys().key(term::K_ENTER);  // the first way: through the goods picker
    keys().key(term::K_CTRL_P).key(term::K_CTRL_ENTER).key('T');
    std::string filter = "not looked at";
    keys().action([&] { filter = area("stan_mag").filter_text(); }).key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    goods::s_flt_plus(Value(plus_before));
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (!s.table().deleted() && db::field_text(s, "produkt") == "T")
            out.push_back(platform::alltrim(db::field_text(s, "material")));
    }
    EXPECT_EQ(out, (std::vector<std::string>{"G1"}));
    EXPECT_EQ(filter, "");
    db::_close_only("symulacja");
}

// All goods chosen under the picker's filter of the marked warehouses (Alt+F8, warehouse 1):
// the filter names the list's own state, which ends with the list; the walk over the chosen
// cards still takes those of warehouse 1, and no filter stays behind.
TEST_F(Stockrep3Recipe, AllGoodsChosenUnderThePickersWarehouseFilterJoinTheSimulation) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    card("G1", 1, 0, 1);
    card("G2", 2, 0, 1);
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& s = area("symulacja");
    {
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    keys().key(term::K_ENTER);  // the first way: through the goods picker
    keys().key(term::K_ALT_F8).key(term::K_SPACE).key(term::K_CTRL_W);
    keys().key(term::K_CTRL_ENTER).key('T');
    std::string filter = "not looked at";
    keys().action([&] { filter = area("stan_mag").filter_text(); }).key(term::K_ESC);
    try {
        EXPECT_TRUE(stock::symzapotrz());
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << term::screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (!s.table().deleted() && db::field_text(s, "produkt") == "T")
            out.push_back(platform::alltrim(db::field_text(s, "material")));
    }
    EXPECT_EQ(out, (std::vector<std::string>{"G1"}));
    EXPECT_EQ(filter, "");
    db::_close_only("symulacja");
}

// Alt+Q in the goods picker under its filter of goods in stock (Ctrl+P): the components are
// looked for among all cards, not among those the filter shows. P1 (1 on hand) is made of A,
// 3 a unit with none on hand: A is found and the possible quantity is 0.
TEST_F(Stockrep3Recipe, AltQUnderThePickersFilterFindsComponentsOutOfStock) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    recipe("P1", 1, {{"A", 1, 3, 0, "m"}});
    change_card("P1", {{"ilosc", Value(1.0)}});
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& s = area("symulacja");
    {
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    const bool plus_before = goods::flt_plus();
    ScreenShot window;
    keys().key(term::K_ENTER);  // " Indywidualny ": the goods picker
    keys().key(term::K_CTRL_P).key(term::K_ALT_Q);
    keys().action(window.take()).key(term::K_ENTER).type("N");
    keys().key(term::K_ESC).key(term::K_ESC);  // the picker, then the adding question
    EXPECT_TRUE(stock::symzapotrz());
    goods::s_flt_plus(Value(plus_before));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(window.text.find("Możliwa ilość do wytworzenia:"), std::string::npos)
        << window.text;
    EXPECT_EQ(window.text.find("Nie znaleziono"), std::string::npos) << window.text;
    db::_close_only("symulacja");
}

// Goods added to a list that started empty show their whole code and name: the code and name
// columns are as wide as the work table's fields, not as the empty row the list was first drawn
// on; the list pans to the columns the name leaves no room for.
TEST_F(Stockrep3Recipe, SimulationListStartedEmptyShowsWholeCodes) {
    set("sp_ceny", Value(false));
    set("p_query", Value(1));
    card("ABCDEFGHIJKLM", 1, 0, 1, {{"nazwa_mat", Value("Nazwa pierwsza dluga towaru")}});
    ASSERT_TRUE(stock::otwsymula());
    db::WorkArea& s = area("symulacja");
    {
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    ScreenShot shot;
    keys().key(term::K_DOWN).key(term::K_ENTER);  // " Zbiorczy "
    keys().key(term::K_F10);
    to_file("gen.txt");
    keys().key('T');
    keys().action([] {}).key(term::K_ESC);  // the generator's screen, back after the run
    ScreenShot panned;
    keys().action(shot.take()).key(term::K_LEFT);
    keys().action(panned.take()).key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("ABCDEFGHIJKLM"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Nazwa towaru"), std::string::npos) << shot.text;
    // One column to the left the list pans to the recipe kind.
    EXPECT_NE(panned.text.find("Typ rec."), std::string::npos) << panned.text;
    // The name column is as wide as its field too: the name is whole, not cut to its heading.
    EXPECT_NE(shot.text.find("Nazwa pierwsza dluga towaru"), std::string::npos) << shot.text;
    db::_close_only("symulacja");
}


// The demand computation and its printout through the list's own routines: product rows put in
// as the list adds them, then the computation and the printout.
class Stockrep3Demand : public Stockrep3Recipe {
  protected:
    void SetUp() override {
        Stockrep3Recipe::SetUp();
        // As the program runs: rows marked deleted are passed over.
        deleted_was = db::set_deleted(true);
        set("sp_ceny", Value(false));
        ASSERT_TRUE(stock::otwsymula());
        db::WorkArea& s = area("symulacja");
        db::AreaGuard g(s.number());
        s.table().zap();
        s.after_move();
    }
    void TearDown() override {
        db::_close_only("symulacja");
        db::set_deleted(deleted_was);
        Stockrep3Recipe::TearDown();
    }
    bool deleted_was = false;
    // The goods card of a code in warehouse 1 added as a product row with its planned quantity.
    void plan(const char* mat, double ilosc, int mag = 1) {
        db::WorkArea& sm = area("stan_mag");
        sm.set_order(4);
        ASSERT_TRUE(sm.seek(Value(platform::text::_pl(
            "00011"
            "11" +
            platform::padr(mat, 13) + platform::str(mag, 3, 0)))));
        std::string outcome;
        ASSERT_TRUE(stock::dopisztow(&outcome));
        ASSERT_EQ(outcome, "Dodany");
        db::WorkArea& s = area("symulacja");
        db::AreaGuard g(s.number());
        db::put_field(s, "ilosc", Value(ilosc));
        s.table().flush_record();
        s.set_order(1);
    }
    struct Row {
        double ilosc, ilmag, cena;
        int typ_rec;
    };
    // The live rows of a kind by goods code (trimmed) and warehouse.
    std::map<std::string, Row> rows_of(const char* kind) {
        std::map<std::string, Row> out;
        db::WorkArea& s = area("symulacja");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (s.table().deleted() || db::field_text(s, "produkt") != kind) continue;
            out[platform::alltrim(db::field_text(s, "material")) +
                platform::str(db::field_num(s, "magazyn"), 1, 0)] = {
                db::field_num(s, "ilosc"), db::field_num(s, "ilmag"), db::field_num(s, "cena"),
                static_cast<int>(db::field_num(s, "typ_rec"))};
        }
        return out;
    }
    uint32_t lot(const char* mat, double cena, double ilosc, int day) {
        return analytic(mat, 1, cena, ilosc,
                        {{"data_fifo", Value(platform::make_date(2024, 1, day))}});
    }
};

// A demand row's price is the purchase price of the newest lot that still has stock, else of
// the newest lot, else 0; its quantity on hand is the card's.
TEST_F(Stockrep3Demand, DemandRowsTakeTheNewestLotWithStock) {
    recipe("P1", 1,
           {{"A", 1, 2, 7, "m"}, {"B", 1, 1, 0, "t"}, {"C", 1, 0.5, 3, "m"}, {"D", 1, 1, 1, "m"}});
    // A: the newest lot is sold out, the one before it has stock, the oldest too.
    lot("A", 1.10, 4, 1);
    lot("A", 2.20, 3, 2);
    lot("A", 3.30, 0, 3);
    // B: every lot sold out or below zero: the newest one's price.
    lot("B", 4.40, 0, 1);
    lot("B", 5.50, -1, 2);
    // C: no lot. D: one lot with stock, newer lots of another goods item after it.
    lot("D", 6.60, 1, 1);
    lot("E", 9.90, 5, 1);
    plan("P1", 4);
    ASSERT_TRUE(stock::zr_zapotrz());
    const auto got = rows_of("P");
    ASSERT_EQ(got.size(), 4u);
    struct Case {
        const char* key;
        double ilosc, ilmag, cena;
    };
    for (const Case& c : {Case{"A1", 8, 7, 2.20}, Case{"B1", 4, 0, 5.50}, Case{"C1", 2, 3, 0},
                          Case{"D1", 4, 1, 6.60}}) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(got.count(c.key), 1u);
        EXPECT_DOUBLE_EQ(got.at(c.key).ilosc, c.ilosc);
        EXPECT_DOUBLE_EQ(got.at(c.key).ilmag, c.ilmag);
        EXPECT_DOUBLE_EQ(got.at(c.key).cena, c.cena);
    }
    // The product row is kept as it was.
    EXPECT_DOUBLE_EQ(rows_of("T").at("P11").ilosc, 4);
}

// A product listed as a recipe realised on sale whose card has become an ordinary goods item
// stops the computation with its message and nothing is demanded; one listed as an ordinary
// goods item (kind 0) follows its card's present recipe.
TEST_F(Stockrep3Demand, ARecipeKindChangedSinceTheListingStopsTheComputation) {
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}}, 2);
    recipe("P2", 2, {{"B", 1, 3, 5, "m"}}, 0);
    plan("P1", 1);
    plan("P2", 2);
    {
        db::WorkArea& sm = area("stan_mag");
        sm.set_order(4);
        ASSERT_TRUE(sm.seek(Value(platform::text::_pl("00011"
                                                      "11" +
                                                      platform::padr("P1", 13) + "  1"))));
        change(sm.recno(), {{"typ_rec", Value(0)}});
        ASSERT_TRUE(sm.seek(Value(platform::text::_pl("00011"
                                                      "11" +
                                                      platform::padr("P2", 13) + "  1"))));
        change(sm.recno(), {{"typ_rec", Value(1)}});
    }
    ScreenShot shown;
    keys().action(shown.take()).key(term::K_ENTER);
    EXPECT_FALSE(stock::zr_zapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.text.find("Towar: P1, mag.: 1"), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("Błędnie okrślony typ receptury."), std::string::npos)
        << shown.text;
    EXPECT_TRUE(rows_of("P").empty());

    // Without P1 the ordinary product P2, now a recipe on an internal receipt, is resolved.
    {
        db::WorkArea& s = area("symulacja");
        db::AreaGuard g(s.number());
        s.set_order(1);
        ASSERT_TRUE(s.seek(Value(platform::text::_pl("T" + platform::padr("P1", 13) + "  1"))));
        s.delete_record();
        s.table().flush_record();
    }
    ScreenShot second;
    keys().action(second.take()).key(term::K_ENTER);
    ASSERT_TRUE(stock::zr_zapotrz()) << second.text;
    const auto got = rows_of("P");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got.at("B1").ilosc, 6);
}

// A computation stopped by an error leaves no demand behind: the ordinary product A0 listed
// before it was demanded, then P1 (listed as a recipe on sale, its card now ordinary) stopped
// the computation. The next F6 has no earlier result to offer and asks for a computation.
TEST_F(Stockrep3Demand, AStoppedComputationLeavesNoDemandToOfferAsAnEarlierOne) {
    card("A0", 1, 0, 5);
    recipe("P1", 1, {{"B", 1, 3, 5, "m"}}, 2);
    plan("A0", 2);
    plan("P1", 1);
    change_card("P1", {{"typ_rec", Value(0)}});
    // F6: yes to the computation, then the stop's message.
    ScreenShot stopped;
    keys().key(term::K_ENTER).action(stopped.take()).key(term::K_ENTER);
    EXPECT_TRUE(stock::zapotrzeb());
    EXPECT_NE(stopped.text.find("Błędnie okrślony typ receptury."), std::string::npos)
        << stopped.text;
    EXPECT_TRUE(rows_of("P").empty());
    EXPECT_EQ(rows_of("T").size(), 2u);
    ScreenShot asked;
    keys().action(asked.take()).type("N");
    EXPECT_TRUE(stock::zapotrzeb());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.text.find("Chcesz przeprowadzić symulację zapotrzebowania na towary?"),
              std::string::npos)
        << asked.text;
    EXPECT_EQ(asked.text.find("Stara symulacja"), std::string::npos) << asked.text;
}

// Without product rows the computation says so in its own words.
TEST_F(Stockrep3Demand, NoProductRowsToCompute) {
    ScreenShot shown;
    keys().action(shown.take()).key(term::K_ENTER);
    EXPECT_FALSE(stock::zr_zapotrz());
    EXPECT_NE(shown.text.find("Brak towarów, dla których ma być przeprowadzona"),
              std::string::npos)
        << shown.text;
    EXPECT_NE(shown.text.find("symulacja zapotrzebowania"), std::string::npos);
}

// A product row takes the card's first sale price made net: a gross price loses its VAT share
// rounded to 2 decimals (10.00 at 23%: 10 x 23/123 = 1.87), a net one stays.
TEST_F(Stockrep3Demand, ProductRowTakesTheNetFirstSalePrice) {
    card("GROSS", 1, 0, 0,
         {{"cena1", Value(10.0)}, {"czy_brut", Value(true)}, {"vat_symbol", Value("S")}});
    card("NET", 1, 0, 0,
         {{"cena1", Value(10.0)}, {"czy_brut", Value(false)}, {"vat_symbol", Value("S")}});
    plan("GROSS", 1);
    plan("NET", 1);
    const auto got = rows_of("T");
    EXPECT_DOUBLE_EQ(got.at("GROSS1").cena, 8.13);
    EXPECT_DOUBLE_EQ(got.at("NET1").cena, 10.0);
}

// With every component a service there is no demand row: the printout holds the products and
// no demand section at all (no page of its own with the demand table's heading).
TEST_F(Stockrep3Demand, OnlyServiceComponentsPrintNoDemandSection) {
    recipe("P1", 1, {{"S", 1, 2, 0, "u"}});
    plan("P1", 3);
    ASSERT_TRUE(stock::zr_zapotrz());
    EXPECT_TRUE(rows_of("P").empty());
    to_file("zap.txt");
    stock::dr_zapotrz();
    const auto lines = lines_of("zap.txt");
    EXPECT_TRUE(has(lines, "Produkty:"));
    EXPECT_FALSE(has(lines, "Zapotrzebowanie na towary:"));
    EXPECT_FALSE(has(lines, "Str.    2"));
}

// A product row that cannot be appended (a full disk refuses the append) is said
// by the adding routine whatever the question level the list passes, and the list then says the
// goods item was not added; nothing is appended.
TEST_F(Stockrep3Demand, AProductRowNotAppendedIsSaidAtEveryQuestionLevel) {
    card("A", 1, 0, 1);
    db::WorkArea& sm = area("stan_mag");
    sm.set_order(4);
    ASSERT_TRUE(sm.seek(Value(platform::text::_pl("00011"
                                                  "11" +
                                                  platform::padr("A", 13) + "  1"))));
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        platform::Seam<bool(bool)>::StandIn full(db::appe_blan_entry, [](bool) { return false; });
        ScreenShot shown;
        keys().action(shown.take()).key(term::K_ENTER);
        EXPECT_FALSE(stock::dopisztow(nullptr, quiet));
        EXPECT_NE(shown.text.find("Towar: A             z mag.:   1 nie został dopisany do listy!"),
                  std::string::npos)
            << shown.text;
        EXPECT_TRUE(rows_of("T").empty());
        std::string outcome;
        EXPECT_FALSE(stock::dopisztow(&outcome));
        EXPECT_EQ(outcome, "Nie dodany do listy");
    }
}

// A products section longer than a page: each page's title gives its own number, and the
// section's total stands once, under its last row (6 products at 20 lines a page: 5, then the
// last on a page of its own, where the total does not fit under it on the first).
TEST_F(Stockrep3Demand, EachPageOfTheDemandHasItsNumberAndASectionItsTotalOnce) {
    set("sp_ilosc", Value(3));
    set("p_licz_wie", Value(20));
    const std::vector<std::string> products = {"P1", "P2", "P3", "P4", "P5", "P6"};
    for (size_t i = 0; i < products.size(); ++i) {
        recipe(products[i], static_cast<int>(i) + 1, {{"S", 1, 1, 0, "u"}});
        plan(products[i].c_str(), 1);
    }
    ASSERT_TRUE(stock::zr_zapotrz());
    to_file("zap.txt");
    stock::dr_zapotrz();
    const auto lines = lines_of("zap.txt");
    std::vector<std::string> titles;
    for (const std::string& l : lines)
        if (l.rfind("Str. ", 0) == 0) titles.push_back(l.substr(0, 9));
    ASSERT_GE(titles.size(), 2u);
    for (size_t n = 0; n < titles.size(); ++n)
        EXPECT_EQ(titles[n], "Str. " + platform::str(static_cast<double>(n + 1), 4, 0));
    int totals = 0;
    for (const std::string& l : lines) totals += l.find("Razem") != std::string::npos;
    EXPECT_EQ(totals, 1);
}

// The printout's values: a product is worth its price times its planned quantity; a demand row
// its price times the shortfall, which is 0 when the stock on hand covers the demand (its
// quantity and stock still printed); each section has its own total under its value column.
TEST_F(Stockrep3Demand, PrintedValuesAreThePriceTimesTheShortfall) {
    set("sp_ilosc", Value(3));
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}, {"C", 1, 1, 10, "m"}});
    lot("A", 1.50, 5, 1);
    lot("C", 2.00, 10, 1);
    {
        db::WorkArea& sm = area("stan_mag");
        sm.set_order(4);
        ASSERT_TRUE(sm.seek(Value(platform::text::_pl("00011"
                                                      "11" +
                                                      platform::padr("P1", 13) + "  1"))));
        change(sm.recno(), {{"cena1", Value(10.0)}, {"czy_brut", Value(false)}});
    }
    plan("P1", 3);
    ASSERT_TRUE(stock::zr_zapotrz());
    to_file("zap.txt");
    stock::dr_zapotrz();
    const auto lines = lines_of("zap.txt");
    auto amount = [](double v) { return " " + platform::str(v, 13, 2) + " "; };
    // A value's cell: as wide as 14 whole digits.
    auto value = [](double v) { return " " + platform::str(v, 20, 2) + " "; };
    // P1: 10.00 x 3 = 30.00.
    EXPECT_TRUE(has(lines, amount(10) + "|" + demand_cell("3.000") + "|" + value(30) + "|"));
    // A: 6 needed, 5 on hand, 1 short at 1.50; C: 3 needed, 10 on hand, nothing short.
    EXPECT_TRUE(has(lines, amount(1.5) + "|" + demand_cell("6.000") + "|" + demand_cell("5.000") +
                               "|" + demand_cell("1.000") + "|" + value(1.5) + "|"));
    EXPECT_TRUE(has(lines, amount(2) + "|" + demand_cell("3.000") + "|" + demand_cell("10.000") +
                               "|" + demand_cell("0.000") + "|" + value(0) + "|"));
    auto total = [&](size_t indent, const std::string& label, double v) {
        for (const auto& l : lines)
            if (l.rfind(std::string(indent, ' ') + label, 0) == 0)
                return l.substr(l.size() - 20) == platform::str(v, 20, 2);
        return false;
    };
    EXPECT_TRUE(total(40, "Razem warto", 30));
    EXPECT_TRUE(total(92, "Razem warto", 1.5));
}

// The list's warehouse column is as wide as the warehouse number (three places), leaving the
// room to the recipe kind and the name.
TEST_F(Stockrep3Demand, TheListShowsTheWarehouseInItsThreePlaces) {
    set("p_query", Value(1));
    set("sp_ilosc", Value(3));
    card("A", 1, 0, 1, {{"nazwa_mat", Value("Nazwa")}});
    plan("A", 2);
    ScreenShot shot;
    keys().key(term::K_ENTER);  // keep the listed products
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("2.000 │   1 │"), std::string::npos) << shot.text;
}

// A goods item added through the picker puts the list back on its first column, whatever
// column the list's order had made current; the order itself stays.
TEST_F(Stockrep3Demand, AddingThroughThePickerReturnsToTheFirstColumn) {
    set("p_query", Value(1));
    card("A", 1, 0, 1, {{"nazwa_mat", Value("Pierwszy")}});
    card("B", 1, 0, 1, {{"nazwa_mat", Value("Drugi")}});
    plan("A", 2);
    area("symulacja").set_order(3);
    ScreenShot after;
    keys().key(term::K_ENTER);  // keep the listed products
    keys().key(term::K_INS);
    keys().key(term::K_DOWN).key(term::K_ENTER);  // B in the picker
    keys().action(after.take()).key(term::K_ESC);
    EXPECT_TRUE(stock::symzapotrz());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(rows_of("T").size(), 2u);
    // The first column current again: the columns between the frozen ones and the name show.
    EXPECT_NE(after.text.find("Typ rec."), std::string::npos) << after.text;
    EXPECT_EQ(area("symulacja").order_number(), 3);
}

// A change of the product list after a computation (a planned quantity edited, a product
// deleted, goods added with Ins or copied with Ctrl+Ins) makes the demand computed before it stale:
// its rows go, and the next F6 offers no " Stara symulacja " but asks for a new computation.
TEST_F(Stockrep3Demand, AChangedProductListLeavesNoEarlierDemandToPrint) {
    set("p_query", Value(1));
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}});
    card("A0", 1, 0, 5);
    // A goods card not listed yet, for the goods added to the list.
    card("N1", 1, 0, 1);
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"quantity edited", {term::K_ENTER, '5', term::K_ENTER}, {}},
        {"product deleted", {term::K_DEL}, {}},
        // Ins: every goods card chosen in the picker (Ctrl+Enter, yes), N1 joining the list.
        {"product added", {term::K_INS, term::K_CTRL_ENTER, 'T'}, [&] { keys().action([] {}); }},
        // Ctrl+Ins: the generator's run over every card to a file, its screen left.
        {"products copied",
         {term::K_CTRL_INS, term::K_F10},
         [&] {
             to_file("kopia.txt");
             keys().key('T');
             keys().action([] {}).key(term::K_ESC);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            db::WorkArea& s = area("symulacja");
            db::AreaGuard g(s.number());
            s.table().zap();
            s.after_move();
        }
        plan("P1", 3);
        plan("A0", 2);
        ASSERT_TRUE(stock::zr_zapotrz());
        ASSERT_EQ(rows_of("P").size(), 2u);
        ScreenShot asked;
        keys().key(term::K_ENTER);  // keep the listed products
        for (int k : c.keys) keys().key(k);
        if (c.script) c.script();
        keys().key(term::K_F6).action(asked.take()).type("N");
        keys().key(term::K_ESC);
        EXPECT_TRUE(stock::symzapotrz());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(rows_of("P").empty());
        EXPECT_NE(asked.text.find("Chcesz przeprowadzić symulację zapotrzebowania na towary?"),
                  std::string::npos)
            << asked.text;
        EXPECT_EQ(asked.text.find("Stara symulacja"), std::string::npos) << asked.text;
    }
}

// A printout walked page by page (pages begin at their title line "Str. "): the rows (lines
// beginning with one of the given starts), the lines holding the mark, and whether every page's
// table head (its separator line) is followed by a row.
struct PageWalk {
    int rows = 0, marks = 0;
    bool every_head_has_a_row = true;
};
PageWalk walk_pages(const std::vector<std::string>& lines, const std::vector<std::string>& starts,
                    const std::string& mark) {
    auto is_row = [&](const std::string& l) {
        for (const std::string& s : starts)
            if (l.rfind(s, 0) == 0) return true;
        return false;
    };
    std::vector<std::vector<std::string>> pages;
    for (const std::string& l : lines) {
        if (l.rfind("Str. ", 0) == 0 || pages.empty()) pages.emplace_back();
        pages.back().push_back(l);
    }
    PageWalk w;
    for (const auto& p : pages) {
        size_t head = 0;
        while (head < p.size() && p[head].rfind("|---------------+", 0) != 0) ++head;
        if (head + 1 >= p.size() || !is_row(p[head + 1])) w.every_head_has_a_row = false;
        for (const auto& l : p) {
            w.rows += is_row(l);
            w.marks += l.find(mark) != std::string::npos;
        }
    }
    return w;
}

// On a page too short for the title (12 lines), one row and the closing footer (3 lines), no
// page may come out with an empty table or with a section's total under no row: such a page is
// lengthened to hold them. Two products (P1, P2) and three demanded goods (A, B, C): every page
// holds a row right under its table head, and each section's total stands once.
TEST_F(Stockrep3Demand, AShortPageNeverPrintsATableWithoutRows) {
    set("sp_ilosc", Value(3));
    recipe("P1", 1, {{"A", 1, 2, 5, "m"}, {"C", 1, 1, 10, "m"}});
    recipe("P2", 2, {{"B", 1, 2, 5, "m"}});
    plan("P1", 3);
    plan("P2", 1);
    ASSERT_TRUE(stock::zr_zapotrz());
    for (int page : {13, 14, 15, 16}) {
        SCOPED_TRACE(page);
        set("p_licz_wie", Value(page));
        const std::string name = "zap" + std::to_string(page) + ".txt";
        to_file(name.c_str());
        stock::dr_zapotrz();
        const PageWalk w =
            walk_pages(lines_of(name.c_str()), {"| P", "| A", "| B", "| C"}, "Razem");
        EXPECT_TRUE(w.every_head_has_a_row);
        EXPECT_EQ(w.rows, 5);
        EXPECT_EQ(w.marks, 2);
    }
}

// The component report likewise: its title has 14 lines, so a page shorter than title, one row
// and the closing footer (the possible quantity) is lengthened; every page carries a component.
TEST_F(Stockrep3Recipe, AShortPageOfTheComponentReportNeverPrintsATableWithoutRows) {
    set("sp_ilosc", Value(3));
    recipe("P", 1, {{"C1", 1, 1, 10, "m"}, {"C2", 1, 1, 10, "m"}, {"C3", 1, 1, 10, "m"}});
    for (int page : {14, 16, 17, 18}) {
        SCOPED_TRACE(page);
        set("p_licz_wie", Value(page));
        const std::string name = "rec" + std::to_string(page) + ".txt";
        keys().key(term::K_ENTER).type("T");
        to_file(name.c_str());
        EXPECT_TRUE(stock::symilerec(platform::padr("P", 13), 1));
        const PageWalk w = walk_pages(lines_of(name.c_str()), {"| C"}, "do wytworzenia");
        EXPECT_TRUE(w.every_head_has_a_row);
        EXPECT_EQ(w.rows, 3);
        EXPECT_EQ(w.marks, 1);
    }
}

}  // namespace
