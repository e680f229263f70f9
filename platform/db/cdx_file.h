// Compound index files (.cdx): a tag directory and any number of tags, each a B-tree of 512-byte
// pages (interior pages with full keys, compressed leaf pages), in the layout other xBase programs
// read and write. Every reader holds the index lock shared and every writer holds it exclusive
// (the lock byte 0x7FFFFFFE of the file); a change raises the version counter in the file
// header, so another process sees it and drops the pages it has cached.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/cdx_key.h"
#include "platform/db/cdx_page.h"
#include "platform/db/errors.h"
#include "platform/db/forced_file.h"

namespace platform::db {

// Whether reads check the trees they pass (a parent's key against its child's, the leaf chain's
// order, the key of the record a seek lands on): always, but in a benchmark that measures what
// the checks cost.
inline bool g_cdx_tree_checks = true;
inline bool cdx_tree_checks() {
    return g_cdx_tree_checks;
}

// A damaged or unusable index file; what() reads "<path>: tag <name>: <what is wrong>".
class CdxError : public FileError {
  public:
    CdxError(std::string path, std::string description, int code = kErrCorruption)
        : FileError(std::move(path), std::move(description), code) {}
};

// A tag's tree found broken while it was read or changed: keys out of order, leaf links that
// go back or round a loop, a parent key unlike its child's last key, a page outside the file
// or of another tree. The tag is built again from its table (see CdxBag); tag() names it.
class CdxDamage : public CdxError {
  public:
    CdxDamage(std::string path, std::string tag, std::string description)
        : CdxError(std::move(path), std::move(description)), tag_(std::move(tag)) {}
    const std::string& tag() const { return tag_; }

  private:
    std::string tag_;
};

struct CdxTagSpec {
    std::string name;      // at most 10 characters; stored upper-case
    std::string key_expr;  // the key expression as text
    std::string for_expr;  // the FOR condition as text, empty when none
    CdxKeyType type = CdxKeyType::Character;
    size_t key_len = 0;  // 0 takes the length of the type (numbers and dates 8, logicals 1)
    bool unique = false;
    bool descending = false;
};

// One decoded page (internal to the index engine).
struct CdxNode;
using CdxNodePtr = std::shared_ptr<CdxNode>;

// A position on an entry of a tag. It stays meaningful only while the file's generation() is
// unchanged; a cursor keeps the key and record number to find its place again.
struct CdxPos {
    CdxNodePtr leaf;
    int idx = -1;
    // The leaves stepped onto in a row by next() (above 0) or prev() (below 0) since the
    // position was found: a walk of more leaves than the file holds goes round a loop.
    int64_t run = 0;
    bool valid() const { return leaf != nullptr && idx >= 0; }
};

class CdxFile;

// Keys for a bulk build in one buffer, each padded (or cut) to the tag's key length.
class CdxKeyBatch {
  public:
    CdxKeyBatch(size_t key_len, char pad) : key_len_(key_len), pad_(pad) {}
    // A batch moved from holds nothing (no room either).
    CdxKeyBatch(CdxKeyBatch&& o) noexcept
        : key_len_(o.key_len_), pad_(o.pad_), cap_(std::exchange(o.cap_, 0)),
          keys_(std::move(o.keys_)), recs_(std::move(o.recs_)) {
        o.recs_.clear();
    }
    CdxKeyBatch& operator=(CdxKeyBatch&& o) noexcept {
        if (this == &o) return *this;
        key_len_ = o.key_len_;
        pad_ = o.pad_;
        cap_ = std::exchange(o.cap_, 0);
        keys_ = std::move(o.keys_);
        recs_ = std::move(o.recs_);
        o.recs_.clear();
        return *this;
    }
    void reserve(size_t n);
    void add(std::string_view key, uint32_t recno);
    // Room for the next key (key_len bytes, to be written whole by the caller) of recno, taken
    // back by drop_last.
    char* add_room(uint32_t recno) {
        if (recs_.size() == cap_) [[unlikely]]
            grow(recs_.size() + 1);
        char* at = keys_.get() + recs_.size() * key_len_;
        recs_.push_back(recno);
        return at;
    }
    void drop_last() { recs_.pop_back(); }
    size_t size() const { return recs_.size(); }
    size_t key_len() const { return key_len_; }
    std::string_view key(size_t i) const { return {keys_.get() + i * key_len_, key_len_}; }
    const char* key_data() const { return keys_.get(); }  // the keys one after another
    uint32_t recno(size_t i) const { return recs_[i]; }

