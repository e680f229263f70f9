// The posting of imported sales documents (invoice, customer order) from a suite-XML file read
// into the tree: header, lines and the file's totals written through the journal with the
// stock issue from the lots, the buyer added once, the refusals with nothing left taken off
// stock, and a kill at every point of the write.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_sales.h"
#include "platform/fs/paths.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/term/console.h"
#include "platform/toolkit/lock_dialog.h"
#include "tests/exchange/vxml/import_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "tests/support/table_checks.h"

namespace import_testing {
namespace {

const char* const kInvoice = "FV FV Fv ";

class ImportSales : public ImportTest {
  protected:
    bool post(int mode, const char* konw, std::string& opis, bool& okdok) {
        return exchange::fim_faktura(mode, konw, opis, okdok, Value(), "33.02");
    }
    // The file of one invoice read and its document, "FV", posted by the run: it is to go on and
    // the invoice to come in whole.
    void post_whole(const std::string& file) {
        read_file({file});
        ASSERT_NO_FATAL_FAILURE(on_document(1, "FV"));
        std::string opis;
        bool okdok = false;
        ASSERT_TRUE(post(1, kInvoice, opis, okdok)) << opis;
        ASSERT_TRUE(okdok) << opis;
    }
    // A rate of a currency from its day: the purchase, sale and average rate.
    void currency_rate(const char* id, const char* waluta, platform::Date day, double z, double s,
                       double sred) {
        if (!db::areas().find("waluty")) {
            ASSERT_TRUE(db::_open_set("WALUTY", ""));
        }
        add("waluty", {{"id_kurs", Value(platform::padl(id, 6))},
                       {"waluta", Value(waluta)},
                       {"data", Value(day)},
                       {"kurs_wal_z", Value(z)},
                       {"kurs_wal_s", Value(s)},
                       {"kurs_sred", Value(sred)}});
    }
    // The rate kind of the invoice kind "Fv " (1 purchase, 2 sale, 3 average, else asked).
    void invoice_rate_kind(double kurs_walut) {
        db::WorkArea& dok = area("dokument");
        for (dok.go_top(); !dok.eof(); dok.skip())
            if (db::field_text(dok, "dokument") == "Fv ") {
                db::AreaGuard g(dok.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(dok, "kurs_walut", Value(kurs_walut, 1, 0));
                dok.table().flush_record();
                db::_db_unlock();
            }
    }
};

TEST_F(ImportSales, InvoiceIsWrittenWithTheFilesValuesAndIssuedFromTheLots) {
    read_file(
        {invoice({{"A", "5", "10.00", "50.00", "11.50"}, {"B", "1", "20.00", "20.00", "4.60"}},
                 "70.00", "16.10")});
    on_document(1, "FV");
    std::string opis;
    bool okdok = false;
    ASSERT_TRUE(post(1, kInvoice, opis, okdok));
    ASSERT_TRUE(okdok);
    EXPECT_EQ(opis.rfind("Zaimportowany, przebieg: ", 0), 0u) << opis;
    expect_on_document_level("FV");

    ASSERT_EQ(where("kontrahe", "skrot", "ODBIORCA").size(), 1u);
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_text(n, "dokument"), "Fv ");
    EXPECT_EQ(db::field_text(n, "numer"), platform::str(12, 6));
    EXPECT_EQ(db::field_value(n, "data_dok").date(), platform::make_date(2024, 3, 14));
    EXPECT_EQ(db::field_value(n, "data_wst").date(), platform::make_date(2024, 3, 13));
    EXPECT_EQ(db::field_value(n, "data_plat").date(), platform::make_date(2024, 3, 28));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 70.00);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 16.10);
    EXPECT_FALSE(db::field_value(n, "od_brutta").as_log());
    db::WorkArea& k = area("kontrahe");
    k.go_to(where("kontrahe", "skrot", "ODBIORCA")[0]);
    EXPECT_EQ(db::field_text(n, "kontrahent"), db::field_text(k, "kontrahent"));

    const std::vector<uint32_t> items = live("pozycje");
    db::WorkArea& p = area("pozycje");
    int main_items = 0;
    for (uint32_t r : items) {
        p.go_to(r);
        if (db::field_text(p, "nr_poz") == db::field_text(p, "nr_poz_gl")) {
            ++main_items;
            if (platform::alltrim(db::field_text(p, "material")) == "A") {
                EXPECT_DOUBLE_EQ(db::field_num(p, "cena_sp"), 10.00);
                EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 50.00);
                EXPECT_DOUBLE_EQ(db::field_num(p, "kw_podatku"), 11.50);
                EXPECT_EQ(db::field_text(p, "vat_symbol"), "S");
            }
        }
    }
    EXPECT_EQ(main_items, 2);
    // First in, first out: the lot of 2.00 emptied, one taken from the lot of 3.00.
    EXPECT_EQ(card_quantity("A"), 5);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 5}));
    EXPECT_EQ(card_quantity("B"), 4);
    EXPECT_EQ(zdjete_total(), 0);
    EXPECT_FALSE(journal_left());
}

// A buyer the import adds takes the code after the enterprise's highest (another enterprise's
// higher code aside) and is a new customer for the suite's other modules: it carries the
// new-record mark (2) as every customer the register adds, and no exchange mark.
TEST_F(ImportSales, ABuyerTheImportAddsTakesTheNextCodeAndTheNewRecordMark) {
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value(platform::str(123, 6))},
                     {"skrot", Value("INNY")},
                     {"nazwa", Value("Inny odbiorca")}});
    add("kontrahe", {{"przeds", Value("0002")},
                     {"kontrahent", Value(platform::str(900, 6))},
                     {"skrot", Value("OBCY")},
                     {"nazwa", Value("Odbiorca innej firmy")}});
    ASSERT_NO_FATAL_FAILURE(
        post_whole(invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30")));
    const std::vector<uint32_t> added = where("kontrahe", "skrot", "ODBIORCA");
    ASSERT_EQ(added.size(), 1u);
    db::WorkArea& k = area("kontrahe");
    k.go_to(added[0]);
    EXPECT_EQ(db::field_text(k, "kontrahent"), "   124");
    EXPECT_EQ(db::field_text(k, "przeds"), "0001");
    EXPECT_DOUBLE_EQ(db::field_num(k, "imp_status"), 2);
    EXPECT_EQ(platform::alltrim(db::field_text(k, "stat_kwar")), "");
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_text(n, "kontrahent"), "   124");
}

