// A run that holds its records writes them at its end at their places: records with
// consecutive numbers in one write whatever order they came in, however many there are.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::TempFolder;

const std::vector<FieldDef> kFields = {{"KOD", 'C', 6, 0}};

std::string make_table(const TempFolder& dir, int records) {
    std::string path = dir.file("h.dbf");
    Table::create(path, kFields);
    int n = areas().open(path, "h", {.exclusive = true});
    WorkArea& w = *areas().area(n);
    for (int i = 1; i <= records; ++i) {
        EXPECT_TRUE(w.append_blank());
        w.put(0, Value(std::string("R").append(std::to_string(i))));
    }
    areas().close_all();
    return path;
}

// The codes of the records as another open of the file reads them.
std::vector<std::string> codes(const std::string& path) {
    int n = areas().open(path, "h");
    WorkArea& w = *areas().area(n);
    std::vector<std::string> out;
    for (w.go_top(); !w.eof(); w.skip()) {
        std::string kod = w.get(0).str();
        while (!kod.empty() && kod.back() == ' ') kod.pop_back();
        out.push_back(kod);
    }
    areas().close_all();
    return out;
}

class HeldRecords : public ::testing::Test {
  protected:
    void TearDown() override { areas().close_all(); }
    TempFolder dir;
};

TEST_F(HeldRecords, WrittenAtTheirPlacesInRunsOfConsecutiveNumbersWhateverTheirOrder) {
    const std::string path = make_table(dir, 9);
    int n = areas().open(path, "h");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_file());
    const uint64_t writes = table_file_writes();
    {
        Table::WriteBatch run(w.table(), true);
        // Records 7, 3, 5, 4, 8 changed (7 twice), two appended, and 2 changed after them:
        // runs 2-5, 7-8 and 10-11 (with the end mark), then the header.
        for (uint32_t r : {7u, 3u, 5u, 4u, 8u, 7u}) {
            w.go_to(r);
            w.put(0, Value(std::string("C").append(std::to_string(r)) +
                           (r == 7 && w.get(0).str()[0] == 'C' ? "b" : "")));
        }
        ASSERT_TRUE(w.append_image(" A10   ", false));
        ASSERT_TRUE(w.append_image(" A11   ", false));
        w.go_to(2);
        w.put(0, Value("C2"));
        w.go_to(1);
        EXPECT_EQ(table_file_writes(), writes);
        EXPECT_EQ(w.get(0).str(), "R1    ");
        w.go_to(7);
        EXPECT_EQ(w.get(0).str(), "C7b   ");
    }
    // With the appending mark before them.
    EXPECT_EQ(table_file_writes() - writes, 5u);
    w.table().unlock_all();
    areas().close_all();
    EXPECT_EQ(codes(path), (std::vector<std::string>{"R1", "C2", "C3", "C4", "C5", "R6", "C7b",
                                                     "C8", "R9", "A10", "A11"}));
}

// More records than the table keeps read records of: none of the held ones is dropped.
TEST_F(HeldRecords, AsManyAsTheRunWritesReachTheFile) {
    const std::string path = make_table(dir, 2);
    int n = areas().open(path, "h");
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.table().lock_file());
    constexpr int kAppends = 70000;
    {
        Table::WriteBatch run(w.table(), true);
        // The change first: the appends lie after it in the order they came, with the end
        // mark after them.
        w.go_to(1);
        w.put(0, Value("FIRST"));
        for (int i = 0; i < kAppends; ++i) {
            std::string image = " " + std::to_string(i);
            image.resize(7, ' ');
            ASSERT_TRUE(w.append_image(image, false));
        }
        w.go_to(40000);
        EXPECT_EQ(w.get(0).str(), "39997 ");
    }
    w.table().unlock_all();
    areas().close_all();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), kEndOfFile);
    const std::vector<std::string> seen = codes(path);
    ASSERT_EQ(seen.size(), size_t{kAppends} + 2);
    EXPECT_EQ(seen[0], "FIRST");
    EXPECT_EQ(seen[1], "R2");
    for (int i = 0; i < kAppends; ++i) ASSERT_EQ(seen[size_t(i) + 2], std::to_string(i)) << i;
}

}  // namespace
}  // namespace platform::db
