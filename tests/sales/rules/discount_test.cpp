// The header discount spread over the lines (by percent and by amount, with the rounding cent
// an amount leaves), the line discount and price checks, and the deletion of a line with its
// stock, totals and discount share.
#include <string>

#include "platform/core/memvar.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "rules_fixture.h"
#include "sales/rules/others.h"
#include "sales/sales.h"

using namespace platform;
using namespace rules_testing;

namespace {

class RulesDiscount : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        set("new_stawki", Value::array());
        set("old_stawki", Value::array());
        set("_czy_jest", Value(true));
        set("czy_parag", Value(false));
    }
    // A line entered and valued as the editor does: its previous values are nothing.
    uint32_t entered(const char* material, double ilosc, double cena, const char* vat = "S") {
        const uint32_t r = line(material, ilosc, cena, vat);
        set("tab_fast", Value::array({money(0), money(0), Value(" "), Value("D")}));
        sales::_oblicz(Value(6));
        return r;
    }
    double line_num(uint32_t rec, const char* field) {
        area("tymczas").go_to(rec);
        return num(field);
    }
};

TEST_F(RulesDiscount, AmountSpreadLeavesTheRoundingCentWithNoLine) {
    const uint32_t a = entered("A", 1, 10), b = entered("B", 1, 10), c = entered("C", 1, 10);
    set("p_vat", Value(false));
    set("_bonifik_n", money(10));
    keys().key('T');
    ASSERT_TRUE(sales::przel_kwot_bon());
    for (uint32_t r : {a, b, c}) {
        EXPECT_DOUBLE_EQ(line_num(r, "bon_proc"), 33.33);
        EXPECT_DOUBLE_EQ(line_num(r, "cena_pobon"), 6.67);
        EXPECT_DOUBLE_EQ(line_num(r, "bonifik_p"), 3.33);
    }
    // The typed 10.00 became 3 x 3.33: the header holds the lines' sum, no line takes 0.01.
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 9.99);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 20.01);
    EXPECT_TRUE(sales::przel_bon());
}

TEST_F(RulesDiscount, AmountAboveTheDocumentValueIsNotSpread) {
    entered("A", 2, 10);
    set("_bonifik_n", money(20.01));
    keys().key('T');
    EXPECT_FALSE(sales::przel_kwot_bon());
    EXPECT_DOUBLE_EQ(num("bon_proc"), 0);
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 20.01);
    // Equal to the value: 100 %.
    set("_bonifik_n", money(20));
    keys().key('T');
    EXPECT_TRUE(sales::przel_kwot_bon());
    EXPECT_DOUBLE_EQ(num("bon_proc"), 100);
}

TEST_F(RulesDiscount, PercentSpreadToAllLines) {
    const uint32_t own = entered("A", 1, 100);
    put("bon_proc", Value(25.0, 6, 2));
    const uint32_t plain = entered("B", 1, 100);
    const uint32_t empty = line(" ", 0, 0);
    set("_bon_proc", Value(10.0, 6, 2));
    keys().key('W');
    ASSERT_TRUE(sales::przel_proc_bon());
    EXPECT_DOUBLE_EQ(line_num(own, "bon_proc"), 10);
    EXPECT_DOUBLE_EQ(line_num(plain, "bon_proc"), 10);
    EXPECT_DOUBLE_EQ(line_num(empty, "bon_proc"), 0);
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 20);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 180);
    keys().key(27);
    EXPECT_FALSE(sales::przel_proc_bon());
}

TEST_F(RulesDiscount, PercentSpreadToLinesWithoutDiscountRevaluesTheOthersToo) {
    const uint32_t own = entered("A", 1, 100);
    put("bon_proc", Value(25.0, 6, 2));
    const uint32_t plain = entered("B", 1, 100);
    set("_bon_proc", Value(10.0, 6, 2));
    keys().key('Z');
    ASSERT_TRUE(sales::przel_proc_bon());
    EXPECT_DOUBLE_EQ(line_num(own, "bon_proc"), 25);
    EXPECT_DOUBLE_EQ(line_num(own, "wartosc_p"), 75);
    EXPECT_DOUBLE_EQ(line_num(plain, "bon_proc"), 10);
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 35);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 165);
}

