// Two processes on one table: record and file locks, exclusive use, appends seen by the other
// station, semaphores of a killed station.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/holds.h"
#include "platform/db/io_counts.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::TempFolder;

using testing::Station;

const char* yes_no(bool b) {
    return b ? "yes" : "no";
}

class TwoStations : public ::testing::Test {
  protected:
    void SetUp() override {
        LockPolicy p;
        p.wait = std::chrono::milliseconds(40);
        p.step = std::chrono::milliseconds(5);
        set_lock_policy(p);
        set_open_wait({std::chrono::milliseconds(40), std::chrono::milliseconds(5)});
        path = dir.file("shared.dbf");
        Table::create(path, {{"N", 'N', 6, 0}, {"WHO", 'C', 8, 0}});
        auto t = Table::open(path);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(t->append_blank());
            t->put(0, Value(i));
        }
    }
    void TearDown() override {
        areas().close_all();
        set_open_wait({});
    }
    TempFolder dir;
    std::string path;
};

TEST_F(TwoStations, RecordAndFileLocksExcludeEachOther) {
    Station other([&](Station& s) {
        auto t = Table::open(path);
        s.send(yes_no(t->lock_record(1)));
        s.receive();  // "release"
        t->unlock_all();
        s.send("released");
        s.receive();  // "try"
        s.send(yes_no(t->lock_record(2)));
        s.send(yes_no(t->lock_file()));
        s.receive();
    });
    ASSERT_EQ(other.receive(), "yes");
    auto t = Table::open(path);
    EXPECT_FALSE(t->lock_record(1));
    EXPECT_TRUE(t->lock_record(2));
    EXPECT_FALSE(t->lock_file());  // the other station holds record 1
    t->unlock_record(2);
    other.send("release");
    ASSERT_EQ(other.receive(), "released");
    EXPECT_TRUE(t->lock_file());
    other.send("try");
    EXPECT_EQ(other.receive(), "no");  // a record under our file lock
    EXPECT_EQ(other.receive(), "no");
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
}

// After the bounded retry the lock policy's on_busy is told what is held; true retries for
// another period (here the other station lets go meanwhile), false gives up.
TEST_F(TwoStations, OnBusyIsToldWhatIsHeldAndDecidesAboutAnotherPeriod) {
    Station other([&](Station& s) {
        auto t = Table::open(path);
        s.send(yes_no(t->lock_record(2)));
        s.receive();  // "release"
        t->unlock_all();
        s.send("released");
        s.receive();  // "take"
        s.send(yes_no(t->lock_file()));
        s.receive();
    });
    ASSERT_EQ(other.receive(), "yes");
    std::vector<BusyLock> asked;
    bool answer = true;
    LockPolicy p = lock_policy();
    p.on_busy = [&](const BusyLock& what) {
        asked.push_back(what);
        if (answer) {
            other.send("release");
            EXPECT_EQ(other.receive(), "released");
        }
        return answer;
    };
    set_lock_policy(p);
    areas().open(path, "WSPOLNA");
    EXPECT_TRUE(_rec_lock(2));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, BusyLock::Kind::Record);
    EXPECT_EQ(asked[0].table, "WSPOLNA");
    EXPECT_EQ(asked[0].record, 2u);
    EXPECT_EQ(asked[0].text(), "WSPOLNA record 2");
    _db_unlock(0);
    other.send("take");
    ASSERT_EQ(other.receive(), "yes");
    answer = false;
    asked.clear();
    EXPECT_FALSE(_file_lock());  // the other station holds the whole table: given up
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, BusyLock::Kind::Table);
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
    set_lock_policy(LockPolicy{});
}

