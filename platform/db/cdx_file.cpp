// The compound index file: opening and creating it, the index lock and the change counter that
// tells a station when another one changed the file, the tag directory and tag headers, the
// cache of decoded pages, page allocation with the free list, and writing changed pages when
// the outermost write lock ends. The trees themselves are in cdx_tree.cpp, the page encoding in
// cdx_page.cpp, the layout in cdx_format.h.
#include "platform/db/cdx_file.h"
#include "platform/db/io_counts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <unordered_set>

#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_page.h"
#include "platform/db/kept_maps.h"
#include "platform/db/record_map.h"
#include "platform/db/table.h"

namespace platform::db {

using namespace cdx;

// ---------------------------------------------------------------------------------------------
// File

namespace {

// The header's first bytes (root, free list, change counter) as the mapped first page shows
// them, read a word at a time (the mapping is page-aligned).
static_assert(kHdrKeyLen % 4 == 0);
// The head as the mapping shows it, each word read whole; false when the file no longer holds
// its first page (cut short by another process).
bool read_mapped_head(const volatile void* map, unsigned char* h) {
    uint32_t words[kHdrKeyLen / 4];
    if (!copy_mapped_words(map, words, kHdrKeyLen / 4)) return false;
    std::memcpy(h, words, sizeof words);
    return true;
}

}  // namespace

std::unique_ptr<CdxFile> CdxFile::open(const std::string& path, bool read_only, bool exclusive) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    f->path_ = path;
    f->read_only_ = read_only;
    f->exclusive_ = exclusive;
    f->fd_ = ::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (f->fd_ < 0)
        throw CdxError(path, std::string("cannot open the index: ") + std::strerror(errno),
                       kErrOpen);
    fileio::keep_identity(f->fd_);
    f->local_ = fileio::local_file_system(f->fd_);
    ReadLock lk(*f);  // loads and checks the directory
    return f;
}

std::unique_ptr<CdxFile> CdxFile::create(const std::string& path) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    f->path_ = path;
    // The system's error of the step that failed.
    const auto failed = [&] {
        return CdxError(path, std::string("cannot create the index: ") + std::strerror(errno),
                        kErrCreate);
    };
    f->fd_ = fileio::create_file(path, O_RDWR, 0644);
    if (f->fd_ < 0) throw failed();
    struct stat st {};
    if (fstat(f->fd_, &st) != 0) throw failed();
    fileio::keep_identity(f->fd_, &st);
    f->local_ = fileio::local_file_system(f->fd_);
    f->lock_os(F_WRLCK);
    struct Unlock {
        CdxFile* f;
        ~Unlock() { f->unlock_os(); }
    } unlock{f.get()};
    // Directory header, then the directory's root: an empty leaf.
    unsigned char buf[kHeaderSize + kPage] = {};
    put32(buf + kHdrRoot, kHeaderSize);
    put32be(buf + kHdrVersion, 1);
    put16(buf + kHdrKeyLen, kDirKeyLen);
    buf[kHdrOptions] = kOptDirectory | kOptCompound | kOptCompact;
    buf[kHdrSignature] = kSignature;
    put16(buf + kHdrHeaderLen, kHeaderSize);
    put16(buf + kHdrPageLen, kPage);
    put16(buf + kHdrForStart, 1);
    put16(buf + kHdrForLen, 1);
    put16(buf + kHdrKeyExprLen, 1);
    CdxNode root;
    root.attr = kAttrRoot | kAttrLeaf;
    root.klen = kDirKeyLen;
    cdx_encode_page(root, buf + kHeaderSize);
    // Written over the old content, then cut: the file never gets shorter than its first pages
    // (another process may have them mapped). A file no longer than these pages (a new one)
    // ends with them.
    f->write_at(buf, sizeof buf, 0);
    if (static_cast<uint64_t>(st.st_size) > sizeof buf && fileio::truncate(f->fd_, sizeof buf) != 0)
        throw failed();
    f->loaded_ = false;
    return f;
}

CdxFile::~CdxFile() {
    if (exclusive_ && !read_only_ && fd_ >= 0) {
        try {
            flush();  // changes kept back in exclusive use
        } catch (...) {
        }
    }
    // Kept for the next opening of the file (see kept_maps.h).
    give_back_mapping(static_cast<const char*>(const_cast<const void*>(head_map_)));
    fileio::close_file(fd_);
}

void CdxFile::map_head() {
    // In exclusive use nobody else changes the file: the counter is never looked at, and a
    // mapping would only cost its making and, at the close, its undoing on every processor.
    if (head_map_ || exclusive_ || file_size_ < kPage) return;
    size_t got = 0;
    head_map_ = take_mapping(fd_, kPage, &got);
}

void CdxFile::drop_head_map() {
    drop_mapping(static_cast<const char*>(const_cast<const void*>(head_map_)));
    head_map_ = nullptr;
}

bool CdxFile::mapped_busy_mark() const {
    uint32_t word = 0;
    // A first page gone from under the mapping: the lock's read of the file finds out why.
    if (!copy_mapped_words(static_cast<const volatile unsigned char*>(head_map_) + kHdrVersion,
                           &word, 1))
        return true;
    unsigned char first = 0;
    std::memcpy(&first, &word, 1);
    return (first & (kVersionBusy >> 24)) != 0;
}

void CdxFile::fail(const std::string& what) const {
    throw CdxError(path_, what);
}

void CdxFile::sync() {
    if (int e = fileio::sync(fd_)) sync_failed(this, e);
}

void CdxFile::sync_failed(const void* file, int err) {
    throw CdxError(static_cast<const CdxFile*>(file)->path_,
                   std::string("cannot write the index: ") + std::strerror(err), kErrWrite);
}