  private:
    // The keys' buffer is a large block: a build's keys fill some megabytes once.
    struct Release {
        size_t bytes;  // not read for an empty buffer
        void operator()(char* p) const;
    };
    void grow(size_t n);
    size_t key_len_;
    char pad_;
    size_t cap_ = 0;  // the keys the buffer has room for
    std::unique_ptr<char[], Release> keys_;
    std::vector<uint32_t> recs_;
};

// A batch with its entries in the order of a tag's tree (by key, then record number). The sort
// needs nothing but the batch, so one tag's keys can be sorted beside the writing of another's
// tree.
struct CdxSortedKeys {
    // The first eight bytes of a key the keys differ in, as a number (which decides most
    // comparisons without touching the keys), the key's place in the batch and its record.
    struct Entry {
        uint64_t head;
        uint32_t idx, rec;
    };
    CdxKeyBatch batch{0, ' '};
    std::vector<Entry> order;
    std::vector<Entry> spare;  // the sort's second buffer, kept for the next sort's use
};
// Sorts the batch; the room of a sorted set no longer needed (its entries, not its keys) is
// taken for this one, so that the sorts of many tags fill memory that is there already.
CdxSortedKeys cdx_sort_keys(CdxKeyBatch batch, CdxSortedKeys room = {});

class CdxTag {
  public:
    CdxTag(const CdxTag&) = delete;
    CdxTag& operator=(const CdxTag&) = delete;

    const std::string& name() const { return name_; }
    const std::string& key_expr() const { return key_expr_; }
    const std::string& for_expr() const { return for_expr_; }
    size_t key_len() const { return key_len_; }
    CdxKeyType key_type() const { return type_; }
    bool unique() const { return unique_; }
    bool descending() const { return descending_; }
    bool has_for() const { return !for_expr_.empty(); }
    CdxFile& file() const { return *file_; }
    uint32_t header_offset() const { return header_; }

    // A tag read from a file does not record its key type; the opener tells it (from the type of
    // the key expression's value) so that keys are padded with the right byte. Default character.
    void set_key_type(CdxKeyType t);

    // The key padded (or cut) to the key length with the tag's pad byte.
    std::string full_key(std::string_view key) const;

    // Key maintenance; each call takes the index write lock or runs inside the caller's.
    // insert: false when the tag is unique and already holds the key (nothing is added).
    bool insert(std::string_view key, uint32_t recno);
    // remove: false when the entry is not there.
    bool remove(std::string_view key, uint32_t recno);
    // Replaces the content with these entries (in any order): the bulk build of a reindex.
    // A unique tag keeps the lowest record number of each key.
    void build(CdxKeyBatch batch);
    void build(const CdxSortedKeys& sorted);
    void build(std::vector<std::pair<std::string, uint32_t>> entries);
    // An empty batch of this tag's key length and pad byte.
    CdxKeyBatch key_batch() const;

    // Reading, in the stored (ascending) order. Each call takes the read lock or runs inside the
    // caller's lock; an invalid position means "past the end" or "before the start".
    CdxPos first();
    CdxPos last();
    // The first entry whose (key, record number) is >= the given ones (key of full length).
    CdxPos lower_bound(std::string_view key, uint32_t recno);
    // The first entry whose key, compared over the prefix's length, is >= (or >) the prefix.
    // With `near`, the leaf at that offset is looked in first as the cache holds it (when it
    // has it): the answer is taken there when the leaf's first entry is before it and its last
    // one is it or after it, without a descent (0: no such leaf).
    CdxPos lower_bound_prefix(std::string_view prefix, uint32_t near = 0);
    CdxPos upper_bound_prefix(std::string_view prefix);
    // Steps to the following (preceding) entry; false and an invalid position at the end.
    // (A step within the leaf, most of a walk's, is made here; a step onto another leaf by
    // next_leaf and prev_leaf.)
    bool next(CdxPos& p) {
        if (p.valid() && static_cast<size_t>(p.idx) + 1 < p.leaf->size()) {
            ++p.idx;
            return true;
        }
        return next_leaf(p);
    }
    bool prev(CdxPos& p) {
        if (p.valid() && p.idx > 0) {
            --p.idx;
            return true;
        }
        return prev_leaf(p);
    }
    std::string_view key_at(const CdxPos& p) const;
    uint32_t recno_at(const CdxPos& p) const;
    // Inside the caller's lock: the entry (key of full length, recno) itself when the leaf at
    // `leaf` holds it as the cache has that page now, found without a descent and without
    // reading a page; an invalid position when the cache has no such leaf of this tag or the
    // leaf does not hold the entry. (The cache holds the pages as the file has them, and an
    // entry stands once in a tree: the position is the one lower_bound finds.) The leaf found
    // is the tag's hint, as after a search.
    CdxPos entry_in_cached_leaf(uint32_t leaf, std::string_view key, uint32_t recno);

