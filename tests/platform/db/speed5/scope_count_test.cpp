// Scoped key counts and walks with deleted records hidden: in shared use a count reads the
// deletion marks of many records at once, yet it sees every deletion and recall another station
// finished before it, and a count running while another station changes marks stays within what
// the table held meanwhile. The kept ends of a scope follow every change of scope, filter and tag.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/core/memvar.h"
#include "platform/expr/expr.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::Station;
using testing::TempFolder;

const std::vector<FieldDef> kFields = {{"KOD", 'C', 8, 0}, {"N", 'N', 6, 0}};
constexpr int kRecords = 3000;

// The key of record r: prefix "A" for every third record (the scope), "B" or "C" otherwise,
// so the scope's records lie apart and side by side in the file; the keys in an order other
// than the records'.
std::string kod_of(int r) {
    char b[16];
    const char lead = r % 3 == 0 ? 'A' : (r % 3 == 1 ? 'B' : 'C');
    std::snprintf(b, sizeof b, "%c%07d", lead, (r * 7919) % 100000);
    return b;
}

std::string make_table(const TempFolder& dir) {
    std::string path = dir.file("s.dbf");
    Table::create(path, kFields, {.structural_index = true});
    int a = areas().open(path, "s", {.exclusive = true});
    WorkArea& w = *areas().area(a);
    for (int r = 1; r <= kRecords; ++r) {
        w.append_blank();
        w.put(0, Value(kod_of(r)));
        w.put(1, Value(static_cast<double>(r), 6, 0));
    }
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    areas().close(a);
    return path;
}

uint64_t walked(WorkArea& w) {
    uint64_t n = 0;
    for (w.go_top(); !w.eof(); w.skip()) ++n;
    return n;
}

// The table open shared in area "s", on tag KOD with the scope "A"; the area's number.
int open_scope_a(const std::string& path) {
    const int a = areas().open(path, "s", {}, 0, true);
    WorkArea& w = *areas().area(a);
    EXPECT_TRUE(w.set_order("KOD"));
    db_set_scope(w, 255, Value("A"));
    return a;
}

struct DeletedShown {
    bool was = set_deleted(true);
    ~DeletedShown() { set_deleted(was); }
};

// The shared tests run twice: reading through a view of the file (a local disk) and with a read
// call each (as on a network file system).
class Speed5SharedReads : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { set_file_views(GetParam()); }
    void TearDown() override { set_file_views(true); }
    bool views() const { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Reads, Speed5SharedReads, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "ThroughAView" : "ByReadCalls");
                         });

// The other station's side of the tests below: "d <recno>" deletes the record, "r <recno>"
// recalls it, each under the record's lock and answered "done"; "end" ends.
void mark_on_command(Station& s, const std::string& path) {
    int a = areas().open(path, "s", {}, 0, true);
    WorkArea& w = *areas().area(a);
    for (std::string cmd = s.receive(); cmd != "end"; cmd = s.receive()) {
        uint32_t r = static_cast<uint32_t>(std::stoul(cmd.substr(2)));
        w.go_to(r);
        if (!w.table().lock_record(r)) throw std::runtime_error("record lock refused");
        if (cmd[0] == 'd')
            w.delete_record();
        else
            w.recall();
        w.table().flush_record();
        w.table().unlock_all();
        s.send("done");
    }
    areas().close(a);
}

// Another station deletes and recalls records in and out of the scope, one change at a time:
// each count and walk after a change sees it (records side by side, far apart, the first and
// the last of the file).
TEST_P(Speed5SharedReads, EveryCountSeesTheChangeAnotherStationFinished) {
    TempFolder dir;
    const std::string path = make_table(dir);
    Station other([&](Station& s) { mark_on_command(s, path); });
    DeletedShown hide;
    const int a = open_scope_a(path);
    WorkArea& w = *areas().area(a);
    std::set<uint32_t> gone;
    auto expected = [&] {
        uint64_t n = 0;
        for (int r = 3; r <= kRecords; r += 3) n += !gone.count(static_cast<uint32_t>(r));
        return n;
    };
    ASSERT_EQ(cmx_key_count(w), 1000u);
    struct Change {
        char what;
        uint32_t recno;
    };
    const std::vector<Change> changes = {
        {'d', 3},    {'d', 6},    {'d', 9},    {'d', 2997}, {'d', 3000}, {'d', 1500},
        {'d', 1},    {'d', 2999}, {'r', 6},    {'d', 1503}, {'r', 3},    {'r', 1500},
        {'d', 1506}, {'r', 3000}, {'d', 300},  {'r', 2997}, {'r', 9},    {'r', 1503},
        {'r', 1506}, {'r', 300},
    };
    for (const Change& c : changes) {
        other.send(std::string(1, c.what) + " " + std::to_string(c.recno));
        ASSERT_EQ(other.receive(), "done");
        if (c.recno % 3 == 0) {
            if (c.what == 'd')
                gone.insert(c.recno);
            else
                gone.erase(c.recno);
        }
        SCOPED_TRACE(std::string(1, c.what) + " " + std::to_string(c.recno));
        EXPECT_EQ(cmx_key_count(w), expected());
        EXPECT_EQ(walked(w), expected());
    }
    // Without a scope every record counts, as stored.
    db_set_scope(w, 255, Value());
    EXPECT_EQ(cmx_key_count(w), static_cast<uint64_t>(kRecords) - 2);  // 1 and 2999 stay deleted
    other.send("end");
    areas().close(a);
}

