// The full turnover statement agrees with the documents: on a folder made through the program's
// own saves each document's net sum is its header's, its value at purchase prices is the sum
// of its lot shares at their lot prices, a sale's margin is the difference, and the item rows
// add up to the document's purchase value. The run gives back the header table's scope, filter
// and order and its faulty-items table, a run broken off with Esc included.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/print_dev.h"
#include "tests/stock/reports/report_fixture.h"

namespace {

using namespace report_testing;
namespace tk = platform::tk;
namespace term = platform::term;

class FullTurnover : public PrintedReports {
  protected:
    void SetUp() override {
        PrintedReports::SetUp();
        set("sp_ceny", Value(false));
    }
    // The month of the fixture with the sales kind marked as the demo folder has it (a sale of
    // stock effect "3").
    void month() {
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}});
        march();
    }
    // The report's columns in this order (dictionary numbers, 1-based).
    void columns(const std::vector<int>& chosen,
                 const std::vector<tk::Condition>& conditions = {}) {
        std::string s;
        for (int i = 0; i < 129; ++i) s += "  0";
        int pos = 0;
        for (int column : chosen)
            s.replace((column - 1) * 3, 3, platform::padl(std::to_string(++pos), 3));
        tk::GenSettings g;
        g.columns = s;
        g.conditions = conditions;
        ASSERT_TRUE(tk::save_settings("GENERUJ", ".SM2", g));
    }
    // The statement through its menu entry, printed to a file: its lines.
    // extra: keys given on the generator's screen before the run (its "Par. dod." button).
    std::vector<std::string> run(const std::vector<int>& chosen, bool break_off = false,
                                 const std::vector<tk::Condition>& conditions = {},
                                 const std::function<void()>& extra = {}) {
        columns(chosen, conditions);
        if (extra) extra();
        keys().key(term::K_F10);
        keys()
            .key(term::K_DOWN)
            .key(term::K_DOWN)
            .key(term::K_ENTER)
            .type("pelne.txt")
            .key(term::K_ENTER);
        // A file left by the run before: "Tak" to replacing it.
        if (std::filesystem::exists(dir + "/pelne.txt")) keys().key('T');
        if (break_off) keys().key(term::K_ESC).type("T");
        stock::zestaw_m();
        std::vector<std::string> out;
        printed_lines(dir + "/pelne.txt", out);
        return out;
    }
    // Straight from the tables, per live document of the branch (date + kind): the header's net
    // value, the direction of its kind and the value of its records at their lot prices.
    struct Doc {
        double wartosc = 0, zakup = 0;
        std::string oper, magazyn;
    };
    std::map<std::string, Doc> documents() {
        std::map<std::string, Doc> out;
        std::map<std::string, std::string> key_of;
        db::WorkArea& h = area("naglowek");
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (h.table().deleted() || !db::field_value(&h, "aktualny").as_log()) continue;
            const std::string key = platform::dtoc(db::field_value(&h, "data_dok").date()) + " " +
                                    platform::alltrim(db::field_text(h, "dokument"));
            Doc doc;
            doc.wartosc = db::field_num(h, "wartosc");
            for (uint32_t k = 1; k <= d.table().record_count(); ++k) {
                d.go_to(k);
                if (db::field_text(d, "dokument") == db::field_text(h, "dokument")) {
                    doc.oper = db::field_text(d, "oper_kier");
                    doc.magazyn = db::field_text(d, "magazyn");
                }
            }
            out[key] = doc;
            key_of[db::field_text(h, "odnosnik")] = key;
        }
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            auto k = key_of.find(db::field_text(p, "odnosnik"));
            if (p.table().deleted() || k == key_of.end()) continue;
            out[k->second].zakup += platform::e_round(
                db::field_num(p, "il_analit") * platform::e_round(db::field_num(p, "cena"), 2), 2);
        }
        return out;
    }
    struct Printed {
        double netto = 0, zakup = 0, marza = 0;
    };
    // The printed document rows: date, kind, then the numbers.
    static std::map<std::string, Printed> printed(const std::vector<std::string>& lines) {
        std::map<std::string, Printed> out;
        for (const std::string& l : lines) {
            std::istringstream in(l);
            std::string date, kind;
            Printed p;
            if (!(in >> date >> kind >> p.netto >> p.zakup >> p.marza)) continue;
            if (date.size() != 10 || date[2] != '.') continue;
            out[date + " " + kind] = p;
        }
        return out;
    }
};

