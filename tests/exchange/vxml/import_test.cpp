// The suite-XML import run on the demo's documents written by the program's own export, and on
// small hand-written files for what the export never writes: the run report's records and the
// outcome texts, the documents handed to the posting routines, duplicates on later runs,
// unsupported types, files refused whole, a walk that stops part-way and is mended, the run
// limit, the letter standard of the file, the host profile and the report table's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "documents/documents.h"
#include "documents/settings_loaders.h"
#include "exchange/exchange.h"
#include "exchange/vxml/document_writer.h"
#include "exchange/vxml/file_frame.h"
#include "exchange/vxml/import.h"
#include "exchange/vxml/import_goods.h"
#include "exchange/vxml/import_report.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/not_built.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vat_rates.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/xml_tree.h"
#include "platform/xml/xml.h"
#include "tax/vat/vat.h"
#include "tests/exchange/vxml/vxml_fixture.h"
#include "tests/support/flat_text.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace xml = platform::xml;

struct Rec {
    double run, section, field;
    std::string zaklad, zkld_dok, name, value;
};

struct Posted {
    int mode;          // 1 or 203 for the sales posting, 0 for the warehouse one
    std::string oper;  // the warehouse operation
    std::string conv, dok_pierw;
};

// A file of the suite's format written by hand: the identification block and the documents.
std::string id_block(const std::string& version = "33.02", const std::string& standard = "3") {
    std::string s =
        "<Id_pliku><Id_Producenta>INNY</Id_Producenta><Telefon>22 1</Telefon>"
        "<Wersja>" +
        version + "</Wersja><Data>01.12.2026</Data><Czas>10:15</Czas>";
    if (!standard.empty())
        s += "<StandardPl><StandardPl>" + standard + "</StandardPl></StandardPl>";
    return s + "</Id_pliku>";
}

std::string doc(int type, const std::string& code, const std::string& nr,
                const std::string& symbol = "Fa") {
    std::string h =
        "<SymbolDokumentu><SymbolDokumentu>" + symbol + "</SymbolDokumentu></SymbolDokumentu>";
    if (!nr.empty()) h += "<NumerDokumentu>" + nr + "</NumerDokumentu>";
    h += "<DataDokumentu>02.12.2026</DataDokumentu>";
    return "<Dokument><TypDokumentu>" + std::to_string(type) + "</TypDokumentu><DaneDokumentu><" +
           code + "><Naglowek>" + h + "</Naglowek><Tabela-pozycje/><Stopka/></" + code +
           "></DaneDokumentu></Dokument>";
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string file_text(const std::string& docs, const std::string& id = id_block()) {
    return "<?xml version=\"1.0\" encoding=\"IBM852\"?>\n<VORNA_Eksport>" + id +
           "<Dane-dokumenty>" + docs + "</Dane-dokumenty></VORNA_Eksport>\n";
}

class VxmlImport : public vxml_test::VxmlDemo {
  protected:
    void SetUp() override {
        VxmlDemo::SetUp();
        exchange::fini_imp();
        mv::declare_public("vxml_imcat") = Value(out + "/");
        mv::declare_public("vxml_imkon") = Value(platform::suite::konw2string());
        exchange::fimp_przeb(0.0);
        mv::declare_public("p_query") = Value(1);
        faktura.emplace(exchange::import_faktura,
                        [this](int mode, std::string_view conv, std::string& opis, bool&,
                               const Value&, std::string_view) {
                            posted.push_back({mode, "", std::string(conv), mv::text("cDokPierw")});
                            opis = exchange::fimp_opis(true, "zapisany " + mv::text("cDokPierw"));
                            return faktura_result;
                        });
        obroty.emplace(exchange::import_obroty, [this](std::string_view oper, std::string_view conv,
                                                       std::string& opis, const Value&) {
            posted.push_back({0, std::string(oper), std::string(conv), mv::text("cDokPierw")});
            opis = exchange::fimp_opis(true, "magazyn");
            return true;
        });
    }
    void TearDown() override {
        faktura.reset();
        obroty.reset();
        platform::term::clear_keyboard();
        VxmlDemo::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(out + "/" + name, std::ios::binary) << text;
    }
    // Every document of the demo in one file, through the export's document writer.
    void export_demo(const std::string& name) {
        ASSERT_TRUE(exchange::fzrob_baze(false));
        db::WorkArea& n = area("naglowek");
        n.set_order(0);
        for (n.go_top(); !n.eof(); n.skip(1)) {
            mv::assign("vxml_blad", Value(false));
            // A document without a customer (the demo's short documents) is not exported; it
            // fails before it writes a node.
            platform::term::keyboard(" ");
            if (exchange::fdok2xml(false).empty()) keys.push_back(key_of(n));
        }
        platform::term::clear_keyboard();
        std::string e;
        ASSERT_TRUE(exchange::va_parentnode(e) && exchange::va_parentnode(e));
        ASSERT_TRUE(
            platform::tk::ie_export("xml\\vxml.txt", out + "/" + name, Value(), Value("33.02")));
        platform::tk::ie_destroy();
    }
    // Gives the demo's short documents the invoices' customer, so that they are exported too.
    void short_documents_with_customer() {
        db::WorkArea& n = area("naglowek");
        std::string customer;
        for (n.go_top(); !n.eof(); n.skip(1))
            if (db::field_text(n, "dokument") == "Fa ") customer = db::field_text(n, "kontrahent");
        for (n.go_top(); !n.eof(); n.skip(1)) {
            if (db::field_text(n, "dokument") != "Sn ") continue;
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "kontrahent", Value(customer));
            n.table().flush_record();
            db::_db_unlock();
        }
    }
    // The report key the import gives a header of the demo.
    static std::string key_of(db::WorkArea& n) {
        const std::string kind = db::field_text(n, "dokument");
        // The demo's correction is a value correction (stock untouched): a KF; a return (its
        // kind lowering the stock, "4") would be a ZF.
        const std::string code = kind == "Fa "   ? "FV"
                                 : kind == "Sn " ? "SN"
                                 : kind == "Kv " ? "KF"
                                                 : "ZF";
        return code + " " + kind + " " + platform::alltrim(db::field_text(n, "nr_dowodu"));
    }
    // One run from the menu's path: the file picked with Enter, neither the report nor the
    // deletion wanted.
    bool run() {
        platform::term::clear_keyboard();
        platform::term::keyboard("\rNN");
        const bool r = exchange::vxml_imp1();
        platform::term::clear_keyboard();
        return r;
    }
    std::vector<Rec> report(const std::string& base) {
        std::vector<Rec> r;
        const int a = db::areas().open(out + "/" + base + ".dbf", "raport", {}, 0, false);
        db::WorkArea& w = *db::areas().area(a);
        for (w.go_top(); !w.eof(); w.skip(1))
            r.push_back({db::field_num(w, "przebieg"), db::field_num(w, "sekcja"),
                         db::field_num(w, "nr_pola"), db::field_text(w, "zaklad"),
                         db::field_text(w, "zkld_dok"),
                         platform::alltrim(db::field_text(w, "nazwa")),
                         platform::alltrim(db::field_text(w, "wartosc"))});
        db::areas().close(a);
        return r;
    }
    // The section names of a run, by number.
    static std::map<int, std::string> sections(const std::vector<Rec>& r, double run) {
        std::map<int, std::string> s;
        for (const Rec& x : r)
            if (x.run == run && x.field == 0) s[static_cast<int>(x.section)] = x.name;
        return s;
    }
    // The fields of one section of a run, in their order.
    static std::vector<std::pair<std::string, std::string>> fields(const std::vector<Rec>& r,
                                                                   double run, int section) {
        std::vector<std::tuple<double, std::string, std::string>> f;
        for (const Rec& x : r)
            if (x.run == run && x.section == section && x.field > 0)
                f.push_back({x.field, x.name, x.value});
        std::sort(f.begin(), f.end());
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& [n, name, value] : f) out.emplace_back(name, value);
        return out;
    }
    std::vector<Posted> posted;
    bool faktura_result = true;
    std::vector<std::string> keys;
    using Faktura = decltype(exchange::import_faktura);
    using Obroty = decltype(exchange::import_obroty);
    std::optional<Faktura::StandIn> faktura;
    std::optional<Obroty::StandIn> obroty;
};

const std::string kUnsupported = "Niezaimportowany|Nieobslugiwany typ dokumentu|";

}  // namespace

// The demo's invoices, short documents and correction exported into one file and imported:
// the invoices go to the sales posting (mode 1) with their conversion and primary document, the
// others are reported as not supported, and the report holds the run's four sections.
TEST_F(VxmlImport, EveryDocumentOfAnExportedFileIsReported) {
    short_documents_with_customer();
    export_demo("demo.xml");
    ASSERT_EQ(keys.size(), 5u);
    ASSERT_TRUE(run());
    ASSERT_EQ(posted.size(), 2u);
    for (const Posted& p : posted) {
        EXPECT_EQ(p.mode, 1);
        EXPECT_EQ(p.conv.substr(0, 9), "FV FV Fa ");
        EXPECT_EQ(p.dok_pierw.substr(0, 7), "Fa  FV ");
    }
    EXPECT_TRUE(std::filesystem::exists(out + "/demo.xml"));  // the deletion was refused
    const std::vector<Rec> r = report("demo");
    EXPECT_EQ(sections(r, 1), (std::map<int, std::string>{{0, "VORNA - Import danych"},
                                                          {1, "Identyfikacja pliku"},
                                                          {2, "Dokumenty"},
                                                          {3, "VORNA - koniec importu"}}));
    const auto head = fields(r, 1, 0);
    ASSERT_EQ(head.size(), 2u);
    EXPECT_EQ(head[0], (std::pair<std::string, std::string>{"Przebieg nr:", "1"}));
    const auto id = fields(r, 1, 1);
    ASSERT_GE(id.size(), 5u);
    EXPECT_EQ(id[0], (std::pair<std::string, std::string>{"Producent", "ZELMORAN"}));
    std::map<std::string, std::string> idm(id.begin(), id.end());
    EXPECT_EQ(idm["Wersja"], "33.02");
    EXPECT_EQ(idm["Polskie znaki"], "LATIN2");
    const auto docs = fields(r, 1, 2);
    ASSERT_EQ(docs.size(), 5u);
    for (size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(docs[i].first, keys[i].substr(0, 32));
        if (keys[i].substr(0, 2) == "FV") {
            EXPECT_EQ(docs[i].second.substr(0, 29), "Zaimportowany, przebieg:   1|");
        } else
            EXPECT_EQ(docs[i].second, kUnsupported);
    }
    for (const Rec& x : r) EXPECT_EQ(x.zaklad, "1");
    // Each section's fields are numbered 1, 2, ... in the order they were added.
    std::map<int, std::vector<double>> numbers;
    for (const Rec& x : r)
        if (x.run == 1 && x.field > 0) numbers[static_cast<int>(x.section)].push_back(x.field);
    EXPECT_EQ(numbers[0], (std::vector<double>{1, 2}));
    EXPECT_EQ(numbers[2], (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(numbers[3], (std::vector<double>{1}));
}

// A second and a third run of the same file post nothing again: each invoice's field names the
// run that imported it and keeps that run's date, time and description.
TEST_F(VxmlImport, LaterRunsOfAFileReportItsDocumentsAsImportedBefore) {
    short_documents_with_customer();
    export_demo("demo.xml");
    ASSERT_TRUE(run());
    ASSERT_TRUE(run());
    ASSERT_TRUE(run());
    EXPECT_EQ(posted.size(), 2u);
    const std::vector<Rec> r = report("demo");
    const auto first = fields(r, 1, 2), second = fields(r, 2, 2), third = fields(r, 3, 2);
    ASSERT_EQ(second.size(), 5u);
    ASSERT_EQ(third.size(), 5u);
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].first);
        if (first[i].second == kUnsupported) {
            EXPECT_EQ(second[i].second, kUnsupported);
            continue;
        }
        const std::string tail = first[i].second.substr(first[i].second.find('|'));
        EXPECT_EQ(second[i].second, "Zaimportowany, poprzednio (1)" + tail);
        EXPECT_EQ(third[i].second, second[i].second);
    }
    EXPECT_EQ(sections(r, 3).at(3), "VORNA - koniec importu");
}

