// The price a document line proposes for the current goods card: the customer's group price,
// the receipt's price number, the customer's price list, currency conversion into the
// document's currency and the net or gross form of the document.
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/suite/vat_rates.h"
#include "pricelists_fixture.h"

using namespace platform;
using namespace pricelist_testing;

namespace {

class SalePrice : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        // The VAT rates of the branch, as the start-up loads them.
        ASSERT_TRUE(suite::ini_stawki(1));
        // A card in PLN, net prices 100 / 90 / 80, rate S.
        rec_ = card("A", 1, 50);
        put("cena1", Value(100.0, 13, 2));
        put("cena2", Value(90.0, 13, 2));
        put("cena3", Value(80.0, 13, 2));
        put("vat_symbol", Value("S"));
        put("czy_brut", Value(false));
        put("waluta", Value("PLN"));
        // The editor's state of a net-priced PLN invoice for a customer of group 1.
        set("p_vat", Value(true));
        set("sp_csp_cen", Value(1));
        set("sp_datawal", Value(false));
        set("sp_cena_sp", Value(1));
        set("sp_narzut", Value(0));
        set("_kontrahent", Value(padr("K1", 6)));
        set("_gr_kontr", Value("1"));
        set("czy_parag", Value(false));
        set("_czy_vat", Value(true));
        set("_czy_export", Value("N"));
        set("_czy_narzut", Value(false));
        set("jest_waluta", Value(false));
        set("_waluta", Value("PLN"));
        set("_wart_kursu", Value(0.0, 12, 4));
        set("_data_dok", Value(platform::make_date(2026, 12, 17)));
        set("cena_sprzedazy", Value(2));
    }
    void put(const char* field, const Value& v) {
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        m.go_to(rec_);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, field, v);
        m.table().flush_record();
        db::_db_unlock(0);
    }
    double price(const std::string& gdzie = "s") {
        db::WorkArea& m = area("stan_mag");
        m.go_to(rec_);
        return goods::zwroc_cene(gdzie);
    }
    uint32_t rec_ = 0;
};

TEST_F(SalePrice, RegisterPriceByGroupReceiptAndKind) {
    struct Case {
        const char* what;
        const char* group;
        bool receipt;
        const char* fisk;
        double expected;
    } cases[] = {
        {"group 1 takes price 1", "1", false, " ", 100},
        {"group 2 takes price 2", "2", false, " ", 90},
        {"group 3 takes price 3", "3", false, " ", 80},
        {"group 5 takes price 2", "5", false, " ", 90},
        {"group 6 takes price 3", "6", false, " ", 80},
        {"a receipt without a fiscal price number takes price 1", "3", true, " ", 100},
        {"a receipt takes the card's fiscal price number", "1", true, "3", 80},
    };
    for (const Case& c : cases) {
        set("_gr_kontr", Value(c.group));
        set("czy_parag", Value(c.receipt));
        put("cenaspfisk", Value(c.fisk));
        EXPECT_DOUBLE_EQ(price(), c.expected) << c.what;
    }
    // Other kinds: the net default price for a warehouse line, the stored price 1 otherwise.
    set("sp_cena_sp", Value(2));
    EXPECT_DOUBLE_EQ(price("z"), 90);
    EXPECT_DOUBLE_EQ(price("m"), 100);
}

TEST_F(SalePrice, GrossDocumentAndGrossCard) {
    set("_czy_vat", Value(false));
    EXPECT_DOUBLE_EQ(price(), 123.00);
    // A card priced gross gives its price as it stands to a gross document, and its net share
    // to a net one.
    put("czy_brut", Value(true));
    EXPECT_DOUBLE_EQ(price(), 100.00);
    set("_czy_vat", Value(true));
    EXPECT_DOUBLE_EQ(price(), 81.30);
    // An export kind is priced net whatever the document's price kind says.
    set("_czy_vat", Value(false));
    set("_czy_export", Value("T"));
    EXPECT_DOUBLE_EQ(price(), 81.30);
}

TEST_F(SalePrice, CustomerPriceListWinsOverTheCardUnderListSettings) {
    list(2, "Hurt");
    goods_entry(2, "A", 1, 50, 70);
    assign("K1", 2);
    set("sp_csp_cen", Value(3));
    EXPECT_DOUBLE_EQ(price(), 70);
    // Without a list for the customer the card's price stands.
    set("_kontrahent", Value(padr("K2", 6)));
    EXPECT_DOUBLE_EQ(price(), 100);
    // The setting of the card's prices ignores the lists.
    set("_kontrahent", Value(padr("K1", 6)));
    set("sp_csp_cen", Value(1));
    EXPECT_DOUBLE_EQ(price(), 100);
}

TEST_F(SalePrice, ForeignCurrencyDocumentConvertsAtItsRate) {
    set("jest_waluta", Value(true));
    set("_waluta", Value("EUR"));
    set("_wart_kursu", Value(4.0, 12, 4));
    EXPECT_DOUBLE_EQ(price(), 25.00);
    set("_wart_kursu", Value(3.0, 12, 4));
    EXPECT_DOUBLE_EQ(price(), 33.33);
    // Without a rate the price stays in PLN and the operator is told so.
    set("_wart_kursu", Value(0.0, 12, 4));
    ScreenShot s;
    keys().action(s.take());
    keys().key(term::K_ENTER);
    EXPECT_DOUBLE_EQ(price(), 100.00);
    EXPECT_NE(s.text.find("Nie podano kursu waluty EUR"), std::string::npos) << s.text;
}

// A card priced in its own currency is converted into PLN at the selling rate of the document
// date, or of the day before it under sp_datawal.
TEST_F(SalePrice, ACardsCurrencyIsConvertedAtTheRateOfTheDocumentDateOrTheDayBefore) {
    put("waluta", Value("EUR"));
    put("aktualny", Value(true));
    ASSERT_TRUE(db::_open_set("WALUTY", "S"));
    add("waluty", {{"id_kurs", Value("EUR001")},
                   {"waluta", Value("EUR")},
                   {"data", Value(platform::make_date(2026, 12, 16))},
                   {"kurs_wal_s", Value(4.0, 12, 6)}});
    add("waluty", {{"id_kurs", Value("EUR002")},
                   {"waluta", Value("EUR")},
                   {"data", Value(platform::make_date(2026, 12, 17))},
                   {"kurs_wal_s", Value(5.0, 12, 6)}});
    EXPECT_DOUBLE_EQ(price(), 500.00);
    set("sp_datawal", Value(true));
    EXPECT_DOUBLE_EQ(price(), 400.00);
}

// The card's price in PLN is rounded to the grosz: 100.00 EUR at 4.12341 is 412.34.
TEST_F(SalePrice, ACardsCurrencyPriceInZlotyIsRoundedToTheGrosz) {
    put("waluta", Value("EUR"));
    put("aktualny", Value(true));
    ASSERT_TRUE(db::_open_set("WALUTY", "S"));
    add("waluty", {{"id_kurs", Value("EUR001")},
                   {"waluta", Value("EUR")},
                   {"data", Value(platform::make_date(2026, 12, 17))},
                   {"kurs_wal_s", Value(4.12341, 12, 6)}});
    EXPECT_DOUBLE_EQ(price(), 412.34);
}

}  // namespace
