// The B-tree of one compound-index tag: searches, stepping along the leaf chain, counts, key
// insertion with page splits, removal with merges of underfull pages, the bulk build of a
// reindex and a full check. Pages come from and go back to the file through CdxFile, which
// caches them, writes them when the outermost write lock ends and keeps the free list.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

#include "platform/core/large_block.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_page.h"

namespace platform::db {

using namespace cdx;

// ---------------------------------------------------------------------------------------------
// Tag

void CdxTag::fail(const std::string& what) const {
    damaged_ = true;
    throw CdxDamage(file_->path_, name_, "tag " + name_ + ": " + what);
}

void CdxTag::refuse(const std::string& what) const {
    throw CdxError(file_->path_, "tag " + name_ + ": " + what);
}

void CdxTag::check_left(const CdxNode& parent, size_t at) {
    const uint32_t left = parent.childs[at - 1];
    // A neighbour the cache holds that agreed with this entry before is not compared again.
    if (CdxNodePtr* c = file_->cache_.find(left);
        c && (*c)->tag == this && (*c)->agrees_with == parent.off && (*c)->agrees_at == at - 1)
        return;
    const uint32_t rec = parent.recs[at - 1];
    const uint32_t parent_off = parent.off;
    check_room_.assign(parent.key(at - 1));  // the parent may leave the cache meanwhile
    CdxNodePtr hold;
    const CdxNode& n = *node_ref(left, hold);
    check_parent(check_room_.data(), rec, n);
    n.agrees_with = parent_off;
    n.agrees_at = static_cast<uint32_t>(at - 1);
}

bool CdxTag::is_whole(std::string_view key, std::string_view sought) const {
    // The stored key is the sought one followed by pad bytes alone.
    return !sought.empty() && sought.size() <= key.size() &&
           std::memcmp(key.data(), sought.data(), sought.size()) == 0 &&
           cdx_trailing(key.substr(sought.size()), cdx_pad_char(type_)) ==
               key.size() - sought.size();
}

void CdxTag::parent_unlike(const CdxNode& n) const {
    fail("page " + std::to_string(n.off) + ": parent key differs from the child's last key");
}

void CdxTag::set_key_type(CdxKeyType t) {
    if (t == type_) return;
    CdxFile::ReadLock lk(*file_);
    // Pages decoded with the old pad byte are read again; changes kept in memory go first.
    if (file_->write_depth_ == 0) file_->write_through();
    type_ = t;
    file_->cache_.erase_if([&](const CdxNode& n) { return n.tag == this; });
    ++file_->generation_;
}

std::string CdxTag::full_key(std::string_view key) const {
    std::string k(key.substr(0, std::min(key.size(), key_len_)));
    k.resize(key_len_, cdx_pad_char(type_));
    return k;
}

CdxNodePtr CdxTag::node(uint32_t off) {
    if (dropped_) refuse("the tag was deleted");
    return file_->load(*this, off);
}

const CdxNodePtr& CdxTag::node_ref(uint32_t off, CdxNodePtr& hold) {
    // A page of this tag the cache holds passes the checks load makes of it; any other page is
    // left to load, which checks it and says what is wrong.
    if (!dropped_ && off % kPage == 0 && off >= kPage && off + uint64_t{kPage} <= file_->file_size_)
        if (CdxNodePtr* c = file_->cache_.find(off); c && (*c)->tag == this) return *c;
    hold = node(off);
    return hold;
}

CdxNode& CdxTag::page(uint32_t off) {
    // A page of this tag the cache holds is taken as it is (the checks load makes of it).
    if (!dropped_ && off % kPage == 0 && off >= kPage && off + uint64_t{kPage} <= file_->file_size_)
        if (CdxNodePtr* c = file_->cache_.find(off); c && (*c)->tag == this) return **c;
    return *node(off);
}

void CdxTag::set_root(uint32_t off) {
    root_ = off;
    if (this == file_->dir_.get()) {
        file_->header_dirty_ = file_->dir_root_moved_ = true;
    } else if (std::find(file_->dirty_headers_.begin(), file_->dirty_headers_.end(), this) ==
               file_->dirty_headers_.end()) {
        file_->dirty_headers_.push_back(this);
    }
}

template <class Pred>
CdxPos CdxTag::find_in_leaf(Pred& pred, uint32_t off) {
    CdxNodePtr* hinted = off && !dropped_ ? file_->cache_.find(off) : nullptr;
    if (!hinted) return {};
    const CdxNode& n = **hinted;
    const size_t last = n.size() - 1;
    if (n.tag == this && n.leaf() && n.size() > 1 && !pred(n.key(0), n.recs[0]) &&
        pred(n.key(last), n.recs[last])) {
        size_t lo = 1, hi = last;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (pred(n.key(mid), n.recs[mid]))
                hi = mid;
            else
                lo = mid + 1;
        }
        return {*hinted, static_cast<int>(lo)};
    }
    return {};
}

template <class Pred>
CdxPos CdxTag::find(Pred pred, uint32_t near, std::string_view sought) {
    CdxFile::ReadLock lk(*file_);
    // The leaf the last search or step of this tag ended in, as the cache holds it now (the
    // cache holds the pages as the file has them: another station's change empties it): when
    // its first entry is before the answer and its last one is the answer or after it, the
    // answer lies in it, and no descent is needed. The same for the leaf the caller names.
    if (CdxPos p = find_in_leaf(pred, hint_); p.valid()) return p;
    if (near != hint_) {
        if (CdxPos p = find_in_leaf(pred, near); p.valid()) {
            hint_ = near;
            hint_way_.clear();  // its way down is not known
            return p;
        }
    }
    uint32_t off = root_;
    hint_way_.clear();
    // The parent's entry the descent took, and the parent itself while its child is read from
    // the file (the cache may let it go for room meanwhile).
    const CdxNode* par = nullptr;
    size_t pat = 0;
    CdxNodePtr hold, parent, kept;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const CdxNodePtr* at = &node_ref(off, hold);
        const CdxNode& page = **at;
        if (par && cdx_tree_checks()) check_child(*par, pat, page);
        // A page of no entries is a break where something names its last one: an interior page
        // (its parent or the header names its children), a leaf under a parent's entry.
        if (page.size() == 0 && (par || !page.leaf()))
            fail("page " + std::to_string(off) + ": no entries on a page " +
                 (page.leaf() ? "its parent names by a key" : "of the tree's inside"));
        size_t lo = 0, hi = page.size();
        const char* keys = page.keys.data();
        const uint32_t* recs = page.recs.data();
        const size_t klen = page.klen;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            // The next probe lies in one half or the other: both are fetched from memory while
            // this one is compared (a search of a large index waits on memory, not on compares).
            __builtin_prefetch(keys + (lo + mid) / 2 * klen);
            __builtin_prefetch(keys + (mid + 1 + hi) / 2 * klen);
            if (pred(std::string_view(keys + mid * klen, klen), recs[mid]))
                hi = mid;
            else
                lo = mid + 1;
        }
        // The answer before every entry of a page that has a left neighbour under the same
        // parent: in a sound tree that one's entries are all before the answer, as the
        // parent's entry of it says. A leaf whose first entry is the key sought whole needs
        // no look: an entry the neighbour hides past its parent's sorts before that one.
        if (lo == 0 && par && pat > 0 && cdx_tree_checks() &&
            !(page.leaf() && is_whole(page.key(0), sought))) {
            kept = *at;  // reading the neighbour may move or drop the cache's pointer to it
            at = &kept;
            check_left(*par, pat);
        }
        const CdxNodePtr& n = *at;
        if (n->leaf()) {
            hint_ = n->off;
            hint_way_.emplace_back(off, static_cast<int>(lo));
            if (lo < n->size()) return {n, static_cast<int>(lo)};
            if (n->size() == 0 && n->right == kNone) return {};
            CdxPos p{n, static_cast<int>(n->size()) - 1};
            if (n->size() == 0) {  // an empty leaf: continue with its right neighbour
                CdxNodePtr r = node(n->right);
                if (!r->leaf())
                    fail("page " + std::to_string(r->off) + ": leaf link to a non-leaf");
                if (r->size() == 0) return {};
                p = {r, 0};
                return pred(r->key(0), r->recs[0]) ? p : CdxPos{};
            }
            if (!next(p)) return {};
            return p;
        }
        if (lo == n->size()) return {};
        hint_way_.emplace_back(off, static_cast<int>(lo));
        off = n->childs[lo];
        par = n.get();
        pat = lo;
        if (!file_->cache_.find(off)) parent = n;
    }
    fail("tree deeper than 64 levels (page loop)");
}

