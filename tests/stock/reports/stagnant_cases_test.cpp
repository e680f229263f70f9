// The goods by their turnover, line by line: each kind of document line adds to the receipts
// and issues of a goods card what the statement's rules give for it, in quantity and at sale,
// purchase and actual values, in both stock registers; the figures are worked out by hand from
// the lines below, never read off a run.
#include <map>
#include <string>
#include <vector>

#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "tests/stock/reports/report_fixture.h"

namespace {

using namespace report_testing;

class StagnantLines : public StockReports {
  protected:
    void SetUp() override {
        StockReports::SetUp();
        // The kinds of this fixture: a sale, a correction of a purchase receipt, an internal
        // receipt, a stocktaking and a purchase.
        kind("Q1 ", "s", "3", "FV", "0");
        kind("Q2 ", "z", "5", "ZV", "1");
        kind("Q3 ", "z", "1", "", "0");
        kind("Q4 ", "i", "1", "", "0");
        kind("Q5 ", "z", "3", "ZV", "0");
        scope_ = std::make_unique<mv::PrivateScope>();
        stock::declare_stagnant_rows(*scope_);
        for (auto [n, v] : {std::pair<const char*, Value>{"r_rodz_dat", Value("M")},
                            {"r_okres", Value("202403")},
                            {"r_dok_string", Value("")},
                            {"r_kontrah", Value(platform::str(0, 6, 0))},
                            {"r_skrot", Value(std::string(10, ' '))},
                            {"r_platnik", Value(platform::str(0, 6, 0))},
                            {"r_skrot_pl", Value(std::string(10, ' '))},
                            {"r_tow_mag", Value(true)}})
            scope_->declare(n, v);
        db::WorkArea& h = area("naglowek");
        db::WorkArea& p = area("pozycje");
        h.set_order(3);
        p.clear_relations();
        p.set_relation(h.number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    }
    void TearDown() override {
        area("pozycje").clear_relations();
        if (db::_test_open("obroty")) db::_close_only("obroty");
        scope_.reset();
        StockReports::TearDown();
    }
    void kind(const char* sym, const char* oper, const char* mag, const char* ewid,
              const char* vat) {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(sym)},
                         {"nazwa_dok", Value(sym)},
                         {"oper_kier", Value(oper)},
                         {"magazyn", Value(mag)},
                         {"rodz_ewid", Value(ewid)},
                         {"vat", Value(vat)}});
    }
    // A document header of the kind, in force, and its reference.
    std::string header(const char* sym, bool czy_nic = false, const char* kontrahent = "     7",
                       const char* platnik = "     0") {
        const std::string odn = platform::str(++docs_, 6, 0);
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(sym)},
                         {"aktualny", Value(true)},
                         {"kontrahent", Value(kontrahent)},
                         {"platnik", Value(platnik)},
                         {"czy_nic", Value(czy_nic)},
                         {"od_brutta", Value(false)}});
        return odn;
    }
    struct L {
        const char* material;
        int magazyn;
        const char* nr_poz;
        double ilosc, il_analit, cena, old_cw, cena_pobon;
        int day = 10;
        const char* nr_poz_gl = "    1";
        int month = 3;
        double old_iloscp = 0;  // a sales correction's quantity before it, as its save keeps it
    };
    void line(const std::string& odn, const L& l) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value(l.nr_poz)},
                        {"nr_poz_gl", Value(l.nr_poz_gl)},
                        {"material", Value(l.material)},
                        {"magazyn", Value(l.magazyn)},
                        {"data_dok", Value(make_date(2024, l.month, l.day))},
                        {"ilosc", Value(l.ilosc)},
                        {"il_analit", Value(l.il_analit)},
                        {"cena", Value(l.cena)},
                        {"old_cw", Value(l.old_cw)},
                        {"old_iloscp", Value(l.old_iloscp)},
                        {"cena_sp", Value(l.cena_pobon)},
                        {"cena_pobon", Value(l.cena_pobon)},
                        {"grupa", Value("t")},
                        {"vat_symbol", Value("2")}});
    }
    // The figures of the card at record r, as the gathering leaves them.
    struct Figures {
        double przych_il, rozch_il, przych_s, rozch_s, przych_z, rozch_z, przych_r, rozch_r,
            stagnacja;
    };
    Figures gather(uint32_t r) {
        db::WorkArea& sm = area("stan_mag");
        sm.go_to(r);
        stock::daj_dane_0(stock::stagnant_kinds(""));
        return {mv::num("_przych_il"), mv::num("_rozch_il"), mv::num("_przych_s"),
                mv::num("_rozch_s"),   mv::num("_przych_z"), mv::num("_rozch_z"),
                mv::num("_przych_r"),  mv::num("_rozch_r"),  mv::num("_stagnacja")};
    }
    static void expect(const Figures& f, const Figures& want, const char* what) {
        EXPECT_NEAR(f.przych_il, want.przych_il, 1e-9) << what;
        EXPECT_NEAR(f.rozch_il, want.rozch_il, 1e-9) << what;
        EXPECT_NEAR(f.przych_s, want.przych_s, 1e-9) << what;
        EXPECT_NEAR(f.rozch_s, want.rozch_s, 1e-9) << what;
        EXPECT_NEAR(f.przych_z, want.przych_z, 1e-9) << what;
        EXPECT_NEAR(f.rozch_z, want.rozch_z, 1e-9) << what;
        EXPECT_NEAR(f.przych_r, want.przych_r, 1e-9) << what;
        EXPECT_NEAR(f.rozch_r, want.rozch_r, 1e-9) << what;
        EXPECT_NEAR(f.stagnacja, want.stagnacja, 1e-9) << what;
    }
    std::unique_ptr<mv::PrivateScope> scope_;
    int docs_ = 900000;
};

// With price history: a sale line of 2 analytic pieces at 15.00 after discount from a lot
// bought at 8.00 is an issue of 2, 30.00 at sale prices, 16.00 at purchase prices and 30.00
// actual; with 10 in stock the issues are 20 % of it. The turnover is the receipts less issues.
TEST_F(StagnantLines, SaleLineWithPriceHistory) {
    set("sp_ceny", Value(false));
    const uint32_t c = card("QA", 1, 0, 10);
    line(header("Q1 "), {"QA", 1, "    1", 2, 2, 8, 8, 15});
    expect(gather(c), {0, 2, 0, 30, 0, 16, 0, 30, 20}, "sale");
    EXPECT_NEAR(mv::num("_obrot_il"), -2, 1e-9);
    EXPECT_NEAR(mv::num("_w_obr_z"), -16, 1e-9);
}

