// Faults that lose or waste data: a record changed and not yet written when its area closes,
// and tags built again over an existing tree.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/cdx_data/cdx_testing.h"

namespace platform::db {
namespace {

using cdx_test::TempDir;

const std::vector<FieldDef> kFields = {
    {"KOD", 'C', 8, 0}, {"CENA", 'N', 10, 2}, {"DATA", 'D', 8, 0}};

uint64_t file_size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::vector<std::string> walk(WorkArea& w, const char* tag) {
    std::vector<std::string> out;
    EXPECT_TRUE(w.set_order(tag));
    int kod = w.field_index("KOD");
    for (w.go_top(); !w.eof(); w.skip()) out.push_back(w.get(kod).str());
    return out;
}

// Closing an area writes its pending change first, while the area still exists: the key
// expressions of the tags name the area's fields.
TEST(DataSafety, ClosingAnAreaWritesThePendingRecordAndItsKeys) {
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempDir dir;
        std::string path = dir / "g.dbf";
        Table::create(path, kFields, {.structural_index = true});
        int n = areas().open(path, "g", {.exclusive = exclusive});
        WorkArea& w = *areas().area(n);
        ord_create(w, "", {"KOD", "KOD", "", false, false});
        ord_create(w, "", {"CENA", "CENA", "", false, false});
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value("B1"));
        w.put(1, Value(7.5, 10, 2));
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value("A1"));
        w.put(1, Value(3.0, 10, 2));
        // Another area is current while this one closes.
        areas().select_area(n + 1);
        areas().close(n);

        n = areas().open(path, "g");
        WorkArea& r = *areas().area(n);
        EXPECT_EQ(walk(r, "KOD"), (std::vector<std::string>{"A1      ", "B1      "}));
        EXPECT_EQ(walk(r, "CENA"), (std::vector<std::string>{"A1      ", "B1      "}));
        auto* o = dynamic_cast<CdxOrder*>(r.order());
        ASSERT_NE(o, nullptr);
        o->tag().check();
        areas().close(n);
    }
}

// What a forced flush of the open tables hands to the disk: every file it forces, in order, with
// whether it is forced together with the next, and the forcings ended when each began; and the
// files written after the first forcing began.
struct Forcing {
    std::string file;
    size_t ended_before = 0;  // forcings ended when this one was told
};
std::vector<Forcing>* g_forced = nullptr;
size_t g_ended = 0;
std::vector<std::string> g_written_after_forcing;

std::string file_name(const std::string* path) {
    return path ? path->substr(path->rfind('/') + 1) : std::string("?");
}

void note_forcing(const fileio::FileEvent& e) {
    if (e.kind == fileio::FileEvent::Kind::Sync) {
        g_forced->push_back({file_name(e.path) + (e.with_next ? " +" : ""), g_ended});
    } else if (e.kind == fileio::FileEvent::Kind::Write && !g_forced->empty()) {
        g_written_after_forcing.push_back(file_name(e.path));
    }
}
void note_forcing_end(const fileio::FileEvent&) {
    ++g_ended;
}

// A flush of the open tables writes the tables first and forces every table's own files (its
// memo file's too); only once all of them are on the disk are the index pages written and the
// index files forced: a loss of power never finds a key of a record the table does not hold.
// A table whose keys changed has its index's mark of a change forced ahead of its records
// (one table after the other): a loss of power between its records and their keys leaves the
// index marked, to be built again, never a record in no tag.
TEST(DataSafety, AFlushOfTheOpenTablesForcesTheirRecordsBeforeTheirIndexes) {
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempDir dir;
        const std::string g_path = dir / "g.dbf", h_path = dir / "h.dbf";
        std::vector<FieldDef> with_memo = kFields;
        with_memo.push_back({"OPIS", 'M', 10, 0});
        Table::create(g_path, with_memo, {.structural_index = true});
        Table::create(h_path, kFields, {.structural_index = true});
        const int g = areas().open(g_path, "g", {.exclusive = exclusive});
        WorkArea& gw = *areas().area(g);
        ord_create(gw, "", {"KOD", "KOD", "", false, false});
        const int h = areas().open(h_path, "h", {.exclusive = exclusive});
        WorkArea& hw = *areas().area(h);
        ord_create(hw, "", {"KOD", "KOD", "", false, false});
        ASSERT_TRUE(flush_all());
        for (WorkArea* w : {&gw, &hw}) {
            ASSERT_TRUE(w->append_blank());
            w->put(0, Value("K1"));
        }
        gw.put(3, Value::memo("opis"));
        std::vector<Forcing> forced;
        g_forced = &forced;
        g_ended = 0;
        g_written_after_forcing.clear();
        fileio::watch_forcing_ends(&note_forcing_end);
        fileio::watch_files(&note_forcing);
        const bool flushed = flush_all();
        fileio::watch_files(nullptr);
        fileio::watch_forcing_ends(nullptr);
        g_forced = nullptr;
        EXPECT_TRUE(flushed);
        std::vector<std::string> files;
        for (const Forcing& f : forced) files.push_back(f.file);
        EXPECT_EQ(files, (std::vector<std::string>{"g.cdx", "g.dbf +", "g.dbt", "h.cdx", "h.dbf",
                                                   "g.cdx +", "h.cdx"}));
        // Each table's records forced once its index's mark was on the disk, the indexes' pages
        // once the records of both were.
        ASSERT_EQ(forced.size(), 7u);
        EXPECT_EQ(forced[1].ended_before, 1u);
        EXPECT_EQ(forced[4].ended_before, 4u);
        EXPECT_EQ(forced[5].ended_before, 5u);
        // Written after the forcing began: the indexes, and (exclusive use, which holds its
        // records in memory) each table's records once its index's mark was on the disk.
        for (const std::string& f : g_written_after_forcing)
            EXPECT_TRUE(f == "g.cdx" || f == "h.cdx" ||
                        (exclusive && (f == "g.dbf" || f == "g.dbt" || f == "h.dbf")))
                << f << " written after the forcing began";
        areas().close(h);
        areas().close(g);
    }
}

