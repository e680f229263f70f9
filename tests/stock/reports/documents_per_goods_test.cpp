// The documents of the goods: the report run through the generator to a file on a small data
// folder (which items are listed, the running stock carried from before the period, one goods
// item reported once over its warehouses), the branch without documents, and the tables' orders,
// records and opened sets as the caller left them.
#include <filesystem>
#include <sstream>

#include "goods/adddata/definitions.h"
#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/print_dev.h"
#include "stock/reports/reports.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace tk = platform::tk;

namespace {

class Stockrep3DocumentsPerGoods : public StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        tk::set_report_folder(dir);
        set("p_graf", Value(false));
        set("sp_lmargin", Value(0));
        set("p_licz_wie", Value(60));
        platform::suite::add_document_kinds("0001", "1",
                                            platform::suite::standard_document_kinds());
        ASSERT_TRUE(db::_open_set("NAGLOWEK|DOKUMENT", ""));
        ASSERT_TRUE(db::_open_set("KONTRAHE|GRUPY|MATGRUPY", ""));
        area("kontrahe").set_order(1);
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT1")},
                         {"nazwa", Value("Klient pierwszy")}});
    }
    void TearDown() override {
        tk::set_report_folder("");
        StockTest::TearDown();
    }
    // A document header with one item per line {goods, warehouse, quantity}.
    struct Line {
        const char* mat;
        int mag;
        double ilosc;
        const char* nr_poz = nullptr;  // numbered from 1 when not given
        double wartosc_p = 0;
    };
    void document(int odn, const char* kind, int y, int m, int d, std::vector<Line> lines,
                  int wtorny = 0, const char* zaklad = "1", int status = 0) {
        const std::string o = platform::str(odn, 6, 0);
        const Value date(platform::make_date(y, m, d));
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value(zaklad)},
                         {"odnosnik", Value(o)},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(std::string(kind) + "/" + std::to_string(odn))},
                         {"data_dok", date},
                         {"kontrahent", Value("     1")},
                         {"wtorny", Value(wtorny)},
                         {"status", Value(status)},
                         {"aktualny", Value(true)}});
        int n = 0;
        for (const Line& l : lines)
            add("pozycje",
                {{"przeds", Value("0001")},
                 {"zaklad", Value(zaklad)},
                 {"odnosnik", Value(o)},
                 {"nr_poz", Value(l.nr_poz ? std::string(l.nr_poz) : platform::str(++n, 5, 0))},
                 {"wartosc_p", Value(l.wartosc_p)},
                 {"material", Value(l.mat)},
                 {"magazyn", Value(l.mag)},
                 {"data_dok", date},
                 {"grupa", Value("t")},
                 {"ilosc", Value(l.ilosc)},
                 {"il_analit", Value(l.ilosc)},
                 {"cena", Value(2.5)}});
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
    // The report's columns kept from an earlier run: per catalogue column its position.
    void columns(std::initializer_list<std::pair<int, int>> chosen, int count = 55,
                 std::vector<tk::Condition> conditions = {}) {
        std::string s(count * 3, ' ');
        for (int i = 0; i < count; ++i) s.replace(i * 3, 3, "  0");
        for (auto [column, position] : chosen)
            s.replace((column - 1) * 3, 3, platform::padl(std::to_string(position), 3));
        tk::GenSettings g;
        g.columns = s;
        g.conditions = std::move(conditions);
        ASSERT_TRUE(tk::save_settings("GENERUJ", ".sod", g));
    }
    // Runs the report from the generator's screen to a file over the default period (the month
    // of the working date, 1 to 31 March 2024).
    void run(const char* file) {
        keys().key(term::K_F10);
        keys().key(term::K_ENTER).key(term::K_ENTER);  // the period as offered
        to_file(file);
        keys().key(0);
        platform::expr::call("G_DOKUMENT", {Value(false)});
        EXPECT_EQ(keys().pending(), 0u);
    }
    static std::vector<std::string> cells(const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in(line);
        for (std::string c; in >> c;) out.push_back(c);
        return out;
    }
    static std::string all(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
    static std::vector<std::string> rows_of(const std::vector<std::string>& lines,
                                            const std::string& mat) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(mat + " ", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Stockrep3DocumentsPerGoods, ListsThePeriodsItemsWithTheRunningStock) {
    card("ALFA", 1);
    card("ALFA", 2);
    card("BETA", 1);
    document(1, "Pz ", 2024, 2, 20, {{"ALFA", 1, 5}});  // before the period: opening stock
    document(2, "Pz ", 2024, 3, 1, {{"ALFA", 1, 10}});  // first day
    document(3, "Wz ", 2024, 3, 10, {{"ALFA", 2, 3}, {"BETA", 1, 1}});
    document(4, "Of ", 2024, 3, 12, {{"ALFA", 1, 100}});       // an offer moves no stock
    document(5, "Wz ", 2024, 3, 15, {{"ALFA", 1, 40}}, 1);     // a secondary document
    document(6, "Wz ", 2024, 3, 31, {{"ALFA", 1, 2}});         // last day
    document(7, "Wz ", 2024, 4, 1, {{"ALFA", 1, 7}});          // after the period
    document(8, "Pz ", 2024, 3, 5, {{"ALFA", 1, 9}}, 0, "2");  // another branch
    // Before the period in the other warehouse: the opening stock is that of both cards.
    document(9, "Pz ", 2024, 2, 25, {{"ALFA", 2, 100}});
    // Goods code, kind, date, warehouse, quantity, stock.
    columns({{1, 1}, {4, 2}, {6, 3}, {9, 4}, {10, 5}, {47, 6}});
    run("dok.txt");

    const auto lines = lines_of("dok.txt");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[0].find(platform::text::_p("Dokumenty dla przedmioto`w obrotu")),
              std::string::npos);
    const auto alfa = rows_of(lines, "ALFA");
    ASSERT_EQ(alfa.size(), 3u) << all(lines);
    using Cells = std::vector<std::string>;
    // The opening 5 + 100 of the two warehouses plus 10 received on the first day, 3 issued
    // from the other warehouse, 2 issued on the last day; the quantities carry the item's
    // direction (a receipt below zero).
    EXPECT_EQ(cells(alfa[0]), (Cells{"ALFA", "Pz", "01.03.2024", "1", "-10.00000", "115.00000"}));
    EXPECT_EQ(cells(alfa[1]), (Cells{"ALFA", "Wz", "10.03.2024", "2", "3.00000", "112.00000"}));
    EXPECT_EQ(cells(alfa[2]), (Cells{"ALFA", "Wz", "31.03.2024", "1", "2.00000", "110.00000"}));
    const auto beta = rows_of(lines, "BETA");
    ASSERT_EQ(beta.size(), 1u);
    EXPECT_EQ(cells(beta[0]), (Cells{"BETA", "Wz", "10.03.2024", "1", "1.00000", "-1.00000"}));
    // The snapshot table the stock computation opened is closed again.
    EXPECT_FALSE(db::_test_open("STANDZIEN"));
}