    // Number of entries of the tag; of the entries from a to b inclusive (a not after b);
    // of the entries before p (its 0-based position).
    uint64_t count();
    uint64_t count_between(const CdxPos& a, const CdxPos& b);
    uint64_t count_before(const CdxPos& p);

    // Visits every entry in stored order.
    void for_each(const std::function<void(std::string_view key, uint32_t recno)>& fn);
    // Checks the whole tree (page kinds, counts, key order, links, parent keys); throws
    // CdxDamage naming the file and tag at the first fault.
    void check();
    // The tree was found broken (CdxDamage) since it was last built or read anew: nothing is
    // written into it (insert and remove throw CdxDamage) until it is built again, and the
    // build leaves its old pages unused instead of freeing what it names.
    bool damaged() const { return damaged_; }
    // The tag is no longer in the file's directory (dropped here, or gone from the directory
    // as another station left it, or given a header of its own there: a tag of that name
    // stands for it then).
    bool dropped() const { return dropped_; }

  private:
    friend class CdxFile;
    CdxTag(CdxFile* f) : file_(f) {}

    // The first entry pred holds for. `sought` (the key searched for, a prefix of the stored
    // length or less) lets a leaf whose first entry is that key whole pass without a look at
    // the leaf before it: whatever that leaf holds past its parent's entry sorts before it.
    template <class Pred>
    CdxPos find(Pred pred, uint32_t near = 0, std::string_view sought = {});
    // The answer of pred's search when it lies in the leaf at off, as the cache holds it now
    // (its first entry before the answer, its last one the answer or after it).
    template <class Pred>
    CdxPos find_in_leaf(Pred& pred, uint32_t off);
    bool next_leaf(CdxPos& p);
    bool prev_leaf(CdxPos& p);
    CdxNodePtr node(uint32_t off);
    // A descent's step from an entry of a parent page (key at pkey, record prec) to its child
    // n: the child's last entry is the parent's, else the tree is broken (an empty leaf, which
    // other writers leave, names no entry).
    // The check of a descent's step from entry `at` of parent onto its child n, made once for a
    // child the cache holds: the child keeps the parent and entry it was found to agree with
    // (it is read anew, or changed, without them).
    void check_child(const CdxNode& parent, size_t at, const CdxNode& n) const {
        if (n.agrees_with == parent.off && n.agrees_at == at) return;
        check_parent(parent.keys.data() + at * parent.klen, parent.recs[at], n);
        n.agrees_with = parent.off;
        n.agrees_at = static_cast<uint32_t>(at);
    }
    void check_parent(const char* pkey, uint32_t prec, const CdxNode& n) const {
        if (n.size() > 0 && (n.recs.back() != prec ||
                             std::memcmp(n.keys.data() + (n.size() - 1) * key_len_, pkey,
                                         key_len_) != 0))
            parent_unlike(n);
    }
    [[noreturn]] void parent_unlike(const CdxNode& n) const;
    // The same of the child before the entry `at` of parent (read if need be): a descent whose
    // answer lies before every entry of a child looks at the child before it.
    void check_left(const CdxNode& parent, size_t at);
    // Whether a stored key is `sought` whole: its bytes, then the pad alone.
    bool is_whole(std::string_view key, std::string_view sought) const;
    std::string check_room_;
    // The page node() gives, as the cache holds it when it does (no copy of the pointer); else
    // loaded into hold. Valid until the next page is loaded or the cache changes.
    const CdxNodePtr& node_ref(uint32_t off, CdxNodePtr& hold);
    // The same page as the cache holds it, for a change that holds its way (see Path): the
    // cache keeps it while the way is held.
    CdxNode& page(uint32_t off);
    // A fault of the tree (CdxDamage; the tag is marked damaged), and a use refused
    // (CdxError: the tag was deleted).
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void refuse(const std::string& what) const;
    // A step of a walk from leaf `from` onto the non-empty leaf `to`, `hops` leaves along the
    // chain and `run` leaves the walk made before it in the same direction: a link back (to
    // the page itself, or to one whose entries do not follow the walked ones) or more leaves
    // than the file holds is a loop of damaged links.
    void check_step(const CdxNode& from, const CdxNode& to, bool rightwards, uint64_t hops,
                    int64_t run) const;
    void free_tree(uint32_t off, int depth);
    void check_node(uint32_t off, int depth, int& leaf_depth, std::string* max_key,
                    uint32_t* max_rec, std::vector<uint32_t>& seen);
    // The way down of one insertion or removal: each page on it with the index of the entry
    // taken. The pages are the cache's own: while a way is held (see Path) the cache lets none
    // of them go, neither for room nor when a change frees its page.
    using Way = std::vector<std::pair<CdxNode*, int>>;
    void insert_at(Way& path, int pos, std::string_view key, uint32_t recno);
    // Splits the page at path[level] until it fits, and its parents with it; at: the entry
    // just put in (an entry put in at the end of the tag keeps the full page as it is), or
    // kNoAppend for a page that grew otherwise.
    static constexpr size_t kNoAppend = ~size_t{0};
    void split_to_fit(Way& path, size_t level, size_t at);
    void after_erase(Way& path, size_t level);
    // The parents' last keys after the last entry of path[level] changed; removal: for the
    // order their pages are written in (see cdx::write_rank).
    void fix_max(Way& path, size_t level, bool removal);
    void set_root(uint32_t off);
    // The key as stored: key itself when it has the key length, else padded (or cut) into
    // key_room_ (valid until the next call).
    std::string_view stored_key(std::string_view key) {
        return key.size() == key_len_ ? key : padded_key(key);
    }
    std::string_view padded_key(std::string_view key);
    // The way down of one insertion or removal, in room the tag keeps between them; emptied
    // when the change ends (an exception included), and the pages it kept then go.
    struct Path {
        explicit Path(CdxTag& t);
        ~Path();
        Path(const Path&) = delete;
        Path& operator=(const Path&) = delete;
        Way& nodes;
        CdxFile& file;
    };

