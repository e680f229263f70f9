// Damaged tables and memo files: a clear error naming the file, never a crash or a silent
// wrong read.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::slurp;
using testing::spit;
using testing::TempFolder;

void put16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// A sound table: fields C10, N8.2, D, M with three records, each with a memo.
std::string make_sound(const std::string& path, MemoKind mk) {
    Table::create(
        path, {{"KOD", 'C', 10, 0}, {"CENA", 'N', 8, 2}, {"DATA", 'D', 8, 0}, {"OPIS", 'M', 10, 0}},
        {.memo = mk});
    auto t = Table::open(path);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(t->append_blank());
        t->put(0, Value("k" + std::to_string(i)));
        t->put(1, Value(i * 1.5));
        t->put(3, Value::memo("opis " + std::to_string(i)));
    }
    t->close();
    return slurp(path);
}

// Opens and reads every field of every record.
uint32_t read_all(const std::string& path) {
    auto t = Table::open(path, {.read_only = true});
    uint32_t n = t->record_count();
    for (uint32_t r = 1; r <= n; ++r) {
        t->go_to(r);
        for (int i = 0; i < t->field_count(); ++i) t->get(i);
    }
    return n;
}

constexpr size_t kDesc = 32;  // first field descriptor
constexpr size_t kHeaderLen = 32 + 4 * 32 + 2;

struct DbfCase {
    const char* what;
    std::function<void(std::string&)> damage;
    int records;  // -1: a FileError naming the table is expected
};

TEST(Damaged, TableHeaderAndDescriptors) {
    const std::vector<DbfCase> cases = {
        {"ten bytes", [](std::string& b) { b.resize(10); }, -1},
        {"no descriptors", [](std::string& b) { b.resize(32); }, -1},
        {"unknown version", [](std::string& b) { b[0] = 0x42; }, -1},
        {"header past the end", [](std::string& b) { put16(b, 8, 0xFFFF); }, -1},
        {"header too small", [](std::string& b) { put16(b, 8, 20); }, -1},
        {"record length 1", [](std::string& b) { put16(b, 10, 1); }, -1},
        {"record length off by one",
         [](std::string& b) { put16(b, 10, static_cast<uint16_t>(1 + 10 + 8 + 8 + 10 + 1)); }, -1},
        {"character field of no width", [](std::string& b) { b[kDesc + 16] = 0; }, -1},
        {"unknown field type", [](std::string& b) { b[kDesc + 11] = 'X'; }, -1},
        {"no terminator", [](std::string& b) { b[32 + 4 * 32] = 'A'; }, -1},
        {"header ends inside the descriptors", [](std::string& b) { put16(b, 8, 32 + 40); }, -1},
        {"repeated field name", [](std::string& b) { b.replace(kDesc + 32, 4, "KOD\0", 4); }, -1},
        {"field without a name", [](std::string& b) { b[kDesc + 64] = 0; }, -1},
        {"control byte in a name", [](std::string& b) { b[kDesc + 1] = 0x01; }, -1},
        {"decimals wider than the number", [](std::string& b) { b[kDesc + 32 + 17] = 7; }, -1},
        {"date of a wrong width", [](std::string& b) { b[kDesc + 64 + 16] = 7; }, -1},
        {"count larger than the file",
         [](std::string& b) {
             b[4] = static_cast<char>(0xE8);
             b[5] = 0x03;
         },
         -1},
        {"last record cut short", [](std::string& b) { b.resize(b.size() - 10); }, -1},
        {"header one byte short", [](std::string& b) { put16(b, 8, kHeaderLen - 1); }, -1},
        {"header one byte short, no end-of-file mark",
         [](std::string& b) {
             put16(b, 8, kHeaderLen - 1);
             b.pop_back();
         },
         -1},
        {"header one byte long", [](std::string& b) { put16(b, 8, kHeaderLen + 1); }, -1},
        {"no end-of-file mark", [](std::string& b) { b.pop_back(); }, 3},
        // What other runtimes write: the terminator without the pad byte, the 263-byte
        // backlink area of some versions; a record appended by another station whose count is
        // not written yet (under the appending mark).
        {"terminator without a pad byte",
         [](std::string& b) {
             b.erase(kHeaderLen - 1, 1);
             put16(b, 8, kHeaderLen - 1);
         },
         3},
        {"backlink area after the terminator",
         [](std::string& b) {
             b.insert(kHeaderLen, std::string(263, '\0'));
             put16(b, 8, kHeaderLen + 263);
         },
         3},
        {"a record appended, its count not written yet",
         [](std::string& b) {
             const size_t rl = 1 + 10 + 8 + 8 + 10;
             b.insert(b.size() - 1, b.substr(b.size() - 1 - rl, rl));
             b[kAppendingMarkAt] = 1;
         },
         3},
        // Records past the count with no append of ours in progress: another program's
        // appends that died before their counts (one, or two in a row), records as that
        // program reads them. Bytes there that do not start with a deletion mark are no record.
        {"a record past the count, no append in progress",
         [](std::string& b) {
             const size_t rl = 1 + 10 + 8 + 8 + 10;
             b.insert(b.size() - 1, b.substr(b.size() - 1 - rl, rl));
         },
         4},
        {"the count lowered by two", [](std::string& b) { b[4] = 1; }, 3},
        {"the count lowered by two, the last record without its deletion mark",
         [](std::string& b) {
             const size_t rl = 1 + 10 + 8 + 8 + 10;
             b[4] = 1;
             b[b.size() - 1 - rl] = 'X';
         },
         -1},
        {"digits garbled in a number and a date",
         [](std::string& b) {
             b[kHeaderLen + 1 + 10] = 'x';
             b[kHeaderLen + 1 + 10 + 8] = '?';
         },
         3},
    };
    TempFolder dir;
    std::string path = dir.file("t.dbf");
    std::string sound = make_sound(path, MemoKind::Dbt);
    for (const DbfCase& c : cases) {
        std::string b = sound;
        c.damage(b);
        spit(path, b);
        if (c.records < 0) {
            try {
                read_all(path);
                ADD_FAILURE() << c.what << ": opened";
            } catch (const FileError& e) {
                EXPECT_EQ(e.path(), path) << c.what;
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.what;
            }
        } else {
            EXPECT_EQ(read_all(path), static_cast<uint32_t>(c.records)) << c.what;
        }
    }
}

