#include "platform/db/memo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/core/file_io.h"
#include "platform/db/errors.h"
#include "platform/db/locks.h"

namespace platform::db {

namespace {

uint32_t be32(const char* p) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(p[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(p[3]));
}
void put_be32(char* p, uint32_t v) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>((v >> 16) & 0xFF);
    p[2] = static_cast<char>((v >> 8) & 0xFF);
    p[3] = static_cast<char>(v & 0xFF);
}
uint32_t le32(const char* p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24);
}
void put_le32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr uint32_t kDbtBlock = 512;
constexpr uint32_t kFptHeader = 512;

// Whether a .dbt memo text has a NUL as the last byte of a block (its end mark then stands in a
// block after it).
bool ends_a_block_in_nul(std::string_view text) {
    for (size_t at = kDbtBlock - 1; at < text.size(); at += kDbtBlock)
        if (text[at] == '\0') return true;
    return false;
}

class DbtMemo final : public MemoFile {
  public:
    DbtMemo(std::string path, int fd, bool writable, bool shared)
        : MemoFile(std::move(path), fd, writable, shared) {
        block_size_ = kDbtBlock;
    }

    std::string read_text(uint32_t block, const OtherStart& other) override {
        if (block == 0) return {};
        uint64_t at = static_cast<uint64_t>(block) * kDbtBlock;
        const uint64_t limit = memo_limit(at);
        std::string out;
        char buf[kDbtBlock];
        while (at < limit) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(kDbtBlock, limit - at));
            pread_all(buf, n, at);
            const void* end = std::memchr(buf, 0x1A, n);
            const size_t text = end ? static_cast<size_t>(static_cast<const char*>(end) - buf) : n;
            // The memo ends at its end mark, wherever it stands, as every writer reads it; a
            // NUL before it is a byte of its text, also the last byte of a block.
            out.append(buf, text);
            if (end) return out;
            at += n;
            // Where another memo starts in the next block, this one's end is lost (its mark
            // unwritten, the block's rest left as NULs, or the file cut at the block's end
            // before that memo was appended), and what follows is that memo's text; a block
            // ending in a NUL with no memo after it is the other program's text going on.
            const auto next = static_cast<uint32_t>(at / kDbtBlock);
            if (other && at < limit && other(next, next)) break;
        }
        // The text reaches the file's end, inside the blocks the header has given out (a file
        // cut short by a loss of power leaves its last memo so): it is read to there.
        if (at == limit && at == file_size() &&
            uint64_t{read_next_free()} * kDbtBlock >= at)
            return out;
        // No end mark before the header's next free block or another memo: the memo's end is
        // lost, and reading on would take nothing (or that memo's text) for its text.
        throw FileError(path_, "memo at block " + std::to_string(block) +
                                   " is damaged (its end mark is missing)");
    }

    uint32_t write_text(uint32_t old_block, std::string_view text,
                        const OtherStart& other) override {
        if (text.empty()) return 0;
        uint32_t need = static_cast<uint32_t>((text.size() + 2 + kDbtBlock - 1) / kDbtBlock);
        uint32_t block = 0;
        if (old_block != 0 && static_cast<uint64_t>(old_block) * kDbtBlock < file_size()) {
            // The old memo's blocks are taken again only as far as its own end mark shows them
            // to be its own: a damaged one may run into another record's memo.
            // A text with a NUL as the last byte of a block it runs past may be a memo whose
            // mark was lost read on into the memos after it (its block's unwritten rest, then
            // their texts, up to their mark): its blocks are not taken again either.
            std::optional<size_t> old_len;
            try {
                const std::string old = read(old_block, other);
                if (!ends_a_block_in_nul(old)) old_len = old.size();
            } catch (const FileError&) {
            }
            const uint32_t have =
                old_len ? static_cast<uint32_t>((*old_len + 2 + kDbtBlock - 1) / kDbtBlock) : 0;
            if (need <= have) block = old_block;
        }
        if (block == 0) block = allocate(need);
        std::string data(text);
        data += "\x1A\x1A";
        pwrite_all(data.data(), data.size(), static_cast<uint64_t>(block) * kDbtBlock);
        return block;
    }

    void clear() override {
        if (fileio::truncate(fd_, kDbtBlock) != 0)
            throw FileError(path_, "cannot empty the memo file");
        write_next_free(1);
    }

  protected:
    uint32_t read_next_free() override {
        char b[4];
        pread_all(b, 4, 0);
        return le32(b);
    }
    void write_next_free(uint32_t next) override {
        char b[4];
        put_le32(b, next);
        pwrite_all(b, 4, 0);
    }
};

class FptMemo final : public MemoFile {
    // Whether a memo of len bytes from block on runs into a block where another memo starts:
    // its length is wrong, and what it names past there is that memo's.
    bool runs_into_another(uint32_t block, uint64_t len, const OtherStart& other) const {
        const uint64_t blocks = (len + 8 + block_size_ - 1) / block_size_;
        return other && blocks > 1 &&
               other(block + 1, static_cast<uint32_t>(std::min<uint64_t>(
                                    uint64_t{block} + blocks - 1, 0xFFFFFFFFull)));
    }

