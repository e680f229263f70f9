// The running VAT summary of the sales document under edit: one item's previous contribution
// out, its new one in, the touched rows worked out again, the totals and the totals line.
#include <string>

#include "platform/term/console.h"
#include "tax/tax.h"
#include "tax_fixture.h"

using namespace platform;
using namespace tax_testing;

namespace {

class FastVat : public TaxTest {
  protected:
    // These are the defaults of a net-priced PLN invoice; a test that needs other values sets them
    // again after this has run. With _DefRows at 25 the totals line falls on screen rows 19 and
    // 20.
    void SetUp() override {
        TaxTest::SetUp();
        set("_czy_vat", Value(true));
        set("_faktura", Value(1));
        set("_dokument", Value("Fa "));
        set("sp_stawki", Value(true));
        set("global_wart", Value(0));
        set("global_podat", Value(0));
        set("_DefRows", Value(25));
    }
    // The document's array with the rows S and T as given.
    Value stawki(double s_net, double s_vat, double t_net, double t_vat) {
        // One {net, VAT} pair per rate, as many as suite::lstawek() gives. Row 1 belongs to symbol
        // S and row 2 to T, so the order here must match the rate order the summary uses; the
        // remaining rows stay zero.
        Value a = Value::array();
        for (int i = 1; i <= suite::lstawek(); ++i)
            a.arr().push_back(Value::array({money(i == 1   ? s_net
                                                  : i == 2 ? t_net
                                                           : 0),
                                            money(i == 1   ? s_vat
                                                  : i == 2 ? t_vat
                                                           : 0)}));
        return a;
    }
    // The current TYMCZAS line changed to the given values.
    void line(const char* symbol, double net, double vat) {
        Line l = L(symbol, net, vat);
        edit_line(l);
    }
    static Line L(const char* s, double net, double vat) {
        Line l;
        l.symbol = std::string(s);
        l.net = net;
        l.vat = vat;
        return l;
    }
    // The item's previous contribution, which is taken out before the new one goes in: net, VAT
    // and the key of the rate it was booked under. Zeros with an empty key stand for a newly added
    // item.
    Value tab(double net, double vat, const char* key) {
        return Value::array({money(net), money(vat), Value(key), Value("D")});
    }
    // Both positions count from 1: pos 1 is rate S and pos 2 rate T, el 1 is the net and el 2 the
    // VAT.
    static double row(const Value& a, int pos, int el) { return a.at(pos).at(el).num(); }
};

TEST_F(FastVat, ItemMovedToAnotherRateLeavesItsOldRowAndWorksOutTheNewOne) {
    // S loses the old item: 133.33 - 33.33 = 100.00 and 30.67 - 7.67 = 23.00. T gains 33.33, whose
    // VAT at 8 % is 2.6664, rounded to 2.67. The totals then add both rows: 133.33 net and 25.67
    // VAT.
    Value nowe = stawki(133.33, 30.67, 0, 0);  // this item 33.33/7.67 among others at S
    line("T", 33.33, 2.67);
    ASSERT_TRUE(tax::vat::daj_fast_vat("sp", Value(), tab(33.33, 7.67, "S"), Value(), nowe));
    EXPECT_DOUBLE_EQ(row(nowe, 1, 1), 100);
    EXPECT_DOUBLE_EQ(row(nowe, 1, 2), 23);  // left as step 2 leaves it
    EXPECT_DOUBLE_EQ(row(nowe, 2, 1), 33.33);
    EXPECT_DOUBLE_EQ(row(nowe, 2, 2), 2.67);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 133.33);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 25.67);
}