TEST_F(RulesDiscount, GrossHeaderDiscountCarriesTheVatOfTheLines) {
    set("_czy_vat", Value(false));
    entered("A", 1, 123);
    set("_bon_proc", Value(10.0, 6, 2));
    keys().key('W');
    ASSERT_TRUE(sales::przel_proc_bon());
    EXPECT_DOUBLE_EQ(num("bonifik_p"), 10);
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 12.3);
    sales::del_bon_poz();
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 0);
}

// The header's discount line shows the amount left after a line is deleted, where the line
// shows its amount: on a receipt at column 58, elsewhere at column 30 beside "kwota:".
TEST_F(RulesDiscount, DeletedLineShowsTheNewHeaderAmount) {
    set("pt_wart_s", Value("999 999 999 999.99"));
    struct C {
        bool parag;
        double faktura;
        int row, col;
        const char* shown;  // nothing shown when empty
    } cases[] = {{false, 1, 6, 30, "        25.00"},
                 {true, 2, 5, 58, "             25.00"},
                 {false, 12, 6, 30, ""}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.row);
        term::cls();
        set("czy_parag", Value(c.parag));
        set("_faktura", Value(c.faktura, 2, 0));
        set("_bon_proc", Value(0.0, 6, 2));
        set("_bonifik_n", money(35));
        sales::show_bonifik(false);
        line("A", 1, 100);
        put("bonifik_p", money(10));
        sales::del_bon_poz();
        EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 25);
        const std::string row = term::screen_lines().at(static_cast<size_t>(c.row));
        const std::string want = *c.shown ? c.shown : "        35.00";
        EXPECT_EQ(row.substr(static_cast<size_t>(c.col), want.size()), want) << row;
        if (!c.parag) {
            EXPECT_EQ(row.substr(2, 28), "% bonifikaty:   0.00 kwota: ") << row;
        }
    }
}

// A header whose discount row still holds the question (no header percent or amount; the
// lines' own discounts made the sum): a deleted line leaves no amount standing over the
// question's words. The amount left is shown on the whole discount line; with nothing left the
// question stays as it was.
TEST_F(RulesDiscount, DeletedLineUnderTheDiscountQuestionLeavesNoStrayAmount) {
    set("pt_wart_s", Value("999 999 999 999.99"));
    const std::string question = "Wpisac podp. bonif. indywidualnej ? Tak";
    struct C {
        bool parag;
        double share;
        const char* from2;  // the row from column 2 afterwards; the question when empty
        int col;
        const char* amount;
    } cases[] = {{false, 10, "% bonifikaty:   0.00 kwota: ", 30, "        25.00"},
                 {false, 35, "", 0, ""},
                 {true, 10, "% bonifikaty:", 58, "             25.00"}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.share);
        term::cls();
        set("czy_parag", Value(c.parag));
        set("_faktura", Value(1.0, 2, 0));
        set("_bon_proc", Value(0.0, 6, 2));
        set("_bonifik_n", money(35));
        const int row = c.parag ? 5 : 6;
        term::devpos(row, 2);
        term::devout(question);
        line("A", 1, 100);
        put("bonifik_p", money(c.share));
        sales::del_bon_poz();
        const std::string shown = term::screen_lines().at(static_cast<size_t>(row));
        if (!*c.from2) {
            EXPECT_EQ(shown.substr(2, question.size()), question) << shown;
            EXPECT_EQ(shown.find_first_not_of(' ', 2 + question.size()), std::string::npos)
                << shown;
            continue;
        }
        EXPECT_EQ(shown.find("indywidu"), std::string::npos) << shown;
        EXPECT_EQ(shown.substr(2, std::string(c.from2).size()), c.from2) << shown;
        EXPECT_EQ(term::text_at(row, c.col, static_cast<int>(std::string(c.amount).size())),
                  c.amount)
            << shown;
    }
}

