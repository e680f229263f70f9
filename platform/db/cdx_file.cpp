#include "platform/db/cdx_file.h"
#include "platform/core/strings.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace platform::db {

namespace {

constexpr uint32_t kPage = 512;
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kLeafArea = kPage - 24;      // bytes for entries and keys in a leaf
constexpr uint32_t kInteriorArea = kPage - 12;  // bytes for entries of an interior page
constexpr off_t kLockByte = 0x7FFFFFFE;
constexpr size_t kMaxKeyLen = 240;
constexpr size_t kDirKeyLen = 10;
constexpr int kMaxDepth = 64;

constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptDirectory = 0x80;

uint16_t get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint32_t get32be(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put32be(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

int bit_length(uint64_t v) {
    int b = 0;
    while (v) {
        ++b;
        v >>= 1;
    }
    return b;
}

// The widths of a leaf entry: duplicate and trailing counts take as many bits as the key length
// needs, the record number the rest of the smallest whole number of bytes (at least three)
// that holds the page's highest record number.
struct LeafLayout {
    int count_bits;
    int rec_bits;
    int bytes;
};
LeafLayout leaf_layout(size_t key_len, uint32_t max_rec) {
    int cb = bit_length(key_len);
    int need = bit_length(max_rec);
    int nb = 3;
    while (nb * 8 - 2 * cb < need) ++nb;
    return {cb, nb * 8 - 2 * cb, nb};
}

size_t trailing(std::string_view k, char pad) {
    size_t t = 0;
    while (t < k.size() && k[k.size() - 1 - t] == pad) ++t;
    return t;
}
size_t common_prefix(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size()), i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

int compare_entry(std::string_view k1, uint32_t r1, std::string_view k2, uint32_t r2) {
    int c = k1.compare(k2);
    if (c != 0) return c < 0 ? -1 : 1;
    return r1 < r2 ? -1 : (r1 > r2 ? 1 : 0);
}

}  // namespace

// A decoded page: keys of full length one after another, record numbers, and for interior
// pages the child page of each entry (whose highest key the entry holds).
struct CdxNode {
    CdxTag* tag = nullptr;
    uint32_t off = 0;
    uint16_t attr = 0;
    uint32_t left = kNone, right = kNone;
    size_t klen = 0;
    std::string keys;
    std::vector<uint32_t> recs, childs;

    bool leaf() const { return attr & 2; }
    bool root() const { return attr & 1; }
    size_t size() const { return recs.size(); }
    std::string_view key(size_t i) const { return {keys.data() + i * klen, klen}; }
    std::string_view last_key() const { return key(size() - 1); }
    uint32_t last_rec() const { return recs.back(); }
    void insert(size_t i, std::string_view k, uint32_t r, uint32_t child) {
        keys.insert(i * klen, k.data(), klen);
        recs.insert(recs.begin() + static_cast<long>(i), r);
        if (!leaf()) childs.insert(childs.begin() + static_cast<long>(i), child);
    }
    void erase(size_t i) {
        keys.erase(i * klen, klen);
        recs.erase(recs.begin() + static_cast<long>(i));
        if (!leaf()) childs.erase(childs.begin() + static_cast<long>(i));
    }
    void set(size_t i, std::string_view k, uint32_t r) {
        std::memcpy(keys.data() + i * klen, k.data(), klen);
        recs[i] = r;
    }
    // Moves entries [from, size) to the end of other.
    void move_tail(size_t from, CdxNode& other) {
        other.keys.append(keys, from * klen, std::string::npos);
        keys.resize(from * klen);
        other.recs.insert(other.recs.end(), recs.begin() + static_cast<long>(from), recs.end());
        recs.resize(from);
        if (!leaf()) {
            other.childs.insert(other.childs.end(), childs.begin() + static_cast<long>(from),
                                childs.end());
            childs.resize(from);
        }
    }
};

namespace {

// Bytes a leaf's entries [a, b) take in a page.
size_t leaf_bytes(const CdxNode& n, size_t a, size_t b, char pad) {
    if (a >= b) return 0;
    uint32_t max_rec = 0;
    size_t stored = 0;
    for (size_t i = a; i < b; ++i) {
        max_rec = std::max(max_rec, n.recs[i]);
        std::string_view k = n.key(i);
        size_t tr = trailing(k, pad);
        size_t dup = i > a ? std::min(common_prefix(n.key(i - 1), k), n.klen - tr) : 0;
        stored += n.klen - dup - tr;
    }
    return (b - a) * static_cast<size_t>(leaf_layout(n.klen, max_rec).bytes) + stored;
}

bool fits(const CdxNode& n, char pad) {
    if (n.leaf()) return leaf_bytes(n, 0, n.size(), pad) <= kLeafArea;
    return n.size() * (n.klen + 8) <= kInteriorArea;
}

size_t node_bytes(const CdxNode& n, char pad) {
    if (n.leaf()) return leaf_bytes(n, 0, n.size(), pad);
    return n.size() * (n.klen + 8);
}

void encode(const CdxNode& n, char pad, unsigned char* buf) {
    std::memset(buf, 0, kPage);
    put16(buf, n.attr);
    put16(buf + 2, static_cast<uint32_t>(n.size()));
    put32(buf + 4, n.left);
    put32(buf + 8, n.right);
    if (!n.leaf()) {
        unsigned char* p = buf + 12;
        for (size_t i = 0; i < n.size(); ++i) {
            std::memcpy(p, n.key(i).data(), n.klen);
            put32be(p + n.klen, n.recs[i]);
            put32be(p + n.klen + 4, n.childs[i]);
            p += n.klen + 8;
        }
        return;
    }
    uint32_t max_rec = 0;
    for (auto r : n.recs) max_rec = std::max(max_rec, r);
    LeafLayout lay = leaf_layout(n.klen, max_rec);
    size_t kp = kPage;
    unsigned char* ep = buf + 24;
    for (size_t i = 0; i < n.size(); ++i) {
        std::string_view k = n.key(i);
        size_t tr = trailing(k, pad);
        size_t dup = i > 0 ? std::min(common_prefix(n.key(i - 1), k), n.klen - tr) : 0;
        size_t len = n.klen - dup - tr;
        kp -= len;
        std::memcpy(buf + kp, k.data() + dup, len);
        uint64_t v = uint64_t{n.recs[i]} | (uint64_t{dup} << lay.rec_bits) |
                     (uint64_t{tr} << (lay.rec_bits + lay.count_bits));
        for (int b = 0; b < lay.bytes; ++b) ep[b] = static_cast<unsigned char>(v >> (8 * b));
        ep += lay.bytes;
    }
    put16(buf + 12, static_cast<uint32_t>(kp - static_cast<size_t>(ep - buf)));
    put32(buf + 14, lay.rec_bits >= 32 ? 0xFFFFFFFFu : (1u << lay.rec_bits) - 1);
    buf[18] = static_cast<unsigned char>((1u << lay.count_bits) - 1);
    buf[19] = static_cast<unsigned char>((1u << lay.count_bits) - 1);
    buf[20] = static_cast<unsigned char>(lay.rec_bits);
    buf[21] = static_cast<unsigned char>(lay.count_bits);
    buf[22] = static_cast<unsigned char>(lay.count_bits);
    buf[23] = static_cast<unsigned char>(lay.bytes);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// File

std::unique_ptr<CdxFile> CdxFile::open(const std::string& path, bool read_only) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    f->path_ = path;
    f->read_only_ = read_only;
    f->fd_ = ::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (f->fd_ < 0)
        throw CdxError(path, std::string("cannot open the index: ") + std::strerror(errno),
                       kErrOpen);
    ReadLock lk(*f);  // loads and checks the directory
    return f;
}

std::unique_ptr<CdxFile> CdxFile::create(const std::string& path) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    f->path_ = path;
    f->fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (f->fd_ < 0)
        throw CdxError(path, std::string("cannot create the index: ") + std::strerror(errno),
                       kErrCreate);
    f->lock_os(F_WRLCK);
    struct Unlock {
        CdxFile* f;
        ~Unlock() { f->unlock_os(); }
    } unlock{f.get()};
    // Directory header, then the directory's root: an empty leaf.
    unsigned char buf[1024 + kPage] = {};
    put32(buf, 1024);
    put32be(buf + 8, 1);
    put16(buf + 12, kDirKeyLen);
    buf[14] = kOptDirectory | kOptCompound | kOptCompact;
    buf[15] = 1;
    put16(buf + 16, 1024);
    put16(buf + 18, kPage);
    put16(buf + 504, 1);
    put16(buf + 506, 1);
    put16(buf + 510, 1);
    CdxNode root;
    root.attr = 3;
    root.klen = kDirKeyLen;
    encode(root, ' ', buf + 1024);
    // Written over the old content, then cut: the file never gets shorter than its first pages
    // (another process may have them mapped).
    f->write_at(buf, sizeof buf, 0);
    if (::ftruncate(f->fd_, sizeof buf) != 0)
        throw CdxError(path, std::string("cannot create the index: ") + std::strerror(errno),
                       kErrCreate);
    f->loaded_ = false;
    return f;
}

CdxFile::~CdxFile() {
    if (head_map_) ::munmap(const_cast<void*>(head_map_), kPage);
    if (fd_ >= 0) ::close(fd_);
}

void CdxFile::map_head() {
    if (head_map_ || file_size_ < kPage) return;
    void* m = ::mmap(nullptr, kPage, PROT_READ, MAP_SHARED, fd_, 0);
    if (m != MAP_FAILED) head_map_ = m;
}

void CdxFile::fail(const std::string& what) const {
    throw CdxError(path_, what);
}

void CdxFile::sync() {
    if (::fsync(fd_) != 0) fail(std::string("cannot write the index: ") + std::strerror(errno));
}

void CdxFile::require_write() const {
    if (read_only_) throw CdxError(path_, "the index is open read-only", kErrReadOnly);
}

void CdxFile::read_at(void* buf, size_t n, uint64_t off) const {
    size_t done = 0;
    while (done < n) {
        ssize_t r =
            ::pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(off + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) fail(std::string("read error: ") + std::strerror(errno));
        if (r == 0) fail("the file ends inside a page (offset " + std::to_string(off) + ")");
        done += static_cast<size_t>(r);
    }
}

void CdxFile::write_at(const void* buf, size_t n, uint64_t off) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done,
                             static_cast<off_t>(off + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) fail(std::string("write error: ") + std::strerror(errno));
        done += static_cast<size_t>(r);
    }
}

