// The quantity of a sales line against stock: signs, the taken-off booking of a line's growth
// above its opening quantity, the maximum offered on a shortage, import mode, services and
// return corrections, recipe components, and a quantity added to a line already entered.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/list/list.h"
#include "goods/hooks.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/operators.h"
#include "platform/suite/schema.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/statline.h"
#include "rules_fixture.h"
#include "sales/rules/others.h"
#include "sales/sales.h"
#include "stock/stock.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace rules_testing;

namespace {

class RulesQuantity : public RulesTest {
  protected:
    // The card of A in warehouse 1 with its minimum stock and its quantity on hand.
    void minimum_card(double minimum, double ilosc) {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value("A")},
                         {"magazyn", Value(1.0, 3, 0)},
                         {"cena", Value(5.0, 13, 2)},
                         {"minimum", Value(minimum, 13, 5)},
                         {"ilosc", Value(ilosc, 13, 5)}});
    }
    void SetUp() override {
        RulesTest::SetUp();
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
        set("sp_zamien", Value(1.0, 1, 0));
        set("ujemna_sprz", Value(1.0, 2, 0));
        set("_typ", Value("rozchod"));
        set("sp_ilosc", Value(3.0, 1, 0));
    }
    // The error log of a serial run of the task "Abonament".
    void serial_run() {
        const suite::TableSchema* schema = suite::find_schema("baz_bledy");
        ASSERT_NE(schema, nullptr);
        suite::create_table(db::przeds_path(), *schema);
        db::areas().open(suite::table_file(db::przeds_path(), "baz_bledy"), "baz_bledy",
                         {.exclusive = true}, 0, false);
        ASSERT_TRUE(db::_open_set("FAKT_SER", ""));
        add("fakt_ser", {{"zaklad", Value("1")}, {"zadanie", Value("Abonament")}});
        db::areas().select_area(area("tymczas").number());
    }
    std::vector<std::pair<std::string, std::string>> error_log() {
        db::WorkArea& b = area("baz_bledy");
        std::vector<std::pair<std::string, std::string>> rows;
        for (uint32_t r = 1; r <= b.table().record_count(); ++r) {
            b.go_to(r);
            rows.emplace_back(rtrim(db::field_text(b, "dokument")),
                              rtrim(db::field_text(b, "opis")));
        }
        return rows;
    }
};

TEST_F(RulesQuantity, SignOfTheQuantity) {
    card("A", "S", 10);
    struct C {
        double ilosc;
        bool zero_ok, ok;
        const char* window;  // the refusal's second line
    } cases[] = {{-1, false, false, "Pole ILOŚĆ nie może być ujemne !"},
                 {-1, true, false, "Pole ILOŚĆ nie może być ujemne !"},
                 {0, false, false, "Pole ILOŚĆ nie może być równe zero !"},
                 {0, true, true, ""}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.ilosc);
        line("A", c.ilosc, 10);
        ScreenShot shot;
        if (*c.window) keys().action(shot.take()).key(term::K_ENTER);
        EXPECT_EQ(sales::s_ok_ilosc(0, false, 0, true, true, false, nullptr, c.zero_ok), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
        if (*c.window) {
            EXPECT_NE(shot.text.find("Towar \"A\"."), std::string::npos) << shot.text;
            EXPECT_NE(shot.text.find(c.window), std::string::npos) << shot.text;
        }
    }
}

TEST_F(RulesQuantity, OnlyTheGrowthAboveTheOpeningQuantityIsTakenOff) {
    const uint32_t c = card("A", "S", 10);
    line("A", 4, 10);
    ASSERT_TRUE(sales::s_ok_ilosc(0));
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 4);
    // The line of a stored document opened with 10 and changed to 8, then back to 12.
    line("A", 8, 10);
    put("old_ilosc", Value(10.0, 13, 5));
    ASSERT_TRUE(sales::s_ok_ilosc(10));
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 4);
    put("ilosc", Value(12.0, 13, 5));
    ASSERT_TRUE(sales::s_ok_ilosc(8));
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 6);
    // A line added in this edit grown from 4 to 6 takes 2 more off.
    const uint32_t b = card("B", "S", 20);
    line("B", 4, 10);
    ASSERT_TRUE(sales::s_ok_ilosc(0));
    put("ilosc", Value(6.0, 13, 5));
    ASSERT_TRUE(sales::s_ok_ilosc(4));
    EXPECT_DOUBLE_EQ(stock(b, "zdjety"), 6);
    EXPECT_EQ(db::areas().current_area(), area("tymczas").number());
}

TEST_F(RulesQuantity, ShortageOffersTheMaximum) {
    const uint32_t c = card("A", "S", 3);
    line("A", 5, 10);
    keys().key('T');
    ASSERT_TRUE(sales::s_ok_ilosc(0));
    EXPECT_DOUBLE_EQ(num("ilosc"), 3);
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 3);

    // Nothing left: the maximum cannot be entered.
    line("A", 2, 10);
    ScreenShot shot;
    keys().key('T').action(shot.take()).key(27);
    EXPECT_FALSE(sales::s_ok_ilosc(0));
    EXPECT_NE(shot.text.find("pole ILOŚĆ będzie równe zero !"), std::string::npos) << shot.text;
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 3);

    // Declined: refused, unless negative stock is allowed.
    keys().key('N');
    EXPECT_FALSE(sales::s_ok_ilosc(0));
    set("sp_uj_stan", Value(true));
    keys().key('N');
    EXPECT_TRUE(sales::s_ok_ilosc(0));
    EXPECT_DOUBLE_EQ(num("ilosc"), 2);
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 5);
}

