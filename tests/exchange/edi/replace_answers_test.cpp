// The answers to "Czy zastapic istniejacy plik ?" within one run of an export over documents:
// "Wszystkie Tak" replaces the file it was given for and every later existing file of the run
// without asking again, "Wszystkie Nie" keeps them all; after the run each call asks afresh.
// The run report's heading, foot and rows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/text/polish.h"
#include "exchange/edi/edi_export.h"
#include "exchange/run_frame.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/print_dev.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using export_test::ExportTest;
using platform::Value;
namespace mv = platform::memvar;
namespace t = platform::term;

class ReplaceAnswers : public ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        mv::declare_public("xml_fcat") = Value(out + "/");
        for (const char* f : {"a1.xml", "a2.xml", "a3.xml"}) std::ofstream(out + "/" + f) << "x";
    }
};

TEST_F(ReplaceAnswers, AnAnswerForAllHoldsForTheRestOfTheRun) {
    struct Case {
        int button;           // 3 "Wszystkie Tak", 4 "Wszystkie Nie"
        const char* expected;  // the name of each later file ("" kept)
    } cases[] = {{3, ".xml"}, {4, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        mv::PrivateScope run;
        run.declare("_xml_pyt", Value(0));
        t::clear_keyboard();
        for (int i = 1; i < c.button; ++i) t::push_key(t::K_RIGHT);
        t::push_key(t::K_ENTER);
        const std::string first = exchange::ustal_nazwe("A1", 1);
        EXPECT_EQ(first, c.button == 3 ? "a1.xml" : "");
        EXPECT_TRUE(t::take_buffer().empty());
        // No key left: a question now would not be answered.
        for (const char* dok : {"A2", "A3"}) {
            const std::string name = exchange::ustal_nazwe(dok, 1);
            EXPECT_EQ(name, *c.expected ? platform::text::_lower(dok) + c.expected : "") << dok;
        }
        EXPECT_EQ(mv::num("_xml_pyt"), c.button);
    }
    // Outside a run the question is asked again: "Nie" keeps the file.
    t::clear_keyboard();
    t::push_key(t::K_RIGHT);
    t::push_key(t::K_ENTER);
    EXPECT_EQ(exchange::ustal_nazwe("A1", 1), "");
    EXPECT_TRUE(t::take_buffer().empty());
}

}  // namespace

// The run report: its first call sets up the heading and the page foot (every line 96 wide)
// even without a row; a row is printed only with both texts, its columns 34 and 55 wide, a text
// wider than its column continued on the rows under it; an Esc waiting before a row is waiting
// there again after it, other keys waiting are gone.
class RunReport : public export_test::ExportTest {};

TEST_F(RunReport, TheHeadingComesFirstAndARowNeedsBothTexts) {
    namespace mv = platform::memvar;
    namespace tk = platform::tk;
    namespace term = platform::term;
    const std::string folder = out;
    const std::string before = tk::report_folder();
    tk::set_report_folder(folder);
    {
        mv::PrivateScope scope;
        mv::declare_public("p_graf") = platform::Value(false);
        exchange::declare_frame_characters(scope);
        scope.declare("_xml_druk", platform::Value(false));
        scope.declare("dev_tytul", platform::Value::array());
        scope.declare("dev_stopka", platform::Value::array({platform::Value("stara stopka")}));
        tk::choose_device(tk::Device::File, "raport.txt");
        ASSERT_TRUE(tk::dev_open());
        exchange::rap_opis("Fa 1", "");
        EXPECT_TRUE(mv::log("_xml_druk"));
        const platform::Value& t = *mv::find("dev_tytul");
        ASSERT_EQ(t.arr().size(), 3u);
        EXPECT_EQ(t.arr()[0].str(), "/" + std::string(36, '-') + "-" + std::string(57, '-') + "\\");
        EXPECT_EQ(t.arr()[1].str(), "| " + platform::padc("Dokument", 34) + " | " +
                                        platform::padc("Opis", 55) + " |");
        EXPECT_EQ(t.arr()[2].str(), "|" + std::string(36, '-') + "+" + std::string(57, '-') + "|");
        const platform::Value& s = *mv::find("dev_stopka");
        ASSERT_EQ(s.arr().size(), 1u);
        EXPECT_EQ(s.arr()[0].str(), "\\" + std::string(36, '-') + "-" + std::string(57, '-') + "/");
        for (const platform::Value& l : t.arr()) EXPECT_EQ(l.str().size(), 96u);
        exchange::rap_opis("", "bez dokumentu");
        term::keyboard(std::string("\x1b") + "xy");
        exchange::rap_opis("Fa 2" + std::string(40, '2'), "Wyeksportowany do pliku: fa2.xml");
        EXPECT_EQ(term::nextkey(), term::K_ESC);
        term::clear_keyboard();
        // Once set up, the heading is not added again.
        exchange::rap_opis("Fa 3", "Dokument istnieje na dysku. Aktualizacja anulowana.");
        EXPECT_EQ(mv::find("dev_tytul")->arr().size(), 3u);
        ASSERT_TRUE(tk::dev_close());
    }
    tk::set_report_folder(before);
    std::ifstream in(folder + "/raport.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = platform::text::to_utf8(ss.str(), tk::file_codepage());
    EXPECT_EQ(text.find("Fa 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("bez dokumentu"), std::string::npos) << text;
    // A document wider than its 34 columns continues on the rows under its entry (broken at its
    // blank, then at the width), nothing of it cut; the outcome stands on the entry's first row.
    const std::string blank55(55, ' '), lines = platform::strtran(text, "\r\n", "\n");
    EXPECT_NE(lines.find("| Fa" + std::string(33, ' ') + "| " +
                         platform::padr("Wyeksportowany do pliku: fa2.xml", 55) + " |\n| " +
                         std::string(34, '2') + " | " + blank55 + " |\n| " +
                         platform::padr(std::string(7, '2'), 34) + " | " + blank55 + " |\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("| Fa 3"), std::string::npos) << text;
}

// With a file named DEBUG in the current folder the end of an XML export shows the file it
// wrote, or says there is none; a PC-Market export's end shows nothing. The XML file's name
// is emptied either way.
TEST_F(RunReport, TheTestViewerOfAnExportsEndIsTheXmlFormatsOnly) {
    namespace mv = platform::memvar;
    namespace term = platform::term;
    mv::declare_public("xml_fcat") = Value(out + "/");
    mv::declare_public("pcm_fcat") = Value(out + "/");
    std::ofstream(dir + "/DEBUG") << "";
    struct Case {
        int format;
        bool told;
    } const cases[] = {{2, false}, {6, true}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        mv::PrivateScope scope;
        scope.declare("cxmlfile1", Value(""));
        std::string opis;
        if (c.format != 6) {
            ASSERT_TRUE(exchange::zrob_baze("dbgx", c.format, opis)) << opis;
        }
        std::string shown;
        if (c.told) keys().action([&shown] { shown = term::screen_text(); }).key(term::K_ENTER);
        exchange::usun_baze("dbgx", Value(false), c.format);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(shown.find("Brak pliku eksportu !") != std::string::npos, c.told) << shown;
        EXPECT_EQ(mv::text("cxmlfile1"), "");
    }
    std::filesystem::remove(dir + "/DEBUG");
}
