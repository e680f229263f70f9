// The routines around the goods list: the information pane, goods types and row colours, the
// filter texts and the positive-stock switch, the scoped skip, the last purchase of a goods
// item, and the openers of the menu and of report columns.
#include <filesystem>
#include <fstream>

#include "goods_list_fixture.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/fs/paths.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/tbrowse.h"

using namespace goods_list_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace memvar = platform::memvar;
namespace fs = platform::fs;
namespace suite = platform::suite;

namespace {

// Adds nothing to GoodsListTest. The name groups the tests that call single routines instead of
// running the whole list, and each test still starts from the settings made in the base SetUp,
// such as sp_kolory 1 and sp_pkwiu true. A test that needs another value sets it itself.
class GoodsParts : public GoodsListTest {};

// ---- The information pane -----------------------------------------------------------------

TEST_F(GoodsParts, PaneShowsTheCardWithPricesConvertedToTheOtherBasis) {
    set("p_vat", Value(true));
    const uint32_t r = card("PANE", 2, 0, 7,
                            {{"nazwa_mat", Value("Towar z panelu")},
                             {"zdjety", Value(2)},
                             {"rezerwacja", Value(1)},
                             {"cena1", Value(123.0)},
                             {"czy_brut", Value(true)},
                             {"vat_symbol", Value("S")},
                             {"csp_min", Value(9.5)},
                             {"uwagi", Value("uwaga")}});
    area("stan_mag").go_to(r);
    set("sp_ilosc", Value(5));
    // Mode 2 fills in the values of the current record, so the cursor has to stand on the card
    // before the call. The tests below that check only values call mode 2 without mode 1.
    goods::wypisz_okno(1);
    goods::wypisz_okno(2);
    // Pane rows are counted upwards from screen row 25, so row(-13) reads screen row 12 over its
    // full 80 columns. The checks look for a part of the row, which leaves the exact column open.
    const auto row = [](int rel) { return term::text_at(25 + rel, 0, 80); };
    EXPECT_TRUE(has(row(-13), "Skrót: PANE")) << row(-13);
    EXPECT_TRUE(has(row(-13), "Towar z panelu")) << row(-13);
    EXPECT_TRUE(has(row(-12), "Tak")) << row(-12);
    EXPECT_TRUE(has(row(-11), "Cena min.:")) << row(-11);
    EXPECT_TRUE(has(row(-11), "5.00000")) << row(-11);  // 7 less 2 taken off
    EXPECT_TRUE(has(row(-11), "9.50")) << row(-11);
    EXPECT_TRUE(has(row(-10), "uwaga")) << row(-10);
    EXPECT_TRUE(has(row(-9), "123.00")) << row(-9);
    EXPECT_TRUE(has(row(-8), "NETTO   1:")) << row(-8);
    EXPECT_TRUE(has(row(-8), "100.00")) << row(-8);  // 123 gross at 23 %
    EXPECT_TRUE(has(row(-7), "PLN")) << row(-7);
    EXPECT_EQ(term::text_at(25 - 5, 36, 1), "1");
    // Less the reservation, with its note on the top line.
    set("ps_rez_min", Value(true));
    goods::wypisz_okno(2);
    // 7 in stock less 2 taken off less 1 reserved gives 4. The switch is read when mode 2 draws,
    // so the pane has to be drawn again after ps_rez_min is set.
    EXPECT_TRUE(has(row(-11), "4.00000")) << row(-11);
    EXPECT_TRUE(has(term::text_at(0, 59, 21), "(Ilość - rezerwacja)"));
}

// Quantities in the pane have the decimals of the quantity parameter, in the same 15 columns
// whatever their number, as everywhere else in the program.
TEST_F(GoodsParts, PaneQuantitiesFollowTheQuantityDecimals) {
    // The expected texts are compared whole, leading blanks included, so they check width,
    // rounding and the blank between thousands together. With 0 decimals 12345.5 becomes "12 346"
    // and 2.25 becomes "2", both still right-aligned in 15 columns.
    struct Case {
        double sp_ilosc;
        const char* ilosc;    // the 15 columns from column 11
        const char* minimum;  // the 15 columns from column 13
    } cases[] = {{3, "     12 345.500", "          2.250"},
                 {0, "         12 346", "              2"},
                 {5, "   12 345.50000", "        2.25000"}};
    const uint32_t r = card("DEC", 1, 0, 12345.5, {{"minimum", Value(2.25)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sp_ilosc);
        set("sp_ilosc", Value(c.sp_ilosc));
        area("stan_mag").go_to(r);
        goods::wypisz_okno(2);
        EXPECT_EQ(term::text_at(25 - 11, 11, 15), c.ilosc);
        EXPECT_EQ(term::text_at(25 - 10, 13, 15), c.minimum);
    }
}

// False as the second argument replaces stock and prices with asterisks that fill the width of the
// field: 15 for the quantity, 16 for the price and 6 for the markup. Without that argument the
// same mode 2 shows the numbers, as in the tests above.
TEST_F(GoodsParts, PaneMasksQuantitiesAndPricesAndBlanksItsValues) {
    const uint32_t r = card(
        "MASK", 1, 0, 3, {{"cena1", Value(10.0)}, {"narzut", Value(5.0)}, {"minimum", Value(2.0)}});
    area("stan_mag").go_to(r);
    set("sp_ilosc", Value(5));
    goods::wypisz_okno(2, Value(false));
    const auto row = [](int rel) { return term::text_at(25 + rel, 0, 80); };
    EXPECT_TRUE(has(row(-11), std::string(15, '*'))) << row(-11);
    EXPECT_TRUE(has(row(-9), std::string(16, '*'))) << row(-9);
    EXPECT_TRUE(has(row(-7), std::string(6, '*'))) << row(-7);
    EXPECT_TRUE(has(row(-10), "2.00000")) << row(-10);  // the minimum stock stays
    goods::wypisz_okno(3);
    EXPECT_FALSE(has(row(-13), "MASK")) << row(-13);
    const std::string before = term::screen_text();
    // A mode the pane does not know draws nothing. The whole screen is compared, so a stray
    // character outside the pane would be noticed too.
    goods::wypisz_okno(7);
    EXPECT_EQ(term::screen_text(), before);
}

// ---- Goods types and row colours ----------------------------------------------------------

TEST_F(GoodsParts, TypeNamesAndRowColours) {
    EXPECT_EQ(goods::jaka_grupa("u"), platform::text::_p("Usl`uga  "));
    EXPECT_EQ(goods::jaka_grupa("M"), std::string(8, ' '));
    EXPECT_EQ(goods::jaka_grupa(""), std::string(8, ' '));
    // The first two cases fix the order of the tests: a quantity of -1 with a minimum of 5 gives
    // colour 4, not the 5 of stock below its minimum. Stock counts after what was taken off: 3
    // less 1 leaves 2 and gives 6, while 2 less 2 leaves 0 and gives 1. A service ("u") gets 6
    // even with no stock.
    struct Case {
        double ilosc, zdjety, minimum;
        const char* grupa;
        int typ_rec;
        int colour;
    } cases[] = {
        {-1, 0, 5, "t", 0, 4}, {0, 0, 1, "t", 0, 5}, {3, 1, 0, "t", 0, 6}, {0, 0, 0, "u", 0, 6},
        {0, 0, 0, "t", 2, 7},  {0, 0, 0, "t", 0, 1}, {2, 2, 0, "t", 0, 1},
    };
    for (const Case& c : cases) {
        // Each pass uses the code KOL again, so the card is reached by the record number that
        // card() returns; a search by code could stop on the card of another case.
        const uint32_t r = card("KOL", 1, 0, c.ilosc,
                                {{"zdjety", Value(c.zdjety)},
                                 {"minimum", Value(c.minimum)},
                                 {"grupa", Value(c.grupa)},
                                 {"typ_rec", Value(c.typ_rec)}});
        area("stan_mag").go_to(r);
        Value v = goods::tow_kolory();
        EXPECT_EQ(v.at(1).num(), c.colour) << c.ilosc << " " << c.grupa;
        EXPECT_EQ(v.at(2).num(), 2);
    }
    set("sp_kolory", Value(2));
    EXPECT_EQ(goods::tow_kolory().at(1).num(), 1);
}

// The keys are queued before each call, because wyb_grupe returns only when its menu has been
// answered. Each call uses up its own keys, so the groups have to stay in the order of the calls.
TEST_F(GoodsParts, TypeMenuWithoutServicesAndEsc) {
    // Without services the menu has four items: the third is the finished product.
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_EQ(goods::wyb_grupe("", false), "w");
    // "u" preselects nothing without services; Esc gives the input back.
    keys().key(term::K_ESC);
    EXPECT_EQ(goods::wyb_grupe("u", false), "u");
    // Enter with no movement accepts the item the menu opens on, so getting "o" back shows that
    // the argument was preselected.
    keys().key(term::K_ENTER);
    EXPECT_EQ(goods::wyb_grupe("o", true), "o");
}

// The window edits the code that sp_pkwiu does not select. The fixture sets it true, so the SWW
// code is edited first; after it is set to false the same window edits PKWiU.
TEST_F(GoodsParts, ClassificationWindowWritesTheOtherCodeUnderItsLock) {
    const uint32_t r = card("SWW", 1, 0, 0, {{"sww", Value("11.22")}});
    area("stan_mag").go_to(r);
    keys().type("33.44").key(term::K_ENTER);
    EXPECT_TRUE(goods::pokazsww());
    EXPECT_EQ(platform::rtrim(text(r, "sww")), "33.44");
    // Esc writes nothing; the parameter comes back.
    set("sp_pkwiu", Value(false));
    area("stan_mag").go_to(r);
    keys().type("99").key(term::K_ESC);
    EXPECT_TRUE(goods::pokazsww());
    EXPECT_EQ(platform::rtrim(text(r, "pkwiu")), "");
    EXPECT_FALSE(memvar::log("sp_pkwiu"));
    // Another station holds the record: nothing is written.
    set("sp_pkwiu", Value(true));
    area("stan_mag").go_to(r);
    {
        // The lock lives as long as this block. It has to be taken before the window runs, and its
        // end frees the record before the field is read again below.
        stock_testing::ForeignLock held =
            stock_testing::ForeignLock::record(table_path("stan_mag"), r);
        keys().type("55").key(term::K_ENTER);
        // The number of messages about the held record is not fixed here, so more Esc keys are
        // queued than should be needed; a wait on an empty script would throw ScriptEnded. The
        // keys left over are dropped by clear_keyboard at the end.
        for (int i = 0; i < 20; ++i) keys().key(term::K_ESC);
        // The result is true even though nothing was written, as it is after Esc. A caller cannot
        // tell from it whether the code changed and has to look at the field.
        EXPECT_TRUE(goods::pokazsww());
    }
    EXPECT_EQ(platform::rtrim(text(r, "sww")), "33.44");
    term::clear_keyboard();
}

// A code written by the classification window marks the card changed for the suite's other
// modules (imp_status 1, an empty stat_kwar); Esc leaves the marks as they were.
TEST_F(GoodsParts, TheClassificationWindowMarksTheCardChanged) {
    // The marks start at 7 and "X", values a write would replace, so both outcomes can be seen.
    // Esc is tried first, because after a write the old marks would be gone and could not show
    // that Esc keeps them.
    const uint32_t r = card("SWW", 1, 0, 0,
                            {{"sww", Value("11.22")},
                             {"imp_status", Value(7)},
                             {"stat_kwar", Value("X")}});
    area("stan_mag").go_to(r);
    keys().type("99").key(term::K_ESC);
    EXPECT_TRUE(goods::pokazsww());
    EXPECT_EQ(num(r, "imp_status"), 7);
    EXPECT_EQ(platform::rtrim(text(r, "stat_kwar")), "X");
    area("stan_mag").go_to(r);
    keys().type("33.44").key(term::K_ENTER);
    EXPECT_TRUE(goods::pokazsww());
    EXPECT_EQ(platform::rtrim(text(r, "sww")), "33.44");
    EXPECT_EQ(num(r, "imp_status"), 1);
    EXPECT_EQ(platform::rtrim(text(r, "stat_kwar")), "");
}

// Under SWW classification the window edits the PKWiU code: it is written there, the SWW code
// stays, and the parameter is false again afterwards.
TEST_F(GoodsParts, UnderSwwClassificationTheWindowWritesThePkwiuCode) {
    const uint32_t r = card("PKW", 1, 0, 0, {{"sww", Value("11.22")}});
    set("sp_pkwiu", Value(false));
    area("stan_mag").go_to(r);
    keys().type("10.11.12").key(term::K_ENTER);
    EXPECT_TRUE(goods::pokazsww());
    EXPECT_EQ(platform::rtrim(text(r, "pkwiu")), "10.11.12");
    EXPECT_EQ(platform::rtrim(text(r, "sww")), "11.22");
    EXPECT_FALSE(memvar::log("sp_pkwiu"));
}

// ---- The filter --------------------------------------------------------------------------

class Filter : public GoodsListTest {
  protected:
    // The filter texts name flt_mag_tow and flt_m_oper, so these variables have to exist for as
    // long as the filter may be evaluated. The scope is therefore a member and not a local of
    // SetUp. STAN_MAG is selected last because zrob_filtr and naloz_filtr are given no work area.
    void SetUp() override {
        GoodsListTest::SetUp();
        scope = std::make_unique<memvar::PrivateScope>();
        scope->declare("filt_o_st", Value(1));
        scope->declare("filt_o_mag", Value("wszystkie"));
        scope->declare("flt_m_oper", Value(""));
        scope->declare("flt_fakt", Value(""));
        scope->declare("flt_mag_tow", Value(""));
        scope->declare("tekst_f", Value(""));
        db::areas().select_area(area("stan_mag").number());
    }
    // The positive-stock switch is not one of the scope's variables and would stay on for the next
    // test, so it is put back by hand. The scope ends before the base class tears down. A test may
    // have ended it already; resetting an empty pointer does nothing.
    void TearDown() override {
        goods::s_flt_plus(Value(false));
        scope.reset();
        GoodsListTest::TearDown();
    }
    std::string filter() { return area("stan_mag").filter_text(); }
    std::unique_ptr<memvar::PrivateScope> scope;
};

// Warehouses are kept as three-character numbers, each followed by a bar, so the $ test matches
// whole entries: warehouse 12 gives " 12", which is not found in "  1|  2|". The texts are
// compared character by character, so spacing and letter case in zrob_filtr count. State 6 differs
// from the others in dropping the typ_rec term.
TEST_F(Filter, TextsOfEveryBranch) {
    struct Case {
        bool czy_set;
        const char* mag;
        int st;
        const char* oper;
        bool plus;
        const char* fis;  // nullptr: flt_m_fis does not exist
        const char* expected;
    } cases[] = {
        {true, "  3", 1, "", true, nullptr,
         "magazyn =   3 .AND. ( grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0 )"},
        {false, "  1|  2|", 2, "  2|  5|", false, nullptr,
         "str( magazyn, 3 ) $ flt_mag_tow .AND. ilosc > 0.and. str( magazyn, 3 ) $ flt_m_oper"},
        {false, "wszystkie", 6, "", true, nullptr, "(grupa == 'u' .OR. ilosc > 0)"},
        {false, "wszystkie", 3, "", true, nullptr,
         "ilosc == 0 .AND. (grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0)"},
        {false, "wszystkie", 1, "  7|", true, nullptr,
         "str( magazyn, 3 ) $ flt_m_oper .AND. (grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0)"},
        {false, "wszystkie", 1, "", true, "  4",
         "(grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0) .and. str( magazyn, 3) == flt_m_fis"},
        {false, "wszystkie", 1, "", false, "  4", "str( magazyn, 3) == flt_m_fis"},
        {false, "wszystkie", 1, "", false, nullptr, ""},
        {false, "wszystkie", 1, "wszystkie", false, nullptr, ""},
    };
    for (const Case& c : cases) {
        memvar::PrivateScope inner;
        // Whether flt_m_fis exists at all decides the branch, so an empty value would not do for
        // the nullptr cases. It is declared in a scope that ends with the pass, and the next case
        // finds it missing again.
        if (c.fis) inner.declare("flt_m_fis", Value(c.fis));
        memvar::assign("filt_o_mag", Value(c.mag));
        memvar::assign("filt_o_st", Value(c.st));
        memvar::assign("flt_m_oper", Value(c.oper));
        goods::s_flt_plus(Value(c.plus));
        // zrob_filtr can leave an earlier filter in place when it has nothing to set, so the
        // filter of the previous case is cleared first.
        area("stan_mag").set_filter("");
        EXPECT_TRUE(goods::zrob_filtr(c.czy_set));
        EXPECT_EQ(filter(), c.expected) << c.mag << " " << c.st << " " << c.oper;
        // The mark stands on the list's frame; without a filter the frame shows there.
        EXPECT_EQ(term::text_at(0, 0, 5), std::string(c.expected).empty() ? "╔════" : "Filtr");
    }
}

// The choice of 1 and 2 meets the operator's 2 and 5 in warehouse 2 alone. W1 drops out by its
// warehouse and W2ZERO by its empty stock, so one card is left for the walk, and each condition is
// seen to work.
TEST_F(Filter, WarehouseIntersectionAndTheFilterAtWork) {
    card("W1", 1, 0, 1);
    card("W2", 2, 0, 1);
    card("W2ZERO", 2, 0, 0);
    memvar::assign("filt_o_mag", Value("  1|  2|"));
    memvar::assign("flt_m_oper", Value("  2|  5|"));
    memvar::assign("filt_o_st", Value(2));
    goods::zrob_filtr(false);
    EXPECT_EQ(memvar::text("flt_mag_tow"), "  2|");
    db::WorkArea& w = area("stan_mag");
    w.set_order(2);
    std::vector<std::string> seen;
    for (w.go_top(); !w.eof(); w.skip(1)) seen.push_back(here());
    EXPECT_EQ(seen, std::vector<std::string>{"W2"});
    // No warehouse of the choice is the operator's: all of them, the other conditions stay.
    memvar::assign("flt_m_oper", Value("  7|"));
    goods::zrob_filtr(false);
    EXPECT_EQ(memvar::text("flt_mag_tow"), "wszystkie");
    // Although flt_mag_tow now says all warehouses, the operator's own condition still limits the
    // list: it lets through warehouse 7 only, and no card of this test is there.
    EXPECT_EQ(filter(), "ilosc > 0.and. str( magazyn, 3 ) $ flt_m_oper");
}

// The warehouse of the operator's settings file stands in the positive-stock filter only as a
// number: a text there that would call a routine is said, and nothing of it reaches the filter.
TEST_F(Filter, AWarehouseFromTheSettingsFileIsANumberNeverCode) {
    card("W1", 1, 0, 1);
    card("W2", 2, 0, 1);
    const std::string canary = dir + "/canary.txt";
    std::ofstream(canary) << "x";
    // The text starts like a valid warehouse number and goes on as a well-formed condition. Placed
    // after "magazyn =" it would erase the canary file when evaluated, as FERASE returns 0 on
    // success. The file's existence at the end therefore tells whether the text was run.
    const std::string hostile = "  1 .OR. FERASE(\"" + canary + "\") == 0";
    ASSERT_TRUE(
        platform::update_memfile(fs::map_path(suite::filt_mem()), [&](platform::MemVars& v) {
            v = {{"FILT_O_MAG", Value(hostile)}, {"FILT_O_ST", Value(1)}};
        }));
    // The state as publics a caller holds, restored from the file.
    scope.reset();
    memvar::PrivateScope rest;
    for (const char* n : {"flt_m_oper", "flt_fakt", "flt_mag_tow", "tekst_f"})
        rest.declare(n, Value(""));
    ASSERT_TRUE(platform::restore_memvars(fs::map_path(suite::filt_mem()), false).ok());
    ASSERT_EQ(memvar::text("filt_o_mag"), hostile);
    goods::s_flt_plus(Value(true));
    std::string said;
    // The action copies the screen while the message waits, and Enter closes it. That no key is
    // pending afterwards shows that the message really stopped for an answer.
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(goods::zrob_filtr(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("nie jest numerem"), std::string::npos) << said;
    EXPECT_EQ(filter(), "( grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0 )");
    db::WorkArea& w = area("stan_mag");
    std::vector<std::string> seen;
    // A filter is evaluated as the records are passed, so the walk has to come before the check of
    // the canary file. Both cards appear: the refused warehouse limits nothing.
    for (w.go_top(); !w.eof(); w.skip(1)) seen.push_back(here());
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(canary));
    // A number stays the warehouse's condition.
    memvar::assign("filt_o_mag", Value("  2"));
    EXPECT_TRUE(goods::zrob_filtr(true));
    EXPECT_EQ(filter(), "magazyn =   2 .AND. ( grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0 )");
    // Publics do not end with a scope. They are released by name, and the filter is cleared, so
    // that neither reaches the code that runs after this test.
    area("stan_mag").set_filter("");
    memvar::release_publics("filt_o_*");
}

TEST_F(Filter, FixedWarehouseWithTheSwitchOffSetsNothing) {
    memvar::assign("filt_o_mag", Value("  5"));
    area("stan_mag").set_filter("ilosc > 0");
    goods::zrob_filtr(true);
    EXPECT_EQ(filter(), "ilosc > 0");  // a filter set earlier stays
    EXPECT_EQ(term::text_at(0, 0, 5), "Filtr");
    // s_flt_plus returns the value from before the call: false here, while it switches to true.
    // The next call returns true and, given a text, changes nothing.
    EXPECT_FALSE(goods::s_flt_plus(Value(true)));
    EXPECT_TRUE(goods::s_flt_plus(Value("x")));  // not logical: unchanged
    EXPECT_TRUE(goods::flt_plus());
}

TEST_F(Filter, TheDialogSetsTheStockState) {
    // Second item (stock), then the fourth state (negative), then Esc from the dialog.
    keys().key(term::K_DOWN).key(term::K_ENTER);
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().key(term::K_ESC);
    EXPECT_TRUE(goods::naloz_filtr(false));
    EXPECT_EQ(memvar::num("filt_o_st"), 4);
    EXPECT_EQ(filter(), "ilosc < 0");
    // Esc in the stock menu gives the state 1.
    keys().key(term::K_DOWN).key(term::K_ENTER).key(term::K_ESC).key(term::K_ESC);
    EXPECT_TRUE(goods::naloz_filtr(false));
    EXPECT_EQ(memvar::num("filt_o_st"), 1);
    EXPECT_EQ(filter(), "");
}

// The cursor opens on warehouse 1, hence the Down before Space. Just the first four characters of
// the variables are compared, one entry with its bar, so what follows the entry is left open.
TEST_F(Filter, MarkedWarehousesLimitTheList) {
    // Alt+F8: the dictionary of the branch (1 and 2); 2 marked with Space, accepted with
    // Ctrl+W.
    keys().key(term::K_DOWN).key(term::K_SPACE).key(term::K_CTRL_W);
    EXPECT_TRUE(goods::naloz_filtr(true));
    EXPECT_EQ(memvar::text("filt_o_mag").substr(0, 4), "  2|");
    EXPECT_EQ(memvar::text("flt_mag_tow").substr(0, 4), "  2|");
    EXPECT_EQ(filter(), "str( magazyn, 3 ) $ flt_mag_tow");
    // Marked and unmarked again, or Esc: all warehouses, no filter.
    keys().key(term::K_SPACE).key(term::K_SPACE).key(term::K_CTRL_W);
    EXPECT_TRUE(goods::naloz_filtr(true));
    EXPECT_EQ(memvar::text("filt_o_mag"), "wszystkie");
    EXPECT_EQ(filter(), "");
    keys().key(term::K_SPACE).key(term::K_ESC);
    EXPECT_TRUE(goods::naloz_filtr(true));
    EXPECT_EQ(memvar::text("filt_o_mag"), "wszystkie");
    EXPECT_EQ(keys().pending(), 0u);
}

// The marking offers only the warehouses the operator may work with: of the branch's 1 and 2,
// the operator's 2 is the first row; the dictionary's own filter is gone afterwards.
TEST_F(Filter, TheMarkingOffersTheOperatorsWarehousesOnly) {
    memvar::assign("flt_m_oper", Value("  2|"));
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_SPACE).key(term::K_CTRL_W);
    EXPECT_TRUE(goods::naloz_filtr(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::text("filt_o_mag").substr(0, 4), "  2|");
    EXPECT_EQ(shown.find("  1  "), std::string::npos) << shown;
    EXPECT_EQ(area("id_magaz").filter_text(), "");
}

// ---- The scoped skip -----------------------------------------------------------------------

TEST_F(GoodsParts, ScopedSkipTakesBackAStepPastThePrefix) {
    card("A1", 1);
    card("A2", 1);
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("2")},
                     {"filt", Value("11")},
                     {"material", Value("B1")},
                     {"magazyn", Value(1)}});
    db::WorkArea& w = area("stan_mag");
    w.set_order(2);
    // The key blocks read the fields of the selected work area, so STAN_MAG has to be current
    // before one is evaluated.
    db::areas().select_area(w.number());
    const Value blocks = goods::dajbtabind(Value());
    ASSERT_GE(blocks.arr().size(), 12u);
    const Value block = blocks.at(2);
    const std::string prefix = "0001111";
    // The search key goes through _pl because the order's keys are held in that converted form;
    // the block's result at the end is compared in the same form.
    w.seek(Value(platform::text::_pl(prefix + "A2")));
    EXPECT_EQ(goods::dorekmat(1, prefix, term::K_DOWN, block), 0);
    EXPECT_EQ(here(), "A2");
    EXPECT_EQ(goods::dorekmat(-5, prefix, term::K_UP, block), -1);
    EXPECT_EQ(here(), "A1");
    EXPECT_EQ(goods::dorekmat(-1, prefix, term::K_UP, block), 0);
    EXPECT_EQ(here(), "A1");
    EXPECT_EQ(goods::dorekmat(0, prefix, 0, block), 0);
    EXPECT_EQ(here(), "A1");
    // The key blocks give each order's key of the current record.
    EXPECT_EQ(platform::expr::eval_block(blocks.at(4)).as_str().substr(0, 9),
              platform::text::_pl("0001111A1"));
}