void CdxFile::start_write_back() {
    if (int e = fileio::start_write_back(fd_))
        throw CdxError(path_, std::string("cannot write the index: ") + std::strerror(e),
                       kErrWrite);
}

void CdxFile::require_write() const {
    if (read_only_) throw CdxError(path_, "the index is open read-only", kErrReadOnly);
}

void CdxFile::read_at(void* buf, size_t n, uint64_t off) const {
    count_index_read();
    size_t done = 0;
    if (int e = fileio::read_at(fd_, buf, n, off, &done))
        throw CdxError(path_, std::string("read error: ") + std::strerror(e), kErrRead);
    if (done < n) fail("the file ends inside a page (offset " + std::to_string(off) + ")");
}

const unsigned char* CdxFile::ahead_page(uint32_t off) {
    if (ahead_len_ == 0 || off < ahead_off_ || off + uint64_t{kPage} > ahead_off_ + ahead_len_) {
        ahead_len_ = 0;
        uint64_t want = uint64_t{kAheadPages} * kPage;
        if (off + want > file_size_)
            want = std::max<uint64_t>(kPage, (file_size_ > off ? file_size_ - off : 0) / kPage * kPage);
        ahead_.resize(size_t{kAheadPages} * kPage);
        count_index_read();
        size_t done = 0;
        if (int e = fileio::read_at(fd_, ahead_.data(), static_cast<size_t>(want), off, &done))
            throw CdxError(path_, std::string("read error: ") + std::strerror(e), kErrRead);
        if (done < kPage) fail("the file ends inside a page (offset " + std::to_string(off) + ")");
        ahead_off_ = off;
        ahead_len_ = done / kPage * kPage;
    }
    return ahead_.data() + (off - ahead_off_);
}

void CdxFile::write_at(const void* buf, size_t n, uint64_t off) {
    ahead_len_ = 0;
    if (int e = fileio::write_at(fd_, buf, n, off))
        throw CdxError(path_, std::string("write error: ") + std::strerror(e), kErrWrite);
}

void CdxFile::lock_os(short type) {
    ahead_len_ = 0;
    if (exclusive_) return;
    if (int e = fileio::lock_range(fd_, type, kLockByte, 1, true))
        fail(std::string("cannot lock the index: ") + std::strerror(e));
    os_locked_ = true;
}

void CdxFile::unlock_os() {
    ahead_len_ = 0;
    if (!os_locked_) return;
    fileio::lock_range(fd_, F_UNLCK, kLockByte, 1, false);
    os_locked_ = false;
}

void CdxFile::refresh_if_changed() {
    if (loaded_ && exclusive_) return;
    unsigned char h[kHdrKeyLen];
    // The first page mapped from the page cache: what a writer wrote before it released the
    // lock is seen here without a read call. A file cut short under the mapping loses it, and
    // the read says what the file holds now.
    if (head_map_ && !read_mapped_head(head_map_, h)) drop_head_map();
    if (!head_map_) read_at(h, sizeof h, 0);
    if (loaded_ && head_matches(h)) return;
    drop_cache();
    ++generation_;
    loaded_ = false;
    load_directory();
    loaded_ = true;
    map_head();
}

bool CdxFile::head_matches(const unsigned char* h) const {
    uint32_t v = get32be(h + kHdrVersion);
    return (v & ~kVersionBusy) == version_ && ((v & kVersionBusy) != 0) == interrupted_ &&
           !busy_marked_ && get32(h + kHdrRoot) == dir_->root_ &&
           get32(h + kHdrFreeList) == free_head_;
}

bool CdxFile::head_current() const {
    if (!head_map_ || !loaded_) return false;
    unsigned char h[kHdrKeyLen];
    return read_mapped_head(head_map_, h) && head_matches(h);
}

void CdxFile::drop_cache() {
    ahead_len_ = 0;
    clear_dirty();
    cache_.clear();
    freed_.clear();
    dirty_headers_.clear();
    header_dirty_ = dir_root_moved_ = false;
}

void CdxFile::load_directory() {
    if (int e = fileio::size(fd_, &file_size_))
        throw CdxError(path_, std::string("cannot read the index: ") + std::strerror(e), kErrRead);
    if (file_size_ < kHeaderSize + kPage) fail("not a compound index (file too short)");
    unsigned char h[kHeaderSize];
    read_at(h, sizeof h, 0);
    if (!dir_) dir_.reset(new CdxTag(this));
    CdxTag& d = *dir_;
    d.name_ = "(tag directory)";
    d.header_ = 0;
    d.key_len_ = get16(h + kHdrKeyLen);
    d.options_ = h[kHdrOptions];
    if (d.key_len_ == 0 || d.key_len_ > kMaxKeyLen || !(d.options_ & kOptCompact) ||
        !(d.options_ & kOptCompound))
        fail("not a compound index (bad header)");
    d.type_ = CdxKeyType::Character;
    d.root_ = get32(h + kHdrRoot);
    free_head_ = get32(h + kHdrFreeList);
    version_ = get32be(h + kHdrVersion);
    // A writer marks the counter while the file is between two consistent states; a mark seen
    // under the lock means that writer died half-way.
    interrupted_ = (version_ & kVersionBusy) != 0;
    version_ &= ~kVersionBusy;

    std::vector<std::pair<std::string, uint32_t>> entries;
    d.for_each([&](std::string_view k, uint32_t rec) {
        size_t e = k.size();
        while (e > 0 && (k[e - 1] == ' ' || k[e - 1] == '\0')) --e;
        entries.emplace_back(std::string(k.substr(0, e)), rec);
    });
    std::vector<std::unique_ptr<CdxTag>> fresh;
    for (auto& [name, off] : entries) {
        if (off % kPage != 0 || off < kHeaderSize || off + kHeaderSize > file_size_)
            fail("tag " + name + ": header outside the file");
        std::unique_ptr<CdxTag> t;
        for (auto& old : tags_)
            if (old && old->header_ == off && old->name_ == name) t = std::move(old);
        if (!t) {
            t.reset(new CdxTag(this));
            t->name_ = name;
            t->header_ = off;
        }
        read_tag_header(*t);
        fresh.push_back(std::move(t));
    }
    for (auto& old : tags_)
        if (old) {
            old->dropped_ = true;
            dropped_.push_back(std::move(old));
            ++tags_gone_;
        }
    std::sort(fresh.begin(), fresh.end(),
              [](const auto& a, const auto& b) { return a->header_ < b->header_; });
    // Two tags the directory sends to one header share its tree and expressions: a break,
    // mended by the next rebuild (see header_sharers), which gives each its own or drops it.
    for (size_t i = 1; i < fresh.size(); ++i)
        if (fresh[i]->header_ == fresh[i - 1]->header_) {
            faults_.push_back("znaczniki " + fresh[i - 1]->name_ + " i " + fresh[i]->name_ +
                              " wskazuja` jeden nagl`o`wek " + std::to_string(fresh[i]->header_));
            interrupted_ = true;
        }
    tags_ = std::move(fresh);
}