TEST_F(RulesDiscount, LineDiscountCheck) {
    struct C {
        const char* what;
        double faktura, ilosc, cena, proc, old_cw;
        int answer;
        bool ok;
        double proc_after;
    } cases[] = {
        {"above 100", 1, 1, 10, 100.01, 0, 0, false, 100.01},
        {"below 0", 1, 1, 10, -1, 0, 0, false, -1},
        {"exactly 100 leaves no value", 1, 1, 10, 100, 0, 0, false, 100},
        {"zero quantity takes no percent", 1, 0, 10, 0, 0, 0, false, 0},
        {"ordinary", 1, 2, 10, 15, 0, 0, true, 15},
        {"lowering correction, value lower", 12, 1, 10, 10, 10, 0, true, 10},
        {"lowering correction, value higher, declined", 12, 1, 10, 10, 8, 'N', true, 5},
        {"raising correction, value lower, kept", 13, 1, 10, 10, 10, 'T', true, 10},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        set("_faktura", Value(c.faktura, 2, 0));
        line("A", c.ilosc, c.cena, "S", c.proc);
        put("old_cw", money(c.old_cw));
        if (c.answer) keys().key(c.answer);
        EXPECT_EQ(sales::ok_bon(1, 5), c.ok);
        EXPECT_DOUBLE_EQ(num("bon_proc"), c.proc_after);
        EXPECT_EQ(keys().pending(), 0u);
    }
    set("czy_kasa", Value(true));
    line("A", 1, 10, "S", 0);
    put("bonifik_p", money(1));
    EXPECT_TRUE(sales::ok_bon(1, 0));
    EXPECT_DOUBLE_EQ(num("bonifik_p"), 0);
}

TEST_F(RulesDiscount, PriceCheck) {
    struct C {
        const char* what;
        double faktura;
        int rodzaj;
        double cena_sp, pobon, old_cena;
        bool ok;
    } cases[] = {
        {"zero price", 1, 1, 0, 0, 0, false},
        {"negative price", 1, 1, -1, 0, 0, false},
        {"after discount equal", 1, 2, 10, 10, 0, true},
        {"after discount above", 1, 2, 10, 10.01, 0, false},
        {"lowering correction, same price", 12, 1, 10, 10, 10, false},
        {"lowering correction, lower price", 12, 1, 9.99, 9.99, 10, true},
        {"raising correction, same price", 13, 1, 10, 10, 10, false},
        {"raising correction, higher price", 13, 1, 10.01, 10.01, 10, true},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        set("_faktura", Value(c.faktura, 2, 0));
        line("A", 1, c.cena_sp);
        put("cena_pobon", Value(c.pobon, 13, 2));
        put("old_cena", Value(c.old_cena, 13, 2));
        EXPECT_EQ(sales::_ok_cena(c.rodzaj), c.ok);
    }
}

// A price-raising correction whose price after discount leaves the line's value as it was is
// told that such a discount raises nothing.
TEST_F(RulesDiscount, PriceAfterDiscountLeavingARaisedValueAsItWasIsToldSo) {
    set("_faktura", Value(13.0, 2, 0));
    line("A", 2, 10);
    put("cena_pobon", Value(5.0, 13, 2));
    put("old_cw", money(10));
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_TRUE(sales::_ok_cena(2, 5));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Wprowadzenie takiej bonifikaty nie spowoduje"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("podwyższenia wartości pozycji !"), std::string::npos) << shot.text;
}

