// Whole item tables printed to a report file and compared line by line with reviewed expected
// printouts: a sale invoice over three pages with the carry-over, a purchase correction with
// its tables before and after, and a currency invoice.
#include "platform/term/keyboard.h"
#include "tests/print/table/table_fixture.h"

using namespace print_table_testing;
using platform::Value;

namespace {

// Seven columns on one line at positions 1 to 7. The widths add up to 75 and each column takes 3
// more characters for bars and spaces: 75 + 21 = 96, the full ile_znakow.
const std::vector<ColumnDef> kInvoice = {
    {1, "1.0103  ", "Lp"},          {2, "1.0220l ", "Nazwa towaru"}, {4, "1.0308  ", "Ilos`c`"},
    {5, "1.0410  ", "Cena"},        {9, "1.0512  ", "Wart.netto"},   {11, "1.0610  ", "VAT"},
    {13, "1.0712  ", "Wart.brutto"}};

void print_page_header() {
    // The array needs a name: looping over page_header().arr() directly would let the temporary
    // die before the loop reads it.
    const Value head = page_header();
    for (const Value& l : head.arr()) platform::tk::dev_linia(l);
}

// Stands in for the document's footer after the table. print_table announces 2 footer lines by
// default, as many as the invoice test prints.
void print_footer(int lines) {
    for (int i = 1; i <= lines; ++i)
        platform::tk::dev_linia(Value("Stopka dokumentu, wiersz " + std::to_string(i)));
}

}  // namespace

TEST_F(PrinttablesTable, GoldenInvoiceOverThreePages) {
    add_form("A", kInvoice);
    std::vector<Item> items;
    for (int i = 1; i <= 20; ++i) {
        const std::string m = std::string("T").append(std::to_string(100 + i));
        add_card(m, "Towar numer " + std::to_string(i));
        // Quantity and price both change with i (item 3 is 3 x 13.00 = 39.00), so a lost or
        // repeated item alters the totals.
        items.push_back({m, static_cast<double>(i), 10.0 + i});
    }
    add_document("000001", items);
    print_page_header();
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t));
    print_footer(2);
    expect_golden("invoice_pages.txt");

    // Two page breaks: the document now stands on page 3, the next page would be 4.
    EXPECT_EQ(nr_str.num(), 4);
    double net = 0, vat = 0;
    // Rounds per item just as add_document does; the net comes to 4970.00 and the VAT to 1143.10.
    for (int i = 1; i <= 20; ++i) {
        const double n = platform::e_round(i * (10.0 + i), 2);
        net += n;
        vat += platform::e_round(n * 0.23, 2);
    }
    EXPECT_NEAR(t.w_obl.num(), net, 1e-6);
    // No item has a discount, so the net after discount equals the value before it.
    EXPECT_NEAR(t.w_bon.num(), net, 1e-6);
    EXPECT_NEAR(t.w_pod.num(), vat, 1e-6);
    EXPECT_NEAR(t.brut.num(), net + vat, 1e-6);
    // The items have no kurs, so their currency amounts are stored as 0.
    EXPECT_EQ(t.ww_obl.num(), 0);
}

TEST_F(PrinttablesTable, GoldenPurchaseCorrectionBeforeAndAfter) {
    set("p_licz_wie", Value(60));
    add_form("A", kInvoice);
    add_card("K1", "Kabel miedziany");
    add_card("K2", "Wtyczka");
    // cena_sp is 0, so every stored sale amount and VAT is 0 too; the totals below can come only
    // from cena (12.50, 3.00) and old_cw (14.00, 3.20).
    add_document("000002", {{"K1", 10, 0, 12.50, "S", 14.00}, {"K2", 4, 0, 3.00, "S", 3.20}});
    print_page_header();
    Totals before, after;
    // "t2" prints the table at the previous prices: 10 x 14.00 + 4 x 3.20 = 152.80.
    ASSERT_TRUE(print_table("A", "000002", before, "zakup", Value("t2")));
    platform::tk::dev_linia(Value("Po korekcie:"));
    ASSERT_TRUE(print_table("A", "000002", after, "zakup", Value("t")));
    print_footer(1);
    expect_golden("purchase_correction.txt");
    // Before: at the old prices; after: at the corrected ones.
    EXPECT_NEAR(before.w_obl.num(), 152.80, 1e-6);
    // VAT is rounded per item: 12.80 x 0.23 = 2.944 counts as 2.94.
    EXPECT_NEAR(before.w_pod.num(), 32.20 + 2.94, 1e-6);
    // 10 x 12.50 + 4 x 3.00 = 137.00, with VAT 28.75 + 2.76 = 31.51.
    EXPECT_NEAR(after.w_bon.num(), 137.00, 1e-6);
    EXPECT_NEAR(after.w_pod.num(), 31.51, 1e-6);
    EXPECT_NEAR(after.brut.num(), 168.51, 1e-6);
}

TEST_F(PrinttablesTable, GoldenCurrencyInvoice) {
    add_form("A", {{1, "1.0103  ", "Lp"},
                   {2, "1.0220l ", "Nazwa towaru"},
                   {4, "1.0308  ", "Ilos`c`"},
                   {25, "1.0410  ", "Cena EUR"},
                   {28, "1.0512  ", "Netto EUR"},
                   {29, "1.0610  ", "VAT EUR"},
                   {30, "1.0712  ", "Brutto EUR"},
                   {6, "2.0512  ", "Netto PLN"},
                   {11, "2.0610  ", "VAT PLN"},
                   {13, "2.0712  ", "Brutto PLN"}});
    set("p_licz_wie", Value(60));
    add_card("E1", "Usluga tlumaczenia");
    add_card("E2", "Slownik");
    // At rate 4.0, E1 is 1200.00 PLN or 300.00 EUR, and E2 is 172.00 PLN or 43.00 EUR.
    add_document("000003",
                 {{"E1", 3, 400.00, 0, "S", 0, "t", 4.0}, {"E2", 2, 86.00, 0, "S", 0, "t", 4.0}},
                 "EUR");
    print_page_header();
    Totals t;
    ASSERT_TRUE(print_table("A", "000003", t));
    print_footer(1);
    expect_golden("currency_invoice.txt");
    EXPECT_NEAR(t.ww_obl.num(), 343.00, 1e-6);
    // E1's VAT of 276.00 PLN gives 69.00 and E2's 39.56 gives 9.89, together 78.89.
    EXPECT_NEAR(t.ww_pod.num(), 78.89, 1e-6);
    EXPECT_NEAR(t.w_brut.num(), 421.89, 1e-6);
    EXPECT_NEAR(t.w_obl.num(), 1372.00, 1e-6);
}
