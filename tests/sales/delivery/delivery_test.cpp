// Delivery documents from a sale whose items carry their own delivery dates: the items of one
// date copied into the delivery document's work table with their stock taken off, the save that
// writes the delivery document and links both sides in one journal, and the walk that offers
// one delivery document per waiting date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/delivery/delivery.h"
#include "stock/records/records.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

namespace {

using namespace driver_testing;
using platform::Date;
using platform::make_date;

const Date kDay1 = make_date(2024, 3, 20);
const Date kDay2 = make_date(2024, 3, 21);
const Date kDay3 = make_date(2024, 3, 22);

class Delivery : public InteractiveSave {
  protected:
    void SetUp() override {
        InteractiveSave::SetUp();
        // The goods cards carry their VAT rate, which the delivery's lines take.
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (db::field_text(m, "filt") == "11") change(r, {{"vat_symbol", Value("S")}});
        }
    }
    // A sale of A (2, on day 1), B (1, on day 2) and A (1, on day 3) saved with its items dated
    // and no header date: its reference.
    std::string base_sale(std::vector<Date> days = {kDay1, kDay2, kDay3}) {
        begin();
        mv::assign("_dostawa", Value(1));
        mv::assign("_data_dost", Value(Date()));
        mv::assign("no_stany", Value(true));
        lines({{"A", 2, 10}, {"B", 1, 20}, {"A", 1, 10}});
        db::WorkArea& t = area("tymczas");
        size_t i = 0;
        for (t.go_top(); !t.eof(); t.skip()) db::put_field(t, "data_dost", Value(days[i++]));
        EXPECT_TRUE(save());
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        const std::string odn = db::field_text(n, "odnosnik");
        state_.reset();
        t.table().zap();
        return odn;
    }
    // The editor state DST_ZROB_DOK prepares for the delivery document of the date (the header
    // form's part given as the operator accepts it).
    void delivery_state(const std::string& base, Date day) {
        begin();
        mv::assign("_dostawa", Value(1));
        state_->declare("_dst_odnp", Value(base));
        mv::assign("_data_dost", Value(day));
        mv::assign("_data_obow", Value(day));
        mv::assign("no_stany", Value(false));
        mv::assign("global_wart", Value(0));
        mv::assign("global_podat", Value(0));
        db::WorkArea& t = area("tymczas");
        t.table().zap();
        db::areas().select_area(t.number());
        db::_appe_blan();
    }
    std::vector<std::string> base_links(const std::string& base) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || db::field_text(p, "odnosnik") != base) continue;
            out.push_back(platform::alltrim(db::field_text(p, "nr_poz")) + ":" +
                          platform::alltrim(db::field_text(p, "odn_dost")) + "/" +
                          platform::alltrim(db::field_text(p, "poz_dost")));
        }
        return out;
    }
    // What the card of the goods in warehouse 1 holds taken off for documents being edited.
    double held(const char* mat) {
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (!m.table().deleted() && db::field_text(m, "filt") == "11" &&
                platform::alltrim(db::field_text(m, "material")) == mat &&
                db::field_num(m, "magazyn") == 1)
                return db::field_num(m, "zdjety");
        }
        ADD_FAILURE() << "no card " << mat;
        return -1;
    }
    // Fields of the base sale's first item changed.
    void edit_first_item(const std::string& base,
                         std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == base &&
                platform::alltrim(db::field_text(p, "nr_poz")) == "1")
                edit("pozycje", r, fields);
        }
    }
    db::WorkArea& saved_header_of_last() {
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        return n;
    }
    db::WorkArea& header_of(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "odnosnik") == odn) return n;
        }
        ADD_FAILURE() << "no header " << odn;
        return n;
    }
};

TEST_F(Delivery, OnlyTheItemsOfTheDateAreCopiedWithTheirStockTakenOff) {
    const std::string base = base_sale();
    const double a_before = on_hand("A");
    delivery_state(base, kDay1);
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
    db::WorkArea& t = area("tymczas");
    std::vector<std::string> got;
    for (t.go_top(); !t.eof(); t.skip())
        got.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                      platform::alltrim(platform::str(db::field_num(t, "ilosc"), 10, 0)) + " " +
                      platform::alltrim(db::field_text(t, "odn_dost")) + "/" +
                      platform::alltrim(db::field_text(t, "poz_dost")) + " " +
                      platform::dtos(db::field_value(t, "data_dost").date()));
    EXPECT_EQ(got, (std::vector<std::string>{"A 2 " + platform::alltrim(base) + "/1 20240320"}));
    // The quantity is held off stock while the document is edited, not yet issued.
    EXPECT_EQ(on_hand("A"), a_before);
    EXPECT_NEAR(mv::num("global_wart"), 20, 1e-9);
}