// Which items are listed: each document below carries one item of GOOD whose quantity tells it.
TEST_F(Stockrep3DocumentsPerGoods, ItemsListedByTheirDocumentKindAndState) {
    card("GOOD", 1);
    // shown: the sign the item's quantity is printed with (a receipt below zero); 0: not listed.
    struct Case {
        const char* kind;
        double ilosc;
        const char* nr_poz;
        int wtorny, status;
        int shown;
    } cases[] = {
        {"Pz ", 1, "    1", 0, 0, -1},    // a purchase
        {"Wz ", 2, "    1", 0, 1, 0},     // a document with a status
        {"Of ", 4, "    1", 0, 0, 0},     // an offer moves no stock
        {"Pz ", 8, "    1", 1, 0, 0},     // a secondary document
        {"In ", 16, "    1", 0, 0, 0},    // a stocktaking's main item
        {"In ", 32, "    0", 0, 0, -1},   // and its analytic item
        {"Xx ", 64, "    1", 0, 0, 0},    // a kind the branch does not have
        {"Ww ", 128, "    1", 0, 0, 1},   // an internal issue's item
        {"Ww ", 256, "    0", 0, 0, -1},  // and its sub-item, which goes the other way
        {"Pw ", 512, "    1", 0, 0, -1},  // an internal receipt's item
        {"Pw ", 1024, "    0", 0, 0, 1},  // and its sub-item (a component taken off)
        {"Zd ", 2048, "    1", 0, 0, 1},  // a return to the supplier: an issue
    };
    int odn = 0;
    for (const Case& c : cases) {
        ++odn;
        document(odn, c.kind, 2024, 3, 2 + odn, {{"GOOD", 1, c.ilosc, c.nr_poz}}, c.wtorny, "1",
                 c.status);
    }
    columns({{1, 1}, {10, 2}});
    run("kinds.txt");
    std::vector<std::string> got, want;
    for (const auto& r : rows_of(lines_of("kinds.txt"), "GOOD")) got.push_back(cells(r).at(1));
    for (const Case& c : cases)
        if (c.shown != 0)
            want.push_back(platform::alltrim(platform::str(c.shown * c.ilosc, 13, 5)));
    EXPECT_EQ(got, want);
}