// A refused line ends the document: nothing is written and nothing stays taken off stock,
// whether the quantity check refused (it gives the stock back itself) or a later reason did.
TEST_F(ImportSales, RefusedLinesLeaveNothingWrittenNorTakenOff) {
    struct Case {
        std::vector<SaleLine> lines;
        const char* reason;  // the beginning of the text after "Niezaimportowany|"
    };
    const Case cases[] = {
        {{{"A", "3", "10.00", "30.00", "6.90"}, {"X", "1", "1.00", "1.00", "0.23"}},
         "Brak towaru: X w mag. 1"},
        {{{"A", "3", "10.00", "30.00", "6.90"}, {"B", "6", "1.00", "6.00", "1.38"}},
         "Towar: B brak w magazynie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        read_file({invoice(c.lines, "31.00", "7.13")});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        post(1, kInvoice, opis, okdok);
        EXPECT_FALSE(okdok);
        EXPECT_TRUE(exchange::refused_outcome(opis)) << opis;
        EXPECT_EQ(opis.rfind(std::string("Niezaimportowany|") + c.reason, 0), 0u) << opis;
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_EQ(card_quantity("A"), 10);
    }
}

// Damaged invoices of a file: each refused, named, before anything of it is stored, and the
// stock the lines before it took given back. The first line of each (3 of A) is sound and takes
// its quantity off stock before the damaged part is met. `read_error`: the reader itself cannot
// take the value (not a plain number) and the walk ends there.
TEST_F(ImportSales, DamagedInvoicesAreRefusedWithNothingStoredNorHeld) {
    const SaleLine sound{"A", "3", "10.00", "30.00", "6.90"};
    struct Case {
        const char* name;
        std::vector<SaleLine> lines;
        const char* netto;
        const char* vat;
        const char* reason;
        bool read_error = false;
        std::string header_extra = "";
    };
    const Case cases[] = {
        {"footer below its lines",
         {sound, {"B", "1", "40.00", "40.00", "9.20"}},
         "1.00",
         "0.23",
         "Niezaimportowany|Wartosci stopki niezgodne z pozycjami dokumentu"},
        {"footer VAT above its lines",
         {sound, {"B", "1", "40.00", "40.00", "9.20"}},
         "70.00",
         "19.10",
         "Niezaimportowany|Wartosci stopki niezgodne z pozycjami dokumentu"},
        // Two lines may leave a grosz of rounding between them and the footer, not three.
        {"footer VAT three groszy above its lines",
         {sound, {"B", "1", "40.00", "40.00", "9.20"}},
         "70.00",
         "16.13",
         "Niezaimportowany|Wartosci stopki niezgodne z pozycjami dokumentu"},
        {"negative price",
         {sound, {"B", "1", "-40.00", "-40.00", "-9.20"}},
         "-10.00",
         "-2.30",
         "Niezaimportowany|Ujemna cena towaru B"},
        {"quantity zero",
         {sound, {"B", "0", "40.00", "0.00", "0.00"}},
         "30.00",
         "6.90",
         "Niezaimportowany|Niepoprawna ilosc towaru B"},
        {"quantity wider than its field",
         {sound, {"B", "99999999999", "0.00", "0.00", "0.00"}},
         "30.00",
         "6.90",
         "Niezaimportowany|Niepoprawna wartosc pola Ilosc towaru B"},
        {"footer wider than its field",
         {sound},
         "1000000000000000.00",
         "6.90",
         "Niezaimportowany|Niepoprawna wartosc pola WartoscNETTO stopki"},
        {"hexadecimal quantity",
         {sound, {"B", "0x10", "1.00", "16.00", "3.68"}},
         "46.00",
         "10.58",
         "bl`a`d odczytu wartos`ci z pola: Ilosc",
         true},
        {"price of NaN",
         {sound, {"B", "1", "NaN", "1.00", "0.23"}},
         "31.00",
         "7.13",
         "bl`a`d odczytu wartos`ci z pola: CenaSprzedazy",
         true},
        {"value of 1e300",
         {sound, {"B", "1", "1.00", "1e300", "0.23"}},
         "31.00",
         "7.13",
         "bl`a`d odczytu wartos`ci z pola: WartoscNETTO",
         true},
        {"NETTO_BRUTTO not a number",
         {sound},
         "30.00",
         "6.90",
         "bl`a`d odczytu wartos`ci z pola: NETTO_BRUTTO",
         true,
         x_block("NETTO_BRUTTO", "X")},
        {"buyer NIP of letters",
         {sound},
         "30.00",
         "6.90",
         "Niezaimportowany|Niepoprawny NIP kontrahenta NOWY",
         false,
         x_node("Kupujacy", x_field("SkrotNazwy", "NOWY") + x_field("Nazwa", "Nowy") +
                                x_block("NIP", "ABCDEFGHIJ"))},
        {"buyer NIP of 100 digits",
         {sound},
         "30.00",
         "6.90",
         "Niezaimportowany|Niepoprawny NIP kontrahenta NOWY",
         false,
         x_node("Kupujacy", x_field("SkrotNazwy", "NOWY") + x_field("Nazwa", "Nowy") +
                                x_block("NIP", std::string(100, '7')))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = invoice(c.lines, c.netto, c.vat);
        if (!c.header_extra.empty()) {
            // The header's element of the same name replaced by the case's.
            const std::string tag = c.header_extra.substr(0, c.header_extra.find('>') + 1);
            const std::string close = "</" + tag.substr(1);
            const size_t from = file.find(tag);
            ASSERT_NE(from, std::string::npos);
            size_t to = file.find(close, from);
            if (tag == "<NETTO_BRUTTO>") to = file.find(close, to + close.size());
            file.replace(from, to + close.size() - from, c.header_extra);
        }
        read_file({file});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        const bool goes_on = post(1, kInvoice, opis, okdok);
        EXPECT_EQ(goes_on, !c.read_error);
        if (!c.read_error) {
            EXPECT_FALSE(okdok);
        }
        EXPECT_EQ(opis.rfind(c.reason, 0), 0u) << opis;
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_TRUE(where("kontrahe", "skrot", "NOWY").empty());
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(card_quantity("B"), 5);
        EXPECT_FALSE(journal_left());
    }
}

// A line whose price is sound but whose price after the discount is negative (40.00 less a
// 200 % discount: -40.00) is refused by name as a negative price, with nothing stored and the
// stock the sound line before it took given back.
TEST_F(ImportSales, ANegativePriceAfterTheDiscountIsRefused) {
    std::string file =
        invoice({{"A", "3", "10.00", "30.00", "6.90"}, {"B", "1", "40.00", "-40.00", "-9.20"}},
                "-10.00", "-2.30");
    const std::string b = x_field("Skrot", "B");
    const size_t at = file.find(x_field("CenaSprzedazy", "40.00"), file.find(b));
    ASSERT_NE(at, std::string::npos);
    file.insert(at, x_block("BonifikataProc", "200") + x_block("CenaPoBonifikacie", "-40.00"));
    read_file({file});
    on_document(1, "FV");
    std::string opis;
    bool okdok = true;
    EXPECT_TRUE(post(1, kInvoice, opis, okdok));
    EXPECT_FALSE(okdok);
    EXPECT_EQ(opis.rfind("Niezaimportowany|Ujemna cena towaru B", 0), 0u) << opis;
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("pozycje").empty());
    EXPECT_EQ(zdjete_total(), 0);
    EXPECT_EQ(card_quantity("A"), 10);
    EXPECT_EQ(card_quantity("B"), 5);
}

// A line's values are stored as the file gives them, so they must be what its quantity, price
// after the discount and rate give, within a grosz of rounding: the net value of a net document,
// the gross one of a gross document (whose VAT is the rate's share of the gross, exact or to two
// decimals). A line that disagrees refuses the document, named, with nothing written and nothing
// left taken off stock.
TEST_F(ImportSales, ALinesValueAndVatMustBeWhatItsQuantityPriceAndRateGive) {
    struct Line {
        const char* goods;
        const char* ilosc;
        const char* cena;
        const char* bon;    // "" none
        const char* pobon;  // "" none
        const char* netto;
        const char* vat;
        double procent = 23;
        int rodzaj = 1;
    };
    auto file_of = [](const char* netto_brutto, const std::vector<Line>& ls, const char* netto,
                      const char* vat, int number = 12) {
        std::string lines;
        for (const Line& l : ls) {
            std::string x = x_node("Towar", x_field("Skrot", l.goods)) + rate(l.procent, l.rodzaj) +
                            x_field("Ilosc", l.ilosc) + x_field("CenaSprzedazy", l.cena);
            if (*l.bon) x += x_block("BonifikataProc", l.bon);
            if (*l.pobon) x += x_block("CenaPoBonifikacie", l.pobon);
            lines += x_node("Pozycja",
                            x + x_field("WartoscNETTO", l.netto) + x_field("WartoscVAT", l.vat));
        }
        std::string file = invoice({{"A", "1", "1.00", "1.00", "0.23"}}, netto, vat);
        const size_t from = file.find("<Tabela-pozycje>") + 16;
        file.replace(from, file.find("</Tabela-pozycje>") - from, lines);
        const std::string nb = x_block("NETTO_BRUTTO", "1");
        file.replace(file.find(nb), nb.size(), x_block("NETTO_BRUTTO", netto_brutto));
        const std::string own = x_field("NumerWlasciwyDok", "12");
        file.replace(file.find(own), own.size(),
                     x_field("NumerWlasciwyDok", std::to_string(number)));
        const std::string text = "FV 12/2024";
        file.replace(file.find(text), text.size(), "FV " + std::to_string(number) + "/2024");
        return file;
    };
    struct Case {
        const char* name;
        const char* netto_brutto;
        std::vector<Line> lines;
        const char* netto;  // the footer: the lines' sums
        const char* vat;
        const char* says;
    };
    const Line sound{"A", "3", "10.00", "", "", "30.00", "6.90"};
    const Case refused[] = {
        {"value 5000.00 for 1 x 10.00",
         "1",
         {{"A", "1", "10.00", "", "", "5000.00", "1150.00"}},
         "5000.00",
         "1150.00",
         "Wartosc pozycji niezgodna z iloscia i cena towaru A (1 x 10.00 = 10.00, WartoscNETTO "
         "5000.00)"},
        {"VAT beside its rate",
         "1",
         {{"A", "1", "10.00", "", "", "10.00", "5.00"}},
         "10.00",
         "5.00",
         "Kwota VAT pozycji niezgodna ze stawka towaru A (23% od 10.00 = 2.30, WartoscVAT 5.00)"},
        {"two groszy of VAT over",
         "1",
         {{"A", "1", "10.00", "", "", "10.00", "2.32"}},
         "10.00",
         "2.32",
         "Kwota VAT pozycji niezgodna ze stawka towaru A (23% od 10.00 = 2.30, WartoscVAT 2.32)"},
        {"second line below its price",
         "1",
         {sound, {"B", "2", "20.00", "", "", "30.00", "6.90"}},
         "60.00",
         "13.80",
         "Wartosc pozycji niezgodna z iloscia i cena towaru B (2 x 20.00 = 40.00, WartoscNETTO "
         "30.00)"},
        {"gross document, gross beside its price",
         "2",
         {{"A", "1", "12.30", "", "", "10.00", "1.00"}},
         "10.00",
         "1.00",
         "Wartosc pozycji niezgodna z iloscia i cena towaru A (1 x 12.30 = 12.30, WartoscNETTO + "
         "WartoscVAT 11.00)"},
        {"exempt rate with VAT",
         "1",
         {{"A", "1", "10.00", "", "", "10.00", "1.00", 0, 2}},
         "10.00",
         "1.00",
         "Kwota VAT pozycji niezgodna ze stawka towaru A (0% od 10.00 = 0.00, WartoscVAT 1.00)"},
        {"value at the price before the discount",
         "1",
         {{"A", "2", "10.00", "15", "8.50", "20.00", "4.60"}},
         "20.00",
         "4.60",
         "Wartosc pozycji niezgodna z iloscia i cena towaru A (2 x 8.50 = 17.00, WartoscNETTO "
         "20.00)"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        read_file({file_of(c.netto_brutto, c.lines, c.netto, c.vat)});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        ASSERT_TRUE(post(1, kInvoice, opis, okdok));
        EXPECT_FALSE(okdok);
        EXPECT_EQ(opis, std::string("Niezaimportowany|") + c.says + "|");
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(card_quantity("B"), 5);
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_FALSE(journal_left());
    }
    // Sound lines, three documents that take the whole stock of A (10) and B (5).
    const Case written[] = {
        {"net document",
         "1",
         {// 9.99 x 23% = 2.2977
          {"B", "3", "3.33", "", "", "9.99", "2.30"},
          // a grosz over 2.30
          {"B", "1", "10.00", "", "", "10.00", "2.31"},
          {"A", "2", "10.00", "15", "8.50", "17.00", "3.91"},
          // 9.99 less 10% is 8.99 either way of rounding: 3 x 8.99 = 26.97
          {"A", "3", "9.99", "10", "", "26.97", "6.20"},
          {"B", "1", "10.00", "", "", "10.00", "0.00", 0, 2}},
         "73.96",
         "14.72",
         ""},
        {"gross document",
         "2",
         {{"A", "3", "12.30", "", "", "30.00", "6.90"}},
         "30.00",
         "6.90",
         ""},
        // 23% of 2 032.50 is 467.48 and the exact share (23/123) of 2 500.00 is 467.48; the
        // share to two decimals (18.70%) gives 467.50.
        {"gross, the share to two decimals",
         "3",
         {{"A", "2", "1250.00", "", "", "2032.50", "467.50"}},
         "2032.50",
         "467.50",
         ""},
    };
    size_t documents = 0;
    for (const Case& c : written) {
        SCOPED_TRACE(c.name);
        read_file(
            {file_of(c.netto_brutto, c.lines, c.netto, c.vat, 12 + static_cast<int>(documents))});
        on_document(1, "FV");
        std::string opis;
        bool okdok = false;
        ASSERT_TRUE(post(1, kInvoice, opis, okdok));
        ASSERT_TRUE(okdok) << opis;
        ASSERT_EQ(live("naglowek").size(), ++documents);
    }
    EXPECT_EQ(card_quantity("A"), 0);
    EXPECT_EQ(card_quantity("B"), 0);
    // Each line as the file gave it.
    db::WorkArea& p = area("pozycje");
    std::multiset<std::pair<std::string, std::string>> stored, given;
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "nr_poz") != db::field_text(p, "nr_poz_gl")) continue;
        stored.insert({platform::alltrim(platform::str(db::field_num(p, "wartosc_p"), 12, 2)),
                       platform::alltrim(platform::str(db::field_num(p, "kw_podatku"), 12, 2))});
    }
    for (const Case& c : written)
        for (const Line& l : c.lines) given.insert({l.netto, l.vat});
    EXPECT_EQ(stored, given);
}