CdxPos CdxTag::entry_in_cached_leaf(uint32_t leaf, std::string_view key, uint32_t recno) {
    if (dropped_ || leaf == 0 || !file_->reading()) return {};
    CdxNodePtr* c = file_->cache_.find(leaf);
    if (!c || (*c)->tag != this || !(*c)->leaf()) return {};
    const CdxNode& n = **c;
    const std::string_view k = stored_key(key);
    // The entry is looked for by its record number among the leaf's numbers, which lie together
    // (a few cache lines, where a search by key reads a key of its own at every step), and its
    // key is compared once: in a leaf in key order the first entry of the number and key is the
    // one a search by key and number finds.
    const uint32_t* const recs = n.recs.data();
    const size_t size = n.size();
    size_t lo = 0;
    for (;; ++lo) {
        while (lo < size && recs[lo] != recno) ++lo;
        if (lo == size) return {};
        if (n.key(lo) == k) break;
    }
    // The next search looks in this leaf first, as after a descent to it (its way down is not
    // known).
    if (hint_ != leaf) {
        hint_ = leaf;
        hint_way_.clear();
    }
    return {*c, static_cast<int>(lo)};
}

CdxPos CdxTag::lower_bound(std::string_view key, uint32_t recno) {
    const std::string_view k = stored_key(key);
    return find(
        [&](std::string_view e, uint32_t r) { return cdx_compare_entry(e, r, k, recno) >= 0; });
}

namespace {

// A stored key over the prefix's length against the prefix. Stored keys are key_len_ bytes
// long and the prefix is cut to that length, so this is one comparison of bytes.
[[gnu::always_inline]] inline int compare_prefix(std::string_view e, std::string_view p) {
    if (p.empty()) return 0;
    if (e.size() < p.size()) return e.compare(p);
    return std::memcmp(e.data(), p.data(), p.size());
}

}  // namespace

CdxPos CdxTag::lower_bound_prefix(std::string_view prefix, uint32_t near) {
    std::string_view p = prefix.substr(0, std::min(prefix.size(), key_len_));
    // (Made part of the search's loop.)
    return find(
        [&](std::string_view e, uint32_t)
            __attribute__((always_inline)) { return compare_prefix(e, p) >= 0; },
        near, p);
}

CdxPos CdxTag::upper_bound_prefix(std::string_view prefix) {
    std::string_view p = prefix.substr(0, std::min(prefix.size(), key_len_));
    return find([&](std::string_view e, uint32_t)
                    __attribute__((always_inline)) { return compare_prefix(e, p) > 0; });
}

CdxPos CdxTag::first() {
    CdxFile::ReadLock lk(*file_);
    uint32_t off = root_;
    CdxNodePtr parent;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxNodePtr n = node(off);
        if (parent) check_parent(parent->keys.data(), parent->recs.front(), *n);
        if (n->leaf()) {
            if (n->size() > 0) return {n, 0};
            uint32_t r = n->right;  // an empty leaf: step on to the next non-empty one
            for (uint64_t steps = 0; r != kNone; ++steps) {
                if (steps > file_->file_size_ / kPage) fail("leaf links form a loop");
                CdxNodePtr m = node(r);
                if (m->size() > 0) return {m, 0};
                r = m->right;
            }
            return {};
        }
        if (n->size() == 0) fail("page " + std::to_string(off) + ": empty interior page");
        off = n->childs.front();
        parent = std::move(n);
    }
    fail("tree deeper than 64 levels (page loop)");
}

CdxPos CdxTag::last() {
    CdxFile::ReadLock lk(*file_);
    uint32_t off = root_;
    CdxNodePtr parent;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxNodePtr n = node(off);
        if (parent) check_parent(parent->last_key().data(), parent->last_rec(), *n);
        if (n->leaf()) {
            if (n->size() > 0) return {n, static_cast<int>(n->size()) - 1};
            uint32_t l = n->left;
            for (uint64_t steps = 0; l != kNone; ++steps) {
                if (steps > file_->file_size_ / kPage) fail("leaf links form a loop");
                CdxNodePtr m = node(l);
                if (m->size() > 0) return {m, static_cast<int>(m->size()) - 1};
                l = m->left;
            }
            return {};
        }
        if (n->size() == 0) fail("page " + std::to_string(off) + ": empty interior page");
        off = n->childs.back();
        parent = std::move(n);
    }
    fail("tree deeper than 64 levels (page loop)");
}

bool CdxTag::next_leaf(CdxPos& p) {
    if (!p.valid()) return false;
    CdxFile::ReadLock lk(*file_);
    uint32_t r = p.leaf->right;
    for (uint64_t steps = 0; r != kNone; ++steps) {
        if (steps > file_->file_size_ / kPage) fail("leaf links form a loop");
        if (r == p.leaf->off) fail("page " + std::to_string(r) + ": right link to itself");
        CdxNodePtr m = node(r);
        if (!m->leaf()) fail("page " + std::to_string(r) + ": leaf link to a non-leaf");
        if (m->size() > 0) {
            const int64_t run = p.run > 0 ? p.run : 0;
            if (cdx_tree_checks()) check_step(*p.leaf, *m, true, steps + 1, run);
            hint_neighbour(p.leaf->off, *m, true);
            p = {m, 0, run + static_cast<int64_t>(steps) + 1};
            return true;
        }
        r = m->right;
    }
    p = {};
    return false;
}