// A file whose second document lacks its number: the first is posted, the walk stops there and
// the run is unfinished; the mended file posts the rest and reports the first as imported.
TEST_F(VxmlImport, AWalkStopsAtADocumentWithoutItsNumberAndTheMendedFileGoesOn) {
    write("trzy.xml", file_text(doc(1, "FV", "A/1") + doc(1, "FV", "") + doc(1, "FV", "A/3")));
    EXPECT_FALSE(run());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].dok_pierw, "Fa  A/1 02.12.2026");
    std::vector<Rec> r = report("trzy");
    EXPECT_EQ(sections(r, 1).at(3), "Import niedokonczony");
    auto docs = fields(r, 1, 2);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].first, "FV Fa  A/1");
    EXPECT_EQ(docs[1].first, "");
    EXPECT_EQ(docs[1].second, "brak pola: NumerDokumentu");

    write("trzy.xml", file_text(doc(1, "FV", "A/1") + doc(1, "FV", "A/2") + doc(1, "FV", "A/3")));
    EXPECT_TRUE(run());
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[1].dok_pierw, "Fa  A/2 02.12.2026");
    EXPECT_EQ(posted[2].dok_pierw, "Fa  A/3 02.12.2026");
    r = report("trzy");
    docs = fields(r, 2, 2);
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].second.substr(0, 30), "Zaimportowany, poprzednio (1)|");
    EXPECT_EQ(docs[1].second.substr(0, 29), "Zaimportowany, przebieg:   2|");
}

// Files refused before any document is posted: what the reader refuses leaves no report at
// all; an identification the run refuses is reported, the run unfinished.
TEST_F(VxmlImport, FilesRefusedWholePostNothing) {
    struct Case {
        const char* what;
        std::string text;
        bool reported;
        const char* wersja;  // the report's "Wersja", when reported
    } cases[] = {
        {"not well-formed", file_text(doc(1, "FV", "A/1")).substr(0, 200), false, ""},
        {"a document type",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]>" + file_text(""), false, ""},
        {"another root", "<?xml version=\"1.0\"?><Inny><Id_pliku/></Inny>", false, ""},
        {"a later version", file_text(doc(1, "FV", "A/1"), id_block("33.03")), true,
         "Bledny nr wersji (wymagany: 33.03)"},
        {"a much later version", file_text(doc(1, "FV", "A/1"), id_block("36.01")), true,
         "Bledny nr wersji (wymagany: 36.01)"},
        {"no identification", file_text(doc(1, "FV", "A/1"), ""), true, nullptr},
        {"version 0", file_text(doc(1, "FV", "A/1"), id_block("0")), true,
         "Bledny nr wersji (wymagany: 0)"},
        {"version 1e300", file_text(doc(1, "FV", "A/1"), id_block("1e300")), true,
         "Bledny nr wersji (wymagany: 1e300)"},
        {"letter standard 99", file_text(doc(1, "FV", "A/1"), id_block("33.02", "99")), true,
         nullptr},
        {"letter standard 0", file_text(doc(1, "FV", "A/1"), id_block("33.02", "0")), true,
         nullptr},
        {"letter standard of letters", file_text(doc(1, "FV", "A/1"), id_block("33.02", "abc")),
         true, nullptr},
        // Files of another kind under the same root name, or of another encoding than they say.
        {"a namespace on the root",
         replace_all(file_text(doc(1, "FV", "A/1")), "<VORNA_Eksport>",
                     "<VORNA_Eksport xmlns=\"urn:inny\">"),
         false, ""},
        {"a prefixed root",
         replace_all(replace_all(file_text(doc(1, "FV", "A/1")), "<VORNA_Eksport>",
                                 "<x:VORNA_Eksport xmlns:x=\"urn:inny\">"),
                     "</VORNA_Eksport>", "</x:VORNA_Eksport>"),
         false, ""},
        {"a prefixed root of no namespace",
         replace_all(
             replace_all(file_text(doc(1, "FV", "A/1")), "<VORNA_Eksport>", "<x:VORNA_Eksport>"),
             "</VORNA_Eksport>", "</x:VORNA_Eksport>"),
         false, ""},
        {"UTF-8 under IBM852", file_text(doc(1, "FV", "Kakao \xC5\xBC\xC3\xB3\xC5\x82te")), false,
         ""},
        {"two identification blocks", file_text(doc(1, "FV", "A/1"), id_block() + id_block()), true,
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = "zly" + std::to_string(++n);
        write(base + ".xml", c.text);
        EXPECT_FALSE(run());
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(std::filesystem::exists(out + "/" + base + ".dbf"), c.reported);
        if (c.reported) {
            const std::vector<Rec> r = report(base);
            const double last = r.back().run;
            std::map<int, std::string> s = sections(r, last);
            EXPECT_EQ(s.rbegin()->second, "Import niedokonczony");
            for (auto& [k, name] : s) EXPECT_NE(name, "Dokumenty");
            if (c.wersja) {
                std::map<std::string, std::string> id;
                for (auto& f : fields(r, last, 1)) id.insert(f);
                EXPECT_EQ(id["Wersja"], c.wersja);
            }
        }
        std::filesystem::remove(out + "/" + base + ".xml");
    }
}

// Damaged documents of a file, each refused with its reason while the walk goes on: the same
// document twice is posted once, a document without its number not at all. A type that is no
// plain number of a type ends the walk; a file without documents imports nothing. The closing
// message says how many documents came in.
TEST_F(VxmlImport, DamagedDocumentsOfAFileAreRefusedByName) {
    auto closing_of = [&](const std::string& file, bool expected, int questions) {
        write("uszk.xml", file);
        std::string shown;
        platform::term::clear_keyboard();
        platform::term::keyboard("\r");
        auto& console = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        // The report's question shows the closing message; the file's deletion is offered
        // after a walk that ended normally.
        console.action([&] { shown += platform::term::screen_text(); }).key('N');
        if (questions == 2) console.key('N');
        EXPECT_EQ(exchange::vxml_imp1(), expected);
        EXPECT_EQ(console.pending(), 0u);
        platform::term::clear_keyboard();
        std::filesystem::remove(out + "/uszk.xml");
        std::filesystem::remove(out + "/uszk.dbf");
        return shown;
    };
    std::string no_number = doc(1, "FV", "X/1");
    no_number.replace(no_number.find(">X/1<"), 5, ">  <");
    std::string shown = closing_of(
        file_text(doc(1, "FV", "A/1") + doc(1, "FV", "A/1") + no_number + doc(1, "FV", "B/1")),
        true, 2);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_NE(posted[0].dok_pierw.find("A/1"), std::string::npos);
    EXPECT_NE(posted[1].dok_pierw.find("B/1"), std::string::npos);
    EXPECT_NE(shown.find("Zaimportowano 2 z 4 dokumentów"), std::string::npos) << shown;
    posted.clear();

    shown = closing_of(file_text(doc(1, "FV", "C/1")), true, 2);
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_NE(shown.find("Import zakończył się powodzeniem"), std::string::npos) << shown;
    posted.clear();

    std::string bad_type = doc(1, "FV", "D/1");
    bad_type.replace(bad_type.find("<TypDokumentu>1<"), 16, "<TypDokumentu>1e300<");
    shown = closing_of(file_text(bad_type + doc(1, "FV", "E/1")), false, 1);
    EXPECT_TRUE(posted.empty());
    EXPECT_NE(shown.find("Import zakończył się niepowodzeniem"), std::string::npos) << shown;

    shown = closing_of(file_text(""), false, 2);
    EXPECT_TRUE(posted.empty());
    EXPECT_NE(shown.find("Nie zaimportowano żadnego dokumentu"), std::string::npos) << shown;
}

// The document types as the loop dispatches them: warehouse documents to the warehouse posting
// with their operation, a type without a conversion and a type the operator excluded are
// reported and the walk goes on; a posting that says stop ends it.
TEST_F(VxmlImport, TypesAreDispatchedByTheirConversion) {
    // KF has no conversion in this setting.
    std::string setting;
    for (const char* t : {"FV", "WZ", "PW", "WW", "PZ", "ZA"}) {
        platform::suite::KindConversion c;
        c.source = c.target = t;
        c.kind = std::string(t == std::string("PZ") ? "Pz " : "Xx ");
        setting += (setting.empty() ? "" : ";") + platform::suite::conversion_text(c);
    }
    mv::assign("vxml_imkon", Value(setting));
    write("typy.xml", file_text(doc(8, "PW", "P/1", "Pw") + doc(9, "WW", "W/1", "Ww") +
                                doc(2, "KF", "K/1", "Fk") + doc(15, "PZ", "Z/1", "Pz") +
                                doc(13, "ZA", "Z/2", "Zm") + doc(10, "IN", "I/1", "In")));
    ASSERT_TRUE(run());
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].oper, "3");
    EXPECT_EQ(posted[1].oper, "1");
    EXPECT_EQ(posted[2].oper, "4");
    EXPECT_EQ(posted[2].conv.substr(0, 9), "PZ PZ Pz ");
    EXPECT_EQ(posted[3].mode, 203);
    auto docs = fields(report("typy"), 1, 2);
    ASSERT_EQ(docs.size(), 6u);
    EXPECT_EQ(docs[2].second, "Brak konwersji dla typu dokumentu: KF");
    EXPECT_EQ(docs[5].second, "Brak konwersji dla typu dokumentu: IN");

    // Only the types asked for; then a posting that stops the walk.
    std::filesystem::remove(out + "/typy.xml");
    posted.clear();
    write("ktore.xml", file_text(doc(8, "PW", "P/1", "Pw") + doc(1, "FV", "F/1") +
                                 doc(9, "WW", "W/1", "Ww") + doc(1, "FV", "F/2")));
    platform::term::keyboard("\rNN");
    exchange::ImportArgs args;
    args.KtoreDoki = Value("PW|WW");
    ASSERT_TRUE(exchange::vxml_imp1(args));
    ASSERT_EQ(posted.size(), 2u);
    // A run of another file goes on from the run before it.
    const std::vector<Rec> k = report("ktore");
    ASSERT_FALSE(k.empty());
    EXPECT_EQ(k.back().run, 2);
    docs = fields(k, 2, 2);
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[1].second, kUnsupported);
    EXPECT_EQ(docs[3].second, kUnsupported);

    std::filesystem::remove(out + "/ktore.xml");
    posted.clear();
    faktura_result = false;
    write("stop.xml", file_text(doc(1, "FV", "F/1") + doc(1, "FV", "F/2")));
    EXPECT_FALSE(run());
    EXPECT_EQ(posted.size(), 1u);
    const std::vector<Rec> r = report("stop");
    docs = fields(r, 3, 2);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].first, "FV Fa  F/1");
    EXPECT_EQ(sections(r, 3).at(3), "Import niedokonczony");
}

