// A walk that names the fields it reads (a read plan) copies only those out of the view of the
// file, yet every field of a record reads as it is stored: a field outside the plan reads the
// record whole, the deletion mark is the record's own, and a file cut short under the view is
// refused as a read without a plan refuses it.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/io_counts.h"
#include "platform/db/record_map.h"
#include "platform/db/table.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::TempFolder;

// A wide text field between the planned ones, so that the plan copies two stretches apart.
const std::vector<FieldDef> kFields = {{"KOD", 'C', 8, 0},    {"ILOSC", 'N', 10, 2},
                                       {"OPIS", 'C', 200, 0}, {"ZNAK", 'L', 1, 0},
                                       {"CENA", 'N', 9, 2},   {"UWAGI", 'C', 100, 0}};
constexpr int kKod = 0, kIlosc = 1, kOpis = 2, kZnak = 3, kCena = 4, kUwagi = 5;

// A letter followed by the number, built by appending.
std::string tagged(char letter, int i) {
    std::string s(1, letter);
    s += std::to_string(i);
    return s;
}

std::string kod(int i) {
    std::string s = tagged('K', 1000 + i);
    s += "   ";
    return s;
}

// n records; record i (1-based) holds KOD K<1000+i>, ILOSC i.25, OPIS "o<i>", ZNAK odd i,
// CENA 2i, UWAGI "u<i>", and every fifth is deleted.
std::string make_table(const TempFolder& dir, int n) {
    const std::string path = dir.file("p.dbf");
    Table::create(path, kFields);
    auto t = Table::open(path, {.exclusive = true});
    for (int i = 1; i <= n; ++i) {
        t->append_blank();
        t->put(kKod, Value(kod(i)));
        t->put(kIlosc, Value(i + 0.25, 10, 2));
        t->put(kOpis, Value(tagged('o', i)));
        t->put(kZnak, Value(i % 2 == 1));
        t->put(kCena, Value(2.0 * i, 9, 2));
        t->put(kUwagi, Value(tagged('u', i)));
        if (i % 5 == 0) t->set_deleted(true);
        t->flush_record();
    }
    t->close();
    return path;
}

std::string trimmed(std::string_view s) {
    const size_t from = s.find_first_not_of(' ');
    if (from == std::string_view::npos) return "";
    return std::string(s.substr(from, s.find_last_not_of(' ') - from + 1));
}

// Each record read with the plan on ILOSC and ZNAK, the planned fields first and then the
// others, in shared use (the reads go through the view of the file).
TEST(ReadPlan, PlannedAndOtherFieldsReadAsStored) {
    TempFolder dir;
    const int n = 60;
    const std::string path = make_table(dir, n);
    auto t = Table::open(path);
    t->set_read_plan({kIlosc, kZnak});
    // The planned fields asked first, then the others; the others first; the planned only.
    enum Order { planned_first, others_first, planned_only };
    for (const Order order : {planned_first, others_first, planned_only}) {
        for (int i = 1; i <= n; ++i) {
            SCOPED_TRACE("order " + std::to_string(order) + ", record " + std::to_string(i));
            const uint64_t before = records_read();
            t->go_to(static_cast<uint32_t>(i));
            if (order == others_first) {
                EXPECT_EQ(trimmed(t->raw(kUwagi)), tagged('u', i));
            }
            EXPECT_EQ(t->deleted(), i % 5 == 0);
            EXPECT_EQ(trimmed(t->raw(kIlosc)), std::to_string(i) + ".25");
            EXPECT_EQ(t->get(kZnak).log(), i % 2 == 1);
            if (order != planned_only) {
                EXPECT_EQ(t->get(kKod).str(), kod(i));
                EXPECT_EQ(trimmed(t->raw(kOpis)), tagged('o', i));
                EXPECT_DOUBLE_EQ(t->get(kCena).num(), 2.0 * i);
                EXPECT_EQ(trimmed(t->raw(kUwagi)), tagged('u', i));
            }
            // Counted as one record read, however it was read.
            EXPECT_EQ(records_read() - before, 1u);
        }
    }
}

