// A piece of work cut short by a loss of power, at each change it makes to a file. A kill leaves
// the system's cache of the files whole; a loss of power leaves only what was forced to the disk.
//
// The work runs once, in a forked process (another station) whose every change through the file
// layer is written down in a log: each write with its bytes, each cut, each file made, renamed or
// removed, each forcing of a file or a folder as it starts and as it ends. Here the log is then
// played over the folder as it stood before the work, keeping apart, for every file, what the
// system holds now and what the disk holds:
//   - a file's bytes reach the disk with its forcing: those written before the forcing started,
//     once it has ended;
//   - a folder's names (files made, renamed, removed) reach the disk with the folder's forcing,
//     the names as they stood when it started, once it has ended; until then the disk keeps the
//     names it had, each naming the file it named then;
//   - a file made and never forced is empty on the disk, whatever was written to it.
// A loss comes before each change, before each forcing's end and after the work; it leaves what
// the disk holds then, in one of these states:
//   - "nothing unforced": every write and name not forced is gone, and the forcings under way
//     (files forced together on several threads, a commit's forcing) made nothing;
//   - "all under way done", "only X done", "all but X done": the forcings under way ended for
//     those files or folders only;
//   - "first pages of the tables under way only": of the tables being forced, only the first
//     page reached the disk (their headers, ahead of the records they count), nothing else of
//     the forcings under way;
//   - "half kept": the first half of each file's unforced changes reached the disk, in their order;
//   - "data kept": every unforced change of a file's bytes reached the disk, no unforced name;
//   - "names kept": every name made, renamed or removed reached the disk (the system writes
//     folders out on its own), no unforced byte: a file made and not forced is there empty.
// The folder is made what the state leaves and the check runs here: the next start's recovery,
// then what must hold after it. States that leave the same folder are checked once.
//
//   zel_test::PowerLossLoop loop;
//   loop.folder = dir;                              // prepared: the state before the work
//   loop.work = [&] { start(); return save(); };    // in the child: true when told saved
//   loop.recover = [&] { restart(); recover(); };   // here, on what the loss left
//   loop.state = [&] { return zel_test::tables_state({"naglowek", "pozycje"}); };
//   loop.again = [&] { return save_another(); };    // the next save after the recovery
//   const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
//   zel_test::expect_no_power_loss_faults(r);
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folder_tree.h"
#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "tests/support/kill_loop.h"
#include "tests/support/ledger_check.h"
#include "tests/support/table_checks.h"

