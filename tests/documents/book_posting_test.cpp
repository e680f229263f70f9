/*
 * Checks how documents are posted to the book table ksiega, which date the posting gets, which
 * registers a document still has to go to, and how item amounts are summed per book column. Much
 * of the input is not passed as arguments: the functions read the variables stored with set() and
 * the record a table stands on, so a test seeds and seeks first and calls afterwards. Keys are
 * queued before the call that reads them, since messages and lists wait for one. The results are
 * then read back from the tables, the variables and the captured screen.
 */
#include <stdexcept>

#include "documents/book_columns.h"
#include "documents/book_posting.h"
#include "documents/posting_state.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"
#include "sales/sales.h"

using namespace platform;
using namespace docs_testing;

namespace {

class BookPosting : public PostingTest {
  protected:
    // Builds a posting that differs between tests only in columns and amounts. Both may be arrays,
    // matched by index, or single numbers, as in the correction of -45.
    documents::BookPosting doc(Value kol, Value wart) {
        documents::BookPosting p;
        p.data = Value(make_date(2024, 3, 5));
        p.dok = Value("Pz ");
        p.nr_dowodu = Value("PZ 1/03/2024");
        p.kontrahent = Value("000001");
        p.kol = std::move(kol);
        p.wart = std::move(wart);
        return p;
    }
    Value arr(std::initializer_list<double> v) {
        Array a;
        for (double d : v) a.push_back(Value(d));
        return Value::array(std::move(a));
    }
    // Counts records, not entries: one entry over columns 10 and 14 shares a single lp but gives 2
    // here.
    int book_records() { return live("ksiega", "przeds", "0001"); }
};

TEST_F(BookPosting, ColumnsPostedAsOneEntryAndTheMessageShowsTheTotal) {
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    documents::BookPosting first = doc(arr({10, 14}), arr({120.50, 30.00}));
    // The message is expected to close its quote right after 2024, so the 38 blanks of padding
    // must not reach the text.
    first.nr_dowodu = Value(padr("PZ 1/03/2024", 50));  // as the number field holds it
    ASSERT_TRUE(documents::run_ksieguj(first));
    EXPECT_NE(shot.text.find("Zaksięgowano dokument \"Pz   PZ 1/03/2024\""), std::string::npos)
        << shot.text;
    // The message shows the sum of the columns: 120.50 + 30.00 = 150.50.
    EXPECT_NE(shot.text.find("150.50"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Pozycja księgi: 1"), std::string::npos) << shot.text;
    EXPECT_EQ(book_records(), 2);
    EXPECT_EQ(get("ksiega", "lp").num(), 1);  // the book stands on the entry
    EXPECT_EQ(get("ksiega", "kolumna").num(), 10);
    // A single negative value (a correction) is posted under the next position.
    keys().key(term::K_ENTER);
    // The first document took position 1 with both its records, so this one gets 2, and the amount
    // keeps its minus sign in the book.
    ASSERT_TRUE(documents::run_ksieguj(doc(Value(9), Value(-45.0))));
    EXPECT_EQ(get("ksiega", "lp").num(), 2);
    EXPECT_DOUBLE_EQ(get("ksiega", "kwota").num(), -45.0);
}

TEST_F(BookPosting, ZeroTotalIsRefusedWithItsMessage) {
    // Amounts that cancel out, also when their binary sum leaves a remainder below a grosz.
    const Value cases[] = {arr({100.00, -100.00}), arr({10.10, 20.20, -30.30}),
                           arr({0.1, 0.2, -0.3}), Value(0.001)};
    // In binary, 0.1 + 0.2 - 0.3 leaves about 5.6e-17, so comparing the sum with 0 directly would
    // let it through. The single 0.001 is refused too, being less than half a grosz.
    for (const Value& wart : cases) {
        ScreenShot shot;
        keys().action(shot.take()).key(term::K_ENTER);
        EXPECT_FALSE(documents::run_ksieguj(doc(arr({10, 11, 14}), wart)));
        EXPECT_NE(shot.text.find("Kwota do zaksięgowania równa 0."), std::string::npos);
        EXPECT_EQ(book_records(), 0);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(BookPosting, FailurePartWayLeavesNoEntryAndARetryCompletes) {
    int records = 0;
    // The counter moves only at the "book:record" step, because && stops at other names, and the
    // exception is thrown once, on the first such step. The lambda holds records by reference.
    platform::suite::set_posting_fault([&](std::string_view p) {
        if (p == "book:record" && ++records == 1) throw std::runtime_error("disk full");
    });
    // The exception must not leave run_ksieguj: the caller sees false, no records and an unlocked
    // table.
    EXPECT_FALSE(documents::run_ksieguj(doc(arr({10, 11, 14}), arr({1, 2, 3}))));
    EXPECT_EQ(book_records(), 0);
    EXPECT_FALSE(area("ksiega").table().file_locked());
    // Cleared before the test ends, as the hook refers to the local counter, which is gone after
    // the return.
    platform::suite::set_posting_fault({});
    keys().key(term::K_ENTER);
    ASSERT_TRUE(documents::run_ksieguj(doc(arr({10, 11, 14}), arr({1, 2, 3}))));
    EXPECT_EQ(book_records(), 3);
    // The failed attempt used up no position: the retry still gets 1.
    EXPECT_EQ(get("ksiega", "lp").num(), 1);
}

TEST_F(BookPosting, DateOfThePostingByTheSettings) {
    const Date dok = make_date(2024, 3, 1), obow = make_date(2024, 3, 2),
               wpl = make_date(2024, 3, 3);
    set("_data_dok", Value(dok));
    set("_data_obow", Value(obow));
    set("_data_wpl", Value(wpl));
    // The three dates differ by a day each, so the result tells which one was taken: setting 1 the
    // document date, 2 the obligation date, 3 the receipt date. The last three kinds give the
    // document date even with setting 3.
    struct Case {
        const char* kind;
        const char* gdzie;
        int setting;
        Date want;
    } cases[] = {
        {"Fa ", "ks", 3, wpl},  {"Fa ", "ks", 2, obow}, {"Fa ", "ks", 1, dok},
        {"Fa ", "fk", 2, obow}, {"Fa ", "", 3, wpl},    {"Ww ", "ks", 3, dok},  // magazyn "1"
        {"Fk ", "ks", 3, dok},                                                  // magazyn "4"
        {"Pz ", "ks", 3, dok},                                                  // a purchase
    };
    for (const Case& c : cases) {
        set("sp_dat_s_k", Value(c.setting));
        set("sp_dat_s_f", Value(c.setting));
        // data_ksieg is not told the kind of document; it depends on the dokument record found
        // here, so the seek must come before the call.
        ASSERT_TRUE(seek("dokument", "00011" + std::string(c.kind)));
        EXPECT_EQ(documents::data_ksieg(Value(c.gdzie)).date(), c.want)
            << c.kind << c.gdzie << c.setting;
    }
    // Dates passed are used; a text in place of a date takes the variable.
    set("sp_dat_s_f", Value(2));
    ASSERT_TRUE(seek("dokument", "00011Fa "));
    // Setting 2 looks to the third argument. The text is not a date, so _data_obow (2 March) is
    // used; in the next call a real date, 3 March, wins over the variable.
    EXPECT_EQ(documents::data_ksieg(Value("fk"), Value(dok), Value("2024-03-09")).date(), obow);
    EXPECT_EQ(documents::data_ksieg(Value("fk"), Value(dok), Value(wpl)).date(), wpl);
}

class PostingState : public PostingTest {};

TEST_F(PostingState, WhatADocumentStillHasToGoTo) {
    // The two rows with only a predecessor differ just in chain_closed, which alone turns the
    // answer from false to true. With a successor the answer is false even when the chain is
    // closed.
    struct Case {
        double lp;
        const char* poprz;
        const char* nast;
        bool ryczalt, ksiega, chain_closed, want;
    } cases[] = {
        {5, "", "", true, true, true, false},  // already in the book
        {0, "", "", true, true, false, true},  // lump-sum register takes every document
        {0, "000001", "000003", true, false, false, true},
        {0, "", "", false, true, false, true},              // no chain
        {0, "000001", "000003", false, true, true, false},  // has a successor
        {0, "000001", "", false, true, false, false},       // last of a chain not paid
        {0, "000001", "", false, true, true, true},         // last of a closed chain
        {0, "", "", false, false, false, false},
    };
    set("p_ryczalt", Value(true));
    set("p_ksiega", Value(true));
    bool closed = false;
    // Takes the place of the sales module's chain test while chain is in scope. It captures closed
    // by reference, so each case sets the answer by assigning to that variable.
    Seam<bool(bool)>::StandIn chain(sales::zamk_c_zal, [&closed](bool) { return closed; });
    int n = 0;
    for (const Case& c : cases) {
        // Starting at 10 keeps the reference six characters long, 000010 to 000017, as the seek
        // key needs.
        const std::string ref = "0000" + std::to_string(10 + n++);
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(ref)},
                         {"lp", Value(c.lp)},
                         {"odn_poprz", Value(c.poprz)},
                         {"odn_nast", Value(c.nast)}});
        ASSERT_TRUE(seek("naglowek", "00011" + ref));
        set("_wrk_ryczalt", Value(c.ryczalt));
        set("_wrk_ksiega", Value(c.ksiega));
        closed = c.chain_closed;
        EXPECT_EQ(documents::ksiegowac(), c.want) << ref;
    }
    // The other modules read their own marks.
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000099")},
                     {"do_vat", Value(1)},
                     {"rozrach", Value(true)}});
    ASSERT_TRUE(seek("naglowek", "00011000099"));
    set("_wrk_fk", Value(true));
    set("p_fk", Value(true));
    set("_wrk_rozrach", Value(true));
    EXPECT_FALSE(documents::vatowac());
    EXPECT_TRUE(documents::efkowac());
    EXPECT_TRUE(documents::inkasowac());
    EXPECT_FALSE(documents::rozliczac());
    set("p_vat", Value(false));
    // Back to the first case's header, seeded without do_vat, so that p_vat alone decides between
    // the two answers.
    ASSERT_TRUE(seek("naglowek", "00011000010"));
    EXPECT_FALSE(documents::vatowac());  // no VAT register kept
    set("p_vat", Value(true));
    EXPECT_TRUE(documents::vatowac());
}

