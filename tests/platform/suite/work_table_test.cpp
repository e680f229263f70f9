#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/schema.h"
#include "platform/suite/work_table.h"
#include "tests/support/temp_dir.h"

namespace db = platform::db;
namespace suite = platform::suite;
using platform::Value;

namespace {

class WorkTableForcing : public ::testing::Test {
  protected:
    void TearDown() override { db::areas().close_all(); }
    zel_test::TempDir dir_{"zel-work-table"};
};

uint64_t syncs_of_flush_all() {
    const uint64_t before = platform::fileio::syncs_done();
    db::flush_all();
    return platform::fileio::syncs_done() - before;
}

}  // namespace

// FLUSH writes a work table's records out, so the file holds them, but forces none of its files:
// no later run reads what it left. A table of the data opened beside it is still forced.
TEST_F(WorkTableForcing, FlushWritesTheWorkTableOutAndForcesOnlyTheOtherTables) {
    const suite::WorkTable made =
        suite::make_work_table(*suite::find_schema("TYMCZAS"), dir_ / "TYMCZAS", "tymczas");
    ASSERT_EQ(made.step, suite::WorkTableStep::made);
    db::WorkArea& w = *db::areas().area(made.area);
    for (const char* goods : {"A", "B", "C"}) {
        ASSERT_TRUE(w.append_blank());
        db::put_field(w, "material", Value(goods));
    }
    EXPECT_EQ(syncs_of_flush_all(), 0u);
    const db::Table& t = w.table();
    EXPECT_GE(std::filesystem::file_size(dir_ / "TYMCZAS.dbf"),
              t.header().header_length + 3u * t.header().record_length);

    db::Table::create(dir_ / "DANE.dbf", {{"NAZWA", 'C', 10, 0}});
    db::WorkArea& d = *db::areas().area(
        db::areas().open(dir_ / "DANE.dbf", "dane", {.exclusive = true}, 0, true));
    ASSERT_TRUE(d.append_blank());
    db::put_field(d, "nazwa", Value("x"));
    db::put_field(w, "material", Value("D"));
    EXPECT_GE(syncs_of_flush_all(), 1u);
}
