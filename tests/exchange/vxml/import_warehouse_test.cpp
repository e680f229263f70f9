// The posting of imported warehouse documents (purchase receipt, internal issue and receipt)
// from a suite-XML file read into the tree: the header, lines, values and stock written through
// the journal, goods cards and contractors added once and found again, the refusals with their
// texts and nothing left booked, and a kill at every point of the write.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string_view>
#include <vector>

#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/import_warehouse.h"
#include "platform/fs/paths.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/vxml_conversion.h"
#include "tests/exchange/vxml/import_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/stations.h"
#include "tests/support/table_checks.h"

namespace import_testing {
namespace {

// A purchase receipt converted from an invoice, priced gross ("NETTO_BRUTTO" 2): goods A at
// 123.00 with 23 % and a new goods C at 10.00 less a discount to 9.84, with 8 %; paid on the
// date zaplaty when one is given.
std::string purchase(const std::string& seller = "DOSTAWCA", const std::string& zaplaty = "") {
    const std::string header =
        x_field("NumerDokumentu", "FV 17/2024") + x_field("DataDokumentu", "10.03.2024") +
        x_field("DataSprzedazy", "09.03.2024") + x_field("TerminPlatnosci", "24.03.2024") +
        (zaplaty.empty() ? std::string() : x_block("DataZaplaty", zaplaty)) +
        x_node("Sprzedawca", x_block("IdKontrahenta", "55") + x_field("SkrotNazwy", seller) +
                                 x_field("Nazwa", "Dostawca sp. z o.o.") +
                                 x_block("NIP", "5260250274") + x_block("KodPocztowy", "00-950") +
                                 x_block("Grupa", "3")) +
        x_block("NETTO_BRUTTO", "2");
    const std::string lines =
        x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) + x_field("Ilosc", "5") +
                              x_field("CenaSprzedazy", "123.00") + rate(23)) +
        x_node("Pozycja",
               x_node("Towar", x_field("Skrot", "C") + x_field("Nazwa", "Towar C") + rate(8) +
                                   x_block("GrupaTowarowa", "2") + x_block("CenaSp1", "15.50") +
                                   x_block("TypReceptury", "3") + x_block("PLU", " 12 ")) +
                   x_field("Ilosc", "2") + x_field("CenaSprzedazy", "10.00") +
                   x_block("CenaPoBonifikacie", "9.84") + rate(8));
    return document("FV", 1,
                    x_node("Naglowek", header) + x_node("Tabela-pozycje", lines) +
                        x_node("Stopka", x_block("Uwagi", "dostawa marcowa")));
}
const char* const kPurchase = "FV PZ Pz  Fo ";

// An internal issue of lines (goods, quantity, purchase price).
struct IssueLine {
    const char* goods;
    const char* ilosc;
    const char* cena;
    const char* zaklad = nullptr;  // the line's "NrZakladu", none when null
};
std::string issue(const std::vector<IssueLine>& ls) {
    std::string lines;
    for (const IssueLine& l : ls)
        lines += x_node("Pozycja",
                        x_node("Towar", x_field("Skrot", l.goods) +
                                            (l.zaklad ? x_block("NrZakladu", l.zaklad) : "")) +
                            x_field("Ilosc", l.ilosc) + x_field("CenaZakupu", l.cena));
    return document("WW", 9,
                    x_node("Naglowek", x_field("NumerDokumentu", "WW 3")) +
                        x_node("Tabela-pozycje", lines) + x_node("Stopka", ""));
}
const char* const kIssue = "WW WW Ww    ";

class ImportWarehouse : public ImportTest {
  protected:
    bool post(const char* op, const char* konw, std::string& opis) {
        return exchange::fim_obroty(op, Value(), Value(), Value(), konw, opis);
    }
    // The file's only document posted and written; NAGLOWEK on its header and POZYCJE on its
    // first line.
    void post_and_stand(const std::string& file, const char* op, const char* konw,
                        const char* type) {
        read_file({file});
        on_document(1, type);
        std::string opis;
        ASSERT_TRUE(post(op, konw, opis));
        ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
        const std::vector<uint32_t> headers = live("naglowek");
        ASSERT_FALSE(headers.empty());
        db::WorkArea& n = area("naglowek");
        n.go_to(headers.back());
        const std::vector<uint32_t> items =
            where("pozycje", "odnosnik", platform::alltrim(db::field_text(n, "odnosnik")));
        ASSERT_FALSE(items.empty());
        area("pozycje").go_to(items[0]);
    }
};

TEST_F(ImportWarehouse, PurchaseReceiptIsWrittenWithItsValuesStockCardAndSeller) {
    read_file({purchase()});
    on_document(1, "FV");
    std::string opis;
    ASSERT_TRUE(post("4", kPurchase, opis));
    EXPECT_EQ(opis.rfind("Zaimportowany, przebieg: ", 0), 0u) << opis;
    expect_on_document_level("FV");

    // The seller added once, with the next code, filled from its node.
    const std::vector<uint32_t> sellers = where("kontrahe", "skrot", "DOSTAWCA");
    ASSERT_EQ(sellers.size(), 1u);
    db::WorkArea& k = area("kontrahe");
    k.go_to(sellers[0]);
    EXPECT_EQ(db::field_text(k, "kod"), "00950 ");
    EXPECT_EQ(db::field_text(k, "grupa"), "3");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nip")), "5260250274");

    // The header: the supplier's document, its dates, the seller, VAT per rate, the value.
    const std::vector<uint32_t> headers = live("naglowek");
    ASSERT_EQ(headers.size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(headers[0]);
    EXPECT_EQ(db::field_text(n, "dokument"), "Pz ");
    EXPECT_EQ(db::field_text(n, "dok_obcego"), "Fo ");
    EXPECT_EQ(platform::alltrim(db::field_text(n, "nr_obcego")), "FV 17/2024");
    EXPECT_EQ(db::field_value(n, "data_wst").date(), platform::make_date(2024, 3, 10));
    EXPECT_EQ(db::field_value(n, "data_sp").date(), platform::make_date(2024, 3, 9));
    EXPECT_EQ(db::field_value(n, "data_plat").date(), platform::make_date(2024, 3, 24));
    EXPECT_EQ(db::field_text(n, "kontrahent"), db::field_text(k, "kontrahent"));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 518.22);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 116.46);
    EXPECT_EQ(db::field_text(n, "numer"), platform::str(1, 6));
    EXPECT_EQ(platform::alltrim(db::field_text(n, "uwagi")), "dostawa marcowa");
    const std::string odn = db::field_text(n, "odnosnik");

    // The lines at their net purchase prices, each with its rate's VAT.
    struct Expected {
        const char* goods;
        double ilosc, cena, kw;
        const char* vat;
    };
    const Expected lines[] = {{"A", 5, 100.00, 115.00, "S"}, {"C", 2, 9.11, 1.46, "T"}};
    std::vector<uint32_t> items = where("pozycje", "odnosnik", platform::alltrim(odn));
    ASSERT_EQ(items.size(), 2u);
    db::WorkArea& p = area("pozycje");
    for (size_t i = 0; i < 2; ++i) {
        p.go_to(items[i]);
        SCOPED_TRACE(lines[i].goods);
        EXPECT_EQ(platform::alltrim(db::field_text(p, "material")), lines[i].goods);
        EXPECT_DOUBLE_EQ(db::field_num(p, "ilosc"), lines[i].ilosc);
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), lines[i].cena);
        EXPECT_DOUBLE_EQ(db::field_num(p, "kw_podatku"), lines[i].kw);
        EXPECT_EQ(db::field_text(p, "vat_symbol"), lines[i].vat);
        EXPECT_EQ(db::field_text(p, "nr_poz"), platform::str(static_cast<double>(i + 1), 5));
    }

    // Stock: a lot of the new price for A, a new card and lot for C; nothing left booked.
    EXPECT_EQ(card_quantity("A"), 15);
    EXPECT_EQ(lot_of("A", 100.00), 5);
    ASSERT_EQ(records("11", "C", 1).size(), 1u);
    const uint32_t c = records("11", "C", 1)[0].recno;
    EXPECT_EQ(text(c, "nazwa_mat").substr(0, 7), "Towar C");
    EXPECT_EQ(text(c, "grupa"), "t");
    EXPECT_EQ(text(c, "vat_symbol"), "T");
    EXPECT_DOUBLE_EQ(num(c, "cena1"), 15.50);
    EXPECT_DOUBLE_EQ(num(c, "typ_rec"), 3);
    EXPECT_EQ(platform::alltrim(text(c, "plu")), "12");
    EXPECT_EQ(text(c, "plu").back(), '2');
    EXPECT_EQ(text(c, "waluta"), "PLN");
    EXPECT_EQ(card_quantity("C"), 2);
    EXPECT_EQ(lot_of("C", 9.11), 2);
    EXPECT_EQ(zdjete_total(), 0);
    EXPECT_FALSE(journal_left());
}

// The header's payment date is the file's: a purchase paid on 12 March (or today) carries that
// date, one whose file gives none carries none, and so does an internal issue, whose file has no
// payment date to give.
TEST_F(ImportWarehouse, TheHeadersPaymentDateIsTheOneTheFileGives) {
    const platform::Date today = platform::today();
    struct Case {
        std::string file;
        const char* op;
        const char* konw;
        const char* type;
        platform::Date data_zapl;
    } cases[] = {
        {purchase("DOSTAWCA", "12.03.2024"), "4", kPurchase, "FV",
         platform::make_date(2024, 3, 12)},
        {purchase("DOSTAWCA", platform::dtoc(today)), "4", kPurchase, "FV", today},
        {purchase(), "4", kPurchase, "FV", {}},
        {issue({{"A", "1", "2.00"}}), "1", kIssue, "WW", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + platform::dtos(c.data_zapl));
        post_and_stand(c.file, c.op, c.konw, c.type);
        db::WorkArea& n = area("naglowek");
        EXPECT_EQ(platform::dtos(db::field_value(n, "data_zapl").date()),
                  platform::dtos(c.data_zapl));
    }
}

