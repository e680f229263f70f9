// Tables as a station that died inside an append leaves them, this program's or another
// program's of the suite (which appends without the appending mark, its record before its
// count), and memos holding a NUL byte: what both programs read of them, and the indexes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/events.h"
#include "platform/core/file_io.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::EventLog;
using testing::events;
using testing::slurp;
using testing::spit;
using testing::TempFolder;

// The length of the memo (the second field) of the record at 0-based place `record`, as the
// outside reader reads it, with a new line.
std::string outside_memo_length(const std::string& path, int record) {
    int rc = 0;
    const std::string said =
        testing::run({"/usr/bin/perl", "-MXBase", "-e",
                      "my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
                      "my @r = $t->get_record($ARGV[1]); print length($r[2]), qq(\\n);",
                      path, std::to_string(record)},
                     &rc);
    EXPECT_EQ(rc, 0) << said;
    return said;
}

uint32_t count_in_header(const std::string& b) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[4])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[5])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[6])) << 16);
}

size_t header_length(const std::string& b) {
    return static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8);
}

// KOD C10, ILE N5 (records of 16 bytes) with the structural index's tag KOD and three records
// A1, A2, A3, closed.
constexpr size_t kRl = 1 + 10 + 5;
std::string make_goods(const std::string& path) {
    Table::create(path, {{"KOD", 'C', 10, 0}, {"ILE", 'N', 5, 0}}, {.structural_index = true});
    const int n = areas().open(path, "g", {}, 0, true);
    WorkArea& w = *areas().area(n);
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(w.append_blank());
        w.put(0, Value("A" + std::to_string(i)));
        w.put(1, Value(static_cast<double>(i), 5, 0));
    }
    areas().close(n);
    return slurp(path);
}

// A record as another program writes it: live mark, KOD, ILE.
std::string record(const std::string& kod, int ile) {
    std::string ile_text = std::to_string(ile);
    return " " + kod + std::string(10 - kod.size(), ' ') + std::string(5 - ile_text.size(), ' ') +
           ile_text;
}

// The table's bytes with `tail` written where its end mark stood (the header untouched).
std::string with_tail(const std::string& sound, const std::string& tail) {
    return sound.substr(0, sound.size() - 1) + tail;
}

// The records of the order KOD from the top, and those the table counts.
std::vector<std::string> walk_kod(WorkArea& w) {
    std::vector<std::string> out;
    w.set_order("KOD");
    for (w.go_top(); !w.eof(); w.skip(1))
        out.push_back(std::to_string(w.recno()) + ":" + w.get(0).as_str().substr(0, 2));
    return out;
}

// The memo tests' table at `path`: a code and a memo kept in `kind`'s file.
void create_memo_table(const std::string& path, MemoKind kind) {
    Table::create(path, {{"KOD", 'C', 4, 0}, {"OPIS", 'M', 10, 0}}, {.memo = kind});
}

// `body` run for the memo tests' table made afresh in a folder of its own (as `path`), once
// with its memos in a .dbt file and once in an .fpt; a fatal failure stops the run.
template <class Body>
void for_each_memo_kind(Body body) {
    for (const MemoKind kind : {MemoKind::Dbt, MemoKind::Fpt}) {
        SCOPED_TRACE(kind == MemoKind::Dbt ? "dbt" : "fpt");
        TempFolder dir;
        const std::string path = dir.file("m.dbf");
        create_memo_table(path, kind);
        body(kind, dir, path);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Every test's areas closed after it, also when it fails half way.
class LeftByACrash : public ::testing::Test {
  protected:
    void TearDown() override { areas().close_all(); }
};

// Another program's station died between the record it appended and its count: one whole
// record past the header's count, the appending mark clear. It is a record, as that program
// reads it: an opening in shared or exclusive use takes it into the count and into the index
// (found by its key), and says so in the log; an opening read-only reads it and changes
// nothing. Appends come after it.
TEST_F(LeftByACrash, AnotherProgramsWholeRecordPastTheCountIsARecord) {
    struct Way {
        const char* what;
        OpenOptions options;
    };
    const Way ways[] = {
        {"shared", {}}, {"exclusive", {.exclusive = true}}, {"read-only", {.read_only = true}}};
    for (const bool end_mark : {true, false})
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.what) + (end_mark ? ", end mark" : ", no end mark"));
            TempFolder dir;
            const std::string path = dir.file("g.dbf");
            const std::string sound = make_goods(path);
            const std::string left =
                with_tail(sound, record("A9", 9) + (end_mark ? std::string(1, '\x1A') : ""));
            spit(path, left);
            EventLog log;
            const int n = areas().open(path, "g", way.options, 0, true);
            WorkArea& w = *areas().area(n);
            EXPECT_EQ(w.table().record_count(), 4u);
            w.go_to(4);
            EXPECT_EQ(w.get(0).as_str(), "A9        ");
            EXPECT_EQ(w.get(1).as_num(), 9);
            if (way.options.read_only) {
                areas().close(n);
                EXPECT_EQ(slurp(path), left);
                continue;
            }
            EXPECT_NE(events().find("taken in as record 4"), std::string::npos) << events();
            EXPECT_EQ(walk_kod(w), (std::vector<std::string>{"1:A1", "2:A2", "3:A3", "4:A9"}));
            EXPECT_TRUE(w.seek(Value("A9")));
            EXPECT_EQ(w.recno(), 4u);
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value("A5"));
            EXPECT_EQ(w.recno(), 5u);
            EXPECT_EQ(walk_kod(w),
                      (std::vector<std::string>{"1:A1", "2:A2", "3:A3", "5:A5", "4:A9"}));
            areas().close(n);
            const std::string after = slurp(path);
            EXPECT_EQ(count_in_header(after), 5u);
            EXPECT_EQ(after.size(), header_length(after) + 5 * kRl + 1);
            EXPECT_EQ(after.substr(header_length(after) + 3 * kRl, kRl), record("A9", 9));
            // An outside reader counts the same records, the taken-in one among them.
            int rc = 0;
            const std::string outside = testing::python(
                "import sys, dbf\nt = dbf.Table(sys.argv[1])\nt.open(dbf.READ_ONLY)\n"
                "print(len(t), t[3].kod.strip())\n",
                {path}, &rc);
            EXPECT_EQ(rc, 0) << outside;
            EXPECT_EQ(outside, "5 A9\n");
        }
}

