// A writer killed at each write of a page split (and of a merge) leaves an index that a reader
// knowing nothing of the writer's busy mark reads whole: the pages are read here from the
// file's bytes alone, the way another program of the suite walks them, never through the
// engine.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "platform/db/cdx_file.h"
#include "tests/platform/db/cdx_data/cdx_testing.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using cdx_test::TempDir;
using Entry = std::pair<std::string, uint32_t>;
using testing::slurp;
using testing::spit;

constexpr size_t kKeyLen = 40;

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

  private:
    static uint32_t le32(const unsigned char* p) {
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    static uint32_t be32(const unsigned char* p) {
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
    }
    const unsigned char* at(size_t off) const {
        return reinterpret_cast<const unsigned char*>(b_.data()) + off;
    }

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

    std::string b_;
};

std::string key_of(std::mt19937& rng) {
    std::string k;
    for (int i = 0; i < 24; ++i) k += static_cast<char>('A' + rng() % 26);
    return k;
}
std::string padded(std::string k) {
    k.resize(kKeyLen, ' ');
    return k;
}

// One change to the tag, killed at each of its writes: the key inserted or removed.
struct Change {
    std::string key;
    uint32_t rec = 0;
    bool removal = false;
};

void make_change(const std::string& path, const Change& c) {
    auto f = CdxFile::open(path);
    CdxTag& t = *f->find_tag("KOD");
    if (c.removal)
        t.remove(t.full_key(c.key), c.rec);
    else
        t.insert(c.key, c.rec);
}

size_t pages_of(const std::string& path) {
    return slurp(path).size() / 512;
}
uint32_t free_head(const std::string& path) {
    const std::string b = slurp(path);
    return static_cast<uint32_t>(
        static_cast<unsigned char>(b[4]) | static_cast<unsigned char>(b[5]) << 8 |
        static_cast<unsigned char>(b[6]) << 16 | static_cast<unsigned char>(b[7]) << 24);
}
int depth_of(const std::string& path) {
    OutsideReader r(slurp(path));
    std::string error;
    const int d = r.depth("KOD", error);
    EXPECT_GT(d, 0) << error;
    return d;
}

struct Scenario {
    const char* what;
    // Whether the change just tried (file before it: pages, depth, free head) is the one
    // sought.
    std::function<bool(size_t pages_before, size_t pages_after, int depth_before,
                       uint32_t free_after, bool made_inside)>
        sought;
    bool removals;
};

// Whether the first page the change added is a leaf with a right neighbour.
bool made_inside(const std::string& path, size_t pages_before) {
    OutsideReader r(slurp(path));
    std::string error;
    std::vector<uint32_t> leaves;
    r.walk("KOD", error, &leaves);
    const auto made = std::find(leaves.begin(), leaves.end(), pages_before * 512);
    return made != leaves.end() && made + 1 != leaves.end();
}

TEST(CdxSplitKilled, EveryStateAKillLeavesReadsWholeWithoutTheBusyMark) {
    const Scenario scenarios[] = {
        {"the first split: the root leaf split under a new root",
         [](size_t b, size_t a, int d, uint32_t, bool) { return d == 1 && a > b; }, false},
        {"a leaf split under its parent, with a right neighbour",
         [](size_t b, size_t a, int d, uint32_t, bool inside) {
             return d == 2 && a == b + 1 && inside;
         },
         false},
        {"a leaf split that splits its parent under a new root",
         [](size_t b, size_t a, int d, uint32_t, bool) { return d == 2 && a == b + 3; }, false},
        {"a leaf split that splits its parent below the root",
         [](size_t b, size_t a, int d, uint32_t, bool) { return d == 3 && a == b + 2; }, false},
        {"a removal that merges two leaves and frees one",
         [](size_t, size_t, int d, uint32_t fh, bool) { return d >= 2 && fh != 0; }, true},
    };
    for (const Scenario& s : scenarios) {
        int states = 0, whole = 0;
        SCOPED_TRACE(s.what);
        TempDir dir;
        const std::string path = dir / "k.cdx";
        {
            auto f = CdxFile::create(path);
            f->add_tag({"KOD", "KOD", "", CdxKeyType::Character, kKeyLen});
        }
        std::mt19937 rng(7);
        std::set<Entry> have;  // the entries the tag holds, as the changes made them
        std::optional<Change> found;
        std::vector<Entry> added;
        for (uint32_t rec = 1; rec <= 2000 && !found; ++rec) {
            Change c{key_of(rng), rec, false};
            if (s.removals && rec > 400) {
                // The entries added are taken out again in their order.
                const Entry e = added[rec - 401];
                c = {e.first, e.second, true};
            }
            const std::string before = slurp(path);
            const size_t pb = pages_of(path);
            const int d = depth_of(path);
            make_change(path, c);
            if (s.sought(pb, pages_of(path), d, free_head(path), made_inside(path, pb))) {
                spit(path, before);
                found = c;
                break;
            }
            if (c.removal)
                have.erase({padded(c.key), c.rec});
            else {
                have.insert({padded(c.key), c.rec});
                added.emplace_back(c.key, c.rec);
            }
        }
        ASSERT_TRUE(found);
        const std::string start = slurp(path);
        const std::vector<Entry> old_state(have.begin(), have.end());
        std::set<Entry> after = have;
        if (found->removal)
            after.erase({padded(found->key), found->rec});
        else
            after.insert({padded(found->key), found->rec});
        const std::vector<Entry> new_state(after.begin(), after.end());
        const auto check = [&](const std::string& bytes, bool killed, int point) {
            SCOPED_TRACE("killed before write " + std::to_string(point));
            OutsideReader r(bytes);
            std::string error;
            const auto got = r.walk("KOD", error);
            bool ok = got.has_value();
            EXPECT_TRUE(got) << error;
            if (got) {
                const bool as_old = *got == old_state, as_new = *got == new_state;
                EXPECT_TRUE(as_new || (killed && as_old))
                    << got->size() << " entries read, " << old_state.size() << " before and "
                    << new_state.size() << " after the change";
                ok = ok && (as_new || (killed && as_old));
                for (const Entry& e : *got) {
                    const bool hit = r.finds("KOD", e, error);
                    EXPECT_TRUE(hit) << "entry " << e.second << " not found from the root";
                    ok = ok && hit;
                }
            }
            return ok;
        };
        for (int point = 1;; ++point) {
            ASSERT_LT(point, 100);
            spit(path, start);
            const pid_t pid = ::fork();
            if (pid == 0) {
                fileio::inject_fault({fileio::Fault::Kind::Die, point, "k.cdx"});
                try {
                    make_change(path, *found);
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int st = 0;
            ::waitpid(pid, &st, 0);
            const bool killed = WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
            ASSERT_TRUE(killed || (WIFEXITED(st) && WEXITSTATUS(st) == 0));
            if (!killed) {
                check(slurp(path), false, point);
                break;
            }
            ++states;
            if (check(slurp(path), true, point)) ++whole;
        }
        std::printf("%s: %d kill states, %d read whole\n", s.what, states, whole);
    }
}

}  // namespace
}  // namespace platform::db