// A station holding a shared table's file lock (a save writing its masters, forced before
// the locks go) keeps the appending mark over the count that takes its new records in, and
// clears it as it gives the lock back. A loss of power that brings the header to the disk without the records
// leaves a table that opens with the records the file holds, its header counting them; a
// count over missing records without the mark stays damage.
TEST(DataSafety, ACountAheadOfItsRecordsOnTheDiskOpensUnderTheMarkOnly) {
    TempDir dir;
    const std::string path = dir / "g.dbf";
    Table::create(path, kFields, {});
    const auto header_byte = [&](size_t at) {
        std::string b;
        std::ifstream in(path, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return b.size() > at ? static_cast<unsigned char>(b[at]) : 255;
    };
    const auto count_on_file = [&] {
        return header_byte(4) | header_byte(5) << 8 | header_byte(6) << 16 | header_byte(7) << 24;
    };
    auto t = Table::open(path, {});
    for (const char* kod : {"A", "B"}) {
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value(kod));
    }
    t->flush(true);
    const uint64_t two = file_size(path);
    ASSERT_TRUE(t->lock_file());
    for (const char* kod : {"C", "D", "E"}) {
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value(kod));
    }
    t->flush(false);
    EXPECT_EQ(count_on_file(), 5u);
    EXPECT_EQ(header_byte(kAppendingMarkAt), 1) << "the count came before its records were forced";
    // The header as the disk may take it alone, the records after the first two not.
    std::string header(static_cast<size_t>(t->header().header_length), '\0');
    {
        std::ifstream in(path, std::ios::binary);
        in.read(header.data(), static_cast<std::streamsize>(header.size()));
    }
    t->flush(true);
    t->unlock_all();
    EXPECT_EQ(header_byte(kAppendingMarkAt), 0) << "the mark outlived the lock";
    EXPECT_EQ(count_on_file(), 5u);
    t.reset();
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "under the mark" : "without the mark");
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(two)), 0);
        header[kAppendingMarkAt] = marked ? 1 : 0;
        {
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.write(header.data(), static_cast<std::streamsize>(header.size()));
        }
        if (!marked) {
            EXPECT_THROW(Table::open(path, {}), FileError);
            continue;
        }
        auto again = Table::open(path, {});
        EXPECT_EQ(again->record_count(), 2u);
        again.reset();
        EXPECT_EQ(count_on_file(), 2u);
        EXPECT_EQ(header_byte(kAppendingMarkAt), 0);
    }
}

// Building a tag again gives the pages of its old tree back to the file, whatever the key's
// type, also when the index was opened afresh and the tag's type is not yet known.
TEST(DataSafety, BuildingATagAgainReusesItsOldPages) {
    struct Case {
        const char* tag;
        const char* expr;
    };
    for (const Case& c : {Case{"KOD", "KOD"}, Case{"CENA", "CENA"}, Case{"DATA", "DATA"}}) {
        SCOPED_TRACE(c.tag);
        TempDir dir;
        std::string path = dir / "g.dbf";
        Table::create(path, kFields, {.structural_index = true});
        {
            auto t = Table::open(path, {.exclusive = true});
            for (int i = 0; i < 3000; ++i) {
                ASSERT_TRUE(t->append_blank());
                t->put(0, Value(std::string("K").append(std::to_string(i * 7919 % 3000))));
                t->put(1, Value((i * 104729 % 3000) / 10.0, 10, 2));
                t->put(2, Value(Date{2460000 + i * 31 % 3000}));
            }
        }
        std::vector<uint64_t> sizes;
        for (int round = 0; round < 4; ++round) {
            int n = areas().open(path, "g", {.exclusive = true});
            WorkArea& w = *areas().area(n);
            ord_create(w, "", {c.tag, c.expr, "", false, false});
            ASSERT_TRUE(w.set_order(c.tag));
            auto* o = dynamic_cast<CdxOrder*>(w.order());
            ASSERT_NE(o, nullptr);
            o->tag().check();
            EXPECT_EQ(o->key_count(), 3000u);
            areas().close(n);
            sizes.push_back(file_size(dir / "g.cdx"));
        }
        // The first rebuild may need room for the old and the new tree at once; after it the
        // file stays as it is.
        EXPECT_EQ(sizes[2], sizes[1]);
        EXPECT_EQ(sizes[3], sizes[1]);
    }
}

}  // namespace
}  // namespace platform::db
