// The EDI invoice XML of the versions before 7.1 of the demo's saved documents, written as the
// program writes it after a save (WYSTAW_XMLDOK with its setting on): the file read back with the
// XML service and its values checked to the grosz against the document's records; the checks that
// refuse a document (the reason shown, no file written), and the correction's lines.
#include <gtest/gtest.h>

#include <map>

#include "platform/text/polish.h"
#include "exchange/edi/edi_export.h"
#include "platform/core/numfmt.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/xml/xml.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace xml = platform::xml;
namespace stdfs = std::filesystem;

class EdiXml : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        mv::declare_public("xml_fcat") = Value(out + "/");
        mv::declare_public("xml_ifgen") = Value(1);
        mv::declare_public("xml_wersja") = Value(1);
        mv::declare_public("xml_konto") = Value(1);
        mv::declare_public("xml_zamow") = Value(1);
        // The parties' ILNs, the branch's account and the goods' barcodes the format needs.
        stand_on("1");
        const std::string kod = db::field_text(area("naglowek"), "kontrahent");
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value("0001" + kod)));
        put("kontrahe", "iln", Value("5900000000017"));
        db::WorkArea& z = area("zaklad");
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value("00011")));
        put("zaklad", "iln", Value("5900000000024"));
        put("zaklad", "konto", Value("12 1020 1234 0000 0000 0000 0001"));
        // A payment term of 14 days on the invoice and its correction.
        for (const char* odn : {"1", "5"}) {
            stand_on(odn);
            const platform::Date d = db::field_value(area("naglowek"), "data_dok").date();
            put("naglowek", "data_plat", Value(platform::Date{d.jd + 14}));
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
    std::optional<xml::Document> export_xml(const std::string& odnosnik, std::string& name,
                                            std::string* text = nullptr) {
        const std::string t = export_one(odnosnik, name, exchange::wystaw_xmldok);
        if (text) *text = t;
        if (t.empty()) return std::nullopt;
        std::string why;
        return xml::Document::load_file(out + "/" + name, &why);
    }
    // The reason the closing window gives when the export fails; no file is written.
    // windows: how many windows the refusal shows (a lookup's, then the closing one).
    std::string refusal(const std::string& odnosnik, int windows = 1) {
        std::string screen;
        platform::term::clear_keyboard();
        stand_on(odnosnik);
        db::areas().select_area(area("naglowek").number());
        for (int i = 0; i < windows; ++i)
            keys()
                .action([&] { screen += platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
        exchange::wystaw_xmldok();
        EXPECT_TRUE(stdfs::is_empty(out)) << "a file was written";
        return screen;
    }
};

double num(const xml::Node& n, const char* path) {
    std::optional<std::string> t = n.child_text(path);
    EXPECT_TRUE(t) << path;
    return t ? platform::read_number(*t) : 0;
}

}  // namespace

TEST_F(EdiXml, AnInvoiceIsWrittenWellFormedWithItsTotalsPerRate) {
    std::string name, text;
    std::optional<xml::Document> doc = export_xml("1", name, &text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(name, "fa1.xml");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    stand_on("1");
    db::WorkArea& h = area("naglowek");
    const xml::Node root = doc->root();
    EXPECT_EQ(root.name(), "Document-Invoice");
    EXPECT_EQ(root.child_text("Invoice-Header/InvoiceNumber"),
              "Fa " + platform::alltrim(db::field_text(h, "nr_dowodu")));
    EXPECT_EQ(root.child_text("Invoice-Header/InvoiceCurrency"), "PLN");
    EXPECT_EQ(root.child_text("Invoice-Header/DocumentFunctionCode"), "O");
    const std::string ds = platform::dtos(db::field_value(h, "data_dok").date());
    const std::string iso = ds.substr(0, 4) + "-" + ds.substr(4, 2) + "-" + ds.substr(6, 2);
    EXPECT_EQ(root.child_text("Invoice-Header/InvoiceDate"), iso);
    EXPECT_EQ(root.child_text("Invoice-Header/InvoicePostDate"), iso);
    EXPECT_EQ(root.child_text("Invoice-Header/InvoicePaymentTerms"), "14");
    EXPECT_EQ(root.child_text("Invoice-Parties/Buyer/ILN"), "5900000000017");
    // An account longer than the format's 30 characters is written without its blanks.
    EXPECT_EQ(root.child_text("Invoice-Parties/Seller/AccountNumber"),
              "12102012340000000000000001");
    const std::vector<std::array<double, 3>> lines = lines_of("1");
    const std::vector<xml::Node> l = root.child("Invoice-Lines").children("Line");
    ASSERT_EQ(l.size(), lines.size());
    std::map<std::string, std::array<double, 2>> per_rate;  // rate -> net, VAT from the lines
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].child_text("LineNumber"), std::to_string(i + 1));
        EXPECT_DOUBLE_EQ(num(l[i], "InvoiceQuantity"), lines[i][0]);
        EXPECT_EQ(l[i].child_text("NetAmount"),
                  platform::alltrim(platform::str(lines[i][1], 13, 2)));
        EXPECT_EQ(l[i].child_text("TaxAmount"),
                  platform::alltrim(platform::str(lines[i][2], 13, 2)));
        EXPECT_EQ(l[i].child_text("CorrectedInvoiceNumber"), "");
        EXPECT_FALSE(l[i].child("BuyerOrderNumber"));
        per_rate[*l[i].child_text("TaxRate")][0] += lines[i][1];
        per_rate[*l[i].child_text("TaxRate")][1] += lines[i][2];
    }
    EXPECT_EQ(root.child_text("Invoice-Summary/TotalLines"), std::to_string(lines.size()));
    EXPECT_NEAR(num(root, "Invoice-Summary/TotalNetAmount"), db::field_num(h, "wartosc"), 1e-9);
    EXPECT_NEAR(num(root, "Invoice-Summary/TotalGrossAmount"),
                db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"), 1e-9);
    const std::vector<xml::Node> t =
        root.child("Invoice-Summary/Tax-Summary").children("Tax-Summary-Line");
    ASSERT_EQ(t.size(), per_rate.size());
    for (const xml::Node& r : t) {
        const std::string rate = *r.child_text("TaxRate");
        ASSERT_TRUE(per_rate.count(rate)) << rate;
        EXPECT_NEAR(num(r, "TaxableAmount"), per_rate[rate][0], 0.001) << rate;
        EXPECT_NEAR(num(r, "TaxAmount"), per_rate[rate][1], 0.001) << rate;
    }
}

