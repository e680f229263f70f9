// An outside program run from a screen: the terminal is lent to it and taken back, and the
// screen, the cursor and the key-help line are as they were afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/toolkit/outside_program.h"
#include "platform/toolkit/statline.h"
#include "tests/support/folder_tree.h"

namespace platform::tk {
namespace {

namespace fsys = std::filesystem;

// A virtual console that notes when the terminal is given away and taken back.
class LendingConsole : public term::VirtualBackend {
  public:
    void suspend() override { events += "suspend "; }
    void resume() override { events += "resume "; }
    void present(const std::vector<term::Cell>& c, int r, int k, int cr, int cc,
                 int shape) override {
        events += "present ";
        VirtualBackend::present(c, r, k, cr, cc, shape);
    }
    std::string events;
};

TEST(OutsideProgram, TheScreenCursorAndKeyHelpComeBackAfterTheProgram) {
    auto owned = std::make_unique<LendingConsole>();
    LendingConsole& console = *owned;
    term::install_backend(std::move(owned));
    const fsys::path dir = fsys::temp_directory_path() / ("zel-outside-" + std::to_string(::getpid()));
    fsys::create_directories(dir);
    std::ofstream(dir / "stand_in.py") << "import sys\n"
                                          "open('ran.txt', 'w').write(' '.join(sys.argv[1:]))\n"
                                          "sys.exit(int(sys.argv[1]))\n";
    term::put_text(3, 5, "Etykiety towarowe", 0x07);
    statline("Esc-wyjs`cie");
    term::setcursor(0);
    const std::string before = term::screen_text();
    struct Case {
        const char* code;
        int result;
    };
    for (const Case c : {Case{"0", 0}, Case{"3", 3}}) {
        console.events.clear();
        fs::RunOptions options;
        options.workdir = dir.string();
        std::string message;
        EXPECT_EQ(run_from_screen({"python3", (dir / "stand_in.py").string(), c.code, "b c"},
                                  options, &message),
                  c.result)
            << message;
        std::ifstream ran(dir / "ran.txt");
        std::stringstream got;
        got << ran.rdbuf();
        EXPECT_EQ(got.str(), std::string(c.code) + " b c");
        // Lent with the screen shown, drawn anew when taken back.
        EXPECT_NE(console.events.find("present suspend resume present"), std::string::npos)
            << console.events;
        EXPECT_EQ(term::screen_text(), before);
        EXPECT_EQ(term::setcursor(), 0);
        EXPECT_EQ(current_statline(), "Esc-wyjs`cie");
    }
    std::string message;
    EXPECT_EQ(run_from_screen({(dir / "missing.exe").string()}, {}, &message), -1);
    EXPECT_EQ(term::screen_text(), before);
    term::install_virtual();
    zel_test::remove_tree(dir);
}

}  // namespace
}  // namespace platform::tk