namespace zel_test {

// What a check after a loss found wrong, by kind.
enum class LossFault {
    Other,             // neither as before the work nor as after it, a recovery that threw, ...
    CommitNotRedone,   // the headers stand as after the work, the lots it wrote do not (the
                       // journal's work reached the disk in part and the recovery did not redo
                       // the rest)
    TagsApart,         // a tag disagrees with its table after the recovery
    ToldLost,          // what the work told as saved is not all there after the loss
    LaterSaveRefused,  // the next save after the recovery fails
    WorkFilesLeft,     // a journal's own file (one made ahead for the next save) left damaged
};
inline const char* loss_fault_name(LossFault k) {
    switch (k) {
        case LossFault::Other: return "other";
        case LossFault::CommitNotRedone: return "commit-not-redone";
        case LossFault::TagsApart: return "tags-apart";
        case LossFault::ToldLost: return "told-lost";
        case LossFault::LaterSaveRefused: return "later-save-refused";
        case LossFault::WorkFilesLeft: return "work-files-left";
    }
    return "?";
}

// Faults of a kind set false here are known and being mended: a sweep that meets them tells
// them on stderr and passes, and the test made to show the kind at one point is skipped. Each
// is set true once its mend is in. ZEL_POWER_LOSS_STRICT=1 in the environment fails on every
// kind, ZEL_POWER_LOSS_STRICT=<name>[,<name>...] on those named (loss_fault_name).
inline constexpr bool kFailOnCommitNotRedone = true;
inline constexpr bool kFailOnTagsApart = true;
inline constexpr bool kFailOnToldLost = true;
inline constexpr bool kFailOnLaterSaveRefused = true;
// Found by the sweeps besides those four: the journal's tables made ahead for the next save
// (TRANNOW*) left half-written by a loss, which the next save makes anew.
inline constexpr bool kFailOnWorkFilesLeft = false;

inline bool loss_fault_fails(LossFault k) {
    if (const char* s = std::getenv("ZEL_POWER_LOSS_STRICT")) {
        const std::string strict = s;
        if (strict == "1") return true;
        if (("," + strict + ",").find(std::string(",") + loss_fault_name(k) + ",") !=
            std::string::npos)
            return true;
    }
    switch (k) {
        case LossFault::Other: return true;
        case LossFault::CommitNotRedone: return kFailOnCommitNotRedone;
        case LossFault::TagsApart: return kFailOnTagsApart;
        case LossFault::ToldLost: return kFailOnToldLost;
        case LossFault::LaterSaveRefused: return kFailOnLaterSaveRefused;
        case LossFault::WorkFilesLeft: return kFailOnWorkFilesLeft;
    }
    return true;
}

// Whether the sweeps lose power at every change in every state (ZEL_POWER_LOSS_FULL=1), not only
// at a sample of the points for the states that differ at each write.
inline bool power_loss_full() {
    const char* s = std::getenv("ZEL_POWER_LOSS_FULL");
    return s && std::string(s) == "1";
}

// One loss, as the check sees it.
struct PowerLossLoop {
    // The prepared data folder (the root of the enterprises' folders): its state now is the
    // state before the work, taken as on the disk.
    std::string folder;
    // In the child, before its changes are written down: the start that is not the work's own
    // (the run's settings, its tables opened).
    std::function<void()> open;
    // In the child, watched: the work; true when it told the operator it is saved.
    std::function<bool()> work;
    // Here, on what the loss left: the next start as far as its main menu (its recovery, the
    // tables opened). An exception is a fault.
    std::function<void()> recover;
    // Here, after the recovery: the records the work changes, compared with the state before the
    // work and the state after it (a kill-free run's). Fields that the work may leave either way
    // while it is not yet told (a posting that the next start undoes, to be made again) are left
    // out here and given to told_state.
    std::function<TablesState()> state;
    // The full state, compared with the one after the work once the work told its end (empty:
    // state).
    std::function<TablesState()> told_state;
    // Optional: what else must hold after the recovery; each problem it answers is a fault of
    // the kind Other.
    std::function<std::vector<std::string>()> more;
    // Here, after the checks: a new save through the program's path works on what the recovery
    // left (empty: not tried).
    std::function<bool()> again;
    // Optional: what else must hold after that next save (the marks a save made again of the
    // same document must leave); each problem it answers is a fault of the kind Other.
    std::function<std::vector<std::string>()> more_after_again;
    // The recovery runs the work again to its end (a run over many documents, which the next
    // run finishes): every loss must then leave the state after the work.
    bool resumed = false;
    // The document's header table and the lots' table (their aliases in `state`): the document
    // standing with records the work added to the lots missing is a commit not redone.
    std::string header_alias = "naglowek";
    std::string lots_alias = "stan_mag";
    // Sampled (unless ZEL_POWER_LOSS_FULL=1): the states that keep unforced changes in part are
    // checked at every `step`-th point, each forcing under way done alone (or all but it) only
    // just before the first of them ends; nothing unforced and all under way done at every point.
    int step = 12;
    // Sampled as well (unless ZEL_POWER_LOSS_FULL=1 or a pick is given): the states of a point
    // at every `stride`-th point only, the point the work told its end and those after it always.
    // Consecutive points mostly leave the same folders (the disk changes at a forcing's end), so
    // every third point still meets most of the distinct ones at a third of the time.
    int stride = 3;
    // Files of a device kept in the folder past the file layer and only appended to (a fiscal
    // printer's journal), by path from the folder: the device keeps them through the station's
    // loss of power, so each loss finds them as long as they were when the work reached it.
    std::vector<std::string> device_files;
    // Faults of the kind Other that this sweep meets and nobody has mended yet: named here, they
    // are told on stderr and do not fail the sweep (unless ZEL_POWER_LOSS_STRICT says so). Empty
    // once they are mended.
    std::string unmended;
    // Faults of one of the kinds below that this sweep still meets where the others are mended,
    // each named with what is left: told on stderr, not failing (unless ZEL_POWER_LOSS_STRICT
    // says so). Empty once they are mended.
    std::map<LossFault, std::string> unmended_kinds;
    // Optional: the losses to check, of all the sweep would (a test of one loss): the point,
    // the state's name, the files and folders whose forcing is under way there (by path from
    // the folder), and the file of the change the point comes before (empty after the work).
    struct Loss {
        int point;
        const std::string& state;
        const std::vector<std::string>& under_way;
        const std::string& next;
    };
    std::function<bool(const Loss&)> pick;
    // The ledger's rules (tests/e2e/ledger_check.py) of the folder after each recovery against
    // the folder before the work; rules left out (e.g. "movement" for a run that is no document).
    bool ledger = true;
    std::vector<std::string> ledger_skip;
};

struct PowerLossResult {
    int changes = 0;       // the work's changes to files (each write, cut, forcing's start, ...)
    int moments = 0;       // the points a loss comes at: before each change and each forcing's
                           // end, and after the work
    int points = 0;        // the losses checked (points times states, the same folder once)
    int folders = 0;       // different folders a loss left, each recovered and checked
    int saved_points = 0;  // losses after which the document stood
    int reused = 0;        // ledger checks and next saves answered from an earlier recovery
                           // that left the same folder
    int told_at = 0;       // the first point after the work told its end (0: never told)
    // Files the work changed past the file layer (so that their changes are taken as never
    // forced): a process's own files (a log, its settings, its work table) and any other.
    std::vector<std::string> past_layer;
    std::map<LossFault, std::vector<std::string>> faults;
    std::map<LossFault, int> fault_count;  // the losses that met each kind (faults keeps 40)
    std::string unmended;                   // as the loop's
    std::map<LossFault, std::string> unmended_kinds;  // as the loop's
    bool has(LossFault k) const { return faults.count(k) != 0; }
};

namespace power_loss_detail {

// What differs between two states, table by table: how many rows each holds that the other does
// not, and the first of them (shortened).
inline std::string rows_difference(const TablesState& got, const TablesState& want) {
    std::string out;
    const auto cut = [](std::string r) {
        while (r.find("  ") != std::string::npos) r.erase(r.find("  "), 1);
        return r.size() > 160 ? r.substr(0, 160) + "..." : r;
    };
    std::set<std::string> tables;
    for (const auto& [t, rows] : got.rows) tables.insert(t);
    for (const auto& [t, rows] : want.rows) tables.insert(t);
    for (const std::string& t : tables) {
        const auto g = got.rows.find(t), w = want.rows.find(t);
        const std::multiset<std::string> none;
        const auto& gr = g == got.rows.end() ? none : g->second;
        const auto& wr = w == want.rows.end() ? none : w->second;
        if (gr == wr) continue;
        std::vector<std::string> extra, missing;
        std::set_difference(gr.begin(), gr.end(), wr.begin(), wr.end(), std::back_inserter(extra));
        std::set_difference(wr.begin(), wr.end(), gr.begin(), gr.end(),
                            std::back_inserter(missing));
        out += t + ":";
        if (!missing.empty() && !extra.empty()) {
            // Where the first two differ: the field's place and both values.
            const std::string& a = missing[0];
            const std::string& b = extra[0];
            size_t field = 0, at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at]) field += a[at++] == '|';
            const size_t start = a.rfind('|', at == 0 ? 0 : at - 1);
            const size_t from = start == std::string::npos ? 0 : start + 1;
            out += " field " + std::to_string(field + 1) + " [" + cut(a.substr(from, a.find('|', from) - from)) +
                   "] where after the loss [" + cut(b.substr(from, b.find('|', from) - from)) + "];";
        }
        if (!missing.empty())
            out += " " + std::to_string(missing.size()) + " row(s) missing, as [" +
                   cut(missing[0]) + "]";
        if (!extra.empty())
            out += " " + std::to_string(extra.size()) + " row(s) more, as [" + cut(extra[0]) + "]";
        out += "; ";
    }
    return out;
}

enum RecKind : uint8_t {
    kWrite,
    kSync,
    kTruncate,
    kCreate,
    kRemove,
    kRename,
    kSyncFolder,
    kSyncEnd,
    kFolderEnd,
    kTold,
};

struct Rec {
    uint8_t kind = 0;
    uint64_t ino = 0;
    uint64_t off = 0;
    uint64_t size = 0;
    std::string path, to, bytes;
    std::vector<int64_t> devices;  // the device files' sizes then (-1: none)
};

// The device files the child notes the sizes of (full paths).
inline std::vector<std::string>& device_paths() {
    static auto* paths = new std::vector<std::string>;
    return *paths;
}

