// Runs of record writes whose index changes go to the file once, at the run's end, and the
// keys a record's last write gave it, taken as its old keys when it is written again.
#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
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

const std::vector<FieldDef> kFields = {{"KOD", 'C', 4, 0}, {"N", 'N', 6, 0}};

// A table of three records A1..A3 with a tag on KOD and one on N for live records only.
std::string make_table(const TempFolder& dir) {
    std::string path = dir.file("g.dbf");
    Table::create(path, kFields, {.structural_index = true});
    int n = areas().open(path, "g", {.exclusive = true});
    WorkArea& w = *areas().area(n);
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    ord_create(w, "", {"N", "STR(N,6)", "!DELETED()", false, false});
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(w.append_blank());
        w.put(0, Value("A" + std::to_string(i)));
        w.put(1, Value(10 * i, 6, 0));
    }
    areas().close_all();
    return path;
}

// The codes in the order of a tag, each followed by its record number.
std::string walk(WorkArea& w, const char* tag) {
    std::string out;
    EXPECT_TRUE(w.set_order(tag));
    for (w.go_top(); !w.eof(); w.skip()) {
        std::string kod = w.get(0).str();
        while (!kod.empty() && kod.back() == ' ') kod.pop_back();
        out += kod + "/" + std::to_string(w.recno()) + " ";
    }
    return out;
}

void check_tags(WorkArea& w) {
    for (const char* tag : {"KOD", "N"}) {
        ASSERT_TRUE(w.set_order(tag));
        dynamic_cast<CdxOrder&>(*w.order()).tag().check();
    }
}

class SpeedWriteBatch : public ::testing::Test {
  protected:
    void TearDown() override { areas().close_all(); }
    TempFolder dir;
};

// Another station that reads the index while a run is open waits for the run to end and then
// sees every key of it: never the index as it was before the run.
TEST_F(SpeedWriteBatch, AnotherStationWaitsForTheRunAndThenSeesAllOfIt) {
    const std::string path = make_table(dir);
    Station other([&](Station& s) {
        int n = areas().open(path, "g");
        WorkArea& w = *areas().area(n);
        s.send("open");
        s.receive();  // "read"
        std::string seen = walk(w, "KOD");
        s.send(seen + "| " + walk(w, "N"));
    });
    ASSERT_EQ(other.receive(), "open");
    int n = areas().open(path, "g");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_file());
    {
        Table::WriteBatch run(w.table());
        for (uint32_t r = 1; r <= 3; ++r) {
            w.go_to(r);
            w.put(0, Value("Z" + std::to_string(4 - r)));
        }
        ASSERT_TRUE(w.append_blank(false));
        w.put(0, Value("B9"));
        w.put(1, Value(5, 6, 0));
        w.go_to(2);
        w.delete_record();
        other.send("read");
        // The reader is held at the index lock while the run is open.
        EXPECT_FALSE(other.readable(200));
    }
    EXPECT_EQ(other.receive(), "B9/4 Z1/3 Z2/2 Z3/1 | B9/4 Z3/1 Z1/3 ");
    EXPECT_EQ(other.wait(), 0);
    w.table().unlock_all();
    check_tags(w);
}

// A station that dies inside a run leaves the records written and the index marked: the next
// user builds the index again and finds every record under its new key.
TEST_F(SpeedWriteBatch, AStationDyingInsideARunLeavesTheIndexRebuiltForTheNextUser) {
    const std::string path = make_table(dir);
    Station other([&](Station& s) {
        int n = areas().open(path, "g");
        WorkArea& w = *areas().area(n);
        if (!w.table().lock_file()) throw std::runtime_error("no file lock");
        Table::WriteBatch run(w.table());
        w.go_to(1);
        w.put(0, Value("Z1"));
        if (!w.append_blank(false)) throw std::runtime_error("no append");
        w.put(0, Value("C0"));
        w.put(1, Value(1, 6, 0));
        w.go_to(3);  // the appended record is written
        s.send("written");
        s.receive();  // killed here
    });
    ASSERT_EQ(other.receive(), "written");
    other.kill_now();
    int n = areas().open(path, "g");
    WorkArea& w = *areas().area(n);
    EXPECT_EQ(walk(w, "KOD"), "A2/2 A3/3 C0/4 Z1/1 ");
    EXPECT_EQ(walk(w, "N"), "C0/4 Z1/1 A2/2 A3/3 ");
    check_tags(w);
}

