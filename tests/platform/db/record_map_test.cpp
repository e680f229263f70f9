// The view of a table file: it gives the bytes the file holds now while the file grows (within
// the room mapped beyond its end and past it), and a byte the file no longer holds is refused,
// not read, after the file was cut short under the view, and read again once the file holds it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/numfmt.h"
#include "platform/db/record_map.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::TempFolder;

// A new empty file in a folder of its own, closed and gone with the object.
struct NewFile {
    TempFolder dir;
    int fd = ::open(dir.file("t.dbf").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ~NewFile() {
        if (fd >= 0) ::close(fd);
    }
};

// The byte the test writes at offset i, generation g (so that a rewrite shows).
char byte_at(uint64_t i, int g) {
    return static_cast<char>('a' + (i * 7 + g) % 26);
}

void write_bytes(int fd, uint64_t from, uint64_t to, int g) {
    std::string s;
    for (uint64_t i = from; i < to; ++i) s.push_back(byte_at(i, g));
    ASSERT_EQ(::pwrite(fd, s.data(), s.size(), static_cast<off_t>(from)),
              static_cast<ssize_t>(s.size()));
}

// What the view gives for the n bytes at off; "-" when it refuses them.
std::string viewed(RecordMap& m, int fd, uint64_t off, size_t n) {
    std::string out(n, '\0');
    return m.read(fd, off, n, out.data()) ? out : "-";
}

std::string expected(uint64_t off, size_t n, int g) {
    std::string s;
    for (uint64_t i = off; i < off + n; ++i) s.push_back(byte_at(i, g));
    return s;
}

TEST(RecordMapView, FollowsTheFileGrowingAndCutShort) {
    const NewFile file;
    const int fd = file.fd;
    ASSERT_GE(fd, 0);
    constexpr uint64_t kPage = 4096, kBig = 3 << 20;
    write_bytes(fd, 0, 2 * kPage, 0);
    RecordMap m;
    EXPECT_EQ(viewed(m, fd, 100, 10), expected(100, 10, 0));
    // Past the end: refused, however far the mapping reaches.
    EXPECT_EQ(viewed(m, fd, 2 * kPage - 5, 10), "-");
    // Grown a little (within the mapping), then far (past it): the new bytes are given.
    write_bytes(fd, 2 * kPage, 3 * kPage, 0);
    EXPECT_EQ(viewed(m, fd, 2 * kPage - 5, 10), expected(2 * kPage - 5, 10, 0));
    write_bytes(fd, 3 * kPage, kBig, 0);
    EXPECT_EQ(viewed(m, fd, kBig - 10, 10), expected(kBig - 10, 10, 0));
    // A change of bytes already seen shows at once.
    write_bytes(fd, 0, kPage, 1);
    EXPECT_EQ(viewed(m, fd, 100, 10), expected(100, 10, 1));
    // Cut short under the view: what the file lost is refused, what it holds is given; once
    // it grows again the new bytes are given.
    ASSERT_EQ(::ftruncate(fd, 2 * kPage), 0);
    EXPECT_EQ(viewed(m, fd, 5 * kPage, 10), "-");
    EXPECT_EQ(viewed(m, fd, kBig - 10, 10), "-");
    EXPECT_EQ(viewed(m, fd, 100, 10), expected(100, 10, 1));
    write_bytes(fd, 2 * kPage, 6 * kPage, 2);
    EXPECT_EQ(viewed(m, fd, 5 * kPage, 10), expected(5 * kPage, 10, 2));
    char marks[3] = {};
    const uint64_t offs[3] = {0, 5 * kPage, 6 * kPage};
    EXPECT_FALSE(m.bytes_at(fd, offs, 3, marks));
    ASSERT_TRUE(m.bytes_at(fd, offs, 2, marks));
    EXPECT_EQ(marks[0], byte_at(0, 1));
    EXPECT_EQ(marks[1], byte_at(5 * kPage, 2));
    m.reset();
}

// The end the process's own write reached is taken as the file's without asking its size; the
// bytes there are given, and so are bytes another writer added beyond it (the file is asked
// then), and an end past the room mapped is asked for and mapped anew.
TEST(RecordMapView, TakesTheEndOfItsOwnWritesAndStillSeesOthersGrowing) {
    const NewFile file;
    const int fd = file.fd;
    ASSERT_GE(fd, 0);
    constexpr uint64_t kPage = 4096, kBig = 3 << 20;
    write_bytes(fd, 0, 2 * kPage, 0);
    RecordMap m;
    m.written_to(2 * kPage);  // nothing mapped yet: nothing to note
    EXPECT_EQ(viewed(m, fd, 100, 10), expected(100, 10, 0));
    write_bytes(fd, 2 * kPage, 3 * kPage, 0);
    m.written_to(3 * kPage);
    EXPECT_EQ(viewed(m, fd, 3 * kPage - 10, 10), expected(3 * kPage - 10, 10, 0));
    EXPECT_EQ(viewed(m, fd, 3 * kPage - 5, 10), "-");
    write_bytes(fd, 3 * kPage, 4 * kPage, 1);
    EXPECT_EQ(viewed(m, fd, 4 * kPage - 10, 10), expected(4 * kPage - 10, 10, 1));
    write_bytes(fd, 4 * kPage, kBig, 2);
    m.written_to(kBig);
    EXPECT_EQ(viewed(m, fd, kBig - 10, 10), expected(kBig - 10, 10, 2));
    EXPECT_EQ(viewed(m, fd, kBig - 5, 10), "-");
    m.reset();
}

// The file pages the process has mapped, in MB (the view's among them): of files on a disk and
// of files in memory.
double resident_mb() {
    std::ifstream in("/proc/self/status");
    double kb = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("RssFile:", 0) == 0 || line.rfind("RssShmem:", 0) == 0)
            kb += platform::read_number(line.substr(line.find(':') + 1));
    return kb / 1024.0;
}

