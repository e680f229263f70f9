// Keys of the item browse that change a line's values or the lines of the document, by key
// scripts on the virtual console: the sale price chosen with F8 and the document's totals, the
// second quantity column of the fuel mode, Up out of the price, and the kinds of correction
// that may or may not get new lines.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keys.h"
#include "tests/sales/items/items_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

using items_testing::ItemsTest;
using items_testing::ScreenShot;

class ItemsLineKeys : public ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        set("no_stany", Value(true));  // nothing to give back when a test abandons
        set("_faktura", Value(3));
        area("tymczas").table().zap();
    }
    double number(const char* name) { return db::field_num(area("tymczas"), name); }
    void right(int n) {
        for (int i = 0; i < n; ++i) keys().key(K_RIGHT);
    }
    // A valued line of A: 2 at 10 net, 23 % ("S"), and the document's VAT structure holding it.
    void valued_line() {
        line("A", 2, 10,
             {{"wart_obl", Value(20.0, 15, 2)},
              {"cena_pobon", Value(10.0, 13, 2)},
              {"wartosc_p", Value(20.0, 15, 2)},
              {"kw_podatku", Value(4.6, 15, 2)},
              {"wart_brut", Value(24.6, 15, 2)}});
        Value stawki = Value::array();
        ASSERT_TRUE(suite::addptu(Value("S"), 20, 4.6, &stawki));
        set("new_stawki", stawki);
    }
};

// F8 in the price column takes the card's first sale price (12): the line is 2 x 12 = 24 net
// and 5.52 VAT, and the document's totals move by the line's difference (20 -> 24, 4.60 -> 5.52)
// rather than counting the line twice.
TEST_F(ItemsLineKeys, F8TakesTheChosenPriceAndTheTotalsMoveByTheLinesDifference) {
    goods("A");
    valued_line();
    right(5);  // from column 1 to the price
    ScreenShot prices;
    keys().key(K_F8).action(prices.take()).key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_NE(prices.text.find("Ceny sprzedaży"), std::string::npos) << prices.text;
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("cena_sp"), 12);
    EXPECT_DOUBLE_EQ(number("wartosc_p"), 24);
    EXPECT_DOUBLE_EQ(number("kw_podatku"), 5.52);
    EXPECT_DOUBLE_EQ(var("global_wart").num(), 24);
    EXPECT_DOUBLE_EQ(var("global_podat").num(), 5.52);
}

// In the fuel mode the second quantity column (14 with the VAT register) values the line from
// its quantity: 3 x 10 = 30 net, 6.90 VAT, 36.90 gross.
TEST_F(ItemsLineKeys, TheFuelModesSecondQuantityValuesTheLine) {
    set("sp_paliwa", Value(true));
    valued_line();
    right(13);  // from column 1 to column 14
    keys().type("3").key(K_ENTER);
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("ilosc"), 3);
    EXPECT_DOUBLE_EQ(number("wartosc_p"), 30);
    EXPECT_DOUBLE_EQ(number("kw_podatku"), 6.9);
    EXPECT_DOUBLE_EQ(number("wart_brut"), 36.9);
}

// A quantity or a price left with Up or Down moves the browse one line down: the next digits
// typed go into the next line's cell of the same column, the third line keeps its own.
TEST_F(ItemsLineKeys, UpOrDownOutOfTheQuantityOrPriceMovesToTheNextLine) {
    struct Case {
        const char* field;
        int right;  // from column 1
        int key;
    } cases[] = {{"ilosc", 4, K_UP}, {"ilosc", 4, K_DOWN}, {"cena_sp", 5, K_UP},
                 {"cena_sp", 5, K_DOWN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.key == K_UP ? " Up" : " Down"));
        new_invoice();
        set("no_stany", Value(true));
        set("_faktura", Value(3));
        area("tymczas").table().zap();
        line("A", 1, 10);
        line("B", 1, 10);
        line("C", 1, 10);
        right(c.right);
        keys().type("5").key(c.key).type("7").key(K_ENTER);
        leave_abandoning();
        edit();
        db::WorkArea& t = area("tymczas");
        t.go_top();
        EXPECT_DOUBLE_EQ(number(c.field), 5);
        t.skip(1);
        EXPECT_DOUBLE_EQ(number(c.field), 7);
        t.skip(1);
        EXPECT_DOUBLE_EQ(number(c.field), c.field == std::string("ilosc") ? 1 : 10);
    }
}