// With net prices the first case sums to 100.00 and 23.01, and the VAT is reworked to 23 % of the
// net, 23.00. With gross prices the sum 99.99 + 23.01 = 123.00 is split again into 100.00 and
// 23.00. Kind sp_sn keeps the summed 23.01. The last two cases test rounding at the extremes:
// 0.0023 becomes 0, and 22 999 999.9977 becomes 23 000 000.
TEST_F(FastVat, RowsAreWorkedOutByTheDocumentsPrices) {
    struct C {
        const char* what;
        bool netto;
        const char* rodzaj;
        double before_net, before_vat, item_net, item_vat, want_net, want_vat;
    } cases[] = {
        {"net: VAT of the rate's net", true, "sp", 66.67, 15.34, 33.33, 7.67, 100, 23},
        {"gross: 99.99 + 23.01 re-split", false, "sp", 66.66, 15.34, 33.33, 7.67, 100, 23},
        {"undocumented sale: the items' VAT summed", true, "sp_sn", 66.67, 15.34, 33.33, 7.67, 100,
         23.01},
        {"0.01", true, "sp", 0, 0, 0.01, 0, 0.01, 0},
        {"99 999 999.99", true, "sp", 0, 0, 99999999.99, 22999999.99, 99999999.99, 23000000},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        set("_czy_vat", Value(c.netto));
        // Empties the table so that the line of the previous case does not add to this one.
        area("tymczas").table().zap();
        Value nowe = stawki(c.before_net, c.before_vat, 0, 0);
        line("S", c.item_net, c.item_vat);
        tax::vat::daj_fast_vat(c.rodzaj, Value(false), tab(0, 0, ""), Value(), nowe);
        EXPECT_DOUBLE_EQ(row(nowe, 1, 1), c.want_net);
        EXPECT_DOUBLE_EQ(row(nowe, 1, 2), c.want_vat);
        // The worked-out figures must reach the table as well as the array; on a plain sale the
        // two agree.
        EXPECT_DOUBLE_EQ(col("S", 1), c.want_net);
        EXPECT_DOUBLE_EQ(col("S", 2), c.want_vat);
    }
}

TEST_F(FastVat, CorrectionWritesCorrectedLessUncorrectedForBothRates) {
    // stare holds the document before correction and stays fixed, while nowe starts equal to it
    // and is updated by the call. S becomes 150 - 50 = 100 net and 34.50 - 11.50 = 23 VAT in nowe,
    // but the table gets the differences from stare: -50 and -11.50 for S, 50 and 4 for T.
    const Value stare = stawki(150, 34.50, 0, 0);
    Value nowe = stawki(150, 34.50, 0, 0);
    line("T", 50, 4);  // 50.00 moved from S to T
    tax::vat::daj_fast_vat("sp_kor", Value(false), tab(50, 11.50, "S"), stare, nowe);
    EXPECT_DOUBLE_EQ(row(nowe, 1, 1), 100);
    EXPECT_DOUBLE_EQ(row(nowe, 1, 2), 23);
    EXPECT_DOUBLE_EQ(col("S", 1), -50);
    EXPECT_DOUBLE_EQ(col("S", 2), -11.50);
    EXPECT_DOUBLE_EQ(col("T", 1), 50);
    EXPECT_DOUBLE_EQ(col("T", 2), 4);
}

TEST_F(FastVat, DeletedItemOnlyTakesItsContributionOut) {
    Value nowe = stawki(100, 23, 0, 0);
    // A deleted item is a line of zeros, so nothing replaces the 40.00 and 9.20 taken out: 100 -
    // 40 = 60 and 23 - 9.20 = 13.80, which is also 23 % of 60.
    line("S", 0, 0);
    tax::vat::daj_fast_vat("sp", Value(false), tab(40, 9.20, "S"), Value(), nowe);
    EXPECT_DOUBLE_EQ(row(nowe, 1, 1), 60);
    EXPECT_DOUBLE_EQ(row(nowe, 1, 2), 13.80);
}

TEST_F(FastVat, RegisterKindRnShowsNoVatAndSnKeepsTheTotals) {
    // The editor's work copy of the document's kind.
    const suite::TableSchema* s = suite::find_schema("baza_dok");
    ASSERT_NE(s, nullptr);
    suite::create_table(dir, *s);
    db::areas().open(suite::table_file(dir, "baza_dok"), "baza_dok", {.exclusive = true}, 0, false);
    add("baza_dok",
        {{"przeds", Value("0001")}, {"dokument", Value("Rn ")}, {"rodz_ewid", Value("RN")}});
    Value nowe = stawki(0, 0, 0, 0);
    line("S", 100, 23);
    set("_dokument", Value("Rn "));
    // The net total still counts the item's 100, but its VAT of 23 is left out of global_podat.
    tax::vat::daj_fast_vat("sp", Value(false), tab(0, 0, ""), Value(), nowe);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 100);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 0);
    // An offer of the same kind keeps its VAT.
    set("czy_oferta", Value(true));
    // A fresh array is needed because the call adds the item to the one it is given; reusing nowe
    // would count the same line twice, giving 200 net.
    Value again = stawki(0, 0, 0, 0);
    tax::vat::daj_fast_vat("sp", Value(false), tab(0, 0, ""), Value(), again);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 23);

    set("_dokument", Value("Sn "));
    set("global_wart", Value(7));
    // global_wart is preset to 7, a value this item cannot produce, so finding 7 afterwards shows
    // that the total was not overwritten by 100.
    Value more = stawki(0, 0, 0, 0);
    tax::vat::daj_fast_vat("sp_sn", Value(false), tab(0, 0, ""), Value(), more);
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 7);
}

