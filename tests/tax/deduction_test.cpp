// The deduction structure of a stored purchase document: net and VAT by the items' deduction
// marks (VAT per rate or per line), the exempt net, and the margin figures.
#include <string>
#include <vector>

#include "tax/tax.h"
#include "tax_fixture.h"

using namespace platform;
using namespace tax_testing;
using tax::vat::Deduction;

namespace {

// Stores small purchase documents, has strodliczen fill a Deduction from each, and compares its
// nets, VAT and margin figures with amounts worked out by hand. P builds one item line, SetUp
// registers the document kinds the lines are stored under, and run makes the call on a Deduction
// of its own. A document has to be stored before the call that names its reference. The line's own
// VAT (kw) often differs from what the rate gives, which shows which of the two was used.
Line P(const char* mark, const char* s, double ilosc, double cena, double kw, double old_cw = 0,
       const char* old_s = "S") {
    Line l;
    l.odl_vat = mark;
    l.symbol = s;
    l.old_symbol = old_s;
    l.ilosc = ilosc;
    l.cena = cena;
    l.vat = kw;
    l.old_net = old_cw;
    return l;
}

class Deductions : public TaxTest {
  protected:
    void SetUp() override {
        TaxTest::SetUp();
        // The third argument is the stock code (3, 4 or 5) and the fourth the register. The three
        // correction kinds also pass a last "1" and differ from each other only in stock code.
        kind("Pz ", "z", "3", "ZV");
        kind("Zk ", "z", "3", "ZV", "1");
        kind("Zd ", "z", "4", "ZV", "1");
        kind("Zm ", "z", "5", "ZV", "1");
    }
    // Starts from a fresh Deduction on each call, since leftover margin figures would be added to.
    // A refusal is reported by EXPECT_TRUE, but d is still returned and the caller's checks go on.
    Deduction run(const char* rodzaj, const std::string& ref = "000001") {
        Deduction d;
        EXPECT_TRUE(tax::vat::strodliczen(rodzaj, "1", ref, d, Value(1)));
        return d;
    }
};

TEST_F(Deductions, SumsByMarkWithVatPerRateOrPerLine) {
    // Amounts are chosen so that the ways of working out VAT differ by 0.01. At 23%, 33.33 + 33.34
    // = 66.67 gives 15.3341, so 15.33, while the two lines' 7.67 add up to 15.34. The value
    // correction is 2 x 10 less 2 x 12 = -4 and keeps the line's -0.93, where the rate would give
    // -0.92. The return of -20 gives -4.60 by the rate, not the line's -4.61.
    struct C {
        const char* what;
        const char* kind;
        const char* rodzaj;
        const char* o_p_vat;
        std::vector<Line> lines;
        double bezp_n, bezp_v, zwol;
    } cases[] = {
        {"VAT of the rate worked out once",
         "Pz ",
         "zk",
         " ",
         {P("P", "S", 1, 33.33, 7.67), P("P", "S", 1, 33.34, 7.67)},
         66.67,
         15.33,
         0},
        {"VAT per line (o_p_vat 2)",
         "Pz ",
         "zk",
         "2",
         {P("P", "S", 1, 33.33, 7.67), P("P", "S", 1, 33.34, 7.67)},
         66.67,
         15.34,
         0},
        {"value correction: new less old, the lines' VAT",
         "Zk ",
         "zk_kor",
         " ",
         {P("P", "S", 2, 10, -0.93, 12)},
         -4,
         -0.93,
         0},
        {"return: VAT worked out from the negative net",
         "Zd ",
         "zk_kor",
         " ",
         {P("P", "S", 1, -20, -4.61)},
         -20,
         -4.60,
         0},
        {"exempt mark Z only in the exempt net",
         "Pz ",
         "zk",
         " ",
         {P("Z", "B", 1, 50, 0), P("P", "T", 1, 0.01, 0)},
         0.01,
         0,
         50},
        {"blank mark exempt under o_p_vat 0",
         "Pz ",
         "zk",
         "0",
         {P(" ", "B", 1, 99999999.99, 0)},
         0,
         0,
         99999999.99},
        {"blank mark nowhere otherwise", "Pz ", "zk", " ", {P(" ", "B", 1, 70, 0)}, 0, 0, 0},
    };
    int n = 0;
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own reference, because nothing in the loop removes the documents
        // stored by the cases before it.
        const std::string ref = str(++n, 6);
        document(ref.c_str(), c.kind, 0, false, c.o_p_vat, c.lines);
        Deduction d = run(c.rodzaj, ref);
        EXPECT_DOUBLE_EQ(d.netto_bezp, c.bezp_n);
        EXPECT_DOUBLE_EQ(d.vat_bezp, c.bezp_v);
        EXPECT_DOUBLE_EQ(d.netto_zwol, c.zwol);
    }
}