// The copied line of A (2 at a net 10.00 with 23% VAT on the net base sale) in the price kind,
// currency and export status of the delivery document.
TEST_F(Delivery, TheCopiedItemIsPricedInTheDeliveryDocumentsKindAndCurrency) {
    struct Case {
        const char* name;
        bool netto;
        const char* waluta;  // blank: the national currency
        double kurs;
        const char* eksport;
        const char* vat;
        double cena_sp, wartosc_p, kw_podatku, wart_brut, wart_obl, bonifik_p;
    } cases[] = {
        {"net, PLN", true, "", 0, "N", "S", 10.00, 20.00, 4.60, 24.60, 20.00, 0},
        {"gross, PLN", false, "", 0, "N", "S", 12.30, 20.00, 4.60, 24.60, 20.00, 0},
        {"net, in EUR at 4", true, "EUR", 4, "N", "S", 2.50, 5.00, 1.15, 6.15, 5.00, 0},
        {"export", true, "", 0, "T", "J", 10.00, 20.00, 0, 20.00, 20.00, 0},
        {"intra-community delivery", true, "", 0, "W", "E", 10.00, 20.00, 0, 20.00, 20.00, 0},
    };
    const std::string base = base_sale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivery_state(base, kDay1);
        mv::assign("_czy_vat", Value(c.netto));
        mv::assign("_czy_export", Value(c.eksport));
        const bool foreign = *c.waluta != 0;
        mv::assign("_waluta", Value(foreign ? c.waluta : "PLN"));
        mv::assign("jest_waluta", Value(foreign));
        mv::assign("_wart_kursu", Value(c.kurs));
        ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
        db::WorkArea& t = area("tymczas");
        t.go_top();
        ASSERT_EQ(t.table().record_count(), 1u);
        EXPECT_EQ(db::field_text(t, "vat_symbol"), c.vat);
        EXPECT_EQ(db::field_text(t, "old_vat"), "S");
        EXPECT_NEAR(db::field_num(t, "cena_sp"), c.cena_sp, 1e-9);
        EXPECT_NEAR(db::field_num(t, "cena_pobon"), c.cena_sp, 1e-9);
        EXPECT_NEAR(db::field_num(t, "wartosc_p"), c.wartosc_p, 1e-9);
        EXPECT_NEAR(db::field_num(t, "kw_podatku"), c.kw_podatku, 1e-9);
        EXPECT_NEAR(db::field_num(t, "wart_brut"), c.wart_brut, 1e-9);
        EXPECT_NEAR(db::field_num(t, "wart_obl"), c.wart_obl, 1e-9);
        EXPECT_NEAR(db::field_num(t, "bonifik_p"), c.bonifik_p, 1e-9);
        EXPECT_NEAR(db::field_num(t, "old_cw"), c.wartosc_p, 1e-9);
        // What the copy took off stock is given back before the next case.
        stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
        EXPECT_EQ(held("A"), 0);
    }
}

// The copy stopped by the stock check refusing B, whose whole stock another station holds:
// A's quantity it took is given back, and B, which took nothing, keeps the other station's hold.
TEST_F(Delivery, ACopyStoppedByTheStockCheckGivesBackOnlyWhatItTook) {
    const std::string base = base_sale({kDay1, kDay1, kDay1});
    change(records("11", "B", 1).front().recno, {{"zdjety", Value(5)}});
    delivery_state(base, kDay1);
    for (const char* f : {"sp_kontrol"}) mv::assign(f, Value(true));
    for (const char* f : {"sp_uj_stan", "sp_minim"}) mv::assign(f, Value(false));
    mv::assign("sp_zamien", Value(0));
    std::vector<std::string> screens;
    // No to the maximum of B, then the message that the copy stops.
    for (int k : {int('N'), platform::term::K_ENTER})
        keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
    EXPECT_FALSE(sales::dst_daj_poz(base, kDay1));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[1].find("Brak odpowiedniej ilości w magazynie!"), std::string::npos)
        << screens[1];
    EXPECT_EQ(held("A"), 0);
    EXPECT_EQ(held("B"), 5);
}

