// The delivery document's header form driven by key scripts on the virtual console: the base
// document's discount applied and shown with its questions answered "no" and not edited, and
// the exchange rate of a foreign-currency kind (its kind from the document kind or chosen, the
// rate of the day or of the day before, a missing rate keeping the value the base document
// gave).
#include <gtest/gtest.h>

#include <string>

#include "platform/term/keys.h"
#include "sales/delivery/delivery.h"
#include "tests/sales/header/header_fixture.h"

using namespace platform;
using header_test::HeaderTest;

namespace {

class DeliveryHeader : public HeaderTest {
  protected:
    void SetUp() override {
        HeaderTest::SetUp();
        editor_state(1);
        set_kind("Fa ", {{"nr_dow_os", Value(7)}});
        stand_on_kind("Fa ");
    }
    // Kind, date and number, each confirmed as proposed.
    void confirm_all() { keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}); }
};

TEST_F(DeliveryHeader, TheBaseDiscountIsAppliedAndItsQuestionsAreShownAnsweredNo) {
    struct Case {
        bool p_vat;
        const char* question;
    } cases[] = {
        {true, "Wpisać podp. bonif. indywidualnej ? Nie"},
        {false, "Wpisać podpow. / wart. bonifikaty ? Nie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        set("p_vat", Value(c.p_vat));
        set("_bon_proc", Value(5.0, 6, 2));
        set("_czy_jest", Value(true));
        set("_czy_narzut", Value(true));
        confirm_all();
        EXPECT_TRUE(sales::dst_edit_nagl(true));
        EXPECT_EQ(keys().pending(), 0u);
        // The window stays on the screen for the caller.
        const std::string row = term::text_at(6, 0, 80);
        EXPECT_NE(row.find(c.question), std::string::npos) << row;
        EXPECT_NE(row.find("Podpowiedź ceny z narzutem ? Nie"), std::string::npos) << row;
        EXPECT_FALSE(get("_czy_jest").log());
        EXPECT_FALSE(get("_czy_narzut").log());
        EXPECT_EQ(get("_bon_proc").num(), 5);
    }
}

// The kind accepted, its name stands after it and the date and the delivery date keep their
// labels beside it, while the date is edited and once the header is accepted.
TEST_F(DeliveryHeader, TheDateKeepsItsLabelBesideTheKindsName) {
    std::string while_dated;
    keys().key(term::K_ENTER);  // the kind as proposed
    keys().action([&] { while_dated = term::text_at(4, 0, 80); }).key(term::K_ENTER);
    keys().key(term::K_ENTER);  // the number
    EXPECT_TRUE(sales::dst_edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    // The cells from a column on, as text (a cell is one character of UTF-8).
    auto from = [](const std::string& row, size_t col, size_t n) {
        std::string out;
        size_t cell = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80 && i > 0) ++cell;
            if (cell >= col + n) break;
            if (cell >= col) out += row[i];
        }
        return out;
    };
    for (const std::string& row : {while_dated, term::text_at(4, 0, 80)}) {
        EXPECT_EQ(from(row, 2, 8), "Dokument") << row;
        EXPECT_EQ(from(row, 36, 4), "Data") << row;
        EXPECT_EQ(from(row, 53, 12), "Data dostawy") << row;
    }
}

TEST_F(DeliveryHeader, TheRateOfAForeignCurrencyKind) {
    struct Case {
        const char* name;
        const char* waluta;
        double kurs_walut;
        bool sp_datawal;
        bool chosen;  // the operator chooses the rate kind (the sale rate preselected)
        double wart_kursu;
        const char* id_kurs;
        bool jeden_kurs;
    } cases[] = {
        // The rate of 1 March (the 13th has none): 4.3191 average, sale 1 % above.
        {"the kind's own rate kind, the day before", "EUR", 2, true, false, 4.3623, "7", true},
        // No rate of the currency: its identifier blanked, the value of the base document kept.
        {"the rate kind chosen, no rate", "CHF", 0, false, true, 4.0, "", true},
        {"home currency: no rate step", "PLN", 0, false, false, 4.0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_kind("Fa ", {{"waluta", Value(c.waluta)},
                         {"dewizy", Value(std::string(c.waluta) == "PLN" ? "0" : "1")},
                         {"kurs_walut", Value(c.kurs_walut)}});
        stand_on_kind("Fa ");
        set("_data_dok", Value(make_date(2024, 3, 14)));
        set("sp_datawal", Value(c.sp_datawal));
        set("_wart_kursu", Value(4.0, 12, 4));
        set("_id_kurs", Value(std::string(6, ' ')));
        set("jeden_kurs", Value(false));
        set("cena_sprzedazy", Value(0));
        confirm_all();
        std::string shown;
        if (c.chosen) {
            keys().action([&] { shown = screen(); }).key(term::K_ENTER);
            keys().key(term::K_ENTER);  // the note that the currency has no rate
        }
        EXPECT_TRUE(sales::dst_edit_nagl(true));
        EXPECT_EQ(keys().pending(), 0u);
        if (c.chosen) {
            EXPECT_NE(shown.find("Wybierz rodzaj kursu waluty \"" + std::string(c.waluta) + "\""),
                      std::string::npos)
                << shown;
        }
        EXPECT_NEAR(get("_wart_kursu").num(), c.wart_kursu, 1e-9);
        EXPECT_EQ(alltrim(text("_id_kurs")), c.id_kurs);
        EXPECT_EQ(get("jeden_kurs").log(), c.jeden_kurs);
        if (std::string(c.waluta) != "PLN") {
            EXPECT_EQ(get("cena_sprzedazy").num(), 2);
        }
    }
}

}  // namespace
