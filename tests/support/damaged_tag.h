// A tag of an index file whose key expression is overwritten with random letters, as a damaged
// disk or a foreign writer leaves it: the text still reads as an expression (a name), which the
// table cannot give, so every key of the tag fails to be made. And a small table to damage.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_format.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

namespace zel_test {

class DamagedTagKey {
  public:
    DamagedTagKey(const std::string& cdx_path, const std::string& tag_name) : path_(cdx_path) {
        namespace cdx = platform::db::cdx;
        size_t length = 0;
        {
            auto index = platform::db::CdxFile::open(cdx_path, true);
            platform::db::CdxTag* tag = index->find_tag(tag_name);
            EXPECT_NE(tag, nullptr) << tag_name;
            if (!tag) return;
            offset_ = tag->header_offset();
            length = tag->key_expr().size();
        }
        std::string bytes = read();
        EXPECT_GE(bytes.size(), offset_ + cdx::kHeaderSize);
        if (bytes.size() < offset_ + cdx::kHeaderSize) return;
        kept_ = bytes.substr(offset_, cdx::kHeaderSize);
        const auto* h = reinterpret_cast<const unsigned char*>(kept_.data());
        const size_t start = offset_ + cdx::kHdrPool + cdx::get16(h + cdx::kHdrKeyStart);
        std::mt19937 random(7);
        for (size_t i = 0; i < length; ++i)
            bytes[start + i] = static_cast<char>('A' + random() % 26);
        write(bytes);
    }
    // Whether the tag was found and damaged.
    bool damaged() const { return !kept_.empty(); }
    // Puts the tag header back as it was.
    void restore() const {
        std::string bytes = read();
        ASSERT_GE(bytes.size(), offset_ + kept_.size());
        bytes.replace(offset_, kept_.size(), kept_);
        write(bytes);
    }

  private:
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& bytes) const {
        std::ofstream out(path_, std::ios::binary);
        out << bytes;
    }

    std::string path_;
    uint32_t offset_ = 0;
    std::string kept_;
};

// A table of two goods (KOD "A1", "B1"; NAZWA "Name A1", "Name B1") in `folder`, with tags KOD
// and NAZWA in its structural index; gives the table's path.
inline std::string make_goods_table(const std::string& folder) {
    namespace db = platform::db;
    const std::string path = folder + "/goods.dbf";
    db::Table::create(path, {{"KOD", 'C', 8, 0}, {"NAZWA", 'C', 20, 0}},
                      {.structural_index = true});
    const int n = db::areas().open(path, "GOODS", {.exclusive = true}, 0, false);
    db::WorkArea& w = *db::areas().area(n);
    {
        db::AreaGuard g(n);
        for (const char* kod : {"A1", "B1"}) {
            EXPECT_TRUE(w.append_blank());
            w.put(0, platform::Value(kod));
            w.put(1, platform::Value(std::string("Name ") + kod));
        }
        db::ord_create(w, "", {"KOD", "KOD", "", false, false});
        db::ord_create(w, "", {"NAZWA", "NAZWA", "", false, false});
    }
    db::areas().close(n);
    return path;
}

}  // namespace zel_test
