// The header's number and date checks, the whole-document checks before a save, the transfer
// marks of a saved header and the recomputation of value corrections, over the branch's
// headers and the work table.
#include <chrono>
#include <cmath>
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/locks.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "rules_fixture.h"
#include "sales/rules/others.h"
#include "sales/sales.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace rules_testing;

namespace {

// Puts headers straight into the header table, so the checks can be tried against stored documents
// of chosen kinds, numbers and dates.
class RulesHeaderChecks : public RulesTest {
  protected:
    // Returns the record number, which the tests use to put the table back on this header. numer
    // is stored as text six characters wide. The values are fixed at 100.00 net and 23.00 VAT.
    uint32_t header(const char* ref, const char* dok, const char* nr, double numer, Date data,
                    bool brutto = false) {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", Value(ref)},
                                {"dokument", Value(dok)},
                                {"nr_dowodu", Value(nr)},
                                {"numer", Value(platform::str(numer, 6))},
                                {"data_dok", Value(data)},
                                {"od_brutta", Value(brutto)},
                                {"wartosc", money(100)},
                                {"kw_podatku", money(23)}});
    }
};

TEST_F(RulesHeaderChecks, NumberRangeAndUniquenessPerKind) {
    kind("Fa ", "3", "FV");
    kind("Fb ", "3", "FV");
    // Comes after both kinds are added. "Fx " is never added, and its case below is refused for
    // that.
    ASSERT_TRUE(documents::przep_dok());
    header("000001", "Fa ", "5/2024", 5, make_date(2024, 3, 1));
    header("000002", "Fa ", "6/1993", 6, make_date(1993, 7, 1));
    // The 1993 pair marks the limit: a number used on 1 July may be taken again, one used on 5
    // July may not.
    header("000003", "Fa ", "7/1993", 7, make_date(1993, 7, 5));
    struct C {
        const char* what;
        const char* text;
        double numer;
        // The kind matters as much as the number: 5/2024 is stored under "Fa " only, so it is
        // refused there and free under "Fb ".
        const char* dok;
        bool ok;
    } cases[] = {
        {"zero", "0", 0, "Fa ", false},
        {"negative", "-1", -1, "Fa ", false},
        {"largest", "999999", 999999, "Fa ", true},
        {"too large", "1000000", 1000000, "Fa ", false},
        {"taken", "5/2024", 5, "Fa ", false},
        {"taken in another kind only", "5/2024", 5, "Fb ", true},
        {"taken only before VAT", "6/1993", 6, "Fa ", true},
        {"taken on the first day of VAT", "7/1993", 7, "Fa ", false},
        {"kind missing from the branch", "7/2024", 7, "Fx ", false},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sales::ok_numer(c.text, c.numer, c.dok), c.ok);
        // The order of the header table must be back at 1 after refused numbers as well as
        // accepted ones.
        EXPECT_EQ(area("naglowek").order_number(), 1);
    }
}

TEST_F(RulesHeaderChecks, EditedDocumentAsksOnceBeforeItsNumberChanges) {
    header("000001", "Fa ", "5/2024", 5, make_date(2024, 3, 1));
    const uint32_t own = header("000002", "Fa ", "8/2024", 8, make_date(2024, 3, 2));
    set("czy_edycja", Value(true));
    set("bylo_pytanie", Value(false));
    // The table has to stand on the edited document, whose own number 8/2024 is then accepted
    // although it is already stored.
    area("naglowek").go_to(own);
    EXPECT_TRUE(sales::ok_numer("8/2024", 8, "Fa "));
    EXPECT_EQ(keys().pending(), 0u);
    // A number held by another document is refused and the question is still to come: bylo_pytanie
    // is checked only after the next call.
    EXPECT_FALSE(sales::ok_numer("5/2024", 5, "Fa "));
    keys().key('N');
    // N refuses the change but still sets bylo_pytanie, so the same number passes on the next call
    // with no key queued.
    EXPECT_FALSE(sales::ok_numer("9/2024", 9, "Fa "));
    EXPECT_TRUE(memvar::log("bylo_pytanie"));
    EXPECT_TRUE(sales::ok_numer("9/2024", 9, "Fa "));
    EXPECT_EQ(area("naglowek").recno(), own);
}

