// The turnover statement with recipes resolved, run from its menu routine through the report
// generator: the walk over a small folder of documents, the screen's printout to a file, its
// figures against a sum taken straight from the headers, items and recipe lines, and the work
// tables gone afterwards.
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/term/console.h"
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

class Stockrep3RecipeTurnover : public StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        tk::set_report_folder(dir);
        set("p_graf", Value(false));
        set("sp_lmargin", Value(0));
        set("p_licz_wie", Value(60));
        set("sp_ceny", Value(false));
        platform::suite::add_document_kinds("0001", "1",
                                            platform::suite::standard_document_kinds());
        ASSERT_TRUE(db::_open_set("NAGLOWEK|DOKUMENT", ""));
        area("dokument").set_order(1);
    }
    void TearDown() override {
        tk::set_report_folder("");
        StockTest::TearDown();
    }
    struct Item {
        const char* mat;
        int mag;
        double ilosc;
        const char* nr_poz = nullptr;  // numbered from 1 when not given
        const char* nr_poz_gl = "";
        double il_analit = -1;  // the quantity when not given
        const char* odl_vat = "";
        double cena = 2.5;
    };
    void document(int odn, const char* kind, std::vector<Item> items, bool aktualny = true,
                  const char* zaklad = "1", platform::Date when = platform::Date()) {
        const std::string o = platform::str(odn, 6, 0);
        const Value date(when.empty() ? platform::make_date(2024, 3, odn) : when);
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value(zaklad)},
                         {"odnosnik", Value(o)},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(platform::alltrim(kind) + "/" + std::to_string(odn))},
                         {"data_dok", date},
                         {"aktualny", Value(aktualny)}});
        int n = 0;
        for (const Item& i : items)
            add("pozycje",
                {{"przeds", Value("0001")},
                 {"zaklad", Value(zaklad)},
                 {"odnosnik", Value(o)},
                 {"nr_poz", Value(i.nr_poz ? std::string(i.nr_poz) : platform::str(++n, 5, 0))},
                 {"nr_poz_gl", Value(i.nr_poz_gl)},
                 {"material", Value(i.mat)},
                 {"magazyn", Value(i.mag)},
                 {"data_dok", date},
                 {"ilosc", Value(i.ilosc)},
                 {"il_analit", Value(i.il_analit < 0 ? i.ilosc : i.il_analit)},
                 {"odl_vat", Value(i.odl_vat)},
                 {"cena", Value(i.cena)}});
    }
    void recipe(const char* product, int nr, double typ_rec,
                std::vector<std::tuple<const char*, int, double>> parts) {
        const std::string number = platform::str(nr, 10, 0);
        card(product, 1, 0, 0, {{"typ_rec", Value(typ_rec)}, {"skladniki", Value(number)}});
        for (auto [mat, mag, per_unit] : parts)
            add("skladnik", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"skladniki", Value(number)},
                             {"material", Value(mat)},
                             {"magazyn", Value(mag)},
                             {"ilosc", Value(per_unit)}});
    }
    // The device menu answered with "Plik" and the file's name.
    void to_file(const char* name) {
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type(name).key(term::K_ENTER);
    }
    // The statement run: the document walk printed to one file, F6 on the screen printing the
    // statement to another, Ctrl+W leaving the screen.
    void run() {
        tk::GenSettings g;
        g.columns = "  1  0  2  3  0  4  5";  // goods, warehouse, kind, number, quantity
        ASSERT_TRUE(tk::save_settings("GENERUJ", ".MOR", g));
        keys().key(term::K_F10);
        to_file("walk.txt");
        keys().key(term::K_F6).key(term::K_F10);
        to_file("zest.txt");
        keys().key(term::K_CTRL_W);  // an Esc here would ask to stop the printout
        platform::expr::call("ZEST_REC");
        EXPECT_EQ(keys().pending(), 0u);
    }
    using Key = std::tuple<std::string, int, std::string>;  // goods, warehouse, document number
    // The statement's movement rows as printed.
    std::map<Key, double> printed(const char* name) {
        std::string s;
        EXPECT_TRUE(platform::fs::readfile(dir + "/" + name, s));
        std::map<Key, double> out;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);) {
            std::istringstream cells(l);
            std::vector<std::string> c;
            for (std::string x; cells >> x;) c.push_back(x);
            if (c.size() == 5 && c[3].find('/') != std::string::npos)
                out[{c[0], std::stoi(c[1]), c[3]}] += platform::read_number(c[4]);
        }
        return out;
    }
    // Straight from the tables: per goods, warehouse and document the items' quantities signed
    // by the kind's direction (a return code reversing it), a recipe product realised during an
    // internal receipt or issue on a sale or purchase adding its recipe lines times its own.
    std::map<Key, double> expected() {
        std::map<std::string, std::pair<std::string, std::string>> docs;  // odnosnik -> kind, nr
        db::WorkArea& h = area("naglowek");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (db::field_text(h, "zaklad") != "1" || !db::field_value(&h, "aktualny").log())
                continue;
            docs[db::field_text(h, "odnosnik")] = {
                db::field_text(h, "dokument"), platform::alltrim(db::field_text(h, "nr_dowodu"))};
        }
        auto kind_of = [&](const std::string& k) {
            db::WorkArea& d = area("dokument");
            for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
                d.go_to(r);
                if (db::field_text(d, "zaklad") == "1" && db::field_text(d, "dokument") == k)
                    return std::pair{db::field_text(d, "oper_kier"), db::field_text(d, "magazyn")};
            }
            return std::pair{std::string(), std::string()};
        };
        std::map<Key, double> out;
        db::WorkArea& p = area("pozycje");
        db::WorkArea& sm = area("stan_mag");
        db::WorkArea& sk = area("skladnik");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            auto doc = docs.find(db::field_text(p, "odnosnik"));
            if (db::field_text(p, "zaklad") != "1" || doc == docs.end()) continue;
            auto [kier, magazyn] = kind_of(doc->second.first);
            double sign = kier == "z" || kier == "i" ? 1 : -1;
            if (magazyn == "4") sign = -sign;
            const std::string mat = platform::alltrim(db::field_text(p, "material"));
            const int mag = static_cast<int>(db::field_num(p, "magazyn"));
            const double q = sign * db::field_num(p, "il_analit");
            out[{mat, mag, doc->second.second}] += q;
            if (!((magazyn == "3" || magazyn == "4") && (kier == "s" || kier == "z"))) continue;
            for (uint32_t c = 1; c <= sm.table().record_count(); ++c) {
                sm.go_to(c);
                if (platform::alltrim(db::field_text(sm, "material")) != mat ||
                    db::field_num(sm, "magazyn") != mag || db::field_text(sm, "filt") != "11")
                    continue;
                const double typ = db::field_num(sm, "typ_rec");
                if (typ != 1 && typ != 3) continue;
                for (uint32_t l = 1; l <= sk.table().record_count(); ++l) {
                    sk.go_to(l);
                    if (db::field_text(sk, "skladniki") != db::field_text(sm, "skladniki"))
                        continue;
                    out[{platform::alltrim(db::field_text(sk, "material")),
                         static_cast<int>(db::field_num(sk, "magazyn")), doc->second.second}] +=
                        q * db::field_num(sk, "ilosc");
                }
            }
        }
        return out;
    }
    std::set<std::string> files() {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            out.insert(e.path().string());
        return out;
    }
};

