// The compound-index engine on its own: files another runtime wrote, key encodings, key
// maintenance against a model, bulk builds, damaged files, an outside reader of what we write,
// and several processes writing one file.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/numfmt.h"
#include "platform/db/cdx_file.h"
#include "tests/platform/db/cdx_data/cdx_testing.h"

namespace platform::db {
namespace {

using cdx_test::TempDir;
using Entry = std::pair<std::string, uint32_t>;

std::vector<Entry> walk(CdxTag& t) {
    std::vector<Entry> out;
    t.for_each([&](std::string_view k, uint32_t r) { out.emplace_back(std::string(k), r); });
    return out;
}

// goods.expected: "TAG name key [FOR cond] COUNT n" then one record number per line.
struct ExpectedTag {
    std::string name, line;
    size_t count = 0;
    std::vector<uint32_t> recs;
};
std::vector<ExpectedTag> read_expected(const std::string& path) {
    std::ifstream in(path);
    std::vector<ExpectedTag> tags;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("TAG ", 0) == 0) {
            ExpectedTag t;
            t.line = line;
            std::istringstream ls(line.substr(4));
            ls >> t.name;
            t.count = std::stoul(line.substr(line.rfind("COUNT ") + 6));
            tags.push_back(t);
        } else if (!line.empty() && !tags.empty()) {
            tags.back().recs.push_back(static_cast<uint32_t>(std::stoul(line)));
        }
    }
    return tags;
}

CdxKeyType fixture_type(const std::string& tag) {
    if (tag == "CENA" || tag == "MAGUNIQ") return CdxKeyType::Numeric;
    if (tag == "DATA") return CdxKeyType::Date;
    return CdxKeyType::Character;
}

class FixtureWalk : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureWalk, EveryTagWalksInTheOtherRuntimesOrder) {
    std::string dir = std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/" + GetParam();
    auto expected = read_expected(dir + "/goods.expected");
    ASSERT_EQ(expected.size(), 7u);
    auto f = CdxFile::open(dir + "/goods.cdx", true);
    ASSERT_EQ(f->tag_count(), 7u);
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.line);
        CdxTag& t = f->tag(i);  // creation order
        EXPECT_EQ(t.name(), e.name);
        t.set_key_type(fixture_type(e.name));
        t.check();
        std::vector<uint32_t> recs;
        for (auto& [k, r] : walk(t)) recs.push_back(r);
        if (t.descending()) std::reverse(recs.begin(), recs.end());
        EXPECT_EQ(recs.size(), e.count);
        EXPECT_EQ(recs, e.recs);
        EXPECT_EQ(t.count(), e.count);
    }
    CdxTag& kodcena = *f->find_tag("kodcena");
    EXPECT_EQ(kodcena.key_expr(), "KOD + Str( CENA, 13, 2 ) + Str( MAG, 3 )");
    EXPECT_EQ(kodcena.key_len(), 29u);
    EXPECT_EQ(f->find_tag("AKTYWNE")->for_expr(), "AKT");
    EXPECT_TRUE(f->find_tag("MAGUNIQ")->unique());
    EXPECT_TRUE(f->find_tag("NAZWADESC")->descending());
    EXPECT_EQ(f->find_tag("nosuch"), nullptr);
}

TEST_P(FixtureWalk, NumericAndDateKeysDecodeAndSeek) {
    std::string dir = std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/" + GetParam();
    auto f = CdxFile::open(dir + "/goods.cdx", true);
    CdxTag& cena = *f->find_tag("CENA");
    cena.set_key_type(CdxKeyType::Numeric);
    auto all = walk(cena);
    double prev = -1e300;
    for (auto& [k, r] : all) {
        double v = cdx_decode_number(k);
        EXPECT_LE(prev, v);
        prev = v;
    }
    // Seeking every stored value lands on its first entry.
    for (size_t i = 0; i < all.size(); i += 17) {
        CdxPos p = cena.lower_bound_prefix(all[i].first);
        ASSERT_TRUE(p.valid());
        EXPECT_EQ(cena.key_at(p), all[i].first);
    }
    CdxTag& data = *f->find_tag("DATA");
    data.set_key_type(CdxKeyType::Date);
    auto dates = walk(data);
    ASSERT_FALSE(dates.empty());
    Date d = cdx_decode_date(dates.front().first);
    EXPECT_GT(d.jd, 2400000);  // a real calendar date, not garbage
}

// A leaf read from the file knows its size (when its entries are compressed as ours are) or
// works it out when asked: either way the size is that of its entries.
TEST_P(FixtureWalk, LeavesReadFromTheOtherRuntimesFileHaveTheSizeOfTheirEntries) {
    std::string dir = std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/" + GetParam();
    auto f = CdxFile::open(dir + "/goods.cdx", true);
    size_t leaves = 0;
    for (size_t i = 0; i < f->tag_count(); ++i) {
        CdxTag& t = f->tag(i);
        t.set_key_type(fixture_type(t.name()));
        for (CdxPos p = t.first(); p.valid(); ++leaves) {
            const CdxNode& leaf = *p.leaf;
            ASSERT_EQ(leaf.bytes(), leaf.leaf_bytes(0, leaf.size())) << t.name() << " " << leaf.off;
            p.idx = static_cast<int>(leaf.size()) - 1;
            t.next(p);
        }
    }
    EXPECT_GT(leaves, 7u);
}

// Each leaf of the other runtime's file, decoded and encoded again, gives the page's bytes: its
// header, entries and keys (the free space between them is left as that runtime left it).
TEST_P(FixtureWalk, LeavesOfTheOtherRuntimeEncodeToTheirOwnBytes) {
    std::string dir = std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/" + GetParam();
    auto f = CdxFile::open(dir + "/goods.cdx", true);
    std::ifstream raw(dir + "/goods.cdx", std::ios::binary);
    size_t leaves = 0;
    for (size_t i = 0; i < f->tag_count(); ++i) {
        CdxTag& t = f->tag(i);
        t.set_key_type(fixture_type(t.name()));
        for (CdxPos p = t.first(); p.valid(); ++leaves) {
            std::string on_disk(cdx::kPage, '\0'), encoded(cdx::kPage, '\0');
            raw.seekg(p.leaf->off);
            raw.read(on_disk.data(), cdx::kPage);
            cdx_encode_page(*p.leaf, reinterpret_cast<unsigned char*>(encoded.data()));
            const auto* b = reinterpret_cast<const unsigned char*>(on_disk.data());
            const size_t entries_end = cdx::kPgLeafEntries + p.leaf->size() * b[cdx::kPgEntryBytes];
            const size_t free_space =
                static_cast<size_t>(b[cdx::kPgFreeSpace] | (b[cdx::kPgFreeSpace + 1] << 8));
            const size_t keys_start = entries_end + free_space;
            ASSERT_LE(keys_start, cdx::kPage) << t.name() << " " << p.leaf->off;
            EXPECT_EQ(encoded.substr(0, entries_end), on_disk.substr(0, entries_end))
                << t.name() << " " << p.leaf->off;
            EXPECT_EQ(encoded.substr(keys_start), on_disk.substr(keys_start))
                << t.name() << " " << p.leaf->off;
            p.idx = static_cast<int>(p.leaf->size()) - 1;
            t.next(p);
        }
    }
    EXPECT_GT(leaves, 7u);
}

// The other runtime's trees are sound as this program's reads look at them: every entry of
// every tag is sought (the descent compares each parent's entry with its child's last, and with
// the neighbour's where the answer is a child's first) and found, and no read says the tree
// is broken.
TEST_P(FixtureWalk, EveryEntryOfTheOtherRuntimesTagsIsSoughtWithoutABreakSeen) {
    std::string dir = std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/" + GetParam();
    auto f = CdxFile::open(dir + "/goods.cdx", true);
    size_t interior = 0;
    for (size_t i = 0; i < f->tag_count(); ++i) {
        CdxTag& t = f->tag(i);
        SCOPED_TRACE(t.name());
        t.set_key_type(fixture_type(t.name()));
        const auto all = walk(t);
        for (const auto& [k, r] : all) {
            CdxPos p = t.lower_bound(k, r);
            ASSERT_TRUE(p.valid()) << r;
            EXPECT_EQ(t.recno_at(p), r);
            EXPECT_TRUE(t.lower_bound_prefix(k).valid());
        }
        EXPECT_TRUE(t.last().valid());
        EXPECT_FALSE(t.damaged());
        interior += t.first().leaf->size() < all.size();
    }
    EXPECT_GT(interior, 0u);  // some trees have more than one leaf
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureWalk, ::testing::Values("fpt300", "dbt500"));

