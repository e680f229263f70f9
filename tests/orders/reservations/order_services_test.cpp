// The order services other editors call: the approval of an order against the customer's
// credit limit, the follow-up order of unrealised items, an order's additional data copied
// into a document, the joinery order number and date as additional data, the quantities per
// unit of measure, the ordering data of a goods card and the list of its reservations.
#include "documents/order_settings.h"
#include "orders/orders.h"
#include "orders/register/register.h"
#include "platform/core/dates.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/realised_meanwhile.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Orders3Services : public ReservationsTest {
  protected:
    // The home VAT rates and the customer order kind ZO (no export) in DOKUMENT.
    void customer_order_kind() {
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("ZO ")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("7")},
                         {"rodz_ewid", Value("  ")}});
    }
};

// One order-processing setting changed (the table loaded once).
void setting(int n, Value v) {
    if (!orders::tab_par_zam().is_array() || orders::tab_par_zam().arr().empty())
        orders::ini_tab_par();
    const_cast<Value&>(orders::tab_par_zam()).arr()[static_cast<size_t>(n - 1)] = std::move(v);
}

double status_of(db::WorkArea& n, uint32_t rec) {
    db::KeepArea keep(&n);
    n.go_to(rec);
    return db::field_num(n, "status");
}

TEST_F(Orders3Services, ApprovalAgainstTheCreditLimit) {
    struct Case {
        const char* name;
        bool control;     // order setting 1
        double limit;     // the customer's limit_z
        double start;     // the order's status before
        double expected;  // and after
    } cases[] = {
        {"within the limit", true, 200, 1, 2},
        {"exactly the limit", true, 150, 1, 2},
        {"above: stays not approved", true, 100, 1, 1},
        {"above: approval withdrawn", true, 100, 2, 1},
        {"no debt control", false, 0, 1, 2},
    };
    setting(3, Value(true));  // unrealised orders count in the debt
    memvar::declare_public("_wrk_rozrach") = Value(false);
    const uint32_t k =
        add("kontrahe",
            {{"przeds", Value("0001")}, {"kontrahent", Value("K1")}, {"skrot", Value("Klient")}});
    const uint32_t h = order("000001", {{"A", 1}});
    db::WorkArea& n = area("naglowek");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setting(1, Value(c.control));
        {
            db::WorkArea& kw = area("kontrahe");
            db::AreaGuard g(kw.number());
            kw.go_to(k);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(kw, "limit_z", Value(c.limit));
            kw.table().flush_record();
            db::_db_unlock(0);
            db::AreaGuard gn(n.number());
            n.go_to(h);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "status", Value(c.start));
            db::put_field(n, "wartosc", Value(120.0));
            db::put_field(n, "kw_podatku", Value(30.0));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        keys().key(term::K_ENTER);  // the message over the limit, when shown
        EXPECT_TRUE(orders::zap_dop_zam("000001"));
        EXPECT_EQ(status_of(n, h), c.expected);
        EXPECT_EQ(orders::akt_limit(), c.limit);
        while (keys().pending()) term::inkey(0);
    }
    keys().key(term::K_ENTER);
    EXPECT_FALSE(orders::zap_dop_zam("999999"));  // no such order: nothing written
}

