// Pages of a compound index in memory and their encoding (internal to the index engine).
//
// A decoded page keeps its keys at full length one after another, its record numbers and, for
// interior pages, the child page of each entry (whose highest entry the entry repeats). A leaf
// keeps the bytes its entries would take when encoded, updated as entries go in, so that the
// tree can tell whether a page still fits without encoding it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/cdx_format.h"

namespace platform::db {

class CdxTag;

// The widths of a leaf entry: duplicate and trailing counts take as many bits as the key length
// needs, the record number the rest of the smallest whole number of bytes (at least three)
// that holds the page's highest record number.
struct CdxLeafLayout {
    int count_bits;
    int rec_bits;
    int bytes;
};
CdxLeafLayout cdx_leaf_layout(size_t key_len, uint32_t max_rec);

// Trailing pad bytes of a key, and the common prefix of two keys. Both compare eight bytes at
// a time first (keys are often tens of bytes long); they are made part of their callers, a
// leaf's sizes, encodings and builds asking them for every entry.
[[gnu::always_inline]] inline size_t cdx_trailing(std::string_view k, char pad) {
    const char* p = k.data();
    const size_t n = k.size();
    const uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(pad);
    size_t t = 0;
    while (n - t >= 8) {
        uint64_t w;
        std::memcpy(&w, p + n - t - 8, 8);
        if (w != pattern) {
            if constexpr (std::endian::native == std::endian::little)
                // The word's high bytes are the key's last ones: those equal to the pad.
                return t + static_cast<size_t>(std::countl_zero(w ^ pattern) >> 3);
            break;
        }
        t += 8;
    }
    while (t < n && p[n - 1 - t] == pad) ++t;
    return t;
}

[[gnu::always_inline]] inline size_t cdx_common_prefix(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (uint64_t d = x ^ y) return i + static_cast<size_t>(std::countr_zero(d) >> 3);
        }
        if (i < n && n >= 8) {
            // The last eight bytes, those before i already known equal.
            uint64_t x, y;
            std::memcpy(&x, a.data() + n - 8, 8);
            std::memcpy(&y, b.data() + n - 8, 8);
            const uint64_t d = x ^ y;
            return d == 0 ? n : n - 8 + static_cast<size_t>(std::countr_zero(d) >> 3);
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}
// Entries order by key, then by record number.
int cdx_compare_entry(std::string_view k1, uint32_t r1, std::string_view k2, uint32_t r2);

struct CdxNode {
    CdxTag* tag = nullptr;
    uint32_t off = 0;
    uint16_t attr = 0;
    uint32_t left = cdx::kNone, right = cdx::kNone;
    size_t klen = 0;
    char pad = ' ';
    std::string keys;
    std::vector<uint32_t> recs, childs;
    bool dirty = false;  // changed since the file last had it (in the file's list of such)
    // While dirty: where the flush writes the page among the changed ones (cdx::write_rank).
    uint8_t rank = 0;
    // Where the file found the image of this leaf's last encoding (checked before it is taken).
    mutable uint32_t image_at = ~uint32_t{0};
    // The parent page and its entry this page's last entry was found to be (CdxTag::check_child;
    // 0: none yet). Any change of the entries forgets it.
    mutable uint32_t agrees_with = 0, agrees_at = 0;

    bool leaf() const { return attr & cdx::kAttrLeaf; }
    bool root() const { return attr & cdx::kAttrRoot; }
    size_t size() const { return recs.size(); }
    std::string_view key(size_t i) const { return {keys.data() + i * klen, klen}; }
    std::string_view last_key() const { return key(size() - 1); }
    uint32_t last_rec() const { return recs.back(); }

    void insert(size_t i, std::string_view k, uint32_t r, uint32_t child);
    // A bulk build's entry at the end of a leaf, with the key bytes it takes after compression
    // (worked out by the caller), so that the leaf's size stays known without a pass over it.
    void append_sized(std::string_view k, uint32_t r, size_t stored);
    // Empties a leaf for a bulk build to fill again (its buffers keep their room).
    void clear_entries();
    void erase(size_t i);
    void set(size_t i, std::string_view k, uint32_t r);
    // What the entries from a split point on take of a sized leaf's key bytes: the first of
    // them here and as the first entry of a page, and the others (see leaf_split_point).
    struct TailSizes {
        size_t first_here = 0, first_alone = 0, rest = 0;
    };
    // Moves entries [from, size) to the end of other; tail, when given, holds their sizes as
    // leaf_split_point worked them out for this split.
    void move_tail(size_t from, CdxNode& other, const TailSizes* tail = nullptr);

