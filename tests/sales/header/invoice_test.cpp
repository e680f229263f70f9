// The invoice header form driven by key scripts on the virtual console: the new invoice with
// its proposed number, the delivery date and stock effect, the default kind from the
// customer's VAT status, Esc and PgUp in their places, a return from the customer, the export
// status with the items recomputed, and the exchange rate from the suite's rate table.
#include <gtest/gtest.h>

#include "platform/text/polish.h"
#include "sales/sales.h"
#include "tests/sales/header/header_fixture.h"

using namespace platform;
using header_test::HeaderTest;

namespace {

class HeaderInvoice : public HeaderTest {
  protected:
    void SetUp() override {
        HeaderTest::SetUp();
        editor_state(1);
        set_kind("Fa ", {{"nr_dow_os", Value(7)}});
        stand_on_kind("Fa ");
    }
    // Customer, kind, date, number, discount flag, margin flag: each confirmed as proposed.
    void confirm_all() {
        keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                     term::K_ENTER});
    }
};

TEST_F(HeaderInvoice, NewInvoiceGetsTheNextNumberOfItsKind) {
    // Headers of the kind already stand in NAGLOWEK; the proposal follows the kind's own
    // counter, which the saves raise.
    for (int i = 1; i <= 7; ++i)
        header("Fa ", i, "FV " + std::to_string(i) + "/03/2024", make_date(2024, 3, i), i);
    std::string shown;
    keys()
        .keys({term::K_ENTER, term::K_ENTER, term::K_ENTER})
        .action([&] { shown = screen(); })
        .keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_NE(shown.find("Kontrahent:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Dokument"), std::string::npos) << shown;
    EXPECT_EQ(get("_nr_dowodu").num(), 8);
    EXPECT_EQ(text("text_dowodu"), "FV 8/03/2024");
    EXPECT_EQ(text("_szablon"), "FV ****/@@/!!!!");
    EXPECT_EQ(get("_data_dost").date(), make_date(2024, 3, 15));
    EXPECT_FALSE(get("no_stany").log());
    EXPECT_EQ(text("_czy_export"), "N");
    EXPECT_NE(screen().find("[NETTO]"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// An enterprise that is no VAT payer is told so on the number's row, where the VAT payer's
// register stands: the document date on its own row stays whole, beside "Data dostawy" (the
// sales tests watch every form for a label drawn over a field).
TEST_F(HeaderInvoice, TheNoVatNoteLeavesTheDateWhole) {
    set("p_vat", Value(false));
    confirm_all();
    EXPECT_TRUE(sales::edit_nagl(true));
    const std::string date_row = term::text_at(4, 36, 44);
    EXPECT_EQ(date_row.find("Faktura"), std::string::npos) << date_row;
    EXPECT_EQ(date_row.substr(0, 15), "Data 15.03.2024") << date_row;
    EXPECT_NE(term::text_at(5, 0, 80).find("Faktura bez podatku VAT"), std::string::npos)
        << term::text_at(5, 0, 80);
}

TEST_F(HeaderInvoice, TypedNumberIsTakenThroughTheTemplate) {
    std::string shown;
    keys()
        .keys({term::K_ENTER, term::K_ENTER, term::K_ENTER})
        .action([&] { shown = screen(); })
        .type("15");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(get("_nr_dowodu").num(), 15);
    EXPECT_EQ(text("text_dowodu"), "FV 15/03/2024") << shown << keys().pending() << screen();
}

TEST_F(HeaderInvoice, WithTheDriversNumberKeptTheProposalIsNotUsed) {
    set("sp_num", Value(1));
    set("_nr_dowodu", Value(42.0, 10, 0));
    confirm_all();
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(get("_nr_dowodu").num(), 42);
}

TEST_F(HeaderInvoice, KindWithoutDeliveryDateTakesNoStock) {
    set_kind("Fa ", {{"dostawa", Value(2)}});
    stand_on_kind("Fa ");
    confirm_all();
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_TRUE(get("_data_dost").date().empty());
    EXPECT_TRUE(get("no_stany").log());
}

TEST_F(HeaderInvoice, TypedDeliveryDateReachesTheItems) {
    set_kind("Fa ", {{"dostawa", Value(1)}});
    stand_on_kind("Fa ");
    const uint32_t line = item("T1", 1, 10, "S");
    set("_data_dost", Value(make_date(2024, 3, 1)));
    // Customer, kind, date, delivery date (the kind gives the document date), then the rest.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                 term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(get("_data_dost").date(), make_date(2024, 3, 15));
    EXPECT_FALSE(get("no_stany").log());
    area("tymczas").go_to(line);
    EXPECT_EQ(db::field_value(area("tymczas"), "data_dost").date(), make_date(2024, 3, 15));
}

TEST_F(HeaderInvoice, EscConfirmedEndsTheFormWithTheReason) {
    keys().keys({term::K_ENTER, term::K_ESC, term::K_ENTER});
    EXPECT_FALSE(sales::edit_nagl(true));
    EXPECT_EQ(text("opisbledu"), text::_p("Przerwanie na x`a`danie operatora."));
}

TEST_F(HeaderInvoice, EscOnTheCustomerConfirmed) {
    keys().keys({term::K_ESC, term::K_ENTER});
    EXPECT_FALSE(sales::edit_nagl(true));
    EXPECT_EQ(text("opisbledu"), text::_p("rezygnacja na x`a`danie operatora"));
}

TEST_F(HeaderInvoice, EscDeclinedStartsAgainAtTheCustomer) {
    keys().keys({term::K_ENTER, term::K_ESC}).type("N");
    confirm_all();
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderInvoice, PgUpOnTheNumberAsksOnlyTheNumberAgain) {
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_PGUP}).type("9");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(get("_nr_dowodu").num(), 9);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderInvoice, PgUpOnTheDateGoesBackToTheCustomer) {
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_PGUP});
    confirm_all();
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderInvoice, KindLeftUnchosenOrDailyStatementIsRefused) {
    for (const char* kind : {"???", "Sn "}) {
        // A kind the check does not admit opens the kind picker: left with Esc, then the field.
        keys().key(term::K_ENTER).type(kind).keys({term::K_ENTER, term::K_ESC, term::K_ESC});
        EXPECT_FALSE(sales::edit_nagl(true)) << kind;
        EXPECT_EQ(text("opisbledu"), text::_p("Bl`e`dny dokument")) << kind;
        set("_dokument", Value("Fa "));
    }
}