TEST_F(TwoStations, ClosingAnotherHandleKeepsTheLock) {
    Station other([&](Station& s) {
        s.receive();
        auto t = Table::open(path);
        s.send(yes_no(t->lock_record(1)));
    });
    areas().open(path, "A1");
    areas().open(path, "A2");
    ASSERT_TRUE(areas().find("A1")->table().lock_record(1));
    areas().close(areas().find("A2")->number());
    other.send("go");
    EXPECT_EQ(other.receive(), "no");
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(TwoStations, AppendsAndChangesAreSeenByTheOtherStation) {
    Station other([&](Station& s) {
        s.receive();
        areas().open(path, "T");
        WorkArea& w = *areas().find("T");
        if (!_appe_blan()) throw std::runtime_error("append refused");
        w.put(0, Value(42));
        w.put(1, Value("other"));
        w.table().unlock_all();  // writes the record
        w.go_to(1);
        if (!_rec_lock()) throw std::runtime_error("lock refused");
        w.put(0, Value(100));
        _db_unlock(1);
        s.send("done");
        s.receive();
        areas().close_all();
    });
    areas().open(path, "T");
    WorkArea& w = *areas().find("T");
    w.go_to(1);
    EXPECT_DOUBLE_EQ(w.get(0).num(), 1);
    other.send("go");
    ASSERT_EQ(other.receive(), "done");
    w.go_bottom();
    EXPECT_EQ(w.recno(), 4u);
    EXPECT_DOUBLE_EQ(w.get(0).num(), 42);
    w.go_to(1);  // read again from the file, not from what we saw before
    EXPECT_DOUBLE_EQ(w.get(0).num(), 100);
    EXPECT_EQ(w.table().record_count(), 4u);
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
}

// A record read before the lock is read again when the lock is taken, so a change made under
// the lock keeps what the other station wrote meanwhile (and the index sees the stored keys).
TEST_F(TwoStations, ALockReadsTheRecordAgainSoNoChangeIsLost) {
    Station other([&](Station& s) {
        s.receive();
        auto t = Table::open(path);
        for (uint32_t r : {1u, 2u}) {
            t->go_to(r);
            if (!t->lock_record(r)) throw std::runtime_error("lock refused");
            t->put(1, Value("other"));
            t->unlock_all();
        }
        s.send("done");
        s.receive();
    });
    areas().open(path, "T");
    WorkArea& w = *areas().find("T");
    w.go_to(1);
    EXPECT_EQ(w.get(1).str(), std::string(8, ' '));  // read before the other station writes
    other.send("go");
    ASSERT_EQ(other.receive(), "done");
    EXPECT_EQ(w.get(1).str(), std::string(8, ' '));  // as read, until a lock or a move
    ASSERT_TRUE(_rec_lock());
    EXPECT_EQ(w.get(1).str(), "other   ");
    w.put(0, Value(10));
    _db_unlock(0);
    w.go_to(2);
    ASSERT_TRUE(_file_lock());
    w.put(0, Value(20));
    _db_unlock(0);
    auto t = Table::open(path, {.read_only = true});
    for (uint32_t r : {1u, 2u}) {
        t->go_to(r);
        EXPECT_DOUBLE_EQ(t->get(0).num(), 10.0 * r) << r;
        EXPECT_EQ(t->get(1).str(), "other   ") << r;
    }
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
}

// Two stations on a table read through a view of the file (true) or by read calls (false,
// as on a network file system).
class TwoStationsReading : public TwoStations, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        set_file_views(GetParam());
        TwoStations::SetUp();
    }
    void TearDown() override {
        TwoStations::TearDown();
        set_file_views(true);
    }
};

INSTANTIATE_TEST_SUITE_P(ViewsAndReadCalls, TwoStationsReading, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "View" : "ReadCalls"; });

