// The change marks of cards rewritten by the runs of the goods register: a card whose minimum
// price or purchase price a run changes is marked changed for the suite's other modules (its
// imp_status from the exchange mark, stat_kwar emptied), as every writer of a card does.
#include "card_fixture.h"
#include "platform/db/toolkit.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;
namespace db = platform::db;

namespace {

class ChangeMarks : public CardTest {};

TEST_F(ChangeMarks, RecomputedMinimumPriceMarksTheCard) {
    card_mode(true);
    const uint32_t a = card("A", 1, 10, 0,
                            {{"mar_cmin", Value(150)},
                             {"imp_status", Value(7)},
                             {"stat_kwar", Value("X")}});
    // 20.00 x 50 % is the price it has: nothing changes, nothing is marked.
    const uint32_t b = card("B", 2, 20, 0,
                            {{"mar_cmin", Value(50)},
                             {"csp_min", Value(10)},
                             {"imp_status", Value(7)},
                             {"stat_kwar", Value("X")}});
    EXPECT_TRUE(goods::oblcminall());
    EXPECT_EQ(num(a, "csp_min"), 15);
    EXPECT_EQ(num(a, "imp_status"), db::get_import(false));
    EXPECT_EQ(platform::rtrim(text(a, "stat_kwar")), "");
    EXPECT_EQ(num(b, "csp_min"), 10);
    EXPECT_EQ(num(b, "imp_status"), 7);
    EXPECT_EQ(platform::rtrim(text(b, "stat_kwar")), "X");
}

}  // namespace

namespace {

class PriceCarried : public ChangeMarks {
  protected:
    void SetUp() override {
        ChangeMarks::SetUp();
        editor_settings();
    }
};

// Edited from 10.00 to 12.00 with the answer yes to carrying the price: the other card of the
// code at 10.00 takes 12.00 and is marked changed; the card at another price keeps both.
TEST_F(PriceCarried, TheOtherCardsOfTheCodeAreMarked) {
    card_mode(true);
    const Value mark_kept = Value(7);
    const uint32_t a = card("MAKA", 1, 10, 0,
                            {{"grupa", Value("t")},
                             {"jm", Value("szt")},
                             {"vat_symbol", Value("S")},
                             {"czy_brut", Value(false)}});
    const uint32_t b = card("MAKA", 2, 10, 0,
                            {{"grupa", Value("t")}, {"imp_status", mark_kept},
                             {"stat_kwar", Value("X")}});
    const uint32_t c = card("MAKA", 2, 15, 0,
                            {{"grupa", Value("t")}, {"imp_status", mark_kept},
                             {"stat_kwar", Value("X")}});
    stan().go_to(a);
    stock_testing::ScreenShot shot, dbg;
    // name, VAT, gross flag, PKWiU, quantity, then the purchase price.
    for (int i = 0; i < 5; ++i) keys().key(term::K_ENTER);
    keys().type("12").key(term::K_ENTER).type("T").key(term::K_CTRL_W);
    keys().action(shot.take()).type("T");
    goods::ChangeMaterArgs args;
    args.edycja_mat = true;
    args.zn1 = 1;
    EXPECT_TRUE(goods::change_mater(args));
    EXPECT_NE(shot.text.find("Czy zmienić ceny dla wszystkich towarów o tym skrócie ?"),
              std::string::npos)
        << shot.text;
    EXPECT_EQ(num(a, "cena"), 12);
    EXPECT_EQ(num(b, "cena"), 12);
    EXPECT_EQ(num(b, "imp_status"), db::get_import(false));
    EXPECT_EQ(platform::rtrim(text(b, "stat_kwar")), "");
    EXPECT_EQ(num(c, "cena"), 15);
    EXPECT_EQ(num(c, "imp_status"), 7);
    EXPECT_EQ(keys().pending(), 0u);
}

// The same, while warehouse 2 already holds a card of the code at 12.00: its card at 10.00
// keeps its price, so the warehouse does not get two cards of one code and price (the goods
// register finds a card by code, price and warehouse); warehouse 3 takes the new price.
TEST_F(PriceCarried, ACardIsNotCarriedOntoAPriceItsWarehouseHolds) {
    card_mode(true);
    const uint32_t a = card("MAKA", 1, 10, 0,
                            {{"grupa", Value("t")},
                             {"jm", Value("szt")},
                             {"vat_symbol", Value("S")},
                             {"czy_brut", Value(false)}});
    const uint32_t b = card("MAKA", 2, 10, 4, {{"grupa", Value("t")}});
    const uint32_t d = card("MAKA", 2, 12, 5, {{"grupa", Value("t")}});
    const uint32_t e = card("MAKA", 3, 10, 6, {{"grupa", Value("t")}});
    stan().go_to(a);
    for (int i = 0; i < 5; ++i) keys().key(term::K_ENTER);
    keys().type("12").key(term::K_ENTER).type("T").key(term::K_CTRL_W).type("T");
    goods::ChangeMaterArgs args;
    args.edycja_mat = true;
    args.zn1 = 1;
    EXPECT_TRUE(goods::change_mater(args));
    EXPECT_EQ(num(a, "cena"), 12);
    EXPECT_EQ(num(b, "cena"), 10);
    EXPECT_EQ(num(b, "ilosc"), 4);
    EXPECT_EQ(num(d, "cena"), 12);
    EXPECT_EQ(num(d, "ilosc"), 5);
    EXPECT_EQ(num(e, "cena"), 12);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