// The value of a customer's unrealised orders: the gross value of the orders not approved (1)
// and approved (2); an ordinary (0) or realised (3) order counts for nothing, and nothing at all
// counts while the setting of unrealised orders is off.
TEST_F(Orders3Services, UnrealisedOrdersCountStatusesOneAndTwoOnly) {
    db::WorkArea& n = area("naglowek");
    const struct {
        const char* odn;
        double status, wartosc, kw_podatku;
    } orders_of_k1[] = {{"000001", 0, 80, 20},
                        {"000002", 1, 160, 40},
                        {"000003", 2, 240, 60},
                        {"000004", 3, 320, 80}};
    for (const auto& o : orders_of_k1) {
        const uint32_t h = order(o.odn, {{"A", 1}});
        db::AreaGuard g(n.number());
        n.go_to(h);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "status", Value(o.status));
        db::put_field(n, "wartosc", Value(o.wartosc, 13, 2));
        db::put_field(n, "kw_podatku", Value(o.kw_podatku, 13, 2));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    setting(3, Value(true));
    EXPECT_DOUBLE_EQ(orders::all_wart_zam("K1    ", Value(true)), 200 + 300);
    EXPECT_DOUBLE_EQ(orders::all_wart_zam("K2    ", Value(true)), 0);
    // What a document being issued takes from an order is no longer unrealised: part of the
    // approved order (120 of 300), the whole of the other one and more (a line priced above the
    // order leaves it at 0, not below), and a realised order's delivery changes nothing.
    EXPECT_DOUBLE_EQ(orders::all_wart_zam("K1    ", Value(true),
                                          {{"000003", 120}, {"000002", 250}, {"000004", 400}}),
                     180);
    setting(3, Value(false));
    EXPECT_DOUBLE_EQ(orders::all_wart_zam("K1    ", Value(true)), 0);
}