// With the date proposed from the last document, the delivery document takes the last date of
// the working month (March 2024, the base sale's 15th), whatever month the computer's clock is in.
TEST_F(Delivery, TheLastDocumentsDateIsTakenFromTheWorkingMonth) {
    const std::string base = base_sale();
    set("pik_data", Value(make_date(2024, 3, 28)));
    set("sp_j_data", Value(1));
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("     1")}, {"skrot", Value("KLIENT")}});
    state_ = std::make_unique<mv::PrivateScope>();
    state_->declare("_dostawa", Value(1));
    state_->declare("cena_sprzedazy", Value(2));
    Value proposed;
    // The header form's first field, then Esc and yes to "Czy anulować dane ?".
    keys().action([&] { proposed = mv::value("_data_dok"); }).key(platform::term::K_ESC).key('T');
    try {
        EXPECT_FALSE(sales::dst_zrob_dok(base, kDay1, Value()));
    } catch (const platform::term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(proposed.is_date());
    EXPECT_EQ(platform::dtos(proposed.date()), "20240315");
}

// A base sale in euro (10.00 EUR a unit of A at the sale rate 4.00, 40.00 zł as stored): the copy
// takes the price in the base's currency, in złoty at the base rate or unconverted into a
// delivery document of the same currency, never the złoty price multiplied again.
TEST_F(Delivery, TheItemOfAForeignCurrencySaleIsPricedFromItsCurrencyPrice) {
    const std::string base = base_sale();
    edit("naglowek", header_of(base).recno(), {{"waluta", Value("EUR")}, {"kurs_walut", Value(2)}});
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == base &&
            platform::alltrim(db::field_text(p, "nr_poz")) == "1")
            edit("pozycje", r, {{"cena_sp", Value(40)}, {"wcena_sp", Value(10)}});
    }
    ASSERT_TRUE(db::_open_set("WALUTY", ""));
    add("waluty", {{"id_kurs", Value("000001")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2024, 3, 14))},
                   {"kurs_wal_z", Value(3.9)},
                   {"kurs_wal_s", Value(4.0)},
                   {"kurs_sred", Value(3.95)}});
    struct Case {
        const char* waluta;  // blank: the national currency
        double cena_sp, wartosc_p;
    } cases[] = {{"", 40.00, 80.00}, {"EUR", 10.00, 20.00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waluta);
        delivery_state(base, kDay1);
        mv::assign("_czy_vat", Value(true));
        mv::assign("_czy_export", Value("N"));
        const bool foreign = *c.waluta != 0;
        mv::assign("_waluta", Value(foreign ? c.waluta : "PLN"));
        mv::assign("jest_waluta", Value(foreign));
        mv::assign("_wart_kursu", Value(foreign ? 4.0 : 0.0));
        ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
        db::WorkArea& t = area("tymczas");
        t.go_top();
        EXPECT_NEAR(db::field_num(t, "cena_sp"), c.cena_sp, 1e-9);
        EXPECT_NEAR(db::field_num(t, "wartosc_p"), c.wartosc_p, 1e-9);
        stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
    }
}