// A line's discount and price after it are the file's; a line without them has no discount and
// its price as the price after discount. A file with an empty tax date takes the document's date
// for it, and an imported header is never marked as priced with a margin.
TEST_F(ImportSales, TheDiscountPriceAfterItAndTheTaxDateAreTheFilesOrTheirDefaults) {
    std::string file =
        invoice({{"A", "3", "10.00", "30.00", "6.90"}, {"B", "2", "20.00", "36.00", "8.28"}},
                "66.00", "15.18");
    const std::string b_value = "<WartoscNETTO>36.00</WartoscNETTO>";
    ASSERT_NE(file.find(b_value), std::string::npos);
    file.replace(file.find(b_value), 0,
                 x_block("BonifikataProc", "10") + x_block("CenaPoBonifikacie", "18.00"));
    const std::string obow = x_field("DataObowPodat", "14.03.2024");
    ASSERT_NE(file.find(obow), std::string::npos);
    file.replace(file.find(obow), obow.size(), x_field("DataObowPodat", ""));
    ASSERT_NO_FATAL_FAILURE(post_whole(file));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_value(n, "data_obow").date(), platform::make_date(2024, 3, 14));
    EXPECT_EQ(db::field_text(n, "czy_zaop"), "N");
    db::WorkArea& p = area("pozycje");
    std::map<std::string, std::pair<double, double>> seen;  // goods -> discount, price after it
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        seen[platform::alltrim(db::field_text(p, "material"))] = {db::field_num(p, "bon_proc"),
                                                                  db::field_num(p, "cena_pobon")};
    }
    EXPECT_EQ(seen["A"], std::make_pair(0.0, 10.00));
    EXPECT_EQ(seen["B"], std::make_pair(10.0, 18.00));
}

// A table's error in the middle of the save (here raised when the filled journal is about to be
// marked complete) leaves no document, no journal and nothing held off stock.
TEST_F(ImportSales, AnErrorDuringTheSaveGivesBackWhatTheLinesTook) {
    read_file({invoice({{"A", "3", "10.00", "30.00", "6.90"}}, "30.00", "6.90")});
    on_document(1, "FV");
    stock::set_journal_point_hook([](std::string_view point) {
        if (point == "filled") throw platform::RuntimeError("DBFIELDPUT", "data width error");
    });
    std::string opis;
    bool okdok = true;
    EXPECT_THROW(post(1, kInvoice, opis, okdok), platform::RuntimeError);
    stock::set_journal_point_hook({});
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(zdjete_total(), 0);
    EXPECT_EQ(card_quantity("A"), 10);
    EXPECT_FALSE(journal_left());
}

// Goods of a line forced into the default warehouse ("Wymuszenie kopiowania towarow do
// magazynu domyslnego") are copied into it: a card the warehouse lacks is made there from the
// line's goods node, so the line is not refused for want of the card; the new card holds no
// stock to sell, the invoice is refused at its save, and the card made for it is taken back
// with it (nothing of a document not imported stays). Without the forcing such a line is
// refused for want of the card and no card is made.
TEST_F(ImportSales, GoodsForcedIntoTheDefaultWarehouseAreCopiedIntoIt) {
    set("sp_kontrol", Value(false));
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced" : "not forced");
        set("vxml_wmag", Value(forced));
        std::string file = invoice({{"C", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
        file.replace(file.find("<Skrot>C</Skrot>"), 16,
                     "<Skrot>C</Skrot><Nazwa>Towar C</Nazwa>" + rate(23));
        read_file({file});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        ASSERT_TRUE(post(1, kInvoice, opis, okdok));
        EXPECT_TRUE(exchange::refused_outcome(opis)) << opis;
        EXPECT_EQ(opis.find("Brak towaru: C w mag. 1") != std::string::npos, !forced) << opis;
        EXPECT_TRUE(records("11", "C", 1).empty());
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_EQ(zdjete_total(), 0);
    }
}

TEST_F(ImportSales, HeaderRefusals) {
    struct Case {
        const char* konw;
        std::string header_extra;  // replaces the default header's kind and dates
        const char* reason;
    };
    const std::string base =
        x_field("NumerWlasciwyDok", "12") + x_field("NumerDokumentu", "FV 12/2024") +
        x_field("DataSprzedazy", "13.03.2024") + x_field("TerminPlatnosci", "28.03.2024") +
        x_field("DataObowPodat", "14.03.2024") + buyer();
    const Case cases[] = {
        {kInvoice, x_block("SymbolDokumentu", "Fv") + x_field("DataDokumentu", "31.12.1994"),
         "Niezaimportowany|Data wczesniejsza niz 01.01.1995 (denominacja)|"},
        {"FV FV Xx ", x_block("SymbolDokumentu", "Qq") + x_field("DataDokumentu", "14.03.2024"),
         "Niezaimportowany|Brak dokumentu: \"Xx \"|"},
        {"FV FV Zm ", x_block("SymbolDokumentu", "Zm") + x_field("DataDokumentu", "14.03.2024"),
         "Niezaimportowany|Dokument:\"Zm \" nie jest typu \"FV\"|"},
        // A kind the header cannot keep, longer than a kind can be or none at all, is refused
        // by name: neither the kind it begins with nor the conversion's kind, which would lose
        // the file's number and date.
        {kInvoice, x_block("SymbolDokumentu", "Fv X") + x_field("DataDokumentu", "14.03.2024"),
         "Niezaimportowany|Wartosc elementu SymbolDokumentu dluzsza niz pole dokument (4 > 3)|"},
        {kInvoice, x_block("SymbolDokumentu", "") + x_field("DataDokumentu", "14.03.2024"),
         "Niezaimportowany|Brak symbolu dokumentu|"},
        {kInvoice, x_field("DataDokumentu", "14.03.2024"),
         "Niezaimportowany|Brak symbolu dokumentu|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        read_file({document(
            "FV", 1,
            x_node("Naglowek", c.header_extra + base) +
                x_node("Tabela-pozycje", lines_of({{"A", "1", "1", "1", "0.23"}})) +
                x_node("Stopka", x_field("WartoscNETTO", "1") + x_field("WartoscVAT", "0.23")))});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        EXPECT_TRUE(post(1, c.konw, opis, okdok));
        EXPECT_FALSE(okdok);
        EXPECT_EQ(opis, c.reason);
        EXPECT_TRUE(live("naglowek").empty());
    }
    // A footer without its totals is refused before any line is read.
    read_file({document("FV", 1,
                        x_node("Naglowek", x_block("SymbolDokumentu", "Fv") +
                                               x_field("DataDokumentu", "14.03.2024") + base) +
                            x_node("Tabela-pozycje", lines_of({{"A", "1", "1", "1", "0.23"}})) +
                            x_node("Stopka", x_field("WartoscNETTO", "1")))});
    on_document(1, "FV");
    std::string opis;
    bool okdok = true;
    EXPECT_FALSE(post(1, kInvoice, opis, okdok));
    EXPECT_EQ(opis, "brak pola: WartoscVAT");
    EXPECT_EQ(zdjete_total(), 0);
}