// A walk that goes on while another station deletes and recalls records of the scope: each skip
// sees the mark as it stands when the skip reaches the record (the next record, one far ahead,
// the last one; a record recalled ahead of the walk), forward and back.
TEST_P(Speed5SharedReads, EachSkipSeesTheMarkAnotherStationSetMeanwhile) {
    TempFolder dir;
    const std::string path = make_table(dir);
    Station other([&](Station& s) { mark_on_command(s, path); });
    auto tell = [&](char what, uint32_t r) {
        other.send(std::string(1, what) + " " + std::to_string(r));
        ASSERT_EQ(other.receive(), "done");
    };
    DeletedShown hide;
    const int a = open_scope_a(path);
    WorkArea& w = *areas().area(a);
    std::vector<uint32_t> order;  // the scope's records in key order
    for (w.go_top(); !w.eof(); w.skip()) order.push_back(w.recno());
    ASSERT_EQ(order.size(), 1000u);
    tell('d', order[700]);
    std::vector<uint32_t> seen;
    w.go_top();
    for (int i = 0; !w.eof(); ++i, w.skip()) {
        seen.push_back(w.recno());
        if (i == 10) {
            tell('d', order[11]);   // the very next one
            tell('d', order[500]);  // far ahead
        }
        if (i == 600) {
            tell('r', order[700]);  // recalled ahead of the walk
            tell('r', order[11]);   // behind it: the walk does not come back
            tell('d', order[999]);  // the last one
        }
    }
    std::vector<uint32_t> want;
    for (size_t i = 0; i < order.size(); ++i)
        if (i != 11 && i != 500 && i != 999) want.push_back(order[i]);
    EXPECT_EQ(seen, want);
    // Backwards from the end: a record just before the walk's place deleted meanwhile is passed
    // over, one recalled is stood on.
    w.go_bottom();
    ASSERT_EQ(w.recno(), order[998]);
    tell('d', order[997]);
    tell('r', order[999]);
    w.skip(-1);
    EXPECT_EQ(w.recno(), order[996]);
    w.go_bottom();
    EXPECT_EQ(w.recno(), order[999]);
    tell('r', order[997]);
    w.skip(-2);
    EXPECT_EQ(w.recno(), order[997]);
    other.send("end");
    areas().close(a);
}

// While this station counts, another one deletes and recalls a few records of the scope over
// and over: every count lies between the scope without them and the whole scope, and once the
// other station has recalled them all the count is whole again.
TEST_P(Speed5SharedReads, CountsWhileAnotherStationChangesMarks) {
    TempFolder dir;
    const std::string path = make_table(dir);
    const std::vector<uint32_t> toggled = {3, 6, 999, 1002, 2400, 3000};
    pid_t kid = ::fork();
    if (kid == 0) {
        int rc = 0;
        try {
            int a = areas().open(path, "s", {}, 0, true);
            WorkArea& w = *areas().area(a);
            for (int round = 0; round < 150; ++round)
                for (uint32_t r : toggled) {
                    w.go_to(r);
                    while (!w.table().lock_record(r)) ::usleep(200);
                    if (round % 2 == 0)
                        w.delete_record();
                    else
                        w.recall();
                    w.table().flush_record();
                    w.table().unlock_all();
                }
            areas().close(a);
        } catch (const std::exception& e) {
            fprintf(stderr, "station: %s\n", e.what());
            rc = 1;
        }
        ::_exit(rc);
    }
    DeletedShown hide;
    const int a = open_scope_a(path);
    WorkArea& w = *areas().area(a);
    int status = -1, counts = 0;
    while (true) {
        uint64_t c = cmx_key_count(w);
        EXPECT_GE(c, 1000u - toggled.size());
        EXPECT_LE(c, 1000u);
        ++counts;
        int st = 0;
        if (::waitpid(kid, &st, WNOHANG) == kid) {
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            break;
        }
    }
    EXPECT_EQ(status, 0);
    EXPECT_GT(counts, 0);
    // The last round recalled every record.
    EXPECT_EQ(cmx_key_count(w), 1000u);
    EXPECT_EQ(walked(w), 1000u);
    areas().close(a);
}