std::vector<std::vector<CdxTag*>> CdxFile::header_sharers() {
    std::vector<std::vector<CdxTag*>> out;
    for (size_t i = 1; i < tags_.size(); ++i) {
        if (tags_[i]->header_ != tags_[i - 1]->header_) continue;
        if (out.empty() || out.back().back() != tags_[i - 1].get())
            out.push_back({tags_[i - 1].get()});
        out.back().push_back(tags_[i].get());
    }
    return out;
}

uint32_t CdxFile::header_left_by(const CdxTag& t, const CdxTag* keeper) {
    // The tags are numbered in the order of their headers: the place between the headers of
    // the tags whose names come just before and after its own keeps its number. The tags
    // still sent to t's header with it (all but its keeper) stand nowhere yet: the neighbours
    // are the others, and the headers between them are shared out among those sent away in
    // the order of their names.
    const auto sent_away = [&](const CdxTag& o) { return &o != keeper && o.header_ == t.header_; };
    uint64_t lo = kHeaderSize, hi = file_size_;
    const std::string* below = nullptr;
    const std::string* above = nullptr;
    for (const auto& o : tags_) {
        if (sent_away(*o)) continue;
        if (o->name_ < t.name_) {
            lo = std::max<uint64_t>(lo, uint64_t{o->header_} + kHeaderSize);
            if (!below || *below < o->name_) below = &o->name_;
        } else {
            hi = std::min<uint64_t>(hi, o->header_);
            if (!above || o->name_ < *above) above = &o->name_;
        }
    }
    size_t between = 0, rank = 0;
    for (const auto& o : tags_)
        if (sent_away(*o) && (!below || *below < o->name_) && (!above || o->name_ < *above)) {
            ++between;
            if (o->name_ < t.name_) ++rank;
        }
    std::vector<uint32_t> found;
    for (uint64_t at = (lo + kPage - 1) / kPage * kPage; at + kHeaderSize <= hi; at += kPage) {
        bool named = false;
        for (const auto& o : tags_) named = named || o->header_ == at;
        if (named) continue;
        unsigned char h[kHdrPageLen + 2];
        read_at(h, sizeof h, at);
        const size_t klen = get16(h + kHdrKeyLen);
        const uint32_t root = get32(h + kHdrRoot);
        if (h[kHdrSignature] == kSignature && get16(h + kHdrHeaderLen) == kHeaderSize &&
            get16(h + kHdrPageLen) == kPage && klen > 0 && klen <= kMaxKeyLen &&
            (h[kHdrOptions] & (kOptCompact | kOptCompound)) == (kOptCompact | kOptCompound) &&
            root % kPage == 0 && root >= kPage && uint64_t{root} + kPage <= file_size_) {
            found.push_back(static_cast<uint32_t>(at));
        }
    }
    return found.size() == between && rank < found.size() ? found[rank] : 0;
}

std::optional<CdxTagSpec> CdxFile::definition_at(uint32_t at) {
    CdxTag probe(this);
    probe.header_ = at;
    try {
        read_tag_header(probe);
    } catch (const CdxError&) {
        return std::nullopt;
    }
    if (probe.key_expr_.empty()) return std::nullopt;
    CdxTagSpec s;
    s.key_expr = probe.key_expr_;
    s.for_expr = probe.for_expr_;
    s.key_len = probe.key_len_;
    s.unique = probe.unique_;
    s.descending = probe.descending_;
    return s;
}

void CdxFile::give_own_header(CdxTag& t, const CdxTagSpec& def, const CdxTag* keeper) {
    WriteLock lk(*this);
    see_file_end();
    // Its own header where it still stands (a header no entry names, in the tag's place among
    // the others), else one at the file's end.
    const uint32_t left = header_left_by(t, keeper);
    const uint64_t end = left != 0 ? left : (file_size_ + kPage - 1) / kPage * kPage;
    if (left == 0 && end + kHeaderSize > kMaxFileSize) fail("the index file is full");
    const size_t klen =
        def.type == CdxKeyType::Character ? def.key_len : cdx_fixed_key_len(def.type);
    if (klen == 0 || klen > kMaxKeyLen || def.key_expr.empty() ||
        def.key_expr.size() + def.for_expr.size() + 2 > kPoolSize)
        fail("tag " + t.name_ + ": no header can hold the definition given");
    dir_->remove(t.name_, t.header_);
    t.header_ = static_cast<uint32_t>(end);
    if (left == 0) file_size_ = end + kHeaderSize;
    t.key_expr_ = def.key_expr;
    t.for_expr_ = def.for_expr;
    t.key_len_ = klen;
    t.type_ = def.type;
    t.unique_ = def.unique;
    t.descending_ = def.descending;
    t.options_ = kOptCompact | kOptCompound | (def.unique ? kOptUnique : 0) |
                 (def.for_expr.empty() ? 0 : kOptFor);
    dir_->insert(t.name_, t.header_);
    // Its tree is the shared one: the build leaves those pages alone and makes a new one.
    t.damaged_ = true;
    if (std::find(dirty_headers_.begin(), dirty_headers_.end(), &t) == dirty_headers_.end())
        dirty_headers_.push_back(&t);
    std::stable_sort(tags_.begin(), tags_.end(),
                     [](const auto& a, const auto& b) { return a->header_ < b->header_; });
}

