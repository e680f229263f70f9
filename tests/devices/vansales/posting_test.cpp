// The posting run of a device's marked documents: the documents, lines and stock it writes, the
// outcome on each device document and in the run report, the documents it refuses without a
// trace in the shared tables, the replacement of an existing document, and the numbering
// templates of the device's kinds.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/locks.h"
#include "platform/term/keys.h"
#include "tests/devices/vansales/posting_fixture.h"

using namespace vansales_testing;
namespace term = platform::term;

namespace {

using platform::text::_p;

TEST_F(PostingTest, ARunPostsInvoicesAReturnAndAnOrderWithTheirStock) {
    const uint32_t fa12 = device_document("Fa ", "0012", 1, 61.50, {{"T1", 10, 5.00}});
    const uint32_t fa13 = device_document("Fa ", "0013", 1, 11.06, {{"T2", 1, 9.99, 10}});
    const uint32_t bad = device_document("Xx ", "0001", 6, 1, {{"T2", 1, 1}});
    const uint32_t fk = device_document(
        "Fk ", "0001", 3, -30.75, {{"T1", -5, 5.00}},
        {{"pierw_nr", Value("0012")}, {"pierw_data", Value(platform::make_date(2024, 3, 15))}});
    const uint32_t zm = device_document("Zm ", "0003", 10, 21.60, {{"T3", 2, 10.00}});
    ASSERT_TRUE(post());

    for (uint32_t r : {fa12, fa13, fk, zm}) {
        EXPECT_EQ(device_num("set_nagl", r, "status"), 3) << r;
        EXPECT_EQ(device_num("set_nagl", r, "blad"), 0) << r;
    }
    EXPECT_EQ(device_num("set_nagl", bad, "status"), 2);
    EXPECT_EQ(device_num("set_nagl", bad, "blad"), 11);

    // The headers: number, printed number, totals to the grosz, and a return's texts.
    EXPECT_EQ(rows("naglowek", {"dokument", "numer", "nr_dowodu", "wartosc", "kw_podatku",
                                "bonifik_n", "czy_nic", "kontrahent", "forma_plat"}),
              (std::vector<std::string>{
                  "Fa|    12|12/W1/2024|50.00|11.50|0.00|F|000001|" + _p("goto`wka"),
                  "Fa|    13|13/W1/2024|8.99|2.07|1.00|F|000001|" + _p("goto`wka"),
                  "Fk|     1|1/W1/2024|-25.00|-5.75|0.00|F|000001|" + _p("goto`wka"),
                  "Zm|     3|3/W1/2024|20.00|1.60|0.00|T|000001|" + _p("goto`wka")}));
    db::WorkArea& n = area("naglowek");
    n.go_to(1);
    const std::string fa12_odn = db::field_text(n, "odnosnik");
    n.go_to(3);
    EXPECT_EQ(db::field_text(n, "nr_obcego"), platform::padl(platform::alltrim(fa12_odn), 15));
    EXPECT_EQ(platform::rtrim(db::field_text(n, "uwagi_ks")), "12/W1/2024");
    EXPECT_EQ(platform::rtrim(db::field_text(n, "uwagi")), "zwrotu od odbiorcy");
    EXPECT_EQ(db::field_text(n, "stat_dok").substr(0, 2), " 1");
    EXPECT_EQ(db::field_value(n, "data_potw").date(), db::field_value(n, "data_obow").date());

    // The lines: the invoice's shares 4 at 2.00 on the main line and 6 at 3.00 on a sub-line
    // (the empty lot passed over); the return's 5 back into the lot at 3.00; the order's line
    // without a share.
    EXPECT_EQ(rows("pozycje", {"material", "nr_poz", "nr_poz_gl", "ilosc", "il_analit", "cena",
                               "cena_pobon", "wartosc_p", "kw_podatku"}),
              (std::vector<std::string>{"T1|    1|    1|10.00|4.00|2.00|5.00|50.00|11.50",
                                        "T1|    0|    1|0.00|6.00|3.00|5.00|50.00|0.00",
                                        "T2|    1|    1|1.00|1.00|4.00|8.99|8.99|2.07",
                                        "T1|    1|    1|5.00|5.00|3.00|5.00|25.00|5.75",
                                        "T3|    1|    1|2.00|0.00|0.00|10.00|20.00|1.60"}));

    // The stock: T1 issued 10 (the last lot below zero) and 5 returned into the lot at 3.00;
    // T2 issued 1; the order moved nothing.
    EXPECT_EQ(num(t1, "ilosc"), 5);
    EXPECT_EQ(num(t1_lots[0], "ilosc"), 0);
    EXPECT_EQ(num(t1_lots[1], "ilosc"), 0);
    EXPECT_EQ(num(t1_lots[2], "ilosc"), 2);
    EXPECT_EQ(num(t2, "ilosc"), 4);
    EXPECT_EQ(num(t2_lot, "ilosc"), 4);
    EXPECT_EQ(num(t3, "ilosc"), 0);

    // The kinds' counters follow the own numbers.
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Fa ")));
    EXPECT_EQ(db::field_num(d, "nr_dow_os"), 13);

    const std::vector<std::string> report = posting_report();
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(platform::alltrim(report[0]), _p("Przesyl` dokumento`w do baz Vorny."));
    EXPECT_EQ(report[3], "Dokument: \"Fa \" nr: 0012, data dok.: " +
                             platform::dtoc(platform::make_date(2024, 3, 15)));
    EXPECT_EQ(report[4], _p("Przesl`any poprawnie"));
    EXPECT_NE(std::find(report.begin(), report.end(), platform::rtrim(vs::set_op_bledu(11))),
              report.end());
    EXPECT_EQ(platform::alltrim(report.back()), _p("Koniec przesyl`u dokumento`w do baz Vorny."));
}

// Returns give their stock back into the lots the primary document took it from, its last share
// first, each lot at most what it gave, and the lot of the primary main line the rest: an
// invoice of 10 issued as 4 from A (1.00, the main line), 3 from B (2.00) and 3 from C (3.00).
// A return of 5 gives C 3 and B 2 and carries those shares. A second return asking 12 is cut to
// the 5 the invoice has left after the first: C gave back all it took, B has 1 left and A takes
// the other 4, so each lot holds again what it held before the sale. A return's discount sum and
// VAT are the header's with their signs turned, its net the device's total less its VAT; the cut
// return's header is its line, 5 x 4.00 = 20.00 net and 4.60 VAT, not the device's total of
// 12 x 4.00 x 1.23 = 59.04.
TEST_F(PostingTest, AReturnGoesBackIntoTheLotsItsPrimaryTookFrom) {
    const uint32_t t5 = card("T5", 2, 0, 10, {{"vat_symbol", Value("S")}});
    const uint32_t a = analytic("T5", 2, 1.00, 4), b = analytic("T5", 2, 2.00, 3),
                   c = analytic("T5", 2, 3.00, 3);
    device_document("Fa ", "0012", 1, 49.20, {{"T5", 10, 4.00}});
    ASSERT_TRUE(post());
    ASSERT_EQ(num(t5, "ilosc"), 0);
    const Value day(platform::make_date(2024, 3, 15));
    const uint32_t fk1 = device_document("Fk ", "0001", 3, -22.14, {{"T5", -5, 4.00, 10}},
                                         {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    const uint32_t fk2 = device_document("Fk ", "0002", 3, -59.04, {{"T5", -12, 4.00}},
                                         {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk1, "status"), 3);
    EXPECT_EQ(device_num("set_nagl", fk2, "status"), 3);
    EXPECT_EQ(num(a, "ilosc"), 4);
    EXPECT_EQ(num(b, "ilosc"), 3);
    EXPECT_EQ(num(c, "ilosc"), 3);
    EXPECT_EQ(num(t5, "ilosc"), 10);
    EXPECT_EQ(rows("pozycje", {"nr_poz", "nr_poz_gl", "ilosc", "il_analit", "cena", "cena_pobon",
                               "wartosc_p", "kw_podatku", "bonifik_p"}),
              (std::vector<std::string>{"    1|    1|10.00|4.00|1.00|4.00|40.00|9.20|0.00",
                                        "    0|    1|0.00|3.00|2.00|4.00|40.00|0.00|0.00",
                                        "    0|    1|0.00|3.00|3.00|4.00|40.00|0.00|0.00",
                                        "    1|    1|5.00|3.00|3.00|3.60|18.00|4.14|2.00",
                                        "    0|    1|0.00|2.00|2.00|3.60|18.00|0.00|0.00",
                                        "    1|    1|5.00|1.00|2.00|4.00|20.00|4.60|0.00",
                                        "    0|    1|0.00|4.00|1.00|4.00|20.00|0.00|0.00"}));
    EXPECT_EQ(
        rows("naglowek", {"nr_dowodu", "wartosc", "kw_podatku", "bonifik_n"}),
        (std::vector<std::string>{"12/W1/2024|40.00|9.20|0.00", "1/W1/2024|-18.00|-4.14|-2.00",
                                  "2/W1/2024|-20.00|-4.60|0.00"}));
}

// A sale holding the goods on two lines is returned against both: an invoice of 4 (from A at
// 1.00) and 6 (3 from B at 2.00, 3 from C at 3.00) takes a return of 8 whole, its stock back
// into the newest shares first (C 3, B 3, A 2), and a second return asking 5 is cut to the 2
// both lines have left, which go back into A. Each lot holds again what it held before the sale;
// the headers are their lines: 8 x 4.00 = 32.00 net and 7.36 VAT, 2 x 4.00 = 8.00 and 1.84.
TEST_F(PostingTest, AReturnIsMeasuredAgainstEveryLineOfTheGoodsOnItsPrimary) {
    const uint32_t t5 = card("T5", 2, 0, 10, {{"vat_symbol", Value("S")}});
    const uint32_t a = analytic("T5", 2, 1.00, 4), b = analytic("T5", 2, 2.00, 3),
                   c = analytic("T5", 2, 3.00, 3);
    device_document("Fa ", "0012", 1, 49.20, {{"T5", 4, 4.00}, {"T5", 6, 4.00}});
    ASSERT_TRUE(post());
    ASSERT_EQ(num(t5, "ilosc"), 0);
    const Value day(platform::make_date(2024, 3, 15));
    const uint32_t fk1 = device_document("Fk ", "0001", 3, -39.36, {{"T5", -8, 4.00}},
                                         {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    const uint32_t fk2 = device_document("Fk ", "0002", 3, -24.60, {{"T5", -5, 4.00}},
                                         {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk1, "status"), 3);
    EXPECT_EQ(device_num("set_nagl", fk2, "status"), 3);
    EXPECT_EQ(num(a, "ilosc"), 4);
    EXPECT_EQ(num(b, "ilosc"), 3);
    EXPECT_EQ(num(c, "ilosc"), 3);
    EXPECT_EQ(num(t5, "ilosc"), 10);
    EXPECT_EQ(rows("pozycje", {"nr_poz", "nr_poz_gl", "ilosc", "il_analit", "cena"}),
              (std::vector<std::string>{"    1|    1|4.00|4.00|1.00", "    2|    2|6.00|3.00|2.00",
                                        "    0|    2|0.00|3.00|3.00", "    1|    1|8.00|3.00|3.00",
                                        "    0|    1|0.00|3.00|2.00", "    0|    1|0.00|2.00|1.00",
                                        "    1|    1|2.00|2.00|1.00"}));
    EXPECT_EQ(rows("naglowek", {"nr_dowodu", "wartosc", "kw_podatku"}),
              (std::vector<std::string>{"12/W1/2024|40.00|9.20", "1/W1/2024|-32.00|-7.36",
                                        "2/W1/2024|-8.00|-1.84"}));
}

// Two lots of one price, A of 3 and B of 4 at 2.00, sold whole by an invoice of 7 (3 from A on
// the main line, 4 from B on a sub-line): a return of 5 gives B back its 4 first and A the 1
// left, and carries those shares; a second return of the 2 the invoice has left gives them to A,
// so each lot holds again its own 3 and 4, neither more than it gave.
TEST_F(PostingTest, AReturnGivesEachLotOfOnePriceBackAtMostItsShare) {
    const uint32_t t4 = card("T4", 2, 0, 7, {{"vat_symbol", Value("S")}});
    const uint32_t a = analytic("T4", 2, 2.00, 3), b = analytic("T4", 2, 2.00, 4);
    device_document("Fa ", "0012", 1, 43.05, {{"T4", 7, 5.00}});
    ASSERT_TRUE(post());
    ASSERT_EQ(num(a, "ilosc"), 0);
    ASSERT_EQ(num(b, "ilosc"), 0);
    const Value day(platform::make_date(2024, 3, 15));
    const uint32_t fk1 = device_document("Fk ", "0001", 3, -30.75, {{"T4", -5, 5.00}},
                                         {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk1, "status"), 3);
    EXPECT_EQ(num(b, "ilosc"), 4);
    EXPECT_EQ(num(a, "ilosc"), 1);
    EXPECT_EQ(num(t4, "ilosc"), 5);
    EXPECT_EQ(rows("pozycje", {"nr_poz", "ilosc", "il_analit", "cena"}),
              (std::vector<std::string>{"    1|7.00|3.00|2.00", "    0|0.00|4.00|2.00",
                                        "    1|5.00|4.00|2.00", "    0|0.00|1.00|2.00"}));
    const uint32_t fk2 = device_document("Fk ", "0002", 3, -12.30, {{"T4", -2, 5.00}},
                                         {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk2, "status"), 3);
    EXPECT_EQ(num(a, "ilosc"), 3);
    EXPECT_EQ(num(b, "ilosc"), 4);
    EXPECT_EQ(num(t4, "ilosc"), 7);
}

// A return asking more than the invoice sold is cut to the invoice's quantity, and its header is
// the line written: 12 asked against 10 sold at 4.00 writes 10, its header -40.00 net and -9.20
// VAT where the device's total for 12 is -59.04. A later return finds nothing left to return:
// it is refused with the shortage of all it asks (3), writes nothing and gives no stock back.
TEST_F(PostingTest, AReturnPastWhatIsLeftOfTheSaleIsCutAndThenRefused) {
    const uint32_t t5 = card("T5", 2, 0, 10, {{"vat_symbol", Value("S")}});
    analytic("T5", 2, 1.00, 10);
    device_document("Fa ", "0012", 1, 49.20, {{"T5", 10, 4.00}});
    ASSERT_TRUE(post());
    const Value day(platform::make_date(2024, 3, 15));
    const uint32_t fk1 = device_document("Fk ", "0001", 3, -59.04, {{"T5", -12, 4.00}},
                                         {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk1, "status"), 3);
    EXPECT_EQ(num(t5, "ilosc"), 10);
    const uint32_t fk2 = device_document("Fk ", "0002", 3, -14.76, {{"T5", -3, 4.00}},
                                         {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk2, "status"), 2);
    EXPECT_EQ(device_num("set_nagl", fk2, "blad"), 10);
    db::WorkArea& sp = area("set_poz");
    sp.go_bottom();
    EXPECT_EQ(db::field_num(sp, "blad"), 8);
    EXPECT_EQ(db::field_num(sp, "brak"), 3);
    EXPECT_EQ(num(t5, "ilosc"), 10);
    EXPECT_EQ(rows("naglowek", {"nr_dowodu", "wartosc", "kw_podatku"}),
              (std::vector<std::string>{"12/W1/2024|40.00|9.20", "1/W1/2024|-40.00|-9.20"}));
}

// A return holding the goods on two lines measures its second line against what its first has
// already given back: against 10 sold at 4.00 a return of 6 and 6 writes 6 and the 4 left, its
// header 10 x 4.00 = -40.00 net and -9.20 VAT, and the card and its lot hold their 10 again, not
// 12.
TEST_F(PostingTest, AReturnsSecondLineOfTheSameGoodsCountsWhatItsFirstGaveBack) {
    const uint32_t t5 = card("T5", 2, 0, 10, {{"vat_symbol", Value("S")}});
    const uint32_t lot = analytic("T5", 2, 1.00, 10);
    device_document("Fa ", "0012", 1, 49.20, {{"T5", 10, 4.00}});
    ASSERT_TRUE(post());
    EXPECT_EQ(num(t5, "ilosc"), 0);
    const Value day(platform::make_date(2024, 3, 15));
    const uint32_t fk =
        device_document("Fk ", "0001", 3, -59.04, {{"T5", -6, 4.00}, {"T5", -6, 4.00}},
                        {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk, "status"), 3);
    EXPECT_EQ(num(t5, "ilosc"), 10);
    EXPECT_EQ(num(lot, "ilosc"), 10);
    EXPECT_EQ(rows("naglowek", {"nr_dowodu", "wartosc", "kw_podatku"}),
              (std::vector<std::string>{"12/W1/2024|40.00|9.20", "1/W1/2024|-40.00|-9.20"}));
}

// Only returns stored against the sale count as given back: a sale naming the sale as its
// primary document and a return that is an order (no stock moved) take nothing off what is left
// to return. Against the 10 sold at 4.00 a sale and an order of 5 each name the invoice; a return
// of 10 is written whole, its header -40.00 net and -9.20 VAT, and the 10 go back into the lot.
TEST_F(PostingTest, OnlyStoredReturnsThatMovedStockTakeOffWhatIsLeftToReturn) {
    const uint32_t t5 = card("T5", 2, 0, 10, {{"vat_symbol", Value("S")}});
    const uint32_t a = analytic("T5", 2, 1.00, 10);
    device_document("Fa ", "0012", 1, 49.20, {{"T5", 10, 4.00}});
    ASSERT_TRUE(post());
    ASSERT_EQ(num(t5, "ilosc"), 0);
    db::WorkArea& n = area("naglowek");
    n.go_to(1);
    const std::string ref = platform::padl(platform::alltrim(db::field_text(n, "odnosnik")), 15);
    const auto stored = [&](const char* dokument, const char* odnosnik, bool order) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(dokument)},
                         {"odnosnik", Value(odnosnik)},
                         {"dok_obcego", Value("   ")},
                         {"nr_obcego", Value(ref)},
                         {"czy_nic", Value(order)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odnosnik)},
                        {"nr_poz", Value("    1")},
                        {"nr_poz_gl", Value("    1")},
                        {"material", Value("T5")},
                        {"magazyn", Value(2)},
                        {"ilosc", Value(5)},
                        {"il_analit", Value(5)},
                        {"cena", Value(1.00)}});
    };
    stored("Fa ", "ZZZZZ1", false);
    stored("Fk ", "ZZZZZ2", true);
    const Value day(platform::make_date(2024, 3, 15));
    const uint32_t fk = device_document("Fk ", "0001", 3, -49.20, {{"T5", -10, 4.00}},
                                        {{"pierw_nr", Value("0012")}, {"pierw_data", day}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk, "status"), 3);
    EXPECT_EQ(num(t5, "ilosc"), 10);
    EXPECT_EQ(num(a, "ilosc"), 10);
    n.go_bottom();
    EXPECT_EQ(platform::rtrim(db::field_text(n, "nr_dowodu")), "1/W1/2024");
    EXPECT_EQ(db::field_num(n, "wartosc"), -40.00);
    EXPECT_EQ(db::field_num(n, "kw_podatku"), -9.20);
}