// Appends of the other program killed in a row (two of its stations dying in one outage, or
// one dying twice) leave every record they wrote past the count, the last perhaps cut short:
// each whole one that starts with a deletion mark is a record, as that program reads them from
// the file's size. An opening in shared or exclusive use takes them all into the count and the
// index and says how many; read-only they are read and nothing changes; the next append writes
// over what is left of a record cut short and numbers its record after them.
TEST_F(LeftByACrash, RecordsOfAppendsKilledInARowAreAllTakenIn) {
    struct Case {
        const char* what;
        std::string tail;                // written where the end mark stood
        std::vector<std::string> taken;  // the records taken in, from 4 on
        const char* said;
    };
    const Case cases[] = {
        {"two whole records",
         record("A8", 8) + record("A9", 9) + "\x1A",
         {"A8", "A9"},
         "taken in as records 4 to 5"},
        {"two whole records, no end mark",
         record("A8", 8) + record("A9", 9),
         {"A8", "A9"},
         "taken in as records 4 to 5"},
        {"two whole records and one cut short",
         record("A8", 8) + record("A9", 9) + record("A7", 7).substr(0, 7),
         {"A8", "A9"},
         "taken in as records 4 to 5"},
        {"a whole record and one cut short",
         record("A8", 8) + record("A9", 9).substr(0, 8),
         {"A8"},
         "taken in as record 4;"},
        {"three whole records, one deleted",
         record("A8", 8) + "*" + record("A6", 6).substr(1) + record("A9", 9) + "\x1A",
         {"A8", "A6", "A9"},
         "taken in as records 4 to 6"},
    };
    struct Way {
        const char* what;
        OpenOptions options;
    };
    const Way ways[] = {
        {"shared", {}}, {"exclusive", {.exclusive = true}}, {"read-only", {.read_only = true}}};
    for (const Case& c : cases)
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(c.what) + ", " + way.what);
            TempFolder dir;
            const std::string path = dir.file("g.dbf");
            const std::string left = with_tail(make_goods(path), c.tail);
            spit(path, left);
            const uint32_t k = static_cast<uint32_t>(c.taken.size());
            EventLog log;
            const int n = areas().open(path, "g", way.options, 0, true);
            WorkArea& w = *areas().area(n);
            EXPECT_EQ(w.table().record_count(), 3 + k);
            for (uint32_t i = 0; i < k; ++i) {
                w.go_to(4 + i);
                EXPECT_EQ(w.get(0).as_str().substr(0, 2), c.taken[i]);
            }
            if (way.options.read_only) {
                areas().close(n);
                EXPECT_EQ(slurp(path), left);
                continue;
            }
            EXPECT_NE(events().find(c.said), std::string::npos) << events();
            // Every one taken in is found by its key.
            w.set_order("KOD");
            std::vector<std::string> keys;
            for (uint32_t i = 0; i < k; ++i) {
                EXPECT_TRUE(w.seek(Value(c.taken[i]))) << c.taken[i];
                EXPECT_EQ(w.recno(), 4 + i);
                keys.push_back(std::to_string(4 + i) + ":" + c.taken[i]);
            }
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value("B1"));
            w.put(1, Value(1.0, 5, 0));
            EXPECT_EQ(w.recno(), 4 + k);
            std::vector<std::string> expected = {"1:A1", "2:A2", "3:A3"};
            keys.push_back(std::to_string(4 + k) + ":B1");
            std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
                return a.substr(a.find(':')) < b.substr(b.find(':'));
            });
            expected.insert(expected.end(), keys.begin(), keys.end());
            EXPECT_EQ(walk_kod(w), expected);
            areas().close(n);
            const std::string after = slurp(path);
            EXPECT_EQ(count_in_header(after), 4 + k);
            ASSERT_EQ(after.size(), header_length(after) + (4 + k) * kRl + 1);
            EXPECT_EQ(after.substr(header_length(after) + 3 * kRl, k * kRl),
                      c.tail.substr(0, k * kRl));
            EXPECT_EQ(after.substr(header_length(after) + (3 + k) * kRl), record("B1", 1) + "\x1A");
            // An outside reader counts the same records.
            int rc = 0;
            const std::string outside = testing::python(
                "import sys, dbf\nt = dbf.Table(sys.argv[1])\nt.open(dbf.READ_ONLY)\n"
                "print(len(t), t[-1].kod.strip())\n",
                {path}, &rc);
            EXPECT_EQ(rc, 0) << outside;
            EXPECT_EQ(outside, std::to_string(4 + k) + " B1\n");
        }
}

