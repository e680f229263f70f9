// The suite-XML export of the demo's documents through the program's path: the frame opened for
// one document, the document writer over the saved invoice, the file named and written by the
// frame's closing, then read back with the XML service (header, parties, lines, rates, totals).
// A goods issue made from an invoice, a document of a kind the writer passes over, a missing
// customer and the run's error flag are checked on the same data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/numfmt.h"
#include "exchange/exchange.h"
#include "exchange/vxml/document_writer.h"
#include "exchange/vxml/file_frame.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/keyboard.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/xml_tree.h"
#include "platform/xml/xml.h"
#include "sales/sales.h"
#include "tests/exchange/vxml/vxml_fixture.h"
#include "tests/support/wide_values.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace xml = platform::xml;

class VxmlExport : public vxml_test::VxmlDemo {
  protected:
    // NAGLOWEK on the document of that reference.
    void stand_on(const std::string& odnosnik) {
        db::WorkArea& n = area("naglowek");
        for (n.go_top(); !n.eof(); n.skip(1))
            if (platform::alltrim(db::field_text(n, "odnosnik")) == odnosnik) return;
        FAIL() << "no document " << odnosnik;
    }
    // The saved document exported after a save as the program does it; the file read back.
    std::optional<xml::Document> export_one(const std::string& odnosnik, std::string& name) {
        stand_on(odnosnik);
        platform::term::keyboard("\r\r\r");
        exchange::wyst_vxmld();
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            name = e.path().filename().string();
            std::string why;
            return xml::Document::load_file(e.path().string(), &why);
        }
        return std::nullopt;
    }
    // A field of the current record written under its lock.
    void put(const char* alias, const char* field, const Value& v) {
        db::WorkArea& w = area(alias);
        db::AreaGuard sel(w.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, field, v);
        w.table().flush_record();
        db::_db_unlock();
    }
};

}  // namespace

TEST_F(VxmlExport, AnInvoiceAfterItsSaveIsWrittenWhole) {
    std::string name;
    std::optional<xml::Document> doc = export_one("1", name);
    ASSERT_TRUE(doc) << platform::tk::ie_errors().size();
    EXPECT_EQ(name, "fa1.xml");
    xml::Node root = doc->root();
    EXPECT_EQ(root.name(), "VORNA_Eksport");
    EXPECT_EQ(root.child_text("Id_pliku/Wersja"), "33.02");
    std::vector<xml::Node> docs = root.child("Dane-dokumenty").children("Dokument");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].child_text("TypDokumentu"), "1");
    xml::Node fv = docs[0].child("DaneDokumentu/FV");
    std::string first = "FV 1/";
    first += vxml_test::demo_number_month(1);
    EXPECT_EQ(fv.child_text("Naglowek/NumerDokumentu"), first);
    EXPECT_EQ(fv.child_text("Naglowek/NumerWlasciwyDok"), "1");
    EXPECT_TRUE(fv.child("Naglowek/Sprzedawca/Nazwa"));
    EXPECT_TRUE(fv.child("Naglowek/Kupujacy/RodzajKontrahenta"));
    std::vector<xml::Node> lines = fv.child("Tabela-pozycje").children("Pozycja");
    ASSERT_EQ(lines.size(), 3u);
    double net = 0;
    for (const xml::Node& l : lines) {
        net += platform::read_number(*l.child_text("WartoscNETTO"));
        EXPECT_TRUE(l.child("Towar/StawkaVAT/ProcentVAT"));
        EXPECT_TRUE(l.child("StawkaVAT/ProcentVAT"));
    }
    stand_on("1");
    EXPECT_NEAR(net, db::field_num(area("naglowek"), "wartosc"), 0.005);
    EXPECT_EQ(platform::read_number(*fv.child_text("Stopka/WartoscNETTO")),
              db::field_num(area("naglowek"), "wartosc"));
}

