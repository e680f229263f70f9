// The export run's selection table over the demo documents: the 37 fixed columns, the
// additional header fields of the enterprise's document formats restored from its settings file
// as the run restores them, and the customer's country code read for the current document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchange/selection_columns.h"
#include "exchange/vxml/export_run.h"
#include "exchange/vxml/file_frame.h"
#include "platform/term/keys.h"
#include "platform/xml/xml.h"
#include "platform/core/memfile.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/term/keyboard.h"
#include "tests/exchange/vxml/vxml_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class SelectionTable : public vxml_test::VxmlDemo {
  protected:
    Value values = Value::array(), types = Value::array(), captions = Value::array();
    std::string caption(size_t i) { return captions.arr().at(i).str(); }
    std::string type(size_t i) { return types.arr().at(i).str(); }
    Value value(size_t i) { return platform::term::eval_block(values.arr().at(i)); }
    void stand_on(const std::string& odnosnik) {
        db::WorkArea& n = area("naglowek");
        for (n.go_top(); !n.eof(); n.skip(1))
            if (platform::alltrim(db::field_text(n, "odnosnik")) == odnosnik) return;
        FAIL() << "no document " << odnosnik;
    }
    // The enterprise's document formats with three additional header fields: a number, a text
    // and a date.
    void write_document_formats() {
        const struct {
            double hash, t, s, u;
            const char* name;
        } fx[] = {{4, 1, 8, 2, " Waga "}, {9, 2, 12, 0, "Kierowca"}, {2, 3, 8, 0, "Termin"}};
        const std::string file = platform::fs::map_path(
            platform::suite::przeds_path("0001") + platform::fmemorxpf("faktury.mem"));
        ASSERT_TRUE(platform::update_memfile(file, [&fx](platform::MemVars& vars) {
            vars.emplace_back("FX_ILOSC", Value(3));
            for (int i = 0; i < 3; ++i) {
                const std::string n = std::to_string(i + 1);
                vars.emplace_back("FX_HASH" + n, Value(fx[i].hash));
                vars.emplace_back("FX_T" + n, Value(fx[i].t));
                vars.emplace_back("FX_S" + n, Value(fx[i].s));
                vars.emplace_back("FX_U" + n, Value(fx[i].u));
                vars.emplace_back("FX_N" + n, Value(fx[i].name));
            }
        }));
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

TEST_F(SelectionTable, WithoutDocumentFormatsTheCountryCodeIsTheLastOfThirtySeven) {
    mv::PrivateScope scope;
    scope.declare("fx_ilosc", Value(0));
    exchange::restore_document_formats(scope);
    ASSERT_TRUE(exchange::przyg_tab_vxml(values, types, captions));
    ASSERT_EQ(captions.arr().size(), 37u);
    ASSERT_EQ(values.arr().size(), 37u);
    ASSERT_EQ(types.arr().size(), 37u);
    EXPECT_EQ(caption(0), "Symbol dok.");
    EXPECT_EQ(caption(12), "Miasto kontrahenta");
    EXPECT_EQ(caption(35), "NIP UE kontrahenta");
    EXPECT_EQ(caption(36), "Kod kraju kontrahenta");
    EXPECT_EQ(type(36), "1c  2;DajKontr(40)");

    // The value follows the customer of the current document.
    stand_on("1");
    ASSERT_TRUE(exchange::ustaw_bazy());
    db::WorkArea& k = area("kontrahe");
    put("kontrahe", "kod_kraju", Value("DE"));
    EXPECT_EQ(platform::alltrim(value(36).str()), "DE");
    EXPECT_EQ(value(9).str(), db::field_text(k, "skrot"));
}

// The definitions written in the enterprise's settings file come back as the run restores them
// and give their columns after the twelfth, each typed by its definition.
TEST_F(SelectionTable, TheDocumentFormatsFileAddsItsColumnsAfterTheTwelfth) {
    write_document_formats();
    ASSERT_EQ(mv::find("fx_ilosc"), nullptr);
    mv::PrivateScope scope;
    scope.declare("fx_ilosc", Value(0));
    exchange::restore_document_formats(scope);
    EXPECT_EQ(mv::num("fx_ilosc", 0), 3);
    EXPECT_TRUE(mv::is_private("w_fx3"));
    ASSERT_TRUE(exchange::przyg_tab_vxml(values, types, captions));
    ASSERT_EQ(captions.arr().size(), 40u);
    EXPECT_EQ(caption(11), "Nr grupy kontrahenta");
    EXPECT_EQ(caption(12), "Waga");
    EXPECT_EQ(type(12), "1n 82;");
    EXPECT_EQ(caption(13), "Kierowca");
    EXPECT_EQ(type(13), "1c12 ;");
    EXPECT_EQ(caption(14), "Termin");
    EXPECT_EQ(type(14), "1d8  ;");
    EXPECT_EQ(caption(15), "Miasto kontrahenta");
    EXPECT_EQ(caption(39), "Kod kraju kontrahenta");
}

// The operator's condition on the customer's country code (the last column, "=" with "DE")
// lets through the run only the documents of the one customer given that code.
TEST_F(SelectionTable, ARunSelectedByTheCountryCodeExportsOnlyTheDocumentsItPicks) {
    namespace term = platform::term;
    stand_on("1");
    ASSERT_TRUE(exchange::ustaw_bazy());
    const std::string przeds = db::field_text(area("naglowek"), "przeds");
    const std::string picked = db::field_text(area("naglowek"), "kontrahent");
    db::WorkArea& k = area("kontrahe");
    for (k.go_top(); !k.eof(); k.skip(1)) put("kontrahe", "kod_kraju", Value("PL"));
    ASSERT_TRUE(k.seek(Value(przeds + picked)));
    put("kontrahe", "kod_kraju", Value("DE"));
    // The documents the run offers, and those of the picked customer among them.
    const std::string kinds = exchange::dajdokiexp();
    std::set<std::string> all, want;
    db::WorkArea& n = area("naglowek");
    for (n.go_top(); !n.eof(); n.skip(1)) {
        if (db::field_text(n, "przeds") != "0001" || !db::field_value(n, "aktualny").as_log(false))
            continue;
        const std::string kind = platform::alltrim(db::field_text(n, "dokument"));
        if (kind.empty() || kinds.find(kind) == std::string::npos) continue;
        const std::string nr = platform::alltrim(db::field_text(n, "nr_dowodu"));
        all.insert(nr);
        if (db::field_text(n, "kontrahent") == picked) want.insert(nr);
    }
    ASSERT_FALSE(want.empty());
    ASSERT_LT(want.size(), all.size());

    // The condition row of the last column, "=" (the first relation), "DE"; F10 runs; the
    // question over all documents answered yes; the run report to a file; the proposed name.
    for (int i = 0; i < 36; ++i) keys().key(term::K_DOWN);
    keys().keys({term::K_ENTER, term::K_ENTER});
    keys().type("DE");
    keys().keys({term::K_ENTER, term::K_F10, 'T', term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().type("raport.txt");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    ASSERT_TRUE(exchange::vxml_exp());
    EXPECT_EQ(keys().pending(), 0u);

    std::set<std::string> got;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(out)) {
        if (e.path().extension() != ".xml") continue;
        ++files;
        std::string why;
        std::optional<platform::xml::Document> doc =
            platform::xml::Document::load_file(e.path().string(), &why);
        ASSERT_TRUE(doc) << why;
        for (const platform::xml::Node& d :
             doc->root().child("Dane-dokumenty").children("Dokument"))
            for (const platform::xml::Node& body : d.child("DaneDokumentu").children())
                if (auto nr = body.child_text("Naglowek/NumerDokumentu")) got.insert(*nr);
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(got, want);
}

// The run restores the document formats before its generator starts: their definitions and one
// w_fx<n> per field are visible while the operator builds the condition, and gone after it.
TEST_F(SelectionTable, TheRunRestoresTheDocumentFormatsForItsGenerator) {
    write_document_formats();
    double fields = -1;
    bool w_fx3 = false, w_fx4 = true;
    keys().action([&] {
        fields = mv::num("fx_ilosc", -1);
        w_fx3 = mv::is_private("w_fx3");
        w_fx4 = mv::find("w_fx4") != nullptr;
    });
    keys().key(platform::term::K_ESC);
    ASSERT_TRUE(exchange::vxml_exp());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(fields, 3);
    EXPECT_TRUE(w_fx3);
    EXPECT_FALSE(w_fx4);
    EXPECT_EQ(mv::find("fx_ilosc"), nullptr);
    EXPECT_EQ(mv::find("w_fx1"), nullptr);
}

namespace {

// The run's report to a file: one entry per document, the document (kind and number) in 34
// columns and its outcome in 55 between the frame's verticals, 96 columns in all.
TEST_F(SelectionTable, TheRunReportHasAnEntryPerDocument) {
    namespace term = platform::term;
    keys().keys({term::K_F10, 'T', term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().type("raport.txt");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().pause().key(term::K_ESC);
    ASSERT_TRUE(exchange::vxml_exp());
    EXPECT_EQ(keys().pending(), 0u);
    std::string report;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().filename() == "raport.txt") {
            std::ifstream in(e.path(), std::ios::binary);
            report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    ASSERT_FALSE(report.empty());
    std::vector<std::string> entries;
    size_t at = 0;
    for (size_t nl; (nl = report.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = report.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("Dokument poprawny") != std::string::npos) entries.push_back(line);
    }
    // Each demo number carries its document's month: the previous month's first invoice and
    // sale, today's others.
    const std::string before = vxml_test::demo_number_month(1), now = vxml_test::demo_number_month(0);
    std::vector<std::string> docs;
    for (const auto& [prefix, month] : {std::pair<std::string, std::string>{"Fa FV 1/", before},
                                        {"Fa FV 2/", now}, {"Kv KV 1/", now},
                                        {"Sn SN 1/", before}, {"Sn SN 2/", now}}) {
        docs.push_back(prefix);
        docs.back() += month;
    }
    ASSERT_EQ(entries.size(), docs.size()) << report;
    for (size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(entries[i]);
        ASSERT_EQ(entries[i].size(), 96u);
        EXPECT_EQ(entries[i].substr(1, 1), " ");
        EXPECT_EQ(entries[i].substr(2, 34), platform::padr(docs[i], 34));
        EXPECT_EQ(entries[i].substr(37, 1), entries[i].substr(0, 1));
        EXPECT_EQ(entries[i].substr(39, 55), platform::padr("Dokument poprawny", 55));
        EXPECT_EQ(entries[i].substr(95, 1), entries[i].substr(0, 1));
    }
}

}  // namespace

namespace {

// A number as wide as the header stores it (50 characters) is given whole in the run report:
// the document's cell of 34 columns continues on the rows under its entry (broken at the blank
// after the kind, then at the cell's width), the outcome on the first; no other entry changes.
TEST_F(SelectionTable, TheRunReportGivesTheWidestNumberWhole) {
    namespace term = platform::term;
    const std::string nr = "FV/" + std::string(42, '9') + "/2027";
    ASSERT_EQ(nr.size(), 50u);
    stand_on("1");
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "nr_dowodu", Value(nr));
        n.table().flush_record();
        db::_db_unlock();
    }
    keys().keys({term::K_F10, 'T', term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().type("raport.txt");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().pause().key(term::K_ESC);
    ASSERT_TRUE(exchange::vxml_exp());
    EXPECT_EQ(keys().pending(), 0u);
    std::string report;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().filename() == "raport.txt") {
            std::ifstream in(e.path(), std::ios::binary);
            report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    ASSERT_FALSE(report.empty());
    // The entries: a row with an outcome begins one, a row without continues its document.
    std::vector<std::pair<std::string, std::string>> entries;
    size_t at = 0;
    for (size_t nl; (nl = report.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = report.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() != 96 || line.substr(37, 1) != line.substr(0, 1)) continue;
        const std::string dok = platform::alltrim(line.substr(2, 34)),
                          opis = platform::alltrim(line.substr(39, 55));
        if (dok == "Dokument" && opis == "Opis") continue;
        if (!opis.empty() || entries.empty())
            entries.push_back({dok, opis});
        else
            entries.back().first += " " + dok;
    }
    ASSERT_EQ(entries.size(), 5u) << report;
    const std::string cut = nr.substr(0, 34);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{
                              "Fa " + cut + " " + nr.substr(34), "Dokument poprawny"}))
        << report;
    for (size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].second, "Dokument poprawny") << report;
    }
}

}  // namespace

namespace {

// The run's report as the operator reads it (plain frame characters): its top border, column
// titles and separator above the first entry, one entry per document, and the bottom border
// under the last one, every line 96 wide.
TEST_F(SelectionTable, TheRunReportStandsInItsFrame) {
    namespace term = platform::term;
    const Value graf = mv::value("p_graf");
    mv::assign("p_graf", Value(false));
    keys().keys({term::K_F10, 'T', term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().type("raport.txt");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().pause().key(term::K_ESC);
    const bool ran = exchange::vxml_exp();
    mv::assign("p_graf", graf);
    ASSERT_TRUE(ran);
    std::string report;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().filename() == "raport.txt") {
            std::ifstream in(e.path(), std::ios::binary);
            report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t nl; (nl = report.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = report.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && platform::alltrim(lines.back()).empty()) lines.pop_back();
    const std::string top = "/" + std::string(36, '-') + "-" + std::string(57, '-') + "\\";
    const std::string titles =
        "| " + platform::padc("Dokument", 34) + " | " + platform::padc("Opis", 55) + " |";
    const std::string separator = "|" + std::string(36, '-') + "+" + std::string(57, '-') + "|";
    const std::string bottom = "\\" + std::string(36, '-') + "-" + std::string(57, '-') + "/";
    ASSERT_EQ(lines.size(), 3u + 5u + 1u) << report;
    EXPECT_EQ(lines[0], top) << report;
    EXPECT_EQ(lines[1], titles) << report;
    EXPECT_EQ(lines[2], separator) << report;
    for (size_t i = 3; i < 8; ++i) {
        EXPECT_EQ(lines[i].size(), 96u) << lines[i];
        EXPECT_EQ(lines[i].substr(0, 2), "| ") << lines[i];
        EXPECT_EQ(lines[i].substr(39, 17), "Dokument poprawny") << lines[i];
    }
    EXPECT_EQ(lines.back(), bottom) << report;
}

}  // namespace

namespace {

// A run whose first document cannot be written (a line's goods gone from the stock table) ends
// with that document: its entry says why, no later document is taken into the file or the
// report, and no file is written (nothing asks for its name).
TEST_F(SelectionTable, AFailedDocumentEndsTheRunWithoutAFile) {
    namespace term = platform::term;
    db::WorkArea& p = area("pozycje");
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            platform::val(db::field_text(p, "nr_poz")) == 1)
            break;
    ASSERT_FALSE(p.eof());
    put("pozycje", "material", Value("NIEMA"));
    keys().keys({term::K_F10, 'T', term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().type("raport.txt");
    keys().key(term::K_ENTER);
    keys().pause().key(term::K_ESC);
    ASSERT_TRUE(exchange::vxml_exp());
    std::string report;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().filename() == "raport.txt") {
            std::ifstream in(e.path(), std::ios::binary);
            report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    std::vector<std::string> entries;
    size_t at = 0;
    for (size_t nl; (nl = report.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = report.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An entry: a row of the frame whose document cell is not a border's run of lines.
        if (line.size() == 96 && line.substr(2, 3) != std::string(3, line[3]) &&
            platform::alltrim(line.substr(39, 55)) != "Opis" &&
            !platform::alltrim(line.substr(39, 55)).empty())
            entries.push_back(platform::alltrim(line.substr(39, 55)));
    }
    EXPECT_EQ(entries, std::vector<std::string>{"Brak towaru: NIEMA w mag. 1"}) << report;
    EXPECT_TRUE(std::filesystem::is_empty(out)) << report;
}

}  // namespace