// A shared count in this station's own changes: a deletion still pending in the record shown,
// a deletion written under a file lock (the records then read ahead and kept), appends not yet
// in the index file, and records of the scope near the end of the file.
TEST(Speed5ScopeCount, ASharedCountSeesThisStationsOwnChanges) {
    TempFolder dir;
    const std::string path = make_table(dir);
    DeletedShown hide;
    const int a = open_scope_a(path);
    WorkArea& w = *areas().area(a);
    EXPECT_EQ(cmx_key_count(w), 1000u);
    w.go_to(30);
    ASSERT_TRUE(w.table().lock_record(30));
    w.delete_record();  // still pending: the count writes it first
    EXPECT_EQ(cmx_key_count(w), 999u);
    w.table().unlock_all();
    ASSERT_TRUE(w.table().lock_file());
    for (uint32_t r : {33u, 36u, 2002u}) {  // the last one out of the scope
        w.go_to(r);
        w.delete_record();
    }
    EXPECT_EQ(cmx_key_count(w), 997u);
    EXPECT_EQ(walked(w), 997u);
    w.go_to(33);
    w.recall();
    EXPECT_EQ(cmx_key_count(w), 998u);
    ASSERT_TRUE(w.append_blank());
    w.put(0, Value("A9999999"));
    ASSERT_TRUE(w.append_blank());
    w.put(0, Value("A9999998"));
    w.delete_record();
    EXPECT_EQ(cmx_key_count(w), 999u);
    EXPECT_EQ(walked(w), 999u);
    w.table().unlock_all();
    EXPECT_EQ(cmx_key_count(w), 999u);
    areas().close(a);
}

// A shared count of marks asked in any order: few numbers, numbers of the first 2 047 records,
// and numbers over the whole file, shuffled and some twice; each count is the model's, and the
// marks are read in file order.
TEST_P(Speed5SharedReads, ASharedCountOfMarksInAnyOrderIsExact) {
    TempFolder dir;
    const std::string path = make_table(dir);
    std::set<uint32_t> gone;
    {
        int a = areas().open(path, "s", {.exclusive = true}, 0, true);
        WorkArea& w = *areas().area(a);
        for (uint32_t r = 5; r <= kRecords; r += 7) {
            w.go_to(r);
            w.delete_record();
            gone.insert(r);
        }
        areas().close(a);
    }
    int a = areas().open(path, "s", {}, 0, true);
    Table* t = &areas().area(a)->table();
    std::mt19937 rng(7);
    struct Case {
        uint32_t highest;
        size_t n;
    };
    for (const Case c : {Case{3000, 100}, Case{2047, 300}, Case{2047, 2047}, Case{3000, 2500},
                         Case{3000, 6000}}) {
        SCOPED_TRACE(std::to_string(c.highest) + " / " + std::to_string(c.n));
        std::vector<uint32_t> recnos;
        for (size_t i = 0; i < c.n; ++i) recnos.push_back(1 + static_cast<uint32_t>(rng() % c.highest));
        uint64_t want = 0;
        for (uint32_t r : recnos) want += !gone.count(r);
        const uint64_t reads = table_file_reads();
        EXPECT_EQ(t->count_undeleted(recnos), want);
        // The whole file is a few kilobytes: the marks are read in file order, in one read, or
        // through the view without any.
        EXPECT_EQ(table_file_reads() - reads, views() ? 0u : 1u);
    }
    areas().close(a);
}