// The deposit document made from an invoice: its main item copies the invoice's 2 deposit
// crates (marked for the deposit document) and the two headers name each other. The invoice's
// own packaging item issued the crates: with the copy the card's figures stay the invoice's,
// an issue of 2 of the 10 in stock.
TEST_F(StagnantLines, ADepositDocumentsCopiesOfAnInvoicesCratesMoveNothing) {
    set("sp_ceny", Value(false));
    kind("Q6 ", "s", "3", "", "0");
    const uint32_t c = card("QA", 1, 0, 10);
    const struct {
        const char *odn, *kind, *linked, *nr_poz;
        bool copy;
    } docs[] = {{"900101", "Q1 ", "900102", "    0", false},
                {"900102", "Q6 ", "900101", "    1", true}};
    Figures alone{};
    for (const auto& d : docs) {
        if (d.copy) {
            alone = gather(c);
            EXPECT_NEAR(alone.rozch_il, 2, 1e-9);
        }
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(d.odn)},
                         {"dokument", Value(d.kind)},
                         {"aktualny", Value(true)},
                         {"kontrahent", Value("     7")},
                         {"odn_kauc", Value(d.linked)},
                         {"od_brutta", Value(false)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(d.odn)},
                        {"nr_poz", Value(d.nr_poz)},
                        {"nr_poz_gl", Value(d.nr_poz)},
                        {"material", Value("QA")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(make_date(2024, 3, 10))},
                        {"ilosc", Value(2.0)},
                        {"il_analit", Value(2.0)},
                        {"cena", Value(8.0)},
                        {"cena_sp", Value(15.0)},
                        {"cena_pobon", Value(15.0)},
                        {"grupa", Value("o")},
                        {"dok_kauc", Value(true)},
                        {"vat_symbol", Value("2")}});
    }
    expect(gather(c), alone, "with the deposit document");
}

// With price history, lines as this system's saves leave them: the lot's purchase price in
// `cena`, and `old_cw` 0 on a plain sale, or the line's net value on one copied from delivery
// notes. A sale of 2 from the lot at 68.24 (119.72 each after discount) is an issue of 2,
// 239.44 at sale prices and 2 x 68.24 = 136.48 at purchase prices; the copied sale of 3 from
// the lot at 10.00 (net 60.00) is an issue of 3, 60.00 and 30.00; a purchase receipt of 5 at
// 7.50 a receipt of 5, 37.50 at purchase prices and actual. Issues of 5 against 30 in stock are
// 16.67 %.
TEST_F(StagnantLines, PurchaseValuesOfLinesAsTheSavesLeaveThem) {
    set("sp_ceny", Value(false));
    const uint32_t c = card("QV", 1, 0, 30);
    line(header("Q1 "), {"QV", 1, "    1", 2, 2, 68.24, 0, 119.72});
    line(header("Q1 "), {"QV", 1, "    1", 3, 3, 10, 60, 20});
    line(header("Q5 "), {"QV", 1, "    1", 5, 5, 7.5, 0, 0});
    expect(gather(c), {5, 5, 0, 299.44, 37.5, 166.48, 37.5, 299.44, 16.67}, "lines as saved");
}

// With price history, a sub-line of a correction of a purchase receipt (4 pieces, price 12.50,
// before 10.00) brings no quantity and 10.00 in at purchase prices, actual the same.
TEST_F(StagnantLines, PurchaseCorrectionSubLineWithPriceHistory) {
    set("sp_ceny", Value(false));
    const uint32_t c = card("QB", 1, 0, 0);
    line(header("Q2 "), {"QB", 1, "    0", 4, 4, 12.5, 10, 0});
    expect(gather(c), {0, 0, 0, 0, 10, 0, 10, 0, 100}, "correction");
}

// With price history, an internal receipt of a product: the product's main line is a receipt,
// its components' sub-lines issues of their analytic quantity, valued at their purchase
// prices (their lots' prices) as issues too.
TEST_F(StagnantLines, InternalReceiptIssuesItsComponents) {
    set("sp_ceny", Value(false));
    const uint32_t prod = card("QP", 1, 0, 4);
    const uint32_t comp = card("QX", 1, 0, 8);
    const std::string odn = header("Q3 ");
    line(odn, {"QP", 1, "    1", 1, 0, 0, 0, 0});
    line(odn, {"QX", 1, "    0", 2, 2, 3, 3, 0});
    expect(gather(prod), {1, 0, 0, 0, 0, 0, 0, 0, 0}, "product");
    expect(gather(comp), {0, 2, 0, 0, 0, 6, 0, 6, 25}, "component");
}

// With price history, a product made at sale: its sale line (no analytic quantity) counts at
// purchase prices as the value of the components written under it in the same document.
TEST_F(StagnantLines, ProductMadeAtSaleCountsItsComponents) {
    set("sp_ceny", Value(false));
    const uint32_t prod =
        card("QR", 1, 0, 5, {{"skladniki", Value("        42")}, {"typ_rec", Value(2)}});
    const std::string odn = header("Q1 ");
    line(odn, {"QR", 1, "    1", 1, 0, 0, 0, 50});
    line(odn, {"QY", 1, "    0", 2, 2, 3, 3, 0, 10, "    1"});
    line(odn, {"QZ", 1, "    0", 1, 1, 4.5, 4.5, 0, 10, "    1"});
    // A sub-line of another item of the document is not this product's.
    line(odn, {"QZ", 1, "    0", 7, 7, 1, 1, 0, 10, "    2"});
    expect(gather(prod), {0, 1, 0, 50, 0, 10.5, 0, 50, 20}, "product made at sale");
}

// With price history, an internal issue whose components are written as sub-lines: the
// product's main line is an issue, the component's sub-line comes back into stock by its
// analytic quantity (the sign of an internal kind's sub-line is the reverse of its document's),
// and its values come back with it: 2 x 5.00 = 10.00 at sale prices, 2 x 3.00 = 6.00 at
// purchase prices, actual 6.00 (an internal line counts at purchase prices).
TEST_F(StagnantLines, InternalIssueTakesItsComponentsBack) {
    set("sp_ceny", Value(false));
    kind("Q6 ", "s", "1", "", "0");
    const uint32_t prod = card("QI", 1, 0, 10);
    const uint32_t comp = card("QJ", 1, 0, 4);
    const std::string odn = header("Q6 ");
    line(odn, {"QI", 1, "    1", 1, 0, 0, 0, 0});
    line(odn, {"QJ", 1, "    0", 2, 2, 3, 3, 5});
    expect(gather(prod), {0, 1, 0, 0, 0, 0, 0, 0, 10}, "product");
    expect(gather(comp), {2, 0, 10, 0, 6, 0, 6, 0, 0}, "component");
    EXPECT_NEAR(mv::num("_w_obr_z"), 6, 1e-9);
}

