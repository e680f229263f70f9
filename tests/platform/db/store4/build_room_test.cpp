// A tag build leaves room in its leaves: keys added afterwards go in without splitting pages,
// and the file stays readable by a fresh opener.
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/cdx_file.h"
#include "tests/platform/db/cdx_data/cdx_testing.h"

namespace platform::db {
namespace {

std::string letters(std::mt19937& rng, size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) s += static_cast<char>('A' + rng() % 26);
    return s;
}

TEST(Store4TagBuild, KeysAddedAfterABuildFindRoomInItsLeaves) {
    cdx_test::TempDir dir;
    const std::string path = dir / "r.cdx";
    std::mt19937 rng(5);
    std::vector<std::pair<std::string, uint32_t>> entries;
    uint32_t r = 0;
    for (; r < 20000; ++r) entries.emplace_back(letters(rng, 8 + rng() % 20), r + 1);
    uint64_t built = 0;
    {
        auto f = CdxFile::create(path);
        CdxTag& t = f->add_tag({"NAME", "NAME", "", CdxKeyType::Character, 30});
        t.build(entries);
        built = std::filesystem::file_size(path);
        {
            CdxFile::WriteLock lk(*f);
            for (int i = 0; i < 200; ++i, ++r) {  // 1% more keys, anywhere in the order
                entries.emplace_back(letters(rng, 8 + rng() % 20), r + 1);
                ASSERT_TRUE(t.insert(entries.back().first, r + 1));
            }
        }
        // Full leaves would have split for nearly every key: about 200 new pages.
        EXPECT_LE(std::filesystem::file_size(path), built + 10 * cdx::kPage);
    }
    auto f = CdxFile::open(path, true);
    CdxTag& t = *f->find_tag("NAME");
    t.check();
    std::vector<std::pair<std::string, uint32_t>> want;
    for (auto& [k, rec] : entries) want.emplace_back(t.full_key(k), rec);
    std::sort(want.begin(), want.end());
    std::vector<std::pair<std::string, uint32_t>> got;
    t.for_each([&](std::string_view k, uint32_t rec) { got.emplace_back(std::string(k), rec); });
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace platform::db