    CdxFile* file_;
    std::string name_, key_expr_, for_expr_;
    size_t key_len_ = 0;
    CdxKeyType type_ = CdxKeyType::Character;
    bool unique_ = false, descending_ = false;
    uint8_t options_ = 0;
    uint32_t header_ = 0;  // offset of the tag header (the directory's is 0)
    uint32_t root_ = 0;
    bool dropped_ = false;
    mutable bool damaged_ = false;  // see damaged(); set by fail
    uint64_t count_gen_ = ~uint64_t{0};
    uint64_t count_cache_ = 0;
    std::string key_room_;
    Way path_room_;
    // The page of the leaf the last search, step or change of this tag ended in (0: none), and
    // the way down to it from the root (pages and entry indexes) when that is known.
    uint32_t hint_ = 0;
    std::vector<std::pair<uint32_t, int>> hint_way_;
    // The way down of an insertion (or a removal) of (key, recno) into path, when the entry
    // belongs in the hinted leaf and the way down to it still holds (every page as the cache
    // has it now): no descent is needed. False leaves path empty. exact: the leaf's entry at
    // the way's index is (key, recno) itself.
    bool way_from_hint(std::string_view key, uint32_t recno, bool removal, Way& path, bool& exact);
    // The way down to the end of the tag along the last entry of each page, when (key, recno)
    // comes after every entry and every page of the way is in the cache: a growing tag's keys
    // go there without a search even when searches or changes elsewhere moved the hint away.
    // False leaves path empty.
    bool way_to_end(std::string_view key, uint32_t recno, Way& path);
    // Notes path as the way to the hinted leaf; hinted: path came from way_from_hint (only the
    // leaf's index is new).
    void note_way(const Way& path, bool hinted);
    // A step from the leaf at `from` to its neighbour `to` (rightwards or leftwards) moves the
    // hint there, and the way down with it when both hang from the same parent page.
    void hint_neighbour(uint32_t from, const CdxNode& to, bool rightwards);
};

class CdxFile {
  public:
    // Opens an existing compound index; throws CdxError when it is missing or is not one.
    // exclusive: as set_exclusive, from the start (the opening read then maps nothing).
    static std::unique_ptr<CdxFile> open(const std::string& path, bool read_only = false,
                                         bool exclusive = false);
    // Creates an empty compound index (an existing file is replaced).
    static std::unique_ptr<CdxFile> create(const std::string& path);
    ~CdxFile();
    CdxFile(const CdxFile&) = delete;
    CdxFile& operator=(const CdxFile&) = delete;

