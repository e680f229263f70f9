// What the model of the disk under a loss of power keeps of a few changes made through the file
// layer: a file's bytes as of its last forcing, a folder's names as of its last forcing, a file
// made and not forced empty, forcings under way done or not.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/file_io.h"
#include "tests/support/power_loss.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace fio = platform::fileio;
namespace d = zel_test::power_loss_detail;
using Kept = d::Disk::Kept;

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The changes made by `work` in the folder (its state before them is read first), played over
// the model: the images a loss leaves before each change and after the last, in the state given.
struct Played {
    std::vector<d::Rec> recs;
    d::Image before;
    std::map<std::string, uint64_t> inos;
    std::string root;
    // The disk after the first n records (changes and forcings' ends).
    d::Disk after(size_t n) const {
        d::Disk disk(root, before, inos);
        for (size_t i = 0; i < n && i < recs.size(); ++i) disk.play(recs[i]);
        return disk;
    }
    d::Image at(size_t n, const std::set<std::string>& done = {}, Kept kept = Kept::None,
                bool names_kept = false) const {
        return after(n).image(done, kept, names_kept);
    }
    std::vector<std::string> under_way(size_t n) const { return after(n).under_way(); }
};

Played play(const std::string& root, const std::function<void()>& work) {
    Played p;
    p.root = d::real_folder(root);
    p.before = d::read_folder(p.root, &p.inos);
    const std::string log = p.root + "-log";
    d::log_fd() = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    fio::watch_forcing_ends(&d::note_end);
    fio::watch_files(&d::note_change);
    work();
    fio::watch_files(nullptr);
    fio::watch_forcing_ends(nullptr);
    ::close(d::log_fd());
    d::log_fd() = -1;
    EXPECT_TRUE(d::read_log(log, p.recs));
    fs::remove(log);
    return p;
}

int open_rw(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }

// A file made, written and forced, then its folder forced: gone before the folder's forcing
// ends (its name never reached the disk), there with its bytes after; made and not forced, it
// is there empty once its name is forced.
TEST(PowerLossModel, AFileMadeIsThereOnlyOnceItsFolderIsForcedAndHasOnlyItsForcedBytes) {
    zel_test::TempDir dir("zel-loss");
    const std::string a = dir / "a.dbf", b = dir / "b.dbf";
    const Played p = play(dir.path(), [&] {
        const int fa = fio::create_file(a, O_RDWR, 0644);  // 1
        const int fb = fio::create_file(b, O_RDWR, 0644);  // 2
        ASSERT_EQ(fio::write_at(fa, "abc", 3, 0), 0);      // 3
        ASSERT_EQ(fio::write_at(fb, "xyz", 3, 0), 0);      // 4
        ASSERT_EQ(fio::sync(fa), 0);                       // 5, its end 6
        ASSERT_EQ(fio::sync_folder(dir.path()), 0);        // 7, its end 8
        ASSERT_EQ(fio::write_at(fa, "d", 1, 3), 0);        // 9
        fio::close_file(fa);
        fio::close_file(fb);
    });
    ASSERT_EQ(p.recs.size(), 9u);
    EXPECT_EQ(p.at(0), d::Image{});
    EXPECT_EQ(p.at(6), d::Image{});  // forced, its name not
    EXPECT_EQ(p.at(6, {}, Kept::Data), d::Image{});
    // The names written out by the system on its own: b there empty, never forced.
    EXPECT_EQ(p.at(6, {}, Kept::None, true), (d::Image{{"a.dbf", "abc"}, {"b.dbf", ""}}));
    EXPECT_EQ(p.at(7), d::Image{});  // the folder's forcing under way
    EXPECT_EQ(p.at(8), (d::Image{{"a.dbf", "abc"}, {"b.dbf", ""}}));
    EXPECT_EQ(p.at(9), (d::Image{{"a.dbf", "abc"}, {"b.dbf", ""}}));
    EXPECT_EQ(p.at(9, {}, Kept::Data), (d::Image{{"a.dbf", "abcd"}, {"b.dbf", "xyz"}}));
}