void CdxFile::drop_entry(CdxTag& t) {
    WriteLock lk(*this);
    auto it = std::find_if(tags_.begin(), tags_.end(), [&](auto& p) { return p.get() == &t; });
    if (it == tags_.end()) return;
    dir_->remove(t.name_, t.header_);
    forget_pages(t);
    t.dropped_ = true;
    dirty_headers_.erase(std::remove(dirty_headers_.begin(), dirty_headers_.end(), &t),
                         dirty_headers_.end());
    dropped_.push_back(std::move(*it));
    tags_.erase(it);
}

void CdxFile::read_tag_header(CdxTag& t) {
    unsigned char h[kHeaderSize];
    read_at(h, sizeof h, t.header_);
    size_t klen = get16(h + kHdrKeyLen);
    if (klen == 0 || klen > kMaxKeyLen)
        fail("tag " + t.name_ + ": bad key length " + std::to_string(klen));
    if (t.key_len_ != klen) {
        t.key_len_ = klen;
        t.type_ = CdxKeyType::Character;
    }
    // A tree another station built anew is no longer the one found broken.
    const uint32_t root = get32(h + kHdrRoot);
    if (root != t.root_) t.damaged_ = false;
    t.root_ = root;
    t.options_ = h[kHdrOptions];
    t.unique_ = t.options_ & kOptUnique;
    t.descending_ = get16(h + kHdrDescending) != 0;
    auto pool_text = [&](size_t pos, size_t len) {
        if (len == 0 || pos >= kPoolSize) return std::string();
        len = std::min(len, kPoolSize - pos);
        const char* p = reinterpret_cast<const char*>(h + kHdrPool + pos);
        return std::string(p, strnlen(p, len));
    };
    t.key_expr_ = pool_text(get16(h + kHdrKeyStart), get16(h + kHdrKeyExprLen));
    t.for_expr_ =
        (t.options_ & kOptFor) ? pool_text(get16(h + kHdrForStart), get16(h + kHdrForLen)) : "";
    t.dropped_ = false;
}

void CdxFile::write_tag_header(const CdxTag& t) {
    unsigned char h[kHeaderSize] = {};
    put32(h + kHdrRoot, t.root_);
    put16(h + kHdrKeyLen, static_cast<uint32_t>(t.key_len_));
    h[kHdrOptions] = t.options_;
    h[kHdrSignature] = kSignature;
    put16(h + kHdrHeaderLen, kHeaderSize);
    put16(h + kHdrPageLen, kPage);
    put16(h + kHdrDescending, t.descending_ ? 1 : 0);
    size_t klen = t.key_expr_.size() + 1, flen = t.for_expr_.size() + 1;
    std::memcpy(h + kHdrPool, t.key_expr_.data(), t.key_expr_.size());
    std::memcpy(h + kHdrPool + klen, t.for_expr_.data(), t.for_expr_.size());
    put16(h + kHdrForStart, static_cast<uint32_t>(klen));
    put16(h + kHdrForLen, static_cast<uint32_t>(flen));
    put16(h + kHdrKeyStart, 0);
    put16(h + kHdrKeyExprLen, static_cast<uint32_t>(klen));
    write_at(h, sizeof h, t.header_);
}

void CdxFile::write_file_header() {
    unsigned char h[kHdrKeyLen];
    put32(h, dir_->root_);
    put32(h + kHdrFreeList, free_head_);
    put32be(h + kHdrVersion, version_ | (interrupted_ ? kVersionBusy : 0));
    write_at(h, sizeof h, 0);
}

CdxNodePtr CdxFile::load(CdxTag& t, uint32_t off) {
    if (off == kNone || off % kPage != 0 || off < kPage || !reaches(uint64_t{off} + kPage))
        t.fail("page pointer " + std::to_string(off) + " outside the file");
    if (CdxNodePtr* c = cache_.find(off)) {
        if ((*c)->tag != &t) t.fail("page " + std::to_string(off) + " used by two trees");
        return *c;
    }
    if (optimistic_) {
        // A page from the file: only under the lock, and only while the file is as it was.
        optimistic_ = false;
        lock_os(F_RDLCK);
        if (!head_current()) throw Changed{};
    }
    unsigned char page[kPage];
    const unsigned char* buf = page;
    if (ahead_on_)
        buf = ahead_page(off);
    else
        read_at(page, kPage, off);
    CdxNodePtr n;
    if (!spare_.empty()) {
        n = std::move(spare_.back());
        spare_.pop_back();
        n->dirty = false;
        n->agrees_with = 0;
        n->keys.clear();
        n->recs.clear();
        n->childs.clear();
    } else {
        n = std::make_shared<CdxNode>();
    }
    n->tag = &t;
    n->off = off;
    n->klen = t.key_len_;
    n->pad = cdx_pad_char(t.type_);
    std::string error;
    if (!cdx_decode_page(buf, *n, &error)) t.fail("page " + std::to_string(off) + ": " + error);
    make_room();
    cache_.put(off, n);
    return n;
}