void CdxFile::lock_os(short type) {
    if (exclusive_) return;
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockByte;
    fl.l_len = 1;
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
        if (errno == EINTR) continue;
        fail(std::string("cannot lock the index: ") + std::strerror(errno));
    }
    os_locked_ = true;
}

void CdxFile::unlock_os() {
    if (!os_locked_) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockByte;
    fl.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
    os_locked_ = false;
}

void CdxFile::refresh_if_changed() {
    if (loaded_ && exclusive_) return;
    unsigned char h[12];
    if (head_map_) {
        // The first page mapped from the page cache: what a writer wrote before it released
        // the lock is seen here without a read call.
        auto* m = static_cast<const volatile unsigned char*>(head_map_);
        for (size_t i = 0; i < sizeof h; ++i) h[i] = m[i];
    } else {
        read_at(h, sizeof h, 0);
    }
    uint32_t v = get32be(h + 8);
    if (loaded_ && v == version_ && get32(h) == dir_->root_ && get32(h + 4) == free_head_) return;
    drop_cache();
    ++generation_;
    loaded_ = false;
    load_directory();
    loaded_ = true;
    map_head();
}

void CdxFile::drop_cache() {
    cache_.clear();
    dirty_.clear();
    freed_.clear();
    dirty_headers_.clear();
    header_dirty_ = false;
}

