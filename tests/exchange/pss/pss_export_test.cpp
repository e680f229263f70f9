// The PSS Spolem document file of the demo's saved documents, written as the program writes it
// after a save (WYSTAW_PSSDOK with pss_ifgen set): the records read back field by field and
// checked against the document's line and goods records; the letter standards, the shop's
// sub-folder, refused documents and the settings' repair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "exchange/pss/pss.h"
#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "tests/exchange/edi/export_fixture.h"
#include "tests/support/partner_file.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;

// The records of DOWODY.TXT: each line ended by CR LF, each field by ":".
std::vector<std::vector<std::string>> records(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : zel_test::crlf_lines(text)) {
        std::vector<std::string> f = zel_test::split_fields(line, ':');
        EXPECT_EQ(f.back(), "") << "each field ends with a colon: " << line;
        f.pop_back();
        out.push_back(f);
    }
    return out;
}

class PssExport : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        mv::declare_public("pss_fcat") = Value(out + "/");
        mv::declare_public("pss_ifgen") = Value(2);
        mv::declare_public("pss_stpol") = Value(3);
        exchange::pss::pss_ini();
        // The partner takes numbers of at most 10 characters.
        stand_on("1");
        put("naglowek", "nr_dowodu", Value("FV 1/26"));
    }
    bool run(const std::string& odnosnik, const char* keys = "") {
        stand_on(odnosnik);
        db::areas().select_area(area("naglowek").number());
        platform::term::keyboard(keys);
        return exchange::pss::wystaw_pssdok();
    }
    std::string file(const std::string& name) { return read(out + "/" + name); }
    // The lines of the document as the file writes them: numbered lines in order, then the
    // packaging lines numbered 0.
    std::vector<uint32_t> exported_lines(const std::string& odnosnik) {
        std::vector<uint32_t> numbered, packaging;
        db::WorkArea& p = area("pozycje");
        p.set_order(1);
        for (p.go_top(); !p.eof(); p.skip(1)) {
            if (platform::alltrim(db::field_text(p, "odnosnik")) != odnosnik ||
                db::field_text(p, "zaklad") != "1")
                continue;
            if (std::atoi(platform::alltrim(db::field_text(p, "nr_poz")).c_str()) > 0)
                numbered.push_back(p.recno());
            else if (db::field_text(p, "grupa") == "o")
                packaging.push_back(p.recno());
        }
        numbered.insert(numbered.end(), packaging.begin(), packaging.end());
        return numbered;
    }
};

TEST_F(PssExport, ASavedInvoiceWritesOneRecordPerLineWithTheLinesValues) {
    ASSERT_TRUE(run("1", "N")) << (stdfs::exists(out + "/ERR_PSS.TXT") ? file("ERR_PSS.TXT") : "");
    // The saving editor's area stays selected.
    EXPECT_EQ(db::areas().current_area(), area("naglowek").number());
    const auto recs = records(file("DOWODY.TXT"));
    const std::vector<uint32_t> lines = exported_lines("1");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(recs.size(), lines.size());
    stand_on("1");
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    db::WorkArea& z = area("zaklad");
    ASSERT_TRUE(z.seek(Value(std::string("0001") + "1")));
    for (size_t i = 0; i < recs.size(); ++i) {
        const auto& f = recs[i];
        ASSERT_EQ(f.size(), 17u);
        p.go_to(lines[i]);
        EXPECT_EQ(f[0], platform::alltrim(db::field_text(z, "skrot")));
        EXPECT_EQ(f[1], platform::dtos(db::field_value(n, "data_dok").date()));
        EXPECT_EQ(f[5], db::field_text(p, "grupa") == "o" ? "O" : "T");
        EXPECT_EQ(f[6], platform::alltrim(platform::str(db::field_num(p, "cena_sp"), 15, 2)));
        EXPECT_EQ(f[7], "");
        EXPECT_EQ(f[9], platform::alltrim(platform::str(db::field_num(p, "ilosc"), 15, 3)));
        EXPECT_EQ(f[11], platform::alltrim(db::field_text(n, "nr_dowodu")));
        EXPECT_EQ(f[12], "+");
        EXPECT_EQ(f[14], "S12");
        EXPECT_EQ(f[15], "3");
        EXPECT_FALSE(f[4].empty());
    }
    // A successful export leaves no run description; no temporary file stays.
    EXPECT_FALSE(stdfs::exists(out + "/ERR_PSS.TXT"));
    EXPECT_EQ(std::distance(stdfs::directory_iterator(out), stdfs::directory_iterator()), 1);
}