// A posting that cannot run (a routine it needs missing): the first invoice is reported with the
// refusal in the operator's words and the run is unfinished; nothing is lost and the file stays.
TEST_F(VxmlImport, APostingThatCannotRunStopsTheWalkWithItsReason) {
    faktura.reset();
    faktura.emplace(exchange::import_faktura,
                    [](int, std::string_view, std::string&, bool&, const Value&,
                       std::string_view) -> bool { platform::not_built("FIM_FAKTURA"); });
    write("fv.xml", file_text(doc(1, "FV", "F/1") + doc(1, "FV", "F/2")));
    EXPECT_FALSE(run());
    const std::vector<Rec> r = report("fv");
    const auto docs = fields(r, 1, 2);
    ASSERT_EQ(docs.size(), 1u);
    // The operator's words, not the routine's.
    EXPECT_EQ(docs[0].second,
              "Niezaimportowany|" +
                  platform::text::_p("Ta czynnos`c` nie jest jeszcze doste`pna w programie.") +
                  "|");
    EXPECT_TRUE(std::filesystem::exists(out + "/fv.xml"));
}

// The letter standard the file names: 1 to 5 name one, none LATIN2 (another value refuses the
// file, see FilesRefusedWholePostNothing).
TEST_F(VxmlImport, TheFileNamesItsLetterStandard) {
    struct Case {
        const char* code;
        const char* standard;
    } cases[] = {{"", "LATIN2"},  {"1", "BRAK"},     {"2", "MAZOVIA"},
                 {"4", "CP1250"}, {"5", "ISOLATIN"}, {"3", "LATIN2"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string base = "pl" + std::to_string(++n);
        write(base + ".xml",
              file_text(doc(1, "FV", "A/" + std::to_string(n)), id_block("33.02", c.code)));
        exchange::fimp_pl(std::string("BRAK"));
        EXPECT_TRUE(run());
        EXPECT_EQ(exchange::fimp_pl(), c.standard);
        std::map<std::string, std::string> id;
        for (auto& f : fields(report(base), n, 1)) id.insert(f);
        EXPECT_EQ(id["Polskie znaki"], c.standard);
        EXPECT_EQ(id["Data/czas pliku"], "01.12.2026/10:15");
        std::filesystem::remove(out + "/" + base + ".xml");
    }
}

// Run numbers are three digits per file, enterprise and branch: a report holding run 999 of
// them refuses the next run before any document.
TEST_F(VxmlImport, TheThousandthRunOfAFileIsRefused) {
    write("duzo.xml", file_text(doc(1, "FV", "F/1")));
    ASSERT_TRUE(run());
    {
        mv::PrivateScope s;
        s.declare("zkld_imp", Value("1"));
        ASSERT_TRUE(exchange::frap_init("duzo.xml"));
        exchange::fimp_przeb(999.0);
        ASSERT_TRUE(exchange::fadd_sekcja("VORNA - Import danych"));
        exchange::frap_close();
    }
    posted.clear();
    EXPECT_FALSE(run());
    EXPECT_TRUE(posted.empty());
    const std::vector<Rec> r = report("duzo");
    EXPECT_EQ(sections(r, 999), (std::map<int, std::string>{{0, "VORNA - Import danych"},
                                                            {1, "Import niedokonczony"}}));
}

// The count goes on from the run before it into a file that holds no run of the enterprise and
// branch, and a file that has runs goes on from its own last one. A file at its limit refuses
// only itself: a new file after it starts again at 1, not refused by another file's count.
TEST_F(VxmlImport, OneFilesRunLimitRefusesNoOtherFile) {
    const auto aside = [&](const std::string& base, bool away) {
        const std::string xml = out + "/" + base + ".xml", kept = out + "/" + base + ".odl";
        std::filesystem::rename(away ? xml : kept, away ? kept : xml);
    };
    const auto runs = [&](const std::string& base) {
        std::vector<std::string> n;
        for (const Rec& x : report(base))
            if (x.name == "Przebieg nr:") n.push_back(x.value);
        return n;
    };
    write("a.xml", file_text(doc(1, "FV", "A/1")));
    ASSERT_TRUE(run());
    ASSERT_TRUE(run());
    aside("a", true);
    write("b.xml", file_text(doc(1, "FV", "B/1")));
    ASSERT_TRUE(run());
    aside("b", true);
    aside("a", false);
    ASSERT_TRUE(run());
    EXPECT_EQ(runs("a"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(runs("b"), (std::vector<std::string>{"3"}));

    // b reaches its limit: its next run is refused, and so only its own.
    aside("a", true);
    aside("b", false);
    {
        mv::PrivateScope s;
        s.declare("zkld_imp", Value("1"));
        ASSERT_TRUE(exchange::frap_init("b.xml"));
        exchange::fimp_przeb(999.0);
        ASSERT_TRUE(exchange::fadd_sekcja("VORNA - Import danych"));
        exchange::frap_close();
    }
    EXPECT_FALSE(run());
    std::filesystem::remove(out + "/b.xml");
    posted.clear();
    write("c.xml", file_text(doc(1, "FV", "C/1")));
    EXPECT_TRUE(run());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(runs("c"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(sections(report("c"), 1).at(3), "VORNA - koniec importu");
}

// The host profile: the host names the file, only orders are posted, and a name that would
// leave the import folder is logged and nothing is read.
TEST_F(VxmlImport, AHostNamesTheFileAndOnlyOrdersArePosted) {
    mv::assign("pikconfig", Value("KWARTEL"));
    write("host.xml", file_text(doc(1, "FV", "F/1") + doc(13, "ZA", "Z/1", "Zm")));
    mv::declare_public("eh_i_file") = Value(" host.xml ");
    platform::term::keyboard("N");
    EXPECT_TRUE(exchange::vxml_imp1());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].mode, 203);
    const auto docs = fields(report("host"), 1, 2);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].second, kUnsupported);

    posted.clear();
    mv::assign("eh_i_file", Value("../vxml/host.xml"));
    EXPECT_FALSE(exchange::vxml_imp1());
    EXPECT_TRUE(posted.empty());
    std::ifstream f(platform::fs::map_path(platform::suite::eh_err_file()));
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find(" 1015 Niepoprawna nazwa pliku importu: ../vxml/host.xml"),
              std::string::npos)
        << all;
}

// The report table's rules: section and field numbers, a field added again by name, a forced
// new field, a long name, the current section, and a table of the earlier layout replaced.
TEST_F(VxmlImport, TheReportTableNumbersSectionsAndFields) {
    mv::PrivateScope s;
    s.declare("zkld_imp", Value("1"));
    exchange::fimp_przeb(4.0);
    ASSERT_TRUE(exchange::frap_init("tabela.xml"));
    EXPECT_TRUE(exchange::fadd_sekcja("Pierwsza"));
    EXPECT_TRUE(exchange::fadd_sekcja("Dokumenty", std::string("opis")));
    EXPECT_TRUE(exchange::fadd_pole(std::nullopt, "pole", std::string("a")));
    EXPECT_TRUE(exchange::fadd_pole(std::string("Dokumenty"), "pole", std::string("b")));
    EXPECT_TRUE(exchange::fadd_pole(std::string("Dokumenty"), "pole", std::string("c"), true));
    const std::string long_name(40, 'x');
    EXPECT_TRUE(exchange::fadd_pole(std::string("Dokumenty"), long_name, std::string("d")));
    EXPECT_TRUE(exchange::fadd_sekcja("Dokumenty", std::string("nowy opis")));
    std::string v;
    EXPECT_TRUE(exchange::fdaj_pole(Value("Dok"), Value(long_name), v));
    EXPECT_EQ(platform::alltrim(v), "d");
    EXPECT_FALSE(exchange::fseek_pole(Value("Dokumenty"), Value("brak"), Value(3.0)));
    exchange::frap_close();
    std::vector<Rec> r = report("tabela");
    EXPECT_EQ(sections(r, 4), (std::map<int, std::string>{{0, "Pierwsza"}, {1, "Dokumenty"}}));
    const auto f = fields(r, 4, 1);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], (std::pair<std::string, std::string>{"pole", "b"}));
    EXPECT_EQ(f[1], (std::pair<std::string, std::string>{"pole", "c"}));
    EXPECT_EQ(f[2].first, long_name.substr(0, 32));
    for (const Rec& x : r)
        if (x.field == 0 && x.name == "Dokumenty") {
            EXPECT_EQ(x.value, "nowy opis");
        }

    // A table without ZKLD_DOK is an earlier layout: replaced, its runs gone.
    db::Table::create(out + "/stara.dbf", {{"PRZEDS", 'C', 4, 0}, {"NAZWA", 'C', 32, 0}}, {});
    ASSERT_TRUE(exchange::frap_init("stara.xml"));
    EXPECT_TRUE(db::has_field(*db::areas().find("fimprap"), "zkld_dok"));
    exchange::frap_close();
    // A table another station wrote under capitals is the file's table, its runs kept.
    std::filesystem::rename(out + "/tabela.dbf", out + "/TABELA.DBF");
    std::filesystem::remove(out + "/tabela.cdx");
    ASSERT_TRUE(exchange::frap_init("tabela.xml"));
    EXPECT_TRUE(exchange::fseek_sekcja(Value("Dokumenty"), Value(4.0)));
    exchange::frap_close();
    EXPECT_FALSE(std::filesystem::exists(out + "/tabela.dbf"));
    // A name that is no file name of the folder gets no table.
    EXPECT_FALSE(exchange::frap_init("../poza.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/poza.dbf"));
}