// Under a file lock that only this table holds in the process, records are read ahead (or read
// through the view); what another station (or another area of this process) wrote before the
// lock is never served from an older window.
TEST_P(TwoStationsReading, ReadAheadUnderAFileLockNeverServesAnOlderRecord) {
    Station other([&](Station& s) {
        auto t = Table::open(path);
        for (int round = 1;; ++round) {
            if (s.receive() != "write") break;
            t->go_to(3);
            bool locked = t->lock_record(3);
            s.send(yes_no(locked));
            if (locked) t->put(0, Value(100 * round));
            t->unlock_all();
            s.send(locked ? "written" : "left");
        }
    });
    areas().open(path, "T");
    WorkArea& w = *areas().find("T");
    auto walk = [&] {
        std::vector<int> n;
        for (w.go_top(); !w.eof(); w.skip()) n.push_back(static_cast<int>(w.get(0).num()));
        return n;
    };
    ASSERT_TRUE(_file_lock());
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 3}));
    other.send("write");
    EXPECT_EQ(other.receive(), "no");  // our file lock holds every record
    EXPECT_EQ(other.receive(), "left");
    _db_unlock(0);
    other.send("write");
    EXPECT_EQ(other.receive(), "yes");
    EXPECT_EQ(other.receive(), "written");
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 200}));  // no lock: read from the file
    other.send("write");
    EXPECT_EQ(other.receive(), "yes");
    EXPECT_EQ(other.receive(), "written");
    ASSERT_TRUE(_file_lock());
    // Records 2 and 3 were read ahead under the first lock; that window is gone.
    w.go_to(2);
    w.skip();
    EXPECT_EQ(w.get(0).num(), 300);
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 300}));
    // Another area of this process on the same file shares the lock: it may write meanwhile.
    areas().open(path, "U", {}, 0, false);
    areas().find("U")->go_to(2);
    areas().find("U")->put(0, Value(22));
    areas().close(areas().find("U")->number());
    w.go_to(2);
    EXPECT_EQ(w.get(0).num(), 22);
    EXPECT_EQ(walk(), (std::vector<int>{1, 22, 300}));
    _db_unlock(0);
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
}