// A document in euro carries the rate it was made at beside its currency: the demo's rate record
// of 2 January 2026 (average 4.2290; buying 0.99 and selling 1.01 of it, to four places) of the
// kind the document names. A zloty document carries no rate.
TEST_F(VxmlExport, ACurrencyDocumentCarriesItsRate) {
    struct Case {
        const char* waluta;
        double kind;
        const char* kurs;  // nullptr: no element
    } cases[] = {{"EUR", 2, "4.2713"}, {"EUR", 1, "4.1867"}, {"PLN", 2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.waluta) + " " + std::to_string(c.kind));
        stand_on("1");
        put("naglowek", "waluta", Value(c.waluta));
        put("naglowek", "id_kurs", Value(platform::str(16, 6)));
        put("naglowek", "kurs_walut", Value(c.kind, 1, 0));
        std::string name;
        std::optional<xml::Document> doc = export_one("1", name);
        ASSERT_TRUE(doc);
        const xml::Node f = doc->root().child("Dane-dokumenty/Dokument/DaneDokumentu/FV/Stopka");
        ASSERT_TRUE(f);
        if (c.kurs) {
            EXPECT_EQ(f.child_text("Waluta/Waluta"), c.waluta);
            ASSERT_TRUE(f.child_text("KursWaluty/KursWaluty"));
            EXPECT_EQ(platform::read_number(*f.child_text("KursWaluty/KursWaluty")),
                      platform::read_number(c.kurs));
        } else {
            EXPECT_FALSE(f.child("KursWaluty"));
        }
        std::filesystem::remove(out + "/" + name);
    }
}

// A goods issue: type 4, the issue's header (no tax-obligation date, no small-taxpayer mark,
// payment dates only when they differ from the issue date).
TEST_F(VxmlExport, AGoodsIssueGetsItsOwnHeader) {
    stand_on("1");
    put("naglowek", "dokument", Value("Wz "));
    std::string name;
    std::optional<xml::Document> doc = export_one("1", name);
    ASSERT_TRUE(doc);
    EXPECT_EQ(name, "wz1.xml");
    xml::Node d = doc->root().child("Dane-dokumenty/Dokument");
    EXPECT_EQ(d.child_text("TypDokumentu"), "4");
    xml::Node n = d.child("DaneDokumentu/WZ/Naglowek");
    ASSERT_TRUE(n);
    EXPECT_EQ(n.child_text("SymbolDokumentu/SymbolDokumentu"), "Wz");
    EXPECT_FALSE(n.child("DataObowPodat"));
    EXPECT_FALSE(n.child("MalyPodatnik"));
    EXPECT_FALSE(n.child("DataSprzedazy"));
    EXPECT_FALSE(n.child("NETTO_BRUTTO"));  // net-priced: written for the invoice only
    EXPECT_TRUE(d.child("DaneDokumentu/WZ/Stopka/WartoscBRUTTO"));
}

// A document whose customer is gone is told in a window and no file is written; an invoice
// turned into a correction that names no corrected document writes none either.
TEST_F(VxmlExport, NoFileForADocumentThatIsNotWritten) {
    for (const char* change : {"kontrahent", "dokument"}) {
        SCOPED_TRACE(change);
        stand_on("1");
        put("naglowek", change, Value(std::string(change) == "kontrahent" ? "   999" : "Fk "));
        std::string name;
        EXPECT_FALSE(export_one("1", name));
        EXPECT_TRUE(std::filesystem::is_empty(out));
        put("naglowek", change, Value(std::string(change) == "kontrahent" ? "     1" : "Fa "));
    }
}

// The classification of document kinds: which kinds lie in the range and which type code each
// gets (the first matching row decides).
TEST_F(VxmlExport, KindsAreClassifiedByTheirFlags) {
    struct Case {
        const char *oper, *mag, *ewid, *vat, *fisk, *kind;
        bool in_range;
        const char* code;
    } cases[] = {
        {"s", "3", "FV", "0", "0", "Fa ", true, "FV"},
        {"s", "3", "FV", "0", "0", "Wz ", true, "WZ"},
        {"s", "3", "FV", "1", "0", "Fa ", true, "KF"},
        {"s", "4", "FV", "1", "0", "Fa ", true, "ZF"},
        {"s", "3", "OS", "1", "0", "Fa ", true, ""},  // OS only in the invoice row
        {"s", "3", "  ", "0", "0", "Sn ", true, "SN"},
        {"s", "3", "  ", "0", "1", "Fa ", true, "PR"},
        {"s", "4", "  ", "1", "1", "Fa ", true, "ZP"},
        {"z", "1", "  ", "0", "0", "Pw ", true, "PW"},
        {"s", "1", "  ", "0", "0", "Ww ", true, "WW"},
        {"s", "7", "  ", "0", "0", "Zm ", true, "ZA"},
        {"s", "3", "FV", "0", "2", "Fa ", false, ""},
        {"z", "7", "  ", "0", "0", "Zz ", false, ""},
        {"s", "6", "  ", "0", "0", "Of ", false, ""},
        {"i", "1", "  ", "0", "0", "In ", false, ""},
    };
    db::WorkArea& k = area("dokument");
    stand_on("1");
    ASSERT_TRUE(k.seek(Value("00011Fa ")));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oper) + c.mag + c.ewid + c.vat + c.fisk + c.kind);
        for (auto [f, v] : {std::pair{"oper_kier", c.oper},
                            {"magazyn", c.mag},
                            {"rodz_ewid", c.ewid},
                            {"vat", c.vat},
                            {"fiskalny", c.fisk}})
            put("dokument", f, Value(v));
        put("naglowek", "dokument", Value(c.kind));
        std::string code = "x";
        EXPECT_EQ(exchange::zakres_dok(), c.in_range);
        EXPECT_EQ(exchange::ftyp_dok(code), *c.code != 0);
        EXPECT_EQ(code, c.code);
    }
    EXPECT_EQ(exchange::vxml_type_number("ZA"), 13);
    EXPECT_EQ(exchange::vxml_type_number("WW"), 9);
}