// The approval step as the register runs it: the increment joins the caller's debt only under
// debt control, a debt equal to the limit is within it, and the excess is told to the cent.
TEST_F(Orders3Services, TheApprovalStepAddsTheIncrementAndComparesWithTheLimit) {
    struct Case {
        const char* name;
        bool control;
        double limit, debt, inc, start;
        double debt_after, status_after;
        const char* excess;  // the excess line shown, "" none
    } cases[] = {
        {"up to the limit", true, 1000, 900, 100, 1, 1000, 2, ""},
        {"a cent above, approved before", true, 1000, 900, 100.01, 2, 1000.01, 1, "0.01"},
        {"a cent above, not approved", true, 1000, 900, 100.01, 1, 1000.01, 1, "0.01"},
        {"no debt control", false, 1000, 900, 5000, 1, 900, 2, ""},
        {"no limit", true, 0, 0, 0.01, 0, 0.01, 0, "0.01"},
    };
    const uint32_t h = order("000001", {{"A", 1}});
    db::WorkArea& n = area("naglowek");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setting(1, Value(c.control));
        {
            db::AreaGuard g(n.number());
            n.go_to(h);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "status", Value(c.start));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        orders::set_akt_limit(c.limit);
        std::string shown;
        if (*c.excess) keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        double debt = c.debt;
        n.go_to(h);
        EXPECT_TRUE(orders::spr_dopuszczenie(debt, c.inc));
        EXPECT_NEAR(debt, c.debt_after, 1e-9);
        EXPECT_EQ(status_of(n, h), c.status_after);
        if (*c.excess) {
            const std::string line = "Wielkość przekroczenia: " + platform::padl(c.excess, 15);
            EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
            EXPECT_NE(shown.find("Zamówienie nie dopuszczone do realizacji !"), std::string::npos);
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// An approval within the limit whose header another station holds locked: the operator is told
// that the status stays, and it stays.
TEST_F(Orders3Services, AnApprovalOfAHeaderHeldElsewhereIsSaid) {
    setting(1, Value(false));
    const uint32_t h = order("000001", {{"A", 1}});
    zel_test::StationHolding other([&] {
        db::areas().close_all();
        open_tables(false);
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(h);
        return db::_rec_lock();
    });
    ASSERT_TRUE(other.held());
    db::WorkArea& n = area("naglowek");
    const double before = status_of(n, h);
    ASSERT_NE(before, 2);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(orders::zap_dop_zam("000001"));
    EXPECT_NE(shown.find("status zamówienia nie został zmieniony !"), std::string::npos) << shown;
    EXPECT_EQ(status_of(n, h), before);
    while (keys().pending()) term::inkey(0);
}

// The approval decision waits for a header another station holds and realises meanwhile:
// once it has the header, the realised order keeps status 3, both when the order would be
// approved (1 to 2) and when its approval would be withdrawn over the limit (2 to 1).
TEST_F(Orders3Services, AnOrderRealisedWhileTheApprovalWaitsForItStaysRealised) {
    struct Case {
        const char* name;
        double limit, start;
    } cases[] = {{"within the limit: would approve", 500, 1},
                 {"over the limit: would withdraw", 100, 2}};
    setting(1, Value(true));
    setting(3, Value(true));
    memvar::declare_public("_wrk_rozrach") = Value(false);
    db::WorkArea& n = area("naglowek");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // each case its own customer, so the limit is the case's own
        const std::string kontr = "K" + std::to_string(++i);
        add("kontrahe",
            {{"przeds", Value("0001")}, {"kontrahent", Value(kontr)}, {"limit_z", Value(c.limit)}});
        const std::string odn = "00000" + std::to_string(i);
        const uint32_t h = order(odn, {{"A", 1}});
        {
            db::AreaGuard g(n.number());
            n.go_to(h);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "status", Value(c.start));
            db::put_field(n, "wartosc", Value(120.0));
            db::put_field(n, "kw_podatku", Value(30.0));
            db::put_field(n, "kontrahent", Value(kontr));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        {
            orders_testing::RealisedWhileWaited other(n.table().path(), h);
            keys().key(term::K_ENTER).key(term::K_ENTER);  // the messages over the limit
            EXPECT_TRUE(orders::zap_dop_zam(odn));
            EXPECT_EQ(other.busy(), 1);
        }
        EXPECT_EQ(status_of(n, h), 3);
        while (keys().pending()) term::inkey(0);
    }
}

TEST_F(Orders3Services, FollowUpOrderOfWhatWasNotInvoiced) {
    customer_order_kind();
    card("A");
    card("B");
    card("C");
    order("000001", {{"A", 10}, {"B", 4}, {"C", 2}});
    // the invoice took 6 of A and all of B; C was not invoiced; one line typed in
    auto line = [&](const char* mat, double il, const char* zamodn, const char* zampoz) {
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(1.0, 3, 0)},
                        {"cena", Value(5.0, 13, 2)},
                        {"cena_sp", Value(9.0)},
                        {"ilosc", Value(il)},
                        {"zamodn", Value(zamodn)},
                        {"zampoz", Value(zampoz)}});
    };
    line("A", 6, "000001", "    1");
    line("B", 4, "000001", "    2");
    line("X", 1, "", "");
    memvar::declare_public("_czy_vat") = Value(true);
    memvar::declare_public("_czy_export") = Value("N");
    ASSERT_TRUE(orders::zrobzamwtorne("?000001", false));
    std::vector<std::pair<std::string, double>> got;
    db::WorkArea& t = area("tymczas");
    for (t.go_top(); !t.eof(); t.skip())
        got.emplace_back(alltrim(db::field_text(t, "material")) + "|" + db::field_text(t, "zamodn"),
                         db::field_num(t, "ilosc"));
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{{"A|WRK   ", 4}, {"C|WRK   ", 2}}));
    // an invoice that realised everything leaves nothing to follow up
    t.table().zap();
    line("A", 10, "000001", "    1");
    line("B", 5, "000001", "    2");
    line("C", 2, "000001", "    3");
    EXPECT_FALSE(orders::zrobzamwtorne("?000001", false));
}

