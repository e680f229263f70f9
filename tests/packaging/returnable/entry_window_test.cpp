// The packaging window and entry form of the edited document: a line shown with the document's
// sign and valued, changed through the form and booked on stock, deleted with its question, the
// code check finding the one card or refusing a packaging already on the document, the purchase
// price chosen among the priced lots, and the lines of a cash register's returns booked at once.
#include "platform/core/memvar.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/packaging/returnable/packaging_fixture.h"

using namespace packaging_testing;
using namespace platform::term;

namespace {

class Pack3Entry : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        Value name;
        ASSERT_TRUE(packaging::zrob_tymopak(name));
        set("sp_kontrol", Value(true));
        set("sp_ed_ocen", Value(false));
        set("sp_ilosc", Value(0));
        set("p_query", Value(2));
        card_rec = card("OP", 1, 0, 10,
                        {{"grupa", Value("o")}, {"vat_symbol", Value("S")}, {"cena1", Value(4)}});
    }
    // A new sales line booked as the form books it.
    uint32_t booked(double q, const char* code = "OP") {
        packaging::OpAktEd a;
        a.czy_nowe = true;
        a.opakowanie = code;
        a.mag_opak = 1;
        a.cen_sp = 2;
        a.ilosc = q;
        uint32_t rec = 0;
        EXPECT_TRUE(packaging::op_akt_ed(a, nullptr, rec));
        return rec;
    }
    double tym(uint32_t rec, const char* f) { return field("tymopak", rec, f).as_num(); }
    uint32_t card_rec = 0;
};