// The delivery date the file gives is the receipt's delivery date, whatever duplicate date the
// file gives beside it; a file without one leaves it empty.
TEST_F(ImportWarehouse, TheHeadersDeliveryDateIsTheOneTheFileGives) {
    struct Case {
        std::string dates;
        platform::Date data_dost;
    } cases[] = {
        {x_block("DataDostawy", "11.03.2024") + x_block("DataDuplikatu", "12.03.2024"),
         platform::make_date(2024, 3, 11)},
        {x_block("DataDuplikatu", "12.03.2024"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dates);
        std::string file = purchase();
        const std::string nb = x_block("NETTO_BRUTTO", "2");
        file.replace(file.find(nb), nb.size(), c.dates + nb);
        post_and_stand(file, "4", kPurchase, "FV");
        db::WorkArea& n = area("naglowek");
        EXPECT_EQ(platform::dtos(db::field_value(n, "data_dost").date()),
                  platform::dtos(c.data_dost));
    }
}

// Values too long for their fields, refused by name and never cut: nothing of the document is
// written and nothing added for it stays (no seller, card or lot, a cut name's or another), and
// the same file with sound values still posts.
TEST_F(ImportWarehouse, ValuesTooLongForTheirFieldsRefuseThePurchaseByName) {
    auto with = [](const std::string& from, const std::string& to) {
        std::string d = purchase();
        const size_t at = d.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return d.replace(at, from.size(), to);
    };
    const std::string long300(300, '7'), long200(200, 'D'), long500(500, 'K');
    struct Case {
        const char* what;
        std::string doc;
        const char* says;
    } cases[] = {
        {"the supplier's number", with("FV 17/2024", long300),
         "Wartosc elementu NumerDokumentu dluzsza niz pole nr_obcego (300 > "},
        {"the seller's short name", purchase(long200),
         "Wartosc elementu SkrotNazwy dluzsza niz pole skrot (200 > "},
        {"the seller's empty short name", purchase("  "), "Pusty skrot nazwy kontrahenta"},
        {"a goods code", with("<Skrot>A</Skrot>", "<Skrot>" + long500 + "</Skrot>"),
         "Wartosc elementu Skrot dluzsza niz pole material (500 > 13)"},
        {"a new card's barcode",
         with(x_block("PLU", " 12 "), x_block("PLU", " 12 ") + x_block("EAN_13_8", long300)),
         "Wartosc elementu EAN_13_8 dluzsza niz pole kodpaskowy (300 > 13)"},
        {"a new card's price", with("15.50", "100000000000000000000"),
         "Wartosc elementu CenaSp1 nie miesci sie w polu cena1: 100000000000000000000"},
        {"a quantity", with(x_field("Ilosc", "5"), x_field("Ilosc", "1" + std::string(20, '0'))),
         "Wartosc elementu Ilosc nie miesci sie w polu ilosc: 100000000000000000000"},
        {"a price", with("123.00", "1" + std::string(20, '0')),
         "Wartosc elementu CenaSprzedazy nie miesci sie w polu cena: "},
    };
    const size_t customers = live("kontrahe").size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        read_file({c.doc});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        EXPECT_EQ(opis.rfind("Niezaimportowany|", 0), 0u) << opis;
        EXPECT_NE(opis.find(c.says), std::string::npos) << opis;
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_EQ(live("kontrahe").size(), customers);
        // Nothing of the refused document stays: neither its seller, nor a card or a lot made
        // for an earlier line of it.
        EXPECT_TRUE(records("11", "C", 1).empty());
        EXPECT_EQ(lot_of("A", 100.00), -1);
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_FALSE(journal_left());
    }
    read_file({purchase()});
    on_document(1, "FV");
    std::string opis;
    ASSERT_TRUE(post("4", kPurchase, opis));
    EXPECT_FALSE(exchange::refused_outcome(opis)) << opis;
}

// The texts that describe a new seller (its name, its street) longer than the customer's
// fields are kept cut to them, and the purchase is posted; its short name, by which it is
// matched, is refused when too long (above).
TEST_F(ImportWarehouse, ANewSellersNameAndStreetLongerThanTheirFieldsAreKeptCut) {
    const std::string name = "Dostawca " + std::string(200, 'N'), street(100, 'U');
    std::string d = purchase("NOWY");
    const std::string from = x_field("Nazwa", "Dostawca sp. z o.o.");
    d.replace(d.find(from), from.size(), x_field("Nazwa", name) + x_block("Ulica", street));
    const size_t customers = live("kontrahe").size();
    read_file({d});
    on_document(1, "FV");
    std::string opis;
    ASSERT_TRUE(post("4", kPurchase, opis));
    EXPECT_FALSE(exchange::refused_outcome(opis)) << opis;
    const std::vector<uint32_t> now = live("kontrahe");
    ASSERT_EQ(now.size(), customers + 1);
    db::WorkArea& k = area("kontrahe");
    k.go_to(now.back());
    EXPECT_EQ(platform::rtrim(db::field_text(k, "skrot")), "NOWY");
    const std::string kept_name = db::field_text(k, "nazwa"),
                      kept_street = db::field_text(k, "ulica");
    EXPECT_EQ(kept_name, name.substr(0, kept_name.size()));
    EXPECT_EQ(kept_street, street.substr(0, kept_street.size()));
}

// A new card's name longer than the card's name field is kept cut to it, the purchase posted;
// a later purchase of the goods under the same long name finds the card as its own.
TEST_F(ImportWarehouse, ANewCardsNameLongerThanItsFieldIsKeptCut) {
    const std::string long_name = "Towar C " + std::string(200, 'D');
    auto with_name = [&](const char* number) {
        std::string d = purchase();
        d.replace(d.find("Towar C"), 7, long_name);
        d.replace(d.find("FV 17/2024"), 10, number);
        return d;
    };
    for (const char* number : {"FV 17/2024", "FV 18/2024"}) {
        SCOPED_TRACE(number);
        read_file({with_name(number)});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        EXPECT_FALSE(exchange::refused_outcome(opis)) << opis;
    }
    ASSERT_EQ(records("11", "C", 1).size(), 1u);
    const uint32_t c = records("11", "C", 1)[0].recno;
    const std::string kept = text(c, "nazwa_mat");
    EXPECT_EQ(kept, long_name.substr(0, kept.size()));
    EXPECT_EQ(card_quantity("C"), 4);
}

// A card's remarks and fiscal name describe the goods: longer than their fields of the card
// (40 each) they are kept cut to them, the purchase posted, on a new card and on one the
// import refreshes; ones of the field's width are kept as read.
TEST_F(ImportWarehouse, ACardsRemarksAndFiscalNameLongerThanTheirFieldsAreKeptCut) {
    auto with_texts = [](const char* number, bool refreshed, const std::string& uwagi,
                         const std::string& fiskalna) {
        std::string d = purchase();
        auto swap = [&d](const std::string& from, const std::string& to) {
            d.replace(d.find(from), from.size(), to);
        };
        const std::string plu = x_block("PLU", " 12 ");
        swap(plu, plu + x_block("Uwagi", uwagi) + x_block("NazwaFiskalna", fiskalna));
        swap("FV 17/2024", number);
        // A refreshed card of goods A takes its name and rate from the line as well.
        const std::string a = x_node("Towar", x_field("Skrot", "A"));
        if (refreshed)
            swap(a,
                 x_node("Towar", x_field("Skrot", "A") + x_field("Nazwa", "Towar A") + rate(23)));
        return d;
    };
    struct Case {
        const char* number;
        bool refreshed;  // the card exists and the import refreshes it
        std::string uwagi, fiskalna, kept_uwagi, kept_fiskalna;
    } cases[] = {
        {"FV 17/2024", false, "Uwagi do towaru " + std::string(60, 'u'),
         "TOWAR.C." + std::string(60, 'F'), "Uwagi do towaru " + std::string(24, 'u'),
         "TOWAR.C." + std::string(32, 'F')},
        {"FV 18/2024", true, std::string(40, 'v'), "  " + std::string(50, 'G') + "  ",
         std::string(40, 'v'), std::string(40, 'G')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        set("vxml_amat", Value(c.refreshed));
        read_file({with_texts(c.number, c.refreshed, c.uwagi, c.fiskalna)});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        EXPECT_FALSE(exchange::refused_outcome(opis)) << opis;
        ASSERT_EQ(records("11", "C", 1).size(), 1u);
        const uint32_t card = records("11", "C", 1)[0].recno;
        EXPECT_EQ(text(card, "uwagi"), c.kept_uwagi);
        EXPECT_EQ(text(card, "nazwa_fis"), c.kept_fiskalna);
    }
    EXPECT_EQ(card_quantity("C"), 4);
    EXPECT_FALSE(journal_left());
}

// A net-priced purchase of goods A (5 at a) and C (2 at c) with the footer given.
std::string net_purchase(const char* a, const char* c, const std::string& footer) {
    std::string d = purchase();
    auto swap = [&d](const std::string& from, const std::string& to) {
        d.replace(d.find(from), from.size(), to);
    };
    swap(x_block("NETTO_BRUTTO", "2"), x_block("NETTO_BRUTTO", "1"));
    swap(x_field("CenaSprzedazy", "123.00"), x_field("CenaSprzedazy", a));
    swap(x_block("CenaPoBonifikacie", "9.84"), x_block("CenaPoBonifikacie", c));
    swap(x_node("Stopka", x_block("Uwagi", "dostawa marcowa")), x_node("Stopka", footer));
    return d;
}

// The lines of the one purchase written: goods and purchase price.
std::vector<std::pair<std::string, double>> written_prices(ImportTest& t) {
    std::vector<std::pair<std::string, double>> out;
    db::WorkArea& p = *db::areas().find("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (!p.table().deleted())
            out.emplace_back(platform::alltrim(db::field_text(p, "material")),
                             db::field_num(p, "cena"));
    }
    (void)t;
    return out;
}

// A shop that pays no VAT pays the gross price of a net-priced invoice: that is its purchase
// price, and the receipt carries no VAT. 100.00 at 23 % is bought at 123.00, 9.84 at 8 % at
// 10.63 (9.84 + 0.79); the receipt's value is 5 x 123.00 + 2 x 10.63 = 636.26.
TEST_F(ImportWarehouse, ANonPayerOfVatBuysAtTheGrossPrice) {
    set("p_vat", Value(false));
    ASSERT_NO_FATAL_FAILURE(
        post_and_stand(net_purchase("100.00", "9.84", ""), "4", kPurchase, "FV"));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 636.26);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 0);
    EXPECT_EQ(db::field_text(n, "o_p_vat"), "0");
    // Its lines carry no VAT either, whatever the rows worked out.
    const std::string odn = db::field_text(n, "odnosnik");
    int lines = 0;
    for (uint32_t r : live("pozycje")) {
        db::WorkArea& p = area("pozycje");
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odn) continue;
        ++lines;
        EXPECT_DOUBLE_EQ(db::field_num(p, "kw_podatku"), 0);
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(written_prices(*this),
              (std::vector<std::pair<std::string, double>>{{"A", 123.00}, {"C", 10.63}}));
    EXPECT_EQ(lot_of("A", 123.00), 5);
    EXPECT_EQ(lot_of("C", 10.63), 2);
}