TEST_F(Stockrep3RecipeTurnover, FiguresAgreeWithTheItemsAndRecipeLines) {
    recipe("P1", 1, 1, {{"A", 1, 3}, {"B", 2, 0.5}});
    recipe("P2", 2, 2, {{"A", 1, 7}});  // realised during sale: never resolved here
    card("A", 1);
    card("B", 2);
    card("C", 1);
    document(1, "Wz ", {{"P1", 1, 2}, {"C", 1, 4}, {"C", 1, 1}, {"P2", 1, 1}});
    document(2, "Pz ", {{"A", 1, 10}, {"P1", 1, 1}, {"C", 2, 6}});
    document(3, "Zd ", {{"A", 1, 2}});              // a return to the supplier counts out
    document(4, "Wz ", {{"A", 1, 100}}, false);     // not current: never counted
    document(5, "Wz ", {{"A", 1, 50}}, true, "2");  // another branch's
    const auto before = files();
    run();
    const auto got = printed("zest.txt");
    const auto want = expected();
    EXPECT_EQ(got, want);
    // The figures the fixture was made for, so the sum above cannot drift with the program.
    EXPECT_EQ(got.at({"P1", 1, "Wz/1"}), -2);
    EXPECT_EQ(got.at({"A", 1, "Wz/1"}), -6);
    EXPECT_EQ(got.at({"B", 2, "Wz/1"}), -1);
    EXPECT_EQ(got.at({"C", 1, "Wz/1"}), -5);
    EXPECT_EQ(got.count({"A", 1, "Wz/4"}), 0u);
    EXPECT_EQ(got.at({"A", 1, "Pz/2"}), 13);
    EXPECT_EQ(got.at({"C", 2, "Pz/2"}), 6);
    EXPECT_EQ(got.at({"A", 1, "Zd/3"}), -2);
    EXPECT_EQ(got.at({"P2", 1, "Wz/1"}), -1);
    EXPECT_TRUE(platform::fs::file(dir + "/walk.txt"));
    // The work tables are gone; only the two printouts and the kept settings are new.
    for (const auto& f : files())
        if (!before.count(f)) {
            EXPECT_EQ(f.find(".dbf"), std::string::npos) << f;
            EXPECT_EQ(f.find(".cdx"), std::string::npos) << f;
        }
}