// A run that an exception leaves drops its index changes and marks the index; the next use
// builds it again from the records.
TEST_F(SpeedWriteBatch, AnExceptionThroughARunLeavesTheIndexRebuilt) {
    const std::string path = make_table(dir);
    int n = areas().open(path, "g");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_file());
    try {
        Table::WriteBatch run(w.table());
        w.go_to(3);
        w.put(0, Value("A0"));
        w.go_to(1);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(walk(w, "KOD"), "A0/3 A1/1 A2/2 ");
    check_tags(w);
    w.table().unlock_all();
}

// Without this process's file lock a run changes nothing: every write reaches the index
// file at once (the other station sees it while the run is open).
TEST_F(SpeedWriteBatch, WithoutTheFileLockEveryWriteReachesTheIndexAtOnce) {
    const std::string path = make_table(dir);
    Station other([&](Station& s) {
        int n = areas().open(path, "g");
        WorkArea& w = *areas().area(n);
        s.send("open");
        s.receive();
        s.send(walk(w, "KOD"));
    });
    ASSERT_EQ(other.receive(), "open");
    int n = areas().open(path, "g");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_record(2));
    Table::WriteBatch run(w.table());
    w.go_to(2);
    w.put(0, Value("Z2"));
    w.table().flush_record();
    other.send("read");
    ASSERT_TRUE(other.readable(5000));
    EXPECT_EQ(other.receive(), "A1/1 A3/3 Z2/2 ");
    EXPECT_EQ(other.wait(), 0);
}

// Records written again and again, by key fields, other fields, deletion and recall, keep both
// tags equal to a model of the table, in exclusive and in shared use.
TEST(SpeedLastWriteKeys, RepeatedWritesKeepEveryTagEqualToTheModel) {
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempFolder dir;
        const std::string path = make_table(dir);
        int n = areas().open(path, "g", {.exclusive = exclusive});
        WorkArea& w = *areas().area(n);
        ASSERT_TRUE(w.table().lock_file());
        struct Rec {
            std::string kod;
            int n;
            bool deleted;
        };
        std::vector<Rec> model = {{"A1", 10, false}, {"A2", 20, false}, {"A3", 30, false}};
        std::mt19937 rng(5);
        for (int step = 0; step < 300; ++step) {
            // Mostly the same record again, sometimes another one.
            uint32_t r = rng() % 4 == 0 ? 1 + rng() % 3 : 1 + static_cast<uint32_t>(step / 7 % 3);
            w.go_to(r);
            Rec& m = model[r - 1];
            switch (rng() % 4) {
                case 0:
                    m.kod = std::string(1, static_cast<char>('A' + rng() % 3)) +
                            std::to_string(rng() % 3);
                    w.put(0, Value(m.kod));
                    break;
                case 1:
                    m.n = static_cast<int>(rng() % 50);
                    w.put(1, Value(m.n, 6, 0));
                    break;
                case 2:
                    m.deleted = !m.deleted;
                    if (m.deleted)
                        w.delete_record();
                    else
                        w.recall();
                    break;
                default:
                    w.put(0, Value(m.kod));  // the same value: nothing to write
            }
            if (step % 25 != 24) continue;
            std::vector<std::tuple<std::string, uint32_t>> by_kod;
            std::vector<std::tuple<int, uint32_t, std::string>> by_n;
            for (uint32_t i = 1; i <= 3; ++i) {
                by_kod.emplace_back(model[i - 1].kod, i);
                if (!model[i - 1].deleted) by_n.emplace_back(model[i - 1].n, i, model[i - 1].kod);
            }
            std::sort(by_kod.begin(), by_kod.end());
            std::sort(by_n.begin(), by_n.end());
            std::string want_kod, want_n;
            for (auto& [k, i] : by_kod) want_kod += k + "/" + std::to_string(i) + " ";
            for (auto& [v, i, k] : by_n) want_n += k + "/" + std::to_string(i) + " ";
            ASSERT_EQ(walk(w, "KOD"), want_kod) << "step " << step;
            ASSERT_EQ(walk(w, "N"), want_n) << "step " << step;
        }
        check_tags(w);
        areas().close_all();
    }
}

}  // namespace
}  // namespace platform::db
