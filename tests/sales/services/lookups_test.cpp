#include "platform/core/dates.h"
#include "platform/suite/demo.h"
#include "platform/suite/nip.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

class ServicesLookups : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        open("KONTRAHE|NAGLOWEK|POZYCJE|DOKUMENT|STAN_MAG|ROZRACH");
        set("sp_stawki", Value(true));
        set("sp_dlug", Value(1));
        set("sp_spr_nip", Value(1));
        set("global_wart", Value(0));
        set("global_podat", Value(0));
        set("_old_wart", Value(0));
        set("p_st_blok", Value("Blokada"));
    }
    void customer(const char* kod, const char* skrot, double blokada = 0, bool czy_vat = true) {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(kod)},
                         {"skrot", Value(skrot)},
                         {"grupa", Value("2")},
                         {"blokada", Value(blokada)},
                         {"czy_vat", Value(czy_vat)}});
    }
    void sale(const char* odn, const char* kind, Date d, const char* kontr, const char* mat,
              double pobon, bool brutto = false, const char* waluta = "PLN", double wtorny = 0) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(std::string("NR ") + odn)},
                         {"kontrahent", Value(kontr)},
                         {"data_dok", Value(d)},
                         {"data_plat", Value(d)},
                         {"waluta", Value(waluta)},
                         {"od_brutta", Value(brutto)},
                         {"wtorny", Value(wtorny)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value(str(1, 5))},
                        {"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"vat_symbol", Value("S")},
                        {"cena_pobon", Value(pobon)}});
    }
};

TEST_F(ServicesLookups, LastSalePriceToTheCustomer) {
    sale("     1", "Fa ", make_date(2024, 1, 10), "     1", "A", 10);
    sale("     2", "Fa ", make_date(2024, 2, 10), "     1", "A", 12);
    sale("     3", "Of ", make_date(2024, 3, 10), "     1", "A", 99);  // an offer kind
    sale("     4", "Fa ", make_date(2024, 3, 11), "     1", "A", 98, false, "PLN",
         3);                                                           // offer mark
    sale("     5", "Pz ", make_date(2024, 3, 12), "     1", "A", 97);  // a purchase
    sale("     6", "Fa ", make_date(2024, 3, 13), "     2", "A", 96);  // another customer
    Value net, vat, dok;
    ASSERT_TRUE(sales::cena_kontr("     1", "A            ", 1, net, vat, dok));
    EXPECT_EQ(net.as_num(), 12);
    EXPECT_EQ(vat.as_num(), 2.76);
    EXPECT_EQ(dok.as_str(), "Fa NR      2 10.02.2024");
    // Gross document: VAT is the share of the price.
    sale("     7", "Fa ", make_date(2024, 3, 14), "     1", "A", 123, true);
    ASSERT_TRUE(sales::cena_kontr("     1", "A            ", 1, net, vat, dok));
    EXPECT_EQ(net.as_num(), 100);
    EXPECT_EQ(vat.as_num(), 23);
    // Another warehouse: nothing found, the message, the values unchanged.
    keys().key(term::K_ENTER);
    EXPECT_FALSE(sales::cena_kontr("     1", "A            ", 2, net, vat, dok));
    EXPECT_EQ(net.as_num(), 100);
}

TEST_F(ServicesLookups, LastPriceOfferedGrossOrNet) {
    customer("     1", "ALFA");
    sale("     1", "Fa ", make_date(2024, 1, 10), "     1", "A", 10);
    Value price;
    // The search's progress bar and its interruption check leave the answer typed ahead alone.
    keys().key('T');
    EXPECT_TRUE(sales::daj_ost_cene("     1", "A            ", 1, false, price));
    EXPECT_EQ(price.as_num(), 12.3);
    keys().key('N');
    EXPECT_FALSE(sales::daj_ost_cene("     1", "A            ", 1, true, price));
    EXPECT_EQ(price.as_num(), 10);  // set although declined
}