// An advance invoice matches its lines to the order's items by goods and warehouse: two items
// of A take the invoice's two lines of A in turn (5 ordered, 4 invoiced: 1 to follow; 3 and 3:
// nothing). Item C, not invoiced, comes whole from the order: its net price 10.00 as the net
// invoice prices, after its 12.5 % discount 10.00 - 1.25 = 8.75, its own VAT 3.80 and gross
// value 17.50 + 3.80 = 21.30, its name from the goods card.
TEST_F(Orders3Services, FollowUpOrderOfAnAdvanceInvoiceMatchesByGoods) {
    customer_order_kind();
    card("A");
    card("C");
    order("000001", {{"A", 5}, {"A", 3}, {"C", 2}});
    db::WorkArea& p = area("pozycje");
    for (p.go_top(); !p.eof(); p.skip()) {
        if (rtrim(db::field_text(p, "material")) != "C") continue;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "cena_sp", Value(10.0, 13, 2));
        db::put_field(p, "bon_proc", Value(12.5, 6, 2));
        db::put_field(p, "vat_symbol", Value("S"));
        db::put_field(p, "wartosc_p", Value(17.5, 15, 2));
        db::put_field(p, "kw_podatku", Value(3.8, 15, 2));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    for (double il : {4.0, 3.0})
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1.0, 3, 0)},
                        {"cena", Value(5.0, 13, 2)},
                        {"cena_sp", Value(9.0)},
                        {"ilosc", Value(il)},
                        {"zamodn", Value("000001")}});
    memvar::declare_public("_czy_vat") = Value(true);
    memvar::declare_public("_czy_export") = Value("N");
    ASSERT_TRUE(orders::zrobzamwtorne("?000001", true));
    db::WorkArea& t = area("tymczas");
    std::vector<std::pair<std::string, double>> got;
    for (t.go_top(); !t.eof(); t.skip()) {
        got.emplace_back(alltrim(db::field_text(t, "material")) + "|" + db::field_text(t, "zamodn"),
                         db::field_num(t, "ilosc"));
        if (alltrim(db::field_text(t, "material")) != "C") continue;
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 10.0);
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena_pobon"), 8.75);
        EXPECT_DOUBLE_EQ(db::field_num(t, "old_cena"), 10.0);
        EXPECT_DOUBLE_EQ(db::field_num(t, "kw_podatku"), 3.8);
        EXPECT_DOUBLE_EQ(db::field_num(t, "wart_brut"), 21.3);
        EXPECT_EQ(rtrim(db::field_text(t, "nazwa_mat")), "Towar C");
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{{"A|WRK   ", 1}, {"C|WRK   ", 2}}));
}

TEST_F(Orders3Services, ExtraDataOfTheOnlyOrderAndMalformedStrings) {
    order("000123", {{"A", 1}});
    memvar::declare_public("fx_ilosc") = Value(1.0);
    memvar::declare_public("fx_hash1") = Value(4.0);
    memvar::declare_public("w_fx1") = Value("stare");
    // the header table has no field F4: the variable keeps its value
    EXPECT_TRUE(orders::dodat2dok(Value("?000123")));
    EXPECT_EQ(memvar::text("w_fx1"), "stare");
    for (const char* bad : {"000123?", "?00012300012"}) {
        keys().key(term::K_ENTER);
        EXPECT_FALSE(orders::dodat2dok(Value(bad))) << bad;
    }
    keys().key(term::K_ENTER);
    EXPECT_FALSE(orders::dodat2dok(Value("?999999")));  // the order is gone
    EXPECT_FALSE(orders::dodat2dok(Value("")));
}

TEST_F(Orders3Services, JoineryOrderNumberAndDateIntoAdditionalData) {
    memvar::declare_public("fx_ilosc") = Value(2.0);
    memvar::declare_public("fx_hash1") = Value(101.0);
    memvar::declare_public("fx_t1") = Value(2.0);
    memvar::declare_public("fx_s1") = Value(12.0);
    memvar::declare_public("fx_n1") = Value("Nr zlecenia");
    memvar::declare_public("w_fx1") = Value("");
    memvar::declare_public("fx_hash2") = Value(7.0);
    memvar::declare_public("fx_t2") = Value(3.0);
    memvar::declare_public("w_fx2") = Value(Date{});
    const Value day(make_date(2024, 5, 6));
    // no settings at all: nothing written, nothing shown
    EXPECT_TRUE(orders::stczapzlec(Value("ZL/1"), day));
    EXPECT_EQ(memvar::text("w_fx1"), "");
    memvar::declare_public("stc_nrzlec") = Value(" B ");
    memvar::declare_public("stc_datazl") = Value("7");
    EXPECT_TRUE(orders::stczapzlec(Value("ZL/1"), day));
    EXPECT_EQ(memvar::text("w_fx1"), "ZL/1");
    EXPECT_EQ(memvar::value("w_fx2").date(), day.date());
    // a number longer than the datum is proposed whole, after the message
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(orders::stczapzlec(Value("123456789012345"), Value()));
    EXPECT_EQ(memvar::text("w_fx1"), "123456789012345");
    EXPECT_NE(shown.find("zapamiętywanej: 15"), std::string::npos) << shown;
    EXPECT_NE(shown.find("NAGLOWEK: 12"), std::string::npos) << shown;
    memvar::declare_public("stc_nrzlec") = Value("brak");
    EXPECT_TRUE(orders::stczapzlec(Value("ZL/2"), Value()));
    EXPECT_EQ(memvar::text("w_fx1"), "123456789012345");
}