void CdxFile::make_room() {
    if (cache_.size() < cache_limit_ || pinned_ != 0) return;
    // Leaves go first (a walk or a seek needs the few interior pages again and again); about
    // half of the cache is kept, and pages changed under the write lock always.
    const size_t target = cache_limit_ / 2;
    for (int pass = 0; pass < 2 && cache_.size() > target; ++pass)
        cache_.erase_if([&](const CdxNode& c) { return !c.dirty && (pass == 1 || c.leaf()); },
                        target, [&](CdxNodePtr&& gone) {
                            if (gone.use_count() == 1 && spare_.size() < kSparePages)
                                spare_.push_back(std::move(gone));
                        });
}

CdxNodePtr CdxFile::new_node(CdxTag& t, bool leaf, bool take_freed) {
    auto n = std::make_shared<CdxNode>();
    n->tag = &t;
    n->off = alloc_page(take_freed);
    n->attr = leaf ? kAttrLeaf : 0;
    n->klen = t.key_len_;
    n->pad = cdx_pad_char(t.type_);
    cache_.put(n->off, n);
    mark_dirty(n, write_rank::kMade);
    return n;
}

void CdxFile::mark_dirty(const CdxNodePtr& n, uint8_t rank) {
    if (!n->dirty) {
        n->dirty = true;
        n->rank = rank;
        dirty_.push_back(n);
        ++dirty_count_;
    } else if (rank < n->rank) {
        n->rank = rank;
    }
    ++generation_;
}

void CdxFile::mark_dirty(CdxNode& n, uint8_t rank) {
    if (!n.dirty) {
        CdxNodePtr* c = cache_.find(n.off);
        if (!c || c->get() != &n) fail("internal error: a changed page is not in the cache");
        mark_dirty(*c, rank);
        return;
    }
    if (rank < n.rank) n.rank = rank;
    ++generation_;
}

void CdxFile::mark_clean(CdxNode& n) {
    if (!n.dirty) return;
    n.dirty = false;
    --dirty_count_;
}

void CdxFile::clear_dirty() {
    for (auto& n : dirty_) n->dirty = false;
    dirty_.clear();
    dirty_count_ = 0;
}

bool CdxFile::reaches(uint64_t end) {
    if (end <= file_size_) return true;
    if (exclusive_) return false;
    see_file_end();
    return end <= file_size_;
}

void CdxFile::see_file_end() {
    uint64_t size = 0;
    if (!exclusive_ && fileio::size(fd_, &size) == 0) file_size_ = std::max(file_size_, size);
}

uint32_t CdxFile::alloc_page(bool take_freed) {
    uint32_t off = free_head_;
    // The pages freed since the last flush stand at the head of the free list: a caller that
    // takes none of them takes a page at the end instead, and leaves the list as it is.
    if (!take_freed && freed_.count(off)) off = 0;
    if (off != 0 && off != kNone && off % kPage == 0 && off >= kHeaderSize &&
        reaches(uint64_t{off} + kPage)) {
        uint32_t next = 0;
        bool free = false;
        if (auto it = freed_.find(off); it != freed_.end()) {
            next = it->second;
            freed_.erase(it);
            free = true;
        } else if (!cache_.contains(off)) {
            // A page of the list as the file holds it: a freed page keeps the next one's
            // place in its first bytes and nothing else (as every writer frees one). A page
            // with more is some tree's, or a tag's header: the list is damaged there.
            unsigned char b[kPage];
            read_at(b, kPage, off);
            next = get32(b + kPgNextFree);
            free = std::all_of(b + 4, b + kPage, [](unsigned char c) { return c == 0; });
        }
        if (free) {
            free_head_ = next;
            header_dirty_ = true;
            return off;
        }
        // A page a tree holds (read into the cache from a tree) or one that is not free.
        free_list_broken(off);
    } else if (off != 0 && off != kNone) {  // a damaged free list is dropped, not followed
        free_head_ = 0;
        header_dirty_ = true;
    }
    see_file_end();
    uint64_t end = (file_size_ + kPage - 1) / kPage * kPage;
    if (end + kPage > 0xFFFFFE00u) fail("the index file is full");
    file_size_ = end + kPage;
    return static_cast<uint32_t>(end);
}

void CdxFile::free_list_broken(uint32_t off) {
    // Dropped, not followed: new pages are taken at the file's end, and the trees are built
    // again at the next use (their pages make a new list), said as a broken tree is.
    free_head_ = 0;
    header_dirty_ = true;
    faults_.push_back("lista wolnych stron wskazuje strone` " + std::to_string(off) +
                      ", kto`ra nie jest wolna");
    if (write_depth_ > 0) mark_damaged();
}

void CdxFile::free_page(uint32_t off) {
    // A page freed twice under one lock (two damaged trees naming it) goes on the list once.
    if (freed_.count(off)) return;
    if (CdxNodePtr* c = cache_.find(off)) {
        mark_clean(**c);
        if (pinned_ > 0) kept_freed_.push_back(*c);  // a change's way may still name it
    }
    cache_.erase(off);
    freed_[off] = free_head_;
    free_head_ = off;
    header_dirty_ = true;
    ++generation_;
}

void CdxFile::forget_pages(CdxTag& t) {
    cache_.erase_if([&](const CdxNode& n) { return n.tag == &t; }, 0, [&](CdxNodePtr&& gone) {
        mark_clean(*gone);
        if (pinned_ > 0) kept_freed_.push_back(std::move(gone));
    });
    t.hint_ = 0;
    t.hint_way_.clear();
    ahead_len_ = 0;
    ++generation_;
}