// A euro sale saved by the sales save (3 of A at 45.68 EUR, its rate kind the average one, as
// the currency invoice's kind has it) gives its delivery document in złoty the price at the
// base's average rate: 45.68 x 4.2290 = 193.18 a unit, 579.54 net for the three. The save keeps
// the rate kind in kurs_walut. The line carries the base item's purchase price as it is.
TEST_F(Delivery, TheDeliveryOfAEuroSaleSavedByTheSaleIsPricedAtTheBasesRateKind) {
    ASSERT_TRUE(db::_open_set("WALUTY", ""));
    add("waluty", {{"id_kurs", Value("000001")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2024, 3, 14))},
                   {"kurs_wal_z", Value(4.1811)},
                   {"kurs_wal_s", Value(4.2657)},
                   {"kurs_sred", Value(4.2290)}});
    begin();
    mv::assign("_dostawa", Value(1));
    mv::assign("_data_dost", Value(Date()));
    mv::assign("no_stany", Value(true));
    mv::assign("_waluta", Value("EUR"));
    mv::assign("jest_waluta", Value(true));
    mv::assign("cena_sprzedazy", Value(3));
    mv::assign("_id_kurs", Value("000001"));
    mv::assign("_wart_kursu", Value(4.2290, 12, 4));
    lines({{"A", 3, 45.68}});
    db::WorkArea& t = area("tymczas");
    for (t.go_top(); !t.eof(); t.skip()) db::put_field(t, "data_dost", Value(kDay1));
    ASSERT_TRUE(save());
    const std::string base = db::field_text(saved_header_of_last(), "odnosnik");
    EXPECT_EQ(db::field_text(header_of(base), "waluta"), "EUR");
    double base_cena = -1;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == base &&
            platform::alltrim(db::field_text(p, "nr_poz")) == "1")
            base_cena = db::field_num(p, "cena");
    }
    state_.reset();
    t.table().zap();

    delivery_state(base, kDay1);
    mv::assign("_czy_vat", Value(true));
    mv::assign("_czy_export", Value("N"));
    mv::assign("_waluta", Value("PLN"));
    mv::assign("jest_waluta", Value(false));
    mv::assign("_wart_kursu", Value(0.0));
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
    t.go_top();
    EXPECT_NEAR(db::field_num(t, "cena_sp"), 193.18, 1e-9);
    EXPECT_NEAR(db::field_num(t, "wartosc_p"), 579.54, 1e-9);
    EXPECT_NEAR(db::field_num(t, "cena"), base_cena, 1e-9);
    stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
}

// The delivery line carries the base item's purchase price as it stands (2.35 on the base's
// line of A), which names the goods card's lot without price history.
TEST_F(Delivery, TheDeliveryLineCarriesTheBaseItemsPurchasePrice) {
    const std::string base = base_sale();
    edit_first_item(base, {{"cena", Value(2.35)}});
    delivery_state(base, kDay1);
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
    db::WorkArea& t = area("tymczas");
    t.go_top();
    EXPECT_NEAR(db::field_num(t, "cena"), 2.35, 1e-9);
    stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
}

// Without a rate for the base sale's euro (10.00 EUR a unit of A, 40.00 zł as stored) a delivery
// document in złoty keeps the base's złoty price: the euro price is never taken for złoty.
TEST_F(Delivery, WithoutTheBaseRateADeliveryInZlotyKeepsTheZlotyPrice) {
    const std::string base = base_sale();
    edit("naglowek", header_of(base).recno(), {{"waluta", Value("EUR")}, {"kurs_walut", Value(2)}});
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == base &&
            platform::alltrim(db::field_text(p, "nr_poz")) == "1")
            edit("pozycje", r, {{"cena_sp", Value(40)}, {"wcena_sp", Value(10)}});
    }
    ASSERT_TRUE(db::_open_set("WALUTY", ""));
    delivery_state(base, kDay1);
    mv::assign("_czy_vat", Value(true));
    mv::assign("_czy_export", Value("N"));
    mv::assign("_waluta", Value("PLN"));
    mv::assign("jest_waluta", Value(false));
    mv::assign("_wart_kursu", Value(0.0));
    std::string screen;
    keys()
        .action([&screen] { screen = platform::term::screen_text(); })
        .key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
    EXPECT_NE(screen.find("nie zostaną przeliczone na PLN"), std::string::npos) << screen;
    db::WorkArea& t = area("tymczas");
    t.go_top();
    EXPECT_NEAR(db::field_num(t, "cena_sp"), 40.00, 1e-9);
    EXPECT_NEAR(db::field_num(t, "wartosc_p"), 80.00, 1e-9);
    stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
}