// The stock at purchase prices is the sum over the card's lots of its warehouse, each lot's
// quantity times its price rounded to 0.01 (3 x 2.35 + 4 x 1.10 = 11.45); the card itself, a lot
// of another warehouse and one of another goods code add nothing; a service is worth 0.
TEST_F(StagnantLines, StockAtPurchasePricesSumsTheLotsOfTheCard) {
    set("sp_ceny", Value(false));
    const uint32_t c = card("QL", 1, 0, 7);
    analytic("QL", 1, 2.35, 3);
    analytic("QL", 1, 1.10, 4);
    analytic("QL", 2, 5, 2);
    analytic("QLX", 1, 9, 9);
    gather(c);
    EXPECT_NEAR(mv::num("w_mag_c_z"), 11.45, 1e-9);
    const uint32_t u = card("QU", 1, 0, 5, {{"grupa", Value("u")}});
    analytic("QU", 1, 3, 5, {{"grupa", Value("u")}});
    gather(u);
    EXPECT_NEAR(mv::num("w_mag_c_z"), 0, 1e-9);
}

// Without price history, a correction of a purchase receipt moving 5 pieces from 10.00 to
// 12.00: the card at 12.00 receives the 5 pieces (60.00 at purchase prices), the card at 10.00
// issues them (50.00); a correction that keeps its price adds nothing to either.
TEST_F(StagnantLines, PriceCorrectionMovesBetweenCards) {
    set("sp_ceny", Value(true));
    const uint32_t at10 = card("QC", 1, 10, 20);
    const uint32_t at12 = card("QC", 1, 12, 5);
    line(header("Q2 "), {"QC", 1, "    1", 5, 5, 12, 10, 0});
    line(header("Q2 "), {"QC", 1, "    1", 3, 3, 10, 10, 0});
    expect(gather(at10), {0, 5, 0, 0, 0, 50, 0, 50, 25}, "card at 10.00");
    expect(gather(at12), {5, 0, 0, 0, 60, 0, 60, 0, 0}, "card at 12.00");
}

// Without price history, for the card bought at 4.00 with 10 in stock: a sale of 3 at 7.00 is
// an issue of 3, 21.00 at sale prices, 12.00 at purchase prices and 21.00 actual; a stocktaking
// difference of -2 (its sale price 5.00) an issue of 2, 10.00 at sale prices and 8.00 at
// purchase prices and actual; the stocktaking's own line and a sale from the card at 5.00 add
// nothing. Issues of 5 against 10 in stock are 50 %.
TEST_F(StagnantLines, SaleAndStocktakingDifferenceWithoutPriceHistory) {
    set("sp_ceny", Value(true));
    const uint32_t c = card("QS", 1, 4, 10);
    card("QS", 1, 5, 10);
    line(header("Q1 "), {"QS", 1, "    1", 3, 3, 4, 4, 7});
    line(header("Q1 "), {"QS", 1, "    1", 6, 6, 5, 5, 7});
    const std::string inw = header("Q4 ");
    line(inw, {"QS", 1, "    1", 8, 8, 4, 4, 5});
    line(inw, {"QS", 1, "    0", -2, -2, 4, 4, 5});
    expect(gather(c), {0, 5, 0, 31, 0, 20, 0, 29, 50}, "card at 4.00");
}

// A value correction of a sale (a discount) keeps the corrected line's quantity and moves no
// goods. With price history the card at 8.00 with 10 in stock: a sale of 2 at 250.40 is an
// issue of 2, 500.80 at sale and actual values and 16.00 at purchase prices (20 %); its discount
// correction (the line still 2, now 225.36, no lot share) adds no receipt of 2. Without price
// history a service at price 0 sold once stays one issued, its correction receiving nothing.
TEST_F(StagnantLines, AValueCorrectionOfASaleMovesNoQuantity) {
    kind("Q6 ", "s", "3", "FV", "1");
    set("sp_ceny", Value(false));
    const uint32_t c = card("QK", 1, 8, 10);
    line(header("Q1 "), {"QK", 1, "    1", 2, 2, 8, 8, 250.4});
    line(header("Q6 "), {"QK", 1, "    1", 2, 0, 0, 500.8, 225.36});
    expect(gather(c), {0, 2, 0, 500.8, 0, 16, 0, 500.8, 20}, "with price history");

    set("sp_ceny", Value(true));
    const uint32_t u = card("QU", 1, 0, 0);
    line(header("Q1 "), {"QU", 1, "    1", 1, 0, 0, 0, 30});
    line(header("Q6 "), {"QU", 1, "    1", 1, 0, 0, 30, 27, 10, "    1", 3, 1});
    const Figures f = gather(u);
    EXPECT_NEAR(f.przych_il, 0, 1e-9) << "without price history";
    EXPECT_NEAR(f.rozch_il, 1, 1e-9) << "without price history";
    EXPECT_NEAR(mv::num("_obrot_il"), -1, 1e-9);
}

// A quantity correction of a sale without price history moves the goods it takes back: the
// card at 4.00 sold 5, the sale corrected to 3 (its line now 3, 5 before) receives 2, and the
// turnover is -3. A correction of value on the same card (3 kept at 3) receives nothing.
TEST_F(StagnantLines, AQuantityCorrectionOfASaleReceivesWhatItTakesBack) {
    kind("Q6 ", "s", "3", "FV", "1");
    set("sp_ceny", Value(true));
    const uint32_t c = card("QC", 1, 4, 10);
    line(header("Q1 "), {"QC", 1, "    1", 5, 0, 4, 0, 10});
    line(header("Q6 "), {"QC", 1, "    1", 3, 0, 4, 0, 10, 10, "    1", 3, 5});
    line(header("Q6 "), {"QC", 1, "    1", 3, 0, 4, 0, 9, 11, "    1", 3, 3});
    const Figures f = gather(c);
    EXPECT_NEAR(f.przych_il, 2, 1e-9);
    EXPECT_NEAR(f.rozch_il, 5, 1e-9);
    EXPECT_NEAR(mv::num("_obrot_il"), -3, 1e-9);
}

