// Keys of the item browse that change a line's values or the lines of the document, by key
// scripts on the virtual console: the sale price chosen with F8 and the document's totals, the
// second quantity column of the fuel mode, Up out of the price, and the kinds of correction
// that may or may not get new lines.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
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
    // A field of the first line.
    void put_line(const char* name, Value v) {
        db::WorkArea& t = area("tymczas");
        db::AreaGuard g(t.number());
        t.go_top();
        db::put_field(t, name, std::move(v));
        t.table().flush_record();
    }
    // A record of a stored table.
    void record(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        ASSERT_TRUE(w.append_blank());
        for (const auto& [name, value] : fields) db::put_field(w, name, value);
        w.table().flush_record();
        db::_db_unlock(0);
    }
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
        suite::allnettovat_set(stawki);
        set("global_wart", Value(20.0));
        set("global_podat", Value(4.6));
    }
    // The first line at the price, net value and VAT amount given, and the document's totals.
    void expect_first_line(double cena_sp, double net, double vat, double total_net,
                           double total_vat) {
        area("tymczas").go_top();
        EXPECT_DOUBLE_EQ(number("cena_sp"), cena_sp);
        EXPECT_DOUBLE_EQ(number("wartosc_p"), net);
        EXPECT_DOUBLE_EQ(number("kw_podatku"), vat);
        EXPECT_DOUBLE_EQ(var("global_wart").num(), total_net);
        EXPECT_DOUBLE_EQ(var("global_podat").num(), total_vat);
    }
    // The fields given on every record of STAN_MAG.
    void on_all_cards(std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            db::AreaGuard g(m.number());
            m.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            for (const auto& [name, value] : fields) db::put_field(m, name, value);
            m.table().flush_record();
            db::_db_unlock(0);
        }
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
    expect_first_line(12, 24, 5.52, 24, 5.52);
}

// Ctrl+N takes the last price the customer paid for A (12 on a stored invoice): the line is
// 2 x 12 = 24 net and 5.52 VAT, and the document's totals move by the line's difference
// (20 -> 24, 4.60 -> 5.52) rather than counting the line twice.
TEST_F(ItemsLineKeys, CtrlNTakesTheCustomersLastPriceAndTheTotalsMoveByTheLinesDifference) {
    goods("A");
    valued_line();
    set("_kontrahent", Value("     1"));
    record("kontrahe",
           {{"przeds", Value("0001")}, {"kontrahent", Value("     1")}, {"skrot", Value("ALFA")}});
    record("dokument", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"dokument", Value("Fa ")},
                        {"oper_kier", Value("s")},
                        {"magazyn", Value("3")}});
    record("naglowek", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("     1")},
                        {"dokument", Value("Fa ")},
                        {"nr_dowodu", Value("FV 1")},
                        {"kontrahent", Value("     1")},
                        {"data_dok", Value(make_date(2024, 3, 1))},
                        {"waluta", Value("PLN")}});
    record("pozycje", {{"przeds", Value("0001")},
                       {"zaklad", Value("1")},
                       {"odnosnik", Value("     1")},
                       {"nr_poz", Value("    1")},
                       {"material", Value("A")},
                       {"magazyn", Value(1, 3, 0)},
                       {"vat_symbol", Value("S")},
                       {"cena_pobon", Value(12.0, 13, 2)}});
    ScreenShot offered;
    keys().key(K_CTRL_N).action(offered.take()).key('T');
    leave_abandoning();
    edit();
    EXPECT_NE(offered.text.find("Chcesz wprowadzić tą cenę do pozycji?"), std::string::npos)
        << offered.text;
    expect_first_line(12, 24, 5.52, 24, 5.52);
}

// Ctrl+F7 on a euro document re-prices a line whose goods card keeps its sale price in euro:
// the card of a register with price history is the goods' card of price 0, not the lot of the
// line's purchase price 5; the line is then 2 x 12 = 24 net, 5.52 VAT, counted once.
TEST_F(ItemsLineKeys, CtrlF7RepricesALineFromItsCurrencyCard) {
    goods("A");
    valued_line();
    put_line("cena", Value(5.0, 13, 2));
    set("jest_waluta", Value(true));
    set("_waluta", Value("EUR"));
    on_all_cards({{"waluta", Value("EUR")}, {"aktualny", Value(true)}});
    ScreenShot choice;
    keys().key(K_CTRL_F7).action(choice.take()).key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_NE(choice.text.find("Wartość sprzedaży z kursu waluty wg cen"), std::string::npos)
        << choice.text;
    expect_first_line(12, 24, 5.52, 24, 5.52);
}

