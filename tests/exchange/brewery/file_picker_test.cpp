// The brewery exchange's file picker and the FTP password check on the virtual console.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exchange/brewery/file_picker.h"
#include "exchange/brewery/ftp_link.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;
namespace sfs = std::filesystem;

namespace {

class Brewery3Picker : public ReservationsTest {
  protected:
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
};

TEST_F(Brewery3Picker, FilesAreListedByNameAndTheChosenOneHandedBack) {
    const sfs::path folder = sfs::path(dir) / "import";
    sfs::create_directories(folder);
    for (const char* n : {"B.TXT", "A.TXT", "C.TXT", "X.CSV"}) std::ofstream(folder / n) << n;
    set("p_query", Value(1));
    std::string shown, name = "x";
    keys().action([&] { shown = term::screen_text(); }).key(term::K_DOWN).key(term::K_ENTER);
    ASSERT_TRUE(exchange::brewery::daj_plikim(folder.string() + "/", name, Value("TXT")));
    EXPECT_EQ(name, "B.TXT");  // the second of the list in name order
    EXPECT_LT(shown.find(" A.TXT"), shown.find(" B.TXT")) << shown;
    EXPECT_EQ(shown.find("X.CSV"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Wybór pliku z importem danych"), std::string::npos) << shown;
    EXPECT_NE(shown.find("F4-Podgląd"), std::string::npos) << shown;
    // Esc gives nothing.
    keys().key(term::K_ESC);
    EXPECT_FALSE(exchange::brewery::daj_plikim(folder.string() + "/", name, Value("TXT")));
    EXPECT_EQ(name, "");
    EXPECT_EQ(keys().pending(), 0u);
}

// A file whose name takes the whole column of 40: the row fits the screen with its time whole
// (the name's column gives way), and the file handed back is named whole.
TEST_F(Brewery3Picker, ALongNameLeavesTheTimeWholeAndIsHandedBackWhole) {
    const sfs::path folder = sfs::path(dir) / "import-dlugie";
    sfs::create_directories(folder);
    const std::string name = "dostawa-hurtowni-piwa-2026-03-14-nr00.TXT";  // 41
    ASSERT_GE(name.size(), 40u);
    std::ofstream(folder / name) << "x";
    set("p_query", Value(1));
    std::string shown, got;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(exchange::brewery::daj_plikim(folder.string() + "/", got, Value("TXT")));
    EXPECT_EQ(got, name);
    std::string row;
    std::istringstream lines(shown);
    for (std::string l; std::getline(lines, l);)
        if (l.find("dostawa-hurtowni") != std::string::npos) row = l;
    // The time ends "hh:mm:ss " inside the frame.
    const size_t bar = row.rfind("│ ");
    ASSERT_NE(bar, std::string::npos) << shown;
    const std::string time = row.substr(bar + std::string("│ ").size(), 8);
    EXPECT_EQ(time.size(), 8u) << row;
    EXPECT_EQ(time[2], ':') << row;
    EXPECT_EQ(time[5], ':') << row;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(time[6])) &&
                std::isdigit(static_cast<unsigned char>(time[7])))
        << row;
    EXPECT_EQ(keys().pending(), 0u);
}

// F4 shows the highlighted file to an operator the level-1 bar leaves free, then the list is
// read again with the same row highlighted; a barred operator is told and sees nothing.
TEST_F(Brewery3Picker, F4ShowsTheHighlightedFileOnlyToAnOperatorNotBarred) {
    const sfs::path folder = sfs::path(dir) / "import";
    sfs::create_directories(folder);
    for (const char* n : {"A.TXT", "B.TXT"}) std::ofstream(folder / n) << "zawartosc " << n;
    set("p_query", Value(1));
    struct Case {
        const char* blokady;
        bool shown;
    } cases[] = {{"NN", true}, {"NT", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blokady);
        platform::suite::Operator op;
        op.numer = 3;
        op.nazwisko = "Nowak";
        op.uprawn = 1;
        op.blokady = c.blokady;
        platform::suite::set_operator(op, {});
        std::string after_f4, name;
        keys().key(term::K_DOWN).key(term::K_F4);
        // The viewer is left with Esc; the bar's message with Enter.
        keys()
            .action([&] { after_f4 = term::screen_text(); })
            .key(c.shown ? term::K_ESC : term::K_ENTER);
        keys().key(term::K_ENTER);
        ASSERT_TRUE(exchange::brewery::daj_plikim(folder.string() + "/", name, Value("TXT")));
        EXPECT_EQ(name, "B.TXT");  // the row highlighted before F4
        EXPECT_EQ(after_f4.find("zawartosc B.TXT") != std::string::npos, c.shown) << after_f4;
        EXPECT_EQ(after_f4.find("Brak uprawnień do wykonania tej operacji") != std::string::npos,
                  !c.shown)
            << after_f4;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Brewery3Picker, APasswordOfCodesOutsideTheFieldsRangeIsRefused) {
    EXPECT_TRUE(exchange::brewery::ok_haslo("Abc 12}"));
    EXPECT_FALSE(exchange::brewery::ok_haslo("   "));  // empty: no message
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::brewery::ok_haslo("ab~c"));
    // The system's own texts, as it has always shown them.
    EXPECT_NE(shown.find("Kod znaku \"~\" wynoosi 126"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Dozwolony zakkresd kodów 32 - 125!"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
