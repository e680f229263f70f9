// A save whose replay meets a master's tag left broken by another program (a parent key unlike
// its child's last, no busy mark to say so): the tag is built again from the table, the save
// goes through whole and its journal is committed, and every tag agrees with its table.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "journal_fixture.h"
#include "platform/db/cdx_order.h"
#include "tests/platform/db/cdx_data/outside_reader.h"

namespace journal_testing {
namespace {

using cdx_test::OutsideReader;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The entry naming the tag's last leaf (in the page above it) made that leaf's last entry but
// one, as a writer killed between a child's last entry and its parent's leaves it. False when
// the tree is one leaf.
bool break_last_parent(std::string& b, const std::string& tag) {
    OutsideReader r(b);
    std::string error;
    size_t klen = 0;
    uint32_t off = r.tag_root(tag, klen, error);
    OutsideReader::Page p;
    if (!off || !r.page(off, klen, p, error) || p.leaf()) return false;
    for (;;) {
        OutsideReader::Page c;
        if (!r.page(p.childs.back(), klen, c, error)) return false;
        if (c.leaf()) {
            if (c.entries.size() < 2) return false;
            const auto& before = c.entries[c.entries.size() - 2];
            char* e = b.data() + off + 12 + (p.childs.size() - 1) * (klen + 8);
            std::memcpy(e, before.first.data(), klen);
            for (int i = 0; i < 4; ++i)
                e[klen + i] = static_cast<char>(before.second >> (24 - 8 * i));
            return true;
        }
        off = p.childs.back();
        p = c;
    }
}

class JournalBrokenTag : public JournalTest {};

TEST_F(JournalBrokenTag, ASaveWhoseReplayMeetsABrokenTagGoesThroughWhole) {
    std::vector<Line> many;
    for (int i = 0; i < 300; ++i) many.push_back({"M" + platform::str(i, 3), 1});
    ASSERT_TRUE(save_document(1, 1, many));
    // Every multi-leaf tag of the items and of the stock broken at its last leaf.
    std::vector<std::pair<std::string, std::string>> tags;  // file, tag
    for (const char* alias : {"POZYCJE", "STAN_MAG"}) {
        db::WorkArea& w = area(alias);
        for (int n = 1; n <= w.order_count(); ++n) {
            w.set_order(n);
            tags.emplace_back(data() + "/" + alias + ".cdx", w.order()->name());
        }
        w.set_order(0);
    }
    db::areas().close_all();
    int broken = 0;
    for (const auto& [file, tag] : tags) {
        std::string path = file;
        for (const auto& e : std::filesystem::directory_iterator(data()))
            if (platform::upper_ascii(e.path().filename().string()) ==
                platform::upper_ascii(std::filesystem::path(file).filename().string()))
                path = e.path().string();
        std::string b = slurp(path);
        if (!break_last_parent(b, tag)) continue;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
        ++broken;
    }
    ASSERT_GT(broken, 0);
    ASSERT_TRUE(db::_open_set(kMasters, ""));
    ASSERT_TRUE(save_document(2, 2, {{"A", 1}, {"M299", 2}, {"Z1", 3}}));
    EXPECT_FALSE(any_journal_file());
    EXPECT_EQ(records("NAGLOWEK", "odnosnik", "2").size(), 1u);
    EXPECT_EQ(records("POZYCJE", "odnosnik", "2").size(), 3u);
    EXPECT_EQ(on_hand("A"), 9);
    EXPECT_EQ(on_hand("M299"), -3);
    EXPECT_EQ(on_hand("Z1"), -3);
    EXPECT_EQ(counter(), 2);
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
    EXPECT_NE(event_log().find("Odbudowany uszkodzony indeks"), std::string::npos) << event_log();
}

}  // namespace
}  // namespace journal_testing