// An edited document may go back to 5 July 1993, a new one only to 1 January 1995. 31 December
// 1994 is tried both ways, so only czy_edycja decides there.
TEST_F(RulesHeaderChecks, DateLimits) {
    struct C {
        Date date;
        bool edycja, ok;
    } cases[] = {
        {Date{}, false, false},
        {make_date(1993, 7, 4), true, false},
        {make_date(1993, 7, 5), true, true},
        {make_date(1994, 12, 31), false, false},
        {make_date(1994, 12, 31), true, true},
        {make_date(1995, 1, 1), false, true},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(dtoc(c.date));
        set("_data_dok", Value(c.date));
        set("czy_edycja", Value(c.edycja));
        EXPECT_EQ(sales::ok_data_nagl(false), c.ok);
    }
    set("_data_korekty", Value(make_date(2024, 3, 10)));
    set("_data_dok", Value(make_date(2024, 3, 9)));
    // One day before the correction date is refused or accepted depending on the second argument
    // alone.
    EXPECT_FALSE(sales::ok_data_nagl(false, true, nullptr, true));
    EXPECT_TRUE(sales::ok_data_nagl(false, false, nullptr, true));
    set("_data_dok", Value(make_date(2024, 3, 10)));
    // The correction date itself is accepted: the limit is inclusive.
    EXPECT_TRUE(sales::ok_data_nagl(true, true, nullptr, true));
    // ry_stawN holds the rate of register position N, as the goods register reads them: the
    // standard rates of positions 0, 1 and 5 without a table of the year's rates.
    EXPECT_EQ(memvar::num("ry_staw0"), 20);
    EXPECT_EQ(memvar::num("ry_staw1"), 3);
    // These values are read after the last accepted date in March 2024.
    EXPECT_EQ(memvar::num("ry_staw5"), 17);
    EXPECT_EQ(memvar::num("ry_staw9"), 15);
}

// The stored document of the same day is priced from gross, so the new one is switched from net to
// gross through the netto pointer. The 1 March header is priced from net and must not decide.
TEST_F(RulesHeaderChecks, NonInvoicedSaleTakesThePriceKindOfTheDay) {
    set("_faktura", Value(2.0, 2, 0));
    set("_data_dok", Value(make_date(2024, 3, 15)));
    const uint32_t other = header("000001", "Fa ", "1", 1, make_date(2024, 3, 1));
    header("000002", "Sn ", "1", 1, make_date(2024, 3, 15), true);
    // The table stands on the header of another day, so the one of 15 March has to be searched
    // for, and the position must be restored afterwards.
    area("naglowek").go_to(other);
    bool netto = true;
    keys().key(13);
    EXPECT_TRUE(sales::ok_data_nagl(false, true, &netto));
    EXPECT_FALSE(netto);
    EXPECT_EQ(area("naglowek").recno(), other);
    netto = true;
    line("A", 1, 10);
    // With a line already entered the price kind can no longer change: the date is refused and
    // netto keeps its value.
    EXPECT_FALSE(sales::ok_data_nagl(false, true, &netto));
    EXPECT_TRUE(netto);
    set("czy_parag", Value(true));
    // A receipt passes with the same line and date that were refused just above.
    EXPECT_TRUE(sales::ok_data_nagl(false, true, &netto));
}