// --- the child's log ------------------------------------------------------------------------

inline int& log_fd() {
    static int fd = -1;
    return fd;
}
inline std::mutex& log_lock() {
    static auto* m = new std::mutex;
    return *m;
}

// The path with its folder's links resolved (the file itself may be gone or not yet made).
inline std::string real_path(const std::string& p) {
    const size_t slash = p.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : p.substr(0, slash ? slash : 1);
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    char buf[PATH_MAX];
    if (!::realpath(folder.c_str(), buf)) return p;
    const std::string f = buf;
    return name.empty() ? f : (f == "/" ? "" : f) + "/" + name;
}
inline std::string real_folder(const std::string& p) {
    char buf[PATH_MAX];
    return ::realpath(p.c_str(), buf) ? std::string(buf) : p;
}
inline uint64_t ino_of_fd(int fd) {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}
inline uint64_t ino_of_path(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

inline void put_u64(std::string& out, uint64_t v) { out.append(reinterpret_cast<char*>(&v), 8); }
inline void put_text(std::string& out, const std::string& s) {
    put_u64(out, s.size());
    out += s;
}

inline void log_rec(const Rec& r) {
    std::string out;
    out += static_cast<char>(r.kind);
    put_u64(out, r.ino);
    put_u64(out, r.off);
    put_u64(out, r.size);
    put_text(out, r.path);
    put_text(out, r.to);
    put_text(out, r.bytes);
    put_u64(out, device_paths().size());
    for (const std::string& p : device_paths()) {
        struct stat st {};
        put_u64(out, ::stat(p.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size)
                                                 : ~uint64_t{0});
    }
    std::lock_guard<std::mutex> g(log_lock());
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t w = ::write(log_fd(), out.data() + done, out.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) std::abort();  // a log cut short would make the losses a lie
        done += static_cast<size_t>(w);
    }
}

inline void note_change(const platform::fileio::FileEvent& e) {
    using K = platform::fileio::FileEvent::Kind;
    const int saved_errno = errno;
    Rec r;
    const std::string given = e.path ? *e.path : std::string();
    switch (e.kind) {
        case K::Write:
            r.kind = kWrite;
            r.ino = ino_of_fd(e.fd);
            r.path = given;
            r.off = e.off;
            r.bytes.assign(static_cast<const char*>(e.bytes), e.n);
            break;
        case K::Truncate:
            r.kind = kTruncate;
            r.ino = ino_of_fd(e.fd);
            r.path = given;
            r.off = e.off;
            break;
        case K::Create: {
            r.kind = kCreate;
            struct stat st {};
            if (::fstat(e.fd, &st) == 0) {
                r.ino = static_cast<uint64_t>(st.st_ino);
                r.size = static_cast<uint64_t>(st.st_size);
            }
            r.path = real_path(given);
            break;
        }
        case K::Remove:
            r.kind = kRemove;
            r.path = real_path(given);
            r.ino = ino_of_path(r.path);
            break;
        case K::Rename:
            r.kind = kRename;
            r.path = real_path(given);
            r.to = real_path(*e.to);
            r.ino = ino_of_path(r.path);
            break;
        case K::Sync:
            r.kind = kSync;
            r.ino = ino_of_fd(e.fd);
            r.path = given;
            break;
        case K::SyncFolder:
            r.kind = kSyncFolder;
            r.path = real_folder(given);
            break;
    }
    log_rec(r);
    errno = saved_errno;
}

inline void note_end(const platform::fileio::FileEvent& e) {
    const int saved_errno = errno;
    Rec r;
    if (e.kind == platform::fileio::FileEvent::Kind::SyncFolder) {
        r.kind = kFolderEnd;
        r.path = real_folder(*e.path);
    } else {
        r.kind = kSyncEnd;
        r.ino = ino_of_fd(e.fd);
        r.path = e.path ? *e.path : std::string();
    }
    log_rec(r);
    errno = saved_errno;
}

inline bool read_log(const std::string& path, std::vector<Rec>& out) {
    std::string all;
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        char buf[1 << 16];
        for (;;) {
            const ssize_t r = ::read(fd, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            all.append(buf, static_cast<size_t>(r));
        }
        ::close(fd);
    }
    size_t at = 0;
    const auto u64 = [&](uint64_t& v) {
        if (at + 8 > all.size()) return false;
        std::memcpy(&v, all.data() + at, 8);
        at += 8;
        return true;
    };
    const auto text = [&](std::string& s) {
        uint64_t n = 0;
        if (!u64(n) || at + n > all.size()) return false;
        s.assign(all, at, n);
        at += n;
        return true;
    };
    while (at < all.size()) {
        Rec r;
        r.kind = static_cast<uint8_t>(all[at++]);
        uint64_t devices = 0;
        if (!u64(r.ino) || !u64(r.off) || !u64(r.size) || !text(r.path) || !text(r.to) ||
            !text(r.bytes) || !u64(devices))
            return false;
        for (uint64_t i = 0; i < devices; ++i) {
            uint64_t n = 0;
            if (!u64(n)) return false;
            r.devices.push_back(static_cast<int64_t>(n));
        }
        out.push_back(std::move(r));
    }
    return true;
}

// --- the disk's model -----------------------------------------------------------------------

struct Op {
    bool cut = false;
    uint64_t off = 0;
    std::string bytes;
};
inline void apply_op(const Op& op, std::string& s) {
    if (op.cut) {
        s.resize(op.off, '\0');
        return;
    }
    if (s.size() < op.off + op.bytes.size()) s.resize(op.off + op.bytes.size(), '\0');
    std::memcpy(s.data() + op.off, op.bytes.data(), op.bytes.size());
}

struct Inode {
    uint64_t ino = 0;
    std::vector<Op> ops;       // every change of its bytes since the work started
    size_t durable = 0;        // the first `durable` of them are on the disk
    std::string on_disk;       // its bytes on the disk
    std::string now;           // its bytes as the system holds them
    std::string with(size_t n) const {  // its bytes on the disk with the first n changes
        std::string s = on_disk;
        for (size_t i = durable; i < n && i < ops.size(); ++i) apply_op(ops[i], s);
        return s;
    }
};

inline std::string parent_of(const std::string& p) { return p.substr(0, p.rfind('/')); }

// A folder as a loss leaves it: its files (by path from the root) and their bytes.
using Image = std::map<std::string, std::string>;