// A goods name with Polish letters and XML's reserved characters comes back whole, in UTF-8.
TEST_F(EdiXml, TextsAreEscapedAndWrittenInTheDeclaredEncoding) {
    stand_on("1");
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value(std::string("00011") + db::field_text(area("naglowek"), "odnosnik") +
                             platform::str(1, 5))));
    db::WorkArea& s = area("stan_mag");
    s.set_order(2);
    ASSERT_TRUE(s.seek(
        Value(platform::text::_pl("00011" + std::string("11") + db::field_text(p, "material") +
                                  platform::str(0, 13, 2) + platform::str(1, 3)))));
    const std::string l2 = platform::text::daj_pol(2);
    put("stan_mag", "nazwa_mat", Value(std::string("Pa") + l2[12] + "ka <A&B> \"" + l2[17] + "\""));
    std::string name;
    std::optional<xml::Document> doc = export_xml("1", name);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().child("Invoice-Lines").children("Line")[0].child_text("ItemDescription"),
              "Pa\xC5\x82ka <A&B> \"\xC5\xBC\"");
}

// Each check that refuses a document names its reason in the closing window.
TEST_F(EdiXml, ADocumentTheFormatCannotTakeIsRefusedWithItsReason) {
    stand_on("1");
    struct Case {
        const char* alias;
        const char* field;
        const char* value;
        const char* reason;
    } const cases[] = {
        {"kontrahe", "iln", "", "Brak ILN kupuj"},
        {"kontrahe", "iln", "59000 1", "ILN mo"},
        {"zaklad", "konto", "", "Brak konta bankowego beneficjenta !"},
        {"naglowek", "waluta", "E1R", "Waluta faktury"},
    };
    for (const Case& c : cases) {
        db::WorkArea& w = area(c.alias);
        stand_on("1");
        const Value old = db::field_value(w, c.field);
        put(c.alias, c.field, Value(c.value));
        const std::string screen = refusal("1");
        EXPECT_NE(screen.find(c.reason), std::string::npos) << c.field << "\n" << screen;
        stand_on("1");
        put(c.alias, c.field, old);
    }
    // A fiscal kind is not taken.
    stand_on("1");
    db::WorkArea& k = area("dokument");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("00011" + db::field_text(area("naglowek"), "dokument"))));
    const Value fiskalny = db::field_value(k, "fiskalny");
    put("dokument", "fiskalny", Value("1"));
    const std::string fiscal = refusal("1");
    EXPECT_NE(fiscal.find("Wystąpił błąd:"), std::string::npos) << fiscal;
    EXPECT_NE(fiscal.find("Dokument fiskalny - nieobsługiwany"), std::string::npos) << fiscal;
    ASSERT_TRUE(k.seek(Value("00011" + db::field_text(area("naglowek"), "dokument"))));
    put("dokument", "fiskalny", fiskalny);
    // The short document has no customer: the lookup's window, then the closing one.
    EXPECT_NE(refusal("2", 2).find("KONTRAHE.dbf"), std::string::npos);
}

// A customer's return (a kind with stock effect): function code C, every quantity, VAT amount
// and net value negated, the corrected invoice named in each line, the VAT summary negated.
TEST_F(EdiXml, ACorrectionNamesTheCorrectedInvoiceAndTurnsTheSigns) {
    as_return();
    std::string name;
    std::optional<xml::Document> doc = export_xml("5", name);
    ASSERT_TRUE(doc);
    const xml::Node root = doc->root();
    EXPECT_EQ(root.child_text("Invoice-Header/DocumentFunctionCode"), "C");
    stand_on("1");
    const std::string nr = "Fa " + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    const std::vector<std::array<double, 3>> kor = lines_of("5");
    const std::vector<xml::Node> l = root.child("Invoice-Lines").children("Line");
    ASSERT_EQ(l.size(), kor.size());
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].child_text("CorrectedInvoiceNumber"), nr);
        EXPECT_DOUBLE_EQ(num(l[i], "InvoiceQuantity"), -kor[i][0]);
        EXPECT_NEAR(num(l[i], "NetAmount"), -kor[i][1], 1e-9);
        EXPECT_NEAR(num(l[i], "TaxAmount"), -kor[i][2], 1e-9);
    }
    double summary = 0, summary_net = 0;
    for (const xml::Node& r :
         root.child("Invoice-Summary/Tax-Summary").children("Tax-Summary-Line")) {
        summary += num(r, "TaxAmount");
        summary_net += num(r, "TaxableAmount");
    }
    // The summary is the document's VAT structure (the returned net and VAT) negated: the
    // header's.
    stand_on("5");
    ASSERT_LT(db::field_num(area("naglowek"), "kw_podatku"), 0);
    EXPECT_NEAR(summary, db::field_num(area("naglowek"), "kw_podatku"), 0.001);
    EXPECT_NEAR(summary_net, db::field_num(area("naglowek"), "wartosc"), 0.001);
}

