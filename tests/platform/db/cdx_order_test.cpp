// Orders of a table's compound index through work areas: navigation cases of the runtime,
// key maintenance on every kind of record write against a model, several processes writing one
// table, and the index routines reached by name.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"
#include "tests/platform/db/cdx_data/cdx_testing.h"
#include "tests/support/random_writes.h"
#include "tests/support/table_checks.h"

namespace platform::db {
namespace {

using cdx_test::TempDir;

const std::vector<FieldDef> kFields = {
    {"KOD", 'C', 8, 0}, {"NAZWA", 'C', 20, 0}, {"CENA", 'N', 10, 2}, {"DATA", 'D', 8, 0}};

struct Row {
    const char* kod;
    double cena;
    bool deleted;
};

// goods: KOD A1 B1 B2 B3 C1 B2 D1 (records 1-7); records 2 and 4 deleted.
const std::vector<Row> kRows = {{"A1", 5, false},  {"B1", 10, true},  {"B2", 20, false},
                                {"B3", 10, true},  {"C1", -3, false}, {"B2", 7, false},
                                {"D1", 1e6, false}};

// Another station: a process of its own opens the table (and its index) at path and runs change
// on it; true when change answered true and nothing failed. (The path is a copy: the other
// station closes the tables that may hold it.)
bool in_another_station(std::string path, const std::function<bool(Table&)>& change) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 1;
        try {
            areas().close_all();
            const int n = areas().open(path, "other", {}, 0, true);
            rc = change(areas().area(n)->table()) ? 0 : 3;
            areas().close(n);
        } catch (...) {
            rc = 2;
        }
        ::_exit(rc);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

class GoodsTable : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = dir_ / "goods.dbf";
        Table::create(path_, kFields);
        area_ = areas().open(path_, "goods", {}, 0, true);
        WorkArea& w = *areas().area(area_);
        for (auto& r : kRows) {
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value(r.kod));
            w.put(1, Value(std::string("Name ") + r.kod));
            w.put(2, Value(r.cena, 10, 2));
            w.put(3, Value(Date{2460000 + static_cast<int32_t>(r.cena)}));
            if (r.deleted) w.delete_record();
        }
        w.table().flush_record();
        ord_create(w, "", {"KOD", "KOD", "", false, false});
        ord_create(w, "", {"CENA", "CENA", "", false, false});
        ord_create(w, "", {"KODDESC", "KOD", "", false, true});
        ord_create(w, "", {"DROGIE", "KOD", "CENA > 6", false, false});
        ord_create(w, "", {"KODUNI", "KOD", "", true, false});
        set_deleted(false);
    }
    void TearDown() override {
        set_deleted(false);
        set_softseek(false);
        areas().close(area_);
    }
    WorkArea& area() { return *areas().area(area_); }
    std::vector<uint32_t> walk_area() {
        std::vector<uint32_t> out;
        WorkArea& w = area();
        w.go_top();
        for (int guard = 0; !w.eof() && guard < 100; ++guard) {
            out.push_back(w.recno());
            w.skip(1);
        }
        return out;
    }

    TempDir dir_;
    std::string path_;
    int area_ = 0;
};

TEST_F(GoodsTable, OrdersWalkInKeyOrder) {
    WorkArea& w = area();
    ASSERT_EQ(w.order_count(), 5);
    struct Case {
        const char* tag;
        std::vector<uint32_t> recs;
    };
    std::vector<Case> cases = {
        {"KOD", {1, 2, 3, 6, 4, 5, 7}},     {"CENA", {5, 1, 6, 2, 4, 3, 7}},
        {"KODDESC", {7, 5, 4, 6, 3, 2, 1}}, {"DROGIE", {2, 3, 6, 4, 7}},
        {"KODUNI", {1, 2, 3, 4, 5, 7}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(w.set_order(c.tag));
        EXPECT_EQ(walk_area(), c.recs);
        EXPECT_EQ(cmx_key_count(w), c.recs.size());
        // And backwards from the bottom.
        std::vector<uint32_t> back;
        w.go_bottom();
        for (int guard = 0; !w.bof() && guard < 100; ++guard) {
            back.push_back(w.recno());
            w.skip(-1);
        }
        EXPECT_EQ(back, std::vector<uint32_t>(c.recs.rbegin(), c.recs.rend()));
    }
}

// Order numbers run over the structural index's tags and then a second index file's: each
// number sets its own tag, 0 sets record order, and a number outside them is refused with
// the order left as it was.
TEST_F(GoodsTable, OrderNumbersRunOverEveryIndexFile) {
    WorkArea& w = area();
    ord_create(w, dir_ / "extra.cdx", {"NAZWA", "NAZWA", "", false, false});
    ASSERT_EQ(w.order_count(), 6);
    struct Case {
        int n;
        bool taken;
        const char* tag;  // the order standing after it; nullptr: record order
    };
    const std::vector<Case> cases = {
        {1, true, "KOD"},      {6, true, "NAZWA"},   {5, true, "KODUNI"}, {7, false, "KODUNI"},
        {0, true, nullptr},    {-1, false, nullptr}, {2, true, "CENA"},   {100, false, "CENA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(w.set_order(c.n), c.taken);
        if (c.tag) {
            ASSERT_NE(w.order(), nullptr);
            EXPECT_EQ(w.order()->name(), c.tag);
        } else {
            EXPECT_EQ(w.order(), nullptr);
            EXPECT_EQ(w.order_number(), 0);
        }
    }
}

// A key range gives the stored keys with their record numbers in stored order, deleted
// records' keys included, without moving the area or reading a record; the scope plays no
// part; another station's new key is there at the next call.
TEST_F(GoodsTable, KeysInRangeGiveTheStoredKeysWithoutMovingTheArea) {
    WorkArea& w = area();
    ASSERT_TRUE(w.set_order("KOD"));
    auto* o = dynamic_cast<CdxOrder*>(w.order());
    ASSERT_NE(o, nullptr);
    w.go_to(5);
    o->set_scope(0, Value("D"));
    using Entries = std::vector<std::pair<std::string, uint32_t>>;
    auto range = [&](std::string_view lo, std::string_view hi, size_t stop_after = 100) {
        Entries out;
        o->keys_in_range(lo, hi, [&](std::string_view key, uint32_t r) {
            out.emplace_back(std::string(key.substr(0, key.find(' '))), r);
            return out.size() < stop_after;
        });
        return out;
    };
    struct Case {
        const char* lo;
        const char* hi;
        Entries want;
    } cases[] = {
        {"B", "B", {{"B1", 2}, {"B2", 3}, {"B2", 6}, {"B3", 4}}},
        {"B2", "C", {{"B2", 3}, {"B2", 6}, {"B3", 4}, {"C1", 5}}},
        {"", "A", {{"A1", 1}}},
        {"C", "", {{"C1", 5}, {"D1", 7}}},
        {"B2      ", "B2      ", {{"B2", 3}, {"B2", 6}}},  // a whole key
        {"B2      X", "B2", {{"B2", 3}, {"B2", 6}}},       // ends cut to the key's length
        {"C", "B", {}},
        {"E", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lo) + ".." + c.hi);
        EXPECT_EQ(range(c.lo, c.hi), c.want);
    }
    EXPECT_EQ(range("", ""), (Entries{{"A1", 1}, {"B1", 2}, {"B2", 3}, {"B2", 6}, {"B3", 4},
                                      {"C1", 5}, {"D1", 7}}));
    EXPECT_EQ(range("B", "B", 2), (Entries{{"B1", 2}, {"B2", 3}}));
    // A visit may walk the same order again.
    Entries inner;
    o->keys_in_range("A", "A", [&](std::string_view, uint32_t) {
        inner = range("D", "D");
        return true;
    });
    EXPECT_EQ(inner, (Entries{{"D1", 7}}));
    EXPECT_EQ(w.recno(), 5u);
    EXPECT_EQ(w.order_number(), 1);
    EXPECT_EQ(o->scope(0).str(), "D");
    o->set_scope(0, Value());

    // Another station appends B4 and gives record 3 the key A9.
    ASSERT_TRUE(in_another_station(w.table().path(), [](Table& t) {
        if (!t.append_blank()) return false;
        t.put(0, Value("B4"));
        t.flush_record();
        t.unlock_all();
        if (!t.lock_record(3)) return false;
        t.go_to(3);
        t.put(0, Value("A9"));
        t.flush_record();
        t.unlock_all();
        return true;
    }));
    EXPECT_EQ(range("A", "B"),
              (Entries{{"A1", 1}, {"A9", 3}, {"B1", 2}, {"B2", 6}, {"B3", 4}, {"B4", 8}}));
}

// The runtime's navigation cases: seeks at the edges, soft seeks, scopes, deleted records at
// the edges of a scope, descending orders.
// A visit of a range of any length keeps only a few of the index's pages in memory, whatever
// the range holds, and leaves the cache's bound as it was; every key of the range comes once,
// in order.
TEST(CdxVisit, ALongRangeKeepsFewPagesInMemory) {
    TempDir dir;
    const std::string path = dir / "long.dbf";
    Table::create(path, {{"KOD", 'C', 60, 0}});
    const int n = areas().open(path, "long", {true, false}, 0, true);
    WorkArea& w = *areas().area(n);
    constexpr uint32_t kRecords = 40000;  // some five thousand leaves
    for (uint32_t i = 1; i <= kRecords; ++i) {
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value(std::to_string(1000000 + (i * 7919) % kRecords) + std::string(40, 'x')));
    }
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    ASSERT_TRUE(w.set_order("KOD"));
    auto* o = dynamic_cast<CdxOrder*>(w.order());
    ASSERT_NE(o, nullptr);
    CdxFile& file = o->tag().file();
    const size_t bound = file.cache_limit();
    size_t most = 0, seen = 0;
    std::string last;
    bool rising = true;
    o->each_key_in_range(
        "1", "1",
        [&](std::string_view key, uint32_t) {
            rising = rising && std::string(key) > last;
            last.assign(key);
            most = std::max(most, file.cached_pages());
            ++seen;
            return true;
        },
        [] {});
    EXPECT_EQ(seen, kRecords);
    EXPECT_TRUE(rising);
    EXPECT_LT(most, 1024u);
    EXPECT_GT(bound, 4096u);
    EXPECT_EQ(file.cache_limit(), bound);
    areas().close(n);
}

// Keys "Gnn-iiiii" of sixty groups (nn) of a hundred records each, the groups mixed in the file:
// a tree of many leaves, whose ranges begin and end inside leaves and at their edges.
class ManyLeaves : public ::testing::Test {
  protected:
    static constexpr uint32_t kRecords = 6000;
    void SetUp() override {
        path_ = dir_ / "leaves.dbf";
        Table::create(path_, {{"KOD", 'C', 12, 0}});
        area_ = areas().open(path_, "leaves", {}, 0, true);
        WorkArea& w = *areas().area(area_);
        for (uint32_t i = 1; i <= kRecords; ++i) {
            ASSERT_TRUE(w.append_blank());
            char k[16];
            std::snprintf(k, sizeof k, "G%02u-%05u", (i * 37) % 60, i);
            w.put(0, Value(std::string(k)));
            keys_.emplace_back(std::string(k) + "   ", i);
        }
        w.table().flush_record();
        ord_create(w, "", {"KOD", "KOD", "", false, false});
        ASSERT_TRUE(w.set_order("KOD"));
        order_ = dynamic_cast<CdxOrder*>(w.order());
        ASSERT_NE(order_, nullptr);
        std::sort(keys_.begin(), keys_.end());
    }
    void TearDown() override { areas().close(area_); }
    using Entries = std::vector<std::pair<std::string, uint32_t>>;
    // The entries whose key, over the length of each end, lies from lo to hi.
    Entries model(const std::string& lo, const std::string& hi) const {
        Entries out;
        for (const auto& e : keys_)
            if (e.first.compare(0, lo.size(), lo) >= 0 &&
                (hi.empty() || e.first.compare(0, hi.size(), hi) <= 0))
                out.push_back(e);
        return out;
    }
    TempDir dir_;
    std::string path_;
    int area_ = 0;
    CdxOrder* order_ = nullptr;
    Entries keys_;
};