// Without price history a sale's correction receives what it takes back, in quantity and in
// value: the card at 4.00 sold 5 at 10.00; corrected to 3 (its line now 3 worth 30.00, 5 worth
// 50.00 before) it receives 2 pieces, 8.00 at purchase prices and 20.00 at sale prices, so the
// card turns over -3, -12.00 and -30.00. On a second card the same sale corrected in value to
// 9.00 (5 worth 45.00) receives no piece and 5.00 at sale prices: -20.00 and -45.00.
TEST_F(StagnantLines, ASaleCorrectionReceivesTheQuantityAndValueItTakesBack) {
    kind("Q6 ", "s", "3", "FV", "1");
    set("sp_ceny", Value(true));
    const uint32_t c = card("QC", 1, 4, 10);
    line(header("Q1 "), {"QC", 1, "    1", 5, 0, 4, 0, 10});
    line(header("Q6 "), {"QC", 1, "    1", 3, 0, 4, 50, 10, 11, "    1", 3, 5});
    expect(gather(c), {2, 5, 20, 50, 8, 20, 20, 50, 50}, "quantity corrected");
    EXPECT_NEAR(mv::num("_obrot_il"), -3, 1e-9);
    EXPECT_NEAR(mv::num("_w_obr_z"), -12, 1e-9);
    EXPECT_NEAR(mv::num("_w_obr_s"), -30, 1e-9);

    const uint32_t v = card("QV", 1, 4, 10);
    line(header("Q1 "), {"QV", 1, "    1", 5, 0, 4, 0, 10});
    line(header("Q6 "), {"QV", 1, "    1", 5, 0, 4, 50, 9, 11, "    1", 3, 5});
    expect(gather(v), {0, 5, 5, 50, 0, 20, 5, 50, 50}, "value corrected");
    EXPECT_NEAR(mv::num("_obrot_il"), -5, 1e-9);
    EXPECT_NEAR(mv::num("_w_obr_z"), -20, 1e-9);
    EXPECT_NEAR(mv::num("_w_obr_s"), -45, 1e-9);
}

// The same through the sales editor's saves, and a correction of the correction: without price
// history the card QE at 4.00 holds 10; a sale of 5 at 10.00 (50.00) is saved, then its
// correction to 3 (30.00), then that correction corrected in price to 9.00 (27.00). The first
// correction takes back 2 pieces, 8.00 at purchase prices and 20.00 at sale prices; the second
// no piece and 3.00 at sale prices. The card turns over -3, -12.00 at purchase prices and -27.00
// at sale prices.
TEST_F(StagnantLines, ASaleAndItsCorrectionsSavedByTheEditorReceiveWhatTheyTakeBack) {
    kind("Kv ", "s", "3", "FV", "1");
    set("sp_ceny", Value(true));
    // The fixture's branch keeps lots of price history beside this card without them.
    ledger_skip_.push_back("lots");
    const uint32_t c = card("QE", 1, 4, 10, {{"vat_symbol", Value("S")}});
    clear_work();
    begin();
    mv::assign("_data_dok", Value(make_date(2024, 3, 10)));
    lines({{"QE", 5, 10.0}});
    db::put_field(work_line("QE"), "cena", Value(4.0));  // the card the line is sold from
    ASSERT_TRUE(save());
    state_.reset();
    correct_last("Kv ", 11, "QE", "ilosc", 3);
    if (HasFatalFailure()) return;
    correct_last("Kv ", 12, "QE", "cena_sp", 9);
    if (HasFatalFailure()) return;
    area("naglowek").set_order(3);
    gather(c);
    EXPECT_NEAR(mv::num("_obrot_il"), -3, 1e-9);
    EXPECT_NEAR(mv::num("_w_obr_z"), -12, 1e-9);
    EXPECT_NEAR(mv::num("_w_obr_s"), -27, 1e-9);
}

// The period and the header: a month counts its first and last day; the first line of the next
// month ends it; a header with no stock effect adds nothing; a chosen customer keeps only its
// documents.
TEST_F(StagnantLines, MonthHeaderAndCustomer) {
    set("sp_ceny", Value(true));
    const uint32_t c = card("QD", 1, 2, 50);
    line(header("Q5 "), {"QD", 1, "    1", 3, 3, 2, 2, 0, 1});
    line(header("Q5 "), {"QD", 1, "    1", 4, 4, 2, 2, 0, 31});
    line(header("Q5 ", true), {"QD", 1, "    1", 100, 100, 2, 2, 0, 15});
    line(header("Q5 "), {"QD", 1, "    1", 9, 9, 2, 2, 0, 1, "    1", 4});
    line(header("Q5 ", false, "     8"), {"QD", 1, "    1", 6, 6, 2, 2, 0, 20});
    expect(gather(c), {13, 0, 0, 0, 26, 0, 26, 0, 0}, "all customers");
    mv::assign("r_skrot", Value("KLIENT8   "));
    mv::assign("r_kontrah", Value("     8"));
    expect(gather(c), {6, 0, 0, 0, 12, 0, 12, 0, 0}, "customer 8");
}

// Rows summed per goods item: a code kept in two warehouses makes one row with the sums of
// both, its percentage worked out again from them: stock 10 and 4, issues 2 and 1 give
// 100 x 3 / 14 = 21.43 (not 20 + 25 = 45); per goods record two rows. A second code, QF, with
// stock 10 and issues of 3 (30.00) comes after QE in the rising order by percentage and before
// it in the falling one.
TEST_F(StagnantLines, RowsSummedPerGoodsItem) {
    set("sp_ceny", Value(false));
    const uint32_t w1 = card("QE", 1, 0, 10);
    const uint32_t w2 = card("QE", 2, 0, 4);
    const uint32_t f1 = card("QF", 1, 0, 10);
    line(header("Q1 "), {"QE", 1, "    1", 2, 2, 8, 8, 15});
    line(header("Q1 "), {"QE", 2, "    1", 1, 1, 8, 8, 15});
    line(header("Q1 "), {"QF", 1, "    1", 3, 3, 8, 8, 15});
    for (bool per_card : {true, false}) {
        mv::assign("r_tow_mag", Value(per_card));
        ASSERT_TRUE(stock::zrob_b_obr());
        for (uint32_t r : {w1, w2, f1}) {
            gather(r);
            EXPECT_TRUE(stock::daj_dane_stagn().is_nil());
        }
        db::WorkArea& o = area("obroty");
        std::vector<std::vector<double>> rows;
        o.set_order(11);
        for (o.go_top(); !o.eof(); o.skip(1))
            rows.push_back({db::field_num(o, "magazyn"), db::field_num(o, "rozch_il"),
                            db::field_num(o, "rozch_s"), db::field_num(o, "stagnacja"),
                            db::field_num(o, "mag_ilosc")});
        if (per_card) {
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(rows[0], (std::vector<double>{1, 2, 30, 20, 10}));
            EXPECT_EQ(rows[1], (std::vector<double>{2, 1, 15, 25, 4}));
        } else {
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0], (std::vector<double>{0, 3, 45, 21.43, 14}));
            EXPECT_EQ(rows[1], (std::vector<double>{0, 3, 45, 30, 10}));
            // The orders by percentage: "piec" rising (5), "dziesiec" falling (10).
            for (auto [order, first] : {std::pair{5, "QE"}, std::pair{10, "QF"}}) {
                o.set_order(order);
                o.go_top();
                EXPECT_EQ(platform::rtrim(db::field_text(o, "material")), first) << order;
            }
        }
        db::_close_only("obroty");
    }
}