// Under a file lock that only this table holds in the process, a record read or written once
// is kept (or read through the view): looking at it again takes no read call. What another
// station wrote between two locks is never served from what was kept under the first.
TEST_P(TwoStationsReading, RecordsKeptUnderAFileLockNeverServeAnOlderRecord) {
    Station other([&](Station& s) {
        auto t = Table::open(path);
        for (int round = 1;; ++round) {
            if (s.receive() != "write") break;
            t->go_to(1);
            bool locked = t->lock_record(1);
            if (locked) t->put(0, Value(100 * round));
            t->unlock_all();
            s.send(locked ? "written" : "left");
        }
    });
    areas().open(path, "T");
    WorkArea& w = *areas().find("T");
    auto at = [&](uint32_t r) {
        w.go_to(r);
        return static_cast<int>(w.get(0).num());
    };
    ASSERT_TRUE(_file_lock());
    EXPECT_EQ(at(3), 3);
    EXPECT_EQ(at(1), 1);
    w.put(0, Value(11));
    EXPECT_EQ(at(3), 3);
    const uint64_t reads = table_file_reads();
    EXPECT_EQ(at(1), 11);  // what we wrote, kept
    EXPECT_EQ(at(3), 3);
    EXPECT_EQ(table_file_reads(), reads);
    other.send("write");
    EXPECT_EQ(other.receive(), "left");  // our file lock holds every record
    _db_unlock(0);
    other.send("write");
    EXPECT_EQ(other.receive(), "written");
    ASSERT_TRUE(_file_lock());
    EXPECT_EQ(at(3), 3);
    EXPECT_EQ(at(1), 200);  // read again: the lock is a new one
    _db_unlock(0);
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(TwoStations, SimultaneousAppendsTakeDistinctRecords) {
    auto append = [&](const char* who) {
        auto t = Table::open(path);
        for (int i = 0; i < 150; ++i) {
            while (!t->append_blank()) {
            }
            t->put(0, Value(i));
            t->put(1, Value(who));
            t->unlock_all();
        }
    };
    Station other([&](Station& s) {
        s.receive();
        append("other");
        s.send("done");
    });
    other.send("go");
    append("us");
    ASSERT_EQ(other.receive(), "done");
    EXPECT_EQ(other.wait(), 0);
    auto t = Table::open(path);
    ASSERT_EQ(t->record_count(), 303u);
    std::set<std::string> seen;
    for (uint32_t r = 4; r <= 303; ++r) {
        t->go_to(r);
        seen.insert(t->get(1).str() + std::to_string(static_cast<int>(t->get(0).num())));
    }
    EXPECT_EQ(seen.size(), 300u);
}

TEST_F(TwoStations, ExclusiveUseExcludesEveryOtherUse) {
    Station other([&](Station& s) {
        auto t = Table::open(path, {.exclusive = true});
        s.send("open");
        s.receive();
    });
    ASSERT_EQ(other.receive(), "open");
    try {
        Table::open(path);
        ADD_FAILURE() << "opened a table held exclusively";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_NE(std::string(e.what()).find("exclusively"), std::string::npos);
    }
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
    auto shared = Table::open(path);
    Station third([&](Station& s) {
        try {
            Table::open(path, {.exclusive = true});
            s.send("opened");
        } catch (const FileError&) {
            s.send("refused");
        }
    });
    EXPECT_EQ(third.receive(), "refused");
    EXPECT_EQ(third.wait(), 0);
}

// Another station's exclusive use for a moment is waited out by a shared open, which then
// reads the table as the holder left it, also when the holder put a new file in its place.
TEST_F(TwoStations, ASharedOpenWaitsOutAMomentsExclusiveUse) {
    set_open_wait({std::chrono::milliseconds(5000), std::chrono::milliseconds(10)});
    Station other([&](Station& s) {
        auto t = Table::open(path, {.exclusive = true});
        s.send("open");
        s.receive();
        usleep(300 * 1000);
        Table::create(path + ".new", {{"N", 'N', 6, 0}, {"NEW", 'C', 4, 0}});
        auto fresh = Table::open(path + ".new", {.exclusive = true});
        for (int i = 1; i <= 5; ++i) ASSERT_TRUE(fresh->append_blank());
        fresh.reset();
        ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
    });
    ASSERT_EQ(other.receive(), "open");
    other.send("go");
    auto t = Table::open(path);
    EXPECT_EQ(t->record_count(), 5u);
    EXPECT_EQ(t->field_index("NEW"), 1);
    EXPECT_EQ(other.wait(), 0);
}

// A station that has the table alone may leave it looking damaged while it rewrites it (a pack
// has cut the file short and not yet written the header's new count): a shared open waits for
// it and reads the table as the holder left it. A table that looks damaged while nobody holds
// it alone is said to be damaged at once, and one that stays so under another station's
// exclusive use past the wait is said to be held by that station.
TEST_F(TwoStations, ATableRewrittenByItsSoleHolderIsWaitedForNotTakenForDamage) {
    {
        auto t = Table::open(path);
        for (int i = 4; i <= 300; ++i) ASSERT_TRUE(t->append_blank());
    }
    const auto cut_short = [&](uint32_t keep) {
        int fd = ::open(path.c_str(), O_RDWR);
        unsigned char h[12];
        ASSERT_EQ(::pread(fd, h, sizeof h, 0), 12);
        const uint64_t header = h[8] | (h[9] << 8), record = h[10] | (h[11] << 8);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(header + keep * record + 1)), 0);
        ::close(fd);
    };
    const auto write_count = [&](uint32_t n) {
        int fd = ::open(path.c_str(), O_RDWR);
        unsigned char c[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), 0,
                              0};
        ASSERT_EQ(::pwrite(fd, c, 4, 4), 4);
        ::close(fd);
    };
    for (const bool finishes : {true, false}) {
        SCOPED_TRACE(finishes ? "the holder finishes within the wait" : "the holder stays");
        set_open_wait({std::chrono::milliseconds(finishes ? 5000 : 400),
                       std::chrono::milliseconds(10)});
        Station other([&](Station& s) {
            auto t = Table::open(path, {.exclusive = true});
            cut_short(finishes ? 100 : 60);
            s.send("cut");
            s.receive();
            usleep(300 * 1000);
            if (finishes) {
                write_count(100);
                t.reset();
            }
            s.receive();
        });
        ASSERT_EQ(other.receive(), "cut");
        other.send("go");
        if (finishes) {
            auto t = Table::open(path);
            EXPECT_EQ(t->record_count(), 100u);
        } else {
            try {
                Table::open(path);
                ADD_FAILURE() << "opened a table another station holds alone";
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find("held exclusively"), std::string::npos)
                    << e.what();
            }
        }
        other.send("end");
        EXPECT_EQ(other.wait(), 0);
    }
    // Left cut short (the count says 100, the file holds 60): damaged with nobody holding it.
    set_open_wait({std::chrono::milliseconds(60000), std::chrono::milliseconds(10)});
    const auto start = std::chrono::steady_clock::now();
    try {
        Table::open(path);
        ADD_FAILURE() << "opened a damaged table";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// An exclusive open asks whether nobody else has the table now, and a use of this process that
// excludes the open cannot end while it waits: neither is waited for.
TEST_F(TwoStations, AnExclusiveOpenAndAUseOfThisProcessAreNeverWaitedFor) {
    set_open_wait({std::chrono::milliseconds(60000), std::chrono::milliseconds(10)});
    const auto refused_at_once = [](const std::function<void()>& open) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(open(), FileError);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    };
    Station other([&](Station& s) {
        auto t = Table::open(path);
        s.send("open");
        s.receive();
    });
    ASSERT_EQ(other.receive(), "open");
    refused_at_once([&] { Table::open(path, {.exclusive = true}); });
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
    auto mine = Table::open(path, {.exclusive = true});
    refused_at_once([&] { Table::open(path); });
}

