// The monthly receipts and issues per goods item (G_MIESIAC) and the stock on all warehouses
// (G_STAN), printed through the report generator over a folder whose documents were made
// through the program's own saves, against sums taken straight from the tables.
#include <cmath>
#include <filesystem>
#include <map>

#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "tests/stock/reports/report_fixture.h"

namespace report_testing {
namespace {

namespace term = platform::term;
namespace tk = platform::tk;

class GoodsMonthly : public PrintedReports {
  protected:
    void SetUp() override {
        PrintedReports::SetUp();
        set("pik_data", Value(make_date(2024, 3, 31)));
    }
    // The fixture's kinds as the program's standard ones: ordinary documents (no correction).
    void standard_kinds() {
        mark_kind("Pz ", {{"oper_kier", "z"}, {"magazyn", "3"}, {"vat", "0"}});
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}, {"vat", "0"}});
        mark_kind("Ww ", {{"oper_kier", "s"}, {"magazyn", "1"}, {"vat", "0"}});
        mark_kind("Pw ", {{"oper_kier", "z"}, {"magazyn", "1"}, {"vat", "0"}});
    }
    struct Sums {
        double ilosc = 0, netto = 0, vat = 0, zakup = 0;
    };
    // Straight from the tables: the receipts (or issues) of a goods item in a month, over every
    // warehouse: the quantity and the purchase value of all items, the values of main items.
    Sums expected(const char* mat, int month, bool receipts) {
        std::map<std::string, std::string> kind_of;  // reference -> direction
        db::WorkArea& h = area("naglowek");
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            for (uint32_t k = 1; k <= d.table().record_count(); ++k) {
                d.go_to(k);
                if (db::field_text(d, "dokument") == db::field_text(h, "dokument") &&
                    db::field_text(d, "przeds") == "0001")
                    kind_of[db::field_text(h, "odnosnik")] = db::field_text(d, "oper_kier");
            }
        }
        Sums s;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            int y = 0, m = 0, dd = 0;
            platform::split_date(db::field_value(&p, "data_dok").date(), y, m, dd);
            if (platform::alltrim(db::field_text(p, "material")) != mat || m != month) continue;
            if (kind_of[db::field_text(p, "odnosnik")] != (receipts ? "z" : "s")) continue;
            const double il = db::field_num(p, "il_analit");
            s.ilosc += il;
            s.zakup += platform::e_round(il * db::field_num(p, "cena"), 2);
            if (db::field_text(p, "nr_poz") != "    0") {
                s.netto += db::field_num(p, "wartosc_p");
                s.vat += std::abs(db::field_num(p, "kw_podatku"));
            }
        }
        return s;
    }
    // The report's columns kept for the generator: per dictionary column its position.
    // The generator's order the given one of its list.
    void columns(const char* ext, int count, std::initializer_list<std::pair<int, int>> chosen,
                 int order = 1) {
        std::string s;
        for (int i = 0; i < count; ++i) s += "  0";
        for (auto [column, position] : chosen)
            s.replace((column - 1) * 3, 3, platform::padl(std::to_string(position), 3));
        tk::GenSettings g;
        g.columns = s;
        g.order = order;
        ASSERT_TRUE(tk::save_settings("GENERUJ", ext, g));
    }
    void to_file(const char* name) {
        keys().key(term::K_F10);
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type(name).key(term::K_ENTER);
        // A file left by a printout before: "Tak" to replacing it.
        if (std::filesystem::exists(dir + "/" + name)) keys().key('T');
    }
    // The printed rows of a file whose first cell is the goods code: code -> rows of cells.
    std::map<std::string, std::vector<std::vector<std::string>>> rows(const char* name) {
        std::vector<std::string> lines;
        EXPECT_TRUE(printed_lines(dir + "/" + name, lines));
        std::map<std::string, std::vector<std::vector<std::string>>> out;
        for (const std::string& l : lines) {
            std::istringstream in(l);
            std::vector<std::string> c;
            for (std::string x; in >> x;) c.push_back(x);
            if (c.size() >= 2 && (c[0] == "A" || c[0] == "B")) out[c[0]].push_back(c);
        }
        return out;
    }
    static double n(const std::string& s) { return platform::val(s); }
    // The tables as the monthly report sets them for its summing.
    void month_tables() {
        db::WorkArea& p = area("pozycje");
        db::WorkArea& h = area("naglowek");
        p.set_order(4);
        h.set_order(3);
        area("dokument").set_order(1);
        area("stan_mag").set_order(2);
        p.set_relation(h.number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    }
};