// The headers of the demo's short document and correction as the export writes them: the
// receipt without a buyer, the correction with its buyer, the corrected document and its lines.
TEST_F(VxmlImport, ReceiptAndCorrectionHeadersAreExported) {
    short_documents_with_customer();
    {
        // A correction of the invoice kind's stock: KF.
        db::WorkArea& k = area("dokument");
        db::AreaGuard g(k.number());
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value("00011Fk ")));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "magazyn", Value("3"));
        k.table().flush_record();
        db::_db_unlock();
    }
    export_demo("naglowki.xml");
    std::string why;
    std::optional<xml::Document> d = xml::Document::load_file(out + "/naglowki.xml", &why);
    ASSERT_TRUE(d) << why;
    std::map<std::string, xml::Node> by_code;
    for (const xml::Node& n : d->root().child("Dane-dokumenty").children("Dokument")) {
        const xml::Node data = n.child("DaneDokumentu");
        for (const char* c : {"SN", "KF"})
            if (data.child(c)) by_code[c] = data.child(c);
    }
    ASSERT_EQ(by_code.size(), 2u);
    const xml::Node sn = by_code["SN"].child("Naglowek");
    EXPECT_FALSE(sn.child("Kupujacy"));
    EXPECT_TRUE(sn.child("Sprzedawca"));
    EXPECT_FALSE(sn.child("SymbolDokumKoryg"));
    EXPECT_TRUE(sn.child("DataSprzedazy"));
    EXPECT_TRUE(by_code["SN"].child("Tabela-pozycje/Pozycja"));
    const xml::Node kf = by_code["KF"].child("Naglowek");
    EXPECT_TRUE(kf.child("Kupujacy"));
    EXPECT_EQ(kf.child_text("SymbolDokumKoryg/SymbolDokumKoryg"), "Fa");
    EXPECT_EQ(kf.child_text("NumerWlascDokumKoryg"), "1");
    EXPECT_TRUE(kf.child("DataDokumKoryg"));
    EXPECT_TRUE(by_code["KF"].child("Tabela-stare-pozycje/Pozycja"));
    EXPECT_TRUE(by_code["KF"].child("Tabela-pozycje/Pozycja"));
}

// The printout of a run: the opening lines, each section's name and fields, and the documents
// as a framed table with the status in the first line and the date or reason in the second.
TEST_F(VxmlImport, TheRunReportPrintsTheDocumentsAsATable) {
    write("druk.xml", file_text(doc(1, "FV", "A/1") + doc(10, "IN", "I/1", "In")));
    ASSERT_TRUE(run());
    mv::assign("p_graf", Value(false));  // plain frame signs
    platform::term::keyboard(std::string(2, static_cast<char>(platform::term::K_DOWN)) + "\r\r");
    ASSERT_TRUE(exchange::fimp_rapdr("druk.xml", Value(1.0), true));
    EXPECT_FALSE(db::areas().find("fimprap"));  // opened by the printout, closed by it
    std::vector<std::string> lines;
    {
        std::ifstream f(dir + "/RAPORT_Z_PRZEBIEGU_IMPORTU.TXT", std::ios::binary);
        for (std::string l; std::getline(f, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(platform::rtrim(l));
        }
    }
    auto at = [&](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) - lines.begin();
    };
    ASSERT_GE(lines.size(), 20u);
    EXPECT_NE(lines[0].find("Raport z przebiegu importu danych w formacie VORNA-XML"),
              std::string::npos);
    const auto head = at("VORNA - Import danych");
    ASSERT_LT(head, static_cast<long>(lines.size()));
    EXPECT_EQ(lines[static_cast<size_t>(head) + 1], "   Przebieg nr: 1");
    EXPECT_LT(at("   Producent: INNY"), static_cast<long>(lines.size()));
    const auto table = at("Dokumenty");
    ASSERT_LT(table + 12, static_cast<long>(lines.size()));
    const std::string rule(34, '-'), rule2(61, '-');
    const size_t t = static_cast<size_t>(table);
    EXPECT_EQ(lines[t + 1], "+" + rule + "+" + rule2 + "+");
    EXPECT_EQ(lines[t + 7].substr(0, 13), "| FV Fa  A/1 ");
    EXPECT_EQ(lines[t + 7].substr(35, 26), "| Zaimportowany, przebieg:");
    // The created document under the file's, the date and time beside it.
    EXPECT_EQ(lines[t + 8].substr(0, 36),
              "| " + platform::padr("zapisany Fa  A/1 02.12.2026", 33) + "|");
    EXPECT_EQ(lines[t + 9], "+" + rule + "+" + rule2 + "+");
    EXPECT_EQ(lines[t + 10].substr(0, 13), "| IN In  I/1 ");
    EXPECT_EQ(platform::rtrim(lines[t + 11]),
              "|" + std::string(34, ' ') + "| " +
                  platform::padr("Nieobslugiwany typ dokumentu", 60) + "|");
    EXPECT_EQ(lines[t + 12], "+" + rule + "+" + rule2 + "+");
    EXPECT_EQ(lines[t + 13], "VORNA - koniec importu");
}

// The documents table at every page length around its page ends: a page never holds the table's
// head without a document under it, a document's two lines stay on one page, and the frame is
// closed right under the last row of each page (the footer's blank lines come after it); each
// document is printed once. Four documents of two lines each.
TEST_F(VxmlImport, TheRunReportKeepsEachDocumentWholeOnAPage) {
    write("druk.xml", file_text(doc(1, "FV", "A/1") + doc(10, "IN", "I/1", "In") +
                                doc(10, "IN", "I/2", "In") + doc(1, "FV", "A/2")));
    ASSERT_TRUE(run());
    mv::assign("p_graf", Value(false));  // plain frame signs
    const std::string file = dir + "/RAPORT_Z_PRZEBIEGU_IMPORTU.TXT";
    const std::string rule = "+" + std::string(34, '-') + "+" + std::string(61, '-') + "+";
    const std::vector<std::string> firsts = {"| FV Fa  A/1 ", "| IN In  I/1 ", "| IN In  I/2 ",
                                             "| FV Fa  A/2 "};
    for (int page = 8; page <= 34; ++page) {
        SCOPED_TRACE(page);
        mv::declare_public("p_licz_wie") = Value(page);
        std::filesystem::remove(file);
        platform::term::keyboard(std::string(2, static_cast<char>(platform::term::K_DOWN)) +
                                 "\r\r");
        ASSERT_TRUE(exchange::fimp_rapdr("druk.xml", Value(1.0), true));
        std::vector<std::vector<std::string>> pages(1);
        {
            std::ifstream f(file, std::ios::binary);
            for (std::string l; std::getline(f, l);) {
                if (!l.empty() && l.back() == '\r') l.pop_back();
                l = platform::rtrim(l);
                if (l == "Wydruk z programu ZELMORAN")
                    pages.emplace_back();
                else
                    pages.back().push_back(l);
            }
        }
        std::vector<int> printed(firsts.size());
        for (const std::vector<std::string>& lines : pages) {
            bool rules = false, rows = false;
            for (size_t i = 0; i < lines.size(); ++i) {
                rules = rules || lines[i] == rule;
                for (size_t d = 0; d < firsts.size(); ++d) {
                    if (lines[i].rfind(firsts[d], 0) != 0) continue;
                    rows = true;
                    ++printed[d];
                    // Its second line under it, then the frame (a separator or the bottom).
                    ASSERT_LT(i + 2, lines.size()) << firsts[d];
                    EXPECT_TRUE(lines[i + 1].rfind("| zapisany", 0) == 0 ||
                                lines[i + 1].rfind("|" + std::string(34, ' ') + "| Nieobs", 0) == 0)
                        << firsts[d] << ": " << lines[i + 1];
                    EXPECT_EQ(lines[i + 2], rule) << firsts[d];
                }
            }
            EXPECT_EQ(rules, rows) << "a page with the table's frame and no document on it";
        }
        EXPECT_EQ(printed, std::vector<int>(firsts.size(), 1));
    }
}

// Branch mode of a host: a document whose lines name branch 1 is handled once, in branch 1; one
// with a line of branch 0, which has no receiving branch, ends the walk with nothing written.
TEST_F(VxmlImport, ABranchImportPlacesADocumentByTheBranchesOfItsLines) {
    auto lines_of = [](std::initializer_list<int> branches) {
        std::string l = "<Tabela-pozycje>";
        for (int b : branches)
            l += "<POZYCJA><Lp>1</Lp><Towar><NrZakladu><NrZakladu>" + std::to_string(b) +
                 "</NrZakladu></NrZakladu></Towar></POZYCJA>";
        return l + "</Tabela-pozycje>";
    };
    std::string a = doc(1, "FV", "A/1"), b = doc(1, "FV", "B/1");
    a.replace(a.find("<Tabela-pozycje/>"), 17, lines_of({1, 1}));
    b.replace(b.find("<Tabela-pozycje/>"), 17, lines_of({1, 0}));
    write("zaklady.xml", file_text(a + b + doc(1, "FV", "C/1")));
    std::vector<std::string> branches;
    faktura.reset();
    faktura.emplace(exchange::import_faktura, [&](int, std::string_view, std::string& opis, bool&,
                                                  const Value&, std::string_view) {
        branches.push_back(mv::text("p_zkld"));
        opis = exchange::fimp_opis(true, "zapisany");
        return true;
    });
    exchange::ImportArgs args;
    args.vml_e_zkld = Value("01");
    args.vml_i_zkld = Value(" 1");
    args.vml_zakl = Value("01");
    platform::Array mags;
    for (int i = 0; i < 10; ++i) mags.push_back(Value::array({Value(2.0), Value(true)}));
    args.avml_mag = Value::array(mags);
    // The walk ended normally (only the branch was refused): the report and the deletion are
    // both offered.
    platform::term::keyboard("\rNN");
    EXPECT_FALSE(exchange::vxml_imp1(args));
    EXPECT_EQ(branches, std::vector<std::string>{"1"});
    EXPECT_EQ(mv::text("p_zkld"), "1");
    const std::vector<Rec> r = report("zaklady");
    const auto docs = fields(r, 1, 2);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].first, "FV Fa  A/1");
    EXPECT_EQ(sections(r, 1).at(3), "Import niedokonczony");

    std::string opis, targets;
    bool okdok = true;
    // The same walk asked directly, on the tree of the second document.
    ASSERT_TRUE(platform::tk::ie_init(20));
    std::string e;
    ASSERT_TRUE(platform::tk::ie_import("xml\\vxml.txt", out + "/zaklady.xml", e)) << e;
    ASSERT_TRUE(exchange::va_childnode(std::string("VORNA_Eksport"), e));
    ASSERT_TRUE(exchange::va_childnode(std::string("Dane-dokumenty"), e));
    ASSERT_TRUE(platform::tk::ie_nodetop() && platform::tk::ie_nextnode());
    EXPECT_TRUE(exchange::daj_im_zakl("01", " 1", targets, opis, okdok));
    EXPECT_FALSE(okdok);
    EXPECT_EQ(opis, "\"         0\" - nie zdefiniowany zaklad importu");
    EXPECT_EQ(targets, "");
    EXPECT_TRUE(exchange::daj_im_zakl("1", " 1", targets, opis, okdok));
    EXPECT_EQ(opis, "\"         0\" - nie eksportowany zaklad");
    platform::tk::ie_destroy();
}

