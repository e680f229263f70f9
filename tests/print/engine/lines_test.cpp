// The template line routines: bracket check and control strings, line fitting, multi-line
// values, conditional lines and footer sections.
#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "print/engine/engine.h"
#include "tests/support/data_folder.h"

using namespace platform;
using print::kCloseMark;
using print::kOpenMark;

namespace {

// The tests share run-wide state, namely the dev_ public variables and the backend's key queue, so
// each one is wrapped in its own run.
class PrintengineLines : public ::testing::Test {
  protected:
    void SetUp() override { zel_test::fresh_run(); }
    void TearDown() override { zel_test::end_run(); }
};

TEST_F(PrintengineLines, BracketCheckMarksPairsAndCountsThem) {
    std::string l = "a{b_on}Razem{b_off}";
    // Starts at -1, a count that cannot occur, so an n left unset would show.
    int n = -1;
    EXPECT_TRUE(print::ile_kodow(l, n, Value(2)));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(l, std::string("a") + kOpenMark + "b_on" + kCloseMark + "Razem" + kOpenMark +
                     "b_off" + kCloseMark);
    std::string plain = "no brackets";
    // n still holds 2 from the line before, so the 0 below proves that the count is written even
    // when there is nothing to count.
    EXPECT_TRUE(print::ile_kodow(plain, n));
    EXPECT_EQ(n, 0);
    // A "}" with no "{" after it closes nothing: it stays in the line as text.
    const struct {
        const char* line;
        int codes;
        std::string marked;
    } text_brackets[] = {
        {"a{b_on}Razem}", 1, std::string("a") + kOpenMark + "b_on" + kCloseMark + "Razem}"},
        {"Razem} }", 0, "Razem} }"},
    };
    for (const auto& c : text_brackets) {
        SCOPED_TRACE(c.line);
        std::string t = c.line;
        EXPECT_TRUE(print::ile_kodow(t, n));
        EXPECT_EQ(n, c.codes);
        EXPECT_EQ(t, c.marked);
    }
}

// Brackets that do not pair up are told each in its own words, and the line is refused.
TEST_F(PrintengineLines, BracketsThatDoNotPairUpAreToldAndRefused) {
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    // In the second case a "{" follows the "}", which makes it an error, whereas "Razem} }" in the
    // test above has no "{" and passes as text.
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"a{b_on Razem", "Brak nawiasu \"}\". Skoryguj format dokumentu."},
        {"a}b_on{ Razem", "Nawias \"}\" nie może poprzedzać nawiasu \"{\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string l = c.line, shown;
        int n = -1;
        // Queued before the call, because the message waits for a key. The action comes ahead of
        // Enter and so reads the screen while the message is still up.
        keys.action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_FALSE(print::ile_kodow(l, n));
        EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        EXPECT_EQ(keys.pending(), 0u);
    }
}

TEST_F(PrintengineLines, ControlStringsReplaceMarksAndTakeNoWidth) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1BE"
    // would be read as one character. "\x1B@" below needs no split, as @ is not a hex digit.
    memvar::declare_public("dev_b_on") = Value(
        "\x1B"
        "E");
    memvar::declare_public("dev_b_off") = Value(
        "\x1B"
        "F");
    memvar::declare_public("dev_k_def") = Value("\x1B@");
    // b_on is looked up as the variable dev_b_on, and BN and "b x n" give the same string. 027069
    // is read as three-digit decimal codes, 27 and 69, which are ESC and E. 1234 does not divide
    // into threes and comes back unchanged.
    struct Case {
        const char* code;
        std::string want;
    } cases[] = {{"b_on",
                  "\x1B"
                  "E"},
                 {"BN",
                  "\x1B"
                  "E"},
                 {"b x n",
                  "\x1B"
                  "E"},
                 {"k_def", "\x1B@"},
                 {"027069",
                  "\x1B"
                  "E"},
                 {"1234", "1234"},
                 {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(print::zobacz_s(c.code), c.want) << c.code;
    std::string line = std::string(1, kOpenMark) + "b_on" + kCloseMark + "Razem" + kOpenMark +
                       "b_off" + kCloseMark;
    // One slot for each of the two codes in the line.
    std::vector<std::string> s(2);
    std::vector<int> p(2, 0);
    int minus = print::zamien_stery(s, p, line);
    EXPECT_EQ(line,
              "\x1B"
              "ERazem\x1B"
              "F");
    // Two control strings of two characters each take no width: 9 characters less 4 leaves the 5
    // of "Razem". Positions count from 1, so the second string starts at 8, after 2 + 5
    // characters.
    EXPECT_EQ(minus, 4);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 8);
    EXPECT_EQ(static_cast<int>(line.size()) - minus, 5);
}

TEST_F(PrintengineLines, CountingAndPositions) {
    // Overlapping matches count: "aa" is found at positions 1 and 2.
    EXPECT_EQ(print::ile_zn("aaa", "aa"), 2);
    EXPECT_EQ(
        print::ile_linijek(std::string(10, 'x') + "\r\n" + std::string(25, 'y') + "\r\nzz", 10), 4);
    EXPECT_EQ(print::atn("@@", "a@@b@@c", Value(2)), 5);
    // There are just two dots, so asking for the third gives 0. Asking for number 0, as below,
    // gives the first one.
    EXPECT_EQ(print::atn(".", "01.02.2024", Value(3)), 0);
    EXPECT_EQ(print::atn(".", "01.02.2024", Value(0)), 3);
    // The break falls on the last blank within the width, here position 8. Without a blank it
    // falls at the full width, as in the next check.
    EXPECT_EQ(print::lamac_l("ABC DEF GHI", 9), 8);
    EXPECT_EQ(print::lamac_l("ABCDEFGHIJ", 5), 5);
    EXPECT_EQ(print::lamac_l(" ABC", 3), 1);
}

TEST_F(PrintengineLines, BlankEquivalentsKeepControlCodes) {
    // Five visible characters, so both results have five blanks; linia_kodow() also keeps the
    // marked code in its place.
    std::string t = std::string("ab") + kOpenMark + "bn" + kCloseMark + "cde";
    EXPECT_EQ(print::pusta_linia(t), "     ");
    EXPECT_EQ(print::linia_kodow(t), std::string("  ") + kOpenMark + "bn" + kCloseMark + "   ");
}

TEST_F(PrintengineLines, FooterSectionsAreFoundByNameIgnoringCase) {
    print::FooterSections a{{"glo", 3}, {"#fz", 2}, {"#op", 5}};
    EXPECT_EQ(print::dl_stopki(a, "#FZ"), 2);
    // Blanks around the name are ignored too, and a section that is not in the list has length 0.
    EXPECT_EQ(print::dl_stopki(a, " #op "), 5);
    EXPECT_EQ(print::dl_stopki(a, "#ro"), 0);
}

}  // namespace