// The demo's value correction (a discount on the first invoice, stock untouched): each line of
// the corrected invoice as it stood, negated, then as it stands; the lines and the VAT summary
// add up to the correction's totals, negative as they are.
TEST_F(EdiXml, AValueCorrectionGivesEachLineBeforeNegatedAndAfterAddingUpToItsTotals) {
    std::string name;
    std::optional<xml::Document> doc = export_xml("5", name);
    ASSERT_TRUE(doc);
    const xml::Node root = doc->root();
    EXPECT_EQ(root.child_text("Invoice-Header/DocumentFunctionCode"), "C");
    stand_on("1");
    const std::string nr = "Fa " + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    const std::vector<std::array<double, 3>> kor = lines_of("5"), orig = lines_of("1");
    const std::vector<xml::Node> l = root.child("Invoice-Lines").children("Line");
    ASSERT_EQ(l.size(), 2 * kor.size());
    double net = 0, vat = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        const std::array<double, 3>& want = i % 2 == 0 ? orig[i / 2] : kor[i / 2];
        const double sign = i % 2 == 0 ? -1 : 1;
        EXPECT_EQ(l[i].child_text("CorrectedInvoiceNumber"), nr);
        EXPECT_DOUBLE_EQ(num(l[i], "InvoiceQuantity"), sign * want[0]) << i;
        EXPECT_NEAR(num(l[i], "NetAmount"), sign * want[1], 1e-9) << i;
        EXPECT_NEAR(num(l[i], "TaxAmount"), sign * want[2], 1e-9) << i;
        net += num(l[i], "NetAmount");
        vat += num(l[i], "TaxAmount");
    }
    stand_on("5");
    const double h_net = db::field_num(area("naglowek"), "wartosc"),
                 h_vat = db::field_num(area("naglowek"), "kw_podatku");
    ASSERT_LT(h_net, 0);
    EXPECT_NEAR(net, h_net, 0.001);
    EXPECT_NEAR(vat, h_vat, 0.001);
    double s_net = 0, s_vat = 0;
    for (const xml::Node& r :
         root.child("Invoice-Summary/Tax-Summary").children("Tax-Summary-Line")) {
        s_net += num(r, "TaxableAmount");
        s_vat += num(r, "TaxAmount");
    }
    EXPECT_NEAR(s_net, h_net, 0.001);
    EXPECT_NEAR(s_vat, h_vat, 0.001);
    EXPECT_NEAR(num(root, "Invoice-Summary/TotalNetAmount"), h_net, 0.001);
    EXPECT_NEAR(num(root, "Invoice-Summary/TotalGrossAmount"), h_net + h_vat, 0.001);
}

// ---- The EDI XML of 2011 ---------------------------------------------------------------------

// An invoice in version 7.49: the header, the parties, one line per item and the summary, the
// values to the grosz against the document's records, the totals per rate against its lines.
TEST_F(EdiXml, AnInvoiceOf2011CarriesItsLinesAndTotalsPerRate) {
    mv::declare_public("xml_wersja") = Value(3);
    stand_on("1");
    db::WorkArea& h = area("naglowek");
    put("naglowek", "data_wpl", db::field_value(h, "data_dok"));
    std::string name, text;
    std::optional<xml::Document> doc = export_xml("1", name, &text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u)
        << text.substr(0, 60);
    const xml::Node root = doc->root();
    EXPECT_EQ(root.name(), "Document-Invoice");
    stand_on("1");
    EXPECT_EQ(root.child_text("Invoice-Header/InvoiceNumber"),
              platform::alltrim(db::field_text(h, "nr_dowodu")));
    EXPECT_EQ(root.child_text("Invoice-Header/InvoiceCurrency"), "PLN");
    EXPECT_EQ(root.child_text("Invoice-Header/DocumentFunctionCode"), "1");
    EXPECT_EQ(root.child_text("Invoice-Header/InvoicePaymentTerms/InvoicePaymentTerms"), "14");
    EXPECT_EQ(root.child_text("Invoice-Header/Delivery/DeliveryLocationNumber"), "5900000000017");
    EXPECT_EQ(root.child_text("Invoice-Parties/Buyer/ILN"), "5900000000017");
    EXPECT_EQ(root.child_text("Invoice-Parties/Seller/ILN"), "5900000000024");
    EXPECT_EQ(root.child_text("Invoice-Parties/Seller/AccountNumber/AccountNumber"),
              "12 1020 1234 0000 0000 0000 0001");
    const std::vector<std::array<double, 3>> lines = lines_of("1");
    const std::vector<xml::Node> l = root.child("Invoice-Lines").children("Line");
    ASSERT_EQ(l.size(), lines.size());
    std::map<std::string, std::array<double, 2>> per_rate;
    for (size_t i = 0; i < l.size(); ++i) {
        const xml::Node it = l[i].child("Line-Item");
        EXPECT_EQ(it.child_text("LineNumber"), std::to_string(i + 1));
        EXPECT_DOUBLE_EQ(num(it, "InvoiceQuantity"), lines[i][0]);
        EXPECT_EQ(it.child_text("NetAmount"), platform::alltrim(platform::str(lines[i][1], 13, 2)));
        // Version 7.49 writes the line's VAT amount in a block.
        EXPECT_EQ(it.child_text("TaxAmount/TaxAmount"),
                  platform::alltrim(platform::str(lines[i][2], 13, 2)));
        EXPECT_TRUE(it.child("SupplierItemCode/SupplierItemCode"));
        EXPECT_FALSE(it.child("BuyerItemCode"));
        EXPECT_FALSE(it.child("PreviousInvoiceQuantity"));
        per_rate[*it.child_text("TaxRate")][0] += lines[i][1];
        per_rate[*it.child_text("TaxRate")][1] += lines[i][2];
    }
    const xml::Node sum = root.child("Invoice-Summary");
    EXPECT_EQ(sum.child_text("TotalLines"), std::to_string(lines.size()));
    EXPECT_NEAR(num(sum, "TotalNetAmount"), db::field_num(h, "wartosc"), 1e-9);
    EXPECT_NEAR(num(sum, "TotalTaxAmount"), db::field_num(h, "kw_podatku"), 1e-9);
    EXPECT_NEAR(num(sum, "TotalGrossAmount"),
                db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"), 1e-9);
    EXPECT_FALSE(sum.child("PreviousTotalNetAmount"));
    const std::vector<xml::Node> t = sum.child("Tax-Summary").children("Tax-Summary-Line");
    ASSERT_EQ(t.size(), per_rate.size());
    for (const xml::Node& r : t) {
        const std::string rate = *r.child_text("TaxRate");
        ASSERT_TRUE(per_rate.count(rate)) << rate;
        EXPECT_NEAR(num(r, "TaxAbleAmount"), per_rate[rate][0], 0.001) << rate;
        EXPECT_NEAR(num(r, "TaxAmount"), per_rate[rate][1], 0.001) << rate;
        EXPECT_FALSE(r.child("PreviousTaxAmount"));
    }
}

// The item type of a line in version 7.49: 2 for returnable packaging (its goods card of group
// "o"), 1 for any other goods.
TEST_F(EdiXml, TheItemTypeOfPackagingIn2011) {
    mv::declare_public("xml_wersja") = Value(3);
    stand_on("1");
    put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     1    1")));
    const std::string mat = db::field_text(p, "material");
    db::WorkArea& s = area("stan_mag");
    s.set_order(0);
    for (s.go_top(); !s.eof(); s.skip(1))
        if (db::field_text(s, "material") == mat) put("stan_mag", "grupa", Value("o"));
    std::string name, text;
    std::optional<xml::Document> doc = export_xml("1", name, &text);
    ASSERT_TRUE(doc) << text;
    const std::vector<xml::Node> l = doc->root().child("Invoice-Lines").children("Line");
    ASSERT_GE(l.size(), 2u);
    for (size_t i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i].child("Line-Item").child_text("ItemType"), i == 0 ? "2" : "1") << i;
}