// A unit price of 1.25 less 10%: with the discount per unit rounded first 1.25 - 0.13 = 1.12,
// otherwise 1.125 rounded to 1.13; two units of A on a net delivery document.
TEST_F(Delivery, TheDiscountIsRoundedAsTheSettingSays) {
    const std::string base = base_sale();
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == base &&
            platform::alltrim(db::field_text(p, "nr_poz")) == "1")
            edit("pozycje", r, {{"cena_sp", Value(1.25)}, {"bon_proc", Value(10)}});
    }
    struct Case {
        bool sp_bonifki;
        double cena_pobon, wartosc_p, bonifik_p;
    } cases[] = {{true, 1.12, 2.24, 0.26}, {false, 1.13, 2.26, 0.24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sp_bonifki);
        delivery_state(base, kDay1);
        mv::assign("sp_bonifki", Value(c.sp_bonifki));
        mv::assign("_czy_vat", Value(true));
        mv::assign("_czy_export", Value("N"));
        mv::assign("_waluta", Value("PLN"));
        mv::assign("jest_waluta", Value(false));
        ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
        db::WorkArea& t = area("tymczas");
        t.go_top();
        EXPECT_NEAR(db::field_num(t, "cena_sp"), 1.25, 1e-9);
        EXPECT_NEAR(db::field_num(t, "cena_pobon"), c.cena_pobon, 1e-9);
        EXPECT_NEAR(db::field_num(t, "wartosc_p"), c.wartosc_p, 1e-9);
        EXPECT_NEAR(db::field_num(t, "wart_obl"), 2.50, 1e-9);
        EXPECT_NEAR(db::field_num(t, "bonifik_p"), c.bonifik_p, 1e-9);
        stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
    }
}

TEST_F(Delivery, TheSaveWritesTheDocumentAndLinksBothSidesInOneJournal) {
    const std::string base = base_sale();
    const double a_before = on_hand("A");
    const double b_before = on_hand("B");
    delivery_state(base, kDay1);
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
    ASSERT_TRUE(save_on_screen());
    EXPECT_FALSE(journal_left());
    db::WorkArea& d = saved_header();
    const std::string dost = db::field_text(d, "odnosnik");
    EXPECT_EQ(db::field_num(d, "wtorny"), 1);
    EXPECT_NEAR(db::field_num(d, "wartosc"), 20, 1e-9);
    EXPECT_NEAR(db::field_num(d, "kw_podatku"), 4.6, 1e-9);
    EXPECT_EQ(db::field_value(d, "data_dost").date(), kDay1);
    EXPECT_NE(db::field_text(d, "opis").find("Fa "), std::string::npos);
    EXPECT_EQ(on_hand("A"), a_before - 2);
    EXPECT_EQ(on_hand("B"), b_before);
    const std::string a = platform::alltrim(dost);
    EXPECT_EQ(base_links(base), (std::vector<std::string>{"1:" + a + "/1", "2:/", "3:/"}));
    db::WorkArea& b = header_of(base);
    EXPECT_EQ(db::field_num(b, "wtorny"), 2);
    EXPECT_NE(db::field_text(b, "opis").find(platform::dtoc(mv::value("_data_dok").date())),
              std::string::npos);
    // The delivery item points back at its base item.
    db::WorkArea& p = area("pozycje");
    bool found = false;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != dost) continue;
        found = true;
        EXPECT_EQ(db::field_text(p, "odn_dost"), base);
        EXPECT_EQ(platform::alltrim(db::field_text(p, "poz_dost")), "1");
    }
    EXPECT_TRUE(found);
}

// A delivery document priced gross of a net base sale of A and B, 2 of each at 8.94, B at 10 %
// off (8.05, 16.10 net, a discount of 1.78, the base header's). In the delivery, A at 11.00
// gross comes to 22.00 gross, 4.11 VAT, 17.89 net, whose grosz against 2 x 8.94 = 17.88 is the
// value's rounding, no discount; B at 9.90 gross to 19.80, 3.70 VAT, 16.10 net, a discount of
// 17.88 - 16.10 = 1.78. The saved header's discount is its base's, 1.78, not what its lines'
// amounts with their VAT would make of it (1.78 + 0.41 = 2.19).
TEST_F(Delivery, TheHeaderDiscountIsTheBasesNotTheLinesRounding) {
    begin();
    mv::assign("_dostawa", Value(1));
    mv::assign("_data_dost", Value(Date()));
    mv::assign("no_stany", Value(true));
    lines({{"A", 2, 8.94}, {"B", 2, 8.94}});
    db::WorkArea& t = area("tymczas");
    for (t.go_top(); !t.eof(); t.skip()) db::put_field(t, "data_dost", Value(kDay1));
    t.go_to(2);
    for (const auto& [f, v] : {std::pair<const char*, double>{"bon_proc", 10},
                               {"cena_pobon", 8.05},
                               {"wartosc_p", 16.10},
                               {"kw_podatku", 3.70},
                               {"bonifik_p", 1.78}})
        db::put_field(t, f, Value(v));
    mv::assign("global_wart", Value(17.88 + 16.10));
    mv::assign("global_podat", Value(4.11 + 3.70));
    ASSERT_TRUE(save());
    const std::string base = db::field_text(saved_header_of_last(), "odnosnik");
    const double base_discount = db::field_num(saved_header_of_last(), "bonifik_n");
    ASSERT_NEAR(base_discount, 1.78, 1e-9);
    state_.reset();
    t.table().zap();
    delivery_state(base, kDay1);
    mv::assign("_czy_vat", Value(false));
    // The base header's discount, as the delivery document's header takes it.
    mv::assign("_bonifik_n", Value(base_discount, 15, 2));
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
    t.go_top();
    ASSERT_NEAR(db::field_num(t, "wartosc_p"), 17.89, 1e-9);
    EXPECT_NEAR(db::field_num(t, "bonifik_p"), 0, 1e-9);
    t.skip();
    ASSERT_NEAR(db::field_num(t, "wartosc_p"), 16.10, 1e-9);
    EXPECT_NEAR(db::field_num(t, "bonifik_p"), 1.78, 1e-9);
    ASSERT_TRUE(save_on_screen());
    db::WorkArea& d = saved_header();
    ASSERT_EQ(db::field_num(d, "wtorny"), 1);
    EXPECT_NEAR(db::field_num(d, "bonifik_n"), 1.78, 1e-9);
}

