// The brewery exchange's file picker and the FTP password check on the virtual console.
#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/brewery/file_picker.h"
#include "exchange/brewery/ftp_link.h"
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
    // Esc gives nothing.
    keys().key(term::K_ESC);
    EXPECT_FALSE(exchange::brewery::daj_plikim(folder.string() + "/", name, Value("TXT")));
    EXPECT_EQ(name, "");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Brewery3Picker, APasswordOfCodesOutsideTheFieldsRangeIsRefused) {
    EXPECT_TRUE(exchange::brewery::ok_haslo("Abc 12}"));
    EXPECT_FALSE(exchange::brewery::ok_haslo("   "));  // empty: no message
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::brewery::ok_haslo("ab~c"));
    EXPECT_NE(shown.find("wynoosi 126"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