// A goods item's row summed over its two cards, each with 6 000 000 in stock and a sale of
// 5 000 000 at 1 500.00: the row holds issues of 10 000 000, 15 000 000 000.00 at sale prices
// and a stock of 12 000 000, sums past one card's figures, and the gathering goes on.
TEST_F(StagnantLines, ARowSummedPastOneCardsFiguresIsHeldWhole) {
    set("sp_ceny", Value(false));
    const uint32_t w1 = card("QE", 1, 0, 6000000);
    const uint32_t w2 = card("QE", 2, 0, 6000000);
    line(header("Q1 "), {"QE", 1, "    1", 5000000, 5000000, 8, 8, 1500});
    line(header("Q1 "), {"QE", 2, "    1", 5000000, 5000000, 8, 8, 1500});
    mv::assign("r_tow_mag", Value(false));
    ASSERT_TRUE(stock::zrob_b_obr());
    for (uint32_t r : {w1, w2}) {
        gather(r);
        EXPECT_TRUE(stock::daj_dane_stagn().is_nil());
    }
    db::WorkArea& o = area("obroty");
    o.go_top();
    ASSERT_FALSE(o.eof());
    EXPECT_DOUBLE_EQ(db::field_num(o, "rozch_il"), 10000000);
    EXPECT_DOUBLE_EQ(db::field_num(o, "rozch_s"), 15000000000.0);
    EXPECT_DOUBLE_EQ(db::field_num(o, "mag_ilosc"), 12000000);
    EXPECT_DOUBLE_EQ(db::field_num(o, "obrot_il"), -10000000);
    o.skip(1);
    EXPECT_TRUE(o.eof());
}

// Rows summed per goods item reach the goods item's first card in the printout: they read
// "Istnieje", with that card's columns. Deleting, a goods item with one card goes as a row per
// card would; one with cards in two warehouses stays whole, and its row says why.
TEST_F(StagnantLines, ASummedRowReachesItsGoodsAndIsDeletedOnlyWhole) {
    set("sp_ceny", Value(false));
    ASSERT_TRUE(
        db::_open_set("ZAMIEN | WALUTY | KONTRAHE | SKLADNIK | GRUPY | MATGRUPY", "SSSSSS"));
    const uint32_t e1 = card("QE", 1, 0, 0, {{"vat_symbol", Value("2")}});
    const uint32_t e2 = card("QE", 2, 0, 0);
    const uint32_t f1 = card("QF", 3, 0, 0);
    mv::assign("r_tow_mag", Value(false));
    ASSERT_TRUE(stock::zrob_b_obr());
    for (uint32_t r : {e1, e2, f1}) {
        gather(r);
        EXPECT_TRUE(stock::daj_dane_stagn().is_nil());
    }
    mv::PrivateScope scope;
    scope.declare("_vat", Value(std::string(10, ' ')));
    scope.declare("_cena_zak", Value());
    scope.declare("skasowany", Value(platform::padr("Istnieje", 15)));
    scope.declare("opis_dzial", Value(platform::padr("Istnieje w magazynie", 40)));
    scope.declare("usuwac_tow", Value(true));
    db::WorkArea& sm = area("stan_mag");
    sm.set_order(4);  // the printout's order with price history
    db::WorkArea& o = area("obroty");
    std::map<std::string, std::pair<std::string, std::string>> outcome;
    for (o.go_top(); !o.eof(); o.skip(1)) {
        const std::string mat = platform::alltrim(db::field_text(o, "material"));
        stock::a_daj_dane();
        EXPECT_EQ(mv::text("skasowany"), platform::padr("Istnieje", 15)) << mat;
        EXPECT_EQ(mv::text("opis_dzial"), platform::padr("Istnieje w magazynie", 40)) << mat;
        ASSERT_FALSE(sm.eof()) << mat;
        EXPECT_EQ(sm.recno(), mat == "QE" ? e1 : f1);
        if (mat == "QE") {
            EXPECT_EQ(mv::text("_vat"), platform::suite::getopsptu(Value("2")));
        }
        stock::usuwanie();
        outcome[mat] = {platform::alltrim(mv::text("skasowany")),
                        platform::alltrim(mv::text("opis_dzial"))};
    }
    ASSERT_EQ(outcome.size(), 2u);
    EXPECT_EQ(outcome["QE"].first, "Nie skasowany");
    EXPECT_EQ(outcome["QE"].second, platform::text::_p("Kilka kartotek towaru, nie usunie`ty"));
    EXPECT_FALSE(deleted("stan_mag", e1));
    EXPECT_FALSE(deleted("stan_mag", e2));
    EXPECT_EQ(outcome["QF"].first, "Skasowany");
    EXPECT_TRUE(deleted("stan_mag", f1));
}

}  // namespace

namespace {

using namespace report_testing;

// The monthly summing of one goods item's items, case by case: the figures worked out by hand
// from the items below.
class MonthItems : public StagnantLines {
  protected:
    void SetUp() override {
        StagnantLines::SetUp();
        // A sales correction kind outside the VAT registers' list, and a deposit kind.
        kind("Q6 ", "s", "3", "XX", "1");
        for (auto [n, v] : {std::pair<const char*, Value>{"r_tekst_1", Value("Wszyscy")},
                            {"r_tekst_2", Value("Wszyscy")},
                            {"r_kontrahent", Value(platform::str(0, 6, 0))},
                            {"r_wtor_synt", Value(false)}})
            scope_->declare(n, v);
        area("pozycje").set_order(4);
        area("dokument").set_order(1);
        area("stan_mag").set_order(2);
    }
    void item(const std::string& odn, const char* mat, const char* nr_poz,
              std::initializer_list<std::pair<const char*, Value>> more) {
        const uint32_t r = add("pozycje", {{"przeds", Value("0001")},
                                           {"zaklad", Value("1")},
                                           {"odnosnik", Value(odn)},
                                           {"nr_poz", Value(nr_poz)},
                                           {"material", Value(mat)},
                                           {"magazyn", Value(1)},
                                           {"data_dok", Value(make_date(2024, 3, 12))},
                                           {"grupa", Value("t")},
                                           {"vat_symbol", Value("2")}});
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        p.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [name, value] : more) put(p, name, value);
        p.table().flush_record();
        db::_db_unlock(0);
    }
    stock::MonthSums month(uint32_t card_rec, bool receipts) {
        area("stan_mag").go_to(card_rec);
        stock::MonthSums s;
        EXPECT_EQ(stock::sumuj("202403", s, receipts), "N");
        return s;
    }
    static void expect(const stock::MonthSums& s, double net, double qty, double before,
                       double purchase, double vat, const char* what) {
        EXPECT_NEAR(s.wartosc_p, net, 1e-9) << what;
        EXPECT_NEAR(s.ilosc, qty, 1e-9) << what;
        EXPECT_NEAR(s.wart_obl, before, 1e-9) << what;
        EXPECT_NEAR(s.wart_zak, purchase, 1e-9) << what;
        EXPECT_NEAR(s.kw_podatku, vat, 1e-9) << what;
    }
};