// A document number or a buyer's short name too long for its field, or a buyer without his
// short name, is refused by name: nothing is written, no buyer made from a cut name, nothing
// taken off stock.
TEST_F(ImportSales, ValuesTooLongForTheirFieldsRefuseTheInvoiceByName) {
    auto with = [](const std::string& from, const std::string& to) {
        std::string d = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
        const size_t at = d.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return d.replace(at, from.size(), to);
    };
    struct Case {
        std::string doc;
        const char* says;
    } cases[] = {
        {with("FV 12/2024", std::string(300, '9')),
         "Wartosc elementu NumerDokumentu dluzsza niz pole nr_dowodu (300 > "},
        {with(">ODBIORCA<", ">" + std::string(200, 'O') + "<"),
         "Wartosc elementu SkrotNazwy dluzsza niz pole skrot (200 > "},
        {with(">ODBIORCA<", "><"), "Pusty skrot nazwy kontrahenta (Kupujacy)"},
        // The footer's payment form (30 in the header): a form cut would be another form.
        {with("</Stopka>", x_block("FormaPlatnosci", std::string(31, 'P')) + "</Stopka>"),
         "Wartosc elementu FormaPlatnosci dluzsza niz pole forma_plat (31 > 30)"},
        // The header's numbers: the discount (999.99 at most) and the book column (99).
        {with("</Naglowek>", x_block("ProcentBonifikaty", "1000") + "</Naglowek>"),
         "Niepoprawna wartosc pola ProcentBonifikaty naglowka"},
        {with("</Naglowek>", x_block("KolumnaKsiegi", "100") + "</Naglowek>"),
         "Niepoprawna wartosc pola KolumnaKsiegi naglowka"},
    };
    const size_t customers = live("kontrahe").size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        read_file({c.doc});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        EXPECT_TRUE(post(1, kInvoice, opis, okdok));
        EXPECT_FALSE(okdok);
        EXPECT_EQ(opis.rfind("Niezaimportowany|", 0), 0u) << opis;
        EXPECT_NE(opis.find(c.says), std::string::npos) << opis;
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_EQ(live("kontrahe").size(), customers);
        EXPECT_EQ(zdjete_total(), 0);
    }
}

// Texts that only describe the document are kept cut to their fields of the header, the document
// posted whole: the footer's authorised person (50) and remarks (40), the invoice header's remark
// for the book (25).
TEST_F(ImportSales, DescribingTextsTooLongForTheirFieldsAreKeptCut) {
    const std::string osoba = std::string(50, 'O') + "P";
    const std::string uwagi = std::string(40, 'U') + "V";
    const std::string ks = std::string(25, 'K') + "L";
    std::string file = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
    file.replace(file.find("</Naglowek>"), 11, x_block("UwagiDoKsiegi", ks) + "</Naglowek>");
    file.replace(file.find("</Stopka>"), 9,
                 x_block("OsobaUprawniona", osoba) + x_block("Uwagi", uwagi) + "</Stopka>");
    ASSERT_NO_FATAL_FAILURE(post_whole(file));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& h = area("naglowek");
    h.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_text(h, "osoba"), std::string(50, 'O'));
    EXPECT_EQ(db::field_text(h, "uwagi"), std::string(40, 'U'));
    EXPECT_EQ(db::field_text(h, "uwagi_ks"), std::string(25, 'K'));
    EXPECT_EQ(card_quantity("A"), 9);
}

// An order's header remarks are not kept (the order's remarks are the footer's), so no length of
// them refuses it.
TEST_F(ImportSales, AnOrdersHeaderRemarksOfAnyLengthDoNotRefuseIt) {
    const std::string header = x_block("SymbolDokumentu", "Zm") + x_field("NumerWlasciwyDok", "7") +
                               x_field("DataDokumentu", "14.03.2024") +
                               x_field("NumerDokumentu", "ZM 7/2024") + x_block("Status", "1") +
                               x_block("Uwagi", std::string(300, 'H')) + buyer();
    read_file({document(
        "ZA", 12,
        x_node("Naglowek", header) +
            x_node("Tabela-pozycje", lines_of({{"A", "2", "10", "20", "4.60"}})) +
            x_node("Stopka", x_field("WartoscNETTO", "20") + x_field("WartoscVAT", "4.60") +
                                 x_block("Uwagi", "Uwagi zamowienia")))});
    on_document(1, "ZA");
    std::string opis;
    bool okdok = false;
    ASSERT_TRUE(post(203, "ZA ZA Zm ", opis, okdok)) << opis;
    ASSERT_TRUE(okdok) << opis;
    const std::vector<uint32_t> orders = where("naglowek", "dokument", "Zm");
    ASSERT_EQ(orders.size(), 1u);
    db::WorkArea& h = area("naglowek");
    h.go_to(orders[0]);
    EXPECT_EQ(platform::alltrim(db::field_text(h, "uwagi")), "Uwagi zamowienia");
}

// With the setting that takes the source document's description for the remarks, a description
// longer than the remarks' field (4 + 30 + 11 = 45 against 40) is kept cut to the field, its
// first 40 characters ("Fv  ", the thirty 7s and " 14.03"); the document comes in whole and the
// footer's own remarks play no part.
TEST_F(ImportSales, ASourceDescriptionTooLongForTheRemarksIsKeptCut) {
    set("vxml_infod", Value(true));
    set("cDokPierw", Value("Fv  " + std::string(30, '7') + " 14.03.2024"));
    ASSERT_NO_FATAL_FAILURE(
        post_whole(invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30")));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& h = area("naglowek");
    h.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_text(h, "uwagi"), "Fv  " + std::string(30, '7') + " 14.03");
    EXPECT_EQ(card_quantity("A"), 9);
}

// The own number of a document goes up to 999999, the width of its field: one above is refused
// before anything is taken off stock.
TEST_F(ImportSales, TheDocumentNumberEndsAt999999) {
    struct Case {
        const char* number;
        bool written;
    } cases[] = {{"1000000", false}, {"999999", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::string file = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
        file.replace(file.find("<NumerWlasciwyDok>12<"), 21,
                     std::string("<NumerWlasciwyDok>") + c.number + "<");
        read_file({file});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        ASSERT_TRUE(post(1, kInvoice, opis, okdok));
        EXPECT_EQ(okdok, c.written) << opis;
        if (!c.written) {
            EXPECT_EQ(opis, "Niezaimportowany|Numer dokumentu wiekszy niz 999999|");
        }
        EXPECT_EQ(live("naglowek").size(), c.written ? 1u : 0u);
        EXPECT_EQ(card_quantity("A"), c.written ? 9 : 10);
        if (c.written) {
            area("naglowek").go_to(live("naglowek").back());
            EXPECT_EQ(db::field_text(area("naglowek"), "numer"), platform::str(999999, 6));
        }
    }
}

// An invoice in euro: the file's amounts are the currency's, kept as such beside their zloty
// form at the rate of the day before (the kind's average rate, 4.00): the header's totals and
// each line's values.
TEST_F(ImportSales, ACurrencyInvoiceGoesToTheTablesInZlotyAndInItsCurrency) {
    currency_rate("7", "EUR", platform::make_date(2024, 3, 1), 3.90, 4.10, 4.00);
    invoice_rate_kind(3.0);
    std::string file = invoice({{"A", "5", "10.00", "50.00", "11.50"}}, "50.00", "11.50");
    file.replace(file.find("</Stopka>"), 9, x_block("Waluta", "EUR") + "</Stopka>");
    ASSERT_NO_FATAL_FAILURE(post_whole(file));
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_EQ(platform::alltrim(db::field_text(n, "waluta")), "EUR");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wal_wart"), 50.00);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wal_vat"), 11.50);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 200.00);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 46.00);
    db::WorkArea& p = area("pozycje");
    p.go_to(live("pozycje").front());
    EXPECT_DOUBLE_EQ(db::field_num(p, "wcena_sp"), 10.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "cena_sp"), 40.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "wwartosc_p"), 50.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 200.00);
    EXPECT_DOUBLE_EQ(db::field_num(p, "kw_podatku"), 46.00);
}

// An invoice in euro at two rates: its header's zloty totals are each rate's amounts turned one
// rate at a time (44.45 + 20.05 of VAT at 4.2290, where the whole 15.25 turned gives 64.49), as
// the sales editor saves a document in a currency: the sums of its lines in zloty.
TEST_F(ImportSales, ACurrencyInvoicesZlotyTotalsAreItsRatesTurnedOneAtATime) {
    currency_rate("7", "EUR", platform::make_date(2024, 3, 1), 4.1900, 4.2700, 4.2290);
    invoice_rate_kind(3.0);
    std::string file =
        invoice({{"A", "1", "45.68", "45.68", "10.51"}, {"B", "1", "59.21", "59.21", "4.74"}},
                "104.89", "15.25");
    // The second line at 8 %.
    const std::string at23 = rate(23);
    file.replace(file.rfind(at23), at23.size(), rate(8));
    file.replace(file.find("</Stopka>"), 9, x_block("Waluta", "EUR") + "</Stopka>");
    ASSERT_NO_FATAL_FAILURE(post_whole(file));
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_DOUBLE_EQ(db::field_num(n, "wal_wart"), 104.89);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wal_vat"), 15.25);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 443.58);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 64.50);
    double net = 0, vat = 0;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        net += db::field_num(p, "wartosc_p");
        vat += db::field_num(p, "kw_podatku");
    }
    EXPECT_NEAR(net, 443.58, 1e-9);
    EXPECT_NEAR(vat, 64.50, 1e-9);
}

