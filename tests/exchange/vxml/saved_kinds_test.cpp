// The suite-XML export of documents the warehouse save and the sales save made beside the demo's
// invoices: an internal issue and receipt, and a value correction in euro of a euro invoice,
// each written after its save as the program does it and read back with the XML service: the
// kind's own header and type, every line's value whole, and the footer's totals the register's.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "exchange/exchange.h"
#include "platform/core/numfmt.h"
#include "platform/term/keyboard.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/xml_tree.h"
#include "platform/xml/xml.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace xml = platform::xml;

class VxmlSavedKinds : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        if (HasFatalFailure()) return;
        mv::declare_public("vxml_fcat") = Value(out + "/");
        mv::declare_public("vxml_werja") = Value("33.02");
        mv::declare_public("vxml_long") = Value(false);
        mv::declare_public("vxml_ifgen") = Value(0);  // no file at the saves themselves
        scope = std::make_unique<mv::PrivateScope>();
        scope->declare("vxml_blad", Value(false));
    }
    // The saved document exported after a save as the program does it (the export after the
    // save switched on for it alone); the file read back.
    std::optional<xml::Document> export_doc(const std::string& odnosnik) {
        clear_out();
        mv::assign("vxml_ifgen", Value(1));
        stand_on(odnosnik);
        platform::term::keyboard("\r\r\r");
        exchange::wyst_vxmld();
        mv::assign("vxml_ifgen", Value(0));
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            std::string why;
            return xml::Document::load_file(e.path().string(), &why);
        }
        return std::nullopt;
    }
    // The exported file's text (for the messages of a failure).
    std::string out_text() {
        for (const auto& e : std::filesystem::directory_iterator(out)) return read(e.path().string());
        return "";
    }
    static double num(const xml::Node& n, const char* path) {
        const std::optional<std::string> t = n.child_text(path);
        EXPECT_TRUE(t) << path;
        return t ? platform::read_number(*t) : 0;
    }
};

}  // namespace

// An internal issue of 3 and a receipt of 4 of each of two goods: types 9 (WW) and 8 (PW), each
// line its quantity at its lot's price with the value of the two, the footer the value the
// warehouse save stored, positive as the format keeps it for both.
TEST_F(VxmlSavedKinds, InternalDocumentsCarryTheirLinesAndTheStoredValue) {
    const struct {
        const char* operacja;
        double qty;
        const char* node;
    } cases[] = {{"1", 3, "WW"}, {"3", 4, "PW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        const std::string odn = save_internal(c.operacja, c.qty);
        std::optional<xml::Document> doc = export_doc(odn);
        ASSERT_TRUE(doc) << platform::tk::ie_errors().size();
        const xml::Node d = doc->root().child("Dane-dokumenty/Dokument");
        const xml::Node w = d.child(std::string("DaneDokumentu/") + c.node);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w.child("Naglowek/Kupujacy"));
        const std::vector<xml::Node> lines = w.child("Tabela-pozycje").children("Pozycja");
        const std::vector<std::array<double, 3>> stored = lines_of(odn);
        ASSERT_EQ(lines.size(), stored.size());
        ASSERT_EQ(lines.size(), 2u);
        double sum = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(num(lines[i], "Ilosc"), c.qty);
            EXPECT_NEAR(num(lines[i], "WartoscNETTO"), stored[i][1], 0.005);
            EXPECT_NEAR(num(lines[i], "WartoscNETTO"),
                        platform::e_round(c.qty * num(lines[i], "CenaZakupu"), 2), 0.005);
            sum += num(lines[i], "WartoscNETTO");
        }
        stand_on(odn);
        const double net = db::field_num(area("naglowek"), "wartosc");
        EXPECT_GT(net, 0);
        EXPECT_NEAR(sum, net, 0.005);
        EXPECT_EQ(num(w, "Stopka/WartoscNETTO"), net);
    }
}

// The euro correction: type KF naming the euro invoice, its lines the prices after the change in
// euro (9.02 and 9.04, VAT 2.07 and 0.72), its old lines the invoice's (10.02 and 10.04), its
// footer the difference in euro, -2.00 net and -0.31 VAT, negative as a lowering correction is,
// with the rate it was made at.
TEST_F(VxmlSavedKinds, AEuroCorrectionCarriesItsLinesAndItsNegativeDifferenceInEuro) {
    const std::string fw = save_euro_invoice();
    const std::string kw = save_euro_correction(fw);
    std::optional<xml::Document> doc = export_doc(kw);
    ASSERT_TRUE(doc) << platform::tk::ie_errors().size();
    const xml::Node d = doc->root().child("Dane-dokumenty/Dokument");
    const xml::Node k = d.child("DaneDokumentu/KF");
    ASSERT_TRUE(k);
    std::vector<double> after, vat, before;
    for (const xml::Node& l : k.child("Tabela-pozycje").children("Pozycja")) {
        after.push_back(num(l, "WartoscNETTO"));
        vat.push_back(num(l, "WartoscVAT"));
    }
    for (const xml::Node& l : k.child("Tabela-stare-pozycje").children("Pozycja"))
        before.push_back(num(l, "WartoscNETTO"));
    EXPECT_EQ(after, (std::vector<double>{9.02, 9.04}));
    EXPECT_EQ(vat, (std::vector<double>{2.07, 0.72}));
    EXPECT_EQ(before, (std::vector<double>{10.02, 10.04}));
    EXPECT_EQ(num(k, "Stopka/WartoscNETTO"), -2.00);
    EXPECT_EQ(num(k, "Stopka/WartoscVAT"), -0.31);
    EXPECT_EQ(num(k, "Stopka/WartoscBRUTTO"), -2.31);
    EXPECT_EQ(k.child_text("Stopka/Waluta/Waluta"), "EUR");
    EXPECT_EQ(num(k, "Stopka/KursWaluty/KursWaluty"), 4.229);
}