TEST(CdxKey, NumbersSortAsBytesInNumericOrder) {
    std::vector<double> vals = {-1e300, -12345.67, -1, -0.5, -1e-300,  0,
                                1e-300, 0.5,       1,  2,    12345.67, 1e300};
    for (size_t i = 0; i + 1 < vals.size(); ++i) {
        SCOPED_TRACE(vals[i]);
        EXPECT_LT(cdx_encode_number(vals[i]), cdx_encode_number(vals[i + 1]));
        EXPECT_EQ(cdx_decode_number(cdx_encode_number(vals[i])), vals[i]);
    }
    EXPECT_EQ(cdx_encode_number(-0.0), cdx_encode_number(0.0));
    EXPECT_EQ(cdx_encode_number(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
    EXPECT_EQ(cdx_decode_date(cdx_encode_date(Date{2460000})).jd, 2460000);
}

TEST(CdxKey, ValuesBecomeKeysOfTheTagsType) {
    EXPECT_EQ(cdx_key_of(Value("AB"), CdxKeyType::Character, 5), "AB   ");
    EXPECT_EQ(cdx_key_of(Value("ABCDEFG"), CdxKeyType::Character, 5), "ABCDE");
    EXPECT_EQ(cdx_key_of(Value("AB"), CdxKeyType::Character, 5, true), "AB");
    EXPECT_EQ(cdx_key_of(Value(true), CdxKeyType::Logical, 1), "T");
    EXPECT_EQ(cdx_key_of(Value(2.5), CdxKeyType::Numeric, 8), cdx_encode_number(2.5));
    EXPECT_THROW(cdx_key_of(Value(2.5), CdxKeyType::Character, 8), RuntimeError);
    EXPECT_THROW(cdx_key_type_of(Value()), RuntimeError);
}

// Key maintenance ------------------------------------------------------------------------------

std::string random_key(std::mt19937& rng, size_t len) {
    // Few distinct leading letters and short texts, so keys share prefixes and trailing blanks.
    std::string k;
    size_t n = 1 + rng() % len;
    for (size_t i = 0; i < n; ++i) k += static_cast<char>("ABCDEFGH\xA5\x86"[rng() % 10]);
    k.resize(len, ' ');
    return k;
}

struct TagCase {
    CdxKeyType type;
    size_t len;
    bool unique;
    // A cache of this many pages (0: the default): pages leave it while changes hold their way
    // down the tree, which must not lose a page the change still works on.
    size_t cache_pages = 0;
};

class TagModel : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagModel, RandomInsertsAndDeletesKeepTheModelsOrder) {
    const TagCase c = GetParam();
    TempDir dir;
    auto f = CdxFile::create(dir / "m.cdx");
    if (c.cache_pages > 0) f->set_cache_limit(c.cache_pages);
    CdxTagSpec tag_def{"T1", "X", "", c.type, c.len, c.unique, false};
    CdxTag& t = f->add_tag(tag_def);
    std::mt19937 rng(7);
    std::set<Entry> model;
    std::map<std::string, uint32_t> first_of_key;
    auto make_key = [&]() {
        if (c.type == CdxKeyType::Character) return random_key(rng, c.len);
        return cdx_encode_number(static_cast<double>(static_cast<int>(rng() % 2000)) - 1000.25);
    };
    uint32_t next_rec = 1;
    for (int step = 0; step < 6000; ++step) {
        if (model.empty() || rng() % 3 != 0) {
            std::string k = make_key();
            uint32_t r = next_rec++;
            bool added = t.insert(k, r);
            bool dup = c.unique && std::any_of(model.begin(), model.end(),
                                               [&](const Entry& e) { return e.first == k; });
            EXPECT_EQ(added, !dup);
            if (!dup) model.insert({k, r});
        } else {
            auto it = model.begin();
            std::advance(it, static_cast<long>(rng() % model.size()));
            EXPECT_TRUE(t.remove(it->first, it->second));
            model.erase(it);
        }
        if (step % 500 == 0 || step == 5999) {
            t.check();
            ASSERT_EQ(walk(t), std::vector<Entry>(model.begin(), model.end())) << "step " << step;
            EXPECT_EQ(t.count(), model.size());
        }
    }
    EXPECT_FALSE(t.remove(make_key(), 999999));
    // Reopened from the file, the tag holds the same; a bulk build of the same keys walks alike.
    std::vector<Entry> want(model.begin(), model.end());
    f.reset();
    auto g = CdxFile::open(dir / "m.cdx");
    if (c.cache_pages > 0) g->set_cache_limit(c.cache_pages);
    CdxTag& t2 = *g->find_tag("t1");
    t2.set_key_type(c.type);
    EXPECT_EQ(walk(t2), want);
    CdxTag& b = g->add_tag({"BULK", "X", "", c.type, c.len, c.unique, false});
    std::vector<Entry> shuffled = want;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    b.build(shuffled);
    b.check();
    EXPECT_EQ(walk(b), want);
    // Everything deleted: the tree shrinks back to one empty root.
    for (auto& e : want) ASSERT_TRUE(t2.remove(e.first, e.second));
    t2.check();
    EXPECT_EQ(t2.count(), 0u);
    EXPECT_FALSE(t2.first().valid());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TagModel,
                         ::testing::Values(TagCase{CdxKeyType::Character, 10, false},
                                           TagCase{CdxKeyType::Character, 120, false},
                                           TagCase{CdxKeyType::Numeric, 8, false},
                                           TagCase{CdxKeyType::Character, 6, true},
                                           TagCase{CdxKeyType::Character, 120, false, 3}));

// A tag filled in one run (a report's work table) holds no more pages in memory than the
// cache's bound, in exclusive and in shared use: the pages its splits make leave the cache as
// the pages read do, once they are written, and every key is still found.
TEST(CdxCache, AGrowingTagKeepsItsPagesWithinTheCachesBound) {
    for (const bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TempDir dir;
        CdxFile::create(dir / "g.cdx")
            ->add_tag({"T1", "X", "", CdxKeyType::Character, 40, false, false});
        auto f = CdxFile::open(dir / "g.cdx", false, exclusive);
        constexpr size_t kBound = 64;
        f->set_cache_limit(kBound);
        CdxTag& t = *f->find_tag("t1");
        t.set_key_type(CdxKeyType::Character);
        std::mt19937 rng(11);
        std::vector<Entry> want;
        size_t most = 0;
        for (uint32_t r = 1; r <= 20000; ++r) {
            std::string k = random_key(rng, 40);
            ASSERT_TRUE(t.insert(k, r));
            want.push_back({k, r});
            most = std::max(most, f->cached_pages());
        }
        // One change may add its own few pages above the bound before it ends.
        EXPECT_LE(most, 2 * kBound);
        std::sort(want.begin(), want.end());
        t.check();
        EXPECT_EQ(walk(t), want);
    }
}

// A search, insertion or removal that lands in the leaf the tag's last one ended in is done
// there without a descent. Each step works near the last one (appends at the end of the tag
// with its splits and new roots, a key next to the last one, the entry just added taken out),
// through one of two handles of the file standing for two stations, so that one handle's leaf
// is often a page the other has changed or freed since; after each step both handles find
// what the model finds, and the trees stay sound. Searches anywhere in the tag between the
// appends leave the hint away from the tag's end, which the appends still reach without a
// descent.
TEST(CdxLeafHint, WorkNearTheLastChangeThroughTwoHandlesKeepsTheModel) {
    struct Case {
        const char* name;
        bool two_handles;
        int removals_in;             // one step in this many is a removal
        uint32_t probe_spread = 60;  // how far back from the end the searches look
    };
    for (const Case& c : {Case{"appends", false, 0}, Case{"appends and removals", false, 3},
                          Case{"two stations", true, 3}, Case{"two stations, appends", true, 0},
                          Case{"appends, searches anywhere", false, 0, 1u << 30},
                          Case{"two stations, removals, searches anywhere", true, 3, 1u << 30}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto a = CdxFile::create(dir / "h.cdx");
        a->add_tag({"K", "K", "", CdxKeyType::Character, 12});
        auto b = CdxFile::open(dir / "h.cdx");
        CdxTag* tags[2] = {a->find_tag("K"), b->find_tag("K")};
        std::mt19937 rng(11);
        std::set<Entry> model;
        auto key = [](uint32_t n) {
            std::string k = "D" + std::to_string(100000 + n / 3);
            k.resize(12, ' ');
            return k;
        };
        auto model_lower = [&](const std::string& k, uint32_t r) -> std::optional<Entry> {
            auto it = model.lower_bound({k, r});
            if (it == model.end()) return std::nullopt;
            return *it;
        };
        auto found = [&](CdxTag& t, const CdxPos& p) -> std::optional<Entry> {
            if (!p.valid()) return std::nullopt;
            return Entry{std::string(t.key_at(p)), t.recno_at(p)};
        };
        uint32_t next = 1;
        for (int step = 0; step < 3000; ++step) {
            CdxTag& t = *tags[c.two_handles ? rng() % 2 : 0];
            if (c.removals_in && !model.empty() && rng() % c.removals_in == 0) {
                // The newest entry, or one just before it.
                auto it = std::prev(model.end());
                for (int back = static_cast<int>(rng() % 4); back > 0 && it != model.begin();
                     --back)
                    --it;
                ASSERT_TRUE(t.remove(it->first, it->second)) << "step " << step;
                model.erase(it);
            } else {
                // Mostly the next number (the end of the tag), else a key among the last ones.
                uint32_t n = rng() % 4 ? next : next - std::min<uint32_t>(next - 1, rng() % 40);
                ASSERT_TRUE(t.insert(key(n), next)) << "step " << step;
                model.insert({key(n), next});
                ++next;
            }
            // Both handles find the entry at or after a key near the end, and the first of a
            // prefix, as the model has them.
            uint32_t probe = next - std::min<uint32_t>(next - 1, rng() % c.probe_spread);
            for (CdxTag* h : tags) {
                ASSERT_EQ(found(*h, h->lower_bound(key(probe), probe)),
                          model_lower(key(probe), probe))
                    << "step " << step;
                std::string prefix = key(probe).substr(0, 6);
                ASSERT_EQ(found(*h, h->lower_bound_prefix(prefix)), model_lower(prefix, 0))
                    << "step " << step;
            }
            if (step % 250 == 0) {
                tags[0]->check();
                ASSERT_EQ(walk(*tags[1]), std::vector<Entry>(model.begin(), model.end()))
                    << "step " << step;
            }
        }
        tags[1]->check();
        EXPECT_EQ(walk(*tags[0]), std::vector<Entry>(model.begin(), model.end()));
    }
}

// The first page of a shared index stays mapped past its close and is taken up again when the
// same file opens. A file opened again is seen as it is now: changed through another handle
// in between, or removed and made anew under the same name; and with more files closed than
// the mappings kept unused, each file is still its own.
TEST(CdxHeadMap, AFileOpenedAgainIsSeenAsItIsNow) {
    TempDir dir;
    constexpr int kFiles = 12;
    auto path = [&](int i) { return dir / ("f" + std::to_string(i) + ".cdx"); };
    auto key = [](int i, int round) {
        std::string k = "K" + std::to_string(i) + "-" + std::to_string(round);
        k.resize(10, ' ');
        return k;
    };
    std::map<int, std::vector<Entry>> model;
    for (int i = 0; i < kFiles; ++i) {
        auto f = CdxFile::create(path(i));
        f->add_tag({"K", "K", "", CdxKeyType::Character, 10});
        ASSERT_TRUE(f->find_tag("K")->insert(key(i, 0), 1));
        model[i] = {{key(i, 0), 1}};
    }
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int i = 0; i < kFiles; ++i) {
            {
                // Read, then closed: its mapping is kept unused.
                auto r = CdxFile::open(path(i));
                ASSERT_EQ(walk(*r->find_tag("K")), model[i]) << "file " << i;
            }
            if ((i + round) % 3 == 0) {
                std::filesystem::remove(path(i));
                auto f = CdxFile::create(path(i));
                f->add_tag({"K", "K", "", CdxKeyType::Character, 10});
                ASSERT_TRUE(f->find_tag("K")->insert(key(i, round), 7));
                model[i] = {{key(i, round), 7}};
            } else {
                auto w = CdxFile::open(path(i));
                const uint32_t recno = static_cast<uint32_t>(model[i].size() + 1);
                ASSERT_TRUE(w->find_tag("K")->insert(key(i, round), recno));
                model[i].push_back({key(i, round), recno});
                std::sort(model[i].begin(), model[i].end());
            }
        }
        // Every file again, two handles at a time, one of them held open meanwhile.
        auto held = CdxFile::open(path(0));
        for (int i = 0; i < kFiles; ++i) {
            auto r = CdxFile::open(path(i));
            EXPECT_EQ(walk(*r->find_tag("K")), model[i]) << "file " << i;
        }
        EXPECT_EQ(walk(*held->find_tag("K")), model[0]);
    }
}

