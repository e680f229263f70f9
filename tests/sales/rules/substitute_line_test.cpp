// A substitute put into the current sales line: from the quantity check when the goods lack
// stock (the former goods' booking given back for the quantity booked before, the substitute
// checked for the quantity asked), and from the item browse's key (the line given its former
// goods back when the substitute lacks stock); the line's part in the VAT totals counted as new;
// a substitute without its goods card leaves the line as it was.
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "goods/hooks.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "rules_fixture.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"

using namespace platform;
using namespace rules_testing;

namespace {

class RulesSubstituteLine : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        ASSERT_TRUE(db::_open_set("ZAMIEN", ""));
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
        set("sp_zamien", Value(2.0, 1, 0));
        set("ujemna_sprz", Value(1.0, 2, 0));
        set("_typ", Value("rozchod"));
        set("sp_ilosc", Value(3.0, 1, 0));
        set("p_query", Value(1.0));
        set("sp_kolory", Value(2));
        set("os_panstwo", Value(""));
        // The line's sale price: the sale price 1 of the card STAN_MAG stands on.
        price = std::make_unique<Price>(sales::sale_price_of_card, [](const std::string&) {
            return db::field_num(*db::areas().find("stan_mag"), "cena1");
        });
    }
    void TearDown() override {
        price.reset();
        RulesTest::TearDown();
    }
    // `zam` may stand in for `mat` (warehouse 1, purchase price 5.00 of the cards).
    void substitute(const char* mat, const char* zam) {
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value(mat)},
                       {"cena", Value(5.0, 13, 2)},
                       {"magazyn", Value(1.0, 3, 0)},
                       {"zamiennik", Value(zam)},
                       {"cen_zam", Value(5.0, 13, 2)},
                       {"mag_zam", Value(1.0, 3, 0)},
                       {"typ_zam", Value(0.0)}});
        db::areas().select_area(area("tymczas").number());
    }
    void on_card(uint32_t rec, const char* field, Value v) {
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        m.go_to(rec);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, field, v);
        m.table().flush_record();
        db::_db_unlock(0);
    }
    void select_line(uint32_t r) {
        area("tymczas").go_to(r);
        db::areas().select_area(area("tymczas").number());
    }
    Value fast(size_t i) { return memvar::value("tab_fast").arr()[i]; }
    using Price = decltype(sales::sale_price_of_card)::StandIn;
    std::unique_ptr<Price> price;
};

// Booked 5, asked 8 with 6 on hand: " Zamiennik " and the substitute chosen; the former goods
// get their 5 back, the line holds the substitute with the 8 asked, checked and booked for it.
TEST_F(RulesSubstituteLine, AShortLineTakesTheSubstituteForTheQuantityAsked) {
    const uint32_t a = card("A", "S", 6);
    const uint32_t b = card("B", "T", 20);
    on_card(a, "zdjety", Value(5.0, 13, 5));
    on_card(b, "cena1", Value(14.0, 13, 2));
    on_card(b, "jm", Value("kg"));
    substitute("A", "B");
    const uint32_t r = line("A", 8, 10);
    set("tab_fast", Value::array({money(80), money(18.4), Value("S"), Value("Q")}));
    // " Zamiennik " in the choice; in the window Enter on B and yes to the choice.
    keys().key(term::K_RIGHT).key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    ASSERT_TRUE(sales::s_ok_ilosc(5));
    EXPECT_EQ(keys().pending(), 0u) << term::screen_text();
    select_line(r);
    EXPECT_EQ(rtrim(text("material")), "B");
    EXPECT_DOUBLE_EQ(num("ilosc"), 8);
    EXPECT_EQ(text("vat_symbol"), "T");
    EXPECT_EQ(rtrim(text("jm")), "kg");
    EXPECT_EQ(rtrim(text("nazwa_mat")), "Towar B");
    EXPECT_DOUBLE_EQ(num("cena_sp"), 14);
    EXPECT_DOUBLE_EQ(stock(a, "zdjety"), 0);
    EXPECT_DOUBLE_EQ(stock(b, "zdjety"), 8);
    // Counted as a new line of the substitute's rate.
    EXPECT_EQ(fast(0).as_num(), 0);
    EXPECT_EQ(fast(1).as_num(), 0);
    EXPECT_EQ(fast(2).as_str(), "T");
    EXPECT_EQ(db::areas().current_area(), area("tymczas").number());
}

// On a one-stop-shop document the line keeps its OSS rate in the totals' key, marked as goods
// or a service by the substitute's type.
TEST_F(RulesSubstituteLine, OnAnOssDocumentTheLineKeepsItsOssRate) {
    set("os_panstwo", Value("DE"));
    for (const char* grupa : {"t", "u"}) {
        SCOPED_TRACE(grupa);
        const std::string a = std::string("A") + grupa, b = std::string("B") + grupa;
        card(a.c_str(), "S", 10);
        card(b.c_str(), "T", 10, grupa);
        substitute(a.c_str(), b.c_str());
        line(a.c_str(), 2, 10);
        put("id_st_oss", Value(7.0, 3, 0));
        set("tab_fast", Value::array({money(20), money(4.6), Value(7.0, 3, 0), Value("Q")}));
        keys().key(term::K_ENTER).key(term::K_ENTER);
        EXPECT_TRUE(goods::above::wpr_zamiennik(2, 0, false));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(rtrim(text("material")), b);
        EXPECT_EQ(fast(0).as_num(), 0);
        EXPECT_EQ(fast(2).as_num(), 7);
        EXPECT_EQ(fast(3).as_str(), std::string(grupa) == "u" ? "U" : "D");
    }
}