// A file of the folder before the work rewritten, cut and forced: its old bytes until the
// forcing ends; half of the unforced changes kept are the first of them, in order.
TEST(PowerLossModel, AnOldFileKeepsItsBytesUntilItsForcingEndsAndHalfKeptIsTheFirstHalf) {
    zel_test::TempDir dir("zel-loss");
    const std::string f = dir / "t.dbf";
    write_file(f, "0123456789");
    const Played p = play(dir.path(), [&] {
        const int fd = open_rw(f);
        ASSERT_EQ(fio::write_at(fd, "AB", 2, 0), 0);  // 1
        ASSERT_EQ(fio::write_at(fd, "CD", 2, 4), 0);  // 2
        ASSERT_EQ(fio::truncate(fd, 6), 0);           // 3
        ASSERT_EQ(fio::write_at(fd, "EF", 2, 8), 0);  // 4
        ASSERT_EQ(fio::sync(fd), 0);                  // 5, its end 6
        ::close(fd);
    });
    ASSERT_EQ(p.recs.size(), 6u);
    const std::string all("AB23CD\0\0EF", 10);
    EXPECT_EQ(p.at(4), (d::Image{{"t.dbf", "0123456789"}}));
    EXPECT_EQ(p.at(4, {}, Kept::Half), (d::Image{{"t.dbf", "AB23CD6789"}}));
    EXPECT_EQ(p.at(4, {}, Kept::Data), (d::Image{{"t.dbf", all}}));
    EXPECT_EQ(p.at(5), (d::Image{{"t.dbf", "0123456789"}}));
    const std::vector<std::string> way = p.under_way(5);
    EXPECT_EQ(p.at(5, {way.begin(), way.end()}), (d::Image{{"t.dbf", all}}));
    EXPECT_EQ(p.at(6), (d::Image{{"t.dbf", all}}));
}

// A rename made at once forces its folder: the new name holds the renamed file from then on,
// the old file of that name until then. A removal's name comes back until its folder is forced.
TEST(PowerLossModel, ARenameAndARemovalReachTheDiskWithTheirFolder) {
    zel_test::TempDir dir("zel-loss");
    const std::string old_file = dir / "n.dbf", work = dir / "w.dbf", gone = dir / "g.dbf";
    write_file(old_file, "old");
    write_file(gone, "gone");
    const Played p = play(dir.path(), [&] {
        const int fd = fio::create_file(work, O_RDWR, 0644);  // 1
        ASSERT_EQ(fio::write_at(fd, "new", 3, 0), 0);         // 2
        ASSERT_EQ(fio::sync(fd), 0);                          // 3, its end 4
        fio::close_file(fd);
        ASSERT_EQ(fio::remove_file(gone), 0);            // 5
        ASSERT_EQ(fio::rename_file(work, old_file), 0);  // 6, the folder's forcing 7, its end 8
    });
    ASSERT_EQ(p.recs.size(), 8u);
    const d::Image as_before = {{"g.dbf", "gone"}, {"n.dbf", "old"}};
    EXPECT_EQ(p.at(6), as_before);
    EXPECT_EQ(p.at(6, {}, Kept::Data), as_before);
    EXPECT_EQ(p.at(7), as_before);
    const std::vector<std::string> way = p.under_way(7);
    ASSERT_EQ(way.size(), 1u);
    EXPECT_EQ(p.at(7, {way[0]}), (d::Image{{"n.dbf", "new"}}));
    EXPECT_EQ(p.at(6, {}, Kept::None, true), (d::Image{{"n.dbf", "new"}}));
    EXPECT_EQ(p.at(5, {}, Kept::None, true), (d::Image{{"n.dbf", "old"}, {"w.dbf", "new"}}));
    EXPECT_EQ(p.at(8), (d::Image{{"n.dbf", "new"}}));
}

