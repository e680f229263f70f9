/*
 * Checks the net and VAT totals that sales::daj_wart_vat forms from the lines of the work table. A
 * test adds lines with ready amounts, sets the public flags that describe the document, makes the
 * call and reads global_wart and global_podat. When the second argument is a logical true, the
 * totals are also written to the console, and the tests read them back by row and column. Loops
 * over cases rebuild the whole fixture, since lines and flags would otherwise carry over.
 */
#include "documents/documents.h"
#include "platform/core/numfmt.h"
#include "platform/term/console.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

class ServicesTotals : public ServicesTest {
  protected:
    // Both totals start at -1, so a computed 0, as for an empty table, can be told from a variable
    // that was never written. Tests change flags after this has run, because it publishes them all
    // anew.
    void SetUp() override {
        ServicesTest::SetUp();
        open("DOKUMENT");
        ASSERT_TRUE(documents::przep_dok());
        ASSERT_TRUE(sales::przep_tymczas());
        set("_faktura", Value(1));
        set("_dokument", Value("FV "));
        set("sp_stawki", Value(true));
        set("global_wart", Value(-1));
        set("global_podat", Value(-1));
        set("global_opak", Value(0));
        set("sp_sumazop", Value(false));
        set("czy_oferta", Value(false));
        set("czy_zamowienie", Value(false));
        set("_DefRows", Value(25));
    }
    // Writes to the record baza_dok stands on and does not look the kind up, so the pointer must
    // not have been moved elsewhere.
    void register_kind(const char* ewid) {
        db::WorkArea& b = area("baza_dok");
        db::put_field(b, "rodz_ewid", Value(ewid));
        b.table().flush_record();
    }
    // Three lines at three rates, net 100 / 50 / 20.
    void three_rates() {
        // The VAT amounts are given, not worked out from a rate. They add up to 23 + 4 + 1 = 28,
        // so the gross is 170 + 28 = 198, the figures the tests below expect.
        line({{"material", Value("A")},
              {"vat_symbol", Value("S")},
              {"wartosc_p", Value(100)},
              {"kw_podatku", Value(23)}});
        line({{"material", Value("B")},
              {"vat_symbol", Value("T")},
              {"wartosc_p", Value(50)},
              {"kw_podatku", Value(4)}});
        line({{"material", Value("C")},
              {"vat_symbol", Value("O")},
              {"wartosc_p", Value(20)},
              {"kw_podatku", Value(1)}});
    }
    double wart() { return memvar::num("global_wart"); }
    double podat() { return memvar::num("global_podat"); }
};

// Kinds 2 and 4 give sp_sn unless a flag turns them to sp: czy_kasa for 2, czy_parag for 4. Kinds
// 12 and 14 give sp_kor, 14 even with both flags set.
TEST_F(ServicesTotals, KindRule) {
    struct Case {
        double faktura;
        bool kasa, parag;
        const char* rodzaj;
    } cases[] = {{1, false, false, "sp"},      {2, false, false, "sp_sn"},
                 {4, false, false, "sp_sn"},   {2, true, false, "sp"},
                 {4, false, true, "sp"},       {11, false, false, "sp"},
                 {12, false, false, "sp_kor"}, {14, true, true, "sp_kor"}};
    // The fixture is not rebuilt here, so all three variables are set on every pass; a flag left
    // from the case before would change the result.
    for (const Case& c : cases) {
        set("_faktura", Value(c.faktura));
        set("czy_kasa", Value(c.kasa));
        set("czy_parag", Value(c.parag));
        EXPECT_EQ(sales::rodzaj_vat(), c.rodzaj) << c.faktura;
    }
}

TEST_F(ServicesTotals, EmptyTableGivesZero) {
    EXPECT_TRUE(sales::daj_wart_vat("sp"));
    EXPECT_EQ(wart(), 0);
    EXPECT_EQ(podat(), 0);
}

TEST_F(ServicesTotals, ThreeRatesOfANetDocument) {
    three_rates();
    EXPECT_TRUE(sales::daj_wart_vat("sp"));
    EXPECT_DOUBLE_EQ(wart(), 170);
    EXPECT_DOUBLE_EQ(podat(), 28);
    // The call also leaves figures by rate: the VAT of T alone is 4. A missing entry reads as -1
    // and fails.
    EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("T"), 2).value_or(-1), 4);
}

TEST_F(ServicesTotals, RegisterKindWithoutVat) {
    struct Case {
        const char* what;
        bool net, p_vat, oferta;
        double wart, podat;
    } cases[] = {
        {"net prices", true, true, false, 170, 0},
        {"gross prices, VAT register", false, true, false, 198, 0},
        {"gross prices, no VAT register", false, false, false, 170, 0},
        {"an offer keeps its VAT", true, true, true, 170, 28},
    };
    // With the register kind RN the VAT total is 0. Its 28 is added to the value only for gross
    // prices with p_vat on, 170 + 28 = 198; in the other two RN cases the value stays 170. An
    // offer is exempt from the rule and keeps 170 and 28.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        three_rates();
        register_kind("RN");
        set("_czy_vat", Value(c.net));
        set("p_vat", Value(c.p_vat));
        set("czy_oferta", Value(c.oferta));
        // Gross lines hold the same split so that every case sums the same lines.
        sales::daj_wart_vat("sp_sn");
        EXPECT_DOUBLE_EQ(wart(), c.wart);
        EXPECT_DOUBLE_EQ(podat(), c.podat);
    }
}

