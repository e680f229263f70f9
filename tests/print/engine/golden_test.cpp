// Golden printouts of small fixture documents: an invoice, a correction with the corrected
// document's data, a currency invoice. Each printout is compared line by line with a reviewed
// text in golden/.
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/term/backend.h"
#include "print/engine/others.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace print_testing {
namespace {

// The engine fills in the # codes. The text before ~~ belongs above the item table and the totals
// after it below, up to ~@. The last line says in Polish that it is not printed, so it must stay
// behind ~@ to show that the engine stops there. Polish letters are spelt with a backquote after
// the base letter, as in Wartos`c`.
const char* const kInvoice =
    "{b_on}#02{b_off}\n"
    "#05 #06, #03#04\n"
    "NIP: #66   Konto: #08\n"
    "\n"
    "{e_on}FAKTURA VAT nr #11{e_off}   #37\n"
    "Data wystawienia: #01   Data sprzedax`y: #67\n"
    "Nabywca: #12(30) NIP: #65\n"
    "         #15 #16\n"
    "         #13#14\n"
    "&&61Skrot: #61\n"
    "&&DDOdbiorca: #DD\n"
    "Forma pl`atnos`ci: #50\n"
    "Termin pl`atnos`ci: #51\n"
    "~~\n"
    "Wartos`c` netto:#22\n"
    "Podatek VAT:    #23\n"
    "Do zapl`aty:    #36\n"
    "Sl`ownie: #32\n"
    "Razem z rabatem: @@#22+#23@@\n"
    "Wystawil`: #38\n"
    "~@\n"
    "to nie jest drukowane\n";

// Adds two data builders to PrintTest. Neither prints: a test calls print() afterwards with the
// odnosnik the builder stored, 000010 or 000030. invoice_setup() also stores its form, whereas
// currency_invoice() expects the test to supply form "W" with the template it wants to check.
class PrintengineGolden : public PrintTest {
  protected:
    // The euro invoice FV 30/03/2024 (000030, form "W") of the rate record 000077 of 08.03.2024
    // (purchase 4.28, sale 4.32, average 4.30), the rate kind `kurs_walut` chosen.
    void currency_invoice(int kurs_walut) {
        customer("000003", "Importer GmbH", "");
        // The header below finds this record through the shared id_kurs 000077. The three rates
        // differ, so a printout that picks the wrong one cannot pass by chance.
        add("waluty", {{"id_kurs", Value("000077")},
                       {"waluta", Value("EUR")},
                       {"data", Value(make_date(2024, 3, 8))},
                       {"kurs_wal_z", Value(4.28, 12, 6)},
                       {"kurs_wal_s", Value(4.32, 12, 6)},
                       {"kurs_sred", Value(4.3, 12, 6)}});
        // The home amounts are stored, not worked out here: 430.00 is 100.00 at 4.30 and 98.90 is
        // 23.00 at 4.30. They stay the same whatever kurs_walut is passed. No item rows are added,
        // so a test that wants them calls item() for 000030.
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("000030")},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("FV 30/03/2024")},
                         {"data_dok", Value(make_date(2024, 3, 10))},
                         {"kontrahent", Value("000003")},
                         {"rodzaj_fa", Value("W")},
                         {"waluta", Value("EUR")},
                         {"id_kurs", Value("000077")},
                         {"kurs_walut", Value(kurs_walut)},
                         {"wal_wart", Value(100.0, 13, 2)},
                         {"wal_vat", Value(23.0, 13, 2)},
                         {"wartosc", Value(430.0, 13, 2)},
                         {"kw_podatku", Value(98.9, 13, 2)}});
    }
    void invoice_setup() {
        // The code "F" has to equal the rodzaj_fa of the header below, which is how the document
        // and its form are matched.
        form("F", "FAKTURA", kInvoice, 70);
        // The name runs to 61 letters, about twice the 30 written in the buyer field #12(30) of
        // the template.
        customer("000001", "Przedsie`biorstwo Handlowo-Usl`ugowe \"Kowalski i Synowie\" sp.j.",
                 "5260001246");
        // The three dates are the 14th, 13th and 28th, so a date printed in the wrong place shows
        // up in the comparison.
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("000010")},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("FV 10/03/2024")},
                         {"data_dok", Value(make_date(2024, 3, 14))},
                         {"data_wpl", Value(make_date(2024, 3, 13))},
                         {"data_plat", Value(make_date(2024, 3, 28))},
                         {"kontrahent", Value("000001")},
                         {"forma_plat", Value("przelew")},
                         {"rodzaj_fa", Value("F")},
                         {"wartosc", Value(150.0, 13, 2)},
                         {"kw_podatku", Value(34.5, 13, 2)},
                         {"waluta", Value("PLN")}});
        // przeds, zaklad and odnosnik repeat the header's values and tie the row to it. The two
        // rows add up to the header: 100.00 + 50.00 = 150.00 net and 23.00 + 11.50 = 34.50 VAT.
        // Change an amount here and the header has to follow. nr_poz is a number right-aligned in
        // five characters.
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000010")},
                        {"nr_poz", Value("    1")},
                        {"material", Value("TOW1")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(10.0, 13, 5)},
                        {"vat_symbol", Value("S")},
                        {"wartosc_p", Value(100.0, 15, 2)},
                        {"kw_podatku", Value(23.0, 15, 2)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000010")},
                        {"nr_poz", Value("    2")},
                        {"material", Value("TOW2")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(5.0, 13, 5)},
                        {"vat_symbol", Value("S")},
                        {"wartosc_p", Value(50.0, 15, 2)},
                        {"kw_podatku", Value(11.5, 15, 2)}});
    }
};