void CdxFile::load_directory() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(std::string("cannot read the index: ") + std::strerror(errno));
    file_size_ = static_cast<uint64_t>(st.st_size);
    if (file_size_ < 1024 + kPage) fail("not a compound index (file too short)");
    unsigned char h[1024];
    read_at(h, sizeof h, 0);
    if (!dir_) dir_.reset(new CdxTag(this));
    CdxTag& d = *dir_;
    d.name_ = "(tag directory)";
    d.header_ = 0;
    d.key_len_ = get16(h + 12);
    d.options_ = h[14];
    if (d.key_len_ == 0 || d.key_len_ > kMaxKeyLen || !(d.options_ & kOptCompact) ||
        !(d.options_ & kOptCompound))
        fail("not a compound index (bad header)");
    d.type_ = CdxKeyType::Character;
    d.root_ = get32(h);
    free_head_ = get32(h + 4);
    version_ = get32be(h + 8);

    std::vector<std::pair<std::string, uint32_t>> entries;
    d.for_each([&](std::string_view k, uint32_t rec) {
        size_t e = k.size();
        while (e > 0 && (k[e - 1] == ' ' || k[e - 1] == '\0')) --e;
        entries.emplace_back(std::string(k.substr(0, e)), rec);
    });
    std::vector<std::unique_ptr<CdxTag>> fresh;
    for (auto& [name, off] : entries) {
        if (off % kPage != 0 || off < 1024 || off + 1024 > file_size_)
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
        }
    std::sort(fresh.begin(), fresh.end(),
              [](const auto& a, const auto& b) { return a->header_ < b->header_; });
    tags_ = std::move(fresh);
}

void CdxFile::read_tag_header(CdxTag& t) {
    unsigned char h[1024];
    read_at(h, sizeof h, t.header_);
    size_t klen = get16(h + 12);
    if (klen == 0 || klen > kMaxKeyLen)
        fail("tag " + t.name_ + ": bad key length " + std::to_string(klen));
    if (t.key_len_ != klen) {
        t.key_len_ = klen;
        t.type_ = CdxKeyType::Character;
    }
    t.root_ = get32(h);
    t.options_ = h[14];
    t.unique_ = t.options_ & kOptUnique;
    t.descending_ = get16(h + 502) != 0;
    auto pool_text = [&](size_t pos, size_t len) {
        if (len == 0 || pos >= 512) return std::string();
        len = std::min(len, 512 - pos);
        const char* p = reinterpret_cast<const char*>(h + 512 + pos);
        return std::string(p, strnlen(p, len));
    };
    t.key_expr_ = pool_text(get16(h + 508), get16(h + 510));
    t.for_expr_ = (t.options_ & kOptFor) ? pool_text(get16(h + 504), get16(h + 506)) : "";
    t.dropped_ = false;
}

void CdxFile::write_tag_header(const CdxTag& t) {
    unsigned char h[1024] = {};
    put32(h, t.root_);
    put16(h + 12, static_cast<uint32_t>(t.key_len_));
    h[14] = t.options_;
    h[15] = 1;
    put16(h + 16, 1024);
    put16(h + 18, kPage);
    put16(h + 502, t.descending_ ? 1 : 0);
    size_t klen = t.key_expr_.size() + 1, flen = t.for_expr_.size() + 1;
    std::memcpy(h + 512, t.key_expr_.data(), t.key_expr_.size());
    std::memcpy(h + 512 + klen, t.for_expr_.data(), t.for_expr_.size());
    put16(h + 504, static_cast<uint32_t>(klen));
    put16(h + 506, static_cast<uint32_t>(flen));
    put16(h + 508, 0);
    put16(h + 510, static_cast<uint32_t>(klen));
    write_at(h, sizeof h, t.header_);
}

