#include "platform/core/dates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

class ServicesCopy : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        open("NAGLOWEK|POZYCJE|DOKUMENT|STAN_MAG");
        ASSERT_TRUE(sales::przep_tymczas());
        set("_faktura", Value(1));
        set("_dokument", Value("Fa "));
        set("_czy_export", Value("N"));
        set("czy_parag", Value(false));
        set("czy_opak", Value(false));
        set("sp_stawki", Value(true));
        set("global_wart", Value(0));
        set("global_podat", Value(0));
        set("_oz_tow_gtu", Value(""));
    }
    // The editor of an advance invoice (header record rek_num, edited or new) of 15 March 2024
    // in złoty, its totals taken from the lines already in the work table.
    void advance_invoice(double rek_num, bool edycja) {
        set("f_zalicz", Value(true));
        set("rek_num", Value(rek_num));
        set("czy_edycja", Value(edycja));
        set("_data_dok", Value(make_date(2024, 3, 15)));
        set("_waluta", Value("PLN"));
        set("_forma_plat", Value("gotowka"));
        set("sp_zaokr", Value(0.01));
        sales::daj_wart_vat("sp");
    }
    void header(const char* odn, const char* kind, const char* ref_to = "") {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(kind)},
                         {"data_dost", Value(make_date(2024, 3, 10))},
                         {"nr_obcego", Value(padl(ref_to, 15))}});
    }
    void item(const char* odn, int nr, const char* mat, double ilosc, double cena_sp,
              const char* vat) {
        stored_item(odn, nr, mat,
                    {{"ilosc", Value(ilosc)},
                     {"cena_sp", Value(cena_sp)},
                     {"cena_pobon", Value(cena_sp)},
                     {"vat_symbol", Value(vat)},
                     {"grupa", Value("t")},
                     {"wartosc_p", Value(e_round(ilosc * cena_sp, 2))}});
    }
};

TEST_F(ServicesCopy, IssueNoteLessItsReturnIntoANetInvoice) {
    header("    10", "Wz ");
    item("    10", 1, "A", 10, 5, "S");
    item("    10", 2, "B", 2, 3, "T");
    header("    11", "Fk ", "    10");
    item("    11", 1, "A", 4, 5, "S");
    Value czy_sum, tab = Value::array(), ost;
    keys().key('T');
    ASSERT_TRUE(sales::skopiuj_wz("!    10", czy_sum, tab, ost, true));
    EXPECT_TRUE(czy_sum.as_log());
    db::WorkArea& t = area("tymczas");
    ASSERT_EQ(t.table().record_count(), 2u);
    EXPECT_EQ(text("tymczas", 1, "material"), std::string("A") + std::string(12, ' '));
    EXPECT_EQ(num("tymczas", 1, "ilosc"), 6);
    EXPECT_EQ(num("tymczas", 1, "old_ilosc"), 6);
    EXPECT_EQ(num("tymczas", 1, "cena_sp"), 5);
    EXPECT_EQ(num("tymczas", 1, "wartosc_p"), 30);
    EXPECT_EQ(num("tymczas", 1, "kw_podatku"), 6.9);
    // The gross value of the 6 pieces copied, not of the 10 the issue note held.
    EXPECT_EQ(num("tymczas", 1, "wart_brut"), 36.9);
    EXPECT_EQ(text("tymczas", 1, "odn_dost"), "    10");
    EXPECT_EQ(text("tymczas", 2, "poz_dost"), "    2");
    EXPECT_EQ(num("tymczas", 2, "kw_podatku"), 0.48);
    ASSERT_EQ(tab.arr().size(), 2u);
    EXPECT_EQ(tab.arr()[1].arr()[1].as_str(), "    2");
    ASSERT_TRUE(ost.is_date());
    EXPECT_EQ(ost.date(), make_date(2024, 3, 10));
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 36);
}

TEST_F(ServicesCopy, MissingDocumentAndSummingAcrossDocuments) {
    header("    10", "Wz ");
    item("    10", 1, "A", 1, 5, "S");
    header("    12", "Wz ");
    item("    12", 1, "A", 2, 5, "S");
    Value czy_sum, tab = Value::array(), ost;
    std::string screen;
    keys().key('T').action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(sales::skopiuj_wz("!    99!    10!    12xxxxxx", czy_sum, tab, ost, false));
    EXPECT_NE(screen.find("    99"), std::string::npos);
    ASSERT_EQ(area("tymczas").table().record_count(), 1u);
    EXPECT_EQ(num("tymczas", 1, "ilosc"), 3);
    EXPECT_EQ(tab.arr().size(), 1u);
}