// A document whose lines name two branches is posted once in each of them, and the report holds
// its field twice, told apart by the branch: the second branch does not take it for a document
// repeated in the file.
TEST_F(VxmlImport, ADocumentOfTwoBranchesIsPostedInEach) {
    std::string a = doc(1, "FV", "A/1");
    a.replace(a.find("<Tabela-pozycje/>"), 17,
              "<Tabela-pozycje><POZYCJA><Lp>1</Lp><Towar><NrZakladu><NrZakladu>1</NrZakladu>"
              "</NrZakladu></Towar></POZYCJA><POZYCJA><Lp>2</Lp><Towar><NrZakladu><NrZakladu>2"
              "</NrZakladu></NrZakladu></Towar></POZYCJA></Tabela-pozycje>");
    write("dwa_zaklady.xml", file_text(a));
    std::vector<std::string> branches;
    faktura.reset();
    faktura.emplace(exchange::import_faktura, [&](int, std::string_view, std::string& opis, bool&,
                                                  const Value&, std::string_view) {
        branches.push_back(mv::text("p_zkld"));
        opis = exchange::fimp_opis(true, "zapisany");
        return true;
    });
    exchange::ImportArgs args;
    args.vml_e_zkld = Value("12");
    args.vml_i_zkld = Value(" 12");
    args.vml_zakl = Value("12");
    platform::Array mags;
    for (int i = 0; i < 10; ++i) mags.push_back(Value::array({Value(1.0), Value(false)}));
    args.avml_mag = Value::array(mags);
    platform::term::keyboard("\rNN");
    EXPECT_TRUE(exchange::vxml_imp1(args));
    EXPECT_EQ(branches, (std::vector<std::string>{"1", "2"}));
    std::vector<std::pair<std::string, std::string>> docs;
    for (const Rec& x : report("dwa_zaklady"))
        if (x.run == 1 && x.section == 2 && x.field > 0)
            docs.emplace_back(x.zkld_dok, x.value.substr(0, x.value.find('|')));
    EXPECT_EQ(docs,
              (std::vector<std::pair<std::string, std::string>>{
                  {"1", "Zaimportowany, przebieg:   1"}, {"2", "Zaimportowany, przebieg:   1"}}));
}

// The order header: the realisation date required yet written as a block, NETTO_BRUTTO always,
// the status only from 1 to 3; without the date the order is not written.
TEST_F(VxmlImport, AnOrderHeaderCarriesItsRealisationDateAndStatus) {
    db::WorkArea& n = area("naglowek");
    n.set_order(0);
    n.go_top();
    auto put = [&](const char* f, const Value& v) {
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, f, v);
        n.table().flush_record();
        db::_db_unlock();
    };
    put("dokument", Value("Zm "));
    put("status", Value(2.0));
    put("data_plat", Value(platform::Date{}));
    EXPECT_EQ(exchange::fzrob_baze(false), true);
    platform::term::keyboard(" ");
    EXPECT_EQ(exchange::fdok2xml(false), "T");
    std::string e;
    platform::tk::ie_destroy();
    put("data_plat", Value(platform::make_date(2026, 12, 20)));
    ASSERT_TRUE(exchange::fzrob_baze(false));
    mv::assign("vxml_blad", Value(false));
    ASSERT_EQ(exchange::fdok2xml(false), "");
    ASSERT_TRUE(exchange::va_parentnode(e) && exchange::va_parentnode(e));
    ASSERT_TRUE(platform::tk::ie_export("xml\\vxml.txt", out + "/za.xml", Value(), Value("33.02")));
    platform::tk::ie_destroy();
    std::optional<xml::Document> d = xml::Document::load_file(out + "/za.xml", &e);
    ASSERT_TRUE(d) << e;
    const xml::Node dd = d->root().child("Dane-dokumenty/Dokument");
    EXPECT_EQ(dd.child_text("TypDokumentu"), "13");
    const xml::Node h = dd.child("DaneDokumentu/ZA/Naglowek");
    EXPECT_EQ(h.child_text("DataRealizacji/DataRealizacji"), "20.12.2026");
    EXPECT_EQ(h.child_text("NETTO_BRUTTO/NETTO_BRUTTO"), "1");
    EXPECT_EQ(h.child_text("Status/Status"), "2");
    EXPECT_TRUE(h.child("Kupujacy"));
    EXPECT_FALSE(h.child("DataSprzedazy"));
    EXPECT_FALSE(h.child("AktStany"));
    EXPECT_TRUE(dd.child("DaneDokumentu/ZA/Tabela-pozycje/Pozycja"));
}

// The file list: names in order, a long name cut, and the folder shortened for the message;
// Del removes the file and keeps its report table and index: the same file delivered again
// posts nothing a second time.
TEST_F(VxmlImport, TheFileChoiceListsAndDeletesAFileKeepingItsReport) {
    const Value listing =
        Value::array({Value::array({Value("b.xml"), Value(10.0),
                                    Value(platform::make_date(2026, 12, 1)), Value("10:00:00")}),
                      Value::array({Value(std::string(37, 'a') + ".xml"), Value(1234567.0),
                                    Value(platform::make_date(2026, 12, 2)), Value("11:00:00")}),
                      Value::array({Value(std::string(32, 'c') + ".xml"), Value(1.0),
                                    Value(platform::make_date(2026, 12, 3)), Value("12:00:00")})});
    const std::vector<std::string> rows = exchange::import_file_rows(listing);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 37), " " + std::string(33, 'a') + "...");
    EXPECT_EQ(rows[1].substr(0, 1 + 36 + 3), " b.xml" + std::string(31, ' ') + " \xB3 ");
    EXPECT_EQ(rows[1].substr(40, 11), "         10");
    EXPECT_EQ(rows[2].substr(0, 37), " " + std::string(32, 'c') + ".xml");
    const std::string long_folder(61, 'k');
    EXPECT_EQ(exchange::shown_import_folder(long_folder), "... " + std::string(56, 'k'));

    write("usun.xml", file_text(doc(1, "FV", "A/1")));
    ASSERT_TRUE(run());
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(out + "/usun.dbf"));
    std::string name = "x";
    platform::term::keyboard(std::string(1, static_cast<char>(platform::term::K_DEL)) + "T ");
    EXPECT_FALSE(exchange::fdaj_plik(out + "/", name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(std::filesystem::exists(out + "/usun.xml"));
    for (const char* f : {"usun.dbf", "usun.cdx"})
        EXPECT_TRUE(std::filesystem::exists(out + "/" + f)) << f;
    write("usun.xml", file_text(doc(1, "FV", "A/1")));
    run();
    EXPECT_EQ(posted.size(), 1u);
}

// The deletion the run offers at its end: proposed (Enter deletes the file) only when every
// document of the file came in; after a run that left one out, or imported nothing, Enter keeps
// the file. The file's run report stays in every case: it is what refuses the same file
// delivered again, so a second delivery of the deleted file posts nothing a second time.
TEST_F(VxmlImport, EnterDeletesTheFileOnlyAfterAWholeImport) {
    struct Case {
        const char* base;
        std::string docs;
        bool deleted;
        size_t posted;  // documents handed to the posting by the first run
    } cases[] = {
        {"caly", doc(1, "FV", "A/1") + doc(1, "FV", "A/2"), true, 2},
        {"czesc", doc(1, "FV", "A/1") + doc(10, "IN", "I/1"), false, 1},
        {"nic", doc(10, "IN", "I/1"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const std::string base = c.base;
        posted.clear();
        write(base + ".xml", file_text(c.docs));
        platform::term::clear_keyboard();
        platform::term::keyboard("\rN\r");  // the file, no report, Enter on the deletion
        exchange::vxml_imp1();
        platform::term::clear_keyboard();
        EXPECT_EQ(std::filesystem::exists(out + "/" + base + ".xml"), !c.deleted);
        for (const std::string& f : {base + ".dbf", base + ".cdx"})
            EXPECT_TRUE(std::filesystem::exists(out + "/" + f)) << f;
        EXPECT_EQ(posted.size(), c.posted);
        // The same file delivered again: every document it holds was met before.
        write(base + ".xml", file_text(c.docs));
        run();
        EXPECT_EQ(posted.size(), c.posted);
        std::filesystem::remove(out + "/" + base + ".xml");
    }
}

// A kind symbol longer than the kind's three characters is refused by name, not cut into
// another kind; the walk goes on to the next document.
TEST_F(VxmlImport, AKindSymbolTooLongIsRefusedByName) {
    write("symbol.xml",
          file_text(doc(1, "FV", "A/1", std::string(500, 'F')) + doc(1, "FV", "A/2")));
    run();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].dok_pierw.substr(0, 8), "Fa  A/2 ");
    const auto docs = fields(report("symbol"), 1, 2);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].second,
              "Niezaimportowany|Wartosc elementu SymbolDokumentu dluzsza niz pole dokument (500 "
              "> 3)|");
}

// A document number longer than the header's number field (50) is refused by name before the
// posting sees it, however long; the walk goes on to the next document.
TEST_F(VxmlImport, ADocumentNumberTooLongIsRefusedBeforeThePosting) {
    write("numer.xml", file_text(doc(1, "FV", std::string(500, '9')) +
                                 doc(1, "FV", std::string(1000000, '8')) +
                                 doc(1, "FV", std::string(50, '7'))));
    run();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].dok_pierw.substr(0, 4 + 50), "Fa  " + std::string(50, '7'));
    const auto docs = fields(report("numer"), 1, 2);
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].second,
              "Niezaimportowany|Wartosc elementu NumerDokumentu dluzsza niz pole nr_dowodu (500 "
              "> 50)|");
    EXPECT_EQ(docs[1].second,
              "Niezaimportowany|Wartosc elementu NumerDokumentu dluzsza niz pole nr_dowodu "
              "(1000000 > 50)|");
    EXPECT_EQ(docs[0].first.substr(0, 10), "FV Fa  999");
    EXPECT_EQ(docs[1].first.substr(0, 10), "FV Fa  888");
}