// The price the settings choose (1 the selling price, 2 the price after the discount), and a
// packaging line (numbered 0) written after the numbered ones as type "O".
TEST_F(PssExport, ThePriceChosenAndThePackagingLineAfterTheNumberedOnes) {
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     1    1")));
    const double cena = db::field_num(p, "cena_sp");
    put("pozycje", "cena_pobon", Value(cena - 1, 13, 2));
    {
        db::AreaGuard g(p.number());
        const Value rec = db::read_rekord();
        ASSERT_TRUE(db::_appe_blan());
        ASSERT_TRUE(db::write_rekord(rec));
        db::put_field(p, "nr_poz", Value("    0"));
        db::put_field(p, "grupa", Value("o"));
        db::put_field(p, "ilosc", Value(3.0, 13, 3));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    for (const int choice : {1, 2}) {
        SCOPED_TRACE(choice);
        mv::assign("pss_cena", Value(choice));
        ASSERT_TRUE(run("1", "N"));
        const auto recs = records(file("DOWODY.TXT"));
        const std::vector<uint32_t> lines = exported_lines("1");
        ASSERT_EQ(recs.size(), lines.size());
        ASSERT_GE(recs.size(), 2u);
        EXPECT_EQ(recs[0][6],
                  platform::alltrim(platform::str(choice == 2 ? cena - 1 : cena, 15, 2)));
        EXPECT_EQ(recs.back()[5], "O");
        EXPECT_EQ(recs.back()[9], "3.000");
        for (size_t i = 0; i + 1 < recs.size(); ++i) EXPECT_EQ(recs[i][5], "T") << i;
    }
}

TEST_F(PssExport, SwitchedOffOrKindNotChosenWritesNothingAndAsksNothing) {
    mv::assign("pss_ifgen", Value(1));
    EXPECT_TRUE(run("1", "N"));
    EXPECT_TRUE(stdfs::is_empty(out));
    mv::assign("pss_ifgen", Value(2));
    mv::assign("pss_doki", Value("Xx ,"));
    EXPECT_TRUE(run("1", "N"));
    EXPECT_TRUE(stdfs::is_empty(out));
    // Asked, and answered no.
    mv::assign("pss_doki", Value(""));
    mv::assign("pss_ifgen", Value(3));
    EXPECT_TRUE(run("1", "N"));
    EXPECT_TRUE(stdfs::is_empty(out));
}

TEST_F(PssExport, TheLettersOfEachStandard) {
    const int own = static_cast<int>(mv::num("p_pol", platform::text::kLatin2));
    stand_on("1");
    const std::vector<uint32_t> lines = exported_lines("1");
    ASSERT_FALSE(lines.empty());
    // The first line's goods name made to carry the 18 letters of the data.
    db::WorkArea& p = area("pozycje");
    p.go_to(lines[0]);
    const std::string key =
        std::string("0001") + "1" + "11" + db::field_text(p, "material") +
        platform::str(mv::log("sp_ceny") ? db::field_num(p, "cena") : 0, 13, 2) +
        platform::str(db::field_num(p, "magazyn"), 3);
    area("stan_mag").set_order(2);
    ASSERT_TRUE(area("stan_mag").seek(Value(platform::text::_pl(key))));
    put("stan_mag", "nazwa_mat", Value(std::string("Z").append(platform::text::daj_pol(own))));
    const struct {
        int stpol;
        int letters;
    } cases[] = {{1, platform::text::kNoPolish},
                 {2, platform::text::kMazovia},
                 {3, platform::text::kLatin2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stpol);
        clear_out();
        mv::assign("pss_stpol", Value(c.stpol));
        ASSERT_TRUE(run("1"));
        const auto recs = records(file("DOWODY.TXT"));
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(recs[0][4], std::string("Z").append(platform::text::daj_pol(c.letters)));
        EXPECT_EQ(recs[0][15], std::to_string(c.stpol));
    }
}

TEST_F(PssExport, TheShopsSubFolder) {
    stand_on("1");
    ASSERT_TRUE(
        area("kontrahe").seek(Value("0001" + db::field_text(area("naglowek"), "kontrahent"))));
    put("kontrahe", "symb_sklep", Value("SKLEP1"));
    // The sub-folder must exist: without it nothing is written, and that is said.
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(run("1"));
    EXPECT_NE(said.find("Niepoprawny katalog do zapisu plików"), std::string::npos) << said;
    EXPECT_TRUE(stdfs::is_empty(out));
    stdfs::create_directory(out + "/SKLEP1");
    EXPECT_TRUE(run("1"));
    const auto recs = records(read(out + "/SKLEP1/DOWODY.TXT"));
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0][14], "SKLEP1");
    // A symbol that would lead out of the output folder is refused.
    stand_on("1");
    ASSERT_TRUE(
        area("kontrahe").seek(Value("0001" + db::field_text(area("naglowek"), "kontrahent"))));
    put("kontrahe", "symb_sklep", Value("..\\"));
    EXPECT_FALSE(run("1", "\r"));
    EXPECT_FALSE(stdfs::exists(dir + "/DOWODY.TXT"));
}