// The list sets marks and never clears them: a zero or false leaves what the header holds. The
// first element goes to lp, the second to rozrach and the fourth to do_fk. Lists of four and of
// five elements are both taken.
TEST_F(RulesHeaderChecks, TransferMarksOnlyGrow) {
    const uint32_t h = header("000001", "Fa ", "1", 1, make_date(2024, 3, 1));
    {
        // The block ends, with the record unlocked, before pisz_znaczniki runs, since that call
        // locks the header itself.
        db::AreaGuard g(area("naglowek").number());
        area("naglowek").go_to(h);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(area("naglowek"), "do_vat", Value(1.0, 1, 0));
        db::_db_unlock(0);
    }
    sales::pisz_znaczniki(
        Value::array({Value(0.0), Value(true), Value(0.0), Value(0.0), Value(0.0)}));
    EXPECT_TRUE(db::field_value(area("naglowek"), "rozrach").log());
    EXPECT_EQ(db::field_num(area("naglowek"), "do_vat"), 1);
    // False and zero here meet rozrach already true and do_vat already 1; rozrach is checked again
    // below to show that it stayed.
    sales::pisz_znaczniki(Value::array({Value(12.0), Value(false), Value(0.0), Value(1.0)}));
    EXPECT_EQ(db::field_num(area("naglowek"), "lp"), 12);
    EXPECT_EQ(db::field_num(area("naglowek"), "do_fk"), 1);
    EXPECT_TRUE(db::field_value(area("naglowek"), "rozrach").log());
}

TEST_F(RulesHeaderChecks, TransferMarksWaitForTheHeaderLockAsTheOperatorSays) {
    const uint32_t h = header("000001", "Fa ", "1", 1, make_date(2024, 3, 1));
    const std::string path = area("naglowek").table().path();
    // The other station opens the table by its path and takes the lock on record h. Path and
    // number are captured by value, so the station does not depend on this test's areas, which it
    // closes first.
    zel_test::StationHolding other([path, h] {
        db::areas().close_all();
        const int n = db::areas().open(path, "held", {}, 0, true);
        return db::areas().area(n)->table().lock_record(h);
    });
    // Fatal, because without a held lock no question would appear and the rest would test nothing.
    ASSERT_TRUE(other.held());
    // The policy is shared by later tests, so it is saved here and put back straight after the
    // call. The short times keep the wait for a lock that will not come to milliseconds.
    const db::LockPolicy policy = db::lock_policy();
    db::set_lock_policy({std::chrono::milliseconds(20), std::chrono::milliseconds(5),
                         [](const db::BusyLock&) { return false; }});
    area("naglowek").go_to(h);
    // Asked twice: yes tries again, no gives up with nothing written.
    ScreenShot shot;
    // The first queued item takes the picture of the screen when the program reads it, while the
    // question is still showing; T and N then answer it.
    keys().action(shot.take()).key('T').key('N');
    sales::pisz_znaczniki(Value::array({Value(0.0), Value(true), Value(1.0), Value(0.0)}));
    db::set_lock_policy(policy);
    // An empty queue shows that both answers were read, so T did lead to a second question.
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Czy powtórzyć operację blokowania rekordu ?"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("Nie zablokowanie rekordu bazy \"NAGLOWEK\" spowoduje brak "
                             "zaznaczenia"),
              std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("faktu dokonania przesyłu. Może to spowodować niepoprawną pracę "
                             "programu"),
              std::string::npos)
        << shot.text;
    area("naglowek").go_to(h);
    EXPECT_FALSE(db::field_value(area("naglowek"), "rozrach").log());
    EXPECT_EQ(db::field_num(area("naglowek"), "do_vat"), 0);
}

// Sets up an invoice as the starting document; each test then changes the kind, the lines or the
// totals that it needs.
class RulesDocumentChecks : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        set("czy_fakt", Value(true));
        set("czy_parag", Value(false));
        set("sp_speqzak", Value(1.0, 1, 0));
        set("sp_speqmin", Value(1.0, 1, 0));
    }
    // A value correction (kind 12) of the stored invoice of 30.00 net and 6.90 VAT, the header
    // table standing on it.
    void corrected_invoice() {
        set("_faktura", Value(12.0, 2, 0));
        set("new_stawki", Value::array());
        // Added only once, so a test may call this again in a loop without storing a second
        // header.
        if (area("naglowek").table().record_count() == 0)
            add("naglowek", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"odnosnik", Value("000001")},
                             {"wartosc", money(30)},
                             {"kw_podatku", money(6.9)}});
        area("naglowek").go_top();
    }
};

