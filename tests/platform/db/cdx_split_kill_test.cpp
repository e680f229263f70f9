// A writer killed at each write of a page split (and of a merge) leaves an index that a reader
// knowing nothing of the writer's busy mark reads whole: the pages are read here from the
// file's bytes alone, the way another program of the suite walks them, never through the
// engine.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "platform/db/cdx_file.h"
#include "tests/platform/db/cdx_data/cdx_testing.h"
#include "tests/platform/db/cdx_data/outside_reader.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using cdx_test::TempDir;
using Entry = std::pair<std::string, uint32_t>;
using testing::slurp;
using testing::spit;

// Width of the KOD tag's key. The keys made here have 24 letters, so each ends in 16 blanks once
// padded.
constexpr size_t kKeyLen = 40;

using cdx_test::OutsideReader;

std::string key_of(std::mt19937& rng) {
    std::string k;
    for (int i = 0; i < 24; ++i) k += static_cast<char>('A' + rng() % 26);
    return k;
}
// The entries expected of the reader are kept at the tag's full width; without the blanks they
// would not compare equal to what it reads.
std::string padded(std::string k) {
    k.resize(kKeyLen, ' ');
    return k;
}

// One change to the tag, killed at each of its writes: the key inserted or removed.
struct Change {
    std::string key;
    uint32_t rec = 0;
    bool removal = false;
};

// Opens the index anew for one change and lets go of it on return, so callers can take the file's
// bytes straight afterwards. The kill loop runs it in a child process.
void make_change(const std::string& path, const Change& c) {
    auto f = CdxFile::open(path);
    CdxTag& t = *f->find_tag("KOD");
    if (c.removal)
        t.remove(t.full_key(c.key), c.rec);
    else
        t.insert(c.key, c.rec);
}

size_t pages_of(const std::string& path) {
    return slurp(path).size() / 512;
}
// Bytes 4 to 7 of the file, lowest first: 00 04 00 00 gives 1024. The casts keep a byte of 0x80 or
// more from being sign-extended into the higher ones. The merge scenario takes a nonzero value as
// a page freed.
uint32_t free_head(const std::string& path) {
    const std::string b = slurp(path);
    return static_cast<uint32_t>(
        static_cast<unsigned char>(b[4]) | static_cast<unsigned char>(b[5]) << 8 |
        static_cast<unsigned char>(b[6]) << 16 | static_cast<unsigned char>(b[7]) << 24);
}
// EXPECT and not ASSERT, since the function returns a value: a depth that cannot be read is
// reported and the run goes on.
int depth_of(const std::string& path) {
    OutsideReader r(slurp(path));
    std::string error;
    const int d = r.depth("KOD", error);
    EXPECT_GT(d, 0) << error;
    return d;
}

struct Scenario {
    const char* what;
    // Whether the change just tried (file before it: pages, depth, free head) is the one
    // sought.
    std::function<bool(size_t pages_before, size_t pages_after, int depth_before,
                       uint32_t free_after, bool made_inside)>
        sought;
    bool removals;
};

// Whether the first page the change added is a leaf with a right neighbour.
bool made_inside(const std::string& path, size_t pages_before) {
    OutsideReader r(slurp(path));
    std::string error;
    std::vector<uint32_t> leaves;
    r.walk("KOD", error, &leaves);
    const auto made = std::find(leaves.begin(), leaves.end(), pages_before * 512);
    return made != leaves.end() && made + 1 != leaves.end();
}