// The export's selection keeps its settings in a memory file named after the generator with
// the export's extension (GEN.XML) in the station's folder: the file choice does not offer it.
TEST_F(VxmlImport, TheFileChoiceOffersOnlyXmlTexts) {
    write("GEN.XML", std::string("\x04\x00GS_ORD\x00N\x00\x00\x00\x00", 14));
    write("zly.xml", "");
    write("dobry.xml", "\xEF\xBB\xBF  " + file_text(doc(1, "FV", "A/1")));
    std::string name;
    platform::term::keyboard("\r");
    EXPECT_TRUE(exchange::fdaj_plik(out + "/", name));
    EXPECT_EQ(name, "dobry.xml");
    // Without it the folder holds no file to offer: the message takes the Enter.
    std::filesystem::remove(out + "/dobry.xml");
    platform::term::keyboard("\r");
    EXPECT_FALSE(exchange::fdaj_plik(out + "/", name));
    EXPECT_EQ(name, "");
    platform::term::clear_keyboard();
    for (const char* f : {"GEN.XML", "zly.xml"}) std::filesystem::remove(out + "/" + f);
}

// A conversion naming a warehouse and its mode sets the warehouse settings for the documents
// of its type while they are posted; the walk puts the settings back at its end.
TEST_F(VxmlImport, AConversionsWarehouseHoldsForItsDocumentsOnly) {
    platform::suite::KindConversion fv;
    fv.source = fv.target = "FV";
    fv.kind = "Fa ";
    fv.warehouse = 2;
    fv.mode = 2;
    mv::assign("vxml_imkon", Value(platform::suite::conversion_text(fv)));
    std::string conv, why;
    ASSERT_TRUE(platform::suite::daj_konw_dok(mv::text("vxml_imkon"), "FV", conv, why));
    EXPECT_EQ(conv.size(), 31u);
    double mag = 0, mode = 0;
    ASSERT_TRUE(platform::suite::vxml_wymag(conv, mag, mode));
    EXPECT_EQ(mag, 2);
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(platform::suite::daj_konw_dok(mv::text("vxml_imkon"), "WZ", conv, why));
    EXPECT_EQ(why, "Brak konwersji dla typu dokumentu: WZ");
    EXPECT_EQ(conv, "");

    mv::assign("vxml_mag", Value(1.0));
    mv::assign("vxml_wmag", Value(false));
    std::vector<std::pair<double, bool>> seen;
    faktura.reset();
    faktura.emplace(exchange::import_faktura, [&](int, std::string_view, std::string& opis, bool&,
                                                  const Value&, std::string_view) {
        seen.emplace_back(mv::num("vxml_mag"), mv::log("vxml_wmag"));
        opis = exchange::fimp_opis(true, "zapisany");
        return true;
    });
    write("mag.xml", file_text(doc(1, "FV", "F/1")));
    ASSERT_TRUE(run());
    EXPECT_EQ(seen, (std::vector<std::pair<double, bool>>{{2, true}}));
    EXPECT_EQ(mv::num("vxml_mag"), 1);
    EXPECT_FALSE(mv::log("vxml_wmag"));
    // The setting every branch starts with converts each type to itself.
    ASSERT_TRUE(platform::suite::daj_konw_dok(platform::suite::konw2string(), "PZ", conv, why));
    EXPECT_EQ(conv.substr(0, 9), "PZ PZ Pz ");
    ASSERT_TRUE(platform::suite::vxml_wymag(conv, mag, mode));
    EXPECT_EQ(mag, -1);
    EXPECT_EQ(mode, 0);
}

// A conversion's warehouse holds for its own document only: the next document, of a type whose
// conversion names no warehouse, goes by the settings again, not into the warehouse before it.
TEST_F(VxmlImport, AConversionsWarehouseDoesNotPassToTheNextDocument) {
    platform::suite::KindConversion fv, pz;
    fv.source = fv.target = "FV";
    fv.kind = "Fa ";
    fv.warehouse = 2;
    fv.mode = 2;
    pz.source = pz.target = "PZ";
    pz.kind = "Pz ";
    mv::assign("vxml_imkon", Value(platform::suite::conversion_text(fv) + ";" +
                                   platform::suite::conversion_text(pz)));
    mv::assign("vxml_mag", Value(1.0));
    mv::assign("vxml_wmag", Value(false));
    std::vector<std::pair<double, bool>> seen;
    faktura.reset();
    faktura.emplace(exchange::import_faktura, [&](int, std::string_view, std::string& opis, bool&,
                                                  const Value&, std::string_view) {
        seen.emplace_back(mv::num("vxml_mag"), mv::log("vxml_wmag"));
        opis = exchange::fimp_opis(true, "zapisany");
        return true;
    });
    obroty.reset();
    obroty.emplace(exchange::import_obroty,
                   [&](std::string_view, std::string_view, std::string& opis, const Value&) {
                       seen.emplace_back(mv::num("vxml_mag"), mv::log("vxml_wmag"));
                       opis = exchange::fimp_opis(true, "magazyn");
                       return true;
                   });
    write("dwa.xml",
          file_text(doc(1, "FV", "F/1") + doc(15, "PZ", "Z/1", "Pz") + doc(1, "FV", "F/2")));
    ASSERT_TRUE(run());
    EXPECT_EQ(seen, (std::vector<std::pair<double, bool>>{{2, true}, {1, false}, {2, true}}));
    EXPECT_EQ(mv::num("vxml_mag"), 1);
    EXPECT_FALSE(mv::log("vxml_wmag"));
}

// The general settings screen: Esc keeps the settings and writes nothing; Ctrl_W writes every
// exchange setting, the folder trimmed and ended with a backslash.
TEST_F(VxmlImport, TheGeneralSettingsAreSavedOnlyWithCtrlW) {
    const std::string file = platform::fs::map_path(exchange::settings_file("\\VML"));
    std::filesystem::remove(file);
    mv::assign("vxml_imcat", Value(" " + out + " "));
    platform::term::keyboard(std::string(1, static_cast<char>(platform::term::K_ESC)));
    exchange::vxml_par0();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(mv::text("vxml_imcat"), " " + out + " ");

    platform::term::keyboard(std::string(1, static_cast<char>(platform::term::K_CTRL_W)));
    exchange::vxml_par0();
    EXPECT_EQ(mv::text("vxml_imcat"), out + "\\");
    ASSERT_TRUE(std::filesystem::exists(file));
    mv::assign("vxml_imcat", Value("inny"));
    mv::assign("vxml_werja", Value("27.04"));
    exchange::fini_imp();
    exchange::fini_xml();
    EXPECT_EQ(mv::text("vxml_imcat"), out + "\\");
    EXPECT_EQ(mv::text("vxml_werja"), "33.02");  // the export's setting was saved with them
}

// F2 on "Magazyn domyslny:" opens the branch's warehouses; the one chosen is the setting.
TEST_F(VxmlImport, F2OnTheDefaultWarehousePicksFromTheList) {
    namespace t = platform::term;
    mv::assign("vxml_imcat", Value(out + "\\"));
    mv::assign("vxml_mag", Value(0.0));
    const int first = platform::suite::first_warehouse();
    ASSERT_GT(first, 0);
    t::clear_keyboard();
    for (int k : {int(t::K_ENTER), int(t::K_F2), int(t::K_ENTER), int(t::K_CTRL_W)}) t::push_key(k);
    exchange::vxml_par0();
    EXPECT_EQ(mv::num("vxml_mag"), first);
    EXPECT_TRUE(t::take_buffer().empty());
}

// F6 in the file list: the runs of the file newest first, the one chosen printed; Esc leaves.
TEST_F(VxmlImport, TheFileListPrintsARunOfTheFilesReport) {
    write("f6.xml", file_text(doc(1, "FV", "A/1")));
    ASSERT_TRUE(run());
    ASSERT_TRUE(run());
    mv::assign("p_graf", Value(false));
    namespace t = platform::term;
    t::clear_keyboard();
    for (int k : {t::K_F6, t::K_CTRL_W,  // the newest run shown first
                  int('T'),              // print it, to a file
                  t::K_DOWN, t::K_DOWN, t::K_ENTER, t::K_ENTER, t::K_ESC})  // and leave the list
        t::push_key(k);
    std::string name;
    EXPECT_FALSE(exchange::fdaj_plik(out + "/", name));
    std::ifstream f(dir + "/RAPORT_Z_PRZEBIEGU_IMPORTU.TXT", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("   Przebieg nr: 2"), std::string::npos) << all;
    EXPECT_NE(all.find("Zaimportowany, poprzednio (1)"), std::string::npos) << all;
    EXPECT_FALSE(db::areas().find("fimprap"));
}

// Another station holding the file's report (importing or printing it): the run is refused at
// the report's opening, nothing is posted and the report stays as it was.
TEST_F(VxmlImport, AReportHeldElsewhereRefusesTheRun) {
    write("zajety.xml", file_text(doc(1, "FV", "A/1")));
    ASSERT_TRUE(run());
    const size_t before = report("zajety").size();
    write("zajety.xml", file_text(doc(1, "FV", "A/2")));
    posted.clear();
    const int held = db::areas().open(out + "/zajety.dbf", "inna", {.exclusive = true}, 0, false);
    platform::term::keyboard("\r ");
    EXPECT_FALSE(exchange::vxml_imp1());
    platform::term::clear_keyboard();
    db::areas().close(held);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(std::filesystem::exists(out + "/zajety.cdx"));  // its index left to its holder
    EXPECT_EQ(report("zajety").size(), before);
    EXPECT_FALSE(db::areas().find("fimprap"));
}