TEST_F(HeaderInvoice, CustomerWhoIsNoVatPayerGetsTheOtherDefaultKind) {
    set("sp_podp_ru", Value("Ru "));
    set_customer(2, {{"czy_vat", Value(false)}});
    hold_customer(2);
    stand_on_kind("Fa ");
    confirm_all();
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(text("_dokument"), "Ru");
    EXPECT_EQ(text("text_dowodu").substr(0, 3), "RU ");
    // Re-opened from the item editor the kind stays as it is.
    set("_dokument", Value("Fa "));
    set("text_dowodu", Value(padr("FV 1/03/2024", 50)));
    stand_on_kind("Fa ");
    keys().keys(
        {term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(false));
    EXPECT_EQ(text("_dokument"), "Fa");
}

TEST_F(HeaderInvoice, ReturnFromTheCustomerShowsItsSourceAndKeepsTheDate) {
    editor_state(11);
    // The invoice the customer returns goods from stands in NAGLOWEK.
    header("Fa ", 12, "FV 12/ 03/2024", make_date(2024, 3, 12), 12);
    set("_odnosnik", Value(padl("12", 6)));
    set("_dok_obcy", Value("Fa "));
    set("_nr_obcy", Value("FV 12/ 03/2024"));
    set("_data_dost", Value(Date()));
    std::string shown;
    keys().action([&] { shown = screen(); });
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_NE(shown.find("Na podst. dok."), std::string::npos) << shown;
    EXPECT_NE(shown.find("FV 12/ 03/2024"), std::string::npos) << shown;
    EXPECT_EQ(get("__uwagi").str(), padr("FV12/03/2024", 25));
    EXPECT_EQ(get("_data_dost").date(), make_date(2024, 3, 15));
}

TEST_F(HeaderInvoice, ExportKindTurnsGrossLinesIntoNetLinesWithoutVat) {
    set_kind("Fa ", {{"rodz_ewid", Value("EX")}, {"bru_net", Value(3)}});
    stand_on_kind("Fa ");
    set("_czy_vat", Value(false));
    const uint32_t a = item("T1", 2, 123, "S");
    const uint32_t b = item("T2", 1, 108, "T", 10);
    // ... the form's fields, then the note on the recalculation.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                 term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(text("_czy_export"), "T");
    EXPECT_DOUBLE_EQ(item_num(a, "cena_sp"), 100);
    EXPECT_DOUBLE_EQ(item_num(a, "wartosc_p"), 200);
    EXPECT_DOUBLE_EQ(item_num(a, "wart_brut"), 200);
    EXPECT_DOUBLE_EQ(item_num(a, "kw_podatku"), 0);
    EXPECT_EQ(item_text(a, "vat_symbol"), "J");
    EXPECT_DOUBLE_EQ(item_num(b, "cena_sp"), 100);
    EXPECT_DOUBLE_EQ(item_num(b, "cena_pobon"), 90);
    EXPECT_DOUBLE_EQ(item_num(b, "bonifik_p"), 10);
    EXPECT_DOUBLE_EQ(get("_bonifik_n").num(), 10);
    EXPECT_TRUE(get("wroc_2").log());
}

TEST_F(HeaderInvoice, DomesticKindAgainRestoresTheRatesOfTheLines) {
    set("_czy_export", Value("T"));
    const uint32_t a = item("T1", 2, 100, "S");
    db::put_field(area("tymczas"), "vat_symbol", Value("J"));
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                 term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(text("_czy_export"), "N");
    EXPECT_EQ(item_text(a, "vat_symbol"), "S");
    EXPECT_DOUBLE_EQ(item_num(a, "wart_brut"), 246);
    EXPECT_DOUBLE_EQ(item_num(a, "kw_podatku"), 46);
    EXPECT_DOUBLE_EQ(get("global_podat").num(), 46);
}

TEST_F(HeaderInvoice, EmptyItemTableIsNeverRecalculated) {
    set_kind("Fa ", {{"rodz_ewid", Value("WD")}});
    stand_on_kind("Fa ");
    confirm_all();
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(text("_czy_export"), "W");
    EXPECT_FALSE(get("wroc_2").log());
}

TEST_F(HeaderInvoice, CurrencyKindTakesTheSaleRateOfTheDayBefore) {
    set_kind("Fa ", {{"waluta", Value("EUR")}, {"dewizy", Value("1")}, {"kurs_walut", Value(2)}});
    stand_on_kind("Fa ");
    set("_data_dok", Value(make_date(2024, 3, 14)));
    set("sp_datawal", Value(true));
    confirm_all();
    // The table holds no rate of the 13th: the note names the rate taken and its day.
    std::string shown;
    keys().action([&] { shown = screen(); }).key(term::K_ENTER);
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_NE(shown.find("Brak kursu waluty EUR z dnia 13.03.2024 !"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Przyjęto kurs sprzedaży z dnia 01.03.2024: 4.3623"), std::string::npos)
        << shown;
    EXPECT_EQ(text("_waluta"), "EUR");
    EXPECT_TRUE(get("jest_waluta").log());
    EXPECT_EQ(get("cena_sprzedazy").num(), 2);
    // The rate of 1 March (the 13th has none): 4.3191 average, sale 1 % above.
    EXPECT_NEAR(get("_wart_kursu").num(), 4.3623, 1e-9);
    EXPECT_EQ(alltrim(text("_id_kurs")), "7");
    EXPECT_TRUE(get("jeden_kurs").log());
}

TEST_F(HeaderInvoice, RateKindChosenByTheOperatorAndNoRateLeavesZero) {
    set_kind("Fa ", {{"waluta", Value("CHF")}, {"dewizy", Value("1")}, {"kurs_walut", Value(0)}});
    stand_on_kind("Fa ");
    set("_wart_kursu", Value(4.0, 12, 4));
    const uint32_t line = item("T1", 1, 10, "S");
    std::string shown;
    confirm_all();
    keys().action([&] { shown = screen(); }).key(term::K_ENTER);  // the sale rate preselected
    keys().key(term::K_ENTER);                                    // the note that no rate exists
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_NE(shown.find("Wybierz rodzaj kursu waluty \"CHF\""), std::string::npos) << shown;
    EXPECT_EQ(get("cena_sprzedazy").num(), 2);
    EXPECT_EQ(get("_wart_kursu").num(), 0);
    EXPECT_EQ(text("_id_kurs"), "");
    (void)line;
}

TEST_F(HeaderInvoice, StoredHomeCurrencyDocumentSkipsTheRate) {
    editor_state(3);
    stored_document("Fa ", 5, "FV 5/03/2024", make_date(2024, 3, 5));
    set("_wart_kursu", Value(1.5, 12, 4));
    keys().keys(
        {term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(get("_wart_kursu").num(), 1.5);
    EXPECT_FALSE(get("jeden_kurs").log());
}

TEST_F(HeaderInvoice, RefusedPriceKindChangeKeepsThePrices) {
    set_kind("Fa ", {{"bru_net", Value(3)}});
    stand_on_kind("Fa ");
    item("T1", 1, 10, "S");
    std::string shown;
    keys()
        .keys({term::K_ENTER, term::K_ENTER, term::K_ENTER})
        .action([&] { shown = screen(); })
        .key(term::K_ENTER);  // "no" preselected
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_NE(shown.find("Chcesz zmienić sposób obliczania cen ?"), std::string::npos) << shown;
    EXPECT_TRUE(get("_czy_vat").log());
}

}  // namespace

namespace {

Value mirror(const char* kind, Date data, const char* number) {
    Value a = Value::array(6);
    a.at(2) = Value(kind);
    a.at(4) = Value(data);
    a.at(6) = Value(number);
    return a;
}

TEST_F(HeaderInvoice, MirrorDocumentKeepsTheSourceKindDateAndNumberText) {
    scope->declare("aLustrzane", mirror("Fa ", make_date(2024, 3, 10), "WZ 17/2024"));
    // Customer, then the number text (free, kept as typed); the hints are only shown.
    keys().keys({term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(text("_dokument"), "Fa");
    EXPECT_EQ(get("_data_dok").date(), make_date(2024, 3, 10));
    EXPECT_EQ(get("_data_dost").date(), make_date(2024, 3, 10));
    EXPECT_EQ(text("text_dowodu"), "WZ 17/2024");
    EXPECT_EQ(get("_nr_dowodu").num(), 0);
}

// A kind's name as long as the kinds register holds it stops before the date, whether the kind
// is typed or taken from the mirrored document: its first 20 letters from column 15, column 35
// blank, "Data" at 36.
TEST_F(HeaderInvoice, ALongKindNameStopsBeforeTheDate) {
    set_kind("Fa ", {{"nazwa_dok", Value("Faktura VAT sprzedax`y hurtowej magazynu")}});
    stand_on_kind("Fa ");
    const struct {
        const char* what;
        bool mirrored;
    } cases[] = {{"typed", false}, {"mirrored", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set("_nr_dowodu", Value(0.0, 10, 0));
        if (c.mirrored) scope->declare("aLustrzane", mirror("Fa ", make_date(2024, 3, 10), "7"));
        std::string row;
        // Customer and kind (a mirrored document has no kind field), then the rest confirmed.
        keys().keys({term::K_ENTER});
        if (!c.mirrored) keys().key(term::K_ENTER);
        keys().action([&] { row = term::text_at(4, 15, 25); });
        for (int i = 0; i < (c.mirrored ? 1 : 4); ++i) keys().key(term::K_ENTER);
        EXPECT_TRUE(sales::edit_nagl(true));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(row, "Faktura VAT sprzedaż Data");
    }
}

TEST_F(HeaderInvoice, MirrorDocumentOfAMissingKindIsRefused) {
    scope->declare("aLustrzane", mirror("Xx ", make_date(2024, 3, 10), "1"));
    keys().keys({term::K_ENTER, term::K_ENTER});
    EXPECT_FALSE(sales::edit_nagl(true));
    EXPECT_EQ(text("opisbledu"), "Brak dokumentu: \"Xx");
}

TEST_F(HeaderInvoice, StoredOfferIsEditedAsAnOffer) {
    editor_state(3);
    const uint32_t rec = stored_document("Of ", 2, "OF 2/03/2024", make_date(2024, 3, 2));
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(rec);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "wtorny", Value(3));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    set("_dokument", Value("Of "));
    stand_on_kind("Of ");
    keys().keys(
        {term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_TRUE(get("czy_oferta").log());
    EXPECT_TRUE(get("no_stany").log());
}

TEST_F(HeaderInvoice, LockedNumbersAreNotTyped) {
    set("sp_bloknrd", Value(true));
    // Customer, kind, date, then the two hints: no number field.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(text("text_dowodu"), "FV 8/03/2024");
}

TEST_F(HeaderInvoice, ChangedDateMovesTheCustomerDataStamp) {
    set("zm_d_arc_k", Value(true));
    set("zm_d_arc_z", Value(false));
    keys().keys({term::K_ENTER, term::K_ENTER}).type("14032024");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(get("_data_dok").date(), make_date(2024, 3, 14));
    EXPECT_EQ(get("_data_kont").date(), make_date(2024, 3, 14));
    EXPECT_TRUE(get("_data_zakl").date().empty());
    EXPECT_EQ(text("text_dowodu"), "FV 8/03/2024");
}

// A new invoice's tax-obligation date is its date of entry; dated earlier in the header, the
// invoice takes the date typed as its obligation date, while one of its own set before stays.
TEST_F(HeaderInvoice, ChangedDateMovesTheObligationDateThatFollowedIt) {
    const struct {
        Date obow, expected;
    } cases[] = {{make_date(2024, 3, 15), make_date(2024, 3, 3)},
                 {make_date(2024, 3, 20), make_date(2024, 3, 20)}};
    for (const auto& c : cases) {
        set("_data_dok", Value(make_date(2024, 3, 15)));
        set("_data_obow", Value(c.obow));
        keys().keys({term::K_ENTER, term::K_ENTER}).type("03032024");
        keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
        EXPECT_TRUE(sales::edit_nagl(true));
        EXPECT_EQ(get("_data_dok").date(), make_date(2024, 3, 3));
        EXPECT_EQ(get("_data_obow").date(), c.expected);
    }
}

TEST_F(HeaderInvoice, AmountDiscountAlreadySpreadClosesThePercentage) {
    sales::bon_nie_pr(Value(true));
    sales::przel_bon(Value(true));
    set("_bonifik_n", Value(12.5, 15, 2));
    std::string shown;
    keys()
        .keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER})
        .action([&] { shown = screen(); })
        .type("T")
        .key(term::K_ENTER);
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_NE(shown.find("Czy zmienić rodzaj bonifikaty ?"), std::string::npos) << shown;
    EXPECT_EQ(get("_bonifik_n").num(), 0);
    EXPECT_FALSE(sales::bon_nie_pr());
}

TEST_F(HeaderInvoice, CustomerDiscountIsProposedWhenTheFlagIsOn) {
    set_customer(1, {{"upust", Value(7.0)}});
    stand_on_kind("Fa ");
    // Customer, kind, date, number; the discount flag turned on with Space; the proposed
    // percentage confirmed in its field; the margin.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_SPACE,
                 term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_TRUE(get("_czy_jest").log());
    EXPECT_EQ(get("_bon_proc").num(), 7);
}

}  // namespace

namespace {

TEST_F(HeaderInvoice, AdvanceInvoiceThatMovesStockTakesTheDocumentDateAsDeliveryDate) {
    editor_state(3);
    const uint32_t rec = stored_document("Fa ", 4, "FV 4/03/2024", make_date(2024, 3, 4));
    // The only document of its chain, moving stock.
    {
        platform::db::WorkArea& n = area("naglowek");
        platform::db::AreaGuard g(n.number());
        n.go_to(rec);
        ASSERT_TRUE(platform::db::_rec_lock());
        platform::db::put_field(n, "odn_poprz", Value(platform::str(-1, 6)));
        n.table().flush_record();
        platform::db::_db_unlock(0);
    }
    set("f_zalicz", Value(true));
    set("sp_zaldost", Value(1));
    set("_data_dost", Value(make_date(2024, 3, 1)));
    // Customer, kind, date (no delivery-date field); a chain document priced net is told its
    // VAT comes from gross values, and the price kind of the stored document is asked about;
    // then the number and the two hints.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                 term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(get("_data_dost").date(), make_date(2024, 3, 15));
    EXPECT_EQ(text("_stat_dok"), "1000");
    EXPECT_FALSE(get("no_stany").log());
}

}  // namespace

namespace {

// Back to a domestic kind, the header discount becomes what the lines lose against their list
// value: the list value less the net value with net prices, less the gross value with gross
// prices. A line of 2 at 100.00 net (export) with 10 % off: 180.00 net; at 23 % the gross list
// price is 123.00, the line 221.40 gross, 246.00 at list.
TEST_F(HeaderInvoice, DomesticKindAgainTakesTheDiscountAgainstTheListValue) {
    const struct {
        bool netto;
        double cena_sp, wart_brut, kw_podatku, bonifik_n;
    } cases[] = {{true, 100, 221.4, 41.4, 20}, {false, 123, 221.4, 41.4, 24.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.netto ? "net" : "gross");
        set_kind("Fa ", {{"bru_net", Value(c.netto ? 2 : 3)}});
        stand_on_kind("Fa ");
        set("_czy_vat", Value(c.netto));
        set("_czy_export", Value("T"));
        set("_bonifik_n", Value(0.0, 15, 2));
        db::areas().find("tymczas")->table().zap();
        const uint32_t a = item("T1", 2, 100, "S", 10);
        db::put_field(area("tymczas"), "vat_symbol", Value("J"));
        area("tymczas").table().flush_record();
        // The form's fields, then the note on the recalculation.
        keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                     term::K_ENTER, term::K_ENTER});
        EXPECT_TRUE(sales::edit_nagl(true));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(text("_czy_export"), "N");
        EXPECT_EQ(item_text(a, "vat_symbol"), "S");
        EXPECT_DOUBLE_EQ(item_num(a, "cena_sp"), c.cena_sp);
        EXPECT_DOUBLE_EQ(item_num(a, "wartosc_p"), 180);
        EXPECT_DOUBLE_EQ(item_num(a, "wart_brut"), c.wart_brut);
        EXPECT_DOUBLE_EQ(item_num(a, "kw_podatku"), c.kw_podatku);
        EXPECT_DOUBLE_EQ(get("_bonifik_n").num(), c.bonifik_n);
        EXPECT_TRUE(get("wroc_2").log());
    }
}

// A secondary document of a cash sale moves no stock of its own, whatever its delivery date.
TEST_F(HeaderInvoice, SecondaryCashDocumentTakesNoStock) {
    for (const bool wtor_kas : {false, true}) {
        set("wtor_kas", Value(wtor_kas));
        set("no_stany", Value(false));
        confirm_all();
        EXPECT_TRUE(sales::edit_nagl(true));
        EXPECT_EQ(get("_data_dost").date(), make_date(2024, 3, 15));
        EXPECT_EQ(get("no_stany").log(), wtor_kas) << wtor_kas;
    }
}

// The customer data are stamped with the document date when the customer changed in the form,
// and only then (the date itself unchanged and its stamp switched off).
TEST_F(HeaderInvoice, ChangedCustomerMovesTheCustomerDataStamp) {
    set("zm_d_arc_k", Value(false));
    set("zm_d_arc_z", Value(false));
    for (const int customer : {1, 2}) {
        set("_kontrahent", Value(padl("1", 6)));
        set("_data_kont", Value(Date()));
        stand_on_customer(customer);
        set("_skrot", Value(padr(db::field_text(area("kontrahe"), "skrot"), 10)));
        confirm_all();
        EXPECT_TRUE(sales::edit_nagl(true));
        EXPECT_EQ(text("_kontrahent"), padl(std::to_string(customer), 6));
        EXPECT_EQ(get("_data_kont").date(), customer == 1 ? Date() : make_date(2024, 3, 15))
            << customer;
    }
}

// A customer who pays VAT, the first one of the form, leaves the kind the document has: only a
// change of the customer's VAT status brings a default kind.
TEST_F(HeaderInvoice, VatPayerKeepsTheKindTheDocumentHas) {
    set("sp_podp_fa", Value("Fa "));
    set("sp_podp_ru", Value("Fa "));
    set("_dokument", Value("Ru "));
    stand_on_kind("Ru ");
    confirm_all();
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(text("_dokument"), "Ru");
    EXPECT_EQ(text("text_dowodu").substr(0, 3), "RU ");
}

}  // namespace

namespace {

// A new chain of advance invoices whose stock is not brought up to date now leaves stock to a
// later document of the chain: the invoice takes no stock and has no delivery date.
TEST_F(HeaderInvoice, NewAdvanceChainLeftWithoutStockHasNoDeliveryDate) {
    set("f_zalicz", Value(true));
    set("_dokument", Value("Fz "));
    stand_on_kind("Fz ");
    set("_data_dost", Value(make_date(2024, 3, 15)));
    std::string shown;
    // Customer, kind, date; a new chain, its note, no stock update now, the note on VAT from
    // gross values; the number and the two hints.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("T").key(term::K_ENTER);
    keys().action([&] { shown = screen(); }).key(term::K_ENTER);
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Chcesz teraz przeprowadzić aktualizację?"), std::string::npos) << shown;
    EXPECT_TRUE(get("no_stany").log());
    EXPECT_TRUE(get("_data_dost").date().empty());
    EXPECT_EQ(text("_stat_dok"), "1000");
}

}  // namespace

namespace {

// A rate that changed in the form revalues every line from its price (a line of 2 at 10.00 net,
// 23 %, whose VAT was not worked out yet: 4.60); the same rate as before leaves the lines.
TEST_F(HeaderInvoice, ChangedRateRevaluesTheLines) {
    set_kind("Fa ", {{"waluta", Value("EUR")}, {"dewizy", Value("1")}, {"kurs_walut", Value(2)}});
    set("_data_dok", Value(make_date(2024, 3, 14)));
    set("sp_datawal", Value(true));
    for (const double before : {0.0, 4.3623}) {
        SCOPED_TRACE(before);
        stand_on_kind("Fa ");
        set("_wart_kursu", Value(before, 12, 4));
        db::areas().find("tymczas")->table().zap();
        const uint32_t line = item("T1", 2, 10, "S");
        confirm_all();
        EXPECT_TRUE(sales::edit_nagl(true));
        EXPECT_NEAR(get("_wart_kursu").num(), 4.3623, 1e-9);
        EXPECT_DOUBLE_EQ(item_num(line, "wartosc_p"), 20);
        EXPECT_DOUBLE_EQ(item_num(line, "kw_podatku"), before == 0 ? 4.6 : 0);
        EXPECT_DOUBLE_EQ(item_num(line, "wart_brut"), before == 0 ? 24.6 : 0);
    }
}

}  // namespace

namespace {

// A blocked customer: an order's customer is fixed and never refused for it; a return from
// the customer, whose customer is fixed too, is refused after the block's note.
TEST_F(HeaderInvoice, BlockedCustomerRefusesAReturnButNotAnOrder) {
    set_customer(1, {{"blokada", Value(3)}});
    {
        set("czy_zamowienie", Value(true));
        set("no_stany", Value(true));
        set("_dokument", Value("Zm "));
        stand_on_kind("Zm ");
        stand_on_customer(1);
        // Kind, date, number, discount flag, margin flag.
        keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
        EXPECT_TRUE(sales::edit_nagl(true));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(text("opisbledu"), "");
    }
    editor_state(11);
    header("Fa ", 12, "FV 12/03/2024", make_date(2024, 3, 12), 12);
    std::string shown;
    keys().action([&] { shown = screen(); }).key(term::K_ENTER);  // the block's note
    EXPECT_FALSE(sales::edit_nagl(true));
    EXPECT_NE(shown.find("Wystawienie dokumentu zablokowane!"), std::string::npos) << shown;
    EXPECT_EQ(text("opisbledu"), "Kontrahent zablokowany");
}

// Between an export kind and an intra-community supply kind only the lines' rate symbol
// changes: "J" for export, "E" for the supply; values stay.
TEST_F(HeaderInvoice, ExportToIntraCommunitySupplyChangesOnlyTheRateSymbol) {
    const struct {
        const char *before, *ewid, *after, *symbol;
    } cases[] = {{"T", "WD", "W", "E"}, {"W", "EX", "T", "J"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ewid);
        set_kind("Fa ", {{"rodz_ewid", Value(c.ewid)}});
        stand_on_kind("Fa ");
        set("_czy_export", Value(c.before));
        db::areas().find("tymczas")->table().zap();
        const uint32_t a = item("T1", 2, 100, "S");
        db::put_field(area("tymczas"), "vat_symbol", Value(c.before[0] == 'T' ? "J" : "E"));
        db::put_field(area("tymczas"), "wart_brut", Value(200.0));
        area("tymczas").table().flush_record();
        confirm_all();
        EXPECT_TRUE(sales::edit_nagl(true));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(text("_czy_export"), c.after);
        EXPECT_EQ(item_text(a, "vat_symbol"), c.symbol);
        EXPECT_DOUBLE_EQ(item_num(a, "wartosc_p"), 200);
        EXPECT_DOUBLE_EQ(item_num(a, "wart_brut"), 200);
        EXPECT_FALSE(get("wroc_2").log());
    }
}

}  // namespace