// Every document of the month once, with the header's net sum, its value at the lot prices
// of its records and, for a sale, the margin between them; the sums carry the direction of the
// document's kind (a receipt printed below zero, an issue above).
TEST_F(FullTurnover, DocumentRowsAgreeWithTheTables) {
    month();
    // Data dok., Symbol dok., net sum, net value at purchase prices, margin.
    const auto rows = printed(run({2, 1, 7, 47, 57}));
    const auto docs = documents();
    ASSERT_EQ(rows.size(), docs.size());
    size_t sales = 0, purchases = 0;
    for (const auto& [key, doc] : docs) {
        auto it = rows.find(key);
        ASSERT_NE(it, rows.end()) << key;
        const double sign = doc.oper == "z" || doc.oper == "i" ? -1 : 1;
        EXPECT_NEAR(it->second.netto, sign * doc.wartosc, 0.005) << key;
        const bool internal = doc.magazyn == "1" || doc.magazyn == "2";
        if (internal) continue;
        EXPECT_NEAR(it->second.zakup, sign * doc.zakup, 0.005) << key;
        if (doc.oper == "s") {
            ++sales;
            EXPECT_NEAR(it->second.marza, platform::e_round(doc.wartosc - doc.zakup, 2), 0.005)
                << key;
        } else if (doc.oper == "z") {
            ++purchases;
        }
    }
    EXPECT_EQ(sales, 2u);
    EXPECT_EQ(purchases, 1u);
}

// With item columns each record of a document has its row; the purchase values of a sale's
// rows add up to the document's.
TEST_F(FullTurnover, ItemRowsAddUpToTheDocument) {
    month();
    // Data dok., Symbol dok., net sum, the document's value at purchase prices, the margin,
    // then the item's quantity and its value at purchase prices.
    const auto lines = run({2, 1, 7, 47, 57, 21, 22});
    const auto docs = documents();
    std::map<std::string, double> items;
    std::map<std::string, double> doc_value;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        std::string date, kind;
        double netto = 0, zakup = 0, marza = 0, il = 0, wart = 0;
        if (!(in >> date >> kind >> netto >> zakup >> marza >> il >> wart)) continue;
        if (date.size() != 10 || date[2] != '.') continue;
        items[date + " " + kind] += wart;
        doc_value[date + " " + kind] = zakup;
    }
    size_t checked = 0;
    for (const auto& [key, doc] : docs) {
        if (doc.oper != "s" || doc.magazyn == "1" || doc.magazyn == "2") continue;
        ASSERT_TRUE(items.count(key)) << key;
        EXPECT_NEAR(items[key], doc.zakup, 0.005) << key;
        EXPECT_NEAR(doc_value[key], doc.zakup, 0.005) << key;
        ++checked;
    }
    EXPECT_EQ(checked, 2u);
}

// After a run, and after one broken off with Esc, NAGLOWEK has its order back without scope
// or filter, STAN_MAG its order, and the faulty-items table is gone.
TEST_F(FullTurnover, TablesAndFilesComeBack) {
    month();
    db::WorkArea& h = area("naglowek");
    db::WorkArea& s = area("stan_mag");
    h.set_order(3);
    s.set_order(1);
    for (bool break_off : {false, true}) {
        run({2, 1, 7}, break_off);
        EXPECT_EQ(h.order_number(), 3);
        EXPECT_EQ(s.order_number(), 1);
        EXPECT_TRUE(h.filter_text().empty());
        EXPECT_FALSE(db::_test_open("baz_bledy"));
        EXPECT_FALSE(platform::fs::file(
            platform::fs::join(db::przeds_path(), platform::fs::nazwa_procesu() + "b.dbf")));
        EXPECT_EQ(keys().pending(), 0u);
    }
    // Every header counts again: the scope of the branch is gone.
    h.set_order(1);
    h.go_top();
    size_t n = 0;
    for (; !h.eof(); h.skip(1)) ++n;
    EXPECT_EQ(n, h.table().record_count());
}

// The dictionary: 129 columns without document-format fields, the item columns from 15 on;
// with price history the goods' additional data follow in three of the four arrays.
TEST_F(FullTurnover, DictionaryShape) {
    mv::PrivateScope scope;
    scope.declare("fx_ilosc", Value(0));
    scope.declare("md_ilosc", Value(0));
    scope.declare("aDodDane", Value::array());
    Value w = Value::array(129), t = Value::array(129), n = Value::array(129),
          m = Value::array(129);
    stock::przyg_tab(w, t, n, m);
    ASSERT_EQ(n.arr().size(), 129u);
    EXPECT_EQ(n.arr()[14].as_str(), "Skro`t material`u");
    EXPECT_EQ(n.arr()[128].as_str(), "Identyfikator dystrybutora");
    EXPECT_EQ(t.arr()[0].as_str(), "1c3  ;daj_dokum( 10, 5, .f., .t. )");
    EXPECT_EQ(t.arr()[20].as_str(), "0n135");
    EXPECT_TRUE(m.arr()[6].is_block());
    EXPECT_TRUE(m.arr()[20].is_block());
    EXPECT_FALSE(m.arr()[0].is_block());
    for (size_t i = 0; i < 129; ++i) EXPECT_TRUE(w.arr()[i].is_block()) << i;
}