// Ctrl+Y with the substitute question answered no leaves the line as it was and values it again:
// on an invoice and on a non-invoiced sale the document's totals and its VAT structure stay at
// the line's 20 net and 4.60 VAT, the line counted once.
TEST_F(ItemsLineKeys, ASubstituteNotTakenLeavesTheTotalsWithTheLineCountedOnce) {
    struct Case {
        int faktura;
        const char* dokument;
    } cases[] = {{3, "Fa "}, {4, "Sn "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dokument);
        area("tymczas").table().zap();
        set("_faktura", Value(c.faktura));
        set("czy_fakt", Value(c.faktura == 3));
        set("_dokument", Value(c.dokument));
        goods("A");
        valued_line();
        set("sp_zamien", Value(2));
        ScreenShot question;
        keys().key(K_CTRL_Y).action(question.take()).key(K_ESC);
        leave_abandoning();
        edit();
        EXPECT_NE(question.text.find("Chcesz wybrać zamiennik dla towaru?"), std::string::npos)
            << question.text;
        area("tymczas").go_top();
        EXPECT_EQ(db::field_text(area("tymczas"), "material").substr(0, 1), "A");
        EXPECT_DOUBLE_EQ(number("wartosc_p"), 20);
        EXPECT_DOUBLE_EQ(var("global_wart").num(), 20);
        EXPECT_DOUBLE_EQ(var("global_podat").num(), 4.6);
        EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 1).value_or(0), 20);
        EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 2).value_or(0), 4.6);
    }
}

// Ctrl+Y on the first of two lines of a non-invoiced sale, the substitute B (sale price 12)
// taken for A: the line becomes 2 x 12 = 24 net, 5.52 VAT, and the sale's totals are that line
// and the other one (1 x 10, 10 net, 2.30 VAT): 34 net, 7.82 VAT.
TEST_F(ItemsLineKeys, ASubstituteTakenOnANonInvoicedSaleKeepsTheOtherLinesInItsTotals) {
    ASSERT_TRUE(db::_open_set("ZAMIEN", ""));
    set("_faktura", Value(4));
    set("czy_fakt", Value(false));
    set("_dokument", Value("Sn "));
    set("sp_zamien", Value(2));
    for (const char* g : {"A", "B", "C"}) goods(g);
    on_all_cards({{"vat_symbol", Value("S")}});
    valued_line();
    line("C", 1, 10,
         {{"wart_obl", Value(10.0, 15, 2)},
          {"cena_pobon", Value(10.0, 13, 2)},
          {"wartosc_p", Value(10.0, 15, 2)},
          {"kw_podatku", Value(2.3, 15, 2)},
          {"wart_brut", Value(12.3, 15, 2)}});
    Value stawki = Value::array();
    ASSERT_TRUE(suite::addptu(Value("S"), 30, 6.9, &stawki));
    set("new_stawki", stawki);
    suite::allnettovat_set(stawki);
    set("global_wart", Value(30.0));
    set("global_podat", Value(6.9));
    record("zamien", {{"zaklad", Value("1")},
                      {"material", Value("A")},
                      {"cena", Value(0.0, 13, 2)},
                      {"magazyn", Value(1.0, 3, 0)},
                      {"zamiennik", Value("B")},
                      {"cen_zam", Value(0.0, 13, 2)},
                      {"mag_zam", Value(1.0, 3, 0)},
                      {"typ_zam", Value(0.0)}});
    // The question, B in the substitutes window, yes to the choice.
    keys().key(K_CTRL_Y).key('T').key(K_ENTER).key(K_ENTER);
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_EQ(platform::rtrim(db::field_text(area("tymczas"), "material")), "B");
    EXPECT_DOUBLE_EQ(number("wartosc_p"), 24);
    EXPECT_DOUBLE_EQ(number("kw_podatku"), 5.52);
    EXPECT_DOUBLE_EQ(var("global_wart").num(), 34);
    EXPECT_DOUBLE_EQ(var("global_podat").num(), 7.82);
    EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 1).value_or(0), 34);
    EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 2).value_or(0), 7.82);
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