// A purchase in euro (a file of format 33.02 carries its amounts in the currency) is bought in
// zloty at the rate its file gives: 10.00 EUR at 4.5 is 45.00, 2.00 EUR 9.00; the receipt is a
// zloty one of 5 x 45.00 + 2 x 9.00 = 243.00 with the VAT per rate, 51.75 + 1.44 = 53.19. A file
// in euro without its rate is refused and nothing of it stays.
TEST_F(ImportWarehouse, APurchaseInACurrencyIsBoughtAtItsFilesRate) {
    read_file({net_purchase("10.00", "2.00", x_block("Waluta", "EUR"))});
    on_document(1, "FV");
    std::string opis;
    ASSERT_TRUE(post("4", kPurchase, opis));
    EXPECT_EQ(opis, "Niezaimportowany|Brak kursu waluty EUR w pliku|");
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(where("kontrahe", "skrot", "DOSTAWCA").empty());

    ASSERT_NO_FATAL_FAILURE(post_and_stand(
        net_purchase("10.00", "2.00", x_block("Waluta", "EUR") + x_block("KursWaluty", "4.5000")),
        "4", kPurchase, "FV"));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 243.00);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 53.19);
    EXPECT_EQ(platform::alltrim(db::field_text(n, "waluta")), "PLN");
    EXPECT_EQ(written_prices(*this),
              (std::vector<std::pair<std::string, double>>{{"A", 45.00}, {"C", 9.00}}));
    EXPECT_EQ(lot_of("A", 45.00), 5);
}

// A euro price of more decimals than the line keeps: 1 000 at 0.045 EUR at the rate 4.30 is
// bought at 0.19 zloty (0.1935 to the grosz), the line worth what the file's document says,
// 45.00 EUR = 193.50 (not 1 000 x 0.19 = 190.00), and C's 2 x 2.00 EUR = 17.20; the receipt
// is worth 193.50 + 17.20 = 210.70.
TEST_F(ImportWarehouse, APriceInACurrencyOfMoreDecimalsLeavesTheLineTheFilesValue) {
    std::string d =
        net_purchase("0.045", "2.00", x_block("Waluta", "EUR") + x_block("KursWaluty", "4.3000"));
    const std::string five = x_field("Ilosc", "5") + x_field("CenaSprzedazy", "0.045");
    d.replace(d.find(five), five.size(),
              x_field("Ilosc", "1000") + x_field("CenaSprzedazy", "0.045"));
    ASSERT_NO_FATAL_FAILURE(post_and_stand(d, "4", kPurchase, "FV"));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 210.70);
    db::WorkArea& p = area("pozycje");
    for (const uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (platform::alltrim(db::field_text(p, "material")) != "A") continue;
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), 0.19);
        EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 193.50);
    }
}

// The same file posted again (the duplicate check is the run's): the seller and the goods card
// are found, not added a second time.
TEST_F(ImportWarehouse, SellerAndGoodsCardAreFoundAgainNotAddedTwice) {
    for (int run = 0; run < 2; ++run) {
        read_file({purchase()});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    }
    EXPECT_EQ(where("kontrahe", "skrot", "DOSTAWCA").size(), 1u);
    EXPECT_EQ(records("11", "C", 1).size(), 1u);
    EXPECT_EQ(records("0 ", "C", 1).size(), 1u);
    EXPECT_EQ(card_quantity("C"), 4);
    EXPECT_EQ(live("naglowek").size(), 2u);
}

TEST_F(ImportWarehouse, InternalIssueTakesStockOffItsLots) {
    read_file({issue({{"A", "3", "2.00"}, {"B", "1", "5.00"}})});
    on_document(1, "WW");
    std::string opis;
    ASSERT_TRUE(post("1", kIssue, opis));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    expect_on_document_level("WW");
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_text(n, "dokument"), "Ww ");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 11.00);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 0);
    EXPECT_EQ(live("pozycje").size(), 2u);
    EXPECT_EQ(card_quantity("A"), 7);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{1, 6}));
    EXPECT_EQ(card_quantity("B"), 4);
    EXPECT_EQ(zdjete_total(), 0);
}

// A refused internal issue writes nothing, gives back what its earlier lines booked and lets
// the run go on, with the reason in the report's form.
TEST_F(ImportWarehouse, RefusedIssueWritesNothingAndLeavesNothingBooked) {
    struct Case {
        std::vector<IssueLine> lines;
        const char* reason;
    };
    const Case cases[] = {
        {{{"X", "1", "2.00"}}, "Brak towaru: X w mag. 1"},
        {{{"A", "4.001", "2.00"}}, "Mat.: A, mag.:   1 Brak w magazynie"},
        {{{"A", "1", "9.99"}}, "Mat.: A, mag.:   1 Brak analityki"},
        {{{"A", "0", "2.00"}}, "Mat.: A, mag.:   1 Ilosc rowna ZERO"},
        {{{"A", "-1", "2.00"}}, "Mat.: A, mag.:   1 Ujemna ilosc"},
        // The first line passed and booked 4 of the lot; the second refuses the document.
        {{{"A", "4", "2.00"}, {"B", "6", "5.00"}}, "Mat.: B, mag.:   1 Brak w magazynie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        read_file({issue(c.lines)});
        on_document(1, "WW");
        std::string opis;
        ASSERT_TRUE(post("1", kIssue, opis));
        EXPECT_EQ(opis, std::string("Niezaimportowany|") + c.reason + "|");
        expect_on_document_level("WW");
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_EQ(card_quantity("A"), 10);
    }
    // A quantity equal to the lot's free stock passes.
    read_file({issue({{"A", "4", "2.00"}})});
    on_document(1, "WW");
    std::string opis;
    ASSERT_TRUE(post("1", kIssue, opis));
    EXPECT_FALSE(exchange::refused_outcome(opis)) << opis;
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 6}));
}

// An issue line whose value (quantity times purchase price) passes 999 999 999 999.99 is refused
// by the stock check's own text, after the lot's stock was found enough; nothing is booked.
TEST_F(ImportWarehouse, AnIssueLineTooLargeInValueIsRefusedByTheStockCheck) {
    lot("A", 1, 1000000.00, 1000000, 3);
    read_file({issue({{"A", "1000000", "1000000.00"}})});
    on_document(1, "WW");
    std::string opis;
    ASSERT_TRUE(post("1", kIssue, opis));
    EXPECT_EQ(opis, "Niezaimportowany|Mat.: A, mag.:   1 Przrekroczony zakres pola !|");
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(zdjete_total(), 0);
    EXPECT_EQ(lot_of("A", 1000000.00), 1000000);
}

TEST_F(ImportWarehouse, KindRefusalsNameTheKind) {
    struct Case {
        const char* konw;
        const char* reason;
    };
    const Case cases[] = {
        {"WW WW Xx    ", "Brak dokumentu: \"Xx \""},
        {"WW PZ Ww    ", "Dokument:\"Ww \" nie jest typu \"PZ\""},
        {"WW QQ Ww    ", "Nieobslugiwany typ dokumentu:\"WW\""},
    };
    // Under the host profile each refusal also goes to the import's error log, code 1018.
    set("pikconfig", Value("KWARTEL"));
    const std::string log = platform::fs::map_path(platform::suite::eh_err_file());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.konw);
        read_file({issue({{"A", "1", "2.00"}})});
        on_document(1, "WW");
        std::string opis;
        ASSERT_TRUE(post("1", c.konw, opis));
        EXPECT_EQ(opis, std::string("Niezaimportowany|") + c.reason + "|");
        EXPECT_TRUE(live("naglowek").empty());
        std::string line, last;
        for (std::ifstream in(log); std::getline(in, line);) last = line;
        EXPECT_NE(last.find(std::string(" 1018 ") + c.reason), std::string::npos) << last;
    }
    set("pikconfig", Value(""));
}

// The import's branch table on a warehouse document: the current branch ("1", at position 0)
// takes the lines of "NrZakladu" 0 only, in both passes (the rows stay paired with their
// lines); a table of another length or a line without its branch stops the run.
TEST_F(ImportWarehouse, TheBranchTableTakesTheBranchsLinesOnly) {
    const std::string doc = issue({{"B", "1", "5.00", "1"}, {"A", "3", "2.00", "0"}});
    read_file({doc});
    on_document(1, "WW");
    std::string opis;
    ASSERT_TRUE(
        exchange::fim_obroty("1", Value(), Value(), Value(), kIssue, opis, Value("1 2       ")));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    ASSERT_EQ(live("naglowek").size(), 1u);
    ASSERT_EQ(live("pozycje").size(), 1u);
    db::WorkArea& p = area("pozycje");
    p.go_to(live("pozycje")[0]);
    EXPECT_EQ(platform::alltrim(db::field_text(p, "material")), "A");
    EXPECT_DOUBLE_EQ(db::field_num(p, "ilosc"), 3);
    EXPECT_DOUBLE_EQ(db::field_num(area("naglowek"), "wartosc"), 6.00);
    EXPECT_EQ(card_quantity("A"), 7);
    EXPECT_EQ(card_quantity("B"), 5);

    // Two source branches mapped to the current one: the lines of both are taken.
    read_file({issue({{"B", "1", "5.00", "2"}, {"A", "1", "2.00", "0"}})});
    on_document(1, "WW");
    ASSERT_TRUE(
        exchange::fim_obroty("1", Value(), Value(), Value(), kIssue, opis, Value("1 1       ")));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    EXPECT_EQ(live("naglowek").size(), 2u);
    EXPECT_EQ(card_quantity("A"), 6);
    EXPECT_EQ(card_quantity("B"), 4);

    struct Case {
        const char* table;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {"12", doc, "Blad definicji zakladow dla importu"},
        {"1 2       ", issue({{"A", "1", "2.00"}}), "Brak numeru zakladu dla towaru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        read_file({c.file});
        on_document(1, "WW");
        std::string why;
        EXPECT_FALSE(
            exchange::fim_obroty("1", Value(), Value(), Value(), kIssue, why, Value(c.table)));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(live("naglowek").size(), 2u);
        EXPECT_EQ(card_quantity("A"), 6);
        EXPECT_EQ(zdjete_total(), 0);
    }
}

// A missing required value of a line stops the run: the reader cannot go on in the file.
TEST_F(ImportWarehouse, MissingQuantityStopsTheRunWithTheReadersText) {
    const std::string doc = document(
        "WW", 9,
        x_node("Naglowek", "") +
            x_node("Tabela-pozycje", x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) +
                                                           x_field("CenaZakupu", "2"))) +
            x_node("Stopka", ""));
    read_file({doc});
    on_document(1, "WW");
    std::string opis;
    EXPECT_FALSE(post("1", kIssue, opis));
    EXPECT_EQ(opis, "brak pola: Ilosc");
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(zdjete_total(), 0);
}