// The export asked for after a save ("Tak" to the question) into an output folder that is not
// there writes nothing and says so, as the batch export does.
TEST_F(PssExport, AMissingOutputFolderAfterTheQuestionIsSaid) {
    mv::assign("pss_ifgen", Value(3));
    mv::assign("pss_fcat", Value(out + "/brak/"));
    std::string said;
    keys().key('T');
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(run("1"));
    EXPECT_NE(said.find("Niepoprawny katalog do zapisu plików"), std::string::npos) << said;
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(stdfs::is_empty(out));
}

TEST_F(PssExport, ARefusedLineLeavesTheLastFileAndSaysWhy) {
    ASSERT_TRUE(run("1"));
    const std::string first = file("DOWODY.TXT");
    stand_on("1");
    const std::vector<uint32_t> lines = exported_lines("1");
    ASSERT_GE(lines.size(), 1u);
    area("pozycje").go_to(lines.back());
    const std::string vat = db::field_text(area("pozycje"), "vat_symbol");
    put("pozycje", "vat_symbol", Value("A"));
    // Not viewed: the run description stays.
    EXPECT_FALSE(run("1", "N"));
    EXPECT_EQ(file("DOWODY.TXT"), first);
    const std::string err = file("ERR_PSS.TXT");
    EXPECT_NE(err.find("Nieokres`lona stawka VAT!"), std::string::npos) << err;
    EXPECT_EQ(err.find("Eksport poprawnie wykonany"), std::string::npos);
    // A number of 11 characters refuses the document at its first line.
    area("pozycje").go_to(lines.back());
    put("pozycje", "vat_symbol", Value(vat));
    stand_on("1");
    put("naglowek", "nr_dowodu", Value("FV 1/2026/1"));
    EXPECT_FALSE(run("1", "N"));
    EXPECT_EQ(file("DOWODY.TXT"), first);
    EXPECT_NE(file("ERR_PSS.TXT").find("Numer dokumentu nie mox`e przekroczyc` 10 znako`w!"),
              std::string::npos)
        << file("ERR_PSS.TXT");
}

// The VAT rate of a record (the exempt symbol B as "ZW", any other the rate's percentage), the
// unit price of a document priced gross made net (12.30 less its 23% share, 2.30: 10.00) and
// the document type by the kind's VAT register (blank or RN "D", any other "V").
TEST_F(PssExport, TheVatRateThePriceOfAGrossDocumentAndTheDocumentType) {
    db::WorkArea& p = area("pozycje");
    db::WorkArea& d = area("dokument");
    p.set_order(1);
    d.set_order(1);
    stand_on("1");
    ASSERT_TRUE(d.seek(Value("00011" + db::field_text(area("naglowek"), "dokument"))));
    const std::string ewid = db::field_text(d, "rodz_ewid");
    const struct {
        const char* symbol;
        bool gross;
        const char* rodz_ewid;
        const char* rate;
        const char* price;
        const char* type;
    } cases[] = {{"B", false, "  ", "ZW", "12.30", "D"},
                 {"S", false, "RN", "23", "12.30", "D"},
                 {"T", false, "FV", "8", "12.30", "V"},
                 {"S", true, "FV", "23", "10.00", "V"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + (c.gross ? " gross" : " net"));
        stand_on("1");
        put("naglowek", "od_brutta", Value(c.gross));
        put("dokument", "rodz_ewid", Value(c.rodz_ewid));
        ASSERT_TRUE(p.seek(Value("00011     1    1")));
        put("pozycje", "vat_symbol", Value(c.symbol));
        put("pozycje", "cena_sp", Value(12.30, 13, 2));
        ASSERT_TRUE(run("1", "N"))
            << (stdfs::exists(out + "/ERR_PSS.TXT") ? file("ERR_PSS.TXT") : "");
        const auto recs = records(file("DOWODY.TXT"));
        ASSERT_FALSE(recs.empty());
        ASSERT_EQ(recs[0].size(), 17u);
        EXPECT_EQ(recs[0][10], c.rate);
        EXPECT_EQ(recs[0][6], c.price);
        EXPECT_EQ(recs[0][13], c.type);
    }
    stand_on("1");
    ASSERT_TRUE(d.seek(Value("00011" + db::field_text(area("naglowek"), "dokument"))));
    put("dokument", "rodz_ewid", Value(ewid));
}

