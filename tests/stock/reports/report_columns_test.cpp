// The column catalogues the general goods reports hand the report generator: the monthly kinds
// of the three monthly reports (their columns and the net value's caption), the cells that stand
// blank outside their data (a month number outside the year, the warehouse past the last item),
// the GTU mark with commas, the postcode's picture as the generator reads it, and the stock
// report's catalogue.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/expr.h"
#include "platform/toolkit/gen_coldef.h"
#include "tests/stock/reports/report_fixture.h"

namespace report_testing {
namespace {

class ReportColumns : public StockReports {
  protected:
    void SetUp() override {
        StockReports::SetUp();
        ASSERT_TRUE(db::_open_set("KONTRAHE | GRUPY | MATGRUPY", "SSS"));
    }
    void TearDown() override {
        db::_close_set("KONTRAHE");
        StockReports::TearDown();
    }
    struct Catalogue {
        Value pola, typy, naglowki, mnoz;
        std::vector<std::string> captions() const {
            std::vector<std::string> out;
            for (const Value& v : naglowki.arr()) out.push_back(v.str());
            return out;
        }
        // The value of the column captioned so (the first one), evaluated now.
        Value value_of(const std::string& caption) const {
            const auto& n = naglowki.arr();
            for (size_t i = 0; i < n.size(); ++i)
                if (n[i].str() == caption) return platform::expr::eval_block(pola.arr()[i]);
            ADD_FAILURE() << "no column " << caption;
            return Value();
        }
    };
    Catalogue documents_kind(const std::string& co, bool lprzychod = true, bool lObrMies = false) {
        Catalogue c;
        stock::przyg_dok(c.pola, c.typy, c.naglowki, c.mnoz, co, lprzychod, lObrMies);
        return c;
    }
};

// The monthly kind: the goods columns, the month and its sums, then the goods columns every
// kind has; the receipts report has no net value without discounts and its own caption.
TEST_F(ReportColumns, MonthlyKindOfEachMonthlyReport) {
    struct Case {
        const char* report;
        bool lprzychod, lObrMies;
        std::string net_caption;
        bool without_discounts;
    };
    for (const Case& c : {Case{"turnover", true, true, "Wartos`c` netto (rozchody z bon.)", true},
                          Case{"receipts", true, false, "Wartos`c` netto", false},
                          Case{"issues", false, false, "Wartos`c` netto z bon.", true}}) {
        mv::PrivateScope scope;
        scope.declare("cNrMies", Value("03"));
        const Catalogue cat = documents_kind("M", c.lprzychod, c.lObrMies);
        std::vector<std::string> want = {"Skro`t material`u", "Nazwa material`u", "Grupa",
                                         "Nr miesia`ca",      "Nazwa miesia`ca",  "Ilos`c` material`u",
                                         c.net_caption,       "Kwota podatku",    "Wartos`c` brutto"};
        if (c.without_discounts) want.push_back("Wartos`c` netto bez bon. (rozchody)");
        for (const char* s : {"Wartos`c` wg cen zakupu", "Uwagi dla przedmiotu obrotu",
                              "Grupa towarowa", "J.m.", "PKWiU",
                              "Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru"})
            want.push_back(s);
        EXPECT_EQ(cat.captions(), want) << c.report;
        EXPECT_EQ(cat.typy.arr().size(), want.size()) << c.report;
        EXPECT_EQ(cat.pola.arr().size(), want.size()) << c.report;
    }
}

// The month name of a row: the month's name within the year, eleven blanks outside it.
TEST_F(ReportColumns, MonthNameOutsideTheYearIsBlank) {
    mv::PrivateScope scope;
    scope.declare("cNrMies", Value("01"));
    const Catalogue cat = documents_kind("M", false);
    struct Case {
        const char* month;
        bool blank;
    };
    for (const Case& c : {Case{"01", false}, Case{"12", false}, Case{"00", true}, Case{"13", true}}) {
        mv::assign("cNrMies", Value(c.month));
        const std::string name = cat.value_of("Nazwa miesia`ca").str();
        EXPECT_EQ(name.size(), 11u) << c.month;
        EXPECT_EQ(platform::alltrim(name).empty(), c.blank) << c.month << " '" << name << "'";
        EXPECT_EQ(cat.value_of("Nr miesia`ca").as_num(), platform::val(c.month)) << c.month;
    }
}

// The documents kind: the warehouse of the current item, three blanks past the last item; the
// GTU mark of the card with commas in place of its bars; the signs only on the summed columns.
TEST_F(ReportColumns, DocumentsKindWarehouseGtuAndSigns) {
    march();
    mv::PrivateScope scope;
    scope.declare("jaki_znak", Value(-1.0));
    for (const char* n : {"nIlosc", "nNetzBon", "nNetbezBon", "nKwPodatku", "nWartBrut", "nStanMag"})
        scope.declare(n, Value(0.0));
    for (const char* n : {"_skr_dost1", "_skr_dost2", "_skr_dost3"}) scope.declare(n, Value(""));
    const Catalogue cat = documents_kind("D");
    ASSERT_EQ(cat.mnoz.arr().size(), cat.pola.arr().size());
    db::WorkArea& p = area("pozycje");
    p.go_top();
    ASSERT_FALSE(p.eof());
    EXPECT_EQ(cat.value_of("Numer magazynu").str(),
              platform::str(db::field_num(p, "magazyn"), 3, 0));
    p.go_bottom();
    p.skip(1);
    ASSERT_TRUE(p.eof());
    EXPECT_EQ(cat.value_of("Numer magazynu").str(), "   ");

    db::WorkArea& sm = area("stan_mag");
    sm.go_top();
    {
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "oz_tow_gtu", Value("6|"));
        db::_db_unlock(0);
    }
    EXPECT_EQ(cat.value_of("Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru").str(), "6,");