// A name typed by the operator becomes a path only inside the target folder.
TEST_F(VxmlExport, TypedNamesStayInTheTargetFolder) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"fa123.xml", true},
                 {"../fa.xml", false},
                 {"a/b.xml", false},
                 {"a\\b.xml", false},
                 {"C:fa.xml", false},
                 {"*.xml", false},
                 {"\"x\".xml", false},
                 {"    .xml", false},
                 {"nowy plik.xml", true},
                 {"abcdefghijklmnopqrstuvwxyz0123.xml", true},
                 {"abcdefghijklmnopqrstuvwxyz01234.xml", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::term::keyboard("\r");
        EXPECT_EQ(exchange::ok_plik(c.name), c.ok);
    }
    EXPECT_EQ(exchange::vxml_name_proposal("Fa/1 2.x-$@#!&"), "fa_1_2_x-$@#!&");
}

// A name of a file already in the target folder asks before it is overwritten, naming the folder
// (a long one by its last 42 characters and "...") and the file: No keeps the operator in the
// field, Yes (preselected) lets the writing overwrite it.
TEST_F(VxmlExport, AnExistingFileIsOverwrittenOnlyAfterTheQuestion) {
    const std::string f = out + "/a_folder_with_a_rather_long_name_for_exports/";
    std::filesystem::create_directory(f);
    mv::assign("vxml_fcat", Value(f));
    std::ofstream(f + "fa123.xml") << "the earlier export";
    ASSERT_GT(f.size(), 45u);
    struct Case {
        const char* name;
        int answer;
        bool ok;
    } cases[] = {{"fa123.xml", 'N', false},
                 {"fa123.xml", platform::term::K_ENTER, true},
                 {"fa124.xml", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.answer));
        std::string asked;
        if (c.answer) keys().action([&] { asked = platform::term::screen_text(); }).key(c.answer);
        EXPECT_EQ(exchange::ok_plik(c.name), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.answer) continue;
        EXPECT_NE(asked.find("Czy zastąpić istniejący plik ?"), std::string::npos) << asked;
        EXPECT_NE(asked.find("W wybranym katalogu: \"" + f.substr(f.size() - 42) + "...\""),
                  std::string::npos)
            << asked;
        EXPECT_NE(asked.find("znajduje się już plik o nazwie: \"fa123.xml\""), std::string::npos)
            << asked;
    }
    std::ifstream in(f + "fa123.xml");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "the earlier export");
}