// A step along the leaf chain moves the tag's hint to the leaf stepped to, with the way down
// when both leaves hang from one parent page. Changes made where a walk stands (a key put in
// next to the entry reached, in the walk's direction, or the entry reached taken out) land in
// the right leaf and keep every parent key, walking forwards and backwards over a tree of
// several levels whose leaves split and empty as the walk goes.
TEST(CdxLeafHint, ChangesWhereAWalkStandsKeepTheModel) {
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forwards" : "backwards");
        TempDir dir;
        auto f = CdxFile::create(dir / "w.cdx");
        // Long keys: a few entries per page, so that the walk crosses leaves and parents often.
        CdxTag& t = f->add_tag({"W", "W", "", CdxKeyType::Character, 100});
        auto key = [](int n) {
            std::string k = "K" + std::to_string(100000 + n);
            k.resize(100, ' ');
            return k;
        };
        std::set<Entry> model;
        uint32_t rec = 1;
        for (int n = 0; n < 600; ++n, ++rec) {
            ASSERT_TRUE(t.insert(key(n * 4), rec));
            model.emplace(key(n * 4), rec);
        }
        std::mt19937 rng(5);
        CdxPos p = forward ? t.first() : t.last();
        for (int step = 0; p.valid(); ++step) {
            const Entry at{std::string(t.key_at(p)), t.recno_at(p)};
            const int number = std::stoi(at.first.substr(1, 6)) - 100000;
            bool gone = false;
            switch (rng() % 4) {
                case 0: {
                    const std::string k = key(forward ? number + 1 : number - 1);
                    ASSERT_TRUE(t.insert(k, rec));
                    model.insert({k, rec++});
                    break;
                }
                case 1:
                    ASSERT_TRUE(t.remove(at.first, at.second)) << "step " << step;
                    model.erase(at);
                    gone = true;
                    break;
                default:
                    break;
            }
            // The walk goes on from the entry it stood on (from where it stood, when taken out).
            p = t.lower_bound(at.first, at.second);
            if (forward) {
                if (!gone) t.next(p);
            } else if (p.valid()) {
                t.prev(p);
            } else {
                p = t.last();
            }
            if (step % 60 == 0) {
                t.check();
                ASSERT_EQ(walk(t), std::vector<Entry>(model.begin(), model.end()))
                    << "step " << step;
            }
        }
        t.check();
        EXPECT_EQ(walk(t), std::vector<Entry>(model.begin(), model.end()));
    }
}