TEST_F(RulesQuantity, ImportModeCutsToTheMaximumOrGivesTheReason) {
    card("A", "S", 3);
    line("A", 5, 10);
    std::string reason;
    EXPECT_TRUE(sales::s_ok_ilosc(0, false, 0, true, true, true, &reason));
    EXPECT_DOUBLE_EQ(num("ilosc"), 3);
    line("A", 5, 10);
    EXPECT_FALSE(sales::s_ok_ilosc(0, false, 0, true, true, true, &reason));
    EXPECT_EQ(reason, "Towar: A pole ILOSC zerowe lub ujemne");
    line("A", -1, 10);
    EXPECT_FALSE(sales::s_ok_ilosc(0, false, 0, true, true, true, &reason));
    EXPECT_EQ(reason, "llosc mniejsza od ZERA");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(RulesQuantity, SerialRunLogsTheShortageUnderItsTask) {
    serial_run();
    const uint32_t c = card("A", "S", 3);
    line("A", 5, 10);
    EXPECT_FALSE(sales::s_ok_ilosc(0, false, 2));
    using Row = std::pair<std::string, std::string>;
    const std::vector<Row> expected = {{"Abonament", "Nie wykonane"},
                                       {"Towar: A mag.:   1", "Brak w magazynie"}};
    EXPECT_EQ(error_log(), expected);
    EXPECT_DOUBLE_EQ(num("ilosc"), 5);
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(RulesQuantity, MinimumStockOnlyWarns) {
    set("sp_minim", Value(true));
    minimum_card(5, 10);
    line("A", 6, 10);
    std::string reason;
    EXPECT_TRUE(sales::s_ok_ilosc(0, false, 0, true, true, true, &reason));
    EXPECT_EQ(reason, "Towar: A przekroczone minimum");
    EXPECT_DOUBLE_EQ(num("ilosc"), 6);
}

// Four added to a new line of goods with 10 on the card and a minimum of 8: 6 stay, 2 below the
// minimum, which the warning names with the minimum, the quantity added and the stock the line
// may take; the addition is accepted.
TEST_F(RulesQuantity, AQuantityAddedBelowTheMinimumIsWarnedOfByHowMuch) {
    set("sp_minim", Value(true));
    minimum_card(8, 10);
    line("A", 0, 10);
    double il = 4;
    ScreenShot shot;
    keys().action(shot.take()).key(13);
    EXPECT_TRUE(sales::ok_il_t(il));
    EXPECT_DOUBLE_EQ(il, 4);
    EXPECT_NE(shot.text.find("Przekroczono ilość minimalną o 2.00000 !"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("Ilość minimalna      : 8.00000"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Wprowadzana ilość    : 4.00000"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Ilość na magazynie   : 10.00000"), std::string::npos) << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// A line of a stored document opened with 10 and lowered to 4, with 3 on the card and a minimum
// of 5: 2 added come out of what the document already holds, so the card keeps its 3, 2 below
// the minimum; the line may take 9 more (its 6 back and the card's 3).
TEST_F(RulesQuantity, AQuantityAddedToAStoredLineWarnsOfWhatStaysOnTheCard) {
    set("sp_minim", Value(true));
    minimum_card(5, 3);
    line("A", 4, 10);
    put("old_ilosc", Value(10.0, 13, 5));
    double il = 2;
    ScreenShot shot;
    keys().action(shot.take()).key(13);
    EXPECT_TRUE(sales::ok_il_t(il));
    EXPECT_DOUBLE_EQ(il, 2);
    EXPECT_NE(shot.text.find("Przekroczono ilość minimalną o 2.00000 !"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("Wprowadzana ilość    : 2.00000"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Ilość na magazynie   : 9.00000"), std::string::npos) << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(RulesQuantity, LinesNeverMeasuredAgainstStock) {
    const uint32_t c = card("A", "S", 0);
    struct C {
        const char* what;
        const char* grupa;
        double ujemna;
        bool kontrol;
        double booked;
    } cases[] = {
        {"service", "u", 1, true, 0},
        {"return correction", "t", -1, true, 2},
        {"stock control off", "t", 1, false, 2},
    };
    double total = 0;
    for (const C& k : cases) {
        SCOPED_TRACE(k.what);
        set("ujemna_sprz", Value(k.ujemna, 2, 0));
        set("sp_kontrol", Value(k.kontrol));
        line("A", 2, 10);
        put("grupa", Value(k.grupa));
        EXPECT_TRUE(sales::s_ok_ilosc(0));
        total += k.booked;
        EXPECT_DOUBLE_EQ(stock(c, "zdjety"), total);
    }
}

TEST_F(RulesQuantity, QuantityAddedToAnEnteredLine) {
    const uint32_t c = card("A", "S", 3);
    line("A", 0, 10);
    double il = 0;
    EXPECT_FALSE(sales::ok_il_t(il));
    il = 5;
    keys().key('T');
    EXPECT_FALSE(sales::ok_il_t(il));
    EXPECT_DOUBLE_EQ(il, 3);
    EXPECT_TRUE(sales::ok_il_t(il));
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 3);
}

// A line of a stored document opened with 10, with 3 more on the card (the document's 10 are
// already out of its stock), lowered to 4: it may hold 13 again, and a quantity added to it is
// taken from what it already holds before the card's stock.
TEST_F(RulesQuantity, ALineLoweredBelowItsOpeningQuantityCountsWhatItsDocumentHolds) {
    const uint32_t c = card("A", "S", 3);
    line("A", 4, 10);
    put("old_ilosc", Value(10.0, 13, 5));
    ASSERT_TRUE(sales::s_ok_ilosc(10));
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 0);
    // Raised to 20: the maximum offered is 13, of which 3 come off the card.
    put("ilosc", Value(20.0, 13, 5));
    keys().key('T');
    ASSERT_TRUE(sales::s_ok_ilosc(4));
    EXPECT_DOUBLE_EQ(num("ilosc"), 13);
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 3);

    // Lowered to 4 again, adding 5 needs nothing of the card: accepted as it is, nothing booked.
    put("ilosc", Value(4.0, 13, 5));
    ASSERT_TRUE(sales::s_ok_ilosc(13));
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 0);
    double il = 5;
    EXPECT_TRUE(sales::ok_il_t(il));
    EXPECT_DOUBLE_EQ(il, 5);
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 0);
    // At 9, adding 5 more is cut to 4 (1 to the opening quantity and the card's 3).
    put("ilosc", Value(9.0, 13, 5));
    il = 5;
    keys().key('T');
    EXPECT_FALSE(sales::ok_il_t(il));
    EXPECT_DOUBLE_EQ(il, 4);
    EXPECT_TRUE(sales::ok_il_t(il));
    EXPECT_DOUBLE_EQ(stock(c, "zdjety"), 3);
    EXPECT_EQ(keys().pending(), 0u);
}

// On a document kind with linked cartons and foils, a line of goods without such links lowered
// from 4 to 1 is taken as any line: 3 go back to the card (taken off 1), nothing is shown. The
// line of B, whose goods carry a carton, lowered from 4 to 1 is refused with the message and
// keeps what it took off (4).
TEST_F(RulesQuantity, ALineLoweredWithoutLinkedPackagingIsTakenAsAnyLine) {
    ASSERT_TRUE(db::_open_set("OPAKOW", ""));
    const suite::TableSchema* s = suite::find_schema("TYMOPAK");
    ASSERT_NE(s, nullptr);
    suite::create_table(dir, *s);
    db::areas().open(suite::table_file(dir, "TYMOPAK"), "tymopak", {.exclusive = true}, 0, false);
    set("czy_opak", Value(true));
    set("czy_pelu", Value(true));
    set("sp_dokpelu", Value("Fa Pa "));
    const uint32_t a = card("A", "S", 10);
    const uint32_t b = card("B", "S", 10);
    card("KARTON", "S", 0, "o");
    add("opakow", {{"zaklad", Value("1")},
                   {"material", Value("B")},
                   {"mag_mat", Value(1.0, 3, 0)},
                   {"cen_mat", Value(5.0, 13, 2)},
                   {"typ", Value("T")},
                   {"opakowanie", Value("KARTON")},
                   {"mag_opak", Value(1.0, 3, 0)},
                   {"ilosc", Value(1.0, 13, 5)},
                   {"nr_pow", Value("  1")}});
    line("A", 4, 10);
    ASSERT_TRUE(sales::s_ok_ilosc(0));
    EXPECT_DOUBLE_EQ(stock(a, "zdjety"), 4);
    put("ilosc", Value(1.0, 13, 5));
    EXPECT_TRUE(sales::s_ok_ilosc(4));
    EXPECT_DOUBLE_EQ(stock(a, "zdjety"), 1);
    EXPECT_EQ(keys().pending(), 0u);

    line("B", 4, 10);
    ASSERT_TRUE(sales::s_ok_ilosc(0));
    EXPECT_DOUBLE_EQ(stock(b, "zdjety"), 4);
    put("ilosc", Value(1.0, 13, 5));
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(sales::s_ok_ilosc(4));
    EXPECT_NE(shot.text.find("Próba zapisu ujemnej ilości opakowań!"), std::string::npos)
        << shot.text;
    EXPECT_DOUBLE_EQ(stock(b, "zdjety"), 4);
    EXPECT_EQ(keys().pending(), 0u);
}

using RulesReturnedQuantity = RulesTest;

TEST_F(RulesReturnedQuantity, CorrectionReturnsNoMoreThanTheCorrectedDocumentHeld) {
    set("_faktura", Value(11.0, 2, 0));
    set("_odnosnik", Value("000007"));
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000007")},
                    {"nr_poz", Value("    1")},
                    {"material", Value("A")},
                    {"magazyn", Value(1.0, 3, 0)},
                    {"cena", Value(5.0, 13, 2)},
                    {"ilosc", Value(5.0, 13, 5)}});
    line("A", 2, 10);
    line("A", 7, 10);
    keys().key('T');
    EXPECT_TRUE(sales::s_ok_zwrot());
    EXPECT_DOUBLE_EQ(num("ilosc"), 3);
    double dod = 3;
    keys().key('T');
    EXPECT_TRUE(sales::s_ok_zwrot(&dod));
    EXPECT_DOUBLE_EQ(dod, 0);
    keys().key('N');
    put("ilosc", Value(9.0, 13, 5));
    EXPECT_FALSE(sales::s_ok_zwrot());
    // Exactly what the corrected document held (2 + 3 of 5) is accepted without a question.
    put("ilosc", Value(3.0, 13, 5));
    keys().key('N');
    EXPECT_TRUE(sales::s_ok_zwrot());
    EXPECT_DOUBLE_EQ(num("ilosc"), 3);
    EXPECT_EQ(keys().pending(), 1u);
    term::inkey(0);
}

}  // namespace

