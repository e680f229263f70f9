// The file layer of the EDI++ export: the settings loaded with their defaults, a run's export
// file and log made through the start dialogs, written line by line (letters converted, CR LF)
// and put under their names only when closed whole; the log's entries; the names fitted to a
// width; a folder that does not exist stops the run before any file.
#include <gtest/gtest.h>

#include <filesystem>

#include "documents/settings_loaders.h"
#include "exchange/edipp/edipp_files.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;

class EdiFiles : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        exchange::edi_ini();
        mv::declare_public("edi_fcat") = Value(out + "/");
    }
    std::vector<std::string> files() {
        std::vector<std::string> n;
        for (const auto& e : stdfs::directory_iterator(out)) n.push_back(e.path().filename());
        std::sort(n.begin(), n.end());
        return n;
    }
};

}  // namespace

TEST_F(EdiFiles, TheSettingsStartWithTheirDefaults) {
    for (const char* v : {"edi_stpol", "edi_fcat", "edi_kodid", "edi_nrfozdok"})
        platform::memvar::release_publics(v);
    exchange::edi_ini();
    EXPECT_EQ(mv::num("edi_stpol"), 1);
    EXPECT_EQ(mv::text("edi_fcat"), "EDI\\");
    EXPECT_EQ(mv::text("edi_kodid"), "VORNA");
    EXPECT_TRUE(mv::log("edi_nrfozdok"));
}

// A run's files: nothing under the final names until they are closed; then the export file of
// converted lines ended by CR LF and the log with its head and entries.
TEST_F(EdiFiles, ARunWritesItsFilesWholeUnderTheirNames) {
    mv::declare_public("edi_stpol") = Value(2);
    exchange::RunFile we, errwe;
    std::string name;
    Value od, do_;
    std::string screen;
    platform::tk::pikedycja(false);  // the fields edited, not only shown
    keys().key(platform::term::K_CTRL_Y).type("EKSPORT").keys({13, 13, 13});
    keys().action([&] { screen = platform::term::screen_text(); }).key(27);
    ASSERT_TRUE(exchange::zrob_pliki(we, errwe, name, od, do_)) << screen;
    EXPECT_EQ(name, "EKSPORT.epp");
    const std::string l2 = platform::text::daj_pol(2);
    Value blad;
    ASSERT_TRUE(exchange::zap_linia(we, "[INFO]", blad));
    ASSERT_TRUE(exchange::zap_linia(we, std::string("\"") + l2[9] + l2[6] + "\",1,2", blad));
    ASSERT_TRUE(
        exchange::err_write(errwe, "  Modul: [INFO] ", Value::array({Value("A"), Value("B")})));
    EXPECT_TRUE(files().size() == 2 && files()[0][0] == '.') << "a file under its own name early";
    platform::term::keyboard("N");
    bool closing = false;
    exchange::zamk_pliki(we, errwe, name, [&](exchange::RunFile& w, exchange::RunFile&) {
        closing = true;
        return w.write("\r\n[KONIEC]\r\n");
    });
    EXPECT_TRUE(closing);
    EXPECT_EQ(files(), (std::vector<std::string>{"EKSPORT.epp", "ERR_EDI.TXT"}));
    EXPECT_EQ(read(out + "/EKSPORT.epp"), "[INFO]\r\n\"\xB9\x8C\",1,2\r\n\r\n[KONIEC]\r\n");
    const std::string log = read(out + "/ERR_EDI.TXT");
    EXPECT_EQ(log.rfind("Data: ", 0), 0u) << log;
    EXPECT_NE(log.find("\r\n\r\nEksport danych do pliku w formacie EDI++\r\n\r\nModul: [INFO]   "
                       "A\r\n   B\r\n"),
              std::string::npos)
        << log;
}

// With the Latin 2 standard the file holds the letters of code page 852 whatever standard the
// data keep them in: A ogonek is byte A4, s acute 98 (the code page's own table).
TEST_F(EdiFiles, ALatin2FileHoldsTheLettersOfCodePage852) {
    const double p_pol = mv::num("p_pol", 2);
    mv::declare_public("edi_stpol") = Value(1);
    for (const int data : {platform::text::kMazovia, platform::text::kLatin2}) {
        SCOPED_TRACE(data);
        mv::assign("p_pol", Value(data));
        const std::string l = platform::text::daj_pol(data);
        EXPECT_EQ(exchange::edi_konwert(std::string("\"") + l[0] + l[15] + "\",1"),
                  "\"\xA4\x98\",1");
    }
    mv::assign("p_pol", Value(p_pol));
}

// Latin 2 keeps the data's letters; an export file given up is removed whole.
TEST_F(EdiFiles, AnUnfinishedExportLeavesNoFile) {
    exchange::RunFile we, errwe;
    std::string name;
    Value od, do_;
    platform::term::keyboard("\r\r\r");
    ASSERT_TRUE(exchange::zrob_pliki(we, errwe, name, od, do_));
    EXPECT_EQ(name, "EX" + platform::dtos(platform::today()) + ".epp");
    const std::string l2 = platform::text::daj_pol(2);
    Value blad;
    ASSERT_TRUE(exchange::zap_linia(we, l2, blad));
    exchange::usun_pliki(we, errwe);
    EXPECT_TRUE(files().empty());
}

TEST_F(EdiFiles, AMissingFolderStopsTheRunBeforeAnyFile) {
    mv::declare_public("edi_fcat") = Value(out + "/none/");
    exchange::RunFile we, errwe;
    std::string name;
    Value od, do_;
    platform::term::keyboard("\r");
    EXPECT_FALSE(exchange::zrob_pliki(we, errwe, name, od, do_));
    EXPECT_FALSE(we.open());
    EXPECT_TRUE(files().empty());
}

TEST(ObetnijNaz, NamesAreFittedAtAWordBoundary) {
    const Value del = Value::array({Value("\""), Value(",")});
    struct Case {
        const char* name;
        int width;
        const char* want;
    } const cases[] = {
        {"Nowak, Jan", 40, "Nowak  Jan"},
        {"Hurtownia Spozywcza Nowak", 20, "Hurtownia Spozywcza"},
        {"ABC DEFGHI", 10, "ABC"},
        {"ABCDEFGHIJKL", 10, "ABCDEFGHIJ"},
        {"\"Kram\" s.c.", 40, "Kram  s.c."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exchange::obetnij_naz(c.name, c.width, del), c.want) << c.name;
    EXPECT_EQ(
        exchange::obetnij_naz("Jan\r\nNowak", 40, Value::array({Value("\r\n"), Value("\x8D\n")})),
        "Jan Nowak");
}