bool CdxTag::prev_leaf(CdxPos& p) {
    if (!p.valid()) return false;
    CdxFile::ReadLock lk(*file_);
    uint32_t l = p.leaf->left;
    for (uint64_t steps = 0; l != kNone; ++steps) {
        if (steps > file_->file_size_ / kPage) fail("leaf links form a loop");
        if (l == p.leaf->off) fail("page " + std::to_string(l) + ": left link to itself");
        CdxNodePtr m = node(l);
        if (!m->leaf()) fail("page " + std::to_string(l) + ": leaf link to a non-leaf");
        if (m->size() > 0) {
            const int64_t run = p.run < 0 ? -p.run : 0;
            if (cdx_tree_checks()) check_step(*p.leaf, *m, false, steps + 1, run);
            hint_neighbour(p.leaf->off, *m, false);
            p = {m, static_cast<int>(m->size()) - 1, -(run + static_cast<int64_t>(steps) + 1)};
            return true;
        }
        l = m->left;
    }
    p = {};
    return false;
}

void CdxTag::check_step(const CdxNode& from, const CdxNode& to, bool rightwards, uint64_t hops,
                        int64_t run) const {
    // The page's name is made only for a fault (a walk steps from leaf to leaf often).
    const auto page = [&] { return "page " + std::to_string(from.off); };
    if (to.off == from.off) fail(page() + (rightwards ? ": right" : ": left") + " link to itself");
    // Along a sound chain every entry sorts after the one before it, from leaf to leaf too.
    const int order =
        rightwards
            ? cdx_compare_entry(from.last_key(), from.last_rec(), to.key(0), to.recs.front())
            : cdx_compare_entry(to.last_key(), to.last_rec(), from.key(0), from.recs.front());
    if (order >= 0)
        fail(page() + (rightwards ? ": right" : ": left") + " link back to page " +
             std::to_string(to.off) + " (leaf links form a loop)");
    if (static_cast<uint64_t>(run) + hops > file_->file_size_ / kPage)
        fail("leaf links form a loop: more leaves walked than the file holds");
}

std::string_view CdxTag::key_at(const CdxPos& p) const {
    return p.valid() ? p.leaf->key(static_cast<size_t>(p.idx)) : std::string_view();
}

uint32_t CdxTag::recno_at(const CdxPos& p) const {
    return p.valid() ? p.leaf->recs[static_cast<size_t>(p.idx)] : 0;
}

uint64_t CdxTag::count() {
    CdxFile::ReadLock lk(*file_);
    if (count_gen_ == file_->generation_) return count_cache_;
    CdxPos a = first();
    uint64_t n = 0;
    if (a.valid()) n = count_between(a, last());
    count_gen_ = file_->generation_;
    count_cache_ = n;
    return n;
}

uint64_t CdxTag::count_between(const CdxPos& a, const CdxPos& b) {
    if (!a.valid() || !b.valid()) return 0;
    if (a.leaf == b.leaf) return b.idx >= a.idx ? static_cast<uint64_t>(b.idx - a.idx + 1) : 0;
    CdxFile::ReadLock lk(*file_);
    uint64_t n = a.leaf->size() - static_cast<size_t>(a.idx);
    uint32_t r = a.leaf->right;
    for (uint64_t steps = 0; r != kNone && r != b.leaf->off; ++steps) {
        if (steps > file_->file_size_ / kPage) fail("leaf links form a loop");
        CdxNodePtr m = node(r);
        n += m->size();
        r = m->right;
    }
    if (r == kNone) return n;  // b is not to the right of a
    return n + static_cast<uint64_t>(b.idx) + 1;
}

uint64_t CdxTag::count_before(const CdxPos& p) {
    if (!p.valid()) return count();
    CdxFile::ReadLock lk(*file_);
    uint64_t n = static_cast<uint64_t>(p.idx);
    uint32_t l = p.leaf->left;
    for (uint64_t steps = 0; l != kNone; ++steps) {
        if (steps > file_->file_size_ / kPage) fail("leaf links form a loop");
        CdxNodePtr m = node(l);
        n += m->size();
        l = m->left;
    }
    return n;
}

void CdxTag::for_each(const std::function<void(std::string_view, uint32_t)>& fn) {
    CdxFile::ReadLock lk(*file_);
    CdxPos p = first();
    uint64_t limit = file_->file_size_ / kPage * kLeafArea + 1, seen = 0;
    while (p.valid()) {
        fn(key_at(p), recno_at(p));
        if (++seen > limit) fail("leaf links form a loop");
        next(p);
    }
}

// Insertion --------------------------------------------------------------------------------------

