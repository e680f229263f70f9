// The check of a table against its tags: what it finds when a tag holds a record under a key the
// record no longer gives, while a walk of the tag still lists the same records.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/support/table_checks.h"
#include "tests/support/temp_dir.h"

namespace zel_test {
namespace {

namespace db = platform::db;
using platform::Value;

// towar: KOD A1 B1 C1 (records 1-3), CENA 5 10 20; tags KOD, KODDESC (descending) and DROGIE
// (KOD of the records dearer than 6).
class TaggedTable : public ::testing::Test {
  protected:
    void SetUp() override {
        db::Table::create(path_, {{"KOD", 'C', 8, 0}, {"CENA", 'N', 10, 2}});
        const int n = db::areas().open(path_, "towar", {.exclusive = true});
        db::WorkArea& w = *db::areas().area(n);
        for (const auto& [kod, cena] : std::vector<std::pair<const char*, double>>{
                 {"A1", 5}, {"B1", 10}, {"C1", 20}}) {
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value(kod));
            w.put(1, Value(cena, 10, 2));
        }
        w.table().flush_record();
        db::ord_create(w, "", {"KOD", "KOD", "", false, false});
        db::ord_create(w, "", {"KODDESC", "KOD", "", false, true});
        db::ord_create(w, "", {"DROGIE", "KOD", "CENA > 6", false, false});
        db::areas().close(n);
    }
    void TearDown() override {
        if (area_) db::areas().close(area_);
    }
    std::vector<std::string> disagreements() {
        area_ = db::areas().open(path_, "towar", {.exclusive = true});
        return tag_disagreements(*db::areas().area(area_));
    }
    // Record 2's KOD overwritten in the table file, its tags left as they were.
    void patch_record_two(const std::string& kod) {
        std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
        std::string head(12, '\0');
        f.read(head.data(), 12);
        const auto u16 = [&](size_t at) {
            return static_cast<unsigned char>(head[at]) |
                   static_cast<unsigned>(static_cast<unsigned char>(head[at + 1])) << 8;
        };
        f.seekp(static_cast<std::streamoff>(u16(8) + u16(10) + 1));
        const std::string bytes = (kod + std::string(8, ' ')).substr(0, 8);
        f.write(bytes.data(), 8);
    }

    TempDir dir_{"tablechecks"};
    std::string path_ = dir_ / "towar.dbf";
    int area_ = 0;
};

TEST_F(TaggedTable, AgreeingTagsGiveNothing) { EXPECT_TRUE(disagreements().empty()); }

// The record changed under every tag: each walk still lists records 1-3, and KOD and DROGIE even
// in the same order; but each tag holds record 2 under "B1" while it gives "B2".
TEST_F(TaggedTable, ARecordHeldUnderItsOldKeyIsFound) {
    patch_record_two("B2");
    const std::vector<std::string> got = disagreements();
    const std::string held = ": holds record 2 under \"B1      \" while the record gives \"B2      \"";
    EXPECT_EQ(got, (std::vector<std::string>{"TOWAR tag 1 (KOD)" + held,
                                             "TOWAR tag 2 (KODDESC)" + held,
                                             "TOWAR tag 3 (DROGIE)" + held}));
}

// A record whose new key falls elsewhere: the walks list it out of key order.
TEST_F(TaggedTable, ARecordListedOutOfKeyOrderIsFound) {
    patch_record_two("Z9");
    const std::vector<std::string> got = disagreements();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "TOWAR tag 1 (KOD): its walk lists record 3 \"C1      \" after record 2 "
                      "\"Z9      \"");
    EXPECT_EQ(got[1], "TOWAR tag 2 (KODDESC): its walk lists record 2 \"Z9      \" after record 3 "
                      "\"C1      \"");
}

// The index file's entry changed instead: record 2 under "C0" in KOD, still between 1 and 3.
TEST_F(TaggedTable, AnEntryRewrittenInTheIndexFileIsFound) {
    {
        auto index = db::CdxFile::open(dir_ / "towar.cdx");
        db::CdxTag* tag = index->find_tag("KOD");
        ASSERT_NE(tag, nullptr);
        ASSERT_TRUE(tag->remove(tag->full_key("B1"), 2));
        ASSERT_TRUE(tag->insert(tag->full_key("C0"), 2));
    }
    EXPECT_EQ(disagreements(), (std::vector<std::string>{
                                   "TOWAR tag 1 (KOD): holds record 2 under \"C0      \" while "
                                   "the record gives \"B1      \""}));
}

// A change no tag reads leaves the tags agreeing.
TEST_F(TaggedTable, AFieldNoTagReadsChangesNothing) {
    const int n = db::areas().open(path_, "towar", {.exclusive = true});
    db::WorkArea& w = *db::areas().area(n);
    w.go_to(1);
    w.put(1, Value(7.0, 10, 2));
    w.table().flush_record();
    db::areas().close(n);
    EXPECT_TRUE(disagreements().empty());
}

}  // namespace
}  // namespace zel_test