TEST_F(PssExport, ASecondExportReplacesTheFirstFile) {
    ASSERT_TRUE(run("1"));
    stand_on("1");
    put("naglowek", "nr_dowodu", Value("FV 2/26"));
    ASSERT_TRUE(run("1"));
    const auto recs = records(file("DOWODY.TXT"));
    ASSERT_FALSE(recs.empty());
    for (const auto& r : recs) EXPECT_EQ(r[11], "FV 2/26");
}

// The batch over two marked documents: one file of both, an entry of each in the description.
TEST_F(PssExport, TheBatchWritesTheMarkedDocumentsIntoOneFile) {
    using platform::term::K_DOWN;
    using platform::term::K_ENTER;
    std::set<std::string> numbers;
    db::WorkArea& n = area("naglowek");
    n.set_order(0);
    for (n.go_top(); !n.eof(); n.skip(1)) {
        const std::string nr = std::string("N").append(std::to_string(n.recno()));
        put("naglowek", "nr_dowodu", Value(nr));
        numbers.insert(nr);
    }
    db::areas().select_area(n.number());
    keys().key(platform::term::K_F6).key(' ').key(K_DOWN).key(' ').key(K_ENTER);
    keys().key(platform::term::K_F10).key('N');
    for (int i = 0; i < 6; ++i) keys().action([] {}).key(platform::term::K_ESC);
    try {
        exchange::pss::gendok2pss();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
    }
    const std::string err = file("ERR_PSS.TXT");
    size_t entries = 0;
    for (size_t at = err.find("Dokument: "); at != std::string::npos;
         at = err.find("Dokument: ", at + 1))
        ++entries;
    EXPECT_EQ(entries, 2u) << err;
    std::set<std::string> written;
    for (const auto& r : records(file("DOWODY.TXT"))) {
        ASSERT_EQ(r.size(), 17u);
        EXPECT_TRUE(numbers.count(r[11])) << r[11];
        written.insert(r[11]);
    }
    EXPECT_FALSE(written.empty()) << err;
}