// A return from the customer takes the prices of the returned document: the price floors are
// not applied to it, while a sale below the minimum price is asked about.
TEST_F(RulesDiscount, AReturnIsNotHeldToTheMinimumSalePrice) {
    set("sp_speqmin", Value(2.0, 1, 0));
    set("sp_speqzak", Value(1.0, 1, 0));
    const uint32_t c = card("A", "S", 10);
    {
        platform::db::WorkArea& m = area("stan_mag");
        m.go_to(c);
        platform::db::AreaGuard g(m.number());
        ASSERT_TRUE(platform::db::_rec_lock());
        platform::db::put_field(m, "csp_min", Value(20.0, 13, 2));
        m.table().flush_record();
        platform::db::_db_unlock(0);
    }
    line("A", 1, 10);
    set("_faktura", Value(11));
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_TRUE(sales::_ok_cena(1)) << shot.text;
    EXPECT_EQ(keys().pending(), 2u);
    // The same price on a sale: Enter (yes, change the document) refuses it.
    set("_faktura", Value(1));
    EXPECT_FALSE(sales::_ok_cena(1));
    EXPECT_NE(shot.text.find("Czy chcesz zmienić zawartość dokumentu ?"), std::string::npos)
        << shot.text;
}

// Below the minimum sale price a line's discount is only warned about (the operator cannot keep
// the document from it there), while its price is asked about.
TEST_F(RulesDiscount, BelowTheMinimumPriceADiscountIsWarnedAboutAndAPriceAsked) {
    set("sp_speqmin", Value(2.0, 1, 0));
    set("sp_speqzak", Value(1.0, 1, 0));
    const uint32_t c = card("A", "S", 10);
    {
        platform::db::WorkArea& m = area("stan_mag");
        m.go_to(c);
        platform::db::AreaGuard g(m.number());
        ASSERT_TRUE(platform::db::_rec_lock());
        platform::db::put_field(m, "csp_min", Value(20.0, 13, 2));
        m.table().flush_record();
        platform::db::_db_unlock(0);
    }
    line("A", 1, 10);
    ScreenShot warned;
    keys().action(warned.take()).key(term::K_ENTER);
    EXPECT_TRUE(sales::ok_bon(1, 0));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(warned.text.find("ceny minimalnej"), std::string::npos) << warned.text;
    EXPECT_EQ(warned.text.find("Czy chcesz zmienić zawartość dokumentu ?"), std::string::npos)
        << warned.text;
    // The price cell asks; Enter (yes, change the document) refuses the price.
    ScreenShot asked;
    keys().action(asked.take()).key(term::K_ENTER);
    EXPECT_FALSE(sales::_ok_cena(1));
    EXPECT_NE(asked.text.find("Czy chcesz zmienić zawartość dokumentu ?"), std::string::npos)
        << asked.text;
}

TEST_F(RulesDiscount, DeletedLineTakesItsStockTotalsAndKeyWithIt) {
    set("_typ", Value("rozchod"));
    set("czy_edycja", Value(true));
    set("kasowane", Value(""));
    card("A", "S", 10);
    const uint32_t c = card("B", "S", 10);
    entered("A", 1, 100);
    const uint32_t b = entered("B", 2, 50, "T");
    put("ilosc", Value(2.0, 13, 5));
    set("sp_kontrol", Value(true));
    ASSERT_TRUE(sales::s_ok_ilosc(0));
    ASSERT_DOUBLE_EQ(stock(c, "zdjety"), 2);
    ASSERT_DOUBLE_EQ(memvar::num("global_wart"), 200);
    ASSERT_DOUBLE_EQ(memvar::num("global_podat"), 31);
    area("tymczas").go_to(b);
    ASSERT_TRUE(sales::del_poz_sp());
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 0);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 100);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 23);
    EXPECT_EQ(memvar::text("kasowane"), "B                     5.00  1");
    EXPECT_TRUE(area("tymczas").table().deleted());

    // The last line is emptied in place, and the totals drop to nothing.
    area("tymczas").go_top();
    ASSERT_TRUE(sales::del_poz_sp());
    EXPECT_FALSE(area("tymczas").table().deleted());
    EXPECT_EQ(text("material"), std::string(13, ' '));
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 0);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 0);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 0);
    EXPECT_EQ(memvar::text("kasowane").size(), 58u);
}