// Each case pairs a good line with a doubtful one. An empty quantity passes on kind 15, and a
// missing price passes on kind 2 with czy_fakt off; the same lines on an invoice are refused.
TEST_F(RulesDocumentChecks, LinesThatCannotBeSaved) {
    struct C {
        const char* what;
        const char* vat;
        double ilosc, cena, faktura;
        bool fakt, ok;
    } cases[] = {
        {"undefined rate on an invoice", "A", 1, 10, 1, true, false},
        {"empty quantity", "S", 0, 10, 1, true, false},
        {"empty quantity, general correction", "S", 0, 10, 15, true, true},
        {"negative quantity", "S", -1, 10, 1, true, false},
        {"no price on an invoice", "S", 1, 0, 1, true, false},
        {"no price on a non-invoiced sale", "S", 1, 0, 2, false, true},
        {"ordinary", "S", 1, 10, 1, true, true},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        set("_faktura", Value(c.faktura, 2, 0));
        set("czy_fakt", Value(c.fakt));
        const uint32_t good = line("A", 1, 10);
        const uint32_t bad = line("B", c.ilosc, c.cena, c.vat);
        area("tymczas").go_to(good);
        EXPECT_EQ(sales::spr_pole(), c.ok);
        // On success the work table returns to the line it stood on; on refusal it stays on the
        // line at fault, which is why the check starts from the good one.
        EXPECT_EQ(area("tymczas").recno(), c.ok ? good : bad);
        // Both lines are deleted, so a bad line from this case cannot refuse the next one.
        area("tymczas").go_to(bad);
        area("tymczas").delete_record();
        area("tymczas").go_to(good);
        area("tymczas").delete_record();
    }
}

// Two of the three lines carry symbol B, and sa_zwol must hold just those two after a successful
// check.
TEST_F(RulesDocumentChecks, ExemptLinesAreCounted) {
    line("A", 1, 10, "B");
    line("B", 1, 10, "B");
    line("C", 1, 10, "S");
    EXPECT_TRUE(sales::spr_pole());
    EXPECT_EQ(memvar::num("sa_zwol"), 2);
}

// The check looks at the net sum of each rate. When the small sums make up the whole document (5 +
// 4 = 9) it offers a change of kind. When other value remains (5 + 4 of 20) it offers a change of
// content. In the last row 6 at 7 % is no longer small, and a zero sum at 22 % is not counted as
// small either.
TEST_F(RulesDocumentChecks, SmallNetValuesAtSevenAndTwentyTwoPercentOnAnInvoice) {
    ASSERT_TRUE(suite::load_vat_rates({{1, "", 1, "S", 23, "23%", true},
                                       {1, "", 2, "C", 22, "22%", true},
                                       {1, "", 3, "D", 7, "7%", true}},
                                      1, ""));
    kind("Fa ", "1", "FV");
    kinds_ready("Fa ");
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("     1")}, {"czy_vat", Value(true)}});
    struct C {
        double n7, n22, total;
        const char* question;  // none when empty
        const char* rates;
        bool kind_change;
    } cases[] = {
        {5, 100, 105, "Czy chcesz zmienić zawartość dokumentu ?", "stawki 7 % jest", false},
        {5, 4, 9, "Czy chcesz zmienić rodzaj dokumentu ?", "stawek 7 % i 22 %", true},
        {5, 4, 20, "Czy chcesz zmienić zawartość dokumentu ?", "stawki 7 % i 22 % jest", false},
        {100, 4, 104, "Czy chcesz zmienić zawartość dokumentu ?", "stawki 22 % jest", false},
        {6, 0, 6, "", "", false},
    };
    // The amounts judged do not come from this line of 10.00; each case sets the sums by rate and
    // global_wart itself.
    line("A", 1, 10);
    for (const C& c : cases) {
        SCOPED_TRACE(c.total);
        suite::getsetptu_set(Value("ALL"), 3, 0);
        suite::getsetptu_set(Value("D"), 1, c.n7);
        suite::getsetptu_set(Value("C"), 1, c.n22);
        set("global_wart", money(c.total));
        set("nie_pytaj", Value(false));
        ScreenShot shot;
        // No key is queued when no question is expected, and answering T makes the check return
        // false so that the operator goes back to the document.
        if (*c.question) keys().action(shot.take()).key('T');
        EXPECT_EQ(sales::spr_pole(), !*c.question);
        EXPECT_EQ(keys().pending(), 0u);
        if (*c.question) {
            EXPECT_NE(shot.text.find(c.question), std::string::npos) << shot.text;
            // The heading changes with the question: "Wartości" for a change of kind, "Wartość"
            // for a change of content, even when that names two rates.
            EXPECT_NE(shot.text.find(std::string("Warto") + (c.kind_change ? "ści" : "ść") +
                                     " NETTO wg " + c.rates),
                      std::string::npos)
                << shot.text;
            EXPECT_NE(shot.text.find("niejsz"), std::string::npos);
        }
        // Only the change of kind sets nie_pytaj.
        EXPECT_EQ(memvar::log("nie_pytaj"), c.kind_change);
        if (c.kind_change) {
            EXPECT_EQ(term::inkey(0), -5);  // the header key, put for the editor
        }
    }
}