// The sales date: version 7.1 leaves it out when the header has none, version 7.49 refuses the
// document without it.
TEST_F(EdiXml, TheSalesDateIsOptionalOnlyInVersion71) {
    stand_on("1");
    put("naglowek", "data_wpl", Value(platform::Date{}));
    mv::declare_public("xml_wersja") = Value(2);
    std::string name;
    std::optional<xml::Document> doc = export_xml("1", name);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->root().child("Invoice-Header/SalesDate"));
    // Version 7.1 writes the line's VAT amount directly.
    EXPECT_TRUE(doc->root().child("Invoice-Lines/Line/Line-Item/TaxAmount"));
    EXPECT_FALSE(doc->root().child("Invoice-Lines/Line/Line-Item/TaxAmount/TaxAmount"));
    clear_out();
    mv::declare_public("xml_wersja") = Value(3);
    const std::string screen = refusal("1");
    EXPECT_NE(screen.find("Błędna data sprzedaży"), std::string::npos) << screen;
}

// A customer's return (a kind with stock effect) in version 7.49: each line states the
// quantity left after it, the corrected line's values and the differences; the summary the
// corrected invoice's totals and the correction's own.
TEST_F(EdiXml, ACorrectionOf2011StatesTheValuesBeforeAndTheDifferences) {
    as_return();
    mv::declare_public("xml_wersja") = Value(3);
    for (const char* odn : {"1", "5"}) {
        stand_on(odn);
        put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    }
    std::string name, text;
    std::optional<xml::Document> doc = export_xml("5", name, &text);
    ASSERT_TRUE(doc) << text;
    const xml::Node root = doc->root();
    EXPECT_EQ(root.child_text("Invoice-Header/DocumentFunctionCode"), "3");
    stand_on("1");
    const double net1 = db::field_num(area("naglowek"), "wartosc");
    const double vat1 = db::field_num(area("naglowek"), "kw_podatku");
    EXPECT_EQ(root.child_text("Invoice-Header/Reference/InvoiceReferenceNumber"),
              platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")));
    stand_on("5");
    const double net2 = db::field_num(area("naglowek"), "wartosc");
    const double vat2 = db::field_num(area("naglowek"), "kw_podatku");
    const std::vector<std::array<double, 3>> kor = lines_of("5"), orig = lines_of("1");
    const std::vector<xml::Node> l = root.child("Invoice-Lines").children("Line");
    ASSERT_EQ(l.size(), kor.size());
    for (size_t i = 0; i < l.size(); ++i) {
        const xml::Node it = l[i].child("Line-Item");
        EXPECT_DOUBLE_EQ(num(it, "PreviousInvoiceQuantity/PreviousInvoiceQuantity"), orig[i][0]);
        EXPECT_DOUBLE_EQ(num(it, "InvoiceQuantity"), orig[i][0] - kor[i][0]);
        EXPECT_DOUBLE_EQ(num(it, "CorrectionInvoiceQuantity/CorrectionInvoiceQuantity"),
                         -kor[i][0]);
        EXPECT_NEAR(num(it, "PreviousNetAmount/PreviousNetAmount"), orig[i][1], 1e-9);
        EXPECT_NEAR(num(it, "CorrectionNetAmount/CorrectionNetAmount"), -kor[i][1], 1e-9);
        // What is left of the line after the return: its net and VAT less the returned ones.
        EXPECT_NEAR(num(it, "NetAmount"), orig[i][1] - kor[i][1], 1e-9);
        EXPECT_NEAR(num(it, "TaxAmount"), orig[i][2] - kor[i][2], 1e-9);
        EXPECT_NEAR(num(it, "PreviousTaxAmount/PreviousTaxAmount"), orig[i][2], 1e-9);
        EXPECT_NEAR(num(it, "CorrectionTaxAmount/CorrectionTaxAmount"), -kor[i][2], 1e-9);
        EXPECT_NEAR(num(it, "PreviousInvoiceUnitNetPrice/PreviousInvoiceUnitNetPrice"),
                    platform::e_round(orig[i][1] / orig[i][0], 2), 1e-9);
        EXPECT_NEAR(num(it, "CorrectionInvoiceUnitNetPrice/CorrectionInvoiceUnitNetPrice"),
                    num(it, "InvoiceUnitNetPrice") -
                        num(it, "PreviousInvoiceUnitNetPrice/PreviousInvoiceUnitNetPrice"),
                    1e-9);
    }
    // Each rate: the invoice's sums before, what is left after, and the returned sums negated,
    // which add up to the return's totals.
    double rate_net = 0, rate_vat = 0, rate_before = 0;
    for (const xml::Node& r :
         root.child("Invoice-Summary/Tax-Summary").children("Tax-Summary-Line")) {
        const double before = num(r, "PreviousTaxAbleAmount/PreviousTaxAbleAmount");
        const double change = num(r, "CorrectionTaxAbleAmount/CorrectionTaxAbleAmount");
        EXPECT_NEAR(num(r, "TaxAbleAmount"), before + change, 1e-9);
        EXPECT_NEAR(num(r, "TaxAmount"),
                    num(r, "PreviousTaxAmount/PreviousTaxAmount") +
                        num(r, "CorrectionTaxAmount/CorrectionTaxAmount"),
                    1e-9);
        rate_before += before;
        rate_net += change;
        rate_vat += num(r, "CorrectionTaxAmount/CorrectionTaxAmount");
    }
    EXPECT_NEAR(rate_before, net1, 0.001);
    EXPECT_NEAR(rate_net, net2, 0.001);
    EXPECT_NEAR(rate_vat, vat2, 0.001);
    const xml::Node sum = root.child("Invoice-Summary");
    EXPECT_NEAR(num(sum, "PreviousTotalNetAmount/PreviousTotalNetAmount"), net1, 1e-9);
    EXPECT_NEAR(num(sum, "PreviousTotalTaxableBasis/PreviousTotalTaxableBasis"), net1, 1e-9);
    EXPECT_NEAR(num(sum, "CorrectionTotalNetAmount/CorrectionTotalNetAmount"), net2, 1e-9);
    EXPECT_NEAR(num(sum, "CorrectionTotalTaxAmount/CorrectionTotalTaxAmount"), vat2, 1e-9);
    EXPECT_NEAR(num(sum, "TotalGrossAmount"), net1 + net2 + vat1 + vat2, 1e-9);
}

// The demo's value correction in version 7.49: each line keeps its quantity and states the
// corrected line's net and the change of it; the lines' changes, the rates' changes and the
// summary's correction totals are the correction's totals, negative as they are.
TEST_F(EdiXml, AValueCorrectionOf2011StatesTheChangeOfEachLineAddingUpToItsTotals) {
    mv::declare_public("xml_wersja") = Value(3);
    for (const char* odn : {"1", "5"}) {
        stand_on(odn);
        put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    }
    std::string name, text;
    std::optional<xml::Document> doc = export_xml("5", name, &text);
    ASSERT_TRUE(doc) << text;
    const xml::Node root = doc->root();
    stand_on("1");
    const double net1 = db::field_num(area("naglowek"), "wartosc");
    stand_on("5");
    const double net2 = db::field_num(area("naglowek"), "wartosc");
    const double vat2 = db::field_num(area("naglowek"), "kw_podatku");
    ASSERT_LT(net2, 0);
    const std::vector<std::array<double, 3>> kor = lines_of("5"), orig = lines_of("1");
    const std::vector<xml::Node> l = root.child("Invoice-Lines").children("Line");
    ASSERT_EQ(l.size(), kor.size());
    double change = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        const xml::Node it = l[i].child("Line-Item");
        EXPECT_DOUBLE_EQ(num(it, "InvoiceQuantity"), kor[i][0]);
        EXPECT_DOUBLE_EQ(num(it, "CorrectionInvoiceQuantity/CorrectionInvoiceQuantity"), 0);
        EXPECT_NEAR(num(it, "PreviousNetAmount/PreviousNetAmount"), orig[i][1], 1e-9);
        EXPECT_NEAR(num(it, "NetAmount"), kor[i][1], 1e-9);
        EXPECT_NEAR(num(it, "CorrectionNetAmount/CorrectionNetAmount"), kor[i][1] - orig[i][1],
                    1e-9);
        change += num(it, "CorrectionNetAmount/CorrectionNetAmount");
    }
    EXPECT_NEAR(change, net2, 0.001);
    const xml::Node sum = root.child("Invoice-Summary");
    EXPECT_NEAR(num(sum, "PreviousTotalNetAmount/PreviousTotalNetAmount"), net1, 1e-9);
    EXPECT_NEAR(num(sum, "CorrectionTotalNetAmount/CorrectionTotalNetAmount"), net2, 1e-9);
    EXPECT_NEAR(num(sum, "CorrectionTotalTaxAmount/CorrectionTotalTaxAmount"), vat2, 1e-9);
    double rate_net = 0, rate_vat = 0;
    for (const xml::Node& r : sum.child("Tax-Summary").children("Tax-Summary-Line")) {
        rate_net += num(r, "CorrectionTaxAbleAmount/CorrectionTaxAbleAmount");
        rate_vat += num(r, "CorrectionTaxAmount/CorrectionTaxAmount");
    }
    EXPECT_NEAR(rate_net, net2, 0.001);
    EXPECT_NEAR(rate_vat, vat2, 0.001);
}