TEST_F(PostingState, ChainTestLeavesTheHeaderTableAsFound) {
    add("naglowek",
        {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"odnosnik", Value("000001")}});
    add("naglowek",
        {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"odnosnik", Value("000002")}});
    db::WorkArea& nag = area("naglowek");
    ASSERT_TRUE(seek("naglowek", "00011000002"));
    const uint32_t rec = nag.recno();
    set("tekst_fl", Value("odnosnik = '000002'"));
    // The filter, scope and record set up here are what spr_zamk_ciagu has to put back. The scope
    // admits just header 000002, so a chain reaching other headers could not be followed under it.
    db::AreaGuard g(nag.number());
    nag.set_filter("odnosnik = '000002'");
    nag.order()->set_scope(0, Value("00011000002"));
    std::string seen_filter;
    // The filter text is noted during the call, since afterwards it is restored and would show
    // nothing. Returning !komunikat makes the true result below prove that false was passed on.
    Seam<bool(bool)>::StandIn chain(sales::zamk_c_zal, [&seen_filter](bool komunikat) {
        seen_filter = db::areas().find("naglowek")->filter_text();
        return !komunikat;
    });
    // Another area is made current, so that a switch to naglowek left behind by the function would
    // show in the last check.
    db::areas().select_area(area("vat").number());
    EXPECT_TRUE(documents::spr_zamk_ciagu(false));
    EXPECT_EQ(seen_filter, "");
    EXPECT_EQ(nag.filter_text(), "odnosnik = '000002'");
    EXPECT_EQ(nag.recno(), rec);
    EXPECT_EQ(nag.order()->scope(0).as_str(), "00011000002");
    EXPECT_EQ(db::areas().current_area(), area("vat").number());
}