void CdxFile::write_file_header() {
    unsigned char h[12];
    put32(h, dir_->root_);
    put32(h + 4, free_head_);
    put32be(h + 8, version_);
    write_at(h, sizeof h, 0);
}

CdxNodePtr CdxFile::load(CdxTag& t, uint32_t off) {
    if (off == kNone || off % kPage != 0 || off < kPage || off + kPage > file_size_)
        t.fail("page pointer " + std::to_string(off) + " outside the file");
    auto it = cache_.find(off);
    if (it != cache_.end()) {
        if (it->second->tag != &t) t.fail("page " + std::to_string(off) + " used by two trees");
        return it->second;
    }
    unsigned char buf[kPage];
    read_at(buf, kPage, off);
    auto n = std::make_shared<CdxNode>();
    n->tag = &t;
    n->off = off;
    n->attr = get16(buf);
    size_t cnt = get16(buf + 2);
    n->left = get32(buf + 4);
    n->right = get32(buf + 8);
    n->klen = t.key_len_;
    const size_t klen = n->klen;
    const std::string where = "page " + std::to_string(off) + ": ";
    if (n->attr > 3) t.fail(where + "bad page kind " + std::to_string(n->attr));
    n->keys.resize(cnt * klen);
    n->recs.resize(cnt);
    if (!n->leaf()) {
        if (cnt * (klen + 8) > kInteriorArea) t.fail(where + "key count past the page");
        n->childs.resize(cnt);
        const unsigned char* p = buf + 12;
        for (size_t i = 0; i < cnt; ++i) {
            std::memcpy(n->keys.data() + i * klen, p, klen);
            n->recs[i] = get32be(p + klen);
            n->childs[i] = get32be(p + klen + 4);
            if (i > 0 && n->key(i - 1) > n->key(i)) t.fail(where + "keys out of order");
            p += klen + 8;
        }
    } else {
        uint32_t rmask = get32(buf + 14);
        unsigned dmask = buf[18], tmask = buf[19];
        int rbits = buf[20], dbits = buf[21], tbits = buf[22], nb = buf[23];
        if (nb < 1 || nb > 8 || rbits + dbits + tbits > nb * 8 || cnt * nb > kLeafArea)
            t.fail(where + "bad leaf layout or key count past the page");
        const char pad = cdx_pad_char(t.type_);
        size_t kp = kPage, ep = 24, limit = 24 + cnt * static_cast<size_t>(nb);
        for (size_t i = 0; i < cnt; ++i, ep += static_cast<size_t>(nb)) {
            uint64_t v = 0;
            for (int b = nb - 1; b >= 0; --b) v = (v << 8) | buf[ep + static_cast<size_t>(b)];
            size_t dup = (v >> rbits) & dmask, tr = (v >> (rbits + dbits)) & tmask;
            if (dup + tr > klen || (i == 0 && dup > 0)) t.fail(where + "bad key compression");
            size_t len = klen - dup - tr;
            if (kp < limit + len) t.fail(where + "keys past the page");
            kp -= len;
            char* k = n->keys.data() + i * klen;
            if (dup) std::memcpy(k, k - klen, dup);
            std::memcpy(k + dup, buf + kp, len);
            std::memset(k + dup + len, pad, tr);
            n->recs[i] = static_cast<uint32_t>(v & rmask);
            if (i > 0 && n->key(i - 1) > n->key(i)) t.fail(where + "keys out of order");
        }
    }
    if (cache_.size() >= cache_limit_) {
        // Leaves go first (a walk or a seek needs the few interior pages again and again);
        // about half of the cache is kept, and pages changed under the write lock always.
        size_t target = cache_limit_ / 2;
        for (int pass = 0; pass < 2 && cache_.size() > target; ++pass)
            for (auto c = cache_.begin(); c != cache_.end() && cache_.size() > target;)
                c = (dirty_.count(c->first) || (pass == 0 && !c->second->leaf())) ? std::next(c)
                                                                                  : cache_.erase(c);
    }
    cache_[off] = n;
    return n;
}

CdxNodePtr CdxFile::new_node(CdxTag& t, bool leaf) {
    auto n = std::make_shared<CdxNode>();
    n->tag = &t;
    n->off = alloc_page();
    n->attr = leaf ? 2 : 0;
    n->klen = t.key_len_;
    cache_[n->off] = n;
    mark_dirty(n);
    return n;
}

void CdxFile::mark_dirty(const CdxNodePtr& n) {
    dirty_[n->off] = n;
    ++generation_;
}

uint32_t CdxFile::alloc_page() {
    uint32_t off = free_head_;
    if (off != 0 && off != kNone && off % kPage == 0 && off >= 1024 && off + kPage <= file_size_ &&
        !cache_.count(off)) {
        uint32_t next;
        auto it = freed_.find(off);
        if (it != freed_.end()) {
            next = it->second;
            freed_.erase(it);
        } else {
            unsigned char b[4];
            read_at(b, 4, off);
            next = get32(b);
        }
        free_head_ = next;
        header_dirty_ = true;
        return off;
    }
    if (off != 0 && off != kNone) {  // a damaged free list is dropped, not followed
        free_head_ = 0;
        header_dirty_ = true;
    }
    uint64_t end = (file_size_ + kPage - 1) / kPage * kPage;
    if (end + kPage > 0xFFFFFE00u) fail("the index file is full");
    file_size_ = end + kPage;
    return static_cast<uint32_t>(end);
}