// A change of a shared record needs this process's lock of the record or of the file: without
// one every kind of write is refused with "lock required" and nothing reaches the file, also
// when the other station holds no lock at all.
TEST_F(TwoStations, AWriteWithoutALockIsRefused) {
    Station other([&](Station& s) {
        auto t = Table::open(path);
        s.send(yes_no(t->lock_record(2)));
        s.receive();
        t->go_to(1);
        s.send(t->get(1).str());
        s.receive();
    });
    ASSERT_EQ(other.receive(), "yes");
    areas().open(path, "T");
    WorkArea& w = *areas().find("T");
    struct Write {
        const char* what;
        std::function<void()> run;
        const char* operation;
    };
    std::vector<Write> writes = {
        {"field", [&] { w.put(1, Value("mine")); }, "FIELDPUT"},
        {"expression", [&] { expr::eval_text("WHO := 'mine'"); }, "FIELDPUT"},
        {"delete", [&] { w.delete_record(); }, "DBDELETE"},
        {"image", [&] { w.table().put_image(std::string(w.table().image())); }, "PUT_IMAGE"},
    };
    for (uint32_t rec : {1u, 2u}) {  // 2 is locked by the other station, 1 by nobody
        w.go_to(rec);
        for (const Write& x : writes) {
            SCOPED_TRACE(std::string(x.what) + " of record " + std::to_string(rec));
            try {
                x.run();
                ADD_FAILURE() << "written without a lock";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.gen_code(), expr::EG_UNLOCKED);
                EXPECT_EQ(e.description(), "lock required");
                EXPECT_EQ(e.operation(), x.operation);
            }
        }
    }
    EXPECT_FALSE(w.table().dirty());
    // With the record locked the same write goes through and the other station reads it.
    w.go_to(1);
    ASSERT_TRUE(w.table().lock_record(1));
    w.put(1, Value("mine"));
    w.table().unlock_all();
    other.send("read");
    EXPECT_EQ(other.receive(), "mine    ");
    // Under a file lock too; exclusive use needs none.
    ASSERT_TRUE(w.table().lock_file() == false);  // record 2 is still the other's
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
    ASSERT_TRUE(w.table().lock_file());
    w.go_to(3);
    w.put(1, Value("file"));
    w.table().unlock_all();
    areas().close_all();
    auto t = Table::open(path, {.exclusive = true});
    t->go_to(3);
    EXPECT_EQ(t->get(1).str(), "file    ");
    t->go_to(2);
    t->put(1, Value("excl"));
    t->go_to(2);
    EXPECT_EQ(t->get(1).str(), "excl    ");
}