// A discount given afterwards on a sale of 3 hours of a service (a sales value correction: its
// line keeps the corrected quantity, 3) is listed with no quantity: a service's correction moves
// what it changed of the quantity, here nothing; one that lowers the hours from 3 to 1 gives 2
// back (an issue of -2).
TEST_F(Stockrep3DocumentsPerGoods, ASalesValueCorrectionOfAServiceListsNoQuantity) {
    card("USL", 1, 0, 0, {{"grupa", Value("u")}});
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"vat", Value("1")}});
    int odn = 0;
    for (const double ilosc : {3.0, 1.0}) {
        const std::string o = platform::str(++odn, 6, 0);
        const Value date(platform::make_date(2024, 3, 10 + odn));
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(o)},
                         {"dokument", Value("Kv ")},
                         {"nr_dowodu", Value("Kv/" + std::to_string(odn))},
                         {"data_dok", date},
                         {"kontrahent", Value("     1")},
                         {"aktualny", Value(true)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(o)},
                        {"nr_poz", Value("    1")},
                        {"nr_poz_gl", Value("    1")},
                        {"material", Value("USL")},
                        {"magazyn", Value(1)},
                        {"data_dok", date},
                        {"grupa", Value("u")},
                        {"ilosc", Value(ilosc)},
                        {"old_iloscp", Value(3.0)},
                        {"il_analit", Value(0.0)},
                        {"wartosc_p", Value(-6.0)}});
    }
    columns({{1, 1}, {10, 2}});
    run("kv.txt");
    std::vector<std::string> got;
    for (const auto& r : rows_of(lines_of("kv.txt"), "USL")) got.push_back(cells(r).at(1));
    EXPECT_EQ(got, (std::vector<std::string>{"0.00000", "-2.00000"}));
}

// "Par. dod." chooses which items carry values: by default the main items only, then all.
TEST_F(Stockrep3DocumentsPerGoods, ValuesOfAnalyticItemsOnRequest) {
    card("GOOD", 1);
    document(1, "Pz ", 2024, 3, 4, {{"GOOD", 1, 3, "    1", 30.5}, {"GOOD", 1, 3, "    0", 30.5}});
    columns({{1, 1}, {17, 2}});
    run("main.txt");
    std::vector<std::string> values;
    for (const auto& r : rows_of(lines_of("main.txt"), "GOOD")) values.push_back(cells(r).back());
    // The purchase's value carries its direction.
    EXPECT_EQ(values, (std::vector<std::string>{"-30.50", "0.00"}));

    keys().key(term::K_F7).key(term::K_SPACE).key(term::K_SPACE).key(term::K_CTRL_W);
    run("all.txt");
    values.clear();
    for (const auto& r : rows_of(lines_of("all.txt"), "GOOD")) values.push_back(cells(r).back());
    EXPECT_EQ(values, (std::vector<std::string>{"-30.50", "-30.50"}));

    // A change left with Esc is not taken; the choice holds for the run only.
    keys().key(term::K_F7).key(term::K_SPACE).key(term::K_ESC);
    run("esc.txt");
    values.clear();
    for (const auto& r : rows_of(lines_of("esc.txt"), "GOOD")) values.push_back(cells(r).back());
    EXPECT_EQ(values, (std::vector<std::string>{"-30.50", "0.00"}));
}