void CdxFile::free_page(uint32_t off) {
    cache_.erase(off);
    dirty_.erase(off);
    freed_[off] = free_head_;
    free_head_ = off;
    header_dirty_ = true;
    ++generation_;
}

void CdxFile::flush() {
    if (dirty_.empty() && freed_.empty() && dirty_headers_.empty() && !header_dirty_) return;
    unsigned char buf[kPage];
    // Pages in file order, so that a file grows without holes.
    std::vector<uint32_t> offs;
    offs.reserve(dirty_.size() + freed_.size());
    for (auto& [off, n] : dirty_) offs.push_back(off);
    for (auto& [off, next] : freed_) offs.push_back(off);
    std::sort(offs.begin(), offs.end());
    for (uint32_t off : offs) {
        auto d = dirty_.find(off);
        if (d != dirty_.end()) {
            const CdxNode& n = *d->second;
            if (!fits(n, cdx_pad_char(n.tag->type_))) fail("internal error: page overflow");
            encode(n, cdx_pad_char(n.tag->type_), buf);
        } else {
            std::memset(buf, 0, kPage);
            put32(buf, freed_[off]);
        }
        write_at(buf, kPage, off);
    }
    for (CdxTag* t : dirty_headers_)
        if (t != dir_.get() && !t->dropped_) write_tag_header(*t);
    ++version_;
    write_file_header();
    dirty_.clear();
    freed_.clear();
    dirty_headers_.clear();
    header_dirty_ = false;
    ++generation_;
}

void CdxFile::discard() {
    drop_cache();
    loaded_ = false;
    ++generation_;
}