TEST_F(RulesDocumentChecks, ValueCorrectionRepricedFromTheCorrectedPrices) {
    corrected_invoice();
    // Three lines of 10.00 match the stored invoice of 30.00 net, with old_cena holding the price
    // before the correction.
    for (const char* m : {"A", "B", "C"}) {
        line(m, 1, 10);
        put("old_cena", Value(10.0, 13, 2));
        put("old_cw", money(10));
        put("old_kw_pod", money(2.3));
    }
    set("_bon_proc", Value(33.33, 6, 2));
    keys().key('T');
    ASSERT_TRUE(sales::przel_kor_cen());
    // 33.33 % of 10.00 is 3.333, and 10.00 less that rounds to 6.67.
    EXPECT_DOUBLE_EQ(num("cena_sp"), 6.67);
    // The change the rounded prices reached, as the document's totals give it.
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), std::fabs(memvar::num("global_wart")));
    // By amount: 10.00 off 30.00, each price rounded by itself.
    set("_bonifik_n", money(10));
    keys().key('T');
    ASSERT_TRUE(sales::przel_kw_kor());
    // The second run starts again from old_cena: 10.00 less a third is 6.67. Taken from the price
    // already reduced it would have been lower.
    EXPECT_DOUBLE_EQ(num("cena_sp"), 6.67);
    // The typed 10.00 is replaced by what the rounded prices reached, 3 x 3.33 = 9.99.
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 9.99);
    // More than the corrected value: refused, the lines stay.
    set("_bonifik_n", money(30.01));
    keys().key('T');
    // One grosz above the corrected 30.00 is enough for a refusal, although the operator's T is
    // queued.
    EXPECT_FALSE(sales::przel_kw_kor());
    EXPECT_DOUBLE_EQ(num("cena_sp"), 6.67);
}

// The percent and the amount of a value correction as the header shows them afterwards: the
// change the rounded prices reached (3 x 3.33 off 30.00), written on the header's discount line
// (row 6, column 20; on a receipt row 5, column 58).
TEST_F(RulesDocumentChecks, CorrectionShowsTheChangeReachedOnTheHeader) {
    // by_percent picks the function under test, and parag picks the screen layout with its own row
    // and column.
    struct C {
        bool by_percent, parag;
        int row, col;
    } cases[] = {{true, false, 6, 20}, {false, false, 6, 20}, {true, true, 5, 58}};
    for (const C& c : cases) {
        SCOPED_TRACE(testing::Message() << c.by_percent << c.parag);
        // The lines of the case before must go, or six lines would be reduced instead of three.
        area("tymczas").table().zap();
        corrected_invoice();
        set("_czy_jest", Value(true));
        set("czy_parag", Value(c.parag));
        set("pt_wart_s", Value("9999999.99"));
        for (const char* m : {"A", "B", "C"}) {
            line(m, 1, 10);
            put("old_cena", Value(10.0, 13, 2));
            put("old_cw", money(10));
            put("old_kw_pod", money(2.3));
            put("old_vat", Value("S"));
        }
        set("_bon_proc", Value(33.33, 6, 2));
        set("_bonifik_n", money(10));
        // Cleared so that the amount found below can only have been written by this call.
        platform::term::cls();
        keys().key('T');
        ASSERT_TRUE(c.by_percent ? sales::przel_kor_cen() : sales::przel_kw_kor());
        EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 9.99);
        const std::string screen = platform::term::screen_text();
        size_t at = 0;
        // Each step passes one line break, so at ends on the first character of the wanted row.
        // The picture set above is ten characters wide, which gives 9.99 its six leading blanks.
        for (int r = 0; r < c.row; ++r) at = screen.find('\n', at) + 1;
        EXPECT_EQ(screen.substr(at + static_cast<size_t>(c.col), 10), "      9.99") << screen;
    }
}