// February and March of receipts and of issues: February's rows are zeros, March's the sums of
// the purchase, the sales, the move and the internal issue; B, stocked in two warehouses after
// the move, is printed once with both warehouses' documents.
TEST_F(GoodsMonthly, ReceiptsAndIssuesOfEachMonthAgreeWithTheDocuments) {
    standard_kinds();
    march();
    for (bool receipts : {true, false}) {
        SCOPED_TRACE(receipts ? "receipts" : "issues");
        // Receipts: 15 columns, "Wartos`c` wg cen zakupu" the 10th; issues: 16, the 11th.
        const int zakup = receipts ? 10 : 11;
        columns(".som", receipts ? 15 : 16, {{1, 1}, {4, 2}, {6, 3}, {7, 4}, {8, 5}, {zakup, 6}});
        keys().key(term::K_UP).key(term::K_ENTER);    // from February
        keys().key(term::K_DOWN).key(term::K_ENTER);  // to March
        to_file("mies.txt");
        platform::expr::call("G_MIESIAC", {Value(receipts)});
        EXPECT_EQ(keys().pending(), 0u);
        auto printed = rows("mies.txt");
        for (const char* mat : {"A", "B"}) {
            SCOPED_TRACE(mat);
            const auto& r = printed[mat];
            ASSERT_EQ(r.size(), 2u);
            ASSERT_EQ(r[0].size(), 6u);
            EXPECT_EQ(n(r[0][1]), 2);
            for (int k = 2; k < 6; ++k) EXPECT_EQ(n(r[0][k]), 0);
            const Sums s = expected(mat, 3, receipts);
            EXPECT_GT(s.ilosc, 0);
            EXPECT_EQ(n(r[1][1]), 3);
            EXPECT_DOUBLE_EQ(n(r[1][2]), s.ilosc);
            EXPECT_DOUBLE_EQ(n(r[1][3]), s.netto);
            EXPECT_DOUBLE_EQ(n(r[1][4]), s.vat);
            EXPECT_DOUBLE_EQ(n(r[1][5]), s.zakup);
        }
    }
}

// An invoice's 2 deposit crates of A and the deposit document made from it, whose main item
// copies them: March's issues of A are the invoice's 2 crates, the copy moves nothing.
TEST_F(GoodsMonthly, ADepositDocumentsCopiesOfAnInvoicesCratesAreNoIssue) {
    standard_kinds();
    deposit_kind();
    invoice_with_deposit_document("Kp ");
    mark_kind("Fs ", {{"vat", "0"}});
    columns(".som", 16, {{1, 1}, {4, 2}, {6, 3}});
    keys().key(term::K_ENTER).key(term::K_ENTER);  // March to March
    to_file("mies.txt");
    platform::expr::call("G_MIESIAC", {Value(false)});
    EXPECT_EQ(keys().pending(), 0u);
    auto printed = rows("mies.txt");
    ASSERT_EQ(printed["A"].size(), 1u);
    ASSERT_EQ(printed["A"][0].size(), 3u);
    EXPECT_DOUBLE_EQ(n(printed["A"][0][2]), 2);
}

// The monthly turnover: March's row of each goods item is its receipts less its issues, over
// the documents whose customer is in the register.
TEST_F(GoodsMonthly, TurnoverOfAMonthIsReceiptsLessIssues) {
    standard_kinds();
    march();
    ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
    area("kontrahe").set_order(1);
    db::WorkArea& h = area("naglowek");
    std::vector<std::string> known;
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        const std::string c = db::field_text(h, "kontrahent");
        if (std::find(known.begin(), known.end(), c) != known.end()) continue;
        known.push_back(c);
        add("kontrahe", {{"przeds", Value("0001")}, {"kontrahent", Value(c)}});
    }
    // Goods code, month number, quantity, net value, value at purchase prices.
    columns(".soo", 16, {{1, 1}, {4, 2}, {6, 3}, {7, 4}, {11, 5}});
    keys().key(term::K_ENTER).key(term::K_ENTER);  // March to March
    keys().key(term::K_ENTER);                     // the ordinary report
    to_file("obr.txt");
    platform::expr::call("G_OBR_MIES");
    EXPECT_EQ(keys().pending(), 0u);
    auto printed = rows("obr.txt");
    for (const char* mat : {"A", "B"}) {
        SCOPED_TRACE(mat);
        ASSERT_EQ(printed[mat].size(), 1u);
        const auto& r = printed[mat][0];
        ASSERT_EQ(r.size(), 5u);
        const Sums in = expected(mat, 3, true), out = expected(mat, 3, false);
        EXPECT_DOUBLE_EQ(n(r[2]), in.ilosc - out.ilosc);
        EXPECT_DOUBLE_EQ(n(r[3]), in.netto - out.netto);
        EXPECT_DOUBLE_EQ(n(r[4]), in.zakup - out.zakup);
    }
    db::_close_set("KONTRAHE");
}

