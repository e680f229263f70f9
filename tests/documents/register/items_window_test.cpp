// The items window under a document browse: the rows of one document, the typed search by item
// number, the value window, choose mode, the prices by kind, and that POZYCJE gets its order,
// record and scope back.
#include <gtest/gtest.h>

#include "orders/orders.h"
#include "platform/db/cdx_routines.h"
#include "platform/term/console.h"
#include "platform/toolkit/tbrowse.h"
#include "tests/documents/register/register_fixture.h"

using namespace platform;
using docs_testing::ScreenShot;
using register_test::RegisterTest;

namespace {

class RegisterItems : public RegisterTest {
  protected:
    // Document 1 with items 1..12 (goods T01..T12), an item 0 and a blank one; document 2 with
    // one item.
    void twelve() {
        doc({.odn = 1, .dokument = "Fa "});
        for (int i = 1; i <= 12; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "T%02d", i);
            item(1, i, name, i, 10);
        }
        item(1, 0, "ZERO", 1, 1);
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("     1")},
                        {"material", Value("BLANK")}});
        doc({.odn = 2, .dokument = "Pz "});
        item(2, 1, "OTHER", 1, 1);
        header(1);
    }
    // NAGLOWEK and DOKUMENT on document odn, as the owner browse keeps them.
    void header(int odn) {
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011" + padl(std::to_string(odn), 6))));
        db::WorkArea& d = area("dokument");
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value("00011" + db::field_text(n, "dokument"))));
    }
    Value window(int odn) {
        Value b = documents::inishpoz(padl(std::to_string(odn), 6));
        documents::freshshpoz(b, padl(std::to_string(odn), 6));
        return b;
    }
};

TEST_F(RegisterItems, ShowsTheFirstRowsOfTheDocumentOnly) {
    twelve();
    db::WorkArea& p = area("pozycje");
    p.set_order(2);
    p.go_to(3);
    window(1);
    const std::string s = term::screen_text();
    for (const char* shown : {"T01", "T02", "T03", "T04"})
        EXPECT_NE(s.find(shown), std::string::npos) << shown;
    for (const char* hidden : {"T05", "ZERO", "BLANK", "OTHER"})
        EXPECT_EQ(s.find(hidden), std::string::npos) << hidden;
    EXPECT_EQ(p.order_number(), 2);
    EXPECT_EQ(p.recno(), 3u);
    p.set_order(1);
    EXPECT_TRUE(p.order()->scope(0).is_nil());
}

TEST_F(RegisterItems, TypingSeeksByItemNumber) {
    twelve();
    const Value b = window(1);
    ScreenShot one, five;
    // "1" sorts after every right-aligned number: the last item. Four blanks and 5: item 5.
    keys().type("1").action(one.take()).key(term::K_F10).type("    5").action(five.take());
    keys().key(term::K_BS).key(term::K_F10).key(term::K_BS).key(term::K_TAB);
    EXPECT_TRUE(documents::shpoz(b, "     1"));
    EXPECT_NE(one.text.find("T12"), std::string::npos) << one.text;
    EXPECT_NE(five.text.find("T05"), std::string::npos) << five.text;
    EXPECT_EQ(area("pozycje").order()->scope(0).is_nil(), true);
}

// The current row keeps its two frozen columns (number and goods) in the highlight colour as
// the highlight moves; the other columns of the row keep the row's mark.
TEST_F(RegisterItems, Print2FrozenColumnsOfTheCurrentRowAreHighlighted) {
    twelve();
    const Value b = window(1);
    tk::TBrowse* br = tk::as_browse(b);
    ASSERT_NE(br, nullptr);
    struct Seen {
        uint8_t lp = 0, towar = 0, mag = 0;
    } seen;
    keys().key(term::K_DOWN).action([&] {
        const int row = br->cursor_screen_row();
        seen = {term::attr_at(row, br->column_screen_col(1)),
                term::attr_at(row, br->column_screen_col(2)),
                term::attr_at(row, br->column_screen_col(3))};
    });
    keys().key(term::K_TAB);
    EXPECT_TRUE(documents::shpoz(b, "     1"));
    EXPECT_EQ(seen.lp, br->colour(2));
    EXPECT_EQ(seen.towar, br->colour(2));
    EXPECT_NE(seen.mag, br->colour(2));
}

TEST_F(RegisterItems, ChooseModeReturnsTheItemOrNothingOnEsc) {
    twelve();
    const Value b = window(1);
    documents::ItemChoice c;
    c.zwrot = Value(true);
    c.IdStOss = Value(7);
    keys().key(term::K_DOWN).key(term::K_TAB).key(term::K_ENTER);
    EXPECT_TRUE(documents::shpoz(b, "     1", &c));
    EXPECT_TRUE(c.zwrot.log());
    EXPECT_EQ(rtrim(c.cMat.as_str()), "T02");
    EXPECT_EQ(c.nMag.as_num(), 1);
    EXPECT_EQ(c.nCena.as_num(), 11);  // the price after discount, whatever the kind
    EXPECT_EQ(c.nCenaZak.as_num(), 10);
    EXPECT_EQ(c.IdStOss.as_num(), 0);

    documents::ItemChoice e;
    e.zwrot = Value(true);
    e.IdStOss = Value(7);
    keys().key(term::K_ESC);
    EXPECT_TRUE(documents::shpoz(b, "     1", &e));
    EXPECT_FALSE(e.zwrot.log());
    EXPECT_TRUE(e.cMat.is_nil() && e.nMag.is_nil() && e.nCena.is_nil() && e.nCenaZak.is_nil());
    EXPECT_EQ(e.IdStOss.as_num(), 7);
}

