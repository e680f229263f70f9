// The EDI invoice XML of 2011 (versions 7.1 and 7.49) of the demo's saved documents, written as
// the program writes it after a save (WYSTAW_XMLDOK with its setting on): the header's elements
// in their order and forms, the order and reference data, the delivery point and date, the
// parties, and each line's codes, unit, classification and correction values; every refusal
// named in the closing window with no file written.
#include <gtest/gtest.h>

#include <fstream>

#include "exchange/edi/edi_export.h"
#include "platform/core/numfmt.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/xml/xml.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace xml = platform::xml;
namespace stdfs = std::filesystem;

std::string iso(platform::Date d) {
    const std::string s = platform::dtos(d);
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

std::vector<std::string> names_of(const xml::Node& n) {
    std::vector<std::string> out;
    for (const xml::Node& c : n.children()) out.push_back(c.name());
    return out;
}

class Xml2011 : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        mv::declare_public("xml_fcat") = Value(out + "/");
        mv::declare_public("xml_ifgen") = Value(1);
        mv::declare_public("xml_wersja") = Value(3);
        mv::declare_public("xml_konto") = Value(1);
        mv::declare_public("xml_zamow") = Value(1);
        mv::declare_public("xml_ddost") = Value("ddok");
        stand_on("1");
        const std::string kod = db::field_text(area("naglowek"), "kontrahent");
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value("0001" + kod)));
        put("kontrahe", "iln", Value("5900000000017"));
        put("kontrahe", "nip", Value("782-613-33-83"));
        db::WorkArea& z = area("zaklad");
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value("00011")));
        put("zaklad", "iln", Value("5900000000024"));
        put("zaklad", "konto", Value("12 1020 1234 0000 0000 0000 0001"));
        for (const char* odn : {"1", "5"}) {
            stand_on(odn);
            const platform::Date d = db::field_value(area("naglowek"), "data_dok").date();
            put("naglowek", "data_plat", Value(platform::Date{d.jd + 14}));
            put("naglowek", "data_wpl", Value(d));
        }
        db::WorkArea& s = area("stan_mag");
        s.set_order(0);
        int n = 0;
        for (s.go_top(); !s.eof(); s.skip(1)) {
            db::AreaGuard sel(s.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(s, "kodpaskowy", Value("590123412345" + std::to_string(++n % 10)));
            s.table().flush_record();
            db::_db_unlock();
        }
    }
    std::optional<xml::Document> export_xml(const std::string& odnosnik,
                                            std::string* text = nullptr) {
        clear_out();
        std::string name;
        const std::string t = export_one(odnosnik, name, exchange::wystaw_xmldok);
        if (text) *text = t;
        if (t.empty()) return std::nullopt;
        std::string why;
        return xml::Document::load_file(out + "/" + name, &why);
    }
    // The closing window's text when the export fails; no file is written.
    std::string refusal(const std::string& odnosnik) {
        clear_out();
        std::string screen;
        platform::term::clear_keyboard();
        stand_on(odnosnik);
        db::areas().select_area(area("naglowek").number());
        keys()
            .action([&] { screen += platform::term::screen_text(); })
            .key(platform::term::K_ENTER);
        exchange::wystaw_xmldok();
        EXPECT_TRUE(stdfs::is_empty(out)) << "a file was written";
        return screen;
    }
    // POZYCJE on line nr of a document (its item number).
    void stand_on_line(const std::string& odnosnik, int nr) {
        db::WorkArea& p = area("pozycje");
        p.set_order(0);
        for (p.go_top(); !p.eof(); p.skip(1))
            if (platform::alltrim(db::field_text(p, "odnosnik")) == odnosnik &&
                db::field_text(p, "zaklad") == "1" &&
                platform::val(db::field_text(p, "nr_poz")) == nr)
                return;
        FAIL() << "no line " << nr << " of " << odnosnik;
    }
    void put_line(const std::string& odnosnik, int nr, const char* field, const Value& v) {
        stand_on_line(odnosnik, nr);
        put("pozycje", field, v);
    }
    // STAN_MAG on the goods card of a line.
    void stand_on_card(const std::string& odnosnik, int nr) {
        stand_on_line(odnosnik, nr);
        db::WorkArea& p = area("pozycje");
        db::WorkArea& s = area("stan_mag");
        s.set_order(2);
        ASSERT_TRUE(s.seek(Value(platform::text::_pl(
            "00011" + std::string("11") + db::field_text(p, "material") + platform::str(0, 13, 2) +
            platform::str(db::field_num(p, "magazyn"), 3)))));
    }
    void put_card(const std::string& odnosnik, int nr, const char* field, const Value& v) {
        stand_on_card(odnosnik, nr);
        put("stan_mag", field, v);
    }
    platform::Date date_of(const std::string& odnosnik) {
        stand_on(odnosnik);
        return db::field_value(area("naglowek"), "data_dok").date();
    }
    std::string header_text(const std::string& odnosnik, const char* field) {
        stand_on(odnosnik);
        return platform::alltrim(db::field_text(area("naglowek"), field));
    }
    std::vector<xml::Node> line_items(const xml::Document& doc) {
        std::vector<xml::Node> out;
        for (const xml::Node& l : doc.root().child("Invoice-Lines").children("Line"))
            out.push_back(l.child("Line-Item"));
        return out;
    }
};