void CdxFile::changed_pages(PageList& offs) const {
    offs.clear();
    offs.reserve(dirty_count_ + freed_.size());
    for (auto& n : dirty_)
        if (n->dirty) offs.emplace_back(n->off, n.get());
    for (auto& [off, next] : freed_) offs.emplace_back(off, nullptr);
    // In the order of their ranks (see cdx::write_rank), in file order within one rank (runs of
    // neighbouring pages go in one write).
    const auto rank = [](const CdxNode* n) { return n ? n->rank : write_rank::kFreed; };
    std::sort(offs.begin(), offs.end(), [&](const auto& a, const auto& b) {
        const uint8_t ra = rank(a.second), rb = rank(b.second);
        return ra != rb ? ra < rb : a < b;
    });
    offs.erase(std::unique(offs.begin(), offs.end()), offs.end());  // a page marked twice
}

bool CdxFile::encode_for_flush(uint32_t off, const CdxNode* n, unsigned char* buf) {
    if (n) {
        if (!n->fits()) return false;
        if (n->leaf())
            cdx_encode_leaf_again(*n, image_of(*n), buf);
        else
            cdx_encode_page(*n, buf);
    } else {
        std::memset(buf, 0, kPage);
        put32(buf + kPgNextFree, freed_.at(off));
    }
    return true;
}

void CdxFile::prepare_flush(const std::function<bool()>& more) {
    // Pages prepared before with nothing changed since are kept: the work goes on after them.
    const bool going_on = prepared_current();
    prepared_.generation = 0;
    if (exclusive_ || read_only_ || write_depth_ == 0 || dirty_count_ + freed_.size() == 0) return;
    try {
        if (!going_on) {
            changed_pages(prepared_.offs);
            prepared_.pages.resize(prepared_.offs.size() * kPage);
            prepared_.ready = 0;
        }
        for (; prepared_.ready < prepared_.offs.size(); ++prepared_.ready) {
            if (more && !more()) break;
            const auto& [off, n] = prepared_.offs[prepared_.ready];
            if (!encode_for_flush(off, n, prepared_.pages.data() + prepared_.ready * kPage))
                break;  // the flush tells it
        }
        if (prepared_.ready > 0) prepared_.generation = generation_;
    } catch (...) {
        // Left to the flush, which meets the same trouble and tells it.
        prepared_.generation = 0;
    }
}

void CdxFile::flush() {
    if (dirty_count_ == 0 && freed_.empty() && dirty_headers_.empty() && !header_dirty_ &&
        !busy_marked_) {
        mark_owed_ = false;  // a change that changed no page needs no mark
        prepared_.generation = 0;
        return;
    }
    // Pages in file order, so that a file grows without holes; runs of neighbouring pages are
    // written with one call. A page freed stands with no page (its next free page is written).
    // The pages prepared since the last change are taken as they were encoded then.
    PageList offs;
    size_t ready = 0;
    if (prepared_current()) {
        offs.swap(prepared_.offs);
        ready = prepared_.ready;
    } else {
        changed_pages(offs);
    }
    prepared_.generation = 0;
    mark_busy();
    constexpr size_t kRunPages = 256;
    std::vector<unsigned char> run;
    run.reserve(std::min(offs.size(), kRunPages) * kPage);
    uint32_t run_start = 0;
    // The tag headers go after the pages made (a new root among them) and before the pages
    // that name those (the old root of a split); the directory's root the file header holds.
    bool headers_written = false;
    const auto rank_at = [&](size_t i) {
        return offs[i].second ? offs[i].second->rank : write_rank::kFreed;
    };
    const auto write_headers = [&] {
        headers_written = true;
        for (CdxTag* t : dirty_headers_)
            if (t != dir_.get() && !t->dropped_) write_tag_header(*t);
        if (dir_root_moved_) {
            unsigned char root[4];
            put32(root, dir_->root_);
            write_at(root, sizeof root, kHdrRoot);
        }
    };
    for (size_t i = 0; i < offs.size(); ++i) {
        uint32_t off = offs[i].first;
        if (!headers_written && rank_at(i) > write_rank::kBeforeHeaders) write_headers();
        // The pages after this one are asked of memory while it is encoded: the one after it
        // whole, with the image of its last encoding (its entries were changed long before the
        // flush and have mostly left the caches), the one after that its node alone.
        if (i + 2 >= ready && i + 2 < offs.size() && offs[i + 2].second)
            __builtin_prefetch(offs[i + 2].second);
        if (i + 1 >= ready && i + 1 < offs.size())
            if (const CdxNode* next = offs[i + 1].second) {
                const auto ask = [](const void* p, size_t bytes) {
                    const char* c = static_cast<const char*>(p);
                    for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(c + b);
                };
                ask(next->keys.data(), next->keys.size());
                ask(next->recs.data(), next->recs.size() * sizeof(uint32_t));
                if (next->leaf())
                    if (const size_t slot = image_slot(*next); slot < images_.size()) {
                        const CdxLeafImage& img = *images_[slot];
                        ask(img.page, kPage);
                        ask(img.keys.data(), img.keys.size());
                        ask(img.recs.data(), img.recs.size() * sizeof(uint32_t));
                        ask(img.key_at.data(), img.key_at.size() * sizeof(uint16_t));
                    }
            }
        if (run.empty()) run_start = off;
        run.resize(run.size() + kPage);
        unsigned char* buf = run.data() + run.size() - kPage;
        if (i < ready)
            std::memcpy(buf, prepared_.pages.data() + i * kPage, kPage);
        else if (!encode_for_flush(off, offs[i].second, buf))
            fail("internal error: page overflow");
        // A run ends where the headers go in between.
        bool last = i + 1 == offs.size() || offs[i + 1].first != off + kPage ||
                    (rank_at(i) <= write_rank::kBeforeHeaders &&
                     rank_at(i + 1) > write_rank::kBeforeHeaders);
        if (last || run.size() >= kRunPages * kPage) {
            write_at(run.data(), run.size(), run_start);
            run.clear();
        }
    }
    if (!headers_written) write_headers();
    version_ = (version_ + 1) & ~kVersionBusy;
    write_file_header();  // keeps the mark of an interrupted writer until the trees are rebuilt
    busy_marked_ = false;
    clear_dirty();
    freed_.clear();
    dirty_headers_.clear();
    header_dirty_ = dir_root_moved_ = false;
    ++generation_;
}