TEST_F(PrintengineGolden, InvoiceHeaderPartiesAndTotals) {
    invoice_setup();
    bool ok = false;
    // Unlike the correction test, this one sets up no ListingTable, so the item table comes from
    // whatever printer print::item_table_printer already holds.
    std::vector<std::string> lines = print("000010", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    expect_golden("invoice", lines);
}

// An item table that lists the items of the document it is given, one line each, and hands
// back their sums: enough to show where the driver places its tables and what it sums.
struct ListingTable {
    // One entry per table, written as odnosnik/kor/wybor. A character kor appears as it is, a
    // logical one as .T. or .F., and a wybor that is not character as NIL.
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> headings;  // the page heading each table was given
    // The lambda captures this, so the object must stay alive and in place while the engine can
    // call it. Tests declare it as a local before print() runs.
    platform::Seam<bool(const std::string&, const std::string&, const std::string&, const Value&,
                        const Value&, const Value&, double&, double&, double&, double&,
                        std::vector<std::string>&, int, Value&, double&, const Value&, bool, int&,
                        double&, double&, double&, double&, double&)>::StandIn stand_in{
        print::item_table_printer,
        [this](const std::string&, const std::string& odn, const std::string&, const Value& kor,
               const Value&, const Value& wybor, double& obl, double& pod, double& bon,
               double& brut, std::vector<std::string>& tab_nagl, int, Value&, double& dod,
               const Value&, bool, int&, double& wobl, double& wpod, double& wbon, double& wbrut,
               double& wdod) {
            // This takes a copy, since tab_nagl is a reference to the caller's own heading, which
            // may change between two tables.
            headings.push_back(tab_nagl);
            // For example, a logical false kor with no selector gives "000020/.F./NIL", while kor
            // "n" with selector "w" gives "000021/n/w".
            calls.push_back(odn + "/" +
                            (kor.is_char()               ? kor.str()
                             : kor.is_log() && kor.log() ? ".T."
                                                         : ".F.") +
                            "/" + (wybor.is_char() ? wybor.str() : "NIL"));
            // The sums are references owned by the caller and are built up with += below, so they
            // must start from zero. obl, dod, wobl and wdod are not touched again and go back as
            // 0.
            obl = pod = bon = brut = dod = wobl = wpod = wbon = wbrut = wdod = 0;
            db::WorkArea* p = db::areas().find("pozycje");
            // The guard is taken before set_order() and the seek, because the walk below changes
            // both the order and the current record of an area that the engine shares.
            db::KeepArea keep(p, db::KeepArea::kOrderRecord);
            p->set_order(1);
            // "0001" and "1" are the przeds and zaklad used throughout these fixtures, so document
            // 000020 gives the key 00011000020.
            const std::string key = "00011" + odn;
            // Order 1 keeps the rows of one document together, so the walk can stop at the first
            // row with another key. A document without items leaves the loop at once and its sums
            // stay 0.
            for (p->seek(Value(key), true); !p->eof(); p->skip(1)) {
                if (db::record_field(*p, "przeds").as_str() +
                        db::record_field(*p, "zaklad").as_str() +
                        db::record_field(*p, "odnosnik").as_str() !=
                    key)
                    break;
                double net = db::record_field(*p, "wartosc_p").as_num();
                double vat = db::record_field(*p, "kw_podatku").as_num();
                // The quantity takes 8 columns, the net amount 12 and the VAT 10, each with two
                // decimals. A change to these widths changes the golden texts that contain item
                // rows.
                tk::dev_linia(Value("| " + db::record_field(*p, "material").as_str() +
                                    str(db::record_field(*p, "ilosc").as_num(), 8, 2) +
                                    str(net, 12, 2) + str(vat, 10, 2)));
                // Net goes to bon and VAT to pod, and their sum to brut. Document 000020 gives 200
                // + 46 = 246. The w-variables do the same for the currency amounts: 100 + 23 = 123
                // for 000030.
                bon += net;
                pod += vat;
                wbon += db::record_field(*p, "wwartosc_p").as_num();
                wpod += db::record_field(*p, "wkw_podatk").as_num();
            }
            brut = bon + pod;
            wbrut = wbon + wpod;
            return true;
        }};
};

// Stores one item row in the fixed unit 0001/1. The VAT is taken as given and not derived from the
// net, so the caller keeps the two consistent. wnet and wvat are the currency amounts and stay 0
// for a document in home currency.
void item(PrintTest& t, const char* odn, const char* nr, const char* mat, double q, double net,
          double vat, double wnet = 0, double wvat = 0) {
    t.add("pozycje", {{"przeds", Value("0001")},
                      {"zaklad", Value("1")},
                      {"odnosnik", Value(odn)},
                      {"nr_poz", Value(nr)},
                      {"material", Value(mat)},
                      {"magazyn", Value(1)},
                      {"ilosc", Value(q, 13, 5)},
                      {"vat_symbol", Value("S")},
                      {"wartosc_p", Value(net, 15, 2)},
                      {"kw_podatku", Value(vat, 15, 2)},
                      {"wwartosc_p", Value(wnet, 15, 2)},
                      {"wkw_podatk", Value(wvat, 15, 2)}});
}

// The first line names the correction itself, the second ("do faktury") the invoice it corrects.
// The ### line separates the heading of the table before the correction from "Po korekcie:", the
// heading of the table after it.
const char* const kCorrection =
    "KOREKTA nr #11 z dnia #01\n"
    "do faktury #2c nr #2d z dnia #2e\n"
    "Nabywca faktury: #7D NIP #7A\n"
    "Przed korekta`:\n"
    "###Po korekcie:\n"
    "~~\n"
    "Wartos`c` pozycji po korekcie:#18\n"
    "VAT pozycji po korekcie:      #19\n"
    "#69 netto:#22\n"
    "~@\n";

TEST_F(PrintengineGolden, CorrectionPrintsTheCorrectedDocumentBeforeAndAfter) {
    ListingTable table;
    form("K", "KOREKTA", kCorrection, 60, false, true);
    customer("000002", "Firma Kowalski", "5260001246");
    // A sales correction that keeps the stock: printed as the corrected items, then its own.
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"nazwa_dok", Value("Korekta wartos`ci")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("1")},
                     {"rodz_ewid", Value("FV")}});
    // The corrected invoice. Its odnosnik 000020 is what the correction further down refers to.
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000020")},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value("FV 20/03/2024")},
                     {"data_dok", Value(make_date(2024, 3, 1))},
                     {"kontrahent", Value("000002")},
                     {"rodzaj_fa", Value("F")},
                     {"wartosc", Value(200.0, 13, 2)},
                     {"kw_podatku", Value(46.0, 13, 2)}});
    item(*this, "000020", "    1", "TOW1", 4, 200, 46);
    // The last six characters of nr_obcego, 000020, lead to the corrected invoice. The header
    // holds the difference, while the item below holds the state after the correction: 150 - 200 =
    // -50 net and 34.50 - 46 = -11.50 VAT.
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000021")},
                     {"dokument", Value("Kv ")},
                     {"nr_dowodu", Value("KV 1/03/2024")},
                     {"data_dok", Value(make_date(2024, 3, 20))},
                     {"kontrahent", Value("000002")},
                     {"nr_obcego", Value("FV 20/03 000020")},
                     {"rodzaj_fa", Value("K")},
                     {"wartosc", Value(-50.0, 13, 2)},
                     {"kw_podatku", Value(-11.5, 13, 2)}});
    item(*this, "000021", "    1", "TOW1", 3, 150, 34.5);
    bool ok = false;
    std::vector<std::string> lines = print("000021", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    // Two tables are expected in this order: the corrected invoice's items with a logical false
    // and no selector, then the correction's own items with "n" and "w".
    EXPECT_EQ(table.calls, (std::vector<std::string>{"000020/.F./NIL", "000021/n/w"}));
    expect_golden("correction", lines);
}