TEST_F(FastVat, TotalsLineByCurrencyAndPackaging) {
    struct C {
        const char* what;
        bool waluta, z_opak;
        int row;
        const char* want;
    } cases[] = {
        {"PLN", false, false, 20, "         100.00                  23.00"},
        {"PLN with packaging: sums above", false, true, 19, "         100.00"},
        {"currency: PLN line below", true, false, 20, "         400.00                  92.00"},
    };
    // At rate 4.0 the currency sums 100 and 23 give 400 and 92 on the PLN line. With packaging the
    // sums move up to row 19, leaving row 20 for the packaging amount and the grand total.
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that figures printed by the previous case cannot satisfy this one.
        term::cls();
        set("jest_waluta", Value(c.waluta));
        set("_wart_kursu", Value(4.0));
        set("sp_sumazop", Value(c.z_opak));
        set("global_opak", Value(5.0));
        area("tymczas").table().zap();
        Value nowe = stawki(0, 0, 0, 0);
        line("S", 100, 23);
        tax::vat::daj_fast_vat("sp", Value(true), tab(0, 0, ""), Value(), nowe);
        // The length of the expected text sets how much of the row is read, so its inner spaces
        // matter: the net fills columns 10 to 24 and the VAT ends at column 47.
        EXPECT_EQ(term::text_at(c.row, 10, static_cast<int>(std::string(c.want).size())), c.want);
        if (c.z_opak) {
            EXPECT_EQ(term::text_at(20, 23, 15), "           5.00");
            // The grand total includes packaging: 100 + 23 + 5 = 128.
            EXPECT_EQ(term::text_at(20, 59, 15), "         128.00");
        }
    }
}

// A nil array has no rows to update: it must stay nil, and the net total is this item's 10 alone.
TEST_F(FastVat, WithoutTheDocumentsArrayOnlyThisItemCounts) {
    Value none;
    line("S", 10, 2.30);
    tax::vat::daj_fast_vat("sp", Value(false), tab(0, 0, ""), Value(), none);
    EXPECT_TRUE(none.is_nil());
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 10);
}

}  // namespace

namespace {

TEST_F(FastVat, OssItemsAreKeyedByTheirOssRateAndKeepTheirVat) {
    load_de_rates();
    // OSS rows are found by the number in id_oss instead of a rate symbol, so the arrays here have
    // one row per OSS rate and the previous key is a number, 0 for a new item.
    Line l;
    l.net = 50;
    l.vat = 3.51;  // not 7 % of 50: an OSS row is never worked out again
    l.id_oss = 2;
    edit_line(l);
    Value nowe =
        Value::array({Value::array({money(0), money(0)}), Value::array({money(0), money(0)})});
    tax::vat::daj_fast_vat("sp", Value(false),
                           Value::array({money(0), money(0), Value(0), Value("D")}), Value(), nowe);
    EXPECT_DOUBLE_EQ(col(2, 1), 50);
    EXPECT_DOUBLE_EQ(col(2, 2), 3.51);

    // A correction moving the line from rate 1 to rate 2: both differences, no rework.
    area("tymczas").table().zap();
    // The line keeps id_oss 2 from above; just its amounts change. 7.01 is again off the exact
    // 7.00, so a rework would show.
    l.net = 100;
    l.vat = 7.01;
    edit_line(l);
    const Value stare =
        Value::array({Value::array({money(100), money(19)}), Value::array({money(0), money(0)})});
    Value po =
        Value::array({Value::array({money(100), money(19)}), Value::array({money(0), money(0)})});
    tax::vat::daj_fast_vat("sp_kor", Value(false),
                           Value::array({money(100), money(19), Value(1), Value("D")}), stare, po);
    // Rate 1 drops from 100 and 19 to nothing, so the differences are -100 and -19; rate 2 rises
    // from zero by the line's own 100 and 7.01.
    EXPECT_DOUBLE_EQ(col(1, 1), -100);
    EXPECT_DOUBLE_EQ(col(1, 2), -19);
    EXPECT_DOUBLE_EQ(col(2, 1), 100);
    EXPECT_DOUBLE_EQ(col(2, 2), 7.01);
}

}  // namespace
