#include "documents/book_posting.h"
#include "documents/prices_checks.h"
#include "documents_fixture.h"
#include "platform/core/dates.h"

// The keys the price checks and the posting date look a record up by: the warehouse of the
// edited document's items, the purchase price of a goods card kept without price history, and
// the VAT meaning of the document kind.

using namespace platform;
using namespace docs_testing;

namespace {

// A goods card, its purchase batches and a line of the work table under test.
class PriceKeys : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("STAN_MAG|POZYCJE");
        ASSERT_TRUE(db::create_dbf(
            dir + "/tymczas", "tymczas",
            Value::array({Value::array({Value("MATERIAL"), Value("C"), Value(13), Value(0)}),
                          Value::array({Value("MAGAZYN"), Value("N"), Value(3), Value(0)}),
                          Value::array({Value("CENA"), Value("N"), Value(13), Value(2)}),
                          Value::array({Value("BON_PROC"), Value("N"), Value(6), Value(2)}),
                          Value::array({Value("VAT_SYMBOL"), Value("C"), Value(1), Value(0)})})));
        line = add("tymczas", {{"material", Value(kGoods)},
                               {"magazyn", Value(1)},
                               {"cena", Value(0.0, 13, 2)},
                               {"bon_proc", Value(0.0, 6, 2)},
                               {"vat_symbol", Value(rate23())}});
        card("11", 0, 1, "t");
        set("sp_ceny", Value(false));
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_speqzak", Value(2));
        set("sp_speqmin", Value(2));
        set("sp_bonifki", Value(true));
        set("p_vat", Value(true));
        set("sp_stawki", Value(true));
    }
    static std::string rate23() {
        for (const suite::VatRateRow& r : suite::standard_vat_rates())
            if (r.rodzaj == 1 && r.procent == 23 && r.kraj.empty()) return r.symbol;
        return "?";
    }
    uint32_t card(const char* filt, double price, double qty, const char* grupa,
                  double csp_min = 0) {
        return add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"filt", Value(filt)},
                                {"material", Value(kGoods)},
                                {"magazyn", Value(1)},
                                {"cena", Value(price, 13, 2)},
                                {"ilosc", Value(qty, 13, 5)},
                                {"grupa", Value(grupa)},
                                {"csp_min", Value(csp_min, 13, 2)},
                                {"vat_symbol", Value(rate23())},
                                {"czy_brut", Value(false)}});
    }
    void set_min(double m) {
        db::WorkArea& s = area("stan_mag");
        s.set_order(0);
        for (s.go_top(); !s.eof(); s.skip(1))
            if (s.get(s.field_index("filt")).str() == "11") {
                db::AreaGuard g(s.number());
                ASSERT_TRUE(db::_rec_lock());
                s.put(s.field_index("csp_min"), Value(m, 13, 2));
                db::_db_unlock(0);
            }
    }
    static constexpr const char* kGoods = "TOWAR1       ";
    uint32_t line = 0;
};

// An item of the edited document in another warehouse does not raise the highest purchase
// price of this warehouse.
TEST_F(PriceKeys, ItemsOfTheEditedDocumentCountInTheirOwnWarehouseOnly) {
    card("0 ", 10.00, 5, "t");
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("     8")},
                    {"material", Value(kGoods)},
                    {"magazyn", Value(2)},
                    {"cena", Value(15.0, 13, 2)},
                    {"ilosc", Value(1.0, 13, 5)}});
    set("sp_zakmnoz", Value(1));
    EXPECT_DOUBLE_EQ(documents::max_cena_zak(kGoods, 1, 0, "     8"), 10.00);
}

// Without price history the goods card is found by its purchase price too: the card bought at
// 6.00 has its own minimum sale price.
TEST_F(PriceKeys, MinimumPriceOfTheCardAtThePurchasePriceWithoutPriceHistory) {
    card("11", 6.00, 1, "t", 30.00);
    set("sp_ceny", Value(true));
    set("sp_speqmin", Value(4));
    ScreenShot shot;
    keys().action(shot.take()).key(27);
    EXPECT_FALSE(
        documents::sp_eq_minsp(35, Value(25.0), false, false, Value(kGoods), Value(1), Value(6.0)));
    EXPECT_NE(shot.text.find("niższa od ceny minimalnej !"), std::string::npos) << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(
        documents::sp_eq_minsp(35, Value(30.0), false, false, Value(kGoods), Value(1), Value(6.0)));
}

// Only an ordinary sales document (VAT meaning "0") goes by the sale or tax-obligation date; a
// correction kind goes by its document date.
TEST_F(PriceKeys, CorrectionKindPostedByItsDocumentDate) {
    open("DOKUMENT");
    area("dokument").set_order(1);
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kq ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("1")}});
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fq ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("0")}});
    set("_data_dok", Value(make_date(2024, 3, 1)));
    set("_data_obow", Value(make_date(2024, 3, 2)));
    set("_data_wpl", Value(make_date(2024, 3, 3)));
    for (const int setting : {2, 3}) {
        set("sp_dat_s_k", Value(setting));
        ASSERT_TRUE(area("dokument").seek(Value("00011Kq ")));
        EXPECT_EQ(documents::data_ksieg(Value("ks")).date(), make_date(2024, 3, 1)) << setting;
        ASSERT_TRUE(area("dokument").seek(Value("00011Fq ")));
        EXPECT_EQ(documents::data_ksieg(Value("ks")).date(),
                  make_date(2024, 3, setting == 2 ? 2 : 3))
            << setting;
    }
}

}  // namespace