// The conversion settings screen: Esc keeps the setting; a type's target cleared and the screen
// left with Ctrl_W leaves that type without a conversion, the others as they were.
TEST_F(VxmlImport, TheConversionScreenEditsTheSetting) {
    namespace t = platform::term;
    const std::string before = mv::text("vxml_imkon");
    t::clear_keyboard();
    t::push_key(t::K_ESC);
    platform::suite::vxml_par1();
    EXPECT_EQ(mv::text("vxml_imkon"), before);
    t::clear_keyboard();
    for (int k : {t::K_CTRL_Y, t::K_CTRL_W}) t::push_key(k);
    platform::suite::vxml_par1();
    std::string conv, why;
    EXPECT_FALSE(platform::suite::daj_konw_dok(mv::text("vxml_imkon"), "FV", conv, why));
    ASSERT_TRUE(platform::suite::daj_konw_dok(mv::text("vxml_imkon"), "WZ", conv, why));
    EXPECT_EQ(conv.substr(0, 9), "WZ WZ Wz ");
    // Saved with the exchange's other settings.
    mv::assign("vxml_imkon", Value(""));
    exchange::fini_imp();
    EXPECT_FALSE(platform::suite::daj_konw_dok(mv::text("vxml_imkon"), "FV", conv, why));
    // A warehouse typed in a row is kept whatever the row's line mode, and shown again.
    mv::assign("vxml_imkon", Value(platform::suite::konw2string()));
    t::clear_keyboard();
    for (int k : {int(t::K_ENTER), int(t::K_ENTER), int('1'), int(t::K_CTRL_W)}) t::push_key(k);
    platform::suite::vxml_par1();
    ASSERT_TRUE(platform::suite::daj_konw_dok(mv::text("vxml_imkon"), "FV", conv, why));
    double mag = -1, mode = -1;
    ASSERT_TRUE(platform::suite::vxml_wymag(conv, mag, mode));
    EXPECT_EQ(mag, 1);
    EXPECT_EQ(mode, 0);
}

namespace {

// A record's fields by name, as the table holds them.
std::map<std::string, Value> record_of(db::WorkArea& w) {
    std::map<std::string, Value> r;
    for (const auto& f : w.table().fields()) r[f.name] = w.get(w.field_index(f.name));
    return r;
}

// The fields of a record that differ from another's, the named ones aside.
std::vector<std::string> differing(const std::map<std::string, Value>& a,
                                   const std::map<std::string, Value>& b,
                                   std::initializer_list<const char*> aside) {
    std::vector<std::string> out;
    for (const auto& entry : a) {
        const std::string& name = entry.first;
        if (std::find_if(aside.begin(), aside.end(), [&](const char* x) { return name == x; }) !=
            aside.end())
            continue;
        const std::string was = platform::to_display(entry.second),
                          is = platform::to_display(b.at(name));
        if (was != is) out.push_back(name + ": " + was + " / " + is);
    }
    return out;
}

}  // namespace

// The program's own file comes back as it went out: an invoice of the demo, its buyer and its
// goods card, with the fields the exchange carries set (a secondary document, a one-stop-shop
// rate of kind "P" on a line, the buyer's identity document and status, the card's recipe
// kind), exported and imported again through the real posting. The buyer is added anew (the
// old one renamed), the card refreshed from the file (its kind cleared after the export), the
// document written under its own number (the old one renumbered): each compares field by field
// with what was exported, and the rate table gains no second rate.
TEST_F(VxmlImport, TheProgramsOwnFileComesBackAsItWentOut) {
    faktura.reset();
    obroty.reset();
    // The tables the postings use, as the import's menu opens them.
    ASSERT_TRUE(documents::przep_dok());
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    db::WorkArea& k = area("kontrahe");
    db::WorkArea& s = area("stan_mag");
    auto change = [](db::WorkArea& w, std::initializer_list<std::pair<const char*, Value>> fs) {
        db::AreaGuard g(w.number());
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [f, v] : fs) db::put_field(w, f, v);
        w.table().flush_record();
        db::_db_unlock();
    };
    n.set_order(0);
    n.go_top();
    while (!n.eof() && db::field_text(n, "dokument") != "Fa ") n.skip(1);
    ASSERT_FALSE(n.eof());
    const uint32_t header = n.recno();
    const std::string odn = db::field_text(n, "odnosnik");
    change(n, {{"wtorny", Value(1.0, 1, 0)}});
    // The buyer with every field the exchange carries.
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value(mv::text("p_przds") + db::field_text(n, "kontrahent"))));
    change(k, {{"kod", Value("20001")},
               {"dow_os", Value("ABC123456")},
               // Status 2 as the customer register stores it.
               {"dostawca", Value(" 2")},
               {"pesel", Value("80010112345")},
               {"data_wyd", Value(platform::make_date(2020, 5, 4))},
               {"organ_wyd", Value("Prezydent Miasta")},
               {"email", Value("biuro@example.pl")},
               {"uwagi1", Value("uwaga 1")},
               {"opis", Value("opis kontrahenta")},
               {"bank1", Value("Bank Pierwszy")},
               {"konto1", Value("11 2222 3333")},
               {"upust", Value(2.5)},
               {"termin_pla", Value(14.0)}});
    const uint32_t buyer = k.recno();
    const auto buyer_before = record_of(k);
    // The first line: a one-stop-shop rate of kind "P"; its goods card with a recipe kind.
    p.set_order(1);
    ASSERT_TRUE(
        p.seek(Value(mv::text("p_przds") + mv::text("p_zkld") + odn + platform::str(1, 5))));
    if (!db::areas().find("oss_st")) {
        ASSERT_TRUE(db::_open_set("OSS_ST", ""));
    }
    // Of the percentage of the line's own rate, so that the line's VAT stays its rate's share.
    const double percent = platform::suite::getprocptu(db::field_value(p, "vat_symbol"));
    Value rate = Value::array(
        {Value(), Value("DE"), Value(percent), Value("P"), Value("DE"), Value("Niemcy")});
    tax::vat::os_daj_id(rate, Value(true));
    const double oss = rate.at(1).num();
    ASSERT_GT(oss, 0);
    change(p, {{"id_st_oss", Value(oss)}, {"vat_symbol", Value(" ")}, {"old_vat", Value(" ")}});
    const std::string material = db::field_text(p, "material");
    const double magazyn = db::field_num(p, "magazyn");
    s.set_order(4);
    ASSERT_TRUE(s.seek(Value(exchange::card_key(material, magazyn))));
    change(s, {{"typ_rec", Value(1.0, 1, 0)}, {"minimum", Value(2.0)}, {"pkwiu", Value("10.71")}});
    const uint32_t card = s.recno();
    const auto card_before = record_of(s);
    n.go_to(header);
    const auto header_before = record_of(n);
    std::vector<std::map<std::string, Value>> lines_before;
    for (p.seek(Value(mv::text("p_przds") + mv::text("p_zkld") + odn + platform::str(1, 5)));
         !p.eof() && db::field_text(p, "odnosnik") == odn; p.skip(1))
        lines_before.push_back(record_of(p));

    // Out: the one invoice in a file, as the export writes it.
    ASSERT_TRUE(exchange::fzrob_baze(false));
    n.go_to(header);
    mv::assign("vxml_blad", Value(false));
    platform::term::keyboard(" ");
    ASSERT_EQ(exchange::fdok2xml(false), "");
    platform::term::clear_keyboard();
    std::string e;
    ASSERT_TRUE(exchange::va_parentnode(e) && exchange::va_parentnode(e)) << e;
    ASSERT_TRUE(platform::tk::ie_export("xml\\vxml.txt", out + "/rt.xml", Value(), Value("33.02")));
    platform::tk::ie_destroy();

    // What the import must make again.
    change(k, {{"skrot", Value("STARY")}});
    s.go_to(card);
    change(s, {{"typ_rec", Value(0.0, 1, 0)}});
    n.go_to(header);
    change(n, {{"numer", Value(platform::str(999, 6))}, {"nr_dowodu", Value("stary")}});
    mv::assign("vxml_amat", Value(true));
    mv::assign("vxml_kojar", Value(2));
    mv::assign("sp_uj_stan", Value(true));
    const double rates_before = area("oss_st").table().record_count();

    EXPECT_TRUE(run());
    const std::vector<Rec> r = report("rt");
    const auto docs = fields(r, 1, 2);
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].second.substr(0, 13), "Zaimportowany") << docs[0].second;

    // The buyer, added anew from the file.
    k.set_order(0);
    uint32_t added = 0;
    for (k.go_top(); !k.eof(); k.skip(1))
        if (k.recno() != buyer && db::field_text(k, "skrot") == buyer_before.at("SKROT").str())
            added = k.recno();
    ASSERT_NE(added, 0u);
    k.go_to(added);
    // The party's section gives the name as the full name and carries no country code; the
    // added customer is new to the suite's other modules.
    EXPECT_EQ(differing(buyer_before, record_of(k),
                        {"KONTRAHENT", "SKROT", "NAZWAPELNA", "KOD_KRAJU", "IMP_STATUS"}),
              std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(db::field_num(k, "imp_status"), 2);
    // The card, refreshed from the file.
    s.go_to(card);
    // The quantity on hand is the stock's: the document was issued twice.
    EXPECT_EQ(differing(card_before, record_of(s), {"ILOSC"}), std::vector<std::string>{});
    // The document under its own number, with its lines.
    uint32_t made = 0;
    for (n.go_top(); !n.eof(); n.skip(1))
        if (n.recno() != header && db::field_text(n, "dokument") == "Fa " &&
            db::field_text(n, "numer") == header_before.at("NUMER").str())
            made = n.recno();
    ASSERT_NE(made, 0u);
    n.go_to(made);
    const std::string new_odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(
        // Besides the new document's own reference, buyer code and time of writing, the dates
        // the file does not carry are the import's (the booking dates are the document's date)
        // and the dates the demo's invoice lacks come from the file's required ones.
        differing(header_before, record_of(n),
                  {"ODNOSNIK", "KONTRAHENT", "CZAS", "OPERATOR", "DATA_KONTR", "DATA_ZAKLD",
                   "DATA_PLAT", "DATA_WPL", "DATA_WST"}),
        std::vector<std::string>{});
    size_t i = 0;
    for (p.seek(Value(mv::text("p_przds") + mv::text("p_zkld") + new_odn + platform::str(1, 5)));
         !p.eof() && db::field_text(p, "odnosnik") == new_odn; p.skip(1), ++i) {
        ASSERT_LT(i, lines_before.size());
        // The catalogue price at the time of the sale is no part of the file.
        EXPECT_EQ(differing(lines_before[i], record_of(p), {"ODNOSNIK", "OLD_CENASP"}),
                  std::vector<std::string>{});
    }
    EXPECT_EQ(i, lines_before.size());
    EXPECT_EQ(area("oss_st").table().record_count(), rates_before);
}