TEST_F(ServicesLookups, GoodsNeverReceivedIntoTheWarehouse) {
    set("sp_ceny", Value(false));
    auto card = [&](const char* filt, int mag, const char* grupa) {
        return add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"filt", Value(filt)},
                                {"material", Value("A")},
                                {"magazyn", Value(mag)},
                                {"grupa", Value(grupa)}});
    };
    const uint32_t c = card("11", 1, "t");
    card("0 ", 2, "t");
    db::WorkArea& s = area("stan_mag");
    s.go_to(c);
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(sales::czy_analit("A            ", 1));
    EXPECT_NE(screen.find("Na magazynie nr 1 nie zakupiono towaru A !"), std::string::npos);
    EXPECT_EQ(s.recno(), c);
    EXPECT_TRUE(sales::czy_analit("A            ", 2));
    set("sp_ceny", Value(true));
    EXPECT_TRUE(sales::czy_analit("A            ", 1));
}

TEST_F(ServicesLookups, ContractorPickSetsGroupAndRunsTheChecks) {
    customer("     1", "ALFA");
    customer("     2", "BETA", 3);
    set("_skrot", Value("ALFA"));
    set("_kontrahent", Value(""));
    set("sp_stv2", Value(true));
    Value stv2;
    sales::KontrahArgs a;
    a.x = Value(3);
    a.y = Value(25);
    a.spr_blok_kontr = Value(true);
    a._stv2 = &stv2;
    a.czy_fakt = Value(true);
    EXPECT_TRUE(sales::mm_kontrah(a));
    EXPECT_EQ(memvar::text("_kontrahent"), "     1");
    EXPECT_EQ(memvar::text("_gr_kontr"), "2");
    EXPECT_TRUE(stv2.as_log());
    // A blocked customer is refused.
    set("_skrot", Value("BETA"));
    keys().key(term::K_ENTER);
    EXPECT_FALSE(sales::mm_kontrah(a));
    EXPECT_EQ(memvar::text("_kontrahent"), "     2");
}

// A subordinate unit chosen as the customer of an invoice makes its parent the customer and
// itself the payer with its role. Choosing the parent again keeps that payer, its unit still;
// choosing another customer drops it: the unit of the earlier customer is no third party of the
// new customer's invoice, and its role goes with it.
TEST_F(ServicesLookups, AnotherCustomerAfterASubordinateUnitDropsTheUnitAsPayer) {
    customer("     1", "GMINA");
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"skrot", Value("SZKOLA")},
                     {"grupa", Value("2")},
                     {"knt_glow", Value("     1")},
                     {"podrzedny", Value(2)},
                     {"rola", Value(8)},
                     {"czy_vat", Value(true)}});
    customer("     3", "ALFA");
    set("_kontrahent", Value(""));
    set("_platnik", Value(str(0, 6)));
    set("_skr_plat", Value(std::string(10, ' ')));
    set("_rola_plat", Value(0));
    sales::KontrahArgs a;
    a.czy_fakt = Value(true);
    const struct {
        const char* typed;
        const char *kontrahent, *platnik;
        double rola;
    } steps[] = {{"SZKOLA", "     1", "     2", 8},
                 {"GMINA", "     1", "     2", 8},
                 {"ALFA", "     3", "     0", 0}};
    for (const auto& c : steps) {
        SCOPED_TRACE(c.typed);
        set("_skrot", Value(c.typed));
        keys().key(term::K_ENTER);  // the message of a swap
        EXPECT_TRUE(sales::mm_kontrah(a));
        while (keys().pending()) term::inkey(0);
        EXPECT_EQ(memvar::text("_kontrahent"), c.kontrahent);
        EXPECT_EQ(memvar::text("_platnik"), c.platnik);
        EXPECT_EQ(memvar::num("_rola_plat"), c.rola);
    }
    EXPECT_EQ(alltrim(memvar::text("_skr_plat")), "");
}