namespace {

// Two keys of len bytes in byte order, eight bytes at a time (stored keys are mostly longer
// than eight bytes and share their first ones).
inline int compare_stored(const char* a, const char* b, size_t len) {
    if constexpr (std::endian::native != std::endian::little) return std::memcmp(a, b, len);
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    if (i < len && len >= 8) {
        // The last eight bytes in one comparison: those before i are known equal, so the first
        // byte that differs in them is the first of the keys.
        uint64_t x, y;
        std::memcpy(&x, a + len - 8, 8);
        std::memcpy(&y, b + len - 8, 8);
        if (x == y) return 0;
        return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    for (; i < len; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return 0;
}

// The sign of entry i of a page against (key, recno): negative when the entry comes first.
// (Inlined: it is called once or twice on every insertion and removal.)
[[gnu::always_inline]] inline int compare_to_entry(const CdxNode& n, size_t i,
                                                  std::string_view key, uint32_t recno) {
    if (key.size() != n.klen) return cdx_compare_entry(n.key(i), n.recs[i], key, recno);
    if (const int c = compare_stored(n.keys.data() + i * n.klen, key.data(), n.klen)) return c;
    return n.recs[i] < recno ? -1 : (n.recs[i] > recno ? 1 : 0);
}

// The first entry of a page at or after (key, recno), among the entries [lo, hi) (the answer
// known to lie from lo to hi, and hi itself not to be the entry); exact: the answer is the
// entry (key, recno) itself. The answer, when before hi, is the last entry compared that was
// at or after the entry looked for: that comparison tells.
size_t entry_lower_bound(const CdxNode& n, std::string_view key, uint32_t recno, size_t lo,
                         size_t hi, bool& exact) {
    exact = false;
    if (key.size() != n.klen) {
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            const int c = cdx_compare_entry(n.key(mid), n.recs[mid], key, recno);
            if (c >= 0) {
                hi = mid;
                exact = c == 0;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    }
    const char* keys = n.keys.data();
    const size_t klen = n.klen;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = compare_stored(keys + mid * klen, key.data(), klen);
        if (c > 0 || (c == 0 && n.recs[mid] >= recno)) {
            hi = mid;
            exact = c == 0 && n.recs[mid] == recno;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

size_t entry_lower_bound(const CdxNode& n, std::string_view key, uint32_t recno, bool& exact) {
    return entry_lower_bound(n, key, recno, 0, n.size(), exact);
}

}  // namespace

std::string_view CdxTag::padded_key(std::string_view key) {
    key_room_.assign(key.substr(0, std::min(key.size(), key_len_)));
    key_room_.resize(key_len_, cdx_pad_char(type_));
    return key_room_;
}

void CdxTag::note_way(const Way& path, bool hinted) {
    if (hinted) {
        // The way came from the hint: its pages and the interior indexes are those noted.
        hint_way_.back().second = path.back().second;
        return;
    }
    hint_way_.clear();
    for (const auto& [n, i] : path) hint_way_.emplace_back(n->off, i);
    hint_ = path.empty() ? 0 : path.back().first->off;
}

bool CdxTag::way_from_hint(std::string_view key, uint32_t recno, bool removal, Way& path,
                           bool& exact) {
    if (!hint_ || hint_way_.empty() || hint_way_.back().first != hint_ ||
        hint_way_.front().first != root_)
        return false;
    // The entry belongs in the hinted leaf: after its first entry, and not after its last one
    // or past the end of the tag (an insertion); between them, both included (a removal). The
    // comparisons with both ends tell, before the way down is looked at; an insertion past the
    // last entry (the end of the tag) needs no search of the leaf.
    CdxNodePtr* hinted = file_->cache_.find(hint_);
    if (!hinted) return false;
    const CdxNode& leaf = **hinted;
    const size_t cnt = leaf.size();
    if (leaf.tag != this || !leaf.leaf() || cnt == 0) return false;
    const int first = compare_to_entry(leaf, 0, key, recno);
    if (removal ? first > 0 : first >= 0) return false;
    size_t lo = 0;
    exact = first == 0;
    if (first < 0) {
        const int last = compare_to_entry(leaf, cnt - 1, key, recno);
        if (last < 0) {
            if (removal || leaf.right != kNone) return false;
            lo = cnt;
        } else if (last == 0) {
            lo = cnt - 1;
            exact = true;
        } else {
            lo = entry_lower_bound(leaf, key, recno, 1, cnt - 1, exact);
        }
    }
    if (removal && !exact) return false;
    // Each page of the way is the cached page, of this tag, and names the next one at its index.
    const size_t depth = hint_way_.size();
    for (size_t i = 0; i + 1 < depth; ++i) {
        CdxNodePtr* c = file_->cache_.find(hint_way_[i].first);
        const size_t at = static_cast<size_t>(hint_way_[i].second);
        if (!c || (*c)->tag != this || (*c)->leaf() || at >= (*c)->size() ||
            (*c)->childs[at] != hint_way_[i + 1].first) {
            path.clear();
            return false;
        }
        path.emplace_back(c->get(), hint_way_[i].second);
    }
    path.emplace_back(hinted->get(), static_cast<int>(lo));
    return true;
}

bool CdxTag::way_to_end(std::string_view key, uint32_t recno, Way& path) {
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxNodePtr* c = file_->cache_.find(off);
        if (!c || (*c)->tag != this || (*c)->size() == 0) break;
        CdxNode& n = **c;
        const size_t cnt = n.size();
        if (n.leaf()) {
            if (n.right != kNone || compare_to_entry(n, cnt - 1, key, recno) >= 0) break;
            path.emplace_back(&n, static_cast<int>(cnt));
            return true;
        }
        path.emplace_back(&n, static_cast<int>(cnt - 1));
        off = n.childs[cnt - 1];
    }
    path.clear();
    return false;
}

void CdxTag::hint_neighbour(uint32_t from, const CdxNode& to, bool rightwards) {
    hint_ = to.off;
    // The way down to the leaf stepped from leads to its neighbour when both hang from the same
    // parent page, one entry apart.
    const size_t depth = hint_way_.size();
    if (depth < 2 || hint_way_.back().first != from) return;
    auto& [parent_off, at] = hint_way_[depth - 2];
    CdxNodePtr* parent = file_->cache_.find(parent_off);
    const int to_at = rightwards ? at + 1 : at - 1;
    if (parent && (*parent)->tag == this && !(*parent)->leaf() && to_at >= 0 &&
        static_cast<size_t>(to_at) < (*parent)->size() &&
        (*parent)->childs[static_cast<size_t>(to_at)] == to.off) {
        at = to_at;
        hint_way_.back() = {to.off, rightwards ? 0 : static_cast<int>(to.size()) - 1};
    }
}

bool CdxTag::insert(std::string_view key, uint32_t recno) {
    CdxFile::WriteLock lk(*file_);
    if (dropped_) refuse("the tag was deleted");
    if (damaged_) fail("found damaged: nothing is written into it before it is built again");
    const std::string_view k = stored_key(key);
    if (unique_) {
        CdxPos p = lower_bound(k, 0);
        if (p.valid() && key_at(p) == k) return false;
    }
    Path way(*this);
    auto& path = way.nodes;
    bool exact = false;  // the entry is there already
    const bool hinted = way_from_hint(k, recno, false, path, exact);
    if (hinted) {
        if (exact) return true;
    } else if (!way_to_end(k, recno, path)) {
        uint32_t off = root_;
        for (int depth = 0;; ++depth) {
            if (depth >= kMaxDepth) fail("tree deeper than 64 levels (page loop)");
            CdxNode* n = &page(off);
            if (!path.empty()) {
                const auto& [p, at] = path.back();
                check_parent(p->keys.data() + static_cast<size_t>(at) * key_len_,
                             p->recs[static_cast<size_t>(at)], *n);
            }
            size_t lo = entry_lower_bound(*n, k, recno, exact);
            if (lo == 0 && !path.empty() && path.back().second > 0)
                check_left(*path.back().first, static_cast<size_t>(path.back().second));
            if (n->leaf()) {
                if (exact) return true;
                path.emplace_back(n, static_cast<int>(lo));
                break;
            }
            if (n->size() == 0) fail("page " + std::to_string(off) + ": empty interior page");
            if (lo == n->size()) lo = n->size() - 1;
            off = n->childs[lo];
            path.emplace_back(n, static_cast<int>(lo));
        }
    }
    const int pos = path.back().second;
    insert_at(path, pos, k, recno);
    note_way(path, hinted);
    return true;
}

void CdxTag::fix_max(Way& path, size_t level, bool removal) {
    for (size_t l = level; l > 0; --l) {
        CdxNode& child = *path[l].first;
        if (child.size() == 0) break;
        CdxNode* parent = path[l - 1].first;
        size_t ci = static_cast<size_t>(path[l - 1].second);
        if (parent->recs[ci] == child.last_rec() &&
            compare_stored(parent->key(ci).data(), child.last_key().data(), child.klen) == 0)
            break;
        parent->set(ci, child.last_key(), child.last_rec());
        file_->mark_dirty(*parent,
                          removal ? write_rank::leaves_up(l - 1) : write_rank::root_down(l - 1));
        if (ci + 1 != parent->size()) break;
    }
}

namespace {
constexpr size_t kSharedImageLeast = 8;
}  // namespace

void CdxTag::insert_at(Way& path, int pos, std::string_view key, uint32_t recno) {
    // The page being changed, one of the path (which stays as it is).
    CdxNode* n = path.back().first;
    n->insert(static_cast<size_t>(pos), key, recno, 0);
    file_->mark_dirty(*n, write_rank::root_down(path.size() - 1));
    if (static_cast<size_t>(pos) + 1 == n->size()) fix_max(path, path.size() - 1, false);
    split_to_fit(path, path.size() - 1, static_cast<size_t>(pos));
}

void CdxTag::split_to_fit(Way& path, size_t level, size_t at) {
    CdxNode* n = path[level].first;
    while (!n->fits()) {
        const size_t cnt = n->size();
        size_t m;
        CdxNode::TailSizes tail;
        const CdxNode::TailSizes* tail_known = nullptr;
        if (at != kNoAppend && at + 1 == cnt && n->right == kNone) {
            m = cnt - 1;  // appending at the end of the tag: keep the full page as it is
        } else if (!n->leaf()) {
            m = cnt / 2;
        } else {
            m = n->leaf_split_point(&tail);
            tail_known = &tail;
        }
        CdxNodePtr right = file_->new_node(*this, n->leaf(), false);
        n->move_tail(m, *right, tail_known);
        right->left = n->off;
        right->right = n->right;
        if (n->right != kNone) {
            CdxNodePtr r2 = node(n->right);
            r2->left = right->off;
            file_->mark_dirty(r2, write_rank::kLinks);
        }
        n->right = right->off;
        file_->mark_dirty(*n, write_rank::root_down(level));
        // A new leaf of more than a few entries (not the one entry of an append at the tag's
        // end) takes over the image of the leaf it came from.
        if (n->leaf() && right->size() > kSharedImageLeast) file_->share_image(*n, *right);
        if (level == 0) {
            CdxNodePtr root = file_->new_node(*this, false, false);
            n->attr &= static_cast<uint16_t>(~kAttrRoot);
            root->attr = kAttrRoot;
            root->insert(0, n->last_key(), n->last_rec(), n->off);
            root->insert(1, right->last_key(), right->last_rec(), right->off);
            set_root(root->off);
            return;
        }
        --level;
        CdxNode* parent = path[level].first;
        size_t ci = static_cast<size_t>(path[level].second);
        parent->set(ci, n->last_key(), n->last_rec());
        parent->insert(ci + 1, right->last_key(), right->last_rec(), right->off);
        file_->mark_dirty(*parent, write_rank::root_down(level));
        n = parent;
        at = ci + 1;
    }
}

// Removal ----------------------------------------------------------------------------------------

bool CdxTag::remove(std::string_view key, uint32_t recno) {
    CdxFile::WriteLock lk(*file_);
    if (dropped_) refuse("the tag was deleted");
    if (damaged_) fail("found damaged: nothing is written into it before it is built again");
    const std::string_view k = stored_key(key);
    Path way(*this);
    auto& path = way.nodes;
    bool exact = false;  // the entry at the way's end is the one to take out
    const bool hinted = way_from_hint(k, recno, true, path, exact);
    if (!hinted) {
        uint32_t off = root_;
        for (int depth = 0;; ++depth) {
            if (depth >= kMaxDepth) fail("tree deeper than 64 levels (page loop)");
            CdxNode* n = &page(off);
            if (!path.empty()) {
                const auto& [p, at] = path.back();
                check_parent(p->keys.data() + static_cast<size_t>(at) * key_len_,
                             p->recs[static_cast<size_t>(at)], *n);
            }
            size_t lo = entry_lower_bound(*n, k, recno, exact);
            if (lo == 0 && !path.empty() && path.back().second > 0)
                check_left(*path.back().first, static_cast<size_t>(path.back().second));
            if (lo == n->size()) return false;
            path.emplace_back(n, static_cast<int>(lo));
            if (n->leaf()) {
                if (!exact) return false;
                break;
            }
            off = n->childs[lo];
        }
    }
    CdxNode* leaf = path.back().first;
    size_t pos = static_cast<size_t>(path.back().second);
    leaf->erase(pos);
    file_->mark_dirty(*leaf, write_rank::leaves_up(path.size() - 1));
    if (pos == leaf->size() && leaf->size() > 0) fix_max(path, path.size() - 1, true);
    if (leaf->fits()) {
        after_erase(path, path.size() - 1);
    } else {
        // The entry after the one taken out is now compressed against an entry it shares less
        // with and takes more bytes than both did: the leaf is split as an insertion splits it.
        split_to_fit(path, path.size() - 1, kNoAppend);
    }
    note_way(path, hinted);
    return true;
}

namespace {

// Whether the entries of two neighbouring pages may fit in one page. Of a leaf's bytes, the
// right one's first key can lose at most its stored bytes by being compressed against the left
// one's last key, and the entries take the width of the higher record number: a merge is tried
// only when that leaves room.
bool may_fit_together(const CdxNode& l, const CdxNode& r) {
    if (!l.leaf()) return (l.size() + r.size()) * (l.klen + kInteriorEntryExtra) <= kInteriorArea;
    if (l.size() == 0 || r.size() == 0) return true;
    const uint32_t ml = *std::max_element(l.recs.begin(), l.recs.end());
    const uint32_t mr = *std::max_element(r.recs.begin(), r.recs.end());
    auto width = [&](uint32_t m) { return static_cast<size_t>(cdx_leaf_layout(l.klen, m).bytes); };
    const size_t stored_l = l.bytes() - l.size() * width(ml);
    const size_t stored_r = r.bytes() - r.size() * width(mr);
    const size_t first = r.klen - cdx_trailing(r.key(0), r.pad);
    return (l.size() + r.size()) * width(std::max(ml, mr)) + stored_l + stored_r - first <=
           kLeafArea;
}

}  // namespace

void CdxTag::after_erase(Way& path, size_t level) {
    CdxNode* n = path[level].first;
    if (level == 0) {
        if (!n->leaf() && n->size() == 1) {  // a root with one child hands the root to it
            CdxNodePtr child = node(n->childs[0]);
            child->attr |= kAttrRoot;
            child->left = child->right = kNone;
            // Before the header names it the root: the old root still names it alone.
            file_->mark_dirty(child, write_rank::kBeforeHeaders);
            set_root(child->off);
            file_->free_page(n->off);
        } else if (!n->leaf() && n->size() == 0) {
            n->attr = kAttrRoot | kAttrLeaf;
            n->childs.clear();
            file_->mark_dirty(*n, write_rank::leaves_up(0));
        }
        return;
    }
    CdxNode* parent = path[level - 1].first;
    size_t ci = static_cast<size_t>(path[level - 1].second);
    auto unlink = [&](CdxNode& x) {
        if (x.left != kNone) {
            CdxNodePtr l = node(x.left);
            l->right = x.right;
            file_->mark_dirty(l, write_rank::kLinks);
        }
        if (x.right != kNone) {
            CdxNodePtr r = node(x.right);
            r->left = x.left;
            file_->mark_dirty(r, write_rank::kLinks);
        }
    };
    if (n->size() == 0) {
        unlink(*n);
        file_->free_page(n->off);
        parent->erase(ci);
        file_->mark_dirty(*parent, write_rank::leaves_up(level - 1));
        if (ci == parent->size() && parent->size() > 0) fix_max(path, level - 1, true);
        after_erase(path, level - 1);
        return;
    }
    if (n->bytes() >= kPage / 4) return;
    // An underfull page is merged with a neighbour under the same parent when both fit in one.
    auto merge = [&](CdxNode& left, CdxNode& right, size_t right_ci) {
        if (!may_fit_together(left, right)) return false;
        CdxNode trial = left;
        right.move_tail(0, trial);
        if (!trial.fits()) {
            // put the entries back: move_tail emptied right
            trial.move_tail(left.size(), right);
            return false;
        }
        left = std::move(trial);
        unlink(right);
        left.right = right.right;
        file_->mark_dirty(left, write_rank::leaves_up(level));
        file_->free_page(right.off);
        parent->set(right_ci - 1, left.last_key(), left.last_rec());
        parent->erase(right_ci);
        file_->mark_dirty(*parent, write_rank::leaves_up(level - 1));
        return true;
    };
    if (ci + 1 < parent->size()) {
        CdxNodePtr r = node(parent->childs[ci + 1]);
        if (r->leaf() == n->leaf() && merge(*n, *r, ci + 1)) {
            after_erase(path, level - 1);
            return;
        }
    }
    if (ci > 0) {
        CdxNodePtr l = node(parent->childs[ci - 1]);
        if (l->leaf() == n->leaf() && merge(*l, *n, ci)) {
            after_erase(path, level - 1);
            return;
        }
    }
}

// Bulk build -------------------------------------------------------------------------------------

namespace {
// A build fills its leaves to about four fifths: the keys of the records added afterwards go
// into the room left, instead of splitting nearly every page they land on.
constexpr size_t kBuildLeafFill = kLeafArea * 4 / 5;

using BuildEntry = CdxSortedKeys::Entry;
}  // namespace

// Gives every page of the tree under off back to the file. Only page kinds and child pointers
// are read, never keys: a tag read from a file does not know its key type before its order is
// used, and decoding keys with the wrong pad byte would fault a sound tree. The whole tree is
// walked before a page is freed, so a damaged tree (a pointer out of the file, a loop) throws
// with nothing freed.
void CdxTag::free_tree(uint32_t off, int) {
    std::vector<uint32_t> pages;
    std::vector<std::pair<uint32_t, int>> todo{{off, 0}};
    std::unordered_set<uint32_t> seen;
    unsigned char buf[kPage];
    while (!todo.empty()) {
        auto [o, depth] = todo.back();
        todo.pop_back();
        if (depth >= kMaxDepth) fail("tree deeper than 64 levels (page loop)");
        if (o == kNone || o % kPage != 0 || o < kPage || !file_->reaches(uint64_t{o} + kPage))
            fail("page pointer " + std::to_string(o) + " outside the file");
        if (!seen.insert(o).second)
            fail("page " + std::to_string(o) + " reached twice (page loop)");
        pages.push_back(o);
        CdxNodePtr* c = file_->cache_.find(o);
        if (c && (*c)->tag == this) {
            if (!(*c)->leaf())
                for (uint32_t ch : (*c)->childs) todo.emplace_back(ch, depth + 1);
            continue;
        }
        file_->read_at(buf, kPage, o);
        uint16_t attr = get16(buf + kPgAttr);
        if (attr > kAttrMax)
            fail("page " + std::to_string(o) + ": bad page kind " + std::to_string(attr));
        if (attr & kAttrLeaf) continue;
        size_t cnt = get16(buf + kPgCount);
        const size_t entry = key_len_ + kInteriorEntryExtra;
        if (cnt * entry > kInteriorArea)
            fail("page " + std::to_string(o) + ": key count past the page");
        for (size_t i = 0; i < cnt; ++i)
            todo.emplace_back(get32be(buf + kPgInteriorEntries + i * entry + key_len_ + 4),
                              depth + 1);
    }
    for (uint32_t p : pages) file_->free_page(p);
}

void CdxTag::build(std::vector<std::pair<std::string, uint32_t>> entries) {
    CdxKeyBatch batch = key_batch();
    batch.reserve(entries.size());
    for (auto& [k, r] : entries) batch.add(k, r);
    entries.clear();
    build(std::move(batch));
}

CdxKeyBatch CdxTag::key_batch() const {
    return CdxKeyBatch(key_len_, cdx_pad_char(type_));
}

void CdxKeyBatch::Release::operator()(char* p) const {
    large_block_free(p, bytes);
}

void CdxKeyBatch::reserve(size_t n) {
    if (n > cap_) grow(n);
    recs_.reserve(n);
}

void CdxKeyBatch::grow(size_t n) {
    const size_t cap = std::max({n, cap_ * 2, size_t{16}});
    const size_t bytes = std::max<size_t>(1, cap * key_len_);
    std::unique_ptr<char[], Release> p(static_cast<char*>(large_block_alloc(bytes)), {bytes});
    if (keys_) std::memcpy(p.get(), keys_.get(), recs_.size() * key_len_);
    keys_ = std::move(p);
    cap_ = cap;
}

void CdxKeyBatch::add(std::string_view key, uint32_t recno) {
    char* at = add_room(recno);
    const size_t n = std::min(key.size(), key_len_);
    std::memcpy(at, key.data(), n);
    if (n < key_len_) std::memset(at + n, pad_, key_len_ - n);
}

void CdxTag::build(CdxKeyBatch batch) {
    build(cdx_sort_keys(std::move(batch)));
}

CdxSortedKeys cdx_sort_keys(CdxKeyBatch batch, CdxSortedKeys room) {
    const size_t key_len = batch.key_len();
    const size_t total = batch.size();
    room.batch = CdxKeyBatch(0, ' ');
    std::vector<BuildEntry> order = std::move(room.order), tmp = std::move(room.spare);
    order.resize(total);
    // The bytes every key begins with tell nothing of the order: the heads are taken from the
    // first byte some keys differ in (at most so far that a head is eight bytes of the key), so
    // that keys sharing a long beginning (names of one pattern) are told apart by their heads.
    size_t skip = 0;
    if (total > 1 && key_len > 8) {
        skip = key_len - 8;
        const std::string_view first = batch.key(0);
        for (size_t i = 1; i < total && skip > 0; ++i)
            skip = std::min(skip, cdx_common_prefix(first.substr(0, skip),
                                                    batch.key(i).substr(0, skip)));
    }
    const size_t head_len = std::min<size_t>(8, key_len), rest = key_len - skip - head_len;
    bool recs_rising = true;  // the batch holds the records in the order of their numbers
    uint64_t any = 0, all = ~uint64_t{0};  // the bits some heads have, and those all have
    for (size_t i = 0; i < total; ++i) {
        const unsigned char* k =
            reinterpret_cast<const unsigned char*>(batch.key(i).data()) + skip;
        uint64_t h = 0;
        if (head_len == 8 && std::endian::native == std::endian::little) {
            std::memcpy(&h, k, 8);  // the eight bytes as a big-endian number
            h = __builtin_bswap64(h);
        } else {
            for (size_t b = 0; b < 8; ++b) h = (h << 8) | (b < head_len ? k[b] : 0);
        }
        const uint32_t r = batch.recno(i);
        if (i > 0 && r <= order[i - 1].rec) recs_rising = false;
        order[i] = {h, static_cast<uint32_t>(i), r};
        any |= h;
        all &= h;
    }
    // By the heads first, with a radix sort that passes over the bytes the heads differ in (not
    // the high bytes of numbers and dates, nor common leading letters), the counts of those
    // bytes taken in one pass; then each run of equal heads by the rest of the key and the
    // record number. No entries or one (a tag made on a new table) are in order as they are.
    if (total > 1) {
        // A byte every head has alike (no bit of it differs among them) orders nothing: it is
        // neither counted nor passed over.
        const uint64_t differ = any ^ all;
        std::array<size_t, 8> bytes{};
        size_t passes = 0;
        for (size_t b = 0; b < 8; ++b)
            if ((differ >> (8 * b)) & 0xFF) bytes[passes++] = b;
        std::vector<std::array<size_t, 256>> at(passes);
        for (auto& c : at) c.fill(0);
        for (const BuildEntry& e : order)
            for (size_t p = 0; p < passes; ++p) ++at[p][(e.head >> (8 * bytes[p])) & 0xFF];
        tmp.resize(order.size());
        for (size_t p = 0; p < passes; ++p) {
            std::array<size_t, 256>& c = at[p];
            const size_t b = bytes[p];
            size_t sum = 0;
            for (size_t& n : c) sum += std::exchange(n, sum);
            const size_t shift = 8 * b;
            for (const BuildEntry& e : order) tmp[c[(e.head >> shift) & 0xFF]++] = e;
            order.swap(tmp);
        }
    }
    // The radix sort keeps the batch's order among equal heads: when the heads are whole keys
    // and the records came in the order of their numbers, every run is in order already.
    // Otherwise each run of equal heads is ordered by the eight bytes of its keys after those
    // they all have alike, taken as a number (with the record number after them), each run of
    // those again by the eight after the bytes alike in it, and so on to the end of the key: a
    // stretch that every key of a run has alike (blank padding, a common name) is passed over
    // at once, and no comparison reads the keys.
    if (rest > 0 || !recs_rising) {
        const char* keys = batch.key_data();
        const size_t klen = key_len;
        const auto chunk = [keys, klen](const BuildEntry& x, size_t off) {
            const unsigned char* k =
                reinterpret_cast<const unsigned char*>(keys) + size_t{x.idx} * klen + off;
            uint64_t h = 0;
            if (klen - off >= 8) {
                std::memcpy(&h, k, 8);
                if constexpr (std::endian::native == std::endian::little) h = __builtin_bswap64(h);
            } else {
                for (size_t b = 0; b < 8; ++b) h = (h << 8) | (off + b < klen ? k[b] : 0);
            }
            return h;
        };
        const auto by_head_rec = [](const BuildEntry& x, const BuildEntry& y) {
            return x.head != y.head ? x.head < y.head : x.rec < y.rec;
        };
        // The entries [b, e) agree on their keys' bytes before off.
        const auto refine = [&](auto& self, BuildEntry* b, BuildEntry* e, size_t off) -> void {
            // The bytes every key of the run has alike are passed over at once.
            const std::string_view first(keys + size_t{b->idx} * klen, klen);
            size_t alike = klen;
            for (BuildEntry* p = b + 1; p != e && alike > off; ++p)
                alike = off + cdx_common_prefix(first.substr(off, alike - off),
                                                {keys + size_t{p->idx} * klen + off, alike - off});
            off = alike;
            if (off >= klen) {
                if (!recs_rising)
                    std::sort(b, e, [](const BuildEntry& x, const BuildEntry& y) {
                        return x.rec < y.rec;
                    });
                return;
            }
            for (BuildEntry* p = b; p != e; ++p) {
                // The keys lie anywhere in the batch: those a few entries on are fetched while
                // this one is read.
                if (e - p > 8) __builtin_prefetch(keys + size_t{p[8].idx} * klen + off);
                p->head = chunk(*p, off);
            }
            std::sort(b, e, by_head_rec);
            for (BuildEntry* r = b; r != e;) {
                BuildEntry* q = r + 1;
                while (q != e && q->head == r->head) ++q;
                if (q - r > 1) self(self, r, q, off + 8);
                r = q;
            }
        };
        BuildEntry* all = order.data();
        for (size_t b = 0; b < order.size();) {
            size_t e = b + 1;
            while (e < order.size() && order[e].head == order[b].head) ++e;
            if (e - b > 1) refine(refine, all + b, all + e, skip + head_len);
            b = e;
        }
    }
    return {std::move(batch), std::move(order), std::move(tmp)};
}

void CdxTag::build(const CdxSortedKeys& sorted) {
    CdxFile::WriteLock lk(*file_);
    if (dropped_) refuse("the tag was deleted");
    const CdxKeyBatch& batch = sorted.batch;
    const std::vector<BuildEntry>& order = sorted.order;
    if (batch.key_len() != key_len_ || order.size() != batch.size())
        refuse("internal error: keys of a wrong length for the build");
    const char pad = cdx_pad_char(type_);
    const size_t total = batch.size();
    // A tree found broken may name pages of other trees: its pages are left unused, and so are
    // those of an old tree found damaged here; a fresh tree is written.
    if (damaged_) {
        file_->forget_pages(*this);
    } else {
        try {
            free_tree(root_, 0);
        } catch (const CdxError& e) {
            if (e.gen_code() != kErrCorruption) throw;
            file_->forget_pages(*this);
        }
    }
    damaged_ = false;
    // The pages of a level of the tree, each by its last key (the keys one after another in one
    // text, rather than a text of its own for each page), its last record and its place.
    struct Level {
        std::string keys;
        std::vector<uint32_t> recs, offs;
        size_t size() const { return offs.size(); }
        std::string_view key(size_t i, size_t klen) const { return {keys.data() + i * klen, klen}; }
        void add(std::string_view k, uint32_t r, uint32_t off) {
            keys.append(k);
            recs.push_back(r);
            offs.push_back(off);
        }
    };
    Level level;
    // One node is every leaf in turn: a finished leaf goes to the file at once and is not kept
    // (a build's leaves would fill the memory and the page cache); the last one stays in the
    // cache as a changed page.
    CdxNode leaf;
    leaf.tag = this;
    leaf.attr = kAttrLeaf;
    leaf.klen = key_len_;
    leaf.pad = pad;
    leaf.clear_entries();
    bool have_leaf = false;
    uint32_t max_rec = 0;
    size_t stored = 0;
    uint32_t layout_rec = 0;  // the entry width for this highest record number
    size_t layout_bytes = static_cast<size_t>(cdx_leaf_layout(key_len_, 0).bytes);
    // Each entry of the leaf being filled: its duplicate and trailing counts, kept for its
    // encoding. A build's leaf holds at most its fill over the narrowest entry.
    constexpr size_t kMaxLeafEntries = kBuildLeafFill / 3 + 1;
    std::array<uint8_t, kMaxLeafEntries> dups{}, trails{};
    // The keys are gathered in sorted order a block at a time, fetched from memory some entries
    // ahead, so that the leaves are filled from one small buffer read in order.
    constexpr size_t kBlock = 512, kAhead = 16;
    // (Each key is copied in before it is read: the room is not cleared first.)
    std::unique_ptr<char[]> block(
        new char[std::max<size_t>(1, std::min(kBlock, total) * key_len_)]);
    for (size_t from = 0; from < total; from += kBlock) {
        const size_t n_block = std::min(kBlock, total - from);
        for (size_t j = 0; j < n_block; ++j) {
            if (from + j + kAhead < total) {
                // Every cache line of the key: a long key (a name) spans several.
                const char* ahead = batch.key(order[from + j + kAhead].idx).data();
                for (size_t at = 0; at < key_len_; at += 64) __builtin_prefetch(ahead + at);
                __builtin_prefetch(ahead + key_len_ - 1);
            }
            std::memcpy(block.get() + j * key_len_, batch.key(order[from + j].idx).data(),
                        key_len_);
        }
        for (size_t j = 0; j < n_block; ++j) {
            std::string_view k(block.get() + j * key_len_, key_len_);
            const uint32_t r = order[from + j].rec;
            size_t tr = cdx_trailing(k, pad);
            if (have_leaf) {
                size_t common = cdx_common_prefix(leaf.last_key(), k);
                // A unique tag keeps the first record of a key; a plain one drops repeated
                // entries. The entry before is the leaf's last one.
                if (common == key_len_ && (unique_ || leaf.last_rec() == r)) continue;
                size_t dup = std::min(common, key_len_ - tr);
                size_t add = key_len_ - dup - tr;
                uint32_t mr = std::max(max_rec, r);
                // The width depends on the number's bits alone.
                if (std::bit_width(mr) != std::bit_width(layout_rec)) {
                    layout_rec = mr;
                    layout_bytes = static_cast<size_t>(cdx_leaf_layout(key_len_, mr).bytes);
                }
                size_t need = (leaf.size() + 1) * layout_bytes + stored + add;
                if (need <= kBuildLeafFill) {
                    dups[leaf.size()] = static_cast<uint8_t>(dup);
                    trails[leaf.size()] = static_cast<uint8_t>(tr);
                    leaf.append_sized(k, r, add);
                    max_rec = mr;
                    stored += add;
                    continue;
                }
                // The leaf is full: it is written with its link to the next one.
                const uint32_t next = file_->alloc_page();
                leaf.right = next;
                file_->stream_leaf(leaf, dups.data(), trails.data());
                level.add(leaf.last_key(), leaf.last_rec(), leaf.off);
                leaf.left = leaf.off;
                leaf.off = next;
                leaf.clear_entries();
            } else {
                leaf.off = file_->alloc_page();
                leaf.left = leaf.right = kNone;
                have_leaf = true;
            }
            leaf.right = kNone;
            stored = key_len_ - tr;
            dups[0] = 0;
            trails[0] = static_cast<uint8_t>(tr);
            leaf.append_sized(k, r, stored);
            max_rec = r;
        }
    }
    file_->stream_flush();
    if (have_leaf) {
        level.add(leaf.last_key(), leaf.last_rec(), leaf.off);
        auto last = std::make_shared<CdxNode>(std::move(leaf));
        file_->cache_.put(last->off, last);
        file_->mark_dirty(last, write_rank::kMade);  // a page of the new tree
    } else {
        auto root = file_->new_node(*this, true);
        root->attr = kAttrRoot | kAttrLeaf;
        set_root(root->off);
        count_gen_ = ~uint64_t{0};
        return;
    }
    // Interior levels above the leaves, until one page holds them all.
    const size_t per = kInteriorArea / (key_len_ + kInteriorEntryExtra);
    std::vector<CdxNodePtr> pages;
    while (level.size() > 1) {
        Level up;
        CdxNodePtr prev_node;
        size_t groups = (level.size() + per - 1) / per;
        size_t base = level.size() / groups, extra = level.size() % groups, i = 0;
        up.keys.reserve(groups * key_len_);
        up.recs.reserve(groups);
        up.offs.reserve(groups);
        for (size_t g = 0; g < groups; ++g) {
            size_t take = base + (g < extra ? 1 : 0);
            CdxNodePtr p = file_->new_node(*this, false);
            // Room for the page's entries at once: long keys (names) make many pages of a few
            // entries each, which grew their rooms entry by entry.
            p->keys.reserve(take * key_len_);
            p->recs.reserve(take);
            p->childs.reserve(take);
            for (size_t j = 0; j < take; ++j, ++i)
                p->insert(p->size(), level.key(i, key_len_), level.recs[i], level.offs[i]);
            if (prev_node) {
                prev_node->right = p->off;
                p->left = prev_node->off;
            }
            prev_node = p;
            up.add(p->last_key(), p->last_rec(), p->off);
        }
        level = std::move(up);
    }
    CdxNodePtr root = node(level.offs[0]);
    root->attr |= kAttrRoot;
    file_->mark_dirty(root, write_rank::kMade);  // written before the header names it
    set_root(root->off);
    count_gen_ = ~uint64_t{0};
}

// Checking ---------------------------------------------------------------------------------------

void CdxTag::check_node(uint32_t off, int depth, int& leaf_depth, std::string* max_key,
                        uint32_t* max_rec, std::vector<uint32_t>& seen) {
    if (depth >= kMaxDepth) fail("tree deeper than 64 levels (page loop)");
    if (std::find(seen.begin(), seen.end(), off) != seen.end())
        fail("page " + std::to_string(off) + " reached twice (page loop)");
    seen.push_back(off);
    CdxNodePtr n = node(off);
    const std::string where = "page " + std::to_string(off) + ": ";
    if (n->root() != (depth == 0)) fail(where + "root mark wrong");
    if (n->leaf()) {
        if (leaf_depth < 0) leaf_depth = depth;
        if (leaf_depth != depth) fail(where + "leaves at different depths");
    } else {
        if (n->size() == 0) fail(where + "empty interior page");
        for (size_t i = 0; i < n->size(); ++i) {
            std::string k;
            uint32_t r = 0;
            check_node(n->childs[i], depth + 1, leaf_depth, &k, &r, seen);
            if (!k.empty() && (k != n->key(i) || r != n->recs[i]))
                fail(where + "parent key differs from the child's last key");
        }
    }
    if (n->size() > 0) {
        *max_key = std::string(n->last_key());
        *max_rec = n->last_rec();
    }
}

void CdxTag::check() {
    CdxFile::ReadLock lk(*file_);
    int leaf_depth = -1;
    std::string k;
    uint32_t r = 0;
    std::vector<uint32_t> seen;
    check_node(root_, 0, leaf_depth, &k, &r, seen);
    // Leaf chain: links both ways and entries in order across pages.
    uint32_t off = root_;
    for (int d = 0; d < kMaxDepth; ++d) {
        CdxNodePtr n = node(off);
        if (n->leaf()) break;
        off = n->childs.front();
    }
    uint32_t prev_off = kNone;
    std::string prev_key;
    uint32_t prev_rec = 0;
    bool have_prev = false;
    for (size_t steps = 0; off != kNone; ++steps) {
        if (steps > seen.size()) fail("leaf links form a loop");
        CdxNodePtr n = node(off);
        if (!n->leaf()) fail("page " + std::to_string(off) + ": leaf link to a non-leaf");
        if (n->left != prev_off) fail("page " + std::to_string(off) + ": wrong left link");
        for (size_t i = 0; i < n->size(); ++i) {
            if (have_prev && cdx_compare_entry(prev_key, prev_rec, n->key(i), n->recs[i]) > 0)
                fail("page " + std::to_string(off) + ": keys out of order");
            prev_key = std::string(n->key(i));
            prev_rec = n->recs[i];
            have_prev = true;
        }
        prev_off = off;
        off = n->right;
    }
}

}  // namespace platform::db