// A warehouse document comes back too: an internal receipt posted from a file, exported as the
// program writes it and imported again (the first one renumbered), compares field by field
// with the first, its lines with its lines; the goods' stock grows by both. The hand-written
// lines name their goods by code alone (a name would have to be the card's).
TEST_F(VxmlImport, AWarehouseDocumentComesBackAsItWentOut) {
    faktura.reset();
    obroty.reset();
    ASSERT_TRUE(documents::przep_dok());
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    const std::string line =
        "<Pozycja><Towar><Skrot>T000001</Skrot><StawkaVAT><ProcentVAT>8"
        "</ProcentVAT></StawkaVAT><NrMagazynu><NrMagazynu>1</NrMagazynu></NrMagazynu></Towar>"
        "<Ilosc>3</Ilosc><CenaZakupu>12.50</CenaZakupu></Pozycja>"
        "<Pozycja><Towar><Skrot>A000005</Skrot><StawkaVAT><ProcentVAT>23"
        "</ProcentVAT></StawkaVAT></Towar><Ilosc>2.5</Ilosc><CenaZakupu>7.10</CenaZakupu>"
        "</Pozycja>";
    std::string pw = doc(8, "PW", "PW 5", "Pw");
    pw.replace(pw.find("<Tabela-pozycje/>"), 17, "<Tabela-pozycje>" + line + "</Tabela-pozycje>");
    pw.replace(pw.find("<Stopka/>"), 9, "<Stopka><Uwagi><Uwagi>dostawa</Uwagi></Uwagi></Stopka>");
    write("a_pw.xml", file_text(pw));
    ASSERT_TRUE(run());
    auto receipts = [&] {
        std::vector<uint32_t> r;
        n.set_order(0);
        for (n.go_top(); !n.eof(); n.skip(1))
            if (db::field_text(n, "dokument") == "Pw ") r.push_back(n.recno());
        return r;
    };
    ASSERT_EQ(receipts().size(), 1u);
    const uint32_t header = receipts()[0];
    n.go_to(header);
    const std::string odn = db::field_text(n, "odnosnik");
    const auto header_before = record_of(n);
    auto lines_of = [&](const std::string& o) {
        std::vector<std::map<std::string, Value>> out;
        p.set_order(1);
        for (p.seek(Value(mv::text("p_przds") + mv::text("p_zkld") + o + platform::str(1, 5)));
             !p.eof() && db::field_text(p, "odnosnik") == o; p.skip(1))
            out.push_back(record_of(p));
        return out;
    };
    const auto lines_before = lines_of(odn);
    ASSERT_EQ(lines_before.size(), 2u);
    std::filesystem::remove(out + "/a_pw.xml");

    ASSERT_TRUE(exchange::fzrob_baze(false));
    n.go_to(header);
    mv::assign("vxml_blad", Value(false));
    platform::term::keyboard(" ");
    ASSERT_EQ(exchange::fdok2xml(false), "");
    platform::term::clear_keyboard();
    std::string e;
    ASSERT_TRUE(exchange::va_parentnode(e) && exchange::va_parentnode(e)) << e;
    ASSERT_TRUE(
        platform::tk::ie_export("xml\\vxml.txt", out + "/b_pw.xml", Value(), Value("33.02")));
    platform::tk::ie_destroy();
    n.go_to(header);
    {
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "nr_dowodu", Value("stary"));
        n.table().flush_record();
        db::_db_unlock();
    }

    ASSERT_TRUE(run());
    const std::vector<uint32_t> now = receipts();
    ASSERT_EQ(now.size(), 2u);
    n.go_to(now[0] == header ? now[1] : now[0]);
    const std::string new_odn = db::field_text(n, "odnosnik");
    // A warehouse document takes the kind's next own number; the time of writing is its own.
    EXPECT_EQ(differing(header_before, record_of(n),
                        {"ODNOSNIK", "NUMER", "NR_DOWODU", "CZAS", "OPERATOR"}),
              std::vector<std::string>{});
    const auto lines_after = lines_of(new_odn);
    ASSERT_EQ(lines_after.size(), lines_before.size());
    for (size_t i = 0; i < lines_before.size(); ++i)
        EXPECT_EQ(differing(lines_before[i], lines_after[i], {"ODNOSNIK"}),
                  std::vector<std::string>{});
}

// An internal receipt is dated as its file dates it, in another month or in the current one
// (its number made in that month), with the currency of a document in złoty; the lines take
// the date too.
TEST_F(VxmlImport, AWarehouseDocumentKeepsTheDateAndCurrencyOfItsFile) {
    faktura.reset();
    obroty.reset();
    ASSERT_TRUE(documents::przep_dok());
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    const std::string line =
        "<Pozycja><Towar><Skrot>T000001</Skrot><StawkaVAT><ProcentVAT>8"
        "</ProcentVAT></StawkaVAT></Towar><Ilosc>3</Ilosc><CenaZakupu>12.50</CenaZakupu>"
        "</Pozycja>";
    struct Case {
        const char* date;
        const char* number_month;
    };
    const Case cases[] = {{"15.10.2026", "/10/2026"}, {"02.12.2026", "/12/2026"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        std::string pw = doc(8, "PW", "PW 7", "Pw");
        pw.replace(pw.find("02.12.2026"), 10, c.date);
        pw.replace(pw.find("<Tabela-pozycje/>"), 17,
                   "<Tabela-pozycje>" + line + "</Tabela-pozycje>");
        write("a_pw.xml", file_text(pw));
        std::set<std::string> known;
        n.set_order(0);
        for (n.go_top(); !n.eof(); n.skip(1)) known.insert(db::field_text(n, "odnosnik"));
        ASSERT_TRUE(run());
        std::filesystem::remove(out + "/a_pw.xml");
        std::filesystem::remove(out + "/a_pw.dbf");
        std::filesystem::remove(out + "/a_pw.cdx");
        std::vector<uint32_t> added;
        for (n.go_top(); !n.eof(); n.skip(1))
            if (!known.count(db::field_text(n, "odnosnik"))) added.push_back(n.recno());
        ASSERT_EQ(added.size(), 1u);
        n.go_to(added[0]);
        const platform::Date want = platform::ctod(c.date);
        EXPECT_EQ(db::field_text(n, "dokument"), "Pw ");
        EXPECT_EQ(db::field_value(n, "data_dok").date(), want);
        EXPECT_EQ(db::field_value(n, "data_kontr").date(), want);
        EXPECT_EQ(db::field_value(n, "data_zakld").date(), want);
        EXPECT_NE(db::field_text(n, "nr_dowodu").find(c.number_month), std::string::npos)
            << db::field_text(n, "nr_dowodu");
        EXPECT_EQ(db::field_text(n, "waluta"), "PLN");
        const std::string odn = db::field_text(n, "odnosnik");
        int lines = 0;
        p.set_order(0);
        for (p.go_top(); !p.eof(); p.skip(1))
            if (db::field_text(p, "odnosnik") == odn) {
                ++lines;
                EXPECT_EQ(db::field_value(p, "data_dok").date(), want);
            }
        EXPECT_EQ(lines, 1);
    }
}

// A file of one text of 50 MB (past the 10 000 000 bytes kept for a text read from outside) is
// refused before its run, the file, the limit and the line named, with nothing posted and no run
// report; not as the fault the parser would go on to report after it stopped.
TEST_F(VxmlImport, AFilePastALimitIsRefusedWithTheLimitNamed) {
    auto& console = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    write("duzy.xml", file_text(doc(1, "FV", std::string(50u << 20, '1'))));
    std::string said;
    platform::term::clear_keyboard();
    console.key(platform::term::K_ENTER);  // the file picked
    console.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(exchange::vxml_imp1());
    platform::term::clear_keyboard();
    // The message wraps where the temporary folder's length puts the break.
    EXPECT_NE(zel_test::flat_text(said).find(zel_test::flat_text(
                  "duzy.xml: linia 2: tekst elementu dluzszy niz 10 000 000 bajtow")),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Extra content"), std::string::npos) << said;
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(std::filesystem::exists(out + "/duzy.dbf"));
}

// Documents whose keys agree in the first 32 characters (the width of a report field's name) are
// told apart by the whole key: "FV Fa  " + two numbers of 31 characters that differ only at
// their end. The file run again with the second document added posts the second and reports
// only the first as imported before; a file holding both posts both and reports each in its
// own field.
TEST_F(VxmlImport, DocumentsWhoseKeysAgreeInTheirFirst32CharactersAreToldApart) {
    const std::string n1 = "FV/2024/03/ODDZIAL-POLNOC/00001";
    const std::string n2 = "FV/2024/03/ODDZIAL-POLNOC/00002";
    write("dlugie.xml", file_text(doc(1, "FV", n1)));
    run();
    ASSERT_EQ(posted.size(), 1u);
    write("dlugie.xml", file_text(doc(1, "FV", n1) + doc(1, "FV", n2)));
    run();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_NE(posted[1].dok_pierw.find(n2), std::string::npos) << posted[1].dok_pierw;
    const auto second = fields(report("dlugie"), 2, 2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].second.rfind("Zaimportowany, poprzednio (1)|", 0), 0u) << second[0].second;
    EXPECT_EQ(second[1].second.rfind("Zaimportowany, przebieg:   2|", 0), 0u) << second[1].second;
    EXPECT_NE(second[0].first, second[1].first);

    std::filesystem::remove(out + "/dlugie.xml");
    write("obie.xml", file_text(doc(1, "FV", n1) + doc(1, "FV", n2)));
    run();
    EXPECT_EQ(posted.size(), 4u);
    // A file without runs of its own goes on from the run number of the run before.
    const auto both = fields(report("obie"), 3, 2);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[0].first, both[1].first);
    for (const auto& f : both)
        EXPECT_EQ(f.second.rfind("Zaimportowany, przebieg:   3|", 0), 0u) << f.second;
}

// A report written before long keys had names of their own holds such a key cut to the name's
// 32 characters: the document it names counts as imported in that run, and is not posted twice.
TEST_F(VxmlImport, ALongKeyCutInAnEarlierReportCountsAsImported) {
    const std::string n1 = "FV/2024/03/ODDZIAL-POLNOC/00001";
    const std::string key = "FV Fa  " + n1;
    write("stare.xml", file_text(doc(1, "FV", n1)));
    run();
    ASSERT_EQ(posted.size(), 1u);
    {
        const int a = db::areas().open(out + "/stare.dbf", "raport", {}, 0, false);
        db::WorkArea& w = *db::areas().area(a);
        int renamed = 0;
        for (w.go_top(); !w.eof(); w.skip(1))
            if (platform::alltrim(db::field_text(w, "nazwa")) == exchange::report_key(key)) {
                ASSERT_TRUE(w.table().lock_record(w.recno()));
                db::put_field(w, "nazwa", Value(key.substr(0, 32)));
                w.table().flush_record();
                w.table().unlock_all();
                ++renamed;
            }
        db::areas().close(a);
        ASSERT_EQ(renamed, 1);
    }
    run();
    EXPECT_EQ(posted.size(), 1u);
    const auto second = fields(report("stare"), 2, 2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].second.rfind("Zaimportowany, poprzednio (1)|", 0), 0u) << second[0].second;
}