// A leaf keeps the bytes its entries take, updated as entries go in and out, so that the tree
// can tell whether it fits without encoding it: after every insertion and removal each leaf's
// kept size equals the size worked out afresh from its entries. Cases: keys sharing prefixes
// and trailing blanks (an entry taken out changes how the next one is compressed), the first
// entry of a leaf taken out, and the highest record number taken out where it alone widened
// the entries; rising keys with a shared head (a growing tag: full leaves split at their end)
// and leaves split in the middle both keep the sizes of both halves.
TEST(CdxLeafSize, KeptSizesEqualTheEntriesBytesAfterEveryChange) {
    struct Case {
        const char* what;
        size_t len;
        uint32_t rec_spread;
        bool rising;
    };
    const Case cases[] = {{"text 12", 12, 5000, false},
                          {"text 60", 60, 5000, false},
                          {"wide records", 20, 0xFFFFFFF0u, false},
                          {"rising keys", 16, 5000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto f = CdxFile::create(dir / "s.cdx");
        CdxTag& t = f->add_tag({"S", "X", "", CdxKeyType::Character, c.len, false, false});
        std::mt19937 rng(23);
        std::set<Entry> model;
        auto sizes_hold = [&]() {
            for (CdxPos p = t.first(); p.valid();) {
                const CdxNode& leaf = *p.leaf;
                if (leaf.bytes() != leaf.leaf_bytes(0, leaf.size()) || !leaf.fits()) return false;
                p.idx = static_cast<int>(leaf.size()) - 1;
                t.next(p);
            }
            return true;
        };
        CdxFile::WriteLock lk(*f);  // the pages stay in memory as they were changed
        for (int step = 0; step < 4000; ++step) {
            if (model.size() < 400 || rng() % 2 == 0) {
                // A record number far above the rest now and then: entries widen and narrow.
                uint32_t r = rng() % 50 == 0 ? c.rec_spread - rng() % 16
                                             : 1 + static_cast<uint32_t>(rng() % 5000);
                std::string k = random_key(rng, c.len);
                if (c.rising) {
                    char digits[16];
                    std::snprintf(digits, sizeof digits, "AB%06d", step);
                    k = digits;
                }
                if (model.insert({t.full_key(k), r}).second) t.insert(k, r);
            } else {
                auto it = model.begin();
                if (rng() % 4 != 0) std::advance(it, static_cast<long>(rng() % model.size()));
                ASSERT_TRUE(t.remove(it->first, it->second));
                model.erase(it);
            }
            if (step % 50 == 0 || c.rising) {
                ASSERT_TRUE(sizes_hold()) << "step " << step;
            }
        }
        ASSERT_TRUE(sizes_hold());
        t.check();
        EXPECT_EQ(walk(t), std::vector<Entry>(model.begin(), model.end()));
    }
}

// Whether every leaf of the tag on disk is the whole encoding of its entries in memory, or, for
// a leaf at an offset in foreign, the page written there (no change reached it).
bool leaves_on_disk_are_encodings(const std::string& path, CdxTag& t,
                                  const std::map<uint32_t, std::string>* foreign = nullptr) {
    std::ifstream raw(path, std::ios::binary);
    for (CdxPos p = t.first(); p.valid();) {
        std::string on_disk(cdx::kPage, '\0'), whole(cdx::kPage, '\0');
        raw.seekg(p.leaf->off);
        raw.read(on_disk.data(), cdx::kPage);
        cdx_encode_page(*p.leaf, reinterpret_cast<unsigned char*>(whole.data()));
        if (on_disk != whole) {
            if (!foreign) return false;
            auto it = foreign->find(p.leaf->off);
            if (it == foreign->end() || on_disk != it->second) return false;
        }
        p.idx = static_cast<int>(p.leaf->size()) - 1;
        t.next(p);
    }
    return true;
}

// Each change written at once (shared use), every leaf of the file as the whole encoding of its
// entries writes it: a leaf encoded again from the image of its last encoding keeps no byte of
// what it held before. Keys go in and out at a leaf's start (blank keys, sorting first), its
// middle and its end, several records share a key, record numbers widen and narrow the entries,
// and more leaves change than images are kept. Changes gathered under one lock split a leaf
// several times, and change the leaves split off, before any of them is written.
TEST(CdxLeafImage, LeavesWrittenAfterEachChangeAreTheirWholeEncoding) {
    struct Case {
        const char* what;
        size_t len;
        uint32_t rec_spread;
        size_t entries;
        int steps = 6000;
        int check_every = 5;
        size_t more_leaves_than = 0;  // the images an index file keeps
        int per_lock = 1;             // changes written together
    };
    // The fourth case grows to more leaves than the file keeps images of, and changes them in
    // turn, so that images are taken over from other leaves.
    const Case cases[] = {{"text 12", 12, 5000, 3000},
                          {"text 60", 60, 5000, 600},
                          {"wide records", 20, 0xFFFFFFF0u, 1500},
                          {"more leaves than images", 60, 5000, 2400, 12000, 25, 128},
                          {"changes gathered under one lock", 20, 5000, 3000, 6000, 1, 0, 40},
                          {"text 60 gathered", 60, 5000, 1500, 6000, 1, 0, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "e.cdx";
        auto f = CdxFile::create(path);
        CdxTag& t = f->add_tag({"E", "X", "", CdxKeyType::Character, c.len, false, false});
        std::mt19937 rng(41);
        std::set<Entry> model;
        const std::string blank(c.len, ' ');
        auto leaves_hold = [&]() { return leaves_on_disk_are_encodings(path, t); };
        std::optional<CdxFile::WriteLock> held;
        for (int step = 0; step < c.steps; ++step) {
            if (c.per_lock > 1 && !held) held.emplace(*f);
            const int what = static_cast<int>(rng() % 8);
            if (model.size() < c.entries && what < 5) {
                uint32_t r = rng() % 60 == 0 ? c.rec_spread - rng() % 16
                                             : 1 + static_cast<uint32_t>(rng() % 5000);
                std::string k =
                    what == 0 ? blank
                    : what == 1 && !model.empty()
                        ? std::next(model.begin(), static_cast<long>(rng() % model.size()))->first
                        : random_key(rng, c.len);
                if (model.insert({t.full_key(k), r}).second) {
                    ASSERT_TRUE(t.insert(k, r));
                }
            } else if (!model.empty()) {
                auto it = model.begin();
                if (what != 5) std::advance(it, static_cast<long>(rng() % model.size()));
                ASSERT_TRUE(t.remove(it->first, it->second));
                model.erase(it);
            }
            if (held && (step + 1) % c.per_lock == 0) held.reset();
            if (!held && step % c.check_every == 0) {
                ASSERT_TRUE(leaves_hold()) << "step " << step;
            }
        }
        held.reset();
        ASSERT_TRUE(leaves_hold());
        t.check();
        EXPECT_EQ(walk(t), std::vector<Entry>(model.begin(), model.end()));
        // Read again from the file, each leaf has the size of its entries from the start.
        f->abandon();
        size_t leaves = 0;
        for (CdxPos p = t.first(); p.valid(); ++leaves) {
            const CdxNode& leaf = *p.leaf;
            ASSERT_EQ(leaf.bytes(), leaf.leaf_bytes(0, leaf.size())) << "leaf at " << leaf.off;
            p.idx = static_cast<int>(leaf.size()) - 1;
            t.next(p);
        }
        EXPECT_GT(leaves, c.more_leaves_than);
    }
}

// A leaf as another program may lay it out: entries of `bytes` bytes with `count_bits` for each
// of the two counts, and with `loose` one key byte stored that the entry before it could have
// given. Empty when the entries do not fit in the page that way.
std::string foreign_leaf(const CdxNode& n, int count_bits, int bytes, bool loose) {
    std::string page(cdx::kPage, '\0');
    auto* b = reinterpret_cast<unsigned char*>(page.data());
    const int rec_bits = bytes * 8 - 2 * count_bits;
    cdx::put16(b + cdx::kPgAttr, n.attr);
    cdx::put16(b + cdx::kPgCount, static_cast<uint32_t>(n.size()));
    cdx::put32(b + cdx::kPgLeft, n.left);
    cdx::put32(b + cdx::kPgRight, n.right);
    size_t kp = cdx::kPage, ep = cdx::kPgLeafEntries;
    bool loosened = !loose;
    for (size_t i = 0; i < n.size(); ++i) {
        const std::string_view k = n.key(i);
        const size_t tr = cdx_trailing(k, n.pad);
        size_t dup = i > 0 ? std::min(cdx_common_prefix(n.key(i - 1), k), n.klen - tr) : 0;
        if (!loosened && dup > 0) {
            --dup;
            loosened = true;
        }
        const size_t len = n.klen - dup - tr;
        if (kp < ep + static_cast<size_t>(bytes) + len ||
            static_cast<int>(std::bit_width(n.recs[i])) > rec_bits)
            return {};
        kp -= len;
        std::memcpy(b + kp, k.data() + dup, len);
        const uint64_t v = uint64_t{n.recs[i]} | (uint64_t{dup} << rec_bits) |
                           (uint64_t{tr} << (rec_bits + count_bits));
        for (int j = 0; j < bytes; ++j)
            b[ep + static_cast<size_t>(j)] = static_cast<unsigned char>(v >> (8 * j));
        ep += static_cast<size_t>(bytes);
    }
    if (!loosened) return {};
    cdx::put16(b + cdx::kPgFreeSpace, static_cast<uint32_t>(kp - ep));
    cdx::put32(b + cdx::kPgRecMask, (1u << rec_bits) - 1);
    b[cdx::kPgDupMask] = b[cdx::kPgTrailMask] = static_cast<unsigned char>((1u << count_bits) - 1);
    b[cdx::kPgRecBits] = static_cast<unsigned char>(rec_bits);
    b[cdx::kPgDupBits] = b[cdx::kPgTrailBits] = static_cast<unsigned char>(count_bits);
    b[cdx::kPgEntryBytes] = static_cast<unsigned char>(bytes);
    return page;
}

// Leaves read from the file under the write lock (the cache dropped, as when another station
// changed the file) and changed there: each leaf the change writes is the whole encoding of its
// entries, whether the page read was this engine's own encoding or another program's layout
// (the same entry width with the bits split otherwise, wider entries, a key byte stored that
// could have been shared), which the encoding may not copy from.
TEST(CdxLeafImage, LeavesReadUnderTheWriteLockAreWrittenAsTheirWholeEncoding) {
    TempDir dir;
    const std::string path = dir / "r.cdx";
    auto f = CdxFile::create(path);
    CdxTag& t = f->add_tag({"R", "X", "", CdxKeyType::Character, 12, false, false});
    std::mt19937 rng(17);
    std::set<Entry> model;
    auto add = [&](uint32_t r) {
        std::string k = random_key(rng, 12);
        if (model.insert({t.full_key(k), r}).second) {
            ASSERT_TRUE(t.insert(k, r));
        }
    };
    {
        CdxFile::WriteLock batch(*f);
        for (uint32_t r = 1; r <= 3000; ++r) add(r);
    }
    // Every leaf but every fourth one is written again in one of the other layouts.
    std::map<uint32_t, std::string> foreign;
    {
        std::fstream raw(path, std::ios::in | std::ios::out | std::ios::binary);
        size_t j = 0;
        for (CdxPos p = t.first(); p.valid(); ++j) {
            const CdxNode& leaf = *p.leaf;
            uint32_t max_rec = 0;
            for (uint32_t r : leaf.recs) max_rec = std::max(max_rec, r);
            const CdxLeafLayout ours = cdx_leaf_layout(leaf.klen, max_rec);
            std::string page;
            if (j % 4 == 1) page = foreign_leaf(leaf, ours.count_bits + 1, ours.bytes, false);
            if (j % 4 == 2) page = foreign_leaf(leaf, ours.count_bits, ours.bytes + 1, false);
            if (j % 4 == 3) page = foreign_leaf(leaf, ours.count_bits, ours.bytes, true);
            if (!page.empty()) {
                raw.seekp(leaf.off);
                raw.write(page.data(), cdx::kPage);
                foreign[leaf.off] = page;
            }
            p.idx = static_cast<int>(leaf.size()) - 1;
            t.next(p);
        }
    }
    ASSERT_GT(foreign.size(), 20u);
    f->abandon();
    EXPECT_EQ(walk(t), std::vector<Entry>(model.begin(), model.end()));
    // A leaf on disk is the whole encoding of its entries, or the page written above when no
    // change reached it.
    auto leaves_hold = [&]() { return leaves_on_disk_are_encodings(path, t, &foreign); };
    size_t changed_foreign = 0;
    for (int step = 0; step < 800; ++step) {
        f->abandon();  // the change reads its pages under the write lock
        if (rng() % 2 == 0) {
            add(1 + static_cast<uint32_t>(rng() % 4000));
        } else {
            auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
            ASSERT_TRUE(t.remove(it->first, it->second));
            model.erase(it);
        }
        ASSERT_TRUE(leaves_hold()) << "step " << step;
        for (auto it = foreign.begin(); it != foreign.end();) {
            std::ifstream raw(path, std::ios::binary);
            std::string on_disk(cdx::kPage, '\0');
            raw.seekg(it->first);
            raw.read(on_disk.data(), cdx::kPage);
            if (on_disk != it->second) {
                ++changed_foreign;
                it = foreign.erase(it);
            } else {
                ++it;
            }
        }
    }
    EXPECT_GT(changed_foreign, 20u);
    t.check();
    EXPECT_EQ(walk(t), std::vector<Entry>(model.begin(), model.end()));
}

TEST(CdxTagBuild, InsertingOneByOneEqualsReindexing) {
    TempDir dir;
    auto f = CdxFile::create(dir / "b.cdx");
    CdxTag& a = f->add_tag({"ONE", "KOD", "", CdxKeyType::Character, 40, false, false});
    CdxTag& b = f->add_tag({"ALL", "KOD", "", CdxKeyType::Character, 40, false, false});
    std::mt19937 rng(3);
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 20000; ++r) entries.emplace_back(random_key(rng, 40), r);
    {
        CdxFile::WriteLock batch(*f);
        for (auto& [k, r] : entries) a.insert(k, r);
    }
    b.build(entries);
    a.check();
    b.check();
    EXPECT_EQ(walk(a), walk(b));
    EXPECT_EQ(a.count(), 20000u);
    // The unique tag keeps the first record of a key both ways.
    CdxTag& u1 = f->add_tag({"U1", "KOD", "", CdxKeyType::Character, 40, true, false});
    CdxTag& u2 = f->add_tag({"U2", "KOD", "", CdxKeyType::Character, 40, true, false});
    for (auto& [k, r] : entries) u1.insert(k, r);
    u2.build(entries);
    EXPECT_EQ(walk(u1), walk(u2));
}

TEST(CdxTagBuild, RecordNumbersPastTwentyBitsWidenTheLeafEntries) {
    TempDir dir;
    auto f = CdxFile::create(dir / "w.cdx");
    CdxTag& t = f->add_tag({"W", "KOD", "", CdxKeyType::Character, 40, false, false});
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < 3000; ++i)
        entries.emplace_back(std::string("K").append(std::to_string(i % 97)),
                             i * 1500007u % 0xFFFFFFF0u + 1);
    for (auto& [k, r] : entries) t.insert(k, r);
    t.check();
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        return std::make_pair(t.full_key(x.first), x.second) <
               std::make_pair(t.full_key(y.first), y.second);
    });
    auto got = walk(t);
    ASSERT_EQ(got.size(), entries.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].second, entries[i].second);
}