// Headers about as long as what an open reads of a table at first, and longer: the records
// read right, and a header length one byte long is caught at the first record's mark.
TEST(Damaged, LongHeadersAndTheFirstRecordsMark) {
    TempFolder dir;
    for (int fields : {125, 126, 127, 128, 200}) {
        SCOPED_TRACE(fields);
        const std::string path = dir.file(std::string("w").append(std::to_string(fields)) + ".dbf");
        std::vector<FieldDef> defs;
        for (int i = 0; i < fields; ++i)
            defs.push_back({std::string("F").append(std::to_string(i)), 'C', 3, 0});
        Table::create(path, defs);
        {
            auto t = Table::open(path);
            for (int r = 1; r <= 2; ++r) {
                ASSERT_TRUE(t->append_blank());
                t->put(0, Value("x"));
                t->put(fields - 1, Value(std::string("r").append(std::to_string(r))));
            }
            t->close();
        }
        {
            auto t = Table::open(path, {.read_only = true});
            ASSERT_EQ(t->record_count(), 2u);
            t->go_to(2);
            EXPECT_EQ(t->get(fields - 1).as_str().substr(0, 2), "r2");
            EXPECT_EQ(t->get(0).as_str().substr(0, 1), "x");
        }
        std::string b = slurp(path);
        const uint16_t hl =
            static_cast<uint16_t>(static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8));
        put16(b, 8, static_cast<uint16_t>(hl + 1));
        spit(path, b);
        try {
            read_all(path);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("first record"), std::string::npos) << e.what();
        }
    }
}