// The kinds chosen behind "Param dod." (kept with the report's settings): only the sales count.
TEST_F(GoodsMonthly, ChosenKindsAloneCount) {
    standard_kinds();
    march();
    mv::PrivateScope scope;
    scope.declare("r_dok_string", Value("|Fa "));
    for (auto [name, v] : {std::pair{"r_tekst_1", Value("Wszyscy")},
                           {"r_tekst_2", Value("Wszyscy")},
                           {"r_kontrahent", Value("     0")},
                           {"r_platnik", Value("     0")},
                           {"r_wtor_synt", Value(false)}})
        scope.declare(name, v);
    month_tables();
    db::WorkArea& p = area("pozycje");
    db::WorkArea& sm = area("stan_mag");
    struct Case {
        const char* mat;
        bool receipts;
        double ilosc;
    };
    for (const Case& c : {Case{"A", false, 7}, Case{"B", false, 3}, Case{"A", true, 0}}) {
        SCOPED_TRACE(c.mat);
        ASSERT_TRUE(
            sm.seek(Value(platform::text::_pl("00011"
                                              "11" +
                                              platform::padr(c.mat, 13)))));
        stock::MonthSums s;
        EXPECT_EQ(stock::sumuj("202403", s, c.receipts), "N");
        EXPECT_DOUBLE_EQ(s.ilosc, c.ilosc);
    }
    p.clear_relations();
}

// The net movement of a month: receipts less issues of the documents whose customer is in
// the register; none counts while the customer is unknown.
TEST_F(GoodsMonthly, NetMovementCountsKnownCustomersOnly) {
    standard_kinds();
    march();
    mv::PrivateScope scope;
    for (auto [name, v] : {std::pair{"r_dok_string", Value("")},
                           {"r_tekst_1", Value("Wszyscy")},
                           {"r_tekst_2", Value("Wszyscy")},
                           {"r_kontrahent", Value("     0")},
                           {"r_platnik", Value("     0")},
                           {"r_wtor_synt", Value(false)}})
        scope.declare(name, v);
    ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    month_tables();
    db::WorkArea& p = area("pozycje");
    db::WorkArea& h = area("naglowek");
    db::WorkArea& sm = area("stan_mag");
    ASSERT_TRUE(
        sm.seek(Value(platform::text::_pl("00011"
                                          "11" +
                                          platform::padr("B", 13)))));
    stock::MonthSums none;
    stock::sumuj_all("202403", none);
    EXPECT_EQ(none.ilosc, 0);
    EXPECT_EQ(none.wartosc_p, 0);
    // Every header's customer into the register.
    std::vector<std::string> known;
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        const std::string c = db::field_text(h, "kontrahent");
        if (std::find(known.begin(), known.end(), c) != known.end()) continue;
        known.push_back(c);
        if (!k.seek(Value("0001" + c)))
            add("kontrahe", {{"przeds", Value("0001")}, {"kontrahent", Value(c)}});
    }
    sm.seek(
        Value(platform::text::_pl("00011"
                                  "11" +
                                  platform::padr("B", 13))));
    stock::MonthSums all;
    stock::sumuj_all("202403", all);
    const Sums in = expected("B", 3, true), out = expected("B", 3, false);
    EXPECT_DOUBLE_EQ(all.ilosc, in.ilosc - out.ilosc);
    EXPECT_DOUBLE_EQ(all.wartosc_p, in.netto - out.netto);
    EXPECT_DOUBLE_EQ(all.wart_zak, in.zakup - out.zakup);
    p.clear_relations();
    db::_close_set("KONTRAHE");
}