// A record changed after its planned fields were read: the rest read whole shows the change,
// and the next record read with the plan shows it too. A write through the table itself
// reads the whole record first.
TEST(ReadPlan, ChangesAndWritesSeeTheWholeRecord) {
    TempFolder dir;
    const std::string path = make_table(dir, 10);
    auto t = Table::open(path);
    auto other = Table::open(path);
    t->set_read_plan({kIlosc});
    t->go_to(3);
    EXPECT_EQ(trimmed(t->raw(kIlosc)), "3.25");
    ASSERT_TRUE(other->lock_record(3));
    other->go_to(3);
    other->put(kUwagi, Value("zmiana"));
    other->flush_record();
    other->unlock_all();
    EXPECT_EQ(trimmed(t->raw(kUwagi)), "zmiana");
    // Changed through the planned table: the fields it does not plan stay as stored.
    ASSERT_TRUE(t->lock_record(4));
    t->go_to(4);
    t->put(kIlosc, Value(9.5, 10, 2));
    t->flush_record();
    t->unlock_all();
    t->set_read_plan({});
    t->go_to(4);
    EXPECT_EQ(trimmed(t->raw(kIlosc)), "9.50");
    EXPECT_EQ(t->get(kKod).str(), kod(4));
    EXPECT_EQ(trimmed(t->raw(kOpis)), "o4");
    EXPECT_EQ(trimmed(t->raw(kUwagi)), "u4");
}

// The file cut short under the view (by a program that ignores the locks): a record it no
// longer holds is refused with the plan as without one, never read from the lost pages.
TEST(ReadPlan, FileCutShortIsRefusedAsWithoutAPlan) {
    TempFolder dir;
    const int n = 2000;
    const std::string path = make_table(dir, n);
    std::vector<std::string> outcomes;
    for (const bool planned : {true, false}) {
        SCOPED_TRACE(planned ? "planned" : "without a plan");
        const std::string copy = dir.file(planned ? "a.dbf" : "b.dbf");
        std::filesystem::copy_file(path, copy);
        auto t = Table::open(copy);
        if (planned) t->set_read_plan({kIlosc, kCena});
        t->go_to(n);
        EXPECT_EQ(trimmed(t->raw(kIlosc)), std::to_string(n) + ".25");
        const size_t header = t->header().header_length, rl = t->header().record_length;
        ASSERT_EQ(::truncate(copy.c_str(), static_cast<off_t>(header + 100 * rl)), 0);
        // A lost record: not its stored value; what it reads, or the error, as without a plan.
        t->go_to(n - 1);
        std::string seen;
        try {
            seen = trimmed(t->raw(kIlosc)) + (t->phantom() ? " phantom" : "");
        } catch (const FileError&) {
            seen = "error";
        }
        EXPECT_NE(seen, std::to_string(n - 1) + ".25");
        outcomes.push_back(seen);
        t->go_to(50);
        EXPECT_EQ(trimmed(t->raw(kIlosc)), "50.25");
        EXPECT_DOUBLE_EQ(t->get(kCena).num(), 100);
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
}

// A look ahead at a record's stored fields: the bytes of the fields named, one after another, as
// the file holds them; the table stays on its record and counts no read; a record the file no
// longer holds (cut short under the view) is refused.
TEST(ReadPlan, PeekGivesStoredFieldsWithoutMoving) {
    TempFolder dir;
    const int n = 2000;
    const std::string path = make_table(dir, n);
    auto t = Table::open(path);
    t->go_to(7);
    const uint64_t before = records_read();
    char out[8 + 9 + 1] = {};
    ASSERT_TRUE(t->peek_stored(1500, {kKod, kCena}, out));
    EXPECT_EQ(std::string(out, 17), kod(1500) + "  3000.00");
    ASSERT_TRUE(t->peek_stored(3, {kZnak}, out));
    EXPECT_EQ(out[0], 'T');
    EXPECT_EQ(records_read(), before);
    EXPECT_EQ(t->recno(), 7u);
    EXPECT_EQ(trimmed(t->raw(kKod)), "K1007");
    EXPECT_FALSE(t->peek_stored(0, {kKod}, out));
    EXPECT_FALSE(t->peek_stored(n + 1, {kKod}, out));
    const size_t header = t->header().header_length, rl = t->header().record_length;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(header + 100 * rl)), 0);
    EXPECT_FALSE(t->peek_stored(1500, {kKod}, out));
    ASSERT_TRUE(t->peek_stored(50, {kKod}, out));
    EXPECT_EQ(std::string(out, 8), kod(50));
}