// A build works out each entry's compression as it fills a leaf and encodes the leaf from those
// counts: every leaf it writes must be the page the general encoder makes of the same entries,
// and the tag must hold the entries in key and record order, repeats dropped (a unique tag
// keeps a key's first record). Cases: texts with shared prefixes and trailing blanks, short
// texts whose keys sort on their heads alone, numbers with many equal keys given in rising and
// in falling record order, record numbers wide enough to change the entry width inside a leaf,
// entries given twice.
TEST(CdxTagBuild, BuiltLeavesAreTheBytesTheirEntriesEncodeTo) {
    struct Case {
        const char* what;
        CdxKeyType type;
        size_t len;
        bool unique, falling;
        uint32_t rec_spread;  // record numbers up to this
        bool repeats = true;  // some entries given twice
    };
    const Case cases[] = {
        {"text 40", CdxKeyType::Character, 40, false, false, 30000},
        {"text 40 unique", CdxKeyType::Character, 40, true, false, 30000},
        {"text 6", CdxKeyType::Character, 6, false, false, 30000, false},
        {"text 6 unique, falling", CdxKeyType::Character, 6, true, true, 30000},
        {"numbers, rising", CdxKeyType::Numeric, 8, false, false, 30000, false},
        {"numbers, falling", CdxKeyType::Numeric, 8, false, true, 30000},
        {"numbers, wide records", CdxKeyType::Numeric, 8, false, false, 0x3FFFFFFu},
        {"text 120, wide records", CdxKeyType::Character, 120, false, true, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "e.cdx";
        std::mt19937 rng(11);
        std::vector<Entry> entries;
        for (uint32_t i = 1; i <= 6000; ++i) {
            std::string k = c.type == CdxKeyType::Character
                                ? random_key(rng, c.len)
                                : cdx_encode_number(static_cast<double>(rng() % 300) / 4);
            uint32_t r =
                c.rec_spread == 30000 ? i : 1 + static_cast<uint32_t>(rng() % c.rec_spread);
            entries.emplace_back(k, r);
            if (c.repeats && i % 50 == 0) entries.emplace_back(k, r);
        }
        if (c.falling) std::reverse(entries.begin(), entries.end());
        std::vector<Entry> want;
        {
            auto f = CdxFile::create(path);
            CdxTag& t = f->add_tag({"E", "X", "", c.type, c.len, c.unique, false});
            std::set<Entry> all;
            for (auto& [k, r] : entries) all.emplace(t.full_key(k), r);
            for (const Entry& e : all)
                if (!c.unique || want.empty() || want.back().first != e.first) want.push_back(e);
            t.build(entries);
            t.check();
            EXPECT_EQ(walk(t), want);
        }
        auto f = CdxFile::open(path);
        CdxTag& t = *f->find_tag("E");
        t.set_key_type(c.type);
        EXPECT_EQ(walk(t), want);
        std::ifstream raw(path, std::ios::binary);
        size_t leaves = 0;
        for (CdxPos p = t.first(); p.valid(); ++leaves) {
            std::string on_disk(cdx::kPage, '\0');
            raw.seekg(p.leaf->off);
            raw.read(on_disk.data(), cdx::kPage);
            std::string encoded(cdx::kPage, '\0');
            cdx_encode_page(*p.leaf, reinterpret_cast<unsigned char*>(encoded.data()));
            ASSERT_EQ(on_disk, encoded) << "leaf at " << p.leaf->off;
            p.idx = static_cast<int>(p.leaf->size()) - 1;
            t.next(p);
        }
        EXPECT_GT(leaves, 20u);
    }
}

// Leaves read back from the file give every key as it was written, in key and record order,
// for key lengths about the width up to which a leaf's keys are put together in fixed-width
// copies (64) and past it: keys sharing prefixes, keys with and without trailing blanks, keys
// lying at the page's end; and keys that all begin alike for all but their last 9 bytes or
// more (the build's sort tells them apart past that beginning), given in falling record order.
TEST(CdxTagBuild, KeysOfEveryLengthReadBackAsWritten) {
    struct Case {
        size_t len;
        size_t alike;  // the bytes every key begins with
    };
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{63, 0}, Case{64, 0}, Case{65, 0},
                         Case{240, 0}, Case{12, 3}, Case{40, 31}, Case{40, 20}, Case{70, 50},
                         Case{16, 0}, Case{17, 0}, Case{32, 0}, Case{33, 0}, Case{17, 12},
                         Case{16, 15}, Case{32, 31}, Case{48, 40}}) {
        SCOPED_TRACE(std::to_string(c.len) + " " + std::to_string(c.alike));
        const size_t len = c.len;
        TempDir dir;
        const std::string path = dir / "w.cdx";
        std::mt19937 rng(static_cast<unsigned>(len + c.alike));
        std::vector<Entry> entries;
        for (uint32_t i = 1; i <= 3000; ++i) {
            std::string k = random_key(rng, len);
            if (i % 7 == 0) k.assign(len, "AB\xA5"[i % 3]);  // no trailing blank
            if (c.alike > 0) {
                k.replace(0, c.alike, c.alike, 'K');
                if (i % 5 == 0) k[c.alike + rng() % (len - c.alike)] = 'A';
            }
            entries.emplace_back(k, c.alike > 0 ? 3001 - i : i);
        }
        std::vector<Entry> want(entries.begin(), entries.end());
        std::sort(want.begin(), want.end());
        {
            auto f = CdxFile::create(path);
            f->add_tag({"W", "X", "", CdxKeyType::Character, len, false, false}).build(entries);
        }
        auto f = CdxFile::open(path);
        CdxTag& t = *f->find_tag("W");
        t.set_key_type(CdxKeyType::Character);
        EXPECT_EQ(walk(t), want);
    }
}