// Fills the file with the test's bytes of generation 0 (their pattern repeats every 26 bytes).
void fill(int fd, uint64_t size) {
    const uint64_t block = 26 * 40000;
    std::string s;
    for (uint64_t i = 0; i < block; ++i) s.push_back(byte_at(i, 0));
    for (uint64_t at = 0; at < size; at += block) {
        const size_t n = static_cast<size_t>(std::min(block, size - at));
        ASSERT_EQ(::pwrite(fd, s.data(), n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
    }
}

// A file read through in rising order (every record, then every third one) leaves only the
// stretch being read in the process; read in random order, what was read stays; bytes left
// behind read right when the walk comes back to them.
TEST(RecordMapView, AWalkInRisingOrderLeavesOnlyItsStretchResident) {
    const NewFile file;
    const int fd = file.fd;
    ASSERT_GE(fd, 0);
    constexpr uint64_t kSize = 24 << 20, kRecord = 491;
    fill(fd, kSize);
    const uint64_t records = kSize / kRecord;
    for (const uint64_t step : {uint64_t{1}, uint64_t{3}}) {
        RecordMap m;
        const double before = resident_mb();
        for (uint64_t r = 0; r < records; r += step)
            ASSERT_EQ(viewed(m, fd, r * kRecord, kRecord), expected(r * kRecord, kRecord, 0));
        EXPECT_LT(resident_mb() - before, 6) << "step " << step;
        EXPECT_EQ(viewed(m, fd, 5, 10), expected(5, 10, 0));
    }
    RecordMap m;
    const double before = resident_mb();
    std::vector<uint64_t> order(records);
    for (uint64_t r = 0; r < records; ++r) order[r] = r;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::string out(kRecord, '\0');
    for (const uint64_t r : order) ASSERT_TRUE(m.read(fd, r * kRecord, kRecord, out.data()));
    EXPECT_EQ(out, expected(order.back() * kRecord, kRecord, 0));
    EXPECT_GT(resident_mb() - before, 16);
    m.reset();
}

// Records looked up here and there in rising order (one in every 64 KB, as a walk that finds
// each goods item's lots by their key reads them) keep their pages in the view: the next walk
// reads the same ones again.
TEST(RecordMapView, RecordsLookedUpHereAndThereStayInTheView) {
    const NewFile file;
    const int fd = file.fd;
    ASSERT_GE(fd, 0);
    constexpr uint64_t kSize = 48 << 20, kRecord = 491, kGap = 64 << 10;
    fill(fd, kSize);
    RecordMap m;
    const double before = resident_mb();
    for (uint64_t at = 0; at + kRecord <= kSize; at += kGap)
        ASSERT_EQ(viewed(m, fd, at, kRecord), expected(at, kRecord, 0));
    // 768 pages at the least; a walk giving back what it passed keeps one stretch (1 MB).
    EXPECT_GT(resident_mb() - before, 2.5);
    m.reset();
}

// A walk reading one record in every 8 KB through a long file in rising order (a walk in key
// order through a table whose records stand in about that order, as the stock on a date walks
// its goods cards) gives back what it has passed: of 48 MB it keeps a few stretches, not the
// 6 144 pages it read (nor the whole file the pages mapped around them make). A second walk
// reads the bytes right.
TEST(RecordMapView, AThinWalkThroughALongFileLeavesLittleOfItResident) {
    const NewFile file;
    const int fd = file.fd;
    ASSERT_GE(fd, 0);
    constexpr uint64_t kSize = 48 << 20, kRecord = 491, kGap = 8 << 10;
    fill(fd, kSize);
    RecordMap m;
    for (int walk = 0; walk < 2; ++walk) {
        const double before = resident_mb();
        for (uint64_t at = 0; at + kRecord <= kSize; at += kGap)
            ASSERT_EQ(viewed(m, fd, at, kRecord), expected(at, kRecord, 0));
        EXPECT_LT(resident_mb() - before, 12) << "walk " << walk;
    }
    m.reset();
}

}  // namespace
}  // namespace platform::db