struct MemoCase {
    const char* what;
    MemoKind kind;
    std::function<void(std::string& dbf, std::string& memo)> damage;
    bool on_open;  // the error comes when opening (else when the memo is read)
};

// An append writes over records past the count only where they are an append's trace (the
// appending mark set): records a damaged count hides are said, and stay.
TEST(Damaged, AnAppendWritesOverOnlyTheTraceOfAnAppend) {
    TempFolder dir;
    const std::string path = dir.file("t.dbf");
    const std::string sound = make_sound(path, MemoKind::Dbt);
    const size_t rl = 1 + 10 + 8 + 8 + 10;
    std::string traced = sound;
    traced.insert(traced.size() - 1, traced.substr(traced.size() - 1 - rl, rl));
    traced[kAppendingMarkAt] = 1;
    spit(path, traced);
    {
        auto t = Table::open(path);
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value("nowy"));
        t->close();
    }
    std::string after = slurp(path);
    EXPECT_EQ(after.size(), sound.size() + rl);
    EXPECT_EQ(after[kAppendingMarkAt], 0);
    EXPECT_EQ(read_all(path), 4u);

    // A count lowered while the table is open (by two, as two appends of another program
    // killed in a row leave it): the append takes both records in and numbers its own after
    // them; with bytes past the count that are no record, the append is refused and the file
    // stays.
    for (const bool no_record : {false, true}) {
        SCOPED_TRACE(no_record ? "no record" : "two records");
        spit(path, sound);
        auto t = Table::open(path);
        std::string hidden = sound;
        hidden[4] = 1;
        if (no_record) hidden[hidden.size() - 1 - rl] = 'X';
        spit(path, hidden);
        try {
            ASSERT_TRUE(t->append_blank());
            EXPECT_FALSE(no_record) << "appended";
            EXPECT_EQ(t->recno(), 4u);
            t->put(0, Value("nowy"));
            t->close();
            after = slurp(path);
            EXPECT_EQ(after[4], 4);
            EXPECT_EQ(after.substr(kHeaderLen, 3 * rl), sound.substr(kHeaderLen, 3 * rl));
            EXPECT_EQ(after.size(), sound.size() + rl);
        } catch (const FileError& e) {
            EXPECT_TRUE(no_record) << e.what();
            EXPECT_NE(std::string(e.what()).find("record 3 past the 1"), std::string::npos)
                << e.what();
            t->close();
            EXPECT_EQ(slurp(path), hidden);
        }
    }
}

// What an append that died left past the count (whole records and one cut short, under the
// appending mark) never stays there once another append takes in its own record: the records
// left beyond the new one are taken back before the mark is cleared, whichever way the table
// appends, and the table opens afterwards with the records counted and nothing past them.
TEST(Damaged, TheRestOfAnInterruptedAppendIsTakenBackByTheNextAppend) {
    const size_t rl = 1 + 10 + 8 + 8 + 10;
    struct Trace {
        const char* what;
        size_t whole;  // whole records left past the count
        size_t part;   // and the bytes of one cut short
    };
    const Trace traces[] = {{"one record", 1, 0},
                            {"two records", 2, 0},
                            {"two records and one cut short", 2, rl / 2},
                            {"a record cut short", 0, rl / 2}};
    enum class Way { Shared, HeldRun, Exclusive };
    for (const Trace& tr : traces)
        for (const Way way : {Way::Shared, Way::HeldRun, Way::Exclusive}) {
            SCOPED_TRACE(std::string(tr.what) + (way == Way::Shared    ? ", shared"
                                                 : way == Way::HeldRun ? ", held run"
                                                                       : ", exclusive"));
            TempFolder dir;
            const std::string path = dir.file("t.dbf");
            const std::string sound = make_sound(path, MemoKind::Dbt);
            std::string traced = sound.substr(0, sound.size() - 1);
            for (size_t i = 0; i < tr.whole; ++i) traced += sound.substr(sound.size() - 1 - rl, rl);
            traced += sound.substr(sound.size() - 1 - rl, tr.part);
            if (tr.part == 0) traced += kEndOfFile;
            traced[kAppendingMarkAt] = 1;
            spit(path, traced);
            // The trace alone opens: the three records counted.
            EXPECT_EQ(read_all(path), 3u);
            {
                auto t = Table::open(path, {.exclusive = way == Way::Exclusive});
                if (way == Way::HeldRun) {
                    ASSERT_TRUE(t->lock_file());
                    Table::WriteBatch run(*t, true);
                    ASSERT_TRUE(t->append_blank(false));
                    t->put(0, Value("nowy"));
                } else {
                    ASSERT_TRUE(t->append_blank());
                    t->put(0, Value("nowy"));
                }
                t->close();
            }
            const std::string after = slurp(path);
            EXPECT_EQ(after.size(), sound.size() + rl);
            EXPECT_EQ(after[kAppendingMarkAt], 0);
            EXPECT_EQ(after.back(), kEndOfFile);
            EXPECT_EQ(read_all(path), 4u);
            auto t = Table::open(path, {.read_only = true});
            t->go_to(4);
            EXPECT_EQ(t->get(0).as_str(), "nowy      ");
        }
}