// The kinds of correction and the new line: Ins on the general correction (15) starts a new
// line, Down past the last line of a value correction (12 to 14) starts none and shows nothing.
TEST_F(ItemsLineKeys, TheGeneralCorrectionTakesNewLinesADiscountCorrectionNone) {
    struct Case {
        int kind;
        int key;
        size_t lines_in_goods_field;  // while the goods field of the new line is read
    } cases[] = {{15, K_INS, 2}, {12, K_DOWN, 1}, {13, K_DOWN, 1}, {14, K_DOWN, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        new_invoice();
        set("no_stany", Value(true));
        set("_faktura", Value(c.kind));
        area("tymczas").table().zap();
        line("A", 1, 10);
        ScreenShot shot;
        size_t lines = 0;
        keys().key(c.key).action(shot.take()).action([&] { lines = materials().size(); });
        if (c.lines_in_goods_field > 1) keys().key(K_ESC);  // the new line given up
        leave_abandoning();
        edit();
        EXPECT_EQ(lines, c.lines_in_goods_field);
        EXPECT_EQ(shot.text.find("Korekta wartościowa"), std::string::npos) << shot.text;
        EXPECT_EQ(materials().size(), 1u);
    }
}

}  // namespace

namespace {

// With the marker file "DEBUG" in the working folder the quantity typed into a line is checked
// against its goods links as well: the quantity of a linked line is refused there (it follows
// its main line); without the marker it is taken.
TEST_F(ItemsLineKeys, TheDebugMarkerChecksTheQuantityAgainstTheGoodsLinks) {
    const std::filesystem::path old_cwd = std::filesystem::current_path();
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{old_cwd};
    std::filesystem::current_path(dir);
    goods("A");
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "DEBUG" : "no marker");
        new_invoice();
        set("_faktura", Value(3));
        set("_typ", Value("rozchod"));  // the quantity is checked against stock
        area("tymczas").table().zap();
        if (debug)
            std::ofstream("DEBUG") << "";
        else
            std::filesystem::remove("DEBUG");
        line("A", 2, 10, {{"powtyp", Value("P")}});
        right(4);  // from column 1 to the quantity
        ScreenShot shot;
        keys().type("5").key(K_ENTER).action(shot.take());
        if (debug) keys().keys({K_ESC, K_ESC});  // the message, then the field given up
        leave_abandoning();
        edit();
        area("tymczas").go_top();
        EXPECT_DOUBLE_EQ(number("ilosc"), debug ? 2 : 5);
        EXPECT_EQ(shot.text.find("Towar powiązany. Zmiana ilości może nastąpić jedynie przez") !=
                      std::string::npos,
                  debug)
            << shot.text;
    }
    std::filesystem::remove("DEBUG");
}

}  // namespace

namespace {

// A quantity the check refuses (zero on an invoice) and then given up with Esc leaves the line
// as it was: 2 at 10, valued 20 net, 4.60 VAT.
TEST_F(ItemsLineKeys, ARefusedQuantityGivenUpWithEscLeavesTheLineAsItWas) {
    set("no_stany", Value(false));
    set("_typ", Value("rozchod"));
    goods("A");
    valued_line();
    db::WorkArea& t = area("tymczas");
    db::put_field(t, "old_ilosc", Value(2.0, 13, 5));  // the line as the document was opened
    t.table().flush_record();
    right(4);  // from column 1 to the quantity
    ScreenShot refused, after;
    keys().type("0").key(K_ENTER).action(refused.take()).key(K_ESC).action(after.take());
    keys().key(K_ESC);
    leave_abandoning();
    edit();
    EXPECT_NE(refused.text.find("Pole ILOŚĆ nie może być równe zero !"), std::string::npos)
        << refused.text;
    t.go_top();
    EXPECT_DOUBLE_EQ(number("ilosc"), 2);
    EXPECT_DOUBLE_EQ(number("wartosc_p"), 20);
    EXPECT_DOUBLE_EQ(number("kw_podatku"), 4.6);
}

}  // namespace
