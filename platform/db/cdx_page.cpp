// Leaf compression and page encoding of compound indexes (see cdx_format.h for the layout).
#include "platform/db/cdx_page.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::db {

using namespace cdx;

CdxLeafLayout cdx_leaf_layout(size_t key_len, uint32_t max_rec) {
    const int cb = static_cast<int>(std::bit_width(key_len));
    const int need = static_cast<int>(std::bit_width(max_rec));
    // The fewest whole bytes (at least three) whose bits hold both counts and the record.
    const int nb = std::max(3, (need + 2 * cb + 7) / 8);
    return {cb, nb * 8 - 2 * cb, nb};
}

int cdx_compare_entry(std::string_view k1, uint32_t r1, std::string_view k2, uint32_t r2) {
    int c = k1.compare(k2);
    if (c != 0) return c < 0 ? -1 : 1;
    return r1 < r2 ? -1 : (r1 > r2 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Nodes

size_t CdxNode::stored_of(const char* prev, std::string_view k, size_t tr) const {
    const size_t dup = prev ? std::min(cdx_common_prefix({prev, klen}, k), klen - tr) : 0;
    return klen - dup - tr;
}

size_t CdxNode::entry_stored(size_t i) const {
    std::string_view k = key(i);
    return stored_of(i > 0 ? k.data() - klen : nullptr, k, cdx_trailing(k, pad));
}

void CdxNode::insert(size_t i, std::string_view k, uint32_t r, uint32_t child) {
    agrees_with = 0;
    const size_t cnt = size();
    const bool sized_leaf = leaf() && sized_;
    if (keys.size() + klen > keys.capacity() && sized_leaf && cnt > 0) {
        // A leaf out of room (a new one filling up, or one read or split off at its size) takes
        // room at once for about as many entries as a page of entries like its own holds,
        // instead of growing step by step towards it.
        const size_t full = kLeafArea * cnt / std::max<size_t>(bytes(), 1) + 8;
        const size_t want = std::max(full, cnt + 1);
        keys.reserve(want * klen);
        recs.reserve(want);
    }
    if (i == cnt) {  // at the end (a growing tag): nothing moves
        keys.append(k.data(), klen);
        recs.push_back(r);
        if (!leaf()) childs.push_back(child);
    } else {
        // One key's room more at the end, the keys from i on moved up into it, the key put in
        // their place; the record numbers alike. (A key that lies among the page's own keys is
        // copied first: the room may move.)
        std::string own;
        if (k.data() < keys.data() + keys.size() && keys.data() < k.data() + klen) {
            own.assign(k.data(), klen);
            k = own;
        }
        const size_t at = i * klen, tail = keys.size() - at;
        keys.append(k.data(), klen);
        std::memmove(keys.data() + at + klen, keys.data() + at, tail);
        std::memcpy(keys.data() + at, k.data(), klen);
        recs.push_back(r);
        std::memmove(recs.data() + i + 1, recs.data() + i, (cnt - i) * sizeof(uint32_t));
        recs[i] = r;
        if (!leaf()) childs.insert(childs.begin() + static_cast<long>(i), child);
    }
    if (!sized_leaf) return;
    // Only the new entry and the one after it change their compression. The entries are in
    // order, so the common prefix of the entries around the new one (what the one after was
    // compressed against) is the shorter of their common prefixes with the new key.
    const std::string_view added = key(i);
    const size_t tr = cdx_trailing(added, pad);
    const size_t before = i > 0 ? cdx_common_prefix(key(i - 1), added) : 0;
    stored_ += klen - std::min(before, klen - tr) - tr;
    if (i < cnt) {
        const std::string_view next = key(i + 1);
        const size_t next_tr = cdx_trailing(next, pad);
        const size_t after = cdx_common_prefix(added, next);
        const size_t was = i > 0 ? std::min(before, after) : 0;  // next's duplicate bytes then
        stored_ = stored_ + (klen - std::min(after, klen - next_tr) - next_tr) -
                  (klen - std::min(was, klen - next_tr) - next_tr);
    }
    max_rec_ = std::max(max_rec_, r);
}

void CdxNode::append_sized(std::string_view k, uint32_t r, size_t stored) {
    agrees_with = 0;
    if (!sized_) bytes();  // sizes what the leaf held before (nothing on a new page)
    keys.append(k.data(), klen);
    recs.push_back(r);
    stored_ += stored;
    max_rec_ = std::max(max_rec_, r);
}

void CdxNode::clear_entries() {
    agrees_with = 0;
    keys.clear();
    recs.clear();
    childs.clear();
    stored_ = 0;
    max_rec_ = 0;
    sized_ = true;
}

void CdxNode::erase(size_t i) {
    agrees_with = 0;
    if (!leaf() || !sized_) {
        keys.erase(i * klen, klen);
        recs.erase(recs.begin() + static_cast<long>(i));
        if (!leaf()) childs.erase(childs.begin() + static_cast<long>(i));
        sized_ = false;
        return;
    }
    // Only the entry taken out and the one after it (compressed against another entry now,
    // with the same trailing count) change the leaf's size.
    const bool has_next = i + 1 < size();
    const std::string_view k = key(i);
    size_t gone = stored_of(i > 0 ? k.data() - klen : nullptr, k, cdx_trailing(k, pad));
    size_t next_tr = 0;
    if (has_next) {
        const std::string_view next = key(i + 1);
        next_tr = cdx_trailing(next, pad);
        gone += stored_of(k.data(), next, next_tr);
    }
    const uint32_t r = recs[i];
    keys.erase(i * klen, klen);
    recs.erase(recs.begin() + static_cast<long>(i));
    stored_ -= gone;
    if (has_next) {
        const std::string_view next = key(i);
        stored_ += stored_of(i > 0 ? next.data() - klen : nullptr, next, next_tr);
    }
    if (r == max_rec_) {
        // Another entry whose number takes as many bits keeps the entries' width (mostly found
        // among the first few); else the highest of the rest sets it.
        const uint32_t same_bits = r == 0 ? 0 : uint32_t{1} << (std::bit_width(r) - 1);
        auto it =
            std::find_if(recs.begin(), recs.end(), [&](uint32_t x) { return x >= same_bits; });
        if (it != recs.end())
            max_rec_ = *it;
        else
            max_rec_ = recs.empty() ? 0 : *std::max_element(recs.begin(), recs.end());
    }
}

void CdxNode::set(size_t i, std::string_view k, uint32_t r) {
    agrees_with = 0;
    std::memcpy(keys.data() + i * klen, k.data(), klen);
    recs[i] = r;
    sized_ = false;
}

void CdxNode::move_tail(size_t from, CdxNode& other, const TailSizes* tail) {
    agrees_with = other.agrees_with = 0;
    // A sized leaf split into an empty one keeps both sizes known: the entries moved take
    // what they took here, but the first of them, which is now compressed against no key.
    const size_t cnt = size();
    const bool keep_sizes = leaf() && sized_ && other.leaf() && other.size() == 0 && from < cnt;
    size_t moved = 0, first_here = 0, first_alone = 0;
    if (keep_sizes && tail) {
        first_here = tail->first_here;
        moved = tail->rest;
        first_alone = tail->first_alone;
    } else if (keep_sizes) {
        first_here = entry_stored(from);
        for (size_t i = from + 1; i < cnt; ++i) moved += entry_stored(i);
        first_alone = klen - cdx_trailing(key(from), pad);
    }
    other.keys.append(keys, from * klen, std::string::npos);
    keys.resize(from * klen);
    other.recs.insert(other.recs.end(), recs.begin() + static_cast<long>(from), recs.end());
    recs.resize(from);
    if (!leaf()) {
        other.childs.insert(other.childs.end(), childs.begin() + static_cast<long>(from),
                            childs.end());
        childs.resize(from);
    }
    if (keep_sizes) {
        other.stored_ = moved + first_alone;
        other.max_rec_ = *std::max_element(other.recs.begin(), other.recs.end());
        other.sized_ = true;
        stored_ -= moved + first_here;
        max_rec_ = recs.empty() ? 0 : *std::max_element(recs.begin(), recs.end());
        return;
    }
    sized_ = false;
    other.sized_ = false;
}

size_t CdxNode::leaf_bytes(size_t a, size_t b) const {
    if (a >= b) return 0;
    uint32_t max_rec = 0;
    size_t stored = 0;
    for (size_t i = a; i < b; ++i) {
        max_rec = std::max(max_rec, recs[i]);
        stored += i == a ? klen - cdx_trailing(key(i), pad) : entry_stored(i);
    }
    return (b - a) * static_cast<size_t>(cdx_leaf_layout(klen, max_rec).bytes) + stored;
}

size_t CdxNode::bytes() const {
    if (!leaf()) return size() * (klen + kInteriorEntryExtra);
    if (!sized_) {
        stored_ = 0;
        max_rec_ = 0;
        for (size_t i = 0; i < size(); ++i) {
            stored_ += entry_stored(i);
            max_rec_ = std::max(max_rec_, recs[i]);
        }
        sized_ = true;
    }
    if (size() == 0) return 0;
    return size() * static_cast<size_t>(cdx_leaf_layout(klen, max_rec_).bytes) + stored_;
}

uint32_t CdxNode::layout_rec() const {
    if (leaf()) {
        bytes();  // a leaf's kept sizes hold that number
        return max_rec_;
    }
    uint32_t m = 0;
    for (auto r : recs) m = std::max(m, r);
    return m;
}

bool CdxNode::fits() const {
    return bytes() <= (leaf() ? kLeafArea : kInteriorArea);
}

size_t CdxNode::leaf_split_point(TailSizes* tail) const {
    const size_t n = size();
    // Per entry: its compressed key bytes (summed), its trailing count (its bytes as the first
    // entry of a page are the rest of the key) and the highest record numbers to either side.
    // A leaf that overflows by one entry holds at most a page of three-byte entries: these stay
    // on the stack.
    constexpr size_t kOnStack = 256;
    size_t sum_room[kOnStack + 1];
    uint32_t left_room[kOnStack + 1], right_room[kOnStack + 1];
    uint8_t trail_room[kOnStack + 1];
    std::vector<size_t> sum_heap;
    std::vector<uint32_t> left_heap, right_heap;
    std::vector<uint8_t> trail_heap;
    size_t* sum = sum_room;
    uint32_t* max_left = left_room;
    uint32_t* max_right = right_room;
    uint8_t* trail = trail_room;
    if (n > kOnStack) {
        sum_heap.resize(n + 1);
        left_heap.resize(n + 1);
        right_heap.resize(n + 1);
        trail_heap.resize(n + 1);
        sum = sum_heap.data();
        max_left = left_heap.data();
        max_right = right_heap.data();
        trail = trail_heap.data();
    }
    sum[0] = 0;
    max_left[0] = 0;
    max_right[n] = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string_view k = key(i);
        const size_t tr = cdx_trailing(k, pad);
        trail[i] = static_cast<uint8_t>(tr);
        sum[i + 1] = sum[i] + stored_of(i > 0 ? k.data() - klen : nullptr, k, tr);
        max_left[i + 1] = std::max(max_left[i], recs[i]);
    }
    for (size_t i = n; i > 0; --i) max_right[i - 1] = std::max(max_right[i], recs[i - 1]);
    auto width = [&](uint32_t m) { return static_cast<size_t>(cdx_leaf_layout(klen, m).bytes); };
    const size_t total = n * width(max_left[n]) + sum[n];
    size_t best = n / 2, best_diff = ~size_t{0};
    for (size_t c = 1; c < n; ++c) {
        size_t lb = c * width(max_left[c]) + sum[c];
        if (lb > kLeafArea) break;
        size_t diff = lb > total / 2 ? lb - total / 2 : total / 2 - lb;
        if (diff >= best_diff) continue;  // no nearer half whether the right one fits or not
        size_t first = klen - trail[c];
        size_t rb = (n - c) * width(max_right[c]) + first + (sum[n] - sum[c + 1]);
        if (rb > kLeafArea) continue;
        best_diff = diff;
        best = c;
    }
    if (tail && best < n) {
        // The sizes move_tail would work out again entry by entry, from the same sums.
        tail->first_here = sum[best + 1] - sum[best];
        tail->first_alone = klen - trail[best];
        tail->rest = sum[n] - sum[best + 1];
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Encoding

namespace {

// An entry's bytes (the low bytes of v, the rest of v zero) at ep, below the keys written
// from keys_start: one store of eight bytes when they end before the keys (the bytes past the
// entry are zero, as the free space is, or are written by the entries and keys that follow).
inline void put_entry(unsigned char* ep, uint64_t v, size_t nb, const unsigned char* keys_start) {
    if constexpr (std::endian::native == std::endian::little) {
        if (ep + 8 <= keys_start) {
            std::memcpy(ep, &v, 8);
            return;
        }
    }
    for (size_t b = 0; b < nb; ++b) ep[b] = static_cast<unsigned char>(v >> (8 * b));
}

// A leaf's free space (between its entries, ending at ep, and its keys, starting at kp) and the
// layout of its entries.
void put_leaf_layout(unsigned char* buf, size_t kp, const unsigned char* ep,
                     const CdxLeafLayout& lay) {
    put16(buf + kPgFreeSpace, static_cast<uint32_t>(kp - static_cast<size_t>(ep - buf)));
    put32(buf + kPgRecMask, lay.rec_bits >= 32 ? 0xFFFFFFFFu : (1u << lay.rec_bits) - 1);
    buf[kPgDupMask] = static_cast<unsigned char>((1u << lay.count_bits) - 1);
    buf[kPgTrailMask] = static_cast<unsigned char>((1u << lay.count_bits) - 1);
    buf[kPgRecBits] = static_cast<unsigned char>(lay.rec_bits);
    buf[kPgDupBits] = static_cast<unsigned char>(lay.count_bits);
    buf[kPgTrailBits] = static_cast<unsigned char>(lay.count_bits);
    buf[kPgEntryBytes] = static_cast<unsigned char>(lay.bytes);
}

// The entries and keys of a leaf whose header fields are written; dup_trail(i, dup, tr) tells
// each entry's duplicate and trailing counts.
template <class DupTrail>
void encode_leaf(const CdxNode& n, unsigned char* buf, DupTrail dup_trail) {
    CdxLeafLayout lay = cdx_leaf_layout(n.klen, n.layout_rec());
    size_t kp = kPage;
    unsigned char* ep = buf + kPgLeafEntries;
    const int shift_trail = lay.rec_bits + lay.count_bits;
    for (size_t i = 0; i < n.size(); ++i) {
        size_t dup, tr;
        dup_trail(i, dup, tr);
        size_t len = n.klen - dup - tr;
        kp -= len;
        std::memcpy(buf + kp, n.keys.data() + i * n.klen + dup, len);
        uint64_t v = uint64_t{n.recs[i]} | (uint64_t{dup} << lay.rec_bits) |
                     (uint64_t{tr} << shift_trail);
        put_entry(ep, v, static_cast<size_t>(lay.bytes), buf + kp);
        ep += lay.bytes;
    }
    put_leaf_layout(buf, kp, ep, lay);
}

}  // namespace

void cdx_encode_page(const CdxNode& n, unsigned char* buf) {
    std::memset(buf, 0, kPage);
    put16(buf + kPgAttr, n.attr);
    put16(buf + kPgCount, static_cast<uint32_t>(n.size()));
    put32(buf + kPgLeft, n.left);
    put32(buf + kPgRight, n.right);
    if (!n.leaf()) {
        unsigned char* p = buf + kPgInteriorEntries;
        for (size_t i = 0; i < n.size(); ++i) {
            std::memcpy(p, n.key(i).data(), n.klen);
            put32be(p + n.klen, n.recs[i]);
            put32be(p + n.klen + 4, n.childs[i]);
            p += n.klen + kInteriorEntryExtra;
        }
        return;
    }
    encode_leaf(n, buf, [&](size_t i, size_t& dup, size_t& tr) {
        std::string_view k = n.key(i);
        tr = cdx_trailing(k, n.pad);
        dup = i > 0 ? std::min(cdx_common_prefix(n.key(i - 1), k), n.klen - tr) : 0;
    });
}

void cdx_encode_leaf(const CdxNode& n, const uint8_t* dups, const uint8_t* trails,
                     unsigned char* buf) {
    std::memset(buf, 0, kPage);
    put16(buf + kPgAttr, n.attr);
    put16(buf + kPgCount, static_cast<uint32_t>(n.size()));
    put32(buf + kPgLeft, n.left);
    put32(buf + kPgRight, n.right);
    encode_leaf(n, buf, [&](size_t i, size_t& dup, size_t& tr) {
        dup = dups[i];
        tr = trails[i];
    });
}

namespace {

// How many record numbers at the start of a and b are equal (n at most), two at a time.
size_t same_recs(const uint32_t* a, const uint32_t* b, size_t n) {
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

void cdx_encode_leaf_again(const CdxNode& n, CdxLeafImage& image, unsigned char* buf) {
    const size_t cnt = n.size(), klen = n.klen;
    const CdxLeafLayout lay = cdx_leaf_layout(klen, n.layout_rec());
    const size_t nb = static_cast<size_t>(lay.bytes);
    const size_t old_cnt = image.recs.size();
    const char* keys = n.keys.data();
    const char* old_keys = image.keys.data();
    const uint32_t* recs = n.recs.data();
    const uint32_t* old_recs = image.recs.data();
    // The entries at the start (a) and at the end (s) that are those of the image, with the
    // same entry width: their entry and key bytes are the image's.
    size_t a = 0, s = 0;
    const bool usable = image.valid && image.klen == klen && image.pad == n.pad &&
                        image.page[kPgEntryBytes] == nb && cnt > 0 && old_cnt > 0;
    if (usable) {
        const size_t m = std::min(cnt, old_cnt);
        a = same_recs(recs, old_recs, m);
        // Their keys in one comparison first (mostly all equal), then up to the first change.
        if (a > 0 && std::memcmp(keys, old_keys, a * klen) != 0)
            a = cdx_common_prefix({keys, a * klen}, {old_keys, a * klen}) / klen;
        // Record numbers first, then their keys in one comparison (mostly all equal). One entry
        // put in, taken out or changed at a leaves the entries after it as they were: that end
        // is tried in one comparison, then entry by entry from the last.
        const size_t guess = cnt != old_cnt ? m - a : a < m ? m - a - 1 : 0;
        if (guess > 0 &&
            std::memcmp(recs + cnt - guess, old_recs + old_cnt - guess, guess * 4) == 0) {
            s = guess;
        } else {
            while (s < m - a && recs[cnt - 1 - s] == old_recs[old_cnt - 1 - s]) ++s;
        }
        if (s > 0 && std::memcmp(keys + (cnt - s) * klen, old_keys + (old_cnt - s) * klen,
                                 s * klen) != 0) {
            size_t same = 0;
            while (same < s && std::memcmp(keys + (cnt - 1 - same) * klen,
                                           old_keys + (old_cnt - 1 - same) * klen, klen) == 0)
                ++same;
            s = same;
        }
        // The end's first entry keeps its bytes only when the key before it is the same one
        // (its duplicate count is reckoned against that key).
        if (s > 0) {
            const size_t fs = cnt - s, fo = old_cnt - s;
            const bool same_before =
                fs == 0 ? fo == 0
                        : fo > 0 && std::memcmp(keys + (fs - 1) * klen,
                                                old_keys + (fo - 1) * klen, klen) == 0;
            if (!same_before) --s;
        }
    }
    std::memset(buf, 0, kPage);
    put16(buf + kPgAttr, n.attr);
    put16(buf + kPgCount, static_cast<uint32_t>(cnt));
    put32(buf + kPgLeft, n.left);
    put32(buf + kPgRight, n.right);
    std::vector<uint16_t>& key_at = image.key_at_next;
    key_at.resize(cnt);
    size_t kp = kPage;
    unsigned char* ep = buf + kPgLeafEntries;
    // The image's entries [j, j + len) as the entries [i, i + len): their entry bytes and their
    // keys' bytes (one stretch of the page, the keys being written from its end in entry order)
    // are the image's, the keys moved to where the stretch begins now.
    const auto copy_run = [&](size_t i, size_t j, size_t len) {
        std::memcpy(ep, image.page + kPgLeafEntries + j * nb, len * nb);
        ep += len * nb;
        const size_t old_top = j > 0 ? image.key_at[j - 1] : kPage;
        const size_t old_bottom = image.key_at[j + len - 1];
        const size_t top = kp;
        kp -= old_top - old_bottom;
        std::memcpy(buf + kp, image.page + old_bottom, old_top - old_bottom);
        const uint16_t* __restrict from = image.key_at.data() + j;
        uint16_t* __restrict to = key_at.data() + i;
        const auto shift = static_cast<uint16_t>(top - old_top);
        for (size_t x = 0; x < len; ++x) to[x] = static_cast<uint16_t>(from[x] + shift);
    };
    const int shift_trail = lay.rec_bits + lay.count_bits;
    const auto encode = [&](size_t i) {
        std::string_view k(keys + i * klen, klen);
        const size_t tr = cdx_trailing(k, n.pad);
        const size_t dup =
            i > 0 ? std::min(cdx_common_prefix({keys + (i - 1) * klen, klen}, k), klen - tr) : 0;
        const size_t len = klen - dup - tr;
        kp -= len;
        std::memcpy(buf + kp, k.data() + dup, len);
        key_at[i] = static_cast<uint16_t>(kp);
        const uint64_t v =
            uint64_t{recs[i]} | (uint64_t{dup} << lay.rec_bits) | (uint64_t{tr} << shift_trail);
        put_entry(ep, v, nb, buf + kp);
        ep += nb;
    };
    if (a > 0) copy_run(0, 0, a);
    // Between the two ends, changes made in several places of the leaf (keys put in or taken out
    // here and there) leave runs of entries as they were. The image's entries between its ends
    // are walked beside the leaf's, both in key order: an entry of the leaf that is the image's
    // entry, after the same key (or both first), has that entry's bytes, and so have the entries
    // after it for as long as they are the image's next ones. The others are encoded.
    const size_t ie = cnt - s;
    size_t i = a, j = a, je = usable ? old_cnt - s : a;
    const auto order = [&](size_t oj, size_t ni) {  // image's entry oj against entry ni
        if (const int c = std::memcmp(old_keys + oj * klen, keys + ni * klen, klen)) return c;
        return old_recs[oj] < recs[ni] ? -1 : (old_recs[oj] > recs[ni] ? 1 : 0);
    };
    // An image of other entries (another leaf's) shares none: all of them before the leaf's
    // first one between the ends, or after its last one.
    if (j < je && i < ie && (order(je - 1, i) < 0 || order(j, ie - 1) > 0)) je = j;
    while (i < ie) {
        int c = 1;
        while (j < je && (c = order(j, i)) < 0) ++j;
        if (c == 0 && (i == 0 ? j == 0
                              : j > 0 && std::memcmp(keys + (i - 1) * klen,
                                                     old_keys + (j - 1) * klen, klen) == 0)) {
            // The run goes on while the record numbers are the image's next ones; their keys
            // are compared in one go, and entry by entry only up to the first that differs.
            size_t len = 1;
            while (i + len < ie && j + len < je && recs[i + len] == old_recs[j + len]) ++len;
            if (len > 1) {
                const std::string_view now(keys + (i + 1) * klen, (len - 1) * klen),
                    was(old_keys + (j + 1) * klen, (len - 1) * klen);
                if (std::memcmp(now.data(), was.data(), now.size()) != 0)
                    len = 1 + cdx_common_prefix(now, was) / klen;
            }
            copy_run(i, j, len);
            i += len;
            j += len;
        } else {
            encode(i);
            ++i;
        }
    }
    if (s > 0) copy_run(cnt - s, old_cnt - s, s);
    put_leaf_layout(buf, kp, ep, lay);
    // The image of this encoding.
    image.key_at.swap(image.key_at_next);
    image.keys.assign(n.keys, 0, cnt * klen);
    image.recs.assign(n.recs.begin(), n.recs.end());
    std::memcpy(image.page, buf, kPage);
    image.klen = klen;
    image.pad = n.pad;
    image.valid = true;
}

namespace {

#if defined(__SSE2__)
// The entries of a leaf whose keys take at most NV vectors of sixteen bytes: each key is put
// together in registers from the key before (its first dup bytes), the page's bytes (the next
// len) and pad bytes (the trailing tr), and stored once; the order against the key before is
// told from the first byte where they differ. What the entries say and what is found wrong
// with them are as the byte by byte decoding has them. keys has room for a key of NV vectors
// past the last one. Gives the fault found, or nullptr.
struct LeafBits {
    uint32_t rmask;
    unsigned dmask, tmask;
    int rbits, dbits, nb;
    size_t limit;
};

template <size_t NV>
const char* leaf_entries_in_vectors(const unsigned char* buf, size_t cnt, size_t klen, char pad,
                                    const LeafBits& f, char* keys, uint32_t* recs,
                                    bool& as_ours, size_t& stored, uint32_t& max_rec) {
    constexpr size_t W = 16 * NV;
    // The page with room before and after it: a key's loads run past the bytes it takes.
    alignas(16) unsigned char pg[W + kPage + W];
    std::memset(pg, 0, W);
    std::memcpy(pg + W, buf, kPage);
    std::memset(pg + W + kPage, 0, W);
    __m128i idx[NV], prev[NV];
    const __m128i pv = _mm_set1_epi8(pad);
    for (size_t j = 0; j < NV; ++j) {
        const char b = static_cast<char>(16 * j);
        idx[j] = _mm_setr_epi8(b, static_cast<char>(b + 1), static_cast<char>(b + 2),
                               static_cast<char>(b + 3), static_cast<char>(b + 4),
                               static_cast<char>(b + 5), static_cast<char>(b + 6),
                               static_cast<char>(b + 7), static_cast<char>(b + 8),
                               static_cast<char>(b + 9), static_cast<char>(b + 10),
                               static_cast<char>(b + 11), static_cast<char>(b + 12),
                               static_cast<char>(b + 13), static_cast<char>(b + 14),
                               static_cast<char>(b + 15));
        prev[j] = pv;
    }
    // Bytes past the key count as equal when two keys are compared.
    const uint64_t beyond = klen >= 64 ? 0 : ~uint64_t{0} << klen;
    const size_t nb = static_cast<size_t>(f.nb);
    size_t kp = kPage, ep = kPgLeafEntries;
    for (size_t i = 0; i < cnt; ++i, ep += nb) {
        uint64_t v = 0;
        if (ep + 8 <= kPage) {
            std::memcpy(&v, buf + ep, 8);
            if (nb < 8) v &= (uint64_t{1} << (8 * nb)) - 1;
        } else {
            for (size_t b = nb; b-- > 0;) v = (v << 8) | buf[ep + b];
        }
        const size_t dup = (v >> f.rbits) & f.dmask, tr = (v >> (f.rbits + f.dbits)) & f.tmask;
        if (dup + tr > klen || (i == 0 && dup > 0)) return "bad key compression";
        const size_t len = klen - dup - tr;
        if (kp < f.limit + len) return "keys past the page";
        kp -= len;
        const unsigned char* src = pg + W + kp - dup;  // src[dup] is the page's byte kp
        const __m128i vd = _mm_set1_epi8(static_cast<char>(dup)),
                      ve = _mm_set1_epi8(static_cast<char>(dup + len));
        char* k = keys + i * klen;
        uint64_t eq = 0;
        for (size_t j = 0; j < NV; ++j) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * j));
            const __m128i before = _mm_cmplt_epi8(idx[j], vd), upto = _mm_cmplt_epi8(idx[j], ve);
            const __m128i key = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(before, prev[j]),
                             _mm_and_si128(_mm_andnot_si128(before, upto), s)),
                _mm_andnot_si128(upto, pv));
            eq |= static_cast<uint64_t>(static_cast<uint32_t>(
                      _mm_movemask_epi8(_mm_cmpeq_epi8(key, prev[j]))))
                  << (16 * j);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(k + 16 * j), key);
            prev[j] = key;
        }
        recs[i] = static_cast<uint32_t>(v & f.rmask);
        // The first byte where the key and the one before differ (klen: none) tells their order.
        const uint64_t differ = ~(eq | beyond);
        const size_t d = differ ? static_cast<size_t>(std::countr_zero(differ)) : klen;
        if (i > 0 && d < klen &&
            static_cast<unsigned char>((k - klen)[d]) > static_cast<unsigned char>(k[d]))
            return "keys out of order";
        if (as_ours) {
            if ((tr < klen && k[klen - tr - 1] == pad) || (i > 0 && dup < klen - tr && d > dup))
                as_ours = false;
            stored += len;
            max_rec = std::max(max_rec, recs[i]);
        }
    }
    return nullptr;
}
#endif

}  // namespace