// A return line whose quantity grew on the device (a positive quantity) is no return: the return
// is refused with the line's error and writes nothing, the stock stays.
TEST_F(PostingTest, AReturnLineWithAPositiveQuantityIsRefused) {
    device_document("Fa ", "0012", 1, 61.50, {{"T1", 10, 5.00}});
    ASSERT_TRUE(post());
    const double before = num(t1, "ilosc");
    const size_t lines = rows("pozycje", {"material"}).size();
    const uint32_t fk = device_document(
        "Fk ", "0001", 3, 30.75, {{"T1", 5, 5.00}},
        {{"pierw_nr", Value("0012")}, {"pierw_data", Value(platform::make_date(2024, 3, 15))}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk, "status"), 2);
    EXPECT_EQ(device_num("set_nagl", fk, "blad"), 10);
    db::WorkArea& sp = area("set_poz");
    bool found = false;
    for (sp.go_top(); !sp.eof(); sp.skip(1))
        if (db::field_text(sp, "dokument").substr(0, 2) == "Fk") {
            found = true;
            EXPECT_EQ(db::field_num(sp, "blad"), 10);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(rows("pozycje", {"material"}).size(), lines);
    EXPECT_EQ(num(t1, "ilosc"), before);
    EXPECT_EQ(platform::rtrim(vs::blad_poz(10)), _p("Bl`e`dna ilos`c` zwrotu."));
}

// Two lots of one price are two records: each gives what it has.
TEST_F(PostingTest, TwoLotsOfOnePriceAreIssuedEachFromItsOwnRecord) {
    const uint32_t t4 = card("T4", 2, 0, 4, {{"vat_symbol", Value("S")}});
    const uint32_t a = analytic("T4", 2, 2.00, 2), b = analytic("T4", 2, 2.00, 2);
    const uint32_t r = device_document("Fa ", "0012", 1, 18.45, {{"T4", 3, 5.00}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", r, "status"), 3);
    EXPECT_EQ(num(t4, "ilosc"), 1);
    EXPECT_EQ(num(a, "ilosc"), 0);
    EXPECT_EQ(num(b, "ilosc"), 1);
    EXPECT_EQ(rows("pozycje", {"nr_poz", "il_analit", "cena"}),
              (std::vector<std::string>{"    1|2.00|2.00", "    0|1.00|2.00"}));
}

// The header's VAT is the document's VAT structure: worked out once per rate for a kind of the
// VAT register (an invoice, a goods issue), the sum of the lines' VAT for a kind outside it (a
// simplified bill and an order, whose register kind is blank). Three lines of 0.33 net at 23%:
// 0.08 VAT each, 0.24 together, against 0.23 from the rate's net of 0.99.
TEST_F(PostingTest, TheHeaderVatFollowsTheKindsVatStructure) {
    struct Case {
        const char* dokument;
        const char* numer;
        int rodz_dok;
    } cases[] = {{"Fa ", "0021", 1}, {"Wz ", "0022", 5}, {"Ru ", "0023", 2}, {"Zm ", "0024", 10}};
    for (const Case& c : cases) {
        const uint32_t r = device_document(c.dokument, c.numer, c.rodz_dok, 1.23,
                                           {{"T1", 1, 0.33}, {"T2", 1, 0.33}, {"T1", 1, 0.33}});
        ASSERT_TRUE(post());
        EXPECT_EQ(device_num("set_nagl", r, "status"), 3) << c.dokument;
    }
    EXPECT_EQ(
        rows("naglowek", {"dokument", "kw_podatku", "wartosc"}),
        (std::vector<std::string>{"Fa|0.23|1.00", "Wz|0.23|1.00", "Ru|0.24|0.99", "Zm|0.24|0.99"}));
    for (const std::string& l : rows("pozycje", {"nr_poz_gl", "wartosc_p", "kw_podatku"}))
        EXPECT_EQ(l.substr(5), "|0.33|0.08") << l;
}

// A receipts report is priced gross: the device's net price plus its VAT is the sale price, the
// discount is taken off that price and the discounted price rounded (5% of 1.30 is 0.065:
// 1.235 rounds to 1.24), the line's VAT is split off its gross value with the rate's share of
// 18.70%, and the header's net and VAT come from the gross of the rate (14.78: VAT 2.76), not
// from the device's total.
TEST_F(PostingTest, AReceiptsReportIsPricedFromItsGrossValues) {
    const char* kinds = "Fa Ru Fk Fk Wz       Pa    Zm ";
    change_device({{"doki", Value(kinds)}});
    ASSERT_TRUE(vs::zapisz_szabl(kinds, "W1", Value("nur")));
    set("sp_stawki", Value(false));
    const uint32_t r =
        device_document("Pa ", "0031", 8, 15.00, {{"T1", 1, 10.00}, {"T2", 2, 1.06, 5}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", r, "status"), 3);
    EXPECT_EQ(device_num("set_nagl", r, "blad"), 0);
    EXPECT_EQ(rows("pozycje", {"material", "ilosc", "cena_sp", "bon_proc", "cena_pobon",
                               "wartosc_p", "kw_podatku", "wart_obl", "bonifik_p"}),
              (std::vector<std::string>{"T1|1.00|12.30|0.00|12.30|10.00|2.30|10.00|0.00",
                                        "T2|2.00|1.30|5.00|1.24|2.02|0.46|2.11|0.09"}));
    EXPECT_EQ(rows("naglowek", {"dokument", "od_brutta", "wartosc", "kw_podatku", "bonifik_n"}),
              (std::vector<std::string>{"Pa|T|12.02|2.76|0.09"}));
    EXPECT_EQ(num(t1, "ilosc"), 9);
    EXPECT_EQ(num(t2, "ilosc"), 3);
}

// The tax-obligation date of a device document is its document date, whatever the station's
// rule for proposing one from an editor's dates: the device carries no delivery date to apply it
// to (the rule of the payment term would give 29 March).
TEST_F(PostingTest, TheTaxObligationDateIsTheDocumentDate) {
    set("p_obowiaz", Value(3));
    device_document("Fa ", "0041", 1, 12.30, {{"T2", 1, 10.00}});
    ASSERT_TRUE(post());
    EXPECT_EQ(rows("naglowek", {"data_dok", "data_plat", "data_obow"}),
              (std::vector<std::string>{"20240315|20240329|20240315"}));
}

// The kind's last own number follows a posted document only upwards: 12 leaves 20, 25 raises it.
TEST_F(PostingTest, TheKindsOwnNumberNeverGoesDown) {
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Fa ")));
    const uint32_t kind = d.recno();
    {
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "nr_dow_os", Value(20));
        d.table().flush_record();
        db::_db_unlock();
    }
    for (const auto& [numer, expected] : {std::pair{"0012", 20}, {"0025", 25}}) {
        device_document("Fa ", numer, 1, 6.15, {{"T2", 1, 5.00}});
        ASSERT_TRUE(post());
        d.go_to(kind);
        EXPECT_EQ(db::field_num(d, "nr_dow_os"), expected) << numer;
    }
}

// Documents read from the device's files (an invoice and its return) go the whole road: read,
// posted, their stock taken and given back.
TEST_F(PostingTest, DocumentsReadFromTheDeviceFilesArePosted) {
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("     7")}, {"skrot", Value("NOWAK")}});
    const auto header = [](const std::string& number, const std::string& total,
                           const std::string& primary = "", const std::string& primary_date = "") {
        return quoted({"7", "240312", "2402", number, "240326", "P", "x", total, "", "", "", "",
                       "0", primary, primary_date, "0"});
    };
    const auto item = [](const std::string& code, const std::string& qty, const std::string& price,
                         const std::string& number) {
        return quoted({code, qty, price, number, ""});
    };
    device_file("JAN.fan", header("12", "61.50"));
    device_file("JAN.fae", item("T1", "10", "5", "12"));
    device_file("JAN.fkn", header("1", "-30.75", "12", "240312"));
    device_file("JAN.fke", item("T1", "-5", "5", "1"));
    ASSERT_TRUE(vs::set_f2b(1, report));
    ASSERT_TRUE(vs::set_f2b(3, report));
    ASSERT_TRUE(post());
    EXPECT_EQ(rows("set_nagl", {"dokument", "status", "blad"}),
              (std::vector<std::string>{"Fa|3.00|0.00", "Fk|3.00|0.00"}));
    EXPECT_EQ(rows("naglowek",
                   {"nr_dowodu", "data_dok", "kontrahent", "forma_plat", "wartosc", "kw_podatku"}),
              (std::vector<std::string>{"12/W1/2024|20240312|     7|przelew|50.00|11.50",
                                        "1/W1/2024|20240312|     7|przelew|-25.00|-5.75"}));
    EXPECT_EQ(num(t1, "ilosc"), 5);
    EXPECT_EQ(num(t1_lots[2], "ilosc"), 2);
}

// A document refused by a check or by one of its lines leaves nothing in NAGLOWEK, POZYCJE
// and STAN_MAG, and tells its code (and its line's).
TEST_F(PostingTest, ARefusedDocumentLeavesNoTraceInTheSharedTables) {
    struct Case {
        const char* what;
        std::string dokument;
        int rodz_dok;
        std::vector<DeviceLine> lines;
        int blad, line_blad;
        double brak = 0;
    } cases[] = {
        {"kind not posted", "Wz ", 6, {{"T2", 1, 1}}, 11, 0},
        {"kind not in DOKUMENT", "Xx ", 1, {{"T2", 1, 1}}, 1, 0},
        {"no lines", "Fa ", 1, {}, 2, 0},
        {"goods not in the warehouse", "Fa ", 1, {{"T2", 1, 1}, {"T9", 1, 1}}, 10, 1},
        {"short of stock", "Fa ", 1, {{"T1", 2, 1}, {"T2", 6, 1}}, 10, 3, 1},
        {"no lot", "Ru ", 2, {{"T3", 1, 1}}, 10, 5},
        {"return without its primary", "Fk ", 3, {{"T1", -1, 1}}, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zel_test::TablesState before = shared_state();
        const uint32_t r = device_document(c.dokument, "0050", c.rodz_dok, 1, c.lines,
                                           {{"pierw_nr", Value("0099")}});
        ASSERT_TRUE(post());
        EXPECT_EQ(device_num("set_nagl", r, "status"), 2);
        EXPECT_EQ(device_num("set_nagl", r, "blad"), c.blad);
        if (c.line_blad) {
            db::WorkArea& p = area("set_poz");
            p.go_bottom();
            EXPECT_EQ(db::field_num(p, "blad"), c.line_blad);
            EXPECT_EQ(db::field_num(p, "brak"), c.brak);
        }
        EXPECT_TRUE(shared_state() == before);
        // The next case starts from an empty device.
        ASSERT_TRUE(vs::set_zap_pos());
    }
}

// A contractor the register does not hold, whose entry the operator gives up (Esc, then yes):
// the document is refused under its own code, 9 "Nie okreslono kontrahenta.", in the device and
// in the run report, and leaves no trace in the shared tables.
TEST_F(PostingTest, AContractorGivenUpRefusesTheDocumentUnderItsCode) {
    const zel_test::TablesState before = shared_state();
    const uint32_t r = device_document("Fa ", "0050", 1, 12.30, {{"T1", 2, 5.00}},
                                       {{"kontrahent", Value("000099")}});
    keys().key(term::K_ESC).key('T');
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", r, "status"), 2);
    EXPECT_EQ(device_num("set_nagl", r, "blad"), 9);
    const std::vector<std::string> report = posting_report();
    EXPECT_NE(std::find(report.begin(), report.end(), platform::rtrim(vs::set_op_bledu(9))),
              report.end());
    EXPECT_EQ(platform::rtrim(vs::set_op_bledu(9)), _p("Nie okres`lono kontrahenta."));
    EXPECT_TRUE(shared_state() == before);
    EXPECT_EQ(keys().pending(), 0u);
}

// A return's primary document is the one of its printed number exactly: an invoice of another
// device whose version text begins with this one's (12/2024/W12 beside 12/2024/W1) is not it,
// and the return without its own primary gives no stock back.
TEST_F(PostingTest, AReturnsPrimaryIsItsNumberNotOneBeginningWithIt) {
    change_device({{"wersja", Value("W12")}});
    ASSERT_TRUE(vs::zapisz_szabl(kDeviceKinds, "W12", Value("nru")));
    device_document("Fa ", "0012", 1, 61.50, {{"T1", 10, 5.00}});
    ASSERT_TRUE(post());
    ASSERT_EQ(rows("naglowek", {"nr_dowodu"}), std::vector<std::string>{"12/2024/W12"});
    change_device({{"wersja", Value("W1")}});
    ASSERT_TRUE(vs::zapisz_szabl(kDeviceKinds, "W1", Value("nru")));
    const zel_test::TablesState before = shared_state();
    const uint32_t fk = device_document(
        "Fk ", "0001", 3, -30.75, {{"T1", -5, 5.00}},
        {{"pierw_nr", Value("0012")}, {"pierw_data", Value(platform::make_date(2024, 3, 15))}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk, "status"), 2);
    EXPECT_EQ(device_num("set_nagl", fk, "blad"), 6);
    EXPECT_TRUE(shared_state() == before);
}

TEST_F(PostingTest, AKindTemplateNotTheDevicesIsRefused) {
    change_device({{"wersja", Value("W2")}});
    const uint32_t r = device_document("Fa ", "0012", 1, 6.15, {{"T1", 1, 5.00}});
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", r, "blad"), 13);
    EXPECT_EQ(area("naglowek").table().record_count(), 0u);
}

TEST_F(PostingTest, WithNothingMarkedOrTheTablesHeldTheReportSaysSo) {
    ASSERT_TRUE(post());
    std::vector<std::string> report = posting_report();
    ASSERT_EQ(report.size(), 5u);
    EXPECT_EQ(report[1], "");
    EXPECT_EQ(report[2], "Brak dokumento`w do przesyl`u.");

    const uint32_t r = device_document("Fa ", "0012", 1, 6.15, {{"T1", 1, 5.00}});
    {
        stock_testing::ForeignLock held = stock_testing::ForeignLock::table(table_path("pozycje"));
        ASSERT_TRUE(post());
    }
    report = posting_report();
    ASSERT_EQ(report.size(), 5u);
    EXPECT_EQ(report[2], "Nie udana pro`ba blokady baz danych");
    EXPECT_EQ(device_num("set_nagl", r, "status"), 1);
    EXPECT_EQ(area("naglowek").table().record_count(), 0u);
    // Nothing of the run stays locked: the document posts now.
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", r, "status"), 3);
}

// A document posted again under the same number replaces the one posted before only when the
// operator says so; the stock is then taken once, not twice.
TEST_F(PostingTest, AnExistingDocumentIsReplacedOnlyAtTheOperatorsWord) {
    const uint32_t r = device_document("Fa ", "0012", 1, 12.30, {{"T1", 2, 5.00}});
    ASSERT_TRUE(post());
    ASSERT_EQ(num(t1, "ilosc"), 8);
    const auto again = [&](int answer) {
        db::WorkArea& s = area("set_nagl");
        s.go_to(r);
        put(s, "status", Value(1));
        s.table().flush_record();
        keys().key(answer);
        return post();
    };
    ASSERT_TRUE(again('N'));
    EXPECT_EQ(device_num("set_nagl", r, "blad"), 4);
    EXPECT_EQ(rows("naglowek", {"nr_dowodu"}), std::vector<std::string>{"12/W1/2024"});

    ASSERT_TRUE(again('T'));
    EXPECT_EQ(device_num("set_nagl", r, "status"), 3);
    EXPECT_EQ(rows("naglowek", {"nr_dowodu"}), std::vector<std::string>{"12/W1/2024"});
    EXPECT_EQ(rows("pozycje", {"material", "ilosc", "il_analit"}),
              std::vector<std::string>{"T1|2.00|2.00"});
    EXPECT_EQ(num(t1, "ilosc"), 8);
    EXPECT_EQ(num(t1_lots[0], "ilosc"), 2);
    EXPECT_EQ(log_lines(6004), std::vector<std::string>{"SET: Fa  0012- skasowany"});
}

// A return posted again in place of the one posted before: the stock the old return gave back is
// taken off again with it, so the lots hold what one return gave them (B 2 and C 3 of the 5).
TEST_F(PostingTest, AReturnReplacedGivesItsStockBackOnce) {
    const uint32_t t5 = card("T5", 2, 0, 10, {{"vat_symbol", Value("S")}});
    const uint32_t a = analytic("T5", 2, 1.00, 4), b = analytic("T5", 2, 2.00, 3),
                   c = analytic("T5", 2, 3.00, 3);
    device_document("Fa ", "0012", 1, 49.20, {{"T5", 10, 4.00}});
    const uint32_t fk = device_document(
        "Fk ", "0001", 3, -24.60, {{"T5", -5, 4.00}},
        {{"pierw_nr", Value("0012")}, {"pierw_data", Value(platform::make_date(2024, 3, 15))}});
    ASSERT_TRUE(post());
    db::WorkArea& s = area("set_nagl");
    s.go_to(fk);
    put(s, "status", Value(1));
    s.table().flush_record();
    keys().key('T');
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fk, "status"), 3);
    EXPECT_EQ(rows("naglowek", {"nr_dowodu"}),
              (std::vector<std::string>{"12/W1/2024", "1/W1/2024"}));
    EXPECT_EQ(num(t5, "ilosc"), 5);
    EXPECT_EQ(num(a, "ilosc"), 0);
    EXPECT_EQ(num(b, "ilosc"), 2);
    EXPECT_EQ(num(c, "ilosc"), 3);
}

