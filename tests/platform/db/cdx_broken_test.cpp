// A tag left broken by another program's writer killed inside its appends (keys out of order, a
// leaf link back to an earlier page, a parent key unlike its child's last), with no busy mark to
// say so: the table is made here, a record appended by an outside runtime that leaves the tags
// alone, and the index's pages damaged the way that writer leaves them. This program notices
// the break while it reads or changes the tag, builds the tags again from the table (says so on
// the screen and in the event log) and goes on; the check of the tags finds the break too, and
// a reader of the bytes alone reads the tag whole afterwards, the outside record in it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/events.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_page.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/db/tag_check.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/schema.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "tests/platform/db/cdx_data/outside_reader.h"
#include "tests/platform/db/db_testing.h"
#include "tests/support/other_station.h"

namespace platform::db {
namespace {

using cdx_test::Entry;
using cdx_test::OutsideReader;
using testing::EventLog;
using testing::events;
using testing::slurp;
using testing::spit;
using testing::TempFolder;

constexpr size_t kKeyLen = 40;
constexpr uint32_t kRecords = 1000;

std::string padded(std::string k) {
    k.resize(kKeyLen, ' ');
    return k;
}

// The table TOWARY (KOD C40, ILE N5) with its structural tag KOD, of kRecords records (or
// `records`) of random keys, written by this program; the keys by record number (from 1).
std::vector<std::string> make_goods(const std::string& path, uint32_t records = kRecords) {
    Table::create(path, {{"KOD", 'C', 40, 0}, {"ILE", 'N', 5, 0}}, {.structural_index = true});
    const int n = areas().open(path, "g", {}, 0, true);
    WorkArea& w = *areas().area(n);
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    std::mt19937 rng(11);
    std::vector<std::string> keys{""};
    for (uint32_t r = 1; r <= records; ++r) {
        std::string k;
        for (int i = 0; i < 24; ++i) k += static_cast<char>('A' + rng() % 26);
        EXPECT_TRUE(w.append_blank());
        w.put(0, Value(k));
        w.put(1, Value(static_cast<double>(r % 100), 5, 0));
        keys.push_back(padded(k));
    }
    areas().close(n);
    return keys;
}

// A record appended by an outside runtime that keeps no index (the tag is left without it).
void append_outside(const std::string& path, const std::string& kod) {
    int rc = 0;
    const std::string said = testing::run(
        {"/usr/bin/perl", "-MXBase", "-e",
         "my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
         "$t->set_record($t->last_record + 1, $ARGV[1], 7) or die $t->errstr; $t->close;",
         path, kod},
        &rc);
    ASSERT_EQ(rc, 0) << said;
}

// Another program's write of a new key into record `rec` of the table's file (KOD, the record's
// first field), leaving the index alone; the record held `was` before.
void write_key_outside(const std::string& path, uint32_t rec, const std::string& was,
                       const std::string& written) {
    std::string bytes = slurp(path);
    const auto u16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    const size_t at = u16(8) + (rec - 1) * u16(10) + 1;
    ASSERT_EQ(bytes.substr(at, kKeyLen), was);
    bytes.replace(at, kKeyLen, written);
    spit(path, bytes);
}

// The tag's pages as the outside reader finds them: the leaves in link order and, for each,
// its parent page and the entry there that names it.
struct Tree {
    std::vector<uint32_t> leaves;
    std::vector<std::pair<uint32_t, size_t>> parent_of;  // by leaf's place among the leaves
};
Tree tree_of(const std::string& bytes) {
    OutsideReader r(bytes);
    std::string error;
    Tree t;
    EXPECT_TRUE(r.walk("KOD", error, &t.leaves)) << error;
    t.parent_of.resize(t.leaves.size());
    size_t klen = 0;
    std::vector<uint32_t> level{r.tag_root("KOD", klen, error)};
    while (!level.empty()) {
        std::vector<uint32_t> below;
        for (uint32_t off : level) {
            OutsideReader::Page p;
            EXPECT_TRUE(r.page(off, klen, p, error)) << error;
            for (size_t i = 0; i < p.childs.size(); ++i) {
                below.push_back(p.childs[i]);
                const auto at = std::find(t.leaves.begin(), t.leaves.end(), p.childs[i]);
                if (at != t.leaves.end()) t.parent_of[at - t.leaves.begin()] = {off, i};
            }
        }
        level.swap(below);
    }
    return t;
}

// A page of the tag decoded by this program's own decoder, changed and encoded again.
void change_page(std::string& bytes, uint32_t off, const std::function<void(CdxNode&)>& change) {
    CdxNode n;
    n.klen = kKeyLen;
    n.pad = ' ';
    std::string error;
    ASSERT_TRUE(
        cdx_decode_page(reinterpret_cast<const unsigned char*>(bytes.data()) + off, n, &error))
        << error;
    change(n);
    unsigned char buf[cdx::kPage];
    cdx_encode_page(n, buf);
    bytes.replace(off, cdx::kPage, reinterpret_cast<const char*>(buf), cdx::kPage);
}

// The entry of a leaf, as the outside reader reads it.
Entry entry_of(const std::string& bytes, uint32_t leaf, int i) {
    OutsideReader r(bytes);
    OutsideReader::Page p;
    std::string error;
    EXPECT_TRUE(r.page(leaf, kKeyLen, p, error)) << error;
    return p.entries[static_cast<size_t>(i < 0 ? static_cast<int>(p.entries.size()) + i : i)];
}

// How many times `what` stands in `text`.
size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The disagreement of the area's tags with its table as the start's check takes it (an error
// the check throws says they disagree).
std::string apart_of(WorkArea& w) {
    try {
        return tags_apart(w);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The tag KOD of TOWARY was rebuilt: the event log names it and the operator was told.
void expect_kod_rebuilt_and_told() {
    EXPECT_NE(events().find("Odbudowany uszkodzony indeks KOD bazy TOWARY: "), std::string::npos)
        << events();
    EXPECT_NE(tk::last_message_text().find(text::_p("Indeks KOD bazy TOWARY byl` uszkodzony:")),
              std::string::npos)
        << tk::last_message_text();
}

// The parent's entry of the leaf at place `leaf` made the leaf's last entry but one, as a writer
// killed after a child's last entry and before its parent's leaves it.
void break_parent(std::string& bytes, const Tree& t, size_t leaf) {
    const Entry before = entry_of(bytes, t.leaves[leaf], -2);
    change_page(bytes, t.parent_of[leaf].first,
                [&](CdxNode& n) { n.set(t.parent_of[leaf].second, before.first, before.second); });
}

// The table TOWARY made in `dir` and its tag KOD broken at the parent of the leaf at place
// `leaf` (the index written back so): the files, the goods' keys, the index's bytes as broken,
// and the leaf's first, second and last entry (the last is the one the broken parent hides).
struct BrokenGoods {
    BrokenGoods(const TempFolder& dir, size_t leaf)
        : path(dir.file("towary.dbf")),
          cdx(dir.file("towary.cdx")),
          keys(make_goods(path)),
          bytes(slurp(cdx)) {
        const Tree tree = tree_of(bytes);
        first = entry_of(bytes, tree.leaves[leaf], 0);
        second = entry_of(bytes, tree.leaves[leaf], 1);
        hidden = entry_of(bytes, tree.leaves[leaf], -1);
        break_parent(bytes, tree, leaf);
        spit(cdx, bytes);
    }
    const std::string path;
    const std::string cdx;
    const std::vector<std::string> keys;
    std::string bytes;
    Entry first, second, hidden;
};

// The record numbers of entries `a` and `b` of a leaf swapped, their keys kept: each entry names
// the record of the other's key.
void swap_records(CdxNode& n, size_t a, size_t b) {
    const std::string ka(n.key(a)), kb(n.key(b));
    const uint32_t ra = n.recs[a], rb = n.recs[b];
    n.set(a, ka, rb);
    n.set(b, kb, ra);
}

// The table TOWARY made in `dir` with its tag KOD, and the record numbers of entries 2 and
// `other_at` of the leaf at place 10 swapped in the index written back (at once, or by `swap()`
// where the table is to be changed first): the files, the goods' keys, the tree, and the two
// entries as they were made (`sought` names the record of its key until the swap).
struct SwappedGoods {
    static constexpr size_t kLeaf = 10;
    enum class When { now, later };
    explicit SwappedGoods(const TempFolder& dir, size_t other_at = 5, When when = When::now)
        : path(dir.file("towary.dbf")),
          cdx(dir.file("towary.cdx")),
          keys(make_goods(path)),
          made(slurp(cdx)),
          tree(tree_of(made)),
          other_at(other_at),
          sought(entry(2)),
          other(entry(static_cast<int>(other_at))) {
        if (when == When::now) swap();
    }
    // The entry `i` of the leaf as made, before the swap.
    Entry entry(int i) const { return entry_of(made, tree.leaves[kLeaf], i); }
    void swap() const {
        std::string bytes = slurp(cdx);
        change_page(bytes, tree.leaves[kLeaf], [&](CdxNode& n) { swap_records(n, 2, other_at); });
        spit(cdx, bytes);
    }
    const std::string path;
    const std::string cdx;
    const std::vector<std::string> keys;
    const std::string made;
    const Tree tree;
    const size_t other_at;
    const Entry sought, other;
};

class CdxBroken : public ::testing::Test {
  protected:
    void TearDown() override { areas().close_all(); }
};

TEST_F(CdxBroken, ABrokenTagIsNoticedBuiltAgainAndTheOperationGoesOn) {
    constexpr size_t kLeaf = 10;  // the leaf the damage is done at (its place in the chain)
    struct Case {
        const char* what;
        // The damage, to the index's bytes and the tree the outside reader found in them.
        std::function<void(std::string&, const Tree&)> damage;
        // What the outside reader sees of the break.
        std::function<void(const std::string&, const Tree&)> seen_outside;
        // The operation that meets the break: it gives what it found in words, compared with
        // what the table holds.
        std::function<void(WorkArea&, const std::vector<std::string>&, const Tree&,
                           const std::string&)>
            operation;
    };
    // A seek of a key, found in the record it names.
    const auto seek_finds = [](WorkArea& w, const std::string& key, uint32_t rec) {
        w.set_order("KOD");
        EXPECT_TRUE(w.seek(Value(key.substr(0, 24)))) << key;
        EXPECT_EQ(w.recno(), rec) << key;
    };
    // The leaf's last entry, which the broken parent key hides from a descent.
    const auto leaf_last_hidden = [](const std::string& b, const Tree& t) {
        OutsideReader r(b);
        std::string error;
        EXPECT_FALSE(r.finds("KOD", entry_of(b, t.leaves[kLeaf], -1), error)) << error;
    };
    const Case cases[] = {
        {"keys out of order in a leaf",
         [](std::string& b, const Tree& t) {
             change_page(b, t.leaves[kLeaf], [](CdxNode& n) {
                 const std::string k2(n.key(2)), k5(n.key(5));
                 const uint32_t r2 = n.recs[2], r5 = n.recs[5];
                 n.set(2, k5, r5);
                 n.set(5, k2, r2);
             });
         },
         [](const std::string& b, const Tree&) {
             OutsideReader r(b);
             std::string error;
             const auto got = r.walk("KOD", error);
             ASSERT_TRUE(got) << error;
             EXPECT_FALSE(std::is_sorted(got->begin(), got->end()));
         },
         [&](WorkArea& w, const std::vector<std::string>&, const Tree&, const std::string& b) {
             const Entry e = entry_of(b, tree_of(b).leaves[kLeaf], 3);
             seek_finds(w, e.first, e.second);
         }},
        {"a leaf link back to an earlier leaf (a loop)",
         [](std::string& b, const Tree& t) {
             change_page(b, t.leaves[2 * kLeaf], [&](CdxNode& n) { n.right = t.leaves[kLeaf]; });
         },
         [](const std::string& b, const Tree&) {
             OutsideReader r(b);
             std::string error;
             EXPECT_FALSE(r.walk("KOD", error));
             EXPECT_EQ(error, "leaf links form a loop");
         },
         [](WorkArea& w, const std::vector<std::string>& keys, const Tree&, const std::string&) {
             // The walk of the whole order: every record once, in key order.
             std::vector<Entry> want;
             for (uint32_t r = 1; r < keys.size(); ++r) want.emplace_back(keys[r], r);
             std::sort(want.begin(), want.end());
             std::vector<Entry> got;
             w.set_order("KOD");
             for (w.go_top(); !w.eof() && got.size() <= want.size(); w.skip(1))
                 got.emplace_back(padded(w.get(0).as_str()), w.recno());
             EXPECT_EQ(got, want);
         }},
        {"a parent key unlike its child's last (a seek of that last key)",
         [](std::string& b, const Tree& t) { break_parent(b, t, kLeaf); }, leaf_last_hidden,
         [&](WorkArea& w, const std::vector<std::string>&, const Tree& t, const std::string& b) {
             const Entry e = entry_of(b, t.leaves[kLeaf], -1);
             seek_finds(w, e.first, e.second);
         }},
        {"a parent key unlike its child's last (a record appended into that child)",
         [](std::string& b, const Tree& t) { break_parent(b, t, kLeaf); }, leaf_last_hidden,
         [&](WorkArea& w, const std::vector<std::string>& keys, const Tree& t,
             const std::string& b) {
             // A key between the leaf's first two: its way down passes the broken entry.
             std::string key = entry_of(b, t.leaves[kLeaf], 0).first.substr(0, 24) + "ZZ";
             ASSERT_LT(padded(key), entry_of(b, t.leaves[kLeaf], 1).first);
             ASSERT_TRUE(w.append_blank());
             w.put(0, Value(key));
             w.table().flush_record();
             const uint32_t rec = w.recno();
             EXPECT_EQ(rec, keys.size());  // after the outside record
             w.set_order("KOD");
             EXPECT_TRUE(w.seek(Value(key)));
             EXPECT_EQ(w.recno(), rec);
             const Entry last = entry_of(b, t.leaves[kLeaf], -1);
             seek_finds(w, last.first, last.second);
         }},
    };
    const std::string outside_key = "ZEWNETRZNY DOPISANY BEZ INDEKSU";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("towary.dbf");
        const std::string cdx = dir.file("towary.cdx");
        std::vector<std::string> keys = make_goods(path);
        append_outside(path, outside_key);
        keys.push_back(padded(outside_key));
        std::string bytes = slurp(cdx);
        const Tree tree = tree_of(bytes);
        ASSERT_GT(tree.leaves.size(), 2 * kLeaf);
        c.damage(bytes, tree);
        spit(cdx, bytes);
        c.seen_outside(bytes, tree);
        {
            OutsideReader r(bytes);
            std::string error;
            EXPECT_FALSE(r.finds("KOD", {padded(outside_key), kRecords + 1}, error));
        }
        EventLog log;
        const int n = areas().open(path, "g", {}, 0, false);
        WorkArea& w = *areas().area(n);
        // The check of the tags finds the break, and changes nothing.
        EXPECT_NE(apart_of(w).find("KOD"), std::string::npos);
        EXPECT_EQ(slurp(cdx), bytes);
        ASSERT_TRUE(w.table().lock_file());
        try {
            c.operation(w, keys, tree, bytes);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        expect_kod_rebuilt_and_told();
        // The outside record is found again, and the tags agree with the table.
        seek_finds(w, padded(outside_key), kRecords + 1);
        EXPECT_EQ(apart_of(w), "");
        w.table().unlock_all();
        areas().close(n);
        // The outside reader reads the tag whole, every record in it once.
        OutsideReader r(slurp(cdx));
        std::string error;
        const auto got = r.walk("KOD", error);
        EXPECT_TRUE(got) << error;
        if (!got) continue;
        EXPECT_TRUE(std::is_sorted(got->begin(), got->end()));
        EXPECT_GE(got->size(), kRecords + 1);
        for (uint32_t rec : {1u, kRecords / 2, kRecords})
            EXPECT_TRUE(r.finds("KOD", {keys[rec], rec}, error)) << rec;
        EXPECT_TRUE(r.finds("KOD", {padded(outside_key), kRecords + 1}, error));
    }
}

// A page that says what the tree does not hold, each left as the states have it with
// every key in order and every parent key its child's last: a seek that meets it finds the
// record whose key it seeks, the tag built again (said on the screen and in the event log).
TEST_F(CdxBroken, APageThatContradictsTheTreeIsABreakASeekNotices) {
    constexpr size_t kLeaf = 10;
    const auto put_count = [](std::string& b, uint32_t page, uint16_t count) {
        b[page + 2] = static_cast<char>(count & 0xFF);
        b[page + 3] = static_cast<char>(count >> 8);
    };
    struct Case {
        const char* what;
        uint32_t records;
        // The damage; it gives the entry (key and record, as the table holds them) sought.
        std::function<Entry(std::string&, const Tree&)> damage;
    };
    const Case cases[] = {
        {"two entries of a leaf with their record numbers swapped", kRecords,
         [](std::string& b, const Tree& t) {
             const Entry e = entry_of(b, t.leaves[kLeaf], 2);
             change_page(b, t.leaves[kLeaf], [](CdxNode& n) { swap_records(n, 2, 5); });
             return e;
         }},
        {"an interior page counting no key", kRecords,
         [&](std::string& b, const Tree& t) {
             const Entry e = entry_of(b, t.leaves[kLeaf], 1);
             put_count(b, t.parent_of[kLeaf].first, 0);
             return e;
         }},
        {"a leaf counting no key", kRecords,
         [&](std::string& b, const Tree& t) {
             const Entry e = entry_of(b, t.leaves[kLeaf], 1);
             put_count(b, t.leaves[kLeaf], 0);
             return e;
         }},
        {"the root leaf counting no key", 5,
         [&](std::string& b, const Tree& t) {
             const Entry e = entry_of(b, t.leaves[0], 2);
             put_count(b, t.leaves[0], 0);
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("towary.dbf");
        const std::string cdx = dir.file("towary.cdx");
        const std::vector<std::string> keys = make_goods(path, c.records);
        std::string bytes = slurp(cdx);
        const Tree tree = tree_of(bytes);
        ASSERT_GT(tree.leaves.size(), c.records == kRecords ? kLeaf : 0);
        const Entry sought = c.damage(bytes, tree);
        ASSERT_EQ(keys[sought.second], sought.first);
        spit(cdx, bytes);
        EventLog log;
        const int n = areas().open(path, "g", {}, 0, false);
        WorkArea& w = *areas().area(n);
        w.set_order("KOD");
        EXPECT_TRUE(w.seek(Value(sought.first.substr(0, 24))));
        EXPECT_EQ(w.recno(), sought.second);
        expect_kod_rebuilt_and_told();
        EXPECT_EQ(apart_of(w), "");
        for (uint32_t rec = 1; rec <= c.records; rec += c.records / 5) {
            EXPECT_TRUE(w.seek(Value(keys[rec].substr(0, 24)))) << rec;
            EXPECT_EQ(w.recno(), rec);
        }
        areas().close(n);
    }
}

// Two entries of a leaf with their record numbers swapped: a seek that lands on one is noticed
// by whatever first uses the record it stands on (its number asked, a field read, a field
// changed), which is then the record of the key sought, the tag built again and told.
TEST_F(CdxBroken, ASwappedRecordNumberIsNoticedByTheFirstUseOfTheRecord) {
    struct Case {
        const char* what;
        // The use, under a lock of the whole table or none; it gives the record the area
        // stands on afterwards.
        bool file_lock;
        std::function<uint32_t(WorkArea&)> use;
    };
    const Case cases[] = {
        {"its number asked", true, [](WorkArea& w) { return w.recno(); }},
        {"a field read", true,
         [](WorkArea& w) {
             const double ile = w.table().get(1).num();
             EXPECT_EQ(ile, static_cast<double>(w.table().recno() % 100));
             return w.table().recno();
         }},
        {"a field read after the area reads its record again", true,
         [](WorkArea& w) {
             w.skip(0);
             const double ile = w.table().get(1).num();
             EXPECT_EQ(ile, static_cast<double>(w.table().recno() % 100));
             return w.table().recno();
         }},
        {"a field changed", true,
         [](WorkArea& w) {
             w.put(1, Value(777.0, 5, 0));
             w.table().flush_record();
             return w.table().recno();
         }},
        // The lock taken of the record the entry names is not the lock of the record sought:
        // the change is refused, nothing written.
        {"a field changed under the lock of the landing's record", false,
         [](WorkArea& w) {
             EXPECT_TRUE(w.table().lock_record(w.table().recno()));
             EXPECT_THROW(w.put(1, Value(777.0, 5, 0)), RuntimeError);
             return w.table().recno();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const SwappedGoods goods(dir);
        const Entry& sought = goods.sought;
        const uint32_t other = goods.other.second;
        EventLog log;
        const int n = areas().open(goods.path, "g", {}, 0, false);
        WorkArea& w = *areas().area(n);
        if (c.file_lock) {
            ASSERT_TRUE(w.table().lock_file());
        }
        w.set_order("KOD");
        EXPECT_TRUE(w.seek(Value(sought.first.substr(0, 24))));
        EXPECT_EQ(c.use(w), sought.second);
        EXPECT_EQ(padded(w.table().get(0).as_str()), sought.first);
        expect_kod_rebuilt_and_told();
        w.table().unlock_all();
        // A change went to the record sought alone.
        w.go_to(sought.second);
        const double ile = w.get(1).num();
        w.go_to(other);
        EXPECT_EQ(w.get(1).num(), static_cast<double>(other % 100));
        if (std::string_view(c.what) == "a field changed") {
            EXPECT_EQ(ile, 777.0);
        } else {
            EXPECT_EQ(ile, static_cast<double>(sought.second % 100));
        }
        EXPECT_EQ(apart_of(w), "");
        areas().close(n);
    }
}

// A seek that landed on a record whose entry names it wrongly, the record not read yet, and then
// a move that names a record of its own: the area stands on the record moved to, not on the one
// the seek made again would find (the seek's check goes with the move).
TEST_F(CdxBroken, AMoveAfterAWronglyNamedLandingStandsOnTheRecordMovedTo) {
    struct Case {
        const char* what;
        size_t leaf;
        // The damage of the leaf's entries; the entry sought is entry 3.
        std::function<void(CdxNode&)> damage;
        // The move; it gives the record the area should stand on.
        std::function<uint32_t(WorkArea&, uint32_t landed)> move;
    };
    const Case cases[] = {
        {"to the record by its number", 10, [](CdxNode& n) { swap_records(n, 3, 6); },
         [](WorkArea& w, uint32_t landed) {
             w.go_to(landed);
             return landed;
         }},
        // The first entry of the tree names the record the entry sought names too.
        {"to the top of the order", 0,
         [](CdxNode& n) {
             const std::string k3(n.key(3));
             n.set(3, k3, n.recs[0]);
         },
         [](WorkArea& w, uint32_t landed) {
             w.go_top();
             return landed;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("towary.dbf");
        const std::string cdx = dir.file("towary.cdx");
        const std::vector<std::string> keys = make_goods(path);
        std::string bytes = slurp(cdx);
        const Tree tree = tree_of(bytes);
        const Entry sought = entry_of(bytes, tree.leaves[c.leaf], 3);
        change_page(bytes, tree.leaves[c.leaf], c.damage);
        const uint32_t landed = entry_of(bytes, tree.leaves[c.leaf], 3).second;
        ASSERT_NE(landed, sought.second);
        spit(cdx, bytes);
        EventLog log;
        const int n = areas().open(path, "g", {}, 0, false);
        WorkArea& w = *areas().area(n);
        w.set_order("KOD");
        EXPECT_TRUE(w.seek(Value(sought.first.substr(0, 24))));
        const uint32_t want = c.move(w, landed);
        EXPECT_EQ(padded(w.get(0).as_str()), keys[want]);
        EXPECT_EQ(w.recno(), want);
        areas().close(n);
    }
}

// Two neighbouring entries of a leaf with their record numbers swapped: a skip right after a seek
// that landed on one, the record not read, goes from the record of the key sought, as it would
// had the record been read first (forward: the record of the next key, not the one sought again).
TEST_F(CdxBroken, ASkipRightAfterAWronglyNamedLandingGoesFromTheRecordSought) {
    for (const long n : {1L, -1L}) {
        SCOPED_TRACE(n);
        TempFolder dir;
        const SwappedGoods goods(dir, 3);
        const Entry& sought = goods.sought;
        const Entry want = goods.entry(2 + static_cast<int>(n));
        EventLog log;
        const int a = areas().open(goods.path, "g", {}, 0, false);
        WorkArea& w = *areas().area(a);
        w.set_order("KOD");
        EXPECT_TRUE(w.seek(Value(sought.first.substr(0, 24))));
        w.skip(n);
        EXPECT_EQ(padded(w.get(0).as_str()), want.first);
        EXPECT_EQ(w.recno(), want.second);
        expect_kod_rebuilt_and_told();
        areas().close(a);
    }
}

// A seek that landed on a record whose entry names it wrongly, the record not read, and then its
// area given another order or the same one again: the area still stands on the record of the
// key sought (a change of order is no move), told found.
TEST_F(CdxBroken, AnOrderSetAfterAWronglyNamedLandingKeepsTheRecordSought) {
    for (const int order : {0, 1}) {
        SCOPED_TRACE(order);
        TempFolder dir;
        const SwappedGoods goods(dir);
        const Entry& sought = goods.sought;
        EventLog log;
        WorkArea& w = *areas().area(areas().open(goods.path, "g", {}, 0, false));
        w.set_order("KOD");
        EXPECT_TRUE(w.seek(Value(sought.first.substr(0, 24))));
        EXPECT_TRUE(w.set_order(order));
        EXPECT_EQ(padded(w.get(0).as_str()), sought.first);
        EXPECT_EQ(w.recno(), sought.second);
        EXPECT_TRUE(w.found());
        expect_kod_rebuilt_and_told();
        areas().close_all();
    }
}

// The deletion mark of a record a seek landed on, asked before anything else of it: the mark of
// the record of the key sought, not of the one the swapped entry names (one of the two deleted
// by the program beforehand), in exclusive and shared use.
TEST_F(CdxBroken, TheDeletionMarkOfAWronglyNamedLandingIsTheRecordSoughts) {
    for (const bool exclusive : {false, true})
        for (const bool sought_deleted : {false, true}) {
            SCOPED_TRACE(std::string(exclusive ? "exclusive" : "shared") +
                         (sought_deleted ? ", the record sought deleted" : ", the other deleted"));
            TempFolder dir;
            const SwappedGoods goods(dir, 5, SwappedGoods::When::later);
            const Entry& sought = goods.sought;
            {
                WorkArea& w = *areas().area(areas().open(goods.path, "g", {.exclusive = true}));
                w.go_to(sought_deleted ? sought.second : goods.other.second);
                w.delete_record();
                areas().close_all();
            }
            goods.swap();
            EventLog log;
            WorkArea& w = *areas().area(areas().open(goods.path, "g", {.exclusive = exclusive}));
            w.set_order("KOD");
            EXPECT_TRUE(w.seek(Value(sought.first.substr(0, 24))));
            EXPECT_EQ(w.table().deleted(), sought_deleted);
            EXPECT_EQ(w.recno(), sought.second);
            expect_kod_rebuilt_and_told();
            areas().close_all();
        }
}

// A seek that landed on a record whose entry names it wrongly (leaf 10), the record not read
// yet; then a count of the keys within a scope meets a break elsewhere in the tree (the parent
// of leaf 20) and builds the tags again, walking the table. The area still reads the record of
// the key sought afterwards, as the seek made again in the rebuilt tree finds it.
TEST_F(CdxBroken, ARebuildBeforeAWronglyNamedLandingIsReadKeepsItsCheck) {
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempFolder dir;
        BrokenGoods broken(dir, 20);
        const Tree tree = tree_of(broken.bytes);
        const Entry sought = entry_of(broken.bytes, tree.leaves[10], 2);
        change_page(broken.bytes, tree.leaves[10], [](CdxNode& n) { swap_records(n, 2, 5); });
        spit(broken.cdx, broken.bytes);
        size_t in_scope = 0;
        for (uint32_t r = 1; r < broken.keys.size(); ++r)
            if (broken.keys[r] >= broken.first.first && broken.keys[r] <= broken.hidden.first)
                ++in_scope;
        EventLog log;
        WorkArea& w = *areas().area(areas().open(broken.path, "g", {.exclusive = exclusive}));
        w.set_order("KOD");
        EXPECT_TRUE(w.seek(Value(sought.first.substr(0, 24))));
        cmx_set_scope(w, 0, Value(broken.first.first));
        cmx_set_scope(w, 1, Value(broken.hidden.first));
        EXPECT_EQ(cmx_key_count(w), in_scope);
        cmx_set_scope(w, 0, Value());
        cmx_set_scope(w, 1, Value());
        EXPECT_NE(events().find("Odbudowany uszkodzony indeks KOD bazy TOWARY: "),
                  std::string::npos)
            << events();
        EXPECT_EQ(padded(w.get(0).as_str()), sought.first);
        EXPECT_EQ(w.recno(), sought.second);
        EXPECT_TRUE(w.found());
        EXPECT_EQ(apart_of(w), "");
        areas().close_all();
    }
}

// Two stations on one table (two tables open on its files) seek the same key, whose entry names
// another record: the first reads what it found, which builds the tags again; the second then
// reads what it found, the tree already mended by the first, and reads the record of the key
// sought, as the seek made again finds it.
TEST_F(CdxBroken, AStationReadingItsLandingAfterAnotherMendedTheTreeReadsTheRecordSought) {
    for (const bool first_exclusive_use : {false, true}) {
        SCOPED_TRACE(first_exclusive_use ? "the second reads under its file lock" : "no lock");
        TempFolder dir;
        const SwappedGoods goods(dir);
        const Entry& sought = goods.sought;
        EventLog log;
        WorkArea& second = *areas().area(areas().open(goods.path, "DRUGA", {}, 0, false));
        second.set_order("KOD");
        EXPECT_TRUE(second.seek(Value(sought.first.substr(0, 24))));
        WorkArea& first = *areas().area(areas().open(goods.path, "PIERWSZA", {}, 0, false));
        first.set_order("KOD");
        EXPECT_TRUE(first.seek(Value(sought.first.substr(0, 24))));
        EXPECT_EQ(padded(first.get(0).as_str()), sought.first);
        expect_kod_rebuilt_and_told();
        if (first_exclusive_use) {
            ASSERT_TRUE(second.table().lock_file());
        }
        EXPECT_EQ(padded(second.get(0).as_str()), sought.first);
        EXPECT_EQ(second.recno(), sought.second);
        EXPECT_EQ(apart_of(second), "");
        areas().close_all();
    }
}

// A record another program gave a new key without its index: the entry of its old key still
// names it. A seek of the old key is told found; the first change of the record finds the
// record unlike its entry, builds the tags again and seeks again, which finds no record of the
// key (a soft seek: the next record). The change is refused: nothing is written into the record
// the seek stands on now.
TEST_F(CdxBroken, AChangeOfARecordFoundWhoseKeyIsGoneIsRefused) {
    constexpr uint32_t kRec = 7;
    struct Case {
        const char* what;
        bool soft;
        bool exclusive;
    };
    const Case cases[] = {
        {"a seek, shared use under the file lock", false, false},
        {"a soft seek, shared use under the file lock", true, false},
        {"a soft seek, exclusive use", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("towary.dbf");
        const std::vector<std::string> keys = make_goods(path, 50);
        const std::string written = padded("ZZZ ZAPISANY PRZEZ INNY PROGRAM");
        ASSERT_NO_FATAL_FAILURE(write_key_outside(path, kRec, keys[kRec], written));
        EventLog log;
        const int n = areas().open(path, "g", {.exclusive = c.exclusive}, 0, false);
        WorkArea& w = *areas().area(n);
        ASSERT_TRUE(w.table().lock_file());
        w.set_order("KOD");
        EXPECT_TRUE(w.seek(Value(keys[kRec].substr(0, 24)), c.soft));
        EXPECT_THROW(w.put(1, Value(777.0, 5, 0)), RuntimeError);
        // Refused again, and told the operator as a damaged table named, not as a fault of the
        // program.
        try {
            w.put(1, Value(778.0, 5, 0));
            ADD_FAILURE() << "a second change went through";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(tk::failure_text(e).rfind("Plik TOWARY.DBF ", 0), 0u) << tk::failure_text(e);
            EXPECT_NE(tk::failure_text(e).find(" jest uszkodzony"), std::string::npos);
        }
        w.table().unlock_all();
        EXPECT_NE(events().find("Odbudowany uszkodzony indeks KOD bazy TOWARY: "),
                  std::string::npos)
            << events();
        for (uint32_t r = 1; r <= 50; ++r) {
            w.go_to(r);
            EXPECT_EQ(w.get(1).num(), static_cast<double>(r % 100)) << r;
        }
        areas().close(n);
    }
}

// A record this table reads otherwise than its file holds it (read here before another program
// wrote a new key into the file; a file read without a view keeps what it read), under the
// entry of the key the file holds: the seek builds the tags once, finds the difference again in
// the tree built afresh, tells it and lands on the entry's record; it builds nothing again.
TEST_F(CdxBroken, ARecordUnlikeItsEntryInATreeBuiltAfreshIsToldNotBuiltAgain) {
    struct ViewsOff {
        ViewsOff() { set_file_views(false); }
        ~ViewsOff() { set_file_views(true); }
    } views;
    TempFolder dir;
    const std::string path = dir.file("towary.dbf");
    const std::vector<std::string> keys = make_goods(path, 50);
    constexpr uint32_t kRec = 7;
    const std::string written = padded("ZAPISANY PRZEZ INNY PROGRAM");
    EventLog log;
    const int n = areas().open(path, "g", {.exclusive = true});
    WorkArea& w = *areas().area(n);
    w.go_to(kRec);
    ASSERT_EQ(padded(w.get(0).as_str()), keys[kRec]);
    ASSERT_NO_FATAL_FAILURE(write_key_outside(path, kRec, keys[kRec], written));
    // The tags built from the file as it is now: the entry of record kRec has the new key.
    w.table().rebuild_indexes();
    const size_t rebuilt_before = count_of(events(), "Odbudowany uszkodzony indeks");
    w.set_order("KOD");
    EXPECT_TRUE(w.seek(Value(written.substr(0, 27))));
    EXPECT_EQ(w.recno(), kRec);
    EXPECT_EQ(count_of(events(), "Odbudowany uszkodzony indeks KOD bazy TOWARY: ") - rebuilt_before,
              1u)
        << events();
    EXPECT_EQ(count_of(events(),
                       "Indeks KOD bazy TOWARY: rekord 7 czyta sie` inaczej niz` "
                       "indeks odbudowany z bazy"),
              1u)
        << events();
    // Another record is found as before, with nothing more built or told.
    const std::string told = events();
    EXPECT_TRUE(w.seek(Value(keys[3].substr(0, 24))));
    EXPECT_EQ(w.recno(), 3u);
    EXPECT_EQ(events(), told);
    areas().close(n);
}

// The tables another runtime wrote (its trees, its free list as it leaves freed pages) are
// sound: every record is sought by its key in every tag whose key is a field (a descending one,
// one with a FOR condition, a unique one among them), deleted records shown or hidden, in
// shared and exclusive use, and found with the key sought; appends then take the pages of that
// runtime's free list. Nothing is built again, nothing told, and the seeks write nothing.
TEST_F(CdxBroken, TheOtherRuntimesTablesAreSoughtAndAppendedToWithoutARebuild) {
    struct Tag {
        const char* name;
        int field;
    };
    const Tag tags[] = {{"KOD", 0},     {"CENA", 2},    {"DATA", 5},   {"NAZWADESC", 1},
                        {"AKTYWNE", 0}, {"MAGUNIQ", 3}, {"KODCENA", 0}};
    const bool deleted_before = set_deleted();
    for (const char* folder : {"dbt500", "fpt300"})
        for (const bool exclusive : {false, true})
            for (const bool hide_deleted : {false, true}) {
                SCOPED_TRACE(std::string(folder) + (exclusive ? " exclusive" : " shared") +
                             (hide_deleted ? ", deleted hidden" : ", deleted shown"));
                set_deleted(hide_deleted);
                TempFolder dir;
                const std::string from = std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/" + folder;
                for (const char* ext : {".dbf", ".cdx", ".dbt", ".fpt"})
                    if (std::filesystem::exists(from + "/goods" + ext))
                        spit(dir.file(std::string("goods") + ext), slurp(from + "/goods" + ext));
                const std::string cdx_before = slurp(dir.file("goods.cdx"));
                EventLog log;
                const int n = areas().open(dir.file("goods.dbf"), "g", {.exclusive = exclusive});
                WorkArea& w = *areas().area(n);
                for (const Tag& t : tags) {
                    SCOPED_TRACE(t.name);
                    w.set_order(t.name);
                    std::vector<uint32_t> walked;
                    for (w.go_top(); !w.eof(); w.skip()) walked.push_back(w.recno());
                    ASSERT_GT(walked.size(), 10u);
                    for (const uint32_t rec : walked) {
                        w.go_to(rec);
                        const Value key = w.get(t.field);
                        ASSERT_TRUE(w.seek(key)) << rec;
                        EXPECT_EQ(w.get(t.field).as_str(), key.as_str()) << rec;
                    }
                }
                EXPECT_EQ(events().find("Odbudowan"), std::string::npos) << events();
                EXPECT_EQ(slurp(dir.file("goods.cdx")), cdx_before);
                // The runtime's free pages taken by the appends' splits.
                ASSERT_NE(cdx::get32(reinterpret_cast<const unsigned char*>(cdx_before.data()) +
                                     cdx::kHdrFreeList),
                          0u);
                w.set_order("KOD");
                for (int i = 0; i < 200; ++i) {
                    ASSERT_TRUE(w.append_blank());
                    w.put(0, Value("N" + std::to_string(100000 + i * 7919 % 100000)));
                    w.put(1, Value("Nowy " + std::to_string(i)));
                    w.table().flush_record();
                }
                w.table().unlock_all();
                EXPECT_EQ(apart_of(w), "");
                areas().close(n);
                EXPECT_EQ(events().find("Odbudowan"), std::string::npos) << events();
                EXPECT_EQ(events().find("lista wolnych"), std::string::npos) << events();
                EXPECT_NE(cdx::get32(reinterpret_cast<const unsigned char*>(
                                         slurp(dir.file("goods.cdx")).data()) +
                                     cdx::kHdrFreeList),
                          cdx::get32(reinterpret_cast<const unsigned char*>(cdx_before.data()) +
                                     cdx::kHdrFreeList));
            }
    set_deleted(deleted_before);
}

// The tag directory's entries (tag name, header's place), read from its root leaf.
std::vector<std::pair<std::string, uint32_t>> directory_of(const std::string& bytes) {
    CdxNode n;
    n.klen = cdx::kDirKeyLen;
    n.pad = ' ';
    std::string error;
    const uint32_t root = cdx::get32(reinterpret_cast<const unsigned char*>(bytes.data()));
    EXPECT_TRUE(
        cdx_decode_page(reinterpret_cast<const unsigned char*>(bytes.data()) + root, n, &error))
        << error;
    EXPECT_TRUE(n.leaf());
    std::vector<std::pair<std::string, uint32_t>> out;
    for (size_t i = 0; i < n.size(); ++i) {
        std::string k(n.key(i));
        while (!k.empty() && (k.back() == ' ' || k.back() == '\0')) k.pop_back();
        out.emplace_back(k, n.recs[i]);
    }
    return out;
}

// The index's free list left naming a page that is no free page (as another program killed
// inside its appends leaves it, its head on a leaf of a sound tree; or on a tag's header):
// the pages the appends' splits take are free ones, so that no tree nor header is written
// over; the fault is said, and every record stays in its tag for both programs.
TEST_F(CdxBroken, AFreeListNamingAPageInUseGivesNoPageOfATree) {
    struct Case {
        const char* what;
        std::function<uint32_t(const std::string&, const Tree&)> head;
    };
    const Case cases[] = {
        {"a leaf of the tree", [](const std::string&, const Tree& t) { return t.leaves[5]; }},
        {"the tree's root",
         [](const std::string& b, const Tree&) {
             OutsideReader r(b);
             std::string error;
             size_t klen = 0;
             return r.tag_root("KOD", klen, error);
         }},
        {"the tag's header",
         [](const std::string& b, const Tree&) { return directory_of(b).at(0).second; }},
    };
    for (const Case& c : cases)
        for (const bool exclusive : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (exclusive ? ", exclusive" : ", shared"));
            TempFolder dir;
            const std::string path = dir.file("towary.dbf");
            const std::string cdx = dir.file("towary.cdx");
            std::vector<std::string> keys = make_goods(path);
            std::string bytes = slurp(cdx);
            const uint32_t head = c.head(bytes, tree_of(bytes));
            ASSERT_NE(head, 0u);
            for (int i = 0; i < 4; ++i)
                bytes[cdx::kHdrFreeList + i] = static_cast<char>(head >> (8 * i));
            spit(cdx, bytes);
            EventLog log;
            {
                const int n = areas().open(path, "g", {.exclusive = exclusive}, 0, false);
                WorkArea& w = *areas().area(n);
                w.set_order("KOD");
                ASSERT_TRUE(w.table().lock_file());
                std::mt19937 rng(5);
                for (int i = 0; i < 300; ++i) {
                    std::string k;
                    for (int j = 0; j < 24; ++j) k += static_cast<char>('A' + rng() % 26);
                    ASSERT_TRUE(w.append_blank());
                    w.put(0, Value(k));
                    w.table().flush_record();
                    keys.push_back(padded(k));
                }
                w.table().unlock_all();
                areas().close(n);
            }
            EXPECT_NE(events().find("lista wolnych stron wskazuje strone` " + std::to_string(head)),
                      std::string::npos)
                << events();
            const int n = areas().open(path, "g", {}, 0, false);
            WorkArea& w = *areas().area(n);
            EXPECT_EQ(apart_of(w), "");
            w.set_order("KOD");
            for (uint32_t rec = 1; rec < keys.size(); rec += 97) {
                EXPECT_TRUE(w.seek(Value(keys[rec].substr(0, 24)))) << rec;
                EXPECT_EQ(w.recno(), rec);
            }
            areas().close(n);
            OutsideReader r(slurp(cdx));
            std::string error;
            const auto got = r.walk("KOD", error);
            ASSERT_TRUE(got) << error;
            EXPECT_EQ(got->size(), keys.size() - 1);
            EXPECT_TRUE(std::is_sorted(got->begin(), got->end()));
        }
}

// The index's bytes with the directory entry of tag `from` sent to the header of tag `to`.
void send_entry_to_header(std::string& bytes, const std::string& from, const std::string& to) {
    const uint32_t root = cdx::get32(reinterpret_cast<const unsigned char*>(bytes.data()));
    CdxNode d;
    d.klen = cdx::kDirKeyLen;
    d.pad = ' ';
    std::string error;
    ASSERT_TRUE(
        cdx_decode_page(reinterpret_cast<const unsigned char*>(bytes.data()) + root, d, &error))
        << error;
    const auto entries = directory_of(bytes);
    const auto at = [&](const std::string& tag) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == tag) return i;
        ADD_FAILURE() << "no tag " << tag;
        return size_t{0};
    };
    const size_t i = at(from);
    d.set(static_cast<int>(i), d.key(static_cast<int>(i)), entries[at(to)].second);
    unsigned char buf[cdx::kPage];
    cdx_encode_page(d, buf);
    bytes.replace(root, cdx::kPage, reinterpret_cast<const char*>(buf), cdx::kPage);
}

// The customer register made in `dir` as the program makes it, six customers numbered 000001 to
// 000006 under the short names `names`, "Firma " and the short name as the name.
void make_customers(const TempFolder& dir, const char* const (&names)[6]) {
    suite::create_table(dir.path(), *suite::find_schema("KONTRAHE"), [&](WorkArea& w) {
        for (int i = 0; i < 6; ++i) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "kontrahent", Value("00000" + std::to_string(i + 1)));
            suite::put(w, "skrot", Value(names[i]));
            suite::put(w, "nazwa", Value(std::string("Firma ") + names[i]));
        }
    });
}

// Whether every directory entry names a header of its own.
bool headers_apart(const std::string& bytes) {
    std::vector<uint32_t> headers;
    for (const auto& e : directory_of(bytes)) headers.push_back(e.second);
    std::sort(headers.begin(), headers.end());
    return std::adjacent_find(headers.begin(), headers.end()) == headers.end();
}

// The customer register of `make_customers` with the directory entry of its order 2 (by short
// name) sent to order 1's header (by number), as a damaged entry leaves it.
void make_customers_order_2_at_order_1(const TempFolder& dir, const char* const (&names)[6]) {
    make_customers(dir, names);
    const std::string cdx = dir.file("KONTRAHE.cdx");
    std::string bytes = slurp(cdx);
    send_entry_to_header(bytes, "ORD02", "ORD01");
    ASSERT_FALSE(headers_apart(bytes));
    spit(cdx, bytes);
}

// The customer register (a table of the program's own) with the directory entry of its order
// 2 (by short name) sent to order 1's header (by number): order 2 is made again as the program
// makes it, its own key, and holds the customers by short name; no later opening builds
// anything again and the file keeps its size.
TEST_F(CdxBroken, ATagSentToAnotherTagsHeaderIsMadeAgainAsTheProgramMakesIt) {
    const suite::TableSchema& schema = *suite::find_schema("KONTRAHE");
    const char* const names[] = {"Kowal", "Adam", "Zenon", "Bolek", "Marek", "Celina"};
    const std::vector<uint32_t> by_name{2, 4, 6, 1, 5, 3}, by_number{1, 2, 3, 4, 5, 6};
    const auto walk = [](WorkArea& w, const char* tag) {
        std::vector<uint32_t> got;
        w.set_order(tag);
        for (w.go_top(); !w.eof(); w.skip(1)) got.push_back(w.recno());
        return got;
    };
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempFolder dir;
        ASSERT_NO_FATAL_FAILURE(make_customers_order_2_at_order_1(dir, names));
        const std::string path = dir.file("KONTRAHE.dbf");
        const std::string cdx = dir.file("KONTRAHE.cdx");
        uint64_t size_after_mend = 0;
        for (int opening = 1; opening <= 3; ++opening) {
            SCOPED_TRACE("opening " + std::to_string(opening));
            EventLog log;
            const int n = areas().open(path, "KONTRAHE", {.exclusive = exclusive}, 0, false);
            WorkArea& w = *areas().area(n);
            EXPECT_EQ(walk(w, "ORD02"), by_name);
            // Every order keeps its number (the program and the suite's others ask by number).
            for (size_t i = 0; i < schema.tags.size(); ++i) {
                ASSERT_TRUE(w.set_order(static_cast<int>(i + 1)));
                EXPECT_EQ(w.order()->name(), schema.tags[i].name) << i + 1;
            }
            w.set_order("ORD02");
            EXPECT_TRUE(w.seek(Value(text::_pl("0001Marek"))));
            EXPECT_EQ(w.recno(), 5u);
            EXPECT_EQ(w.order()->key_expression(), "_pl( przeds + skrot )");
            EXPECT_EQ(walk(w, "ORD01"), by_number);
            EXPECT_TRUE(w.seek(Value("0001000003")));
            EXPECT_EQ(w.recno(), 3u);
            EXPECT_EQ(apart_of(w), "");
            areas().close(n);
            const std::string now = slurp(cdx);
            EXPECT_EQ(directory_of(now).size(), schema.tags.size());
            EXPECT_TRUE(headers_apart(now));
            // A reader of the bytes alone finds order 2 by short name too.
            OutsideReader r(now);
            std::string error;
            const auto got = r.walk("ORD02", error);
            ASSERT_TRUE(got) << error;
            std::vector<uint32_t> recs;
            for (const Entry& e : *got) recs.push_back(e.second);
            EXPECT_EQ(recs, by_name);
            if (opening == 1) {
                // Told once, however often the directory was read before the mend.
                const std::string told =
                    "Odbudowane indeksy bazy KONTRAHE: znaczniki ORD01 i ORD02";
                const size_t at = events().find(told);
                EXPECT_NE(at, std::string::npos) << events();
                EXPECT_EQ(events().find(told, at + 1), std::string::npos) << events();
                EXPECT_EQ(events().find("Usunie`ty"), std::string::npos) << events();
                size_after_mend = now.size();
            } else {
                EXPECT_EQ(events().find("Odbudowan"), std::string::npos) << events();
                EXPECT_EQ(now.size(), size_after_mend);
            }
        }
    }
}

// A tag with a FOR condition (the document editor's lines, deleted ones left out) sent to the
// header of another: made again with its key and its condition, the deleted line in neither.
TEST_F(CdxBroken, ATagWithAConditionSentToAnothersHeaderKeepsItsCondition) {
    const suite::TableSchema& schema = *suite::find_schema("TYMCZAS");
    TempFolder dir;
    const char* const goods[] = {"WODA", "CHLEB", "MLEKO", "ARBUZ"};
    suite::create_table(dir.path(), schema, [&](WorkArea& w) {
        for (int i = 0; i < 4; ++i) {
            suite::append(w);
            suite::put(w, "material", Value(goods[i]));
            suite::put(w, "magazyn", Value(1.0, 3, 0));
        }
        w.go_to(3);
        w.table().set_deleted(true);
    });
    const std::string path = dir.file("TYMCZAS.dbf");
    const std::string cdx = dir.file("TYMCZAS.cdx");
    std::string bytes = slurp(cdx);
    send_entry_to_header(bytes, "DWA", "JEDEN");
    ASSERT_FALSE(headers_apart(bytes));
    spit(cdx, bytes);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        EventLog log;
        const int n = areas().open(path, "TYMCZAS", {}, 0, false);
        WorkArea& w = *areas().area(n);
        for (const auto& [tag, want] : {std::pair{"DWA", std::vector<uint32_t>{4, 2, 1}},
                                        std::pair{"JEDEN", std::vector<uint32_t>{1, 2, 4}}}) {
            std::vector<uint32_t> got;
            ASSERT_TRUE(w.set_order(tag));
            for (w.go_top(); !w.eof(); w.skip(1)) got.push_back(w.recno());
            EXPECT_EQ(got, want) << tag;
        }
        w.set_order(2);
        EXPECT_EQ(w.order()->name(), "DWA");
        EXPECT_EQ(w.order()->for_expression(), schema.tags[1].for_cond);
        areas().close(n);
        EXPECT_TRUE(headers_apart(slurp(cdx)));
        EXPECT_EQ(events().find("Usunie`ty"), std::string::npos) << events();
    }
}

// More than one entry sent to one header, or two headers each shared: every tag sent away is
// made again with its own key and every order keeps its number (the tags' old headers stand
// between their neighbours').
TEST_F(CdxBroken, TagsSentInGroupsToHeadersKeepTheirOrderNumbers) {
    const suite::TableSchema& schema = *suite::find_schema("KONTRAHE");
    const char* const names[] = {"Kowal", "Adam", "Zenon", "Bolek", "Marek", "Celina"};
    const std::vector<uint32_t> by_name{2, 4, 6, 1, 5, 3};
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> sent;  // entry -> header's tag
    };
    const Case cases[] = {
        {"two after the header's own", {{"ORD02", "ORD01"}, {"ORD03", "ORD01"}}},
        {"one before and one after", {{"ORD01", "ORD02"}, {"ORD03", "ORD02"}}},
        {"two before the header's own", {{"ORD02", "ORD04"}, {"ORD03", "ORD04"}}},
        {"two headers shared", {{"ORD03", "ORD02"}, {"ORD05", "ORD04"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        make_customers(dir, names);
        const std::string path = dir.file("KONTRAHE.dbf");
        const std::string cdx = dir.file("KONTRAHE.cdx");
        std::string bytes = slurp(cdx);
        for (const auto& [from, to] : c.sent) send_entry_to_header(bytes, from, to);
        ASSERT_FALSE(headers_apart(bytes));
        spit(cdx, bytes);
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE("opening " + std::to_string(opening));
            EventLog log;
            const int n = areas().open(path, "KONTRAHE", {}, 0, false);
            WorkArea& w = *areas().area(n);
            for (const char* tag : {"ORD02", "ORD03"}) {
                std::vector<uint32_t> got;
                w.set_order(tag);
                for (w.go_top(); !w.eof(); w.skip(1)) got.push_back(w.recno());
                EXPECT_EQ(got, by_name) << tag;
            }
            for (size_t i = 0; i < schema.tags.size(); ++i) {
                ASSERT_TRUE(w.set_order(static_cast<int>(i + 1)));
                EXPECT_EQ(w.order()->name(), schema.tags[i].name) << i + 1;
                EXPECT_EQ(w.order()->key_expression(), schema.tags[i].key) << i + 1;
            }
            EXPECT_EQ(apart_of(w), "");
            areas().close(n);
            EXPECT_TRUE(headers_apart(slurp(cdx)));
            EXPECT_EQ(events().find("Usunie`ty"), std::string::npos) << events();
        }
    }
}

// A station that had the customer register open while another mended its order 2 (given a
// header of its own): its next append goes into every tag as the file holds them now, with no
// error and nothing left to build again.
TEST_F(CdxBroken, AStationThatHadTheTableOpenWritesIntoTheTagsAnotherStationMended) {
    const char* const names[] = {"Kowal", "Adam", "Zenon", "Bolek", "Marek", "Celina"};
    TempFolder dir;
    ASSERT_NO_FATAL_FAILURE(make_customers_order_2_at_order_1(dir, names));
    const std::string path = dir.file("KONTRAHE.dbf");
    EventLog log;
    WorkArea& first = *areas().area(areas().open(path, "PIERWSZA", {}, 0, false));
    first.set_order("ORD02");
    WorkArea& second = *areas().area(areas().open(path, "DRUGA", {}, 0, false));
    second.set_order("ORD02");
    second.go_top();
    ASSERT_EQ(second.recno(), 2u);
    try {
        ASSERT_TRUE(first.append_blank());
        first.put(0, Value("0001"));
        first.put(1, Value("000007"));
        first.put(2, Value("Aaa"));
        first.table().flush_record();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    first.table().unlock_all();
    for (WorkArea* w : {&second, &first}) {
        std::vector<uint32_t> got;
        try {
            for (w->go_top(); !w->eof(); w->skip(1)) got.push_back(w->recno());
        } catch (const std::exception& e) {
            ADD_FAILURE() << w->alias() << ": " << e.what();
        }
        EXPECT_EQ(got, (std::vector<uint32_t>{7, 2, 4, 6, 1, 5, 3})) << w->alias();
    }
    EXPECT_EQ(apart_of(second), "");
    const size_t at = events().find("Odbudowan");
    EXPECT_NE(at, std::string::npos) << events();
    EXPECT_EQ(events().find("Odbudowan", at + 1), std::string::npos) << events();
}

// The same with the stations two processes: the one that had the register open (order 2 its
// order) appends after the other mended the index, and both walk order 2 by short name with the
// new record in it.
TEST_F(CdxBroken, AnotherProcessThatHadTheTableOpenWritesIntoTheTagsMendedMeanwhile) {
    const char* const names[] = {"Kowal", "Adam", "Zenon", "Bolek", "Marek", "Celina"};
    TempFolder dir;
    ASSERT_NO_FATAL_FAILURE(make_customers_order_2_at_order_1(dir, names));
    const std::string path = dir.file("KONTRAHE.dbf");
    const std::string said = dir.file("said.txt");
    const auto walk = [](WorkArea& w) {
        std::string got;
        for (w.go_top(); !w.eof(); w.skip(1)) got += std::to_string(w.recno()) + " ";
        return got;
    };
    {
        zel_test::StationHolding other(
            [&] {
                areas().close_all();
                WorkArea& w = *areas().area(areas().open(path, "INNA", {}, 0, false));
                return w.set_order("ORD02");
            },
            [&] {
                WorkArea& w = *areas().find("INNA");
                std::string got;
                try {
                    if (!w.append_blank()) throw std::runtime_error("no append");
                    w.put(0, Value("0001"));
                    w.put(1, Value("000007"));
                    w.put(2, Value("Aaa"));
                    w.table().flush_record();
                    w.table().unlock_all();
                    got = walk(w);
                } catch (const std::exception& e) {
                    got = e.what();
                }
                spit(said, got);
            });
        ASSERT_TRUE(other.held());
        EventLog log;
        WorkArea& w = *areas().area(areas().open(path, "TA", {}, 0, false));
        w.set_order("ORD02");
        EXPECT_EQ(walk(w), "2 4 6 1 5 3 ");
        EXPECT_NE(events().find("Odbudowan"), std::string::npos) << events();
        areas().close_all();
    }
    EXPECT_EQ(slurp(said), "7 2 4 6 1 5 3 ");
    WorkArea& w = *areas().area(areas().open(path, "TA", {}, 0, false));
    w.set_order("ORD02");
    EXPECT_EQ(walk(w), "7 2 4 6 1 5 3 ");
    EXPECT_EQ(apart_of(w), "");
}

// A table of another program's making (no table of this program's) with two tags naming one
// header, the header the other had gone too (blank): which of them the header is is not known,
// nor the other's key. Neither is kept to answer what may be the other's keys: both are
// dropped, each named in the event log and on the screen; the table reads on, and no later
// opening finds anything to mend.
TEST_F(CdxBroken, TwoTagsOfAnotherProgramsTableNamingOneHeaderAreDroppedAndTold) {
    TempFolder dir;
    const std::string path = dir.file("towary.dbf");
    const std::string cdx = dir.file("towary.cdx");
    const std::vector<std::string> keys = make_goods(path, 300);
    {
        const int n = areas().open(path, "g", {}, 0, true);
        ord_create(*areas().area(n), "", {"KODD", "KOD", "", false, true});
        areas().close(n);
    }
    std::string bytes = slurp(cdx);
    ASSERT_EQ(directory_of(bytes).size(), 2u);
    bytes.replace(directory_of(bytes).at(1).second, cdx::kHeaderSize,
                  std::string(cdx::kHeaderSize, '\0'));
    send_entry_to_header(bytes, "KODD", "KOD");
    ASSERT_FALSE(headers_apart(bytes));
    spit(cdx, bytes);
    uint64_t size_after_mend = 0;
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        EventLog log;
        const int n = areas().open(path, "g", {}, 0, false);
        WorkArea& w = *areas().area(n);
        if (opening == 1) {
            // A seek in a tag that goes while it seeks fails naming it.
            ASSERT_TRUE(w.set_order("KODD"));
            try {
                w.seek(Value(keys[7].substr(0, 24)));
                ADD_FAILURE() << "sought in a tag dropped";
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find("KODD"), std::string::npos) << e.what();
            }
            w.set_order(0);
        }
        ASSERT_TRUE(w.table().lock_file());
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value("NOWY"));
        w.table().unlock_all();
        EXPECT_EQ(w.order_count(), 0);
        w.go_to(7);
        EXPECT_EQ(padded(w.get(0).as_str()), keys[7]);
        areas().close(n);
        const std::string now = slurp(cdx);
        EXPECT_TRUE(directory_of(now).empty());
        if (opening == 1) {
            for (const char* tag : {"KOD", "KODD"}) {
                EXPECT_NE(events().find(std::string("Usunie`ty indeks ") + tag + " bazy TOWARY: "),
                          std::string::npos)
                    << events();
            }
            EXPECT_NE(tk::last_message_text().find(
                          text::_p("Indeksy KOD, KODD bazy TOWARY byl`y uszkodzone:")),
                      std::string::npos)
                << tk::last_message_text();
            EXPECT_NE(tk::last_message_text().find(text::_p("zostal`y usunie`te")),
                      std::string::npos)
                << tk::last_message_text();
            size_after_mend = now.size();
        } else {
            EXPECT_EQ(events().find("Odbudowan"), std::string::npos) << events();
            EXPECT_EQ(events().find("Usunie`ty"), std::string::npos) << events();
            EXPECT_EQ(now.size(), size_after_mend);
        }
    }
}

// The same table where the tag sent away left its own header standing in its place (after
// the header's own tag, or before it): the header's own tag keeps it, the tag sent away takes
// its old one back with the key and descending order it holds, its tree built afresh; nothing
// is dropped and both orders keep their numbers.
TEST_F(CdxBroken, ATagOfAnotherProgramsTableTakesBackTheHeaderItLeft) {
    struct Case {
        const char* from;
        const char* to;
    };
    for (const Case c : {Case{"KODD", "KOD"}, Case{"KOD", "KODD"}}) {
        SCOPED_TRACE(std::string(c.from) + " sent to " + c.to);
        TempFolder dir;
        const std::string path = dir.file("towary.dbf");
        const std::string cdx = dir.file("towary.cdx");
        std::vector<std::string> keys = make_goods(path, 300);
        {
            const int n = areas().open(path, "g", {}, 0, true);
            ord_create(*areas().area(n), "", {"KODD", "KOD", "", false, true});
            areas().close(n);
        }
        std::string bytes = slurp(cdx);
        send_entry_to_header(bytes, c.from, c.to);
        ASSERT_FALSE(headers_apart(bytes));
        spit(cdx, bytes);
        std::vector<uint32_t> ascending;
        for (uint32_t r = 1; r <= 300; ++r) ascending.push_back(r);
        std::sort(ascending.begin(), ascending.end(),
                  [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        const std::vector<uint32_t> descending(ascending.rbegin(), ascending.rend());
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE("opening " + std::to_string(opening));
            EventLog log;
            const int n = areas().open(path, "g", {}, 0, false);
            WorkArea& w = *areas().area(n);
            ASSERT_TRUE(w.table().lock_file());
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value("ZZZZ"));
            w.table().unlock_all();
            for (const auto& [tag, want] :
                 {std::pair{"KOD", ascending}, std::pair{"KODD", descending}}) {
                std::vector<uint32_t> got;
                ASSERT_TRUE(w.set_order(tag));
                for (w.go_top(); !w.eof(); w.skip(1))
                    if (w.recno() <= 300) got.push_back(w.recno());
                EXPECT_EQ(got, want) << tag;
            }
            ASSERT_EQ(w.order_count(), 2);
            w.set_order(1);
            EXPECT_EQ(w.order()->name(), "KOD");
            w.set_order(2);
            EXPECT_EQ(w.order()->name(), "KODD");
            EXPECT_TRUE(w.seek(Value(keys[7].substr(0, 24))));
            EXPECT_EQ(w.recno(), 7u);
            EXPECT_EQ(apart_of(w), "");
            areas().close(n);
            EXPECT_TRUE(headers_apart(slurp(cdx)));
            EXPECT_EQ(events().find("Usunie`ty"), std::string::npos) << events();
            if (opening == 2) {
                EXPECT_EQ(events().find("Odbudowan"), std::string::npos) << events();
            }
        }
    }
}

// The broken parent met in other settings of the table: appends held in a write run (as a
// journal's replay writes them) in shared and in exclusive use, a walk within a scope, and a
// table opened read-only (nothing built: the read fails with the break named).
TEST_F(CdxBroken, ABrokenTagMetInAWriteRunAScopeOrExclusiveUse) {
    constexpr size_t kLeaf = 10;
    struct Case {
        const char* what;
        OpenOptions open;
        // Whether the run appends (else a walk within a scope reads).
        bool appends;
    };
    const Case cases[] = {
        {"appends in a write run, shared", {}, true},
        {"appends in a write run, exclusive", {.exclusive = true}, true},
        {"a walk within a scope, shared", {}, false},
        {"a walk within a scope, exclusive", {.exclusive = true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        BrokenGoods broken(dir, kLeaf);
        EventLog log;
        const int n = areas().open(broken.path, "g", c.open, 0, false);
        WorkArea& w = *areas().area(n);
        w.set_order("KOD");
        if (!c.open.exclusive) {
            ASSERT_TRUE(w.table().lock_file());
        }
        std::vector<std::pair<std::string, uint32_t>> added;
        try {
            if (c.appends) {
                Table::WriteBatch run(w.table(), true);
                for (const char* tail : {"ZA", "ZB", "ZC"}) {
                    const std::string key = broken.first.first.substr(0, 24) + tail;
                    ASSERT_LT(padded(key), broken.second.first);
                    ASSERT_TRUE(w.append_blank());
                    w.put(0, Value(key));
                    w.table().flush_record();
                    added.emplace_back(padded(key), w.recno());
                }
                run.end();
            } else {
                // A scope from the leaf's first key to its last: the walk holds the leaf whole.
                std::vector<Entry> want;
                for (uint32_t r = 1; r < broken.keys.size(); ++r)
                    if (broken.keys[r] >= broken.first.first &&
                        broken.keys[r] <= broken.hidden.first)
                        want.emplace_back(broken.keys[r], r);
                std::sort(want.begin(), want.end());
                cmx_set_scope(w, 0, Value(broken.first.first));
                cmx_set_scope(w, 1, Value(broken.hidden.first));
                std::vector<Entry> got;
                for (w.go_bottom(); !w.bof() && got.size() <= want.size(); w.skip(-1))
                    got.emplace_back(padded(w.get(0).as_str()), w.recno());
                std::reverse(got.begin(), got.end());
                EXPECT_EQ(got, want);
                EXPECT_EQ(cmx_key_count(w), want.size());
                cmx_set_scope(w, 0, Value());
                cmx_set_scope(w, 1, Value());
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_NE(events().find("Odbudowany uszkodzony indeks KOD bazy TOWARY: "),
                  std::string::npos)
            << events();
        for (const auto& [key, rec] : added) {
            EXPECT_TRUE(w.seek(Value(key))) << key;
            EXPECT_EQ(w.recno(), rec) << key;
        }
        EXPECT_TRUE(w.seek(Value(broken.hidden.first)));
        EXPECT_EQ(w.recno(), broken.hidden.second);
        EXPECT_EQ(apart_of(w), "");
        w.table().unlock_all();
        areas().close(n);
        OutsideReader r(slurp(broken.cdx));
        std::string error;
        for (const auto& e : added) EXPECT_TRUE(r.finds("KOD", e, error)) << e.first << error;
        EXPECT_TRUE(r.finds("KOD", broken.hidden, error)) << error;
    }
}

// Another station that had the table open and read the tag before this one built it again
// writes a key into the rebuilt tree afterwards (not into the pages of the broken one), and
// both stations' keys are found, by this station and by the outside reader.
TEST_F(CdxBroken, AnotherStationWritesIntoTheTreeBuiltAgain) {
    constexpr size_t kLeaf = 10;
    TempFolder dir;
    BrokenGoods broken(dir, kLeaf);
    const std::string theirs = broken.first.first.substr(0, 24) + "ZQ";
    int at = 0;  // the other station's area (in its own process)
    zel_test::StationHolding other(
        [&] {
            areas().close_all();
            const int n = at = areas().open(broken.path, "o", {}, 0, true);
            WorkArea& w = *areas().area(n);
            w.set_order("KOD");
            // The tag read, away from the break.
            return w.seek(Value(broken.keys[1].substr(0, 24)));
        },
        [&] {
            WorkArea& w = *areas().area(at);
            if (!w.append_blank()) _exit(2);
            w.put(0, Value(theirs));
            w.table().flush_record();
            areas().close_all();
        });
    ASSERT_TRUE(other.held());
    EventLog log;
    const int n = areas().open(broken.path, "g", {}, 0, false);
    WorkArea& w = *areas().area(n);
    w.set_order("KOD");
    try {
        EXPECT_TRUE(w.seek(Value(broken.hidden.first)));
        EXPECT_EQ(w.recno(), broken.hidden.second);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_NE(events().find("Odbudowany uszkodzony indeks KOD bazy TOWARY: "), std::string::npos);
    other.release();
    EXPECT_TRUE(w.seek(Value(theirs)));
    EXPECT_EQ(w.recno(), kRecords + 1);
    EXPECT_EQ(apart_of(w), "");
    areas().close(n);
    OutsideReader r(slurp(broken.cdx));
    std::string error;
    EXPECT_TRUE(r.walk("KOD", error)) << error;
    EXPECT_TRUE(r.finds("KOD", {padded(theirs), kRecords + 1}, error)) << error;
    EXPECT_TRUE(r.finds("KOD", broken.hidden, error)) << error;
}

// A station whose check found the tag broken, and built nothing (another station worked on the
// table), writes into the tag after another station built it again: the tree is whole, and
// nothing is built a second time.
TEST_F(CdxBroken, ATagFoundBrokenAndBuiltByAnotherStationIsWrittenInto) {
    constexpr size_t kLeaf = 10;
    TempFolder dir;
    BrokenGoods broken(dir, kLeaf);
    EventLog log;
    const int n = areas().open(broken.path, "g", {}, 0, false);
    WorkArea& w = *areas().area(n);
    EXPECT_NE(apart_of(w).find("parent key differs"), std::string::npos);
    {
        zel_test::StationHolding other([&] {
            areas().close_all();
            const int m = areas().open(broken.path, "o", {}, 0, true);
            WorkArea& o = *areas().area(m);
            o.set_order("KOD");
            const bool found = o.seek(Value(broken.hidden.first));
            areas().close_all();
            return found;
        });
        ASSERT_TRUE(other.held());
    }
    w.set_order("KOD");
    const std::string key = broken.first.first.substr(0, 24) + "ZZ";
    ASSERT_TRUE(w.append_blank());
    w.put(0, Value(key));
    w.table().flush_record();
    EXPECT_TRUE(w.seek(Value(key)));
    EXPECT_EQ(w.recno(), kRecords + 1);
    EXPECT_EQ(apart_of(w), "");
    EXPECT_EQ(events().find("Odbudowan"), std::string::npos) << events();
    areas().close(n);
}

// A sound tree is never taken for a broken one: records appended, their keys changed to land
// before, inside and after other leaves (pages split and emptied), in write runs and alone,
// each followed by seeks of keys around it, in shared and in exclusive use, build nothing.
TEST_F(CdxBroken, ASoundTreeChangedAndSoughtIsNeverBuiltAgain) {
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempFolder dir;
        const std::string path = dir.file("towary.dbf");
        std::vector<std::string> keys = make_goods(path);
        EventLog log;
        const int n = areas().open(path, "g", {.exclusive = exclusive}, 0, false);
        WorkArea& w = *areas().area(n);
        w.set_order("KOD");
        if (!exclusive) {
            ASSERT_TRUE(w.table().lock_file());
        }
        std::mt19937 rng(5);
        const auto some_key = [&] {
            std::string k;
            const int len = 1 + static_cast<int>(rng() % 24);
            for (int i = 0; i < len; ++i) k += static_cast<char>('A' + rng() % 4);
            return k;
        };
        for (int round = 0; round < 40; ++round) {
            std::optional<Table::WriteBatch> run;
            if (round % 2) run.emplace(w.table(), round % 4 == 1);
            for (int i = 0; i < 60; ++i) {
                const std::string k = some_key();
                if (rng() % 3 == 0) {
                    ASSERT_TRUE(w.append_blank());
                    keys.push_back(padded(k));
                } else {
                    w.go_to(1 + static_cast<uint32_t>(rng() % (keys.size() - 1)));
                    keys[w.recno()] = padded(k);
                }
                w.put(0, Value(k));
                w.table().flush_record();
                const uint32_t rec = w.recno();
                w.seek(Value(some_key()), true);
                w.seek(Value(k));
                EXPECT_FALSE(w.eof()) << k;
                w.go_to(rec);
            }
            if (run) run->end();
        }
        w.go_top();
        uint32_t walked = 0;
        for (; !w.eof() && walked < keys.size(); w.skip(1)) ++walked;
        EXPECT_EQ(walked, keys.size() - 1);
        EXPECT_EQ(apart_of(w), "");
        EXPECT_EQ(events().find("Odbudowan"), std::string::npos) << events();
        w.table().unlock_all();
        areas().close(n);
    }
}

// A table opened read-only builds nothing: the read that meets the break fails, the tag named,
// and the files stay as they were.
TEST_F(CdxBroken, ABrokenTagReadOnlyIsRefusedNamed) {
    constexpr size_t kLeaf = 10;
    TempFolder dir;
    BrokenGoods broken(dir, kLeaf);
    const int n = areas().open(broken.path, "g", {.read_only = true}, 0, false);
    WorkArea& w = *areas().area(n);
    w.set_order("KOD");
    std::string said;
    try {
        w.seek(Value(broken.hidden.first));
    } catch (const std::exception& e) {
        said = e.what();
    }
    EXPECT_NE(said.find("tag KOD"), std::string::npos) << said;
    areas().close(n);
    EXPECT_EQ(slurp(broken.cdx), broken.bytes);
}

// The start's mend of a table's tags (after its station died in a save) finds a tree whose
// parent key is unlike its child's last, though the tag holds every record's key: it builds
// the tags again, and the outside reader finds the entry the broken parent hid.
TEST_F(CdxBroken, TheStartsMendFindsAParentKeyUnlikeItsChildsLast) {
    constexpr size_t kLeaf = 10;
    TempFolder dir;
    BrokenGoods broken(dir, kLeaf);
    {
        OutsideReader r(broken.bytes);
        std::string error;
        EXPECT_FALSE(r.finds("KOD", broken.hidden, error)) << error;
    }
    // The event log of the run in the test's folder, given back after it.
    struct LogIn {
        explicit LogIn(const std::string& folder) { fs::set_event_log_folder(folder); }
        ~LogIn() { fs::set_event_log_folder(""); }
    } log_in(dir.path());
    const int n = areas().open(broken.path, "g", {}, 0, false);
    EXPECT_NE(apart_of(*areas().area(n)).find("parent key differs"), std::string::npos);
    EXPECT_TRUE(suite::mend_tags(*areas().area(n), "TOWARY"));
    EXPECT_EQ(apart_of(*areas().area(n)), "");
    areas().close(n);
    EXPECT_NE(slurp(dir.file("ZELMORAN.LOG")).find("Odbudowane indeksy TOWARY: G KOD: "),
              std::string::npos);
    OutsideReader r(slurp(broken.cdx));
    std::string error;
    EXPECT_TRUE(r.finds("KOD", broken.hidden, error)) << error;
}

}  // namespace
}  // namespace platform::db
