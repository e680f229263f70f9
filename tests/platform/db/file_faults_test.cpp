// Tables, indexes and memory files when the disk or the process fails them: a failed write, a
// full disk, a write that stops half-way, a station killed between two writes. Each reports a
// clear error and the files open again afterwards; an index left half-written is rebuilt.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/cdx_data/cdx_testing.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using cdx_test::TempDir;
using Kind = fileio::Fault::Kind;

const std::vector<FieldDef> kFields = {{"KOD", 'C', 8, 0}, {"ILOSC", 'N', 8, 0}};

struct FaultCase {
    const char* name;
    Kind kind;
    const char* says;  // in the error's text
};
const std::vector<FaultCase> kWriteFaults = {
    {"failed write", Kind::FailWrite, std::strerror(EIO)},
    {"full disk", Kind::NoSpace, std::strerror(ENOSPC)},
    {"half write", Kind::HalfWrite, std::strerror(EIO)},
};

std::string make_table(const TempDir& dir, int records, bool indexed) {
    std::string path = dir / "t.dbf";
    Table::create(path, kFields, {.structural_index = indexed});
    int n = areas().open(path, "t", {.exclusive = true});
    WorkArea& w = *areas().area(n);
    if (indexed) ord_create(w, "", {"KOD", "KOD", "", false, false});
    for (int i = 1; i <= records; ++i) {
        EXPECT_TRUE(w.append_blank());
        w.put(0, Value(std::string("K").append(std::to_string(i * 37 % 1000))));
        w.put(1, Value(i));
    }
    areas().close(n);
    return path;
}

// Every record readable and, with an index, the tag holding exactly the table's keys.
void expect_sound(const std::string& path, uint32_t at_least) {
    int n = areas().open(path, "t");
    WorkArea& w = *areas().area(n);
    uint32_t count = w.table().record_count();
    EXPECT_GE(count, at_least);
    std::vector<std::pair<std::string, uint32_t>> want;
    for (uint32_t r = 1; r <= count; ++r) {
        w.go_to(r);
        want.emplace_back(w.get(0).str(), r);
    }
    if (w.order_count() > 0) {
        ASSERT_TRUE(w.set_order("KOD"));
        std::vector<std::pair<std::string, uint32_t>> got;
        for (w.go_top(); !w.eof(); w.skip()) got.emplace_back(w.get(0).str(), w.recno());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        auto* o = dynamic_cast<CdxOrder*>(w.order());
        ASSERT_NE(o, nullptr);
        o->tag().check();
        EXPECT_FALSE(o->tag().file().interrupted());
    }
    areas().close(n);
}

// Appends buffered in exclusive use meet the fault when they are written at close.
TEST(FileFaults, ATableWriteThatFailsIsReportedAndTheTableOpensAgain) {
    for (const FaultCase& c : kWriteFaults) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = make_table(dir, 20, false);
        auto t = Table::open(path, {.exclusive = true});
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(t->append_blank());
            t->put(0, Value("NEW"));
        }
        fileio::inject_fault({c.kind, 1, "t.dbf"});
        try {
            t->close();
            ADD_FAILURE() << "the failed write went unnoticed";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        fileio::clear_fault();
        expect_sound(path, 20);
    }
}

// A shared change of one record under its lock, refused by the disk: the error reaches the
// caller that ends the change, the index keeps the record's old key.
TEST(FileFaults, ASharedRecordWriteThatFailsLeavesTableAndIndexAgreeing) {
    for (const FaultCase& c : kWriteFaults) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = make_table(dir, 30, true);
        int n = areas().open(path, "t");
        WorkArea& w = *areas().area(n);
        w.go_to(7);
        ASSERT_TRUE(w.table().lock_record(7));
        w.put(0, Value("CHANGED"));
        fileio::inject_fault({c.kind, 1, "t.dbf"});
        try {
            w.table().unlock_all();
            ADD_FAILURE() << "the failed write went unnoticed";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        fileio::clear_fault();
        areas().close(n);
        if (c.kind != Kind::HalfWrite) expect_sound(path, 30);
    }
}