namespace {

class RulesGoodsCheck : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        set("czy_fakt", Value(true));
        set("czy_edycja", Value(false));
        set("sp_speqzak", Value(1.0, 1, 0));
        set("sp_speqmin", Value(1.0, 1, 0));
        set("sp_zamien", Value(1.0, 1, 0));
        set("_data_dost", Value(make_date(2024, 3, 20)));
    }
};

TEST_F(RulesGoodsCheck, SingleCardIsTakenAtOnce) {
    const uint32_t c = card("A", "S", 10);
    line(" ", 0, 0);
    bool grupowe = true;
    Value cena;
    ASSERT_TRUE(sales::ok_mater("A", grupowe, cena));
    EXPECT_FALSE(grupowe);
    EXPECT_EQ(text("material"), "A            ");
    EXPECT_DOUBLE_EQ(num("cena"), 5);
    EXPECT_DOUBLE_EQ(num("magazyn"), 1);
    EXPECT_EQ(area("stan_mag").recno(), c);
    EXPECT_EQ(db::field_value(area("tymczas"), "data_dost").date(), make_date(2024, 3, 20));
}

// A return correction credits a line picked from the corrected invoice at what the invoice
// charged for it: its price after the invoice's 7 % discount (56.55), not the list price 60.81.
TEST_F(RulesGoodsCheck, AReturnPickedFromTheInvoiceIsCreditedAtTheInvoicedPrice) {
    set("_faktura", Value(11.0, 2, 0));
    set("_odnosnik", Value("000007"));
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000007")},
                    {"nr_poz", Value("    1")},
                    {"nr_poz_gl", Value("    1")},
                    {"material", Value("A")},
                    {"magazyn", Value(1.0, 3, 0)},
                    {"cena", Value(5.0, 13, 2)},
                    {"ilosc", Value(5.0, 13, 5)},
                    {"vat_symbol", Value("S")},
                    {"cena_sp", Value(60.81, 13, 2)},
                    {"bon_proc", Value(7.0, 6, 2)},
                    {"cena_pobon", Value(56.55, 13, 2)}});
    card("A", "S", 10);
    line(" ", 2, 0);
    bool grupowe = false;
    Value cena;
    // A code without a card: the invoice's lines are offered, the highlighted one is picked.
    keys().key(term::K_ENTER);
    ASSERT_TRUE(sales::ok_mater("X", grupowe, cena, Value("000007")));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(text("material"), "A            ");
    ASSERT_TRUE(cena.is_num());
    EXPECT_DOUBLE_EQ(cena.num(), 56.55);
    // The line editor values the line with the known price.
    sales::_oblicz(Value(2), Value(), Value(), cena);
    EXPECT_DOUBLE_EQ(num("cena_pobon"), 56.55);
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 113.10);
}