// An internal issue: type 9, the seller only, purchase prices and values per line; a transfer
// half without its pair fails and leaves no file.
TEST_F(VxmlExport, AnInternalIssueAndItsTransferPair) {
    stand_on("1");
    put("naglowek", "dokument", Value("Ww "));
    std::string name;
    std::optional<xml::Document> doc = export_one("1", name);
    ASSERT_TRUE(doc);
    xml::Node d = doc->root().child("Dane-dokumenty/Dokument");
    EXPECT_EQ(d.child_text("TypDokumentu"), "9");
    xml::Node ww = d.child("DaneDokumentu/WW");
    EXPECT_TRUE(ww.child("Naglowek/Sprzedawca"));
    EXPECT_FALSE(ww.child("Naglowek/Kupujacy"));
    EXPECT_FALSE(ww.child("Naglowek/SymbolDokPrzes"));
    std::vector<xml::Node> lines = ww.child("Tabela-pozycje").children("Pozycja");
    ASSERT_EQ(lines.size(), 3u);
    for (const xml::Node& l : lines) {
        const double cena = platform::read_number(*l.child_text("CenaZakupu"));
        const double ilosc = platform::read_number(*l.child_text("Ilosc"));
        EXPECT_NEAR(platform::read_number(*l.child_text("WartoscNETTO")), cena * ilosc, 0.005);
    }
    stand_on("1");
    EXPECT_EQ(platform::read_number(*ww.child_text("Stopka/WartoscNETTO")),
              db::field_num(area("naglowek"), "wartosc"));

    std::filesystem::remove(out + "/" + name);
    put("naglowek", "dok_obcego", Value("Pw "));
    EXPECT_FALSE(export_one("1", name));
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// An internal document as the warehouse editor saves it names no customer (code 0 or blank):
// it is written with the seller only; an invoice naming none is refused by its buyer's section,
// and no file is written for it.
TEST_F(VxmlExport, ADocumentNamingNoCustomer) {
    struct Case {
        const char* dokument;
        const char* kontrahent;
        const char* type;  // nullptr: not written
        const char* node;
    } cases[] = {{"Ww ", "     0", "9", "WW"},
                 {"Pw ", "      ", "8", "PW"},
                 {"Fa ", "     0", nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dokument) + "'" + c.kontrahent + "'");
        stand_on("1");
        put("naglowek", "dokument", Value(c.dokument));
        put("naglowek", "kontrahent", Value(c.kontrahent));
        std::string name;
        std::optional<xml::Document> doc = export_one("1", name);
        ASSERT_EQ(doc.has_value(), c.type != nullptr);
        if (!doc) {
            EXPECT_TRUE(std::filesystem::is_empty(out));
            continue;
        }
        xml::Node d = doc->root().child("Dane-dokumenty/Dokument");
        EXPECT_EQ(d.child_text("TypDokumentu"), c.type);
        xml::Node n = d.child(std::string("DaneDokumentu/") + c.node + "/Naglowek");
        EXPECT_TRUE(n.child("Sprzedawca/Nazwa"));
        EXPECT_FALSE(n.child("Kupujacy"));
        std::string first = "FV 1/";
        first += vxml_test::demo_number_month(1);
        EXPECT_EQ(n.child_text("NumerDokumentu"), first);
        std::filesystem::remove(out + "/" + name);
    }
}

// The corrected document of a correction's header: a correction naming none, or one that is
// gone, is refused with its text, and the header table is back on the correction and its order.
TEST_F(VxmlExport, ACorrectionHeaderNeedsTheDocumentItCorrects) {
    db::WorkArea& n = area("naglowek");
    n.set_order(0);
    for (n.go_top(); !n.eof() && db::field_text(n, "dokument") != "Kv "; n.skip(1)) {
    }
    ASSERT_FALSE(n.eof());
    const uint32_t correction = n.recno();
    const std::string corrected = db::field_text(n, "nr_obcego");
    n.set_order(2);
    struct Case {
        const char* nr_obcego;
        const char* text;
    } cases[] = {{"", "Brak informacji o dokumencie korygowanym"},
                 {"   999", "Brak dokumentu korygowanego"},
                 {nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr_obcego ? c.nr_obcego : "the corrected invoice");
        n.go_to(correction);
        put("naglowek", "nr_obcego", Value(c.nr_obcego ? c.nr_obcego : corrected));
        ASSERT_TRUE(platform::tk::ie_init(20));
        std::string err;
        ASSERT_TRUE(exchange::va_addnode("ZF", err));
        EXPECT_EQ(exchange::fnagl_kf(err, "ZF"), c.text == nullptr);
        if (c.text) {
            EXPECT_EQ(err, c.text);
        }
        EXPECT_EQ(n.recno(), correction);
        EXPECT_EQ(n.order_number(), 2);
        platform::tk::ie_destroy();
    }
}