// Programs that mark exclusive use with flock() of the whole file: their exclusive use keeps
// ours out, and our use (exclusive, or shared against their exclusive) keeps theirs out, while
// record locks between our stations work as before.
TEST_F(TwoStations, ExclusiveUseIsSeenByFlockUsersBothWays) {
    auto other_flock = [&](int how) {
        Station probe([&](Station& s) {
            int fd = ::open(path.c_str(), O_RDWR);
            s.send(fd >= 0 && ::flock(fd, how | LOCK_NB) == 0 ? "granted" : "refused");
        });
        std::string r = probe.receive();
        probe.wait();
        return r;
    };
    {
        Station holder([&](Station& s) {
            int fd = ::open(path.c_str(), O_RDWR);
            s.send(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? "held" : "refused");
            s.receive();
        });
        ASSERT_EQ(holder.receive(), "held");
        for (bool exclusive : {false, true}) {
            SCOPED_TRACE(exclusive ? "exclusive" : "shared");
            EXPECT_THROW(Table::open(path, {.exclusive = exclusive}), FileError);
        }
        holder.send("end");
        EXPECT_EQ(holder.wait(), 0);
    }
    {
        auto t = Table::open(path, {.exclusive = true});
        EXPECT_EQ(other_flock(LOCK_EX), "refused");
        EXPECT_EQ(other_flock(LOCK_SH), "refused");
    }
    EXPECT_EQ(other_flock(LOCK_EX), "granted");
    {
        // Record locks between stations still exclude each other (the other station starts
        // before this process opens the table, so that it shares none of its files).
        Station other([&](Station& s) {
            s.receive();
            auto t = Table::open(path);
            s.send(yes_no(t->lock_record(1)));
            s.receive();
        });
        auto a = Table::open(path);
        auto b = Table::open(path);  // a second use in this process shares the mark
        EXPECT_EQ(other_flock(LOCK_EX), "refused");
        EXPECT_EQ(other_flock(LOCK_SH), "granted");
        a.reset();
        EXPECT_EQ(other_flock(LOCK_EX), "refused");
        other.send("go");
        ASSERT_EQ(other.receive(), "yes");
        EXPECT_FALSE(b->lock_record(1));
        EXPECT_TRUE(b->lock_record(2));
        other.send("end");
        EXPECT_EQ(other.wait(), 0);
    }
    EXPECT_EQ(other_flock(LOCK_EX), "granted");
}

TEST_F(TwoStations, SemaphoreOfAKilledStationIsFree) {
    Station other([&](Station& s) {
        areas().open(path, "T");
        areas().find("T")->go_to(2);
        s.send(yes_no(semaf_t()));
        s.receive();  // never comes: the station is killed holding the semaphore
    });
    ASSERT_EQ(other.receive(), "yes");
    areas().open(path, "T");
    WorkArea& w = *areas().find("T");
    w.go_to(2);
    EXPECT_TRUE(jest_semaf(Value(0)));
    EXPECT_TRUE(jest_semaf(Value("t")));
    EXPECT_FALSE(semaf_t());
    w.go_to(3);
    EXPECT_TRUE(semaf_t());  // another record's semaphore is free
    semaf_f();
    other.kill_now();
    w.go_to(2);
    EXPECT_FALSE(jest_semaf(Value(0)));
    EXPECT_TRUE(semaf_t());
    EXPECT_TRUE(semaf_f(true));
}