// ---- The last purchase ----------------------------------------------------------------------

class LastPurchase : public GoodsListTest {
  protected:
    // The two kinds of document differ in oper_kier: "z" for the purchase PZ and "s" for the sale
    // FV, which is how a purchase can be told from a sale. The supplier's name is 56 characters
    // long on purpose: the window shows 52 of them and three dots.
    void SetUp() override {
        GoodsListTest::SetUp();
        ASSERT_TRUE(db::_open_set("NAGLOWEK|DOKUMENT|KONTRAHE", ""));
        area("naglowek").set_order(3);
        area("dokument").set_order(1);
        area("kontrahe").set_order(1);
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("PZ ")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("3")}});
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("FV ")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("1")}});
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("000007")},
                         {"skrot", Value("DOSTAWCA")},
                         {"nazwa", Value(std::string(56, 'N'))}});
    }
    // Writes a header and one line for the goods ZAKUP in warehouse 1, tied by the same odn. The
    // day goes into both records, so a later day means a newer document in either table.
    void document(const char* odn, const char* kind, const char* supplier, int day) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(std::string("NR-") + odn)},
                         {"data_dok", Value(platform::make_date(2024, 3, day))},
                         {"kontrahent", Value(supplier)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"material", Value("ZAKUP")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(platform::make_date(2024, 3, day))}});
    }
};