// What a line and its header carry in the file: a discount percent rounded to two places, the
// kind of a no-tax rate (exempt "B" at 0% is kind 2), the place in a document chain (a secondary
// document, wtorny 1, is written as 2), and the fiscal price number only above 1.
TEST_F(VxmlExport, LineAndHeaderMarksAsTheFileCarriesThem) {
    stand_on("1");
    put("naglowek", "wtorny", Value(1));
    db::WorkArea& p = area("pozycje");
    std::string material;
    double magazyn = 0;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            db::field_text(p, "nr_poz") == platform::str(1, 5)) {
            material = db::field_text(p, "material");
            magazyn = db::field_num(p, "magazyn");
            break;
        }
    ASSERT_FALSE(material.empty());
    put("pozycje", "bon_proc", Value(12.3456));
    put("pozycje", "vat_symbol", Value("B"));
    db::WorkArea& s = area("stan_mag");
    bool card = false;
    for (s.go_top(); !s.eof() && !card; s.skip(1))
        card = db::field_text(s, "filt") == "11" && db::field_text(s, "material") == material &&
               db::field_num(s, "magazyn") == magazyn;
    ASSERT_TRUE(card);
    s.skip(-1);
    put("stan_mag", "cenaspfisk", Value("1"));

    std::string name;
    std::optional<xml::Document> doc = export_one("1", name);
    ASSERT_TRUE(doc);
    const xml::Node fv = doc->root().child("Dane-dokumenty/Dokument/DaneDokumentu/FV");
    ASSERT_TRUE(fv);
    ASSERT_TRUE(fv.child_text("Naglowek/WtornyPierwotny/WtornyPierwotny"));
    EXPECT_EQ(platform::read_number(*fv.child_text("Naglowek/WtornyPierwotny/WtornyPierwotny")), 2);
    const xml::Node first = fv.child("Tabela-pozycje/Pozycja");
    ASSERT_TRUE(first);
    EXPECT_EQ(platform::read_number(*first.child_text("Lp")), 1);
    ASSERT_TRUE(first.child_text("BonifikataProc/BonifikataProc"));
    EXPECT_EQ(platform::read_number(*first.child_text("BonifikataProc/BonifikataProc")), 12.35);
    ASSERT_TRUE(first.child_text("StawkaVAT/RodzajVAT/RodzajVAT"));
    EXPECT_EQ(platform::read_number(*first.child_text("StawkaVAT/RodzajVAT/RodzajVAT")), 2);
    EXPECT_EQ(platform::read_number(*first.child_text("StawkaVAT/ProcentVAT")), 0);
    EXPECT_TRUE(first.child("Towar/Skrot"));
    EXPECT_FALSE(first.child("Towar/CenaSpFiskalna"));
}

// The OSS rate of a line: its node holds the country, percentage and kind as values of the node
// itself and the symbol and notes each in a node of its own, the notes also when empty, as the
// reading side looks for them; the kind is 1 only for "P". A rate id that OSS_ST lacks is
// refused by its id; after an earlier error nothing is written and the text stays.
TEST_F(VxmlExport, AnOssRateIsWrittenWithItsSymbolAndNotesInTheirOwnNodes) {
    if (!db::areas().find("oss_st")) {
        ASSERT_TRUE(db::_open_set("OSS_ST", ""));
    }
    add("oss_st", {{"id_stawki", Value(4.0, 3, 0)},
                   {"kraj", Value("DE")},
                   {"procent", Value(19.0, 6, 2)},
                   {"rodzaj", Value("P")},
                   {"symbol", Value("D1")},
                   {"uwagi", Value("")}});
    add("oss_st", {{"id_stawki", Value(5.0, 3, 0)},
                   {"kraj", Value("AT")},
                   {"procent", Value(10.0, 6, 2)},
                   {"rodzaj", Value(" ")},
                   {"symbol", Value("A2")},
                   {"uwagi", Value("obnizona")}});
    struct Case {
        double id;
        const char *kraj, *procent, *rodzaj, *symbol, *uwagi;
    } cases[] = {{4, "DE", "19", "1", "D1", ""}, {5, "AT", "10", "2", "A2", "obnizona"}};
    const std::string path = out + "/oss.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(platform::tk::ie_init(20));
        std::string err;
        ASSERT_TRUE(exchange::va_addnode("VORNA_Eksport", err));
        ASSERT_TRUE(exchange::va_addnode("Pozycja", err));
        ASSERT_TRUE(exchange::vxml_stoss(err, c.id)) << err;
        ASSERT_TRUE(exchange::va_parentnode(err)) << err;  // the writer came back to the line
        ASSERT_TRUE(platform::tk::ie_export("xml\\vxml.txt", path, Value(), Value("33.02")));
        platform::tk::ie_destroy();
        std::string why;
        std::optional<xml::Document> doc = xml::Document::load_file(path, &why);
        ASSERT_TRUE(doc) << why;
        const xml::Node st = doc->root().child("Pozycja/StawkaOSS");
        ASSERT_TRUE(st);
        std::vector<std::string> names;
        for (const xml::Node& n : st.children()) names.push_back(n.name());
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Kraj", "Procent", "Rodzaj", "Symbol", "Uwagi"}));
        EXPECT_EQ(platform::alltrim(st.child("Kraj").text()), c.kraj);
        EXPECT_EQ(platform::read_number(st.child("Procent").text()),
                  platform::read_number(c.procent));
        EXPECT_EQ(st.child("Rodzaj").text(), c.rodzaj);
        // A node of its own holding the value of the same name.
        ASSERT_TRUE(st.child("Symbol/Symbol"));
        EXPECT_EQ(platform::alltrim(st.child("Symbol/Symbol").text()), c.symbol);
        ASSERT_TRUE(st.child("Uwagi/Uwagi"));
        EXPECT_EQ(platform::alltrim(st.child("Uwagi/Uwagi").text()), c.uwagi);
        std::filesystem::remove(path);
    }
    ASSERT_TRUE(platform::tk::ie_init(20));
    std::string err;
    ASSERT_TRUE(exchange::va_addnode("Pozycja", err));
    EXPECT_FALSE(exchange::vxml_stoss(err, 7));
    EXPECT_EQ(err, "Brak stawki id = 7 w bazie stawek");
    mv::assign("vxml_blad", Value(true));
    err = "earlier";
    EXPECT_FALSE(exchange::vxml_stoss(err, 4));
    EXPECT_EQ(err, "earlier");
    mv::assign("vxml_blad", Value(false));
    platform::tk::ie_destroy();
}