bool cdx_decode_page(const unsigned char* buf, CdxNode& n, std::string* error) {
    n.sized_ = false;
    n.attr = get16(buf + kPgAttr);
    size_t cnt = get16(buf + kPgCount);
    n.left = get32(buf + kPgLeft);
    n.right = get32(buf + kPgRight);
    const size_t klen = n.klen;
    auto bad = [&](const char* what) {
        *error = what;
        return false;
    };
    if (n.attr > kAttrMax) {
        *error = "bad page kind " + std::to_string(n.attr);
        return false;
    }
    n.keys.resize(cnt * klen);
    n.recs.resize(cnt);
    n.childs.clear();
    if (!n.leaf()) {
        if (cnt * (klen + kInteriorEntryExtra) > kInteriorArea)
            return bad("key count past the page");
        n.childs.resize(cnt);
        const unsigned char* p = buf + kPgInteriorEntries;
        for (size_t i = 0; i < cnt; ++i) {
            std::memcpy(n.keys.data() + i * klen, p, klen);
            n.recs[i] = get32be(p + klen);
            n.childs[i] = get32be(p + klen + 4);
            if (i > 0 && n.key(i - 1) > n.key(i)) return bad("keys out of order");
            p += klen + kInteriorEntryExtra;
        }
        return true;
    }
    uint32_t rmask = get32(buf + kPgRecMask);
    unsigned dmask = buf[kPgDupMask], tmask = buf[kPgTrailMask];
    int rbits = buf[kPgRecBits], dbits = buf[kPgDupBits], tbits = buf[kPgTrailBits];
    int nb = buf[kPgEntryBytes];
    if (nb < 1 || nb > 8 || rbits + dbits + tbits > nb * 8 ||
        cnt * static_cast<size_t>(nb) > kLeafArea)
        return bad("bad leaf layout or key count past the page");
    // A leaf that counts no key has its whole area free: one whose free space says otherwise
    // lost its count (its keys are still there).
    if (cnt == 0 && get16(buf + kPgFreeSpace) < kLeafArea)
        return bad("no key counted on a leaf whose free space says it holds keys");
    size_t kp = kPage, ep = kPgLeafEntries, limit = kPgLeafEntries + cnt * static_cast<size_t>(nb);
    // A page whose entries are compressed as this engine compresses them (the most a key shares
    // with the one before, every trailing pad byte) gives the leaf's size with its entries.
    bool as_ours = true;
    size_t stored = 0;
    uint32_t max_rec = 0;
    n.sized_ = false;
    // Keys of up to kWide bytes are put together with copies of kWide bytes each (a copy of a
    // length known only at run time costs its start many times over for a few bytes): each
    // copy runs past its part into bytes a later part or the next key writes again, and into
    // room past the last key, taken off at the end.
    constexpr size_t kWide = 64;
    const bool wide = klen <= kWide;
    if (wide) n.keys.resize(cnt * klen + kWide);
    struct Trim {
        std::string& keys;
        size_t len;
        ~Trim() { keys.resize(len); }
    } trim{n.keys, cnt * klen};
#if defined(__SSE2__)
    if (std::endian::native == std::endian::little && klen <= 4 * 16) {
        const LeafBits f{rmask, dmask, tmask, rbits, dbits, nb, limit};
        char* keys = n.keys.data();
        uint32_t* recs = n.recs.data();
        const char* fault =
            klen <= 16   ? leaf_entries_in_vectors<1>(buf, cnt, klen, n.pad, f, keys, recs,
                                                      as_ours, stored, max_rec)
            : klen <= 32 ? leaf_entries_in_vectors<2>(buf, cnt, klen, n.pad, f, keys, recs,
                                                      as_ours, stored, max_rec)
                         : leaf_entries_in_vectors<4>(buf, cnt, klen, n.pad, f, keys, recs,
                                                      as_ours, stored, max_rec);
        if (fault) return bad(fault);
        if (as_ours) {
            n.stored_ = stored;
            n.max_rec_ = max_rec;
            n.sized_ = true;
        }
        return true;
    }
#endif
    for (size_t i = 0; i < cnt; ++i, ep += static_cast<size_t>(nb)) {
        uint64_t v = 0;
        if (std::endian::native == std::endian::little && ep + 8 <= kPage) {
            // One load of eight bytes, those past the entry masked off.
            std::memcpy(&v, buf + ep, 8);
            if (nb < 8) v &= (uint64_t{1} << (8 * nb)) - 1;
        } else {
            for (int b = nb - 1; b >= 0; --b) v = (v << 8) | buf[ep + static_cast<size_t>(b)];
        }
        size_t dup = (v >> rbits) & dmask, tr = (v >> (rbits + dbits)) & tmask;
        if (dup + tr > klen || (i == 0 && dup > 0)) return bad("bad key compression");
        size_t len = klen - dup - tr;
        if (kp < limit + len) return bad("keys past the page");
        kp -= len;
        char* k = n.keys.data() + i * klen;
        if (wide) {
            if (dup) {
                // The key before overlaps this one's copy: it is read whole first.
                char before[kWide];
                std::memcpy(before, k - klen, kWide);
                std::memcpy(k, before, kWide);
            }
            if (kp + kWide <= kPage)
                std::memcpy(k + dup, buf + kp, kWide);
            else
                std::memcpy(k + dup, buf + kp, len);
            std::memset(k + dup + len, n.pad, kWide);
        } else {
            if (dup) std::memcpy(k, k - klen, dup);
            std::memcpy(k + dup, buf + kp, len);
            std::memset(k + dup + len, n.pad, tr);
        }
        n.recs[i] = static_cast<uint32_t>(v & rmask);
        // The key and the one before share their first dup bytes: the order is in the rest,
        // mostly told by its first byte.
        if (i > 0 && dup < klen) {
            const auto was = static_cast<unsigned char>((k - klen)[dup]),
                       now = static_cast<unsigned char>(k[dup]);
            if (was > now ||
                (was == now && std::memcmp(k - klen + dup + 1, k + dup + 1, klen - dup - 1) > 0))
                return bad("keys out of order");
        }
        if (as_ours) {
            if ((tr < klen && k[klen - tr - 1] == n.pad) ||
                (i > 0 && dup < klen - tr && k[dup] == (k - klen)[dup]))
                as_ours = false;
            stored += len;
            max_rec = std::max(max_rec, n.recs[i]);
        }
    }
    if (as_ours) {
        n.stored_ = stored;
        n.max_rec_ = max_rec;
        n.sized_ = true;
    }
    return true;
}

}  // namespace platform::db
