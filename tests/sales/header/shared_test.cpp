// The routines the header forms share: the currency flag, the VAT-register test of a kind, the
// currency of a new document from its kind, the customer's NIP, the cancel question, and the
// module state and helpers of the item editor.
#include <gtest/gtest.h>

#include "platform/expr/expr.h"
#include "platform/term/console.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "sales/sales.h"
#include "stock/stock.h"
#include "tests/sales/header/header_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace platform;
using header_test::HeaderTest;

namespace {

using HeaderShared = HeaderTest;

struct CurrencyCase {
    const char* waluta;
    double faktura;
    bool expected;
};

TEST_F(HeaderShared, CurrencyFlagFollowsTheCurrencyAndTheMode) {
    editor_state(1);
    const CurrencyCase cases[] = {{"EUR", 1, true},  {"PLN", 1, false}, {"PLZ", 1, false},
                                  {"   ", 1, false}, {"EUR", 2, false}, {"EUR", 4, false},
                                  {"USD", 11, true}};
    for (const CurrencyCase& c : cases) {
        set("_waluta", Value(c.waluta));
        set("_faktura", Value(c.faktura, 3, 0));
        set("jest_waluta", Value(!c.expected));
        EXPECT_EQ(sales::ust_waluta(), !c.expected) << c.waluta << " " << c.faktura;
        EXPECT_EQ(get("jest_waluta").log(), c.expected) << c.waluta << " " << c.faktura;
    }
    set("_waluta", Value("PLN"));
    set("jest_waluta", Value(false));
    EXPECT_FALSE(sales::ust_waluta(Value(true)));
    EXPECT_TRUE(get("jest_waluta").log());
    // Through the name the other editors use.
    EXPECT_TRUE(expr::eval_text("UST_WALUTA(.F.)").log());
    EXPECT_FALSE(get("jest_waluta").log());
}

TEST_F(HeaderShared, MissingCurrencyFlagIsReportedAndNothingSet) {
    set("_waluta", Value("EUR"));
    set("_faktura", Value(1));
    std::string shown;
    keys().action([&] { shown = screen(); }).key(term::K_ENTER);
    EXPECT_FALSE(sales::ust_waluta());
    EXPECT_NE(shown.find("Brak zmiennej: JEST_WALUTA"), std::string::npos) << shown;
    EXPECT_EQ(memvar::type_of("jest_waluta"), 'U');
}

TEST_F(HeaderShared, KindPostedToTheVatRegister) {
    db::WorkArea& d = area("dokument");
    d.set_order(2);
    d.go_top();
    const uint32_t rec = d.recno();
    EXPECT_TRUE(sales::czy_faktsp("Fa "));
    EXPECT_FALSE(sales::czy_faktsp("Ru "));  // no register kind
    EXPECT_FALSE(sales::czy_faktsp("Xx "));  // unknown
    set("p_zkld", Value("2"));
    EXPECT_FALSE(sales::czy_faktsp("Fa "));  // another branch
    EXPECT_EQ(d.order_number(), 2);
    EXPECT_EQ(d.recno(), rec);
}

TEST_F(HeaderShared, NewDocumentTakesTheCurrencyOfItsKind) {
    editor_state(1);
    set_kind("Fa ", {{"waluta", Value(std::string("EU") + '\0')}, {"dewizy", Value("1")}});
    stand_on_kind("Fa ");
    Value waluta("PLN");
    EXPECT_TRUE(sales::wal_dok_dew(false, waluta));
    EXPECT_EQ(waluta.str(), "EU ");  // NUL made a blank, no question asked
    EXPECT_EQ(keys().pending(), 0u);
    Value kept("USD");
    EXPECT_TRUE(sales::wal_dok_dew(true, kept));  // a stored document keeps its currency
    EXPECT_EQ(kept.str(), "USD");
}

TEST_F(HeaderShared, CurrencyKindWithoutCurrencyAsksAndNoLeavesItEmpty) {
    set_kind("Fa ", {{"waluta", Value("   ")}, {"dewizy", Value("1")}});
    stand_on_kind("Fa ");
    std::string shown;
    keys().action([&] { shown = screen(); }).key(term::K_ENTER);  // "no" preselected
    Value waluta("PLN");
    EXPECT_TRUE(sales::wal_dok_dew(false, waluta));
    EXPECT_EQ(waluta.str(), "   ");
    EXPECT_NE(shown.find("Przypisać mimo to walutę do tworzonego dokumentu?"), std::string::npos)
        << shown;
    // A kind that is no currency document: empty, without a question.
    set_kind("Fa ", {{"dewizy", Value("0")}});
    stand_on_kind("Fa ");
    EXPECT_TRUE(sales::wal_dok_dew(false, waluta));
    EXPECT_EQ(waluta.str(), "   ");
}

TEST_F(HeaderShared, CustomerNip) {
    set_customer(3, {{"nip", Value("1234563218")}});
    area("kontrahe").go_top();
    const uint32_t rec = area("kontrahe").recno();
    EXPECT_EQ(rtrim(sales::daj_nip_knt("     3")), "1234563218");
    EXPECT_EQ(sales::daj_nip_knt("999999"), "");
    EXPECT_EQ(area("kontrahe").recno(), rec);
}

TEST_F(HeaderShared, CancelQuestionDeclinedChangesNothing) {
    editor_state(1);
    item("T1", 1, 10, "S");
    keys().type("N");
    EXPECT_FALSE(sales::anulowanko(Value(), Value()));
}

TEST_F(HeaderShared, CancellingADocumentWithoutStockEffectTouchesNoStock) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    editor_state(1);
    item("T1", 1, 10, "S");
    // Another station holds the whole STAN_MAG: a give-back could not lock it.
    zel_test::StationHoldingTable other(area("stan_mag").table().path());
    ASSERT_TRUE(other.locked());
    set("no_stany", Value(true));
    keys().key(term::K_ENTER);  // yes preselected
    EXPECT_TRUE(sales::anulowanko(Value(), Value()));
    // A document that took stock must lock STAN_MAG to give it back: refused, the form goes on.
    set("no_stany", Value(false));
    keys().key(term::K_ENTER);
    EXPECT_FALSE(sales::anulowanko(Value(), Value()));
}