namespace {

// The header a writer of the family makes for the header NAGLOWEK stands on, as the file holds
// it (nullopt when the writer failed).
std::optional<xml::Document> written_header(bool (*writer)(std::string&, const std::string&),
                                            const std::string& code, const std::string& path) {
    if (!platform::tk::ie_init(20)) return std::nullopt;
    std::string err;
    bool ok = exchange::va_addnode("VORNA_Eksport", err) && exchange::va_addnode(code, err) &&
              writer(err, code) && exchange::va_parentnode(err) &&
              platform::tk::ie_export("xml\\vxml.txt", path, Value(), Value("33.02"));
    platform::tk::ie_destroy();
    if (!ok) return std::nullopt;
    std::string why;
    return xml::Document::load_file(path, &why);
}

}  // namespace

// The pricing, discount, document-type, posting and status elements of the correction and order
// headers, each written only in the cases its row names and with its own value: gross prices 2
// or 3 by how gross prices are turned into net, a secondary document 2, a primary or an offer 1,
// a VAT mark 1 true and any other false, an order's status 1 to 3 only; an order always carries
// its pricing, 1 for net prices.
TEST_F(VxmlExport, CorrectionAndOrderHeadersWriteTheirMarksByTheirRules) {
    db::WorkArea& n = area("naglowek");
    n.set_order(0);
    for (n.go_top(); !n.eof() && db::field_text(n, "dokument") != "Kv "; n.skip(1)) {
    }
    ASSERT_FALSE(n.eof());
    const uint32_t correction = n.recno();
    put("naglowek", "data_plat", Value(platform::make_date(2026, 12, 30)));
    struct Case {
        bool od_brutta, sp_stawki, sp_bonifki;
        double wtorny, do_vat, status;
        const char *netto_brutto, *zaokr, *wtorny_pierwotny, *vat;  // nullptr: no element
        const char *za_netto_brutto, *za_status;
    } cases[] = {
        {false, true, true, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, "1", nullptr},
        {true, true, false, 1, 1, 1, "2", "2", "2", "T", "2", "1"},
        {true, false, true, 2, 2, 3, "3", nullptr, "1", "F", "3", "3"},
        {false, false, false, 3, 0, 4, nullptr, "2", "1", nullptr, "1", nullptr},
    };
    const std::string path = out + "/naglowek.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.od_brutta) + std::to_string(c.sp_stawki) +
                     std::to_string(c.wtorny) + std::to_string(c.do_vat) +
                     std::to_string(c.status));
        n.go_to(correction);
        put("naglowek", "od_brutta", Value(c.od_brutta));
        put("naglowek", "wtorny", Value(c.wtorny, 1, 0));
        put("naglowek", "do_vat", Value(c.do_vat, 1, 0));
        put("naglowek", "status", Value(c.status, 1, 0));
        mv::assign("sp_stawki", Value(c.sp_stawki));
        mv::assign("sp_bonifki", Value(c.sp_bonifki));
        auto expect_block = [](const xml::Node& h, const std::string& name, const char* v) {
            SCOPED_TRACE(name);
            if (!v) {
                EXPECT_FALSE(h.child(name));
                return;
            }
            EXPECT_EQ(h.child_text(name + "/" + name), v);
        };
        n.go_to(correction);
        std::optional<xml::Document> kf = written_header(exchange::fnagl_kf, "KF", path);
        ASSERT_TRUE(kf);
        const xml::Node h = kf->root().child("KF/Naglowek");
        ASSERT_TRUE(h);
        expect_block(h, "NETTO_BRUTTO", c.netto_brutto);
        expect_block(h, "ZaokrBonifikaty", c.zaokr);
        expect_block(h, "WtornyPierwotny", c.wtorny_pierwotny);
        expect_block(h, "VAT", c.vat);
        EXPECT_FALSE(h.child("Status"));
        std::filesystem::remove(path);

        n.go_to(correction);
        std::optional<xml::Document> za = written_header(exchange::fnagl_za, "ZA", path);
        ASSERT_TRUE(za);
        const xml::Node o = za->root().child("ZA/Naglowek");
        ASSERT_TRUE(o);
        expect_block(o, "NETTO_BRUTTO", c.za_netto_brutto);
        expect_block(o, "ZaokrBonifikaty", c.zaokr);
        expect_block(o, "WtornyPierwotny", c.wtorny_pierwotny);
        expect_block(o, "Status", c.za_status);
        expect_block(o, "DataRealizacji", "30.12.2026");
        EXPECT_FALSE(o.child("VAT"));
        std::filesystem::remove(path);
    }
    EXPECT_EQ(n.recno(), correction);
}

