// ZMIEN_SP and its helpers: sale prices from margins, the form's Esc and save, its layout,
// and the F2 insertion of the document's data into the notes.
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

namespace {

// Runs the price form stock::zmien_sp on scripted keys and checks what it hands back through the
// arguments it was given. Each form test sets the default margins, stands stan_mag on a goods card
// and queues its keys before it calls run, since the form takes its input from that queue. The
// values travel in a Form, which is read again after the call. The margin arithmetic is also
// checked apart, by direct calls to cena_z_marza.
class SalePriceChange : public StockTest {
  protected:
    void margins(double a, double b, double c) {
        set("sp_c1", Value(a));
        set("sp_c2", Value(b));
        set("sp_c3", Value(c));
    }
    // The starting prices 9, 8 and 7 differ from the proposals the tests expect, so finding one of
    // them afterwards shows that the passed value survived.
    struct Form {
        Value c1{9.0}, c2{8.0}, c3{7.0}, uw{platform::padr("dostawa", 40)};
        Value m1{0.0}, m2{0.0}, m3{0.0}, cmin{4.0}, wsp{80.0};
    };
    bool run(Form& f, double cena = 5, Value pokaz = Value()) {
        return stock::zmien_sp(f.c1, f.c2, f.c3, f.uw, f.m1, f.m2, f.m3, cena, pokaz, f.cmin,
                               f.wsp);
    }
};

TEST_F(SalePriceChange, SalePriceFromAMargin) {
    struct Case {
        bool gross;
        double sp_marza, sp_z_cen, cena, marza, want;
    };
    // With sp_marza 1 the margin is a share of the sale price: cost + cost * margin / (100 -
    // margin). For the gross cost 12.30 and margin 20 that adds 3.075, and 15.375 rounds to 15.38
    // in steps of 0.01 or to 15.4 in steps of 0.1. With 2 the margin is a plain percentage of the
    // cost. Margin 100 would divide by zero, so it has a result of its own.
    const Case cases[] = {
        {true, 1, 0.01, 10, 20, 15.38},  // 12.30 + 246 / 80
        {true, 2, 0.01, 10, 20, 14.76},  // 12.30 + 2.46
        {true, 1, 0.1, 10, 20, 15.4},
        {false, 1, 0.01, 10, 100, 1010},  // the cost plus 100 times the cost
        {false, 1, 0.01, 10, 150, -20},   // beyond 100: negative
        {false, 2, 0.01, 10.004, 0, 10},
        {false, 2, 0.01, 10, 33, 13.3},
    };
    for (const Case& c : cases) {
        const uint32_t k =
            card("MARZA", 1, 0, 0, {{"czy_brut", Value(c.gross)}, {"vat_symbol", Value("S")}});
        area("stan_mag").go_to(k);
        set("sp_marza", Value(c.sp_marza));
        set("sp_z_cen", Value(c.sp_z_cen));
        EXPECT_NEAR(stock::cena_z_marza(c.cena, c.marza), c.want, 1e-9)
            << c.gross << " " << c.sp_marza << " " << c.marza;
    }
}

TEST_F(SalePriceChange, EscBringsThePricesBackAndKeepsTheMargins) {
    margins(30, 0, 0);
    set("sp_marza", Value(1));
    area("stan_mag").go_to(card("F", 1));
    Form f;
    // The 50 goes into the first margin and Enter proposes 10 from it, so Esc has a changed price
    // to take back.
    keys().type("50").key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(run(f));
    EXPECT_EQ(f.c1.num(), 9);
    EXPECT_EQ(f.c2.num(), 8);
    EXPECT_EQ(f.m1.num(), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(SalePriceChange, TypedMarginProposesItsPriceAndIsReturned) {
    margins(30, 0, 0);
    set("sp_marza", Value(1));
    area("stan_mag").go_to(card("F", 1));
    Form f;
    ScreenShot shot;
    // The shot is queued as an action between keys, so it is taken while the form is still open,
    // before Ctrl+W saves it.
    keys().type("50").key(term::K_ENTER).action(shot.take()).key(term::K_CTRL_W);
    EXPECT_TRUE(run(f));
    EXPECT_DOUBLE_EQ(f.c1.num(), 10);  // 5 + 5 * 50 / 50
    EXPECT_DOUBLE_EQ(f.c2.num(), 5);   // margin 0: the purchase price
    EXPECT_DOUBLE_EQ(f.c3.num(), 5);
    EXPECT_EQ(f.m1.num(), 50);
    EXPECT_EQ(f.m2.num(), 0);
    EXPECT_EQ(f.cmin.num(), 4);
    for (const char* part :
         {"Wprowadź dane", "Cena zakupu:             5.00", "Aktualne ceny sprzedaży w magazynie:",
          "Marże:", "Nowe ceny sprzedaży:", "Uwagi:", "Wsp. proc.:", "Cena minimalna:",
          "F2-Wstawienie daty i symb. dok.,Enter/Ctrl_W-Zapis,Esc-Rezygnacja"})
        EXPECT_NE(shot.text.find(part), std::string::npos) << part << "\n" << shot.text;
}

TEST_F(SalePriceChange, DefaultMarginsProposeAllThreePrices) {
    margins(30, 20, 10);
    set("sp_marza", Value(2));
    area("stan_mag").go_to(card("F", 1));
    Form f;
    // A margin passed in wins over the default: 5 + 5 * 50 / 100 = 7.5, where the default 20 would
    // give 6.
    f.m2 = Value(50.0);
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(run(f));
    EXPECT_DOUBLE_EQ(f.c1.num(), 6.5);
    EXPECT_DOUBLE_EQ(f.c2.num(), 7.5);
    EXPECT_DOUBLE_EQ(f.c3.num(), 5.5);
    EXPECT_EQ(f.m1.num(), 30);
    EXPECT_EQ(f.m2.num(), 50);
    EXPECT_EQ(f.m3.num(), 10);
}

TEST_F(SalePriceChange, WithoutDefaultMarginsThePassedPricesAreEdited) {
    margins(0, 0, 0);
    area("stan_mag").go_to(card("F", 1, 0, 0, {{"czy_brut", Value(true)}}));
    Form f;
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_CTRL_W);
    EXPECT_TRUE(run(f));
    EXPECT_EQ(f.c1.num(), 9);
    EXPECT_EQ(f.c3.num(), 7);
    EXPECT_NE(shot.text.find("Ceny sprzedaży BRUTTO:"), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find("Marże:"), std::string::npos);
    EXPECT_EQ(shot.text.find("Cena zakupu:"), std::string::npos);
}

TEST_F(SalePriceChange, F2AppendsTheDocumentToTheNotes) {
    margins(0, 0, 0);
    area("stan_mag").go_to(card("F", 1));
    const std::string date = platform::dtoc(platform::make_date(2024, 3, 15));
    struct Case {
        bool doc;
        int presses;
        std::string want;
    };
    const std::string today = platform::dtoc(platform::today());
    // A document insertion takes at least 20 of the 40 places, so after "dostawa" one fits and two
    // do not. Two bare dates do fit. An insertion goes in whole or not at all.
    const Case cases[] = {
        {false, 1, "dostawa" + today},
        {true, 1, "dostawaPZ  12/2024 " + date + " "},
        {false, 2, "dostawa" + today + today},
        // A second insertion that would not fit is left out.
        {true, 2, "dostawaPZ  12/2024 " + date + " "},
    };
    const Value before = term::make_block([](std::span<Value>) { return Value(); });
    term::setkey(term::K_F2, before);
    for (const Case& c : cases) {
        // The document's variables live only as long as this scope, so the third case, which has
        // no document, does not see those of the second.
        platform::memvar::PrivateScope editor;
        if (c.doc) {
            editor.declare("_dokument", Value("PZ "));
            editor.declare("text_dowodu", Value("  12/2024  "));
            editor.declare("_data_dok", Value(platform::make_date(2024, 3, 15)));
        }
        Form f;
        keys().key(term::K_F2);  // on a price field: nothing
        keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
        for (int i = 0; i < c.presses; ++i) keys().key(term::K_F2);
        keys().key(term::K_CTRL_W);
        EXPECT_TRUE(run(f));
        EXPECT_EQ(f.uw.str(), platform::padr(c.want, 40)) << c.want;
        EXPECT_EQ(keys().pending(), 0u);
    }
    // The key keeps what it had before the form.
    EXPECT_TRUE(term::setkey(term::K_F2).same_instance(before));
}

TEST_F(SalePriceChange, InsertionThatDoesNotFitIsLeftOut) {
    margins(0, 0, 0);
    area("stan_mag").go_to(card("F", 1));
    Form f;
    // These notes are 35 characters without a single blank at the end, and they must come back
    // untouched, with no part of a date in them.
    f.uw = Value(platform::padr("x", 35, 'x'));
    keys()
        .key(term::K_ENTER)
        .key(term::K_ENTER)
        .key(term::K_ENTER)
        .key(term::K_F2)
        .key(term::K_CTRL_W);
    EXPECT_TRUE(run(f));
    EXPECT_EQ(f.uw.str(), std::string(35, 'x'));
}

}  // namespace