// Two items of C on one issue, 6 000 000 and 5 000 000, and a product of 4 000 000 whose
// recipe takes 3 of A each: the document's rows are -11 000 000 of C and -12 000 000 of A, sums
// past one item's quantity, printed whole.
TEST_F(Stockrep3RecipeTurnover, ADocumentsSumPastOneItemsQuantityIsHeldWhole) {
    recipe("P1", 1, 1, {{"A", 1, 3}});
    card("A", 1);
    card("C", 1);
    document(1, "Wz ", {{"C", 1, 6000000}, {"C", 1, 5000000}, {"P1", 1, 4000000}});
    run();
    const auto got = printed("zest.txt");
    EXPECT_EQ(got.at({"C", 1, "Wz/1"}), -11000000);
    EXPECT_EQ(got.at({"A", 1, "Wz/1"}), -12000000);
    EXPECT_EQ(got.at({"P1", 1, "Wz/1"}), -4000000);
}

// On an internal document a product item whose components the stock engine wrote as its
// sub-items is not resolved again, the sub-items counting against the item's sign; one without
// them is resolved.
TEST_F(Stockrep3RecipeTurnover, InternalDocumentsResolveOnlyProductsWithoutSubItems) {
    recipe("P1", 1, 1, {{"A", 1, 3}});
    card("A", 1);
    document(1, "Pw ", {{"P1", 1, 2}, {"A", 1, 6, "    0", "    1"}});
    document(2, "Pw ", {{"P1", 1, 4}});
    run();
    const auto got = printed("zest.txt");
    EXPECT_EQ(got.at({"P1", 1, "Pw/1"}), 2);
    EXPECT_EQ(got.at({"A", 1, "Pw/1"}), -6);
    EXPECT_EQ(got.at({"P1", 1, "Pw/2"}), 4);
    EXPECT_EQ(got.at({"A", 1, "Pw/2"}), 12);
}

// An item marked in odl_vat counts 0 on a kind whose corrections count 0 (a purchase correction
// of stock effect "5", register "ZV", VAT mark "1"), and as any item elsewhere: on the
// correction A's marked 4 pieces give nothing beside its unmarked 3; on an issue the marked
// 2 pieces go out.
TEST_F(Stockrep3RecipeTurnover, AMarkedItemCountsZeroOnAKindWhoseCorrectionsCountZero) {
    card("A", 1);
    Item marked{"A", 1, 4};
    marked.odl_vat = "X";
    document(1, "Ko ", {marked, {"A", 1, 3}});
    Item issued{"A", 1, 2};
    issued.odl_vat = "X";
    document(2, "Wz ", {issued});
    run();
    const auto got = printed("zest.txt");
    EXPECT_EQ(got.at({"A", 1, "Ko/1"}), 3);
    EXPECT_EQ(got.at({"A", 1, "Wz/2"}), -2);
}

// A main item with no lot share and no purchase price (a service bought at no price) counts its
// own quantity: a sale of 2 gives -2. Its value correction (a discount: direction "s", stock
// effect "3", register "FV", VAT mark "1") keeps the item's quantity, 2, and moves nothing.
TEST_F(Stockrep3RecipeTurnover, AValueCorrectionOfAnItemAtNoPriceMovesNothing) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"vat", Value("1")}});
    card("U", 1);
    Item sold{"U", 1, 2};
    sold.il_analit = 0;
    sold.cena = 0;
    document(1, "Fa ", {sold});
    document(2, "Kv ", {sold});
    run();
    auto got = printed("zest.txt");
    EXPECT_EQ(got.at({"U", 1, "Fa/1"}), -2);
    EXPECT_EQ(got[Key("U", 1, "Kv/2")], 0);
}

// A stocktaking document (direction "i") resolves its recipe products whatever it carries: the
// components' sub-items count against the product (internal kind) and the resolution adds the
// recipe's quantities on top, so the component nets out here.
TEST_F(Stockrep3RecipeTurnover, StocktakingResolvesRecipesEvenWithSubItems) {
    recipe("P1", 1, 1, {{"A", 1, 3}});
    card("A", 1);
    document(1, "In ", {{"P1", 1, 2}, {"A", 1, 6, "    0", "    1"}});
    run();
    const auto got = printed("zest.txt");
    EXPECT_EQ(got.at({"P1", 1, "In/1"}), 2);
    EXPECT_EQ(got.at({"A", 1, "In/1"}), 2 * 3 - 6);
}