// With price history a goods item typed on an invoice must have been bought into the warehouse
// (a lot record); an offer takes no stock and does not ask.
TEST_F(RulesGoodsCheck, GoodsTypedDirectlyNeedPurchasedStock) {
    set("sp_ceny", Value(false));
    card("A", "S", 10);
    line(" ", 0, 0);
    bool grupowe = false;
    Value cena;
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(sales::ok_mater("A", grupowe, cena));
    EXPECT_NE(shot.text.find("Na magazynie nr 1 nie zakupiono towaru A !"), std::string::npos)
        << shot.text;
    EXPECT_EQ(text("material"), std::string(13, ' '));
    set("czy_oferta", Value(true));
    ASSERT_TRUE(sales::ok_mater("A", grupowe, cena));
    EXPECT_EQ(text("material"), "A            ");
    set("czy_oferta", Value(false));
    put("material", Value(""));
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("0 ")},
                     {"material", Value("A")},
                     {"magazyn", Value(1.0, 3, 0)},
                     {"cena", Value(5.0, 13, 2)},
                     {"ilosc", Value(10.0, 13, 5)}});
    EXPECT_TRUE(sales::ok_mater("A", grupowe, cena));
    EXPECT_EQ(text("material"), "A            ");
    EXPECT_EQ(keys().pending(), 0u);
}