// The batch started with no range and no document marked asks before exporting everything,
// "no" preselected: Enter declines, and neither file is left behind.
TEST_F(PssExport, TheBatchOverEveryDocumentAsksFirstAndEnterDeclines) {
    db::areas().select_area(area("naglowek").number());
    std::string asked;
    keys().key(platform::term::K_F10);
    keys().action([&] { asked = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    for (int i = 0; i < 6; ++i) keys().action([] {}).key(platform::term::K_ESC);
    try {
        exchange::pss::gendok2pss();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
    }
    EXPECT_NE(asked.find("dla wszystkich dokumentów ?"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Spowoduje to utworzenie pliku PSS"), std::string::npos) << asked;
    EXPECT_TRUE(stdfs::is_empty(out));
}

TEST_F(PssExport, TheMarkingField) {
    stand_on("1");
    ASSERT_TRUE(
        area("kontrahe").seek(Value("0001" + db::field_text(area("naglowek"), "kontrahent"))));
    put("kontrahe", "uwagi1", Value("PSS"));
    mv::assign("pss_znpole", Value("UWAGI1"));
    mv::assign("pss_znwart", Value("pss"));
    EXPECT_TRUE(run("1"));
    EXPECT_TRUE(stdfs::is_empty(out)) << "the case of the marking counts";
    mv::assign("pss_znwart", Value("PSS"));
    EXPECT_TRUE(run("1"));
    EXPECT_TRUE(stdfs::exists(out + "/DOWODY.TXT"));
    // The customer's field is cut to the marking value's length: PSS1 carries the marking PSS;
    // blanks count, so " PSS" is not the field's "PSS ".
    put("kontrahe", "uwagi1", Value("PSS1"));
    clear_out();
    EXPECT_TRUE(run("1"));
    EXPECT_TRUE(stdfs::exists(out + "/DOWODY.TXT")) << "PSS1 cut to PSS";
    put("kontrahe", "uwagi1", Value("PSS"));
    mv::assign("pss_znwart", Value(" PSS"));
    clear_out();
    EXPECT_TRUE(run("1"));
    EXPECT_TRUE(stdfs::is_empty(out)) << "the blanks of the marking count";
}

// The settings screen's folder field refuses a folder that is not there (the default "PSS\" on
// a new data folder) and says why, keeping what was typed; an existing one is taken and saved.
TEST_F(PssExport, TheFolderFieldSaysWhyItRefusesAFolder) {
    mv::release_publics("pss_*");
    exchange::pss::pss_ini();
    ASSERT_FALSE(stdfs::exists(platform::fs::map_path("PSS")));
    std::string said, kept;
    keys().key(platform::term::K_DOWN).key(platform::term::K_ENTER);
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys().action([&] { kept = platform::term::screen_text(); });
    keys().key(platform::term::K_HOME).key(platform::term::K_CTRL_Y).type(out);
    keys().key(platform::term::K_ENTER).key(platform::term::K_CTRL_W);
    ASSERT_TRUE(exchange::pss::par_pss());
    EXPECT_NE(said.find("Niepoprawny katalog do zapisu plików"), std::string::npos) << said;
    EXPECT_NE(said.find("Katalog: PSS\\"), std::string::npos) << said;
    EXPECT_NE(kept.find("PSS\\"), std::string::npos) << kept;
    EXPECT_EQ(mv::text("pss_fcat"), out + "\\");
}

TEST_F(PssExport, SettingsOfAWrongTypeOrRangeGetTheirDefaults) {
    mv::release_publics("pss_*");
    exchange::pss::pss_ini();
    EXPECT_EQ(mv::num("pss_stpol"), 1);
    EXPECT_EQ(mv::text("pss_fcat"), "PSS\\");
    EXPECT_EQ(mv::num("pss_ifgen"), 1);
    EXPECT_EQ(mv::num("pss_pskrot"), 1);
    EXPECT_EQ(mv::text("pss_znpole"), "");
    mv::assign("pss_stpol", Value("2"));
    mv::assign("pss_cena", Value(3));
    mv::assign("pss_ifgen", Value(2));
    const std::string f = exchange::pss::pss_settings_file();
    stdfs::create_directories(stdfs::path(platform::fs::map_path(f)).parent_path());
    ASSERT_TRUE(platform::save_memvars(platform::fs::map_path(f), "pss_*"));
    mv::release_publics("pss_*");
    exchange::pss::pss_ini();
    EXPECT_EQ(mv::num("pss_stpol"), 1);
    EXPECT_EQ(mv::num("pss_cena"), 1);
    EXPECT_EQ(mv::num("pss_ifgen"), 2);
}

// The settings' choices are positions in their lists: a fraction in the file (written by hand
// or by another program) is no position and reads as the default, as a value out of range does.
// With "export after issuing" at 1.5 a saved document would have gone out while the settings
// screen showed "Nie".
TEST_F(PssExport, AFractionInTheSettingsFileIsNoChoice) {
    mv::assign("pss_stpol", Value(2.5));
    mv::assign("pss_ifgen", Value(1.5));
    mv::assign("pss_cena", Value(1.5));
    mv::assign("pss_pskrot", Value(3.5));
    const std::string f = exchange::pss::pss_settings_file();
    stdfs::create_directories(stdfs::path(platform::fs::map_path(f)).parent_path());
    ASSERT_TRUE(platform::save_memvars(platform::fs::map_path(f), "pss_*"));
    // The export after a save restores the file itself.
    EXPECT_TRUE(run("1", "N"));
    EXPECT_TRUE(stdfs::is_empty(out));
    for (const char* name : {"pss_stpol", "pss_ifgen", "pss_cena", "pss_pskrot"})
        EXPECT_EQ(mv::num(name), 1) << name;
    // Whole numbers in range stay as the file gives them.
    mv::assign("pss_ifgen", Value(2));
    mv::assign("pss_pskrot", Value(4));
    ASSERT_TRUE(platform::save_memvars(platform::fs::map_path(f), "pss_*"));
    exchange::pss::pss_ini();
    EXPECT_EQ(mv::num("pss_ifgen"), 2);
    EXPECT_EQ(mv::num("pss_pskrot"), 4);
}

// A marking typed on the settings screen is kept padded to its field's width, so the export
// takes the customers whose field holds that value and nothing after it: "PSS" typed marks a
// customer of "PSS", not one of "PSS1".
TEST_F(PssExport, AMarkingTypedOnTheScreenIsTheFieldsWholeValue) {
    stand_on("1");
    ASSERT_TRUE(
        area("kontrahe").seek(Value("0001" + db::field_text(area("naglowek"), "kontrahent"))));
    put("kontrahe", "uwagi1", Value("PSS1"));
    mv::assign("pss_znpole", Value("UWAGI1"));
    mv::assign("pss_znwart", Value(""));
    for (int i = 0; i < 6; ++i) keys().key(platform::term::K_DOWN);  // to the marking value
    keys().type("PSS").key(platform::term::K_CTRL_W);
    ASSERT_TRUE(exchange::pss::par_pss());
    EXPECT_EQ(keys().pending(), 0u);
    const int width = db::field_width(area("kontrahe"), "uwagi1");
    EXPECT_EQ(mv::text("pss_znwart"), platform::padr("PSS", width));
    EXPECT_TRUE(run("1"));
    EXPECT_TRUE(stdfs::is_empty(out)) << "PSS1 is not the marking PSS";
    put("kontrahe", "uwagi1", Value("PSS"));
    EXPECT_TRUE(run("1"));
    EXPECT_TRUE(stdfs::exists(out + "/DOWODY.TXT"));
}

}  // namespace

// The widest values come back whole: the goods name, barcode, PKWiU and SWW of the line's goods
// card in the full widths of their fields, the branch's name as the supplier marking, the
// widest price of a line (9 999 999 999.99) and quantity (9 999 999.999) in their digits.
TEST_F(PssExport, TheWidestValuesComeBackWhole) {
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     1    1")));
    const std::string material = db::field_text(p, "material");
    put("pozycje", "cena_sp", Value(9999999999.99, 13, 2));
    put("pozycje", "ilosc", Value(9999999.999, 13, 5));
    std::map<std::string, std::string> v;
    db::WorkArea& s = area("stan_mag");
    for (const char* f : {"nazwa_mat", "kodpaskowy", "pkwiu", "sww"})
        v[f] = f == std::string("nazwa_mat") ? zel_test::polish_letters(db::field_width(s, f))
                                             : std::string(db::field_width(s, f), '7');
    int cards = 0;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (s.table().deleted() || db::field_text(s, "material") != material) continue;
        ++cards;
        for (const auto& [f, t] : v) put("stan_mag", f.c_str(), Value(t));
    }
    ASSERT_GT(cards, 0);
    db::WorkArea& z = area("zaklad");
    ASSERT_TRUE(z.seek(Value(std::string("0001") + "1")));
    const std::string nazwa = zel_test::polish_letters(db::field_width(z, "nazwa"));
    put("zaklad", "nazwa", Value(nazwa));
    mv::assign("pss_pskrot", Value(2));
    ASSERT_TRUE(run("1", "N")) << (stdfs::exists(out + "/ERR_PSS.TXT") ? file("ERR_PSS.TXT") : "");
    const auto recs = records(file("DOWODY.TXT"));
    ASSERT_FALSE(recs.empty());
    const auto& f = recs[0];
    ASSERT_EQ(f.size(), 17u);
    auto letters = [](const std::string& t) {
        return exchange::pss::pss_letters(platform::alltrim(t));
    };
    EXPECT_EQ(f[0], letters(nazwa));
    EXPECT_EQ(f[2], v["kodpaskowy"]);
    EXPECT_EQ(f[3], v["pkwiu"]);
    EXPECT_EQ(f[4], letters(v["nazwa_mat"]));
    EXPECT_EQ(f[6], "9999999999.99");
    EXPECT_EQ(f[9], "9999999.999");
    EXPECT_EQ(f[16], v["sww"]);
}