// A text past the last goods item of the screen, or past the last movement of a goods item,
// stands on that last row: neither window is taken for empty and closed with its message, so
// F6 then prints the statement.
TEST_F(Stockrep3RecipeTurnover, ASearchPastTheLastRowStandsOnIt) {
    card("A", 1);
    card("C", 1);
    document(1, "Wz ", {{"A", 1, 2}, {"C", 1, 4}});
    tk::GenSettings g;
    g.columns = "  1  0  2  3  0  4  5";
    ASSERT_TRUE(tk::save_settings("GENERUJ", ".MOR", g));
    std::string upper, lower;
    keys().key(term::K_F10);
    to_file("walk.txt");
    keys().type("Z").action([&upper] { upper = term::screen_text(); });
    keys().key(term::K_TAB).type("9").action([&lower] { lower = term::screen_text(); });
    keys().key(term::K_TAB);
    keys().key(term::K_F6).key(term::K_F10);
    to_file("zest.txt");
    keys().key(term::K_CTRL_W);
    platform::expr::call("ZEST_REC");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(upper.find("Brak obrotu towarów"), std::string::npos) << upper;
    EXPECT_EQ(lower.find("Brak obrotów dla towaru"), std::string::npos) << lower;
    EXPECT_EQ(printed("zest.txt").at({"C", 1, "Wz/1"}), -4);
}

TEST_F(Stockrep3RecipeTurnover, RefusalsSayWhyAndOpenNothing) {
    struct Case {
        const char* name;
        bool sp_ceny;
        const char* message;
    };
    document(1, "Wz ", {{"A", 1, 1}}, true, "2");  // only another branch's
    for (const Case& c : {Case{"without price history", true, "Opcja dostępna tylko"},
                          Case{"no document", false, "Dla aktualnego zakładu brak"}}) {
        SCOPED_TRACE(c.name);
        set("sp_ceny", Value(c.sp_ceny));
        std::string shot;
        keys().action([&shot] { shot = term::screen_text(); }).key(term::K_ESC);
        db::WorkArea& p = area("pozycje");
        p.set_order(2);
        platform::expr::call("ZEST_REC");
        EXPECT_NE(shot.find(c.message), std::string::npos) << shot;
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(p.order_number(), 2);
        EXPECT_FALSE(db::_test_open("RYCZ_STA"));
        EXPECT_FALSE(db::_test_open("MATERY"));
    }
}

}  // namespace

// Movements of one goods row across months follow the calendar, on the screen and in the
// printout, while the lower window's search still takes the date as it is shown: a whole
// date, or its beginning.
TEST_F(Stockrep3RecipeTurnover, MovementsAcrossMonthsFollowTheCalendar) {
    card("A", 1);
    document(1, "Wz ", {{"A", 1, 1}}, true, "1", platform::make_date(2024, 3, 5));
    document(2, "Wz ", {{"A", 1, 2}}, true, "1", platform::make_date(2024, 2, 25));
    document(3, "Wz ", {{"A", 1, 3}}, true, "1", platform::make_date(2024, 4, 10));
    tk::GenSettings g;
    g.columns = "  1  0  2  3  0  4  5";
    ASSERT_TRUE(tk::save_settings("GENERUJ", ".MOR", g));
    // The number of the movement under the cursor: its kind cell is drawn unlike its number.
    auto current = [] {
        const std::vector<std::string> lines = term::screen_lines();
        std::string out = "?";
        for (int r = 12; r < static_cast<int>(lines.size()); ++r)
            for (const char* nr : {"Wz/1", "Wz/2", "Wz/3"})
                if (lines[r].find(nr) != std::string::npos &&
                    term::attr_at(r, 2) != term::attr_at(r, 40))
                    out = out == "?" ? nr : "twice";
        return out;
    };
    std::string first, whole, part, past;
    keys().key(term::K_F10);
    to_file("walk.txt");
    keys().key(term::K_TAB).action([&] { first = current(); });
    keys().type("10.04.2024").action([&] { whole = current(); });
    keys().key(term::K_F10).type("05.0").action([&] { part = current(); });
    // The kind typed after a whole date: past every movement of 25.02 is the one of 05.03.
    keys().key(term::K_F10).type("25.02.2024X").action([&] { past = current(); });
    keys().key(term::K_TAB);
    keys().key(term::K_F6).key(term::K_F10);
    to_file("zest.txt");
    keys().key(term::K_CTRL_W);
    platform::expr::call("ZEST_REC");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(first, "Wz/2");
    EXPECT_EQ(whole, "Wz/3");
    EXPECT_EQ(part, "Wz/1");
    EXPECT_EQ(past, "Wz/1");
    std::string s;
    ASSERT_TRUE(platform::fs::readfile(dir + "/zest.txt", s));
    const size_t feb = s.find("Wz/2"), mar = s.find("Wz/1"), apr = s.find("Wz/3");
    ASSERT_NE(apr, std::string::npos) << s;
    EXPECT_LT(feb, mar) << s;
    EXPECT_LT(mar, apr) << s;
}