// The kinds the export offers: the branch's kinds of its range (sale side of stock effect 1, 3,
// 4 or 7 and not fiscal mark 2; purchase side of stock effect 1), each symbol as stored with its
// blanks, in the order of the symbols, a comma between two and none at the ends.
TEST_F(VxmlExport, TheExportableKindsAreListedCommaSeparatedInTheirOrder) {
    db::WorkArea& k = area("dokument");
    std::vector<std::string> want;
    k.set_order(1);
    for (k.seek(Value(std::string("00011")), true);
         !k.eof() && db::field_text(k, "przeds") == "0001" && db::field_text(k, "zaklad") == "1";
         k.skip(1)) {
        const std::string kier = db::field_text(k, "oper_kier"), mag = db::field_text(k, "magazyn");
        const bool sale = kier == "s" && std::string("1347").find(mag) != std::string::npos &&
                          mag.size() == 1 && db::field_text(k, "fiskalny") != "2";
        if (sale || (kier == "z" && mag == "1")) want.push_back(db::field_text(k, "dokument"));
    }
    ASSERT_GE(want.size(), 2u);
    std::string joined;
    for (const std::string& s : want) joined += (joined.empty() ? "" : ",") + s;
    k.go_top();
    const uint32_t at = k.recno();
    EXPECT_EQ(exchange::dajdokiexp(), joined);
    EXPECT_EQ(joined.size(), want.size() * 4 - 1);
    EXPECT_EQ(k.recno(), at);
}

