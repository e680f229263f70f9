// The text viewer on the virtual console: paging to the end, searching, a missing file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/viewer.h"
#include "tests/support/folder_tree.h"

namespace platform::tk {
namespace {

using namespace platform::term;
namespace fsys = std::filesystem;

class Viewer : public ::testing::Test {
  protected:
    void SetUp() override {
        vb_ = &install_virtual(25, 80);
        reset_keyboard();
        char tmpl[] = "/tmp/zel_view_XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        path_ = dir_ + "/raport.txt";
        std::ofstream f(path_);
        for (int i = 1; i <= 100; ++i)
            f << "linia " << i << (i == 57 ? " Szukany Wyraz" : "") << "\r\n";
    }
    void TearDown() override { zel_test::remove_tree(dir_); }
    VirtualBackend* vb_ = nullptr;
    std::string dir_, path_;
};

TEST_F(Viewer, PagesToTheEndAndFindsATextIgnoringLetterCase) {
    std::string last_row, found_row;
    uint8_t found_attr = 0, other_attr = 0;
    vb_->key(K_CTRL_PGDN);
    vb_->action([&] { last_row = text_at(maxrow() - 2, 1, 20); });
    vb_->key(-6);  // F7
    vb_->type("szukany wyraz");
    vb_->key(K_ENTER);
    vb_->action([&] {
        found_row = text_at(1, 1, 30);
        found_attr = attr_at(1, 1);
        other_attr = attr_at(2, 1);
    });
    vb_->key(K_ESC);
    EXPECT_TRUE(mk_viewer(path_));
    EXPECT_EQ(last_row.substr(0, 9), "linia 100");
    EXPECT_EQ(found_row.substr(0, 28), "linia 57 Szukany Wyraz      ");
    EXPECT_NE(found_attr, other_attr);  // the found line is marked
}

// A printout as wide as the screen is seen whole, the frame's sides giving way; a narrower one
// keeps its frame.
TEST_F(Viewer, APageAsWideAsTheScreenIsShownWhole) {
    const std::string wide = "A" + std::string(78, '-') + "Z";
    {
        std::ofstream f(path_);
        f << wide << "\r\nkrotka\r\n";
    }
    std::string row;
    vb_->action([&] { row = text_at(1, 0, 80); }).key(K_ESC);
    EXPECT_TRUE(mk_viewer(path_));
    EXPECT_EQ(row, wide);
    {
        std::ofstream f(path_);
        f << "krotka\r\n";
    }
    std::string framed;
    vb_->action([&] { framed = text_at(1, 0, 7); }).key(K_ESC);
    EXPECT_TRUE(mk_viewer(path_));
    EXPECT_EQ(framed, "║krotka");
}

// A printout wider than the screen keeps both sides of its frame and is moved sideways inside
// it: its first columns at the start, its last ones after End.
TEST_F(Viewer, APrintoutWiderThanTheScreenKeepsItsFrame) {
    const std::string wide = "A" + std::string(128, '-') + "Z";
    {
        std::ofstream f(path_);
        f << wide << "\r\nkrotka\r\n";
    }
    std::string start, end;
    vb_->action([&] { start = text_at(1, 0, 80); }).key(K_END);
    vb_->action([&] { end = text_at(1, 0, 80); }).key(K_ESC);
    EXPECT_TRUE(mk_viewer(path_));
    EXPECT_EQ(start, "║A" + std::string(77, '-') + "║");
    EXPECT_EQ(end, "║" + std::string(77, '-') + "Z║");
}

TEST_F(Viewer, SearchWrapsAroundAndReportsNothingFound) {
    std::vector<std::string> lines = {"alfa", "beta", "Gamma", "beta"};
    EXPECT_EQ(viewer_find(lines, "BETA", 0), 1);
    EXPECT_EQ(viewer_find(lines, "beta", 2), 3);
    EXPECT_EQ(viewer_find(lines, "alfa", 1), 0);
    EXPECT_EQ(viewer_find(lines, "delta", 0), -1);
    EXPECT_EQ(viewer_find(lines, "", 0), -1);
}

TEST_F(Viewer, AMissingFileIsReportedNotShown) {
    bool told = false;
    vb_->action([&] { told = screen_text().find("Nie można odczytać") != std::string::npos; });
    vb_->key(K_ENTER);
    EXPECT_FALSE(mk_viewer(dir_ + "/brak.txt"));
    EXPECT_TRUE(told);
}

}  // namespace
}  // namespace platform::tk