// A reduction equal to the corrected document's net value is taken, by amount and by percent.
TEST_F(RulesDocumentChecks, CorrectionEqualToTheDocumentValueIsTaken) {
    // The single line of 3 x 10.00 makes up the stored 30.00, so the reduction reaches the limit
    // exactly and the price falls to zero.
    corrected_invoice();
    line("A", 3, 10);
    put("old_cena", Value(10.0, 13, 2));
    put("old_cw", money(30));
    put("old_kw_pod", money(6.9));
    put("old_vat", Value("S"));
    set("_bonifik_n", money(30));
    keys().key('T');
    ASSERT_TRUE(sales::przel_kw_kor());
    EXPECT_DOUBLE_EQ(num("cena_sp"), 0);
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 30);
    // The first run left the price at zero. It is put back so that the zero checked at the end
    // must come from the percent run.
    put("cena_sp", Value(10.0, 13, 2));
    set("_bon_proc", Value(100.0, 6, 2));
    keys().key('T');
    ASSERT_TRUE(sales::przel_kor_cen());
    EXPECT_DOUBLE_EQ(num("cena_sp"), 0);
}

// By amount on a document priced from gross: the typed 3.69 is a tenth of the gross value
// 36.90, so each gross price 12.30 loses 1.23, and the change reached is 36.90 - 3 x 11.07.
TEST_F(RulesDocumentChecks, GrossCorrectionByAmountIsAShareOfTheGrossValue) {
    corrected_invoice();
    set("_czy_vat", Value(false));
    // 3 x 12.30 is the stored gross value of 36.90, while the header's net value stays at 30.00.
    line("A", 3, 12.3);
    put("old_cena", Value(12.3, 13, 2));
    set("_bonifik_n", money(3.69));
    keys().key('T');
    ASSERT_TRUE(sales::przel_kw_kor());
    EXPECT_DOUBLE_EQ(num("cena_sp"), 11.07);
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 3.69);
    // More than the net value is refused, as by percent.
    put("cena_sp", Value(12.3, 13, 2));
    set("_bonifik_n", money(30.01));
    keys().key('T');
    // 30.01 is still below the gross value of 36.90, so the refusal shows that the net value is
    // the limit here too. The price keeps its 12.30.
    EXPECT_FALSE(sales::przel_kw_kor());
    EXPECT_DOUBLE_EQ(num("cena_sp"), 12.3);
}