// A pack and an emptying cut the file under the appending mark: killed before any of their
// writes, they leave a table that opens, with the records counted before or after; done, they
// leave the records counted, the end mark after them and the mark clear.
TEST(Damaged, APackOrAnEmptyingKilledAtAnyWriteLeavesATableThatOpens) {
    const size_t rl = 1 + 10 + 8 + 8 + 10;
    for (const bool pack : {true, false}) {
        SCOPED_TRACE(pack ? "pack" : "zap");
        TempFolder dir;
        const std::string path = dir.file("t.dbf");
        make_sound(path, MemoKind::Dbt);
        const std::string dbf = slurp(path), dbt = slurp(dir.file("t.dbt"));
        const uint32_t kept = pack ? 2 : 0;
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 50);
            spit(path, dbf);
            spit(dir.file("t.dbt"), dbt);
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                auto t = Table::open(path, {.exclusive = true});
                t->go_to(2);
                t->set_deleted(true);
                t->flush(false);
                fileio::inject_fault({fileio::Fault::Kind::Die, n, "t.dbf"});
                if (pack)
                    t->pack();
                else
                    t->zap();
                t->close();
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            SCOPED_TRACE("killed before write " + std::to_string(n));
            uint32_t records = 0;
            EXPECT_NO_THROW(records = read_all(path));
            if (WIFSIGNALED(status)) {
                EXPECT_TRUE(records == 3 || records == kept) << records;
                continue;
            }
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            const std::string after = slurp(path);
            EXPECT_EQ(after.size(), kHeaderLen + kept * rl + 1);
            EXPECT_EQ(after[kAppendingMarkAt], 0);
            EXPECT_EQ(after.back(), kEndOfFile);
            EXPECT_EQ(records, kept);
            break;
        }
    }
}

TEST(Damaged, MemoFiles) {
    auto memo_field = [](std::string& dbf, uint32_t block) {
        std::string s = std::to_string(block);
        size_t at = kHeaderLen + 1 + 10 + 8 + 8;
        dbf.replace(at, 10, std::string(10 - s.size(), ' ') + s);
    };
    const std::vector<MemoCase> cases = {
        {"dbt pointer past the end", MemoKind::Dbt,
         [&](std::string& d, std::string&) { memo_field(d, 9999); }, false},
        {"dbt file too short", MemoKind::Dbt, [](std::string&, std::string& m) { m.resize(100); },
         true},
        {"fpt pointer past the end", MemoKind::Fpt,
         [&](std::string& d, std::string&) { memo_field(d, 99999); }, false},
        {"fpt pointer into the header", MemoKind::Fpt,
         [&](std::string& d, std::string&) { memo_field(d, 1); }, false},
        {"fpt length past the end", MemoKind::Fpt,
         [](std::string&, std::string& m) {
             m[512 + 4] = 0x7F;  // first memo's length
         },
         false},
        {"fpt block size 0", MemoKind::Fpt, [](std::string&, std::string& m) { m[6] = m[7] = 0; },
         true},
    };
    for (const MemoCase& c : cases) {
        TempFolder dir;
        std::string path = dir.file("t.dbf");
        std::string mpath = dir.file(c.kind == MemoKind::Fpt ? "t.fpt" : "t.dbt");
        std::string dbf = make_sound(path, c.kind);
        std::string memo = slurp(mpath);
        c.damage(dbf, memo);
        spit(path, dbf);
        spit(mpath, memo);
        try {
            auto t = Table::open(path, {.read_only = true});
            EXPECT_FALSE(c.on_open) << c.what << ": opened";
            t->go_to(1);
            t->get(3);
            ADD_FAILURE() << c.what << ": read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), mpath) << c.what;
        }
    }
}