TEST_F(ImportWarehouse, InternalReceiptOfAnUnknownGoodsAddsItsCard) {
    const std::string doc = document(
        "PW", 8,
        x_node("Naglowek", "") +
            x_node("Tabela-pozycje",
                   x_node("Pozycja",
                          x_node("Towar", x_field("Skrot", "NOWY") + x_field("Nazwa", "Nowy") +
                                              rate(0, 2) + x_block("NrMagazynu", "7")) +
                              x_field("Ilosc", "3") + x_field("CenaZakupu", "1.255"))) +
            x_node("Stopka", ""));
    read_file({doc});
    on_document(1, "PW");
    std::string opis;
    ASSERT_TRUE(post("3", "PW PW Pw    ", opis));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    // Warehouse 7 is not the branch's: the line goes to the default one.
    ASSERT_EQ(records("11", "NOWY", 1).size(), 1u);
    EXPECT_EQ(text(records("11", "NOWY", 1)[0].recno, "vat_symbol"), "B");
    EXPECT_EQ(card_quantity("NOWY"), 3);
    EXPECT_EQ(lot_of("NOWY", 1.26), 3);
    db::WorkArea& p = area("pozycje");
    p.go_to(live("pozycje")[0]);
    EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), 1.26);
    // The line's value is the file's, 3 x 1.255 = 3.765, to the grosz; its price the grosz.
    EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 3.77);
    EXPECT_EQ(db::field_text(p, "vat_symbol"), "B");
}

// A receipt line of a negative quantity would take stock off without any stock check (the lot
// of A at 2.00 holds 4; a receipt of -5 would leave it at -1). It is refused as the warehouse
// editor refuses it, before anything of the document is stored: no header, no card or lot, the
// stock as it was. An internal receipt ("CenaZakupu") and a purchase ("CenaSprzedazy") alike.
TEST_F(ImportWarehouse, AReceiptLineOfANegativeQuantityIsRefused) {
    const std::string pw = document(
        "PW", 8,
        x_node("Naglowek", "") +
            x_node("Tabela-pozycje",
                   x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) +
                                         x_field("Ilosc", "-5") + x_field("CenaZakupu", "2.00"))) +
            x_node("Stopka", ""));
    std::string pz = purchase();
    pz.replace(pz.find(x_field("Ilosc", "5")), x_field("Ilosc", "5").size(),
               x_field("Ilosc", "-5"));
    struct Case {
        std::string file;
        const char* op;
        const char* konw;
        const char* type;
    };
    const Case cases[] = {{pw, "3", "PW PW Pw    ", "PW"}, {pz, "4", kPurchase, "FV"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const size_t cards = records("11", "C", 1).size();
        read_file({c.file});
        on_document(1, c.type);
        std::string opis;
        ASSERT_TRUE(post(c.op, c.konw, opis));
        EXPECT_EQ(opis, "Niezaimportowany|Mat.: A, mag.:   1 Ujemna ilosc|");
        expect_on_document_level(c.type);
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(lot_of("A", 2.00), 4);
        EXPECT_EQ(records("11", "C", 1).size(), cards);
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_FALSE(journal_left());
    }
}

// A receipt line of a negative price would make a lot of a negative price and a document of
// negative value. It is refused by name before anything of the document is stored: the
// internal receipt's "CenaZakupu" and the purchase's price after discount alike.
TEST_F(ImportWarehouse, AReceiptLineOfANegativePriceIsRefused) {
    const std::string pw = document(
        "PW", 8,
        x_node("Naglowek", "") +
            x_node("Tabela-pozycje",
                   x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) +
                                         x_field("Ilosc", "5") + x_field("CenaZakupu", "-2.00"))) +
            x_node("Stopka", ""));
    std::string pz = purchase();
    pz.replace(pz.find(x_block("CenaPoBonifikacie", "9.84")),
               x_block("CenaPoBonifikacie", "9.84").size(), x_block("CenaPoBonifikacie", "-9.84"));
    struct Case {
        std::string file;
        const char* op;
        const char* konw;
        const char* type;
        const char* goods;
    };
    const Case cases[] = {{pw, "3", "PW PW Pw    ", "PW", "A"}, {pz, "4", kPurchase, "FV", "C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        read_file({c.file});
        on_document(1, c.type);
        std::string opis;
        ASSERT_TRUE(post(c.op, c.konw, opis));
        EXPECT_EQ(opis, std::string("Niezaimportowany|Ujemna cena towaru ") + c.goods + "|");
        expect_on_document_level(c.type);
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_TRUE(records("11", "C", 1).empty());
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_FALSE(journal_left());
    }
}

// A purchase refused at its second line (a rate of 9 %) after its first line's row (A at 100.00
// net) was taken: no lot of that price is left behind, empty, for a document never written.
TEST_F(ImportWarehouse, ARefusedPurchaseLeavesNoLotOfItsPrices) {
    std::string pz = purchase();
    const std::string second = x_block("CenaPoBonifikacie", "9.84") + rate(8);
    pz.replace(pz.find(second), second.size(), x_block("CenaPoBonifikacie", "9.84") + rate(9));
    read_file({pz});
    on_document(1, "FV");
    std::string opis;
    ASSERT_TRUE(post("4", kPurchase, opis));
    EXPECT_EQ(opis, "Niezaimportowany|Niepoprawna stawka VAT: (9.00-STANDARD)|");
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    EXPECT_EQ(records("0 ", "A", 1).size(), 2u);
    EXPECT_EQ(zdjete_total(), 0);
}

// A receipt dates the lot it brings goods into with the document's date: a lot of A at 7.00,
// dated 1 February 2024, takes the date of the internal receipt that adds 3 to it.
TEST_F(ImportWarehouse, AnInternalReceiptDatesItsLotWithTheDocumentsDate) {
    const std::string pw = document(
        "PW", 8,
        x_node("Naglowek", "") +
            x_node("Tabela-pozycje",
                   x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) +
                                         x_field("Ilosc", "3") + x_field("CenaZakupu", "7.00"))) +
            x_node("Stopka", ""));
    analytic("A", 1, 7.00, 1, {{"data_fifo", Value(platform::make_date(2024, 2, 1))}});
    read_file({pw});
    on_document(1, "PW");
    std::string opis;
    ASSERT_TRUE(post("3", "PW PW Pw    ", opis));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    const platform::Date dated = db::field_value(n, "data_dok").date();
    ASSERT_GT(dated, platform::make_date(2024, 2, 1));
    EXPECT_EQ(lot_of("A", 7.00), 4);
    for (const Row& r : records("0 ", "A", 1)) {
        if (num(r.recno, "cena") != 7.00) continue;
        db::WorkArea& s = area("stan_mag");
        s.go_to(r.recno);
        EXPECT_EQ(db::field_value(s, "data_fifo").date(), dated);
    }
}

// A quantity of more decimals than the line keeps (five) is the kept one everywhere: 1.000004
// is stored as 1.00000, so the line's value is 1 x 2000.00 = 2000.00 (not 2000.008 rounded to
// 2000.01), the document's value is the sum of its lines, and the stock moves by 1. An internal
// issue takes the whole 1 that its lot of 2000.00 holds, and a purchase at a gross 2460.00
// (net 2000.00 at 23 %) is valued at 2000.00 with VAT 460.00.
TEST_F(ImportWarehouse, AQuantityOfMoreDecimalsThanTheLineKeepsIsTakenAsKept) {
    lot("A", 1, 2000.00, 1, 3);
    const std::string pw = document(
        "PW", 8,
        x_node("Naglowek", "") +
            x_node("Tabela-pozycje", x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) +
                                                           x_field("Ilosc", "1.000004") +
                                                           x_field("CenaZakupu", "2000.00"))) +
            x_node("Stopka", ""));
    std::string pz = purchase();
    const std::string five = x_field("Ilosc", "5") + x_field("CenaSprzedazy", "123.00");
    pz.replace(pz.find(five), five.size(),
               x_field("Ilosc", "1.000004") + x_field("CenaSprzedazy", "2460.00"));
    struct Case {
        std::string file;
        const char* op;
        const char* konw;
        const char* type;
        double lot_after;  // the lot of A at 2000.00
        double header_value, header_vat;
    };
    const Case cases[] = {
        {issue({{"A", "1.000004", "2000.00"}}), "1", kIssue, "WW", 0, 2000.00, 0},
        {pw, "3", "PW PW Pw    ", "PW", 1, 2000.00, 0},
        {pz, "4", kPurchase, "FV", 2, 2018.22, 461.46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const double card = card_quantity("A");
        ASSERT_NO_FATAL_FAILURE(post_and_stand(c.file, c.op, c.konw, c.type));
        db::WorkArea& n = area("naglowek");
        EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), c.header_value);
        EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), c.header_vat);
        db::WorkArea& p = area("pozycje");
        EXPECT_EQ(platform::alltrim(db::field_text(p, "material")), "A");
        EXPECT_DOUBLE_EQ(db::field_num(p, "ilosc"), 1);
        EXPECT_DOUBLE_EQ(db::field_num(p, "il_analit"), 1);
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), 2000.00);
        EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 2000.00);
        EXPECT_EQ(lot_of("A", 2000.00), c.lot_after);
        EXPECT_EQ(card_quantity("A"), card + (std::string(c.op) == "1" ? -1 : 1));
        EXPECT_EQ(zdjete_total(), 0);
    }
}