    const std::string& path() const { return path_; }
    // The file's descriptor, and whether changes are kept in memory not yet written to it.
    int fd() const { return fd_; }
    bool holds_changes() const {
        return dirty_count_ + freed_.size() > 0 || !dirty_headers_.empty() || header_dirty_ ||
               busy_marked_;
    }
    // The file was renamed to path while open.
    void renamed(std::string path) { path_ = std::move(path); }
    bool read_only() const { return read_only_; }

    // With exclusive use (the table is open exclusively) no other process touches the file:
    // the index lock is not taken, the cache is never dropped, and changed pages are written
    // by write_through (or when many have gathered) rather than at the end of each write lock.
    // Nor is the header's change counter watched: the first page is not mapped for it.
    void set_exclusive(bool on) { exclusive_ = on; }
    bool exclusive() const { return exclusive_; }
    // The file carries the mark of a change under way (cleared when the pages are written).
    bool busy_marked() const { return busy_marked_; }

    // Tags in creation order (their order numbers, from 0 here).
    size_t tag_count();
    CdxTag& tag(size_t i);
    // The tag of this name (case ignored), nullptr when there is none.
    CdxTag* find_tag(std::string_view name);
    // Adds an empty tag; a tag of the same name is dropped first.
    CdxTag& add_tag(const CdxTagSpec& tag_def);
    void drop_tag(std::string_view name);

    // Inside a read lock (a write lock may not be taken now).
    bool read_locked() const { return read_depth_ > 0; }
    // Under the write lock: a tag was found broken during a change, and its keys are not
    // written into it; the file keeps the mark of an interrupted writer (written with the
    // lock's end) until its trees are built again (see repaired), so that a station that dies
    // before that leaves them to be built by the next user.
    void mark_damaged();
    // The change counter of the file (raised by every change by any process).
    uint32_t version();
    // A writer stopped between two consistent states of the file (its process died): the
    // trees may be damaged and are to be built again (see CdxBag). Cleared by the next change.
    bool interrupted();
    // As last seen under a lock (no lock taken).
    bool interrupted_seen() const { return interrupted_; }
    // As last seen, or a writer's mark in the file now (seen without a lock): another station
    // is writing, or died while writing, and the next lock tells which.
    bool interrupted_maybe() const {
        if (interrupted_) return true;
        if (!head_map_ || exclusive_ || write_depth_ > 0 || read_depth_ > 0) return false;
        return mapped_busy_mark();
    }
    // Whether another process may have changed the file since this one last read its header
    // (seen without a lock, outside every lock of this one's; never in exclusive use).
    bool maybe_changed() const {
        return !exclusive_ && head_map_ && loaded_ && write_depth_ == 0 && read_depth_ == 0 &&
               !head_current();
    }
    // Counts the tags that went from the directory as this process read it again (another
    // station dropped them, or gave them headers of their own).
    uint64_t tags_gone() const { return tags_gone_; }
    // Every tree was built again (under the write lock): the mark goes with the next write.
    void repaired();
    // What was found wrong outside the trees since the last call (a free list naming a page
    // that is not free), for the repair to tell.
    std::vector<std::string> take_faults() { return std::exchange(faults_, {}); }
    // The tags whose directory entries name one header, a group for each such header (found
    // at the directory's load: a break the next rebuild mends).
    std::vector<std::vector<CdxTag*>> header_sharers();
    // Under the write lock, before every tree is built again: tag t, one of a shared header's,
    // gets a header of its own holding def (its name kept): the one it had (header_left_by),
    // else one at the file's end; the tree built next fills it, the shared header's pages left
    // to the tag that keeps them (keeper, null where none does).
    void give_own_header(CdxTag& t, const CdxTagSpec& def, const CdxTag* keeper);
    // The header tag t had before its directory entry was sent to another's, where it still
    // stands: between the headers of the tags named just before and after it (those sent to
    // t's header, all but keeper, left out), the tag headers no entry names, one for each tag
    // sent away whose name lies there, t's by its name's place among theirs (0: a count that
    // differs).
    uint32_t header_left_by(const CdxTag& t, const CdxTag* keeper);
    // The definition a tag header at `at` holds (its key's type taken as text), nullopt where
    // it holds none.
    std::optional<CdxTagSpec> definition_at(uint32_t at);
    // Under the write lock: tag t's directory entry taken out, nothing it names freed (the
    // header it shared, its pages, are another tag's or nobody's).
    void drop_entry(CdxTag& t);
    // The table gets changes this file will not see (their keys cannot be made): the file is
    // marked as a writer killed in the middle of its change leaves it, so that its next user,
    // here or at another station, builds the trees again; changes kept in memory are dropped.
    void mark_stale();
    // Raised whenever cached positions may no longer hold (a change here or by another process).
    uint64_t generation() const { return generation_; }
    // Under the outermost write lock in shared use: the changed pages are encoded now (while the
    // caller would wait on something else), and the flush that ends the lock writes these bytes
    // as they are when no change came in between (else it encodes them all again). `more` is
    // asked before each page: false leaves the rest to the flush.
    void prepare_flush(const std::function<bool()>& more = {});
    // Whether the flush has nothing left to encode (every changed page prepared, or none).
    bool flush_prepared() const {
        return dirty_count_ + freed_.size() == 0 ||
               (prepared_current() && prepared_.ready == prepared_.offs.size());
    }

