// The minimum sale price and the tax and price checks of the goods card.
#include "card_fixture.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;

namespace {

// The goods functions called here take no card key: a test that needs a card puts stan() on it
// first, and answers to windows are queued in keys() before the call that reads them.
class PriceChecks : public CardTest {};

TEST_F(PriceChecks, MinimumPriceFromTheHighestPurchasePrice) {
    struct Case {
        const char* name;
        bool cards;
        bool gross;
        double coefficient;
        double want;
    } cases[] = {
        {"coefficient 0", false, false, 0, 0},
        {"lots with stock", false, false, 120, 13.20},  // 11.00: 12.50 has none, 0 is no price
        {"lots, gross", false, true, 100, 13.53},       // 11.00 + 23 %
        {"own price", true, false, 110, 110},           // the card's 100.00
        {"own price, gross", true, true, 110, 135.30},
    };
    // Of these lots only 10.00 and 11.00 have both stock and a price in warehouse 1, so the
    // highest is 11.00: times 120 % gives 13.20, and with 23 % VAT at 100 % gives 13.53.
    const uint32_t k = card("MIN", 1, 0, 0, {{"vat_symbol", Value("S")}});
    analytic("MIN", 1, 10.00, 5);
    analytic("MIN", 1, 12.50, 0);
    analytic("MIN", 1, 11.00, 2);
    analytic("MIN", 1, 0, 9);
    analytic("MIN", 2, 40.00, 9);  // another warehouse
    const uint32_t own = card("WLASNA", 1, 100, 0, {{"vat_symbol", Value("S")}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card_mode(c.cards);
        stan().go_to(c.cards ? own : k);
        // Starting from -1 tells a computed 0, as for coefficient 0, from a result never written.
        double got = -1;
        EXPECT_TRUE(goods::obl_cmin(got, c.gross, c.coefficient));
        EXPECT_NEAR(got, c.want, 1e-9);
        // The search through the lots must leave the register on the card it started from.
        EXPECT_EQ(stan().recno(), c.cards ? own : k);
    }
    // The last case left card mode on; lots are wanted again here, and PUSTA has none, so even 150
    // % gives 0.
    card_mode(false);
    stan().go_to(card("PUSTA", 2));
    double got = -1;
    goods::obl_cmin(got, false, 150);
    EXPECT_EQ(got, 0);  // no qualifying lot
}

TEST_F(PriceChecks, EveryCardOfTheBranchRecomputed) {
    card_mode(true);
    const uint32_t a = card("A", 1, 10, 0, {{"mar_cmin", Value(150)}});
    // The old minimum of 7 must be overwritten by 0, and warehouse 2 shows that the run is not
    // held to one warehouse.
    const uint32_t b = card("B", 2, 20, 0, {{"mar_cmin", Value(0)}, {"csp_min", Value(7)}});
    // Gross sale prices: 100.00 + 23 % = 123.00, times 110 % = 135.30.
    const uint32_t c =
        card("C", 1, 100, 0,
             {{"mar_cmin", Value(110)}, {"czy_brut", Value(true)}, {"vat_symbol", Value("S")}});
    EXPECT_TRUE(goods::oblcminall());
    EXPECT_EQ(num(a, "csp_min"), 15);
    EXPECT_EQ(num(b, "csp_min"), 0);
    EXPECT_NEAR(num(c, "csp_min"), 135.30, 1e-9);
}

TEST_F(PriceChecks, NoCardsInTheBranch) {
    stock_testing::ScreenShot shot;
    // The screen is captured while the message is still up; the Enter after it closes the window.
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_TRUE(goods::oblcminall());
    EXPECT_NE(shot.text.find("Brak towarów w magazynach!"), std::string::npos);
}

TEST_F(PriceChecks, CoefficientWindow) {
    stan().go_to(card("W", 1, 0, 0));
    analytic("W", 1, 10, 1);
    struct Case {
        const char* typed;
        int extra;  // message windows answered
        int last;
        double coefficient, minimum;
    } cases[] = {
        {"120", 0, term::K_ENTER, 120, 12},
        {"50", 1, term::K_ENTER, 50, 5},  // below 100: warned, accepted
        {"50", 0, term::K_ESC, 0, 3},     // Esc: nothing computed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The minimum starts at 3 in each case, so the 3 expected after Esc is the untouched
        // value. The lot at 10 gives 12 at 120 % and 5 at 50 %.
        Value cmin(3.0), proc(0.0);
        keys().type(c.typed).key(c.last);
        for (int i = 0; i < c.extra; ++i) keys().key(term::K_ENTER);
        EXPECT_TRUE(goods::proc_cmin(cmin, false, proc));
        EXPECT_EQ(cmin.num(), c.minimum);
        // A warning that failed to appear would leave its Enter in the queue.
        EXPECT_EQ(keys().pending(), 0u);
    }
    // This Enter answers the message for -0.01; zero is the lowest minimum accepted and needs no
    // key.
    keys().key(term::K_ENTER);
    EXPECT_FALSE(goods::ok_cmin(-0.01));
    EXPECT_TRUE(goods::ok_cmin(0));
}

TEST_F(PriceChecks, Pkwiu) {
    // With the check on and VAT B, an empty or blank value is refused at k 3, put to the operator
    // at k 2 and accepted at k 1. VAT A passes without a value even at k 3.
    struct Case {
        bool pkwiu;
        int k;
        const char* vat;
        const char* value;
        int answer;
        bool ok;
    } cases[] = {
        {true, 3, "A", "", 0, true},     {true, 3, "B", "", 0, false},
        {true, 3, "B", "   ", 0, false}, {true, 3, "B", "10.11", 0, true},
        {true, 2, "B", "", 'N', false},  {true, 2, "B", "", 'T', true},
        {true, 1, "B", "", 0, true},     {false, 3, "B", "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vat) + std::to_string(c.k));
        set("sp_pkwiu", Value(c.pkwiu));
        set("sp_pkwiu_k", Value(c.k));
        // A refusal without a question shows a message that needs Enter; a refusal by 'N' needs no
        // further key.
        if (!c.ok && !c.answer) keys().key(term::K_ENTER);
        if (c.answer) keys().type(std::string(1, static_cast<char>(c.answer)));
        EXPECT_EQ(goods::ok_pkwiu(Value(c.value), Value(c.vat)), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(PriceChecks, NegativeSalePriceRefusedSilently) {
    EXPECT_FALSE(goods::say_cen2_s(1, -1, true, Value("S")));
    // A gross 123.00 at 23 % VAT is shown as its net price, 123 / 1.23 = 100.00.
    EXPECT_TRUE(goods::say_cen2_s(1, 123, true, Value("S")));
    EXPECT_NE(platform::term::text_at(25 - 8, 14, 16).find("100.00"), std::string::npos);
}

}  // namespace