// An invoice in euro holds złoty amounts: each line's VAT in euro turned into złoty on its own,
// and the header's totals. The file names them PLN (the format carries no rate) and its VAT per
// rate is the sum of the stored lines, adding up to the header's VAT, in both forms of the file.
TEST_F(EdiXml, AEuroInvoiceIsWrittenInItsStoredZlotyAmountsNamedPln) {
    keys().key(platform::term::K_ENTER);  // the window of the file the save writes at once
    const std::string odn = save_euro_invoice();
    stand_on(odn);
    db::WorkArea& h = area("naglowek");
    put("naglowek", "data_wpl", db::field_value(h, "data_dok"));
    ASSERT_EQ(platform::alltrim(db::field_text(h, "waluta")), "EUR");
    ASSERT_NEAR(db::field_num(h, "wal_vat"), 3.10, 1e-9);
    ASSERT_NEAR(db::field_num(h, "kw_podatku"), 13.11, 1e-9);
    std::map<std::string, std::array<double, 2>> lines = line_sums(odn);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines["S"][1], 9.73, 1e-9);
    EXPECT_NEAR(lines["T"][1], 3.38, 1e-9);
    struct Version {
        int wersja;
        const char* taxable;  // the name of a rate's net in the summary
    };
    for (const Version& v : {Version{1, "TaxableAmount"}, Version{3, "TaxAbleAmount"}}) {
        SCOPED_TRACE(v.wersja);
        clear_out();
        mv::declare_public("xml_wersja") = Value(v.wersja);
        std::string name, text;
        std::optional<xml::Document> doc = export_xml(odn, name, &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node root = doc->root();
        EXPECT_EQ(root.child_text("Invoice-Header/InvoiceCurrency"), "PLN");
        stand_on(odn);
        const xml::Node sum = root.child("Invoice-Summary");
        EXPECT_NEAR(num(sum, "TotalNetAmount"), db::field_num(h, "wartosc"), 1e-9);
        EXPECT_NEAR(num(sum, "TotalGrossAmount"),
                    db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"), 1e-9);
        std::map<std::string, std::array<double, 2>> got;  // rate -> net, VAT
        double vat = 0;
        for (const xml::Node& r : sum.child("Tax-Summary").children("Tax-Summary-Line")) {
            const double rate = num(r, "TaxRate");
            got[rate == 23  ? "S"
                : rate == 8 ? "T"
                            : "?"] = {num(r, v.taxable), num(r, "TaxAmount")};
            vat += num(r, "TaxAmount");
        }
        ASSERT_EQ(got.size(), 2u) << text;
        for (const auto& [symbol, sums] : lines) {
            EXPECT_NEAR(got[symbol][0], sums[0], 1e-9) << symbol;
            EXPECT_NEAR(got[symbol][1], sums[1], 1e-9) << symbol;
        }
        EXPECT_NEAR(vat, db::field_num(h, "kw_podatku"), 1e-9);
    }
}

// A return in both versions of 2011: the previous taxable basis of the totals only in 7.49,
// the other previous and correction totals in both.
TEST_F(EdiXml, ThePreviousTaxableBasisOfTheTotalsOnlyInVersion749) {
    as_return();
    for (const char* odn : {"1", "5"}) {
        stand_on(odn);
        put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    }
    stand_on("1");
    const double net1 = db::field_num(area("naglowek"), "wartosc");
    for (const auto& [wersja, basis] : {std::pair{2, false}, std::pair{3, true}}) {
        SCOPED_TRACE(wersja);
        mv::declare_public("xml_wersja") = Value(wersja);
        clear_out();
        std::string name, text;
        std::optional<xml::Document> doc = export_xml("5", name, &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node sum = doc->root().child("Invoice-Summary");
        EXPECT_EQ(static_cast<bool>(sum.child("PreviousTotalTaxableBasis")), basis);
        if (basis) {
            EXPECT_NEAR(num(sum, "PreviousTotalTaxableBasis/PreviousTotalTaxableBasis"), net1,
                        1e-9);
        }
        EXPECT_NEAR(num(sum, "PreviousTotalNetAmount/PreviousTotalNetAmount"), net1, 1e-9);
    }
}

// The tax category of a rate line: 2 for the exempt rate, 1 for a taxed one.
TEST_F(EdiXml, TheExemptRatesTaxCategoryIs2) {
    mv::declare_public("xml_wersja") = Value(3);
    stand_on("1");
    put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            db::field_text(p, "zaklad") == "1") {
            put("pozycje", "vat_symbol", Value("B"));
            put("pozycje", "kw_podatku", Value(0.0));
            break;
        }
    std::string name, text;
    std::optional<xml::Document> doc = export_xml("1", name, &text);
    ASSERT_TRUE(doc) << text;
    const std::vector<xml::Node> t =
        doc->root().child("Invoice-Summary").child("Tax-Summary").children("Tax-Summary-Line");
    int exempt = 0, taxed = 0;
    for (const xml::Node& r : t) {
        const bool zw = num(r, "TaxAmount") == 0 && num(r, "TaxRate") == 0;
        EXPECT_EQ(r.child_text("TaxCategoryCode"), zw ? "2" : "1") << *r.child_text("TaxRate");
        ++(zw ? exempt : taxed);
    }
    EXPECT_EQ(exempt, 1);
    EXPECT_GT(taxed, 0);
}

// The unit net price of a line: the price before discount with the price setting 1, after
// discount with 2; a gross document's price turned into its net (23%: 12.30 gross is 10.00 net,
// 11.07 is 9.00). The price is never negated.
TEST_F(EdiXml, TheUnitNetPriceIsTheChosenPriceMadeNet) {
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    bool found = false;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            db::field_text(p, "zaklad") == "1" && platform::val(db::field_text(p, "nr_poz")) == 1) {
            put("pozycje", "cena_sp", Value(12.30));
            put("pozycje", "cena_pobon", Value(11.07));
            put("pozycje", "vat_symbol", Value("S"));
            put("pozycje", "ilosc", Value(2.346));
            found = true;
            break;
        }
    ASSERT_TRUE(found);
    struct Case {
        int cena;
        bool gross;
        const char* price;
    } const cases[] = {
        {1, false, "12.30"}, {2, false, "11.07"}, {1, true, "10.00"}, {2, true, "9.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        clear_out();
        mv::declare_public("xml_cena") = Value(c.cena);
        stand_on("1");
        put("naglowek", "od_brutta", Value(c.gross));
        std::string name, text;
        std::optional<xml::Document> doc = export_xml("1", name, &text);
        ASSERT_TRUE(doc) << text;
        const std::vector<xml::Node> l = doc->root().child("Invoice-Lines").children("Line");
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0].child_text("InvoiceUnitNetPrice"), c.price);
        // A quantity of three decimals is written rounded to two.
        EXPECT_EQ(l[0].child_text("InvoiceQuantity"), "2.35");
    }
}