class Disk {
  public:
    // The folder before the work: its files' bytes and identities (read with them).
    Disk(const std::string& root, const Image& before, const std::map<std::string, uint64_t>& inos)
        : root_(root) {
        for (const auto& [rel, bytes] : before) {
            const std::string p = root_ + "/" + rel;
            const auto ino = inos.find(rel);
            const int id = make(ino == inos.end() ? 0 : ino->second);
            files_[id].on_disk = files_[id].now = bytes;
            now_names_[p] = disk_names_[p] = id;
        }
    }

    // Plays one change over the model.
    void play(const Rec& r) {
        switch (r.kind) {
            case kWrite:
            case kTruncate: {
                if (!under(r.path)) return;
                Inode& f = files_[by_ino(r.ino, r.path)];
                Op op;
                op.cut = r.kind == kTruncate;
                op.off = r.off;
                op.bytes = r.bytes;
                apply_op(op, f.now);
                f.ops.push_back(std::move(op));
                return;
            }
            case kCreate: {
                if (!under(r.path)) return;
                const auto it = now_names_.find(r.path);
                if (it != now_names_.end() && files_[it->second].ino == r.ino) {
                    Inode& f = files_[it->second];
                    if (r.size == 0 && !f.now.empty()) {  // opened to be emptied
                        Op op;
                        op.cut = true;
                        apply_op(op, f.now);
                        f.ops.push_back(op);
                    }
                    return;
                }
                now_names_[r.path] = make(r.ino);
                return;
            }
            case kRemove:
                if (under(r.path)) now_names_.erase(r.path);
                return;
            case kRename: {
                if (!under(r.path) && !under(r.to)) return;
                const auto it = now_names_.find(r.path);
                const int id = it != now_names_.end() ? it->second : by_ino(r.ino, r.path);
                if (it != now_names_.end()) now_names_.erase(it);
                if (under(r.to)) now_names_[r.to] = id;
                return;
            }
            case kSync: {
                if (!under(r.path)) return;
                const int id = by_ino(r.ino, r.path);
                size_t& start = forcing_[id];
                start = std::max(start, files_[id].ops.size());
                return;
            }
            case kSyncEnd: {
                if (!under(r.path)) return;
                const int id = by_ino(r.ino, r.path);
                const auto it = forcing_.find(id);
                if (it == forcing_.end()) return;
                Inode& f = files_[id];
                if (it->second > f.durable) {
                    f.on_disk = f.with(it->second);
                    f.durable = it->second;
                }
                forcing_.erase(it);
                return;
            }
            case kSyncFolder:
                if (r.path == root_ || under(r.path)) folder_forcing_[r.path] = names_in(r.path);
                return;
            case kFolderEnd: {
                const auto it = folder_forcing_.find(r.path);
                if (it == folder_forcing_.end()) return;
                set_names(disk_names_, r.path, it->second);
                folder_forcing_.erase(it);
                return;
            }
            default:
                return;
        }
    }

    // The forcings under way, as the states name them.
    std::vector<std::string> under_way() const {
        std::vector<std::string> out;
        for (const auto& [id, start] : forcing_) out.push_back("file " + std::to_string(id));
        for (const auto& [folder, names] : folder_forcing_) out.push_back("folder " + folder);
        return out;
    }
    std::string under_way_name(const std::string& item) const {
        if (item.rfind("file ", 0) == 0) {
            const int id = std::stoi(item.substr(5));
            for (const auto& [p, i] : now_names_)
                if (i == id) return relative(p);
            return item;
        }
        const std::string folder = item.substr(7);
        return "folder " + (folder == root_ ? std::string(".") : relative(folder));
    }

    // How much of the unforced changes a state keeps.
    enum class Kept { None, Half, Data };
    // The folder a loss leaves now: the forcings under way in `done` ended, the unforced changes
    // kept as `kept` says.
    Image image(const std::set<std::string>& done, Kept kept, bool names_kept = false) const {
        std::map<std::string, int> names = names_kept ? now_names_ : disk_names_;
        for (const auto& [folder, snap] : folder_forcing_)
            if (done.count("folder " + folder)) set_names(names, folder, snap);
        Image out;
        for (const auto& [p, id] : names) {
            const Inode& f = files_[id];
            size_t upto = f.durable;
            if (const auto it = forcing_.find(id);
                it != forcing_.end() && done.count("file " + std::to_string(id)))
                upto = std::max(upto, it->second);
            if (kept == Kept::Half)
                upto += (f.ops.size() - upto + 1) / 2;
            else if (kept == Kept::Data)
                upto = f.ops.size();
            out[relative(p)] = f.with(upto);
        }
        return out;
    }
    // The folder a loss leaves while the forcings of `items` (files under way) have put only the
    // first page of each on the disk: a forcing writes a file's pages in no set order, so a
    // table's header may reach the disk ahead of the records its count names. A file's size on
    // the disk is what it was, unless that page lengthens it; the other forcings under way made
    // nothing.
    Image image_first_pages(const std::set<std::string>& items) const {
        constexpr size_t kPage = 4096;
        Image out = image({}, Kept::None);
        for (const auto& [p, id] : disk_names_) {
            const auto it = forcing_.find(id);
            if (it == forcing_.end() || !items.count("file " + std::to_string(id))) continue;
            const Inode& f = files_[id];
            const std::string forced = f.with(it->second);
            std::string kept = f.on_disk;
            const size_t page = std::min(kPage, forced.size());
            if (kept.size() < page) kept.resize(page, '\0');
            std::memcpy(kept.data(), forced.data(), page);
            out[relative(p)] = std::move(kept);
        }
        return out;
    }
    // Whether some file named on the disk has changes not on it.
    bool unforced() const {
        for (const auto& [p, id] : disk_names_)
            if (files_[id].durable < files_[id].ops.size()) return true;
        return false;
    }
    // The folder as the system holds it now (what a kill leaves).
    Image now() const {
        Image out;
        for (const auto& [p, id] : now_names_) out[relative(p)] = files_[id].now;
        return out;
    }

    // A path by its place in the folder (as it is when outside it).
    std::string relative_name(const std::string& p) const { return under(p) ? relative(p) : p; }