// ---- Document and header -----------------------------------------------------------------------

// An ordinary invoice's header: its elements in their order, each direct or in a block of its
// own name as the version writes it; a duplicate's function code 2; the currency in capitals;
// the payment terms the days to the payment date; the delivery on the document's date.
TEST_F(Xml2011, TheHeaderOfAnInvoiceInItsOrderAndForms) {
    const platform::Date d = date_of("1");
    put("naglowek", "data_dpl", Value(platform::Date{d.jd + 1}));
    put("naglowek", "data_plat", Value(platform::Date{d.jd + 10}));
    put("naglowek", "waluta", Value("eur"));
    for (const int wersja : {2, 3}) {
        SCOPED_TRACE(wersja);
        mv::declare_public("xml_wersja") = Value(wersja);
        std::string text;
        std::optional<xml::Document> doc = export_xml("1", &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node root = doc->root();
        EXPECT_EQ(names_of(root), (std::vector<std::string>{"Invoice-Header", "Invoice-Parties",
                                                            "Invoice-Lines", "Invoice-Summary"}));
        const xml::Node h = root.child("Invoice-Header");
        EXPECT_EQ(names_of(h),
                  (std::vector<std::string>{
                      "InvoiceNumber", "InvoiceDate", "SalesDate", "InvoiceDuplicateDate",
                      "InvoiceCurrency", "InvoicePaymentDueDate", "InvoicePaymentTerms",
                      "InvoicePPostDate", "DocumentFunctionCode", "Delivery"}));
        EXPECT_EQ(h.child_text("InvoiceNumber"), header_text("1", "nr_dowodu"));
        EXPECT_EQ(h.child_text("InvoiceDate"), iso(d));
        // 7.49 writes the sales date directly, 7.1 in a block.
        EXPECT_EQ(h.child_text(wersja == 3 ? "SalesDate" : "SalesDate/SalesDate"), iso(d));
        EXPECT_EQ(h.child_text("InvoiceDuplicateDate/InvoiceDuplicateDate"),
                  iso(platform::Date{d.jd + 1}));
        EXPECT_EQ(h.child_text("InvoiceCurrency"), "EUR");
        EXPECT_EQ(h.child_text("InvoicePaymentDueDate"), iso(platform::Date{d.jd + 10}));
        EXPECT_EQ(h.child_text("InvoicePaymentTerms/InvoicePaymentTerms"), "10");
        EXPECT_EQ(h.child_text("InvoicePPostDate/InvoicePPostDate"), iso(d));
        EXPECT_EQ(h.child_text("DocumentFunctionCode"), "2");
        EXPECT_EQ(
            names_of(h.child("Delivery")),
            (std::vector<std::string>{"DeliveryLocationNumber", "DeliveryDate", "DespatchNumber"}));
        EXPECT_EQ(h.child_text("Delivery/DeliveryLocationNumber"), "5900000000017");
        EXPECT_EQ(h.child_text("Delivery/DeliveryDate"), iso(d));
        EXPECT_EQ(h.child_text("Delivery/DespatchNumber"), header_text("1", "nr_dowodu"));
    }
}

// The payment terms only for a payment date after the document's; no duplicate date: code 1.
TEST_F(Xml2011, NoPaymentTermsForAPaymentDueOnOrBeforeTheDocumentsDay) {
    const platform::Date d = date_of("1");
    for (const int days : {0, -3}) {
        SCOPED_TRACE(days);
        stand_on("1");
        put("naglowek", "data_plat", Value(platform::Date{d.jd + days}));
        std::string text;
        std::optional<xml::Document> doc = export_xml("1", &text);
        ASSERT_TRUE(doc) << text;
        EXPECT_FALSE(doc->root().child("Invoice-Header/InvoicePaymentTerms"));
        EXPECT_EQ(doc->root().child_text("Invoice-Header/DocumentFunctionCode"), "1");
    }
}

// Each check of the document and its header refuses it with its own text.
TEST_F(Xml2011, TheHeadersChecksRefuseTheDocumentWithTheirTexts) {
    struct Case {
        const char* alias;
        const char* field;
        Value value;
        const char* reason;
    } const cases[] = {
        {"naglowek", "waluta", Value("E1R"),
         "Parametr: InvoiceCurrency może zawierać tylko znaki: \"A - Z\"!"},
        {"naglowek", "data_plat", Value(platform::Date{}), "Błędna data płatności !"},
        {"naglowek", "data_wpl", Value(platform::Date{}), "Błędna data sprzedaży !"},
        {"kontrahe", "iln", Value(""), "Brak ILN odbiorcy!"},
        {"kontrahe", "iln", Value("590000000001A"), "ILN może zawierać tylko cyfry!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        stand_on("1");
        db::WorkArea& w = area(c.alias);
        const Value old = db::field_value(w, c.field);
        put(c.alias, c.field, c.value);
        const std::string screen = refusal("1");
        EXPECT_NE(screen.find(c.reason), std::string::npos) << screen;
        stand_on("1");
        put(c.alias, c.field, old);
    }
    // A delivery date taken from an additional datum the header does not hold.
    mv::declare_public("xml_ddost") = Value(" #12");
    const std::string screen = refusal("1");
    EXPECT_NE(screen.find("Błędna data dostawy!"), std::string::npos) << screen;
}

// An uninvoiced sale (the demo's "Sn " document, given a customer) and a fiscal document kind
// are refused before anything is written.
TEST_F(Xml2011, AnUninvoicedSaleAndAFiscalKindAreRefused) {
    stand_on("2");
    put("naglowek", "kontrahent", Value(platform::padl("1", 6)));
    const std::string sn = refusal("2");
    EXPECT_NE(sn.find("Sprzedaż niefakturowana - dokument nieobsługiwany"), std::string::npos)
        << sn;
    stand_on("1");
    db::WorkArea& k = area("dokument");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("00011" + db::field_text(area("naglowek"), "dokument"))));
    put("dokument", "fiskalny", Value("2"));
    const std::string screen = refusal("1");
    EXPECT_NE(screen.find("Dokument fiskalny - nieobsługiwany"), std::string::npos) << screen;
}

