// A record write that changes no field a key or FOR condition reads leaves the index file as it
// is (no new version for the other stations); every other write keeps each tag equal to a
// build from scratch.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::Station;
using testing::TempFolder;

const std::vector<FieldDef> kFields = {
    {"KOD", 'C', 6, 0}, {"NAZWA", 'C', 10, 0}, {"CENA", 'N', 8, 2}, {"UWAGI", 'C', 10, 0}};

using Entries = std::vector<std::pair<std::string, uint32_t>>;

std::vector<Entries> entries(CdxBag& bag) {
    std::vector<Entries> out;
    for (size_t i = 0; i < bag.order_count(); ++i) {
        Entries e;
        auto* o = dynamic_cast<CdxOrder*>(bag.order(i));
        o->tag().for_each([&](std::string_view k, uint32_t r) { e.emplace_back(k, r); });
        out.push_back(std::move(e));
    }
    return out;
}

// Every tag of the bag holds what a build from scratch gives it.
void expect_as_rebuilt(CdxBag& bag) {
    const std::vector<Entries> kept = entries(bag);
    bag.rebuild();
    EXPECT_EQ(kept, entries(bag));
}

TEST(Speed3UnchangedKeys, OnlyWritesThatChangeAKeyReachTheIndex) {
    TempFolder dir;
    const std::string path = dir.file("k.dbf");
    Table::create(path, kFields, {.structural_index = true});
    int a = areas().open(path, "k", {}, 0, true);
    WorkArea& w = *areas().area(a);
    const char* kods[] = {"A1", "B2", "C3", "D4"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value(kods[i]));
        w.put(1, Value(std::string("n") + kods[i]));
        w.put(2, Value(2.0 * i + 3, 8, 2));
        w.table().flush_record();
    }
    w.table().unlock_all();
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    ord_create(w, "", {"NC", "UPPER(NAZWA)+STR(CENA,8,2)", "", false, false});
    ord_create(w, "", {"DROGIE", "KOD", "CENA > 6", false, false});
    ord_create(w, "", {"ZYWE", "KOD", ".NOT. DELETED()", false, false});
    ord_create(w, "", {"NRREK", "STR(RECNO(),6)+KOD", "", false, false});
    // A key that reads a variable besides its field: the variable reads the same before and
    // after a write, so the tag still follows its field alone.
    memvar::declare_public("zel_pref") = Value("P");
    ord_create(w, "", {"ZMIENNA", "ZEL_PREF+KOD", "", false, false});
    CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
    struct Case {
        const char* what;
        uint32_t recno;
        int field;  // -1: delete the record
        Value value;
        bool index_changes;
    };
    std::vector<Case> cases = {
        {"a field no tag reads", 2, 3, Value("uwaga"), false},
        {"the same value again", 2, 0, Value("B2"), false},
        {"a field of a key expression", 2, 1, Value("zmiana"), true},
        {"a field of a plain key", 3, 0, Value("A0"), true},
        {"a field of a FOR condition", 1, 2, Value(8.0, 8, 2), true},
        {"the deletion flag", 4, -1, Value(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = bag.file().version();
        w.go_to(c.recno);
        ASSERT_TRUE(w.table().lock_record(c.recno));
        if (c.field < 0)
            w.delete_record();
        else
            w.put(c.field, c.value);
        w.table().flush_record();
        w.table().unlock_all();
        EXPECT_EQ(bag.file().version() != before, c.index_changes);
        expect_as_rebuilt(bag);
    }
    // A record written again after an untouched write still takes the keys it has as old keys.
    w.go_to(2);
    ASSERT_TRUE(w.table().lock_record(2));
    w.put(3, Value("inna"));
    w.table().flush_record();
    w.put(0, Value("Z9"));
    w.table().flush_record();
    w.table().unlock_all();
    expect_as_rebuilt(bag);
    w.set_order("KOD");
    EXPECT_TRUE(w.seek(Value("Z9")));
    EXPECT_FALSE(w.seek(Value("B2")));
    w.set_order("ZMIENNA");
    EXPECT_TRUE(w.seek(Value("PZ9")));
    EXPECT_FALSE(w.seek(Value("PB2")));
    areas().close(a);
}

// A bag gone leaves its memory of records' keys to the next bag of a table of the same record
// length, where it names none of that table's records: a table whose records are byte for byte
// another's, indexed on another key, keeps its tag right when they are written again.
TEST(Speed3UnchangedKeys, ABagTakesNoKeysFromTheBagOfAnotherTable) {
    TempFolder dir;
    const std::string t_path = dir.file("t.dbf"), u_path = dir.file("u.dbf");
    const auto make = [](const std::string& path, const char* alias, const IndexOnSpec& tag) {
        Table::create(path, kFields, {.structural_index = true});
        const int a = areas().open(path, alias, {.exclusive = true}, 0, true);
        WorkArea& w = *areas().area(a);
        ord_create(w, "", tag);
        for (const char* kod : {"A1", "B2", "C3", "D4"}) {
            EXPECT_TRUE(w.append_blank());
            w.put(0, Value(kod));
            w.put(1, Value(std::string("n") + kod));
            w.table().flush_record();
        }
        return a;
    };
    const int u = make(u_path, "u", {"NAZWA", "NAZWA", "", false, false});
    const int t = make(t_path, "t", {"KOD", "KOD", "", false, false});
    areas().close(u);
    areas().close(t);  // its bag's memory is the one left last
    const int a = areas().open(u_path, "u", {.exclusive = true}, 0, true);
    WorkArea& w = *areas().area(a);
    CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
    w.go_to(2);
    w.put(1, Value("zmiana"));
    w.table().flush_record();
    const std::vector<Entries> kept = entries(bag);
    ASSERT_EQ(kept.size(), 1u);
    std::vector<std::pair<std::string, uint32_t>> heads;  // each key's text without the padding
    for (const auto& [key, recno] : kept[0]) heads.emplace_back(key.substr(0, key.find(' ')), recno);
    EXPECT_EQ(heads, (Entries{{"nA1", 1}, {"nC3", 3}, {"nD4", 4}, {"zmiana", 2}}));
    bag.rebuild();
    EXPECT_EQ(kept, entries(bag));
    areas().close(a);
}


// Fields and tags of every kind a key can read a record through: a plain field, a descending
// tag, a function, a FOR condition, the deletion flag, a date; with_memo adds a tag on a memo's
// text (its bytes in the record are only the block number).
const std::vector<FieldDef> kMixedFields = {{"KOD", 'C', 6, 0},   {"NAZWA", 'C', 10, 0},
                                            {"CENA", 'N', 8, 2},  {"UWAGI", 'C', 10, 0},
                                            {"DATA", 'D', 8, 0},  {"OPIS", 'M', 10, 0}};
enum MixedField { kKod, kNazwa, kCena, kUwagi, kData, kOpis };

void make_mixed(const std::string& path, bool with_memo) {
    Table::create(path, kMixedFields, {.structural_index = true});
    int a = areas().open(path, "m", {}, 0, true);
    WorkArea& w = *areas().area(a);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(w.append_blank());
        w.put(kKod, Value(std::string("K").append(std::to_string(i))));
        w.put(kNazwa, Value(std::string("n").append(std::to_string(i))));
        w.put(kCena, Value(2.0 * i + 3, 8, 2));
        w.put(kData, Value(make_date(2024, 1, i + 1)));
        w.put(kOpis, Value::memo("opis " + std::to_string(i)));
        w.table().flush_record();
    }
    w.table().unlock_all();
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    ord_create(w, "", {"DKOD", "KOD", "", false, true});
    ord_create(w, "", {"NAZWA", "UPPER(NAZWA)", "", false, false});
    ord_create(w, "", {"DROGIE", "KOD", "CENA > 6", false, false});
    ord_create(w, "", {"ZYWE", "NAZWA", ".NOT. DELETED()", false, false});
    ord_create(w, "", {"DATA", "DTOS(DATA)+KOD", "", false, false});
    if (with_memo) ord_create(w, "", {"OPIS", "LEFT(OPIS,6)+KOD", "", false, false});
    areas().close(a);
}