// The other program's station dies (once, or twice in a row) while this program has the table
// open: the next append here (shared, or in a run that holds its records) takes the records in
// first, numbers its own after them and finds them all by their keys.
TEST_F(LeftByACrash, AnotherProgramsRecordLeftWhileTheTableIsOpenIsTakenInByTheNextAppend) {
    for (const bool two : {false, true})
        for (const bool held_run : {false, true}) {
            SCOPED_TRACE(std::string(two ? "two records" : "one record") +
                         (held_run ? ", held run" : ", shared append"));
            TempFolder dir;
            const std::string path = dir.file("g.dbf");
            const std::string sound = make_goods(path);
            EventLog log;
            const int n = areas().open(path, "g", {}, 0, true);
            WorkArea& w = *areas().area(n);
            EXPECT_EQ(walk_kod(w).size(), 3u);
            const std::string theirs = two ? record("A8", 8) + record("A9", 9) : record("A9", 9);
            {
                // Written in place, as the other program's station writes before its count.
                const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                const std::string rec = theirs + "\x1A";
                ASSERT_EQ(
                    ::pwrite(fd, rec.data(), rec.size(), static_cast<off_t>(sound.size() - 1)),
                    static_cast<ssize_t>(rec.size()));
                ::close(fd);
            }
            if (held_run) {
                ASSERT_TRUE(w.table().lock_file());
                Table::WriteBatch run(w.table(), true);
                ASSERT_TRUE(w.append_blank(false));
                w.put(0, Value("A5"));
            } else {
                ASSERT_TRUE(w.append_blank());
                w.put(0, Value("A5"));
            }
            const uint32_t mine = two ? 6 : 5;
            EXPECT_EQ(w.recno(), mine);
            EXPECT_NE(events().find(two ? "taken in as records 4 to 5" : "taken in as record 4"),
                      std::string::npos)
                << events();
            EXPECT_EQ(
                walk_kod(w),
                two ? (std::vector<std::string>{"1:A1", "2:A2", "3:A3", "6:A5", "4:A8", "5:A9"})
                    : (std::vector<std::string>{"1:A1", "2:A2", "3:A3", "5:A5", "4:A9"}));
            areas().close(n);
            const std::string after = slurp(path);
            EXPECT_EQ(count_in_header(after), mine);
            ASSERT_EQ(after.size(), header_length(after) + mine * kRl + 1);
            EXPECT_EQ(after.substr(header_length(after) + 3 * kRl, theirs.size()), theirs);
        }
}

// A record cut short past the count (the other program's station died while writing it) is
// no record: the table opens with the records counted, the log says what was found, and the
// next append writes over it.
TEST_F(LeftByACrash, ARecordCutShortPastTheCountIsNoRecordAndTheNextAppendWritesOverIt) {
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempFolder dir;
        const std::string path = dir.file("g.dbf");
        const std::string sound = make_goods(path);
        const std::string left = with_tail(sound, record("A9", 9).substr(0, 7));
        spit(path, left);
        EventLog log;
        const int n = areas().open(path, "g", {.exclusive = exclusive}, 0, true);
        WorkArea& w = *areas().area(n);
        EXPECT_EQ(w.table().record_count(), 3u);
        EXPECT_NE(events().find("cut short"), std::string::npos) << events();
        EXPECT_EQ(slurp(path), left);
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value("B1"));
        w.put(1, Value(7.0, 5, 0));
        EXPECT_EQ(walk_kod(w), (std::vector<std::string>{"1:A1", "2:A2", "3:A3", "4:B1"}));
        areas().close(n);
        const std::string after = slurp(path);
        EXPECT_EQ(count_in_header(after), 4u);
        ASSERT_EQ(after.size(), header_length(after) + 4 * kRl + 1);
        EXPECT_EQ(after.substr(header_length(after) + 3 * kRl), record("B1", 7) + "\x1A");
    }
}

