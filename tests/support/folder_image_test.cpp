// The image a kill loop puts the data folder back from before each run: whatever a killed run
// changed (bytes of the same length, a file grown, made, removed, its permissions, a folder
// put in a file's place) is as it was afterwards, and a file the run left alone is not made anew.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Each entry of the tree under root: its kind, permissions and (a file's) bytes.
std::map<std::string, std::string> tree(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const fs::file_status st = e.symlink_status();
        std::string v = fs::is_directory(st) ? "d " : fs::is_regular_file(st) ? "f " : "? ";
        v += std::to_string(static_cast<unsigned>(st.permissions()));
        if (fs::is_regular_file(st)) {
            std::ifstream in(e.path(), std::ios::binary);
            v += " " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        out[fs::relative(e.path(), root).string()] = v;
    }
    return out;
}

ino_t inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(FolderImage, EveryChangeOfARunIsPutBack) {
    zel_test::TempDir t("zel-image");
    const std::string d = t / "data";
    fs::create_directories(d + "/sub/deep");
    write(d + "/a.dbf", "0123456789");
    write(d + "/b.cdx", "abc");
    ::chmod((d + "/b.cdx").c_str(), 0640);
    write(d + "/sub/c.txt", "xyz");
    ::chmod((d + "/sub/deep").c_str(), 0750);
    const auto before = tree(d);
    const zel_test::kill_loop_detail::FolderImage image(d);
    ASSERT_TRUE(image.ok());

    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"bytes of the same length", [&] { write(d + "/a.dbf", "0123X56789"); }},
        {"a file grown", [&] { std::ofstream(d + "/b.cdx", std::ios::app) << "d"; }},
        {"a file cut", [&] { fs::resize_file(d + "/a.dbf", 4); }},
        {"a file emptied", [&] { write(d + "/sub/c.txt", ""); }},
        {"permissions", [&] { ::chmod((d + "/b.cdx").c_str(), 0600); }},
        {"a file made", [&] { write(d + "/sub/deep/new.tmp", "n"); }},
        {"a file removed", [&] { fs::remove(d + "/sub/c.txt"); }},
        {"a folder made", [&] { fs::create_directories(d + "/journal/x"); }},
        {"a folder removed", [&] { zel_test::remove_tree(d + "/sub"); }},
        {"a file in a folder's place",
         [&] {
             zel_test::remove_tree(d + "/sub/deep");
             write(d + "/sub/deep", "f");
         }},
        {"a folder in a file's place",
         [&] {
             fs::remove(d + "/a.dbf");
             fs::create_directory(d + "/a.dbf");
         }},
        {"a folder's permissions", [&] { ::chmod((d + "/sub").c_str(), 0700); }},
        {"the folder removed", [&] { zel_test::remove_tree(d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        image.put_back(d);
        EXPECT_EQ(tree(d), before);
    }

    // A file the run left alone stays the file it was; the one it changed is made anew.
    const ino_t kept = inode(d + "/sub/c.txt");
    write(d + "/a.dbf", "9876543210");
    image.put_back(d);
    EXPECT_EQ(inode(d + "/sub/c.txt"), kept);
    EXPECT_EQ(tree(d), before);
}

// A tree holding a link is not imaged: the loop copies it whole instead.
TEST(FolderImage, ATreeWithALinkIsNotHeld) {
    zel_test::TempDir t("zel-image");
    const std::string d = t / "data";
    fs::create_directories(d);
    write(d + "/a.dbf", "a");
    fs::create_symlink(d + "/a.dbf", d + "/link");
    EXPECT_FALSE(zel_test::kill_loop_detail::FolderImage(d).ok());
}

}  // namespace