TEST_F(Orders3Services, QuantitiesPerUnitOfMeasure) {
    card("A");
    card("B");
    card("K");
    {
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        for (m.go_top(); !m.eof(); m.skip()) {
            if (alltrim(db::field_text(m, "material")) != "K") continue;
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "jm", Value("kg"));
            m.table().flush_record();
            db::_db_unlock(0);
        }
    }
    order("000001", {{"A", 2}, {"B", 3}, {"K", 1.25}, {"A", 0.5}});
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    EXPECT_TRUE(orders::jm_ilosci("000001"));
    EXPECT_NE(shown.find("5.50"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1.25"), std::string::npos) << shown;
    EXPECT_LT(shown.find("5.50"), shown.find("1.25"));
}

TEST_F(Orders3Services, OrderingDataSavedOnlyWithoutEsc) {
    const uint32_t c = card("A");
    db::WorkArea& m = area("stan_mag");
    m.go_to(c);
    {
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "maximum", Value(10.0));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    // minimum 5 (Enter), maximum 9 (Ctrl+W saves)
    keys().type("5").key(term::K_ENTER).type("9").key(term::K_CTRL_W);
    EXPECT_TRUE(orders::ed_dod_tow());
    EXPECT_EQ(on_card("A", "minimum"), 5);
    EXPECT_EQ(on_card("A", "maximum"), 9);
    // a negative minimum keeps the operator in the field; Esc then writes nothing
    m.go_to(c);
    keys().type("-1").key(term::K_ENTER).key(term::K_ENTER).type("3").key(term::K_ESC);
    EXPECT_TRUE(orders::ed_dod_tow());
    EXPECT_EQ(on_card("A", "minimum"), 5);
}

// The weights of the goods card hold four decimals and seven whole digits: the window takes a
// weight of that size whole and offers no fifth decimal, so what the operator sees in the field
// at the save is what is kept.
TEST_F(Orders3Services, OrderingDataWeightsAsTheCardKeepsThem) {
    const uint32_t c = card("A");
    db::WorkArea& m = area("stan_mag");
    m.go_to(c);
    // minimum, maximum, the three suppliers and the quality class passed over
    for (int i = 0; i < 6; ++i) keys().key(term::K_ENTER);
    std::string shown;
    keys().type("1234567.1234").key(term::K_ENTER).type("0.12345");
    keys().action([&] { shown = term::screen_text(); }).key(term::K_CTRL_W);
    EXPECT_TRUE(orders::ed_d_tow_pelu(Value(false)));
    EXPECT_DOUBLE_EQ(on_card("A", "waga_net"), 1234567.1234);
    // the gross weight as the field shows it at the save is the weight kept, to the last digit
    const size_t at = shown.find("Waga BRUTTO:");
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string field = platform::alltrim(shown.substr(at + 12, 13));
    EXPECT_EQ(field, platform::str(on_card("A", "waga_brut"), 12, 4).substr(12 - field.size()))
        << shown;
}

// The goods list stood on the card while another station set its minimum: the window opened
// afterwards shows and keeps what that station wrote, and only the maximum typed here changes.
TEST_F(Orders3Services, OrderingDataOpenedAfterAnotherStationsChangeKeepsIt) {
    const uint32_t c = card("A");
    db::WorkArea& m = area("stan_mag");
    m.go_to(c);
    ASSERT_EQ(db::field_num(m, "minimum"), 0);  // the card as the list read it
    {
        zel_test::StationHolding other([c] {
            db::areas().close_all();
            if (!db::_open_set("STAN_MAG", "")) return false;
            db::WorkArea& s = *db::areas().find("stan_mag");
            db::areas().select_area(s.number());
            s.go_to(c);
            if (!db::_rec_lock()) return false;
            db::put_field(s, "minimum", Value(7.0));
            s.table().flush_record();
            db::_db_unlock(0);
            return true;
        });
        ASSERT_TRUE(other.held());
    }
    // the minimum as shown (Enter), maximum 20 (Ctrl+W saves)
    keys().key(term::K_ENTER).type("20").key(term::K_CTRL_W);
    EXPECT_TRUE(orders::ed_dod_tow());
    EXPECT_EQ(on_card("A", "minimum"), 7);
    EXPECT_EQ(on_card("A", "maximum"), 20);
}

// Suppliers the operator does not touch are written back as they were: one whose customer is
// no longer in the register (shown with a blank name) and one that is.
TEST_F(Orders3Services, OrderingDataKeepsSuppliersNotTouched) {
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("K1")}, {"skrot", Value("Klient1")}});
    const uint32_t c = card("A");
    db::WorkArea& m = area("stan_mag");
    m.go_to(c);
    {
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "dostawca1", Value("K9"));
        db::put_field(m, "dostawca2", Value("K1"));
        db::put_field(m, "maximum", Value(10.0));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    // minimum 3, Ctrl+W saves
    keys().type("3").key(term::K_CTRL_W);
    EXPECT_TRUE(orders::ed_dod_tow());
    EXPECT_EQ(on_card("A", "minimum"), 3);
    m.go_to(c);
    EXPECT_EQ(rtrim(db::field_text(m, "dostawca1")), "K9");
    EXPECT_EQ(rtrim(db::field_text(m, "dostawca2")), "K1");
    EXPECT_EQ(rtrim(db::field_text(m, "dostawca3")), "");
    // Supplier 1 passed with Enter stays; supplier 2 emptied (blanks typed over its name) is
    // removed.
    keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().type("          ").key(term::K_ENTER).key(term::K_CTRL_W);
    EXPECT_TRUE(orders::ed_dod_tow());
    m.go_to(c);
    EXPECT_EQ(rtrim(db::field_text(m, "dostawca1")), "K9");
    EXPECT_EQ(rtrim(db::field_text(m, "dostawca2")), "");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Orders3Services, ReservationsListOfOneGoodsItem) {
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("K1")}, {"skrot", Value("Klient1")}});
    card("A");
    card("B");
    order("000001", {{"A", 2}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    order("000002", {{"A", 3}});
    ASSERT_TRUE(orders::errorplik("000002", true, false));
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    EXPECT_TRUE(orders::shrezerw());
    EXPECT_NE(shown.find("ZO/000001"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ZO/000002"), std::string::npos) << shown;
    // the heading closed by a line with a down-T over each column separator
    const std::string sep = heading_line(shown);
    EXPECT_NE(sep.find("─┬─"), std::string::npos) << shown;
    EXPECT_EQ(sep.find("┼"), std::string::npos) << sep;
    // A document typed past the last one stands on it: the list is not closed as empty.
    keys().type("ZZ").action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    EXPECT_TRUE(orders::shrezerw());
    EXPECT_EQ(shown.find("Brak pozycji dla wybranego towaru !"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ZO/000002"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
    area("kontrahe").set_order(1);
    EXPECT_EQ(rtrim(orders::skr_kontr("K1    ")), "Klient1");  // the customer column's value
    // a goods item without reservations: the message only
    ASSERT_TRUE(m.seek(Value(stock::card_key("B", 5, 1))));
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(orders::shrezerw());
    EXPECT_NE(shown.find("Brak rezerwacji zamówień dla towaru"), std::string::npos) << shown;
}

}  // namespace