// What no interrupted append leaves stays damage (bytes past the count that are no record): the
// table is refused in every opening, and its file stays as it was.
TEST_F(LeftByACrash, WhatNoInterruptedAppendLeavesIsStillRefused) {
    struct Case {
        const char* what;
        std::string tail;
        const char* said;
    };
    const Case cases[] = {
        {"a record without its deletion mark", "X" + record("A9", 9).substr(1) + "\x1A",
         "record 4 past the 3 its header counts does not start with a deletion mark"},
        {"the second of two records without its deletion mark",
         record("A8", 8) + "X" + record("A9", 9).substr(1) + "\x1A",
         "record 5 past the 3 its header counts does not start with a deletion mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("g.dbf");
        const std::string left = with_tail(make_goods(path), c.tail);
        spit(path, left);
        for (const bool read_only : {false, true}) {
            try {
                areas().open(path, "g", {.read_only = read_only}, 0, true);
                ADD_FAILURE() << "opened";
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(slurp(path), left);
    }
}

// This program's append killed at each of its writes: the next opening (shared) leaves nothing
// past the count and the appending mark clear, the record either counted (killed after its
// count) or gone, and the index holding exactly the records counted; an outside reader counts
// the same records.
TEST_F(LeftByACrash, OurAppendKilledAnywhereLeavesTheRecordCountedOrGone) {
    TempFolder dir;
    const std::string path = dir.file("g.dbf");
    const std::string sound = make_goods(path);
    const std::string index = slurp(dir.file("g.cdx"));
    bool cut_seen = false;
    for (int at = 1;; ++at) {
        ASSERT_LT(at, 20);
        SCOPED_TRACE("killed before write " + std::to_string(at));
        spit(path, sound);
        spit(dir.file("g.cdx"), index);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int n = areas().open(path, "g", {}, 0, true);
            WorkArea& w = *areas().area(n);
            fileio::inject_fault({fileio::Fault::Kind::Die, at, "g.dbf"});
            w.append_blank();
            fileio::clear_fault();
            w.put(0, Value("N1"));
            areas().close(n);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status);
        const std::string left = slurp(path);
        const bool traced = left[kAppendingMarkAt] != 0 &&
                            left.size() > header_length(left) + count_in_header(left) * kRl + 1;
        EventLog log;
        const int n = areas().open(path, "g", {}, 0, true);
        WorkArea& w = *areas().area(n);
        const uint32_t count = w.table().record_count();
        std::vector<std::string> expected = {"1:A1", "2:A2", "3:A3"};
        if (count == 4) {
            // Killed after the count, the record stands blank (its key first) or as written.
            w.go_to(4);
            if (w.get(0).as_str() == "N1        ")
                expected.push_back("4:N1");
            else
                expected.insert(expected.begin(), "4:  ");
        }
        EXPECT_EQ(walk_kod(w), expected);
        areas().close(n);
        const std::string after = slurp(path);
        EXPECT_TRUE(count == 3 || count == 4) << count;
        EXPECT_EQ(count_in_header(after), count);
        EXPECT_EQ(after.size(), header_length(after) + count * kRl + 1);
        EXPECT_EQ(after[kAppendingMarkAt], 0);
        EXPECT_EQ(after.back(), '\x1A');
        if (traced) {
            cut_seen = true;
            EXPECT_EQ(count, 3u);
            EXPECT_NE(events().find("cut off"), std::string::npos) << events();
        }
        int rc = 0;
        const std::string outside = testing::python(
            "import sys, dbf\nt = dbf.Table(sys.argv[1])\nt.open(dbf.READ_ONLY)\n"
            "print(len(t))\n",
            {path}, &rc);
        EXPECT_EQ(rc, 0) << outside;
        EXPECT_EQ(outside, std::to_string(count) + "\n");
        if (!killed) break;
    }
    EXPECT_TRUE(cut_seen);
}

// This program's trace is cut only where nobody can be appending: while another station holds
// a record lock (a run of its own may be writing records past the count under the file lock)
// the opening leaves it, and the next append writes over it.
TEST_F(LeftByACrash, OurTraceStaysWhileAnotherStationHoldsALock) {
    TempFolder dir;
    const std::string path = dir.file("g.dbf");
    const std::string sound = make_goods(path);
    testing::Station other([&](testing::Station& s) {
        auto t = Table::open(path);
        if (!t->lock_record(1)) throw std::runtime_error("no lock");
        s.send("locked");
        s.receive();
    });
    ASSERT_EQ(other.receive(), "locked");
    // The trace as a station of this program killed inside its append leaves it meanwhile.
    std::string left = with_tail(sound, record("", 0) + "\x1A");
    left[kAppendingMarkAt] = 1;
    spit(path, left);
    {
        const int n = areas().open(path, "g", {}, 0, true);
        WorkArea& w = *areas().area(n);
        EXPECT_EQ(w.table().record_count(), 3u);
        EXPECT_EQ(slurp(path), left);
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value("B1"));
        areas().close(n);
    }
    other.send("done");
    const std::string after = slurp(path);
    EXPECT_EQ(count_in_header(after), 4u);
    EXPECT_EQ(after.size(), header_length(after) + 4 * kRl + 1);
    EXPECT_EQ(after[kAppendingMarkAt], 0);
}

// A memo holding a NUL byte is read whole, to its end mark (.dbt) or its length (.fpt): as this
// program writes it, and as another program writes it (text, NUL, end mark, the block's rest
// zeros).
TEST_F(LeftByACrash, AMemoHoldingANulIsReadWhole) {
    const std::string text("przed\0po", 8);
    for_each_memo_kind([&](MemoKind kind, TempFolder& dir, const std::string& path) {
        {
            auto t = Table::open(path);
            ASSERT_TRUE(t->append_blank());
            t->put(1, Value::memo(text));
            ASSERT_TRUE(t->append_blank());
            t->put(1, Value::memo("drugi"));
            t->close();
        }
        {
            auto t = Table::open(path, {.read_only = true});
            t->go_to(1);
            EXPECT_EQ(t->get(1).str(), text);
            t->go_to(2);
            EXPECT_EQ(t->get(1).str(), "drugi");
        }
        if (kind != MemoKind::Dbt) return;
        // An outside reader reads the memo whole too.
        EXPECT_EQ(outside_memo_length(path, 0), "8\n");
        // The other program's memo in block 1, in place of ours.
        const std::string mpath = dir.file("m.dbt");
        std::string memo = slurp(mpath);
        const std::string theirs = std::string("Opis\0z NUL\0", 11) + "\x1A\x1A";
        memo.replace(512, theirs.size() + 2, theirs + std::string(2, '\0'));
        spit(mpath, memo);
        auto t = Table::open(path, {.read_only = true});
        t->go_to(1);
        EXPECT_EQ(t->get(1).str(), std::string("Opis\0z NUL\0", 11));
        t->go_to(2);
        EXPECT_EQ(t->get(1).str(), "drugi");
    });
}

// Two records whose memo fields name one block (a pointer damaged, as five records of a table
// pointing at block 1 were found): the text is no more one's than the other's, and a read of
// either is refused naming both; another record reads its own. A new text for such a record
// takes blocks of its own, leaving the other's text as it was.
TEST_F(LeftByACrash, TwoRecordsNamingOneMemoBlockAreRefusedNamingBoth) {
    for_each_memo_kind([&](MemoKind, TempFolder&, const std::string& path) {
        {
            auto t = Table::open(path);
            for (const char* text : {"pierwszy", "drugi", "trzeci"}) {
                ASSERT_TRUE(t->append_blank());
                t->put(0, Value(std::string(text, 4)));
                t->put(1, Value::memo(text));
            }
            t->close();
        }
        // Record 3's pointer made record 1's (the field's bytes copied).
        std::string bytes = slurp(path);
        const size_t hl = header_length(bytes), rl = 1 + 4 + 10;
        bytes.replace(hl + 2 * rl + 5, 10, bytes.substr(hl + 5, 10));
        spit(path, bytes);
        for (const OpenOptions& open : {OpenOptions{.read_only = true}, OpenOptions{}}) {
            auto t = Table::open(path, open);
            for (const auto& [rec, other] : {std::pair{3u, 1u}, std::pair{1u, 3u}}) {
                t->go_to(rec);
                std::string said;
                try {
                    said = "read: " + t->get(1).str();
                } catch (const FileError& e) {
                    said = e.what();
                }
                EXPECT_NE(said.find("record " + std::to_string(rec) + " "), std::string::npos)
                    << said;
                EXPECT_NE(said.find("record " + std::to_string(other) + " "), std::string::npos)
                    << said;
            }
            t->go_to(2);
            EXPECT_EQ(t->get(1).str(), "drugi");
            if (open.read_only) continue;
            t->go_to(3);
            ASSERT_TRUE(t->lock_record(3));
            t->put(1, Value::memo("nowy trzeci, dluzszy od pierwszego"));
            t->flush_record();
            t->go_to(1);
            EXPECT_EQ(t->get(1).str(), "pierwszy");
            t->go_to(3);
            EXPECT_EQ(t->get(1).str(), "nowy trzeci, dluzszy od pierwszego");
            t->close();
        }
    });
}

// A pack killed after it moved the records down, before its count, leaves its last record
// twice, byte for byte, both naming one memo: both read that text. A new text for one of them,
// short enough for the blocks they name, takes blocks of its own: the other keeps its text.
TEST_F(LeftByACrash, ANewMemoOfARecordAKilledPackLeftTwiceLeavesTheOthersText) {
    const std::string third = "trzeci, dluzszy od nowego";
    for_each_memo_kind([&](MemoKind, TempFolder&, const std::string& path) {
        {
            auto t = Table::open(path);
            for (const std::string& text : {std::string("pierwszy"), std::string("drugi"), third}) {
                ASSERT_TRUE(t->append_blank());
                t->put(0, Value(text.substr(0, 4)));
                t->put(1, Value::memo(text));
            }
            t->close();
        }
        const std::string sound = slurp(path);
        bool copy_seen = false;
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 20);
            spit(path, sound);
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                auto t = Table::open(path, {.exclusive = true});
                t->go_to(1);
                t->set_deleted(true);
                t->flush(false);
                fileio::inject_fault({fileio::Fault::Kind::Die, n, "m.dbf"});
                t->pack();
                t->close();
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFSIGNALED(status)) break;
            const std::string left = slurp(path);
            const size_t hl = header_length(left), rl = 1 + 4 + 10;
            if (count_in_header(left) != 3 || left.size() < hl + 3 * rl ||
                left.substr(hl + rl, rl) != left.substr(hl + 2 * rl, rl))
                continue;
            SCOPED_TRACE("killed before write " + std::to_string(n));
            copy_seen = true;
            {
                auto t = Table::open(path);
                ASSERT_EQ(t->record_count(), 3u);
                for (const uint32_t rec : {2u, 3u}) {
                    t->go_to(rec);
                    EXPECT_EQ(t->get(1).str(), third) << rec;
                }
                t->go_to(2);
                ASSERT_TRUE(t->lock_record(2));
                t->put(1, Value::memo("nowy"));
                t->flush_record();
                t->close();
            }
            auto t = Table::open(path, {.read_only = true});
            const std::pair<uint32_t, std::string> want[] = {
                {1u, "drugi"}, {2u, "nowy"}, {3u, third}};
            for (const auto& [rec, text] : want) {
                t->go_to(rec);
                EXPECT_EQ(t->get(1).str(), text) << rec;
            }
        }
        EXPECT_TRUE(copy_seen);
    });
}