// On a non-invoiced sale the rate sums are kept as the lines give them, not worked out again
// from the net: a deleted line takes its VAT out of its rate's sum and out of the document's
// (A: 100 at 23 % = 23.00 stays; B: 2 x 50 = 100 at 8 % = 8.00 goes).
TEST_F(RulesDiscount, DeletedLineOfANonInvoicedSaleLeavesItsRateWithoutItsVat) {
    set("_faktura", Value(2.0, 2, 0));
    set("_dokument", Value("Sn "));
    set("czy_kasa", Value(false));
    set("_typ", Value("nic"));
    entered("A", 1, 100);
    const uint32_t b = entered("B", 2, 50, "T");
    ASSERT_DOUBLE_EQ(platform::suite::getsetptu_get(Value("T"), 2).value_or(-1), 8);
    ASSERT_DOUBLE_EQ(platform::suite::getsetptu_get(Value("ALL"), 2).value_or(-1), 31);
    area("tymczas").go_to(b);
    ASSERT_TRUE(sales::del_poz_sp());
    EXPECT_DOUBLE_EQ(platform::suite::getsetptu_get(Value("T"), 1).value_or(-1), 0);
    EXPECT_DOUBLE_EQ(platform::suite::getsetptu_get(Value("T"), 2).value_or(-1), 0);
    EXPECT_DOUBLE_EQ(platform::suite::getsetptu_get(Value("ALL"), 1).value_or(-1), 100);
    EXPECT_DOUBLE_EQ(platform::suite::getsetptu_get(Value("ALL"), 2).value_or(-1), 23);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 23);
}

// A non-invoiced sale's totals line is kept by the line values themselves: a line valued again
// moves the totals by its difference (1 x 100 = 100 + 23.00 VAT, then 2 x 100 = 200 + 46.00).
TEST_F(RulesDiscount, ALineValuedAgainMovesANonInvoicedSalesTotalsByItsDifference) {
    set("_faktura", Value(2.0, 2, 0));
    set("_dokument", Value("Sn "));
    set("czy_kasa", Value(false));
    entered("A", 1, 100);
    ASSERT_DOUBLE_EQ(memvar::num("global_wart"), 100);
    ASSERT_DOUBLE_EQ(memvar::num("global_podat"), 23);
    set("tab_fast",
        Value::array({money(num("wartosc_p")), money(num("kw_podatku")), Value("S"), Value("D")}));
    put("ilosc", Value(2.0, 13, 5));
    sales::_oblicz(Value(5));
    EXPECT_DOUBLE_EQ(num("kw_podatku"), 46);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 200);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 46);
}

// A deleted line gives back only what it took off: the part above the quantity it had when
// the document was opened (5 - 3 of an edited line); a service line took nothing and gives back
// nothing.
TEST_F(RulesDiscount, DeletedLineGivesBackOnlyWhatItTookOff) {
    set("_typ", Value("rozchod"));
    set("czy_edycja", Value(true));
    set("kasowane", Value(""));
    struct C {
        const char* what;
        const char* material;
        const char* grupa;
        double ilosc, old_ilosc, zdjety, after;
    } cases[] = {{"edited goods line", "B", "t", 5, 3, 2, 0},
                 {"service line", "U", "u", 2, 0, 1, 1}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        area("tymczas").table().zap();
        const uint32_t k = card(c.material, "S", 10, c.grupa);
        {
            platform::db::WorkArea& m = area("stan_mag");
            m.go_to(k);
            platform::db::AreaGuard g(m.number());
            ASSERT_TRUE(platform::db::_rec_lock());
            platform::db::put_field(m, "zdjety", Value(c.zdjety, 13, 5));
            m.table().flush_record();
            platform::db::_db_unlock(0);
        }
        entered("A", 1, 10);
        entered(c.material, c.ilosc, 10);
        put("grupa", Value(c.grupa));
        put("old_ilosc", Value(c.old_ilosc, 13, 5));
        ASSERT_TRUE(sales::del_poz_sp());
        EXPECT_DOUBLE_EQ(stock(k, "zdjety"), c.after);
    }
}

}  // namespace