CdxFile::ReadLock::ReadLock(CdxFile& f) : f_(f) {
    if (f.read_depth_ > 0 || f.write_depth_ > 0) {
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

CdxFile::ReadLock::~ReadLock() {
    if (--f_.read_depth_ == 0 && f_.write_depth_ == 0) f_.unlock_os();
}

CdxFile::WriteLock::WriteLock(CdxFile& f) : f_(f), uncaught_(std::uncaught_exceptions()) {
    f.require_write();
    if (f.write_depth_ > 0) {
        ++f.write_depth_;
        return;
    }
    if (f.read_depth_ > 0) f.fail("internal error: index write lock taken inside a read lock");
    f.lock_os(F_WRLCK);
    ++f.write_depth_;
    try {
        f.refresh_if_changed();
        // The end of the file as it is now: a writer that keeps no version counter may have
        // grown it, and new pages must never land on its pages.
        struct stat st {};
        if (!f.exclusive_ && ::fstat(f.fd_, &st) == 0)
            f.file_size_ = std::max(f.file_size_, static_cast<uint64_t>(st.st_size));
    } catch (...) {
        --f.write_depth_;
        f.discard();
        f.unlock_os();
        throw;
    }
}

CdxFile::WriteLock::~WriteLock() noexcept(false) {
    if (--f_.write_depth_ > 0) return;
    if (std::uncaught_exceptions() > uncaught_) {
        f_.discard();
        f_.unlock_os();
        return;
    }
    try {
        f_.flush();
    } catch (...) {
        f_.discard();
        f_.unlock_os();
        throw;
    }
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
    if (tag_def.key_expr.size() + tag_def.for_expr.size() + 2 > 512)
        fail("tag " + name + ": key and FOR expressions too long");
    WriteLock lk(*this);
    drop_tag(name);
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
    uint64_t end = (file_size_ + kPage - 1) / kPage * kPage;
    if (end + 1024 > 0xFFFFFE00u) fail("the index file is full");
    t->header_ = static_cast<uint32_t>(end);
    file_size_ = end + 1024;
    auto root = new_node(*t, true);
    root->attr = 3;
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
    std::string u = upper_ascii(name);
    auto it = std::find_if(tags_.begin(), tags_.end(), [&](auto& t) { return t->name_ == u; });
    if (it == tags_.end()) return;
    CdxTag& t = **it;
    try {
        t.free_tree(t.root_, 0);
    } catch (const CdxError&) {
        // A damaged tree is abandoned; its pages stay unused.
    }
    dir_->remove(u, t.header_);
    free_page(t.header_ + kPage);
    free_page(t.header_);
    t.dropped_ = true;
    dirty_headers_.erase(std::remove(dirty_headers_.begin(), dirty_headers_.end(), &t),
                         dirty_headers_.end());
    dropped_.push_back(std::move(*it));
    tags_.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Tag

void CdxTag::fail(const std::string& what) const {
    throw CdxError(file_->path_, "tag " + name_ + ": " + what);
}

void CdxTag::set_key_type(CdxKeyType t) {
    if (t == type_) return;
    CdxFile::ReadLock lk(*file_);
    type_ = t;
    // Pages decoded with the old pad byte are read again.
    for (auto it = file_->cache_.begin(); it != file_->cache_.end();)
        it = it->second->tag == this ? file_->cache_.erase(it) : std::next(it);
    ++file_->generation_;
}

std::string CdxTag::full_key(std::string_view key) const {
    std::string k(key.substr(0, std::min(key.size(), key_len_)));
    k.resize(key_len_, cdx_pad_char(type_));
    return k;
}

CdxNodePtr CdxTag::node(uint32_t off) {
    if (dropped_) fail("the tag was deleted");
    return file_->load(*this, off);
}

void CdxTag::set_root(uint32_t off) {
    root_ = off;
    if (this == file_->dir_.get()) {
        file_->header_dirty_ = true;
    } else if (std::find(file_->dirty_headers_.begin(), file_->dirty_headers_.end(), this) ==
               file_->dirty_headers_.end()) {
        file_->dirty_headers_.push_back(this);
    }
}

template <class Pred>
CdxPos CdxTag::find(Pred pred) {
    CdxFile::ReadLock lk(*file_);
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxNodePtr n = node(off);
        size_t lo = 0, hi = n->size();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (pred(n->key(mid), n->recs[mid]))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (n->leaf()) {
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
        off = n->childs[lo];
    }
    fail("tree deeper than 64 levels (page loop)");
}

CdxPos CdxTag::lower_bound(std::string_view key, uint32_t recno) {
    std::string k = full_key(key);
    return find([&](std::string_view e, uint32_t r) { return compare_entry(e, r, k, recno) >= 0; });
}

CdxPos CdxTag::lower_bound_prefix(std::string_view prefix) {
    std::string_view p = prefix.substr(0, std::min(prefix.size(), key_len_));
    return find([&](std::string_view e, uint32_t) { return e.substr(0, p.size()) >= p; });
}

CdxPos CdxTag::upper_bound_prefix(std::string_view prefix) {
    std::string_view p = prefix.substr(0, std::min(prefix.size(), key_len_));
    return find([&](std::string_view e, uint32_t) { return e.substr(0, p.size()) > p; });
}

CdxPos CdxTag::first() {
    CdxFile::ReadLock lk(*file_);
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxNodePtr n = node(off);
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
    }
    fail("tree deeper than 64 levels (page loop)");
}

CdxPos CdxTag::last() {
    CdxFile::ReadLock lk(*file_);
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        CdxNodePtr n = node(off);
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
    }
    fail("tree deeper than 64 levels (page loop)");
}

bool CdxTag::next(CdxPos& p) {
    if (!p.valid()) return false;
    if (static_cast<size_t>(p.idx) + 1 < p.leaf->size()) {
        ++p.idx;
        return true;
    }
    CdxFile::ReadLock lk(*file_);
    uint32_t r = p.leaf->right;
    for (uint64_t steps = 0; r != kNone; ++steps) {
        if (steps > file_->file_size_ / kPage) fail("leaf links form a loop");
        CdxNodePtr m = node(r);
        if (!m->leaf()) fail("page " + std::to_string(r) + ": leaf link to a non-leaf");
        if (m->size() > 0) {
            p = {m, 0};
            return true;
        }
        r = m->right;
    }
    p = {};
    return false;
}

bool CdxTag::prev(CdxPos& p) {
    if (!p.valid()) return false;
    if (p.idx > 0) {
        --p.idx;
        return true;
    }
    CdxFile::ReadLock lk(*file_);
    uint32_t l = p.leaf->left;
    for (uint64_t steps = 0; l != kNone; ++steps) {
        if (steps > file_->file_size_ / kPage) fail("leaf links form a loop");
        CdxNodePtr m = node(l);
        if (!m->leaf()) fail("page " + std::to_string(l) + ": leaf link to a non-leaf");
        if (m->size() > 0) {
            p = {m, static_cast<int>(m->size()) - 1};
            return true;
        }
        l = m->left;
    }
    p = {};
    return false;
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

bool CdxTag::insert(std::string_view key, uint32_t recno) {
    CdxFile::WriteLock lk(*file_);
    if (dropped_) fail("the tag was deleted");
    std::string k = full_key(key);
    if (unique_) {
        CdxPos p = lower_bound(k, 0);
        if (p.valid() && key_at(p) == k) return false;
    }
    std::vector<std::pair<CdxNodePtr, int>> path;
    uint32_t off = root_;
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) fail("tree deeper than 64 levels (page loop)");
        CdxNodePtr n = node(off);
        size_t lo = 0, hi = n->size();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (compare_entry(n->key(mid), n->recs[mid], k, recno) >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (n->leaf()) {
            if (lo < n->size() && n->key(lo) == k && n->recs[lo] == recno) return true;
            path.emplace_back(n, static_cast<int>(lo));
            break;
        }
        if (n->size() == 0) fail("page " + std::to_string(off) + ": empty interior page");
        if (lo == n->size()) lo = n->size() - 1;
        path.emplace_back(n, static_cast<int>(lo));
        off = n->childs[lo];
    }
    insert_at(path, path.back().second, k, recno);
    return true;
}

void CdxTag::fix_max(std::vector<std::pair<CdxNodePtr, int>>& path, size_t level) {
    for (size_t l = level; l > 0; --l) {
        CdxNode& child = *path[l].first;
        if (child.size() == 0) break;
        CdxNodePtr parent = path[l - 1].first;
        size_t ci = static_cast<size_t>(path[l - 1].second);
        if (parent->key(ci) == child.last_key() && parent->recs[ci] == child.last_rec()) break;
        parent->set(ci, child.last_key(), child.last_rec());
        file_->mark_dirty(parent);
        if (ci + 1 != parent->size()) break;
    }
}

void CdxTag::insert_at(std::vector<std::pair<CdxNodePtr, int>>& path, int pos, std::string_view key,
                       uint32_t recno) {
    const char pad = cdx_pad_char(type_);
    CdxNodePtr n = path.back().first;
    n->insert(static_cast<size_t>(pos), key, recno, 0);
    file_->mark_dirty(n);
    if (static_cast<size_t>(pos) + 1 == n->size()) fix_max(path, path.size() - 1);
    size_t level = path.size() - 1;
    size_t at = static_cast<size_t>(pos);
    while (!fits(*n, pad)) {
        const size_t cnt = n->size();
        size_t m;
        if (at + 1 == cnt && n->right == kNone) {
            m = cnt - 1;  // appending at the end of the tag: keep the full page as it is
        } else if (!n->leaf()) {
            m = cnt / 2;
        } else {
            // Split where both halves fit, as near the middle of the bytes as possible.
            size_t total = leaf_bytes(*n, 0, cnt, pad);
            size_t best = cnt / 2, best_diff = ~size_t{0};
            for (size_t c = 1; c < cnt; ++c) {
                size_t lb = leaf_bytes(*n, 0, c, pad);
                if (lb > kLeafArea) break;
                size_t rb = leaf_bytes(*n, c, cnt, pad);
                if (rb > kLeafArea) continue;
                size_t diff = lb > total / 2 ? lb - total / 2 : total / 2 - lb;
                if (diff < best_diff) {
                    best_diff = diff;
                    best = c;
                }
            }
            m = best;
        }
        CdxNodePtr right = file_->new_node(*this, n->leaf());
        n->move_tail(m, *right);
        right->left = n->off;
        right->right = n->right;
        if (n->right != kNone) {
            CdxNodePtr r2 = node(n->right);
            r2->left = right->off;
            file_->mark_dirty(r2);
        }
        n->right = right->off;
        file_->mark_dirty(n);
        if (level == 0) {
            CdxNodePtr root = file_->new_node(*this, false);
            n->attr &= static_cast<uint16_t>(~1u);
            root->attr = 1;
            root->insert(0, n->last_key(), n->last_rec(), n->off);
            root->insert(1, right->last_key(), right->last_rec(), right->off);
            set_root(root->off);
            return;
        }
        --level;
        CdxNodePtr parent = path[level].first;
        size_t ci = static_cast<size_t>(path[level].second);
        parent->set(ci, n->last_key(), n->last_rec());
        parent->insert(ci + 1, right->last_key(), right->last_rec(), right->off);
        file_->mark_dirty(parent);
        n = parent;
        at = ci + 1;
    }
}

// Removal ----------------------------------------------------------------------------------------

bool CdxTag::remove(std::string_view key, uint32_t recno) {
    CdxFile::WriteLock lk(*file_);
    if (dropped_) fail("the tag was deleted");
    std::string k = full_key(key);
    std::vector<std::pair<CdxNodePtr, int>> path;
    uint32_t off = root_;
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) fail("tree deeper than 64 levels (page loop)");
        CdxNodePtr n = node(off);
        size_t lo = 0, hi = n->size();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (compare_entry(n->key(mid), n->recs[mid], k, recno) >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == n->size()) return false;
        path.emplace_back(n, static_cast<int>(lo));
        if (n->leaf()) {
            if (n->key(lo) != k || n->recs[lo] != recno) return false;
            break;
        }
        off = n->childs[lo];
    }
    CdxNodePtr leaf = path.back().first;
    size_t pos = static_cast<size_t>(path.back().second);
    leaf->erase(pos);
    file_->mark_dirty(leaf);
    if (pos == leaf->size() && leaf->size() > 0) fix_max(path, path.size() - 1);
    after_erase(path, path.size() - 1);
    return true;
}