TEST_F(HeaderShared, CancellingWithoutQuestionAndWithoutItemsGivesTheFormBack) {
    editor_state(1);
    tk::statline("Stara linia");
    const Value saved = tk::savestatline();
    tk::statline("Nowa linia");
    // No question, no line: STAN_MAG is not even locked.
    EXPECT_TRUE(sales::anulowanko(Value(), saved, Value(false)));
    EXPECT_EQ(tk::current_statline(), "Stara linia");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderShared, ModuleStateAccessors) {
    EXPECT_TRUE(sales::tab1().is_nil());
    EXPECT_TRUE(sales::tab2().is_nil());
    Value kol = Value::array(), pict = Value::array();
    kol.arr().push_back(Value("material"));
    pict.arr().push_back(Value("@!"));
    sales::set_item_columns(kol, pict);
    EXPECT_EQ(sales::tab1(Value(1)).str(), "material");
    EXPECT_EQ(sales::tab2(Value(1)).str(), "@!");
    EXPECT_TRUE(sales::tab2().is_array());

    EXPECT_TRUE(sales::bon_nie_pr(Value(true)));
    EXPECT_TRUE(sales::bon_nie_pr());
    EXPECT_TRUE(sales::_bon_nie_pr(Value(false)));  // the value before
    EXPECT_FALSE(sales::_bon_nie_pr());
    EXPECT_TRUE(sales::przel_bon(Value(true)));
    EXPECT_FALSE(sales::przel_bon(Value(false)));

    EXPECT_EQ(sales::s_doki(Value("|   123")), "|   123");
    EXPECT_EQ(sales::s_doki(Value(5)), "|   123");  // a number leaves it
    EXPECT_EQ(expr::eval_text("S_DOKI()").str(), "|   123");
    sales::s_doki(Value(""));
}

class HeaderItemHelpers : public HeaderTest {
  protected:
    void SetUp() override {
        HeaderTest::SetUp();
        editor_state(1);
        first = item("T1", 2, 10, "S");
        item("T2", 1, 20, "S");
        // The line being entered, on the goods of the first line.
        entered = item("T1", 0, 10, "S");
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},  // a stock card, as the quantity check seeks it
                         {"material", Value("T1")},
                         {"magazyn", Value(1)},
                         {"cena", Value(5.0)},
                         {"ilosc", Value(10.0)}});
        // Stock cards by purchase price: the quantity check seeks the card of the line's price.
        set("sp_ceny", Value(true));
        set("_typ", Value("rozchod"));  // a sale takes goods off stock
        area("tymczas").go_to(entered);
    }
    uint32_t first = 0, entered = 0;
};

TEST_F(HeaderItemHelpers, DailyStatementIsNeverSearched) {
    set("czy_fakt", Value(false));
    EXPECT_FALSE(sales::f_czy_wpisany());
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderItemHelpers, TestOnlyUpToTheGivenRecord) {
    EXPECT_TRUE(sales::f_czy_wpisany(Value(2)));
    EXPECT_FALSE(sales::f_czy_wpisany(Value(0)));  // the search stops before the first line
    EXPECT_EQ(area("tymczas").recno(), entered);
}