TEST_F(ManyLeaves, RangesGiveEveryKeyFromTheirStartToTheirEnd) {
    // Group g holds the records i = 13 g (mod 60): 37 * 13 = 1 (mod 60).
    const struct {
        const char *lo, *hi;
        size_t count;
    } cases[] = {
        {"G10", "G10", 100},
        {"G10", "G12", 300},
        {"G1", "G1", 1000},
        {"", "G05", 600},
        {"G57", "", 300},
        {"", "", kRecords},
        {"G20-00100", "G20-03000", 48},  // i = 140, 200, ... 2960
        {"G30", "G2", 0},
        {"G59-99999", "", 0},
        {"", "G00-00001", 0},              // group 0 begins at i = 60
        {"G00", "G59-05999", kRecords},    // group 59 ends at i = 5987
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lo) + ".." + c.hi);
        const Entries want = model(c.lo, c.hi);
        EXPECT_EQ(want.size(), c.count);
        Entries walked, gathered;
        order_->each_key_in_range(
            c.lo, c.hi,
            [&](std::string_view key, uint32_t r) {
                walked.emplace_back(std::string(key), r);
                return true;
            },
            [] { ADD_FAILURE() << "the walk started over"; });
        order_->keys_in_range(c.lo, c.hi, [&](std::string_view key, uint32_t r) {
            gathered.emplace_back(std::string(key), r);
            return true;
        });
        EXPECT_EQ(walked, want);
        EXPECT_EQ(gathered, want);
    }
    EXPECT_GT(order_->tag().file().cached_pages(), 20u);  // the tree has many leaves
    // A visit that answers false is not visited again.
    size_t seen = 0;
    order_->each_key_in_range(
        "G1", "G1", [&](std::string_view, uint32_t) { return ++seen < 250; }, [] {});
    EXPECT_EQ(seen, 250u);
}

// Walks after changes, this station's own and another station's, give the keys as they are
// now in every part of the tree, the leaves read before left as they were.
TEST_F(ManyLeaves, WalksAfterChangesGiveTheKeysAsTheyAreNow) {
    auto walk_all = [&] {
        Entries out;
        order_->each_key_in_range(
            "", "",
            [&](std::string_view key, uint32_t r) {
                out.emplace_back(std::string(key), r);
                return true;
            },
            [] {});
        return out;
    };
    ASSERT_EQ(walk_all(), keys_);
    // This station: a key added to every tenth group.
    WorkArea& w = *areas().area(area_);
    uint32_t next = kRecords;
    for (int g = 0; g < 60; g += 10) {
        ASSERT_TRUE(w.append_blank());
        char k[16];
        std::snprintf(k, sizeof k, "G%02d-99999", g);
        w.put(0, Value(std::string(k)));
        keys_.emplace_back(std::string(k) + "   ", ++next);
    }
    w.table().flush_record();
    w.table().unlock_all();
    std::sort(keys_.begin(), keys_.end());
    ASSERT_EQ(walk_all(), keys_);
    // Another station: a key added to every group between them.
    ASSERT_TRUE(in_another_station(path_, [](Table& t) {
        for (int g = 5; g < 60; g += 10) {
            char k[16];
            std::snprintf(k, sizeof k, "G%02d-00000", g);
            if (!t.append_blank()) return false;
            t.put(0, Value(std::string(k)));
            t.flush_record();
            t.unlock_all();
        }
        return true;
    }));
    for (int g = 5; g < 60; g += 10) {
        char k[16];
        std::snprintf(k, sizeof k, "G%02d-00000", g);
        keys_.emplace_back(std::string(k) + "   ", ++next);
    }
    std::sort(keys_.begin(), keys_.end());
    EXPECT_EQ(walk_all(), keys_);
}

// A step from a record the order stood on before, after a change between the two steps (by
// another station, or by this one) that moved the record's entry, put keys after it or split
// its leaf: the step lands where the index says now, whether the record's leaf was read again
// in between (a seek near it) or not.
TEST_F(ManyLeaves, AStepFromARecordStoodOnBeforeFollowsTheIndexAsItIsNow) {
    WorkArea& w = *areas().area(area_);
    // The record a skip from rec lands on (0: past the end), as the program skips.
    const auto skip_from = [&](uint32_t rec, int n) -> uint32_t {
        w.go_to(rec);
        w.skip(n);
        return w.eof() || w.bof() ? 0 : w.recno();
    };
    // Keys after `after` (of the same group, before its next key): enough to split its leaf.
    const auto append_after = [](Table& t, const std::string& after, int n) {
        for (int i = 0; i < n; ++i) {
            char k[24];
            std::snprintf(k, sizeof k, "%.9s%03d", after.c_str(), i);
            if (!t.append_blank()) return false;
            t.put(0, Value(std::string(k)));
            t.flush_record();
            t.unlock_all();
        }
        return true;
    };
    const auto rekey = [](Table& t, uint32_t rec, const std::string& key) {
        if (!t.lock_record(rec)) return false;
        t.go_to(rec);
        t.put(0, Value(key));
        t.flush_record();
        t.unlock_all();
        return true;
    };
    struct Case {
        const char* name;
        bool here;            // this station makes the change, else another one
        bool seek_between;    // a seek near the record reads its leaf again before the step
        int added;            // keys put after the stood-on record's key
        const char* rekeyed;  // the stood-on record's new key, none when null
    };
    const Case cases[] = {
        {"another station puts a key after it", false, false, 1, nullptr},
        {"another station splits its leaf", false, false, 200, nullptr},
        {"another station splits its leaf, leaf read again", false, true, 200, nullptr},
        {"another station moves its key", false, false, 0, "G99-00000"},
        {"another station moves its key, leaf read again", false, true, 0, "G99-00000"},
        {"this station moves its key", true, false, 0, "G99-00000"},
        {"this station splits its leaf", true, false, 200, nullptr},
    };
    size_t at = keys_.size() / 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at += 250;  // each case on entries no case has touched
        ASSERT_LT(at + 2, keys_.size());
        const uint32_t from = keys_[at].second, stood = keys_[at + 1].second;
        const std::string stood_key = keys_[at + 1].first;
        // Stood on, stepped from, and the order taken elsewhere.
        ASSERT_EQ(skip_from(from, 1), stood);
        ASSERT_EQ(skip_from(stood, 1), keys_[at + 2].second);
        // Its key sought (a prefix of it) before the change.
        const std::string prefix = stood_key.substr(0, 9);
        ASSERT_TRUE(w.seek(Value(prefix)));
        ASSERT_EQ(w.recno(), stood);
        w.go_top();
        ASSERT_EQ(w.recno(), keys_.front().second);
        uint32_t next_rec = static_cast<uint32_t>(w.table().record_count());
        const auto change = [&](Table& t) {
            if (c.added > 0 && !append_after(t, stood_key, c.added)) return false;
            return !c.rekeyed || rekey(t, stood, c.rekeyed);
        };
        if (c.here) {
            ASSERT_TRUE(change(w.table()));
        } else
            ASSERT_TRUE(in_another_station(path_, change));
        // The model: the keys added after the stood-on one, its own key moved.
        for (int i = 0; i < c.added; ++i) {
            char k[24];
            std::snprintf(k, sizeof k, "%.9s%03d", stood_key.c_str(), i);
            keys_.emplace_back(k, ++next_rec);
        }
        std::string new_key = stood_key;
        if (c.rekeyed) {
            new_key = std::string(c.rekeyed) + "   ";
            for (auto& e : keys_)
                if (e.second == stood) e.first = new_key;
        }
        std::sort(keys_.begin(), keys_.end());
        if (c.seek_between) {
            ASSERT_TRUE(w.seek(Value(keys_[at].first)));
            w.go_top();
        }
        const auto it = std::find_if(keys_.begin(), keys_.end(),
                                     [&](const auto& e) { return e.second == stood; });
        ASSERT_NE(it, keys_.end());
        const uint32_t want = std::next(it) == keys_.end() ? 0 : std::next(it)->second;
        EXPECT_EQ(skip_from(stood, 1), want);
        // The key sought again: the first entry of the prefix as the index has it now.
        const auto first_of =
            std::lower_bound(keys_.begin(), keys_.end(), std::make_pair(prefix, uint32_t{0}));
        const bool there = first_of != keys_.end() && first_of->first.starts_with(prefix);
        EXPECT_EQ(w.seek(Value(prefix)), there);
        if (there) {
            EXPECT_EQ(w.recno(), first_of->second);
        }
        w.go_top();
        EXPECT_EQ(skip_from(stood, -1), it == keys_.begin() ? 0 : std::prev(it)->second);
    }
    order_->tag().check();
}

