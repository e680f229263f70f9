// The answers to "Czy zastapic istniejacy plik ?" within one run of an export over documents:
// "Wszystkie Tak" replaces the file it was given for and every later existing file of the run
// without asking again, "Wszystkie Nie" keeps them all; after the run each call asks afresh.
#include <gtest/gtest.h>

#include <fstream>

#include "exchange/edi/edi_export.h"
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