class BookColumns : public PostingTest {
  protected:
    void SetUp() override {
        PostingTest::SetUp();
        std::string path = dir + "/TYMCZ_K.dbf";
        db::Table::create(path, {{"KOL_KS", 'N', 2, 0},
                                 {"WARTOSC_P", 'N', 15, 2},
                                 {"R_NETTO", 'N', 15, 2},
                                 {"ODL_VAT", 'C', 1, 0},
                                 {"KW_PODATKU", 'N', 15, 2},
                                 {"OLD_KW_POD", 'N', 15, 2}});
        // Opened under the alias tymczas, the name through which item() adds its records.
        db::areas().open(path, "tymczas", {.exclusive = true}, 0, true);
    }
    // wartosc is the item's value and netto the amount used for operation "5a"; vat joins the sum
    // only where odl is "N", as the totals below show.
    void item(double kol, double wartosc, double netto, const char* odl = " ", double vat = 0) {
        add("tymczas", {{"kol_ks", Value(kol)},
                        {"wartosc_p", Value(wartosc)},
                        {"r_netto", Value(netto)},
                        {"odl_vat", Value(odl)},
                        {"kw_podatku", Value(vat)}});
    }
    std::vector<double> nums(const Value& a) {
        std::vector<double> v;
        for (const Value& x : a.arr()) v.push_back(x.num());
        return v;
    }
};