// A customer order moves no stock; it reserves its goods only when its conversion asks for it
// ("Rez=TAK" after the kind): the goods card's reservation and the order's reservation record.
// A buyer is matched or added only under the lock of the whole customer table: while another
// station holds it the document is refused by name, no customer is added and nothing is taken
// off stock; once the station lets go the same document is posted with its buyer added once.
TEST_F(ImportSales, ACustomerTableAnotherStationHoldsRefusesTheDocument) {
    const std::string doc = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
    const size_t customers = live("kontrahe").size();
    {
        zel_test::ShortLockWait quick;
        zel_test::StationHoldingTable other(area("kontrahe").table().path());
        ASSERT_TRUE(other.locked());
        read_file({doc});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        EXPECT_TRUE(post(1, kInvoice, opis, okdok));
        EXPECT_FALSE(okdok);
        EXPECT_EQ(opis, "Niezaimportowany|Nie mozna zablokowac bazy kontrahentow|");
        EXPECT_EQ(live("kontrahe").size(), customers);
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_EQ(zdjete_total(), 0);
        platform::tk::ie_destroy();
    }
    ASSERT_NO_FATAL_FAILURE(post_whole(doc));
    EXPECT_EQ(where("kontrahe", "skrot", "ODBIORCA").size(), 1u);
    EXPECT_EQ(live("naglowek").size(), 1u);
}

// Another station holds POZYCJE whole when the import's save takes its locks: the lock question
// about it is asked with NAGLOWEK, taken before it, given back, and "Tak" once the station lets
// go takes the set again: the invoice is posted whole.
TEST_F(ImportSales, TheSavesLockQuestionIsAskedWithTheTablesBeforeGivenBack) {
    const std::string doc = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
    const zel_test::ShortLockWait quick;  // gives the policy back at the end
    platform::tk::install_lock_dialog();
    zel_test::StationHoldingTable other(area("pozycje").table().path());
    ASSERT_TRUE(other.locked());
    std::string asked;
    std::vector<std::string> locked_meanwhile;
    zel_test::let_go_when_asked(keys(), other, asked, &locked_meanwhile, {"naglowek", "kontrahe"});
    ASSERT_NO_FATAL_FAILURE(post_whole(doc));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Baza \"POZYCJE\" jest zablokowana"), std::string::npos) << asked;
    EXPECT_TRUE(locked_meanwhile.empty()) << ::testing::PrintToString(locked_meanwhile);
    EXPECT_EQ(live("naglowek").size(), 1u);
}