void CdxTag::after_erase(std::vector<std::pair<CdxNodePtr, int>>& path, size_t level) {
    const char pad = cdx_pad_char(type_);
    CdxNodePtr n = path[level].first;
    if (level == 0) {
        if (!n->leaf() && n->size() == 1) {  // a root with one child hands the root to it
            CdxNodePtr child = node(n->childs[0]);
            child->attr |= 1;
            child->left = child->right = kNone;
            file_->mark_dirty(child);
            set_root(child->off);
            file_->free_page(n->off);
        } else if (!n->leaf() && n->size() == 0) {
            n->attr = 3;
            n->childs.clear();
            file_->mark_dirty(n);
        }
        return;
    }
    CdxNodePtr parent = path[level - 1].first;
    size_t ci = static_cast<size_t>(path[level - 1].second);
    auto unlink = [&](CdxNode& x) {
        if (x.left != kNone) {
            CdxNodePtr l = node(x.left);
            l->right = x.right;
            file_->mark_dirty(l);
        }
        if (x.right != kNone) {
            CdxNodePtr r = node(x.right);
            r->left = x.left;
            file_->mark_dirty(r);
        }
    };
    if (n->size() == 0) {
        unlink(*n);
        file_->free_page(n->off);
        parent->erase(ci);
        file_->mark_dirty(parent);
        if (ci == parent->size() && parent->size() > 0) fix_max(path, level - 1);
        after_erase(path, level - 1);
        return;
    }
    if (node_bytes(*n, pad) >= kPage / 4) return;
    // An underfull page is merged with a neighbour under the same parent when both fit in one.
    auto merge = [&](CdxNodePtr left, CdxNodePtr right, size_t right_ci) {
        CdxNode trial = *left;
        right->move_tail(0, trial);
        if (!fits(trial, pad)) {
            // put the entries back: move_tail emptied right
            trial.move_tail(left->size(), *right);
            return false;
        }
        *left = std::move(trial);
        unlink(*right);
        left->right = right->right;
        file_->mark_dirty(left);
        file_->free_page(right->off);
        parent->set(right_ci - 1, left->last_key(), left->last_rec());
        parent->erase(right_ci);
        file_->mark_dirty(parent);
        return true;
    };
    if (ci + 1 < parent->size()) {
        CdxNodePtr r = node(parent->childs[ci + 1]);
        if (r->leaf() == n->leaf() && merge(n, r, ci + 1)) {
            after_erase(path, level - 1);
            return;
        }
    }
    if (ci > 0) {
        CdxNodePtr l = node(parent->childs[ci - 1]);
        if (l->leaf() == n->leaf() && merge(l, n, ci)) {
            after_erase(path, level - 1);
            return;
        }
    }
}