// The goods' additional data written in the enterprise's settings file become columns after
// the 129 of the dictionary, as many as the whole part of the file's count (2.7: two): a
// layout of 131 columns is the statement's own, and its two data columns print their names.
// What the file brought does not outlive the statement.
TEST_F(FullTurnover, GoodsDataColumnsFromTheSettingsFile) {
    month();
    write_goods_definitions();
    std::string s;
    for (int i = 0; i < 131; ++i) s += "  0";
    int pos = 0;
    for (int column : {2, 1, 130, 131})
        s.replace(static_cast<size_t>(column - 1) * 3, 3, platform::padl(std::to_string(++pos), 3));
    tk::GenSettings g;
    g.columns = s;
    ASSERT_TRUE(tk::save_settings("GENERUJ", ".SM2", g));
    keys().key(term::K_F10);
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("dane.txt");
    keys().key(term::K_ENTER);
    stock::zestaw_m();
    std::vector<std::string> out;
    ASSERT_TRUE(printed_lines(dir + "/dane.txt", out));
    std::string all;
    for (const std::string& l : out) all += l + "\n";
    EXPECT_NE(all.find("Kolor"), std::string::npos) << all;
    EXPECT_NE(all.find("Rozmiar"), std::string::npos) << all;
    EXPECT_EQ(all.find("Waga"), std::string::npos) << all;
    EXPECT_EQ(mv::find("md_ilosc"), nullptr);
    EXPECT_EQ(mv::find("md_n1"), nullptr);
    EXPECT_EQ(keys().pending(), 0u);
}