// In the header, leaving the customer field upwards after a customer was accepted moves the
// cursor on to the next field; after a refusal the cursor stays.
TEST_F(ServicesLookups, AcceptedCustomerMovesTheCursorOn) {
    customer("     1", "ALFA");
    customer("     2", "BETA", 3);
    set("_skrot", Value("ALFA      "));
    set("_kontrahent", Value(""));
    set("p_st_blok", Value("Blokada"));
    Value before(" "), after(" ");
    sales::KontrahArgs a;
    a.spr_blok_kontr = Value(true);
    auto form = [&] {
        tk::GetList gets;
        gets.push_back(tk::Get::ref(5, 10, before, "before", "X"));
        auto g = tk::Get::memvar(6, 10, "_skrot");
        g->valid([&](tk::Get&) { return sales::mm_kontrah(a); });
        gets.push_back(g);
        gets.push_back(tk::Get::ref(7, 10, after, "after", "X"));
        tk::readmodal(gets, 2);
    };
    keys().key(term::K_UP).type("Z").key(term::K_ENTER);
    form();
    EXPECT_EQ(after.as_str(), "Z");
    EXPECT_EQ(before.as_str(), " ");
    // A refused customer keeps the cursor in the field: the operator picks another one.
    set("_skrot", Value("BETA      "));
    after = Value(" ");
    keys()
        .key(term::K_UP)
        .key(term::K_ENTER)  // the blocked-customer message
        .type("ALFA")
        .key(term::K_ENTER)
        .type("Y")
        .key(term::K_ENTER);
    form();
    EXPECT_EQ(memvar::text("_kontrahent"), "     1");
    EXPECT_EQ(after.as_str(), "Y");
}

// The reserved-NIP check of the customer field runs for every caller once the setting asks
// for it (2: a question, No preselected), whatever checks the caller switched off.
TEST_F(ServicesLookups, CustomerWithAReservedNipIsAskedAbout) {
    open("NIP");
    const std::string nip = suite::demo_nip(31);
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     1")},
                     {"skrot", Value("ALFA")},
                     {"grupa", Value("2")},
                     {"nip", Value(nip)},
                     {"czy_vat", Value(true)}});
    add("NIP", {{"nip", Value(suite::ok_nip(nip))}});
    set("_kontrahent", Value(""));
    sales::KontrahArgs a;  // the warehouse header's: no status or debt check
    a.x = Value(3);
    a.y = Value(28);
    a.czy_pusty = Value(false);
    // Without the setting nothing is asked (no key is there to answer).
    set("sp_spr_nip", Value(1));
    set("_skrot", Value("ALFA      "));
    EXPECT_TRUE(sales::mm_kontrah(a));
    for (const auto& [key, accepted] : {std::pair{'N', false}, std::pair{'T', true}}) {
        SCOPED_TRACE(key);
        set("sp_spr_nip", Value(2));
        set("_skrot", Value("ALFA      "));
        keys().key(key);
        EXPECT_EQ(sales::mm_kontrah(a), accepted);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(ServicesLookups, HeaderKeysByField) {
    customer("     1", "ALFA");
    set("_data_dok", Value(make_date(2024, 3, 15)));
    set("_data_dost", Value(Date{}));
    set("_dokument", Value("Fa "));
    set("_skrot", Value("ALFA      "));
    set("_kontrahent", Value(""));
    const Value ctrl_w = term::make_block([](std::span<Value>) { return Value(); });
    term::setkey(23, ctrl_w);
    const char* groups[3] = {"", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        const std::string g = groups[i];
        term::setkey(-1 - i, term::make_block([g](std::span<Value>) {
            sales::daj_kontrah(g);
            return Value();
        }));
    }
    tk::GetList gets;
    gets.push_back(tk::Get::memvar(5, 10, "_dokument"));
    gets.push_back(tk::Get::memvar(6, 10, "_data_dost"));
    gets.push_back(tk::Get::memvar(7, 10, "_skrot"));
    // F3 in the kind field does nothing; F4 in the delivery date copies the document date; F2 in
    // the customer field opens the list (F1_KONTRAH), where Enter takes the customer.
    keys()
        .key(-2)
        .key(term::K_ENTER)
        .key(-3)
        .key(term::K_ENTER)
        .key(-1)
        .key(term::K_ENTER)
        .key(term::K_ENTER);
    tk::readmodal(gets);
    EXPECT_EQ(memvar::text("_dokument"), "Fa ");
    EXPECT_EQ(memvar::value("_data_dost").date(), make_date(2024, 3, 15));
    EXPECT_EQ(memvar::text("_kontrahent"), "     1");
    EXPECT_EQ(memvar::text("_gr_kontr"), "2");
    // The handlers are given back as they were.
    EXPECT_TRUE(term::setkey(23).is_block());
    EXPECT_TRUE(term::setkey(-1).is_block());
    for (int k : {23, -1, -2, -3}) term::setkey(k, Value());
}

}  // namespace