// A correction made as a secondary document (a return issued to another document of a chain:
// a copy of the saved correction, its lines without lot shares) counted with the secondary
// documents: a correction of value keeps the corrected quantity (2) on its line and moves none
// of A; one that lowered the quantity from 3 to 1 gives 2 back. Its value counts as the main
// line's, as for any secondary document.
TEST_F(GoodsMonthly, ASecondaryCorrectionMovesWhatItChangedOfTheQuantity) {
    standard_kinds();
    march();
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"vat", Value("1")}});
    ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    add("kontrahe", {{"przeds", Value("0001")}, {"kontrahent", Value("     9")}});
    db::WorkArea& h = area("naglowek");
    std::vector<std::string> known{"     9"};
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        const std::string c = db::field_text(h, "kontrahent");
        if (std::find(known.begin(), known.end(), c) != known.end()) continue;
        known.push_back(c);
        add("kontrahe", {{"przeds", Value("0001")}, {"kontrahent", Value(c)}});
    }
    const Sums in = expected("A", 3, true), out = expected("A", 3, false);
    struct Case {
        const char* what;
        double ilosc, old_iloscp, moved;
    };
    const Case cases[] = {{"of value", 2, 2, 0}, {"of quantity", 1, 3, 2}};
    int odn = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string o = platform::str(++odn, 6, 0);
        const Value date(make_date(2024, 3, 28));
        const uint32_t header = add("naglowek", {{"przeds", Value("0001")},
                                                 {"zaklad", Value("1")},
                                                 {"odnosnik", Value(o)},
                                                 {"dokument", Value("Kv ")},
                                                 {"nr_dowodu", Value(o)},
                                                 {"data_dok", date},
                                                 {"kontrahent", Value("     9")},
                                                 {"wtorny", Value(1)},
                                                 {"czy_nic", Value(true)},
                                                 {"aktualny", Value(true)}});
        const uint32_t line = add("pozycje", {{"przeds", Value("0001")},
                                              {"zaklad", Value("1")},
                                              {"odnosnik", Value(o)},
                                              {"nr_poz", Value("    1")},
                                              {"nr_poz_gl", Value("    1")},
                                              {"material", Value("A")},
                                              {"magazyn", Value(1)},
                                              {"data_dok", date},
                                              {"ilosc", Value(c.ilosc)},
                                              {"old_iloscp", Value(c.old_iloscp)},
                                              {"il_analit", Value(0.0)},
                                              {"wartosc_p", Value(4.0)}});
        mv::PrivateScope scope;
        for (auto [name, v] : {std::pair{"r_dok_string", Value("")},
                               {"r_tekst_1", Value("Wszyscy")},
                               {"r_tekst_2", Value("Wszyscy")},
                               {"r_kontrahent", Value("     0")},
                               {"r_platnik", Value("     0")},
                               {"r_wtor_synt", Value(true)}})
            scope.declare(name, v);
        month_tables();
        db::WorkArea& sm = area("stan_mag");
        ASSERT_TRUE(
            sm.seek(Value(platform::text::_pl("00011"
                                              "11" +
                                              platform::padr("A", 13)))));
        stock::MonthSums s;
        stock::sumuj_all("202403", s);
        EXPECT_DOUBLE_EQ(s.ilosc, in.ilosc - out.ilosc + c.moved);
        EXPECT_DOUBLE_EQ(s.wartosc_p, in.netto - out.netto - 4.0);
        area("pozycje").clear_relations();
        // The next case alone.
        for (auto [alias, r] : {std::pair{"naglowek", header}, {"pozycje", line}}) {
            db::WorkArea& w = area(alias);
            db::AreaGuard g(w.number());
            w.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            w.delete_record();
            w.table().flush_record();
            db::_db_unlock(0);
        }
    }
    db::_close_set("KONTRAHE");
}