// The faulty-items list keeps at most 100 items of a run, each with its document and item; the
// list shown at the end is left with Esc and its table is deleted.
TEST_F(FullTurnover, FaultyItemsListHoldsAHundredAndGoes) {
    month();
    const std::string plik = platform::fs::map_path(
        platform::fs::join(db::przeds_path(), platform::fs::nazwa_procesu() + "b"));
    ASSERT_TRUE(stock::zrob_baze(plik));
    db::WorkArea& h = area("naglowek");
    h.go_top();
    for (int i = 0; i < 101; ++i) stock::dodaj_blad(2, "A", 1, "    0", "    7");
    db::WorkArea& b = area("baz_bledy");
    EXPECT_EQ(b.table().record_count(), 100u);
    b.go_to(1);
    EXPECT_EQ(db::field_text(b, "DOKUMENT"), db::field_text(h, "dokument"));
    EXPECT_EQ(db::field_text(b, "NR_POZ_GL"), "    7");
    EXPECT_EQ(db::field_num(b, "TYP_BLEDU"), 2);
    // F6 prints the list with its head, the meaning of the codes and the overflow; Esc asks
    // before it leaves (p_query 2).
    set("p_query", Value(2));
    keys().key(term::K_F6).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("bl.txt");
    keys().key(term::K_ENTER);
    std::string asked;
    keys().key(term::K_ESC).action([&] { asked = term::screen_text(); }).key('N');
    EXPECT_TRUE(stock::daj_konc_wydruk(plik));
    EXPECT_NE(asked.find("Czy kontynuować przegląd ?"), std::string::npos) << asked;
    std::vector<std::string> printed;
    ASSERT_TRUE(printed_lines(platform::tk::report_folder() + "/bl.txt", printed));
    auto has = [&](const std::string& t) {
        for (const auto& l : printed)
            if (l.find(t) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(platform::text::_p("Wykaz bl`e`dnych pozycji na wydruku."))) << printed.size();
    EXPECT_TRUE(has(platform::text::_p("Opis bl`e`do`w :")));
    EXPECT_TRUE(has(platform::text::_p("LIczba bl`e`do`w przekroczyl`a 100 !")));
    EXPECT_TRUE(has("   1   " + db::field_text(h, "dokument")));
    set("p_query", Value(1));
    EXPECT_FALSE(db::_test_open("baz_bledy"));
    EXPECT_FALSE(platform::fs::file(plik + ".dbf"));
    EXPECT_EQ(keys().pending(), 0u);
    // A new run starts with an empty list.
    ASSERT_TRUE(stock::zrob_baze(plik));
    stock::dodaj_blad(1, "B", 1, "    1", "     ");
    EXPECT_EQ(area("baz_bledy").table().record_count(), 1u);
    keys().key(term::K_ESC);
    stock::daj_konc_wydruk(plik);
}

// A faulty-items table that cannot be made (its folder is missing) is told by no message of
// its own: the run goes on without the list, and no file is left. The list's routines then
// record and show nothing.
TEST_F(FullTurnover, FaultyItemsTableThatCannotBeMadeSaysNothing) {
    const std::string plik = dir + "/nie_ma/takiego/bledy";
    bool asked = false;
    keys().action([&] { asked = true; }).key(term::K_ESC);
    EXPECT_FALSE(stock::zrob_baze(plik));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(db::_test_open("baz_bledy"));
    EXPECT_FALSE(std::filesystem::exists(plik + ".dbf"));
    EXPECT_TRUE(stock::dodaj_blad(1, "A", 1, "    1", "     "));
    EXPECT_TRUE(stock::daj_konc_wydruk(plik));
    EXPECT_FALSE(asked);
    platform::term::inkey(0);  // the key no message took
    EXPECT_EQ(keys().pending(), 0u);
}

// A header that is not current never reaches the statement, whichever document it is: the
// month's later sale taken out of the current ones leaves its row out, the other sale stays.
TEST_F(FullTurnover, HeadersNotCurrentAreLeftOut) {
    month();
    db::WorkArea& h = area("naglowek");
    uint32_t late_sale = 0;
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        if (!h.table().deleted() && db::field_text(h, "dokument") == "Fa " &&
            db::field_value(&h, "data_dok").date() == make_date(2024, 3, 25))
            late_sale = r;
    }
    ASSERT_NE(late_sale, 0u);
    {
        db::AreaGuard g(h.number());
        h.go_to(late_sale);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(h, "aktualny", Value(false));
        h.table().flush_record();
        db::_db_unlock(0);
    }
    const auto rows = printed(run({2, 1, 7, 47, 57}));
    EXPECT_EQ(rows.size(), documents().size());
    EXPECT_EQ(rows.count("25.03.2024 Fa"), 0u);
    EXPECT_EQ(rows.count("10.03.2024 Fa"), 1u);
}

// One faulty item of warehouse 7: the list is shown for it alone, and its printed line is the
// ordinal "  1", then the document, its number, the item, its main item, the goods code and
// the warehouse "  7", each after three blanks, and the error code after four.
TEST_F(FullTurnover, OneFaultyItemIsListedAndPrintedInItsColumns) {
    month();
    const std::string plik = platform::fs::map_path(
        platform::fs::join(db::przeds_path(), platform::fs::nazwa_procesu() + "b"));
    ASSERT_TRUE(stock::zrob_baze(plik));
    db::WorkArea& h = area("naglowek");
    h.go_top();
    stock::dodaj_blad(3, "A", 7, "    2", "    1");
    std::string shown;
    keys().action([&] { shown = term::screen_text(); });
    keys().key(term::K_F6).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("b7.txt");
    keys().key(term::K_ENTER);
    keys().key(term::K_ESC);
    EXPECT_TRUE(stock::daj_konc_wydruk(plik));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Wykaz błędnych pozycji na wydruku"), std::string::npos) << shown;
    EXPECT_NE(shown.find("    2"), std::string::npos) << shown;
    std::vector<std::string> printed;
    ASSERT_TRUE(printed_lines(platform::tk::report_folder() + "/b7.txt", printed));
    const std::string want = "   1   " + db::field_text(h, "dokument") + "   " +
                             platform::padr(db::field_text(h, "nr_dowodu"), 50) + "   " + "    2" +
                             "   " + "    1" + "   " + platform::padr("A", 13) + "   " + "  7" +
                             "   " + " " + "3";
    bool found = false;
    for (const std::string& l : printed) found = found || platform::rtrim(l) == want;
    EXPECT_TRUE(found) << want;
    // Its only page opens with the list's title and column heading.
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(platform::rtrim(printed[0]),
              platform::text::_p("Wykaz bl`e`dnych pozycji na wydruku."));
    EXPECT_EQ(printed[2].rfind("L.p.  Dok. ", 0), 0u) << printed[2];
    EXPECT_FALSE(platform::fs::file(plik + ".dbf"));
}