// The save of the third date's delivery: its one item is item 1 of the delivery and is linked to
// base item 3; the base header's description, with text around its blanks, gains the delivery's
// line after a "/"; the delivery's description is the base's line and an empty line; with no
// tax-obligation date of its own the delivery takes its delivery date.
TEST_F(Delivery, TheSaveLinksTheBaseItemToTheDeliveryItemAndDescribesBothDocuments) {
    const std::string base = base_sale();
    db::WorkArea& bh = header_of(base);
    {
        db::AreaGuard g(bh.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(bh, "opis", Value::memo("  Uwagi do dostaw  "));
        bh.table().flush_record();
        db::_db_unlock(0);
    }
    const std::string base_line = db::field_text(bh, "dokument") + " " +
                                  db::field_text(bh, "nr_dowodu") + " " +
                                  platform::dtoc(db::field_value(bh, "data_dok").date()) + "\r\n";
    delivery_state(base, kDay3);
    mv::assign("_data_obow", Value(Date()));
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay3));
    ASSERT_TRUE(save_on_screen());
    db::WorkArea& d = saved_header();
    const std::string dost = db::field_text(d, "odnosnik");
    ASSERT_NE(dost, base);
    EXPECT_EQ(db::field_text(d, "opis"), base_line + "\r\n");
    ASSERT_NE(db::field_value(d, "data_dok").date(), kDay3);
    EXPECT_EQ(db::field_value(d, "data_obow").date(), kDay3);
    const std::string delivery_line = mv::text("_dokument") + " " + mv::text("text_dowodu") + " " +
                                      platform::dtoc(mv::value("_data_dok").date()) + "\r\n";
    EXPECT_EQ(db::field_text(header_of(base), "opis"), "Uwagi do dostaw/\r\n" + delivery_line);
    const std::string a = platform::alltrim(dost);
    EXPECT_EQ(base_links(base), (std::vector<std::string>{"1:/", "2:/", "3:" + a + "/1"}));
    db::WorkArea& p = area("pozycje");
    std::vector<std::string> items;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || db::field_text(p, "odnosnik") != dost) continue;
        items.push_back(db::field_text(p, "nr_poz") + "|" + db::field_text(p, "nr_poz_gl") + "|" +
                        db::field_text(p, "odn_dost") + "|" + db::field_text(p, "poz_dost"));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"    1|    1|" + base + "|    3"}));
}

TEST_F(Delivery, TheSaveOfASecondDateLinksOnlyItsItems) {
    const std::string base = base_sale();
    for (Date day : {kDay1, kDay3}) {
        delivery_state(base, day);
        ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, day));
        ASSERT_TRUE(save_on_screen());
    }
    const std::vector<std::string> links = base_links(base);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[1], "2:/");
    EXPECT_NE(links[0].substr(2), "/");
    EXPECT_NE(links[2].substr(2), "/");
    EXPECT_NE(links[0], links[2]);
}