// A document posted again in place of the one posted before gives each lot of one price back
// what the old document moved in it before the new one moves stock. Lots A of 3 and B of 4 at
// 2.00, an invoice of 7 (3 from A, 4 from B) and a return of 5 against it (4 back to B, 1 to A):
// the invoice posted again for 3 gets its 3 and 4 back and takes 3 from A again, leaving A 1 and
// B 8; the return posted again for 2 takes its 4 from B and its 1 from A and gives 2 to B,
// leaving A 0 and B 2.
TEST_F(PostingTest, AReplacedDocumentGivesEachLotOfOnePriceBackItsOwnShare) {
    struct Case {
        bool invoice;
        double a, b, card;
    } cases[] = {{true, 1, 8, 9}, {false, 0, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoice ? "invoice" : "return");
        TearDown();
        SetUp();
        const uint32_t t4 = card("T4", 2, 0, 7, {{"vat_symbol", Value("S")}});
        const uint32_t a = analytic("T4", 2, 2.00, 3), b = analytic("T4", 2, 2.00, 4);
        const uint32_t fa = device_document("Fa ", "0012", 1, 43.05, {{"T4", 7, 5.00}});
        const uint32_t fk = device_document(
            "Fk ", "0001", 3, -30.75, {{"T4", -5, 5.00}},
            {{"pierw_nr", Value("0012")}, {"pierw_data", Value(platform::make_date(2024, 3, 15))}});
        ASSERT_TRUE(post());
        ASSERT_EQ(num(a, "ilosc"), 1);
        ASSERT_EQ(num(b, "ilosc"), 4);
        db::WorkArea& s = area("set_nagl");
        s.go_to(c.invoice ? fa : fk);
        put(s, "status", Value(1));
        put(s, "suma", Value(c.invoice ? 18.45 : -12.30));
        s.table().flush_record();
        db::WorkArea& sp = area("set_poz");
        for (sp.go_top(); !sp.eof(); sp.skip(1))
            if (db::field_text(sp, "dokument").substr(0, 2) == (c.invoice ? "Fa" : "Fk")) {
                put(sp, "ile", Value(c.invoice ? 3 : -2));
                sp.table().flush_record();
            }
        keys().key('T');
        ASSERT_TRUE(post());
        EXPECT_EQ(device_num("set_nagl", c.invoice ? fa : fk, "status"), 3);
        EXPECT_EQ(num(a, "ilosc"), c.a);
        EXPECT_EQ(num(b, "ilosc"), c.b);
        EXPECT_EQ(num(t4, "ilosc"), c.card);
    }
}