// The faulty-items list printed at page lengths around its table's end (title 4 lines, footer
// 8): three items on pages of 10 to 15 lines. A page shorter than the title, one item and the
// footer is lengthened to 13 lines, so no page comes out without an item; every page opens
// with the list's title, ends with the footer's last line and is as long as the page.
TEST_F(FullTurnover, FaultyItemsPrintoutKeepsAnItemOnEveryPage) {
    month();
    const std::string plik = platform::fs::map_path(
        platform::fs::join(db::przeds_path(), platform::fs::nazwa_procesu() + "b"));
    const std::string title = platform::text::_p("Wykaz bl`e`dnych pozycji na wydruku.");
    struct Case {
        int page, pages, lines;
    };
    for (const Case c :
         {Case{10, 3, 13}, Case{12, 3, 13}, Case{13, 3, 13}, Case{14, 2, 14}, Case{15, 1, 15}}) {
        SCOPED_TRACE(c.page);
        set("p_licz_wie", Value(c.page));
        ASSERT_TRUE(stock::zrob_baze(plik));
        area("naglowek").go_top();
        for (int i = 1; i <= 3; ++i) stock::dodaj_blad(i, "A", 7, "    2", "    1");
        const std::string name = "bl" + std::to_string(c.page) + ".txt";
        keys().key(term::K_F6).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type(name);
        keys().key(term::K_ENTER).key(term::K_ESC);
        EXPECT_TRUE(stock::daj_konc_wydruk(plik));
        std::vector<std::string> out;
        ASSERT_TRUE(printed_lines(platform::tk::report_folder() + "/" + name, out));
        std::vector<std::vector<std::string>> pages;
        for (const std::string& l : out) {
            if (platform::rtrim(l) == title || pages.empty()) pages.emplace_back();
            pages.back().push_back(l);
        }
        ASSERT_EQ(pages.size(), static_cast<size_t>(c.pages));
        int items = 0;
        for (const auto& p : pages) {
            EXPECT_EQ(platform::rtrim(p.front()), title);
            EXPECT_EQ(p.back(), tk::txt_reklama());
            EXPECT_EQ(p.size(), static_cast<size_t>(c.lines));
            int on_page = 0;
            for (const std::string& l : p)
                on_page += l.rfind("   ", 0) == 0 && l.size() > 7 && l.compare(4, 3, "   ") == 0;
            EXPECT_GE(on_page, 1);
            items += on_page;
        }
        EXPECT_EQ(items, 3);
    }
}

// The start of a run keeps the valuation of secondary documents from their primary ones only
// when the report prints the purchase value of sales (column 54) or the margin (column 57);
// document-format fields come before them in the generator's column places, so with three of
// them the columns stand at places 57 and 60. The option once off is never switched on here.
TEST_F(FullTurnover, SecondaryValuationStaysOnlyWithItsColumns) {
    struct Case {
        int fx, place;
        bool before, after;
    };
    for (const Case c : {Case{0, 57, true, true}, Case{0, 54, true, true}, Case{0, 56, true, false},
                         Case{0, 55, true, false}, Case{3, 60, true, true}, Case{3, 57, true, true},
                         Case{3, 54, true, false}, Case{0, 57, false, false}}) {
        SCOPED_TRACE(std::to_string(c.fx) + " " + std::to_string(c.place));
        mv::PrivateScope scope;
        scope.declare("fx_ilosc", Value(c.fx));
        scope.declare("r_wzak_wt", Value(c.before));
        Value kolej = Value::array(static_cast<size_t>(129 + c.fx));
        for (Value& v : kolej.arr()) v = Value(0);
        kolej.arr()[static_cast<size_t>(c.place - 1)] = Value(1);
        kolej.arr()[0] = Value(2);  // the document's kind, printed in every case
        scope.declare("kolej", kolej);
        stock::ust_wart_z();
        EXPECT_EQ(mv::value("r_wzak_wt").as_log(), c.after);
    }
}

// A branch with document kinds but no document: the statement says so and never opens the
// generator; the header table keeps its order.
TEST_F(FullTurnover, ABranchWithoutDocumentsIsToldSo) {
    db::WorkArea& h = area("naglowek");
    ASSERT_EQ(h.table().record_count(), 0u);
    h.set_order(3);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    stock::zestaw_m();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Dla aktualnego zakładu brak dokumentów !"), std::string::npos) << shown;
    EXPECT_EQ(h.order_number(), 3);
    EXPECT_TRUE(h.filter_text().empty());
}