// One write of a record: a field's new value, or the deletion flag set (kDelete) or taken
// off (kRecall), through the work area as the program writes.
constexpr int kDelete = -1, kRecall = -2;
struct Write {
    const char* what;
    uint32_t recno;
    int field;
    Value value;
};

void write_one(WorkArea& w, const Write& c) {
    w.go_to(c.recno);
    ASSERT_TRUE(w.table().lock_record(c.recno));
    if (c.field == kDelete)
        w.delete_record();
    else if (c.field == kRecall)
        w.recall();
    else
        w.put(c.field, c.value);
    w.table().flush_record();
    w.table().unlock_all();
}

// Writes that leave every key alone come between writes that move keys, so that the old keys
// of a record are the ones kept from its last write: after each write every tag is what a
// build from scratch makes of the records, in exclusive and in shared use, with and without
// a tag whose key the record's bytes do not tell (a memo's text: the writes of memo texts are
// made without that tag, whose old key would be read from the memo file already rewritten).
TEST(Speed3UnchangedKeys, KeptKeysOfAWrittenRecordFollowEveryKindOfTag) {
    const std::vector<Write> writes = {
        {"a field no tag reads", 2, kUwagi, Value("u1")},
        {"a field read through a function", 2, kNazwa, Value("zmiana")},
        {"a field no tag reads, after a key moved", 2, kUwagi, Value("u2")},
        {"a date field, after an untouched write", 2, kData, Value(make_date(2025, 5, 5))},
        {"the deletion flag of a FOR condition", 2, kDelete, Value()},
        {"the deletion flag taken off", 2, kRecall, Value()},
        {"a field of a FOR condition", 3, kCena, Value(9.0, 8, 2)},
        {"a field no tag reads, inside the FOR condition", 3, kUwagi, Value("u3")},
        {"the field of a plain and a descending tag", 3, kKod, Value("A0")},
        {"the text of a memo", 1, kOpis, Value::memo("inny tekst")},
        {"a field no tag reads, after the memo", 1, kUwagi, Value("u4")},
        {"the text of a memo again", 1, kOpis, Value::memo("opis 9")},
        {"a key field given the value it has", 4, kKod, Value("K3")},
    };
    for (bool exclusive : {false, true})
        for (bool with_memo : {false, true}) {
            SCOPED_TRACE(std::string(exclusive ? "exclusive" : "shared") +
                         (with_memo ? ", with a memo tag" : ""));
            TempFolder dir;
            const std::string path = dir.file("m.dbf");
            make_mixed(path, with_memo);
            int a = areas().open(path, "m", {.exclusive = exclusive}, 0, true);
            WorkArea& w = *areas().area(a);
            CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
            for (const Write& c : writes) {
                if (with_memo && c.field == kOpis) continue;
                SCOPED_TRACE(c.what);
                write_one(w, c);
                expect_as_rebuilt(bag);
            }
            w.set_order("DKOD");
            EXPECT_TRUE(w.seek(Value("A0")));
            EXPECT_FALSE(w.seek(Value("K2")));
            w.set_order("DATA");
            EXPECT_TRUE(w.seek(Value("20250505")));
            areas().close(a);
        }
}