TEST_F(HeaderItemHelpers, OtherPriceOrMovedLineIsNoMatch) {
    area("tymczas").go_to(first);
    db::put_field(area("tymczas"), "cena", Value(6.0));
    area("tymczas").go_to(entered);
    EXPECT_FALSE(sales::f_czy_wpisany(Value(3)));
    area("tymczas").go_to(first);
    db::put_field(area("tymczas"), "cena", Value(5.0));
    db::put_field(area("tymczas"), "mag_new", Value(2));
    area("tymczas").go_to(entered);
    EXPECT_FALSE(sales::f_czy_wpisany(Value(3)));
}

TEST_F(HeaderItemHelpers, AnsweringYesAddsTheQuantityToTheEarlierLine) {
    std::string shown;
    keys().key(term::K_ENTER).action([&] { shown = screen(); }).type("3").key(term::K_ENTER);
    EXPECT_TRUE(sales::f_czy_wpisany());
    EXPECT_NE(shown.find("Dodanie ilości do poprzedniej pozycji"), std::string::npos) << shown;
    EXPECT_EQ(area("tymczas").recno(), entered);
    EXPECT_DOUBLE_EQ(item_num(first, "ilosc"), 5);
}

TEST_F(HeaderItemHelpers, EscInTheQuantityStillDropsTheNewLine) {
    keys().key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(sales::f_czy_wpisany());
    EXPECT_DOUBLE_EQ(item_num(first, "ilosc"), 2);
}

TEST_F(HeaderItemHelpers, AnsweringNoKeepsTwoLines) {
    keys().type("N");
    EXPECT_FALSE(sales::f_czy_wpisany());
    EXPECT_DOUBLE_EQ(item_num(first, "ilosc"), 2);
}

TEST_F(HeaderItemHelpers, DiscountOfAGrossLineIsNetAndTheHeaderGrowsByItsVat) {
    set("_czy_vat", Value(false));  // gross prices
    area("tymczas").go_to(first);
    db::WorkArea& t = area("tymczas");
    db::put_field(t, "cena_sp", Value(123.0));
    db::put_field(t, "bon_proc", Value(10.0));
    db::put_field(t, "cena_pobon", Value(110.7));
    db::put_field(t, "ilosc", Value(2.0));
    EXPECT_TRUE(sales::bonifki(true, 9));
    // 12.30 gross a unit, 2.30 of it VAT: 10.00 net, 20.00 for the line.
    EXPECT_DOUBLE_EQ(item_num(first, "bonifik_p"), 20.0);
    EXPECT_DOUBLE_EQ(item_num(first, "wart_brut"), 221.4);
    EXPECT_DOUBLE_EQ(get("_bonifik_n").num(), 24.6);
    EXPECT_TRUE(sales::przel_bon());
}

TEST_F(HeaderItemHelpers, DiscountOfACorrectionLeavesTheHeaderTotal) {
    set("_faktura", Value(12));
    set("_bonifik_n", Value(7.0));
    area("tymczas").go_to(first);
    db::put_field(area("tymczas"), "cena_pobon", Value(9.0));
    EXPECT_TRUE(sales::bonifki(false, 9));
    EXPECT_DOUBLE_EQ(item_num(first, "wartosc_p"), 18.0);
    EXPECT_DOUBLE_EQ(item_num(first, "bonifik_p"), 2.0);
    EXPECT_DOUBLE_EQ(get("_bonifik_n").num(), 7.0);
}

TEST_F(HeaderItemHelpers, LineValueOutOfRangeChangesNothing) {
    area("tymczas").go_to(first);
    db::put_field(area("tymczas"), "cena_pobon", Value(9999999999.0));
    db::put_field(area("tymczas"), "ilosc", Value(1000.0));
    keys().key(term::K_ENTER);
    EXPECT_TRUE(sales::bonifki(true, 9));
    EXPECT_TRUE(get("czy_przekroczony").log());
    EXPECT_DOUBLE_EQ(item_num(first, "wartosc_p"), 20.0);
}

}  // namespace