// A primary document posted again in place of the one posted before: the return posted against
// the old one points at its replacement (the reference of the primary in the return's nr_obcego,
// right-aligned in 15), not at the deleted document. References: the old invoice 1, the return 2,
// the replacement 3.
TEST_F(PostingTest, AReplacedPrimarysReturnPointsAtItsReplacement) {
    card("T5", 2, 0, 10, {{"vat_symbol", Value("S")}});
    analytic("T5", 2, 1.00, 10);
    const uint32_t fa = device_document("Fa ", "0012", 1, 49.20, {{"T5", 10, 4.00}});
    device_document(
        "Fk ", "0001", 3, -24.60, {{"T5", -5, 4.00}},
        {{"pierw_nr", Value("0012")}, {"pierw_data", Value(platform::make_date(2024, 3, 15))}});
    ASSERT_TRUE(post());
    ASSERT_EQ(rows("naglowek", {"dokument", "odnosnik", "nr_obcego"}),
              (std::vector<std::string>{"Fa|     1|", "Fk|     2|              1"}));
    db::WorkArea& s = area("set_nagl");
    s.go_to(fa);
    put(s, "status", Value(1));
    s.table().flush_record();
    keys().key('T');
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fa, "status"), 3);
    EXPECT_EQ(rows("naglowek", {"dokument", "odnosnik", "nr_obcego"}),
              (std::vector<std::string>{"Fk|     2|              3", "Fa|     3|"}));
}