// A record no other names, with two memo fields, its texts edited again and again (each short
// enough for the blocks it had), in shared and exclusive use: every edit writes over its own
// blocks, the memo file keeps its size, and each field and the record beside read their own.
TEST_F(LeftByACrash, MemosEditedAgainInTheirOwnBlocksLeaveTheFileItsSize) {
    for (const MemoKind kind : {MemoKind::Dbt, MemoKind::Fpt})
        for (const bool exclusive : {false, true}) {
            SCOPED_TRACE(std::string(kind == MemoKind::Dbt ? "dbt" : "fpt") +
                         (exclusive ? " exclusive" : " shared"));
            TempFolder dir;
            const std::string path = dir.file("m.dbf");
            Table::create(path, {{"KOD", 'C', 4, 0}, {"OPIS", 'M', 10, 0}, {"UWAGI", 'M', 10, 0}},
                          {.memo = kind});
            const std::string memo = dir.file(kind == MemoKind::Dbt ? "m.dbt" : "m.fpt");
            auto t = Table::open(path, {.exclusive = exclusive});
            for (const char* text : {"pierwszy opis", "drugi opis"}) {
                ASSERT_TRUE(t->append_blank());
                t->put(1, Value::memo(text));
                t->put(2, Value::memo(std::string(text) + " - uwagi"));
            }
            t->flush(true);
            const uint64_t size = std::filesystem::file_size(memo);
            for (int round = 0; round < 12; ++round) {
                t->go_to(1);
                if (!exclusive) {
                    ASSERT_TRUE(t->lock_record(1));
                }
                t->put(1, Value::memo("opis " + std::to_string(round)));
                t->put(2, Value::memo("uwagi " + std::to_string(round)));
                t->flush_record();
                if (!exclusive) t->unlock_all();
            }
            t->flush(true);
            EXPECT_EQ(std::filesystem::file_size(memo), size);
            const std::pair<uint32_t, std::pair<std::string, std::string>> want[] = {
                {1u, {"opis 11", "uwagi 11"}}, {2u, {"drugi opis", "drugi opis - uwagi"}}};
            for (const auto& [rec, texts] : want) {
                t->go_to(rec);
                EXPECT_EQ(t->get(1).str(), texts.first) << rec;
                EXPECT_EQ(t->get(2).str(), texts.second) << rec;
            }
            t->close();
        }
}