// A correction of a purchase receipt's value with a positive VAT amount is a receipt of its
// value difference (46.00 against 4 x 10.00) in every value, its quantity none; never an issue.
TEST_F(MonthItems, PurchaseValueCorrection) {
    const uint32_t c = card("QM", 1, 0, 0);
    item(header("Q2 "), "QM", "    1",
         {{"ilosc", Value(4)},
          {"il_analit", Value(4)},
          {"old_cw", Value(10)},
          {"wartosc_p", Value(46)},
          {"kw_podatku", Value(1.38)}});
    expect(month(c, true), 6, 0, 6, 6, 1.38, "receipts");
    expect(month(c, false), 0, 0, 0, 0, 0, "issues");
}

// The net movement of a month takes both sides of value corrections of purchase receipts: one
// with a positive VAT amount adds its value difference (46.00 against 4 x 10.00), one with a
// positive discount percent subtracts its own (|37.00 - 4 x 10.00| = 3.00 and its VAT 0.45);
// neither moves the quantity.
TEST_F(MonthItems, NetMovementTakesBothSidesOfValueCorrections) {
    ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
    area("kontrahe").set_order(1);
    add("kontrahe", {{"przeds", Value("0001")}, {"kontrahent", Value("     7")}});
    const uint32_t c = card("QW", 1, 0, 0);
    item(header("Q2 "), "QW", "    1",
         {{"ilosc", Value(4)},
          {"il_analit", Value(4)},
          {"old_cw", Value(10)},
          {"wartosc_p", Value(46)},
          {"kw_podatku", Value(1.38)}});
    item(header("Q2 "), "QW", "    1",
         {{"ilosc", Value(4)},
          {"il_analit", Value(4)},
          {"old_cw", Value(10)},
          {"bonifik_p", Value(7.5)},
          {"wartosc_p", Value(37)},
          {"kw_podatku", Value(-0.45)}});
    area("stan_mag").go_to(c);
    stock::MonthSums s;
    EXPECT_EQ(stock::sumuj_all("202403", s), "N");
    db::_close_set("KONTRAHE");
    expect(s, 3, 0, 3, 3, 0.93, "net movement");
}

// A stocktaking put into stock: its analytic item of a surplus of 3 at 2.50 is a receipt with
// its value in both net sums; its main item counts nowhere; one not put into stock adds nothing.
TEST_F(MonthItems, Stocktaking) {
    const uint32_t c = card("QN", 1, 0, 0);
    const std::string odn = header("Q4 ");
    item(odn, "QN", "    1",
         {{"ilosc", Value(3)},
          {"il_analit", Value(3)},
          {"cena", Value(2.5)},
          {"wartosc_p", Value(7.5)}});
    item(odn, "QN", "    0",
         {{"ilosc", Value(3)},
          {"il_analit", Value(3)},
          {"cena", Value(2.5)},
          {"wartosc_p", Value(7.5)}});
    item(header("Q4 ", true), "QN", "    0",
         {{"ilosc", Value(9)},
          {"il_analit", Value(9)},
          {"cena", Value(2.5)},
          {"wartosc_p", Value(22.5)}});
    expect(month(c, true), 7.5, 3, 7.5, 7.5, 0, "receipts");
    expect(month(c, false), 0, 0, 0, 0, 0, "issues");
}

// A sales correction taking 5 pieces down to 3 counts in the issues with its differences:
// quantity -2, net -20.00, net before discount 33.00 - 5 x 11.00, VAT 6.90 - 11.50.
TEST_F(MonthItems, SalesCorrectionIntoIssues) {
    const uint32_t c = card("QS", 1, 0, 0);
    item(header("Q6 "), "QS", "    1",
         {{"ilosc", Value(3)},
          {"old_iloscp", Value(5)},
          {"wartosc_p", Value(30)},
          {"old_cw", Value(50)},
          {"wart_obl", Value(33)},
          {"old_cenasp", Value(11)},
          {"kw_podatku", Value(6.9)},
          {"old_kw_pod", Value(11.5)}});
    expect(month(c, false), -20, -2, -22, 0, -4.6, "issues");
    expect(month(c, true), 0, 0, 0, 0, 0, "receipts");
}