// The continuation pages of the corrected items' table repeat, in place of the line printed
// in front of "##", what follows the marker: also when nothing follows it, as long as that
// line was printed whole; a line that had to be wrapped keeps its last piece.
TEST_F(PrintengineGolden, TheSecondTableOfACorrectionRepeatsTheRestOfTheMarkerLine) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")}});
    customer("000002", "Firma Kowalski", "5260001246");
    // The document type and the customer above are stored once and shared by the cases. No item
    // rows are added, as the printer is called for both tables anyway and just the headings matter
    // here.
    struct Case {
        const char* marker_line;
        std::vector<std::string>
            kept;  // the heading after the first line, as the final table gets it
    } cases[] = {
        {"Przed korekta:###Po korekcie:", {"Po korekcie:" + std::string(16, ' ')}},
        {"Przed korekta:###", {std::string(28, ' ')}},
        {"Przed korekta:### ", {std::string(28, ' ')}},
        // Wrapped: the kept pieces stay, the last one is not replaced by an empty rest.
        {"Przed korekta dokumentu sprzedazy:###",
         {"Przed korekta dokumentu" + std::string(5, ' '), "sprzedazy:" + std::string(18, ' ')}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker_line);
        // The cases run in one database, so each gets its own form code (a to d) and its own
        // odnosnik (000050 to 000053). The code must be built before n++ in the next line moves
        // on.
        const std::string code(1, static_cast<char>('a' + n));
        const std::string odn = "00005" + std::to_string(n++);
        form(code, "KOR" + code, std::string("KOREKTA\n") + c.marker_line + "\n~~\n~@\n", 30, false,
             true);
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Kv ")},
                         {"nr_dowodu", Value("KV " + odn)},
                         {"data_dok", Value(make_date(2024, 3, 20))},
                         {"kontrahent", Value("000002")},
                         {"nr_obcego", Value("FV 20/03 000020")},
                         {"rodzaj_fa", Value(code)}});
        // A new object per case, so that headings starts empty and index 1 is this case's second
        // table.
        ListingTable table;
        bool ok = false;
        print(odn, 1, "sprzedaz", &ok);
        EXPECT_TRUE(ok);
        // ASSERT rather than EXPECT, because headings[1] is read below.
        ASSERT_EQ(table.headings.size(), 2u);
        // With the form's 30, heading lines come out 28 characters wide: KOREKTA is 7 plus 21
        // blanks. "Przed korekta dokumentu sprzedazy:" has 34, so it wraps into pieces of 23 and
        // 10 characters, padded with 5 and 18 blanks.
        std::vector<std::string> want{"KOREKTA" + std::string(21, ' ')};
        want.insert(want.end(), c.kept.begin(), c.kept.end());
        EXPECT_EQ(table.headings[1], want);
    }
}