TEST_F(Delivery, TheWalkAsksOncePerWaitingDateAndStopsOnNo) {
    const std::string base = base_sale();
    std::vector<Date> made;
    decltype(sales::dst_zrob_dok)::StandIn watch(
        sales::dst_zrob_dok, [&](const std::string& odn, const Date& day, const Value&) {
            EXPECT_EQ(odn, base);
            made.push_back(day);
            return day != kDay2;  // the delivery of day 2 is given up
        });
    // Day 1: yes. Day 2: yes, not made, go on: yes. Day 3: no.
    keys().type("T").type("T").type("T").type("N");
    EXPECT_FALSE(sales::dst_szuk_dost(base));
    EXPECT_EQ(made, (std::vector<Date>{kDay1, kDay2}));
    EXPECT_EQ(keys().pending(), 0u);
}

// The item of day 1 already has its delivery document: the walk asks only for days 2 and 3.
TEST_F(Delivery, TheWalkPassesOverItemsAlreadyDelivered) {
    const std::string base = base_sale();
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == base &&
            platform::alltrim(db::field_text(p, "nr_poz")) == "1")
            edit("pozycje", r, {{"odn_dost", Value("999999")}, {"poz_dost", Value("    1")}});
    }
    std::vector<Date> made;
    decltype(sales::dst_zrob_dok)::StandIn watch(
        sales::dst_zrob_dok, [&](const std::string&, const Date& day, const Value&) {
            made.push_back(day);
            return true;
        });
    keys().type("T").type("T");
    EXPECT_TRUE(sales::dst_szuk_dost(base));
    EXPECT_EQ(made, (std::vector<Date>{kDay2, kDay3}));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Delivery, ADocumentWithAHeaderDeliveryDateMakesNoDeliveries) {
    begin();
    mv::assign("_dostawa", Value(1));
    mv::assign("_data_dost", Value(kDay1));
    lines({{"A", 1, 10}});
    ASSERT_TRUE(save());
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    const std::string odn = db::field_text(n, "odnosnik");
    state_.reset();
    int calls = 0;
    decltype(sales::dst_zrob_dok)::StandIn watch(
        sales::dst_zrob_dok, [&](const std::string&, const Date&, const Value&) {
            ++calls;
            return true;
        });
    EXPECT_FALSE(sales::dst_szuk_dost(odn));
    EXPECT_EQ(calls, 0);
}

// The delivery save killed at each of its steps and journal points, then before each change it
// makes to a file: after the next start's recovery the delivery document, its stock and the links
// on the base document are all there or none of them.
TEST_F(Delivery, KilledAtEveryPointTheDeliveryAndItsLinksAreWhollyThereOrAbsent) {
    const std::string base = base_sale();
    const double a0 = on_hand("A");
    db::areas().close_all();
    int saved_runs = 0;
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 150;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        delivery_state(base, kDay1);
        if (!sales::dst_wpisz_poz_dost(base, kDay1)) return false;
        rounds.arm(n);
        return save();
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_GE(headers, 1u);
        ASSERT_LE(headers, 2u);
        const bool saved = headers == 2;
        saved_runs += saved;
        EXPECT_EQ(on_hand("A"), saved ? a0 - 2 : a0);
        const std::vector<std::string> links = base_links(base);
        ASSERT_EQ(links.size(), 3u);
        EXPECT_EQ(links[0] == "1:/", !saved) << links[0];
        EXPECT_EQ(db::field_num(header_of(base), "wtorny"), saved ? 2 : 0);
        zel_test::expect_open_tables_agree();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 10);
    EXPECT_GT(saved_runs, 2);
}

