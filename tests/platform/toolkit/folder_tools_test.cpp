// The folder picker walks down and up the folders and hands back the one chosen, ending with
// the separator; DELSTRUCT empties only a folder below the bounding one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/folder_tools.h"
#include "tests/support/folder_tree.h"

namespace platform::tk {
namespace {

namespace fsys = std::filesystem;
using namespace platform::term;

class FolderTools : public ::testing::Test {
  protected:
    void SetUp() override {
        vb_ = &install_virtual(25, 80);
        reset_keyboard();
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        started_ = here;
        root_ = fsys::temp_directory_path() / ("zel-folders-" + std::to_string(::getpid()));
        fsys::create_directories(root_ / "ETI" / "Nowe");
        fsys::create_directories(root_ / "FISK");
        ASSERT_EQ(::chdir(root_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(started_.c_str()), 0);
        zel_test::remove_tree(root_);
    }
    VirtualBackend* vb_ = nullptr;
    std::string started_;
    fsys::path root_;
};

// Rows: the folder shown, "..", then the subfolders by name.
TEST_F(FolderTools, ThePickerWalksTheFoldersAndGivesTheChosenOne) {
    struct Case {
        const char* start;
        std::vector<int> keys;
        bool chosen;
        const char* folder;
    };
    const Case cases[] = {
        {"", {K_ENTER}, true, ".\\"},
        {"", {K_DOWN, K_DOWN, K_ENTER, K_ENTER}, true, "ETI\\"},  // into ETI
        {"", {K_DOWN, K_DOWN, K_ENTER, K_END, K_ENTER, K_ENTER}, true, "ETI\\Nowe\\"},
        {"ETI\\Nowe", {K_DOWN, K_ENTER, K_ENTER}, true, "ETI\\"},  // up
        {"missing", {K_END, K_ENTER, K_ENTER}, true, "FISK\\"},    // a missing folder: the current
        {"ETI", {K_ESC}, false, "ETI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        for (int k : c.keys) vb_->key(k);
        std::string folder = c.start;
        EXPECT_EQ(wyb_katalog(folder), c.chosen);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(vb_->pending(), 0u);
    }
}

TEST_F(FolderTools, DelstructEmptiesOnlyAFolderBelowTheBound) {
    std::ofstream((root_ / "ETI" / "Nowe" / "a.txt").string()) << "x";
    EXPECT_FALSE(delstruct("ETI", "ETI\\Nowe"));  // not below the bound
    EXPECT_FALSE(delstruct("ETI\\Nowe\\..\\..\\FISK", "ETI"));
    EXPECT_TRUE(fsys::exists(root_ / "ETI" / "Nowe" / "a.txt"));
    EXPECT_TRUE(delstruct("ETI\\Nowe", "ETI"));
    EXPECT_TRUE(fsys::is_empty(root_ / "ETI" / "Nowe"));
    EXPECT_EQ(e_remdir("ETI\\Nowe"), 0);
    EXPECT_FALSE(fsys::exists(root_ / "ETI" / "Nowe"));
}

}  // namespace
}  // namespace platform::tk