    // The postcode's width in its three places, then its picture in double quotes.
    const std::string kod =
        platform::padr(std::to_string(db::field_width(area("kontrahe"), "kod")), 3);
    const auto caps = cat.captions();
    const size_t at = static_cast<size_t>(
        std::find(caps.begin(), caps.end(), "Kod pocztowy kontrahenta") - caps.begin());
    ASSERT_LT(at, caps.size());
    EXPECT_EQ(cat.typy.arr()[at].str(), "0c" + kod + "\"@R 99-999\";DajKontr ( 7 )");
    // As the generator reads it: the field's width and the whole picture, which prints the five
    // digits kept with their hyphen.
    const platform::tk::ColumnDef def = platform::tk::parse_column_def(cat.typy.arr()[at].str());
    EXPECT_EQ(def.width, db::field_width(area("kontrahe"), "kod"));
    EXPECT_EQ(def.picture, "@R 99-999");
    EXPECT_EQ(def.picker, "DajKontr ( 7 )");
    EXPECT_EQ(platform::tk::format_cell(def, Value("31000 "), def.width), "31-000");

    // The quantity and the four values enter the totals by the item's sign; nothing else does.
    const std::vector<std::string> signed_columns = {
        "Ilos`c` material`u", "Wartos`c` netto z bon.", "Wartos`c` netto bez bon.",
        "Kwota podatku", "Wartos`c` brutto pozycji"};
    const auto captions = cat.captions();
    for (size_t i = 0; i < captions.size(); ++i) {
        const bool summed = std::find(signed_columns.begin(), signed_columns.end(), captions[i]) !=
                            signed_columns.end();
        const Value& m = cat.mnoz.arr()[i];
        EXPECT_EQ(!m.is_nil(), summed) << captions[i];
        if (summed) {
            EXPECT_EQ(platform::expr::eval_block(m).as_num(), -1) << captions[i];
        }
    }
}

// The stock report's catalogue: its nineteen columns in their order, every one of the first
// level, before the goods additional data.
TEST_F(ReportColumns, StockReportCatalogue) {
    mv::PrivateScope scope;
    scope.declare("aDoddane", Value::array());
    Value pola, typy, naglowki;
    stock::przyg_stan(pola, typy, naglowki);
    std::vector<std::string> got;
    for (const Value& v : naglowki.arr()) got.push_back(v.str());
    const std::vector<std::string> want = {
        "Skro`t material`u",       "Nazwa material`u",        "Grupa",
        "Ilos`c` material`u",      "Wartos`c` wg cen zakupu", "Grupa towarowa",
        "PKWiU",                   "Stawka VAT material`u",   "Skro`t nazwy dostawcy 1",
        "Skro`t nazwy dostawcy 2", "Skro`t nazwy dostawcy 3", "Kod paskowy",
        "Cena Sprzedax`y 1",       "Cena Sprzedax`y 2",       "Cena Sprzedax`y 3",
        "Waga netto",              "Waga brutto",             "Nazwa fiskalna",
        "Ilos`c` analityk dla towaru"};
    EXPECT_EQ(got, want);
    ASSERT_EQ(typy.arr().size(), want.size());
    for (const Value& t : typy.arr()) EXPECT_EQ(t.str().substr(0, 1), "1") << t.str();
}

// The stock-on-a-date catalogue: the goods code, its full name and the warehouse under their
// own captions, the stock on the date captioned as the quantity in the warehouse; the purchase
// price only over lots or without price history, so that over cards with price history the
// first sale price is the fifth column and there are 45 columns, else 46.
TEST_F(ReportColumns, StockOnADateCatalogue) {
    struct Case {
        bool sp_ceny, lots;
        size_t count;
        const char* fifth;
        const char* fifth_def;
    };
    for (const Case& c : {Case{false, false, 45, "Cena sprzedax`y 1 NETTO", "1n132;$"},
                          Case{false, true, 46, "Cena zakupu", "0n132;$"},
                          Case{true, false, 46, "Cena zakupu", "1n132;$"}}) {
        set("sp_ceny", Value(c.sp_ceny));
        Catalogue cat;
        ASSERT_TRUE(stock::przygotuj(cat.pola, cat.typy, cat.naglowki, c.lots));
        const auto captions = cat.captions();
        ASSERT_EQ(captions.size(), c.count) << c.sp_ceny << c.lots;
        EXPECT_EQ(captions[0], "Skro`t material`u");
        EXPECT_EQ(cat.typy.arr()[0].str(), "1c13 ;daj_view_mat( \"\", 1 )");
        EXPECT_EQ(captions[1], "Nazwa material`u");
        EXPECT_EQ(cat.typy.arr()[1].str(), "1c40 ;daj_view_mat( \"\", 2 )");
        EXPECT_EQ(captions[2], "Numer magazynu");
        EXPECT_EQ(cat.typy.arr()[2].str(), "1n3  ;wyb_mag(\"wybor\")$");
        EXPECT_EQ(captions[4], c.fifth);
        EXPECT_EQ(cat.typy.arr()[4].str(), c.fifth_def);
        const size_t at = c.count - 35;  // "Ilos`c` na magazynie": 12th of 46, 11th of 45
        EXPECT_EQ(captions[at], "Ilos`c` na magazynie");
        EXPECT_EQ(cat.typy.arr()[at].str(), "1n135");
        EXPECT_EQ(captions[at + 1], "Wart. wg stanu mag. i ceny zak.");
        EXPECT_EQ(captions[at + 8], "Aktualny stan na magazynie");
        EXPECT_EQ(captions.back(), "PKWiU");
    }
}

// The documents kind's catalogue as the generator gets it: every caption and definition string
// in the order they are appended (no additional document fields defined), the widths taken
// from the tables named.
TEST_F(ReportColumns, DocumentsKindCaptionsAndDefinitionsInOrder) {
    march();
    ASSERT_TRUE(db::_open_set("JM", ""));
    const auto width = [&](const char* alias, const char* field) {
        return std::to_string(db::field_width(area(alias), field));
    };
    const auto in3 = [&](const char* alias, const char* field) {
        return platform::padr(width(alias, field), 3);
    };
    const std::string dokum = "  ;daj_dokum( 10, 5, .f., .t. )";
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Skro`t material`u", "1c13 ;daj_view_mat ( \"\", 1 )"},
        {"Nazwa material`u", "1c40 ;daj_view_mat ( \"\", 2 )"},
        {"Grupa", "1s1"},
        {"Symbol dokumentu", "0c" + width("naglowek", "dokument") + dokum},
        {"Nr dokumentu", "0c25 ;"},
        {"Data dokumentu", "0d10"},
        {"Symbol dok. obcego", "0c" + width("naglowek", "dok_obcego") + dokum},
        {"Nr dok. obcego", "0c25 ;"},
        {"Numer magazynu", "0c3  ;str(wyb_mag (\"wybor\"),3)"},
        {"Ilos`c` material`u", "0n135"},
        {"Cena zakupu", "0n132;$"},
        {"Cena sp. netto", "0n132;$"},
        {"Cena sp. brutto", "0n132;$"},
        {"Cena po bon. netto", "0n132;$"},
        {"Cena po bon. brutto", "0n132;$"},
        {"Stawka VAT", "0c10"},
        {"Wartos`c` netto z bon.", "0n152"},
        {"Wartos`c` netto bez bon.", "0n152"},
        {"Kwota podatku", "0n152"},
        {"Wartos`c` brutto pozycji", "0n152"},
        {"Skro`t kontrahenta", "0c10"},
        {"Nazwa kontrahenta", "0c70"},
        {"Nr grupy kontrahenta", "0c1  ;DajKontr(11)"},
        {"Miasto kontrahenta", "0c" + in3("kontrahe", "miasto") + ";DajKontr ( 3 )"},
        {"Ulica kontrahenta", "0c" + in3("kontrahe", "ulica") + ";DajKontr ( 4 )"},
        {"Nr domu kontrahenta", "0c" + in3("kontrahe", "nr_d") + ";DajKontr ( 5 )"},
        {"Nr mieszkania kontrahenta", "0c" + in3("kontrahe", "nr_m") + ";DajKontr ( 6 )"},
        {"Kod pocztowy kontrahenta",
         "0c" + in3("kontrahe", "kod") + "\"@R 99-999\";DajKontr ( 7 )"},
        {"Poczta kontrahenta", "0c" + in3("kontrahe", "poczta") + ";DajKontr ( 8 )"},
        {"NIP kontrahenta", "0c13"},
        {"REGON kontrahenta", "0c15 ;DajKontr(10)"},
        {"NIP UE kontrahenta", "0c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)"},
        {"Uwagi dla przedmiotu obrotu", "1c" + width("stan_mag", "uwagi")},
        {"Grupa towarowa",
         "1c" + in3("grupy", "nazwa") + ";ViewGroups( \"wybor\", .f., NIL, .f. )"},
        {"J.m.", "1c" + in3("jm", "nazwa") + ";slownik_jm()"},
        {"Uwagi dla dokumentu", "0c" + in3("naglowek", "uwagi")},
        {"PKWiU", "1c18 ;SlowPKWiUg()"},
        {"E-mail kontrahenta", "0c" + in3("kontrahe", "email")},
        {"Data kontrahenta", "0d10"},
        {"Uwagi 1 kontrahenta", "0c" + in3("kontrahe", "uwagi1")},
        {"Uwagi 2 kontrahenta", "0c" + in3("kontrahe", "uwagi2")},
        {"Pesel kontrahenta", "0c" + in3("kontrahe", "pesel")},
        {"Nr dowodu kontrahenta", "0c" + in3("kontrahe", "dow_os")},
        {"Data wydania dowodu kontrahenta", "0d10"},
        {"Organ wydajaja`cy dowo`d tox`samos`ci kontrahenta",
         "0c" + in3("kontrahe", "organ_wyd")},
        {"ILN kontrahenta", "0c" + in3("kontrahe", "iln")},
        {"Stan magazynowy", "0n135;$"},
        {"Uwagi FK", "0c" + in3("naglowek", "uwagi_fk")},
        {"Data dostawy dokumentu", "0d10"},
        {"Data dostawy pozycji", "0d10"},
        {"Skro`t nazwy dostawcy 1", "1c10 ;DajKontr(1)"},
        {"Skro`t nazwy dostawcy 2", "1c10 ;DajKontr(1)"},
        {"Skro`t nazwy dostawcy 3", "1c10 ;DajKontr(1)"},
        {"Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru",
         "1c" + in3("stan_mag", "oz_tow_gtu") + ";daj_ozgtu()"},
        {"Nr teleksu", "0c" + in3("kontrahe", "telex")},
    };
    const Catalogue cat = documents_kind("D");
    const auto& caps = cat.naglowki.arr();
    const auto& defs = cat.typy.arr();
    ASSERT_EQ(defs.size(), caps.size());
    EXPECT_EQ(caps.size(), want.size());
    for (size_t i = 0; i < std::min(caps.size(), want.size()); ++i) {
        EXPECT_EQ(caps[i].str(), want[i].first) << "column " << i + 1;
        EXPECT_EQ(defs[i].str(), want[i].second) << "column " << i + 1 << " " << want[i].first;
    }
    db::_close_set("JM");
}

