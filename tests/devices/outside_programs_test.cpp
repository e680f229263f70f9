// The collector's loaders and the scale's program are run from a screen: the terminal is lent
// to them with the key-help line of a running program, and the screen, the cursor and the
// key-help line are as they were afterwards, whether the program ended well or not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/devices/collector.h"
#include "platform/devices/scale.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/toolkit/statline.h"
#include "tests/support/folder_tree.h"

namespace {

namespace fsys = std::filesystem;
namespace pd = platform::devices;
namespace term = platform::term;
namespace tk = platform::tk;

// A virtual console that notes when the terminal is given away (with the key-help line shown
// then) and taken back.
class LendingConsole : public term::VirtualBackend {
  public:
    void suspend() override { events += "suspend[" + tk::current_statline() + "] "; }
    void resume() override { events += "resume "; }
    void present(const std::vector<term::Cell>& c, int r, int k, int cr, int cc,
                 int shape) override {
        events += "present ";
        VirtualBackend::present(c, r, k, cr, cc, shape);
    }
    std::string events;
};

class DeviceProgramsFromTheScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        auto owned = std::make_unique<LendingConsole>();
        console = owned.get();
        term::install_backend(std::move(owned));
        // The tests before may leave the process in a folder already removed.
        started = fsys::temp_directory_path();
        dir = fsys::temp_directory_path() / ("zel-devprog-" + std::to_string(::getpid()));
        fsys::create_directories(dir / "KOLEKTOR");
        fsys::create_directories(dir / "FISK");
        fsys::current_path(dir);
        term::put_text(3, 5, "Kolektor: Magazyn", 0x07);
        tk::statline("Esc-Powro`t");
        term::setcursor(0);
        before = term::screen_text();
    }
    void TearDown() override {
        fsys::current_path(started);
        zel_test::remove_tree(dir);
        term::install_virtual();
    }
    static void program(const fsys::path& path, const std::string& body) {
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0755);
    }
    // Runs `run`, which must give `ran`, and checks the hand-over around it.
    void handed_over(const std::function<bool()>& run, bool ran, const std::string& what) {
        console->events.clear();
        EXPECT_EQ(run(), ran) << what;
        // Lent with the screen shown and the running program's key-help line, drawn anew when
        // taken back.
        EXPECT_NE(console->events.find(
                      "present suspend[Uruchamianie programu komunikacyjnego ...] resume present"),
                  std::string::npos)
            << what << ": " << console->events;
        EXPECT_EQ(term::screen_text(), before) << what;
        EXPECT_EQ(term::setcursor(), 0) << what;
        EXPECT_EQ(tk::current_statline(), "Esc-Powro`t") << what;
    }
    LendingConsole* console = nullptr;
    fsys::path started, dir;
    std::string before;
};

TEST_F(DeviceProgramsFromTheScreen, ACollectorLoaderGetsTheTerminalAndGivesItBack) {
    program(dir / "KOLEKTOR" / "FREAD.EXE",
            "[ \"$1\" = /ODBIERZ ] || exit 9\n"
            "printf 'x' > \"$2\"\n"
            "exit \"$3\"\n");
    handed_over([] { return pd::collector_run("FREAD.EXE /ODBIERZ DANE11_1.txt 0"); }, true,
                "ended well");
    EXPECT_TRUE(fsys::exists(dir / "KOLEKTOR" / "DANE11_1.txt"));
    handed_over([] { return pd::collector_run("FREAD.EXE /ODBIERZ DANE11_1.txt 4"); }, false,
                "ended with 4");
}

TEST_F(DeviceProgramsFromTheScreen, TheScaleProgramGetsTheTerminalAndGivesItBack) {
    program(dir / "FISK" / "AXIS.EXE",
            "printf '#Odczyt z wagi#\\r\\n\"1.250\",\"kg\"' > \"$2\"\n"
            "[ \"$1\" = 1 ] || exit 5\n");
    pd::AxisScaleProgram axis;
    handed_over([&] { return axis.run(1, "FISK/waga.txt"); }, true, "port 1");
    std::ifstream in(dir / "FISK" / "waga.txt");
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), pd::scale_reading("1.250", "kg"));
    handed_over([&] { return axis.run(2, "FISK/waga.txt"); }, false, "port 2");
    EXPECT_NE(axis.failure().find("5"), std::string::npos) << axis.failure();
}

}  // namespace