// An order does not move stock, so its quantities are not held against the stock on hand: an
// order of 12 where the card holds 10 is posted whole and takes nothing off.
TEST_F(ImportSales, AnOrderAboveTheStockOnHandIsPostedAndTakesNothing) {
    const std::string header = x_block("SymbolDokumentu", "Zm") + x_field("NumerWlasciwyDok", "6") +
                               x_field("DataDokumentu", "14.03.2024") +
                               x_field("NumerDokumentu", "ZM 6/2024") + x_block("Status", "1") +
                               buyer();
    read_file({document(
        "ZA", 12,
        x_node("Naglowek", header) +
            x_node("Tabela-pozycje", lines_of({{"A", "12", "10", "120", "27.60"}})) +
            x_node("Stopka", x_field("WartoscNETTO", "120") + x_field("WartoscVAT", "27.60")))});
    on_document(1, "ZA");
    std::string opis;
    bool okdok = false;
    ASSERT_TRUE(post(203, "ZA ZA Zm ", opis, okdok));
    ASSERT_TRUE(okdok) << opis;
    EXPECT_EQ(opis.substr(0, 13), "Zaimportowany") << opis;
    const std::vector<uint32_t> heads = where("naglowek", "dokument", "Zm");
    ASSERT_EQ(heads.size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(heads[0]);
    const std::vector<uint32_t> lines =
        where("pozycje", "odnosnik", platform::alltrim(db::field_text(n, "odnosnik")));
    ASSERT_EQ(lines.size(), 1u);
    db::WorkArea& p = area("pozycje");
    p.go_to(lines[0]);
    EXPECT_DOUBLE_EQ(db::field_num(p, "ilosc"), 12);
    EXPECT_EQ(card_quantity("A"), 10);
    EXPECT_EQ(zdjete_total(), 0);
}

TEST_F(ImportSales, CustomerOrderIsWrittenWithoutMovingStock) {
    if (!db::areas().find("zamow")) {
        ASSERT_TRUE(db::_open_set("ZAMOW", ""));
    }
    struct Case {
        const char* konw;
        const char* number;
        double reserved;  // on the goods card, after the order
    } cases[] = {{"ZA ZA Zm ", "4", 0}, {"ZA ZA Zm  Rez=TAK", "5", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.konw);
        const std::string header =
            x_block("SymbolDokumentu", "Zm") + x_field("NumerWlasciwyDok", c.number) +
            x_field("DataDokumentu", "14.03.2024") +
            x_field("NumerDokumentu", std::string("ZM ") + c.number + "/2024") +
            x_block("Status", "2") + buyer();
        read_file({document(
            "ZA", 12,
            x_node("Naglowek", header) +
                x_node("Tabela-pozycje", lines_of({{"A", "4", "10", "40", "9.20"}})) +
                x_node("Stopka", x_field("WartoscNETTO", "40") + x_field("WartoscVAT", "9.20")))});
        on_document(1, "ZA");
        std::string opis;
        bool okdok = false;
        ASSERT_TRUE(post(203, c.konw, opis, okdok));
        ASSERT_TRUE(okdok) << opis;
        EXPECT_EQ(opis.substr(0, 13), "Zaimportowany") << opis;
        // One order more; the newest is this one.
        const std::vector<uint32_t> heads = where("naglowek", "dokument", "Zm");
        ASSERT_EQ(heads.size(), &c - cases + 1u);
        db::WorkArea& n = area("naglowek");
        n.go_to(heads.back());
        EXPECT_EQ(db::field_text(n, "dokument"), "Zm ");
        EXPECT_DOUBLE_EQ(db::field_num(n, "status"), 2);
        EXPECT_TRUE(db::field_value(n, "czy_nic").as_log());
        EXPECT_EQ(
            where("pozycje", "odnosnik", platform::alltrim(db::field_text(n, "odnosnik"))).size(),
            1u);
        const std::string odnosnik = platform::alltrim(db::field_text(n, "odnosnik"));
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(zdjete_total(), 0);
        double card_reserved = 0, held = 0;
        db::WorkArea& st = area("stan_mag");
        for (uint32_t r : where("stan_mag", "material", "A")) {
            st.go_to(r);
            if (db::field_text(st, "filt") == "11")
                card_reserved += db::field_num(st, "rezerwacja");
        }
        db::WorkArea& z = area("zamow");
        for (uint32_t r : where("zamow", "odnosnik", odnosnik)) {
            z.go_to(r);
            held += db::field_num(z, "il_blok");
        }
        EXPECT_EQ(card_reserved, c.reserved);
        EXPECT_EQ(held, c.reserved);
    }
}

TEST_F(ImportSales, NumberTextFromTheFileTakesTheTemplatesWidth) {
    struct Case {
        const char* szablon;
        double n;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {{"*****/@@", 12, "12/A", "   12/A"},
                          {"FV ****/@@", 12, "12/A", "12/A"},
                          {"*****", 7, "12/A", ""},
                          {"**", 123, "123", "123"}};
    for (const Case& c : cases)
        EXPECT_EQ(exchange::popr_txt_d(c.szablon, c.n, c.text), c.expected) << c.szablon;
}

// An invoice the file marks as not moving stock ("AktStany" false), and ones converted from a
// goods issue: without its sale date the document date stands in, with one it is kept; a goods
// issue carries no tax date, so the invoice's is its document date, never the day of the import.
TEST_F(ImportSales, InvoicesThatMoveNoStockOrLackTheirSaleDate) {
    struct Case {
        const char* type;
        std::string extra;
        double stock_after;
        platform::Date sale;
        platform::Date tax = platform::make_date(2024, 3, 14);
    };
    const Case cases[] = {
        {"FV",
         x_field("DataSprzedazy", "13.03.2024") + x_field("TerminPlatnosci", "28.03.2024") +
             x_field("DataObowPodat", "15.03.2024") + x_block("AktStany", "F"),
         10, platform::make_date(2024, 3, 13), platform::make_date(2024, 3, 15)},
        {"WZ", "", 8, platform::make_date(2024, 3, 14)},
        {"WZ", x_block("DataSprzedazy", "12.03.2024"), 6, platform::make_date(2024, 3, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string header = x_block("SymbolDokumentu", "Fv") +
                                   x_field("NumerWlasciwyDok", std::to_string(21 + (&c - cases))) +
                                   x_field("DataDokumentu", "14.03.2024") +
                                   x_field("NumerDokumentu", "X") + c.extra + buyer();
        read_file({document(
            c.type, c.type[0] == 'F' ? 1 : 4,
            x_node("Naglowek", header) +
                x_node("Tabela-pozycje", lines_of({{"A", "2", "10", "20", "4.60"}})) +
                x_node("Stopka", x_field("WartoscNETTO", "20") + x_field("WartoscVAT", "4.60")))});
        on_document(1, c.type);
        std::string opis;
        bool okdok = false;
        const std::string konw = std::string(c.type) + " FV Fv ";
        ASSERT_TRUE(post(1, konw.c_str(), opis, okdok));
        ASSERT_TRUE(okdok) << opis;
        EXPECT_EQ(card_quantity("A"), c.stock_after);
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        EXPECT_EQ(db::field_value(n, "data_wst").date(), c.sale);
        EXPECT_EQ(db::field_value(n, "data_obow").date(), c.tax);
        EXPECT_EQ(db::field_value(n, "czy_nic").as_log(), c.stock_after == 10);
        EXPECT_EQ(zdjete_total(), 0);
    }
}

TEST_F(ImportSales, KilledAtEveryPointTheInvoiceIsWhollyThereOrAbsent) {
    int wholly_there = 0;
    const std::string file = invoice({{"A", "5", "10.00", "50.00", "11.50"}}, "50.00", "11.50");
    restart_import();
    const size_t customers_before = live("kontrahe").size();
    db::areas().close_all();
    zel_test::KillRounds rounds([](int n) { stock::set_journal_point_hook(zel_test::KillAt(n)); },
                                4);
    zel_test::KillLoop loop;
    loop.folder = dir;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_import();
        read_file({file});
        on_document(1, "FV");
        rounds.arm(n);
        std::string opis;
        bool okdok = false;
        return post(1, kInvoice, opis, okdok) && okdok && !exchange::refused_outcome(opis);
    };
    loop.check = [&](const zel_test::KillRun& r) {
        restart_import();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        wholly_there += saved;
        if (!r.killed) {
            EXPECT_TRUE(saved);
        }
        EXPECT_EQ(card_quantity("A"), saved ? 5 : 10);
        EXPECT_EQ(lot_quantities("A"),
                  saved ? (std::vector<double>{0, 5}) : (std::vector<double>{4, 6}));
        // A station killed with the line's quantity taken off: the next start of the program,
        // alone on the register, gives it back.
        if (!saved && zdjete_total() != 0) {
            db::areas().close_all();
            stock::zeruj_zdjete(db::przeds_path());
            restart_import();
        }
        EXPECT_EQ(zdjete_total(), 0);
        // The customer is made before the invoice: killed before its own write, the run left
        // it unmade; never half made.
        const size_t customers = where("kontrahe", "skrot", "ODBIORCA").size();
        if (rounds.files() && !saved && r.killed) {
            EXPECT_LE(customers, 1u);
        } else {
            EXPECT_EQ(customers, 1u);
        }
        EXPECT_EQ(live("kontrahe").size(), customers_before + customers);
        zel_test::expect_open_tables_agree();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GT(points, 3);
    EXPECT_GT(changes, 10);
    EXPECT_GT(wholly_there, 2);
}

// A line taxed under the one-stop-shop procedure: its "StawkaOSS" node names a country, a
// percent and a kind of 1 or 2. A kind outside 1-2 or an empty country refuses the invoice
// (both: the kind's text), with nothing written and nothing left off stock; kinds 1 and 2 are
// found in the OSS rate table, or added to it, and the line carries that rate and no VAT
// symbol (the export writes kind 1 for a rate of kind "P").
TEST_F(ImportSales, AnOssRateNeedsItsCountryAndAKindOfOneOrTwo) {
    if (!db::areas().find("oss_st")) {
        ASSERT_TRUE(db::_open_set("OSS_ST", ""));
    }
    auto oss_invoice = [](const char* kraj, const char* rodzaj, const char* nr = "12") {
        const std::string line = x_node(
            "Pozycja", x_node("Towar", x_field("Skrot", "A")) +
                           x_node("StawkaOSS", x_field("Kraj", kraj) + x_field("Procent", "19") +
                                                   x_block("Rodzaj", rodzaj)) +
                           x_field("Ilosc", "2") + x_field("CenaSprzedazy", "10.00") +
                           x_field("WartoscNETTO", "20.00") + x_field("WartoscVAT", "3.80"));
        std::string file = invoice({}, "20.00", "3.80");
        const std::string empty = x_node("Tabela-pozycje", "");
        file.replace(file.find(empty), empty.size(), x_node("Tabela-pozycje", line));
        const std::string own = x_field("NumerWlasciwyDok", "12");
        file.replace(file.find(own), own.size(), x_field("NumerWlasciwyDok", nr));
        const std::string text = x_field("NumerDokumentu", "FV 12/2024");
        file.replace(file.find(text), text.size(),
                     x_field("NumerDokumentu", std::string("FV ") + nr + "/2024"));
        return file;
    };
    struct Refused {
        const char* kraj;
        const char* rodzaj;
        const char* reason;
    };
    const Refused refused[] = {
        {"DE", "0", "Niezaimportowany|Niepoprawny rodzaj stawki OSS"},
        {"DE", "3", "Niezaimportowany|Niepoprawny rodzaj stawki OSS"},
        {"DE", "-1", "Niezaimportowany|Niepoprawny rodzaj stawki OSS"},
        {" ", "1", "Niezaimportowany|Brak kodu kraju dla stawki OSS"},
        {" ", "5", "Niezaimportowany|Niepoprawny rodzaj stawki OSS"},
    };
    const uint32_t rates_before = area("oss_st").table().record_count();
    for (const Refused& c : refused) {
        SCOPED_TRACE(std::string(c.kraj) + "/" + c.rodzaj);
        read_file({oss_invoice(c.kraj, c.rodzaj)});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        EXPECT_TRUE(post(1, kInvoice, opis, okdok));
        EXPECT_FALSE(okdok);
        EXPECT_EQ(opis.rfind(c.reason, 0), 0u) << opis;
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(area("oss_st").table().record_count(), rates_before);
    }
    const struct {
        const char* rodzaj;
        const char* letter;
        const char* nr;
    } taken[] = {{"1", "P", "41"}, {"2", "O", "42"}};
    for (const auto& c : taken) {
        SCOPED_TRACE(c.rodzaj);
        const size_t before = live("naglowek").size();
        ASSERT_NO_FATAL_FAILURE(post_whole(oss_invoice("DE", c.rodzaj, c.nr)));
        ASSERT_EQ(live("naglowek").size(), before + 1);
        // The rate of DE at 19 % of this kind: one record of the rate table.
        db::WorkArea& st = area("oss_st");
        double id = 0;
        int found = 0;
        for (uint32_t r = 1; r <= st.table().record_count(); ++r) {
            st.go_to(r);
            if (!st.table().deleted() && db::field_text(st, "kraj") == "DE" &&
                db::field_num(st, "procent") == 19 && db::field_text(st, "rodzaj") == c.letter) {
                ++found;
                id = db::field_num(st, "id_stawki");
            }
        }
        ASSERT_EQ(found, 1);
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        const std::string odn = platform::alltrim(db::field_text(n, "odnosnik"));
        db::WorkArea& p = area("pozycje");
        int lines = 0;
        for (uint32_t r : where("pozycje", "odnosnik", odn)) {
            p.go_to(r);
            if (db::field_text(p, "nr_poz") != db::field_text(p, "nr_poz_gl")) continue;
            ++lines;
            EXPECT_EQ(db::field_num(p, "id_st_oss"), id);
            EXPECT_EQ(platform::alltrim(db::field_text(p, "vat_symbol")), "");
            EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 20.00);
            EXPECT_DOUBLE_EQ(db::field_num(p, "kw_podatku"), 3.80);
        }
        EXPECT_EQ(lines, 1);
    }
    EXPECT_EQ(card_quantity("A"), 6);
}

// An order is taken only for a kind of the sales direction that books orders, with a status
// of 1 to 3 (the file's, or 2 when the conversion takes orders as approved, else 1); another
// is refused as no order, with nothing written.
TEST_F(ImportSales, AnOrderNeedsAnOrderKindAndAStatusOfOneToThree) {
    if (!db::areas().find("zamow")) {
        ASSERT_TRUE(db::_open_set("ZAMOW", ""));
    }
    struct Case {
        std::string konw;
        const char* status;  // nullptr: no element
        bool taken;
        double stored;
    };
    const Case cases[] = {
        {"ZA ZA Zm ", "0", false, 0},
        {"ZA ZA Zm ", "4", false, 0},
        {"ZA ZA Zm ", "3", true, 3},
        {"ZA ZA Zm ", nullptr, true, 1},
        {std::string("ZA ZA Zm ") + std::string(9, ' ') + "Dop=TAK", nullptr, true, 2},
    };
    int number = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.konw + (c.status ? c.status : "-"));
        const std::string nr = std::to_string(++number);
        const std::string header =
            x_block("SymbolDokumentu", "Zm") + x_field("NumerWlasciwyDok", nr) +
            x_field("DataDokumentu", "14.03.2024") + x_field("NumerDokumentu", "ZM " + nr) +
            (c.status ? x_block("Status", c.status) : std::string()) + buyer();
        read_file({document(
            "ZA", 12,
            x_node("Naglowek", header) +
                x_node("Tabela-pozycje", lines_of({{"A", "1", "10", "10", "2.30"}})) +
                x_node("Stopka", x_field("WartoscNETTO", "10") + x_field("WartoscVAT", "2.30")))});
        on_document(1, "ZA");
        const size_t before = live("naglowek").size();
        std::string opis;
        bool okdok = !c.taken;
        EXPECT_TRUE(post(203, c.konw.c_str(), opis, okdok));
        EXPECT_EQ(okdok, c.taken) << opis;
        if (!c.taken) {
            EXPECT_EQ(opis, "Niezaimportowany|Dokument nie jest zamowieniem|");
            EXPECT_EQ(live("naglowek").size(), before);
            continue;
        }
        ASSERT_EQ(live("naglowek").size(), before + 1);
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        EXPECT_DOUBLE_EQ(db::field_num(n, "status"), c.stored);
        EXPECT_TRUE(db::field_value(n, "czy_nic").as_log());
    }
    EXPECT_EQ(card_quantity("A"), 10);
    EXPECT_EQ(zdjete_total(), 0);
}

// The header's pricing, discount, booking and JPK marks and dates go to the document as the
// file gives them or as their defaults: "NETTO_BRUTTO" 1 is net and any other number gross
// (absent: net, as the export leaves it out of a net document). "ZaokrBonifikaty" (the other
// installation's discount rounding) serves the document only: the station's own setting, which
// prices its later documents, is as it was.
TEST_F(ImportSales, TheHeadersPricingDiscountMarksAndDatesGoToTheDocument) {
    struct Case {
        std::string extra;  // in place of the default header's NETTO_BRUTTO
        bool od_brutta, sp_bonifki;
        double bon_proc, kol;
        const char *gtu, *uwagi_ks;
        platform::Date dost, dpl;
    };
    const platform::Date none{};
    const Case cases[] = {
        {x_block("NETTO_BRUTTO", "1") + x_block("ZaokrBonifikaty", "0") +
             x_block("ProcentBonifikaty", "5") + x_block("GTU", "GTU_01") +
             x_block("KolumnaKsiegi", "8") + x_block("UwagiDoKsiegi", "do ksiegi") +
             x_block("DataDostawy", "20.03.2024") + x_block("DataDuplikatu", "21.03.2024"),
         false, false, 5, 8, "GTU_01", "do ksiegi", platform::make_date(2024, 3, 20),
         platform::make_date(2024, 3, 21)},
        {x_block("NETTO_BRUTTO", "2"), true, true, 0, 7, "", "", none, none},
        {x_block("NETTO_BRUTTO", "3"), true, true, 0, 7, "", "", none, none},
        {x_block("NETTO_BRUTTO", "7"), true, true, 0, 7, "", "", none, none},
        {"", false, true, 0, 7, "", "", none, none},
    };
    int nr = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        std::string file = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
        const std::string nb = x_block("NETTO_BRUTTO", "1");
        file.replace(file.find(nb), nb.size(), c.extra);
        if (c.od_brutta) {
            // A gross document's price is the gross one: 10.00 net and 2.30 VAT at 12.30.
            const std::string net_price = x_field("CenaSprzedazy", "10.00");
            file.replace(file.find(net_price), net_price.size(), x_field("CenaSprzedazy", "12.30"));
        }
        const std::string n = std::to_string(++nr);
        const std::string own = x_field("NumerWlasciwyDok", "12");
        file.replace(file.find(own), own.size(), x_field("NumerWlasciwyDok", n));
        const std::string text = x_field("NumerDokumentu", "FV 12/2024");
        file.replace(file.find(text), text.size(), x_field("NumerDokumentu", "FV " + n));
        read_file({file});
        on_document(1, "FV");
        set("sp_bonifki", Value(!c.sp_bonifki));
        const size_t before = live("naglowek").size();
        std::string opis;
        bool okdok = false;
        ASSERT_TRUE(post(1, kInvoice, opis, okdok));
        ASSERT_TRUE(okdok) << opis;
        ASSERT_EQ(live("naglowek").size(), before + 1);
        db::WorkArea& h = area("naglowek");
        h.go_to(live("naglowek").back());
        EXPECT_EQ(db::field_value(h, "od_brutta").as_log(), c.od_brutta);
        EXPECT_DOUBLE_EQ(db::field_num(h, "bon_proc"), c.bon_proc);
        EXPECT_DOUBLE_EQ(db::field_num(h, "kol_ks"), c.kol);
        EXPECT_EQ(platform::alltrim(db::field_text(h, "oz_tow_gtu")), c.gtu);
        EXPECT_EQ(platform::alltrim(db::field_text(h, "uwagi_ks")), c.uwagi_ks);
        EXPECT_EQ(db::field_value(h, "data_dost").date(), c.dost);
        EXPECT_EQ(db::field_value(h, "data_dpl").date(), c.dpl);
        EXPECT_EQ(mv::log("sp_bonifki"), !c.sp_bonifki);
    }
}