// The planned bytes of several records copied at once: each image holds its record's deletion
// mark and planned fields at their places, the fields far from them are not copied, the table
// stays on its record and counts each record read; without a plan, with a record past the file's
// records, with the current record changed and not yet written, and for a record the file no
// longer holds (cut short under the view) nothing is given.
TEST(ReadPlan, PlannedBytesOfSeveralRecordsWithoutMoving) {
    TempFolder dir;
    const int n = 2000;
    const std::string path = make_table(dir, n);
    auto t = Table::open(path);
    const size_t rl = t->header().record_length;
    const Field &ilosc = t->fields()[kIlosc], &znak = t->fields()[kZnak],
                &opis = t->fields()[kOpis], &uwagi = t->fields()[kUwagi];
    const uint32_t recnos[] = {3, 10, 11, 1500};
    std::string out(4 * rl, '#');
    EXPECT_FALSE(t->read_planned(recnos, 4, out.data()));  // no plan
    t->set_read_plan({kIlosc, kZnak});
    t->go_to(7);
    const uint64_t before = records_read();
    ASSERT_TRUE(t->read_planned(recnos, 4, out.data()));
    EXPECT_EQ(records_read() - before, 4u);
    EXPECT_EQ(t->recno(), 7u);
    const struct {
        char mark;
        const char *ilosc, *znak;
    } expected[] = {{' ', "      3.25", "T"},
                    {'*', "     10.25", "F"},
                    {' ', "     11.25", "T"},
                    {'*', "   1500.25", "F"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(recnos[i]);
        const char* image = out.data() + i * rl;
        EXPECT_EQ(image[0], expected[i].mark);
        EXPECT_EQ(std::string(image + ilosc.offset, ilosc.length), expected[i].ilosc);
        EXPECT_EQ(std::string(image + znak.offset, znak.length), expected[i].znak);
        EXPECT_EQ(image[opis.offset + 100], '#');
        EXPECT_EQ(std::string(image + uwagi.offset, 3), "###");
    }
    EXPECT_EQ(trimmed(t->raw(kKod)), "K1007");
    const uint32_t past[] = {3, static_cast<uint32_t>(n + 1)};
    EXPECT_FALSE(t->read_planned(past, 2, out.data()));
    // The current record changed in memory: the caller moves to each record instead.
    ASSERT_TRUE(t->lock_record(8));
    t->go_to(8);
    t->put(kIlosc, Value(9.5, 10, 2));
    EXPECT_FALSE(t->read_planned(recnos, 1, out.data()));
    t->flush_record();
    t->unlock_all();
    ASSERT_TRUE(t->read_planned(recnos, 1, out.data()));
    const size_t header = t->header().header_length;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(header + 100 * rl)), 0);
    EXPECT_FALSE(t->read_planned(recnos, 4, out.data()));
    ASSERT_TRUE(t->read_planned(recnos, 3, out.data()));
    EXPECT_EQ(std::string(out.data() + 2 * rl + ilosc.offset, ilosc.length), "     11.25");
}