TEST(CdxSplitKilled, EveryStateAKillLeavesReadsWholeWithoutTheBusyMark) {
    // Page growth tells the splits apart. At depth 2, one page more is a new leaf alone; three are
    // a leaf, a second parent and a new root. At depth 3, two are a leaf and a second parent, with
    // the root kept.
    const Scenario scenarios[] = {
        {"the first split: the root leaf split under a new root",
         [](size_t b, size_t a, int d, uint32_t, bool) { return d == 1 && a > b; }, false},
        {"a leaf split under its parent, with a right neighbour",
         [](size_t b, size_t a, int d, uint32_t, bool inside) {
             return d == 2 && a == b + 1 && inside;
         },
         false},
        {"a leaf split that splits its parent under a new root",
         [](size_t b, size_t a, int d, uint32_t, bool) { return d == 2 && a == b + 3; }, false},
        {"a leaf split that splits its parent below the root",
         [](size_t b, size_t a, int d, uint32_t, bool) { return d == 3 && a == b + 2; }, false},
        {"a removal that merges two leaves and frees one",
         [](size_t, size_t, int d, uint32_t fh, bool) { return d >= 2 && fh != 0; }, true},
    };
    for (const Scenario& s : scenarios) {
        int states = 0, whole = 0;
        SCOPED_TRACE(s.what);
        TempDir dir;
        const std::string path = dir / "k.cdx";
        {
            auto f = CdxFile::create(path);
            f->add_tag({"KOD", "KOD", "", CdxKeyType::Character, kKeyLen});
        }
        // A fixed seed, so each scenario draws the same keys on every run.
        std::mt19937 rng(7);
        std::set<Entry> have;  // the entries the tag holds, as the changes made them
        std::optional<Change> found;
        std::vector<Entry> added;
        for (uint32_t rec = 1; rec <= 2000 && !found; ++rec) {
            Change c{key_of(rng), rec, false};
            if (s.removals && rec > 400) {
                // The entries added are taken out again in their order.
                const Entry e = added[rec - 401];
                c = {e.first, e.second, true};
            }
            // Kept so that the change sought can be undone: the file goes back to these bytes, and
            // `have` is left without the change, so both describe the state before it.
            const std::string before = slurp(path);
            const size_t pb = pages_of(path);
            const int d = depth_of(path);
            make_change(path, c);
            if (s.sought(pb, pages_of(path), d, free_head(path), made_inside(path, pb))) {
                spit(path, before);
                found = c;
                break;
            }
            if (c.removal)
                have.erase({padded(c.key), c.rec});
            else {
                have.insert({padded(c.key), c.rec});
                added.emplace_back(c.key, c.rec);
            }
        }
        ASSERT_TRUE(found);
        const std::string start = slurp(path);
        // The set's order, by key and then by record number, is the order the reader's list must
        // have for the comparison in `check`.
        const std::vector<Entry> old_state(have.begin(), have.end());
        std::set<Entry> after = have;
        if (found->removal)
            after.erase({padded(found->key), found->rec});
        else
            after.insert({padded(found->key), found->rec});
        const std::vector<Entry> new_state(after.begin(), after.end());
        // A killed writer may leave the old entries or the new ones, but no mixture; one that
        // finished must leave the new. `ok` repeats the expectations because they return nothing,
        // and the count of whole states needs an answer.
        const auto check = [&](const std::string& bytes, bool killed, int point) {
            SCOPED_TRACE("killed before write " + std::to_string(point));
            OutsideReader r(bytes);
            std::string error;
            const auto got = r.walk("KOD", error);
            bool ok = got.has_value();
            EXPECT_TRUE(got) << error;
            if (got) {
                const bool as_old = *got == old_state, as_new = *got == new_state;
                EXPECT_TRUE(as_new || (killed && as_old))
                    << got->size() << " entries read, " << old_state.size() << " before and "
                    << new_state.size() << " after the change";
                ok = ok && (as_new || (killed && as_old));
                // A complete list is not enough: each entry must also be reached from the root by
                // its key.
                for (const Entry& e : *got) {
                    const bool hit = r.finds("KOD", e, error);
                    EXPECT_TRUE(hit) << "entry " << e.second << " not found from the root";
                    ok = ok && hit;
                }
            }
            return ok;
        };
        // Each round starts from the same bytes and dies one write later. A change of 5 writes is
        // killed at points 1 to 5 and finishes at point 6, which ends the loop.
        for (int point = 1;; ++point) {
            // Stops the test if the child never gets to finish.
            ASSERT_LT(point, 100);
            spit(path, start);
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Set in the child only, so the parent's own work on the file is not hit.
                fileio::inject_fault({fileio::Fault::Kind::Die, point, "k.cdx"});
                // An exception becomes exit code 3, which the parent's assertion refuses. `_exit`
                // keeps the child from running the exit handlers and flushing the output buffers
                // it copied from the parent.
                try {
                    make_change(path, *found);
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int st = 0;
            ::waitpid(pid, &st, 0);
            // Only SIGKILL counts as the planned death; a crash by another signal fails the
            // assertion below.
            const bool killed = WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
            ASSERT_TRUE(killed || (WIFEXITED(st) && WEXITSTATUS(st) == 0));
            if (!killed) {
                check(slurp(path), false, point);
                break;
            }
            ++states;
            if (check(slurp(path), true, point)) ++whole;
        }
        // The counts are only printed; a state that does not read whole has already failed inside
        // `check`.
        std::printf("%s: %d kill states, %d read whole\n", s.what, states, whole);
    }
}

}  // namespace
}  // namespace platform::db
