#include "platform/core/dates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

class ServicesDialogs : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        open("KONTRAHE|NAGLOWEK|DOKUMENT|STAN_MAG");
        ASSERT_TRUE(sales::przep_tymczas());
        set("_faktura", Value(1));
        set("_dokument", Value("Fa "));
        set("wtorny_paragon", Value("   "));
        set("_NIP_parag", Value("123"));
        set("_kontrahent", Value("     1"));
        set("global_wart", Value(0));
        set("global_podat", Value(0));
        set("tab_fast", Value::array(4));
        set("sp_stawki", Value(1));
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("ALFA")},
                         {"osoba", Value("Jan")}});
    }
};

TEST_F(ServicesDialogs, ReceiptPlannedForAGrossInvoice) {
    set("_czy_vat", Value(false));
    keys().key('T').key(term::K_ENTER);   // yes, then the first receipt kind
    EXPECT_FALSE(sales::wtor_paragon());  // nothing to convert
    EXPECT_EQ(memvar::text("wtorny_paragon"), "Pa ");
    EXPECT_EQ(memvar::text("_NIP_parag"), "");  // the printer does not print the NIP
    // Declining clears the plan.
    keys().key('N');
    EXPECT_FALSE(sales::wtor_paragon());
    EXPECT_EQ(memvar::text("wtorny_paragon"), "   ");
}

TEST_F(ServicesDialogs, ReceiptOfANetInvoiceSwitchesToGross) {
    line({{"material", Value("A")}, {"cena_sp", Value(100)}, {"vat_symbol", Value("S")}});
    keys().key('T').key(term::K_ENTER).key('T');
    EXPECT_TRUE(sales::wtor_paragon());
    EXPECT_FALSE(memvar::log("_czy_vat"));
    EXPECT_EQ(num("tymczas", 1, "cena_sp"), 123);
    // The switch refused: planned in net prices.
    set("_czy_vat", Value(true));
    keys().key('T').key(term::K_ENTER).key('N');
    EXPECT_FALSE(sales::wtor_paragon(Value(true)));
    EXPECT_TRUE(memvar::log("_czy_vat"));
}

TEST_F(ServicesDialogs, AuthorisedPersonStoredOnTheCustomerWithF2) {
    set("_osoba", Value(std::string(20, ' ')));
    set("_osoba_pr", Value(""));
    keys().type("Anna").key(-1).key(term::K_ENTER);
    sales::inputosoba(true);
    EXPECT_EQ(rtrim(memvar::text("_osoba")), "Anna");
    EXPECT_EQ(rtrim(memvar::text("_osoba_pr")), "Anna");
    EXPECT_EQ(rtrim(text("kontrahe", 1, "osoba")), "Anna");
    // Esc: the receipt's copy is not touched.
    set("_osoba_pr", Value("x"));
    keys().key(term::K_ESC);
    sales::inputosoba(true);
    EXPECT_EQ(memvar::text("_osoba_pr"), "x");
}

TEST_F(ServicesDialogs, SalePriceFromTheGoodsCard) {
    set("sp_ceny", Value(false));
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("A")},
                     {"magazyn", Value(1)},
                     {"vat_symbol", Value("S")},
                     {"czy_brut", Value(true)},
                     {"cena1", Value(123)},
                     {"cena2", Value(246)}});
    const uint32_t r = line({{"material", Value("A")}, {"magazyn", Value(1)}});
    area("tymczas").go_to(r);
    keys().key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_TRUE(sales::ceny_sp());
    EXPECT_EQ(num("tymczas", r, "cena_sp"), 200);  // price 2 net of its VAT
    EXPECT_EQ(db::areas().current(), &area("tymczas"));
    set("_czy_vat", Value(false));
    keys().key(term::K_ENTER);
    EXPECT_TRUE(sales::ceny_sp());
    EXPECT_EQ(num("tymczas", r, "cena_sp"), 123);
    keys().key(term::K_ESC);
    EXPECT_FALSE(sales::ceny_sp());
    EXPECT_EQ(num("tymczas", r, "cena_sp"), 123);
}

}  // namespace
