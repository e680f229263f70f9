// Memo files beside a table.
//
// .dbt (dBase III): 512-byte blocks; block 0 is the header whose first 4 bytes (little-endian)
// give the next free block; a text is stored from its first block on and ended by 0x1A 0x1A.
// .fpt (FoxPro): a 512-byte header with the next free block (4 bytes, big-endian) and the block
// size (2 bytes at offset 6, big-endian); every memo starts with its type (4 bytes, 1 = text)
// and length (4 bytes), both big-endian, then the data.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/dbf_format.h"
#include "platform/db/forced_file.h"

namespace platform::db {

// The length of a memo file's header, which one holding no text has alone.
constexpr uint64_t kMemoHeaderSize = 512;

// A memo file at path kept shorter than its header (a loss of power took the header of one made
// and never forced) made anew, empty; nothing where it is missing or whole. For the reader of
// a table whose records point into no memo file that holds no text.
void mend_textless_memo(const std::string& path, MemoKind kind);

class MemoFile {
  public:
    // Opens an existing memo file; throws FileError naming it when it is missing or damaged.
    static std::unique_ptr<MemoFile> open(const std::string& path, MemoKind kind, bool writable,
                                          bool shared);
    // Creates an empty memo file (replacing one that exists).
    static void create(const std::string& path, MemoKind kind, uint16_t block_size = 64);
    // Creates it as create does and opens it for writing in exclusive use, as open would, from
    // what was made.
    static std::unique_ptr<MemoFile> create_open(const std::string& path, MemoKind kind,
                                                 uint16_t block_size = 64);

    virtual ~MemoFile();

    const std::string& path() const { return path_; }
    // The file was renamed to path while open.
    void renamed(std::string path) { path_ = std::move(path); }
    uint32_t block_size() const { return block_size_; }
    // The file's length in bytes.
    uint64_t size() const { return file_size(); }

    // Whether another memo (of another record, or of another field) starts at a block from
    // first to last.
    using OtherStart = std::function<bool(uint32_t first, uint32_t last)>;
    // The memo stored from block on; throws FileError when the block lies past the file's end
    // or its length runs past it. With `other`, also when it runs on into a block where `other`
    // says another memo starts: in a .dbt its end mark was lost (also where the file was cut at
    // a block's end), in a .fpt its length is wrong, and what follows is that memo's text.
    std::string read(uint32_t block, const OtherStart& other = {}) {
        return read_text(block, other);
    }
    // Stores text and returns its block number (0 for an empty text, which takes no block).
    // The old memo's blocks are reused when the new text fits in them, as far as they are its
    // own: not those of a memo that runs into a block where `other` says another memo starts,
    // nor in a .dbt those of an old text with a NUL as the last byte of a block: it may be a
    // memo read on past a lost end mark.
    uint32_t write(uint32_t old_block, std::string_view text, const OtherStart& other = {}) {
        return write_text(old_block, text, other);
    }
    // Empties the file (zap).
    virtual void clear() = 0;
    // The file a durable flush forces (none when the file is not written through here).
    void files_to_force(ForcedFiles& out) const;

  protected:
    MemoFile(std::string path, int fd, bool writable, bool shared)
        : path_(std::move(path)), fd_(fd), writable_(writable), shared_(shared) {}
    virtual std::string read_text(uint32_t block, const OtherStart& other) = 0;
    virtual uint32_t write_text(uint32_t old_block, std::string_view text,
                                const OtherStart& other) = 0;
    uint64_t file_size() const;
    // Where a memo starting at byte `at` must end: the file's end, or the header's next free
    // block when that lies between (the blocks from there on are no memo's yet). Throws
    // FileError when `at` lies past the file's end.
    uint64_t memo_limit(uint64_t at);
    void pread_all(char* buf, size_t n, uint64_t at) const;
    void pwrite_all(const char* buf, size_t n, uint64_t at);
    // Allocates `blocks` blocks at the end under the memo header lock; returns the first.
    uint32_t allocate(uint32_t blocks);
    virtual uint32_t read_next_free() = 0;
    virtual void write_next_free(uint32_t next) = 0;

    std::string path_;
    int fd_;
    bool writable_;
    bool shared_;
    uint32_t block_size_ = 512;
};

}  // namespace platform::db