// The goods check gives the item browse back its key-help line and cursor, taken or refused.
TEST_F(RulesGoodsCheck, ExitsGiveTheBrowseItsKeyHelpLineAndCursor) {
    set("tekst_st", Value("F1-Pomoc,Enter-Edycja"));
    card("A", "S", 10);
    for (const char* code : {"A", "X"}) {
        SCOPED_TRACE(code);
        tk::statline("F2-Lista");
        term::setcursor(1);
        line(" ", 0, 0);
        db::areas().select_area(area("stan_mag").number());
        bool grupowe = false;
        Value cena;
        if (*code == 'X') keys().key(27);  // the goods list of an unknown code: Esc
        EXPECT_EQ(sales::ok_mater(code, grupowe, cena), *code == 'A');
        EXPECT_EQ(keys().pending(), 0u);
        const std::string help = term::screen_lines().back();
        EXPECT_NE(help.find("F1-Pomoc,Enter-Edycja"), std::string::npos) << help;
        EXPECT_EQ(term::setcursor(), 1);
        EXPECT_EQ(db::areas().current_area(), area("stan_mag").number());
    }
}

// The goods list hands back the goods marked in it.
namespace marked_goods {
std::vector<uint32_t> records;
bool stand_in(std::string_view, const goods::ViewMaterArgs& a) {
    if (!a.czy_oznacz) return false;
    for (uint32_t r : records) a.czy_oznacz->arr().push_back(Value(double(r)));
    return true;
}
// Or the card the list was left on.
uint32_t chosen = 0;
bool choose(std::string_view, const goods::ViewMaterArgs&) {
    db::areas().find("stan_mag")->go_to(chosen);
    return true;
}
}  // namespace marked_goods

// Goods marked in the list become lines of their own, the editor's line giving way to them; a
// goods item already on the document is asked about, "Dopisz wszystkie" adding it and every
// further one without asking, "Pomin` wszystkie" skipping them all; recipes of undefined type
// are left out and counted.
TEST_F(RulesGoodsCheck, MarkedGoodsAreAddedAsLines) {
    const uint32_t a = card("A", "S"), b = card("B", "S"), c = card("C", "S");
    const uint32_t r = add("stan_mag", {{"przeds", Value("0001")},
                                        {"zaklad", Value("1")},
                                        {"filt", Value("11")},
                                        {"material", Value("R")},
                                        {"magazyn", Value(1.0, 3, 0)},
                                        {"skladniki", Value("         1")},
                                        {"typ_rec", Value(0.0, 1, 0)}});
    goods::above::view_mater.install(&marked_goods::stand_in);
    struct Back {
        ~Back() { goods::above::view_mater.install(&goods::view_mater); }
    } back;
    struct Case {
        int button;  // the answer to the first repeated goods: 3 add all, 4 skip all
        std::vector<std::string> lines;
    } cases[] = {{3, {"A", "B", "A", "B", "C"}}, {4, {"A", "B", "C"}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        db::WorkArea& t = area("tymczas");
        for (t.go_top(); !t.eof(); t.skip(1)) t.delete_record();
        line("A", 1, 10);  // on the document before
        line("B", 1, 10);
        line(" ", 0, 0);  // the editor's line
        marked_goods::records = {a, r, b, c};
        for (int i = 1; i < k.button; ++i) keys().key(term::K_RIGHT);
        keys().key(term::K_ENTER);
        bool grupowe = false;
        Value cena;
        EXPECT_TRUE(sales::ok_mater("X", grupowe, cena));
        EXPECT_TRUE(grupowe);
        EXPECT_EQ(keys().pending(), 0u);
        std::vector<std::string> got;
        for (t.go_top(); !t.eof(); t.skip(1))
            if (!t.table().deleted()) got.push_back(rtrim(db::field_text(t, "material")));
        EXPECT_EQ(got, k.lines);
    }
}

// The goods chosen in the list gets its own price: the known price the line editor passed in
// is cleared.
TEST_F(RulesGoodsCheck, GoodsChosenInTheListDropTheKnownPrice) {
    card("A", "S");
    const uint32_t b = card("B", "S");
    marked_goods::chosen = b;
    goods::above::view_mater.install(&marked_goods::choose);
    struct Back {
        ~Back() { goods::above::view_mater.install(&goods::view_mater); }
    } back;
    line(" ", 0, 0);
    bool grupowe = false;
    Value cena(12.34, 13, 2);
    EXPECT_TRUE(sales::ok_mater("X", grupowe, cena));
    EXPECT_FALSE(grupowe);
    EXPECT_EQ(text("material"), "B            ");
    EXPECT_TRUE(cena.is_nil());
}

TEST_F(RulesGoodsCheck, KnownQuantityRefusedByStockClearsTheLine) {
    set("sp_kontrol", Value(true));
    set("_typ", Value("rozchod"));
    set("sp_uj_stan", Value(false));
    card("A", "S", 1);
    line(" ", 0, 0);
    bool grupowe = false;
    Value cena;
    keys().key('N');
    EXPECT_FALSE(sales::ok_mater("A", grupowe, cena, Value(), Value(), Value(5.0)));
    EXPECT_EQ(text("material"), std::string(13, ' '));
    EXPECT_DOUBLE_EQ(num("ilosc"), 0);
}

TEST_F(RulesGoodsCheck, RecipeOfUndefinedTypeIsNotSold) {
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("R")},
                     {"magazyn", Value(1.0, 3, 0)},
                     {"vat_symbol", Value("S")},
                     {"skladniki", Value("         1")},
                     {"typ_rec", Value(0.0, 1, 0)}});
    line(" ", 0, 0);
    bool grupowe = false;
    Value cena;
    EXPECT_FALSE(sales::ok_mater("R", grupowe, cena));
    EXPECT_EQ(text("material"), std::string(13, ' '));
}

}  // namespace

