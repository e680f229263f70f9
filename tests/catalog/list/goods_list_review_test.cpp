// Further cases of the routines around the goods list: the pane's quantity in a register
// without price history, the trailing remainder of the marked-warehouse list, and a purchase
// direction document without stock effect on the way back to the last purchase.
#include <string>

#include "goods_list_fixture.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"

using namespace goods_list_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace memvar = platform::memvar;

namespace {

class GoodsReview : public GoodsListTest {};

// Without price history the card is the stock of its price: nothing is taken off it, so the
// pane shows ilosc as it stands (with price history, ilosc less zdjety).
TEST_F(GoodsReview, PaneQuantityTakesOffWhatIsIssuedOnlyWithPriceHistory) {
    set("sp_ilosc", Value(5));
    const uint32_t r = card("PANE", 1, 2.5, 10, {{"zdjety", Value(3)}});
    struct Case {
        bool sp_ceny;
        const char* qty;  // the 15 columns from column 11
    } cases[] = {{true, "       10.00000"}, {false, "        7.00000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sp_ceny);
        card_mode(c.sp_ceny);
        area("stan_mag").go_to(r);
        goods::wypisz_okno(2);
        EXPECT_EQ(term::text_at(25 - 11, 11, 15), c.qty);
    }
}

// Only whole four-character pieces of the marked list are looked at: a trailing "  2" without
// its separator is not a warehouse of the choice.
TEST_F(GoodsReview, TheTrailingRemainderOfTheMarkedListIsNotAWarehouse) {
    card("W1", 1, 0, 1);
    memvar::assign("filt_o_mag", Value("  1|  2"));
    memvar::assign("flt_m_oper", Value("  1|  2|"));
    memvar::assign("filt_o_st", Value(1));
    goods::zrob_filtr(false);
    EXPECT_EQ(memvar::text("flt_mag_tow"), "  1|");
}

class ReviewLastPurchase : public GoodsListTest {
  protected:
    void SetUp() override {
        GoodsListTest::SetUp();
        ASSERT_TRUE(db::_open_set("NAGLOWEK|DOKUMENT|KONTRAHE", ""));
        area("naglowek").set_order(3);
        area("dokument").set_order(1);
        area("kontrahe").set_order(1);
        kind("PZ ", "z", "3");
        kind("ZW ", "z", "4");  // a purchase return: purchase direction, no receipt into stock
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("000007")},
                         {"skrot", Value("DOSTAWCA")},
                         {"nazwa", Value("Dostawca")}});
    }
    void kind(const char* symbol, const char* kier, const char* magazyn) {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(symbol)},
                         {"oper_kier", Value(kier)},
                         {"magazyn", Value(magazyn)}});
    }
    void document(const char* odn, const char* kind, int day) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(std::string("NR-") + odn)},
                         {"data_dok", Value(platform::make_date(2024, 3, day))},
                         {"kontrahent", Value("000007")}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"material", Value("ZAKUP")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(platform::make_date(2024, 3, day))}});
    }
};

TEST_F(ReviewLastPurchase, APurchaseReturnIsPassedOver) {
    const uint32_t r = analytic("ZAKUP", 1, 12.5, 3);
    document("000001", "PZ ", 1);  // the receipt into stock
    document("000002", "ZW ", 2);  // newer: a return to the same supplier
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    goods::ostatni_zakup(r);
    EXPECT_NE(shown.find("PZ  NR-000001"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("NR-000002"), std::string::npos) << shown;
}

}  // namespace
