// Runs of record writes whose index changes go to the file once, at the run's end, and the
// keys a record's last write gave it, taken as its old keys when it is written again.
#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "platform/db/cdx_format.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"
#include "tests/platform/db/speed/coded_table.h"

namespace platform::db {
namespace {

namespace fileio = platform::fileio;
using testing::Station;
using testing::TempFolder;
using testing::kCodedFields;
using testing::check_coded_tags;
using testing::walk_codes;
using testing::make_coded_table;

class SpeedWriteBatch : public ::testing::Test {
  protected:
    void TearDown() override { areas().close_all(); }
    TempFolder dir;
};

// Another station that reads the index while a run is open waits for the run to end and then
// sees every key of it: never the index as it was before the run.
TEST_F(SpeedWriteBatch, AnotherStationWaitsForTheRunAndThenSeesAllOfIt) {
    const std::string path = make_coded_table(dir);
    Station other([&](Station& s) {
        int n = areas().open(path, "g");
        WorkArea& w = *areas().area(n);
        s.send("open");
        s.receive();  // "read"
        std::string seen = walk_codes(w, "KOD");
        s.send(seen + "| " + walk_codes(w, "N"));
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
    check_coded_tags(w);
}

// A station that dies inside a run leaves the records written and the index marked: the next
// user builds the index again and finds every record under its new key.
TEST_F(SpeedWriteBatch, AStationDyingInsideARunLeavesTheIndexRebuiltForTheNextUser) {
    const std::string path = make_coded_table(dir);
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
    EXPECT_EQ(walk_codes(w, "KOD"), "A2/2 A3/3 C0/4 Z1/1 ");
    EXPECT_EQ(walk_codes(w, "N"), "C0/4 Z1/1 A2/2 A3/3 ");
    check_coded_tags(w);
}

// A run that an exception leaves drops its index changes and marks the index; the next use
// builds it again from the records.
TEST_F(SpeedWriteBatch, AnExceptionThroughARunLeavesTheIndexRebuilt) {
    const std::string path = make_coded_table(dir);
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
    EXPECT_EQ(walk_codes(w, "KOD"), "A0/3 A1/1 A2/2 ");
    check_coded_tags(w);
    w.table().unlock_all();
}

// Without this process's file lock a run changes nothing: every write reaches the index
// file at once (the other station sees it while the run is open).
TEST_F(SpeedWriteBatch, WithoutTheFileLockEveryWriteReachesTheIndexAtOnce) {
    const std::string path = make_coded_table(dir);
    Station other([&](Station& s) {
        int n = areas().open(path, "g");
        WorkArea& w = *areas().area(n);
        s.send("open");
        s.receive();
        s.send(walk_codes(w, "KOD"));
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

// A run that holds its records shows them to every read of the table while they wait (changed
// and appended records, a deletion mark, the record count, a walk of the index) and writes
// them when it ends: the stretch of consecutive records in one write, then the header's count.
// A station that opens the table afterwards sees all of it.
TEST_F(SpeedWriteBatch, HeldRecordsAreSeenInsideTheRunAndWrittenOnceAtItsEnd) {
    const std::string path = make_coded_table(dir);
    int n = areas().open(path, "g");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_file());
    const uint64_t writes = table_file_writes();
    {
        Table::WriteBatch run(w.table(), true);
        for (uint32_t r = 1; r <= 3; ++r) {
            w.go_to(r);
            w.put(0, Value("Z" + std::to_string(4 - r)));
        }
        ASSERT_TRUE(w.append_blank(false));
        w.put(0, Value("B9"));
        w.put(1, Value(5, 6, 0));
        ASSERT_TRUE(w.append_blank(false));
        w.put(0, Value("B8"));
        w.go_to(2);
        w.delete_record();
        w.go_to(1);
        EXPECT_EQ(table_file_writes(), writes);
        EXPECT_EQ(w.table().record_count(), 5u);
        EXPECT_TRUE(w.table().record_deleted(2));
        EXPECT_EQ(walk_codes(w, "KOD"), "B8/5 B9/4 Z1/3 Z2/2 Z3/1 ");
        EXPECT_EQ(table_file_writes(), writes);
    }
    // The appending mark, the records with the end mark, the count (clearing the mark).
    EXPECT_EQ(table_file_writes() - writes, 3u);
    w.table().unlock_all();
    areas().close_all();
    Station other([&](Station& s) {
        int m = areas().open(path, "g");
        WorkArea& r = *areas().area(m);
        s.send(std::to_string(r.table().record_count()) + " " + walk_codes(r, "KOD") + "| " +
               walk_codes(r, "N"));
    });
    EXPECT_EQ(other.receive(), "5 B8/5 B9/4 Z1/3 Z2/2 Z3/1 | B8/5 B9/4 Z3/1 Z1/3 ");
    EXPECT_EQ(other.wait(), 0);
    n = areas().open(path, "g");
    check_coded_tags(*areas().area(n));
}

// A walk over the stored records after appends were held reads ahead only as far as the file
// goes: the held appends are counted but not written yet.
TEST_F(SpeedWriteBatch, AWalkAfterHeldAppendsReadsAheadOnlyWhatTheFileHolds) {
    const std::string path = make_coded_table(dir);
    int n = areas().open(path, "g");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_file());
    {
        Table::WriteBatch run(w.table(), true);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(w.append_blank(false));
            w.put(0, Value("H" + std::to_string(i)));
        }
        std::string seen;
        for (uint32_t r = 1; r <= 8; ++r) {
            w.go_to(r);
            std::string kod = w.get(0).str();
            seen += kod.substr(0, 2) + " ";
        }
        EXPECT_EQ(seen, "A1 A2 A3 H0 H1 H2 H3 H4 ");
    }
    w.table().unlock_all();
    EXPECT_EQ(w.table().record_count(), 8u);
}

// A station that dies inside a run that holds its records leaves none of them on the file:
// the table and its rebuilt index are as before the run, ready for the run to be repeated.
TEST_F(SpeedWriteBatch, AStationDyingInsideAHoldingRunLeavesTheTableAsBefore) {
    const std::string path = make_coded_table(dir);
    const std::string table_bytes = testing::slurp(path), index_bytes = testing::slurp(dir.file("g.cdx"));
    Station other([&](Station& s) {
        int n = areas().open(path, "g");
        WorkArea& w = *areas().area(n);
        if (!w.table().lock_file()) throw std::runtime_error("no file lock");
        Table::WriteBatch run(w.table(), true);
        w.go_to(1);
        w.put(0, Value("Z1"));
        if (!w.append_blank(false)) throw std::runtime_error("no append");
        w.put(0, Value("C0"));
        w.go_to(3);
        s.send("written");
        s.receive();  // killed here
    });
    ASSERT_EQ(other.receive(), "written");
    other.kill_now();
    // Not a byte of the change reached the files, nor the index's mark of it.
    EXPECT_TRUE(testing::slurp(path) == table_bytes);
    EXPECT_TRUE(testing::slurp(dir.file("g.cdx")) == index_bytes);
    int n = areas().open(path, "g");
    WorkArea& w = *areas().area(n);
    EXPECT_EQ(w.table().record_count(), 3u);
    EXPECT_EQ(walk_codes(w, "KOD"), "A1/1 A2/2 A3/3 ");
    check_coded_tags(w);
}

// The writes to the coded table's files, in order: "mark" for the index's mark of a change,
// "index" for its other writes, "table" for the table's.
std::vector<std::string>* g_writes = nullptr;

void note_write(const fileio::FileEvent& e) {
    if (e.kind != fileio::FileEvent::Kind::Write || !e.path) return;
    const std::string name = e.path->substr(e.path->rfind('/') + 1);
    if (name == "g.dbf") {
        g_writes->push_back("table");
    } else if (name == "g.cdx") {
        const bool mark = e.off == cdx::kHdrVersion && e.n == 4 &&
                          (static_cast<const unsigned char*>(e.bytes)[0] & 0x80) != 0;
        g_writes->push_back(mark ? "mark" : "index");
    }
}

// A change of keys a shared run holds in memory, with its records, writes nothing while it is
// held, not even the index's mark of the change; at the run's end the mark goes first, before
// any record or page of the change, and the index's header (clearing it) last.
TEST_F(SpeedWriteBatch, AHoldingRunMarksTheIndexBeforeTheFirstOfItsWrites) {
    struct Case {
        const char* name;
        void (*change)(WorkArea& w);
    };
    const Case cases[] = {
        {"a key changed",
         [](WorkArea& w) {
             w.go_to(2);
             w.put(0, Value("Z2"));
         }},
        {"a record appended",
         [](WorkArea& w) {
             ASSERT_TRUE(w.append_blank(false));
             w.put(0, Value("B9"));
         }},
        {"a record deleted",
         [](WorkArea& w) {
             w.go_to(3);
             w.delete_record();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = make_coded_table(folder);
        int n = areas().open(path, "g");
        WorkArea& w = *areas().area(n);
        ASSERT_TRUE(w.table().lock_file());
        std::vector<std::string> writes;
        g_writes = &writes;
        fileio::watch_files(&note_write);
        {
            Table::WriteBatch run(w.table(), true);
            c.change(w);
            w.go_to(1);
            EXPECT_EQ(writes, std::vector<std::string>{});
        }
        fileio::watch_files(nullptr);
        g_writes = nullptr;
        ASSERT_GE(writes.size(), 3u);
        EXPECT_EQ(writes.front(), "mark");
        EXPECT_EQ(std::count(writes.begin(), writes.end(), "mark"), 1);
        EXPECT_NE(std::find(writes.begin(), writes.end(), "table"), writes.end());
        EXPECT_EQ(writes.back(), "index");
        w.table().unlock_all();
        areas().close_all();
        n = areas().open(path, "g");
        WorkArea& again = *areas().area(n);
        ASSERT_TRUE(again.set_order("KOD"));
        EXPECT_FALSE(dynamic_cast<CdxOrder&>(*again.order()).bag().file().interrupted());
        check_coded_tags(again);
        areas().close_all();
    }
}

// A holding run that is dropped leaves the table's and the index's files byte for byte as they
// were (the index unmarked: its next user trusts it), and the table reads them again.
TEST_F(SpeedWriteBatch, ADroppedHoldingRunLeavesTheFilesAsTheyWere) {
    const std::string path = make_coded_table(dir);
    const std::string table_bytes = testing::slurp(path), index_bytes = testing::slurp(dir.file("g.cdx"));
    int n = areas().open(path, "g");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_file());
    {
        Table::WriteBatch run(w.table(), true);
        w.go_to(1);
        w.put(0, Value("Z1"));
        ASSERT_TRUE(w.append_blank(false));
        w.put(0, Value("C0"));
        w.go_to(2);
        w.delete_record();
        w.go_to(1);
        run.drop();
    }
    EXPECT_TRUE(testing::slurp(path) == table_bytes);
    EXPECT_TRUE(testing::slurp(dir.file("g.cdx")) == index_bytes);
    EXPECT_EQ(w.table().record_count(), 3u);
    EXPECT_EQ(walk_codes(w, "KOD"), "A1/1 A2/2 A3/3 ");
    EXPECT_EQ(walk_codes(w, "N"), "A1/1 A2/2 A3/3 ");
    // The next run goes on from the files.
    {
        Table::WriteBatch run(w.table(), true);
        w.go_to(3);
        w.put(0, Value("A0"));
    }
    w.table().unlock_all();
    EXPECT_EQ(walk_codes(w, "KOD"), "A0/3 A1/1 A2/2 ");
    check_coded_tags(w);
}

// Held records reach the file before the file stops being this table's alone: another use of
// it opened in the process reads them from the file, and writes from then on are not held.
TEST_F(SpeedWriteBatch, HeldRecordsAreWrittenBeforeAnotherUseOfTheFileOpens) {
    const std::string path = dir.file("p.dbf");
    Table::create(path, kCodedFields);
    int n = areas().open(path, "p");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_file());
    Table::WriteBatch run(w.table(), true);
    ASSERT_TRUE(w.append_blank(false));
    w.put(0, Value("H1"));
    w.go_to(1);
    const uint64_t writes = table_file_writes();
    int m = areas().open(path, "q");
    EXPECT_GT(table_file_writes(), writes);
    WorkArea& q = *areas().area(m);
    EXPECT_EQ(q.table().record_count(), 1u);
    q.go_to(1);
    EXPECT_EQ(q.get(0).str(), "H1  ");
    w.put(0, Value("H2"));
    w.table().flush_record();
    q.go_to(1);
    EXPECT_EQ(q.get(0).str(), "H2  ");
}

// A record of the model the key tests keep beside the table: the KOD tag holds every record,
// the N tag (FOR not deleted) the live ones.
struct Rec {
    std::string kod;
    int n;
    bool deleted;
};

// What walks of the KOD and N tags give for the model ("kod/recno " per key, in key order).
void model_walks(const std::vector<Rec>& model, std::string& want_kod, std::string& want_n) {
    std::vector<std::tuple<std::string, uint32_t>> by_kod;
    std::vector<std::tuple<int, uint32_t, std::string>> by_n;
    for (uint32_t i = 1; i <= model.size(); ++i) {
        by_kod.emplace_back(model[i - 1].kod, i);
        if (!model[i - 1].deleted) by_n.emplace_back(model[i - 1].n, i, model[i - 1].kod);
    }
    std::sort(by_kod.begin(), by_kod.end());
    std::sort(by_n.begin(), by_n.end());
    for (auto& [k, i] : by_kod) want_kod += k + "/" + std::to_string(i) + " ";
    for (auto& [v, i, k] : by_n) want_n += k + "/" + std::to_string(i) + " ";
}

// Records written again and again, by key fields, other fields, deletion and recall, and new
// records appended, keep both tags equal to a model of the table, in exclusive and in shared
// use, and in shared use inside a run that holds its records (there a new record's keys reach
// the index once, when it is written).
TEST(SpeedLastWriteKeys, RepeatedWritesKeepEveryTagEqualToTheModel) {
    enum class Use { exclusive, shared, held };
    for (Use use : {Use::exclusive, Use::shared, Use::held}) {
        SCOPED_TRACE(use == Use::exclusive ? "exclusive" : use == Use::shared ? "shared" : "held");
        TempFolder dir;
        const std::string path = make_coded_table(dir);
        int n = areas().open(path, "g", {.exclusive = use == Use::exclusive});
        WorkArea& w = *areas().area(n);
        ASSERT_TRUE(w.table().lock_file());
        std::optional<Table::WriteBatch> run;
        if (use == Use::held) run.emplace(w.table(), true);
        std::vector<Rec> model = {{"A1", 10, false}, {"A2", 20, false}, {"A3", 30, false}};
        auto want = [&](std::string& want_kod, std::string& want_n) {
            model_walks(model, want_kod, want_n);
        };
        std::mt19937 rng(5);
        for (int step = 0; step < 300; ++step) {
            const uint32_t count = static_cast<uint32_t>(model.size());
            // Mostly the same record again, sometimes another one.
            uint32_t r = rng() % 4 == 0 ? 1 + rng() % count
                                        : 1 + static_cast<uint32_t>(step / 7 % count);
            w.go_to(r);
            Rec* m = &model[r - 1];
            switch (rng() % 5) {
                case 0:
                    m->kod = std::string(1, static_cast<char>('A' + rng() % 3)) +
                             std::to_string(rng() % 3);
                    w.put(0, Value(m->kod));
                    break;
                case 1:
                    m->n = static_cast<int>(rng() % 50);
                    w.put(1, Value(m->n, 6, 0));
                    break;
                case 2:
                    m->deleted = !m->deleted;
                    if (m->deleted)
                        w.delete_record();
                    else
                        w.recall();
                    break;
                case 3:
                    if (count >= 12) break;
                    // A new record, given a code and sometimes a number before it is written.
                    ASSERT_TRUE(w.append_blank(false));
                    model.push_back({std::string(1, static_cast<char>('A' + rng() % 3)) +
                                         std::to_string(rng() % 3),
                                     0, false});
                    m = &model.back();
                    w.put(0, Value(m->kod));
                    if (rng() % 2) {
                        m->n = static_cast<int>(rng() % 50);
                        w.put(1, Value(m->n, 6, 0));
                    }
                    break;
                default:
                    w.put(0, Value(m->kod));  // the same value: nothing to write
            }
            if (step % 25 != 24) continue;
            std::string want_kod, want_n;
            want(want_kod, want_n);
            ASSERT_EQ(walk_codes(w, "KOD"), want_kod) << "step " << step;
            ASSERT_EQ(walk_codes(w, "N"), want_n) << "step " << step;
        }
        run.reset();
        check_coded_tags(w);
        w.table().unlock_all();
        areas().close_all();
        if (use == Use::exclusive) continue;
        // Another station reads the same from the files.
        std::string want_kod, want_n;
        want(want_kod, want_n);
        Station other([&](Station& s) {
            int m = areas().open(path, "g");
            WorkArea& o = *areas().area(m);
            s.send(walk_codes(o, "KOD") + "| " + walk_codes(o, "N"));
        });
        EXPECT_EQ(other.receive(), want_kod + "| " + want_n);
        EXPECT_EQ(other.wait(), 0);
    }
}

// The keys kept from a record's last write sit in one slot per record number modulo a count
// that grows with the numbers written: records far apart share a slot, and records written
// before the slots grew are found after it. Thousands of records appended, then written again
// in an order that keeps landing on shared slots (r, r + 1024, r + 2048) and on records written
// before the growth, keep both tags equal to a model, exclusive and shared.
TEST(SpeedLastWriteKeys, RecordsSharingAKeptSlotKeepEveryTagEqualToTheModel) {
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempFolder dir;
        const std::string path = make_coded_table(dir);
        int n = areas().open(path, "g", {.exclusive = exclusive});
        WorkArea& w = *areas().area(n);
        ASSERT_TRUE(w.table().lock_file());
        std::vector<Rec> model = {{"A1", 10, false}, {"A2", 20, false}, {"A3", 30, false}};
        std::mt19937 rng(17);
        auto code = [&] {
            std::string c = "B";
            c += std::to_string(rng() % 100);
            return c;
        };
        while (model.size() < 3000) {
            ASSERT_TRUE(w.append_blank(false));
            model.push_back({code(), static_cast<int>(rng() % 1000), false});
            w.put(0, Value(model.back().kod));
            w.put(1, Value(model.back().n, 6, 0));
        }
        for (int step = 0; step < 3000; ++step) {
            const uint32_t base = 1 + static_cast<uint32_t>(rng() % 900);
            const uint32_t r = base + 1024 * static_cast<uint32_t>(step % 3);
            w.go_to(r);
            Rec& m = model[r - 1];
            switch (rng() % 3) {
                case 0:
                    m.kod = code();
                    w.put(0, Value(m.kod));
                    break;
                case 1:
                    m.n = static_cast<int>(rng() % 1000);
                    w.put(1, Value(m.n, 6, 0));
                    break;
                default:
                    m.deleted = !m.deleted;
                    if (m.deleted)
                        w.delete_record();
                    else
                        w.recall();
            }
        }
        std::string want_kod, want_n;
        model_walks(model, want_kod, want_n);
        EXPECT_EQ(walk_codes(w, "KOD"), want_kod);
        EXPECT_EQ(walk_codes(w, "N"), want_n);
        check_coded_tags(w);
        w.table().unlock_all();
        areas().close_all();
    }
}

// What a run's end writes of the index may be encoded ahead (prepare_end, while the caller
// waits on something else): the index file comes out byte for byte as a run's end without it
// leaves it, also when keys change after the encoding or when only part of it was done ahead.
TEST_F(SpeedWriteBatch, TheIndexEncodedAheadOfARunsEndIsWrittenAsTheEndWouldWriteIt) {
    struct Case {
        const char* name;
        int pages_ahead;    // pages encoded ahead (-1: all of them)
        bool change_after;  // a key changed and a record deleted after the encoding
    };
    const Case cases[] = {
        {"all ahead", -1, false},
        {"all ahead, changed after", -1, true},
        {"one page ahead", 1, false},
        {"one page ahead, changed after", 1, true},
    };
    // The same changes in a run, its end prepared or not; the index file's bytes and walks.
    const auto make = [](const TempFolder& folder, const Case* c) {
        const std::string path = make_coded_table(folder);
        int n = areas().open(path, "g");
        WorkArea& w = *areas().area(n);
        EXPECT_TRUE(w.table().lock_file());
        {
            Table::WriteBatch run(w.table(), true);
            for (int i = 0; i < 300; ++i) {
                EXPECT_TRUE(w.append_blank(false));
                w.put(0, Value("B" + std::to_string(999 - i)));
                w.put(1, Value(i, 6, 0));
            }
            w.go_to(2);
            w.put(0, Value("Z2"));
            w.go_to(1);  // the change reaches the held records and the index
            if (c) {
                int left = c->pages_ahead;
                run.prepare_end([&] { return left < 0 || left-- > 0; });
            }
            if (!c || c->change_after) {
                w.go_to(150);
                w.put(0, Value("A0"));
                w.go_to(3);
                w.delete_record();
            }
        }
        w.table().unlock_all();
        std::string walks = walk_codes(w, "KOD") + "| " + walk_codes(w, "N");
        check_coded_tags(w);
        areas().close_all();
        return std::make_pair(slurp(folder.file("g.cdx")), walks);
    };
    TempFolder plain_folder, plain_unchanged_folder;
    const auto [plain, plain_walks] = make(plain_folder, nullptr);
    const Case unchanged{"", 0, false};
    const auto [plain_unchanged, unchanged_walks] = make(plain_unchanged_folder, &unchanged);
    // The walks of the changed run: A0 first, Z2 last, record 3 out of N's order.
    EXPECT_EQ(plain_walks.substr(0, 7), "A0/150 ");
    EXPECT_NE(plain_walks.find("Z2/2 | "), std::string::npos);
    EXPECT_EQ(plain_walks.find("A3/3 ", plain_walks.find("| ")), std::string::npos);
    EXPECT_NE(plain, plain_unchanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto [bytes, walks] = make(folder, &c);
        EXPECT_EQ(bytes, c.change_after ? plain : plain_unchanged);
        EXPECT_EQ(walks, c.change_after ? plain_walks : unchanged_walks);
    }
}

}  // namespace
}  // namespace platform::db