namespace {

class RulesMargin : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        set("sp_ceny", Value(false));
        set("_typ", Value("rozchod"));
        set("sp_ilosc", Value(3.0, 1, 0));
        card("A", "S", 9);
        lot(5, 2);
        lot(4, 3);
    }
    void lot(double ilosc, double cena) {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("0 ")},
                         {"material", Value("A")},
                         {"magazyn", Value(1.0, 3, 0)},
                         {"cena", Value(cena, 13, 2)},
                         {"ilosc", Value(ilosc, 13, 5)}});
    }
};

TEST_F(RulesMargin, LotsInIndexOrderValueTheLine) {
    line("A", 7, 2.86);
    put("wartosc_p", money(20));
    ScreenShot shot;
    keys().action(shot.take()).key(13);
    sales::daj_marze();
    EXPECT_NE(shot.text.find("Marża dla pozycji dokumentu"), std::string::npos) << shot.text;
    // 5 x 2.00 + 2 x 3.00 = 16.00 against 20.00; an operator without the right sees stars.
    EXPECT_NE(shot.text.find("20.00"), std::string::npos);
    EXPECT_EQ(shot.text.find("16.00"), std::string::npos);
    EXPECT_NE(shot.text.find("*******"), std::string::npos);
    suite::set_no_operator_control();
    keys().action(shot.take()).key(13);
    sales::daj_marze();
    EXPECT_NE(shot.text.find("16.00"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("4.00"), std::string::npos);
    EXPECT_NE(shot.text.find("25.00"), std::string::npos);
    EXPECT_NE(shot.text.find("2.29"), std::string::npos);  // the average purchase price
    std::string recepta = "x";
    EXPECT_TRUE(sales::spr_czy_rec(recepta));
    EXPECT_EQ(recepta, "");
}

// On a document priced from gross the sale value set against the purchase is still the line's
// net value (gross 24.60 at 23 %, net 20.00), so the shares are valued at their net purchase
// prices: 5 x 2.00 + 2 x 3.00 = 16.00, a margin of 4.00 and 25.00 %. Raised by the rate they
// would be 19.68, and a margin of 0.32 set net against gross.
TEST_F(RulesMargin, GrossDocumentSetsTheNetSaleAgainstTheNetPurchase) {
    suite::set_no_operator_control();
    set("_czy_vat", Value(false));
    line("A", 7, 3.51);
    put("wart_brut", money(24.6));
    put("kw_podatku", money(4.6));
    put("wartosc_p", money(20));
    ScreenShot shot;
    keys().action(shot.take()).key(13);
    sales::daj_marze();
    EXPECT_NE(shot.text.find("Warość zakupu:         16.00"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("(wartościowo):          4.00"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("25.00%"), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find("19.68"), std::string::npos) << shot.text;
}

// Lots that do not cover the quantity: 5 x 2.00 + 4 x 3.00, and the rest of 2 at the price of
// the last lot visited (4.00), though that lot holds nothing: 30.00 against 36.00.
TEST_F(RulesMargin, UncoveredRestTakesThePriceOfTheLastLot) {
    suite::set_no_operator_control();
    lot(0, 4);
    line("A", 11, 3.28);
    put("wartosc_p", money(36));
    ScreenShot shot;
    keys().action(shot.take()).key(13);
    sales::daj_marze();
    EXPECT_NE(shot.text.find("Warość zakupu:         30.00"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("(wartościowo):          6.00"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("20.00"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("2.73"), std::string::npos) << shot.text;
    // The quantity in the picture of the item browse's quantity column.
    sales::set_item_columns(Value::array({Value(), Value(), Value(), Value(), Value()}),
                            Value::array({Value(), Value(), Value(), Value(), Value("999999.9")}));
    keys().action(shot.take()).key(13);
    sales::daj_marze();
    EXPECT_NE(shot.text.find("Ilość:     11.0 "), std::string::npos) << shot.text;
}

// An edited line takes its stored lot shares first (3 at 1.50), and the growth from the stock
// lots (2 at 2.00): 8.50 against 10.00.
TEST_F(RulesMargin, EditedLineTakesItsStoredSharesFirst) {
    suite::set_no_operator_control();
    set("czy_edycja", Value(true));
    set("_odnosnik", Value("000007"));
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000007")},
                    {"nr_poz", Value("    0")},
                    {"nr_poz_gl", Value("    1")},
                    {"material", Value("A")},
                    {"magazyn", Value(1.0, 3, 0)},
                    {"cena", Value(1.5, 13, 2)},
                    {"il_analit", Value(3.0, 13, 5)},
                    {"vat_symbol", Value("S")}});
    line("A", 5, 2);
    put("old_ilosc", Value(3.0, 13, 5));
    put("nr_poz_gl", Value("    1"));
    put("wartosc_p", money(10));
    ScreenShot shot;
    keys().action(shot.take()).key(13);
    sales::daj_marze();
    EXPECT_NE(shot.text.find("Warość zakupu:          8.50"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("17.65%"), std::string::npos) << shot.text;
}

TEST_F(RulesMargin, RegisterWithoutPriceHistoryHasNoMargin) {
    set("sp_ceny", Value(true));
    line("A", 7, 2.86);
    ScreenShot shot;
    keys().action(shot.take()).key(13);
    sales::daj_marze();
    EXPECT_NE(shot.text.find("Opcja dostępna tylko dla rejestru"), std::string::npos) << shot.text;
}

}  // namespace

namespace {

class RulesRecipe : public RulesQuantity {
  protected:
    void SetUp() override {
        RulesQuantity::SetUp();
        set("sp_ceny", Value(false));
        product = add("stan_mag", {{"przeds", Value("0001")},
                                   {"zaklad", Value("1")},
                                   {"filt", Value("11")},
                                   {"material", Value("CHLEB")},
                                   {"magazyn", Value(1.0, 3, 0)},
                                   {"skladniki", Value("         7")},
                                   {"typ_rec", Value(2.0, 1, 0)}});
        component("MAKA", 2, 12);
    }
    void component(const char* mat, double per_unit, double on_hand) {
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value("         7")},
                         {"material", Value(mat)},
                         {"magazyn", Value(1.0, 3, 0)},
                         {"ilosc", Value(per_unit, 13, 5)}});
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value(mat)},
                         {"magazyn", Value(1.0, 3, 0)},
                         {"ilosc", Value(on_hand, 13, 5)}});
    }
    void recipe_line(double ilosc, double old_ilosc) {
        line("CHLEB", ilosc, 5);
        put("cena", Value(0.0, 13, 2));
        put("czy_recep", Value(true));
        put("old_ilosc", Value(old_ilosc, 13, 5));
    }
    // What another station finds while a question stands: the names of the product's and the
    // flour's goods cards (found now) that it cannot take, each tried from a process of its own.
    std::function<void()> cards_held_into(std::vector<std::string>& held) {
        uint32_t flour = 0;
        db::WorkArea& m = area("stan_mag");
        for (m.go_top(); !m.eof(); m.skip(1))
            if (rtrim(db::field_text(m, "material")) == "MAKA") flour = m.recno();
        if (flour == 0) return [] { ADD_FAILURE() << "no card of the flour"; };
        return [&held, path = m.table().path(), product = product, flour] {
            for (const auto& [name, rec] : {std::pair{"product", product}, {"flour", flour}}) {
                const zel_test::StationHoldingRecord other(path, rec);
                if (!other.held()) held.push_back(name);
            }
        };
    }
    uint32_t product = 0;
};