// A move between warehouses saved through the warehouse save, 3 of each of two goods from
// warehouse 1 to 2: its issuing half is a WW of warehouse 1, its receiving half a PW of
// warehouse 2, both with every line's value and the footer the value the save stored, the same
// positive value on both; a stocktaking emitted with its difference items is a kind the file
// does not carry: no file is written after its save.
TEST_F(VxmlSavedKinds, AMovesHalvesAreAWwAndAPwOfOneValueAndAStocktakingHasNoFile) {
    const auto [ww, pw] = save_move(3);
    const std::string in = save_stocktaking(2, 1);
    const std::vector<std::array<double, 3>> issued = lines_of(ww);
    ASSERT_EQ(issued.size(), 2u);
    const double value = platform::e_round(issued[0][1] + issued[1][1], 2);
    ASSERT_GT(value, 0);
    for (const auto& [odn, node, mag] : {std::tuple{ww, "WW", 1.0}, std::tuple{pw, "PW", 2.0}}) {
        SCOPED_TRACE(node);
        stand_on(odn);
        EXPECT_NEAR(db::field_num(area("naglowek"), "wartosc"), value, 1e-9);
        std::optional<xml::Document> doc = export_doc(odn);
        ASSERT_TRUE(doc) << platform::tk::ie_errors().size();
        const xml::Node w = doc->root().child(std::string("Dane-dokumenty/Dokument/DaneDokumentu/") + node);
        ASSERT_TRUE(w) << out_text();
        const std::vector<xml::Node> lines = w.child("Tabela-pozycje").children("Pozycja");
        ASSERT_EQ(lines.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(num(lines[i], "Ilosc"), 3);
            EXPECT_NEAR(num(lines[i], "WartoscNETTO"), issued[i][1], 1e-9);
            EXPECT_EQ(num(lines[i], "Towar/NrMagazynu"), mag) << out_text();
        }
        EXPECT_NEAR(num(w, "Stopka/WartoscNETTO"), value, 1e-9);
    }
    EXPECT_FALSE(export_doc(in));
}

// The widest values: an internal receipt as wide as its header's value field (2 lines of
// 4 999 999 at 999.99: 4 999 949 000.01 each, 9 999 898 000.02 the footer) of goods named to the
// full width of their cards is written whole, the names too;
// the euro correction of a customer whose card is filled to every width names its buyer whole.
TEST_F(VxmlSavedKinds, TheWidestInternalReceiptAndEuroCorrectionAreWrittenWhole) {
    const std::string pw = save_internal("3", 4999999, 999.99);
    ASSERT_EQ(keys().pending(), 0u);
    std::vector<std::string> names;
    for (const std::string& m : goods_of(pw))
        names.push_back(zel_test::fill_widest_goods_name(area("stan_mag"), m));
    ASSERT_EQ(names.size(), 2u);
    std::optional<xml::Document> doc = export_doc(pw);
    ASSERT_TRUE(doc) << platform::tk::ie_errors().size();
    const xml::Node w = doc->root().child("Dane-dokumenty/Dokument/DaneDokumentu/PW");
    ASSERT_TRUE(w);
    const std::vector<xml::Node> lines = w.child("Tabela-pozycje").children("Pozycja");
    ASSERT_EQ(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const xml::Node& l = lines[i];
        // The quantity at the register's quantity decimals, whole.
        EXPECT_EQ(num(l, "Ilosc"), 4999999) << out_text();
        EXPECT_EQ(l.child_text("WartoscNETTO").value_or(""), "4999949000.01");
        const xml::Node t = l.child("Towar/Nazwa"), inner = t ? t.child("Nazwa") : xml::Node();
        EXPECT_EQ(platform::alltrim(t ? (inner ? inner.text() : t.text()) : "(none)"),
                  platform::text::to_utf8(platform::alltrim(names[i]), 852))
            << out_text();
    }
    EXPECT_EQ(w.child_text("Stopka/WartoscNETTO").value_or(""), "9999898000.02");
    const std::string fw = save_euro_invoice(), kw = save_euro_correction(fw);
    const std::map<std::string, std::string> v = widest_customer(kw);
    ASSERT_FALSE(v.empty());
    doc = export_doc(kw);
    ASSERT_TRUE(doc) << platform::tk::ie_errors().size();
    const xml::Node k = doc->root().child("Dane-dokumenty/Dokument/DaneDokumentu/KF");
    ASSERT_TRUE(k);
    const xml::Node b = k.child("Naglowek/Kupujacy");
    ASSERT_TRUE(b) << out_text();
    auto utf8 = [](const std::string& t) {
        return platform::text::to_utf8(platform::alltrim(t), 852);
    };
    for (const auto& [node, field] : {std::pair{"SkrotNazwy", "skrot"},
                                      {"Nazwa", "nazwa"},
                                      {"Miejscowosc", "miasto"},
                                      {"Poczta", "poczta"},
                                      {"Ulica", "ulica"},
                                      {"NrDomu", "nr_d"},
                                      {"NrMieszkania", "nr_m"},
                                      {"Telefon", "tel"},
                                      {"Fax", "fax"},
                                      {"Bank", "bank"},
                                      {"Konto", "konto"}})
    {
        // An element in its field form or in a block of its own name.
        const xml::Node n = b.child(node), inner = n ? n.child(node) : xml::Node();
        EXPECT_EQ(platform::alltrim(n ? (inner ? inner.text() : n.text()) : "(none)"),
                  utf8(v.at(field)))
            << node;
    }
    EXPECT_EQ(num(k, "Stopka/WartoscNETTO"), -2.00);
}