// The pick of a line from the corrected document opens on the document's first line with the
// first lines in view, wherever POZYCJE was left (a save leaves it on the document's last line),
// so that Enter takes only the line the operator sees highlighted among the others.
TEST_F(RegisterItems, ChooseModeOpensOnTheFirstLine) {
    twelve();
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     1   12")));
    const Value b = documents::inishpoz("     1", Value(false), Value(false));
    documents::ItemChoice c;
    c.zwrot = Value(true);
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_TRUE(documents::shpoz(b, "     1", &c));
    for (const char* shown : {"T01", "T02", "T03", "T04"})
        EXPECT_NE(shot.text.find(shown), std::string::npos) << shown << shot.text;
    EXPECT_EQ(shot.text.find("T12"), std::string::npos) << shot.text;
    EXPECT_TRUE(c.zwrot.log());
    EXPECT_EQ(rtrim(c.cMat.as_str()), "T01");
}

TEST_F(RegisterItems, F8ShowsTheDocumentsGrossValue) {
    twelve();
    const Value b = window(1);
    ScreenShot shot;
    keys().key(term::K_F8).action(shot.take()).key(' ').key(term::K_ESC);
    EXPECT_TRUE(documents::shpoz(b, "     1"));
    EXPECT_NE(shot.text.find("Dokument: \"Fa  FV 1/2024\""), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Wartość:"), std::string::npos);
    EXPECT_NE(shot.text.find("123.00"), std::string::npos);
}

TEST_F(RegisterItems, ThePriceShownDependsOnTheKind) {
    twelve();
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     1    3")));
    EXPECT_EQ(documents::cena_poz(), 11);  // a sale of stock-effect 3: after discount
    EXPECT_EQ(documents::wart_poz(), 33);
    header(2);
    ASSERT_TRUE(p.seek(Value("00011     1    3")));
    EXPECT_EQ(documents::cena_poz(true), 10);  // a purchase: cena, even in currency mode
}

// Sale kinds of every stock effect in "3467" show the price after discount; a sale kind of
// another stock effect shows cena.
TEST_F(RegisterItems, SaleKindsOfTheStockEffectsThatSellShowThePriceAfterDiscount) {
    const struct {
        const char* kind;
        const char* magazyn;
        double price;
    } cases[] = {{"S4 ", "4", 11}, {"S6 ", "6", 11}, {"S7 ", "7", 11}, {"S1 ", "1", 10}};
    int odn = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(c.kind)},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value(c.magazyn)}});
        doc({.odn = odn, .dokument = c.kind});
        item(odn, 1, "T01", 2, 10);
        header(odn);
        db::WorkArea& p = area("pozycje");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("00011" + padl(std::to_string(odn), 6) + "    1")));
        EXPECT_EQ(documents::cena_poz(), c.price);
        EXPECT_EQ(documents::wart_poz(), 2 * c.price);
        ++odn;
    }
}

TEST_F(RegisterItems, ADocumentWithoutItemsLeavesAtOnce) {
    doc({.odn = 5, .dokument = "Fa "});
    header(5);
    memvar::assign("p_query", Value(3));
    const Value b = window(5);
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_TRUE(documents::shpoz(b, "     5"));
    EXPECT_NE(shot.text.find("Brak pozycji dla wybranego dokumentu!"), std::string::npos)
        << shot.text;
}

}  // namespace

namespace {

TEST_F(RegisterItems, QuantitiesPerUnitAreListedAndTheWindowGoesOn) {
    twelve();
    for (int i = 1; i <= 12; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "T%02d", i);
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value(name)},
                         {"magazyn", Value(1)},
                         {"jm", Value(i == 12 ? "kg" : "szt")}});
    }
    const Value b = window(1);
    ScreenShot told;
    keys().key(term::K_CTRL_F8).action(told.take()).key(term::K_ESC).key(term::K_TAB);
    EXPECT_TRUE(documents::shpoz(b, "     1"));
    EXPECT_NE(told.text.find("Ilości dla jm"), std::string::npos) << told.text;
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    EXPECT_TRUE(p.order()->scope(0).is_nil());
}

}  // namespace

namespace {

TEST_F(RegisterItems, TheGoodsNameComesFromTheStockCardOfTheLine) {
    twelve();
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("T01")},
                     {"magazyn", Value(1)},
                     {"cena", Value(10.0)},
                     {"nazwa_mat", Value("Nazwa T01")}});
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     1    1")));
    EXPECT_EQ(rtrim(orders::nazwa_towaru()), "Nazwa T01");
    memvar::declare_public("sp_ceny") = Value(true);  // the card of the line's price
    EXPECT_EQ(rtrim(orders::nazwa_towaru()), "Nazwa T01");
    ASSERT_TRUE(p.seek(Value("00011     1    2")));
    EXPECT_EQ(rtrim(orders::nazwa_towaru()), "");  // no card: blank
}

}  // namespace

// The item's value column: quantity times the price after discount, to the grosz (2 x 10.27 is
// 20.54, 3 x 1.50 is 4.50), shown when the window is panned to it.
TEST_F(RegisterItems, TheItemValueIsQuantityTimesThePriceAfterDiscountToTheGrosz) {
    doc({.odn = 1, .dokument = "Fa "});
    item(1, 1, "T01", 2, 9.27);
    item(1, 2, "T02", 3, 0.50);
    header(1);
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     1    1")));
    Value b = window(1);
    ScreenShot shot;
    for (int i = 0; i < 5; ++i) keys().key(term::K_RIGHT);
    keys().action(shot.take());
    keys().key(term::K_ESC);
    EXPECT_TRUE(documents::shpoz(b, "     1"));
    EXPECT_NE(shot.text.find("Wartość pozycji"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("20.54"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("4.50"), std::string::npos) << shot.text;
}