// The VAT of lines without the right to deduct it goes into the purchase's header beside the
// deductible VAT, as the warehouse editor saves it. With a purchase rate table that gives the
// not-taxed symbol "P" 8 %, the file's 5 x 100.00 "not subject" (kind 6) line is "P", not
// deductible, its VAT 40.00; the 2 x 9.84 line at 8 % ("T") is deductible, R2(19.68 x 8 %) =
// 1.57. The header holds 1.57 + 40.00 = 41.57.
TEST_F(ImportWarehouse, APurchasesNonDeductibleVatIsInItsHeader) {
    platform::suite::append_to_table(
        platform::suite::config_folder_native(), "VATRATES", [](db::WorkArea& w) {
            platform::suite::append(w);
            for (const auto& [f, v] : {std::pair<const char*, Value>{"rodzaj", Value(2)},
                                       {"pozycja", Value(7)},
                                       {"symbol", Value("P")},
                                       {"procent", Value(8)},
                                       {"opis", Value("8% np")},
                                       {"aktywna", Value(true)}})
                platform::suite::put(w, f, v);
        });
    std::string pz = net_purchase("100.00", "9.84", x_block("Uwagi", "np"));
    const std::string a_rate = x_field("CenaSprzedazy", "100.00") + rate(23);
    pz.replace(pz.find(a_rate), a_rate.size(), x_field("CenaSprzedazy", "100.00") + rate(0, 6));
    ASSERT_NO_FATAL_FAILURE(post_and_stand(pz, "4", kPurchase, "FV"));
    db::WorkArea& n = area("naglowek");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 519.68);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 41.57);
    db::WorkArea& p = area("pozycje");
    EXPECT_EQ(platform::alltrim(db::field_text(p, "material")), "A");
    EXPECT_EQ(db::field_text(p, "vat_symbol"), "P");
    EXPECT_EQ(db::field_text(p, "odl_vat"), "N");
}

// A price of more decimals than the line keeps is kept to the grosz, while the line's value is
// the file's document's, its quantity at the price as the file gives it; the document's value is
// the sum of its lines' values:
// - an internal issue at 2.004 takes from the lot of 2.00 (4, now 3), valued 1 x 2.004 = 2.00;
// - an internal receipt of two lines of 1.5 x 0.33 values each line at 0.50 (0.495 rounded),
//   the document at 1.00, not at the 0.99 of the unrounded sum;
// - a purchase of 3 at a gross 12.306 (net 12.306 - 2.30 = 10.006) buys at 10.01, the line
//   worth 3 x 10.006 = 30.02 with VAT 6.90, the document 30.02 + 2 x 9.11 = 48.24 with VAT
//   6.90 + 1.46 = 8.36;
// - a net-priced purchase of 1 000 at 0.045 buys at 0.05, the line worth 45.00 (not 50.00)
//   with VAT 10.35, the document 45.00 + 2 x 9.84 = 64.68 with VAT 10.35 + 1.57 = 11.92.
TEST_F(ImportWarehouse, APriceOfMoreDecimalsThanTheLineKeepsLeavesTheLineTheFilesValue) {
    const std::string pw = document(
        "PW", 8,
        x_node("Naglowek", "") +
            x_node("Tabela-pozycje",
                   x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) +
                                         x_field("Ilosc", "1.5") + x_field("CenaZakupu", "0.33")) +
                       x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) +
                                             x_field("Ilosc", "1.5") +
                                             x_field("CenaZakupu", "0.33"))) +
            x_node("Stopka", ""));
    std::string pz = purchase();
    const std::string five = x_field("Ilosc", "5") + x_field("CenaSprzedazy", "123.00");
    pz.replace(pz.find(five), five.size(),
               x_field("Ilosc", "3") + x_field("CenaSprzedazy", "12.306"));
    std::string pz_net = net_purchase("0.045", "9.84", "");
    const std::string five_net = x_field("Ilosc", "5") + x_field("CenaSprzedazy", "0.045");
    pz_net.replace(pz_net.find(five_net), five_net.size(),
                   x_field("Ilosc", "1000") + x_field("CenaSprzedazy", "0.045"));
    struct Case {
        std::string file;
        const char* op;
        const char* konw;
        const char* type;
        double cena, line_value, line_vat, header_value, header_vat;
        double lot_price, lot_after;
    };
    const Case cases[] = {
        {issue({{"A", "1", "2.004"}}), "1", kIssue, "WW", 2.00, 2.00, 0, 2.00, 0, 2.00, 3},
        {pw, "3", "PW PW Pw    ", "PW", 0.33, 0.50, 0, 1.00, 0, 0.33, 3},
        {pz, "4", kPurchase, "FV", 10.01, 30.02, 6.90, 48.24, 8.36, 10.01, 3},
        {pz_net, "4", kPurchase, "FV", 0.05, 45.00, 10.35, 64.68, 11.92, 0.05, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        ASSERT_NO_FATAL_FAILURE(post_and_stand(c.file, c.op, c.konw, c.type));
        db::WorkArea& n = area("naglowek");
        EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), c.header_value);
        EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), c.header_vat);
        db::WorkArea& p = area("pozycje");
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), c.cena);
        EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), c.line_value);
        EXPECT_DOUBLE_EQ(db::field_num(p, "kw_podatku"), c.line_vat);
        EXPECT_EQ(lot_of("A", c.lot_price), c.lot_after);
        EXPECT_EQ(zdjete_total(), 0);
    }
}

// A purchase line's VAT symbol and whether its VAT is deductible: the exempt, zero and
// not-taxed rates ("E", "B", "K", "P") are not ("N"), the others are ("P").
TEST_F(ImportWarehouse, APurchaseLinesVatSymbolAndDeductibility) {
    struct Case {
        double procent;
        int rodzaj;
        const char* symbol;
        const char* odl_vat;
    };
    const Case cases[] = {{23, 1, "S", "P"}, {8, 1, "T", "P"}, {0, 1, "E", "N"},
                          {0, 2, "B", "N"},  {0, 6, "P", "N"}, {0, 4, "J", "P"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        std::string pz = purchase();
        pz.replace(pz.find(rate(23)), rate(23).size(), rate(c.procent, c.rodzaj));
        db::WorkArea& p = area("pozycje");
        const uint32_t before = p.table().record_count();
        read_file({pz});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
        bool seen = false;
        for (uint32_t r = before + 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || platform::alltrim(db::field_text(p, "material")) != "A")
                continue;
            seen = true;
            EXPECT_EQ(db::field_text(p, "vat_symbol"), c.symbol);
            EXPECT_EQ(db::field_text(p, "odl_vat"), c.odl_vat);
            // The gross 123.00 less the rate's VAT: 100.00 at 23 %, 113.89 at 8 %, 123.00 at 0.
            const double net = c.procent == 23 ? 100.00 : c.procent == 8 ? 113.89 : 123.00;
            EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), net);
        }
        EXPECT_TRUE(seen);
    }
}

// A line is never booked into a warehouse the branch does not have: neither the default one
// when lines are forced into it, nor the default standing in for a line's unknown warehouse.
// Nothing is made for such a line (no card, no lot, no document).
TEST_F(ImportWarehouse, ALineOfAWarehouseTheBranchLacksIsRefused) {
    struct Case {
        bool forced;
        double dflt;
        const char* reason;
    } cases[] = {{true, 0, "Brak w systemie magazynu: 0"},
                 {false, 0, "Brak w systemie magazynu: 0"},
                 {true, 7, "Brak w systemie magazynu: 7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        set("vxml_wmag", Value(c.forced));
        set("vxml_mag", Value(c.dflt));
        read_file({document(
            "PW", 8,
            x_node("Naglowek", "") +
                x_node("Tabela-pozycje",
                       x_node("Pozycja",
                              x_node("Towar", x_field("Skrot", "NOWY") + x_field("Nazwa", "Nowy") +
                                                  rate(0, 2) + x_block("NrMagazynu", "7")) +
                                  x_field("Ilosc", "3") + x_field("CenaZakupu", "1.25"))) +
                x_node("Stopka", ""))});
        on_document(1, "PW");
        std::string opis;
        ASSERT_TRUE(post("3", "PW PW Pw    ", opis));
        EXPECT_TRUE(exchange::refused_outcome(opis)) << opis;
        EXPECT_NE(opis.find(c.reason), std::string::npos) << opis;
        EXPECT_TRUE(where("stan_mag", "material", "NOWY").empty());
        EXPECT_TRUE(live("naglowek").empty());
    }
}

// A purchase receipt of two lines at 23 % of 10.02 net each: VAT from the rate's net total
// rounds once (4.61), VAT of each line rounds per line (2 x 2.30).
// VAT from the net totals per rate is each rate's own amount rounded, then summed: 10.02 at 23 %
// is 2.3046 and 10.06 at 8 % is 0.8048, 2.30 + 0.80 = 3.10 (the unrounded sum would give 3.11).
TEST_F(ImportWarehouse, PurchaseVatPerRateRoundsEachRateBeforeTheSum) {
    const std::string header =
        x_field("NumerDokumentu", "FV 2") + x_field("DataDokumentu", "10.03.2024") +
        x_field("DataSprzedazy", "10.03.2024") + x_field("TerminPlatnosci", "10.03.2024") +
        x_node("Sprzedawca", x_field("SkrotNazwy", "DOSTAWCA") + x_field("Nazwa", "D"));
    const std::string lines =
        x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) + x_field("Ilosc", "1") +
                              x_field("CenaSprzedazy", "10.02") + rate(23)) +
        x_node("Pozycja", x_node("Towar", x_field("Skrot", "B")) + x_field("Ilosc", "1") +
                              x_field("CenaSprzedazy", "10.06") + rate(8));
    set("sp_vat_zk", Value(1));
    read_file({document(
        "FV", 1,
        x_node("Naglowek", header) + x_node("Tabela-pozycje", lines) + x_node("Stopka", ""))});
    on_document(1, "FV");
    std::string opis;
    ASSERT_TRUE(post("4", kPurchase, opis));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 20.08);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 3.10);
}