// The same correction on a gross document: the value before it is gross, 5 x 12.30 = 61.50, and
// its VAT share at 23 % (18.70 %, 11.50) is taken off it: 50.00 net, so the net before discount
// goes down by 30.00 - 50.00 = -20.00.
TEST_F(MonthItems, GrossSalesCorrectionIntoIssues) {
    set("sp_stawki", Value(false));
    const uint32_t c = card("QS", 1, 0, 0);
    const std::string odn = header("Q6 ");
    db::WorkArea& n = area("naglowek");
    {
        db::AreaGuard g(n.number());
        n.go_to(n.table().record_count());
        ASSERT_TRUE(db::_rec_lock());
        put(n, "od_brutta", Value(true));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    item(odn, "QS", "    1",
         {{"vat_symbol", Value("S")},
          {"ilosc", Value(3)},
          {"old_iloscp", Value(5)},
          {"wartosc_p", Value(30)},
          {"old_cw", Value(50)},
          {"wart_obl", Value(30)},
          {"old_cenasp", Value(12.3)},
          {"kw_podatku", Value(6.9)},
          {"old_kw_pod", Value(11.5)}});
    expect(month(c, false), -20, -2, -20, 0, -4.6, "issues");
}

// A general correction taking goods back counts in the receipts: values from its main items
// (-20.00 and -10.00, before discount -22.00 and -10.00, VAT 4.60 and 2.30), quantities from
// every item: 2 back from the lot at 4.00 (8.00), its analytic item 1 from the lot at 3.50, and
// the service 5 down to 4 (1 at 6.00): 4 in all, 17.50 at purchase prices.
TEST_F(MonthItems, GeneralCorrectionIntoReceipts) {
    kind("Q7 ", "s", "3", "FV", "1");
    const uint32_t c = card("QG", 1, 0, 0);
    const std::string odn = header("Q7 ");
    item(odn, "QG", "    1",
         {{"il_analit", Value(-2)},
          {"cena", Value(4)},
          {"wartosc_p", Value(-20)},
          {"wart_obl", Value(-22)},
          {"kw_podatku", Value(-4.6)}});
    item(odn, "QG", "    0", {{"il_analit", Value(-1)}, {"cena", Value(3.5)}});
    item(odn, "QG", "    2",
         {{"grupa", Value("u")},
          {"ilosc", Value(4)},
          {"old_iloscp", Value(5)},
          {"cena", Value(6)},
          {"wartosc_p", Value(-10)},
          {"wart_obl", Value(-10)},
          {"kw_podatku", Value(-2.3)}});
    expect(month(c, true), -30, 4, -32, 17.5, 6.9, "receipts");
}

// A chosen payer: a document whose payer code is 0 is paid by its customer, so the customer's
// code is compared; a document with another payer is left out.
TEST_F(MonthItems, PayerZeroMeansTheCustomerPays) {
    const uint32_t c = card("QV", 1, 0, 0);
    mv::assign("r_tekst_2", Value("PLATNIK7"));
    mv::assign("r_platnik", Value("     7"));
    for (const char* payer : {"     0", "     9"})
        item(header("Q1 ", false, "     7", payer), "QV", "    1",
             {{"ilosc", Value(1)},
              {"il_analit", Value(1)},
              {"wartosc_p", Value(10)},
              {"wart_obl", Value(10)}});
    item(header("Q1 ", false, "     5", "     7"), "QV", "    1",
         {{"ilosc", Value(2)},
          {"il_analit", Value(2)},
          {"wartosc_p", Value(20)},
          {"wart_obl", Value(20)}});
    expect(month(c, false), 30, 3, 30, 0, 0, "issues paid by 7");
}

// A service sold counts its own quantity, not its analytic one, with the absolute VAT.
TEST_F(MonthItems, ServiceIssue) {
    const uint32_t c = card("QU", 1, 0, 0, {{"grupa", Value("u")}});
    item(header("Q1 "), "QU", "    1",
         {{"grupa", Value("u")},
          {"ilosc", Value(2)},
          {"il_analit", Value(0)},
          {"wartosc_p", Value(20)},
          {"wart_obl", Value(25)},
          {"kw_podatku", Value(-4.6)}});
    expect(month(c, false), 20, 2, 25, 0, 4.6, "issues");
}

}  // namespace

namespace {

using namespace report_testing;
namespace term = platform::term;

// The printout after a month's gathering is titled with the month's name, its Polish letters
// kept as the printout writes them, and the year.
class StagnantTitle : public PrintedReports {};

TEST_F(StagnantTitle, MonthPrintoutNamesTheMonth) {
    set("sp_ceny", Value(false));
    mv::PrivateScope scope;
    stock::declare_stagnant_rows(scope);
    for (auto [n, v] : {std::pair<const char*, Value>{"r_tyt_zest", Value("Lezace")},
                        {"r_rodz_dat", Value("M")},
                        {"r_okres", Value("202412")},
                        {"r_tow_mag", Value(true)}})
        scope.declare(n, v);
    ASSERT_TRUE(stock::zrob_b_obr());
    keys().key(term::K_F10).key('N');  // no deletion
    keys()
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)
        .type("stg.txt")
        .key(term::K_ENTER);
    EXPECT_TRUE(stock::f_po_wyk());
    EXPECT_EQ(keys().pending(), 0u);
    db::_close_only("obroty");
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/stg.txt", lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(platform::rtrim(lines[0]), platform::text::_p("Lezace - miesia`c: Grudzien` 2024"));
}

// The month-name column of the monthly reports: the name in 11 characters, its Polish letters
// as printed; blanks for no month.
TEST(MonthLabel, NamesInPrintedForm) {
    EXPECT_EQ(stock::reports::month_label(12), platform::padr(platform::text::_p("Grudzien`"), 11));
    EXPECT_EQ(stock::reports::month_label(3), "Marzec     ");
    EXPECT_EQ(stock::reports::month_label(13), std::string(11, ' '));
}

}  // namespace

namespace {

using namespace report_testing;

// The stock on all warehouses values each record with the factor before rounding it: two
// cards of 1 piece at 0.25 with the factor 0.5 are 0.13 each, 0.26 together; the factor 0
// gives 0.
TEST_F(StockReports, StockValueFactorRoundsEachRecord) {
    set("sp_ceny", Value(true));
    card("QW", 1, 0.25, 1);
    card("QW", 2, 0.25, 1);
    area("stan_mag").set_order(2);
    const std::string code = platform::padr("QW", 13);
    stock::StanSum s = stock::stan_sum("11" + code, 0.5);
    EXPECT_NEAR(s.ilosc, 2, 1e-9);
    EXPECT_NEAR(s.wartosc, 0.26, 1e-9);
    EXPECT_NEAR(stock::stan_sum("11" + code, 0).wartosc, 0, 1e-9);
    EXPECT_NEAR(stock::stan_sum("11" + code, 2).wartosc, 1, 1e-9);
}

}  // namespace

