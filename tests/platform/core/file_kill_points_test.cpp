// The test fault that kills the process before any kind of change to a file: a write, a cut, a
// forcing of a file or of a folder, a creation, a rename, a removal. A child makes one change of
// each kind in turn, telling its parent through a pipe (not through the file layer) after each;
// killed at the n-th change it has told n - 1 of them.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "tests/support/folder_tree.h"

namespace {

namespace fileio = platform::fileio;
using Kind = fileio::Fault::Kind;

// The changes, in order: how many the child made before it died (or all of them, unkilled),
// and whether it was killed.
struct Outcome {
    int made = 0;
    bool killed = false;
};
constexpr int kChanges = 8;

Outcome run_child(const std::string& dir, int at, const std::string& file) {
    int tell[2];
    EXPECT_EQ(pipe(tell), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(tell[0]);
        const auto made = [&] {
            const char c = 'x';
            if (::write(tell[1], &c, 1) != 1) _exit(2);
        };
        fileio::inject_fault({Kind::DieAtAny, at, file});
        const std::string a = dir + "/a.dbf", b = dir + "/b.dbf";
        const int fd = fileio::create_file(a, O_RDWR, 0644);  // 1: a creation
        made();
        fileio::write_at(fd, "abcd", 4, 0);  // 2: a write
        made();
        fileio::truncate(fd, 2);  // 3: a cut
        made();
        fileio::sync(fd);  // 4: a forcing
        made();
        fileio::write_at(fd, "ef", 2, 2);  // 5: a write
        made();
        int err = 0;
        fileio::sync_together(&fd, 1, &err);  // 6: a forcing together
        made();
        fileio::close_file(fd);
        fileio::rename_file(a, b, fileio::FolderForcing::WithNextForcing);  // 7: a rename
        made();
        fileio::remove_file(b);  // 8: a removal
        made();
        _exit(0);
    }
    close(tell[1]);
    Outcome o;
    char c;
    while (::read(tell[0], &c, 1) == 1) ++o.made;
    close(tell[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return o;
}

TEST(FileKillPoints, TheProcessDiesJustBeforeTheNthChangeOfAnyKind) {
    for (int at = 1; at <= kChanges + 1; ++at) {
        SCOPED_TRACE("change " + std::to_string(at));
        const std::string dir = ::testing::TempDir() + "kill_points_" + std::to_string(getpid());
        zel_test::remove_tree(dir);
        std::filesystem::create_directories(dir);
        const Outcome o = run_child(dir, at, "");
        EXPECT_EQ(o.killed, at <= kChanges);
        EXPECT_EQ(o.made, at - 1);
        // Killed before its creation, the file is not there; before the rename, under its old
        // name.
        if (at == 1) {
            EXPECT_FALSE(std::filesystem::exists(dir + "/a.dbf"));
        }
        if (at == 7) {
            EXPECT_TRUE(std::filesystem::exists(dir + "/a.dbf"));
        }
        zel_test::remove_tree(dir);
    }
}

// A fault naming a file counts only that file's changes (a rename by either name).
TEST(FileKillPoints, OnlyTheChangesOfTheNamedFileAreCounted) {
    const std::string dir = ::testing::TempDir() + "kill_points_named_" + std::to_string(getpid());
    struct Case {
        const char* file;
        int at, made;
    } cases[] = {{"b.dbf", 1, 6}, {"b.dbf", 2, 7}, {"a.dbf", 7, 6}, {"c.dbf", 1, kChanges}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.at));
        zel_test::remove_tree(dir);
        std::filesystem::create_directories(dir);
        const Outcome o = run_child(dir, c.at, c.file);
        EXPECT_EQ(o.made, c.made);
        EXPECT_EQ(o.killed, c.made < kChanges);
        zel_test::remove_tree(dir);
    }
}

}  // namespace