// A walk begun on pages in memory that reaches a page it must read after another station
// changed the file starts over: `again` is called and the visits come afresh, with the change.
TEST_F(ManyLeaves, AWalkStartsOverWhenAnotherStationChangedTheFile) {
    // The table opened afresh, then group 15's leaves read: group 16's beyond its first leaf
    // are not in memory.
    areas().close(area_);
    area_ = areas().open(path_, "leaves", {}, 0, true);
    WorkArea& w = *areas().area(area_);
    ASSERT_TRUE(w.set_order("KOD"));
    order_ = dynamic_cast<CdxOrder*>(w.order());
    ASSERT_NE(order_, nullptr);
    size_t warm = 0;
    order_->each_key_in_range(
        "G15", "G15", [&](std::string_view, uint32_t) { return ++warm > 0; }, [] {});
    ASSERT_EQ(warm, 100u);
    // The other station waits for the word, adds the key G15-00000 and answers.
    int go[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 1;
        try {
            areas().close_all();
            char c = 0;
            if (::read(go[0], &c, 1) == 1) {
                const int n = areas().open(path_, "other", {}, 0, true);
                Table& t = areas().area(n)->table();
                if (t.append_blank()) {
                    t.put(0, Value("G15-00000"));
                    t.flush_record();
                    t.unlock_all();
                    rc = 0;
                }
                areas().close(n);
            }
        } catch (...) {
            rc = 2;
        }
        const char r = static_cast<char>(rc);
        if (::write(done[1], &r, 1) != 1) rc = 3;
        ::_exit(rc);
    }
    Entries seen;
    int starts = 0;
    bool asked = false;
    char answer = 9;
    order_->each_key_in_range(
        "G15", "G16",
        [&](std::string_view key, uint32_t r) {
            if (!asked) {
                asked = true;
                const char c = 'x';
                EXPECT_EQ(::write(go[1], &c, 1), 1);
                EXPECT_EQ(::read(done[0], &answer, 1), 1);
            }
            seen.emplace_back(std::string(key), r);
            return true;
        },
        [&] {
            ++starts;
            seen.clear();
        });
    int st = 0;
    ::waitpid(pid, &st, 0);
    for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
    ASSERT_EQ(answer, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(starts, 1);
    Entries want = model("G15", "G16");
    ASSERT_EQ(want.size(), 200u);
    want.insert(want.begin(), {"G15-00000   ", kRecords + 1});
    EXPECT_EQ(seen, want);
}

TEST_F(GoodsTable, NavigationCases) {
    struct Case {
        const char* what;
        const char* tag;
        Value top, bottom;  // scope ends (nil: open)
        bool hide_deleted;
        enum Op { Seek, SeekSoft, SeekLast, Top, Bottom, TopSkipBack, BottomSkip } op;
        Value key;
        uint32_t recno;  // 0: end of file
        bool found;
        uint64_t count;  // keys in scope (of records not hidden as deleted)
    };
    using C = Case;
    const Value nil;
    std::vector<Case> cases = {
        {"seek a prefix", "KOD", nil, nil, false, C::Seek, Value("B"), 2, true, 7},
        {"seek the first of duplicates", "KOD", nil, nil, false, C::Seek, Value("B2"), 3, true, 7},
        {"seek last of a prefix", "KOD", nil, nil, false, C::SeekLast, Value("B"), 4, true, 7},
        {"seek last of duplicates", "KOD", nil, nil, false, C::SeekLast, Value("B2"), 6, true, 7},
        {"seek before the first key", "KOD", nil, nil, false, C::Seek, Value("0"), 0, false, 7},
        {"soft seek before the first key", "KOD", nil, nil, false, C::SeekSoft, Value("0"), 1,
         false, 7},
        {"soft seek between keys", "KOD", nil, nil, false, C::SeekSoft, Value("BA"), 5, false, 7},
        {"soft seek past the end", "KOD", nil, nil, false, C::SeekSoft, Value("Z"), 0, false, 7},
        {"seek the last key", "KOD", nil, nil, false, C::Seek, Value("D1"), 7, true, 7},
        {"seek last, none", "KOD", nil, nil, false, C::SeekLast, Value("X"), 0, false, 7},
        {"scope: top", "KOD", Value("B"), Value("B"), false, C::Top, nil, 2, false, 4},
        {"scope: bottom", "KOD", Value("B"), Value("B"), false, C::Bottom, nil, 4, false, 4},
        {"scope: skip past the bottom", "KOD", Value("B"), Value("B"), false, C::BottomSkip, nil, 0,
         false, 4},
        {"scope: skip back from the top stays", "KOD", Value("B"), Value("B"), false,
         C::TopSkipBack, nil, 2, false, 4},
        {"scope: seek outside", "KOD", Value("B"), Value("B"), false, C::Seek, Value("C1"), 0,
         false, 4},
        {"scope: soft seek before it lands on its top", "KOD", Value("B"), Value("B"), false,
         C::SeekSoft, Value("A"), 2, false, 4},
        {"scope: deleted at both edges hidden (top)", "KOD", Value("B"), Value("B"), true, C::Top,
         nil, 3, false, 2},
        {"scope: deleted at both edges hidden (bottom)", "KOD", Value("B"), Value("B"), true,
         C::Bottom, nil, 6, false, 2},
        {"seek passes over a hidden deleted record", "KOD", nil, nil, true, C::Seek, Value("B"), 3,
         true, 5},
        {"seek last passes back over a hidden one", "KOD", nil, nil, true, C::SeekLast, Value("B3"),
         0, false, 5},
        {"scope of the top only", "KOD", Value("B3"), nil, false, C::Top, nil, 4, false, 3},
        {"scope of the bottom only", "KOD", nil, Value("B1"), false, C::Bottom, nil, 2, false, 2},
        {"empty scope", "KOD", Value("X"), Value("X"), false, C::Top, nil, 0, false, 0},
        {"descending: top", "KODDESC", nil, nil, false, C::Top, nil, 7, false, 7},
        {"descending: seek a prefix gives its highest key", "KODDESC", nil, nil, false, C::Seek,
         Value("B"), 4, true, 7},
        {"descending: seek last gives its lowest", "KODDESC", nil, nil, false, C::SeekLast,
         Value("B"), 2, true, 7},
        {"descending: soft seek goes to the next lower key", "KODDESC", nil, nil, false,
         C::SeekSoft, Value("BA"), 4, false, 7},
        {"descending: scope from C down to B", "KODDESC", Value("C"), Value("B"), false, C::Top,
         nil, 5, false, 5},
        {"descending: scope bottom", "KODDESC", Value("C"), Value("B"), false, C::Bottom, nil, 2,
         false, 5},
        {"numeric: seek a value", "CENA", nil, nil, false, C::Seek, Value(10.0), 2, true, 7},
        {"numeric: soft seek between", "CENA", nil, nil, false, C::SeekSoft, Value(8.0), 2, false,
         7},
        {"numeric: scope", "CENA", Value(6.0), Value(20.0), false, C::Top, nil, 6, false, 4},
        {"FOR order: records outside it are not there", "DROGIE", nil, nil, false, C::Seek,
         Value("A1"), 0, false, 5},
    };
    WorkArea& w = area();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(w.set_order(c.tag));
        set_deleted(c.hide_deleted);
        db_set_scope(w, 255, Value());
        cmx_set_scope(w, 0, c.top);
        cmx_set_scope(w, 1, c.bottom);
        bool found = false;
        switch (c.op) {
            case C::Seek:
                found = w.seek(c.key);
                break;
            case C::SeekSoft:
                found = w.seek(c.key, true);
                break;
            case C::SeekLast:
                found = w.seek(c.key, false, true);
                break;
            case C::Top:
                w.go_top();
                break;
            case C::Bottom:
                w.go_bottom();
                break;
            case C::TopSkipBack:
                w.go_top();
                w.skip(-1);
                EXPECT_TRUE(w.bof());
                break;
            case C::BottomSkip:
                w.go_bottom();
                w.skip(1);
                break;
        }
        EXPECT_EQ(found, c.found);
        if (c.recno == 0) {
            EXPECT_TRUE(w.eof());
        } else {
            EXPECT_FALSE(w.eof());
            EXPECT_EQ(w.recno(), c.recno);
            EXPECT_GE(cmx_key_no(w), 1u);
        }
        EXPECT_EQ(cmx_key_count(w), c.count);
    }
    db_set_scope(w, 255, Value());
}

TEST_F(GoodsTable, KeyPositionsCountWithinTheScope) {
    WorkArea& w = area();
    w.set_order("KOD");
    std::vector<uint32_t> order = {1, 2, 3, 6, 4, 5, 7};
    for (size_t i = 0; i < order.size(); ++i) {
        w.go_to(order[i]);
        EXPECT_EQ(cmx_key_no(w), i + 1);
    }
    db_set_scope(w, 255, Value("B"));
    w.go_to(6);
    EXPECT_EQ(cmx_key_no(w), 3u);
    w.go_to(1);  // outside the scope
    EXPECT_EQ(cmx_key_no(w), 0u);
    w.set_order("KODDESC");
    db_set_scope(w, 255, Value());
    w.go_to(7);
    EXPECT_EQ(cmx_key_no(w), 1u);
    w.go_to(1);
    EXPECT_EQ(cmx_key_no(w), 7u);
}

// With deleted records hidden, counts and positions leave them out as the walk does.
TEST_F(GoodsTable, HiddenDeletedRecordsAreNotCounted) {
    WorkArea& w = area();
    set_deleted(true);
    struct Case {
        const char* tag;
        Value scope;  // both ends; nil: none
        uint64_t count;
        std::vector<std::pair<uint32_t, uint64_t>> positions;  // record, CMXKEYNO
    };
    const Value nil;
    std::vector<Case> cases = {
        {"KOD", nil, 5, {{1, 1}, {3, 2}, {6, 3}, {5, 4}, {7, 5}}},
        {"KOD", Value("B"), 2, {{3, 1}, {6, 2}, {1, 0}}},
        {"KODDESC", nil, 5, {{7, 1}, {5, 2}, {6, 3}, {3, 4}, {1, 5}}},
        {"KODDESC", Value("B"), 2, {{6, 1}, {3, 2}}},
        {"CENA", nil, 5, {{5, 1}, {1, 2}, {6, 3}, {3, 4}, {7, 5}}},
        {"DROGIE", nil, 3, {{3, 1}, {6, 2}, {7, 3}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.scope.is_nil() ? "" : " scoped"));
        ASSERT_TRUE(w.set_order(c.tag));
        expr::call("DBSETSCOPE", {Value(255), c.scope});
        EXPECT_EQ(expr::call("CMXKEYCOUNT").num(), static_cast<double>(c.count));
        uint64_t walked = 0;
        for (w.go_top(); !w.eof(); w.skip()) ++walked;
        EXPECT_EQ(walked, c.count);
        for (auto [rec, no] : c.positions) {
            w.go_to(rec);
            EXPECT_EQ(expr::call("CMXKEYNO").num(), static_cast<double>(no)) << "record " << rec;
        }
        expr::call("DBCLEARSCOPE", {Value(255)});
    }
    // A deletion and a recall count at once, also while the change is still pending.
    w.set_order("KOD");
    w.go_to(6);
    ASSERT_TRUE(w.table().lock_record(6));
    w.delete_record();
    EXPECT_EQ(expr::call("CMXKEYCOUNT").num(), 4);
    w.go_to(2);
    ASSERT_TRUE(w.table().lock_record(2));
    w.recall();
    EXPECT_EQ(expr::call("CMXKEYCOUNT").num(), 5);
    EXPECT_EQ(expr::call("CMXKEYNO").num(), 2);
    set_deleted(false);
    EXPECT_EQ(expr::call("CMXKEYCOUNT").num(), 7);
}

// An exclusive table large enough that the deletion marks are kept in memory: counts follow
// every later deletion, recall and append.
TEST(Speed3DeletedCounts, ExclusiveCountsFollowEveryChange) {
    TempDir dir;
    std::string path = dir / "many.dbf";
    Table::create(path, {{"KOD", 'C', 6, 0}});
    int n = areas().open(path, "many", {true, false}, 0, true);
    WorkArea& w = *areas().area(n);
    const uint32_t kRecords = 3000;
    std::set<uint32_t> gone;
    for (uint32_t i = 1; i <= kRecords; ++i) {
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value(std::to_string(100000 + (i * 7919) % kRecords)));
        if (i % 3 == 0) {
            w.delete_record();
            gone.insert(i);
        }
    }
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    ASSERT_TRUE(w.set_order("KOD"));
    set_deleted(true);
    auto expect_counts = [&] {
        EXPECT_EQ(cmx_key_count(w), w.table().record_count() - gone.size());
        // Twice: the second count reads the marks kept in memory.
        EXPECT_EQ(cmx_key_count(w), w.table().record_count() - gone.size());
        uint64_t walked = 0;
        for (w.go_top(); !w.eof(); w.skip()) ++walked;
        EXPECT_EQ(walked, w.table().record_count() - gone.size());
    };
    expect_counts();
    for (uint32_t r : {1u, 2u, 2999u}) {
        w.go_to(r);
        w.delete_record();
        gone.insert(r);
    }
    for (uint32_t r : {3u, 300u}) {
        w.go_to(r);
        w.recall();
        gone.erase(r);
    }
    expect_counts();
    ASSERT_TRUE(w.append_blank());
    w.put(0, Value("000001"));
    expect_counts();
    w.go_to(kRecords + 1);  // the walk left the area at the end
    w.delete_record();
    gone.insert(w.recno());
    expect_counts();
    set_deleted(false);
    EXPECT_EQ(cmx_key_count(w), kRecords + 1);
    areas().close(n);
}