// The rate of a document in euro: the kind's own rate kind (1 purchase, 2 sale, 3 average)
// without a question; any other asks the operator once (the sale rate preselected), and the
// answer is the document's rate kind. With "sp_datawal" the rate of the day before the
// document's date is taken. 5 EUR net at 3.90 / 4.10 / 4.00 (from 1 March) or 5.00 / 5.20 /
// 5.10 (from 14 March, the document's date).
TEST_F(ImportSales, ACurrencyDocumentsRateKindIsItsKindsOrTheOperatorsAnswer) {
    namespace term = platform::term;
    currency_rate("7", "EUR", platform::make_date(2024, 3, 1), 3.90, 4.10, 4.00);
    currency_rate("8", "EUR", platform::make_date(2024, 3, 14), 5.00, 5.20, 5.10);
    struct Case {
        double kurs_walut;
        bool datawal;
        std::vector<int> keys;  // the answer to the question; none: no question
        double kind, wartosc;
    };
    const Case cases[] = {
        {1, false, {}, 1, 25.00},
        {2, false, {}, 2, 26.00},
        {3, true, {}, 3, 20.00},
        {0, false, {term::K_RIGHT, term::K_ENTER}, 3, 25.50},
        {0, false, {term::K_ENTER}, 2, 26.00},
        {5, true, {term::K_LEFT, term::K_ENTER}, 1, 19.50},
    };
    int nr = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kurs_walut) + (c.datawal ? " datawal" : ""));
        invoice_rate_kind(c.kurs_walut);
        set("sp_datawal", Value(c.datawal));
        std::string file = invoice({{"A", "1", "5.00", "5.00", "1.15"}}, "5.00", "1.15");
        file.replace(file.find("</Stopka>"), 9, x_block("Waluta", "EUR") + "</Stopka>");
        const std::string n = std::to_string(++nr);
        const std::string own = x_field("NumerWlasciwyDok", "12");
        file.replace(file.find(own), own.size(), x_field("NumerWlasciwyDok", n));
        const std::string text = x_field("NumerDokumentu", "FV 12/2024");
        file.replace(file.find(text), text.size(), x_field("NumerDokumentu", "FV " + n));
        read_file({file});
        on_document(1, "FV");
        std::string asked;
        if (!c.keys.empty()) keys().action([&asked] { asked = term::screen_text(); });
        for (int k : c.keys) keys().key(k);
        std::string opis;
        bool okdok = false;
        ASSERT_TRUE(post(1, kInvoice, opis, okdok));
        ASSERT_TRUE(okdok) << opis;
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.keys.empty()) {
            EXPECT_NE(asked.find("Wybierz rodzaj kursu waluty \"EUR\""), std::string::npos)
                << asked;
            EXPECT_NE(asked.find("Sprzedaży"), std::string::npos) << asked;
        }
        db::WorkArea& h = area("naglowek");
        h.go_to(live("naglowek").back());
        EXPECT_DOUBLE_EQ(db::field_num(h, "kurs_walut"), c.kind);
        EXPECT_DOUBLE_EQ(db::field_num(h, "wal_wart"), 5.00);
        EXPECT_DOUBLE_EQ(db::field_num(h, "wartosc"), c.wartosc);
    }
}

// Goods found by barcode: the barcode names the goods, whose card in the line's warehouse then
// takes the line, as a line found by its code; without a card there the line is refused by
// name, never left to the quantity check without a card to check.
TEST_F(ImportSales, GoodsFoundByBarcodeAreTakenFromTheirCardInTheLinesWarehouse) {
    set("vxml_szmat", Value(2));
    add("id_magaz", {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"magazyn", Value(2)}});
    db::WorkArea& s = area("stan_mag");
    for (const Row& r : records("11", "A", 1)) {
        s.go_to(r.recno);
        db::AreaGuard g(s.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "kodpaskowy", Value("5900000000015"));
        s.table().flush_record();
        db::_db_unlock(0);
    }
    struct Case {
        const char* ean;
        const char* magazyn;
        const char* refused;  // "": saved
    };
    const Case cases[] = {
        {"5900000000015", "2", "Brak towaru: A w mag. 2"},
        {"", "1", "Brak kodu kreskowego dla towaru: A w mag. 1"},
        {"5900000000022", "1", "Brak kodu kreskowego: 5900000000022 w mag. 1"},
        {"5900000000015", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ean) + " " + c.magazyn);
        std::string file = invoice({{"A", "4", "10.00", "40.00", "9.20"}}, "40.00", "9.20");
        file.replace(file.find("<Skrot>A</Skrot>"), 16,
                     "<Skrot>A</Skrot>" + x_block("EAN_13_8", c.ean) +
                         x_block("NrMagazynu", c.magazyn) + "<Nazwa>Towar A</Nazwa>" + rate(23));
        read_file({file});
        on_document(1, "FV");
        std::string opis;
        bool okdok = true;
        ASSERT_TRUE(post(1, kInvoice, opis, okdok));
        EXPECT_EQ(okdok, !*c.refused);
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_TRUE(records("11", "A", 2).empty());
        if (*c.refused) {
            EXPECT_EQ(opis, std::string("Niezaimportowany|") + c.refused + "|");
            EXPECT_TRUE(live("naglowek").empty());
            EXPECT_EQ(card_quantity("A"), 10);
        } else {
            ASSERT_EQ(live("naglowek").size(), 1u);
            ASSERT_EQ(live("pozycje").size(), 1u);
            db::WorkArea& p = area("pozycje");
            p.go_to(live("pozycje")[0]);
            EXPECT_EQ(platform::alltrim(db::field_text(p, "material")), "A");
            EXPECT_EQ(db::field_num(p, "magazyn"), 1);
            EXPECT_EQ(db::field_num(p, "ilosc"), 4);
            EXPECT_EQ(card_quantity("A"), 6);
        }
    }
}