// A correction (the demo's value correction of invoice 1): function code 3 even with a duplicate
// date, the corrected invoice's number (without its kind) and date, found also when the stored
// reference lost its leading blanks; the reason with "Korekta tytułem: " before one of the four
// reasons the editor offers, written exactly (Polish letters included), other texts as they are.
TEST_F(Xml2011, ACorrectionsHeaderNamesTheCorrectedInvoiceAndItsReason) {
    const platform::Date d1 = date_of("1");
    const std::string nr1 = header_text("1", "nr_dowodu");
    stand_on("5");
    put("naglowek", "data_dpl", Value(date_of("5")));
    stand_on("5");
    put("naglowek", "nr_obcego", Value(platform::alltrim(header_text("5", "nr_obcego"))));
    struct Case {
        std::string uwagi;
        const char* reason;  // nullptr: no element
    } const cases[] = {
        {platform::text::_p("Podwyx`szenia ceny"), "Korekta tytułem: Podwyższenia ceny"},
        {"Rabatu/reklamacji", "Korekta tytułem: Rabatu/reklamacji"},
        {"Zmiany stawki podatku VAT", "Korekta tytułem: Zmiany stawki podatku VAT"},
        {"rabatu/reklamacji", "rabatu/reklamacji"},
        {platform::text::_p("Zwrot cze`s`ci towaru"), "Zwrot części towaru"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uwagi);
        stand_on("5");
        put("naglowek", "uwagi", Value(c.uwagi));
        std::string text;
        std::optional<xml::Document> doc = export_xml("5", &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node h = doc->root().child("Invoice-Header");
        EXPECT_EQ(h.child_text("DocumentFunctionCode"), "3");
        EXPECT_EQ(h.child_text("Reference/InvoiceReferenceNumber"), nr1);
        EXPECT_EQ(h.child_text("Reference/InvoiceReferenceDate"), iso(d1));
        if (c.reason) {
            EXPECT_EQ(h.child_text("CorrectionReason/CorrectionReason"), c.reason);
        } else {
            EXPECT_FALSE(h.child("CorrectionReason"));
        }
    }
}

// A correction whose corrected invoice is not stored is refused.
TEST_F(Xml2011, ACorrectionOfAnUnknownInvoiceIsRefused) {
    stand_on("5");
    put("naglowek", "nr_obcego", Value("99999"));
    const std::string screen = refusal("5");
    EXPECT_NE(screen.find("Brak dokumentu korygowanego!"), std::string::npos) << screen;
}

// Order data of an ordinary invoice: setting 2 the header's order number (empty too) with the
// document's date; setting 3 from the order its items come from, in the header when they all
// come from one, in every line when from several (empty for an order not found); none at all
// when the one order gives neither number nor date.
TEST_F(Xml2011, TheOrderDataInTheHeaderOrInEachLine) {
    const platform::Date d = date_of("1");
    mv::declare_public("xml_zamow") = Value(2);
    for (const char* nr : {"", "ZAM/7"}) {
        SCOPED_TRACE(nr);
        stand_on("1");
        put("naglowek", "nr_zamow", Value(nr));
        std::string text;
        std::optional<xml::Document> doc = export_xml("1", &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node h = doc->root().child("Invoice-Header");
        EXPECT_EQ(names_of(h.child("Order")),
                  (std::vector<std::string>{"BuyerOrderNumber", "BuyerOrderDate"}));
        EXPECT_EQ(h.child_text("Order/BuyerOrderNumber"), nr);
        EXPECT_EQ(h.child_text("Order/BuyerOrderDate"), iso(d));
        const std::vector<std::string> names = names_of(h);
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
                  (std::vector<std::string>{"DocumentFunctionCode", "Order", "Delivery"}));
        for (const xml::Node& l : doc->root().child("Invoice-Lines").children("Line"))
            EXPECT_FALSE(l.child("Line-Order"));
    }
    mv::declare_public("xml_zamow") = Value(3);
    const size_t n = lines_of("1").size();
    ASSERT_GE(n, 2u);
    for (const bool two_orders : {false, true}) {
        SCOPED_TRACE(two_orders);
        for (size_t i = 1; i <= n; ++i)
            put_line("1", static_cast<int>(i), "zamodn",
                     Value(two_orders && i == 2 ? "   901" : "      "));
        std::string text;
        std::optional<xml::Document> doc = export_xml("1", &text);
        ASSERT_TRUE(doc) << text;
        EXPECT_FALSE(doc->root().child("Invoice-Header/Order"));
        const std::vector<xml::Node> l = doc->root().child("Invoice-Lines").children("Line");
        ASSERT_EQ(l.size(), n);
        for (const xml::Node& line : l) {
            EXPECT_EQ(static_cast<bool>(line.child("Line-Order")), two_orders);
            if (two_orders) {
                EXPECT_EQ(line.child_text("Line-Order/BuyerOrderNumber"), "");
                EXPECT_EQ(line.child_text("Line-Order/BuyerOrderDate"), "");
            }
        }
    }
}

// ---- Parties -----------------------------------------------------------------------------------

// The buyer from the customer register, the seller from the branch: ILN, tax number without its
// dashes, the name (the full name first for the buyer), the street with house and flat numbers
// and the postal code with its hyphen; an account only where one is filled.
TEST_F(Xml2011, TheBuyerAndTheSeller) {
    stand_on("1");
    put("kontrahe", "nazwapelna", Value(""));
    put("kontrahe", "nazwa", Value("Hurtownia Pod Lipami"));
    put("kontrahe", "kod", Value("60123"));
    put("kontrahe", "miasto", Value("Poznan"));
    put("zaklad", "nip", Value("526-025-09-95"));
    put("zaklad", "nazwa", Value("Sklep Centralny"));
    put("zaklad", "konto", Value(""));
    put("zaklad", "ulica", Value("Rynek"));
    put("zaklad", "nr_d", Value("1"));
    put("zaklad", "nr_m", Value(""));
    struct Street {
        const char *ulica, *nr_d, *nr_m, *written;  // nullptr: no element
    } const streets[] = {{"Polna", "12", "3", "Polna 12/3"},
                         {"Polna", "", "3", "Polna"},
                         {"", "12", "", " 12"},
                         {"", "", "3", nullptr}};
    for (const Street& s : streets) {
        SCOPED_TRACE(s.written ? s.written : "none");
        stand_on("1");
        put("kontrahe", "ulica", Value(s.ulica));
        put("kontrahe", "nr_d", Value(s.nr_d));
        put("kontrahe", "nr_m", Value(s.nr_m));
        std::string text;
        std::optional<xml::Document> doc = export_xml("1", &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node p = doc->root().child("Invoice-Parties");
        EXPECT_EQ(names_of(p), (std::vector<std::string>{"Buyer", "Seller"}));
        const xml::Node b = p.child("Buyer");
        EXPECT_EQ(b.child_text("ILN"), "5900000000017");
        EXPECT_EQ(b.child_text("TaxID"), "7826133383");
        EXPECT_EQ(b.child_text("Name/Name"), "Hurtownia Pod Lipami");
        if (s.written) {
            EXPECT_EQ(b.child_text("StreetAndNumber/StreetAndNumber"), s.written);
        } else {
            EXPECT_FALSE(b.child("StreetAndNumber"));
        }
        EXPECT_EQ(b.child_text("CityName/CityName"), "Poznan");
        EXPECT_EQ(b.child_text("PostalCode/PostalCode"), "60-123");
        const xml::Node sel = p.child("Seller");
        EXPECT_EQ(sel.child_text("ILN"), "5900000000024");
        EXPECT_EQ(sel.child_text("TaxID"), "5260250995");
        EXPECT_FALSE(sel.child("AccountNumber"));
        EXPECT_EQ(sel.child_text("Name/Name"), "Sklep Centralny");
        EXPECT_EQ(sel.child_text("StreetAndNumber/StreetAndNumber"), "Rynek 1");
    }
    // The buyer's full name, when it has one, and a foreign number as it is.
    stand_on("1");
    put("kontrahe", "nazwapelna", Value("Hurtownia Pod Lipami Spolka z o.o."));
    put("kontrahe", "nip", Value("DE123456789"));
    std::string text;
    std::optional<xml::Document> doc = export_xml("1", &text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(doc->root().child_text("Invoice-Parties/Buyer/Name/Name"),
              "Hurtownia Pod Lipami Spolka z o.o.");
    EXPECT_EQ(doc->root().child_text("Invoice-Parties/Buyer/TaxID"), "DE123456789");
}

// A party without its ILN or tax number refuses the document.
TEST_F(Xml2011, APartyWithoutItsIlnOrTaxNumberIsRefused) {
    struct Case {
        const char *alias, *field, *reason;
    } const cases[] = {
        {"kontrahe", "nip", "Brak NIP kupującego !"},
        {"zaklad", "iln", "Brak ILN sprzedającego !"},
        {"zaklad", "nip", "Brak NIP sprzedającego !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        stand_on("1");
        db::WorkArea& w = area(c.alias);
        const Value old = db::field_value(w, c.field);
        put(c.alias, c.field, Value(""));
        const std::string screen = refusal("1");
        EXPECT_NE(screen.find(c.reason), std::string::npos) << screen;
        stand_on("1");
        put(c.alias, c.field, old);
    }
    // The seller's ILN with a blank inside.
    stand_on("1");
    put("zaklad", "iln", Value("5900 00000002"));
    const std::string screen = refusal("1");
    EXPECT_NE(screen.find("ILN może zawierać tylko cyfry!"), std::string::npos) << screen;
}

// ---- Lines -------------------------------------------------------------------------------------

// The product codes by their settings (none for the buyer, the goods code for the supplier; an
// additional datum the goods item leaves empty writes none), the unit turned into the partner's
// code of "comarch.jm" (left out for an empty code, written as it is when not listed), and the
// PKWiU classification only when the card holds a PKWiU code.
TEST_F(Xml2011, EachLinesCodesUnitAndClassification) {
    const size_t n = lines_of("1").size();
    ASSERT_GE(n, 2u);
    stand_on_card("1", 1);
    const std::string material = platform::alltrim(db::field_text(area("stan_mag"), "material"));
    const std::string unit1 =
        platform::alltrim(platform::suite::jm_nazwa(db::field_value(area("stan_mag"), "jm")));
    ASSERT_FALSE(unit1.empty());
    put("stan_mag", "pkwiu", Value("10.71.11.0"));
    put("stan_mag", "sww", Value("1591"));
    put_card("1", 2, "pkwiu", Value(""));
    put_card("1", 2, "sww", Value("1591"));
    stand_on_card("1", 2);
    const std::string unit2 =
        platform::alltrim(platform::suite::jm_nazwa(db::field_value(area("stan_mag"), "jm")));
    mv::declare_public("sp_pkwiu") = Value(1);
    struct Case {
        std::string jm_file;   // "comarch.jm"'s lines
        const char* written1;  // line 1's unit, nullptr: none
        std::string written2;  // line 2's unit
    } const cases[] = {
        {unit1 + " : PCE\r\n", "PCE", unit1 == unit2 ? "PCE" : unit2},
        {unit1 + ":\r\n", nullptr, unit1 == unit2 ? "" : unit2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jm_file);
        std::ofstream(dir + "/comarch.jm", std::ios::binary) << c.jm_file;
        std::string text;
        std::optional<xml::Document> doc = export_xml("1", &text);
        ASSERT_TRUE(doc) << text;
        const std::vector<xml::Node> l = line_items(*doc);
        ASSERT_EQ(l.size(), n);
        EXPECT_FALSE(l[0].child("BuyerItemCode"));
        EXPECT_EQ(l[0].child_text("SupplierItemCode/SupplierItemCode"), material);
        if (c.written1) {
            EXPECT_EQ(l[0].child_text("UnitOfMeasure/UnitOfMeasure"), c.written1);
        } else {
            EXPECT_FALSE(l[0].child("UnitOfMeasure"));
        }
        if (c.written2.empty()) {
            EXPECT_FALSE(l[1].child("UnitOfMeasure"));
        } else {
            EXPECT_EQ(l[1].child_text("UnitOfMeasure/UnitOfMeasure"), c.written2);
        }
        EXPECT_EQ(names_of(l[0].child("TaxReference")),
                  (std::vector<std::string>{"ReferenceType", "ReferenceNumber"}));
        EXPECT_EQ(l[0].child_text("TaxReference/ReferenceType"), "1");
        EXPECT_EQ(l[0].child_text("TaxReference/ReferenceNumber"), "10.71.11.0");
        EXPECT_FALSE(l[1].child("TaxReference"));
    }
    // The SWW classification: the card's SWW code, type 2.
    mv::declare_public("sp_pkwiu") = Value(2);
    std::string text;
    std::optional<xml::Document> doc = export_xml("1", &text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(line_items(*doc)[1].child_text("TaxReference/ReferenceType"), "2");
    EXPECT_EQ(line_items(*doc)[1].child_text("TaxReference/ReferenceNumber"), "1591");
    // A buyer's code from an additional goods datum the item does not fill: no element.
    mv::declare_public("xml_kodwgn") = Value("1");
    doc = export_xml("1", &text);
    ASSERT_TRUE(doc) << text;
    EXPECT_FALSE(line_items(*doc)[0].child("BuyerItemCode"));
}

// Each check of a line refuses the document with its own text.
TEST_F(Xml2011, TheLinesChecksRefuseTheDocumentWithTheirTexts) {
    struct Case {
        bool card;  // a field of the goods card, else of the line
        const char* field;
        Value value;
        std::string reason;
    } const cases[] = {
        {true, "kodpaskowy", Value(""), "Brak EAN produktu"},
        {true, "nazwa_mat", Value(""), "Brak nazwy produktu!"},
        {false, "ilosc", Value(0.0004), "Brak ilości w pozycji!"},
        {false, "cena_sp", Value(0.0), "Błędna cena sprzedaży w pozycji: \"1\"!"},
        {false, "material", Value("NIEMA"), "Towar: \"NIEMA\" magazyn: \"1\". Brak w magazynie!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        if (c.card) stand_on_card("1", 1);
        db::WorkArea& w = area(c.card ? "stan_mag" : "pozycje");
        const Value old = db::field_value(w, c.field);
        put(c.card ? "stan_mag" : "pozycje", c.field, c.value);
        const std::string screen = refusal("1");
        EXPECT_NE(screen.find(c.reason), std::string::npos) << screen;
        if (c.card)
            put_card("1", 1, c.field, old);
        else
            put_line("1", 1, c.field, old);
    }
}

// A customer's return (the demo's correction made a return of invoice 1's lines) whose corrected
// line held 2.346: the quantity before it 2.35 in version 7.49 and 2.346 in 7.1, the quantity
// left 2.346 less the returned, the change the returned quantity negated; a line returned whole
// leaves 0 and is no failure.
TEST_F(Xml2011, AReturnsQuantitiesBeforeAndAfterTheLine) {
    as_return();
    stand_on_line("5", 1);
    const double returned = db::field_num(area("pozycje"), "ilosc");
    ASSERT_GT(returned, 0);
    ASSERT_LT(returned, 2.346);
    put_line("1", 1, "ilosc", Value(2.346));
    for (const auto& [wersja, before] : {std::pair{2, "2.346"}, std::pair{3, "2.35"}}) {
        SCOPED_TRACE(wersja);
        mv::declare_public("xml_wersja") = Value(wersja);
        std::string text;
        std::optional<xml::Document> doc = export_xml("5", &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node it = line_items(*doc)[0];
        EXPECT_EQ(it.child_text("PreviousInvoiceQuantity/PreviousInvoiceQuantity"), before);
        EXPECT_NEAR(platform::read_number(*it.child_text("InvoiceQuantity")), 2.346 - returned,
                    1e-9);
        EXPECT_NEAR(platform::read_number(
                        *it.child_text("CorrectionInvoiceQuantity/CorrectionInvoiceQuantity")),
                    -returned, 1e-9);
        EXPECT_FALSE(doc->root().child("Invoice-Lines/Line/Line-Order"));
    }
    put_line("1", 1, "ilosc", Value(returned));
    std::string text;
    std::optional<xml::Document> doc = export_xml("5", &text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(platform::read_number(*line_items(*doc)[0].child_text("InvoiceQuantity")), 0);
    // A quantity before of 0.004 is none in 7.49, which rounds it to 2 places first.
    put_line("1", 1, "ilosc", Value(0.004));
    put_line("5", 1, "ilosc", Value(0.001));
    mv::declare_public("xml_wersja") = Value(2);
    doc = export_xml("5", &text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(line_items(*doc)[0].child_text("PreviousInvoiceQuantity/PreviousInvoiceQuantity"),
              "0.004");
    mv::declare_public("xml_wersja") = Value(3);
    const std::string screen = refusal("5");
    EXPECT_NE(screen.find("Brak ilości w pozycji!"), std::string::npos) << screen;
}

// A return's price before is the corrected invoice's unit net price by that invoice's own
// pricing: a gross invoice's 108.00 at 8 % is 100.00 net (108.00 less its VAT share of 8.00),
// though the return itself is priced net; the price difference is the return's 225.36 less it.
TEST_F(Xml2011, AReturnsPriceBeforeIsNetOfTheCorrectedInvoicesGrossPrice) {
    as_return();
    put("naglowek", "od_brutta", Value(false));
    put_line("1", 1, "cena_sp", Value(108.0));
    stand_on("1");
    put("naglowek", "od_brutta", Value(true));
    std::string text;
    std::optional<xml::Document> doc = export_xml("5", &text);
    ASSERT_TRUE(doc) << text;
    const xml::Node it = line_items(*doc)[0];
    EXPECT_EQ(it.child_text("InvoiceUnitNetPrice"), "225.36");
    EXPECT_EQ(it.child_text("PreviousInvoiceUnitNetPrice/PreviousInvoiceUnitNetPrice"), "100.00");
    EXPECT_EQ(it.child_text("CorrectionInvoiceUnitNetPrice/CorrectionInvoiceUnitNetPrice"),
              "125.36");
}

// The demo's value correction with its second line numbered 3: version 7.49 takes the quantity
// before it from invoice 1's line of that number (3 pieces), the rest of the values before it
// from the invoice's line in the same place (line 2: 1 piece, 61.70 net, 4.94 VAT); version 7.1
// takes them all from the line in the same place.
TEST_F(Xml2011, AValueCorrectionsValuesBeforeByItemNumberOrByPlace) {
    put_line("5", 2, "nr_poz", Value("    3"));
    for (const auto& [wersja, before, change] :
         {std::tuple{3, "3.00", "-2.000"}, std::tuple{2, "1.000", "0.000"}}) {
        SCOPED_TRACE(wersja);
        mv::declare_public("xml_wersja") = Value(wersja);
        std::string text;
        std::optional<xml::Document> doc = export_xml("5", &text);
        ASSERT_TRUE(doc) << text;
        const std::vector<xml::Node> l = line_items(*doc);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[1].child_text("InvoiceQuantity"), "1.000");
        EXPECT_EQ(l[1].child_text("PreviousInvoiceQuantity/PreviousInvoiceQuantity"), before);
        EXPECT_EQ(l[1].child_text("CorrectionInvoiceQuantity/CorrectionInvoiceQuantity"), change);
        EXPECT_EQ(l[1].child_text("PreviousNetAmount/PreviousNetAmount"), "61.70");
        EXPECT_EQ(l[1].child_text("PreviousTaxAmount/PreviousTaxAmount"), "4.94");
        EXPECT_EQ(l[1].child_text("CorrectionNetAmount/CorrectionNetAmount"), "-6.17");
    }
}

// A value correction's summary: the totals after it are the corrected invoice's plus the
// correction's own, beside the totals before it and the correction's; the taxable basis before
// the correction only in version 7.49.
TEST_F(Xml2011, ACorrectionsSummaryTotalsBeforeAfterAndOfTheCorrection) {
    stand_on("1");
    put("naglowek", "wartosc", Value(200.0, 12, 2));
    put("naglowek", "kw_podatku", Value(46.0, 12, 2));
    stand_on("5");
    put("naglowek", "wartosc", Value(-20.0, 12, 2));
    put("naglowek", "kw_podatku", Value(-4.6, 12, 2));
    for (int wersja : {3, 2}) {
        SCOPED_TRACE(wersja);
        mv::declare_public("xml_wersja") = Value(wersja);
        std::string text;
        std::optional<xml::Document> doc = export_xml("5", &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node s = doc->root().child("Invoice-Summary");
        ASSERT_TRUE(s);
        const std::pair<const char*, const char*> direct[] = {
            {"TotalNetAmount", "180.00"},
            {"TotalTaxAmount", "41.40"},
            {"TotalGrossAmount", "221.40"},
        };
        for (const auto& [name, v] : direct) EXPECT_EQ(s.child_text(name), v) << name;
        const std::pair<const char*, const char*> blocks[] = {
            {"TotalTaxableBasis", "180.00"},        {"PreviousTotalNetAmount", "200.00"},
            {"PreviousTotalTaxAmount", "46.00"},    {"PreviousTotalGrossAmount", "246.00"},
            {"CorrectionTotalNetAmount", "-20.00"}, {"CorrectionTotalTaxableBasis", "-20.00"},
            {"CorrectionTotalTaxAmount", "-4.60"},  {"CorrectionTotalGrossAmount", "-24.60"},
        };
        for (const auto& [name, v] : blocks)
            EXPECT_EQ(s.child_text(std::string(name) + "/" + name), v) << name;
        if (wersja == 3) {
            EXPECT_EQ(s.child_text("PreviousTotalTaxableBasis/PreviousTotalTaxableBasis"),
                      "200.00");
        } else {
            EXPECT_FALSE(s.child("PreviousTotalTaxableBasis"));
        }
    }
}

}  // namespace
