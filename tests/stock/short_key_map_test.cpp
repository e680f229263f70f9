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

}  // namespace