// The delivery point of an ordinary document's lines: with the address setting 1 the ILN of the
// payer the document names, else (setting 2, or no payer) the customer's; a payer code that is
// not among the customers refuses the document.
TEST_F(EdiXml, TheDeliveryPointIsThePayersOrTheCustomers) {
    stand_on("1");
    const std::string kod = db::field_text(area("naglowek"), "kontrahent");
    db::WorkArea& k = area("kontrahe");
    k.set_order(0);
    std::string payer;
    for (k.go_top(); !k.eof(); k.skip(1))
        if (db::field_text(k, "przeds") == "0001" && db::field_text(k, "kontrahent") != kod &&
            platform::val(db::field_text(k, "kontrahent")) != 0) {
            payer = db::field_text(k, "kontrahent");
            put("kontrahe", "iln", Value("5900000000031"));
            break;
        }
    ASSERT_FALSE(payer.empty());
    struct Case {
        int odbior;
        std::string platnik;
        const char* iln;
    } const cases[] = {{1, payer, "5900000000031"},
                       {2, payer, "5900000000017"},
                       {1, std::string(payer.size(), ' '), "5900000000017"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.odbior);
        clear_out();
        mv::declare_public("xml_odbior") = Value(c.odbior);
        stand_on("1");
        put("naglowek", "platnik", Value(c.platnik));
        std::string name, text;
        std::optional<xml::Document> doc = export_xml("1", name, &text);
        ASSERT_TRUE(doc) << text;
        for (const xml::Node& l : doc->root().child("Invoice-Lines").children("Line"))
            EXPECT_EQ(l.child_text("DeliveryLocationNumber"), c.iln);
    }
    clear_out();
    mv::declare_public("xml_odbior") = Value(1);
    stand_on("1");
    put("naglowek", "platnik", Value(platform::padl("99999", static_cast<int>(payer.size()))));
    const std::string screen = refusal("1");
    EXPECT_NE(screen.find("Nie znaleziono płatnika w bazie kontrahentów!"), std::string::npos)
        << screen;
}