// A document in euro at 4.30: an issue note in złoty comes in at its prices divided by the
// rate (8.60 / 4.30 = 2.00), one in euro at its own euro prices, unchanged.
TEST_F(ServicesCopy, DocumentInEuroTakesZlotyPricesAtItsRateAndEuroPricesAsTheyAre) {
    set("jest_waluta", Value(true));
    set("_waluta", Value("EUR"));
    set("_wart_kursu", Value(4.30));
    header("    10", "Wz ");
    item("    10", 1, "A", 2, 8.60, "S");
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("    12")},
                     {"dokument", Value("Wz ")},
                     {"waluta", Value("EUR")},
                     {"data_dost", Value(make_date(2024, 3, 10))}});
    stored_item("    12", 1, "B",
                {{"ilosc", Value(1)},
                 {"cena_sp", Value(12.90)},
                 {"cena_pobon", Value(12.90)},
                 {"wcena_sp", Value(3.00)},
                 {"wcena_pobo", Value(3.00)},
                 {"vat_symbol", Value("S")},
                 {"grupa", Value("t")}});
    Value czy_sum, tab = Value::array(), ost;
    keys().key('N');
    ASSERT_TRUE(sales::skopiuj_wz("!    10!    12", czy_sum, tab, ost, false));
    ASSERT_EQ(area("tymczas").table().record_count(), 2u);
    EXPECT_EQ(num("tymczas", 1, "cena_sp"), 2);
    EXPECT_EQ(num("tymczas", 1, "cena_pobon"), 2);
    EXPECT_EQ(num("tymczas", 1, "wartosc_p"), 4);
    EXPECT_EQ(num("tymczas", 1, "old_cena"), 2);
    EXPECT_EQ(num("tymczas", 1, "wart_obl"), 4);
    EXPECT_EQ(num("tymczas", 2, "cena_sp"), 3);
    EXPECT_EQ(num("tymczas", 2, "wartosc_p"), 3);
}

// Documents that do not change stock (Ctrl+F9) summed into one line: the line is valued for the
// quantity it now holds, as the totals are, not for the first document's quantity alone.
TEST_F(ServicesCopy, SummedLineOfDocumentsNotChangingStockIsValuedForItsQuantity) {
    header("    10", "Zo ");
    item("    10", 1, "A", 1, 5, "S");
    header("    12", "Zo ");
    item("    12", 1, "A", 2, 5, "S");
    Value czy_sum, tab = Value::array(), ost;
    keys().key('T');
    ASSERT_TRUE(sales::skopiuj_wz("!    10!    12", czy_sum, tab, ost, false));
    ASSERT_EQ(area("tymczas").table().record_count(), 1u);
    // 3 x 5.00 = 15.00 net, 23 % of it 3.45.
    EXPECT_EQ(num("tymczas", 1, "ilosc"), 3);
    EXPECT_EQ(num("tymczas", 1, "wartosc_p"), 15);
    EXPECT_EQ(num("tymczas", 1, "kw_podatku"), 3.45);
    EXPECT_EQ(num("tymczas", 1, "wart_brut"), 18.45);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 15);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 3.45);
}

// An export document priced gross: the line's sale price stays net, the price before discount
// and after it are the gross ones, and the VAT symbol is the export one.
TEST_F(ServicesCopy, ExportDocumentPricedGrossKeepsTheNetSalePrice) {
    set("_czy_vat", Value(false));
    set("_czy_export", Value("T"));
    header("    10", "Wz ");
    item("    10", 1, "A", 2, 5, "S");
    Value czy_sum, tab = Value::array(), ost;
    keys().key('N');
    ASSERT_TRUE(sales::skopiuj_wz("!    10", czy_sum, tab, ost, true));
    ASSERT_EQ(area("tymczas").table().record_count(), 1u);
    EXPECT_EQ(num("tymczas", 1, "cena_sp"), 5);
    EXPECT_EQ(num("tymczas", 1, "old_cena"), 6.15);
    EXPECT_EQ(num("tymczas", 1, "cena_pobon"), 6.15);
    EXPECT_EQ(rtrim(text("tymczas", 1, "vat_symbol")), "J");
    EXPECT_EQ(rtrim(text("tymczas", 1, "old_vat")), "S");
    EXPECT_EQ(num("tymczas", 1, "kw_podatku"), 0);
}