TEST_F(GoodsTable, RoutinesByName) {
    WorkArea& w = area();
    w.set_order("KOD");
    expr::call("DBSETSCOPE", {Value(255), Value("B")});
    EXPECT_EQ(expr::call("CMXKEYCOUNT").num(), 4);
    EXPECT_TRUE(expr::call("CMXSEEKLAST", {Value("B2")}).log());
    EXPECT_EQ(w.recno(), 6u);
    EXPECT_EQ(expr::call("CMXKEYNO").num(), 3);
    Value old = expr::call("CMXSETSCOPE", {Value(0), Value("B2")});
    EXPECT_EQ(old.str(), "B");
    EXPECT_EQ(expr::call("CMXKEYCOUNT").num(), 3);
    expr::call("CMXCLRSCOPE", {Value(0)});
    expr::call("DBCLEARSCOPE", {Value(255)});
    EXPECT_EQ(expr::call("CMXKEYCOUNT").num(), 7);
    EXPECT_EQ(expr::call("INDEXORD").num(), 1);
    EXPECT_EQ(expr::call("INDEXKEY", {Value(0)}).str(), "KOD");
    EXPECT_EQ(expr::call("INDEXKEY", {Value(4)}).str(), "KOD");
    EXPECT_EQ(expr::call("INDEXKEY", {Value(9)}).str(), "");
    EXPECT_EQ(expr::call("CMXCOUNT").num(), 5);
    EXPECT_EQ(expr::call("GIVE_EXT").str(), ".cdx");
    EXPECT_FALSE(expr::call("O_DBSEEK", {Value("BB")}).log());
    EXPECT_TRUE(w.eof());
    EXPECT_FALSE(expr::call("E_DBSEEK", {Value("BB")}).log());
    EXPECT_EQ(w.recno(), 5u);
    // A temporary order in a file of its own, then closed again.
    std::string tmp = dir_ / "tmpord";
    expr::call("ORDCONDSET", {Value("CENA > 6")});
    expr::call("ORDCREATE", {Value(tmp), Value(), Value("NAZWA"), Value(), Value(false)});
    EXPECT_EQ(expr::call("_INDEX_COUNT", {Value("goods")}).num(), 5);
    EXPECT_EQ(expr::call("CMXCOUNT").num(), 6);
    EXPECT_EQ(expr::call("INDEXORD").num(), 6);
    EXPECT_EQ(expr::call("CMXKEYCOUNT").num(), 5);
    expr::call("CLOSE_IND");
    EXPECT_EQ(expr::call("CMXCOUNT").num(), 5);
    EXPECT_EQ(expr::call("INDEXORD").num(), 0);
    // REDAJKLUCZ counts and gives the key of the record shown.
    w.go_to(3);
    expr::Args a;
    Value count(0);
    Value key;
    a.push(Value(0));
    a.push(Value(7));
    a.push_ref(count);
    a.push(Value(1));
    a.push(Value("KOD + 'x'"));
    a.push_ref(key);
    Value r = expr::call("REDAJKLUCZ", a);
    EXPECT_EQ(r.str(), "B2      x");
    EXPECT_EQ(key.str(), "B2      x");
    EXPECT_EQ(count.num(), 1);
}

// SET(9) makes a seek without its own soft flag soft; SET(11) hides deleted records.
TEST_F(GoodsTable, SoftSeekAndDeletedSettingsByNumber) {
    area().set_order("KOD");
    auto ev = [](const char* text) { return expr::eval_text(text); };
    EXPECT_FALSE(ev("SET(9, .T.)").log());
    EXPECT_TRUE(set_softseek());
    EXPECT_FALSE(ev("DBSEEK('BB')").log());
    EXPECT_EQ(area().recno(), 5u);  // C1, the next greater key
    EXPECT_FALSE(area().eof());
    EXPECT_FALSE(ev("DBSEEK('BB', .F.)").log());  // the call's own flag wins
    EXPECT_TRUE(area().eof());
    EXPECT_TRUE(ev("DBSEEK('B1')").log());
    EXPECT_EQ(area().recno(), 2u);
    EXPECT_FALSE(ev("SET(11, 'ON')").log());
    EXPECT_TRUE(set_deleted());
    EXPECT_FALSE(ev("DBSEEK('B1')").log());  // deleted, so hidden: lands on the next visible
    EXPECT_EQ(area().recno(), 3u);
    EXPECT_TRUE(ev("SET(9, .F.)").log());
    EXPECT_FALSE(ev("DBSEEK('B1')").log());
    EXPECT_TRUE(area().eof());
    EXPECT_TRUE(ev("SET(11)").log());
    EXPECT_TRUE(ev("SET(11, .F.)").log());
    EXPECT_FALSE(set_deleted());
}

// A filter that seeks in the same order while a seek tests whether it may stand on a record:
// the seek inside has a key and a cursor of its own, and the outer seek lands where its own key
// leads, found or not, as it would without the seek inside.
TEST_F(GoodsTable, ASeekInsideTheFilterLeavesTheOuterSeekItsOwnKey) {
    WorkArea& w = area();
    w.set_order("KOD");
    w.set_filter("iif( kod = \"D1\", .t., dbseek( \"D1\" ) )");
    struct Case {
        const char* key;
        bool soft, found;
        uint32_t recno;  // 0: end of file
    };
    const Case cases[] = {{"B2", false, true, 3},
                          {"A1", false, true, 1},
                          {"B9", true, false, 5},
                          {"E", false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(w.seek(Value(c.key), c.soft, false), c.found);
        EXPECT_EQ(w.eof() ? 0u : w.recno(), c.recno);
    }
    w.set_filter("");
}

// The table functions without side effects are known to TYPE(); those that move or change
// something are not called by it.
TEST_F(GoodsTable, TypeCallsTheTableFunctionsThatOnlyLook) {
    area().set_order("KOD");
    area().go_to(3);
    struct Case {
        const char* text;
        const char* type;
    } cases[] = {
        {"RECNO()", "N"},
        {"EOF()", "L"},
        {"BOF()", "L"},
        {"FOUND()", "L"},
        {"DELETED()", "L"},
        {"LASTREC()", "N"},
        {"RECCOUNT()", "N"},
        {"FIELDGET(1)", "C"},
        {"FIELDPOS('KOD')", "N"},
        {"ALIAS()", "C"},
        {"USED()", "L"},
        {"INDEXKEY(0)", "C"},
        {"INDEXORD()", "N"},
        {"FIELDBLOCK('KOD')", "B"},
        {"DBGOTOP()", "UI"},
        {"DBSKIP(1)", "UI"},
        {"FIELDPUT(1, 'x')", "UI"},
    };
    for (const Case& c : cases) EXPECT_EQ(expr::type_of_text(c.text), c.type) << c.text;
    EXPECT_EQ(area().recno(), 3u);
    EXPECT_EQ(area().table().get(0).str(), "B2      ");
}

TEST_F(GoodsTable, ReopenedTableOpensItsStructuralIndex) {
    areas().close(area_);  // INDEX ON marked the table as having its structural index
    area_ = areas().open(path_, "goods", {}, 0, true);
    WorkArea& w = area();
    ASSERT_EQ(w.order_count(), 5);
    ASSERT_TRUE(w.set_order("CENA"));
    EXPECT_EQ(walk_area(), (std::vector<uint32_t>{5, 1, 6, 2, 4, 3, 7}));
    // A key change moves the record in every order.
    w.go_to(7);
    ASSERT_TRUE(w.table().lock_record(7));
    w.put(0, Value("A0"));
    w.put(2, Value(-10.0, 10, 2));
    w.table().flush_record();
    EXPECT_EQ(walk_area(), (std::vector<uint32_t>{7, 5, 1, 6, 2, 4, 3}));
    w.set_order("KOD");
    EXPECT_EQ(walk_area(), (std::vector<uint32_t>{7, 1, 2, 3, 6, 4, 5}));
}

// A table created with its structural index: the flag is in the header and an empty index
// lies beside it, so the table opens for writing at once and INDEX ON fills that index.
// Creating the table again replaces the old index with an empty one.
TEST(CdxStructural, CreatedWithTheTable) {
    TempDir dir;
    std::string path = dir / "S.DBF";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Table::create(path, kFields, {.structural_index = true});
        std::string head(32, '\0');
        int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pread(fd, head.data(), 32, 0), 32);
        ::close(fd);
        EXPECT_EQ(head[28] & kFlagStructuralIndex, kFlagStructuralIndex);
        ASSERT_EQ(::access((dir / "S.CDX").c_str(), F_OK), 0);
        int n = areas().open(path, "s", {}, 0, true);
        WorkArea& w = *areas().area(n);
        ASSERT_EQ(w.table().bag_count(), 1u);
        EXPECT_EQ(w.order_count(), 0);
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value("K1"));
        ord_create(w, "", {"KOD", "KOD", "", false, false});
        EXPECT_EQ(w.table().bag_count(), 1u);
        areas().close(n);
        n = areas().open(path, "s", {}, 0, true);
        EXPECT_EQ(areas().area(n)->order_count(), 1);
        areas().close(n);
    }
    Table::create(path, kFields);  // without: the table opens without orders
    int n = areas().open(path, "s", {}, 0, true);
    EXPECT_EQ(areas().area(n)->order_count(), 0);
    areas().close(n);
}

// Tags made on a table with no record are written as the trees a build over records that give
// no key leaves (the file's bytes alike), and take the records appended after them in order.
TEST(CdxEmptyTable, TagsMadeWithoutRecordsAreTheTreesABuildLeaves) {
    const std::vector<IndexOnSpec> tags = {{"JEDEN", "kod + str( cena, 10, 2 )", "! deleted()"},
                                           {"DWA", "dtos( data ) + nazwa", "! deleted()"},
                                           {"TRZY", "cena", ""}};
    auto slurp = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    TempDir dir;
    // One table made empty; the other gets a record that no tag keeps (a deleted one, and no
    // tag without a condition) so that its tags are built over it.
    std::string cdx[2];
    for (int built = 0; built < 2; ++built) {
        SCOPED_TRACE(built);
        const std::string path = dir / (built ? "b.dbf" : "e.dbf");
        const int n = areas().create_open(path, kFields, {}, built ? "B" : "E");
        WorkArea& w = *areas().area(n);
        if (built) {
            ASSERT_TRUE(w.append_blank());
            w.delete_record();
        }
        for (size_t i = 0; i + 1 < tags.size(); ++i) ord_create(w, "", tags[i]);
        areas().close(n);
        cdx[built] = slurp(dir / (built ? "b.cdx" : "e.cdx"));
    }
    ASSERT_FALSE(cdx[0].empty());
    EXPECT_EQ(cdx[0], cdx[1]);

    const int n = areas().open(dir / "e.dbf", "E", {.exclusive = true}, 0, true);
    WorkArea& w = *areas().area(n);
    ord_create(w, "", tags.back());  // on a table still empty, beside the tags already there
    const char* kods[] = {"C", "A", "B"};
    for (const char* k : kods) {
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value(k));
    }
    for (int order : {1, 3}) {
        SCOPED_TRACE(order);
        w.set_order(order);
        std::vector<uint32_t> walked;
        for (w.go_top(); !w.eof(); w.skip(1)) walked.push_back(w.recno());
        EXPECT_EQ(walked,
                  (order == 1 ? std::vector<uint32_t>{2, 3, 1} : std::vector<uint32_t>{1, 2, 3}));
    }
    areas().close(n);
}