    // The index lock. Both are reentrant; a write lock inside a read lock is refused. Changes
    // made under a write lock reach the file when the outermost write lock ends.
    //
    // An optimistic read lock takes no lock at all when the file lies on a local file system and
    // its header says that nothing changed since the pages in memory were read: the read sees
    // the index as it stood when the lock was made. When the read needs a page it does not have,
    // it takes the lock then; should another station have changed the file in between, it
    // throws Changed, and the reader starts again under a plain read lock (see CdxOrder).
    struct Changed {};
    class ReadLock {
      public:
        explicit ReadLock(CdxFile& f, bool optimistic = false) : f_(f) {
            if (f.read_depth_ > 0 || f.write_depth_ > 0)
                ++f.read_depth_;  // inside a lock already held: only counted
            else
                take(optimistic);
        }
        ~ReadLock() {
            if (--f_.read_depth_ == 0 && f_.write_depth_ == 0) release();
        }
        ReadLock(const ReadLock&) = delete;
        ReadLock& operator=(const ReadLock&) = delete;

      private:
        void take(bool optimistic);
        void release();
        CdxFile& f_;
    };
    // A write lock inside another one (every key change of a record write) only counts.
    class WriteLock {
      public:
        explicit WriteLock(CdxFile& f) : f_(f), uncaught_(0) {
            if (f.write_depth_ > 0 && !f.read_only_)
                ++f.write_depth_;  // the outermost lock alone looks at exceptions at its end
            else
                take();
        }
        ~WriteLock() noexcept(false) {
            if (--f_.write_depth_ > 0) return;
            release();
        }
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;
        // The outermost lock's end drops the changes kept in memory instead of writing them, as
        // when an exception is on its way.
        void drop() { dropping_ = true; }

      private:
        void take();
        void release();
        CdxFile& f_;
        int uncaught_;
        bool dropping_ = false;
    };

    // Under the write lock: marks the file as being changed before anything is written (the
    // mark goes when the outermost write lock ends). With `owed` (a change that stays in memory
    // with the records it follows) the mark is only owed: written by write_owed_mark, or before
    // the first page the lock's end writes, and not at all when the changes are dropped.
    void begin_change(bool owed = false) {
        if (owed && !busy_marked_)
            mark_owed_ = true;
        else
            mark_busy();
    }
    void write_owed_mark() {
        if (mark_owed_) mark_busy();
    }
    // Drops the changes kept in memory; the file keeps its mark of being changed (and so is
    // rebuilt by its next user).
    void abandon();
    // Inside a read or write lock.
    bool reading() const { return read_depth_ > 0 || write_depth_ > 0; }
    // Writes the changes that exclusive use keeps in memory after its write locks end.
    void write_through();
    // Forces what was written to disk.
    void sync();
    // The file as sync forces it, for a table forcing several files at the same time.
    ForcedFile forced() const { return {fd_, &CdxFile::sync_failed, this}; }
    // Starts the write-back of what was written, without waiting for it.
    void start_write_back();