// Through a view: records another station appends after the view was made are read (the view
// grows with the file), and a file cut short under the view by a program that ignores the locks
// reads as with read calls (a record past its end is not marked), without a crash.
TEST(Speed5ScopeCount, AViewFollowsTheFileGrowingAndCutShort) {
    TempFolder dir;
    const std::string path = make_table(dir);
    DeletedShown hide;
    const int a = open_scope_a(path);
    WorkArea& w = *areas().area(a);
    ASSERT_EQ(cmx_key_count(w), 1000u);
    ASSERT_EQ(walked(w), 1000u);
    Station other([&](Station& s) {
        int b = areas().open(path, "o", {}, 0, true);
        WorkArea& o = *areas().area(b);
        for (int i = 0; i < 3000; ++i) {
            if (!o.append_blank()) throw std::runtime_error("append refused");
            char kod[16];
            std::snprintf(kod, sizeof kod, "A9%06d", i);
            o.put(0, Value(std::string(kod)));
            if (i % 2 == 1) o.delete_record();
            o.table().flush_record();
            o.table().unlock_all();
        }
        areas().close(b);
        s.send("done");
        s.receive();
    });
    ASSERT_EQ(other.receive(), "done");
    EXPECT_EQ(cmx_key_count(w), 2500u);
    EXPECT_EQ(walked(w), 2500u);
    other.send("end");
    // The file ends inside the appended records now; its header still counts them all.
    const uint64_t rl = w.table().header().record_length;
    const uint64_t hl = w.table().header().header_length;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(hl + rl * 4500)), 0);
    auto outcome = [&](uint32_t r) -> std::string {
        try {
            w.go_to(r);
            return w.table().deleted() ? "deleted" : "live";
        } catch (const FileError&) {
            return "error";
        }
    };
    for (bool views : {true, false, true}) {
        SCOPED_TRACE(views ? "through the view" : "by read calls");
        set_file_views(views);
        // Past the end: counted, as a record whose mark the file no longer holds.
        EXPECT_EQ(cmx_key_count(w), 1000u + 750u + 1500u);
        EXPECT_EQ(outcome(4000), "deleted");
        EXPECT_EQ(outcome(4001), "live");
        EXPECT_EQ(outcome(5000), "error");
    }
    set_file_views(true);
    db_set_scope(w, 255, Value());
    areas().close(a);
}

// The kept ends of a scope: a new scope, a scope end cleared, a scope given as a code block
// whose value changes between walks, a filter whose leading condition narrows the walk and
// then changes or goes.
TEST(Speed5ScopeCount, TheScopesEndsFollowEveryChange) {
    TempFolder dir;
    const std::string path = make_table(dir);
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        int a = areas().open(path, "s", {.exclusive = exclusive}, 0, true);
        WorkArea& w = *areas().area(a);
        ASSERT_TRUE(w.set_order("KOD"));
        auto first_key = [&] {
            w.go_top();
            return w.eof() ? std::string() : w.get(0).str();
        };
        db_set_scope(w, 255, Value("A"));
        EXPECT_EQ(cmx_key_count(w), 1000u);
        EXPECT_EQ(walked(w), 1000u);
        db_set_scope(w, 255, Value("B"));
        EXPECT_EQ(cmx_key_count(w), 1000u);
        EXPECT_EQ(first_key()[0], 'B');
        cmx_set_scope(w, 1, Value());  // "B" and after
        EXPECT_EQ(cmx_key_count(w), 2000u);
        EXPECT_EQ(walked(w), 2000u);
        // A code block is evaluated at every use.
        memvar::declare_public("SCOPE_TOP") = Value("C");
        cmx_set_scope(w, 0, Value(expr::compile_block("{|| SCOPE_TOP }")));
        EXPECT_EQ(walked(w), 1000u);
        memvar::assign("SCOPE_TOP", Value("A"));
        EXPECT_EQ(walked(w), 3000u);
        EXPECT_EQ(first_key()[0], 'A');
        db_set_scope(w, 255, Value());
        memvar::release_publics("SCOPE_TOP");
        // A filter's leading condition narrows the walk, and a new text narrows it anew.
        w.set_filter("kod = \"B\"");
        EXPECT_EQ(walked(w), 1000u);
        EXPECT_EQ(first_key()[0], 'B');
        w.set_filter("kod = \"C\" .and. n > 0");
        EXPECT_EQ(walked(w), 1000u);
        EXPECT_EQ(first_key()[0], 'C');
        w.set_filter("");
        EXPECT_EQ(walked(w), 3000u);
        areas().close(a);
    }
}

// A filter whose leading condition gave a key prefix under the tag's old key: the tag built
// again under the same name on another key walks by the filter alone, not by the old prefix.
TEST(Speed5ScopeCount, ATagBuiltAgainOnAnotherKeyDropsTheFiltersOldPrefix) {
    TempFolder dir;
    const std::string path = make_table(dir);
    int a = areas().open(path, "s", {.exclusive = true}, 0, true);
    WorkArea& w = *areas().area(a);
    ASSERT_TRUE(w.set_order("KOD"));
    w.set_filter("kod = \"B\"");
    EXPECT_EQ(walked(w), 1000u);
    ord_create(w, "", {"KOD", "STR(N,8)", "", false, false});
    ASSERT_TRUE(w.set_order("KOD"));
    EXPECT_EQ(walked(w), 1000u);
    w.go_top();
    EXPECT_EQ(w.get(1).num(), 1);  // the first record of the filter in the order of N
    areas().close(a);
}

}  // namespace
}  // namespace platform::db
