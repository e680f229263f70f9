// A new record made whole in memory (NewRecord) and appended in one write, in every use a
// station appends in, killed before each change it makes to a file: the table then holds the
// record whole (its fields, its memo, its keys) or not at all, never blank or half-filled,
// opens, and takes the next station's append over whatever the kill left.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"
#include "tests/support/kill_loop.h"

namespace platform::db {
namespace {

using testing::TempFolder;

enum class Use { Exclusive, SharedReleasing, SharedKeepingLocks, SharedTableLock, SharedHeld };

struct WholeCase {
    const char* name;
    Use use;
    const char* memo;  // the new record's memo text
};

// KOD, N and a memo, records A1..A3, a tag on KOD and one on N.
std::string make_table(const TempFolder& dir) {
    const std::string path = dir.file("w.dbf");
    Table::create(path, {{"KOD", 'C', 4, 0}, {"N", 'N', 6, 0}, {"OPIS", 'M', 10, 0}},
                  {.structural_index = true});
    int n = areas().open(path, "w", {.exclusive = true});
    WorkArea& w = *areas().area(n);
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    ord_create(w, "", {"N", "STR(N,6)", "", false, false});
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(w.append_blank());
        w.put(0, Value("A" + std::to_string(i)));
        w.put(1, Value(10 * i, 6, 0));
        w.put(2, Value("opis " + std::to_string(i)));
    }
    areas().close_all();
    return path;
}

// The record made in memory: the appended record's fields, as a blank append and puts would
// give them.
std::string made_image(Table& t, const char* kod, int n, const char* memo) {
    NewRecord r(t);
    r.put("kod", Value(kod));
    r.put("n", Value(n, 6, 0));
    r.put("opis", Value(memo));
    EXPECT_THROW(r.put("brak", Value("x")), RuntimeError);
    return r.image();
}

// Appends record kod/n in the case's use; false when the append was refused.
bool append_in(const std::string& path, Use use, const char* kod, int n, const char* memo) {
    const int a = areas().open(path, "w", {.exclusive = use == Use::Exclusive});
    if (a <= 0) return false;
    WorkArea& w = *areas().area(a);
    AreaGuard selected(w.number());
    Table& t = w.table();
    const std::string image = made_image(t, kod, n, memo);
    bool ok = true;
    if (use == Use::SharedTableLock || use == Use::SharedHeld) ok = _file_lock();
    {
        std::optional<Table::WriteBatch> held;
        if (ok && use == Use::SharedHeld) held.emplace(t, true);
        ok = ok && _appe_image(image, use == Use::SharedReleasing);
        // The table stands on the new record, locked.
        ok = ok && t.image() == image && w.get(0).str() == std::string(kod) + "  ";
        ok = ok && (use == Use::Exclusive || t.record_locked(w.recno()) || t.file_locked());
        if (held) held->end();
    }
    _db_unlock(0);
    areas().close_all();
    return ok;
}

// Each record as KOD/N/memo, in record order, then the codes in each tag's order.
std::string contents(const std::string& path) {
    const int a = areas().open(path, "w");
    EXPECT_GT(a, 0) << "the table does not open";
    if (a <= 0) return "unopened";
    WorkArea& w = *areas().area(a);
    std::string out;
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        out += platform::rtrim(w.get(0).str()) + "/" + std::to_string(int(w.get(1).num())) + "/" +
               w.get(2).str() + " ";
    }
    for (const char* tag : {"KOD", "N"}) {
        EXPECT_TRUE(w.set_order(tag));
        dynamic_cast<CdxOrder&>(*w.order()).tag().check();
        out += "|";
        for (w.go_top(); !w.eof(); w.skip()) {
            out += ' ';
            out += std::to_string(w.recno());
        }
    }
    areas().close_all();
    return out;
}

class WholeAppend : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeAppend, KilledAtEveryChangeLeavesTheRecordWholeOrAbsent) {
    const WholeCase& c = GetParam();
    TempFolder dir;
    const std::string path = make_table(dir);
    const std::string before = "A1/10/opis 1 A2/20/opis 2 A3/30/opis 3 ";
    const std::string with_c7 = before + "C7/77/" + c.memo + " ";
    // The tags: KOD orders A1..A3 then C7 then D8; N orders by the numbers.
    const std::string absent = before + "| 1 2 3| 1 2 3";
    const std::string whole = with_c7 + "| 1 2 3 4| 1 2 3 4";
    const std::string absent_then_d8 = before + "D8/8/d | 1 2 3 4| 4 1 2 3";
    const std::string whole_then_d8 = with_c7 + "D8/8/d | 1 2 3 4 5| 5 1 2 3 4";
    ASSERT_EQ(contents(path), absent);

    int whole_runs = 0;
    zel_test::KillLoop loop;
    loop.folder = dir.path();
    loop.child = [&](int n) {
        zel_test::die_at_file_change(n);
        return append_in(path, c.use, "C7", 77, c.memo);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        SCOPED_TRACE("killed at change " + std::to_string(run.point));
        const std::string left = contents(path);
        EXPECT_TRUE(left == absent || left == whole) << left;
        whole_runs += left == whole;
        // The next station appends over whatever the kill left.
        ASSERT_TRUE(append_in(path, Use::SharedReleasing, "D8", 8, "d"));
        EXPECT_EQ(contents(path), left == whole ? whole_then_d8 : absent_then_d8);
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 2);
    EXPECT_GE(whole_runs, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, WholeAppend,
    ::testing::Values(WholeCase{"Exclusive", Use::Exclusive, "nowy"},
                      WholeCase{"SharedReleasing", Use::SharedReleasing, "nowy opis"},
                      WholeCase{"SharedKeepingLocks", Use::SharedKeepingLocks, "x"},
                      WholeCase{"SharedTableLock", Use::SharedTableLock, "pod blokada"},
                      WholeCase{"SharedHeld", Use::SharedHeld, "trzymany"},
                      WholeCase{"SharedNoMemo", Use::SharedReleasing, ""}),
    [](const ::testing::TestParamInfo<WholeCase>& i) { return std::string(i.param.name); });

// In shared use another station reading the table meanwhile never finds the new record blank:
// the record it reads past the count it knew is the finished one at once.
TEST(WholeAppend, AStationReadingMeanwhileFindsTheRecordFinished) {
    TempFolder dir;
    const std::string path = make_table(dir);
    const int a = areas().open(path, "w");
    const int b = areas().open(path, "r");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    WorkArea& w = *areas().area(a);
    WorkArea& r = *areas().area(b);
    {
        AreaGuard selected(w.number());
        const std::string image = made_image(w.table(), "C7", 77, "m");
        ASSERT_TRUE(_appe_image(image));
        EXPECT_TRUE(w.table().record_locked(4));
        // Read before the writer moves off the record or flushes anything.
        r.go_to(4);
        EXPECT_EQ(r.get(0).str(), "C7  ");
        EXPECT_EQ(r.get(1).num(), 77);
        EXPECT_EQ(r.get(2).str(), "m");
        _db_unlock(0);
    }
    areas().close_all();
}

}  // namespace
}  // namespace platform::db