// Texts whose NUL is the last byte of a .dbt block they run past (the end mark in the next
// block): 512, 522 and 1 124 bytes, and 600 NULs. The same texts, built by a Perl program.
const char kOddTexts[] =
    "my @t = (('x' x 511) . qq(\\0), ('x' x 511) . qq(\\0) . ('y' x 10),\n"
    "  ('x' x 511) . qq(\\0) . ('y' x 511) . qq(\\0) . ('z' x 100), qq(\\0) x 600);\n";
std::vector<std::string> odd_texts() {
    const std::string x511(511, 'x'), nul(1, '\0');
    return {x511 + nul, x511 + nul + std::string(10, 'y'),
            x511 + nul + std::string(511, 'y') + nul + std::string(100, 'z'),
            std::string(600, '\0')};
}

// A .dbt memo whose block ends in a NUL its text runs past is read whole to its end mark, as
// the other program writes it (read in every opening mode) and as it reads it (stored here,
// each record then read back by the outside reader, and by this program after other memos).
TEST_F(LeftByACrash, AMemoWhoseBlockEndsInANulIsReadAndStoredWhole) {
    const std::vector<std::string> texts = odd_texts();
    ASSERT_EQ(texts[0].size(), 512u);
    ASSERT_EQ(texts[1].size(), 522u);
    ASSERT_EQ(texts[2].size(), 1124u);
    const auto table = [&](const std::string& path) {
        create_memo_table(path, MemoKind::Dbt);
        auto t = Table::open(path, {.exclusive = true});
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(t->append_blank());
            t->put(0, Value("R" + std::to_string(i + 1)));
        }
        t->close();
    };
    {
        SCOPED_TRACE("written by the other program");
        TempFolder dir;
        const std::string path = dir.file("m.dbf");
        table(path);
        int rc = 0;
        const std::string said =
            testing::run({"/usr/bin/perl", "-MXBase", "-e",
                          std::string(kOddTexts) +
                              "my $t = XBase->new($ARGV[0]) or die XBase->errstr;\n"
                              "for my $i (0 .. $#t) { $t->update_record_hash($i, 'OPIS' => $t[$i]) "
                              "or die $t->errstr; }\n$t->close;\n",
                          path},
                         &rc);
        ASSERT_EQ(rc, 0) << said;
        for (const OpenOptions& o :
             {OpenOptions{.read_only = true}, OpenOptions{}, OpenOptions{.exclusive = true}}) {
            auto t = Table::open(path, o);
            for (size_t i = 0; i < texts.size(); ++i) {
                t->go_to(static_cast<uint32_t>(i + 1));
                EXPECT_EQ(t->get(1).str(), texts[i]) << "record " << i + 1;
            }
        }
    }
    {
        SCOPED_TRACE("stored here");
        TempFolder dir;
        const std::string path = dir.file("m.dbf");
        table(path);
        {
            auto t = Table::open(path);
            ASSERT_TRUE(t->lock_file());
            for (size_t i = 0; i < texts.size(); ++i) {
                t->go_to(static_cast<uint32_t>(i + 1));
                t->put(1, Value::memo(texts[i]));
            }
            t->close();
        }
        int rc = 0;
        const std::string outside = testing::run(
            {"/usr/bin/perl", "-MXBase", "-e",
             std::string(kOddTexts) +
                 "my $t = XBase->new($ARGV[0]) or die XBase->errstr;\n"
                 "for my $i (0 .. $#t) { my @r = $t->get_record($i); "
                 "print length($r[2]), ($r[2] eq $t[$i] ? ' same' : ' other'), qq(\\n); }\n",
             path},
            &rc);
        EXPECT_EQ(rc, 0) << outside;
        EXPECT_EQ(outside, "512 same\n522 same\n1124 same\n600 same\n");
        auto t = Table::open(path, {.read_only = true});
        for (size_t i = 0; i < texts.size(); ++i) {
            t->go_to(static_cast<uint32_t>(i + 1));
            EXPECT_EQ(t->get(1).str(), texts[i]) << "record " << i + 1;
        }
    }
}