// On a document priced from gross the reduction by percent is worked out from the gross value
// (30.00 + 6.90) and refused when above the net value: 90 % is 33.21, more than 30.00.
TEST_F(RulesDocumentChecks, GrossCorrectionPercentIsRefusedAgainstTheNetValue) {
    corrected_invoice();
    set("_czy_vat", Value(false));
    line("A", 3, 12.3);
    put("old_cena", Value(12.3, 13, 2));
    set("_bon_proc", Value(90.0, 6, 2));
    set("_bonifik_n", money(5));
    keys().key('T');
    // 5.00 was put into _bonifik_n beforehand, so the zero below shows that a refusal clears the
    // amount and leaves the price alone.
    EXPECT_FALSE(sales::przel_kor_cen());
    EXPECT_DOUBLE_EQ(num("cena_sp"), 12.3);
    EXPECT_DOUBLE_EQ(memvar::num("_bonifik_n"), 0);
    // przel_bon gives false after the refused percent and true after the accepted one, with no key
    // queued for it either time.
    EXPECT_FALSE(sales::przel_bon());
    // 80 % is 29.52: taken, each price 12.30 less 9.84.
    set("_bon_proc", Value(80.0, 6, 2));
    keys().key('T');
    ASSERT_TRUE(sales::przel_kor_cen());
    // 80 % of 36.90 is 29.52, the same as 3 x 9.84, and stays under 30.00; 12.30 less 9.84 leaves
    // 2.46.
    EXPECT_DOUBLE_EQ(num("cena_sp"), 2.46);
    EXPECT_TRUE(sales::przel_bon());
}

}  // namespace

namespace {

using RulesReturnParameters = RulesHeaderChecks;

// The list holds two rows for reference 000001. The first call passes no reference, the second
// names it, and each needs one Enter.
TEST_F(RulesReturnParameters, ChainOfOneDocumentHasNothingToSet) {
    const uint32_t h = header("000001", "Fa ", "1", 1, make_date(2024, 3, 1));
    area("naglowek").go_to(h);
    set("_odnosnik", Value("000001"));
    Value tab = Value::array({Value::array({Value("000001"), Value("Fa 1"), Value("000001"),
                                            Value(3.0), Value("Ko "), Value(0.0), money(123)}),
                              Value::array({Value("000002"), Value("Pa 1"), Value("000001"),
                                            Value(1.0), Value("Kp "), Value(1.0), money(123)})});
    keys().key(13);
    EXPECT_TRUE(sales::par_kontr1(Value(), tab));  // wtorny 0: told, the list decides
    // Positions count from one, so this blanks the "Kp " of the second row. With that field empty
    // the result turns to false.
    tab.at(2).at(5) = Value("   ");
    keys().key(13);
    EXPECT_FALSE(sales::par_kontr1(Value("000001"), tab));
}

TEST_F(RulesReturnParameters, SecondaryDocumentOfAReceipt) {
    kind("Pa ", "3", "FV", "1");
    kind("Fa ", "3", "FV", " ");
    // opis starts with the kind "Pa ", which was added with "1" as its last argument where "Fa "
    // has a blank. wtorny marks this header as secondary.
    const uint32_t wt = add("naglowek", {{"przeds", Value("0001")},
                                         {"zaklad", Value("1")},
                                         {"odnosnik", Value("000009")},
                                         {"dokument", Value("Fa ")},
                                         {"wtorny", Value(1.0, 1, 0)},
                                         {"opis", Value("Pa  12/2024")}});
    EXPECT_TRUE(sales::pierw_parag(Value("000009")));
    // Without an argument the current header is judged, so the table is put on the record first. A
    // reference that no header holds gives false.
    area("naglowek").go_to(wt);
    EXPECT_TRUE(sales::pierw_parag());
    EXPECT_FALSE(sales::pierw_parag(Value("000010")));
}

}  // namespace

namespace {

using RulesVatStatus = RulesTest;

// The first option stands for 4 and the second for 7. A stored 7 opens the list on its own option,
// so confirming at once does not change it, while 0 opens on the first.
TEST_F(RulesVatStatus, ServicesStatusChosenOrKept) {
    struct C {
        double before;
        std::initializer_list<int> keys;
        double after;
    } cases[] = {
        {0, {23}, 4},       // Ctrl+W on the first option
        {7, {23}, 7},       // opens on the second option
        {0, {' ', 23}, 7},  // Space takes the next option
        {5, {27}, 5},       // Esc keeps even a status of neither kind
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.before);
        set("_status_vat", Value(c.before, 2, 0));
        keys().keys(c.keys);
        // Returns true after Esc as well, so the result does not tell whether a status was chosen.
        EXPECT_TRUE(sales::wyb_stat_v());
        EXPECT_EQ(memvar::num("_status_vat"), c.after);
    }
}

}  // namespace