TEST_F(ServicesTotals, DailyStatementKeepsItsTotals) {
    three_rates();
    set("_dokument", Value("Sn "));
    set("global_wart", Value(7));
    set("global_podat", Value(1));
    // The lines add up to 170 and 28, yet for this kind the totals set beforehand must survive,
    // and the console shows the 7 as well.
    sales::daj_wart_vat("sp", Value(true));
    EXPECT_EQ(wart(), 7);
    EXPECT_EQ(podat(), 1);
    EXPECT_EQ(term::text_at(20, 10, 15), str(7, 15, 2));
}

// Net stands at column 10, VAT at 33 and gross at 59, normally in row 20. Packaging moves that
// line up to row 19 and uses row 20 for the packaging, 12.50, and the sum with it, 198 + 12.50 =
// 210.50. A correction, kind 12, ignores the packaging even though its flag and amount are set.
TEST_F(ServicesTotals, TotalsLine) {
    struct Case {
        const char* what;
        bool sumazop;
        double faktura;
        int row;
        bool packaging;
    } cases[] = {
        {"invoice", false, 1, 20, false},
        {"invoice with packaging", true, 1, 19, true},
        {"correction with packaging set", true, 12, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        three_rates();
        set("sp_sumazop", Value(c.sumazop));
        set("global_opak", Value(12.5));
        set("_faktura", Value(c.faktura));
        sales::daj_wart_vat("sp", Value(true));
        EXPECT_EQ(term::text_at(c.row, 10, 15), str(170, 15, 2));
        EXPECT_EQ(term::text_at(c.row, 33, 15), str(28, 15, 2));
        EXPECT_EQ(term::text_at(c.row, 59, 15), str(198, 15, 2));
        if (c.packaging) {
            EXPECT_EQ(term::text_at(20, 23, 15), str(12.5, 15, 2));
            EXPECT_EQ(term::text_at(20, 59, 15), str(210.5, 15, 2));
        }
    }
    // Anything but a logical writes nothing.
    TearDown();
    SetUp();
    three_rates();
    sales::daj_wart_vat("sp", Value("T"));
    EXPECT_EQ(term::text_at(20, 59, 15), std::string(15, ' '));
}

// The totals are written as the lines' values are, by the value picture: blanks between
// thousands and the minus sign against the figure.
TEST_F(ServicesTotals, TotalsAreWrittenAsTheLinesValuesAre) {
    set("pt_wart_s", Value("999 999 999 999.99"));
    line({{"material", Value("A")},
          {"vat_symbol", Value("S")},
          {"wartosc_p", Value(1305.16)},
          {"kw_podatku", Value(300.19)}});
    sales::daj_wart_vat("sp", Value(true));
    // The picture is 18 characters wide but each total has 15 on the console, so the figure is
    // expected right-aligned in those 15. The gross is 1305.16 + 300.19 = 1605.35.
    EXPECT_EQ(term::text_at(20, 10, 15), "       1 305.16");
    EXPECT_EQ(term::text_at(20, 33, 15), "         300.19");
    EXPECT_EQ(term::text_at(20, 59, 15), "       1 605.35");
    TearDown();
    SetUp();
    set("pt_wart_s", Value("999 999 999 999.99"));
    line({{"material", Value("A")},
          {"vat_symbol", Value("S")},
          {"wartosc_p", Value(-1234.5)},
          {"kw_podatku", Value(-283.94)}});
    sales::daj_wart_vat("sp", Value(true));
    // The blanks come before the minus sign, not between it and the first digit.
    EXPECT_EQ(term::text_at(20, 10, 15), "      -1 234.50");
    EXPECT_EQ(term::text_at(20, 59, 15), "      -1 518.44");
}

TEST_F(ServicesTotals, ForeignCurrencyGrossDocument) {
    // The line's gross is 81.30 + 18.70 = 100.00 in the currency.
    line({{"material", Value("A")},
          {"vat_symbol", Value("S")},
          {"wartosc_p", Value(81.30)},
          {"kw_podatku", Value(18.70)}});
    set("_czy_vat", Value(false));
    set("jest_waluta", Value(true));
    set("_wart_kursu", Value(4.3217));
    sales::daj_wart_vat("sp", Value(true));
    // PLN gross: the rounded conversion of the currency gross; net the difference.
    const double pbr = e_round(100 * 4.3217, 2), pvat = e_round(18.70 * 4.3217, 2);
    // Row 19 holds the currency gross and row 20 the converted figures: gross 432.17, VAT 80.81579
    // rounded to 80.82, net 432.17 - 80.82 = 351.35. Taking the net as the difference makes the
    // three rounded figures add up.
    EXPECT_EQ(term::text_at(19, 59, 15), str(100, 15, 2));
    EXPECT_EQ(term::text_at(20, 59, 15), str(pbr, 15, 2));
    EXPECT_EQ(term::text_at(20, 33, 15), str(pvat, 15, 2));
    EXPECT_EQ(term::text_at(20, 10, 15), str(pbr - pvat, 15, 2));
}

}  // namespace