// The header's optional records: a payment term only when the payment date is after the
// document's date (in days), a sale date only when the document has one; the currency in
// capitals, PLN for none.
TEST_F(EdiXml, ThePaymentTermSaleDateAndCurrencyOfTheHeader) {
    stand_on("1");
    const platform::Date d = db::field_value(area("naglowek"), "data_dok").date();
    struct Case {
        int days;        // payment date after the document's
        bool sale_date;  // data_wpl kept
        const char* waluta;
        const char* term;  // nullptr: no element
        const char* currency;
    } const cases[] = {
        {1, true, "", "1", "PLN"},
        {0, true, "", nullptr, "PLN"},
        {-3, false, "eur", nullptr, "EUR"},
        {30, false, "PLN", "30", "PLN"},
    };
    const Value sale(platform::Date{d.jd - 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        clear_out();
        stand_on("1");
        put("naglowek", "data_plat", Value(platform::Date{d.jd + c.days}));
        put("naglowek", "data_wpl", c.sale_date ? sale : Value(platform::Date{}));
        put("naglowek", "waluta", Value(c.waluta));
        std::string name, text;
        std::optional<xml::Document> doc = export_xml("1", name, &text);
        ASSERT_TRUE(doc) << text;
        const xml::Node h = doc->root().child("Invoice-Header");
        if (c.term) {
            EXPECT_EQ(h.child_text("InvoicePaymentTerms"), c.term);
        } else {
            EXPECT_FALSE(h.child("InvoicePaymentTerms"));
        }
        EXPECT_EQ(static_cast<bool>(h.child("SalesDate")), c.sale_date);
        EXPECT_EQ(h.child_text("InvoiceCurrency"), c.currency);
    }
}

// The buyer's tax number without hyphens: its domestic form, or the EU form for a number of
// another country.
TEST_F(EdiXml, TheBuyersTaxNumberIsItsDomesticOrItsEuFormWithoutHyphens) {
    const std::pair<const char*, const char*> cases[] = {{"526-025-02-74", "5260250274"},
                                                         {"DE123456789", "DE123456789"}};
    for (const auto& [nip, want] : cases) {
        SCOPED_TRACE(nip);
        clear_out();
        stand_on("1");
        const std::string kod = db::field_text(area("naglowek"), "kontrahent");
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value("0001" + kod)));
        put("kontrahe", "nip", Value(nip));
        std::string name, text;
        std::optional<xml::Document> doc = export_xml("1", name, &text);
        ASSERT_TRUE(doc) << text;
        EXPECT_EQ(doc->root().child_text("Invoice-Parties/Buyer/TaxID"), want);
    }
}

// The customer filled to its card's widths in the 2011 format: its name, town and postal code
// whole; a street with house and flat numbers of the format's 35 characters whole, and one
// longer refused before any file is written, the closing window naming it (no street cut).
TEST_F(EdiXml, TheWidestBuyerIsWrittenWholeOrRefusedNamingTheLongStreet) {
    mv::declare_public("xml_wersja") = Value(3);
    std::map<std::string, std::string> v = widest_customer("1");
    ASSERT_FALSE(v.empty());
    stand_on("1");
    put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    put("kontrahe", "ulica", Value(v["ulica"].substr(0, 18)));
    std::string name, text;
    std::optional<xml::Document> doc = export_xml("1", name, &text);
    ASSERT_TRUE(doc) << text;
    auto utf8 = [](const std::string& t) { return platform::text::std2utf8(t); };
    const xml::Node b = doc->root().child("Invoice-Parties/Buyer");
    EXPECT_EQ(b.child_text("Name/Name"), utf8(v["nazwa"]));
    EXPECT_EQ(b.child_text("CityName/CityName"), utf8(platform::alltrim(v["miasto"])));
    EXPECT_EQ(b.child_text("PostalCode/PostalCode"), "00-950");
    const std::string street = v["ulica"].substr(0, 18) + " 123456789/123456";
    ASSERT_EQ(street.size(), 35u);
    EXPECT_EQ(b.child_text("StreetAndNumber/StreetAndNumber"), utf8(street));

    clear_out();
    put("kontrahe", "ulica", Value(v["ulica"]));
    const std::string screen = refusal("1");
    EXPECT_NE(screen.find("Adres kupującego dłuższy niż 35 znaków"), std::string::npos) << screen;
    EXPECT_NE(screen.find(utf8(v["ulica"].substr(0, 10))), std::string::npos) << screen;
}

// A value correction in euro of the euro invoice in the 2011 file: its totals the header's
// (-8.46 net, -1.31 VAT in złoty), and its change per rate each rate's difference in euro turned
// at 4.229 as the save turned the header's totals (23 %: -4.23 / -0.97, 8 %: -4.23 / -0.34),
// adding up to them, not the stored złoty lines' differences (-4.22 / -0.98 at 23 %); before it
// each rate as the invoice's was turned (42.37 / 9.73 and 42.46 / 3.38), after it the two
// together (38.14 / 8.76 and 38.23 / 3.04).
TEST_F(EdiXml, AEuroCorrectionsChangePerRateIsItsHeadersTurnedPerRate) {
    keys().key(platform::term::K_ENTER);  // the window of the file the save writes at once
    const std::string fw = save_euro_invoice();
    keys().key(platform::term::K_ENTER);
    const std::string kw = save_euro_correction(fw);
    for (const std::string& odn : {fw, kw}) {
        stand_on(odn);
        put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    }
    mv::declare_public("xml_wersja") = Value(3);
    clear_out();
    std::string name, text;
    std::optional<xml::Document> doc = export_xml(kw, name, &text);
    ASSERT_TRUE(doc) << text;
    const xml::Node sum = doc->root().child("Invoice-Summary");
    EXPECT_NEAR(num(sum, "CorrectionTotalNetAmount/CorrectionTotalNetAmount"), -8.46, 1e-9);
    EXPECT_NEAR(num(sum, "CorrectionTotalTaxAmount/CorrectionTotalTaxAmount"), -1.31, 1e-9);
    std::map<double, std::array<double, 6>> got;
    for (const xml::Node& r : sum.child("Tax-Summary").children("Tax-Summary-Line"))
        got[num(r, "TaxRate")] = {num(r, "CorrectionTaxAbleAmount/CorrectionTaxAbleAmount"),
                                  num(r, "CorrectionTaxAmount/CorrectionTaxAmount"),
                                  num(r, "PreviousTaxAbleAmount/PreviousTaxAbleAmount"),
                                  num(r, "PreviousTaxAmount/PreviousTaxAmount"),
                                  num(r, "TaxAbleAmount"),
                                  num(r, "TaxAmount")};
    ASSERT_EQ(got.size(), 2u) << text;
    const std::map<double, std::array<double, 6>> want = {
        {23, {-4.23, -0.97, 42.37, 9.73, 38.14, 8.76}},
        {8, {-4.23, -0.34, 42.46, 3.38, 38.23, 3.04}}};
    for (const auto& [rate, w] : want)
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(got[rate][i], w[i], 1e-9) << rate << " % value " << i;
        }
}