// Another station changes the key of a record this process wrote last: the keys this process
// kept for it are not the record's any more, and its next writes (one that leaves the keys
// alone, then one that moves one) start from the keys the record has in the index.
TEST(Speed3UnchangedKeys, KeptKeysAreNotTrustedAfterAnotherStationWrote) {
    TempFolder dir;
    const std::string path = dir.file("m.dbf");
    make_mixed(path, false);
    Station other([&](Station& s) {
        s.receive();  // "write"
        int a = areas().open(path, "m", {}, 0, true);
        WorkArea& w = *areas().area(a);
        write_one(w, {"", 1, kKod, Value("X1")});
        write_one(w, {"", 1, kNazwa, Value("obca")});
        areas().close(a);
        s.send("written");
        s.receive();
    });
    int a = areas().open(path, "m", {}, 0, true);
    WorkArea& w = *areas().area(a);
    CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
    write_one(w, {"", 1, kKod, Value("P1")});
    write_one(w, {"", 1, kUwagi, Value("u1")});
    other.send("write");
    ASSERT_EQ(other.receive(), "written");
    write_one(w, {"", 1, kUwagi, Value("u2")});
    write_one(w, {"", 1, kNazwa, Value("nasza")});
    write_one(w, {"", 1, kKod, Value("Q1")});
    expect_as_rebuilt(bag);
    w.set_order("KOD");
    EXPECT_TRUE(w.seek(Value("Q1")));
    EXPECT_FALSE(w.seek(Value("X1")));
    EXPECT_FALSE(w.seek(Value("P1")));
    w.set_order("NAZWA");
    EXPECT_TRUE(w.seek(Value("NASZA")));
    EXPECT_FALSE(w.seek(Value("OBCA")));
    areas().close(a);
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
}

}  // namespace
}  // namespace platform::db