TEST_F(ImportWarehouse, PurchaseVatIsTakenPerRateOrPerLineBySetting) {
    const std::string header =
        x_field("NumerDokumentu", "FV 1") + x_field("DataDokumentu", "10.03.2024") +
        x_field("DataSprzedazy", "10.03.2024") + x_field("TerminPlatnosci", "10.03.2024") +
        x_node("Sprzedawca", x_field("SkrotNazwy", "DOSTAWCA") + x_field("Nazwa", "D"));
    std::string lines;
    for (const char* g : {"A", "B"})
        lines += x_node("Pozycja", x_node("Towar", x_field("Skrot", g)) + x_field("Ilosc", "1") +
                                       x_field("CenaSprzedazy", "10.02") + rate(23));
    const std::string doc = document(
        "FV", 1,
        x_node("Naglowek", header) + x_node("Tabela-pozycje", lines) + x_node("Stopka", ""));
    struct Case {
        int sp_vat_zk;
        double vat;
    };
    for (const Case c : {Case{1, 4.61}, Case{2, 4.60}}) {
        SCOPED_TRACE(c.sp_vat_zk);
        set("sp_vat_zk", Value(c.sp_vat_zk));
        read_file({doc});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), c.vat);
        EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 20.04);
        EXPECT_EQ(db::field_text(n, "o_p_vat"), std::to_string(c.sp_vat_zk));
        // Each line carries its own VAT, of its own net value, in both modes; the split of
        // the header's between the deductible and the other goes by the rate.
        const std::string odn = db::field_text(n, "odnosnik");
        int lines = 0;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn) continue;
            ++lines;
            EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 10.02);
            EXPECT_DOUBLE_EQ(db::field_num(p, "kw_podatku"), 2.30);
            EXPECT_EQ(db::field_text(p, "vat_symbol"), "S");
        }
        EXPECT_EQ(lines, 2);
    }
}

// An existing goods card is refilled from the file only under vxml_amat; an element absent
// from the file resets its field; a refused VAT rate keeps the card's symbol and refuses the
// document.
TEST_F(ImportWarehouse, ExistingCardIsRefreshedOnlyWhenTheSettingAsks) {
    const uint32_t a = records("11", "A", 1)[0].recno;
    change(a, {{"cena2", Value(5.0)}, {"vat_symbol", Value("S")}, {"waluta", Value("EUR")}});
    auto receipt = [&](double procent) {
        return document(
            "PW", 8,
            x_node("Naglowek", "") +
                x_node(
                    "Tabela-pozycje",
                    x_node("Pozycja",
                           x_node("Towar", x_field("Skrot", "A") + x_field("Nazwa", "Nowa nazwa") +
                                               rate(procent) + x_block("CenaSp1", "7.00")) +
                               x_field("Ilosc", "1") + x_field("CenaZakupu", "2"))) +
                x_node("Stopka", ""));
    };
    struct Case {
        bool amat;
        double procent;
        bool refused;
        const char* name;
        const char* vat;
        double cena2;
        const char* waluta;
    };
    // Kept, the card names other goods than the line: the line is refused (below).
    const Case cases[] = {{false, 8, true, "Towar A", "S", 5.0, "EUR"},
                          {true, 9, true, "Nowa nazwa", "S", 5.0, "EUR"},
                          {true, 8, false, "Nowa nazwa", "T", 0.0, "PLN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amat ? "refreshed" : "kept");
        set("vxml_amat", Value(c.amat));
        read_file({receipt(c.procent)});
        on_document(1, "PW");
        std::string opis;
        if (!c.amat) keys().type("\r");  // the other goods' card not taken
        ASSERT_TRUE(post("3", "PW PW Pw    ", opis));
        EXPECT_EQ(exchange::refused_outcome(opis), c.refused) << opis;
        EXPECT_EQ(platform::alltrim(text(a, "nazwa_mat")), c.name);
        EXPECT_EQ(text(a, "vat_symbol"), c.vat);
        EXPECT_DOUBLE_EQ(num(a, "cena2"), c.cena2);
        EXPECT_EQ(text(a, "waluta"), c.waluta);
        EXPECT_EQ(records("11", "A", 1).size(), 1u);
    }
}

// Goods matched by their code whose card names other goods than the file (the code of one
// enterprise's cocoa being the other's tea): the operator is told both names and asked, no
// proposed; no (Enter) refuses the line with both names, yes takes it onto the card. The same
// name in other letter case or spacing is the same goods; a line without its name is taken by
// its code.
TEST_F(ImportWarehouse, ACardNamingOtherGoodsThanTheFileIsAskedFor) {
    auto receipt = [&](const std::string& nazwa) {
        return document(
            "PW", 8,
            x_node("Naglowek", "") +
                x_node("Tabela-pozycje",
                       x_node("Pozycja", x_node("Towar", x_field("Skrot", "A") + nazwa + rate(23)) +
                                             x_field("Ilosc", "1") + x_field("CenaZakupu", "2"))) +
                x_node("Stopka", ""));
    };
    struct Case {
        std::string nazwa;
        const char* keys;     // the answer to the question ("": none asked)
        const char* refusal;  // nullptr: posted
    } cases[] = {
        {x_field("Nazwa", "Kakao naturalne 3"), "\r",
         "Niezaimportowany|Towar A: w pliku \"Kakao naturalne 3\", w kartotece \"Towar A\"|"},
        {x_field("Nazwa", "Kakao naturalne 3"), "T", nullptr},
        {x_field("Nazwa", "  TOWAR   a "), "", nullptr},
        {"", "", nullptr},
    };
    double on_hand = card_quantity("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nazwa + c.keys);
        read_file({receipt(c.nazwa)});
        on_document(1, "PW");
        std::string opis;
        platform::term::clear_keyboard();
        ScreenShot shot;
        keys().action(shot.take());
        if (*c.keys) keys().type(c.keys);
        ASSERT_TRUE(post("3", "PW PW Pw    ", opis));
        EXPECT_EQ(shot.text.find("Przyjąć towar z pliku na tę kartę ?") != std::string::npos,
                  *c.keys != 0)
            << shot.text;
        if (c.refusal) {
            EXPECT_EQ(opis, c.refusal);
        } else {
            EXPECT_FALSE(exchange::refused_outcome(opis)) << opis;
            ++on_hand;
        }
        EXPECT_EQ(card_quantity("A"), on_hand);
        EXPECT_EQ(platform::alltrim(text(records("11", "A", 1)[0].recno, "nazwa_mat")), "Towar A");
    }
}

// The recipe kind of a refreshed card comes as the export writes the card's typ_rec (absent for
// none), whatever the letter case of the element's name; a kind the card cannot have refuses
// the document and leaves the card's kind.
TEST_F(ImportWarehouse, ARefreshedCardTakesTheRecipeKindAsExported) {
    const uint32_t a = records("11", "A", 1)[0].recno;
    set("vxml_amat", Value(true));
    struct Case {
        std::string element;  // "" for none
        double before, expected;
        bool refused;
    };
    const Case cases[] = {{"", 2, 0, false},
                          {x_block("TypReceptury", "1"), 3, 1, false},
                          {x_block("TypReceptury", "2"), 1, 2, false},
                          {x_block("Typreceptury", "3"), 0, 3, false},
                          {x_block("TypReceptury", "0"), 1, 0, false},
                          {x_block("TypReceptury", "4"), 2, 2, true},
                          {x_block("TypReceptury", "1e0"), 2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        change(a, {{"typ_rec", Value(c.before)}});
        read_file({document(
            "PW", 8,
            x_node("Naglowek", "") +
                x_node("Tabela-pozycje",
                       x_node("Pozycja",
                              x_node("Towar", x_field("Skrot", "A") + x_field("Nazwa", "Towar A") +
                                                  rate(23) + c.element) +
                                  x_field("Ilosc", "1") + x_field("CenaZakupu", "2"))) +
                x_node("Stopka", ""))});
        on_document(1, "PW");
        std::string opis;
        ASSERT_TRUE(post("3", "PW PW Pw    ", opis));
        EXPECT_EQ(exchange::refused_outcome(opis), c.refused) << opis;
        EXPECT_DOUBLE_EQ(num(a, "typ_rec"), c.expected);
    }
}

// Three stations posting the same purchase receipt at once: the new seller and the new goods
// card are added once, each document gets its own number and the stock is exact.
TEST_F(ImportWarehouse, StationsPostingAtOnceAddTheSellerAndCardOnce) {
    constexpr int kStations = 3;
    db::areas().close_all();
    zel_test::expect_stations(kStations, [&](int st) {
        restart_import(dir + "/station" + std::to_string(st));
        const bool posted = zel_test::retry(st, [&] {
            read_file({purchase()});
            on_document(1, "FV");
            std::string opis;
            return post("4", kPurchase, opis) && !exchange::refused_outcome(opis);
        });
        return posted ? 0 : 5;
    });
    restart_import();
    EXPECT_EQ(where("kontrahe", "skrot", "DOSTAWCA").size(), 1u);
    EXPECT_EQ(records("11", "C", 1).size(), 1u);
    EXPECT_EQ(records("0 ", "C", 1).size(), 1u);
    // A's new price makes one lot, whichever station came first.
    int lots_of_a = 0;
    for (const Row& r : records("0 ", "A", 1)) lots_of_a += r.cena == 100.00;
    EXPECT_EQ(lots_of_a, 1);
    EXPECT_EQ(lot_of("A", 100.00), 5 * kStations);
    EXPECT_EQ(card_quantity("C"), 2 * kStations);
    EXPECT_EQ(card_quantity("A"), 10 + 5 * kStations);
    std::set<std::string> numbers;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        numbers.insert(db::field_text(n, "numer"));
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kStations));
    EXPECT_EQ(live("naglowek").size(), static_cast<size_t>(kStations));
    EXPECT_EQ(zdjete_total(), 0);
}