TEST_F(TwoStations, AFileLockRefusesTheOtherStationsAppend) {
    Station other([&](Station& s) {
        s.receive();
        auto t = Table::open(path);
        s.send(yes_no(t->append_blank()));
    });
    auto t = Table::open(path);
    ASSERT_TRUE(t->lock_file());
    other.send("go");
    EXPECT_EQ(other.receive(), "no");
    EXPECT_EQ(other.wait(), 0);
    EXPECT_TRUE(t->append_blank());  // our own append under our file lock
    EXPECT_EQ(t->record_count(), 4u);
}

// An append releases the other record locks when told to, never a lock of the whole table:
// what the holder read under that lock (a number it found free) stays true until it lets go,
// so no other station can lock a record or append in between.
TEST_F(TwoStations, AnAppendKeepsTheFileLockAndReleasesRecordLocksWhenTold) {
    struct Case {
        const char* what;
        bool file_lock;  // else record 1
        bool release;
        const char* other_locks_record_1;
        const char* other_appends;
    } cases[] = {
        {"file lock, append releasing", true, true, "no", "no"},
        {"file lock, append keeping", true, false, "no", "no"},
        {"record lock, append releasing", false, true, "yes", "yes"},
        {"record lock, append keeping", false, false, "no", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other station starts before this one opens the table (a fork after the open
        // would share this station's lock description).
        Station other([&](Station& s) {
            s.receive();
            auto t = Table::open(path);
            s.send(yes_no(t->lock_record(1)));
            s.send(yes_no(t->append_blank()));
            t->unlock_all();
        });
        auto t = Table::open(path);
        ASSERT_TRUE(c.file_lock ? t->lock_file() : t->lock_record(1));
        ASSERT_TRUE(t->append_blank(c.release));
        EXPECT_EQ(t->file_locked(), c.file_lock);
        other.send("go");
        EXPECT_EQ(other.receive(), c.other_locks_record_1);
        EXPECT_EQ(other.receive(), c.other_appends);
        EXPECT_EQ(other.wait(), 0);
        t->unlock_all();
    }
}

// A hold of the whole table taken while this station already holds it (a routine called under
// its caller's lock) leaves that lock to its holder when it goes: the other station still cannot
// lock a record. A hold that took the lock itself gives it back.
TEST_F(TwoStations, ANestedFileLockHoldLeavesTheOuterLock) {
    Station other([&](Station& s) {
        auto t = Table::open(path);
        for (;;) {
            if (s.receive() == "end") break;
            const bool got = t->lock_record(1);
            if (got) t->unlock_all();
            s.send(yes_no(got));
        }
    });
    areas().open(path, "WSPOLNA");
    {
        FileLockHold outer;
        ASSERT_TRUE(outer);
        {
            FileLockHold inner;
            EXPECT_TRUE(inner);
        }
        EXPECT_TRUE(areas().current()->table().file_locked());
        other.send("try");
        EXPECT_EQ(other.receive(), "no");
    }
    other.send("try");
    EXPECT_EQ(other.receive(), "yes");
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
}

// A process that ends with tables still open in its work areas gives their locks back while
// its static objects are being destroyed; that must not touch what is already gone (a
// sanitizer build ends such a process with an error instead of its own exit code).
TEST(ProcessEnd, TablesLeftOpenAtExitCloseCleanly) {
    TempFolder dir;
    const std::string path = dir.file("left.dbf");
    areas().close_all();  // the work areas exist before the first table is locked
    Table::create(path, {{"N", 'N', 6, 0}});
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            int n = areas().open(path, "left", {}, 0, true);
            areas().area(n)->table().lock_record(1);
        } catch (...) {
            _exit(3);
        }
        std::exit(0);  // static destructors run, the table is still open
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace platform::db