// The extra parameters through their screens: the second line opens the four options, which
// take the stocktaking differences, the secondary documents valued from their primaries and
// the average price; the exit line keeps them; the synthetic-quantities option stays as it was.
TEST_F(FullTurnover, ExtraParameterScreensByKeys) {
    Value groups(""), roznice(false), wzak(false), synt(false), czak(1);
    keys().key(term::K_DOWN).key(term::K_ENTER);    // " Parametry dodatkowe"
    keys().key(term::K_SPACE).key(term::K_DOWN);    // the differences
    keys().key(term::K_SPACE).key(term::K_DOWN);    // valued from the primaries
    keys().key(term::K_DOWN);                       // synthetic quantities kept
    keys().key(term::K_SPACE).key(term::K_CTRL_W);  // " S`rednia"
    keys().key(term::K_ENTER).key(term::K_ENTER);   // the exit line, and yes
    EXPECT_TRUE(stock::getpardod1(groups, roznice, wzak, synt, czak));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(roznice.as_log());
    EXPECT_TRUE(wzak.as_log());
    EXPECT_FALSE(synt.as_log());
    EXPECT_EQ(czak.as_num(), 2);
    EXPECT_EQ(groups.as_str(), "");
}

// Esc on the extra-parameters menu answered yes to leaving without remembering: the options
// changed on the way are those of the entry again.
TEST_F(FullTurnover, ExtraParametersLeftWithoutRememberingAreThoseOfTheEntry) {
    Value groups("t"), roznice(false), wzak(false), synt(true), czak(1);
    keys().key(term::K_DOWN).key(term::K_ENTER);    // " Parametry dodatkowe"
    keys().key(term::K_SPACE).key(term::K_DOWN);    // the differences
    keys().key(term::K_SPACE).key(term::K_DOWN);    // valued from the primaries
    keys().key(term::K_SPACE).key(term::K_DOWN);    // synthetic quantities off
    keys().key(term::K_SPACE).key(term::K_CTRL_W);  // " S`rednia"
    keys().key(term::K_ESC).type("T");              // left without remembering
    EXPECT_TRUE(stock::getpardod1(groups, roznice, wzak, synt, czak));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(roznice.as_log());
    EXPECT_FALSE(wzak.as_log());
    EXPECT_TRUE(synt.as_log());
    EXPECT_EQ(czak.as_num(), 1);
    EXPECT_EQ(groups.as_str(), "t");
}

// With document columns alone a document prints once, whichever of its records the run leaves
// out: a stocktaking emitted on the 31st (A counted 8 at 2.50 after a month that leaves 10)
// has its difference records left out by the default setting, and still prints its net 20.00
// below zero, as every document of the month prints.
TEST_F(FullTurnover, ADocumentWhoseFirstRecordIsLeftOutStillPrints) {
    opening_snapshot();
    month();
    stocktaking(make_date(2024, 3, 31), {{"A", 8, 2.5}});
    const auto rows = printed(run({2, 1, 7, 47, 57}));
    const auto docs = documents();
    EXPECT_EQ(rows.size(), docs.size());
    auto it = rows.find("31.03.2024 In");
    ASSERT_NE(it, rows.end());
    EXPECT_NEAR(it->second.netto, -20.00, 0.005);
}