size_t CdxFile::image_slot(const CdxNode& n) const {
    const size_t have = images_.size();
    // The slot the page's image was last found in, when it is still the page's (no two slots
    // are of one page); else each slot is looked at.
    if (n.image_at < have && image_offs_[n.image_at] == n.off) return n.image_at;
    for (size_t i = 0; i < have; ++i)
        if (image_offs_[i] == n.off) {
            n.image_at = static_cast<uint32_t>(i);
            return i;
        }
    return have;
}

CdxLeafImage& CdxFile::image_of(const CdxNode& n) {
    // A leaf changed again is mostly one of those changed just before (the end of a tag that
    // grows, the leaf of a record being filled, one leaf of each tag of a table whose records
    // are written one by one): a bounded set of images, the oldest one reused. The page is
    // looked for alone first; the oldest image is sought only when none is the page's.
    // (An image kept with every leaf in shared use, and one made from the bytes of every leaf
    // read under the write lock, cost more in allocation than their encoding saves.)
    const size_t have = images_.size();
    size_t slot = image_slot(n);
    if (slot == have) {
        if (have < kLeafImages) {
            images_.push_back(std::make_unique<CdxLeafImage>());
        } else {
            slot = static_cast<size_t>(std::min_element(image_used_, image_used_ + have) -
                                       image_used_);
        }
        image_offs_[slot] = n.off;
        n.image_at = static_cast<uint32_t>(slot);
    }
    image_used_[slot] = ++image_clock_;
    return *images_[slot];
}

void CdxFile::share_image(const CdxNode& from, const CdxNode& to) {
    const size_t src = image_slot(from);
    if (src == images_.size() || !images_[src]->valid) return;
    image_used_[src] = ++image_clock_;  // not the oldest: the new leaf's slot is another one
    CdxLeafImage& dst = image_of(to);
    const CdxLeafImage& img = *images_[src];
    if (&dst == &img) return;
    dst.klen = img.klen;
    dst.pad = img.pad;
    dst.keys = img.keys;
    dst.recs = img.recs;
    dst.key_at = img.key_at;
    std::memcpy(dst.page, img.page, kPage);
    dst.valid = true;
}

void CdxFile::mark_busy() {
    if (!busy_marked_) {
        unsigned char v[4];
        put32be(v, version_ | kVersionBusy);
        write_at(v, sizeof v, kHdrVersion);
        busy_marked_ = true;
    }
    mark_owed_ = false;
}

unsigned char* CdxFile::stream_slot(const CdxNode& n) {
    if (!stream_.empty() && stream_start_ + stream_.size() != n.off) stream_flush();
    if (stream_.empty()) stream_start_ = n.off;
    if (!n.fits()) fail("internal error: page overflow");
    stream_.resize(stream_.size() + kPage);
    return stream_.data() + stream_.size() - kPage;
}

void CdxFile::stream_leaf(const CdxNode& n, const uint8_t* dups, const uint8_t* trails) {
    cdx_encode_leaf(n, dups, trails, stream_slot(n));
    if (stream_.size() >= 256 * kPage) stream_flush();
}

void CdxFile::stream_flush() {
    if (stream_.empty()) return;
    mark_busy();
    write_at(stream_.data(), stream_.size(), stream_start_);
    stream_.clear();
}

void CdxFile::abandon() {
    if (write_depth_ > 0) return;
    drop_cache();
    busy_marked_ = mark_owed_ = false;
    loaded_ = false;
    ++generation_;
}

void CdxFile::mark_stale() {
    if (read_only_) return;
    lock_os(F_WRLCK);
    try {
        unsigned char v[4];
        read_at(v, sizeof v, kHdrVersion);
        put32be(v, get32be(v) | kVersionBusy);
        write_at(v, sizeof v, kHdrVersion);
    } catch (...) {
        unlock_os();
        throw;
    }
    unlock_os();
    drop_cache();
    busy_marked_ = mark_owed_ = false;
    loaded_ = false;
    // Seen as written, under the lock: the next move or seek here builds the trees again (in
    // exclusive use nothing else looks at the file's mark before it reads them).
    interrupted_ = true;
    ++generation_;
}

void CdxFile::write_through() {
    if (write_depth_ > 0) return;  // the outermost write lock writes them
    if (!exclusive_) return;       // in shared use every write lock has written its pages
    flush();
}

void CdxFile::discard() {
    drop_cache();
    busy_marked_ = mark_owed_ = false;  // what the file holds now is read again
    loaded_ = false;
    ++generation_;
}

void CdxFile::ReadLock::take(bool optimistic) {
    CdxFile& f = f_;
    if (optimistic && f.local_ && !f.exclusive_ && !f.interrupted_ && f.head_current()) {
        f.optimistic_ = true;
        ++f.read_depth_;
        return;
    }
    f.lock_os(F_RDLCK);
    ++f.read_depth_;
    try {
        f.refresh_if_changed();
    } catch (...) {
        --f.read_depth_;
        f.unlock_os();
        throw;
    }
}

void CdxFile::ReadLock::release() {
    f_.optimistic_ = false;
    f_.unlock_os();
}

void CdxFile::WriteLock::take() {
    CdxFile& f = f_;
    f.require_write();
    uncaught_ = std::uncaught_exceptions();
    if (f.read_depth_ > 0) f.fail("internal error: index write lock taken inside a read lock");
    f.lock_os(F_WRLCK);
    ++f.write_depth_;
    try {
        // The end of the file is looked at again only where it matters (reaches, see_file_end):
        // when a page is added or a page beyond the known end is read.
        f.refresh_if_changed();
    } catch (...) {
        --f.write_depth_;
        f.discard();
        f.unlock_os();
        throw;
    }
}