TEST(CdxFilter, LeadingConditionsGiveAKeyPrefix) {
    struct Case {
        const char* key;
        const char* filter;
        std::optional<std::string> prefix;
    };
    std::vector<Case> cases = {
        {"PRZEDS+ZAKLAD+KOD", "przeds+zaklad == \"0102\" .and. ilosc > 0", "0102"},
        {"PRZEDS+ZAKLAD+KOD", "przeds = '01'", "01"},
        {"PRZEDS+ZAKLAD+KOD", "ilosc > 0 .AND. Przeds + Zaklad = \"0102\"", "0102"},
        {"STAN_MAG->PRZEDS+KOD", "przeds == \"01\"", "01"},
        {"PRZEDS+ZAKLAD+KOD", "zaklad == \"02\"", std::nullopt},         // not a leading part
        {"PRZEDS+ZAKLAD+KOD", "przeds >= \"01\"", std::nullopt},         // not an equality
        {"PRZEDS+ZAKLAD+KOD", "przeds == \"01\" .or. x", std::nullopt},  // not a conjunction
        {"_PL(PRZEDS+KOD)", "przeds == \"01\"", std::nullopt},           // converted keys
        {"PRZEDS+KOD", "przeds == zmienna", std::nullopt},               // not a literal
        {"PRZEDS+KOD", "przeds == \"\"", std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(cdx_filter_prefix(c.key, c.filter), c.prefix);
    }
}

TEST_F(GoodsTable, FilterWithAKeyPrefixWalksOnlyThatPartOfTheOrder) {
    WorkArea& w = area();
    w.set_order("KOD");
    w.set_filter("kod = \"B\" .and. cena > 8");
    EXPECT_EQ(walk_area(), (std::vector<uint32_t>{2, 3, 4}));
    auto* o = dynamic_cast<CdxOrder*>(w.order());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->filter_prefix(), std::optional<std::string>("B"));
    EXPECT_EQ(cmx_key_count(w), 7u);  // counts keep to the scope only
    EXPECT_TRUE(w.seek(Value("B3")));
    EXPECT_FALSE(w.seek(Value("C1"), true));
    EXPECT_TRUE(w.eof());
    w.set_order("KODDESC");
    EXPECT_EQ(walk_area(), (std::vector<uint32_t>{4, 3, 2}));
    w.set_filter("");
    EXPECT_EQ(o->filter_prefix(), std::nullopt);
    EXPECT_EQ(walk_area().size(), 7u);
}

// Key maintenance against a model ----------------------------------------------------------------

// A table of kFields made as `name` in dir and opened alone, with these tags; its area.
int open_with_tags(const TempDir& dir, const char* name, std::initializer_list<IndexOnSpec> tags) {
    const std::string path = dir / (std::string(name) + ".dbf");
    Table::create(path, kFields);
    const int n = areas().open(path, name, {}, 0, true);
    for (const IndexOnSpec& t : tags) ord_create(*areas().area(n), "", t);
    return n;
}

// The records of a tag in its order, the tree checked first.
std::vector<uint32_t> records_in_order(CdxBag& bag, const char* tag) {
    std::vector<uint32_t> out;
    CdxTag& t = bag.find_order(tag)->tag();
    t.check();
    t.for_each([&](std::string_view, uint32_t r) { out.push_back(r); });
    if (t.descending()) std::reverse(out.begin(), out.end());
    EXPECT_EQ(bag.find_order(tag)->key_count(), out.size());
    return out;
}

TEST(CdxMaintenance, RandomWritesKeepEveryTagEqualToTheModel) {
    TempDir dir;
    const int n = open_with_tags(dir, "m",
                                 {{"KOD", "KOD", "", false, false},
                                  {"CENA", "CENA", "", false, false},
                                  {"DATA", "DATA", "", false, true},
                                  {"DROGIE", "KOD+STR(CENA,10,2)", "CENA >= 50", false, false},
                                  {"UNI", "KOD", "", true, false}});
    WorkArea& w = *areas().area(n);
    bool with_deleted_for = expr::find_routine("DELETED") != nullptr;
    if (with_deleted_for) ord_create(w, "", {"ZYWE", "KOD", "!DELETED()", false, false});

    struct Rec {
        std::string kod;
        double cena;
        bool deleted;
    };
    std::vector<Rec> recs;                // index = recno - 1
    std::map<std::string, uint32_t> uni;  // the unique tag: first record that brought the key
    std::mt19937 rng(5);
    auto kod = [&] { return std::string("K").append(std::to_string(rng() % 60)); };
    auto pad = [](std::string s) {
        s.resize(8, ' ');
        return s;
    };
    auto uni_remove = [&](const std::string& k, uint32_t r) {
        auto it = uni.find(k);
        if (it != uni.end() && it->second == r) uni.erase(it);
    };
    auto check = [&](int step) {
        CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
        auto walk = [&](const char* tag) { return records_in_order(bag, tag); };
        auto model = [&](auto key, auto in, bool desc) {
            std::vector<std::pair<decltype(key(recs[0])), uint32_t>> v;
            for (uint32_t r = 1; r <= recs.size(); ++r)
                if (in(recs[r - 1])) v.emplace_back(key(recs[r - 1]), r);
            std::sort(v.begin(), v.end());
            std::vector<uint32_t> out;
            for (auto& e : v) out.push_back(e.second);
            if (desc) std::reverse(out.begin(), out.end());
            return out;
        };
        auto all = [](const Rec&) { return true; };
        EXPECT_EQ(walk("KOD"), model([&](const Rec& x) { return pad(x.kod); }, all, false)) << step;
        EXPECT_EQ(walk("CENA"), model([](const Rec& x) { return x.cena; }, all, false)) << step;
        EXPECT_EQ(walk("DATA"), model([](const Rec& x) { return x.cena; }, all, true)) << step;
        EXPECT_EQ(walk("DROGIE"),
                  model([&](const Rec& x) { return std::make_pair(pad(x.kod), x.cena); },
                        [](const Rec& x) { return x.cena >= 50; }, false))
            << step;
        std::vector<uint32_t> u;
        for (auto& [k, r] : uni) u.push_back(r);
        EXPECT_EQ(walk("UNI"), u) << step;
        if (with_deleted_for) {
            EXPECT_EQ(walk("ZYWE"), model([&](const Rec& x) { return pad(x.kod); },
                                          [](const Rec& x) { return !x.deleted; }, false))
                << step;
        }
    };
    for (int step = 0; step < 600; ++step) {
        int op = recs.size() < 5 ? 0 : static_cast<int>(rng() % 4);
        if (op == 0) {  // append
            Rec x{kod(), static_cast<double>(rng() % 100), false};
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value(x.kod));
            w.put(2, Value(x.cena, 10, 2));
            w.put(3, Value(Date{2460000 + static_cast<int32_t>(x.cena)}));
            w.table().flush_record();
            recs.push_back(x);
            uni.emplace(pad(x.kod), static_cast<uint32_t>(recs.size()));
        } else {
            uint32_t r = 1 + static_cast<uint32_t>(rng() % recs.size());
            w.go_to(r);
            ASSERT_TRUE(w.table().lock_record(r));
            Rec& x = recs[r - 1];
            if (op == 1) {  // key change
                uni_remove(pad(x.kod), r);
                x.kod = kod();
                x.cena = static_cast<double>(rng() % 100);
                w.put(0, Value(x.kod));
                w.put(2, Value(x.cena, 10, 2));
                w.put(3, Value(Date{2460000 + static_cast<int32_t>(x.cena)}));
                uni.emplace(pad(x.kod), r);
            } else if (op == 2) {
                w.delete_record();
                x.deleted = true;
            } else {
                w.recall();
                x.deleted = false;
            }
            w.table().unlock_all();
        }
        if (step % 50 == 49) check(step);
    }
    // A reindex gives the same content (the unique tag: the lowest record of each key).
    CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
    bag.rebuild();
    uni.clear();
    for (uint32_t r = 1; r <= recs.size(); ++r) uni.emplace(pad(recs[r - 1].kod), r);
    check(-1);
    areas().close(n);
}

// A build of every tag at once sorts a tag's keys beside the writing of the tree before it when
// they are many, and after it when they are few: each tag holds its keys in order either way.
TEST(CdxMaintenance, ABuildOfManyAndFewKeysHoldsEveryTagInOrder) {
    TempDir dir;
    const int n = open_with_tags(dir, "b",
                                 {{"KOD", "KOD", "", false, false},
                                  {"CENA", "CENA", "", false, false},
                                  {"DROGIE", "KOD", "CENA >= 95", false, false},
                                  {"DATA", "DATA", "", false, true}});
    WorkArea& w = *areas().area(n);
    constexpr uint32_t kRecords = 6000;
    std::vector<std::pair<std::string, double>> recs;  // index = recno - 1
    for (uint32_t i = 1; i <= kRecords; ++i) {
        ASSERT_TRUE(w.append_blank());
        char kod[9];  // as the field holds it, padded with blanks
        std::snprintf(kod, sizeof kod, "K%-7u", (i * 7919) % 1000);
        const double cena = (i * 31) % 100;
        w.put(0, Value(std::string(kod)));
        w.put(2, Value(cena));
        recs.emplace_back(kod, cena);
    }
    w.table().flush_record();
    CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
    bag.rebuild();
    auto walk = [&](const char* tag) { return records_in_order(bag, tag); };
    auto model = [&](auto key, bool (*in)(double)) {
        std::vector<std::pair<decltype(key(recs[0])), uint32_t>> v;
        for (uint32_t r = 1; r <= recs.size(); ++r)
            if (in(recs[r - 1].second)) v.emplace_back(key(recs[r - 1]), r);
        std::sort(v.begin(), v.end());
        std::vector<uint32_t> out;
        for (auto& e : v) out.push_back(e.second);
        return out;
    };
    const auto kod = [](const std::pair<std::string, double>& x) { return x.first; };
    const auto all = [](double) { return true; };
    EXPECT_EQ(walk("KOD"), model(kod, all));
    EXPECT_EQ(walk("CENA"), model([](const auto& x) { return x.second; }, all));
    const std::vector<uint32_t> drogie = model(kod, [](double c) { return c >= 95; });
    EXPECT_EQ(drogie.size(), kRecords / 20);
    EXPECT_EQ(walk("DROGIE"), drogie);
    // Blank dates: every record under the one key.
    std::vector<uint32_t> data = walk("DATA");
    std::sort(data.begin(), data.end());
    std::vector<uint32_t> every(kRecords);
    for (uint32_t r = 1; r <= kRecords; ++r) every[r - 1] = r;
    EXPECT_EQ(data, every);
    areas().close(n);
}

// A key taken out of a leaf: the next key is compressed against the key before it from then on,
// and may take more bytes than both did. Leaves of text keys "XY" and "XY" + blanks + "Z" (the
// second stored as its last byte, the next pair's first as its leading letter): the first key
// of a pair moved to the end of the tag, or its record deleted under a tag of living records,
// leaves the second one stored whole.
TEST(CdxMaintenance, KeyTakenOutOfAFullLeafSplitsTheLeaf) {
    for (size_t width : {40, 78, 120})
        for (bool exclusive : {true, false})
            for (bool deletion : {false, true}) {
                SCOPED_TRACE(std::to_string(width) + (exclusive ? " exclusive" : " shared") +
                             (deletion ? ", deletion" : ", change"));
                TempDir dir;
                const std::string path = dir / "k.dbf";
                Table::create(path, {{"K", 'C', static_cast<int>(width), 0}});
                int n = areas().open(path, "k", {.exclusive = exclusive});
                WorkArea& w = *areas().area(n);
                ord_create(w, "", {"K", "K", deletion ? "!DELETED()" : "", false, false});
                for (int pair = 0; pair < 52; ++pair) {
                    const std::string xy{static_cast<char>('A' + pair / 26),
                                         static_cast<char>('A' + pair % 26)};
                    for (const std::string& k : {xy, xy + std::string(width - 3, ' ') + "Z"}) {
                        ASSERT_TRUE(w.append_blank());
                        w.put(0, Value(k));
                        w.table().flush_record();
                        w.table().unlock_all();
                    }
                }
                for (uint32_t r = 1; r <= 20; r += 2) {
                    w.go_to(r);
                    ASSERT_TRUE(w.table().lock_record(r));
                    if (deletion)
                        w.delete_record();
                    else
                        w.put(0, Value("ZZ"));
                    w.table().flush_record();
                    w.table().unlock_all();
                }
                areas().close(n);
                n = areas().open(path, "k", {.exclusive = exclusive});
                CdxTag& tag =
                    dynamic_cast<CdxBag*>(areas().area(n)->table().bag(0))->find_order("K")->tag();
                tag.check();
                EXPECT_EQ(tag.count(), deletion ? 94u : 104u);
                zel_test::expect_tags_agree(*areas().area(n));
                areas().close(n);
            }
}