    // Upper bound of decoded pages kept in memory (the cache is emptied when it is reached).
    void set_cache_limit(size_t pages) { cache_limit_ = pages; }
    size_t cache_limit() const { return cache_limit_; }
    // Decoded pages held in memory now.
    size_t cached_pages() const { return cache_.size(); }
    // While on, a page read from the file brings the pages after it along in the same read
    // (a walk along leaves laid out one after another reads them in few calls); what it
    // brought serves while this station holds the same lock and writes nothing.
    void set_read_ahead(bool on) {
        ahead_on_ = on;
        ahead_len_ = 0;
    }
    bool read_ahead() const { return ahead_on_; }

  private:
    friend class CdxTag;
    static void sync_failed(const void* file, int err);
    CdxFile() = default;

    [[noreturn]] void fail(const std::string& what) const;
    void lock_os(short type);
    void unlock_os();
    void refresh_if_changed();
    // Whether the header (as mapped, or as read) says the file is as this process last saw it.
    bool head_matches(const unsigned char* h) const;
    bool head_current() const;
    void map_head();
    // The mapping of the first page undone for good (the file was cut short under it).
    void drop_head_map();
    // The writer's mark in the mapped first page (true when the page is gone: a lock tells).
    bool mapped_busy_mark() const;
    void load_directory();
    void read_tag_header(CdxTag& t);
    // Takes a tag (upper-case name) out of the directory and frees its tree, and its header
    // unless kept for a tag of the same name; gives the header's offset (0: no such tag).
    uint32_t remove_tag(const std::string& name, bool keep_header);
    void write_tag_header(const CdxTag& t);
    void write_file_header();
    CdxNodePtr load(CdxTag& t, uint32_t off);
    // A new page (written first among the changed ones). take_freed: it may be a page freed
    // since the last flush, which a page on the file may still name (a split takes none: its
    // page is written before the pages that stop naming the freed one).
    CdxNodePtr new_node(CdxTag& t, bool leaf, bool take_freed = true);
    // rank: where the flush writes the page (cdx::write_rank); a page marked more than once is
    // written at the earliest of its ranks.
    void mark_dirty(const CdxNodePtr& n, uint8_t rank);
    void mark_dirty(CdxNode& n, uint8_t rank);  // a page of the cache
    // Below the cache's bound again when it is reached and no change holds its way: clean pages
    // leave, leaves first.
    void make_room();
    void mark_clean(CdxNode& n);
    void clear_dirty();
    void free_page(uint32_t off);
    // The pages of a tree left unused (a broken one built anew): out of the cache, their
    // changes dropped, none of them written or freed.
    void forget_pages(CdxTag& t);
    uint32_t alloc_page(bool take_freed = true);
    // Whether the file reaches `end`. In shared use the file's size is asked again when what is
    // known falls short: another station (one that keeps no version counter among them) may
    // have grown it since, and new pages must never land on its pages.
    bool reaches(uint64_t end);
    void see_file_end();
    void flush();
    // The changed pages and the freed ones (no page), in file order, each once.
    using PageList = std::vector<std::pair<uint32_t, const CdxNode*>>;
    void changed_pages(PageList& offs) const;
    // A page's bytes as flush writes them (false: the page overflows).
    bool encode_for_flush(uint32_t off, const CdxNode* n, unsigned char* buf);
    void discard();
    // A finished leaf of a bulk build, with its entries' duplicate and trailing counts
    // (cdx_encode_leaf), goes to the file now (in runs of neighbouring pages) instead of
    // waiting among the changed pages; stream_flush writes what is gathered.
    void stream_leaf(const CdxNode& n, const uint8_t* dups, const uint8_t* trails);
    unsigned char* stream_slot(const CdxNode& n);  // the room of the next streamed page
    void mark_busy();
    // The image of the last encoding of this leaf's page, else of another leaf (the oldest).
    CdxLeafImage& image_of(const CdxNode& n);
    // The slot of the image last made of the page; images_.size() when none is.
    size_t image_slot(const CdxNode& n) const;
    // A leaf split off another gives the new one a copy of the old one's image (when it has
    // one): the entries moved are the end of that image, and its next encoding copies their
    // bytes instead of encoding them again.
    void share_image(const CdxNode& from, const CdxNode& to);
    void stream_flush();
    void drop_cache();
    void read_at(void* buf, size_t n, uint64_t off) const;
    // The page at off from the pages read ahead, read with those after it when it is not
    // among them.
    const unsigned char* ahead_page(uint32_t off);
    void write_at(const void* buf, size_t n, uint64_t off);
    void require_write() const;