// With document columns alone each document prints once, on one line however many records it
// has (the purchase has two, A and B). A condition on an item column not printed takes a
// document when any of its records meets it: "= B" takes the purchase of A and B (10 at 2.50
// and 4 at 5.00, net 45.00, printed below zero) by its second record, the move's two documents
// and the second sale by their only one, and leaves out the first sale and the internal issue
// of A.
TEST_F(FullTurnover, DocumentColumnsAlonePrintEachDocumentOnceTakenByAnyOfItsItems) {
    month();
    struct Case {
        std::vector<tk::Condition> conditions;
        std::set<std::string> documents;
    };
    std::set<std::string> all;
    for (const auto& [key, doc] : documents()) all.insert(key);
    ASSERT_EQ(all.size(), 6u);
    const Case cases[] = {
        {{}, all},
        {{{15, "=", "B"}}, {"05.03.2024 Pz", "12.03.2024 Pw", "12.03.2024 Ww", "25.03.2024 Fa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conditions.size());
        const auto lines = run({2, 1, 7, 47, 57}, false, c.conditions);
        std::multiset<std::string> keys;
        for (const std::string& l : lines) {
            std::istringstream in(l);
            std::string date, kind;
            if (in >> date >> kind && date.size() == 10 && date[2] == '.')
                keys.insert(date + " " + kind);
        }
        EXPECT_EQ(keys, std::multiset<std::string>(c.documents.begin(), c.documents.end()));
        const auto rows = printed(lines);
        auto pz = rows.find("05.03.2024 Pz");
        ASSERT_NE(pz, rows.end());
        EXPECT_NEAR(pz->second.netto, -45.00, 0.005);
    }
}

// A sale and its secondary receipt recorded by the sales save (the test marker in the working
// folder stands for the fiscal printer): the receipt moves no stock, carries no lot values of
// its own and lists the sale in its description.
class FullTurnoverSecondary : public FullTurnover {
  protected:
    void SetUp() override {
        FullTurnover::SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Par")},
                         {"nazwa_dok", Value("Par")},
                         {"fiskalny", Value("1")},
                         {"vat", Value("1")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")}});
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::ofstream("DEBUG") << "";
        month();
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd);
        FullTurnover::TearDown();
    }
    // The sale saved with its receipt: the receipt's reference (the sale's in primary).
    std::string sale_with_receipt(const std::vector<driver_testing::Line>& ls) {
        clear_work();
        begin();
        mv::assign("_data_dok", Value(make_date(2024, 3, 28)));
        lines(ls);
        mv::assign("wtorny_paragon", Value("Par"));
        // The test-version note, then the receipt's number as proposed.
        keys().key(term::K_ENTER).key(term::K_ENTER);
        EXPECT_TRUE(save());
        EXPECT_EQ(keys().pending(), 0u);
        primary = mv::text("_odnosnik");
        state_.reset();
        std::string receipt;
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "dokument") == "Par") receipt = db::field_text(n, "odnosnik");
        }
        return receipt;
    }
    // NAGLOWEK on the header of reference odn, POZYCJE in order 1 on its first record (or on
    // the record of material), as the statement's rows stand when they call the routines.
    void stand_on(const std::string& odn, const std::string& material = "") {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "odnosnik") == odn) break;
        }
        ASSERT_EQ(db::field_text(n, "odnosnik"), odn);
        db::WorkArea& p = area("pozycje");
        p.set_order(1);
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == odn &&
                (material.empty() || platform::rtrim(db::field_text(p, "material")) == material))
                return;
        }
        FAIL() << "no item of " << odn << " " << material;
    }
    // The primary's lot shares of material straight from the table (a main line holds its
    // first share, its sub-lines the rest): lot price -> quantity.
    std::map<double, double> lots_of(const std::string& material) {
        std::map<double, double> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != primary ||
                platform::rtrim(db::field_text(p, "material")) != material ||
                db::field_num(p, "il_analit") == 0)
                continue;
            out[platform::e_round(db::field_num(p, "cena"), 2)] += db::field_num(p, "il_analit");
        }
        return out;
    }
    std::filesystem::path old_cwd;
    std::string primary;
};

// The receipt's purchase value is its sale's: every item record of the sale (a main line over
// two lots and its sub-line included) at its lot price, the receipt's own zero lot values left
// aside; the tables stand where they stood.
TEST_F(FullTurnoverSecondary, ReceiptIsValuedFromItsSale) {
    purchase(make_date(2024, 3, 26), {{"A", 5, 4}});
    const std::string receipt = sale_with_receipt({{"A", 12}, {"B", 1, 7.5}});
    ASSERT_FALSE(receipt.empty());
    double expected = 0;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == receipt) {
            EXPECT_EQ(db::field_num(p, "il_analit") * db::field_num(p, "cena"), 0);
        }
        if (db::field_text(p, "odnosnik") == primary)
            expected +=
                platform::e_round(db::field_num(p, "il_analit") * db::field_num(p, "cena"), 2);
    }
    ASSERT_GT(expected, 0);
    stand_on(receipt);
    db::WorkArea& n = area("naglowek");
    n.set_order(1);
    const uint32_t h_rec = n.recno(), p_rec = p.recno();
    EXPECT_NEAR(stock::w_zak_wtor(), expected, 0.005);
    EXPECT_EQ(n.recno(), h_rec);
    EXPECT_EQ(n.order_number(), 1);
    EXPECT_EQ(p.recno(), p_rec);
    EXPECT_EQ(p.order_number(), 1);
    // The sale itself lists nothing to be valued from.
    stand_on(primary);
    EXPECT_EQ(stock::w_zak_wtor(), 0);
}