// Appends, key changes and deletions at random over text tags of several widths (and tags of
// living records), in exclusive and in shared use: every tag holds what the table says after
// every write, and once the table is opened again.
TEST(CdxMaintenance, RandomWritesOverWideKeysKeepEveryTag) {
    const std::vector<FieldDef> fields = {{"A", 'C', 40, 0}, {"B", 'C', 78, 0}, {"C", 'C', 120, 0}};
    for (bool exclusive : {true, false})
        for (uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE(std::string(exclusive ? "exclusive" : "shared") + " seed " +
                         std::to_string(seed));
            TempDir dir;
            const std::string path = dir / "r.dbf";
            Table::create(path, fields);
            int n = areas().open(path, "r", {.exclusive = exclusive});
            WorkArea& w = *areas().area(n);
            ord_create(w, "", {"A", "A", "", false, false});
            ord_create(w, "", {"B", "B", "", false, false});
            ord_create(w, "", {"C", "C", "", false, false});
            ord_create(w, "", {"BZYWE", "B", "!DELETED()", false, false});
            ord_create(w, "", {"CA", "LEFT(C,60)+A", "!DELETED()", false, false});
            zel_test::RandomWrites plan;
            plan.appends = 300;
            plan.changes = 300;
            plan.deletes = 60;
            plan.seed = seed;
            // One or two letters of a few, at the start or with a last letter at the field's end.
            plan.fill = [&](WorkArea& a, std::mt19937& rng) {
                for (int f = 0; f < 3; ++f) {
                    const size_t len = static_cast<size_t>(fields[f].length);
                    std::string v(1 + rng() % 2, ' ');
                    for (char& c : v) c = static_cast<char>('A' + rng() % 3);
                    if (rng() % 2) v += std::string(len - v.size() - 1, ' ') + "Z";
                    a.put(f, Value(v));
                }
            };
            zel_test::random_writes_keep_tags(n, plan);
        }
}