// A memo whose end mark is gone (blanked, or the file cut inside the last memo) is damage: its
// read names the memo file instead of taking nothing for its text, and a memo written into its
// record takes new blocks, never those of another record's memo.
TEST(Damaged, AMemoWithoutItsEndMarkIsDamageAndItsBlocksAreNotTakenAgain) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        uint32_t refused;  // the record whose memo reads as damaged
    } cases[] = {
        {"end marks blanked",
         [](std::string& m) {
             for (char& c : m)
                 if (c == '\x1A') c = 'N';
         },
         1},
        {"cut by its last 10 bytes", [](std::string& m) { m.resize(m.size() - 10); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        std::string path = dir.file("t.dbf");
        std::string mpath = dir.file("t.dbt");
        make_sound(path, MemoKind::Dbt);
        std::string memo = slurp(mpath);
        c.damage(memo);
        spit(mpath, memo);
        auto t = Table::open(path, {.exclusive = true});
        t->go_to(c.refused);
        EXPECT_THROW(t->get(3), FileError);
        // Record 1's memo written again, longer than a block: record 2's memo (block 2) keeps
        // its bytes.
        const std::string before = slurp(mpath).substr(2 * 512, 512);
        const std::string longer(600, 'n');
        t->go_to(1);
        t->put(3, Value::memo(longer));
        t->flush_record();
        EXPECT_EQ(slurp(mpath).substr(2 * 512, before.size()), before);
        EXPECT_EQ(t->get(3).str(), longer);
        // A memo written into the damaged record takes new blocks too, and the memo after it
        // keeps its text.
        t->go_to(c.refused == 1 ? 2 : c.refused);
        const std::string other(1200, 'o');
        t->put(3, Value::memo(other));
        t->flush_record();
        EXPECT_EQ(t->get(3).str(), other);
        t->go_to(1);
        EXPECT_EQ(t->get(3).str(), longer);
    }
}

// A memo whose end mark was lost (its block's rest left as NULs, as a kill or a cut leaves it,
// or the file cut at a block's end with the header's next free block) is refused as damaged
// where its text would run on into a block where another record's memo starts, instead of
// taking that memo's text for its own; the other record keeps its memo, and saving the damaged
// record (a text as long as what it read before) writes its text to new blocks. A .fpt memo
// whose length runs into another record's memo is refused alike. The other program's text whose
// block ends in a NUL, its end mark in the next block, still reads whole.
TEST(Damaged, AMemoWithoutItsEndMarkIsNotReadOnIntoAnotherRecordsMemo) {
    const std::string x511(511, 'x');
    // The header's next free block as the memo file had it before record 1's memo.
    const auto next_free_lost = [](std::string& m, MemoKind kind) {
        const char dbt[4] = {1, 0, 0, 0}, fpt[4] = {0, 0, 0, 8};
        m.replace(0, 4, kind == MemoKind::Fpt ? fpt : dbt, 4);
    };
    struct Case {
        const char* what;
        MemoKind kind;
        std::string first;  // record 1's text
        // Damage to the memo file as record 1 left it, before record 2 is appended.
        std::function<void(std::string&)> damage;
        bool refused;
        const char* message;
        size_t again;  // the length of the text it is saved with again, refused
    } cases[] = {
        {"end mark lost, the block's rest NULs", MemoKind::Dbt, "pierwszy",
         [](std::string& m) { m.replace(512 + 8, 2, std::string(2, '\0')); }, true,
         "is damaged (its end mark is missing)", 600},
        {"cut at the end of the file inside the memo", MemoKind::Dbt, std::string(700, 'x'),
         [](std::string& m) { m.resize(512 + 600); }, true, "is damaged (its end mark is missing)",
         600},
        {"cut at a block's end inside the memo, the next free block lost", MemoKind::Dbt,
         std::string(1100, 'x'),
         [&](std::string& m) {
             m.resize(512 + 2 * 512);
             next_free_lost(m, MemoKind::Dbt);
         },
         true, "is damaged (its end mark is missing)", 1100},
        {".fpt cut at a block's end inside the memo, the next free block lost", MemoKind::Fpt,
         std::string(300, 'x'),
         [&](std::string& m) {
             m.resize(512 + 3 * 64);
             next_free_lost(m, MemoKind::Fpt);
         },
         true, "runs past the end", 300},
        {"a NUL ends a block, the mark in the next one", MemoKind::Dbt,
         x511 + std::string(1, '\0') + "yy", [](std::string&) {}, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("t.dbf");
        const std::string mpath = dir.file(c.kind == MemoKind::Fpt ? "t.fpt" : "t.dbt");
        Table::create(path, {{"KOD", 'C', 4, 0}, {"OPIS", 'M', 10, 0}}, {.memo = c.kind});
        {
            auto t = Table::open(path);
            ASSERT_TRUE(t->append_blank());
            t->put(1, Value::memo(c.first));
            t->close();
        }
        std::string memo = slurp(mpath);
        c.damage(memo);
        spit(mpath, memo);
        // Record 2's memo is stored by the program after what record 1 left.
        const std::string second = "drugi rekord " + std::string(200, 'd');
        {
            auto t = Table::open(path);
            ASSERT_TRUE(t->append_blank());
            t->put(1, Value::memo(second));
            t->close();
        }
        auto t = Table::open(path, {.exclusive = true});
        t->go_to(2);
        EXPECT_EQ(t->get(1).str(), second);
        t->go_to(1);
        if (!c.refused) {
            EXPECT_EQ(t->get(1).str(), c.first);
            continue;
        }
        try {
            const std::string got = t->get(1).str();
            ADD_FAILURE() << "read as " << got.size() << " bytes";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), mpath);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Saved again: its text lands in new blocks, record 2's memo keeps its own.
        const std::string again(c.again, 'n');
        t->put(1, Value::memo(again));
        t->flush_record();
        EXPECT_EQ(t->get(1).str(), again);
        t->go_to(2);
        EXPECT_EQ(t->get(1).str(), second);
    }
}

// A memo header whose next free block lies far past the file's end is a damaged memo file, never
// a full one: the write of a memo that needs a new block names the memo file and writes nothing.
TEST(Damaged, AMemoHeaderPointingPastItsEndIsDamageNotAFullFile) {
    for (MemoKind kind : {MemoKind::Dbt, MemoKind::Fpt}) {
        SCOPED_TRACE(kind == MemoKind::Fpt ? "fpt" : "dbt");
        TempFolder dir;
        std::string path = dir.file("t.dbf");
        std::string mpath = dir.file(kind == MemoKind::Fpt ? "t.fpt" : "t.dbt");
        make_sound(path, kind);
        std::string memo = slurp(mpath);
        memo.replace(0, 4, "\xF0\xFF\xFF\xF0");  // the next free block, in either byte order
        spit(mpath, memo);
        auto t = Table::open(path, {.exclusive = true});
        t->go_to(1);
        try {
            t->put(3, Value::memo(std::string(3000, 'x')));
            t->flush_record();
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), mpath);
            std::string what = e.what();  // the words after the file's path
            if (what.rfind(mpath, 0) == 0) what.erase(0, mpath.size());
            EXPECT_NE(what.find("damaged"), std::string::npos) << what;
            EXPECT_EQ(what.find("full"), std::string::npos) << what;
        }
        t->close();
        EXPECT_EQ(slurp(mpath), memo);
    }
}