namespace {

TEST_F(HeaderShared, BrowseGoesBackToTheLineJustAppended) {
    editor_state(1);
    for (int i = 1; i <= 12; ++i)
        item(std::string("T").append(std::to_string(i)).c_str(), 1, 10, "S");
    db::WorkArea& t = area("tymczas");
    db::areas().select_area(t.number());
    auto b = tk::tbrowsedb(2, 0, 10, 79);
    b->add_column(tk::tbcolumnnew("Towar", Value(expr::compile_block("{|| tymczas->material}"))));
    t.go_to(5);
    sales::after1(Value(std::static_pointer_cast<Object>(b)));
    EXPECT_EQ(t.recno(), 5u);
    const std::string line = term::text_at(4 + b->row_pos() - 1, 0, 80);
    EXPECT_NE(line.find("T5 "), std::string::npos) << line;
}

}  // namespace

namespace {

TEST_F(HeaderShared, CancellingGivesBackTheStockUnderOneTableLock) {
    editor_state(1);
    set("_typ", Value("rozchod"));
    item("T1", 2, 10, "S");
    std::vector<std::string> calls;
    stock::RollbackEngine engine;
    engine.zapisz = [&](const stock::ZdjZapiszArgs& a) {
        calls.push_back(alltrim(a.cMater) + " lock=" + std::to_string(a.lLock));
        return true;
    };
    stock::set_rollback_engine(engine);
    keys().key(term::K_ENTER);
    EXPECT_TRUE(sales::anulowanko(Value(), Value()));
    stock::set_rollback_engine({});
    ASSERT_EQ(calls.size(), 1u);
    // The form's own lock on STAN_MAG covers the give-back ...
    EXPECT_EQ(calls[0], "T1 lock=0");
    // ... and is given up afterwards: another station may lock the table.
    zel_test::StationHoldingTable other(area("stan_mag").table().path());
    EXPECT_TRUE(other.locked());
}

}  // namespace

namespace {

// A line of a net-priced document valued anew at its price after discount: the document's net
// total moves by the difference of the line's values (20.00 before, 2 x 9.00 after).
TEST_F(HeaderItemHelpers, NetLineMovesTheNetTotalByItsDifference) {
    set("p_vat", Value(true));
    set("_czy_vat", Value(true));
    set("global_wart", Value(50.0, 15, 2));
    area("tymczas").go_to(first);
    db::put_field(area("tymczas"), "cena_pobon", Value(9.0));
    EXPECT_TRUE(sales::bonifki(false, 9));
    EXPECT_DOUBLE_EQ(item_num(first, "wartosc_p"), 18.0);
    EXPECT_DOUBLE_EQ(item_num(first, "bonifik_p"), 2.0);
    EXPECT_DOUBLE_EQ(get("global_wart").num(), 48.0);
    EXPECT_DOUBLE_EQ(get("_bonifik_n").num(), 2.0);
}

// Cancelling a document that took stock gives the form its GET list and key-help line back;
// an offer's cancellation leaves them to the form.
TEST_F(HeaderShared, CancellingGivesTheFormBackOnlyAfterAStockGiveBack) {
    editor_state(1);
    set("_typ", Value("rozchod"));
    item("T1", 2, 10, "S");
    stock::RollbackEngine engine;
    engine.zapisz = [](const stock::ZdjZapiszArgs&) { return true; };
    stock::set_rollback_engine(engine);
    for (const bool oferta : {false, true}) {
        set("czy_oferta", Value(oferta));
        tk::statline("Stara linia");
        const Value saved = tk::savestatline();
        tk::statline("Nowa linia");
        keys().key(term::K_ENTER);
        EXPECT_TRUE(sales::anulowanko(Value(), saved));
        EXPECT_EQ(tk::current_statline(), oferta ? "Nowa linia" : "Stara linia") << oferta;
    }
    stock::set_rollback_engine({});
}

}  // namespace

namespace {

// Adding to the earlier line, the item value computation is told that line's values before the
// change: its net value, VAT and rate.
TEST_F(HeaderItemHelpers, AddingTakesTheEarlierLinesValuesBeforeTheChange) {
    area("tymczas").go_to(first);
    db::put_field(area("tymczas"), "kw_podatku", Value(4.6));
    area("tymczas").table().flush_record();
    area("tymczas").go_to(entered);
    keys().key(term::K_ENTER).type("3").key(term::K_ENTER);
    EXPECT_TRUE(sales::f_czy_wpisany());
    const Value tab_fast = get("tab_fast");
    EXPECT_DOUBLE_EQ(tab_fast.at(1).as_num(), 20);
    EXPECT_DOUBLE_EQ(tab_fast.at(2).as_num(), 4.6);
    EXPECT_EQ(tab_fast.at(3).as_str(), "S");
    EXPECT_DOUBLE_EQ(item_num(first, "ilosc"), 5);
}

}  // namespace