// Bulk build -------------------------------------------------------------------------------------

void CdxTag::free_tree(uint32_t off, int depth) {
    if (depth >= kMaxDepth) fail("tree deeper than 64 levels (page loop)");
    CdxNodePtr n = node(off);
    if (!n->leaf())
        for (uint32_t c : n->childs) free_tree(c, depth + 1);
    file_->free_page(off);
}

void CdxTag::build(std::vector<std::pair<std::string, uint32_t>> entries) {
    CdxFile::WriteLock lk(*file_);
    if (dropped_) fail("the tag was deleted");
    const char pad = cdx_pad_char(type_);
    for (auto& e : entries)
        if (e.first.size() != key_len_) e.first = full_key(e.first);
    std::sort(entries.begin(), entries.end());
    if (unique_) {
        auto end = std::unique(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; });
        entries.erase(end, entries.end());
    } else {
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
    try {
        free_tree(root_, 0);
    } catch (const CdxError&) {
        // The old tree is damaged: its pages are left unused and a fresh tree is written.
    }
    struct Item {
        std::string key;
        uint32_t rec, off;
    };
    std::vector<Item> level;
    CdxNodePtr cur;
    uint32_t max_rec = 0;
    size_t stored = 0;
    auto close = [&]() {
        if (!cur) return;
        level.push_back({std::string(cur->last_key()), cur->last_rec(), cur->off});
        cur.reset();
    };
    for (auto& [k, r] : entries) {
        if (cur) {
            size_t tr = trailing(k, pad);
            size_t dup = std::min(common_prefix(cur->last_key(), k), key_len_ - tr);
            size_t add = key_len_ - dup - tr;
            uint32_t mr = std::max(max_rec, r);
            size_t need = (cur->size() + 1) * static_cast<size_t>(leaf_layout(key_len_, mr).bytes) +
                          stored + add;
            if (need <= kLeafArea) {
                cur->insert(cur->size(), k, r, 0);
                max_rec = mr;
                stored += add;
                continue;
            }
        }
        CdxNodePtr prev_leaf = cur;
        close();
        cur = file_->new_node(*this, true);
        if (prev_leaf) {
            prev_leaf->right = cur->off;
            cur->left = prev_leaf->off;
        }
        cur->insert(0, k, r, 0);
        max_rec = r;
        stored = key_len_ - trailing(k, pad);
    }
    if (cur) {
        close();
    } else {
        auto root = file_->new_node(*this, true);
        root->attr = 3;
        set_root(root->off);
        count_gen_ = ~uint64_t{0};
        return;
    }
    // Interior levels above the leaves, until one page holds them all.
    const size_t per = kInteriorArea / (key_len_ + 8);
    std::vector<CdxNodePtr> pages;
    while (level.size() > 1) {
        std::vector<Item> up;
        CdxNodePtr prev_node;
        size_t groups = (level.size() + per - 1) / per;
        size_t base = level.size() / groups, extra = level.size() % groups, i = 0;
        for (size_t g = 0; g < groups; ++g) {
            size_t take = base + (g < extra ? 1 : 0);
            CdxNodePtr p = file_->new_node(*this, false);
            for (size_t j = 0; j < take; ++j, ++i)
                p->insert(p->size(), level[i].key, level[i].rec, level[i].off);
            if (prev_node) {
                prev_node->right = p->off;
                p->left = prev_node->off;
            }
            prev_node = p;
            up.push_back({std::string(p->last_key()), p->last_rec(), p->off});
        }
        level = std::move(up);
    }
    CdxNodePtr root = node(level[0].off);
    root->attr |= 1;
    file_->mark_dirty(root);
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
            if (have_prev && compare_entry(prev_key, prev_rec, n->key(i), n->recs[i]) > 0)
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