// Two stations posting the same purchase, both past the look-up of A's lot at its new price
// 100.00 (none found) before either takes the stock table's lock to add it: the station that
// takes the lock second finds the lot the first added and adds to it. One lot of A at 100.00
// holding both receipts' 5, the card 10 + 2 x 5, C's card 2 x 2, two documents.
TEST_F(ImportWarehouse, StationsAddingTheSameNewLotAtOnceAddItOnce) {
    db::areas().close_all();
    int arrived[2], go[2];
    ASSERT_EQ(pipe(arrived), 0);
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> stations;
    for (int st = 0; st < 2; ++st) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(arrived[0]);
            close(go[1]);
            int code = 0;
            try {
                restart_import(dir + "/station" + std::to_string(st));
                bool met = false;
                exchange::set_line_point_hook([&](std::string_view point) {
                    if (point != "new lot" || met) return;
                    met = true;
                    char c = 'y';
                    if (write(arrived[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(6);
                });
                const bool posted = zel_test::retry(st, [&] {
                    read_file({purchase()});
                    on_document(1, "FV");
                    std::string opis;
                    return post("4", kPurchase, opis) && !exchange::refused_outcome(opis);
                });
                code = !posted ? 5 : met ? 0 : 7;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "station %d: %s\n", st, e.what());
                code = 4;
            } catch (...) {
                code = 4;
            }
            std::fflush(nullptr);
            _exit(code);
        }
        stations.push_back(pid);
    }
    close(arrived[1]);
    close(go[0]);
    // Both at the point (within a generous limit, no measure of speed), then both let go.
    int at_point = 0;
    for (; at_point < 2; ++at_point) {
        pollfd ready{arrived[0], POLLIN, 0};
        char c = 0;
        if (poll(&ready, 1, 120000) <= 0 || read(arrived[0], &c, 1) != 1) break;
    }
    EXPECT_EQ(at_point, 2) << "the stations did not both come to the new lot";
    const char let_go[2] = {'g', 'g'};
    EXPECT_EQ(write(go[1], let_go, 2), 2);
    close(go[1]);
    close(arrived[0]);
    for (const pid_t pid : stations) {
        if (at_point < 2) kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    restart_import();
    int lots_of_a = 0;
    for (const Row& r : records("0 ", "A", 1)) lots_of_a += r.cena == 100.00;
    EXPECT_EQ(lots_of_a, 1);
    EXPECT_EQ(lot_of("A", 100.00), 10);
    EXPECT_EQ(card_quantity("A"), 20);
    EXPECT_EQ(records("11", "C", 1).size(), 1u);
    EXPECT_EQ(records("0 ", "C", 1).size(), 1u);
    EXPECT_EQ(card_quantity("C"), 4);
    EXPECT_EQ(live("naglowek").size(), 2u);
    EXPECT_EQ(zdjete_total(), 0);
}

// A process killed at every point of the write leaves the document whole or absent once the
// next start has settled its journal; the goods card and the seller made before the write are
// there once either way, and posting the document again after an absent run adds neither.
TEST_F(ImportWarehouse, KilledAtEveryPointThePurchaseIsWhollyThereOrAbsent) {
    int wholly_there = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    auto run = [&] {
        restart_import();
        read_file({purchase()});
        on_document(1, "FV");
        std::string opis;
        return post("4", kPurchase, opis) && !exchange::refused_outcome(opis);
    };
    restart_import();
    const size_t sellers_before = live("kontrahe").size();
    db::areas().close_all();
    zel_test::KillRounds rounds([](int n) { stock::set_journal_point_hook(zel_test::KillAt(n)); },
                                4);
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_import();
        read_file({purchase()});
        on_document(1, "FV");
        rounds.arm(n);
        std::string opis;
        return post("4", kPurchase, opis) && !exchange::refused_outcome(opis);
    };
    loop.check = [&](const zel_test::KillRun& r) {
        restart_import();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        wholly_there += saved;
        EXPECT_EQ(live("pozycje").size(), saved ? 2u : 0u);
        EXPECT_EQ(card_quantity("A"), saved ? 15 : 10);
        // The card of C and A's lot at the new price are made before the document, empty:
        // killed before their own writes, the run left them unmade (-999, -1).
        if (rounds.files() && !saved && r.killed) {
            EXPECT_TRUE(card_quantity("C") == 0 || card_quantity("C") == -999);
            EXPECT_TRUE(lot_of("A", 100.00) == 0 || lot_of("A", 100.00) == -1);
        } else {
            EXPECT_EQ(card_quantity("C"), saved ? 2 : 0);
            EXPECT_EQ(lot_of("A", 100.00), saved ? 5 : 0);
        }
        EXPECT_EQ(zdjete_total(), 0);
        if (!r.killed) {
            EXPECT_TRUE(saved);
        }
        if (!saved && r.point % 7 == 1) {
            // Posted again: written now, with the card and seller of the killed run.
            EXPECT_TRUE(run());
            EXPECT_EQ(live("naglowek").size(), 1u);
            EXPECT_EQ(card_quantity("C"), 2);
        }
        // Killed before the card's or the seller's own write, the run left it unmade.
        if (rounds.files() && !saved && r.killed) {
            EXPECT_LE(records("11", "C", 1).size(), 1u);
            EXPECT_LE(where("kontrahe", "skrot", "DOSTAWCA").size(), 1u);
        } else {
            EXPECT_EQ(records("11", "C", 1).size(), 1u);
            EXPECT_EQ(where("kontrahe", "skrot", "DOSTAWCA").size(), 1u);
        }
        EXPECT_EQ(live("kontrahe").size(),
                  sellers_before + where("kontrahe", "skrot", "DOSTAWCA").size());
        // No stock record half made: each names its goods.
        for (uint32_t rec : live("stan_mag"))
            EXPECT_NE(platform::alltrim(text(rec, "material")), "") << rec;
        zel_test::expect_open_tables_agree();
    };
    const auto [killed, changes] = rounds.run(loop, 500);
    EXPECT_GT(killed, 3);
    EXPECT_GT(changes, 10);
    EXPECT_GT(wholly_there, 2);
}

// The footer's payment form longer than the header's field (30) refuses the purchase by name,
// never cut (cut, it would be another form): nothing of it is written. The texts that only
// describe it, the remarks (40) and the authorised person (50), are kept cut to their fields,
// the purchase written; a remark of exactly 40 characters is written whole. The source
// document's description that the setting takes for the remarks is the import's own text: 45
// characters are kept cut to the first 40 ("Fv  ", thirty n's and " 01.03").
TEST_F(ImportWarehouse, FooterTextsTooLongForTheHeaderAreCutOrRefusedByName) {
    set("vxml_infod", Value(false));
    read_file({net_purchase("100.00", "9.84", x_block("FormaPlatnosci", std::string(31, 'f')))});
    on_document(1, "FV");
    std::string opis;
    ASSERT_TRUE(post("4", kPurchase, opis));
    EXPECT_EQ(opis,
              exchange::fimp_opis(
                  false, "Wartosc elementu FormaPlatnosci dluzsza niz pole forma_plat (31 > 30)"));
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("pozycje").empty());
    EXPECT_EQ(lot_of("A", 100.00), -1);
    EXPECT_FALSE(journal_left());

    read_file({net_purchase("100.00", "9.84",
                            x_block("OsobaUprawniona", std::string(50, 'o') + "p") +
                                x_block("Uwagi", std::string(40, 'u') + "v"))});
    on_document(1, "FV");
    ASSERT_TRUE(post("4", kPurchase, opis));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_text(n, "osoba"), std::string(50, 'o'));
    EXPECT_EQ(db::field_text(n, "uwagi"), std::string(40, 'u'));
    EXPECT_EQ(live("pozycje").size(), 2u);

    read_file({net_purchase("100.00", "9.84", x_block("Uwagi", std::string(40, 'u')))});
    on_document(1, "FV");
    ASSERT_TRUE(post("4", kPurchase, opis));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    ASSERT_EQ(live("naglowek").size(), 2u);
    n.go_to(live("naglowek")[1]);
    EXPECT_EQ(db::field_text(n, "uwagi"), std::string(40, 'u'));

    set("vxml_infod", Value(true));
    set("cDokPierw", Value("Fv  " + std::string(30, 'n') + " 01.03.2024"));
    read_file({net_purchase("100.00", "9.84", x_block("Uwagi", std::string(41, 'u')))});
    on_document(1, "FV");
    ASSERT_TRUE(post("4", kPurchase, opis));
    ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
    ASSERT_EQ(live("naglowek").size(), 3u);
    n.go_to(live("naglowek")[2]);
    EXPECT_EQ(db::field_text(n, "uwagi"), "Fv  " + std::string(30, 'n') + " 01.03");
}

// How a file's gross prices are turned into net ("NETTO_BRUTTO" 2: the exact share of the
// rate, 3: the share rounded to 2 places) holds for its own document only; the branch's own
// setting stays for every later document. 1000.00 gross at 23 %: the exact share 18.6992 %
// takes 186.99 off (813.01), the rounded 18.70 % takes 187.00 (813.00).
TEST_F(ImportWarehouse, AFilesGrossToNetRuleHoldsForItsDocumentOnly) {
    auto gross = [](const char* netto_brutto) {
        std::string d = purchase();
        auto swap = [&d](const std::string& from, const std::string& to) {
            d.replace(d.find(from), from.size(), to);
        };
        swap(x_field("CenaSprzedazy", "123.00"), x_field("CenaSprzedazy", "1000.00"));
        swap(x_block("NETTO_BRUTTO", "2"), netto_brutto);
        return d;
    };
    struct Case {
        bool branch;     // the branch's sp_stawki
        std::string nb;  // the file's NETTO_BRUTTO element
        double a;        // goods A's purchase price written
        double later;    // 1000.00 gross at S turned into net afterwards
    } cases[] = {
        {true, x_block("NETTO_BRUTTO", "3"), 813.00, 813.01},
        {false, x_block("NETTO_BRUTTO", "2"), 813.01, 813.00},
        {false, "", 1000.00, 813.00},  // a net file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nb);
        set("sp_stawki", Value(c.branch));
        read_file({gross(c.nb.c_str())});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
        EXPECT_EQ(mv::log("sp_stawki"), c.branch);
        bool seen = false;
        for (uint32_t r : live("pozycje")) {
            db::WorkArea& p = area("pozycje");
            p.go_to(r);
            if (platform::alltrim(db::field_text(p, "material")) != "A") continue;
            db::WorkArea& h = area("naglowek");
            h.go_to(live("naglowek").back());
            if (db::field_text(p, "odnosnik") != db::field_text(h, "odnosnik")) continue;
            seen = true;
            EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), c.a);
        }
        EXPECT_TRUE(seen);
        EXPECT_DOUBLE_EQ(documents::csp_obl(1000.00, Value("n"), Value("S"), Value(true)), c.later);
    }
}