// The stored images of several records read straight from the file, those near each other in
// one read and those far apart (more than a few pages) each in its own: each image is its
// record whole as stored, the same record asked twice included, each counted as a record
// read, and the table stays on its record; another station's write is seen at the next read;
// without a plan, with a record past the file's records or out of order, with the current
// record changed and not yet written, and for a record the file no longer holds nothing is
// given.
TEST(ReadPlan, StoredImagesOfRecordsNearAndFarApart) {
    TempFolder dir;
    const int n = 2000;
    const std::string path = make_table(dir, n);
    auto t = Table::open(path);
    const size_t rl = t->header().record_length;
    const Field &kod_f = t->fields()[kKod], &ilosc = t->fields()[kIlosc],
                &uwagi = t->fields()[kUwagi];
    const uint32_t recnos[] = {3, 10, 10, 11, 200, 1500, 2000};
    constexpr size_t kN = std::size(recnos);
    std::string room;
    const char* images[kN] = {};
    EXPECT_FALSE(t->read_stored_images(recnos, kN, room, images));  // no plan
    t->set_read_plan({kIlosc});
    ASSERT_TRUE(t->stored_reads_ready());
    t->go_to(7);
    const uint64_t before = records_read();
    ASSERT_TRUE(t->read_stored_images(recnos, kN, room, images));
    EXPECT_EQ(records_read() - before, kN);
    EXPECT_EQ(t->recno(), 7u);
    const auto as_stored = [&](const char* image, int i) {
        EXPECT_EQ(image[0], i % 5 == 0 ? '*' : ' ');
        EXPECT_EQ(std::string(image + kod_f.offset, kod_f.length), kod(i));
        EXPECT_EQ(trimmed(std::string(image + ilosc.offset, ilosc.length)),
                  std::to_string(i) + ".25");
        EXPECT_EQ(trimmed(std::string(image + uwagi.offset, uwagi.length)), tagged('u', i));
    };
    for (size_t i = 0; i < kN; ++i) {
        SCOPED_TRACE(recnos[i]);
        as_stored(images[i], static_cast<int>(recnos[i]));
    }
    EXPECT_EQ(images[2], images[1]);
    EXPECT_EQ(trimmed(t->raw(kKod)), "K1007");
    // Another station changes record 11: the next read gives it as changed.
    {
        auto other = Table::open(path);
        ASSERT_TRUE(other->lock_record(11));
        other->go_to(11);
        other->put(kIlosc, Value(77.5, 10, 2));
        other->flush_record();
        other->unlock_all();
    }
    ASSERT_TRUE(t->read_stored_images(recnos, kN, room, images));
    EXPECT_EQ(std::string(images[3] + ilosc.offset, ilosc.length), "     77.50");
    const uint32_t past[] = {3, static_cast<uint32_t>(n + 1)}, falling[] = {11, 10};
    EXPECT_FALSE(t->read_stored_images(past, 2, room, images));
    EXPECT_FALSE(t->read_stored_images(falling, 2, room, images));
    // The current record changed in memory: the caller moves to each record instead.
    ASSERT_TRUE(t->lock_record(8));
    t->go_to(8);
    t->put(kIlosc, Value(9.5, 10, 2));
    EXPECT_FALSE(t->read_stored_images(recnos, 1, room, images));
    t->flush_record();
    t->unlock_all();
    ASSERT_TRUE(t->read_stored_images(recnos, 1, room, images));
    // Cut short after record 100: the records past it are refused, those before given.
    const size_t header = t->header().header_length;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(header + 100 * rl)), 0);
    EXPECT_FALSE(t->read_stored_images(recnos, kN, room, images));
    ASSERT_TRUE(t->read_stored_images(recnos, 4, room, images));
    as_stored(images[0], 3);
}

// The spans of records read rising through a file several stretches long (those read through
// given back behind the walk): each as written; after the file is cut short, what it lost is
// refused and what it holds is given.
TEST(ReadPlan, SpansOfARisingWalk) {
    TempFolder dir;
    const std::string path = dir.file("big.bin");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    constexpr size_t kStretch = size_t{1} << RecordMap::kStretchShift, kSize = 3 * kStretch + 777;
    std::string bytes(kSize, '\0');
    for (size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>('a' + i * 13 % 26);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    RecordMap m;
    const RecordMap::Span spans[] = {{0, 1}, {40, 8}, {300, 20}};
    char out[320];
    for (size_t off = 0; off + 320 <= kSize; off += 491) {
        ASSERT_TRUE(m.read_spans(fd, off, spans, 3, out)) << off;
        for (const RecordMap::Span& s : spans)
            ASSERT_EQ(std::string(out + s.at, s.len), bytes.substr(off + s.at, s.len)) << off;
    }
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kStretch + 100)), 0);
    EXPECT_FALSE(m.read_spans(fd, 2 * kStretch, spans, 3, out));
    ASSERT_TRUE(m.read_spans(fd, kStretch - 400, spans, 3, out));
    EXPECT_EQ(std::string(out + 300, 20), bytes.substr(kStretch - 100, 20));
    ::close(fd);
}

}  // namespace
}  // namespace platform::db