    // Bytes the entries take when encoded (entries and keys of a leaf, entries of an interior
    // page), and whether they fit in a page.
    size_t bytes() const;
    bool fits() const;
    // A record number of the most bits among the entries (0 when there are none): the width of a
    // leaf's entries is the one that number needs.
    uint32_t layout_rec() const;
    // Bytes the leaf's entries [a, b) would take as a page of their own.
    size_t leaf_bytes(size_t a, size_t b) const;
    // Where a full leaf splits: both halves fit and the left one holds as near half of the
    // bytes as can be.
    size_t leaf_split_point(TailSizes* tail = nullptr) const;

  private:
    friend bool cdx_decode_page(const unsigned char* buf, CdxNode& n, std::string* error);
    size_t entry_stored(size_t i) const;  // key bytes of entry i after compression
    // Key bytes of key k (trailing count tr) after compression against the key at prev (none:
    // the first entry of a page).
    size_t stored_of(const char* prev, std::string_view k, size_t tr) const;
    mutable size_t stored_ = 0;           // a leaf's key bytes, valid while sized_
    mutable uint32_t max_rec_ = 0;        // a record number of the most bits (layout_rec)
    mutable bool sized_ = false;
};
using CdxNodePtr = std::shared_ptr<CdxNode>;

// Decoded pages by their offset: one slot per page of the file, so that finding a page on the
// way down a tree is one look into an array.
class CdxPageMap {
  public:
    CdxNodePtr* find(uint32_t off) {
        size_t i = off / cdx::kPage;
        return i < slots_.size() && slots_[i] ? &slots_[i] : nullptr;
    }
    bool contains(uint32_t off) { return find(off) != nullptr; }
    void put(uint32_t off, CdxNodePtr n) {
        size_t i = off / cdx::kPage;
        if (i >= slots_.size()) slots_.resize(std::max(i + 1, slots_.size() + slots_.size() / 2));
        if (!slots_[i]) ++size_;
        slots_[i] = std::move(n);
    }
    void erase(uint32_t off) {
        size_t i = off / cdx::kPage;
        if (i < slots_.size() && slots_[i]) {
            slots_[i].reset();
            --size_;
        }
    }
    void clear() {
        slots_.clear();
        size_ = 0;
    }
    size_t size() const { return size_; }
    // Drops the pages drop(page) chooses, while more than keep remain; gone(page) is given
    // each page dropped.
    template <class Drop, class Gone>
    void erase_if(Drop drop, size_t keep, Gone gone) {
        for (auto& s : slots_) {
            if (size_ <= keep) return;
            if (s && drop(*s)) {
                gone(std::move(s));
                s.reset();
                --size_;
            }
        }
    }
    template <class Drop>
    void erase_if(Drop drop, size_t keep = 0) {
        erase_if(drop, keep, [](CdxNodePtr&&) {});
    }

  private:
    std::vector<CdxNodePtr> slots_;
    size_t size_ = 0;
};

// Encodes a page into kPage bytes.
void cdx_encode_page(const CdxNode& n, unsigned char* buf);
// Encodes a leaf whose entries' duplicate and trailing counts are known (a bulk build works them
// out as it fills the leaf); the bytes are those cdx_encode_page writes.
void cdx_encode_leaf(const CdxNode& n, const uint8_t* dups, const uint8_t* trails,
                     unsigned char* buf);
// A leaf as it was last encoded: its entries, where each entry's key bytes start in the page,
// and the page's bytes. Only the content counts (not which page it was): the page's bytes are
// those cdx_encode_page writes of these entries.
struct CdxLeafImage {
    bool valid = false;
    size_t klen = 0;
    char pad = ' ';
    std::string keys;
    std::vector<uint32_t> recs;
    std::vector<uint16_t> key_at, key_at_next;
    unsigned char page[cdx::kPage];
};
// Encodes a leaf as cdx_encode_page does, copying from the image of an earlier encoding the
// entries and keys at the leaf's start and end that are as they were there (a key added or
// taken out, or changed in place, re-encodes only the entries around it); the image becomes the
// image of this encoding.
void cdx_encode_leaf_again(const CdxNode& n, CdxLeafImage& image, unsigned char* buf);
// Decodes kPage bytes into n (klen and pad already set); false with *error saying what is
// wrong with the page.
bool cdx_decode_page(const unsigned char* buf, CdxNode& n, std::string* error);

}  // namespace platform::db