// Files forced together while the caller writes another: each forcing is under way until the
// call returns, each done or not on its own; the write made meanwhile is not forced with them.
TEST(PowerLossModel, FilesForcedTogetherAreUnderWayEachOnItsOwnUntilTheForcingEnds) {
    zel_test::TempDir dir("zel-loss");
    const std::string t = dir / "t.dbf", c = dir / "t.cdx", j = dir / "j.dbf";
    write_file(t, "t0");
    write_file(c, "c0");
    write_file(j, "j0");
    const Played p = play(dir.path(), [&] {
        const int ft = open_rw(t), fc = open_rw(c), fj = open_rw(j);
        ASSERT_EQ(fio::write_at(ft, "t1", 2, 0), 0);  // 1
        ASSERT_EQ(fio::write_at(fc, "c1", 2, 0), 0);  // 2
        const int fds[] = {ft, fc};
        int errs[2] = {};
        // The forcings' starts 3 and 4, the write made meanwhile 5, their ends 6 and 7.
        fio::sync_together(fds, 2, errs, [&] { ASSERT_EQ(fio::write_at(fj, "j1", 2, 0), 0); });
        ASSERT_EQ(errs[0] + errs[1], 0);
        ASSERT_EQ(fio::sync(fj), 0);  // 8, its end 9
        ::close(ft);
        ::close(fc);
        ::close(fj);
    });
    ASSERT_EQ(p.recs.size(), 9u);
    const std::vector<std::string> way = p.under_way(5);
    ASSERT_EQ(way.size(), 2u);
    const d::Image none = {{"j.dbf", "j0"}, {"t.cdx", "c0"}, {"t.dbf", "t0"}};
    const d::Image both = {{"j.dbf", "j0"}, {"t.cdx", "c1"}, {"t.dbf", "t1"}};
    EXPECT_EQ(p.at(5), none);
    EXPECT_EQ(p.at(5, {way[0], way[1]}), both);
    const d::Image one = p.at(5, {way[0]});
    EXPECT_NE(one.at("t.dbf") == "t1", one.at("t.cdx") == "c1") << "one of the two forced";
    EXPECT_EQ(p.under_way(6).size(), 1u);
    EXPECT_EQ(p.at(7), both);
    EXPECT_EQ(p.at(8), both);
    EXPECT_EQ(p.at(9), (d::Image{{"j.dbf", "j1"}, {"t.cdx", "c1"}, {"t.dbf", "t1"}}));
    // The forcing crew's threads may still be starting (each notes its stack in a list that
    // the process's end destroys): a fork waits until every one has started, so that none is
    // still starting should this be the binary's last test.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) _exit(0);
    ::waitpid(pid, nullptr, 0);
}

// The watched work's changes are its own whatever the process ran before it: a file this process
// wrote and left unforced before the work, forced with the work's own file, brings no forcing into
// the work's log (the start is on the disk before the work), so that a loss point numbers the same
// moment of the work in every run.
TEST(PowerLossModel, TheWorksForcingsAreTheSameWhateverTheProcessLeftUnforcedBeforeIt) {
    zel_test::TempDir dir("zel-loss");
    const std::string a = dir / "a.dbf", b = dir / "b.dbf";
    write_file(a, "a0");
    write_file(b, "b0");
    // Written here through the file layer and not forced: the process takes it as waiting.
    {
        const int fa = open_rw(a);
        ASSERT_EQ(fio::write_at(fa, "a1", 2, 0), 0);
        ::close(fa);
    }
    zel_test::PowerLossLoop loop;
    loop.folder = dir.path();
    loop.work = [&] {
        const int fa = open_rw(a), fb = open_rw(b);
        const bool written = fio::write_at(fb, "b1", 2, 0) == 0;
        const int fds[] = {fa, fb};
        int errs[2] = {};
        fio::sync_together(fds, 2, errs);
        ::close(fa);
        ::close(fb);
        return written && errs[0] + errs[1] == 0;
    };
    const std::string log = d::real_folder(dir.path()) + "-log";
    ASSERT_TRUE(d::run_watched(loop, log, [] {}));
    std::vector<d::Rec> recs;
    ASSERT_TRUE(d::read_log(log, recs));
    fs::remove(log);
    // The write of b, its forcing's start and end, the work's told end: nothing of a.
    std::vector<std::pair<int, std::string>> got;
    for (const d::Rec& r : recs) got.push_back({r.kind, fs::path(r.path).filename().string()});
    const std::vector<std::pair<int, std::string>> want = {
        {d::kWrite, "b.dbf"}, {d::kSync, "b.dbf"}, {d::kSyncEnd, "b.dbf"}, {d::kTold, ""}};
    EXPECT_EQ(got, want);
    ASSERT_EQ(fio::sync_files({a}), 0);
}

}  // namespace