  private:
    bool under(const std::string& p) const {
        return p.size() > root_.size() + 1 && p.compare(0, root_.size(), root_) == 0 &&
               p[root_.size()] == '/';
    }
    std::string relative(const std::string& p) const { return p.substr(root_.size() + 1); }
    int make(uint64_t ino) {
        Inode f;
        f.ino = ino;
        files_.push_back(std::move(f));
        const int id = static_cast<int>(files_.size()) - 1;
        if (ino) by_ino_[ino] = id;
        return id;
    }
    // The file of a change by its identity; one the log never saw made (made by other means)
    // is taken as new, empty on the disk and named only as the system names it.
    int by_ino(uint64_t ino, const std::string& path) {
        if (const auto it = by_ino_.find(ino); ino && it != by_ino_.end()) return it->second;
        const int id = make(ino);
        if (!now_names_.count(path)) now_names_[path] = id;
        return id;
    }
    std::map<std::string, int> names_in(const std::string& folder) const {
        std::map<std::string, int> out;
        for (const auto& [p, id] : now_names_)
            if (parent_of(p) == folder) out[p] = id;
        return out;
    }
    static void set_names(std::map<std::string, int>& names, const std::string& folder,
                          const std::map<std::string, int>& snap) {
        for (auto it = names.begin(); it != names.end();)
            it = parent_of(it->first) == folder ? names.erase(it) : std::next(it);
        names.insert(snap.begin(), snap.end());
    }

    std::string root_;
    std::vector<Inode> files_;
    std::map<uint64_t, int> by_ino_;
    std::map<std::string, int> now_names_, disk_names_;
    std::map<int, size_t> forcing_;  // files being forced: their changes when it started
    std::map<std::string, std::map<std::string, int>> folder_forcing_;
};

// --- the folder -----------------------------------------------------------------------------

inline bool read_bytes(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[1 << 16];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    ::close(fd);
    return true;
}

// The name of a file met walking the folder `root`, from that folder. The walk makes each path
// by putting the entry's name after the folder's as given, so the name is what follows it; the
// standard library's relative() would resolve both through the disk (a system call for each
// part of each path) for the same answer in these folders, which hold no links.
inline std::string name_under(const std::string& root, const std::filesystem::path& p) {
    const std::string s = p.string();
    const size_t skip = root.size() + (!root.empty() && root.back() == '/' ? 0 : 1);
    if (s.size() <= skip || s.compare(0, root.size(), root) != 0)
        return std::filesystem::relative(p, root).string();
    return s.substr(skip);
}

inline Image read_folder(const std::string& root,
                         std::map<std::string, uint64_t>* inos = nullptr) {
    namespace fs = std::filesystem;
    Image out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) {
            const std::string rel = name_under(root, e.path());
            read_bytes(e.path().string(), out[rel]);
            if (inos) (*inos)[rel] = ino_of_path(e.path().string());
        }
    return out;
}

// Makes the folder hold the image: its files with their bytes, nothing else (empty folders kept).
inline void put_image(const std::string& root, const Image& image) {
    namespace fs = std::filesystem;
    platform::db::areas().close_all();
    std::vector<fs::path> gone;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && !image.count(name_under(root, e.path())))
            gone.push_back(e.path());
    for (const fs::path& p : gone) fs::remove(p);
    std::string now;
    for (const auto& [rel, bytes] : image) {
        const std::string p = root + "/" + rel;
        if (read_bytes(p, now) && now == bytes) continue;
        fs::create_directories(fs::path(p).parent_path());
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot make " + p);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ::close(fd);
                throw std::runtime_error("cannot write " + p);
            }
            done += static_cast<size_t>(w);
        }
        ::close(fd);
    }
}

// The standard library's hash of the bytes (compiled optimised in the library, where a loop of our
// own runs unoptimised under the sanitizers: the sweeps hash every state of every point, and a
// byte-at-a-time loop was a third of their time), each file's name, length and bytes in turn.
inline uint64_t image_hash(const Image& image) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull + 0x9e3779b97f4a7c15ull; };
    const std::hash<std::string_view> bytes_hash;
    for (const auto& [rel, bytes] : image) {
        mix(bytes_hash(rel));
        mix(bytes.size());
        mix(bytes_hash(bytes));
    }
    return h;
}

using zel_test::ledger_line;
using zel_test::ledger_violations;
using zel_test::LedgerReader;