namespace {

using RulesVatChecks = RulesTest;

TEST_F(RulesVatChecks, FuelStationValueGivesTheQuantity) {
    set("_czy_vat", Value(false));
    set("sp_ilosc", Value(3.0, 1, 0));
    set("no_stany", Value(true));
    line("A", 1, 12.5);
    put("cena_pobon", Value(12.5, 13, 2));
    put("wart_brut", money(50));
    EXPECT_TRUE(sales::ok_br());
    EXPECT_DOUBLE_EQ(num("ilosc"), 4);
    put("wart_brut", money(0.001));
    EXPECT_FALSE(sales::ok_br());
    put("wart_brut", money(0.01));
    put("cena_pobon", Value(100.0, 13, 2));
    EXPECT_FALSE(sales::ok_br());  // 0.0001 rounds to no quantity
    EXPECT_DOUBLE_EQ(num("ilosc"), 4);
    // A net-priced line: the gross value is made net first, 123.00 at 23 % is 100.00 net.
    set("_czy_vat", Value(true));
    put("vat_symbol", Value("S"));
    put("wart_brut", money(123));
    put("cena_pobon", Value(10.0, 13, 2));
    EXPECT_TRUE(sales::ok_br());
    EXPECT_DOUBLE_EQ(num("ilosc"), 10);
    // Without a VAT register the net value typed gives the quantity.
    set("p_vat", Value(false));
    put("wartosc_p", money(25));
    EXPECT_TRUE(sales::ok_br());
    EXPECT_DOUBLE_EQ(num("ilosc"), 2.5);
    set("p_vat", Value(true));
    set("_czy_vat", Value(false));
    put("kw_podatku", money(-0.01));
    EXPECT_FALSE(sales::ok_kwvat(0));
    put("kw_podatku", money(0));
    EXPECT_TRUE(sales::ok_kwvat(0));
    // The rate cell left as it was is accepted without the rate list.
    EXPECT_TRUE(sales::ok_kor_vat());
    EXPECT_EQ(text("vat_symbol"), "S");
}

}  // namespace

namespace {

class RulesDiscountLine : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        suite::set_no_operator_control();
        set("_czy_jest", Value(true));
        set("czy_parag", Value(false));
        set("p_vat", Value(false));
        set("_bon_proc", Value(0.0, 6, 2));
        set("_bonifik_n", money(0));
    }
};

TEST_F(RulesDiscountLine, PercentOrAmountTypedInTheHeader) {
    sales::przel_bon(true);
    keys().type("10").key(13);
    EXPECT_TRUE(sales::show_bonifik(true));
    EXPECT_DOUBLE_EQ(memvar::num("_bon_proc"), 10);
    EXPECT_FALSE(sales::przel_bon());
    EXPECT_FALSE(sales::bon_nie_pr());
    EXPECT_NE(term::screen_text().find("10.00"), std::string::npos);
    // A percent of 0 offers the amount; an amount typed marks the discount as an amount.
    keys().type("0").key(13).type("25").key(13);
    EXPECT_TRUE(sales::show_bonifik(true));
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 25);
    EXPECT_TRUE(sales::bon_nie_pr());
    // Esc in the percent ends with false.
    keys().key(27);
    EXPECT_FALSE(sales::show_bonifik(true));
}

}  // namespace

namespace {

TEST_F(RulesVatChecks, RateTypedByItsDescription) {
    line("A", 1, 10, "S");
    Value opis(suite::getopsptu(Value("S")));
    tk::GetList list;
    list.push_back(tk::Get::ref(10, 10, opis, "opis"));
    list.back()->valid([](tk::Get&) { return sales::ok_kor_vat(); });
    set("_czy_export", Value("T"));
    keys().key(25).type(suite::getopsptu(Value("T"))).key(13).key(13);
    tk::readmodal(list);
    EXPECT_EQ(text("vat_symbol"), "T");
}

}  // namespace