// A document the deletion refuses (its e-invoice synchronised with the e-invoice system) is not
// replaced: the deletion's failure is said and logged, the device document fails with the
// number's error, and nothing is written, so the old document stays with its stock taken once.
TEST_F(PostingTest, ADocumentTheDeletionRefusesIsNotReplaced) {
    const uint32_t r = device_document("Fa ", "0012", 1, 12.30, {{"T1", 2, 5.00}});
    ASSERT_TRUE(post());
    {
        db::WorkArea& n = area("naglowek");
        n.go_top();
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        put(n, "plik_ksef", Value("FA12.XML"));
        n.table().flush_record();
        db::_db_unlock(0);
        const std::string synchr = db::przeds_path() + "/KSEF_XML/EKSPORT/SYNCHR";
        std::filesystem::create_directories(synchr);
        std::ofstream(synchr + "/FA12.XML") << "<Faktura/>";
    }
    const zel_test::TablesState before = shared_state();
    db::WorkArea& s = area("set_nagl");
    s.go_to(r);
    put(s, "status", Value(1));
    s.table().flush_record();
    std::string said;
    keys().key('T').action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(post());
    EXPECT_NE(said.find("nie został usunięty z baz Vorny !"), std::string::npos) << said;
    EXPECT_EQ(device_num("set_nagl", r, "status"), 2);
    EXPECT_EQ(device_num("set_nagl", r, "blad"), 4);
    EXPECT_TRUE(shared_state() == before);
    EXPECT_EQ(num(t1, "ilosc"), 8);
    EXPECT_EQ(log_lines(6004), std::vector<std::string>{"SET: Fa  0012- nie udane kasowanie"});
}