// Keys made of few pieces (a customer code, letters of two kinds spread over a blank stretch),
// so that many keys share their beginning and long blank stretches and many repeat, given in shuffled record
// order: the built tag walks them by every byte of the key and then by record number, and a
// unique one keeps the lowest record of each key.
TEST(CdxTagBuild, KeysAlikeInLongStretchesSortByEveryByteThenRecord) {
    for (const size_t len : {size_t{5}, size_t{9}, size_t{16}, size_t{43}, size_t{134}}) {
        SCOPED_TRACE(len);
        std::mt19937 rng(static_cast<unsigned>(len));
        std::vector<Entry> entries;
        for (uint32_t r = 1; r <= 5000; ++r) {
            std::string k = std::string(1, "12"[rng() % 2]) + "0" + std::string(1, "789"[rng() % 3]);
            k.resize(len, ' ');
            // Six bytes spread over the rest, each one of two letters; blanks between them.
            for (size_t j = 0; j < 6 && len > 3; ++j) k[3 + j * (len - 3) / 6] = "AB"[rng() % 2];
            if (len > 12 && rng() % 4 == 0) k[len - 1] = '\xA5';
            entries.emplace_back(k, r);
        }
        std::shuffle(entries.begin(), entries.end(), rng);
        std::vector<Entry> want(entries);
        std::sort(want.begin(), want.end());
        std::vector<Entry> first(want);
        first.erase(std::unique(first.begin(), first.end(),
                                [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                    first.end());
        ASSERT_LT(first.size(), want.size() / 4);  // the keys repeat
        TempDir dir;
        auto f = CdxFile::create(dir / "s.cdx");
        CdxTag& all = f->add_tag({"ALL", "X", "", CdxKeyType::Character, len, false, false});
        CdxTag& one = f->add_tag({"ONE", "X", "", CdxKeyType::Character, len, true, false});
        all.build(entries);
        one.build(entries);
        all.check();
        one.check();
        EXPECT_EQ(walk(all), want);
        EXPECT_EQ(walk(one), first);
    }
}

TEST(CdxFileTags, AddDropAndReopenKeepTheDirectory) {
    TempDir dir;
    {
        auto f = CdxFile::create(dir / "d.cdx");
        for (int i = 0; i < 30; ++i)  // enough tags to split the directory's own pages
            f->add_tag({"TAG" + std::to_string(i), "FIELD" + std::to_string(i),
                        i % 2 ? "!DELETED()" : "", CdxKeyType::Character, 10, false, i % 3 == 0});
        f->drop_tag("tag7");
        EXPECT_THROW(f->add_tag({"BAD NAME", "X", "", CdxKeyType::Character, 10}), CdxError);
        EXPECT_THROW(f->add_tag({"LONG", "X", "", CdxKeyType::Character, 241}), CdxError);
    }
    auto f = CdxFile::open(dir / "d.cdx");
    ASSERT_EQ(f->tag_count(), 29u);
    EXPECT_EQ(f->tag(0).name(), "TAG0");
    EXPECT_EQ(f->tag(7).name(), "TAG8");  // creation order, the dropped one gone
    EXPECT_EQ(f->find_tag("TAG9")->for_expr(), "!DELETED()");
    EXPECT_EQ(f->find_tag("TAG9")->key_expr(), "FIELD9");
    EXPECT_TRUE(f->find_tag("TAG9")->descending());
    EXPECT_EQ(f->find_tag("TAG7"), nullptr);
}

// Two handles on one file (as two processes): a change through one is seen by the other.
TEST(CdxFileVersion, AnotherHandleSeesChanges) {
    TempDir dir;
    auto a = CdxFile::create(dir / "v.cdx");
    CdxTag& ta = a->add_tag({"K", "K", "", CdxKeyType::Character, 8});
    ta.insert("AAA", 1);
    auto b = CdxFile::open(dir / "v.cdx");
    CdxTag& tb = *b->find_tag("K");
    EXPECT_EQ(tb.count(), 1u);
    uint32_t v = b->version();
    for (uint32_t r = 2; r < 500; ++r) ta.insert(std::string("K").append(std::to_string(r)), r);
    EXPECT_GT(b->version(), v);
    EXPECT_EQ(tb.count(), 499u);
    a->add_tag({"NEWTAG", "X", "", CdxKeyType::Character, 4});
    EXPECT_NE(b->find_tag("NEWTAG"), nullptr);
    a->drop_tag("K");
    EXPECT_EQ(b->find_tag("K"), nullptr);
    EXPECT_THROW(tb.count(), CdxError);  // the old tag object reports, never reads freed pages
}

// Another writer (one that keeps no version counter) grows the file without touching its
// header: the pages this handle adds afterwards land beyond the other writer's pages.
TEST(CdxFileVersion, PagesAddedAfterAnotherWriterGrewTheFileLandBeyondIt) {
    TempDir dir;
    const std::string path = dir / "g.cdx";
    auto a = CdxFile::create(path);
    CdxTag& ta = a->add_tag({"K", "K", "", CdxKeyType::Character, 8});
    ta.insert("AAA", 1);
    const uintmax_t end = std::filesystem::file_size(path);
    const std::string theirs(4 * 512, 'Q');
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, theirs.data(), theirs.size(), static_cast<off_t>(end)),
                  static_cast<ssize_t>(theirs.size()));
        ::close(fd);
    }
    for (uint32_t r = 2; r <= 400; ++r) ta.insert(std::string("K").append(std::to_string(r)), r);
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(data.size(), end + theirs.size());
    EXPECT_EQ(data.substr(end, theirs.size()), theirs);
    auto b = CdxFile::open(path);
    CdxTag& tb = *b->find_tag("K");
    tb.check();
    EXPECT_EQ(tb.count(), 400u);
}