// A .dbt memo that a loss of power cut short at the file's end, its end mark gone (the text of
// 300 bytes, and of 512 bytes, whose mark would have begun the next block), is read to the
// file's end; the record's memo written again reads whole, here and to the outside reader.
// Where the text runs past the header's next free block it is still refused.
TEST_F(LeftByACrash, ADbtMemoCutAtTheFilesEndIsReadToTheEnd) {
    struct Case {
        size_t length;
        bool next_free_inside;  // the header's next free block set to the memo's end
    } cases[] = {{300, false}, {512, false}, {300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.next_free_inside ? ", next free inside" : ""));
        TempFolder dir;
        const std::string path = dir.file("m.dbf");
        const std::string mpath = dir.file("m.dbt");
        create_memo_table(path, MemoKind::Dbt);
        std::string text;
        for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        {
            auto t = Table::open(path);
            ASSERT_TRUE(t->append_blank());
            t->put(1, Value::memo("pierwszy"));
            ASSERT_TRUE(t->append_blank());
            t->put(1, Value::memo(text));
            t->close();
        }
        // Record 2's text from block 2 on: the file cut right after its last byte.
        std::string memo = slurp(mpath);
        ASSERT_EQ(memo.substr(2 * 512, c.length + 2), text + "\x1A\x1A");
        memo.resize(2 * 512 + c.length);
        if (c.next_free_inside) memo[0] = 2;  // next free block: the memo's own
        spit(mpath, memo);
        auto t = Table::open(path);
        t->go_to(1);
        EXPECT_EQ(t->get(1).str(), "pierwszy");
        t->go_to(2);
        if (c.next_free_inside) {
            EXPECT_THROW(t->get(1), FileError);
            continue;
        }
        ASSERT_EQ(t->get(1).str(), text);
        // Written again one byte longer: whole, with its end mark.
        ASSERT_TRUE(t->lock_file());
        t->put(1, Value::memo(text + "!"));
        t->flush_record();
        EXPECT_EQ(t->get(1).str(), text + "!");
        t->go_to(1);
        EXPECT_EQ(t->get(1).str(), "pierwszy");
        t->close();
        // The outside reader reads the text written again whole.
        EXPECT_EQ(outside_memo_length(path, 1), std::to_string(c.length + 1) + "\n");
    }
}