// Runs the work in a forked child with every change written down in the log. The child's start
// (loop.open) is made first and not written down: `opened` runs here once it is made (the folder
// is read as the disk holds it then), and the work goes on after it.
inline bool run_watched(const PowerLossLoop& loop, const std::string& log,
                        const std::function<void()>& opened) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) {
        ADD_FAILURE() << "no pipe for the watched work";
        return false;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        int code = 0;
        try {
            if (loop.open) loop.open();
            // What the start wrote is on the disk before the work: the state the losses start from.
            // The file layer takes it so as well: the files this process (and the parent it was
            // forked from, over the tests and losses it ran) wrote and did not force would be
            // forced again by the work, their forcings differing from run to run and moving the
            // work's loss points.
            ::sync();
            platform::fileio::take_all_as_forced();
            char c = 1;
            if (::write(up[1], &c, 1) != 1 || ::read(down[0], &c, 1) != 1) _exit(6);
            log_fd() = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC,
                              0600);
            if (log_fd() < 0) _exit(5);
            for (const std::string& f : loop.device_files)
                device_paths().push_back(real_folder(loop.folder) + "/" + f);
            platform::fileio::watch_forcing_ends(&note_end);
            platform::fileio::watch_files(&note_change);
            const bool told = loop.work();
            platform::fileio::watch_files(nullptr);
            platform::fileio::watch_forcing_ends(nullptr);
            if (told) {
                Rec r;
                r.kind = kTold;
                log_rec(r);
            }
            code = told ? 0 : 3;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            code = 4;
        } catch (...) {
            code = 4;
        }
        // Nothing more of the process's: its tables are left as a power loss leaves them.
        _exit(code);
    }
    ::close(down[0]);
    ::close(up[1]);
    char c = 0;
    const bool started = ::read(up[0], &c, 1) == 1;
    if (started) opened();
    c = 1;
    if (started && ::write(down[1], &c, 1) != 1) ADD_FAILURE() << "the watched work is gone";
    ::close(down[1]);
    ::close(up[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(started && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the watched work ended with status " << status;
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace power_loss_detail

// Loses power at each point of the work, in each state; answers what the checks found. The folder is given back as it was prepared.
inline PowerLossResult lose_power_at_every_change(const PowerLossLoop& loop) {
    namespace fs = std::filesystem;
    namespace d = power_loss_detail;
    using Kept = d::Disk::Kept;
    PowerLossResult result;
    result.unmended = loop.unmended;
    result.unmended_kinds = loop.unmended_kinds;
    platform::db::areas().close_all();
    const std::string root = d::real_folder(loop.folder);
    const std::string before_copy = root + "-before-loss";
    const std::string log = root + "-changes.log";
    struct Tidy {
        std::string root, copy, log;
        d::Image prepared;
        ~Tidy() {
            std::error_code ec;
            try {
                d::put_image(root, prepared);
            } catch (...) {
            }
            zel_test::remove_tree(copy, ec);
            fs::remove(log, ec);
        }
    } tidy{root, before_copy, log, d::read_folder(root)};

    const auto started = std::chrono::steady_clock::now();
    // The folder as the child's start left it, before the work.
    d::Image before;
    std::map<std::string, uint64_t> inos;
    const auto opened = [&] {
        before = d::read_folder(root, &inos);
        zel_test::remove_tree(before_copy);
        zel_test::copy_tree(root, before_copy);
    };
    if (!d::run_watched(loop, log, opened)) return result;
    std::vector<d::Rec> recs;
    if (!d::read_log(log, recs)) {
        ADD_FAILURE() << "the log of the work's changes cannot be read";
        return result;
    }
    // The moments a loss comes at: before each change and before each forcing's end (a forcing
    // still under way), and where the work told its end.
    std::vector<size_t> point_at;  // the record each point comes before
    for (size_t i = 0; i < recs.size(); ++i) {
        const uint8_t k = recs[i].kind;
        if (k == d::kTold) {
            result.told_at = static_cast<int>(point_at.size()) + 1;
            continue;
        }
        point_at.push_back(i);
        if (k != d::kSyncEnd && k != d::kFolderEnd) ++result.changes;
    }
    result.moments = static_cast<int>(point_at.size()) + 1;

    d::Image after_work;  // the folder as the work left it
    // What the system holds after the work must be the folder as it stands: else a change was
    // made past the file layer and the losses would not be what a disk leaves.
    {
        d::Disk disk(root, before, inos);
        for (const d::Rec& r : recs) disk.play(r);
        const d::Image now = disk.now(), real = d::read_folder(root);
        after_work = real;
        for (const auto& [rel, bytes] : real) {
            const auto it = now.find(rel);
            const bool device = std::find(loop.device_files.begin(), loop.device_files.end(),
                                          rel) != loop.device_files.end();
            if (!device && (it == now.end() || it->second != bytes))
                result.past_layer.push_back(rel + " changed");
        }
        for (const auto& [rel, bytes] : now)
            if (!real.count(rel)) result.past_layer.push_back(rel + " removed");
        for (const std::string& p : result.past_layer)
            std::fprintf(stderr, "power loss: %s past the file layer (taken as never forced)\n",
                         p.c_str());
    }

    const auto fault = [&](LossFault k, const std::string& where, const std::string& what) {
        ++result.fault_count[k];
        auto& list = result.faults[k];
        if (list.size() < 40) list.push_back(where + ": " + what);
    };
    // The problems of one loss, each kind told once with its first problem and their number.
    const auto faults_of = [&](const std::vector<std::pair<LossFault, std::string>>& found,
                               const std::string& where) {
        std::map<LossFault, std::pair<std::string, int>> by_kind;
        for (const auto& [k, what] : found) {
            auto& e = by_kind[k];
            if (e.second++ == 0) e.first = what;
        }
        for (const auto& [k, e] : by_kind)
            fault(k, where,
                  e.first + (e.second > 1 ? " (and " + std::to_string(e.second - 1) + " more)"
                                          : std::string()));
    };
    struct Timing {
        double recover = 0, checks = 0, ledger = 0, again = 0;
    } took;
    const auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };

    // One folder a loss left: recovered and checked. Answers the state after the recovery (and
    // whether it could be taken).
    struct Outcome {
        bool ok = false;
        TablesState state, told_state;
        std::vector<std::pair<LossFault, std::string>> faults;
    };
    // What the work's own fixture breaks whichever way the loss went (found before the work or
    // after it as well) is not the loss's.
    std::set<std::string> baseline;
    // The checks on the tables the recovery left open: the state, the tags, the loop's own.
    const auto check_recovered = [&](Outcome& o) {
        o.state = loop.state();
        o.told_state = loop.told_state ? loop.told_state() : o.state;
        o.ok = true;
        for (int n = 1; n <= platform::db::areas().highest_used(); ++n)
            if (platform::db::WorkArea* w = platform::db::areas().area(n))
                for (const std::string& p : tag_disagreements(*w))
                    o.faults.push_back({LossFault::TagsApart, p});
        if (loop.more)
            for (const std::string& p : loop.more()) o.faults.push_back({LossFault::Other, p});
        platform::db::areas().close_all();
    };
    d::LedgerReader ledger_reader;
    // By the folder a recovery left: the ledger's rules it breaks (before the fixture's own are
    // left out), and the problems of the next save on it.
    std::map<uint64_t, std::vector<std::string>> ledger_seen;
    std::map<uint64_t, std::vector<std::pair<LossFault, std::string>>> again_seen;
    const auto check_image = [&](const d::Image& image, bool with_ledger) {
        Outcome o;
        auto t = std::chrono::steady_clock::now();
        d::put_image(root, image);
        const bool fatal_before = ::testing::Test::HasFatalFailure();
        try {
            loop.recover();
        } catch (const std::exception& e) {
            o.faults.push_back({LossFault::Other, std::string("the start failed: ") + e.what()});
            platform::db::areas().close_all();
            return o;
        }
        if (!fatal_before && ::testing::Test::HasFatalFailure()) {
            o.faults.push_back({LossFault::Other, "the start failed (see the failure above)"});
            platform::db::areas().close_all();
            return o;
        }
        took.recover += since(t);
        t = std::chrono::steady_clock::now();
        try {
            check_recovered(o);
        } catch (const std::exception& e) {
            o.ok = false;
            o.faults.push_back({LossFault::Other, std::string("after the start: ") + e.what()});
            platform::db::areas().close_all();
        }
        took.checks += since(t);
        // The ledger and the next save read nothing but the folder: a recovery that left the
        // folder byte for byte as an earlier one did (its tables closed) gets that one's answers.
        const uint64_t left = d::image_hash(d::read_folder(root));
        t = std::chrono::steady_clock::now();
        if (loop.ledger && with_ledger) {
            auto broken = ledger_seen.find(left);
            if (broken == ledger_seen.end())
                broken = ledger_seen
                             .emplace(left, d::ledger_violations(before_copy, root,
                                                                 loop.ledger_skip, &ledger_reader))
                             .first;
            else
                ++result.reused;
            for (const std::string& v : broken->second)
                if (!baseline.count(v))
                    o.faults.push_back({v.find("/TRANNOW") != std::string::npos
                                            ? LossFault::WorkFilesLeft
                                        : v.rfind("index:", 0) == 0 ? LossFault::TagsApart
                                                                    : LossFault::Other,
                                        v});
        }
        took.ledger += since(t);
        t = std::chrono::steady_clock::now();
        if (loop.again) {
            if (const auto a = again_seen.find(left); a != again_seen.end()) {
                o.faults.insert(o.faults.end(), a->second.begin(), a->second.end());
                ++result.reused;
                took.again += since(t);
                return o;
            }
            const size_t own = o.faults.size();
            bool saved = false;
            try {
                saved = loop.again();
            } catch (const std::exception& e) {
                o.faults.push_back({LossFault::LaterSaveRefused, e.what()});
            }
            if (!saved) o.faults.push_back({LossFault::LaterSaveRefused, "the next save failed"});
            if (saved && loop.more_after_again) {
                try {
                    for (const std::string& p : loop.more_after_again())
                        o.faults.push_back({LossFault::Other, "after the next save: " + p});
                } catch (const std::exception& e) {
                    o.faults.push_back(
                        {LossFault::Other, std::string("after the next save: ") + e.what()});
                }
            }
            platform::db::areas().close_all();
            again_seen.emplace(left, std::vector<std::pair<LossFault, std::string>>(
                                         o.faults.begin() + static_cast<std::ptrdiff_t>(own),
                                         o.faults.end()));
        }
        took.again += since(t);
        return o;
    };

    // The states before and after the work (the latter as a kill after its end leaves it).
    Outcome first = check_image(before, true);
    d::Disk end_disk(root, before, inos);
    for (const d::Rec& r : recs) end_disk.play(r);
    d::Image end_image = end_disk.now();
    for (const std::string& rel : loop.device_files)
        if (after_work.count(rel)) end_image[rel] = after_work.at(rel);
    Outcome last = check_image(end_image, true);
    for (Outcome* o : {&first, &last}) {
        std::vector<std::pair<LossFault, std::string>> kept;
        for (const auto& f : o->faults) {
            if (d::ledger_line(f.second))
                baseline.insert(f.second);  // a ledger rule the fixture's own data breaks
            else
                kept.push_back(f);
        }
        o->faults = std::move(kept);
    }
    for (const std::string& b : baseline)
        std::fprintf(stderr, "power loss: broken before the work or after it as well: %s\n",
                     b.c_str());
    faults_of(first.faults, "before the work");
    faults_of(last.faults, "after the work");
    if (!first.ok || !last.ok) return result;
    if (loop.resumed) {
        // The work run again after a loss before it: as after the work.
        if (!(first.state == last.state))
            fault(LossFault::Other, "before the work",
                  "the run made again is not as the run made once: " +
                      d::rows_difference(first.state, last.state));
    } else if (first.state == last.state) {
        ADD_FAILURE() << "the work changed nothing the state shows";
        return result;
    }
    // The lots the work added or changed.
    std::multiset<std::string> new_lots;
    {
        const auto b = first.state.rows.find(loop.lots_alias);
        const auto a = last.state.rows.find(loop.lots_alias);
        if (a != last.state.rows.end())
            for (const std::string& row : a->second)
                if (b == first.state.rows.end() || !b->second.count(row)) new_lots.insert(row);
    }
    const auto same_rows = [](const TablesState& x, const TablesState& y, const std::string& t) {
        const auto i = x.rows.find(t), j = y.rows.find(t);
        return (i == x.rows.end()) == (j == y.rows.end()) && (i == x.rows.end() || i->second == j->second);
    };

    std::map<uint64_t, Outcome> seen;
    const bool full = power_loss_full();
    const int step = full ? 1 : std::max(1, loop.step);
    d::Disk disk(root, before, inos);
    size_t next = 0;  // the next record to play
    bool saved_before = false;
    int saved_first_at = 0;
    const int end_point = result.moments;
    for (int point = 1; point <= end_point; ++point) {
        const size_t upto = point < end_point ? point_at[point - 1] : recs.size();
        for (; next < upto; ++next) disk.play(recs[next]);
        const bool told = result.told_at != 0 && point >= result.told_at;
        if (!full && !loop.pick && loop.stride > 1 && (point - 1) % loop.stride != 0 &&
            point != end_point && !told)
            continue;
        // The states of this point.
        std::vector<std::pair<std::string, d::Image>> states;
        states.push_back({"nothing unforced", disk.image({}, Kept::None)});
        // The system writes a folder's names out on its own (its journal's commit every few
        // seconds), ahead of the bytes of files not forced.
        states.push_back({"names kept", disk.image({}, Kept::None, true)});
        const std::vector<std::string> way = disk.under_way();
        if (!way.empty()) {
            const std::set<std::string> all(way.begin(), way.end());
            states.push_back({"all under way done", disk.image(all, Kept::None)});
            // The tables under way with their first page on the disk and nothing else of their
            // forcing (their headers ahead of their records).
            std::set<std::string> tables;
            for (const std::string& item : way) {
                const std::string name = disk.under_way_name(item);
                if (item.rfind("file ", 0) == 0 && name.size() > 4 &&
                    platform::upper_ascii(name.substr(name.size() - 4)) == ".DBF")
                    tables.insert(item);
            }
            if (!tables.empty())
                states.push_back({"first pages of the tables under way only",
                                  disk.image_first_pages(tables)});
            // Each forcing under way done on its own, or all but it: at every point in a full
            // sweep, else where the most are under way (just before the first of them ends).
            const bool ending = point < end_point && (recs[upto].kind == d::kSyncEnd ||
                                                      recs[upto].kind == d::kFolderEnd);
            const bool first_end =
                ending && (upto == 0 || (recs[upto - 1].kind != d::kSyncEnd &&
                                         recs[upto - 1].kind != d::kFolderEnd));
            if (way.size() > 1 && (full || first_end))
                for (const std::string& item : way) {
                    std::set<std::string> but = all;
                    but.erase(item);
                    states.push_back(
                        {"only " + disk.under_way_name(item) + " done", disk.image({item}, Kept::None)});
                    states.push_back(
                        {"all but " + disk.under_way_name(item) + " done", disk.image(but, Kept::None)});
                }
        }
        if ((point - 1) % step == 0 || point == end_point || told) {
            if (disk.unforced()) {
                states.push_back({"half kept", disk.image({}, Kept::Half)});
                states.push_back({"data kept", disk.image({}, Kept::Data)});
            }
        }
        bool saved_here = false;
        std::optional<LossFault> known_here;
        // The device files as the work left them at this point.
        if (!loop.device_files.empty()) {
            const std::vector<int64_t> none(loop.device_files.size(), -2);
            const std::vector<int64_t>& sizes =
                point < end_point && !recs[upto].devices.empty() ? recs[upto].devices : none;
            for (auto& [name, image] : states)
                for (size_t i = 0; i < loop.device_files.size(); ++i) {
                    const std::string& rel = loop.device_files[i];
                    const auto a = after_work.find(rel);
                    if (sizes[i] == -2) {  // after the work: as it stands
                        if (a != after_work.end()) image[rel] = a->second;
                    } else if (sizes[i] < 0 || a == after_work.end()) {
                        image.erase(rel);
                    } else {
                        image[rel] = a->second.substr(0, static_cast<size_t>(sizes[i]));
                    }
                }
        }
        std::vector<std::string> way_names;
        for (const std::string& item : disk.under_way()) way_names.push_back(disk.under_way_name(item));
        const std::string next_path =
            point < end_point ? disk.relative_name(recs[upto].path) : std::string();
        for (const auto& [name, image] : states) {
            if (loop.pick && !loop.pick({point, name, way_names, next_path})) continue;
            const uint64_t h = d::image_hash(image);
            auto it = seen.find(h);
            if (it == seen.end()) {
                // The ledger's rules (slow to read) with nothing unforced and with every
                // forcing under way done, in a full sweep in every state.
                const bool main_state = name == "nothing unforced" || name == "all under way done";
                it = seen.emplace(h, check_image(image, full || main_state)).first;
                ++result.folders;
            }
            ++result.points;
            const Outcome& o = it->second;
            const std::string where = "loss at point " + std::to_string(point) + " of " +
                                      std::to_string(end_point) + " (" + name +
                                      (told ? ", told saved" : "") + ")";
            std::vector<std::pair<LossFault, std::string>> found = o.faults;
            if (o.ok) {
                const bool absent = !loop.resumed && o.state == first.state;
                const bool whole = o.state == last.state;
                if (whole) {
                    ++result.saved_points;
                    if (name == "nothing unforced") saved_here = true;
                }
                std::multiset<std::string> lots;
                if (const auto l = o.state.rows.find(loop.lots_alias); l != o.state.rows.end())
                    lots = l->second;
                const bool lots_missing =
                    !std::includes(lots.begin(), lots.end(), new_lots.begin(), new_lots.end());
                if (!told && !absent && !whole &&
                    same_rows(o.state, last.state, loop.header_alias) && lots_missing) {
                    found.push_back({LossFault::CommitNotRedone,
                                     loop.header_alias +
                                         " stands as after the work, records the work wrote to " +
                                         loop.lots_alias +
                                         " do not; " + d::rows_difference(o.state, last.state)});
                } else if (told && !(whole && o.told_state == last.told_state)) {
                    found.push_back(
                        {LossFault::ToldLost,
                         std::string(absent ? "the document is gone" : "not all of it stands") +
                             "; " + d::rows_difference(o.told_state, last.told_state)});
                } else if (!absent && !whole) {
                    found.push_back({LossFault::Other,
                                     "neither as before the work nor as after it: against after: " +
                                         d::rows_difference(o.state, last.state) +
                                         " against before: " +
                                         d::rows_difference(o.state, first.state)});
                }
            }
            // What else goes wrong at a loss that meets a known kind follows from it (a seek by
            // a tag that misses posts a document again): told under that kind.
            const auto known = std::find_if(found.begin(), found.end(), [](const auto& f) {
                return f.first != LossFault::Other;
            });
            if (known != found.end()) {
                const LossFault k = known->first;
                if (name == "nothing unforced") known_here = k;
                for (auto& f : found)
                    if (f.first == LossFault::Other) {
                        f.first = k;
                        f.second = "(following) " + f.second;
                    }
            }
            faults_of(found, where);
        }
        // Once a loss with nothing unforced leaves the document, every later one leaves it.
        if (loop.pick) {
        } else if (saved_here && !saved_before) {
            saved_before = true;
            saved_first_at = point;
        } else if (saved_before && !saved_here) {
            fault(known_here.value_or(LossFault::Other), "loss at point " + std::to_string(point),
                  "the document stood after a loss at point " +
                      std::to_string(saved_first_at) + ", not after this one");
        }
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr,
                 "power loss: %d changes, %d points (told saved at %d), %d losses checked on %d "
                 "folders (%s), the document standing after %d; %.1f s (recoveries %.1f, "
                 "checks %.1f, ledger %.1f, next saves %.1f; %d answered from a folder met "
                 "before)\n",
                 result.changes, result.moments, result.told_at, result.points, result.folders,
                 full ? "every point"
                      : ("sampled: every " + std::to_string(std::max(1, loop.stride)) +
                         (loop.stride == 2 ? "nd" : loop.stride == 3 ? "rd" : "th") + " point, kept in part at every " +
                         std::to_string(step) + "th")
                            .c_str(),
                 result.saved_points, secs, took.recover, took.checks, took.ledger, took.again,
                 result.reused);
    return result;
}

// Fails the test on the faults of every kind that is to fail (see loss_fault_fails); the others
// are told on stderr.
inline void expect_no_power_loss_faults(const PowerLossResult& r) {
    for (const auto& [kind, list] : r.faults) {
        std::string text;
        for (const std::string& s : list) text += "\n  " + s;
        const int met = r.fault_count.count(kind) ? r.fault_count.at(kind) : 0;
        if (met > static_cast<int>(list.size()))
            text += "\n  (" + std::to_string(met - static_cast<int>(list.size())) + " more)";
        const auto left = r.unmended_kinds.find(kind);
        const std::string why = kind == LossFault::Other       ? r.unmended
                                : left != r.unmended_kinds.end() ? left->second
                                                                 : std::string();
        const bool unmended = !why.empty() && !std::getenv("ZEL_POWER_LOSS_STRICT");
        if (unmended)
            std::fprintf(stderr, "power-loss fault(s) not yet mended (%s), not failing: %zu%s\n",
                         why.c_str(), list.size(), text.c_str());
        else if (loss_fault_fails(kind))
            ADD_FAILURE() << list.size() << " power-loss fault(s) of kind "
                          << loss_fault_name(kind) << ":" << text;
        else
            std::fprintf(stderr, "known power-loss fault(s) of kind %s (not failing): %zu%s\n",
                         loss_fault_name(kind), list.size(), text.c_str());
    }
}

}  // namespace zel_test
