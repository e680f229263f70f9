// Reading a shared index while other stations write it: a read that takes no lock (nothing
// changed since the pages in memory were read) never shows an index older than the last write
// another station finished, and reads running while stations write stay whole.
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::Station;
using testing::TempFolder;

const std::vector<FieldDef> kFields = {{"KOD", 'C', 8, 0}, {"N", 'N', 6, 0}};

std::string kod(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "K%07d", i);
    return b;
}

// n records K0000000, K0000002, ... with a tag on KOD.
std::string make_table(const TempFolder& dir, int n) {
    std::string path = dir.file("r.dbf");
    Table::create(path, kFields, {.structural_index = true});
    int a = areas().open(path, "r", {.exclusive = true});
    WorkArea& w = *areas().area(a);
    for (int i = 0; i < n; ++i) {
        w.append_blank();
        w.put(0, Value(kod(i * 2)));
        w.put(1, Value(static_cast<double>(i), 6, 0));
    }
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    areas().close(a);
    return path;
}

std::vector<std::string> walk(WorkArea& w) {
    std::vector<std::string> out;
    for (w.go_top(); !w.eof(); w.skip()) out.push_back(w.get(0).str());
    return out;
}

// What another station wrote is seen by the next seek, skip and count, though every page this
// station needs is still in its memory.
TEST(Speed3SharedRead, AnotherStationsWriteIsSeenAtOnce) {
    TempFolder dir;
    const std::string path = make_table(dir, 200);
    Station other([&](Station& s) {
        int a = areas().open(path, "r", {}, 0, true);
        WorkArea& w = *areas().area(a);
        w.set_order("KOD");
        for (std::string cmd = s.receive(); cmd != "end"; cmd = s.receive()) {
            if (cmd == "change") {  // the 6th key becomes K0000011, and K0000401 is added
                if (!w.seek(Value(kod(10))) || !w.table().lock_record(w.recno()))
                    throw std::runtime_error("no key K0000010");
                w.put(0, Value(kod(11)));
                w.table().flush_record();
                w.append_blank();
                w.put(0, Value(kod(401)));
                w.table().flush_record();
                w.table().unlock_all();
            }
            s.send("done");
        }
        areas().close(a);
    });
    int a = areas().open(path, "r", {}, 0, true);
    WorkArea& w = *areas().area(a);
    w.set_order("KOD");
    // Every page read once, then again from memory.
    std::vector<std::string> before = walk(w);
    ASSERT_EQ(before.size(), 200u);
    EXPECT_TRUE(w.seek(Value(kod(10))));
    EXPECT_FALSE(w.seek(Value(kod(11))));
    EXPECT_EQ(cmx_key_count(w), 200u);
    other.send("change");
    ASSERT_EQ(other.receive(), "done");
    EXPECT_FALSE(w.seek(Value(kod(10))));
    EXPECT_TRUE(w.seek(Value(kod(11))));
    w.skip();
    EXPECT_EQ(w.get(0).str(), kod(12));
    EXPECT_TRUE(w.seek(Value(kod(401))));
    EXPECT_EQ(cmx_key_count(w), 201u);
    std::vector<std::string> after = walk(w);
    ASSERT_EQ(after.size(), 201u);
    EXPECT_EQ(after[5], kod(11));
    EXPECT_EQ(after.back(), kod(401));
    other.send("end");
    areas().close(a);
}

// Stations add keys between the old ones and change other fields while this one walks, seeks
// and counts with room for only a few pages in memory, so that reads often need a page another
// station may just be writing: every walk gives the keys once and in order, and afterwards this
// station sees exactly what was written.
TEST(Speed3SharedRead, ReadsWhileStationsWrite) {
    TempFolder dir;
    const std::string path = make_table(dir, 2000);
    const int writers = 2, per = 150;
    std::vector<pid_t> kids;
    for (int p = 0; p < writers; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int rc = 0;
            try {
                int a = areas().open(path, "r", {}, 0, true);
                Table& t = areas().area(a)->table();
                for (int i = 0; i < per; ++i) {
                    while (!t.lock_file()) ::usleep(500);
                    {
                        // The new record reaches the index with its key, in one change: a new
                        // key between two old ones, and a change of a field no key reads.
                        Table::WriteBatch batch(t);
                        if (!t.append_blank(false)) throw std::runtime_error("append refused");
                        t.put(0, Value(kod(2 * ((p * 1013 + i * 7919) % 2000) + 1)));
                        t.go_to(static_cast<uint32_t>(1 + (p * 7919 + i * 104729) % 2000));
                        t.put(1, Value(static_cast<double>(i), 6, 0));
                    }
                    t.unlock_all();
                }
                areas().close(a);
            } catch (const std::exception& e) {
                fprintf(stderr, "writer %d: %s\n", p, e.what());
                rc = 1;
            }
            ::_exit(rc);
        }
        kids.push_back(pid);
    }
    int a = areas().open(path, "r", {}, 0, true);
    WorkArea& w = *areas().area(a);
    w.set_order("KOD");
    auto* bag = dynamic_cast<CdxBag*>(w.table().bag(0));
    ASSERT_NE(bag, nullptr);
    bag->file().set_cache_limit(16);
    std::vector<int> status(kids.size(), -1);
    auto running = [&] {
        bool any = false;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (status[i] != -1) continue;
            int st = 0;
            if (::waitpid(kids[i], &st, WNOHANG) == kids[i])
                status[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            else
                any = true;
        }
        return any;
    };
    int rounds = 0;
    uint64_t last_count = 0;
    do {
        // Records only come: a count never falls, a walk ends.
        uint64_t c = cmx_key_count(w);
        EXPECT_GE(c, last_count);
        EXPECT_LE(c, 2000u + writers * per);
        last_count = c;
        // Keys never change here: a walk gives them in order.
        size_t walked = 0;
        std::string prev;
        for (w.go_top(); !w.eof() && walked < 4000; w.skip()) {
            std::string k = w.get(0).str();
            ASSERT_LE(prev, k);
            prev = k;
            ++walked;
        }
        EXPECT_GE(walked, 2000u);
        EXPECT_LE(walked, 2000u + writers * per);
        EXPECT_TRUE(w.seek(Value(kod(1000))));
        ++rounds;
    } while (running());
    EXPECT_EQ(status, std::vector<int>(kids.size(), 0));
    EXPECT_GT(rounds, 0);
    // Afterwards: exactly the records as stored, in key order.
    std::multiset<std::string> stored;
    const uint32_t n = w.table().record_count();
    for (uint32_t r = 1; r <= n; ++r) {
        w.go_to(r);
        stored.insert(w.get(0).str());
    }
    EXPECT_EQ(n, 2000u + writers * per);
    std::vector<std::string> walked = walk(w);
    EXPECT_EQ(walked, std::vector<std::string>(stored.begin(), stored.end()));
    EXPECT_EQ(cmx_key_count(w), n);
    bag->find_order("KOD")->tag().check();
    areas().close(a);
}

}  // namespace
}  // namespace platform::db