// The definition strings of the monthly turnover kind and of the stock report, in their order,
// the widths taken from the tables named.
TEST_F(ReportColumns, MonthlyAndStockDefinitionsInOrder) {
    ASSERT_TRUE(db::_open_set("JM", ""));
    const auto width = [&](const char* alias, const char* field) {
        return std::to_string(db::field_width(area(alias), field));
    };
    const auto in3 = [&](const char* alias, const char* field) {
        return platform::padr(width(alias, field), 3);
    };
    const std::string groups =
        "1c" + in3("grupy", "nazwa") + ";ViewGroups( \"wybor\", .f., NIL, .f. )";
    const auto definitions = [](const Value& typy) {
        std::vector<std::string> out;
        for (const Value& v : typy.arr()) out.push_back(v.str());
        return out;
    };
    {
        mv::PrivateScope scope;
        scope.declare("cNrMies", Value("03"));
        const Catalogue cat = documents_kind("M", true, true);
        const std::vector<std::string> want = {
            "1c13 ;daj_view_mat ( \"\", 1 )", "1c40 ;daj_view_mat ( \"\", 2 )", "1s1",
            "0n2  ;$", "0c11 ;G_wyb_okresu()", "0n135;", "0n152;", "0n152", "0n152", "0n152",
            "0n152", "1c" + width("stan_mag", "uwagi"), groups,
            "1c" + in3("jm", "nazwa") + ";slownik_jm()", "1c18 ;SlowPKWiUg()",
            "1c" + in3("stan_mag", "oz_tow_gtu") + ";daj_ozgtu()"};
        EXPECT_EQ(definitions(cat.typy), want);
    }
    {
        mv::PrivateScope scope;
        scope.declare("aDoddane", Value::array());
        Value pola, typy, naglowki;
        stock::przyg_stan(pola, typy, naglowki);
        const std::vector<std::string> want = {
            "1c13 ;daj_view_mat ( \"\", 1 )", "1c40 ;daj_view_mat ( \"\", 2 )", "1s1", "1n135;",
            "1n152;", groups, "1c18 ;SlowPKWiUg()", "1c10  ;", "1c10 ;DajKontr(1)",
            "1c10 ;DajKontr(1)", "1c10 ;DajKontr(1)", "1c30 ;", "1n132;", "1n132;", "1n132;",
            "1n135;", "1n135;", "1c40 ;daj_view_mat ( \"\", 3 )", "1n 7 ;"};
        EXPECT_EQ(definitions(typy), want);
    }
    db::_close_set("JM");
}

}  // namespace
}  // namespace report_testing