// A memo field holds the number of its first block, right-aligned in blanks; blanks alone or 0
// is an empty memo (as other runtimes write it), anything else that is no block number is
// damage naming the table, never an empty memo.
TEST(Damaged, MemoPointersThatAreNoBlockNumber) {
    struct Case {
        std::string pointer;
        bool damaged;
    };
    const Case cases[] = {
        {"          ", false},          {"         0", false}, {"0000000000", false},
        {std::string(10, '\0'), false}, {"-1", true},          {"9999999999", true},
        {"        1x", true},           {"     1   2", true},  {"+1", true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        std::string path = dir.file("t.dbf");
        std::string dbf = make_sound(path, MemoKind::Dbt);
        std::string p = c.pointer;
        if (p.size() < 10) p.insert(0, 10 - p.size(), ' ');
        dbf.replace(kHeaderLen + 1 + 10 + 8 + 8, 10, p);
        spit(path, dbf);
        auto t = Table::open(path, {.read_only = true});
        t->go_to(1);
        if (c.damaged) {
            try {
                t->get(3);
                ADD_FAILURE() << c.pointer << ": read";
            } catch (const FileError& e) {
                EXPECT_EQ(e.path(), path) << c.pointer;
                EXPECT_NE(std::string(e.what()).find("OPIS"), std::string::npos) << e.what();
            }
        } else {
            EXPECT_EQ(t->get(3).str(), "") << c.pointer;
        }
        t->go_to(2);
        EXPECT_EQ(t->get(3).str(), "opis 2") << c.pointer;
    }
}

// The tables another runtime wrote open with every record.
TEST(Damaged, TablesOfAnotherRuntimeAreSound) {
    for (const auto& [folder, records] :
         {std::pair<const char*, uint32_t>{"dbt500", 500}, {"fpt300", 300}}) {
        TempFolder dir;
        const std::string from = std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/" + folder;
        for (const char* ext : {".dbf", ".dbt", ".fpt"})
            if (std::filesystem::exists(from + "/goods" + ext))
                spit(dir.file(std::string("goods") + ext), slurp(from + "/goods" + ext));
        EXPECT_EQ(read_all(dir.file("goods.dbf")), records) << folder;
    }
}

TEST(Damaged, MissingMemoFileIsNamed) {
    TempFolder dir;
    std::string path = dir.file("t.dbf");
    make_sound(path, MemoKind::Dbt);
    std::filesystem::remove(dir.file("t.dbt"));
    try {
        Table::open(path);
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), dir.file("t.dbt"));
    }
}

TEST(Damaged, NotATableAndMissing) {
    TempFolder dir;
    spit(dir.file("text.dbf"), "Ala ma kota, a kot ma Ale. To nie jest tabela, tylko tekst.\n");
    EXPECT_THROW(Table::open(dir.file("text.dbf")), FileError);
    EXPECT_THROW(Table::open(dir.file("none.dbf")), FileError);
    std::filesystem::create_directory(dir.file("folder.dbf"));
    EXPECT_THROW(Table::open(dir.file("folder.dbf")), FileError);
}

// Random damage to the header area: whatever happens, a FileError or a sound read.
TEST(Damaged, RandomHeaderBytes) {
    TempFolder dir;
    std::string path = dir.file("t.dbf");
    std::string sound = make_sound(path, MemoKind::Fpt);
    std::mt19937 rng(20240229);
    for (int round = 0; round < 400; ++round) {
        std::string b = sound;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) b[rng() % kHeaderLen] = static_cast<char>(rng() & 0xFF);
        if (rng() % 5 == 0) b.resize(rng() % b.size());
        spit(path, b);
        try {
            read_all(path);
        } catch (const FileError&) {
        }
    }
}

}  // namespace
}  // namespace platform::db
