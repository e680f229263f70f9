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
    // A whole piece is looked for, its separator included: pieces saved with another
    // separator are none of the operator's, and the choice falls back to all warehouses.
    memvar::assign("filt_o_mag", Value("  1,  2,"));
    goods::zrob_filtr(false);
    EXPECT_EQ(memvar::text("flt_mag_tow"), "wszystkie");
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

namespace {

// A request for goods the caller expects to exist, with a barcode of its own, as a collector
// gives it (the code as read, the warehouse a plain number): the card of that code and
// warehouse is found, and opens for editing when its main barcode is empty or the same, while
// the additional-barcode window takes the new code when the main barcode is another one. No
// second card of the code is offered.
TEST_F(GoodsReview, AnExistingGoodsRequestEditsTheCardOrAddsTheBarcode) {
    ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    set("sp_ceny", Value(false));
    set("p_query", Value(2));
    struct Case {
        const char* code;
        const char* main;
        bool edits;
    } cases[] = {{"IST0", "", true}, {"IST1", "5901234567890", true},
                 {"IST2", "5900000000001", false}};
    for (const Case& c : cases) card(c.code, 1, 0, 1, {{"kodpaskowy", Value(c.main)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Value request = Value::array({Value(c.code), Value(1), Value(""), Value("5901234567890"),
                                      Value(true)});
        goods::ViewMaterArgs a;
        a.aNewTowar = request;
        std::string shown;
        // The question answered no, or the barcode window left; Esc leaves the list.
        run("wybor",
            {look([&] { shown = term::screen_text(); }), k(c.edits ? 'N' : term::K_ESC),
             k(term::K_ESC)},
            a);
        term::clear_keyboard();
        EXPECT_EQ(has(shown, "Czy dokonać edycji pozycji ?"), c.edits) << shown;
        EXPECT_EQ(has(shown, "Ins-Dodanie kodu"), !c.edits) << shown;
    }
}

// Deleting asks first, with no preselected: the answer no keeps the goods.
TEST_F(GoodsReview, DeletionAsksAndNoKeepsTheGoods) {
    card("DEL1", 1, 0, 0);
    std::string shown;
    run("edycja", {k(term::K_DEL), look([&] { shown = term::screen_text(); }), k('N'),
                   k(term::K_ESC), k(term::K_ENTER)});
    term::clear_keyboard();
    EXPECT_TRUE(has(shown, "Czy skasować pozycję ?")) << shown;
    db::WorkArea& w = area("stan_mag");
    w.go_top();
    EXPECT_FALSE(w.eof());
    EXPECT_FALSE(w.table().deleted());
    EXPECT_EQ(here(), "DEL1");
}

}  // namespace
