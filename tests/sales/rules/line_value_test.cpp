// The value of a line of the sales document under edit: net and gross documents, discounts by
// either rounding setting, overflow, lines without VAT, typed VAT kept, the goods stage.
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/suite/vat_rates.h"
#include "rules_fixture.h"
#include "sales/sales.h"
#include "tests/support/oss_rates.h"

using namespace platform;
using namespace rules_testing;

namespace {

// Both rate lists start empty for each test, so rate sums gathered by one test can't reach the
// next.
class RulesLineValue : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        set("new_stawki", Value::array());
        set("old_stawki", Value::array());
    }
};

// Each row is one line valued from scratch. In a net document the VAT is added: 3 x 9.99 = 29.97,
// and 23 % of it is 6.89. In a gross one it is taken out of the product: 3 x 12.29 = 36.87 holds
// 36.87 x 23 / 123 = 6.89, which leaves 29.98 net.
TEST_F(RulesLineValue, LineIsValuedFromPriceAndQuantityByTheDocumentsPricing) {
    struct C {
        const char* what;
        bool netto;
        const char* vat;
        double ilosc, cena, bon;
        double pobon, wart_obl, net, vat_amount, gross, bonifik, header_discount;
    } cases[] = {
        {"net, 23 %", true, "S", 3, 9.99, 0, 9.99, 29.97, 29.97, 6.89, 36.86, 0, 0},
        {"gross, 23 %: VAT split off the gross value", false, "S", 3, 12.29, 0, 12.29, 29.98, 29.98,
         6.89, 36.87, 0, 0},
        {"net, 8 %, 10 % discount", true, "T", 2, 100, 10, 90, 200, 180, 14.4, 194.4, 20, 20},
        {"gross, 23 %, 10 % discount: net discount plus its VAT in the header", false, "S", 1, 123,
         10, 110.7, 100, 90, 20.7, 110.7, 10, 12.3},
        {"net, 33.33 % off 9.99", true, "S", 1, 9.99, 33.33, 6.66, 9.99, 6.66, 1.53, 8.19, 3.33,
         3.33},
        {"net, a negative correction line", true, "S", -2, 10, 0, 10, -20, -20, -4.6, -24.6, 0, 0},
        {"net, zero rate", true, "E", 4, 2.5, 0, 2.5, 10, 10, 0, 10, 0, 0},
    };
    // The rows share one document, so the totals, the header discount and the rate list are
    // cleared before each; otherwise the sums of the earlier rows would still stand in the checks
    // below.
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        set("_czy_vat", Value(c.netto));
        set("global_wart", money(0));
        set("global_podat", money(0));
        set("_bonifik_n", money(0));
        set("new_stawki", Value::array());
        line("A", c.ilosc, c.cena, c.vat, c.bon);
        ASSERT_TRUE(sales::_oblicz(Value(6)));
        EXPECT_DOUBLE_EQ(num("cena_pobon"), c.pobon);
        EXPECT_DOUBLE_EQ(num("wart_obl"), c.wart_obl);
        EXPECT_DOUBLE_EQ(num("wartosc_p"), c.net);
        EXPECT_DOUBLE_EQ(num("kw_podatku"), c.vat_amount);
        EXPECT_DOUBLE_EQ(num("wart_brut"), c.gross);
        EXPECT_DOUBLE_EQ(num("bonifik_p"), c.bonifik);
        // In the discounted gross row 123.00 falls to 110.70. The line records the net part, 100 -
        // 90 = 10, while the header holds the whole 12.30, that is 10 and its 2.30 VAT.
        EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), c.header_discount);
        EXPECT_DOUBLE_EQ(memvar::num("global_wart"), c.net);
        EXPECT_DOUBLE_EQ(memvar::num("global_podat"), c.vat_amount);
        EXPECT_FALSE(memvar::log("czy_przekroczony"));
    }
}