TEST_F(RulesRecipe, ComponentsLimitTheProductQuantity) {
    recipe_line(10, 0);
    keys().key('T');
    EXPECT_TRUE(sales::s_ok_ilosc(0));
    EXPECT_DOUBLE_EQ(num("ilosc"), 6);  // 12 kg of flour at 2 kg a unit
    EXPECT_DOUBLE_EQ(stock(product, "zdjety"), 0);
    recipe_line(10, 0);
    keys().key('N');
    EXPECT_FALSE(sales::s_ok_ilosc(0));
    // A line kept at or below its opening quantity measures nothing.
    recipe_line(8, 10);
    EXPECT_TRUE(sales::s_ok_ilosc(10));
    EXPECT_EQ(keys().pending(), 0u);
    // Import mode gives the reason.
    recipe_line(10, 0);
    std::string reason;
    EXPECT_FALSE(sales::s_ok_ilosc(0, false, 0, true, true, true, &reason));
    EXPECT_EQ(reason, "Recepta: CHLEB brak skl`adnika w magazynie");
}

// The question whether to cut the line to what the components allow waits with no goods card
// held: another station takes the product's card and the flour's while it stands. The answer
// still cuts the line to 6.
TEST_F(RulesRecipe, TheComponentsQuestionWaitsWithNoCardHeld) {
    std::vector<std::string> held;
    const auto take_cards = cards_held_into(held);
    recipe_line(10, 0);
    keys().action(take_cards).key('T');
    EXPECT_TRUE(sales::s_ok_ilosc(0));
    EXPECT_EQ(held, std::vector<std::string>{}) << "cards held at the question";
    EXPECT_DOUBLE_EQ(num("ilosc"), 6);
    EXPECT_EQ(keys().pending(), 0u);
}