// A document whose lines each fit their value field while their sum outgrows the header's
// value (13 places, 2 of them decimals: at most 9999999999.99) is refused by name before
// anything is written: two lines of 600 x 10000000.00 are 6000000000.00 each and
// 12000000000.00 together. Nothing of it stays: no header, no line, no lot of its price, no
// journal. One line of them alone is written.
TEST_F(ImportWarehouse, LinesWhoseSumOutgrowsTheHeadersValueRefuseTheDocument) {
    auto pw = [](int lines) {
        std::string ls;
        for (int i = 0; i < lines; ++i)
            ls +=
                x_node("Pozycja", x_node("Towar", x_field("Skrot", "A")) + x_field("Ilosc", "600") +
                                      x_field("CenaZakupu", "10000000.00"));
        return document(
            "PW", 8, x_node("Naglowek", "") + x_node("Tabela-pozycje", ls) + x_node("Stopka", ""));
    };
    const double card = card_quantity("A");
    read_file({pw(2)});
    on_document(1, "PW");
    std::string opis;
    ASSERT_TRUE(post("3", "PW PW Pw    ", opis));
    EXPECT_EQ(opis, exchange::fimp_opis(false,
                                        "Wartosc dokumentu nie miesci sie w polu wartosc: "
                                        "12000000000.00"));
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("pozycje").empty());
    EXPECT_EQ(lot_of("A", 10000000.00), -1);
    EXPECT_EQ(card_quantity("A"), card);
    EXPECT_FALSE(journal_left());

    ASSERT_NO_FATAL_FAILURE(post_and_stand(pw(1), "3", "PW PW Pw    ", "PW"));
    EXPECT_DOUBLE_EQ(db::field_num(area("naglowek"), "wartosc"), 6000000000.00);
    EXPECT_EQ(lot_of("A", 10000000.00), 600);
}

// A goods card the import refreshes carries the change mark every card write sets (imp_status
// GET_IMPORT(.F.), 1), so that the suite's other modules take its new data, also when its
// document is refused afterwards and the refreshed data stay without a stock change that would
// mark it: line 1 refreshes A (sale price 7.00), line 2 names new goods N at 9 %, refused. A
// card only used (the setting off) is not marked.
TEST_F(ImportWarehouse, ACardTheImportRefreshesCarriesTheChangeMark) {
    const uint32_t a = records("11", "A", 1)[0].recno;
    auto line = [](const char* goods, const char* nazwa, double procent) {
        return x_node("Pozycja", x_node("Towar", x_field("Skrot", goods) + x_field("Nazwa", nazwa) +
                                                     rate(procent) + x_block("CenaSp1", "7.00")) +
                                     x_field("Ilosc", "1") + x_field("CenaZakupu", "2"));
    };
    const std::string pw =
        document("PW", 8,
                 x_node("Naglowek", "") +
                     x_node("Tabela-pozycje", line("A", "Towar A", 8) + line("N", "Towar N", 9)) +
                     x_node("Stopka", ""));
    struct Case {
        bool amat;
        double cena1, mark;
    } cases[] = {{false, 0, 0}, {true, 7.00, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amat ? "refreshed" : "used");
        change(a, {{"imp_status", Value(0)}, {"cena1", Value(0)}});
        set("vxml_amat", Value(c.amat));
        read_file({pw});
        on_document(1, "PW");
        std::string opis;
        ASSERT_TRUE(post("3", "PW PW Pw    ", opis));
        ASSERT_TRUE(exchange::refused_outcome(opis)) << opis;
        EXPECT_DOUBLE_EQ(num(a, "cena1"), c.cena1);
        EXPECT_DOUBLE_EQ(num(a, "imp_status"), c.mark);
        EXPECT_TRUE(records("11", "N", 1).empty());
    }
}

// Each written line carries the goods card's sale price of the number the program parameter
// names (1: cena1), in the header's form: new goods C's card holds a net 15.50 at 8 %, so a
// receipt of net sale prices carries 15.50 and one of gross sale prices 15.50 + 1.24 = 16.74.
TEST_F(ImportWarehouse, ALineCarriesTheCardsSalePriceInTheHeadersForm) {
    struct Case {
        bool net;
        double cena_sp;
    } cases[] = {{true, 15.50}, {false, 16.74}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net ? "net" : "gross");
        set("sp_cena_sp", Value(1));
        set("sp_net_zak", Value(c.net));
        read_file({purchase()});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
        db::WorkArea& h = area("naglowek");
        h.go_to(live("naglowek").back());
        EXPECT_EQ(db::field_value(h, "od_brutta").as_log(), !c.net);
        const std::vector<uint32_t> c_lines =
            where("pozycje", "odnosnik", platform::alltrim(db::field_text(h, "odnosnik")));
        bool seen = false;
        for (uint32_t r : c_lines) {
            db::WorkArea& p = area("pozycje");
            p.go_to(r);
            if (platform::alltrim(db::field_text(p, "material")) != "C") continue;
            seen = true;
            EXPECT_DOUBLE_EQ(db::field_num(p, "cena_sp"), c.cena_sp);
        }
        EXPECT_TRUE(seen);
    }
}

// A line's sale price is the card's price of a number turned into the header's form: a card's
// net price that fits its field (9999999999.99 at most) may outgrow the line's field once made
// gross. Such a document is refused by name, nothing of it written, instead of stopping the run
// in the middle of it. Goods C's card is new, at 8 %: 9999999999.99 + 8 % = 10799999999.99;
// goods N of an internal receipt at 23 %: 12299999999.99. The price the save writes is the one
// of the number the program parameter names (case 3: cena2), not only the contractor's.
TEST_F(ImportWarehouse, ASalePriceTheLineCannotHoldInTheHeadersFormRefusesTheDocument) {
    const std::string huge = "9999999999.99";
    std::string gross_purchase = purchase();
    gross_purchase.replace(gross_purchase.find("15.50"), 5, huge);
    std::string by_second_price = purchase();
    by_second_price.replace(by_second_price.find(x_block("CenaSp1", "15.50")),
                            x_block("CenaSp1", "15.50").size(),
                            x_block("CenaSp1", "15.50") + x_block("CenaSp2", huge));
    const std::string receipt = document(
        "PW", 8,
        x_node("Naglowek", "") +
            x_node(
                "Tabela-pozycje",
                x_node("Pozycja",
                       x_node("Towar", x_field("Skrot", "N") + x_field("Nazwa", "Nowy") + rate(23) +
                                           x_block("CenaSp1", huge) + x_block("CenySpNETTO", "T")) +
                           x_field("Ilosc", "1") + x_field("CenaZakupu", "1.00"))) +
            x_node("Stopka", ""));
    struct Case {
        const char* what;
        std::string doc;
        const char* type;
        const char* op;
        const char* konw;
        double price_number;
        const char* says;
    } cases[] = {
        {"a purchase of gross sale prices", gross_purchase, "FV", "4", kPurchase, 1,
         "Niezaimportowany|Niepoprawna wartosc pola cena_sp towaru C|"},
        {"an internal receipt of a gross kind", receipt, "PW", "3", "PW PW Pw    ", 1,
         "Niezaimportowany|Niepoprawna wartosc pola cena_sp towaru N|"},
        {"the parameter's second price", by_second_price, "FV", "4", kPurchase, 2,
         "Niezaimportowany|Niepoprawna wartosc pola cena_sp towaru C|"},
    };
    // The internal receipt's kind priced gross.
    db::WorkArea& kinds = area("baza_dok");
    for (kinds.go_top(); !kinds.eof(); kinds.skip())
        if (db::field_text(kinds, "dokument") == "Pw ") {
            db::AreaGuard g(kinds.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(kinds, "bru_net", Value(3, 1, 0));
            kinds.table().flush_record();
            db::_db_unlock();
        }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("sp_net_zak", Value(false));
        set("sp_cena_sp", Value(c.price_number));
        read_file({c.doc});
        on_document(1, c.type);
        std::string opis;
        ASSERT_TRUE(post(c.op, c.konw, opis));
        EXPECT_EQ(opis, c.says);
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(zdjete_total(), 0);
        EXPECT_FALSE(journal_left());
    }
}

// A seller the import adds carries its status in the register's coded form: the status number
// 1 to 10 of the file ("DostawcaOdbiorca", 1 when absent) right-aligned in two characters, as
// the customer register stores it, so that the register shows the same status ("Informacja" is
// the demo enterprise's status 2). A number the register has no status for refuses the
// document by name, and the seller is not added.
TEST_F(ImportWarehouse, AnAddedSellerCarriesItsStatusInTheRegistersCodedForm) {
    struct Case {
        const char* what;
        const char* status;  // the file's value, none when null
        const char* stored;  // the stored form, null when the document is refused
        const char* shown;
    } cases[] = {
        {"absent", nullptr, " 1", "Podstawowy"},
        {"the first", "1", " 1", "Podstawowy"},
        {"the second", "2", " 2", "Informacja"},
        {"the fourth", "4", " 4", "Blokada"},
        {"the tenth", "10", "10", ""},
        {"none below the first", "0", nullptr, nullptr},
        {"none past the tenth", "11", nullptr, nullptr},
        {"no whole number", "2.5", nullptr, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case its own seller, without a tax number, so that none is matched.
        const std::string skrot = "STATUS" + std::to_string(++n);
        std::string doc = purchase(skrot);
        const std::string nip = x_block("NIP", "5260250274");
        doc.replace(doc.find(nip), nip.size(),
                    c.status ? x_block("DostawcaOdbiorca", c.status) : std::string());
        const size_t customers = live("kontrahe").size();
        const size_t headers = live("naglowek").size();
        read_file({doc});
        on_document(1, "FV");
        std::string opis;
        ASSERT_TRUE(post("4", kPurchase, opis));
        const std::vector<uint32_t> added = where("kontrahe", "skrot", skrot);
        if (!c.stored) {
            EXPECT_EQ(opis, "Niezaimportowany|Blad zapisu pola DOSTAWCA kontrahenta|");
            EXPECT_TRUE(added.empty());
            EXPECT_EQ(live("kontrahe").size(), customers);
            EXPECT_EQ(live("naglowek").size(), headers);
            continue;
        }
        ASSERT_FALSE(exchange::refused_outcome(opis)) << opis;
        ASSERT_EQ(added.size(), 1u);
        db::WorkArea& k = area("kontrahe");
        k.go_to(added[0]);
        EXPECT_EQ(db::field_text(k, "dostawca"), c.stored);
        EXPECT_EQ(platform::suite::customers::shstkontr(db::field_text(k, "dostawca")), c.shown);
    }
}

}  // namespace
}  // namespace import_testing