// A station killed between two writes of a record change or an append: the next user finds
// the index marked as half-written and builds it again from the table.
TEST(FileFaults, AStationKilledBetweenTwoWritesLeavesTheIndexRebuiltForTheNextUser) {
    for (const char* file : {"t.dbf", "t.cdx"}) {
        for (int at = 1; at <= 4; ++at) {
            SCOPED_TRACE(std::string(file) + " write " + std::to_string(at));
            TempDir dir;
            std::string path = make_table(dir, 200, true);
            pid_t pid = fork();
            if (pid == 0) {
                int n = areas().open(path, "t");
                WorkArea& w = *areas().area(n);
                fileio::inject_fault({Kind::Die, at, file});
                for (int i = 0; i < 40; ++i) {
                    if (!w.append_blank()) _exit(2);
                    w.put(0, Value("A" + std::to_string(i)));
                    w.put(1, Value(i));
                    w.go_to(1 + static_cast<uint32_t>(i * 7 % 200));
                    if (!w.table().lock_record(w.recno())) _exit(2);
                    w.put(0, Value("B" + std::to_string(i)));
                    w.table().unlock_all();
                }
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            expect_sound(path, 200);
        }
    }
}

// An index left marked as half written, with a page its killed writer did not finish: a writer
// that finds its record without the index (by number, or an append) builds the index again
// before its change goes in, instead of writing into the broken tree.
TEST(FileFaults, AHalfWrittenIndexIsBuiltAgainByAWriterThatNeverReadsIt) {
    for (bool exclusive : {false, true}) {
        for (bool append : {false, true}) {
            SCOPED_TRACE(std::string(exclusive ? "exclusive" : "shared") +
                         (append ? ", append" : ", change"));
            TempDir dir;
            std::string path = make_table(dir, 200, true);
            const std::string cdx = dir / "t.cdx";
            uint32_t header = 0;
            {
                auto index = CdxFile::open(cdx, true);
                CdxTag* tag = index->find_tag("KOD");
                ASSERT_NE(tag, nullptr);
                header = tag->header_offset();
            }
            std::string bytes = testing::slurp(cdx);
            uint32_t root = 0;  // the tag's root page, the first 4 bytes of its header
            for (int i = 3; i >= 0; --i)
                root = root << 8 | static_cast<unsigned char>(bytes[header + i]);
            ASSERT_GE(bytes.size(), root + 512u);
            std::fill_n(bytes.begin() + root, 512, '\0');
            bytes[8] = static_cast<char>(bytes[8] | 0x80);  // the mark of a change under way
            testing::spit(cdx, bytes);
            int n = areas().open(path, "t", {.exclusive = exclusive});
            WorkArea& w = *areas().area(n);
            if (append) {
                ASSERT_TRUE(w.append_blank());
            } else {
                w.go_to(5);
                ASSERT_TRUE(w.table().lock_record(5));
            }
            w.put(0, Value("ZZ"));
            w.table().unlock_all();
            areas().close(n);
            expect_sound(path, 200);
        }
    }
}

// A station killed just before a file is created, renamed or removed: the folder is as it
// was before that step, and the steps before it were counted with the writes.
TEST(FileFaults, AStationKilledBeforeAFolderChangeLeavesTheFolderAsItWas) {
    struct Step {
        const char* name;
        const char* file;  // what the fault watches
        std::function<void(const std::string& dir)> run;
        std::vector<std::string> before;  // the folder's files when the step is reached
    };
    const std::vector<Step> steps = {
        {"creation",
         ".dbf",
         [](const std::string& d) { fileio::create_file(d + "/n.dbf", O_RDWR, 0644); },
         {"a.dbf"}},
        {"rename",
         "n.dbf",
         [](const std::string& d) { fileio::rename_file(d + "/a.dbf", d + "/n.dbf"); },
         {"a.dbf"}},
        {"removal",
         ".dbf",
         [](const std::string& d) { fileio::remove_file(d + "/a.dbf"); },
         {"a.dbf"}},
        {"table creation, at its memo file",
         ".dbt",
         [](const std::string& d) {
             Table::create(d + "/n.dbf", {{"KOD", 'C', 8, 0}, {"OPIS", 'M', 10, 0}});
         },
         {"a.dbf", "n.dbf"}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        TempDir dir;
        const std::string d = dir / "";
        { std::ofstream(d + "/a.dbf") << "x"; }
        pid_t pid = fork();
        if (pid == 0) {
            fileio::inject_fault({Kind::DieAtStep, 1, st.file});
            st.run(d);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(d))
            files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, st.before);
    }
}

// A memory file is replaced whole: a save the disk refuses keeps the old file and says so.
TEST(FileFaults, AMemoryFileSaveThatFailsKeepsTheOldFile) {
    for (const FaultCase& c : kWriteFaults) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir / "set.mem";
        memvar::reset_all();
        memvar::declare_public("sp_ceny") = Value("stare");
        ASSERT_TRUE(save_memvars(path, "sp_*"));
        memvar::assign("sp_ceny", Value("nowe"));
        fileio::inject_fault({c.kind, 1, "set.mem"});
        EXPECT_FALSE(save_memvars(path, "sp_*"));
        fileio::clear_fault();
        memvar::reset_all();
        MemRestoreResult r = restore_memvars(path, false);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(memvar::get("sp_ceny").str(), "stare");
        memvar::reset_all();
    }
}

}  // namespace
}  // namespace platform::db