// While the question stands another station's line takes 4 of the 12 kg of flour. "Tak" does
// not cut the line to the 6 the question offered on the old stock: the components are measured
// again, and the question is asked again on the 8 kg left, offering 4. "Nie" to it refuses the
// line with the 10 typed.
TEST_F(RulesRecipe, TheComponentsAreMeasuredAgainAfterTheQuestion) {
    struct Case {
        int second_answer;
        bool ok;
        double ilosc;
    } const cases[] = {{'T', true, 4}, {'N', false, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.second_answer)));
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        recipe_line(10, 0);
        std::string second;
        keys()
            .action([&] {
                stock::ZdjZapiszArgs z;
                z.cOperacja = "rozchod";
                z.nOperKier = 1;
                z.cMater = "MAKA";
                z.nMag = 1;
                z.nilNowa = 4;
                db::AreaGuard g(area("stan_mag").number());
                EXPECT_TRUE(stock::zdj_zapisz(z));
            })
            .key('T')
            .action([&] { second = platform::term::screen_text(); })
            .key(c.second_answer);
        EXPECT_EQ(sales::s_ok_ilosc(0), c.ok);
        EXPECT_DOUBLE_EQ(num("ilosc"), c.ilosc);
        EXPECT_NE(second.find("Dozwolona ilość receptury: 4"), std::string::npos) << second;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// 10 added to the recipe line need 20 kg of flour, 12 on hand: the message waits with no goods
// card held (another station takes the product's and the flour's meanwhile), and the addition
// is refused.
TEST_F(RulesRecipe, TheAddedQuantitysComponentMessageWaitsWithNoCardHeld) {
    std::vector<std::string> held;
    const auto take_cards = cards_held_into(held);
    recipe_line(0, 0);
    std::string seen;
    keys()
        .action([&] {
            seen = platform::term::screen_text();
            take_cards();
        })
        .key(term::K_ENTER);
    double il = 10;
    EXPECT_FALSE(sales::ok_il_t(il));
    EXPECT_NE(seen.find("Maksymalna ilość:"), std::string::npos) << seen;
    EXPECT_NE(seen.find("6.00000"), std::string::npos) << seen;
    EXPECT_EQ(held, std::vector<std::string>{}) << "cards held under the message";
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(RulesRecipe, LineOpenedWithAQuantityIsCutCountingWhatItAlreadyHeld) {
    // Opened with 5 (10 kg of flour already out), grown to 10 with 4 kg on hand: short by 6;
    // the most allowed is (4 + 10) / 2 = 7.
    area("stan_mag").go_top();
    for (db::WorkArea& m = area("stan_mag"); !m.eof(); m.skip(1))
        if (rtrim(db::field_text(m, "material")) == "MAKA") {
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "ilosc", Value(4.0, 13, 5));
            m.table().flush_record();
            db::_db_unlock(0);
        }
    recipe_line(10, 5);
    keys().key('T');
    EXPECT_TRUE(sales::s_ok_ilosc(5));
    EXPECT_DOUBLE_EQ(num("ilosc"), 7);
    EXPECT_EQ(keys().pending(), 0u);
    // Grown from 5 to 6: 2 kg more, 4 kg on hand: taken as it is, nothing asked.
    recipe_line(6, 5);
    EXPECT_TRUE(sales::s_ok_ilosc(5));
    EXPECT_DOUBLE_EQ(num("ilosc"), 6);
}

TEST_F(RulesRecipe, SerialRunLogsAShortComponentUnderItsTask) {
    serial_run();
    recipe_line(10, 0);
    EXPECT_FALSE(sales::s_ok_ilosc(0, false, 2));
    using Row = std::pair<std::string, std::string>;
    const std::vector<Row> expected = {
        {"Abonament", "Nie wykonane"},
        {"Receptura \"CHLEB\" mag: \"  1", text::_p("Za mal`o skl`adnika: MAKA")}};
    EXPECT_EQ(error_log(), expected);
    EXPECT_DOUBLE_EQ(num("ilosc"), 10);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

TEST_F(RulesMargin, SecondaryDocumentIsValuedFromItsPrimaryDocuments) {
    suite::set_no_operator_control();
    set("_typ", Value("nic"));
    sales::s_doki(Value("|000005"));
    for (double cena : {2.0, 3.0})
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000005")},
                        {"nr_poz", Value("    0")},
                        {"material", Value("A")},
                        {"magazyn", Value(1.0, 3, 0)},
                        {"cena", Value(cena, 13, 2)},
                        {"il_analit", Value(4.0, 13, 5)},
                        {"vat_symbol", Value("S")}});
    line("A", 7, 3);
    put("wartosc_p", money(21));
    ScreenShot shot;
    keys().key('T').action(shot.take()).key(13);
    sales::daj_marze();
    // 4 x 2.00 + 3 x 3.00 from the primary document; nothing from the stock lots.
    EXPECT_NE(shot.text.find("17.00"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("23.53"), std::string::npos);
}

}  // namespace
