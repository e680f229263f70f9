// The copy and removal of the tests' folders: a copy holds what the standard recursive copy
// makes of the tree (every file's bytes and permissions, every folder, empty ones too, the
// file mask applied to folders only, links followed), and a removal leaves nothing, following
// no link.
#include "tests/support/folder_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file's bytes as a failure shows them: a long file by its size and a sum of its bytes.
std::string shown(const std::string& bytes) {
    if (bytes.size() <= 64) return bytes;
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return std::to_string(bytes.size()) + " bytes, sum " + std::to_string(h);
}

// Each entry of the tree under root, not following links: its kind, permissions (octal) and a
// file's bytes.
std::map<std::string, std::string> tree(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string v = S_ISDIR(st.st_mode) ? "d " : S_ISREG(st.st_mode) ? "f " : "? ";
        v += mode;
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(e.path(), std::ios::binary);
            v += " " + shown(std::string(std::istreambuf_iterator<char>(in), {}));
        }
        out[fs::relative(e.path(), root).string()] = v;
    }
    return out;
}

// The file mask a test sets, given back at its end.
struct Mask {
    mode_t old;
    explicit Mask(mode_t m) : old(::umask(m)) {}
    ~Mask() { ::umask(old); }
};

std::string big_bytes() {
    std::string s;
    for (int i = 0; i < 300000; ++i) s += static_cast<char>('a' + i % 23);
    return s;
}

// A tree of the kinds a data folder holds: tables of several permissions (one the mask would
// strip, one read-only), an empty file, a file larger than one copy's step, an empty folder,
// a folder of its own permissions, links to a file and to a folder.
void make_fixture(const std::string& d) {
    fs::create_directories(d + "/P0001/sub");
    fs::create_directories(d + "/empty");
    fs::create_directories(d + "/open");
    write(d + "/a.dbf", "0123456789");
    write(d + "/shared.cdx", "shared");
    ::chmod((d + "/shared.cdx").c_str(), 0666);
    write(d + "/frozen.txt", "ro");
    ::chmod((d + "/frozen.txt").c_str(), 0444);
    write(d + "/run.sh", "#!/bin/sh\n");
    ::chmod((d + "/run.sh").c_str(), 0755);
    write(d + "/nothing", "");
    write(d + "/P0001/big.dbf", big_bytes());
    write(d + "/P0001/sub/c.fpt", "memo");
    ::chmod((d + "/P0001/sub/c.fpt").c_str(), 0600);
    ::chmod((d + "/P0001").c_str(), 0750);
    ::chmod((d + "/open").c_str(), 0777);
    ::symlink("a.dbf", (d + "/link.dbf").c_str());
    ::symlink("P0001/sub", (d + "/linked").c_str());
}

TEST(FolderTree, ACopyHoldsEveryFileFolderAndPermissionAsTheStandardCopy) {
    const Mask mask(022);
    zel_test::TempDir t("zel-tree");
    const std::string from = t / "from";
    make_fixture(from);
    const std::string big = shown(big_bytes());
    const std::map<std::string, std::string> expected = {
        {"a.dbf", "f 0644 0123456789"},
        {"shared.cdx", "f 0666 shared"},  // exact, though the mask takes the group's write
        {"frozen.txt", "f 0444 ro"},
        {"run.sh", "f 0755 #!/bin/sh\n"},
        {"nothing", "f 0644 "},
        {"empty", "d 0755"},
        {"open", "d 0755"},  // a folder is made under the mask
        {"P0001", "d 0750"},
        {"P0001/big.dbf", "f 0644 " + big},
        {"P0001/sub", "d 0755"},
        {"P0001/sub/c.fpt", "f 0600 memo"},
        {"link.dbf", "f 0644 0123456789"},  // a link copied as what it names
        {"linked", "d 0755"},
        {"linked/c.fpt", "f 0600 memo"},
    };
    // Into a folder not there yet (made with the permissions of the source), and into one made
    // already (kept as it is).
    ::chmod(from.c_str(), 0710);
    const std::string fresh = t / "fresh";
    zel_test::copy_tree(from, fresh);
    EXPECT_EQ(tree(fresh), expected);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0710u);

    const std::string made = t / "made";
    ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
    zel_test::copy_tree(from, made);
    EXPECT_EQ(tree(made), expected);
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // What the standard copy makes of the same tree.
    const std::string standard = t / "standard";
    fs::copy(from, standard, fs::copy_options::recursive);
    EXPECT_EQ(tree(standard), expected);
}

TEST(FolderTree, ACopyThatCannotBeMadeIsAnError) {
    zel_test::TempDir t("zel-tree");
    const std::string from = t / "from";
    fs::create_directories(from + "/sub");
    write(from + "/sub/a.dbf", "new");
    std::error_code ec;

    EXPECT_FALSE(zel_test::copy_tree(t / "missing", t / "to", ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(t / "to"));

    // A file there already is not written over.
    fs::create_directories(t / "taken/sub");
    write(t / "taken/sub/a.dbf", "old");
    EXPECT_FALSE(zel_test::copy_tree(from, t / "taken", ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    std::ifstream in(t / "taken/sub/a.dbf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_THROW(zel_test::copy_tree(from, t / "taken"), fs::filesystem_error);

    // Neither a file nor a folder, and a link to nothing.
    ASSERT_EQ(::mkfifo((from + "/pipe").c_str(), 0644), 0);
    EXPECT_FALSE(zel_test::copy_tree(from, t / "with-pipe", ec));
    EXPECT_EQ(ec, std::errc::not_supported);
    ASSERT_EQ(::unlink((from + "/pipe").c_str()), 0);
    ::symlink("gone", (from + "/dangling").c_str());
    EXPECT_FALSE(zel_test::copy_tree(from, t / "with-dangling", ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(FolderTree, ARemovalLeavesNothingAndFollowsNoLink) {
    const Mask mask(022);
    zel_test::TempDir t("zel-tree");
    const std::string outside = t / "outside";
    fs::create_directories(outside);
    write(outside + "/keep.dbf", "kept");
    const std::string d = t / "data";
    make_fixture(d);
    ::symlink(outside.c_str(), (d + "/P0001/sub/out").c_str());

    std::error_code ec;
    EXPECT_TRUE(zel_test::remove_tree(d, ec)) << ec.message();
    EXPECT_FALSE(fs::exists(fs::symlink_status(d)));
    EXPECT_EQ(tree(outside), (std::map<std::string, std::string>{{"keep.dbf", "f 0644 kept"}}));

    // A path not there is no error; a file or a link is removed itself.
    EXPECT_TRUE(zel_test::remove_tree(d, ec));
    EXPECT_FALSE(ec);
    write(t / "file", "x");
    zel_test::remove_tree(t / "file");
    EXPECT_FALSE(fs::exists(t / "file"));
    ::symlink(outside.c_str(), (t / "link").c_str());
    zel_test::remove_tree(t / "link");
    EXPECT_FALSE(fs::exists(fs::symlink_status(t / "link")));
    EXPECT_TRUE(fs::exists(outside + "/keep.dbf"));
}

}  // namespace