    std::string path_;
    int fd_ = -1;
    const volatile void* head_map_ = nullptr;  // the file's first page, mapped
    bool read_only_ = false;
    bool exclusive_ = false;
    int read_depth_ = 0, write_depth_ = 0;
    bool os_locked_ = false;
    bool local_ = false;       // on a local file system (optimistic reads allowed)
    bool optimistic_ = false;  // the current read holds no lock yet
    uint32_t version_ = 0;
    bool busy_marked_ = false;  // the change counter in the file carries kVersionBusy
    bool mark_owed_ = false;    // begin_change(owed): the mark waits for the first write
    bool interrupted_ = false;
    bool loaded_ = false;
    uint64_t generation_ = 1;
    uint64_t file_size_ = 0;
    uint32_t free_head_ = 0;
    std::vector<std::string> faults_;  // see take_faults
    uint64_t tags_gone_ = 0;           // see tags_gone
    // The free list's head at off is no free page: the list dropped, the fault kept to be told.
    void free_list_broken(uint32_t off);
    bool header_dirty_ = false;
    bool dir_root_moved_ = false;  // the directory's root (in the file header) changed
    size_t cache_limit_ = 16384;
    CdxPageMap cache_;
    // Pages that left the cache for room, held by nothing else: the next pages read take
    // them (and the room their keys had) instead of new ones.
    static constexpr size_t kSparePages = 256;
    std::vector<CdxNodePtr> spare_;
    // Pages read ahead (see set_read_ahead): ahead_len_ bytes of the file from ahead_off_.
    static constexpr size_t kAheadPages = 16;
    bool ahead_on_ = false;
    std::vector<unsigned char> ahead_;
    uint64_t ahead_off_ = 0;
    size_t ahead_len_ = 0;
    std::vector<CdxNodePtr> dirty_;  // pages marked dirty (a page whose mark went is passed over)
    // While a change holds its way down (CdxTag::Path), no page leaves the cache for room, and
    // the pages it frees are kept here until the change ends.
    int pinned_ = 0;
    std::vector<CdxNodePtr> kept_freed_;
    size_t dirty_count_ = 0;
    std::unordered_map<uint32_t, uint32_t> freed_;  // pages freed under the current write lock
    std::vector<CdxTag*> dirty_headers_;
    std::vector<unsigned char> stream_;
    // prepare_flush: the pages to write and the bytes of the first `ready` of them, while the
    // file's generation stays `generation` (0: none prepared).
    struct Prepared {
        uint64_t generation = 0;
        PageList offs;
        std::vector<unsigned char> pages;
        size_t ready = 0;
    } prepared_;
    // Whether pages were prepared and nothing changed since.
    bool prepared_current() const {
        return prepared_.generation != 0 && prepared_.generation == generation_;
    }
    static constexpr size_t kLeafImages = 128;
    std::vector<std::unique_ptr<CdxLeafImage>> images_;
    uint32_t image_offs_[kLeafImages] = {};  // the page each image was last made of
    uint64_t image_used_[kLeafImages] = {};  // when each was last used
    uint64_t image_clock_ = 0;
    uint32_t stream_start_ = 0;
    std::unique_ptr<CdxTag> dir_;
    std::vector<std::unique_ptr<CdxTag>> tags_;
    std::vector<std::unique_ptr<CdxTag>> dropped_;
};

inline CdxTag::Path::Path(CdxTag& t) : nodes(t.path_room_), file(*t.file_) {
    nodes.clear();
    ++file.pinned_;
}

inline CdxTag::Path::~Path() {
    nodes.clear();  // the room is kept
    if (--file.pinned_ == 0 && !file.kept_freed_.empty()) file.kept_freed_.clear();
}

}  // namespace platform::db