void CdxFile::WriteLock::release() {
    if (dropping_ || std::uncaught_exceptions() > uncaught_) {
        f_.discard();
        f_.unlock_os();
        return;
    }
    // In exclusive use nobody else reads the file: changed pages stay in memory (written by
    // write_through, when the table is flushed or closed, or when too many have gathered).
    // The pages a change made (splits of a growing tag) are held to the cache's bound as the
    // pages read are: a table filled in one run would otherwise keep every page it ever made.
    if (f_.exclusive_ && f_.dirty_count_ < f_.cache_limit_ / 4) {
        // Marked at once, so that a crash before the write-through is found at the next open.
        if (f_.dirty_count_ > 0 || !f_.freed_.empty() || !f_.dirty_headers_.empty() ||
            f_.header_dirty_)
            f_.mark_busy();
        f_.make_room();
        return;
    }
    try {
        f_.flush();
    } catch (...) {
        f_.discard();
        f_.unlock_os();
        throw;
    }
    f_.make_room();
    f_.unlock_os();
}

size_t CdxFile::tag_count() {
    ReadLock lk(*this);
    return tags_.size();
}

CdxTag& CdxFile::tag(size_t i) {
    ReadLock lk(*this);
    if (i >= tags_.size()) fail("no tag number " + std::to_string(i + 1));
    return *tags_[i];
}

CdxTag* CdxFile::find_tag(std::string_view name) {
    ReadLock lk(*this);
    std::string u = upper_ascii(name);
    for (auto& t : tags_)
        if (t->name_ == u) return t.get();
    return nullptr;
}

uint32_t CdxFile::version() {
    ReadLock lk(*this);
    return version_;
}

bool CdxFile::interrupted() {
    ReadLock lk(*this);
    return interrupted_;
}

void CdxFile::mark_damaged() {
    if (write_depth_ == 0) fail("internal error: a damaged tree marked outside the write lock");
    interrupted_ = true;
    header_dirty_ = true;
    mark_busy();
}

void CdxFile::repaired() {
    if (write_depth_ == 0) fail("internal error: repair outside the write lock");
    interrupted_ = false;
    header_dirty_ = true;
}

CdxTag& CdxFile::add_tag(const CdxTagSpec& tag_def) {
    std::string name = upper_ascii(tag_def.name);
    if (name.empty() || name.size() > kDirKeyLen)
        fail("tag name \"" + tag_def.name + "\" must have 1 to 10 characters");
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            fail("tag name \"" + tag_def.name + "\" may hold only letters, digits and _");
    size_t klen =
        tag_def.type == CdxKeyType::Character ? tag_def.key_len : cdx_fixed_key_len(tag_def.type);
    if (klen == 0 || klen > kMaxKeyLen)
        fail("tag " + name + ": key length must be 1 to 240, not " + std::to_string(klen));
    if (tag_def.key_expr.empty()) fail("tag " + name + ": no key expression");
    if (tag_def.key_expr.size() + tag_def.for_expr.size() + 2 > kPoolSize)
        fail("tag " + name + ": key and FOR expressions too long");
    WriteLock lk(*this);
    // A tag made again keeps its header (and so its place among the tags).
    uint32_t header = remove_tag(name, true);
    std::unique_ptr<CdxTag> t(new CdxTag(this));
    t->name_ = name;
    t->key_expr_ = tag_def.key_expr;
    t->for_expr_ = tag_def.for_expr;
    t->key_len_ = klen;
    t->type_ = tag_def.type;
    t->unique_ = tag_def.unique;
    t->descending_ = tag_def.descending;
    t->options_ = kOptCompact | kOptCompound | (tag_def.unique ? kOptUnique : 0) |
                  (tag_def.for_expr.empty() ? 0 : kOptFor);
    if (header != 0) {
        t->header_ = header;
    } else {
        see_file_end();
        uint64_t end = (file_size_ + kPage - 1) / kPage * kPage;
        if (end + kHeaderSize > kMaxFileSize) fail("the index file is full");
        t->header_ = static_cast<uint32_t>(end);
        file_size_ = end + kHeaderSize;
    }
    auto root = new_node(*t, true);
    root->attr = kAttrRoot | kAttrLeaf;
    t->root_ = root->off;
    dirty_headers_.push_back(t.get());
    dir_->insert(name, t->header_);
    tags_.push_back(std::move(t));
    std::stable_sort(tags_.begin(), tags_.end(),
                     [](const auto& a, const auto& b) { return a->header_ < b->header_; });
    return *find_tag(name);
}

void CdxFile::drop_tag(std::string_view name) {
    WriteLock lk(*this);
    remove_tag(upper_ascii(name), false);
}

uint32_t CdxFile::remove_tag(const std::string& u, bool keep_header) {
    auto it = std::find_if(tags_.begin(), tags_.end(), [&](auto& t) { return t->name_ == u; });
    if (it == tags_.end()) return 0;
    CdxTag& t = **it;
    try {
        t.free_tree(t.root_, 0);
    } catch (const CdxError& e) {
        // A damaged tree is abandoned (its pages stay unused), so that the tag can be made
        // again; a failed read is not damage and stops the drop.
        if (e.gen_code() != kErrCorruption) throw;
    }
    dir_->remove(u, t.header_);
    uint32_t header = t.header_;
    if (!keep_header) {
        free_page(header + kPage);
        free_page(header);
    }
    t.dropped_ = true;
    dirty_headers_.erase(std::remove(dirty_headers_.begin(), dirty_headers_.end(), &t),
                         dirty_headers_.end());
    dropped_.push_back(std::move(*it));
    tags_.erase(it);
    return header;
}

}  // namespace platform::db