// Going back from the newest, day 3 is passed over as a sale and day 2 because supplier 000099 is
// not in the register, which leaves day 1. The routine is given a record number, and STAN_MAG has
// to stand where it stood before the call.
TEST_F(LastPurchase, TheNewestPurchaseWithAKnownSupplierIsShown) {
    const uint32_t r = analytic("ZAKUP", 1, 12.5, 3);
    document("000001", "PZ ", "000007", 1);  // the purchase to be found
    document("000002", "PZ ", "000099", 2);  // a supplier the register lacks
    document("000003", "FV ", "000007", 3);  // the newest: a sale
    area("stan_mag").go_to(1);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    goods::ostatni_zakup(r);
    EXPECT_TRUE(has(shown, "Dane ostatniego dokumentu zakupu i dostawcy")) << shown;
    EXPECT_TRUE(has(shown, "PZ  NR-000001")) << shown;
    EXPECT_TRUE(has(shown, "DOSTAWCA")) << shown;
    EXPECT_TRUE(has(shown, std::string(52, 'N') + "...")) << shown;
    EXPECT_TRUE(has(shown, "12.50")) << shown;
    EXPECT_EQ(area("stan_mag").recno(), 1u);
}

// The routine takes a record made by analytic(): an ordinary card of the same goods is refused
// with the same message as number 999, which is past the end of the table. These cases have to run
// before the sale is added, since the first one expects no documents at all. With just a sale
// present the message changes to one about missing deliveries.
TEST_F(LastPurchase, MessagesForNoDocumentsNoPurchaseAndAWrongRecord) {
    const uint32_t lot = analytic("ZAKUP", 1, 1, 1);
    const uint32_t cardrec = card("ZAKUP", 1);
    struct Case {
        uint32_t recno;
        const char* message;
    } cases[] = {{lot, "Brak dokumentów dla towaru ZAKUP z magazynu 1"},
                 {cardrec, "Brak w bazie STAN_MAG.dbf rekordu o numerze"},
                 {999, "lub rekord posiada niepoprawne dane!"}};
    for (const Case& c : cases) {
        std::string shown;
        keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        goods::ostatni_zakup(c.recno);
        EXPECT_TRUE(has(shown, c.message)) << shown;
    }
    document("000003", "FV ", "000007", 3);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    goods::ostatni_zakup(lot);
    EXPECT_TRUE(has(shown, "Brak dostaw dla towaru!")) << shown;
}