// The period's end may not lie before its start; Esc in the period window prints nothing.
TEST_F(Stockrep3DocumentsPerGoods, PeriodEndBeforeStartIsRefusedAndEscCancels) {
    card("GOOD", 1);
    document(1, "Pz ", 2024, 3, 4, {{"GOOD", 1, 3}});
    keys().key(term::K_F10);  // the period comes before the output device
    keys().key(term::K_ENTER).type("29022024").key(term::K_ENTER).key(term::K_ESC);
    keys().key(term::K_ESC);  // the generator's screen
    platform::expr::call("G_DOKUMENT", {Value(false)});
    EXPECT_FALSE(platform::fs::file(dir + "/none.txt"));
}

// The enterprise's additional document data become columns after the item's delivery date; the
// definitions read for the run do not outlive it.
TEST_F(Stockrep3DocumentsPerGoods, AdditionalDocumentDataColumns) {
    namespace memvar = platform::memvar;
    set("fx_ilosc", Value(2));
    set("fx_n1", Value(" Kierowca "));
    set("fx_t1", Value(2));
    set("fx_s1", Value(12));
    set("fx_hash1", Value("1"));
    set("fx_n2", Value("Waga"));
    set("fx_t2", Value(1));
    set("fx_s2", Value(9));
    set("fx_u2", Value(2));
    set("fx_hash2", Value("2"));
    const std::string file = platform::fs::map_path(platform::suite::przeds_path("0001") +
                                                    platform::fmemorxpf("faktury.mem"));
    ASSERT_TRUE(platform::save_memvars(file, "fx_*"));
    memvar::release_publics("fx_*");
    card("GOOD", 1);
    document(1, "Pz ", 2024, 3, 4, {{"GOOD", 1, 3}});
    // Goods code, the two data columns, then the first supplier's short name (moved to 53).
    columns({{1, 1}, {51, 2}, {52, 3}, {53, 4}}, 57);
    run("fx.txt");
    const auto lines = lines_of("fx.txt");
    ASSERT_GE(lines.size(), 2u);
    const std::string first = platform::text::_p("Skro`t material`u") + " Kierowca ";
    EXPECT_EQ(lines[1].rfind(first, 0), 0u) << lines[1];
    EXPECT_LT(lines[1].find(" Kierowca "), lines[1].find(" Waga ")) << lines[1];
    // The supplier's caption, wider than its column, goes on in the heading line under it.
    const size_t supplier = lines[1].find(platform::text::_p("Skro`t nazwy"));
    ASSERT_NE(supplier, std::string::npos) << lines[1];
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].find("dostawcy 1"), supplier) << lines[2];
    EXPECT_EQ(memvar::find("fx_ilosc"), nullptr);
    EXPECT_EQ(memvar::find("w_fx1"), nullptr);
}

// A goods additional-data column of the report prints each goods item's value as the generator
// evaluates the column: 3.5 kept for the goods GOOD under its identifier prints 3.50 in a
// number column of width 8 with 2 decimals; the goods OTHER without a value prints 0.00.
TEST_F(Stockrep3DocumentsPerGoods, GoodsAdditionalDataColumnPrintsTheValueOfEachGoodsItem) {
    namespace memvar = platform::memvar;
    set("md_ilosc", Value(1));
    set("md_n1", Value("Waga"));
    set("md_t1", Value(1));
    set("md_s1", Value(8));
    set("md_u1", Value(2));
    set("md_hash1", Value(7));
    const std::string file = platform::fs::map_path(goods::definition_file("MD", "0001", "1"));
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_TRUE(platform::save_memvars(file, "md_*"));
    memvar::release_publics("md_*");
    ASSERT_TRUE(db::_open_set("MATERDOD", ""));
    card("GOOD", 1, 0, 0, {{"id_mater", Value("      4")}});
    card("OTHER", 1, 0, 0, {{"id_mater", Value("      5")}});
    add("materdod", {{"zaklad", Value("1")},
                     {"id_mater", Value("      4")},
                     {"nr_pola", Value("   7")},
                     {"typ", Value("N")},
                     {"dlugosc", Value(8)},
                     {"ulamek", Value(2)},
                     {"wartosc", Value("3.5")}});
    document(1, "Pz ", 2024, 3, 4, {{"GOOD", 1, 3}, {"OTHER", 1, 2}});
    // The goods code, then the data column, the last of the 56.
    columns({{1, 1}, {56, 2}}, 56);
    run("md.txt");
    const auto lines = lines_of("md.txt");
    const auto good = rows_of(lines, "GOOD"), other = rows_of(lines, "OTHER");
    ASSERT_EQ(good.size(), 1u) << all(lines);
    ASSERT_EQ(other.size(), 1u) << all(lines);
    EXPECT_EQ(cells(good[0]), (std::vector<std::string>{"GOOD", "3.50"})) << all(lines);
    EXPECT_EQ(cells(other[0]), (std::vector<std::string>{"OTHER", "0.00"})) << all(lines);
}