// #5B and #5C carry the currency amounts, while the lines labelled "w zl`otych" carry the home
// amounts.
const char* const kCurrency =
    "FAKTURA nr #11 w walucie #4C\n"
    "Kurs #4E: #4D z dnia #0a\n"
    "~~\n"
    "Netto w walucie:  #5B\n"
    "VAT w walucie:    #5C\n"
    "Netto:            #22\n"
    "Netto w zl`otych: #5F\n"
    "VAT w zl`otych:   #6A\n"
    "Razem w zl`otych: #6B\n"
    "~@\n";

TEST_F(PrintengineGolden, CurrencyInvoiceWithItsRateAndHomeAmounts) {
    ListingTable table;
    form("W", "WALUTA", kCurrency, 60, true, true);
    currency_invoice(3);
    // The last two arguments are the currency amounts. They match wal_wart and wal_vat of the
    // header, as 430 and 98.90 match its home amounts.
    item(*this, "000030", "    1", "TOW9", 2, 430, 98.9, 100, 23);
    bool ok = false;
    std::vector<std::string> lines = print("000030", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    expect_golden("currency", lines);
}

// The rate printed is the one the header names: 1 the purchase rate, 2 the sale rate, 3 the
// average rate of the rate record; any other value prints 0.
TEST_F(PrintengineGolden, TheRatePrintedIsTheKindTheHeaderNames) {
    // The rate is printed in 12 columns with four decimals, so 4.28 becomes six blanks and 4.2800.
    // The bar after #4D in the template makes the end of the field visible.
    struct Case {
        int kurs_walut;
        const char* printed;
    } cases[] = {{1, "K=      4.2800|"},
                 {2, "K=      4.3200|"},
                 {3, "K=      4.3000|"},
                 {0, "K=      0.0000|"}};
    bool first = true;
    for (const Case& c : cases) {
        // Each round stores form W, rate 000077 and document 000030 again, so the data of the
        // previous round has to go first. The framework itself runs SetUp() before the first round
        // and TearDown() after the last one, hence the skipped first pass.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        form("W", "WALUTA", "K=#4D|\n~~\n~@\n", 60);
        currency_invoice(c.kurs_walut);
        bool ok = false;
        std::vector<std::string> lines = print("000030", 1, "sprzedaz", &ok);
        EXPECT_TRUE(ok);
        // Guards the access to lines[0].
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(rtrim(lines[0]), c.printed) << c.kurs_walut;
    }
}

TEST_F(PrintengineGolden, TwoTablesPageNumbersAndTableMarkersOfTheClosingSection) {
    ListingTable table;
    set("sp_str", Value(true));
    // #up divides the form into two tables, with "Towary:" heading the first and "Usl`ugi:" the
    // second. The closing section starts on the same line as ~~ and contains the #op and #fz
    // markers under test.
    form("D", "DWIE", "Dokument #11\nTowary:\n#up Usl`ugi:\n~~Suma\n#op\n#fz\nPodpis\n~@\n", 40,
         false, true);
    customer("000004", "Klient", "");
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000040")},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value("FV 40")},
                     {"data_dok", Value(make_date(2024, 3, 2))},
                     {"kontrahent", Value("000004")},
                     {"rodzaj_fa", Value("D")}});
    // One row is enough for both tables: ListingTable records the selector but does not filter by
    // it, so TOW1 is listed twice.
    item(*this, "000040", "    1", "TOW1", 1, 10, 2.3);
    bool ok = false;
    // static_cast checks nothing at run time, so this relies on the fixture running with the
    // virtual backend.
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    keys.key(13);  // a window would take it
    std::vector<std::string> lines = print("000040", 1, "sprzedaz", &ok);
    // The queued key is still there, so printing did not stop to wait for input.
    EXPECT_EQ(keys.pending(), 1u);
    EXPECT_TRUE(ok);
    // Goods first, then the services half, each table with its selector.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"000040/n/u", "000040/n/p"}));
    expect_golden("two_tables", lines);
}

}  // namespace
}  // namespace print_testing