// A document of the office holding the kind and number (not written by a posting of this
// device) is never replaced: the clash is said naming both, nothing is asked, the office
// document stays whole and the device document waits with the number's error.
TEST_F(PostingTest, AnOfficeDocumentOfTheSameNumberIsNeverReplaced) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fa ")},
                     {"numer", Value("    12")},
                     {"nr_dowodu", Value("12/W1/2024")},
                     {"odnosnik", Value("   777")},
                     {"czas", Value("08:00:00")}});
    const zel_test::TablesState before = shared_state();
    const uint32_t r = device_document("Fa ", "0012", 1, 12.30, {{"T1", 2, 5.00}});
    std::string said;
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(post());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("Fa 12/W1/2024"), std::string::npos) << said;
    EXPECT_NE(said.find("777"), std::string::npos) << said;
    EXPECT_EQ(said.find("Zastąpić"), std::string::npos) << said;
    EXPECT_EQ(device_num("set_nagl", r, "status"), 2);
    EXPECT_EQ(device_num("set_nagl", r, "blad"), 4);
    EXPECT_TRUE(shared_state() == before);
    EXPECT_TRUE(log_lines(6004).empty());
}

// An order whose number is taken gets a new one: the window proposes the kind's last number + 1.
TEST_F(PostingTest, AnOrderWhoseNumberIsTakenIsGivenANewOne) {
    device_document("Zm ", "0003", 10, 21.60, {{"T3", 2, 10.00}});
    ASSERT_TRUE(post());
    ASSERT_TRUE(vs::set_zap_pos());
    const uint32_t r = device_document("Zm ", "0003", 10, 10.80, {{"T3", 1, 10.00}});
    keys()
        .key(term::K_RIGHT)  // "Nowy numer"
        .key(term::K_ENTER)
        .key(term::K_ENTER)   // the proposal, 4
        .key(term::K_ENTER);  // "Czy wprowadzony numer jest poprawny ?" yes
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", r, "status"), 3);
    EXPECT_EQ(rows("naglowek", {"numer", "nr_dowodu"}),
              (std::vector<std::string>{"     3|3/W1/2024", "     4|4/W1/2024"}));
}

