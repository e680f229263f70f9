// The save with screens asks the document's additional data the print format names, reading
// the format's text file where the print reads it: the enterprise's data folder, not the folder
// the program was started in.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/term/keys.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::InteractiveSave;
using platform::Value;
using stock_testing::ScreenShot;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;

// The format "A" of the invoice names FA1; its text stands only in the enterprise folder, and
// the program runs in an empty folder of its own.
class FormatInDataFolder : public InteractiveSave {
  protected:
    void SetUp() override {
        InteractiveSave::SetUp();
        char buf[4096];
        old_cwd = ::getcwd(buf, sizeof buf) ? buf : "";
        const std::string run = dir + "/run";
        stdfs::create_directories(run);
        ASSERT_EQ(::chdir(run.c_str()), 0);
        ASSERT_TRUE(db::_open_set("POZ_FAKT", ""));
        area("poz_fakt").set_order(1);
        add("poz_fakt", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rodz_fa", Value("A")},
                         {"nazwa_fa", Value("Faktura VAT")},
                         {"plik", Value("FA1")}});
    }
    void TearDown() override {
        if (!old_cwd.empty()) (void)::chdir(old_cwd.c_str());
        InteractiveSave::TearDown();
    }
    void format(const std::string& text) { std::ofstream(db::przeds_path() + "/FA1.txt") << text; }
    // A new invoice of format "A" whose additional data were not given before the save.
    void begin_invoice() {
        begin_on_screen();
        lines({{"A", 1}});
        mv::assign("bylo_f10", Value(false));
        mv::assign("_rodzaj_fa", Value("A"));
        set("sp_format", Value(false));
        set("sp_form_2", Value(false));
        set("_DefRows", Value(25));
        set("fx_ilosc", Value(0));
    }
    std::string old_cwd;
};

TEST_F(FormatInDataFolder, TheWindowAsksTheNotesAndTheHeaderKeepsThem) {
    format("... #53 ...");
    begin_invoice();
    ScreenShot shot;
    keys().action(shot.take()).type("uwagi z okna").key(platform::term::K_ENTER);
    keys().key(platform::term::K_CTRL_W);  // the data window
    keys().key(platform::term::K_CTRL_W);  // the continued page
    ASSERT_TRUE(save_on_screen());
    EXPECT_NE(shot.text.find("Dane dodatkowe"), std::string::npos) << shot.text;
    EXPECT_EQ(platform::rtrim(db::field_text(saved_header(), "uwagi")), "uwagi z okna");
}

}  // namespace