TEST_F(Deductions, EveryMarkHasItsPair) {
    // One line for each of the marks P, R, N, W and S, all with a line VAT of 0, so the VAT
    // expected below can only come from the rates: 23% for S, 8% for T and 5% for O.
    document("000001", "Pz ", 500, false, " ",
             {P("P", "S", 1, 100, 0), P("R", "T", 1, 100, 0), P("N", "O", 1, 100, 0),
              P("W", "S", 2, 50, 0), P("S", "S", 1, 0.01, 0)});
    Deduction d = run("zk");
    EXPECT_DOUBLE_EQ(d.netto_bezp, 100);
    EXPECT_DOUBLE_EQ(d.vat_bezp, 23);
    EXPECT_DOUBLE_EQ(d.netto_rozl, 100);
    EXPECT_DOUBLE_EQ(d.vat_rozl, 8);
    EXPECT_DOUBLE_EQ(d.netto_nptr, 100);
    EXPECT_DOUBLE_EQ(d.vat_nptr, 5);
    EXPECT_DOUBLE_EQ(d.netto_npa, 100);
    EXPECT_DOUBLE_EQ(d.vat_npa, 23);
    // The item of 0.01 shows rounding: its VAT at 23% is 0.0023, which becomes 0 while the net
    // stays.
    EXPECT_DOUBLE_EQ(d.netto_nps, 0.01);
    EXPECT_DOUBLE_EQ(d.vat_nps, 0);
    // Every item in the margin figures at its purchase price (setting 1).
    EXPECT_DOUBLE_EQ(d.netto_mar, 400.01);
    EXPECT_DOUBLE_EQ(d.vat_mar, 23 + 8 + 5 + 23);
    EXPECT_DOUBLE_EQ(d.brutto_mar, 459.01);
    // The margin is the items' net less the header's value: 400.01 - 500.
    EXPECT_DOUBLE_EQ(d.marza, -99.99);
}

TEST_F(Deductions, MarginFiguresByKind) {
    document("000001", "Zd ", 100, false, " ", {P("P", "S", 1, 100, 23)});
    Deduction d = run("zk_kor");
    // For stock code 4 the margin figures turn the sign of the line: 100 with VAT 23 counts as
    // -100 and -23. The deduction net of the same kind keeps the sign, as the return of -20 in the
    // first test shows.
    EXPECT_DOUBLE_EQ(d.netto_mar, -100);
    EXPECT_DOUBLE_EQ(d.vat_mar, -23);
    EXPECT_DOUBLE_EQ(d.brutto_mar, -123);

    // Stock code 5 correction of the register ZV: the VAT at the rate less the VAT before.
    document("000002", "Zm ", 100, false, " ", {P("P", "S", 1, 100, 23, 0, "T")});
    Deduction e = run("zk_kor", "000002");
    // The line moves from symbol T (8%) to S (23%), so only the VAT differs: 23 - 8 = 15. The net
    // adds nothing, which leaves a margin of 0 - 100.
    EXPECT_DOUBLE_EQ(e.netto_mar, 0);
    EXPECT_DOUBLE_EQ(e.vat_mar, 15);
    EXPECT_DOUBLE_EQ(e.marza, -100);

    // The margin figures are added to what the caller holds.
    document("000003", "Pz ", 100, false, " ", {P("P", "S", 1, 100, 23)});
    // run is not used here because it would start from zeros. From 1 and 2, the line's 100 and 23
    // give 101 and 25.
    Deduction f;
    f.netto_mar = 1;
    f.vat_mar = 2;
    tax::vat::strodliczen("zk", "1", "000003", f, Value(1));
    EXPECT_DOUBLE_EQ(f.netto_mar, 101);
    EXPECT_DOUBLE_EQ(f.vat_mar, 25);
}

TEST_F(Deductions, HeaderAsItStandsAndDocumentsWithoutItemsOrKind) {
    document("000001", "Pz ", 100, false, " ", {P("P", "S", 1, 100, 23)});
    document("000002", "Pz ", 300, false, " ", {});
    // Puts the header area on 000002, so that the call below finds items and header in different
    // documents: with N after the reference the margin is 100 - 300, not 100 - 100.
    area("naglowek").go_bottom();
    Deduction d = run("zk", "000001N");
    EXPECT_DOUBLE_EQ(d.netto_bezp, 100);  // the items of 000001
    EXPECT_DOUBLE_EQ(d.marza, -200);      // the value of the header it stands on

    // A document without items is still accepted: its nets stay 0 and the header's value alone
    // makes the margin.
    Deduction e = run("zk", "000002");
    EXPECT_DOUBLE_EQ(e.netto_bezp, 0);
    EXPECT_DOUBLE_EQ(e.marza, -300);

    // SetUp registers no kind "Qq ", so this document is refused although its header and item
    // exist.
    document("000003", "Qq ", 100, false, " ", {P("P", "S", 1, 100, 23)});
    std::string shown;
    auto& vb = static_cast<term::VirtualBackend&>(term::backend());
    // Queued before the call, in this order: the action copies the screen while the message is up,
    // and key 13 (Enter) then answers it.
    vb.action([&] { shown = term::screen_text(); });
    vb.key(13);
    Deduction f;
    EXPECT_FALSE(tax::vat::strodliczen("zk", "1", "000003", f, Value(1)));
    EXPECT_NE(shown.find("Brak dokumentu w bazie \"DOKUMENT.DBF\" lub niepoprawny indeks !"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(f.netto_bezp, 0);
}

}  // namespace
