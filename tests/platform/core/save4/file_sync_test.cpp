// Forcing files to disk: a file is forced whenever this process wrote it since it was last
// forced, through whatever descriptor, and only then; a folder is always forced.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// A new empty file opened for reading and writing; kept: its descriptor keeps its identity, as
// a table's does. -1 when it cannot be made.
int made_file(const std::string& path, bool kept) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0 && kept) fileio::keep_identity(fd);
    return fd;
}

int removed_later(const std::string& path) {
    return fileio::remove_file(path, fileio::SpaceFreeing::Later);
}

TEST(Save4FileSync, AFileIsForcedOnceForEachRunOfWritesWhicheverDescriptorWroteIt) {
    zel_test::TempDir dir("zel-file-sync");
    const std::string path = dir.path() + "/t.dat";
    int a = made_file(path, false);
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
    int a = made_file(first, true);
    ASSERT_GE(a, 0);
    ASSERT_EQ(fileio::write_at(a, "abc", 3, 0), 0);
    EXPECT_EQ(flushes(a), 1);
    EXPECT_EQ(flushes(a), 0);
    ASSERT_EQ(fileio::write_at(a, "d", 1, 3), 0);  // left unforced at the close
    fileio::close_file(a);
    // Another file under the same number, not kept: its writes are its own.
    int b = made_file(second, false);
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
    // Kept with the status its opener took: the same as asked of the system.
    int d = ::open(first.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(d, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(d, &st), 0);
    fileio::keep_identity(d, &st);
    ASSERT_EQ(fileio::write_at(d, "z", 1, 0), 0);
    int e = ::open(first.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(e, 0);
    EXPECT_EQ(flushes(e), 1);  // the write through the kept descriptor is the file's
    EXPECT_EQ(flushes(d), 0);
    ::close(e);
    fileio::close_file(d);
}

// A kept descriptor that writes many times marks its file once; whichever descriptor forces the
// file, the kept one's next write marks it again.
TEST(Save4FileSync, AKeptDescriptorsWriteAfterAForcingElsewhereIsForcedAgain) {
    zel_test::TempDir dir("zel-file-sync");
    const std::string path = dir.path() + "/t.dat", other = dir.path() + "/o.dat";
    int a = made_file(path, true);
    ASSERT_GE(a, 0);
    int b = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(b, 0);
    fileio::keep_identity(b);
    int o = made_file(other, true);
    ASSERT_GE(o, 0);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(fileio::write_at(a, "ab", 2, 0), 0);
        ASSERT_EQ(fileio::write_at(a, "cd", 2, 2), 0);
        EXPECT_EQ(flushes(b), 1) << "round " << round;
        EXPECT_EQ(flushes(a), 0) << "round " << round;
    }
    // Another file forced between two writes of one run: the run is still forced once.
    ASSERT_EQ(fileio::write_at(a, "e", 1, 4), 0);
    ASSERT_EQ(fileio::write_at(o, "x", 1, 0), 0);
    EXPECT_EQ(flushes(o), 1);
    ASSERT_EQ(fileio::write_at(a, "f", 1, 5), 0);
    EXPECT_EQ(flushes(a), 1);
    EXPECT_EQ(flushes(b), 0);
    // Written through both kept descriptors, forced through one: nothing is owed after it.
    ASSERT_EQ(fileio::write_at(b, "g", 1, 6), 0);
    ASSERT_EQ(fileio::write_at(a, "h", 1, 7), 0);
    EXPECT_EQ(flushes(a), 1);
    ASSERT_EQ(fileio::write_at(b, "i", 1, 8), 0);
    EXPECT_EQ(flushes(a), 1);
    fileio::close_file(a);
    fileio::close_file(b);
    fileio::close_file(o);
}

// A write-back started early is no forced write: it is counted apart, and the file written
// since its last forcing is still forced by the next sync (once).
TEST(Save4FileSync, AStartedWriteBackLeavesTheForcingToTheNextSync) {
    zel_test::TempDir dir("zel-file-sync");
    const std::string path = dir.path() + "/t.dat";
    int a = made_file(path, true);
    ASSERT_GE(a, 0);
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

// A file with nothing of this process's written since its last forcing starts no write-back;
// a write afterwards makes the next start a real one again.
TEST(Save4FileSync, AWriteBackOfAFileWithNothingWrittenIsNotStarted) {
    zel_test::TempDir dir("zel-file-sync");
    const std::string path = dir.path() + "/t.dat";
    int a = made_file(path, true);
    ASSERT_GE(a, 0);
    ASSERT_EQ(fileio::write_at(a, "abc", 3, 0), 0);
    EXPECT_EQ(flushes(a), 1);
    const uint64_t started = fileio::write_backs_started();
    EXPECT_EQ(fileio::start_write_back(a), 0);
    EXPECT_EQ(fileio::write_backs_started(), started);
    ASSERT_EQ(fileio::write_at(a, "d", 1, 3), 0);
    EXPECT_EQ(fileio::start_write_back(a), 0);
    EXPECT_EQ(fileio::write_backs_started(), started + 1);
    EXPECT_EQ(flushes(a), 1);
    fileio::close_file(a);
}

// The watcher a benchmark sets sees every change in the order it is made, with its file and
// place; a forcing that has nothing to force is not made, so it is not told either.
std::vector<std::string>* g_seen_events = nullptr;

void note_event(const fileio::FileEvent& e) {
    using K = fileio::FileEvent::Kind;
    auto base = [](const std::string* p) { return p->substr(p->rfind('/') + 1); };
    switch (e.kind) {
        case K::Write:
            g_seen_events->push_back("write " + base(e.path) + " " + std::to_string(e.off) + " " +
                                     std::string(static_cast<const char*>(e.bytes), e.n));
            break;
        case K::Sync:
            g_seen_events->push_back("sync " + base(e.path) + (e.with_next ? " +" : ""));
            break;
        case K::Truncate:
            g_seen_events->push_back("cut " + base(e.path) + " " + std::to_string(e.off));
            break;
        case K::Create: g_seen_events->push_back("create " + base(e.path)); break;
        case K::Remove: g_seen_events->push_back("remove " + base(e.path)); break;
        case K::Rename:
            g_seen_events->push_back("rename " + base(e.path) + " " + base(e.to));
            break;
        case K::SyncFolder:
            g_seen_events->push_back(std::string("sync folder") + (e.with_next ? " +" : ""));
            break;
    }
}

TEST(Save4FileSync, AWatcherSeesEveryChangeInOrderWithItsPlace) {
    zel_test::TempDir dir("zel-file-sync");
    std::vector<std::string> seen;
    g_seen_events = &seen;
    fileio::watch_files(&note_event);
    const int fd = fileio::create_file(dir.path() + "/a.dat", O_RDWR | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fileio::write_at(fd, "abc", 3, 10), 0);
    ASSERT_EQ(fileio::write_all(fd, "de", 2), 0);  // at the file position: 0
    EXPECT_EQ(fileio::sync(fd), 0);
    EXPECT_EQ(fileio::sync(fd), 0);  // nothing to force
    ASSERT_EQ(fileio::truncate(fd, 5), 0);
    ::close(fd);
    ASSERT_EQ(fileio::rename_file(dir.path() + "/a.dat", dir.path() + "/b.dat"), 0);
    ASSERT_EQ(fileio::remove_file(dir.path() + "/b.dat"), 0);
    fileio::watch_files(nullptr);
    const int other = fileio::create_file(dir.path() + "/c.dat", O_RDWR, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(fileio::write_at(other, "x", 1, 0), 0);  // no watcher any more
    ::close(other);
    g_seen_events = nullptr;
    const std::vector<std::string> want = {
        "create a.dat", "write a.dat 10 abc", "write a.dat 0 de",   "sync a.dat",
        "cut a.dat 5",  "rename a.dat b.dat", "sync folder",        "remove b.dat"};
    EXPECT_EQ(seen, want);
}

// A rename whose folder is forced with the next forcing: nothing is forced at the rename; the
// next forcing takes the folder once (two renames in it need one forcing), told before the
// files and chained to them, and even when no file has anything to force; a forcing after it
// has no folder left to force. The folder's forcing is not counted among the files'.
TEST(Save4FileSync, AFolderDueIsForcedOnceWithTheNextForcing) {
    zel_test::TempDir dir("zel-file-sync");
    const int fd = fileio::create_file(dir.path() + "/a.dat", O_RDWR | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    for (const char* name : {"/x.dat", "/z.dat"}) {
        const int other = fileio::create_file(dir.path() + name, O_RDWR | O_TRUNC, 0644);
        ASSERT_GE(other, 0);
        ::close(other);
    }
    std::vector<std::string> seen;
    g_seen_events = &seen;
    fileio::watch_files(&note_event);
    const auto later = fileio::FolderForcing::WithNextForcing;
    const auto rename = [&](const char* from, const char* to) {
        return fileio::rename_file(dir.path() + from, dir.path() + to, later);
    };
    ASSERT_EQ(rename("/x.dat", "/y.dat"), 0);
    ASSERT_EQ(rename("/z.dat", "/w.dat"), 0);
    ASSERT_EQ(fileio::write_at(fd, "x", 1, 0), 0);
    const uint64_t before = fileio::syncs_done();
    EXPECT_EQ(fileio::sync(fd), 0);
    EXPECT_EQ(fileio::syncs_done() - before, 1u);
    ASSERT_EQ(fileio::write_at(fd, "y", 1, 0), 0);
    EXPECT_EQ(fileio::sync(fd), 0);
    ASSERT_EQ(rename("/y.dat", "/v.dat"), 0);
    EXPECT_EQ(fileio::sync(fd), 0);  // nothing of the file to force: the folder alone
    int err = -1;
    fileio::sync_together(&fd, 1, &err);
    fileio::watch_files(nullptr);
    g_seen_events = nullptr;
    EXPECT_EQ(err, 0);
    const std::vector<std::string> want = {
        "rename x.dat y.dat", "rename z.dat w.dat", "write a.dat 0 x",
        "sync folder +",      "sync a.dat",         "write a.dat 0 y",
        "sync a.dat",         "rename y.dat v.dat", "sync folder"};
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/v.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/w.dat"));
    ::close(fd);
}

// Renames handed aside are told at the hand-over and made in their order (the second renames the
// first's new name); a removal, a creation and a forcing made next wait for them: the removal
// finds the renamed file, and the forcing takes the folder first. A fault failing one keeps its
// error for the finish, which names it; it and every rename handed over after it are not made,
// nor after a rename the system refuses (a file not there). The finish forgets the error.
TEST(Save4FileSync, RenamesHandedAsideAreMadeInOrderBeforeTheNextChangeOfTheFolder) {
    zel_test::TempDir dir("zel-file-sync");
    const auto at = [&](const char* name) { return dir.path() + "/" + name; };
    const auto there = [&](const char* name) { return std::filesystem::exists(at(name)); };
    for (const char* name : {"a.dat", "c.dat", "d.dat", "e.dat"}) {
        const int fd = fileio::create_file(at(name), O_RDWR | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const int fd = fileio::create_file(at("f.dat"), O_RDWR | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<std::string> seen;
    g_seen_events = &seen;
    fileio::watch_files(&note_event);
    fileio::rename_aside(at("a.dat"), at("b.dat"));
    fileio::rename_aside(at("b.dat"), at("x.dat"));
    EXPECT_EQ(fileio::remove_file(at("x.dat")), 0);
    ASSERT_EQ(fileio::write_at(fd, "x", 1, 0), 0);
    fileio::rename_aside(at("c.dat"), at("y.dat"));
    EXPECT_EQ(fileio::sync(fd), 0);
    EXPECT_TRUE(there("y.dat"));
    EXPECT_EQ(fileio::finish_renames(), 0);
    fileio::watch_files(nullptr);
    g_seen_events = nullptr;
    const std::vector<std::string> want = {
        "rename a.dat b.dat", "rename b.dat x.dat", "remove x.dat", "write f.dat 0 x",
        "rename c.dat y.dat", "sync folder +",      "sync f.dat"};
    EXPECT_EQ(seen, want);
    fileio::close_file(fd);

    struct Case {
        bool fault;  // the second rename failed by the fault, else by the system
        const char* second_from;
    };
    for (const Case& c : {Case{true, "d.dat"}, Case{false, "none.dat"}}) {
        SCOPED_TRACE(c.fault ? "fault" : "system");
        if (c.fault) fileio::inject_fault({fileio::Fault::Kind::FailRename, 2, ""});
        fileio::rename_aside(at("y.dat"), at("c.dat"));
        fileio::rename_aside(at(c.second_from), at("g.dat"));
        fileio::rename_aside(at("e.dat"), at("h.dat"));
        std::string failed;
        EXPECT_EQ(fileio::finish_renames(&failed), c.fault ? EIO : ENOENT);
        fileio::clear_fault();
        EXPECT_EQ(failed, at("g.dat"));
        EXPECT_TRUE(there("c.dat"));
        EXPECT_FALSE(there("g.dat"));
        EXPECT_TRUE(there("e.dat"));
        EXPECT_FALSE(there("h.dat"));
        EXPECT_EQ(fileio::finish_renames(&failed), 0);
        EXPECT_EQ(failed, "");
        std::filesystem::rename(at("c.dat"), at("y.dat"));
    }
    // The error forgotten, renames are made again.
    fileio::rename_aside(at("e.dat"), at("h.dat"));
    EXPECT_EQ(fileio::finish_renames(), 0);
    EXPECT_TRUE(there("h.dat"));
}

// A child killed at the hand-over of its third rename aside leaves the first two made, as when
// each was made at once.
TEST(Save4FileSync, AKillAtARenameHandedAsideLeavesTheOnesBeforeItMade) {
    zel_test::TempDir dir("zel-file-sync");
    const auto at = [&](const char* name) { return dir.path() + "/" + name; };
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
        const int fd = fileio::create_file(at(name), O_RDWR | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        fileio::inject_fault({fileio::Fault::Kind::DieAtStep, 3, ".dat"});
        fileio::rename_aside(at("a.dat"), at("x.dat"));
        fileio::rename_aside(at("b.dat"), at("y.dat"));
        fileio::rename_aside(at("c.dat"), at("z.dat"));
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(std::filesystem::exists(at("x.dat")));
    EXPECT_TRUE(std::filesystem::exists(at("y.dat")));
    EXPECT_TRUE(std::filesystem::exists(at("c.dat")));
    EXPECT_FALSE(std::filesystem::exists(at("z.dat")));
}

// Files forced together: each that was written is forced once and the watcher hears of them in
// the order given, chained to the next; one with nothing to force is left out; a file that
// cannot be forced gives its own error and the others are forced all the same.
TEST(Save4FileSync, FilesForcedTogetherAreEachForcedOnceAndToldInOrder) {
    zel_test::TempDir dir("zel-file-sync");
    std::vector<int> fds;
    for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat"}) {
        const int fd = fileio::create_file(dir.path() + "/" + name, O_RDWR | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
    }
    for (int fd : fds) ASSERT_EQ(fileio::write_at(fd, "x", 1, 0), 0);
    ASSERT_EQ(fileio::sync(fds[2]), 0);  // c: nothing left to force
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const std::vector<int> together = {fds[0], fds[1], fds[2], pipe_ends[0], fds[3]};
    std::vector<std::string> seen;
    g_seen_events = &seen;
    fileio::watch_files(&note_event);
    std::vector<int> errs(together.size(), -1);
    const uint64_t before = fileio::syncs_done();
    fileio::sync_together(together.data(), together.size(), errs.data());
    fileio::watch_files(nullptr);
    g_seen_events = nullptr;
    EXPECT_EQ(fileio::syncs_done() - before, 4u);
    EXPECT_EQ(errs, (std::vector<int>{0, 0, 0, EINVAL, 0}));
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "sync a.dat +");
    EXPECT_EQ(seen[1], "sync b.dat +");
    EXPECT_EQ(seen[3], "sync d.dat");
    // Forced: none of the files is forced again; the pipe (no file of ours) is tried again.
    const uint64_t again = fileio::syncs_done();
    fileio::sync_together(together.data(), together.size(), errs.data());
    EXPECT_EQ(fileio::syncs_done() - again, 1u);
    for (int fd : fds) ::close(fd);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

// Work given to a forcing runs once, on the calling thread, while the files are forced (also
// when none has anything to force); when it fails, its error is thrown once the forcing is over,
// each file's own error told all the same.
TEST(Save4FileSync, WorkGivenToAForcingRunsMeanwhileAndItsFailureComesAfter) {
    zel_test::TempDir dir("zel-file-sync");
    std::vector<int> fds;
    for (const char* name : {"a.dat", "b.dat"}) {
        const int fd = fileio::create_file(dir.path() + "/" + name, O_RDWR | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
    }
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    struct Case {
        const char* name;
        bool written, fails;
        uint64_t forced;
    };
    // The pipe (no file of ours) is tried each time.
    for (const Case& c :
         {Case{"two written", true, false, 3}, Case{"nothing to force", false, false, 1},
          Case{"the work fails", true, true, 3}}) {
        SCOPED_TRACE(c.name);
        if (c.written) {
            for (int fd : fds) ASSERT_EQ(fileio::write_at(fd, "x", 1, 0), 0);
        }
        const std::vector<int> together = {fds[0], pipe_ends[0], fds[1]};
        std::vector<int> errs(together.size(), -1);
        int runs = 0;
        std::thread::id ran_on;
        const uint64_t before = fileio::syncs_done();
        const std::function<void()> work = [&] {
            ++runs;
            ran_on = std::this_thread::get_id();
            if (c.fails) throw std::runtime_error("work failed");
        };
        bool thrown = false;
        try {
            fileio::sync_together(together.data(), together.size(), errs.data(), work);
        } catch (const std::runtime_error& e) {
            thrown = std::string(e.what()) == "work failed";
        }
        EXPECT_EQ(thrown, c.fails);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ran_on, std::this_thread::get_id());
        EXPECT_EQ(fileio::syncs_done() - before, c.forced);
        EXPECT_EQ(errs, (std::vector<int>{0, EINVAL, 0}));
    }
    for (int fd : fds) ::close(fd);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

// The files of a commit's tests, each holding one byte: a.dat and m.dat forced by the commit
// (its mark goes into m.dat), o.dat for the change made meanwhile.
void make_commit_files(const std::string& dir, std::vector<int>& fds) {
    for (const char* name : {"a.dat", "m.dat", "o.dat"}) {
        const int fd = fileio::create_file(dir + "/" + name, O_RDWR | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        ASSERT_EQ(fileio::write_at(fd, "w", 1, 0), 0);
    }
}

// A commit forces its files together, then writes and forces its mark; a change of another
// file made while it is in flight waits for the mark's forcing, whatever the change.
TEST(Save4FileSync, AChangeMadeWhileACommitIsInFlightComesAfterTheMarkIsForced) {
    struct Change {
        const char* name;
        std::vector<std::string> told;  // what the watcher hears of it
        int (*make)(int fd, const std::string& dir);
    };
    const std::vector<Change> changes = {
        {"write", {"write o.dat 0 x"},
         [](int fd, const std::string&) { return fileio::write_at(fd, "x", 1, 0); }},
        {"sync", {"write o.dat 0 y", "sync o.dat"},
         [](int fd, const std::string&) {
             const int e = fileio::write_at(fd, "y", 1, 0);
             return e ? e : fileio::sync(fd);
         }},
        {"cut", {"cut o.dat 0"}, [](int fd, const std::string&) { return fileio::truncate(fd, 0); }},
        {"create", {"create n.dat"},
         [](int, const std::string& dir) {
             const int fd = fileio::create_file(dir + "/n.dat", O_RDWR, 0644);
             if (fd < 0) return errno;
             ::close(fd);
             return 0;
         }},
        {"rename", {"rename o.dat r.dat", "sync folder"},
         [](int, const std::string& dir) {
             return fileio::rename_file(dir + "/o.dat", dir + "/r.dat");
         }},
        {"remove", {"remove o.dat"},
         [](int, const std::string& dir) { return fileio::remove_file(dir + "/o.dat"); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        zel_test::TempDir dir("zel-file-sync");
        std::vector<int> fds;
        ASSERT_NO_FATAL_FAILURE(make_commit_files(dir.path(), fds));
        ASSERT_EQ(fileio::sync(fds[2]), 0);
        std::vector<std::string> seen;
        g_seen_events = &seen;
        fileio::watch_files(&note_event);
        fileio::start_commit({fds[0], fds[1]}, fds[1], "M", 4, {fds[1]});
        EXPECT_EQ(c.make(fds[2], dir.path()), 0);
        const fileio::CommitOutcome out = fileio::finish_commit();
        fileio::watch_files(nullptr);
        g_seen_events = nullptr;
        EXPECT_EQ(out.error(), 0);
        std::vector<std::string> want = {"sync a.dat +", "sync m.dat", "write m.dat 4 M",
                                         "sync m.dat"};
        want.insert(want.end(), c.told.begin(), c.told.end());
        EXPECT_EQ(seen, want);
        for (int fd : fds) ::close(fd);
    }
}

// A commit whose forcing fails writes no mark, and nothing else reaches a file until it is
// finished: each change gives the commit's error. Finished, the files are open again.
TEST(Save4FileSync, AFailedCommitLetsNoChangeThroughUntilItIsFinished) {
    zel_test::TempDir dir("zel-file-sync");
    std::vector<int> fds;
    ASSERT_NO_FATAL_FAILURE(make_commit_files(dir.path(), fds));
    fileio::inject_fault({fileio::Fault::Kind::FailSync, 1, "a.dat"});
    fileio::start_commit({fds[0], fds[1]}, fds[1], "M", 4, {fds[1]});
    EXPECT_EQ(fileio::write_at(fds[2], "x", 1, 1), EIO);
    EXPECT_EQ(fileio::sync(fds[2]), EIO);
    EXPECT_EQ(fileio::create_file(dir.path() + "/n.dat", O_RDWR, 0644), -1);
    EXPECT_EQ(fileio::remove_file(dir.path() + "/o.dat"), EIO);
    EXPECT_EQ(removed_later(dir.path() + "/o.dat"), EIO);
    const fileio::CommitOutcome out = fileio::finish_commit();
    fileio::clear_fault();
    EXPECT_EQ(out.forced, (std::vector<int>{EIO, 0}));
    EXPECT_EQ(out.error(), EIO);
    uint64_t size = 0;
    ASSERT_EQ(fileio::size(fds[1], &size), 0);
    EXPECT_EQ(size, 1u);  // no mark
    ASSERT_EQ(fileio::size(fds[2], &size), 0);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(::access((dir.path() + "/n.dat").c_str(), F_OK), -1);
    EXPECT_EQ(fileio::write_at(fds[2], "x", 1, 1), 0);
    EXPECT_EQ(fileio::finish_commit().error(), 0);  // none in flight
    for (int fd : fds) ::close(fd);
}

// A child forked after its parent forced files together forces files together too: the threads
// the parent forces with are not in the child.
TEST(Save4FileSync, AForkedChildForcesFilesTogether) {
    zel_test::TempDir dir("zel-file-sync");
    auto written = [&](const std::string& name) {
        const int fd = fileio::create_file(dir.path() + "/" + name, O_RDWR | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(fileio::write_at(fd, "y", 1, 0), 0);
        return fd;
    };
    std::vector<int> parent = {written("p1"), written("p2"), written("p3")};
    std::vector<int> errs(parent.size(), -1);
    fileio::sync_together(parent.data(), parent.size(), errs.data());
    EXPECT_EQ(errs, std::vector<int>(parent.size(), 0));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(30);  // a child waiting for threads it does not have dies instead of hanging
        std::vector<int> child = {written("c1"), written("c2"), written("c3"), written("c4")};
        std::vector<int> child_errs(child.size(), -1);
        const uint64_t before = fileio::syncs_done();
        fileio::sync_together(child.data(), child.size(), child_errs.data());
        const bool ok = fileio::syncs_done() - before == child.size() &&
                        child_errs == std::vector<int>(child.size(), 0);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : parent) ::close(fd);
}

// The threads that force files take no signal meant for the program: a signal another process
// sends goes to a thread of the program's own, however many forcing threads there are.
std::atomic<int> g_foreign_signals{0};
pthread_t g_main_thread;

void note_signal(int) {
    if (!pthread_equal(pthread_self(), g_main_thread)) g_foreign_signals.fetch_add(1);
}

TEST(Save4FileSync, ThreadsForcingFilesTakeNoSignalOfTheProgram) {
    zel_test::TempDir dir("zel-file-sync");
    std::vector<int> fds;
    for (int i = 0; i < 8; ++i) {
        const int fd = fileio::create_file(dir.path() + "/s" + std::to_string(i), O_RDWR, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fileio::write_at(fd, "z", 1, 0), 0);
        fds.push_back(fd);
    }
    std::vector<int> errs(fds.size(), -1);
    fileio::sync_together(fds.data(), fds.size(), errs.data());  // the threads are there now
    g_main_thread = pthread_self();
    g_foreign_signals = 0;
    struct sigaction on {}, before {};
    on.sa_handler = &note_signal;
    sigemptyset(&on.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &on, &before), 0);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int i = 0; i < 200; ++i) {
            ::kill(parent, SIGUSR1);
            ::usleep(200);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(g_foreign_signals.load(), 0);
    for (int fd : fds) ::close(fd);
}

}  // namespace

namespace {

// The descriptors of this process that name a file under the folder (a removed file's name
// ends in " (deleted)").
int descriptors_under(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string to = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && to.rfind(folder + "/", 0) == 0) ++n;
    }
    return n;
}

// A file removed with its space given back later is gone under its name at once (a new file
// can take the name), and nothing of it is left open once the crew has closed it; a missing
// file is told as missing, and the watcher hears of a removal. Many removals in a row all end
// closed.
TEST(Save4FileSync, AFileWhoseSpaceIsGivenBackLaterIsGoneAtOnceAndLeavesNothingOpen) {
    zel_test::TempDir dir("zel-file-sync");
    const std::string path = dir.path() + "/j.dat";
    std::string page(64 * 1024, 'j');
    for (int i = 0; i < 40; ++i) {
        const int fd = made_file(path, false);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fileio::write_at(fd, page.data(), page.size(), 0), 0);
        ASSERT_EQ(fileio::sync(fd), 0);
        ::close(fd);
        ASSERT_EQ(removed_later(path), 0);
        ASSERT_FALSE(std::filesystem::exists(path));
    }
    const int again = made_file(path, false);
    ASSERT_GE(again, 0);
    ::close(again);
    std::vector<std::string> seen;
    g_seen_events = &seen;
    fileio::watch_files(&note_event);
    EXPECT_EQ(removed_later(path), 0);
    fileio::watch_files(nullptr);
    g_seen_events = nullptr;
    EXPECT_EQ(seen, std::vector<std::string>{"remove j.dat"});
    EXPECT_EQ(removed_later(path), ENOENT);
    // The crew closes them soon after; a generous wait for a loaded machine.
    for (int tries = 0; tries < 500 && descriptors_under(dir.path()) > 0; ++tries) ::usleep(10000);
    EXPECT_EQ(descriptors_under(dir.path()), 0);
}

}  // namespace