// The stock on all warehouses: one row per goods code with its quantity and value at purchase
// prices summed over its records of every warehouse, equal to the cards after the saves.
// In the order by goods type too (the third), with A and B of two types, so that the records of
// the other kind lie between those the report walks.
TEST_F(GoodsMonthly, StockOnAllWarehousesSumsEveryRecordOfTheCode) {
    standard_kinds();
    march();
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (platform::alltrim(db::field_text(sm, "material")) != "B") continue;
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "grupa", Value("m"));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    for (int order : {1, 3}) {
        SCOPED_TRACE(order);
        columns(".sal", 19, {{1, 1}, {4, 2}, {5, 3}, {19, 4}}, order);
        keys().key(term::K_ESC);  // no warehouse marked: all of them
        to_file("stan.txt");
        platform::expr::call("G_STAN");
        EXPECT_EQ(keys().pending(), 0u);
        auto printed = rows("stan.txt");
        const std::string filt = mv::log("sp_ceny") ? "11" : "0 ";
        for (const char* mat : {"A", "B"}) {
            SCOPED_TRACE(mat);
            double q = 0, v = 0;
            int lots = 0;
            for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
                sm.go_to(r);
                if (platform::alltrim(db::field_text(sm, "material")) != mat ||
                    db::field_text(sm, "filt") != filt)
                    continue;
                q += db::field_num(sm, "ilosc");
                v += platform::e_round(db::field_num(sm, "ilosc") * db::field_num(sm, "cena"), 2);
                lots += filt == "0 ";
            }
            ASSERT_EQ(printed[mat].size(), 1u);
            const auto& c = printed[mat][0];
            ASSERT_EQ(c.size(), 4u);
            EXPECT_DOUBLE_EQ(n(c[1]), q);
            EXPECT_DOUBLE_EQ(n(c[2]), v);
            EXPECT_EQ(n(c[3]), lots);
        }
    }
}

// The value factor multiplies each record's value before it is rounded; 0 gives no value.
TEST_F(GoodsMonthly, StockValueFactor) {
    standard_kinds();
    march();
    db::WorkArea& sm = area("stan_mag");
    const std::string filt = mv::log("sp_ceny") ? "11" : "0 ";
    const double base = stock::stan_sum(filt + platform::padr("A", 13), 1).wartosc;
    EXPECT_GT(base, 0);
    for (double f : {2.0, 0.0, 0.5}) {
        double v = 0;
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (platform::alltrim(db::field_text(sm, "material")) == "A" &&
                db::field_text(sm, "filt") == filt)
                v += platform::e_round(db::field_num(sm, "ilosc") * db::field_num(sm, "cena") * f,
                                       2);
        }
        EXPECT_DOUBLE_EQ(stock::stan_sum(filt + platform::padr("A", 13), f).wartosc, v) << f;
    }
}

}  // namespace
}  // namespace report_testing

namespace report_testing {
namespace {

namespace term = platform::term;

// The monthly reports' parameter screen: the secondary documents switched on and handed back
// through "Zapamie`tanie parametro`w"; the same choice left with Esc hands nothing back.
TEST_F(GoodsMonthly, ParameterScreenHandsBackOnlyWhenSaved) {
    struct Case {
        bool save;
        bool wtor;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.save);
        Value kinds(""), t1("Wszyscy"), k("     0"), s(std::string(10, ' ')), t2("Wszyscy"),
            p("     0"), sp(std::string(10, ' ')), wtor(false);
        // Line 7 (secondary documents): "  Tak  ", the second choice.
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
        keys().key(term::K_DOWN).key(term::K_ENTER);
        if (c.save)
            keys().key(term::K_DOWN).key(term::K_ENTER);  // "Zapamie`tanie parametro`w"
        else
            keys().key(term::K_ESC);
        EXPECT_TRUE(stock::par_zest(kinds, t1, k, s, t2, p, sp, wtor));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(wtor.as_log(), c.wtor);
        EXPECT_EQ(t1.as_str(), "Wszyscy");
        EXPECT_EQ(kinds.as_str(), "");
    }
}

// The text file's settings: copying always, the folder offered ending in its separator, the
// month's default name; Esc hands nothing back.
TEST_F(GoodsMonthly, TextFileSettingsHandBackOnlyWhenLeftWithoutEsc) {
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        Value mode(1), folder(""), name(""), standard(1);
        keys().key(term::K_RIGHT).key(term::K_RIGHT);  // " Kopiowac`     "
        keys().key(save ? term::K_CTRL_W : term::K_ESC);
        EXPECT_TRUE(stock::par_bat(mode, folder, name, standard));
        EXPECT_EQ(keys().pending(), 0u);
        if (save) {
            EXPECT_EQ(mode.as_num(), 3);
            EXPECT_EQ(folder.as_str(), "PLIKIBAT\\");
            EXPECT_EQ(name.as_str().substr(2), "_BAT.TXT");
            EXPECT_EQ(standard.as_num(), 1);
        } else {
            EXPECT_EQ(mode.as_num(), 1);
            EXPECT_EQ(folder.as_str(), "");
            EXPECT_EQ(name.as_str(), "");
        }
    }
}

}  // namespace
}  // namespace report_testing