// The keys of the delivery browse that look things up or move: each row is a key script run
// in the browse over the three items of one date (A, B, A) and what it left, looked at before
// the browse is left by its end menu's cancel, which gives the held stock back.
TEST_F(Delivery, TheBrowseKeysFindItemsShowGoodsAndSetTheArchivedDataDays) {
    using namespace platform::term;
    const std::string base = base_sale({kDay1, kDay1, kDay1});
    // Two archived versions of the customer and one of the branch.
    ASSERT_TRUE(db::_open_set("ARCHDANE", ""));
    for (auto [key, day] : {std::pair{"0001     1", make_date(2024, 1, 10)},
                            std::pair{"0001     1", make_date(2024, 2, 10)},
                            std::pair{"00011", make_date(2024, 3, 1)}})
        add("ARCHDANE", {{"tabela", Value(std::string(key).size() > 5 ? "KONTRAHE" : "ZAKLAD")},
                         {"klucz", Value(key)},
                         {"data_do", Value(day)},
                         {"czas", Value("10:00:00")}});
    struct Case {
        const char* name;
        std::vector<int> keys;  // after the browse's first display, on item 1
        const char* typed;      // typed after the keys, then Enter
        std::vector<int> closing;
        std::function<void()> check;
    } cases[] = {
        {"Alt+W goes to the first item of the goods code typed",
         {K_ALT_W},
         "B",
         {},
         [this] {
             EXPECT_EQ(platform::alltrim(db::field_text(area("tymczas"), "material")), "B");
         }},
        {"Alt+W given up stays",
         {K_DOWN, K_DOWN, K_ALT_W, K_ESC},
         nullptr,
         {},
         [this] { EXPECT_EQ(area("tymczas").recno(), 3u); }},
        {"Ctrl+F3 by the ordinal number",
         {K_CTRL_F3, K_ENTER},
         "3",
         {},
         [this] { EXPECT_EQ(area("tymczas").recno(), 3u); }},
        {"Ctrl+F3 by the goods code searches after the current item",
         {K_DOWN, K_CTRL_F3, K_DOWN, K_ENTER},
         "A",
         {},
         [this] { EXPECT_EQ(area("tymczas").recno(), 3u); }},
        {"Ctrl+F3 not found stays on the item",
         {K_DOWN, K_DOWN, K_CTRL_F3, K_DOWN, K_ENTER},
         "B",
         {K_ESC},
         [this] {
             EXPECT_NE(screen_text().find("Nie znaleziono szukanego tekstu !"), std::string::npos)
                 << screen_text();
             EXPECT_EQ(area("tymczas").recno(), 3u);
         }},
        {"F4 shows the goods information of the item",
         {K_DOWN, K_F4},
         nullptr,
         {K_ESC},
         [] {
             const std::string s = screen_text();
             EXPECT_NE(s.find("Informacje o przedmiocie sprzedaży"), std::string::npos) << s;
         }},
        {"Ctrl+H ties the document to the newest archived customer data",
         {K_CTRL_H, K_DOWN, K_ENTER},
         nullptr,
         {},
         [] {
             EXPECT_EQ(mv::value("_data_kont").date().jd, make_date(2024, 2, 9).jd);
             EXPECT_FALSE(mv::log("zm_d_arc_k"));
         }},
        {"Ctrl+H back to the document's date",
         {K_CTRL_H, K_END, K_ENTER, K_CTRL_H, K_HOME, K_ENTER},
         nullptr,
         {},
         [] {
             EXPECT_EQ(mv::value("_data_kont").date().jd, mv::value("_data_dok").date().jd);
             EXPECT_TRUE(mv::log("zm_d_arc_k"));
         }},
        {"Alt+H ties it to the archived branch data",
         {K_ALT_H, K_DOWN, K_ENTER},
         nullptr,
         {},
         [] {
             EXPECT_EQ(mv::value("_data_zakl").date().jd, make_date(2024, 2, 29).jd);
             EXPECT_FALSE(mv::log("zm_d_arc_z"));
         }},
    };
    const double a0 = held("A"), b0 = held("B");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivery_state(base, kDay1);
        mv::assign("_kontrahent", Value("     1"));
        mv::assign("_data_kont", mv::value("_data_dok"));
        mv::assign("zm_d_arc_k", Value(true));
        mv::assign("_data_zakl", mv::value("_data_dok"));
        mv::assign("zm_d_arc_z", Value(true));
        ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
        EXPECT_EQ(held("A"), a0 + 3);
        db::areas().select_area(area("tymczas").number());
        area("tymczas").go_top();
        for (int k : c.keys) keys().key(k);
        if (c.typed) keys().type(c.typed).key(K_ENTER);
        keys().action([&] { c.check(); });
        for (int k : c.closing) keys().key(k);
        // The end menu's cancel (preselected after Esc) gives the held stock back.
        keys().key(K_ESC).key(K_ENTER);
        bool saved = true;
        try {
            saved = sales::dst_ed_fakt(9, 2, 16, 77);
        } catch (const ScriptEnded&) {
            ADD_FAILURE() << "the script ended on this screen:\n" << screen_text();
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(held("A"), a0);
        EXPECT_EQ(held("B"), b0);
        state_.reset();
    }
}

}  // namespace