// An index file cut to nothing by another process under a table open in shared use (its first
// page mapped): a move, a seek and a write each end in an error naming the index file, never a
// bus error; the mapping of the cut file is not kept for its next opening.
TEST(CdxDamage, AnIndexCutUnderASharedTableIsDamageNotACrash) {
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        TempDir dir;
        const std::string path = dir / "K.dbf";
        const std::string cdx = dir / "K.cdx";
        Table::create(path, kFields, {.structural_index = true});
        {
            int n = areas().open(path, "k", {}, 0, true);
            WorkArea& w = *areas().area(n);
            ord_create(w, "", {"KOD", "KOD", "", false, false});
            for (int i = 1; i <= 40; ++i) {
                ASSERT_TRUE(w.append_blank());
                w.put(0, Value("K" + std::to_string(i)));
            }
            areas().close(n);
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            int rc = 3;
            try {
                int n = areas().open(path, "k", {}, 0, true);
                WorkArea& w = *areas().area(n);
                w.set_order(1);
                w.go_top();
                w.skip(1);
                if (::truncate(cdx.c_str(), 0) != 0) ::_exit(4);
                try {
                    if (step == 0) w.skip(1);
                    if (step == 1) w.seek(Value("K3"));
                    if (step == 2) {
                        if (!w.table().lock_record(w.recno())) ::_exit(6);
                        w.put(0, Value("K99"));
                        w.table().flush_record();
                    }
                    rc = 7;  // went on as if nothing had happened
                } catch (const FileError& e) {
                    rc = std::string(e.path()) == cdx ? 0 : 2;
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                rc = 5;
            }
            ::_exit(rc);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Exit 1: a bus error the sanitizer's handler caught; 7: no error at all.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Several processes ------------------------------------------------------------------------------

TEST(CdxMaintenance, ProcessesAppendingAndChangingKeysAtOnce) {
    TempDir dir;
    std::string path = dir / "p.dbf";
    Table::create(path, kFields, {.structural_index = true});
    {
        int n = areas().open(path, "p", {}, 0, true);
        WorkArea& w = *areas().area(n);
        ord_create(w, "", {"KOD", "KOD", "", false, false});
        ord_create(w, "", {"CENA", "CENA", "", false, true});
        areas().close(n);
    }
    const int procs = 3, per = 120;
    std::vector<pid_t> kids;
    for (int p = 0; p < procs; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int rc = 0;
            try {
                int n = areas().open(path, "p", {}, 0, true);
                Table* t = &areas().area(n)->table();
                std::vector<uint32_t> mine;
                for (int i = 0; i < per; ++i) {
                    if (!t->append_blank()) {
                        --i;
                        continue;
                    }
                    mine.push_back(t->recno());
                    t->put(0, Value("P" + std::to_string(p) + "_" + std::to_string(i)));
                    t->put(2, Value(static_cast<double>(p * 1000 + i), 10, 2));
                    t->flush_record();
                    t->unlock_all();
                    if (i % 4 == 3) {  // change the key of an earlier record of this process
                        uint32_t r = mine[mine.size() - 3];
                        while (!t->lock_record(r)) ::usleep(1000);
                        t->go_to(r);
                        t->put(0, Value("Z" + std::to_string(r)));
                        t->flush_record();
                        t->unlock_all();
                    }
                }
                areas().close(n);
            } catch (const std::exception& e) {
                fprintf(stderr, "child %d: %s\n", p, e.what());
                rc = 1;
            }
            ::_exit(rc);
        }
        kids.push_back(pid);
    }
    for (pid_t k : kids) {
        int st = 0;
        ::waitpid(k, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    // Every tag holds exactly the live records, in key order.
    auto t = Table::open(path);
    uint32_t count = t->record_count();
    EXPECT_EQ(count, static_cast<uint32_t>(procs * per));
    std::set<std::pair<std::string, uint32_t>> kod;
    std::vector<std::pair<double, uint32_t>> cena;
    for (uint32_t r = 1; r <= count; ++r) {
        t->go_to(r);
        kod.insert({t->get(0).str(), r});
        cena.emplace_back(t->get(2).num(), r);
    }
    std::sort(cena.begin(), cena.end());
    auto* bag = dynamic_cast<CdxBag*>(t->bag(0));
    ASSERT_NE(bag, nullptr);
    std::vector<std::pair<std::string, uint32_t>> got;
    bag->find_order("KOD")->tag().check();
    bag->find_order("KOD")->tag().for_each(
        [&](std::string_view k, uint32_t r) { got.emplace_back(std::string(k), r); });
    using KeyRec = std::pair<std::string, uint32_t>;
    EXPECT_EQ(got, std::vector<KeyRec>(kod.begin(), kod.end()));
    bag->find_order("CENA")->tag().set_key_type(CdxKeyType::Numeric);  // no area to learn it
    bag->find_order("CENA")->tag().check();
    std::vector<uint32_t> cgot, cwant;
    bag->find_order("CENA")->tag().for_each(
        [&](std::string_view, uint32_t r) { cgot.push_back(r); });
    for (auto& e : cena) cwant.push_back(e.second);
    EXPECT_EQ(cgot, cwant);
}

// A tag keyed on a memo field's text follows a change of the text that the memo file takes
// where the old text stands: the record keeps its block number, so no byte of the record
// changes. Whether this run wrote the record before (its keys kept) or only read it, whether
// another field changed first or the text changed twice, the old key goes, the new one comes.
TEST(CdxMemoKey, TextRewrittenInPlaceMovesTheKey) {
    struct Case {
        const char* name;
        bool reopen;     // the record only read by this run before the change
        bool kod_first;  // another field changed first
        bool twice;      // the text rewritten once more before the record is written
    };
    const Case cases[] = {{"read only", true, false, false},
                          {"written before", false, false, false},
                          {"other field first", true, true, false},
                          {"text twice", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "NOTES.DBF";
        Table::create(path, {{"KOD", 'C', 8, 0}, {"NOTES", 'M', 10, 0}},
                      {.structural_index = true});
        int n = areas().open(path, "notes", {}, 0, true);
        for (const char* kod : {"A1", "B1"}) {
            ASSERT_TRUE(areas().area(n)->append_blank());
            areas().area(n)->put(0, Value(kod));
            areas().area(n)->put(1, Value(std::string(kod) + " first text"));
        }
        areas().area(n)->table().flush_record();
        ord_create(*areas().area(n), "", {"NOTES", "LEFT(NOTES, 12)", "", false, false});
        ord_create(*areas().area(n), "", {"KOD", "KOD", "", false, false});
        if (c.reopen) {
            areas().close(n);
            n = areas().open(path, "notes", {}, 0, true);
        }
        WorkArea& w = *areas().area(n);
        w.go_to(1);
        ASSERT_TRUE(w.table().lock_record(1));
        if (c.kod_first) w.put(0, Value("A2"));
        const std::string before(w.table().image());
        if (c.twice) w.put(1, Value(std::string("A1 third text")));
        w.put(1, Value(std::string("A1 other text")));
        EXPECT_EQ(std::string(w.table().image()), before);  // the same block
        w.table().flush_record();
        w.table().unlock_record(1);
        ASSERT_TRUE(w.set_order("NOTES"));
        EXPECT_TRUE(w.seek(Value("A1 other tex")));
        EXPECT_EQ(w.recno(), 1u);
        EXPECT_FALSE(w.seek(Value("A1 first")));
        EXPECT_FALSE(w.seek(Value("A1 third")));
        EXPECT_EQ(cmx_key_count(w), 2u);
        ASSERT_TRUE(w.set_order("KOD"));
        EXPECT_TRUE(w.seek(Value(c.kod_first ? "A2" : "A1")));
        EXPECT_EQ(w.recno(), 1u);
        areas().close(n);
    }
}

// Key upkeep put off -----------------------------------------------------------------------------

// Random appends (blank ones filled, and copies of a record as whole images), key changes,
// deletions and recalls on the current record of w; the same seed gives the same writes.
void random_write(WorkArea& w, std::mt19937& rng) {
    const uint32_t n = w.table().record_count();
    const int op = n < 5 ? 0 : static_cast<int>(rng() % 5);
    const std::string kod = "K" + std::to_string(rng() % 8);  // many equal keys
    const double cena = static_cast<double>(rng() % 100);
    const uint32_t r = n == 0 ? 0 : 1 + static_cast<uint32_t>(rng() % n);
    if (op == 4) {
        w.go_to(r);
        const std::string image(w.table().image());
        ASSERT_TRUE(w.table().append_image(image));
        return;
    }
    if (op == 0) {
        ASSERT_TRUE(w.append_blank());
    } else {
        w.go_to(r);
        if (!w.table().exclusive()) {
            ASSERT_TRUE(w.table().lock_record(r));
        }
    }
    if (op <= 1) {
        w.put(0, Value(kod));
        w.put(2, Value(cena, 10, 2));
    } else if (op == 2) {
        w.delete_record();
    } else {
        w.recall();
    }
    w.table().flush_record();
    if (!w.table().exclusive()) w.table().unlock_all();
}

// Every entry of every tag of the table's index, in stored order, each tag checked whole.
std::vector<std::vector<std::pair<std::string, uint32_t>>> stored_entries(WorkArea& w) {
    std::vector<std::vector<std::pair<std::string, uint32_t>>> out;
    CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
    for (size_t i = 0; i < bag.order_count(); ++i) {
        CdxOrder& o = *dynamic_cast<CdxOrder*>(bag.order(i));
        o.key_count();  // the order made ready, as any use of it makes it, before its tag is read
        CdxTag& t = o.tag();
        t.check();
        out.emplace_back();
        t.for_each([&](std::string_view k, uint32_t r) { out.back().emplace_back(k, r); });
    }
    return out;
}

// Twin tables of the same four tags (KOD; CENA descending; DROGIE under a condition; ZYWE of
// the live records), each standing on `order`: the first is the one whose upkeep is put off.
void open_twins(const TempDir& dir, bool exclusive, int order, int (&area)[2]) {
    for (int i = 0; i < 2; ++i) {
        const std::string path = dir / (i == 0 ? "put_off.dbf" : "upkept.dbf");
        Table::create(path, kFields);
        area[i] = areas().open(path, i == 0 ? "put_off" : "upkept", {.exclusive = exclusive});
        WorkArea& w = *areas().area(area[i]);
        ord_create(w, "", {"KOD", "KOD", "", false, false});
        ord_create(w, "", {"CENA", "CENA", "", false, true});
        ord_create(w, "", {"DROGIE", "KOD+STR(CENA,10,2)", "CENA >= 50", false, false});
        ord_create(w, "", {"ZYWE", "KOD", "!DELETED()", false, false});
        w.set_order(order);
    }
}

// The table of area `n` closed and opened again exclusively (n is its new area).
WorkArea* reopened(int& n) {
    const std::string path = areas().area(n)->table().path();
    areas().close(n);
    n = areas().open(path, "put_off", {.exclusive = true});
    return areas().area(n);
}

// A case's use of the put-off twin (of both, when the use is a write), then the put-off table
// closed and opened again when the case says so; the put-off twin as it then stands.
WorkArea* used(const std::function<void(WorkArea&)>& use, bool on_both, bool reopen,
               int (&area)[2]) {
    for (int i = 0; i < (on_both ? 2 : 1); ++i) {
        AreaGuard g(area[i]);
        use(*areas().area(area[i]));
    }
    return reopen ? reopened(area[0]) : areas().area(area[0]);
}

// Fifty more writes to both twins, after which they still agree; then both are closed.
void write_on_and_close(int (&area)[2], std::mt19937 (&rng)[2]) {
    for (int i = 0; i < 2; ++i)
        for (int step = 0; step < 50; ++step) random_write(*areas().area(area[i]), rng[i]);
    EXPECT_EQ(stored_entries(*areas().area(area[0])), stored_entries(*areas().area(area[1])));
    areas().close(area[0]);
    areas().close(area[1]);
}

// Two tables of the same records and tags, one with its key upkeep put off, take the same
// writes; a use of the put-off one builds its tags, which then hold what the other's upkeep
// gave it, entry for entry and in the same order (equal keys in record order), and its upkeep
// goes on record by record after that. What builds them: a move or a seek through an order, a
// key count, a flush, the close; an emptying builds them empty. In shared use nothing is put
// off.
TEST(CdxDeferredUpkeep, TagsBuiltAtTheirFirstUseHoldWhatUpkeepGives) {
    struct Case {
        const char* name;
        bool exclusive;
        std::function<void(WorkArea&)> use;  // of the put-off table
        bool reopen = false;                 // closed and opened again
        bool on_both = false;                // the use is a write: the twin takes it too
    };
    const Case cases[] = {
        {"top", true, [](WorkArea& w) { w.go_top(); }},
        {"skip", true, [](WorkArea& w) { w.go_to(3), w.skip(1); }},
        {"seek", true, [](WorkArea& w) { w.seek(Value("K3")); }},
        {"count", true, [](WorkArea& w) { cmx_key_count(w); }},
        {"flush", true, [](WorkArea& w) { w.table().flush(); }},
        {"close", true, [](WorkArea&) {}, true},
        {"zap", true, [](WorkArea& w) { w.table().zap(); }, false, true},
        {"shared", false, [](WorkArea& w) { w.go_top(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        int area[2];
        open_twins(dir, c.exclusive, 1, area);
        WorkArea* put_off = areas().area(area[0]);
        WorkArea& upkept = *areas().area(area[1]);
        std::mt19937 rng[2] = {std::mt19937(7), std::mt19937(7)};
        for (int i = 0; i < 2; ++i)
            for (int step = 0; step < 20; ++step) random_write(*areas().area(area[i]), rng[i]);
        ASSERT_EQ(put_off->table().defer_orders(), c.exclusive);
        for (int i = 0; i < 2; ++i)
            for (int step = 0; step < 400; ++step) random_write(*areas().area(area[i]), rng[i]);
        EXPECT_EQ(put_off->table().orders_deferred(), c.exclusive);
        put_off = used(c.use, c.on_both, c.reopen, area);
        EXPECT_FALSE(put_off->table().orders_deferred());
        EXPECT_EQ(stored_entries(*put_off), stored_entries(upkept));
        write_on_and_close(area, rng);
    }
}

// The same twins with the upkeep of single orders put off (the price tags: one of them the
// order the table stands on), the others kept up: a use of a kept order leaves the put-off ones
// as they are, and a use of one of them builds that one alone; a flush, the close or an
// emptying builds them all. Each then holds what the twin's upkeep gave it and is kept up record
// by record after that, the records written while it was put off included. In shared use
// nothing is put off.
TEST(CdxDeferredUpkeep, OrdersPutOffAloneAreBuiltAtTheirOwnFirstUse) {
    struct Case {
        const char* name;
        bool exclusive;
        std::function<void(WorkArea&)> use;  // of the put-off table
        std::vector<bool> still_put_off;     // CENA, DROGIE after the use
        bool reopen = false;
        bool on_both = false;
    };
    const Case cases[] = {
        {"seek in a kept order",
         true,
         [](WorkArea& w) {
             w.set_order(1);
             w.seek(Value("K3"));
             w.skip(1);
         },
         {true, true}},
        {"top of a put-off order",
         true,
         [](WorkArea& w) {
             w.set_order(2);
             w.go_top();
         },
         {false, true}},
        {"skip in a put-off order",
         true,
         [](WorkArea& w) {
             w.set_order(3);
             w.go_to(3);
             w.skip(1);
         },
         {true, false}},
        {"count",
         true,
         [](WorkArea& w) {
             w.set_order(2);
             cmx_key_count(w);
         },
         {false, true}},
        {"flush", true, [](WorkArea& w) { w.table().flush(); }, {false, false}},
        {"close", true, [](WorkArea&) {}, {false, false}, true},
        {"zap", true, [](WorkArea& w) { w.table().zap(); }, {false, false}, false, true},
        {"shared", false, [](WorkArea& w) { w.go_top(); }, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        int area[2];
        open_twins(dir, c.exclusive, 3, area);
        WorkArea* put_off = areas().area(area[0]);
        WorkArea& upkept = *areas().area(area[1]);
        const auto put_off_orders = [&] {
            CdxBag& bag = *dynamic_cast<CdxBag*>(put_off->table().bag(0));
            return std::vector<bool>{bag.find_order("CENA")->upkeep_put_off(),
                                     bag.find_order("DROGIE")->upkeep_put_off()};
        };
        std::mt19937 rng[2] = {std::mt19937(11), std::mt19937(11)};
        for (int i = 0; i < 2; ++i)
            for (int step = 0; step < 20; ++step) random_write(*areas().area(area[i]), rng[i]);
        EXPECT_EQ(put_off->table().put_off_order("CENA"), c.exclusive);
        EXPECT_EQ(put_off->table().put_off_order("drogie"), c.exclusive);
        EXPECT_FALSE(put_off->table().put_off_order("BRAK"));
        for (int i = 0; i < 2; ++i)
            for (int step = 0; step < 400; ++step) random_write(*areas().area(area[i]), rng[i]);
        EXPECT_EQ(put_off_orders(), std::vector<bool>(2, c.exclusive));
        put_off = used(c.use, c.on_both, c.reopen, area);
        EXPECT_EQ(put_off_orders(), c.still_put_off);
        // The orders built hold what upkeep gave; those still put off are built to compare.
        const auto kept_now = stored_entries(upkept);
        {
            AreaGuard g(put_off->number());
            const auto built = stored_entries(*put_off);
            ASSERT_EQ(built.size(), kept_now.size());
            for (size_t i = 0; i < built.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(built[i], kept_now[i]);
            }
        }
        EXPECT_EQ(put_off_orders(), std::vector<bool>(2, false));
        write_on_and_close(area, rng);
    }
}

// An index file of its own (not the table's) whose upkeep was put off, closed with the table
// left open and opened again: it holds every record written meanwhile. Record 1 (B1) is in
// the tag from its making; then C1 and A1 are appended and record 1 becomes D1, so the tag
// walks A1 (3), C1 (2), D1 (1).
TEST(CdxDeferredUpkeep, AnIndexFileClosedWhileItsUpkeepIsPutOffHoldsEveryRecord) {
    struct Case {
        const char* name;
        std::function<bool(Table&)> put_off;
    };
    const Case cases[] = {
        {"one order", [](Table& t) { return t.put_off_order("EKOD"); }},
        {"every order", [](Table& t) { return t.defer_orders(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "goods.dbf";
        const std::string extra = dir / "extra.cdx";
        Table::create(path, kFields);
        const int n = areas().open(path, "goods", {.exclusive = true});
        WorkArea& w = *areas().area(n);
        {
            AreaGuard g(n);
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value("B1"));
            w.table().flush_record();
            ord_create(w, extra, {"EKOD", "KOD", "", false, false});
            ASSERT_TRUE(c.put_off(w.table()));
            for (const char* kod : {"C1", "A1"}) {
                ASSERT_TRUE(w.append_blank());
                w.put(0, Value(kod));
            }
            w.go_to(1);
            w.put(0, Value("D1"));
            w.table().flush_record();
            close_ind(w);
            ord_list_add(w, extra);
            ASSERT_TRUE(w.set_order("EKOD"));
            std::vector<uint32_t> walk;
            w.go_top();
            for (int guard = 0; !w.eof() && guard < 10; ++guard) {
                walk.push_back(w.recno());
                w.skip(1);
            }
            EXPECT_EQ(walk, (std::vector<uint32_t>{3, 2, 1}));
            EXPECT_EQ(cmx_key_count(w), 3u);
        }
        areas().close(n);
    }
}

// A work table of the reports' kind: tags of collated concatenations with STR of a number, FOR
// ! DELETED(), one unique, one descending, one numeric and one whose key only the expression
// machinery evaluates (TRIM), over rows appended customer after customer with Polish letters,
// repeated keys and deleted rows. Built in one pass after the rows were written with the upkeep
// put off, every tag holds what the twin's record-by-record upkeep gave, and the collated tags
// hold the entries worked out here from the fields: every record not deleted, by key and then
// record number (the unique one: the first record of each key).
TEST(CdxDeferredUpkeep, CollatedWorkTableTagsBuiltInOnePassHoldWhatUpkeepGives) {
    const std::vector<FieldDef> fields = {{"RODZAJ", 'C', 1, 0},   {"SKROT", 'C', 10, 0},
                                          {"KONTRAHENT", 'C', 6, 0}, {"NAZWA", 'C', 40, 0},
                                          {"MATERIAL", 'C', 13, 0}, {"MAGAZYN", 'N', 3, 0},
                                          {"ILOSC", 'N', 13, 5}};
    const IndexOnSpec tags[] = {
        {"JEDEN", "_pl( kontrahent + rodzaj + material + str( magazyn, 3 ))", "! DELETED()",
         false, false},
        {"TRZY", "_pl( nazwa + rodzaj + material + str( magazyn, 3 ))", "! DELETED ()", false,
         false},
        {"CZTERY", "_pl( skrot + str( magazyn, 3 ) + material )", "! DELETED()", true, false},
        {"MALE", "_pl( nazwa )", "ilosc < 0", false, true},
        {"ILOSC", "ilosc", "", false, false},
        {"OBCIETE", "_pl( trim( nazwa ) + kontrahent )", "! DELETED()", false, false},
    };
    const char* const names[] = {"Z`ro`dl`o", "z`ro`dl`o Sp.", "A`ster", "Ol`o`wek", "ol`owek",
                                 "Ce`gi", "Zawo`r", "Z`ar", "x`ar", "S`ruba", "Sruba", "Lampa"};
    // Fewer rows than the build sorts on threads of their own, and more: the sorts of several
    // tags then run beside the writing of the trees before them.
    for (const size_t wanted : {size_t{3000}, size_t{9000}}) {
        SCOPED_TRACE(wanted);
        TempDir dir;
        int area[2];
        for (int i = 0; i < 2; ++i) {
            const std::string path = dir / (i == 0 ? "put_off.dbf" : "upkept.dbf");
            Table::create(path, fields);
            area[i] = areas().open(path, i == 0 ? "put_off" : "upkept", {.exclusive = true});
            for (const IndexOnSpec& t : tags) ord_create(*areas().area(area[i]), "", t);
            areas().area(area[i])->set_order(1);
        }
        WorkArea& put_off = *areas().area(area[0]);
        WorkArea& upkept = *areas().area(area[1]);
        ASSERT_TRUE(put_off.table().defer_orders());
        struct Row {
            std::string rodzaj, skrot, kontrahent, nazwa, material;
            int magazyn;
            double ilosc;
            bool deleted;
        };
        std::vector<Row> rows;
        std::mt19937 rng(5);
        for (int customer = 0; rows.size() < wanted; ++customer) {
            const std::string kontrahent = std::to_string(100000 + customer * 37 % 900);
            const std::string skrot = text::_p(names[rng() % std::size(names)]).substr(0, 10);
            const std::string nazwa = text::_p(std::string(names[rng() % std::size(names)]) + " " +
                                               names[rng() % std::size(names)]);
            for (int n = 1 + static_cast<int>(rng() % 60); n > 0; --n) {
                Row r{rng() % 4 == 0 ? "" : "1",
                      skrot,
                      kontrahent,
                      nazwa,
                      "59" + std::to_string(rng() % 40),
                      static_cast<int>(rng() % 1000) - 5,
                      static_cast<double>(static_cast<int>(rng() % 2000) - 1000) / 8.0,
                      rng() % 9 == 0};
                rows.push_back(r);
            }
        }
        for (int i = 0; i < 2; ++i) {
            WorkArea& w = *areas().area(area[i]);
            for (const Row& r : rows) {
                ASSERT_TRUE(w.append_blank());
                w.put(0, Value(r.rodzaj));
                w.put(1, Value(r.skrot));
                w.put(2, Value(r.kontrahent));
                w.put(3, Value(r.nazwa));
                w.put(4, Value(r.material));
                w.put(5, Value(static_cast<double>(r.magazyn), 3, 0));
                w.put(6, Value(r.ilosc, 13, 5));
                if (r.deleted) w.delete_record();
                w.table().flush_record();
            }
        }
        EXPECT_TRUE(put_off.table().orders_deferred());
        {
            AreaGuard g(put_off.number());
            put_off.go_top();
        }
        ASSERT_FALSE(put_off.table().orders_deferred());
        const auto built = stored_entries(put_off);
        EXPECT_EQ(built, stored_entries(upkept));
        // The collated tags worked out from the rows.
        auto pad = [](std::string s, size_t n) {
            s.resize(n, ' ');
            return s;
        };
        auto str3 = [](int v) {
            char b[8];
            std::snprintf(b, sizeof b, "%3d", v);
            return std::string(b);
        };
        std::vector<std::pair<std::string, uint32_t>> jeden, trzy, cztery;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            if (r.deleted) continue;
            const uint32_t recno = static_cast<uint32_t>(i + 1);
            std::string k = pad(r.kontrahent, 6);
            k += pad(r.rodzaj, 1);
            k += pad(r.material, 13);
            k += str3(r.magazyn);
            jeden.emplace_back(text::_pl(k), recno);
            k = pad(r.nazwa, 40);
            k += pad(r.rodzaj, 1);
            k += pad(r.material, 13);
            k += str3(r.magazyn);
            trzy.emplace_back(text::_pl(k), recno);
            k = pad(r.skrot, 10);
            k += str3(r.magazyn);
            k += pad(r.material, 13);
            cztery.emplace_back(text::_pl(k), recno);
        }
        for (auto* v : {&jeden, &trzy, &cztery}) std::sort(v->begin(), v->end());
        cztery.erase(std::unique(cztery.begin(), cztery.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     cztery.end());
        ASSERT_EQ(built.size(), std::size(tags));
        EXPECT_EQ(built[0], jeden);
        EXPECT_EQ(built[1], trzy);
        EXPECT_EQ(built[2], cztery);
        EXPECT_LT(cztery.size(), jeden.size());  // the rows repeat keys of the unique tag
        areas().close(area[0]);
        areas().close(area[1]);
    }
}
// The one-pass build over the record bytes, each kind of key and condition it takes apart:
// a plain field with no condition and with the deletion test, _PL of a literal, LEFT, IIF and
// STR in another decimals than the field's with UPPER of _PL and SUBSTR of _PL after it under a
// condition on a field, DTOS of dates (blank ones too), STR of a number cut to a width it does
// not fit and of numbers stored in a form STR does not write, a numeric key of the deleted
// records. The rows are appended as whole images (some deleted) with the upkeep put off, and
// each tag holds what its twin's record-by-record upkeep gave; four are worked out here.
TEST(CdxDeferredUpkeep, EveryPieceOfAKeyBuiltFromTheRecordBytesHoldsWhatUpkeepGives) {
    const std::vector<FieldDef> fields = {{"KOD", 'C', 6, 0},    {"RODZAJ", 'C', 1, 0},
                                          {"NAZWA", 'C', 30, 0}, {"MAGAZYN", 'N', 3, 0},
                                          {"ILOSC", 'N', 13, 5}, {"DATA", 'D', 8, 0}};
    const IndexOnSpec tags[] = {
        {"KOD", "kod", "", false, false},
        {"KODY", "kod", "! DELETED()", false, false},
        {"MIESZANY",
         "_pl( \"ab\" + left( nazwa, 5 ) + iif( rodzaj == \"1\", \"T\", \"N\" ) + "
         "str( ilosc, 9, 3 ) ) + upper( _pl( kod ) ) + substr( _pl( nazwa ), 3, 4 )",
         "rodzaj == \"1\" .AND. ! DELETED()", false, false},
        {"DATY", "dtos( data ) + _pl( kod )", "! DELETED ()", false, false},
        {"MAG", "str( magazyn, 2 ) + kod", "", false, false},
        {"MAG3", "_pl( str( magazyn, 3 ) + kod )", "! DELETED()", false, false},
        {"USUNIETE", "ilosc", "DELETED()", false, false},
    };
    const char* const names[] = {"Z`ro`dl`o", "z`ro`dl`o Sp.", "A`ster", "Ol`o`wek",
                                 "ol`owek",   "Ce`gi",         "Zawo`r", "Z`ar",
                                 "S`ruba",    "Lampa",         "Pl`yta"};
    // Stored forms of the warehouse number: as STR writes them, and others that read as the
    // same numbers.
    const struct {
        const char* raw;
        int value;
    } magazyny[] = {{"  7", 7}, {"-12", -12}, {"305", 305}, {"012", 12},
                    {"  0", 0}, {" 99", 99},  {"007", 7},   {"   ", 0}};
    TempDir dir;
    int area[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = dir / (i == 0 ? "put_off.dbf" : "upkept.dbf");
        Table::create(path, fields);
        area[i] = areas().open(path, i == 0 ? "put_off" : "upkept", {.exclusive = true});
        for (const IndexOnSpec& t : tags) ord_create(*areas().area(area[i]), "", t);
        areas().area(area[i])->set_order(1);
    }
    WorkArea& put_off = *areas().area(area[0]);
    WorkArea& upkept = *areas().area(area[1]);
    ASSERT_TRUE(put_off.table().defer_orders());
    struct Row {
        std::string kod, rodzaj, nazwa;
        int magazyn;
        int ilosc8;        // ILOSC times 8
        std::string data;  // the stored date, or blanks
        bool deleted;
    };
    const std::vector<Field>& f = put_off.table().fields();
    const size_t length = static_cast<size_t>(f.back().offset + f.back().length);
    std::vector<Row> rows;
    std::mt19937 rng(3);
    for (int n = 0; n < 1500; ++n) {
        const auto& m = magazyny[rng() % std::size(magazyny)];
        Row r{std::to_string(100 + rng() % 50),
              rng() % 3 == 0 ? "2" : "1",
              text::_p(std::string(names[rng() % std::size(names)]) + " " +
                       names[rng() % std::size(names)]),
              m.value,
              static_cast<int>(rng() % 2000) - 1000,
              rng() % 5 == 0
                  ? std::string(8, ' ')
                  : "2024" + std::to_string(10 + rng() % 3) + std::to_string(10 + rng() % 19),
              rng() % 7 == 0};
        std::string image(length, ' ');
        if (r.deleted) image[0] = '*';
        encode_field(f[0], Value(r.kod), image.data() + f[0].offset);
        encode_field(f[1], Value(r.rodzaj), image.data() + f[1].offset);
        encode_field(f[2], Value(r.nazwa), image.data() + f[2].offset);
        std::memcpy(image.data() + f[3].offset, m.raw, 3);
        encode_field(f[4], Value(r.ilosc8 / 8.0, 13, 5), image.data() + f[4].offset);
        std::memcpy(image.data() + f[5].offset, r.data.data(), 8);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(areas().area(area[i])->append_image(image));
        rows.push_back(r);
    }
    EXPECT_TRUE(put_off.table().orders_deferred());
    {
        AreaGuard g(put_off.number());
        put_off.go_top();
    }
    ASSERT_FALSE(put_off.table().orders_deferred());
    const auto built = stored_entries(put_off);
    EXPECT_EQ(built, stored_entries(upkept));
    auto pad = [](std::string s, size_t n) {
        s.resize(n, ' ');
        return s;
    };
    auto fmt = [](const char* f, auto v) {
        char b[32];
        std::snprintf(b, sizeof b, f, v);
        return std::string(b);
    };
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return s;
    };
    std::vector<std::pair<std::string, uint32_t>> mieszany, daty, mag, mag3;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const uint32_t recno = static_cast<uint32_t>(i + 1);
        const std::string nazwa = pad(r.nazwa, 30);
        mag.emplace_back(
            (r.magazyn > 99 || r.magazyn < -9 ? std::string("**") : fmt("%2d", r.magazyn)) +
                pad(r.kod, 6),
            recno);
        if (r.deleted) continue;
        mag3.emplace_back(text::_pl(fmt("%3d", r.magazyn) + pad(r.kod, 6)), recno);
        daty.emplace_back(r.data + text::_pl(pad(r.kod, 6)), recno);
        if (r.rodzaj != "1") continue;
        // The number with a point whatever the locale: eighths have three decimals exactly.
        char num[16];
        const auto end =
            std::to_chars(num, num + sizeof num, r.ilosc8 / 8.0, std::chars_format::fixed, 3).ptr;
        const std::string ilosc = std::string(num, end);
        std::string k = "ab" + nazwa.substr(0, 5);
        k += "T";
        k += std::string(9 - ilosc.size(), ' ') + ilosc;
        k = text::_pl(k);
        k += upper(text::_pl(pad(r.kod, 6)));
        k += text::_pl(nazwa).substr(2, 4);
        mieszany.emplace_back(k, recno);
    }
    for (auto* v : {&mieszany, &daty, &mag, &mag3}) std::sort(v->begin(), v->end());
    ASSERT_EQ(built.size(), std::size(tags));
    EXPECT_EQ(built[2], mieszany);
    EXPECT_EQ(built[3], daty);
    EXPECT_EQ(built[4], mag);
    EXPECT_EQ(built[5], mag3);
    EXPECT_EQ(built[0].size(), rows.size());
    EXPECT_EQ(built[1].size() + built[6].size(), rows.size());
    areas().close(area[0]);
    areas().close(area[1]);
}


}  // namespace
}  // namespace platform::db