// A receipt item's purchase price from the sale's lot shares of the same goods, warehouse and
// price: the mean of the distinct lot prices (2), the mean weighted by their quantities (3),
// nothing when the option is off; another goods' lots never count; the tables stand where
// they stood.
TEST_F(FullTurnoverSecondary, ReceiptItemPriceFromTheSalesLots) {
    purchase(make_date(2024, 3, 26), {{"A", 5, 4}});
    const std::string receipt = sale_with_receipt({{"A", 12}, {"B", 1, 7.5}});
    ASSERT_FALSE(receipt.empty());
    const std::map<double, double> lots = lots_of("A");
    ASSERT_EQ(lots.size(), 2u);  // the sale took both lots of A
    double mean = 0, q = 0, s = 0;
    for (const auto& [cena, il] : lots) {
        mean += cena;
        q += il;
        s += cena * il;
    }
    mean = platform::e_round(mean / static_cast<double>(lots.size()), 2);
    const double weighted = platform::e_round(s / q, 2);
    ASSERT_NE(mean, weighted);
    const std::map<double, double> b_lots = lots_of("B");
    ASSERT_EQ(b_lots.size(), 1u);
    const double b_price = b_lots.begin()->first;
    const struct {
        const char* material;
        int mode;
        double price;
    } cases[] = {{"A", 1, 0}, {"A", 2, mean},    {"A", 3, weighted},
                 {"A", 4, 0}, {"B", 2, b_price}, {"B", 3, b_price}};
    for (const auto& c : cases) {
        platform::memvar::PrivateScope scope;
        scope.declare("r_czakpier", Value(c.mode));
        stand_on(receipt, c.material);
        db::WorkArea& n = area("naglowek");
        db::WorkArea& p = area("pozycje");
        n.set_order(1);
        const uint32_t h_rec = n.recno(), p_rec = p.recno();
        EXPECT_NEAR(stock::czak_pierw(), c.price, 0.005) << c.material << " " << c.mode;
        EXPECT_EQ(n.recno(), h_rec);
        EXPECT_EQ(n.order_number(), 1);
        EXPECT_EQ(p.recno(), p_rec);
        EXPECT_EQ(p.order_number(), 1);
    }
}

// The receipt's purchase price chosen on the run's extra parameters (the mean) takes the sale's
// lots of the same goods, price and warehouse only: the sale of 2 A took them from the lot at
// 2.50 bought on the 5th; a share of A the sale also holds in warehouse 2, at the same price
// after discount from a lot at 10.00, stays out, so the receipt's A prints at 2.50, where with
// it counted the mean would be (2.50 + 10.00) / 2 = 6.25.
TEST_F(FullTurnoverSecondary, ReceiptPriceLeavesTheSalesLotsOfAnotherWarehouseOut) {
    purchase(make_date(2024, 3, 26), {{"A", 5, 4}});
    const std::string receipt = sale_with_receipt({{"A", 2}});
    ASSERT_FALSE(receipt.empty());
    ASSERT_EQ(lots_of("A"), (std::map<double, double>{{2.5, 2}}));
    stand_on(primary, "A");
    db::WorkArea& p = area("pozycje");
    add("pozycje", {{"przeds", db::field_value(p, "przeds")},
                    {"zaklad", db::field_value(p, "zaklad")},
                    {"odnosnik", db::field_value(p, "odnosnik")},
                    {"data_dok", db::field_value(p, "data_dok")},
                    {"nr_poz", Value("    0")},
                    {"nr_poz_gl", db::field_value(p, "nr_poz")},
                    {"material", db::field_value(p, "material")},
                    {"vat_symbol", db::field_value(p, "vat_symbol")},
                    {"cena_pobon", db::field_value(p, "cena_pobon")},
                    {"magazyn", Value(2)},
                    {"il_analit", Value(1)},
                    {"cena", Value(10.0)}});
    const auto lines = run({2, 1, 15, 17, 18}, false, {}, [&] {
        // "Par. dod.": the second line's fourth option, the purchase price from the primary
        // document, set to the mean; the exit line remembers it.
        keys().key(term::K_F7).key(term::K_DOWN).key(term::K_ENTER);
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN);
        keys().key(term::K_SPACE).key(term::K_CTRL_W);
        keys().key(term::K_ENTER).key(term::K_ENTER);
    });
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> receipt_rows;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        std::string date, kind, material, magazyn, cena;
        if (in >> date >> kind >> material >> magazyn >> cena && kind == "Par")
            receipt_rows.push_back(date + " " + material + " " + magazyn + " " + cena);
    }
    EXPECT_EQ(receipt_rows, std::vector<std::string>{"28.03.2024 A 1 2.50"});
}

}  // namespace