// ---- The openers -----------------------------------------------------------------------------

TEST_F(GoodsParts, ReportColumnPickerGivesCodeNameOrBlanks) {
    card("KOD1", 1, 0, 0, {{"nazwa_mat", Value("Nazwa jeden")}});
    keys().key(term::K_ENTER);
    EXPECT_EQ(goods::daj_view_mat("", 1), "KOD1         ");
    keys().key(term::K_ENTER);
    EXPECT_EQ(platform::rtrim(goods::daj_view_mat("", 3)), "Nazwa jeden");
    keys().key(term::K_ESC);
    // Esc gives 13 blanks, the width a picked code is padded to, so the result has the same length
    // either way.
    EXPECT_EQ(goods::daj_view_mat("", 1), std::string(13, ' '));
    // By name, as a report column calls it.
    keys().key(term::K_ENTER);
    EXPECT_EQ(platform::expr::eval_text("DAJ_VIEW_MAT( '', 1 )").as_str(), "KOD1         ");
}

// The names run against the codes: by name card B comes first, by code card A. Enter on the first
// row therefore tells which order the list is in.
TEST_F(GoodsParts, RegisterOpensItsTablesAndTheNextListStartsByCode) {
    card("B", 1, 0, 0, {{"nazwa_mat", Value("A pierwszy po nazwie")}});
    card("A", 1, 0, 0, {{"nazwa_mat", Value("Z ostatni po nazwie")}});
    set("p_fk", Value(false));
    // In the register: to the name order, then leave.
    std::string screen;
    keys().key(term::K_RIGHT).key(term::K_RIGHT).action([&] { screen = term::screen_text(); });
    keys().key(term::K_ESC);
    goods::rek_mat();
    EXPECT_TRUE(has(screen, "Wg nazwy")) << screen;
    EXPECT_FALSE(db::_test_open("zamien"));
    EXPECT_EQ(memvar::num("ry_staw0"), 20);  // the standard rates without a register of them
    EXPECT_EQ(memvar::num("ry_staw1"), 3);
    // The next picker starts in order 2, by code.
    keys().key(term::K_ENTER);
    EXPECT_TRUE(goods::view_mater("wybor"));
    // Had the name order been carried over from the register, Enter would have picked B.
    EXPECT_EQ(here(), "A");
}

}  // namespace