namespace {

using namespace report_testing;

// A printed goods item bound to a packaging, or a packaging bound to goods, stays: the row
// tells why, and its card is not touched.
TEST_F(StockReports, StagnantDeletionKeepsPackagingLinks) {
    set("sp_ceny", Value(false));
    ASSERT_TRUE(db::_open_set("ZAMIEN | WALUTY | KONTRAHE | SKLADNIK | GRUPY | MATGRUPY | OPAKOW",
                              "SSSSSSS"));
    const uint32_t goods = card("QG", 1, 0, 3);
    const uint32_t pack = card("QO", 1, 0, 3);
    add("opakow", {{"zaklad", Value("1")},
                   {"material", Value("QG")},
                   {"mag_mat", Value(1)},
                   {"cen_mat", Value(0)},
                   {"typ", Value(" ")},
                   {"opakowanie", Value("QO")},
                   {"mag_opak", Value(1)},
                   {"cen_opak", Value(0)}});
    mv::PrivateScope scope;
    scope.declare("skasowany", Value(platform::padr("Istnieje", 15)));
    scope.declare("opis_dzial", Value(platform::padr("Istnieje w magazynie", 40)));
    scope.declare("usuwac_tow", Value(true));
    db::WorkArea& sm = area("stan_mag");
    struct Case {
        uint32_t rec;
        const char* why;
    };
    for (const Case& c : {Case{pack, "Opakowanie powia`zane z towarem"},
                          Case{goods, "Towar powia`zany z opakowaniem"}}) {
        sm.go_to(c.rec);
        stock::usuwanie();
        EXPECT_EQ(platform::alltrim(mv::text("skasowany")), "Nie skasowany") << c.why;
        EXPECT_EQ(platform::alltrim(mv::text("opis_dzial")), platform::text::_p(c.why));
        EXPECT_FALSE(deleted("stan_mag", c.rec)) << c.why;
    }
}

// Goods deleted while the report prints them: one still holding stock (on its card, or with
// price history on a lot of its code) stays with all its stock records, and the row says
// what it holds; one holding nothing goes with its records.
TEST_F(StockReports, StagnantDeletionKeepsGoodsHoldingStock) {
    ASSERT_TRUE(
        db::_open_set("ZAMIEN | WALUTY | KONTRAHE | SKLADNIK | GRUPY | MATGRUPY", "SSSSSS"));
    mv::PrivateScope scope;
    scope.declare("skasowany", Value(platform::padr("Istnieje", 15)));
    scope.declare("opis_dzial", Value(platform::padr("Istnieje w magazynie", 40)));
    scope.declare("usuwac_tow", Value(true));
    struct Case {
        const char* mat;
        bool history;
        double on_card, on_lot;  // on_lot < 0: no lot record
        const char* why;         // empty: deleted
    } cases[] = {
        {"QA", true, 0, 2, "Na stanie 2.000, nie usunie`ty"},
        {"QB", true, 0, 0, ""},
        {"QC", false, -1, -1, "Na stanie -1.000, nie usunie`ty"},
        {"QD", false, 0, -1, ""},
    };
    db::WorkArea& sm = area("stan_mag");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mat);
        set("sp_ceny", Value(!c.history));
        const uint32_t cr = card(c.mat, 1, c.history ? 0 : 5, c.on_card);
        const uint32_t lr = c.on_lot >= 0 ? analytic(c.mat, 1, 2, c.on_lot) : 0;
        sm.go_to(cr);
        stock::usuwanie();
        const bool kept = *c.why != 0;
        EXPECT_EQ(platform::alltrim(mv::text("skasowany")), kept ? "Nie skasowany" : "Skasowany");
        if (kept) {
            EXPECT_EQ(platform::alltrim(mv::text("opis_dzial")), platform::text::_p(c.why));
        }
        EXPECT_EQ(deleted("stan_mag", cr), !kept);
        if (lr) {
            EXPECT_EQ(deleted("stan_mag", lr), !kept);
        }
    }
}

}  // namespace

namespace {

using namespace report_testing;

// A printed row whose goods card is gone reads "Nie istnieje" and stays so when the goods are
// being deleted: nothing is deleted for it; a row whose card stands reads "Istnieje".
TEST_F(StockReports, StagnantRowOfAMissingCard) {
    set("sp_ceny", Value(false));
    ASSERT_TRUE(
        db::_open_set("ZAMIEN | WALUTY | KONTRAHE | SKLADNIK | GRUPY | MATGRUPY", "SSSSSS"));
    const uint32_t there = card("QK", 1, 0, 1);
    mv::PrivateScope scope;
    scope.declare("_vat", Value(std::string(10, ' ')));
    scope.declare("_cena_zak", Value());
    scope.declare("skasowany", Value(platform::padr("Istnieje", 15)));
    scope.declare("opis_dzial", Value(platform::padr("Istnieje w magazynie", 40)));
    scope.declare("usuwac_tow", Value(true));
    ASSERT_TRUE(stock::zrob_b_obr());
    db::WorkArea& o = area("obroty");
    for (const char* mat : {"QK", "QQ"}) {
        db::AreaGuard g(o.number());
        ASSERT_TRUE(o.append_blank());
        put(o, "material", Value(mat));
        put(o, "magazyn", Value(1));
        o.table().flush_record();
    }
    db::WorkArea& sm = area("stan_mag");
    sm.set_order(4);
    o.go_to(2);
    stock::a_daj_dane();
    EXPECT_TRUE(sm.eof());
    stock::usuwanie();
    EXPECT_EQ(mv::text("skasowany"), platform::padr("Nie istnieje", 15));
    EXPECT_EQ(mv::text("opis_dzial"), platform::padr("Nie istnieje w magazynie", 40));
    mv::assign("usuwac_tow", Value(false));
    o.go_to(1);
    stock::a_daj_dane();
    EXPECT_EQ(sm.recno(), there);
    EXPECT_EQ(mv::text("skasowany"), platform::padr("Istnieje", 15));
    EXPECT_EQ(mv::text("opis_dzial"), platform::padr("Istnieje w magazynie", 40));
    db::_close_only("obroty");
}

// The printout's sale-price columns read the prices of the row's card: net 10.00, 9.00 and 7.50,
// gross at 23 % 12.30, 11.07 and 9.23 (7.50 * 1.23 = 9.225); a row without its card prints 0.
TEST_F(StockReports, StagnantPrintoutRowsCarryTheirCardsSalePrices) {
    set("sp_ceny", Value(false));
    ASSERT_TRUE(
        db::_open_set("ZAMIEN | WALUTY | KONTRAHE | SKLADNIK | GRUPY | MATGRUPY", "SSSSSS"));
    card("QS", 1, 0, 3,
         {{"cena1", Value(10.0)},
          {"cena2", Value(9.0)},
          {"cena3", Value(7.5)},
          {"vat_symbol", Value("S")}});
    mv::PrivateScope scope;
    stock::declare_stagnant_rows(scope);
    scope.declare("skasowany", Value(platform::padr("Istnieje", 15)));
    scope.declare("opis_dzial", Value(platform::padr("Istnieje w magazynie", 40)));
    ASSERT_TRUE(stock::zrob_b_obr());
    db::WorkArea& o = area("obroty");
    for (const char* mat : {"QS", "QQ"}) {
        db::AreaGuard g(o.number());
        ASSERT_TRUE(o.append_blank());
        put(o, "material", Value(mat));
        put(o, "magazyn", Value(1));
        o.table().flush_record();
    }
    area("stan_mag").set_order(4);  // as the printout reaches the cards without price history
    const std::vector<double> want[] = {{10.00, 9.00, 7.50, 12.30, 11.07, 9.23},
                                        {0, 0, 0, 0, 0, 0}};
    for (uint32_t row : {1u, 2u}) {
        o.go_to(row);
        stock::a_daj_dane();
        std::vector<double> got;
        for (const char* n : {"_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b", "_cena_3b"})
            got.push_back(platform::e_round(mv::num(n), 2));
        EXPECT_EQ(got, want[row - 1]) << "row " << row;
    }
    db::_close_only("obroty");
}

}  // namespace