TEST_F(BookColumns, SumsPerColumn) {
    item(0, 100, 10);
    item(11, 50, 5);
    item(0, 20, 2, "N", 4.6);
    item(-1, 999, 99);
    item(14, 30, 3);
    item(14, -30, -3);  // column 14 sums to 0 and is left out
    // Items with column 0 follow the document's code: 13 leads to column 12, 0 to 10 and 16 to 14.
    // For "4", column 12 gets 100 + 20 + 4.6 = 124.6, while the item marked -1 is left out. "5"
    // turns the signs. "5a" sums r_netto, so column 14 gets 10 + 2 + 4.6 + 3 - 3 = 16.6.
    struct Case {
        const char* op;
        double code;
        std::vector<double> wart, kol;
    } cases[] = {
        {"4", 13, {50, 124.6}, {11, 12}},
        {"4a", 13, {50, 120}, {11, 12}},  // non-deductible VAT not added for "4a"
        {"5", 0, {-124.6, -50}, {10, 11}},
        {"5a", 16, {5, 16.6}, {11, 14}},  // VAT change of a correction
    };
    for (const Case& c : cases) {
        Value w, k;
        EXPECT_TRUE(documents::daj_wart_kol(c.op, Value(c.code), w, k)) << c.op;
        EXPECT_EQ(nums(w), c.wart) << c.op;
        EXPECT_EQ(nums(k), c.kol) << c.op;
    }
    item(13, 1, 1);  // a column that is not one of the four
    Value w, k;
    keys().key(term::K_ENTER);
    EXPECT_FALSE(documents::daj_wart_kol("4", Value(9), w, k));
}

TEST_F(BookColumns, ItemColumnAndDefault) {
    // Choosing the document's default column stores 0.
    Value kol(0);
    // The list opens on the default's column, 12 for code 13. Enter there stores 0, so the item
    // goes on following the document; one step down is 14, which is stored as itself.
    keys().key(term::K_ENTER);
    documents::kol_ks_poz(8, 25, kol, Value(13), true);
    EXPECT_EQ(kol.num(), 0);
    keys().key(term::K_DOWN).key(term::K_ENTER);
    documents::kol_ks_poz(8, 25, kol, Value(13), false);
    EXPECT_EQ(kol.num(), 14);
    EXPECT_EQ(term::text_at(8, 25, 25), " 14. Pozostałe wydatki   ");
    // The reset of the items: asked once with sp_kkol 2; no changes no item.
    item(11, 1, 1);
    item(12, 1, 1);
    set("sp_kkol", Value(2));
    // Choice 3 changes the document's code to 13 even when the operator answers no; only the items
    // keep their own columns, 11 and 12.
    Value code(9);
    keys().key('N');
    documents::zrob_kol_dom(code, Value(3));
    EXPECT_EQ(code.num(), 13);
    Value w, k;
    documents::daj_wart_kol("5a", code, w, k);
    EXPECT_EQ(nums(k), (std::vector<double>{11, 12}));
    set("sp_kkol", Value(1));
    // With sp_kkol 1 no answer is queued: the items are reset at once and follow the new code 16,
    // so both end up in column 14.
    documents::zrob_kol_dom(code, Value(4));
    EXPECT_EQ(code.num(), 16);
    documents::daj_wart_kol("5a", code, w, k);
    EXPECT_EQ(nums(k), (std::vector<double>{14}));
}

}  // namespace