// Damaged files --------------------------------------------------------------------------------

// A copy of the fixture with bytes of the first leaf of tag KOD changed.
std::string damaged_copy(const TempDir& dir,
                         const std::function<void(std::string&, uint32_t)>& harm) {
    std::string src = ZEL_SHARED_DIR;
    src += "/fixtures/xbase/fpt300/goods.cdx";
    std::ifstream in(src, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto byte = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(data[i]));
    };
    uint32_t hdr = CdxFile::open(src, true)->find_tag("KOD")->header_offset();
    uint32_t root = byte(hdr) | byte(hdr + 1) << 8;  // an interior page: its first child's
    uint32_t leaf = 0;                               // pointer follows key and record number
    for (size_t i = 0; i < 4; ++i) leaf = leaf << 8 | byte(root + 12 + 13 + 4 + i);
    harm(data, leaf);
    std::string out = dir / "bad.cdx";
    std::ofstream(out, std::ios::binary) << data;
    return out;
}

TEST(CdxDamage, BadPagesAreReportedWithFileAndTag) {
    struct Case {
        const char* what;
        std::function<void(std::string&, uint32_t)> harm;
    };
    std::vector<Case> cases = {
        {"count past the page", [](std::string& d, uint32_t leaf) { d[leaf + 2] = '\xF0'; }},
        {"page kind", [](std::string& d, uint32_t leaf) { d[leaf] = 9; }},
        {"right link loops to itself",
         [](std::string& d, uint32_t leaf) {
             for (int i = 0; i < 4; ++i) d[leaf + 8 + i] = static_cast<char>(leaf >> (8 * i));
         }},
        {"right link outside the file", [](std::string& d, uint32_t leaf) { d[leaf + 11] = 0x40; }},
        // The page's last bytes hold the first key: made to sort after the next ones.
        {"keys out of order", [](std::string& d, uint32_t leaf) { d[leaf + 511] = '\xFF'; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = damaged_copy(dir, c.harm);
        auto f = CdxFile::open(path, true);
        CdxTag& t = *f->find_tag("KOD");
        try {
            t.check();
            walk(t);
            t.count();
            ADD_FAILURE() << "no error reported";
        } catch (const CdxError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(path), std::string::npos) << msg;
            EXPECT_NE(msg.find("tag KOD"), std::string::npos) << msg;
        }
        // Other tags stay readable, and a rebuild of the damaged tag makes it whole again.
        EXPECT_EQ(walk(*f->find_tag("CENA")).size(), 300u);
        f.reset();
        f = CdxFile::open(path);
        CdxTag& t2 = *f->find_tag("KOD");
        t2.build({{"A", 1}, {"B", 2}});
        t2.check();
        EXPECT_EQ(walk(t2).size(), 2u);
    }
}

// A leaf read from a page gives its keys and record numbers as they were encoded, and a page
// whose keys do not rise, wherever in the page, or whose counts say more bytes than a key or a
// page has, is refused with what is wrong: for keys of one, two and four sixteen-byte parts and
// longer ones.
TEST(CdxDamage, LeafPagesDecodeToTheirEntriesOrSayWhatIsWrong) {
    auto leaf = [](size_t klen, const std::vector<std::string>& keys) {
        CdxNode n;
        n.attr = cdx::kAttrLeaf | cdx::kAttrRoot;
        n.klen = klen;
        n.pad = ' ';
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string k = keys[i];
            k.resize(klen, ' ');
            n.keys += k;
            n.recs.push_back(static_cast<uint32_t>(1000 + 7 * i));
        }
        return n;
    };
    for (size_t klen : {size_t{5}, size_t{16}, size_t{17}, size_t{32}, size_t{40}, size_t{64},
                        size_t{100}}) {
        SCOPED_TRACE(klen);
        // Keys that share their first bytes, one alone, ones with blanks inside and two alike.
        std::vector<std::string> keys;
        const size_t count = klen < 16 ? 12 : 8;
        for (size_t i = 0; i < count; ++i) {
            std::string k(klen, 'K');
            k[klen - 1] = static_cast<char>('A' + i);
            if (klen > 3) k[klen / 2] = i < 4 ? 'B' : 'C';
            if (i == 5 && klen > 3) k[klen - 2] = ' ';
            keys.push_back(k);
        }
        keys.push_back(keys.back());
        std::sort(keys.begin(), keys.end());
        unsigned char page[cdx::kPage];
        std::string error;
        {
            const CdxNode n = leaf(klen, keys);
            cdx_encode_page(n, page);
            CdxNode back;
            back.klen = klen;
            back.pad = ' ';
            ASSERT_TRUE(cdx_decode_page(page, back, &error)) << error;
            EXPECT_EQ(back.keys, n.keys);
            EXPECT_EQ(back.recs, n.recs);
        }
        for (size_t at : {size_t{1}, size_t{2}, keys.size() / 2, keys.size() - 2}) {
            SCOPED_TRACE(at);
            std::vector<std::string> wrong = keys;
            std::swap(wrong[at - 1], wrong[at + 1]);
            cdx_encode_page(leaf(klen, wrong), page);
            CdxNode back;
            back.klen = klen;
            back.pad = ' ';
            EXPECT_FALSE(cdx_decode_page(page, back, &error));
            EXPECT_EQ(error, "keys out of order");
        }
        // The first entry's duplicate count made one: it has no key before it.
        const CdxNode n = leaf(klen, keys);
        cdx_encode_page(n, page);
        const int rbits = page[cdx::kPgRecBits];
        {
            unsigned char harmed[cdx::kPage];
            std::memcpy(harmed, page, sizeof harmed);
            const size_t bit = static_cast<size_t>(rbits);
            harmed[cdx::kPgLeafEntries + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
            CdxNode back;
            back.klen = klen;
            back.pad = ' ';
            EXPECT_FALSE(cdx_decode_page(harmed, back, &error));
            EXPECT_EQ(error, "bad key compression");
        }
    }
}

// A leaf whose sibling link leads back (to itself or to a leaf walked before) ends a step-by-step
// walk, either way, with the index named as damaged: without a check() first, and long before
// the walk could have seen every entry of the tag over and over.
TEST(CdxDamage, ALinkBackEndsTheWalkAsDamage) {
    auto u32 = [](const std::string& d, uint32_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(d[at + i]);
        return v;
    };
    auto put = [](std::string& d, uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (8 * i));
    };
    struct Case {
        const char* what;
        bool forward;
        std::function<void(std::string&, uint32_t)> harm;
    };
    const std::vector<Case> cases = {
        {"right link to itself", true,
         [&](std::string& d, uint32_t leaf) { put(d, leaf + 8, leaf); }},
        {"second leaf's right link back to the first", true,
         [&](std::string& d, uint32_t leaf) { put(d, u32(d, leaf + 8) + 8, leaf); }},
        // The two leaves linked to each other both ways, so that every left link agrees.
        {"two leaves in a ring", true,
         [&](std::string& d, uint32_t leaf) {
             const uint32_t second = u32(d, leaf + 8);
             put(d, second + 8, leaf);
             put(d, leaf + 4, second);
         }},
        {"second leaf's left link to itself", false,
         [&](std::string& d, uint32_t leaf) {
             const uint32_t second = u32(d, leaf + 8);
             put(d, second + 4, second);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = damaged_copy(dir, c.harm);
        auto f = CdxFile::open(path, true);
        CdxTag& t = *f->find_tag("KOD");
        size_t steps = 0;
        try {
            if (c.forward) {
                for (CdxPos p = t.first(); p.valid() && steps < 100000; t.next(p)) ++steps;
            } else {
                // From the second leaf's first entry leftwards.
                CdxPos p = t.first();
                const uint32_t first_leaf = p.leaf->off;
                while (p.valid() && p.leaf->off == first_leaf) t.next(p);
                for (; p.valid() && steps < 100000; t.prev(p)) ++steps;
            }
            ADD_FAILURE() << "walked " << steps << " entries without an error";
        } catch (const CdxError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(path), std::string::npos) << msg;
            EXPECT_NE(msg.find("tag KOD"), std::string::npos) << msg;
        }
        EXPECT_LE(steps, 300u) << "the fixture's tag holds 300 entries";
    }
    // The sound file walks every entry both ways.
    auto sound =
        CdxFile::open(std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/fpt300/goods.cdx", true);
    CdxTag& t = *sound->find_tag("KOD");
    size_t forward = 0, backward = 0;
    for (CdxPos p = t.first(); p.valid(); t.next(p)) ++forward;
    for (CdxPos p = t.last(); p.valid(); t.prev(p)) ++backward;
    EXPECT_EQ(forward, 300u);
    EXPECT_EQ(backward, 300u);
}

TEST(CdxDamage, NotAnIndexIsRefused) {
    TempDir dir;
    std::ofstream(dir / "x.cdx") << std::string(4096, 'x');
    EXPECT_THROW(CdxFile::open(dir / "x.cdx"), CdxError);
    std::ofstream(dir / "short.cdx") << "abc";
    EXPECT_THROW(CdxFile::open(dir / "short.cdx"), CdxError);
    EXPECT_THROW(CdxFile::open(dir / "missing.cdx"), CdxError);
    auto ro = CdxFile::create(dir / "ro.cdx");
    ro->add_tag({"A", "A", "", CdxKeyType::Character, 4});
    ro.reset();
    auto r = CdxFile::open(dir / "ro.cdx", true);
    EXPECT_THROW(r->find_tag("A")->insert("X", 1), CdxError);
}

// An outside reader ---------------------------------------------------------------------------

// DBD::XBase's index reader walks a tag we wrote; prints "key|recno" lines.
std::vector<std::string> perl_walk(const std::string& path, const std::string& tag,
                                   const std::string& type) {
    std::string script =
        "use XBase::Index; my $i = XBase::Index->new($ARGV[0], tag => $ARGV[1], type => "
        "$ARGV[2]) or die XBase::Index->errstr; $i->prepare_select; while (my ($k, $v) = "
        "$i->fetch) { print \"$k|$v\\n\" }";
    int status = 0;
    std::string out = cdx_test::run_program({"perl", "-e", script, path, tag, type}, &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

TEST(CdxWitness, DbdXbaseWalksWhatWeWrite) {
    if (!std::filesystem::exists("/usr/share/perl5/XBase/Index.pm"))
        GTEST_SKIP() << "libdbd-xbase-perl not installed";
    TempDir dir;
    std::string path = dir / "w.cdx";
    std::mt19937 rng(11);
    std::vector<Entry> chars, nums;
    {
        auto f = CdxFile::create(path);
        CdxTag& c = f->add_tag({"NAZWA", "NAZWA", "", CdxKeyType::Character, 30});
        CdxTag& n = f->add_tag({"CENA", "CENA", "", CdxKeyType::Numeric, 8});
        CdxTag& b = f->add_tag({"BULK", "NAZWA", "!DELETED()", CdxKeyType::Character, 30});
        for (uint32_t r = 1; r <= 3000; ++r) {
            std::string k = random_key(rng, 12);
            while (!k.empty() && k.back() == ' ') k.pop_back();
            for (auto& ch : k) ch = static_cast<char>(ch & 0x7F);  // plain letters for perl
            chars.emplace_back(k, r);
            c.insert(k, r);
            double v = static_cast<double>(static_cast<int>(rng() % 100000)) / 100 - 300;
            nums.emplace_back(std::to_string(v), r);
            n.insert(cdx_encode_number(v), r);
        }
        for (uint32_t r = 1; r <= 300; ++r) {  // deletions leave merged pages behind
            c.remove(c.full_key(chars[r * 7].first), chars[r * 7].second);
        }
        b.build(chars);
    }
    auto f = CdxFile::open(path, true);
    for (const char* tag : {"NAZWA", "BULK"}) {
        SCOPED_TRACE(tag);
        CdxTag& t = *f->find_tag(tag);
        std::vector<std::string> want;
        for (auto& [k, r] : walk(t)) {
            std::string kk = k;
            while (!kk.empty() && kk.back() == ' ') kk.pop_back();
            want.push_back(kk + "|" + std::to_string(r));
        }
        EXPECT_EQ(perl_walk(path, tag, "char"), want);
    }
    CdxTag& n = *f->find_tag("CENA");
    n.set_key_type(CdxKeyType::Numeric);
    auto got = perl_walk(path, "CENA", "N");
    auto ours = walk(n);
    ASSERT_EQ(got.size(), ours.size());
    for (size_t i = 0; i < got.size(); ++i) {
        auto bar = got[i].find('|');
        EXPECT_NEAR(platform::read_number(got[i].substr(0, bar)), cdx_decode_number(ours[i].first),
                    1e-9);
        EXPECT_EQ(got[i].substr(bar + 1), std::to_string(ours[i].second));
    }
}

// Several processes -----------------------------------------------------------------------------

TEST(CdxProcesses, ConcurrentWritersLeaveEveryKeyInOrder) {
    TempDir dir;
    std::string path = dir / "p.cdx";
    {
        auto f = CdxFile::create(path);
        f->add_tag({"KOD", "KOD", "", CdxKeyType::Character, 12});
        f->add_tag({"NUM", "N", "", CdxKeyType::Numeric, 8});
    }
    const int procs = 4, per = 400;
    std::vector<pid_t> kids;
    for (int p = 0; p < procs; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int rc = 0;
            try {
                auto f = CdxFile::open(path);
                CdxTag& kod = *f->find_tag("KOD");
                CdxTag& num = *f->find_tag("NUM");
                num.set_key_type(CdxKeyType::Numeric);
                std::mt19937 rng(static_cast<unsigned>(p));
                for (int i = 0; i < per; ++i) {
                    uint32_t rec = static_cast<uint32_t>(p * per + i + 1);
                    CdxFile::WriteLock lk(*f);  // one record's keys change together
                    kod.insert("R" + std::to_string(rec % 50), rec);
                    num.insert(cdx_encode_number(rec), rec);
                    if (i % 5 == 4) {  // a key change of an earlier record of this process
                        uint32_t old = rec - 2;
                        kod.remove(kod.full_key("R" + std::to_string(old % 50)), old);
                        kod.insert("X" + std::to_string(old), old);
                    }
                }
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
    std::set<Entry> want_kod;
    std::vector<Entry> want_num;
    for (int p = 0; p < procs; ++p)
        for (int i = 0; i < per; ++i) {
            uint32_t rec = static_cast<uint32_t>(p * per + i + 1);
            bool changed = (i + 2) % 5 == 4 && i + 2 < per;
            std::string k = changed ? std::string("X").append(std::to_string(rec))
                                    : std::string("R").append(std::to_string(rec % 50));
            k.resize(12, ' ');
            want_kod.insert({k, rec});
        }
    for (uint32_t r = 1; r <= procs * per; ++r) want_num.emplace_back(cdx_encode_number(r), r);
    auto f = CdxFile::open(path);
    CdxTag& kod = *f->find_tag("KOD");
    CdxTag& num = *f->find_tag("NUM");
    num.set_key_type(CdxKeyType::Numeric);
    kod.check();
    num.check();
    EXPECT_EQ(walk(kod), std::vector<Entry>(want_kod.begin(), want_kod.end()));
    EXPECT_EQ(walk(num), want_num);
}

}  // namespace
}  // namespace platform::db
