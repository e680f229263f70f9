// Forcing files to disk: a file is forced whenever this process wrote it since it was last
// forced, through whatever descriptor, and only then; a folder is always forced.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/core/file_io.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fileio = platform::fileio;

// How many disk flushes one call of sync made.
int flushes(int fd) {
    const uint64_t before = fileio::syncs_done();
    EXPECT_EQ(fileio::sync(fd), 0);
    return static_cast<int>(fileio::syncs_done() - before);
}

TEST(Save4FileSync, AFileIsForcedOnceForEachRunOfWritesWhicheverDescriptorWroteIt) {
    zel_test::TempDir dir("zel-file-sync");
    const std::string path = dir.path() + "/t.dat";
    int a = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(a, 0);
    ASSERT_EQ(fileio::write_at(a, "abc", 3, 0), 0);
    // Written and closed without a flush: another descriptor of the same file forces it.
    ::close(a);
    int b = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(b, 0);
    int c = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(c, 0);
    EXPECT_EQ(flushes(b), 1);
    EXPECT_EQ(flushes(b), 0);  // nothing written since
    EXPECT_EQ(flushes(c), 0);
    // A write through one descriptor is forced through the other.
    ASSERT_EQ(fileio::write_at(c, "d", 1, 3), 0);
    EXPECT_EQ(flushes(b), 1);
    EXPECT_EQ(flushes(c), 0);
    ASSERT_EQ(fileio::truncate(b, 2), 0);
    EXPECT_EQ(flushes(c), 1);
    ASSERT_EQ(fileio::write_all(c, "e", 1), 0);
    EXPECT_EQ(flushes(c), 1);
    ::close(b);
    ::close(c);
    // A folder (an entry made or renamed in it) is always forced.
    int d = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(d, 0);
    EXPECT_EQ(flushes(d), 1);
    EXPECT_EQ(flushes(d), 1);
    ::close(d);
}

// A table or index keeps its descriptor's file identity for its many writes; once it is closed
// the number may go to another file, whose writes must be forced as that file's own.
TEST(Save4FileSync, AKeptDescriptorIsForcedAndItsNumberIsForgottenAtItsClose) {
    zel_test::TempDir dir("zel-file-sync");
    const std::string first = dir.path() + "/a.dat", second = dir.path() + "/b.dat";
    int a = ::open(first.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(a, 0);
    fileio::keep_identity(a);
    ASSERT_EQ(fileio::write_at(a, "abc", 3, 0), 0);
    EXPECT_EQ(flushes(a), 1);
    EXPECT_EQ(flushes(a), 0);
    ASSERT_EQ(fileio::write_at(a, "d", 1, 3), 0);  // left unforced at the close
    fileio::close_file(a);
    // Another file under the same number, not kept: its writes are its own.
    int b = ::open(second.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(b, 0);
    if (b != a) {
        ASSERT_EQ(::dup2(b, a), a);
        ::close(b);
        b = a;
    }
    ASSERT_EQ(fileio::write_at(b, "x", 1, 0), 0);
    EXPECT_EQ(flushes(b), 1);
    // The first file's last write is still owed to it.
    int c = ::open(first.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(c, 0);
    EXPECT_EQ(flushes(c), 1);
    ::close(c);
    // Kept again for the new file: the writes are noted under the new file.
    fileio::keep_identity(b);
    ASSERT_EQ(fileio::write_at(b, "y", 1, 1), 0);
    EXPECT_EQ(flushes(b), 1);
    fileio::close_file(b);
}

// A write-back started early is no forced write: it is counted apart, and the file written
// since its last forcing is still forced by the next sync (once).
TEST(Save4FileSync, AStartedWriteBackLeavesTheForcingToTheNextSync) {
    zel_test::TempDir dir("zel-file-sync");
    const std::string path = dir.path() + "/t.dat";
    int a = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(a, 0);
    fileio::keep_identity(a);
    ASSERT_EQ(fileio::write_at(a, "abc", 3, 0), 0);
    const uint64_t syncs = fileio::syncs_done(), started = fileio::write_backs_started();
    EXPECT_EQ(fileio::start_write_back(a), 0);
    EXPECT_EQ(fileio::write_backs_started(), started + 1);
    EXPECT_EQ(fileio::syncs_done(), syncs);
    EXPECT_EQ(flushes(a), 1);
    EXPECT_EQ(flushes(a), 0);
    fileio::close_file(a);
    EXPECT_EQ(fileio::start_write_back(-1), EBADF);
}

}  // namespace