// This program's append left its records' keys in the index but its count short of them (the
// index's pages reached the disk without the index's own mark of the change, as a loss of power
// can leave them): the opening cuts the records off, and builds the index again, so that the
// next record appended is found under its own key alone and a cut record's key finds nothing;
// the rebuild is said on the screen and in the event log.
TEST_F(LeftByACrash, RecordsCutOffAtTheOpeningLeaveNoKeyInTheIndex) {
    struct Case {
        const char* what;
        int appended;                  // records appended through the program after A1..A3
        size_t kept;                   // records left in the file (the rest never reached the disk)
        uint32_t count;                // the count the header is left with, the appending mark set
        std::vector<std::string> cut;  // the keys appended that the opening leaves out
        std::vector<std::string> walk;  // the order KOD after one more append, Z9
    };
    const Case cases[] = {
        {"a whole record past the count", 1, 4, 3, {"N1"}, {"1:A1", "2:A2", "3:A3", "4:Z9"}},
        {"the count over a record that never reached the disk",
         2,
         4,
         5,
         {"N2"},
         {"1:A1", "2:A2", "3:A3", "4:N1", "5:Z9"}},
    };
    for (const Case& c : cases)
        for (const bool exclusive : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (exclusive ? ", opened exclusively" : ", shared"));
            TempFolder dir;
            const std::string path = dir.file("g.dbf");
            make_goods(path);
            {
                const int n = areas().open(path, "g", {}, 0, true);
                WorkArea& w = *areas().area(n);
                for (int i = 1; i <= c.appended; ++i) {
                    ASSERT_TRUE(w.append_blank());
                    w.put(0, Value("N" + std::to_string(i)));
                }
                areas().close(n);
            }
            std::string left = slurp(path);
            left.resize(header_length(left) + c.kept * kRl);  // no end mark: cut inside the append
            left[4] = static_cast<char>(c.count);
            left[kAppendingMarkAt] = 1;
            spit(path, left);
            EventLog log;
            const int n = areas().open(path, "g", {.exclusive = exclusive});
            WorkArea& w = *areas().area(n);
            ASSERT_EQ(w.table().record_count(), c.walk.size() - 1);
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value("Z9"));
            w.put(1, Value(9.0, 5, 0));
            w.table().flush_record();
            EXPECT_EQ(w.recno(), c.walk.size());
            w.set_order("KOD");
            for (const std::string& k : c.cut)
                EXPECT_FALSE(w.seek(Value(k))) << k << ": " << w.recno();
            EXPECT_EQ(walk_kod(w), c.walk);
            EXPECT_NE(events().find("Odbudowane indeksy bazy G: "), std::string::npos) << events();
            EXPECT_NE(tk::last_message_text().find(text::_p("Indeksy bazy G byl`y uszkodzone:")),
                      std::string::npos)
                << tk::last_message_text();
            areas().close(n);
        }
}

}  // namespace
}  // namespace platform::db
