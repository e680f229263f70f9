// A reader of a compound index that knows nothing of this program's engine nor of its busy
// mark: the pages are read from the file's bytes alone, the way another program of the suite
// walks them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cdx_test {

using Entry = std::pair<std::string, uint32_t>;

// A reader of the compound index's bytes written from the layout alone: 512-byte pages; the
// file's first four bytes name the tag directory's root; interior pages hold entries of the
// full key, the record number and the child page (both big-endian) from byte 12; leaves hold
// packed entries (record number, duplicate and trailing counts in a little-endian bit field)
// from byte 24 and the keys' remainders from the page's end backwards.
class OutsideReader {
  public:
    explicit OutsideReader(std::string bytes) : b_(std::move(bytes)) {}

    struct Page {
        uint16_t attr = 0;
        uint32_t left = 0, right = 0;
        std::vector<Entry> entries;
        std::vector<uint32_t> childs;
        bool leaf() const { return attr & 2; }
    };

    // The tag's entries along its leaves (down the first child to the first leaf, then along
    // the right links), or nothing with error set.
    std::optional<std::vector<Entry>> walk(const std::string& tag, std::string& error,
                                           std::vector<uint32_t>* leaves = nullptr) {
        size_t klen = 0;
        const uint32_t root = tag_root(tag, klen, error);
        if (!root) return std::nullopt;
        return walk_tree(root, klen, error, leaves);
    }

    // Whether a descent by key from the tag's root finds the entry.
    bool finds(const std::string& tag, const Entry& e, std::string& error) {
        size_t klen = 0;
        uint32_t off = tag_root(tag, klen, error);
        for (int depth = 0; off && depth < 64; ++depth) {
            Page p;
            if (!page(off, klen, p, error)) return false;
            if (p.leaf())
                return std::find(p.entries.begin(), p.entries.end(), e) != p.entries.end();
            size_t i = 0;
            while (i < p.entries.size() && p.entries[i] < e) ++i;
            if (i == p.entries.size()) return false;
            off = p.childs[i];
        }
        return false;
    }

    // The levels of the tag's tree, down its first children (0: unreadable).
    int depth(const std::string& tag, std::string& error) {
        size_t klen = 0;
        uint32_t off = tag_root(tag, klen, error);
        for (int d = 1; off && d < 64; ++d) {
            Page p;
            if (!page(off, klen, p, error)) return 0;
            if (p.leaf()) return d;
            if (p.childs.empty()) return 0;
            off = p.childs[0];
        }
        return 0;
    }

    static uint32_t le32(const unsigned char* p) {
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    static uint32_t be32(const unsigned char* p) {
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
    }
    const unsigned char* at(size_t off) const {
        return reinterpret_cast<const unsigned char*>(b_.data()) + off;
    }

    // The page at off of a tree of keys of klen bytes (false, error set: no such page).
    bool page(uint32_t off, size_t klen, Page& p, std::string& error) const {
        if (off % 512 != 0 || off < 512 || uint64_t{off} + 512 > b_.size()) {
            error = "index page read error: page " + std::to_string(off) + " outside the file";
            return false;
        }
        const unsigned char* q = at(off);
        p.attr = static_cast<uint16_t>(q[0] | q[1] << 8);
        const size_t cnt = static_cast<size_t>(q[2] | q[3] << 8);
        p.left = le32(q + 4);
        p.right = le32(q + 8);
        if (p.attr > 3) {
            error = "index page read error: page " + std::to_string(off) + " of kind " +
                    std::to_string(p.attr);
            return false;
        }
        if (!p.leaf()) {
            if (cnt * (klen + 8) > 500) {
                error = "index page read error: page " + std::to_string(off) + " overfull";
                return false;
            }
            for (size_t i = 0; i < cnt; ++i) {
                const unsigned char* e = q + 12 + i * (klen + 8);
                p.entries.emplace_back(std::string(reinterpret_cast<const char*>(e), klen),
                                       be32(e + klen));
                p.childs.push_back(be32(e + klen + 4));
            }
            return true;
        }
        const uint32_t rmask = le32(q + 14);
        const unsigned dmask = q[18], tmask = q[19];
        const int rbits = q[20], dbits = q[21], nb = q[23];
        if (nb < 1 || nb > 8 || 24 + cnt * static_cast<size_t>(nb) > 512) {
            error = "index page read error: leaf " + std::to_string(off) + " layout";
            return false;
        }
        std::string prev;
        size_t end = 512;
        for (size_t i = 0; i < cnt; ++i) {
            uint64_t v = 0;
            for (int k = 0; k < nb; ++k) v |= uint64_t{q[24 + i * nb + k]} << (8 * k);
            const uint32_t rec = static_cast<uint32_t>(v) & rmask;
            const size_t dup = (v >> rbits) & dmask;
            const size_t trail = (v >> (rbits + dbits)) & tmask;
            if (dup + trail > klen || dup > prev.size()) {
                error = "index page read error: leaf " + std::to_string(off) + " entry";
                return false;
            }
            const size_t stored = klen - dup - trail;
            if (end < 24 + cnt * static_cast<size_t>(nb) + stored) {
                error = "index page read error: leaf " + std::to_string(off) + " keys";
                return false;
            }
            end -= stored;
            std::string key = prev.substr(0, dup);
            key.append(reinterpret_cast<const char*>(q + end), stored);
            key.append(trail, ' ');
            p.entries.emplace_back(key, rec);
            prev = key;
        }
        return true;
    }

  private:
    std::optional<std::vector<Entry>> walk_tree(uint32_t root, size_t klen, std::string& error,
                                                std::vector<uint32_t>* leaves) const {
        uint32_t off = root;
        Page p;
        for (int depth = 0;; ++depth) {
            p = Page{};
            if (depth > 64 || !page(off, klen, p, error)) return std::nullopt;
            if (p.leaf()) break;
            if (p.childs.empty()) {
                error = "empty interior page " + std::to_string(off);
                return std::nullopt;
            }
            off = p.childs[0];
        }
        std::vector<Entry> out;
        for (size_t steps = 0;; ++steps) {
            if (leaves) leaves->push_back(off);
            out.insert(out.end(), p.entries.begin(), p.entries.end());
            if (p.right == 0xFFFFFFFFu) return out;
            if (steps > b_.size() / 512) {
                error = "leaf links form a loop";
                return std::nullopt;
            }
            off = p.right;
            p = Page{};
            if (!page(off, klen, p, error)) return std::nullopt;
            if (!p.leaf()) {
                error = "leaf link to a non-leaf page " + std::to_string(off);
                return std::nullopt;
            }
        }
    }

  public:
    // The root of the tag named so (its header found through the directory's leaves).
    uint32_t tag_root(const std::string& tag, size_t& klen, std::string& error) const {
        if (b_.size() < 1024) {
            error = "file too short";
            return 0;
        }
        auto dir = walk_tree(le32(at(0)), 10, error, nullptr);
        if (!dir) return 0;
        std::string name = tag;
        name.resize(10, ' ');
        for (const auto& [k, header] : *dir) {
            if (k != name) continue;
            if (uint64_t{header} + 1024 > b_.size()) {
                error = "tag header outside the file";
                return 0;
            }
            klen = static_cast<size_t>(at(header + 12)[0] | at(header + 12)[1] << 8);
            return le32(at(header));
        }
        error = "no tag " + tag;
        return 0;
    }

  private:
    std::string b_;
};

}  // namespace cdx_test