// A replacement whose writing fails keeps the document it was to replace.
TEST_F(PostingTest, AReplacementThatFailsKeepsTheOldDocument) {
    const uint32_t r = device_document("Fa ", "0012", 1, 12.30, {{"T1", 2, 5.00}});
    ASSERT_TRUE(post());
    const zel_test::TablesState before = shared_state();
    db::WorkArea& p = area("set_poz");
    p.go_top();
    put(p, "kod", Value("T9"));
    p.table().flush_record();
    db::WorkArea& s = area("set_nagl");
    s.go_to(r);
    put(s, "status", Value(1));
    s.table().flush_record();
    keys().key('T');
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", r, "blad"), 10);
    EXPECT_TRUE(shared_state() == before);
}

TEST_F(PostingTest, TemplatesGoIntoTheAssignedKindsOnly) {
    ASSERT_TRUE(vs::zapisz_szabl("Ru ???Wz ", " A7 ", Value("nru")));
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    const auto szablon = [&](const char* kind) {
        EXPECT_TRUE(d.seek(Value(std::string("00011") + kind))) << kind;
        return platform::rtrim(db::field_text(d, "szablon"));
    };
    EXPECT_EQ(szablon("Ru "), "****/!!!!/A7");
    EXPECT_EQ(szablon("Wz "), "****/!!!!/A7");
    EXPECT_EQ(szablon("Fa "), "****/W1/!!!!");
    EXPECT_FALSE(vs::zapisz_szabl("??????   ", "A7", Value("nur")));
    EXPECT_FALSE(vs::zapisz_szabl("Fa ", "  ", Value("nur")));
    // The choice window when no code is given: Esc stores nothing.
    keys().key(term::K_ESC);
    EXPECT_FALSE(vs::zapisz_szabl("Fa ", "B5"));
    EXPECT_EQ(szablon("Fa "), "****/W1/!!!!");

    EXPECT_TRUE(vs::ok_szablon("****/A7/!!!!        ", "A7"));
    EXPECT_TRUE(vs::ok_szablon("****/!!!!/A7", " A7 "));
    EXPECT_FALSE(vs::ok_szablon("****/a7/!!!!", "A7"));
}