// The euro correction's buyer filled to its card's widths in the 2011 file, as the invoice's:
// name, town and postal code whole, a street of the format's 35 characters whole; the card's
// full street refused before any file, naming it.
TEST_F(EdiXml, TheWidestBuyerOfAEuroCorrectionIsWrittenWholeOrRefused) {
    keys().key(platform::term::K_ENTER);  // the window of the file the save writes at once
    const std::string fw = save_euro_invoice();
    keys().key(platform::term::K_ENTER);
    const std::string kw = save_euro_correction(fw);
    for (const std::string& odn : {fw, kw}) {
        stand_on(odn);
        put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    }
    mv::declare_public("xml_wersja") = Value(3);
    std::map<std::string, std::string> v = widest_customer(kw);
    ASSERT_FALSE(v.empty());
    put("kontrahe", "ulica", Value(v["ulica"].substr(0, 18)));
    clear_out();
    std::string name, text;
    std::optional<xml::Document> doc = export_xml(kw, name, &text);
    ASSERT_TRUE(doc) << text;
    auto utf8 = [](const std::string& t) { return platform::text::std2utf8(t); };
    const xml::Node b = doc->root().child("Invoice-Parties/Buyer");
    EXPECT_EQ(b.child_text("Name/Name"), utf8(v["nazwa"])) << text;
    EXPECT_EQ(b.child_text("CityName/CityName"), utf8(platform::alltrim(v["miasto"])));
    EXPECT_EQ(b.child_text("PostalCode/PostalCode"), "00-950");
    EXPECT_EQ(b.child_text("StreetAndNumber/StreetAndNumber"),
              utf8(v["ulica"].substr(0, 18) + " 123456789/123456"));
    EXPECT_NEAR(num(doc->root().child("Invoice-Summary"),
                    "CorrectionTotalNetAmount/CorrectionTotalNetAmount"),
                -8.46, 1e-9);
    clear_out();
    put("kontrahe", "ulica", Value(v["ulica"]));
    const std::string screen = refusal(kw);
    EXPECT_NE(screen.find("Adres kupującego dłuższy niż 35 znaków"), std::string::npos) << screen;
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// The demo's invoice at 8 % made as wide as its header's fields hold: its first line
// 9 999 999 711.53 net and 799 999 976.92 VAT beside the second's 288.46 / 23.08 make
// 9 999 999 999.99 net, 800 000 000.00 VAT and 10 799 999 999.99 gross; in the file of 2007 and
// in that of 2011 every amount is written whole, the lines', the rate's and the totals.
TEST_F(EdiXml, AnInvoiceAsWideAsItsHeaderIsWrittenWhole) {
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    int changed = 0;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "3" &&
            platform::alltrim(db::field_text(p, "nr_poz")) == "1") {
            put("pozycje", "wartosc_p", Value(9999999711.53));
            put("pozycje", "kw_podatku", Value(799999976.92));
            ++changed;
        }
    ASSERT_EQ(changed, 1);
    stand_on("3");
    put("naglowek", "wartosc", Value(9999999999.99));
    put("naglowek", "kw_podatku", Value(800000000.00));
    put("naglowek", "data_wpl", db::field_value(area("naglowek"), "data_dok"));
    put("naglowek", "data_plat",
        Value(platform::Date{db::field_value(area("naglowek"), "data_dok").date().jd + 14}));
    for (const int version : {1, 3}) {
        SCOPED_TRACE(version);
        mv::declare_public("xml_wersja") = Value(version);
        clear_out();
        std::string name, text;
        std::optional<xml::Document> doc = export_xml("3", name, &text);
        ASSERT_TRUE(doc) << text;
        EXPECT_EQ(text.find('*'), std::string::npos) << text;
        const xml::Node root = doc->root();
        const std::vector<xml::Node> l = root.child("Invoice-Lines").children("Line");
        ASSERT_EQ(l.size(), 2u) << text;
        auto amount = [](const xml::Node& n, const char* path) {
            // An element in its field form or in a block of its own name.
            const xml::Node e = n.child(path);
            const std::string last = std::string(path).substr(std::string(path).rfind('/') + 1);
            const xml::Node inner = e ? e.child(last) : xml::Node();
            return platform::alltrim(e ? (inner ? inner.text() : e.text()) : "(none)");
        };
        const xml::Node first = version == 1 ? l[0] : l[0].child("Line-Item");
        EXPECT_EQ(amount(first, version == 1 ? "NetAmount" : "NetAmount"), "9999999711.53") << text;
        EXPECT_EQ(amount(first, "TaxAmount"), "799999976.92") << text;
        const xml::Node sum = root.child("Invoice-Summary");
        EXPECT_EQ(amount(sum, version == 1 ? "TotalNetAmount" : "TotalNetAmount"),
                  "9999999999.99")
            << text;
        EXPECT_EQ(amount(sum, version == 1 ? "TotalGrossAmount" : "TotalGrossAmount"),
                  "10799999999.99")
            << text;
    }
}
