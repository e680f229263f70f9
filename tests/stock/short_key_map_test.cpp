// The map a report keeps its headers and goods cards in over a run, against a plain map: keys of
// every length up to the short limit and past it, keys that differ only in a last zero byte or
// in their length, facts put again under a key, and enough keys for the slots to grow many times.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "stock/short_key_map.h"

namespace {

TEST(ShortKeyMap, FindsWhatAPlainMapFinds) {
    stock::ShortKeyMap<int> m;
    std::map<std::string, int> want;
    std::mt19937 rng(5);
    auto random_key = [&] {
        std::string k(rng() % 20, ' ');
        for (char& c : k) c = static_cast<char>("AB0 \0"[rng() % 5]);
        return k;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string k = random_key();
        m.put(k, i);
        want[k] = i;
    }
    for (const std::string& k :
         {std::string("AB"), std::string("AB\0", 3), std::string(16, 'A'), std::string(17, 'A')}) {
        m.put(k, static_cast<int>(k.size()));
        want[k] = static_cast<int>(k.size());
    }
    EXPECT_EQ(m.size(), want.size());
    for (const auto& [k, v] : want) {
        const int* got = m.find(k);
        ASSERT_NE(got, nullptr) << k.size();
        EXPECT_EQ(*got, v);
    }
    for (int i = 0; i < 2000; ++i) {
        const std::string k = random_key();
        const int* got = m.find(k);
        EXPECT_EQ(got != nullptr, want.count(k) == 1) << k.size();
    }
    m.clear();
    EXPECT_EQ(m.size(), 0u);
    EXPECT_EQ(m.find("AB"), nullptr);
}

// Room made ahead for many keys keeps what was put before and finds what is put after.
TEST(ShortKeyMap, RoomMadeAheadKeepsAndFindsItsKeys) {
    stock::ShortKeyMap<int> m;
    const auto key = [](int i) {
        std::string k = "K";
        k += std::to_string(i);
        return k;
    };
    for (int i = 0; i < 100; ++i) m.put(key(i), i);
    m.reserve(50000);
    for (int i = 100; i < 50000; ++i) m.put(key(i), i);
    m.reserve(10);  // less than it holds: nothing is lost
    ASSERT_EQ(m.size(), 50000u);
    for (int i = 0; i < 50000; i += 7) {
        const int* got = m.find(key(i));
        ASSERT_NE(got, nullptr) << i;
        EXPECT_EQ(*got, i);
    }
    EXPECT_EQ(m.find(key(50000)), nullptr);
    // A key put anew only where it has nothing yet, short and long.
    EXPECT_FALSE(m.put_new(key(7), -1));
    EXPECT_EQ(*m.find(key(7)), 7);
    EXPECT_TRUE(m.put_new(key(50000), 5));
    EXPECT_EQ(*m.find(key(50000)), 5);
    const std::string long_key(20, 'L');
    EXPECT_TRUE(m.put_new(long_key, 1));
    EXPECT_FALSE(m.put_new(long_key, 2));
    EXPECT_EQ(*m.find(long_key), 1);
    EXPECT_EQ(m.size(), 50002u);
}

// Rows by owner against a plain map: owners with a few rows and owners with many more than a
// short list holds, rows asked again in any order, the place of a row the one first kept.
TEST(RowsByOwner, FindsThePlaceFirstKeptForEachOwnersRow) {
    constexpr uint32_t kOwners = 50;
    stock::RowsByOwner rows(kOwners);
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> want;
    std::mt19937 rng(11);
    uint32_t next = 0;
    for (int i = 0; i < 40000; ++i) {
        const uint32_t owner = static_cast<uint32_t>(rng() % kOwners);
        // Owner 0 has hundreds of rows, the others a few dozen at most.
        const uint32_t id = static_cast<uint32_t>(rng() % (owner == 0 ? 700 : 40));
        bool added = false;
        const uint32_t at = rows.find_or_keep(owner, id, next, added);
        const auto [it, fresh] = want.try_emplace({owner, id}, next);
        EXPECT_EQ(added, fresh) << owner << " " << id;
        EXPECT_EQ(at, it->second) << owner << " " << id;
        if (added) ++next;
    }
    EXPECT_EQ(next, want.size());
    EXPECT_GT(want.size(), 600u);  // owner 0 went well past its short list
}

}  // namespace