// An import into several branches: each branch takes the lines the branch table gives it, and
// its document is worth those lines (30.00 + 6.90 of the file's 50.00 + 11.50), not the whole
// file document's footer, which counts the other branch's line too.
TEST_F(ImportSales, ABranchsPartOfADocumentIsWorthItsOwnLines) {
    std::string file =
        invoice({{"A", "3", "10.00", "30.00", "6.90"}, {"B", "1", "20.00", "20.00", "4.60"}},
                "50.00", "11.50");
    file.replace(file.find("<Skrot>A</Skrot>"), 16, "<Skrot>A</Skrot>" + x_block("NrZakladu", "1"));
    file.replace(file.find("<Skrot>B</Skrot>"), 16, "<Skrot>B</Skrot>" + x_block("NrZakladu", "0"));
    read_file({file});
    on_document(1, "FV");
    std::string opis;
    bool okdok = false;
    // Source branch 0 goes to branch 2, source branch 1 to this branch ("1").
    ASSERT_TRUE(exchange::fim_faktura(1, kInvoice, opis, okdok, Value("21        "), "33.02"));
    ASSERT_TRUE(okdok) << opis;
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 30.00);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 6.90);
    ASSERT_EQ(live("pozycje").size(), 1u);
    EXPECT_EQ(card_quantity("A"), 7);
    EXPECT_EQ(card_quantity("B"), 5);
    EXPECT_EQ(zdjete_total(), 0);
}

// A document in a currency without its rate (Esc on the rate kind's question, or no rate of the
// currency on or before its day) would go to the tables with its euro amounts as zloty ones: it
// is refused as the sales editor refuses such a document, nothing written, nothing taken off.
TEST_F(ImportSales, ACurrencyDocumentWithoutItsRateIsRefused) {
    namespace term = platform::term;
    currency_rate("7", "EUR", platform::make_date(2024, 3, 1), 3.90, 4.10, 4.00);
    currency_rate("8", "USD", platform::make_date(2024, 3, 15), 3.50, 3.70, 3.60);
    struct Case {
        double kurs_walut;
        const char* waluta;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {0, "EUR", {term::K_ESC}},  // the question left without a kind
        {3, "USD", {}},             // the only rate a day after the document
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waluta);
        invoice_rate_kind(c.kurs_walut);
        std::string file = invoice({{"A", "3", "5.00", "15.00", "3.45"}}, "15.00", "3.45");
        file.replace(file.find("</Stopka>"), 9, x_block("Waluta", c.waluta) + "</Stopka>");
        read_file({file});
        on_document(1, "FV");
        for (int key : c.keys) keys().key(key);
        std::string opis;
        bool okdok = true;
        post(1, kInvoice, opis, okdok);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_FALSE(okdok);
        EXPECT_EQ(opis, "Niezaimportowany|Brak kursu waluty dla dokumentu|");
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_FALSE(journal_left());
    }
}

// The footer's payment form (over the header's), authorised person and remarks go to the
// document; with "vxml_infod" the remarks are the source document's identification instead.
TEST_F(ImportSales, TheFootersPaymentPersonAndRemarksGoToTheDocument) {
    struct Case {
        bool infod;
        const char* uwagi;
    } const cases[] = {{false, "Uwagi ze stopki"}, {true, "FV 7 01.03.2024"}};
    int nr = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.infod);
        set("vxml_infod", Value(c.infod));
        std::string file = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
        const std::string n = std::to_string(++nr);
        const std::string own = x_field("NumerWlasciwyDok", "12");
        file.replace(file.find(own), own.size(), x_field("NumerWlasciwyDok", n));
        const std::string text = x_field("NumerDokumentu", "FV 12/2024");
        file.replace(file.find(text), text.size(),
                     x_field("NumerDokumentu", "FV " + n) + x_block("FormaPlatnosci", "przelew"));
        file.replace(file.find("</Stopka>"), 9,
                     x_block("FormaPlatnosci", "gotowka") +
                         x_block("OsobaUprawniona", "Jan Nowak") +
                         x_block("Uwagi", "Uwagi ze stopki") + "</Stopka>");
        ASSERT_NO_FATAL_FAILURE(post_whole(file));
        db::WorkArea& h = area("naglowek");
        h.go_to(live("naglowek").back());
        EXPECT_EQ(platform::alltrim(db::field_text(h, "forma_plat")), "gotowka");
        EXPECT_EQ(platform::alltrim(db::field_text(h, "osoba")), "Jan Nowak");
        EXPECT_EQ(platform::alltrim(db::field_text(h, "uwagi")), c.uwagi);
    }
}

// A document whose kind the enterprise does not have takes the conversion's kind, that kind's
// next own number and the driver's default date (today), although the file's number and date
// must still be there.
TEST_F(ImportSales, AnUnknownKindTakesTheConversionsKindItsNextNumberAndTodaysDate) {
    db::WorkArea& dok = area("dokument");
    double last = -1;
    for (dok.go_top(); !dok.eof(); dok.skip())
        if (db::field_text(dok, "dokument") == "Fv ") last = db::field_num(dok, "nr_dow_os");
    ASSERT_GE(last, 0);
    std::string file = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
    const std::string kind = x_block("SymbolDokumentu", "Fv");
    file.replace(file.find(kind), kind.size(), x_block("SymbolDokumentu", "Qq"));
    ASSERT_NO_FATAL_FAILURE(post_whole(file));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& h = area("naglowek");
    h.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_text(h, "dokument"), "Fv ");
    EXPECT_EQ(db::field_text(h, "numer"), platform::str(last + 1, 6));
    EXPECT_EQ(db::field_value(h, "data_dok").date(), platform::today());
}

// A kind added to the enterprise's kinds after the process took its copy of them is refused:
// the copy the save numbers by does not know it.
TEST_F(ImportSales, AKindMissingFromTheProcesssCopyOfTheKindsIsRefused) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fw ")},
                     {"nazwa_dok", Value("Faktura nowa")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("0")},
                     {"fiskalny", Value("0")},
                     {"rodz_ewid", Value("FV")}});
    std::string file = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
    const std::string kind = x_block("SymbolDokumentu", "Fv");
    file.replace(file.find(kind), kind.size(), x_block("SymbolDokumentu", "Fw"));
    read_file({file});
    on_document(1, "FV");
    std::string opis;
    bool okdok = true;
    EXPECT_TRUE(post(1, kInvoice, opis, okdok));
    EXPECT_FALSE(okdok);
    EXPECT_EQ(opis, "Niezaimportowany|Brak dokumentu \"Fw \" w bazie BAZA_DOK|");
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(zdjete_total(), 0);
}

// Under the host profile the header's refusals also go to the import's error log: 1018 a
// document that is no order, 1019 a kind missing from the process's copy of the kinds, 1020 a
// number refused.
TEST_F(ImportSales, UnderTheHostProfileTheHeadersRefusalsGoToTheErrorLog) {
    set("pikconfig", Value("KWARTEL"));
    const std::string log = platform::fs::map_path(platform::suite::eh_err_file());
    auto last_line = [&log] {
        std::string line, last;
        for (std::ifstream in(log); std::getline(in, line);) last = line;
        return last;
    };
    // A first invoice of number 12 stands: the same number again is refused.
    read_file({invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30")});
    on_document(1, "FV");
    std::string opis;
    bool okdok = false;
    ASSERT_TRUE(post(1, kInvoice, opis, okdok));
    ASSERT_TRUE(okdok) << opis;
    read_file({invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30")});
    on_document(1, "FV");
    EXPECT_TRUE(post(1, kInvoice, opis, okdok));
    EXPECT_FALSE(okdok);
    EXPECT_NE(last_line().find(" 1020 "), std::string::npos) << last_line();
    EXPECT_NE(last_line().find("Istnieje dokument Fv "), std::string::npos) << last_line();
    // An order of status 0.
    read_file({document(
        "ZA", 12,
        x_node("Naglowek", x_block("SymbolDokumentu", "Zm") + x_field("NumerWlasciwyDok", "7") +
                               x_field("DataDokumentu", "14.03.2024") +
                               x_field("NumerDokumentu", "ZM 7") + x_block("Status", "0") +
                               buyer()) +
            x_node("Tabela-pozycje", lines_of({{"A", "1", "10", "10", "2.30"}})) +
            x_node("Stopka", x_field("WartoscNETTO", "10") + x_field("WartoscVAT", "2.30")))});
    on_document(1, "ZA");
    okdok = true;
    EXPECT_TRUE(post(203, "ZA ZA Zm ", opis, okdok));
    EXPECT_FALSE(okdok);
    EXPECT_NE(last_line().find(" 1018 "), std::string::npos) << last_line();
    EXPECT_NE(last_line().find("Dokument nie jest zamowieniem"), std::string::npos) << last_line();
    // A kind the process's copy of the kinds lacks.
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fw ")},
                     {"nazwa_dok", Value("Faktura nowa")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("0")},
                     {"fiskalny", Value("0")},
                     {"rodz_ewid", Value("FV")}});
    std::string file = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
    const std::string kind = x_block("SymbolDokumentu", "Fv");
    file.replace(file.find(kind), kind.size(), x_block("SymbolDokumentu", "Fw"));
    read_file({file});
    on_document(1, "FV");
    okdok = true;
    EXPECT_TRUE(post(1, kInvoice, opis, okdok));
    EXPECT_FALSE(okdok);
    EXPECT_NE(last_line().find(" 1019 "), std::string::npos) << last_line();
    EXPECT_NE(last_line().find("Brak dokumentu \"Fw \" w bazie BAZA_DOK"), std::string::npos)
        << last_line();
    set("pikconfig", Value(""));
}

}  // namespace
}  // namespace import_testing