// Sale prices shown net and gross whichever way the document was priced, at the item's VAT rate
// or, when the item has none, at the goods card's.
TEST_F(Stockrep3DocumentsPerGoods, SalePricesNetAndGrossByTheDocumentsPricing) {
    set("p_vat", Value(true));
    set("sp_stawki", Value(false));
    card("GOOD", 1, 0, 0, {{"vat_symbol", Value("T")}});
    struct Case {
        bool gross;
        const char* vat;
        double cena_sp;
        const char* netto;
        const char* brutto;
        const char* rate;
    } cases[] = {
        {false, "S", 100, "100.00", "123.00", "23%"},
        {true, "S", 123, "100.00", "123.00", "23%"},
        {false, " ", 50, "50.00", "54.00", "8%"},
        {true, " ", 54, "50.00", "54.00", "8%"},
    };
    int odn = 0;
    for (const Case& c : cases) {
        const std::string o = platform::str(++odn, 6, 0);
        const Value date(platform::make_date(2024, 3, odn));
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(o)},
                         {"dokument", Value("Wz ")},
                         {"data_dok", date},
                         {"od_brutta", Value(c.gross)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(o)},
                        {"nr_poz", Value("    1")},
                        {"material", Value("GOOD")},
                        {"magazyn", Value(1)},
                        {"data_dok", date},
                        {"ilosc", Value(1)},
                        {"il_analit", Value(1)},
                        {"vat_symbol", Value(c.vat)},
                        {"cena_sp", Value(c.cena_sp)}});
    }
    columns({{1, 1}, {12, 2}, {13, 3}, {16, 4}});
    run("ceny.txt");
    const auto rows = rows_of(lines_of("ceny.txt"), "GOOD");
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(cells(rows[i]), (std::vector<std::string>{"GOOD", cases[i].netto, cases[i].brutto,
                                                            cases[i].rate}))
            << i;
}

// The operator's conditions on the columns choose the goods and the documents.
TEST_F(Stockrep3DocumentsPerGoods, ConditionsChooseGoodsAndDocuments) {
    card("ALFA", 1);
    card("BETA", 1);
    document(1, "Pz ", 2024, 3, 2, {{"ALFA", 1, 1}, {"BETA", 1, 2}});
    document(2, "Wz ", 2024, 3, 3, {{"BETA", 1, 4}});
    columns({{1, 1}, {4, 2}, {10, 3}}, 55, {{1, "=", "BETA"}, {4, "=", "Wz"}});
    run("sel.txt");
    const auto lines = lines_of("sel.txt");
    EXPECT_TRUE(rows_of(lines, "ALFA").empty());
    const auto beta = rows_of(lines, "BETA");
    ASSERT_EQ(beta.size(), 1u) << all(lines);
    EXPECT_EQ(cells(beta[0]), (std::vector<std::string>{"BETA", "Wz", "4.00000"}));
}