// A receipt of 98 lines takes two more from a copy, up to the printer's 100; the third is
// refused with the limit.
TEST_F(ServicesCopy, AReceiptIsFilledUpToItsLineLimit) {
    set("czy_parag", Value(true));
    for (int i = 0; i < 98; ++i) line({{"material", Value("X" + std::to_string(i))}});
    header("    10", "Wz ");
    item("    10", 1, "A", 1, 5, "S");
    item("    10", 2, "B", 1, 5, "S");
    item("    10", 3, "C", 1, 5, "S");
    Value czy_sum, tab = Value::array(), ost;
    std::string screen;
    keys().key('N').action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    sales::skopiuj_wz("!    10", czy_sum, tab, ost, false);
    EXPECT_EQ(area("tymczas").table().record_count(), 100u);
    EXPECT_EQ(rtrim(text("tymczas", 99, "material")), "A");
    EXPECT_EQ(rtrim(text("tymczas", 100, "material")), "B");
    EXPECT_NE(screen.find(" pozycji niż   100"), std::string::npos) << screen;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(ServicesCopy, ReceiptLineLimitStopsTheCopy) {
    set("czy_parag", Value(true));
    for (int i = 0; i < 100; ++i) {
        std::string code = "X";
        code += std::to_string(i);
        line({{"material", Value(code)}});
    }
    header("    10", "Wz ");
    item("    10", 1, "A", 1, 5, "S");
    item("    10", 2, "B", 1, 5, "S");
    header("    12", "Wz ");
    item("    12", 1, "C", 1, 5, "S");
    Value czy_sum, tab = Value::array(), ost;
    std::string screen;
    keys().key('N').action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(sales::skopiuj_wz("!    10!    12", czy_sum, tab, ost, false));
    EXPECT_NE(screen.find("Na paragonie nie mo"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" pozycji niż   100"), std::string::npos) << screen;
    // Nothing appended, and the documents after the one that met the limit are not read.
    EXPECT_EQ(area("tymczas").table().record_count(), 100u);
    EXPECT_EQ(tab.arr().size(), 0u);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(ServicesCopy, NothingCopied) {
    Value czy_sum(1), tab = Value::array(), ost;
    EXPECT_FALSE(sales::skopiuj_wz("", czy_sum, tab, ost, true));
    EXPECT_FALSE(czy_sum.as_log(true));  // not a logical: made false
    header("    10", "Wz ");
    keys().key('N').key(term::K_ENTER);
    EXPECT_FALSE(sales::skopiuj_wz("!    10", czy_sum, tab, ost, true));
}

TEST_F(ServicesCopy, VatStructureWindow) {
    line({{"material", Value("A")},
          {"vat_symbol", Value("S")},
          {"wartosc_p", Value(100)},
          {"kw_podatku", Value(23)}});
    sales::daj_wart_vat("sp");
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(sales::daj_st_vat());
    EXPECT_NE(screen.find("Struktura stawkowa"), std::string::npos);
    EXPECT_NE(screen.find("Razem"), std::string::npos);
    EXPECT_NE(screen.find("123.00"), std::string::npos);
    // The window is gone (an editor's key help may still name the structure on the last line).
    EXPECT_EQ(term::screen_text().find("═Struktura stawkowa═"), std::string::npos)
        << term::screen_text();
}

// Seven active rates and one that is not: the window lists the active ones six at a time
// (rows 13 to 18 under the header at row 11); PgDn shows a full last page ending with the
// last rate, a second PgDn the same page, PgUp the first page again.
TEST_F(ServicesCopy, VatStructureWindowPagesTheActiveRates) {
    std::vector<suite::VatRateRow> rows = {
        {1, "", 1, "S", 23, "23%", true}, {1, "", 2, "T", 8, "8%", false},
        {1, "", 3, "O", 5, "5%", true},   {1, "", 4, "E", 0, "0%", true},
        {1, "", 5, "B", 0, "zw", true},   {1, "", 6, "K", 0, "np", true},
        {1, "", 7, "1", 0, "zan1", true}, {1, "", 8, "2", 0, "zan2", true}};
    ASSERT_TRUE(suite::load_vat_rates(rows, 1, ""));
    line({{"material", Value("A")},
          {"vat_symbol", Value("S")},
          {"wartosc_p", Value(100)},
          {"kw_podatku", Value(23)}});
    sales::daj_wart_vat("sp");
    std::vector<std::vector<std::string>> pages;
    auto page = [&] {
        std::vector<std::string> p;
        for (int r = 13; r <= 18; ++r) p.push_back(rtrim(term::text_at(r, 4, 10)));
        pages.push_back(p);
    };
    keys().action(page).key(term::K_PGDN).action(page).key(term::K_PGDN).action(page);
    keys().key(term::K_PGUP).action(page).key(term::K_ESC);
    EXPECT_TRUE(sales::daj_st_vat());
    using P = std::vector<std::string>;
    const P first = {"23%", "5%", "0%", "zw", "np", "zan1"};
    const P last = {"5%", "0%", "zw", "np", "zan1", "zan2"};
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0], first);
    EXPECT_EQ(pages[1], last);
    EXPECT_EQ(pages[2], last);
    EXPECT_EQ(pages[3], first);
}