// The question before the kinds take a new template lists each kind in a row of its own: the
// rows stand in one column whether the kind's name holds Polish letters or not.
TEST_F(PostingTest, TheKindsOfTheNewNumberingStandInOneColumn) {
    // The kinds' rows of the question, each from its kind symbol to its new template.
    std::vector<std::string> rows;
    keys().key(term::K_ENTER);  // the first template
    keys()
        .action([&] {
            for (int r = 0; r <= term::maxrow(); ++r) {
                const std::string line = term::text_at(r, 0, term::maxcol() + 1);
                if (line.find("-> ****/B5/!!!!") != std::string::npos) rows.push_back(line);
            }
        })
        .key('N');
    EXPECT_FALSE(vs::zapisz_szabl("Fa Ru Wz ", "B5"));
    EXPECT_EQ(keys().pending(), 0u);
    // "Wydanie zewnętrzne" holds a Polish letter; the other two names none.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[2].find("Wz  Wydanie zewnętrzne"), std::string::npos) << rows[2];
    EXPECT_EQ(rows[1],
              platform::strtran(rows[0], "Fa  Faktura VAT         ", "Ru  Rachunek uproszczony"))
        << rows[0] << "\n"
        << rows[1];
    EXPECT_EQ(rows[2],
              platform::strtran(rows[0], "Fa  Faktura VAT         ", "Wz  Wydanie zewnętrzne  "))
        << rows[0] << "\n"
        << rows[2];
}

// A save whose checks fail writes nothing of the record but still offers the numbering-template
// choice for the device's kinds, from the record as it stands.
TEST_F(PostingTest, ASaveWhoseChecksFailStillOffersTheTemplates) {
    db::WorkArea& w = area("setslo");
    w.go_to(device);
    const std::string name = db::field_text(w, "nazwa");
    vs::DeviceValues v;
    v.nazwa = "Van 9";
    v.wersja = "W1";
    v.uzytkownik = "JAN";
    v.max_tow = 10;
    v.max_kontr = 10;
    v.program = "set.bat";  // refused by the program-name check
    std::string said, offered;
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    keys().action([&] { offered = term::screen_text(); }).key(term::K_ESC);
    EXPECT_FALSE(vs::set_zap_set(v));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("SET.BAT"), std::string::npos) << said;
    EXPECT_NE(offered.find("Wybierz szablon numeru dokumentów SETa:"), std::string::npos)
        << offered;
    w.go_to(device);
    EXPECT_EQ(db::field_text(w, "nazwa"), name);
    EXPECT_EQ(platform::rtrim(db::field_text(w, "program")).find("set.bat"), std::string::npos);
}

TEST(PostingTexts, CodesOutsideTheTablesAreBlankAndTextsKeepTheirWidths) {
    EXPECT_EQ(vs::set_op_bledu(0), std::string(40, ' '));
    EXPECT_EQ(vs::set_op_bledu(14), std::string(40, ' '));
    EXPECT_EQ(vs::set_op_bledu(3),
              platform::padr(_p("Brak blokady rekordu w bazie dokumento`w."), 40));
    EXPECT_EQ(vs::blad_poz(11), std::string(35, ' '));
    EXPECT_EQ(vs::blad_poz(8).size(), 35u);
    EXPECT_EQ(platform::rtrim(vs::blad_poz(7)), platform::rtrim(vs::blad_poz(9)) + ".");
}

}  // namespace