// With the setting on, the discount is rounded and then subtracted; with it off, the reduced price
// is rounded. Half of 0.07 is 0.035: the first way takes off 0.04 and leaves 0.03, the second
// rounds 0.035 up to 0.04. At 9.99 both ways meet at 6.66, so only the 0.07 rows tell the settings
// apart.
TEST_F(RulesLineValue, DiscountRoundingSettingDecidesWhatIsRounded) {
    struct C {
        bool per_unit;
        double cena, bon, pobon;
    } cases[] = {
        {true, 9.99, 33.33, 6.66}, {false, 9.99, 33.33, 6.66}, {true, 0.07, 50, 0.03},
        {false, 0.07, 50, 0.04},   {true, 10, 0, 10},          {false, 10, 100, 0},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(std::to_string(c.cena) + " at " + std::to_string(c.bon));
        set("sp_bonifki", Value(c.per_unit));
        line("A", 1, c.cena, "S", c.bon);
        sales::_oblicz(Value(8));
        EXPECT_DOUBLE_EQ(num("cena_pobon"), c.pobon);
    }
}

TEST_F(RulesLineValue, ProductAboveTheFieldLimitStopsTheComputation) {
    line("A", 1000000, 1000000);
    // The 7 is a marker: finding it unchanged after the call shows that the VAT step was not
    // reached.
    put("kw_podatku", money(7));
    keys().key(13);
    sales::_oblicz(Value(5));
    EXPECT_TRUE(memvar::log("czy_przekroczony"));
    EXPECT_DOUBLE_EQ(num("wart_obl"), 0);
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 7);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 0);
}

// The net value is worked out anew, 2 x 50 = 100, but the VAT stays as typed and the gross value
// is built on it: 100 + 4.56 = 104.56.
TEST_F(RulesLineValue, WaivedTaxKeepsTheTypedVatThroughRecomputation) {
    line("A", 2, 50, "2");
    put("kw_podatku", money(4.56));
    sales::_oblicz(Value(5));
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 100);
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 4.56);
    EXPECT_DOUBLE_EQ(num("wart_brut"), 104.56);
}

// The line carries the 23 % symbol, yet the document's kind decides: no VAT is worked out and
// gross equals net.
TEST_F(RulesLineValue, KindOutsideTheVatRegisterGetsNoVatOnItsLines) {
    kind("Rn ", "3", "RN");
    kinds_ready("Rn ");
    line("A", 2, 50, "S");
    sales::_oblicz(Value(6));
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 100);
    EXPECT_DOUBLE_EQ(num("wart_brut"), 100);
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 0);
}

// Same kind and line as in the test before; the offer flag alone brings the VAT back, 23 % of 100.
TEST_F(RulesLineValue, OfferOfAKindOutsideTheVatRegisterCarriesVat) {
    kind("Rn ", "3", "RN");
    kinds_ready("Rn ");
    set("czy_oferta", Value(true));
    line("A", 2, 50, "S");
    sales::_oblicz(Value(6));
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 100);
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 23);
    EXPECT_DOUBLE_EQ(num("wart_brut"), 123);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 23);
}

TEST_F(RulesLineValue, RateChangeValuesOnlyTheVat) {
    line("A", 2, 50, "S");
    sales::_oblicz(Value(6));
    ASSERT_DOUBLE_EQ(num("kw_podatku"), 23);
    put("vat_symbol", Value("T"));
    set("tab_fast", Value::array({money(100), money(23), Value("S"), Value("D")}));
    // Before this call tab_fast is given the values the line had under the old rate. The net value
    // stays at 100 and only the VAT and gross follow the new rate: 8 and 108.
    sales::_oblicz(Value(11));
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 100);
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 8);
    EXPECT_DOUBLE_EQ(num("wart_brut"), 108);
}