// The customer filled to every width its card stores: each of its values the buyer's node
// carries comes back whole (the file's letters read back into the data code page).
TEST_F(VxmlExport, TheWidestBuyersValuesComeBackWhole) {
    stand_on("1");
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001" + db::field_text(area("naglowek"), "kontrahent"))));
    const std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    std::string name;
    std::optional<xml::Document> doc = export_one("1", name);
    ASSERT_TRUE(doc) << platform::tk::ie_errors().size();
    const xml::Node b = doc->root()
                            .child("Dane-dokumenty")
                            .children("Dokument")[0]
                            .child("DaneDokumentu/FV/Naglowek/Kupujacy");
    ASSERT_TRUE(b);
    // An element in its field form or in a block of its own name.
    auto value = [&b](const char* name) -> std::string {
        const xml::Node n = b.child(name);
        if (!n) return "(none)";
        const xml::Node inner = n.child(name);
        return (inner ? inner.text() : n.text());
    };
    const struct {
        const char* element;
        const char* field;
    } cases[] = {{"SkrotNazwy", "skrot"}, {"Nazwa", "nazwa"},       {"DlugaNazwa", "nazwa"},
                 {"KodPocztowy", "kod"},  {"Miejscowosc", "miasto"}, {"Poczta", "poczta"},
                 {"Ulica", "ulica"},      {"NrDomu", "nr_d"},        {"NrMieszkania", "nr_m"},
                 {"Regon", "regon"},      {"NIP", "nip"},            {"Telefon", "tel"},
                 {"Fax", "fax"},          {"Bank", "bank"},          {"Konto", "konto"},
                 {"Email", "email"}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::alltrim(value(c.element)),
                  platform::text::std2utf8(platform::alltrim(v.at(c.field))))
            << c.element;
    }
}

// A line's quantity goes at the decimals the register keeps quantities to (sp_ilosc), rounded,
// with every one of them: 2.34567 is 2.34567 at five places, 2.346 at three, 2.3 at one, 2 at none.
TEST_F(VxmlExport, AQuantityGoesAtTheRegistersDecimals) {
    const Value before = mv::value("sp_ilosc");
    db::WorkArea& p = area("pozycje");
    uint32_t line = 0;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            platform::val(db::field_text(p, "nr_poz")) == 1)
            line = p.recno();
    ASSERT_NE(line, 0u);
    p.go_to(line);
    put("pozycje", "ilosc", Value(2.34567));
    const struct {
        double decimals;
        const char* written;
    } cases[] = {{5, "2.34567"}, {3, "2.346"}, {1, "2.3"}, {0, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimals);
        for (const auto& e : std::filesystem::directory_iterator(out)) std::filesystem::remove(e);
        mv::declare_public("sp_ilosc") = Value(c.decimals);
        std::string name;
        std::optional<xml::Document> doc = export_one("1", name);
        ASSERT_TRUE(doc);
        const std::vector<xml::Node> lines =
            doc->root().child("Dane-dokumenty/Dokument/DaneDokumentu/FV/Tabela-pozycje")
                .children("Pozycja");
        ASSERT_EQ(lines.size(), 3u);
        ASSERT_TRUE(lines[0].child_text("Ilosc"));
        EXPECT_EQ(platform::read_number(*lines[0].child_text("Ilosc")),
                  platform::read_number(c.written))
            << *lines[0].child_text("Ilosc");
    }
    mv::declare_public("sp_ilosc") = before;
}

// A discounted line carries its discount and its price after it (10% off 250.40: 225.36); a
// line sold at its price carries neither.
TEST_F(VxmlExport, ADiscountedLineCarriesItsDiscountAndPriceAfterIt) {
    db::WorkArea& p = area("pozycje");
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            platform::val(db::field_text(p, "nr_poz")) == 1)
            break;
    ASSERT_FALSE(p.eof());
    ASSERT_EQ(db::field_num(p, "cena_sp"), 250.40);
    put("pozycje", "bon_proc", Value(10.0, -1, 2));
    put("pozycje", "cena_pobon", Value(225.36, -1, 2));
    std::string name;
    std::optional<xml::Document> doc = export_one("1", name);
    ASSERT_TRUE(doc);
    const std::vector<xml::Node> lines =
        doc->root().child("Dane-dokumenty/Dokument/DaneDokumentu/FV/Tabela-pozycje")
            .children("Pozycja");
    ASSERT_EQ(lines.size(), 3u);
    auto own = [](const xml::Node& l, const char* name) -> std::optional<double> {
        const xml::Node n = l.child(name);
        if (!n) return std::nullopt;
        const xml::Node inner = n.child(name);
        return platform::read_number(inner ? inner.text() : n.text());
    };
    EXPECT_EQ(own(lines[0], "BonifikataProc"), 10.0);
    EXPECT_EQ(own(lines[0], "CenaPoBonifikacie"), 225.36);
    EXPECT_EQ(platform::read_number(*lines[0].child_text("CenaSprzedazy")), 250.40);
    EXPECT_EQ(own(lines[1], "BonifikataProc"), std::nullopt);
    EXPECT_EQ(own(lines[1], "CenaPoBonifikacie"), std::nullopt);
}