  public:
    FptMemo(std::string path, int fd, bool writable, bool shared, uint32_t block_size)
        : MemoFile(std::move(path), fd, writable, shared) {
        block_size_ = block_size;
    }

    std::string read_text(uint32_t block, const OtherStart& other) override {
        if (block == 0) return {};
        uint64_t size = file_size();
        uint64_t at = static_cast<uint64_t>(block) * block_size_;
        if (at < kFptHeader || at + 8 > size)
            throw FileError(path_, "memo block " + std::to_string(block) + " past the end");
        const uint64_t limit = memo_limit(at);
        if (at + 8 > limit)
            throw FileError(path_, "memo block " + std::to_string(block) + " past the end");
        char head[8];
        pread_all(head, 8, at);
        uint32_t len = be32(head + 4);
        if (len > limit - at - 8 || runs_into_another(block, len, other))
            throw FileError(path_, "memo at block " + std::to_string(block) + " runs past the end");
        std::string out(len, '\0');
        if (len) pread_all(out.data(), len, at + 8);
        return out;
    }

    uint32_t write_text(uint32_t old_block, std::string_view text,
                        const OtherStart& other) override {
        if (text.empty()) return 0;
        uint64_t bytes = text.size() + 8;
        uint32_t need = static_cast<uint32_t>((bytes + block_size_ - 1) / block_size_);
        uint32_t block = 0;
        uint64_t size = file_size();
        if (old_block != 0) {
            uint64_t at = static_cast<uint64_t>(old_block) * block_size_;
            if (at >= kFptHeader && at + 8 <= size) {
                char head[8];
                pread_all(head, 8, at);
                uint64_t old_len = be32(head + 4);
                uint64_t have = (old_len + 8 + block_size_ - 1) / block_size_;
                if (old_len <= size && need <= have &&
                    !runs_into_another(old_block, old_len, other))
                    block = old_block;
            }
        }
        if (block == 0) block = allocate(need);
        std::string data(8, '\0');
        put_be32(&data[0], 1);
        put_be32(&data[4], static_cast<uint32_t>(text.size()));
        data.append(text);
        // Keep the file a whole number of blocks, as FoxPro does.
        data.resize(static_cast<size_t>(need) * block_size_, '\0');
        pwrite_all(data.data(), data.size(), static_cast<uint64_t>(block) * block_size_);
        return block;
    }

    void clear() override {
        if (fileio::truncate(fd_, kFptHeader) != 0)
            throw FileError(path_, "cannot empty the memo file");
        write_next_free((kFptHeader + block_size_ - 1) / block_size_);
    }

  protected:
    uint32_t read_next_free() override {
        char b[4];
        pread_all(b, 4, 0);
        return be32(b);
    }
    void write_next_free(uint32_t next) override {
        char b[4];
        put_be32(b, next);
        pwrite_all(b, 4, 0);
    }
};

}  // namespace

MemoFile::~MemoFile() {
    fileio::close_file(fd_);
}

uint64_t MemoFile::file_size() const {
    uint64_t size = 0;
    if (fileio::size(fd_, &size) != 0) throw FileError(path_, "cannot read the memo file's status");
    return size;
}

uint64_t MemoFile::memo_limit(uint64_t at) {
    const uint64_t size = file_size();
    if (at >= size)
        throw FileError(path_, "memo block " + std::to_string(at / block_size_) + " past the end");
    const uint64_t next = static_cast<uint64_t>(read_next_free()) * block_size_;
    return next > at && next < size ? next : size;
}

void MemoFile::pread_all(char* buf, size_t n, uint64_t at) const {
    size_t done = 0;
    int e = fileio::read_at(fd_, buf, n, at, &done);
    if (e != 0 || done < n)
        throw FileError(path_,
                        std::string("cannot read the memo file") +
                            (e ? std::string(": ") + std::strerror(e) : std::string()),
                        expr::EG_READ);
}

void MemoFile::pwrite_all(const char* buf, size_t n, uint64_t at) {
    if (!writable_) throw FileError(path_, "memo file is open read-only", expr::EG_READONLY);
    if (int e = fileio::write_at(fd_, buf, n, at))
        throw FileError(path_, std::string("cannot write the memo file: ") + std::strerror(e),
                        expr::EG_WRITE);
}