// The line still works out its own discount of 10, but the 5 already in the header is neither
// replaced nor added to.
TEST_F(RulesLineValue, CorrectionsLeaveTheHeaderDiscountAlone) {
    set("_faktura", Value(12.0, 2, 0));
    set("_bonifik_n", money(5));
    line("A", 1, 100, "S", 10);
    sales::_oblicz(Value(6));
    EXPECT_DOUBLE_EQ(num("bonifik_p"), 10);
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 5);
}

TEST_F(RulesLineValue, GeneralCorrectionLineWithoutOldRateTakesItsCurrentOne) {
    set("_faktura", Value(15.0, 2, 0));
    line("A", 1, 100, "T");
    sales::_oblicz(Value(11));
    // Elements count from 1, and the third is the rate symbol the line had before.
    EXPECT_EQ(memvar::value("tab_fast").at(3).str(), "T");
}

TEST_F(RulesLineValue, GoodsStageFillsTheLineFromTheCardAndAKnownPrice) {
    const uint32_t c = card("TOWAR1", "T");
    card("USLUGA", "S", 0, "u");
    area("stan_mag").go_to(c);
    line("TOWAR1", 3, 0, " ");
    // The fourth argument is the known price. It is rounded to 12.35 before it is multiplied, so
    // the value is 3 x 12.35 = 37.05 and the 8 % VAT 2.964 becomes 2.96.
    sales::_oblicz(Value(2), Value(), Value(), Value(12.346, 13, 3));
    EXPECT_EQ(text("jm"), "szt   ");
    EXPECT_EQ(text("vat_symbol"), "T");
    EXPECT_EQ(text("old_vat"), "T");
    EXPECT_DOUBLE_EQ(num("cena_sp"), 12.35);
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 37.05);
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 2.96);

    // The second card was added straight after the first, hence record c + 1; a card added between
    // them would break this step.
    area("stan_mag").go_to(c + 1);
    line("USLUGA", 0, 0, " ");
    sales::_oblicz(Value(2), Value(), Value(), Value(80.0, 13, 2));
    // The service was entered with quantity 0 and gets 1, so its value is the price itself, 80,
    // with 18.40 VAT.
    EXPECT_DOUBLE_EQ(num("ilosc"), 1);
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 80);
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 18.4);
}

}  // namespace

namespace {

TEST_F(RulesLineValue, OneStopShopLineTakesTheCountrysRate) {
    // The rates of the OSS country DE in force: 1 "A" 19 %, 2 "B" 7 %; the suite's OSS table
    // knows DE 7 % as 5. The line names its rate by that identifier.
    ASSERT_TRUE(suite::load_vat_rates(
        {{1, "DE", 1, "A", 19, "19%", true}, {1, "DE", 2, "B", 7, "7%", true}}, 1, "DE"));
    zel_test::add_oss_rates({{1, "DE", 19, "P"}, {5, "DE", 7, "O"}});
    set("os_panstwo", Value("DE"));
    set("os_dost_usl", Value::array(2));
    line("A", 2, 50, " ");
    put("nazwa_mat", Value("Towar A"));
    put("id_st_oss", Value(5.0, 3, 0));
    sales::_oblicz(Value(6));
    EXPECT_DOUBLE_EQ(num("wart_obl"), 100);
    // Identifier 5 leads to the 7 % rate, giving 7 on 100; the line's own rate symbol is blank and
    // plays no part.
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 7);
    EXPECT_DOUBLE_EQ(num("wart_brut"), 107);
    const Value& lista = memvar::value("os_dost_usl");
    // The list was created with two empty elements, so the second being an array shows that the
    // call filled it; this is asserted first because the next checks index into it.
    ASSERT_TRUE(lista.at(2).is_array());
    EXPECT_EQ(platform::alltrim(lista.at(2).at(1).str()), "Towar A");
    EXPECT_DOUBLE_EQ(lista.at(2).at(2).num(), 2);
    // Without an OSS rate the price stage gives no value before discount.
    line("B", 2, 50, " ");
    sales::_oblicz(Value(6));
    EXPECT_DOUBLE_EQ(num("wart_obl"), 0);
}

}  // namespace