// A substitute sold as a recipe realised during the sale marks the line as a recipe, in the
// register with price history only.
TEST_F(RulesSubstituteLine, ARecipeSubstituteMarksTheLineInTheRegisterWithPriceHistory) {
    for (bool history : {false, true}) {
        SCOPED_TRACE(history);
        set("sp_ceny", Value(!history));
        const std::string a = history ? "AH" : "A", b = history ? "BH" : "B";
        const uint32_t ca = card(a.c_str(), "S", 10);
        const uint32_t cb = card(b.c_str(), "S", 10);
        on_card(cb, "skladniki", Value("R1"));
        on_card(cb, "typ_rec", Value(2.0));
        const double cena = history ? 0 : 5;
        if (history) {
            on_card(ca, "cena", Value(0.0, 13, 2));
            on_card(cb, "cena", Value(0.0, 13, 2));
        }
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value(a)},
                       {"cena", Value(cena, 13, 2)},
                       {"magazyn", Value(1.0, 3, 0)},
                       {"zamiennik", Value(b)},
                       {"cen_zam", Value(cena, 13, 2)},
                       {"mag_zam", Value(1.0, 3, 0)},
                       {"typ_zam", Value(0.0)}});
        line(a.c_str(), 0, 10);
        put("cena", Value(cena, 13, 2));
        keys().key(term::K_ENTER).key(term::K_ENTER);
        EXPECT_TRUE(goods::above::wpr_zamiennik(2, 0, false));
        EXPECT_EQ(keys().pending(), 0u) << term::screen_text();
        EXPECT_EQ(rtrim(text("material")), b);
        EXPECT_EQ(db::field_value(area("tymczas"), "czy_recep").as_log(), history);
    }
}

// With the substitutes off for the line (the check's 0) or nothing to offer, nothing is asked
// and the line stays as it is; a chosen substitute whose goods card is gone is said, the line
// unchanged.
TEST_F(RulesSubstituteLine, NoSubstituteLeavesTheLineAsItWas) {
    const uint32_t a = card("A", "S", 10);
    on_card(a, "zdjety", Value(2.0, 13, 5));
    substitute("A", "C");  // C has no goods card
    line("A", 2, 10);
    EXPECT_FALSE(goods::above::wpr_zamiennik(0, 2, false));
    EXPECT_EQ(keys().pending(), 0u);
    ScreenShot shot;
    keys().key(term::K_ENTER).key(term::K_ENTER).action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(goods::above::wpr_zamiennik(2, 2, false));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Nie znaleziono zamienika: C o cenie: 5.00"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("w magazynie: 1 !"), std::string::npos) << shot.text;
    EXPECT_EQ(rtrim(text("material")), "A");
    EXPECT_DOUBLE_EQ(num("ilosc"), 2);
    EXPECT_DOUBLE_EQ(stock(a, "zdjety"), 2);
}

// From the item browse: a line of quantity 0 takes the substitute without a quantity check; a
// substitute short of the line's quantity is refused and the line shows its former goods, booked
// as before.
TEST_F(RulesSubstituteLine, TheBrowsesSubstituteIsCheckedForTheLinesQuantity) {
    const uint32_t a = card("A", "S", 10);
    const uint32_t b = card("B", "T", 2);
    substitute("A", "B");
    line("A", 0, 10);
    // The question, then B chosen; no quantity check (it would refuse a quantity of 0).
    keys().key('T').key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_TRUE(goods::above::wpr_zam_1(1));
    EXPECT_EQ(keys().pending(), 0u) << term::screen_text();
    EXPECT_EQ(rtrim(text("material")), "B");

    // A line of 2 booked: the substitute takes the 2 off its own stock, the former goods get
    // theirs back.
    const uint32_t c = card("C", "S", 10);
    const uint32_t d = card("D", "T", 10);
    substitute("C", "D");
    on_card(c, "zdjety", Value(2.0, 13, 5));
    const uint32_t two = line("C", 2, 10);
    keys().key('T').key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_TRUE(goods::above::wpr_zam_1(1));
    EXPECT_EQ(keys().pending(), 0u) << term::screen_text();
    select_line(two);
    EXPECT_EQ(rtrim(text("material")), "D");
    EXPECT_EQ(rtrim(text("nazwa_mat")), "Towar D");  // the browse's name line
    EXPECT_DOUBLE_EQ(num("ilosc"), 2);
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 0);
    EXPECT_DOUBLE_EQ(stock(d, "zdjety"), 2);

    const uint32_t r = line("A", 4, 10);
    on_card(a, "zdjety", Value(4.0, 13, 5));
    // B holds 2: the maximum is declined.
    keys().key('T').key(term::K_ENTER).key(term::K_ENTER).key('N');
    EXPECT_FALSE(goods::above::wpr_zam_1(1));
    EXPECT_EQ(keys().pending(), 0u) << term::screen_text();
    select_line(r);
    EXPECT_EQ(rtrim(text("material")), "A");
    EXPECT_EQ(rtrim(text("nazwa_mat")), "Towar A");
    EXPECT_DOUBLE_EQ(num("ilosc"), 4);
    EXPECT_EQ(text("vat_symbol"), "S");
    EXPECT_DOUBLE_EQ(stock(a, "zdjety"), 4);
    EXPECT_DOUBLE_EQ(stock(b, "zdjety"), 0);
}

}  // namespace