TEST_F(Pack3Entry, ExistingSalesLineOpensWithItsShownQuantityAndBooksTheNewOne) {
    const uint32_t rec = booked(3);
    EXPECT_DOUBLE_EQ(num(card_rec, "zdjety"), 3);
    area("tymopak").go_to(rec);
    // One field (the price is not editable); -2 is a receipt of 2 on a sales document.
    stock_testing::ScreenShot form;
    keys().action(form.take()).type("-2").key(K_CTRL_W);
    double total = 0;
    ASSERT_TRUE(packaging::edyttop(false, total, false, false));
    EXPECT_NE(form.text.find("Wprowadź dane opakowania"), std::string::npos) << form.text;
    EXPECT_NE(form.text.find("- wydanie opakowań/przyjęcie opakowań"), std::string::npos);
    EXPECT_NE(form.text.find("Cena sprzedaży opakowania:"), std::string::npos);
    EXPECT_EQ(form.text.find("F3-"), std::string::npos);
    EXPECT_DOUBLE_EQ(tym(rec, "ilosc"), 2);
    EXPECT_DOUBLE_EQ(num(card_rec, "zdjety"), 0);
    EXPECT_DOUBLE_EQ(total, -10);  // from 3 issued at 2.00 to 2 taken back
    // Esc changes nothing.
    area("tymopak").go_to(rec);
    keys().type("7").key(K_ESC);
    EXPECT_FALSE(packaging::edyttop(false, total, false, false));
    EXPECT_DOUBLE_EQ(tym(rec, "ilosc"), 2);
    EXPECT_DOUBLE_EQ(num(card_rec, "zdjety"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack3Entry, CodeCheckFindsTheCardAndRefusesAPackagingAlreadyOnTheDocument) {
    std::string code = "OP";
    int mag = 1;
    double cen = 0, price = 0;
    ASSERT_TRUE(packaging::ok_top(code, mag, cen, price, false, true));
    EXPECT_EQ(code, platform::padr("OP", 13));
    EXPECT_EQ(mag, 1);
    EXPECT_DOUBLE_EQ(price, 4.92);  // the card's sale price, gross as the document is
    const uint32_t rec = booked(1);
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::ok_top(code, mag, cen, price, false, true));
    EXPECT_NE(shot.text.find("Wprowadzono już takie opakowanie !"), std::string::npos) << shot.text;
    // The line itself, edited, is no duplicate.
    area("tymopak").go_to(rec);
    EXPECT_TRUE(packaging::ok_top(code, mag, cen, price, false, false));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack3Entry, PurchasePriceChosenAmongThePricedLots) {
    analytic("OP", 1, 0, 7);
    analytic("OP", 1, 1.5, 0);
    analytic("OP", 1, 2.25, 4);
    // Two priced lots (the unpriced one is not offered): the list opens on the current price.
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ESC);
    EXPECT_DOUBLE_EQ(packaging::daj_cene("OP", 1, true, 2.25), 2.25);
    EXPECT_NE(shot.text.find("Cena zakupu"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("2.25"), std::string::npos);
    keys().key(K_UP).key(K_ENTER);
    EXPECT_DOUBLE_EQ(packaging::daj_cene("OP", 1, true, 2.25), 1.5);
    EXPECT_EQ(keys().pending(), 0u);
    // A card without lots, and a register without price history, keep the price.
    card("OQ", 1, 0, 1, {{"grupa", Value("o")}});
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_DOUBLE_EQ(packaging::daj_cene("OQ", 1, true, 3), 3);
    EXPECT_NE(shot.text.find("Brak analityk dla opakowania OQ w mag: 1"), std::string::npos)
        << shot.text;
}

// Crates bought for the first time have no lot to take a price from: without the price setting
// the form still offers the price, and the line is booked at the price typed, the key help
// naming the lots' prices; a packaging that brought its price keeps the price only shown.
TEST_F(Pack3Entry, APurchaseOfPackagingWithoutAPriceHasItTyped) {
    card("OQ", 1, 0, 0, {{"grupa", Value("o")}});
    stock_testing::ScreenShot form;
    keys()
        .type("OQ")
        .key(K_ENTER)
        .key(K_ENTER)  // chosen in the packaging list (the code names no warehouse)
        .type("4")
        .key(K_ENTER)
        .action(form.take())
        .type("9.50")
        .key(K_CTRL_W);
    double total = 0;
    try {
        ASSERT_TRUE(packaging::edyttop(true, total, true, false));
    } catch (const ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << screen_text();
    }
    EXPECT_NE(form.text.find("Cena zakupu opakowania:"), std::string::npos) << form.text;
    EXPECT_NE(form.text.find("F3-Ceny zakupu z magazynu,"), std::string::npos) << form.text;
    EXPECT_EQ(keys().pending(), 0u);
    const uint32_t rec = area("tymopak").recno();
    EXPECT_EQ(platform::alltrim(field("tymopak", rec, "opakowanie").as_str()), "OQ");
    EXPECT_DOUBLE_EQ(tym(rec, "ilosc"), 4);
    EXPECT_DOUBLE_EQ(tym(rec, "cena_sp"), 9.5);
    EXPECT_DOUBLE_EQ(total, 38);  // 4 x 9.50
    // A sales line of the card priced 4.00 (4.92 gross): quantity only, Ctrl+W books it.
    keys().type("OP").key(K_ENTER).key(K_ENTER).type("2").key(K_CTRL_W);
    try {
        ASSERT_TRUE(packaging::edyttop(true, total, false, false));
    } catch (const ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << screen_text();
    }
    const uint32_t sold = area("tymopak").recno();
    EXPECT_DOUBLE_EQ(tym(sold, "ilosc"), -2);
    EXPECT_DOUBLE_EQ(tym(sold, "cena_sp"), 4.92);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack3Entry, WindowShowsTheLinesAndDeletesOneAfterItsQuestion) {
    const uint32_t rec = booked(5);
    set("global_opak", Value(0));
    stock_testing::ScreenShot shown, asked;
    keys()
        .action(shown.take())
        .key(K_DEL)
        .action(asked.take())
        .key('T')
        .key('N');  // the window, empty now, offers a new line: no closes it
    packaging::shtymopak(9, 2, 17, 77, false, false, false, false, "");
    EXPECT_NE(shown.text.find("Opakowania zwrotne"), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("        5"), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("10.00"), std::string::npos);
    EXPECT_NE(asked.text.find("Czy usunąć wybraną pozycję ?"), std::string::npos) << asked.text;
    EXPECT_TRUE(deleted("tymopak", rec));
    EXPECT_DOUBLE_EQ(num(card_rec, "zdjety"), 0);
    EXPECT_DOUBLE_EQ(platform::memvar::num("global_opak"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

// A new line whose form is left without saving adds nothing, and the window goes on with the
// lines it has: it offers no new line by itself (its table is not empty) and Esc closes it.
TEST_F(Pack3Entry, AFormLeftWithoutSavingLeavesTheWindowOnItsLines) {
    const uint32_t rec = booked(5);
    set("global_opak", Value(0));
    stock_testing::ScreenShot after;
    keys()
        .key(K_INS)
        .key('T')    // "Czy dodac` nowe opakowanie ?"
        .key(K_ESC)  // the form left without saving
        .action(after.take())
        .key(K_ESC);  // the window closed
    try {
        packaging::shtymopak(9, 2, 17, 77, false, false, false, false, "");
    } catch (const ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(after.text.find("Rejestr opakowań jest pusty !"), std::string::npos) << after.text;
    EXPECT_NE(after.text.find("        5"), std::string::npos) << after.text;
    EXPECT_EQ(area("tymopak").table().record_count(), 1u);
    EXPECT_FALSE(deleted("tymopak", rec));
    EXPECT_DOUBLE_EQ(num(card_rec, "zdjety"), 5);
    EXPECT_DOUBLE_EQ(platform::memvar::num("global_opak"), 10);
}

// The window shows a sales document's quantity with its sign reversed, a purchase's or a
// return's as stored, with the quantity decimals of the settings, and the purchase price only for
// a register without price history.
TEST_F(Pack3Entry, WindowShowsTheSignedQuantityValueAndPriceColumns) {
    add("tymopak", {{"opakowanie", Value("OP")},
                    {"mag_opak", Value(1)},
                    {"cen_opak", Value(1.37)},
                    {"cena_sp", Value(0.5)},
                    {"ilosc", Value(-2)},
                    {"stary", Value(" ")}});
    struct Case {
        bool oper_zak;
        const char* odn_zwr;
        int decimals;
        bool sp_ceny;
        const char* quantity;
        bool negative_value;
        const char* price_heading;  // a purchase's line price is what the crates cost
    } cases[] = {
        {false, "", 0, false, "        2 ", false, "Cena sp."},
        {true, "", 0, false, "       -2 ", true, "Cena zak."},
        {false, "    12", 0, false, "       -2 ", true, "Cena sp."},
        {false, "", 1, true, "        2.0 ", false, "Cena sp."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oper_zak << " '" << c.odn_zwr << "' " << c.decimals);
        set("sp_ilosc", Value(c.decimals));
        set("sp_ceny", Value(c.sp_ceny));
        stock_testing::ScreenShot shown;
        keys().action(shown.take()).key(K_ESC);
        packaging::shtymopak(9, 2, 17, 77, c.oper_zak, false, false, false, c.odn_zwr);
        EXPECT_NE(shown.text.find(c.quantity), std::string::npos) << shown.text;
        EXPECT_EQ(shown.text.find("-1.00") != std::string::npos, c.negative_value) << shown.text;
        EXPECT_NE(shown.text.find("1.00"), std::string::npos) << shown.text;
        EXPECT_EQ(shown.text.find("1.37") != std::string::npos, c.sp_ceny) << shown.text;
        EXPECT_NE(shown.text.find(c.price_heading), std::string::npos) << shown.text;
        EXPECT_EQ(
            shown.text.find(std::string(c.price_heading) == "Cena sp." ? "Cena zak." : "Cena sp."),
            std::string::npos)
            << shown.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The price of the form and its check are named for what they hold: on a purchase what the
// crates cost, on a sale and on a correction (crates taken back at the price they were sold
// for) the sale price.
TEST_F(Pack3Entry, ThePriceIsNamedForWhatItHolds) {
    struct Case {
        bool oper_zak;
        const char* odn_zwr;
        const char* label;
        const char* zero;
    } cases[] = {
        {true, "", "Cena zakupu opakowania:", "Cena zakupu wynosi ZERO !"},
        {false, "", "Cena sprzedaży opakowania:", "Cena sprzedaży wynosi ZERO !"},
        {false, "    12", "Cena sprzedaży opakowania:", "Cena sprzedaży wynosi ZERO !"},
    };
    add("tymopak", {{"opakowanie", Value("OP")},
                    {"mag_opak", Value(1)},
                    {"cena_sp", Value(0)},
                    {"ilosc", Value(2)},
                    {"stary", Value(" ")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stock_testing::ScreenShot form;
        keys().action(form.take()).key(K_ESC);
        double total = 0;
        EXPECT_FALSE(packaging::edyttop(true, total, c.oper_zak, false, c.odn_zwr));
        EXPECT_NE(form.text.find(c.label), std::string::npos) << form.text;
        stock_testing::ScreenShot said;
        keys().action(said.take()).key(K_ENTER);
        EXPECT_FALSE(packaging::op_spr_ceny(c.oper_zak && !*c.odn_zwr));
        EXPECT_NE(said.text.find(c.zero), std::string::npos) << said.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Pack3Entry, ReadOnlyWindowOfAnEmptyTableSaysSoAndCloses) {
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    packaging::shtymopak(9, 2, 17, 77, false, false, true, false, "");
    EXPECT_NE(shot.text.find("Nie odebrano żadnych opakowań z kasy !"), std::string::npos)
        << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack3Entry, RegisterReturnsBookedAsSalesLines) {
    for (double q : {2.0, 3.0})
        add("tymopak", {{"stary", Value(" ")},
                        {"opakowanie", Value("OP")},
                        {"mag_opak", Value(1)},
                        {"cena_sp", Value(2)},
                        {"ilosc", Value(q)}});
    EXPECT_TRUE(packaging::kopa_stan());
    EXPECT_DOUBLE_EQ(tym(1, "ilosc"), -2);
    EXPECT_DOUBLE_EQ(tym(2, "ilosc"), -3);
    EXPECT_DOUBLE_EQ(num(card_rec, "zdjety"), 5);
}

// A register's return whose booking is refused (no such packaging in the warehouse) stays at
// 0, and after the pass the operator is told which packaging the document lacks; the others
// are booked.
TEST_F(Pack3Entry, RegisterReturnsNotBookedAreNamedToTheOperator) {
    for (auto [code, q] : {std::pair{"OP", 4.0}, {"XX", 3.0}, {"OP", 1.0}})
        add("tymopak", {{"stary", Value(" ")},
                        {"opakowanie", Value(code)},
                        {"mag_opak", Value(1)},
                        {"cena_sp", Value(2)},
                        {"ilosc", Value(q)}});
    stock_testing::ScreenShot refused, told;
    keys().action(refused.take()).key(K_ENTER);
    keys().action(told.take()).key(K_ENTER);
    EXPECT_TRUE(packaging::kopa_stan());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(refused.text.find("Nie znaleziono towaru w magazynie"), std::string::npos)
        << refused.text;
    EXPECT_NE(told.text.find("Nie wprowadzono opakowań z kasy:"), std::string::npos) << told.text;
    EXPECT_NE(told.text.find("XX, mag. 1, ilość 3"), std::string::npos) << told.text;
    EXPECT_EQ(told.text.find("OP, mag."), std::string::npos) << told.text;
    EXPECT_DOUBLE_EQ(tym(1, "ilosc"), -4);
    EXPECT_DOUBLE_EQ(tym(2, "ilosc"), 0);
    EXPECT_DOUBLE_EQ(tym(3, "ilosc"), -1);
    EXPECT_DOUBLE_EQ(num(card_rec, "zdjety"), 5);
}

}  // namespace

namespace {

// F2 on the code of a new line picks the packaging with its warehouse and purchase price: the
// code check that follows finds that card and does not open the list a second time, and the
// line is booked on the card picked.
TEST_F(Pack3Entry, APackagingPickedWithF2IsTakenWithItsWarehouse) {
    stock_testing::ScreenShot after_pick;
    keys()
        .key(K_F2)
        .key(K_ENTER)
        .key(K_ENTER)
        .action(after_pick.take())
        .type("3")
        .key(K_CTRL_W);
    double total = 0;
    ASSERT_TRUE(packaging::edyttop(true, total, false, false));
    EXPECT_EQ(after_pick.text.find("Nazwa opakowania"), std::string::npos) << after_pick.text;
    EXPECT_NE(after_pick.text.find("Magazyn:    1"), std::string::npos) << after_pick.text;
    db::WorkArea& t = area("tymopak");
    ASSERT_EQ(t.table().record_count(), 1u);
    EXPECT_DOUBLE_EQ(tym(1, "mag_opak"), 1);
    EXPECT_DOUBLE_EQ(tym(1, "ilosc"), -3);
    EXPECT_DOUBLE_EQ(num(card_rec, "zdjety"), 3);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