TEST_F(ServicesCopy, PaymentOfAnAdvanceInvoice) {
    // An order of 1,230.00 gross at 23 %, paid on account with 123.00.
    line({{"material", Value("A")},
          {"vat_symbol", Value("S")},
          {"wartosc_p", Value(1000)},
          {"kw_podatku", Value(230)}});
    advance_invoice(0, false);
    Value amount(123), date, remarks;
    keys().key(23);  // the payment window confirmed as proposed
    ASSERT_TRUE(sales::plat_zalicz(amount, date, remarks, Value(1230)));
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 100);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 23);
    EXPECT_EQ(date.date(), make_date(2024, 3, 15));
    // The rate-sum table is the goods' structure again.
    EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 1).value_or(0), 1000);
    // Esc in the window abandons the save; a payment of 0 or less is refused.
    keys().key(term::K_ESC);
    EXPECT_FALSE(sales::plat_zalicz(amount, date, remarks, Value(1230)));
    Value negative(-10);
    keys().key(23).key(term::K_ENTER);
    EXPECT_FALSE(sales::plat_zalicz(negative, date, remarks, Value(1230)));
    // A correction of an advance invoice takes a negative payment: the totals follow it.
    set("_faktura", Value(11));
    Value back(-123);
    keys().key(23);
    ASSERT_TRUE(sales::plat_zalicz(back, date, remarks, Value(1230)));
    EXPECT_EQ(back.as_num(), -123);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), -100);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), -23);
    EXPECT_EQ(keys().pending(), 0u);
}

// An order of three lines of 100.00 gross each at 23 %, 8 % and 5 %, paid on account with
// 100.00: a third of each rate is 33.33 when rounded, yet the advance invoice is worth what was
// paid, so the grosz the rounding leaves goes to one of the rates (100.00 = 33.34 + 33.33 +
// 33.33), never lost or added.
TEST_F(ServicesCopy, PaymentOnAccountOverSeveralRatesKeepsTheAmountPaid) {
    line({{"material", Value("A")},
          {"vat_symbol", Value("S")},
          {"wartosc_p", Value(81.30)},
          {"kw_podatku", Value(18.70)}});
    line({{"material", Value("B")},
          {"vat_symbol", Value("T")},
          {"wartosc_p", Value(92.59)},
          {"kw_podatku", Value(7.41)}});
    line({{"material", Value("C")},
          {"vat_symbol", Value("O")},
          {"wartosc_p", Value(95.24)},
          {"kw_podatku", Value(4.76)}});
    advance_invoice(0, false);
    ASSERT_DOUBLE_EQ(memvar::num("global_wart") + memvar::num("global_podat"), 300);
    Value amount(100), date, remarks;
    keys().key(23);  // the payment window confirmed as proposed
    ASSERT_TRUE(sales::plat_zalicz(amount, date, remarks, Value(300)));
    EXPECT_NEAR(memvar::num("global_wart") + memvar::num("global_podat"), 100, 0.001);
    EXPECT_EQ(keys().pending(), 0u);
}

// Editing the second advance of a chain whose first advance was 123.00: the earlier advance
// lowers the ordered value the window shows (1,230.00 - 123.00), not the proposed payment.
TEST_F(ServicesCopy, EditedAdvanceKeepsItsProposedPayment) {
    for (int i = 1; i <= 2; ++i)
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(str(i, 6))},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("ZAL/" + std::to_string(i))},
                         {"data_dok", Value(make_date(2024, 3, 14))},
                         {"odn_poprz", Value(i == 1 ? str(-1, 6) : str(i - 1, 6))},
                         {"odn_nast", Value(i == 2 ? std::string("ZAMK") : str(i + 1, 6))},
                         {"wartosc", Value(100.0)},
                         {"kw_podatku", Value(23.0)}});
    line({{"material", Value("A")},
          {"vat_symbol", Value("S")},
          {"wartosc_p", Value(1000)},
          {"kw_podatku", Value(230)}});
    advance_invoice(2, true);
    Value amount(200), date, remarks;
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(23);
    ASSERT_TRUE(sales::plat_zalicz(amount, date, remarks, Value(1230), Value(true)));
    EXPECT_NE(screen.find("1107.00"), std::string::npos) << screen;
    EXPECT_NE(screen.find("200.00"), std::string::npos) << screen;
    EXPECT_EQ(amount.as_num(), 200);
}

}  // namespace