uint32_t MemoFile::allocate(uint32_t blocks) {
    bool locked = false;
    if (shared_) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(locked = ofd_try_lock(fd_, kLockBase, 1, LockKind::Write))) {
            if (std::chrono::steady_clock::now() > deadline)
                throw FileError(path_, "memo file held locked by another station", expr::EG_LOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    try {
        uint32_t next = read_next_free();
        // Never hand out blocks that already hold data, whatever the header says.
        uint64_t used = (file_size() + block_size_ - 1) / block_size_;
        uint32_t first_free = (512 + block_size_ - 1) / block_size_;
        if (next < used) next = static_cast<uint32_t>(used);
        if (next < first_free) next = first_free;
        if (static_cast<uint64_t>(next) + blocks > 0xFFFFFFFFull / block_size_) {
            // A file far from its limit whose header says otherwise: the header is damaged.
            if (used + blocks <= 0xFFFFFFFFull / block_size_)
                throw FileError(path_, "memo file damaged: its header's next free block " +
                                           std::to_string(next) + " lies past its end (" +
                                           std::to_string(used) + " blocks)");
            throw FileError(path_, "memo file full", expr::EG_WRITE);
        }
        write_next_free(next + blocks);
        if (locked) ofd_unlock(fd_, kLockBase, 1);
        return next;
    } catch (...) {
        if (locked) ofd_unlock(fd_, kLockBase, 1);
        throw;
    }
}

void MemoFile::files_to_force(ForcedFiles& out) const {
    if (!writable_) return;
    out.push_back({fd_,
                   [](const void* m, int) {
                       throw FileError(static_cast<const MemoFile*>(m)->path_,
                                       "cannot force the memo file to disk", expr::EG_WRITE);
                   },
                   this});
}

std::unique_ptr<MemoFile> MemoFile::open(const std::string& path, MemoKind kind, bool writable,
                                         bool shared) {
    int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        throw FileError(path, std::string("cannot open the memo file: ") + std::strerror(errno),
                        expr::EG_OPEN);
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 512) {
        ::close(fd);
        throw FileError(path, "memo file too short for its header");
    }
    char head[8];
    if (::pread(fd, head, 8, 0) != 8) {
        ::close(fd);
        throw FileError(path, "cannot read the memo header", expr::EG_READ);
    }
    uint32_t bs = 0;
    if (kind == MemoKind::Fpt) {
        bs = (static_cast<uint32_t>(static_cast<uint8_t>(head[6])) << 8) |
             static_cast<uint8_t>(head[7]);
        if (bs == 0) {
            ::close(fd);
            throw FileError(path, "memo block size 0");
        }
    }
    // Its writes and forcings then need not ask the system which file it is.
    fileio::keep_identity(fd, &st);
    if (kind == MemoKind::Fpt)
        return std::unique_ptr<MemoFile>(new FptMemo(path, fd, writable, shared, bs));
    return std::unique_ptr<MemoFile>(new DbtMemo(path, fd, writable, shared));
}

namespace {

// Makes the memo file (see MemoFile::create) and gives its descriptor, open for reading and
// writing; st, when given, gets the file's status and the descriptor's identity is kept.
int make_memo_file(const std::string& path, MemoKind kind, uint16_t block_size, struct stat* st) {
    int fd = fileio::create_file(path, O_RDWR | O_TRUNC, 0666);
    if (fd < 0)
        throw FileError(path, std::string("cannot create the memo file: ") + std::strerror(errno),
                        expr::EG_CREATE);
    if (st) {
        if (fstat(fd, st) != 0) {
            ::close(fd);
            throw FileError(path, "cannot read the memo file's status", expr::EG_CREATE);
        }
        fileio::keep_identity(fd, st);
    }
    std::string head(512, '\0');
    if (kind == MemoKind::Fpt) {
        put_be32(&head[0], (512 + block_size - 1) / block_size);
        head[6] = static_cast<char>(block_size >> 8);
        head[7] = static_cast<char>(block_size & 0xFF);
    } else {
        put_le32(&head[0], 1);
        head[16] = 0x03;  // dBase III memo
    }
    if (fileio::write_at(fd, head.data(), head.size(), 0) != 0) {
        fileio::close_file(fd);
        throw FileError(path, "cannot write the memo header", expr::EG_CREATE);
    }
    return fd;
}

}  // namespace

void mend_textless_memo(const std::string& path, MemoKind kind) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) >= kMemoHeaderSize)
        return;
    MemoFile::create(path, kind);
}

void MemoFile::create(const std::string& path, MemoKind kind, uint16_t block_size) {
    ::close(make_memo_file(path, kind, block_size == 0 ? 64 : block_size, nullptr));
}

std::unique_ptr<MemoFile> MemoFile::create_open(const std::string& path, MemoKind kind,
                                                uint16_t block_size) {
    if (block_size == 0) block_size = 64;
    struct stat st {};
    const int fd = make_memo_file(path, kind, block_size, &st);
    // As open makes it of the file just made: its header holds the block size given.
    if (kind == MemoKind::Fpt)
        return std::unique_ptr<MemoFile>(new FptMemo(path, fd, true, false, block_size));
    return std::unique_ptr<MemoFile>(new DbtMemo(path, fd, true, false));
}

}  // namespace platform::db
