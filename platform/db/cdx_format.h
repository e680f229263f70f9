// The compound index file's layout in one place: every byte offset, size and flag of the file
// header, the tag headers and the two kinds of B-tree page, and the little-endian and big-endian
// field readers and writers that use them. Nothing else in the index code spells a bare offset.
//
// A file is a sequence of 512-byte pages. It starts with the tag directory's header (1024 bytes),
// followed by that directory's tree; each tag has a 1024-byte header (fixed fields, then the
// expression pool in its second half) and a tree of pages. Interior pages hold full keys with
// the record number and child page of each entry (both big-endian); leaf pages hold packed
// entries (record number, duplicate-prefix count and trailing-pad count in one little-endian
// bit field) growing from the front and key remainders growing from the back.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform::db::cdx {

// Sizes.
inline constexpr uint32_t kPage = 512;
inline constexpr uint32_t kHeaderSize = 1024;   // the directory's and every tag's header
inline constexpr uint32_t kNone = 0xFFFFFFFFu;  // no page (sibling links, an empty free list)
inline constexpr uint32_t kMaxFileSize = 0xFFFFFE00u;
inline constexpr size_t kMaxKeyLen = 240;
inline constexpr size_t kDirKeyLen = 10;  // tag names in the directory
inline constexpr int kMaxDepth = 64;      // deeper trees are taken for page loops

// The lock byte every reader (shared) and writer (exclusive) holds while it uses the file.
inline constexpr off_t kLockByte = 0x7FFFFFFE;

// Header fields (the directory's header at 0, a tag's at its own offset).
inline constexpr size_t kHdrRoot = 0;      // u32 LE: root page of the tree
inline constexpr size_t kHdrFreeList = 4;  // u32 LE: first free page (directory header only)
inline constexpr size_t kHdrVersion = 8;   // u32 BE: change counter (directory header only)
// Set in the change counter while a writer is between two consistent states of the file.
inline constexpr uint32_t kVersionBusy = 0x80000000u;
inline constexpr size_t kHdrKeyLen = 12;       // u16 LE: key length
inline constexpr size_t kHdrOptions = 14;      // u8: kOpt* flags
inline constexpr size_t kHdrSignature = 15;    // u8: 1
inline constexpr size_t kHdrHeaderLen = 16;    // u16 LE: 1024, as other programs write it
inline constexpr size_t kHdrPageLen = 18;      // u16 LE: 512
inline constexpr size_t kHdrDescending = 502;  // u16 LE: 1 for a descending tag
inline constexpr size_t kHdrForStart = 504;    // u16 LE: FOR expression's place in the pool
inline constexpr size_t kHdrForLen = 506;      // u16 LE: its length with the closing zero
inline constexpr size_t kHdrKeyStart = 508;    // u16 LE: key expression's place in the pool
inline constexpr size_t kHdrKeyExprLen = 510;  // u16 LE: its length with the closing zero
inline constexpr size_t kHdrPool = 512;        // the expression pool (512 bytes)
inline constexpr size_t kPoolSize = 512;
inline constexpr uint8_t kSignature = 1;

// Header options.
inline constexpr uint8_t kOptUnique = 0x01;
inline constexpr uint8_t kOptFor = 0x08;
inline constexpr uint8_t kOptCompact = 0x20;
inline constexpr uint8_t kOptCompound = 0x40;
inline constexpr uint8_t kOptDirectory = 0x80;

// Page fields, both kinds.
inline constexpr size_t kPgAttr = 0;   // u16 LE: kAttr* flags
inline constexpr size_t kPgCount = 2;  // u16 LE: entries
inline constexpr size_t kPgLeft = 4;   // u32 LE: left sibling or kNone
inline constexpr size_t kPgRight = 8;  // u32 LE: right sibling or kNone
inline constexpr uint16_t kAttrRoot = 1;
inline constexpr uint16_t kAttrLeaf = 2;
inline constexpr uint16_t kAttrMax = 3;
// Interior pages: entries from here, each key, record number (BE), child page (BE).
inline constexpr size_t kPgInteriorEntries = 12;
inline constexpr uint32_t kInteriorArea = kPage - kPgInteriorEntries;
inline constexpr size_t kInteriorEntryExtra = 8;
// Leaf pages.
inline constexpr size_t kPgFreeSpace = 12;   // u16 LE: bytes unused between entries and keys
inline constexpr size_t kPgRecMask = 14;     // u32 LE
inline constexpr size_t kPgDupMask = 18;     // u8
inline constexpr size_t kPgTrailMask = 19;   // u8
inline constexpr size_t kPgRecBits = 20;     // u8
inline constexpr size_t kPgDupBits = 21;     // u8
inline constexpr size_t kPgTrailBits = 22;   // u8
inline constexpr size_t kPgEntryBytes = 23;  // u8
inline constexpr size_t kPgLeafEntries = 24;
inline constexpr uint32_t kLeafArea = kPage - kPgLeafEntries;
// A freed page keeps the next free page at its start (u32 LE).
inline constexpr size_t kPgNextFree = 0;

// The order a flush writes the changed pages in (lowest first), so that every state a writer
// killed between two writes leaves reads whole to a reader that knows nothing of its busy mark,
// as a B-tree is written for readers that know no journal: a page is written before any page
// that names it. The pages a change made come first (nothing on the file names them yet), then
// the tag headers (a new root), then the pages that name them. A split's pages go from the
// root down: a page keeps its old entries on the file until the page above it sends them to
// the new one. A merge's go from the leaves up: a page holds the entries of the one it took in
// before the page above stops naming that one. The sibling links after them, the freed pages
// (their free-list link in place of their entries) last, when nothing names them any more.
namespace write_rank {
inline constexpr uint8_t kMade = 0;
inline constexpr uint8_t kBeforeHeaders = 1;  // last rank written before the tag headers
inline constexpr uint8_t kRootDown = 2;       // + the page's level (the root's is 0)
inline constexpr uint8_t kLeavesUp = 130;     // - the page's level
inline constexpr uint8_t kLinks = 140;
inline constexpr uint8_t kFreed = 255;
inline uint8_t root_down(size_t level) {
    return static_cast<uint8_t>(kRootDown + std::min<size_t>(level, 64));
}
inline uint8_t leaves_up(size_t level) {
    return static_cast<uint8_t>(kLeavesUp - std::min<size_t>(level, 64));
}
}  // namespace write_rank

inline uint16_t get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint32_t get32be(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
inline void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void put32be(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

}  // namespace platform::db::cdx
