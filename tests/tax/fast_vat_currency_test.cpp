// The totals line of a currency document under edit with gross prices: the PLN gross is the
// currency gross converted once, the PLN VAT the currency VAT converted, and the PLN net the
// difference of the two, so that the three PLN figures add up.
#include <string>

#include "platform/term/console.h"
#include "tax/tax.h"
#include "tax_fixture.h"

using namespace platform;
using namespace tax_testing;

namespace {

class FastVatCurrency : public TaxTest {
  protected:
    void SetUp() override {
        TaxTest::SetUp();
        set("_czy_vat", Value(false));  // gross prices
        set("_faktura", Value(1));
        set("_dokument", Value("Fa "));
        set("sp_stawki", Value(true));
        set("global_wart", Value(0));
        set("global_podat", Value(0));
        set("_DefRows", Value(25));
        set("sp_sumazop", Value(false));
        set("jest_waluta", Value(true));
    }
};

TEST_F(FastVatCurrency, PlnLineOfGrossPricesConvertsTheGrossOnce) {
    // 23 %: the gross 41.00 splits into 33.33 and 7.67. At 4.0004 the PLN gross is 164.02
    // (164.0164), the PLN VAT 30.68 (30.683068), so the PLN net is 133.34, where the net
    // converted alone would give 133.33 (133.333332) and a gross of 164.01.
    set("_wart_kursu", Value(4.0004));
    term::cls();
    Value nowe = Value::array();
    for (int i = 1; i <= suite::lstawek(); ++i)
        nowe.arr().push_back(Value::array({Value(0.0, 15, 2), Value(0.0, 15, 2)}));
    Line l;
    l.symbol = "S";
    l.net = 33.33;
    l.vat = 7.67;
    edit_line(l);
    Value old;
    ASSERT_TRUE(tax::vat::daj_fast_vat(
        "sp", Value(true), Value::array({Value(0.0, 15, 2), Value(0.0, 15, 2), Value(""), Value("D")}),
        old, nowe));
    // In the currency at R-6: net, VAT, gross.
    EXPECT_EQ(term::text_at(19, 10, 15), "          33.33");
    EXPECT_EQ(term::text_at(19, 33, 15), "           7.67");
    EXPECT_EQ(term::text_at(19, 59, 15), "          41.00");
    // In PLN at R-5.
    EXPECT_EQ(term::text_at(20, 10, 15), "         133.34");
    EXPECT_EQ(term::text_at(20, 33, 15), "          30.68");
    EXPECT_EQ(term::text_at(20, 59, 15), "         164.02");
}

}  // namespace