TEST_F(Stockrep3DocumentsPerGoods, DefaultColumnsShowTheDocumentAndTheCustomer) {
    card("ALFA", 1);
    document(2, "Pz ", 2024, 3, 1, {{"ALFA", 1, 10}});
    run("dom.txt");
    const auto rows = rows_of(lines_of("dom.txt"), "ALFA");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("Pz "), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("Pz /2"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("10.00000"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("2.50"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("KLIENT1"), std::string::npos) << rows[0];
}

TEST_F(Stockrep3DocumentsPerGoods, TablesComeBackAsTheCallerLeftThem) {
    card("ALFA", 1);
    const uint32_t beta = card("BETA", 1);
    document(2, "Pz ", 2024, 3, 1, {{"ALFA", 1, 10}});
    db::WorkArea& s = area("stan_mag");
    db::WorkArea& p = area("pozycje");
    db::WorkArea& n = area("naglowek");
    db::WorkArea& k = area("dokument");
    s.set_order(3);
    s.go_to(beta);
    p.set_order(1);
    p.go_to(1);
    n.set_order(2);
    n.go_to(1);
    k.set_order(2);
    k.go_to(3);
    db::areas().select_area(k.number());
    db::set_softseek(true);
    run("back.txt");
    EXPECT_EQ(s.order_number(), 3);
    EXPECT_EQ(s.recno(), beta);
    EXPECT_EQ(p.order_number(), 1);
    EXPECT_EQ(p.recno(), 1u);
    EXPECT_EQ(n.order_number(), 2);
    EXPECT_EQ(n.recno(), 1u);
    EXPECT_EQ(k.order_number(), 2);
    EXPECT_EQ(k.recno(), 3u);
    EXPECT_EQ(db::areas().current_area(), k.number());
    EXPECT_TRUE(db::set_softseek());
    db::set_softseek(false);
    // Called with false the caller's tables stay open.
    for (const char* t : {"KONTRAHE", "GRUPY", "MATGRUPY"}) EXPECT_TRUE(db::_test_open(t)) << t;
    EXPECT_TRUE(p.relations().empty());
    EXPECT_TRUE(n.relations().empty());
}

TEST_F(Stockrep3DocumentsPerGoods, BranchWithoutDocumentsSaysSoAndOpensNothingForGood) {
    card("ALFA", 1);
    document(8, "Pz ", 2024, 3, 5, {{"ALFA", 1, 9}}, 0, "2");  // only another branch's
    db::WorkArea& s = area("stan_mag");
    s.set_order(5);
    s.go_to(1);
    ASSERT_TRUE(db::_close_set("KONTRAHE|GRUPY|MATGRUPY"));
    std::string shot;
    keys().action([&shot] { shot = term::screen_text(); }).key(term::K_ESC);
    // Started by name without an argument: the run opens its tables itself.
    platform::expr::call("G_DOKUMENT");
    EXPECT_NE(shot.find("Dla aktualnego zakładu brak dokumentów !"), std::string::npos) << shot;
    EXPECT_EQ(s.order_number(), 5);
    EXPECT_EQ(s.recno(), 1u);
    for (const char* t : {"KONTRAHE", "GRUPY", "MATGRUPY"}) EXPECT_FALSE(db::_test_open(t)) << t;
    EXPECT_FALSE(platform::fs::file(dir + "/dok.txt"));
}

}  // namespace

namespace {

// From the goods register: Ctrl+U runs the report over the register's open tables, which the
// register still has afterwards.
class Stockrep3DocumentsFromGoodsList : public Stockrep3DocumentsPerGoods {
  protected:
    void SetUp() override {
        Stockrep3DocumentsPerGoods::SetUp();
        set("sp_kolory", Value(1));
        set("p_unik_plu", Value(true));
        set("sp_pict", Value(std::string(13, 'X')));
        set("sp_pkwiu", Value(true));
        set("sp_stv2", Value(false));
        set("sp_kod128", Value(false));
        set("sp_cz_kres", Value(0));
        set("sp_szuk_ko", Value(1));
        set("czy_pelu", Value(false));
        set("sp_zamien", Value(0));
        ASSERT_TRUE(db::_close_set("KONTRAHE|GRUPY|MATGRUPY"));
    }
};

TEST_F(Stockrep3DocumentsFromGoodsList, CtrlUPrintsAndTheRegisterGoesOn) {
    card("ALFA", 1);
    document(2, "Pz ", 2024, 3, 1, {{"ALFA", 1, 10}});
    bool kontrahe_open = false;
    keys().key(term::K_CTRL_U).key(term::K_F10);
    keys().key(term::K_ENTER).key(term::K_ENTER);
    to_file("lista.txt");
    keys().key(0);
    keys().action([&] { kontrahe_open = db::_test_open("KONTRAHE"); }).key(term::K_ESC);
    platform::expr::call("REK_MAT");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(kontrahe_open);
    const auto rows = rows_of(lines_of("lista.txt"), "ALFA");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("10.00000"), std::string::npos) << rows[0];
}

}  // namespace
