// A piece of work killed at each of its points in turn. Before each run the data folder is put
// back as it was prepared; the work runs in a forked process (another station) that dies at the
// n-th point; then the check runs here: the next start's recovery and what must hold after it.
// The loop ends with the first run that was not killed (the work got past its last point),
// which is checked as well.
//
//   zel_test::KillLoop loop;
//   loop.folder = dir;                       // prepared: the state every run starts from
//   loop.child = [&](int n) {                // in the child: arm the fault, do the work
//       start();
//       stock::set_journal_point_hook(zel_test::KillAt(n));
//       return save();
//   };
//   loop.check = [&](const zel_test::KillRun& run) { recover(); expect_whole_or_absent(); };
//   const int killed = zel_test::kill_at_every_point(loop);
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "folder_tree.h"
#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"

namespace zel_test {

// Counts the points a child passes and kills it at the chosen one. A copy shares the count, so
// one KillAt handed to several hooks (save steps, journal points, posting points) counts them
// together.
class KillAt {
  public:
    explicit KillAt(int n) : n_(n), seen_(std::make_shared<int>(0)) {}
    void operator()(std::string_view = {}) const {
        if (++*seen_ != n_) return;
        // A point met while the journal's commit is made on its own thread (the save goes on
        // applying meanwhile, writing nothing before the commit ends): whether the commit's mark
        // reached its file before the kill would depend on timing. The kill waits for the
        // commit, so that each point always leaves the same state.
        while (platform::fileio::commit_in_flight()) ::usleep(1000);
        raise(SIGKILL);
    }
    // For hooks that answer whether to go on.
    bool go_on(std::string_view p = {}) const {
        (*this)(p);
        return true;
    }

  private:
    int n_;
    std::shared_ptr<int> seen_;
};

// One run of the loop, as the check sees it.
struct KillRun {
    int point = 0;        // the point the child was to die at (1: the first)
    bool killed = false;  // it died (else the work ended before that point)
    int exit_code = 0;    // the child's exit code when it was not killed (0: the work succeeded)
};

struct KillLoop {
    // The prepared data folder: its state now is the state every run starts from.
    std::string folder;
    // Runs at most; the work must end unkilled before this many.
    int limit = 200;
    // In the child: arms the fault at point n and does the work; false when the work failed.
    // An exception ends the child with code 4.
    std::function<bool(int n)> child;
    // Here, after each run: the recovery and the checks. A fatal failure ends the loop.
    std::function<void(const KillRun&)> check;
    // Optional: the start of the work that is the same at every point (the run's settings,
    // the enterprise chosen), done once in a process forked for it, from which the child of
    // every point is then forked. The tables it opens are closed again before the children
    // are forked (a child would share their locks), so the child opens its own.
    std::function<void()> prepare;
    // Kills at point 1 and every `stride`-th after it (1, 1 + stride, ...), at every point when
    // the environment has ZEL_KILL_SWEEP=all: a long work's neighbouring points mostly leave the
    // same files, so the run in CI samples them and the full sweep stays one switch away.
    int stride = 1;
};

// The stride a loop's kills take: `ci_stride`, or 1 with ZEL_KILL_SWEEP=all.
inline int kill_stride(int ci_stride) {
    const char* sweep = std::getenv("ZEL_KILL_SWEEP");
    return sweep && std::string(sweep) == "all" ? 1 : std::max(1, ci_stride);
}

// The live records of some open tables, each record as its fields' values joined (memo fields
// left out): a kill check compares it with the states the work may leave, the state before the
// work and the state after it, so that anything half-done shows as a difference. Fields named
// in `ignored` (the time of a save, the day's date it stamps) are left out as well.
struct TablesState {
    std::map<std::string, std::multiset<std::string>> rows;
    bool operator==(const TablesState&) const = default;
};
inline TablesState tables_state(std::initializer_list<const char*> aliases,
                                std::initializer_list<const char*> ignored = {}) {
    TablesState s;
    for (const char* alias : aliases) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) continue;
        auto& rows = s.rows[alias];
        const auto& fields = w->table().fields();
        std::vector<bool> left_out(fields.size(), false);
        for (size_t i = 0; i < fields.size(); ++i)
            for (const char* name : ignored)
                left_out[i] = left_out[i] || platform::upper_ascii(name) == fields[i].name;
        for (uint32_t r = 1; r <= w->table().record_count(); ++r) {
            w->go_to(r);
            if (w->table().deleted()) continue;
            std::string row;
            for (size_t i = 0; i < fields.size(); ++i) {
                const auto& f = fields[i];
                if (f.type == 'M' || left_out[i]) continue;
                const platform::Value v = platform::db::field_value(*w, f.name);
                row += v.is_char()   ? v.str()
                       : v.is_num()  ? platform::str(v.num(), 20, 5)
                       : v.is_date() ? platform::dtos(v.date())
                       : v.is_log()  ? std::string(v.log() ? "T" : "F")
                                     : std::string();
                row += '|';
            }
            rows.insert(row);
        }
    }
    return s;
}
// The differences of two states, for a failure's message.
inline std::string state_difference(const TablesState& a, const TablesState& b) {
    std::string out;
    for (const auto& [table, rows] : a.rows) {
        const auto it = b.rows.find(table);
        if (it == b.rows.end() || it->second != rows) out += table + " differs; ";
    }
    return out;
}

// Puts the folder back from `base`.
inline void restore_folder(const std::string& base, const std::string& folder) {
    platform::db::areas().close_all();
    zel_test::remove_tree(folder);
    zel_test::copy_tree(base, folder);
}

namespace kill_loop_detail {

[[noreturn]] inline void folder_error(const char* what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path);
}

// A folder's tree as it stood when read: its folders and files, each with its permissions and a
// file with its bytes. The loop puts the data folder back from it before each run.
class FolderImage {
  public:
    // ok() is false when the tree holds anything but folders and regular files.
    explicit FolderImage(const std::string& path) {
        struct stat st {};
        ok_ = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!ok_) return;
        root_.folder = true;
        root_.mode = st.st_mode & 07777;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) folder_error("cannot open the folder", path);
        ok_ = read_folder(fd, path, root_);
        ::close(fd);
    }
    bool ok() const { return ok_; }

    // Makes the tree at `path` hold what the image holds, as removing it and copying the tree
    // read whole would: the same names, kinds, permissions and bytes. A file that holds its
    // bytes and permissions already is left as it is; anything else is removed and made anew.
    void put_back(const std::string& path) const {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            (st.st_mode & 07777) != root_.mode) {
            zel_test::remove_tree(path);
            if (::mkdir(path.c_str(), 0700) != 0) folder_error("cannot make the folder", path);
            make_entries(path, root_);
            if (::chmod(path.c_str(), root_.mode) != 0) folder_error("cannot set", path);
            return;
        }
        put_back_folder(path, root_);
    }

  private:
    struct Node {
        bool folder = false;
        mode_t mode = 0;  // the permission bits
        std::string bytes;
        std::map<std::string, Node> entries;
    };

    static bool read_folder(int fd, const std::string& path, Node& node) {
        for (const std::string& name : names(fd, path)) {
            const std::string at = path + "/" + name;
            struct stat st {};
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                folder_error("cannot read the status of", at);
            Node& e = node.entries[name];
            e.mode = st.st_mode & 07777;
            if (S_ISDIR(st.st_mode)) {
                e.folder = true;
                const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (sub < 0) folder_error("cannot open the folder", at);
                const bool ok = read_folder(sub, at, e);
                ::close(sub);
                if (!ok) return false;
            } else if (S_ISREG(st.st_mode)) {
                if (!read_file(fd, name, static_cast<size_t>(st.st_size) + 1, e.bytes) ||
                    e.bytes.size() != static_cast<size_t>(st.st_size))
                    folder_error("cannot read the file", at);
            } else {
                return false;
            }
        }
        return true;
    }
    // The names in the open folder fd.
    static std::vector<std::string> names(int fd, const std::string& path) {
        const int own = ::dup(fd);
        DIR* d = own < 0 ? nullptr : ::fdopendir(own);
        if (!d) {
            if (own >= 0) ::close(own);
            folder_error("cannot list the folder", path);
        }
        ::rewinddir(d);
        std::vector<std::string> out;
        while (const dirent* e = ::readdir(d)) {
            const std::string_view n = e->d_name;
            if (n != "." && n != "..") out.emplace_back(n);
        }
        ::closedir(d);
        return out;
    }
    // Up to `most` bytes of the file `name` of the folder fd into `out`; false when it cannot
    // be read.
    static bool read_file(int fd, const std::string& name, size_t most, std::string& out) {
        const int f = ::openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (f < 0) return false;
        out.resize(most);
        size_t got = 0;
        while (got < most) {
            const ssize_t r = ::read(f, out.data() + got, most - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        ::close(f);
        out.resize(got);
        return true;
    }
    void put_back_folder(const std::string& path, const Node& node) const {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) folder_error("cannot open the folder", path);
        struct Close {
            int fd;
            ~Close() { ::close(fd); }
        } close_fd{fd};
        for (const std::string& name : names(fd, path))
            if (!node.entries.count(name)) zel_test::remove_tree(path + "/" + name);
        static thread_local std::string now;
        for (const auto& [name, e] : node.entries) {
            const std::string at = path + "/" + name;
            struct stat st {};
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                const bool same_kind = e.folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
                if (same_kind && (st.st_mode & 07777) == e.mode) {
                    if (e.folder) {
                        put_back_folder(at, e);
                        continue;
                    }
                    if (static_cast<size_t>(st.st_size) == e.bytes.size() &&
                        read_file(fd, name, e.bytes.size() + 1, now) && now == e.bytes)
                        continue;
                }
                zel_test::remove_tree(at);
            }
            make(at, e);
        }
    }
    static void make(const std::string& at, const Node& e) {
        if (e.folder) {
            if (::mkdir(at.c_str(), 0700) != 0) folder_error("cannot make the folder", at);
            make_entries(at, e);
            if (::chmod(at.c_str(), e.mode) != 0) folder_error("cannot set", at);
            return;
        }
        const int f = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (f < 0) folder_error("cannot make the file", at);
        size_t done = 0;
        while (done < e.bytes.size()) {
            const ssize_t w = ::write(f, e.bytes.data() + done, e.bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ::close(f);
                folder_error("cannot write the file", at);
            }
            done += static_cast<size_t>(w);
        }
        const bool set = ::fchmod(f, e.mode) == 0;
        ::close(f);
        if (!set) folder_error("cannot set", at);
    }
    static void make_entries(const std::string& path, const Node& node) {
        for (const auto& [name, e] : node.entries) make(path + "/" + name, e);
    }

    bool ok_ = false;
    Node root_;
};

// Forces the files of the folder that this process wrote and left unforced. A forked process
// takes over its parent's note of what is unforced, so a run would force (and count among its
// changes) a file its parent wrote while the file is the one the parent wrote, and not once the
// putting back of the folder has made it anew: the points of two runs would not be the same.
inline void force_left_writes(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) paths.push_back(it->path().string());
    platform::fileio::sync_files(paths);
}

// Runs the child of point n in a fork of this process and waits for it: its wait status.
inline int run_child(const KillLoop& loop, int n) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            code = loop.child(n) ? 0 : 3;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            code = 4;
        } catch (...) {
            code = 4;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

inline bool read_all(int fd, void* p, size_t n) {
    return read(fd, p, n) == static_cast<ssize_t>(n);
}
inline bool write_all(int fd, const void* p, size_t n) {
    return write(fd, p, n) == static_cast<ssize_t>(n);
}

// The prepared process: it waits for a point, forks that point's child and answers its wait
// status, until its command pipe closes.
class Prepared {
  public:
    explicit Prepared(const KillLoop& loop) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(down[1]);
            close(up[0]);
            int ready = 0;
            try {
                loop.prepare();
                platform::db::areas().close_all();
                force_left_writes(loop.folder);
            } catch (...) {
                ready = 1;
            }
            if (!write_all(up[1], &ready, sizeof ready) || ready != 0) _exit(1);
            int n = 0;
            while (read_all(down[0], &n, sizeof n)) {
                const int status = run_child(loop, n);
                if (!write_all(up[1], &status, sizeof status)) break;
            }
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        to_ = down[1];
        from_ = up[0];
        int ready = 1;
        ok_ = read_all(from_, &ready, sizeof ready) && ready == 0;
    }
    ~Prepared() {
        if (to_ >= 0) close(to_);
        if (from_ >= 0) close(from_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    bool ok() const { return ok_; }
    // The wait status of the child of point n; -1 when the prepared process is gone.
    int run(int n) {
        int status = -1;
        if (!write_all(to_, &n, sizeof n) || !read_all(from_, &status, sizeof status)) return -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    bool ok_ = false;
};

}  // namespace kill_loop_detail

// Runs the work killed at point 1, 2, ... (every `stride`-th, see KillLoop::stride) until a run
// is not killed. Answers the points passed: the last point a run was killed at (with a stride
// of 1 the number of runs killed); a run left unkilled within the limit, or a child ending
// otherwise than by the kill or with code 0, fails the test.
inline int kill_at_every_point(const KillLoop& loop) {
    namespace fs = std::filesystem;
    const std::string base = loop.folder + "-prepared";
    platform::db::areas().close_all();
    zel_test::remove_tree(base);
    // The folder's state read once; each run's folder is put back from it, only the files the
    // last run changed made anew. A tree it cannot hold (a link in it) is copied whole instead.
    const kill_loop_detail::FolderImage image(loop.folder);
    if (!image.ok()) zel_test::copy_tree(loop.folder, base);
    struct Remove {
        std::string path;
        ~Remove() {
            std::error_code ec;
            zel_test::remove_tree(path, ec);
        }
    } remove_base{base};
    kill_loop_detail::force_left_writes(loop.folder);
    std::unique_ptr<kill_loop_detail::Prepared> prepared;
    if (loop.prepare) {
        prepared = std::make_unique<kill_loop_detail::Prepared>(loop);
        if (!prepared->ok()) {
            ADD_FAILURE() << "the work's start failed in the prepared process";
            return 0;
        }
    }
    int killed = 0;
    const int stride = kill_stride(loop.stride);
    for (int n = 1; n <= loop.limit; n += stride) {
        // The prepared process holds nothing of the folder open, so it may be put back.
        platform::db::areas().close_all();
        if (n > 1 && image.ok())
            image.put_back(loop.folder);
        else if (n > 1)
            restore_folder(base, loop.folder);
        const int status = prepared ? prepared->run(n) : kill_loop_detail::run_child(loop, n);
        KillRun run;
        run.point = n;
        run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        SCOPED_TRACE("killed at point " + std::to_string(n));
        if (!run.killed) {
            EXPECT_TRUE(WIFEXITED(status) && run.exit_code == 0)
                << "the work ended with status " << status;
        }
        loop.check(run);
        if (::testing::Test::HasFatalFailure() || !run.killed) return killed;
        killed = n;
    }
    ADD_FAILURE() << "the work was still killed at point " << loop.limit;
    return killed;
}

// A piece of work killed at each point where it changes a file: before each write it makes to
// any file, each cut, each forcing of a file or folder, each file it makes, renames or removes.
// The first round kills at every `step`-th of these changes (at every one when the environment
// has ZEL_KILL_SWEEP=all); when that skips some, a second round kills before each file made,
// renamed or removed. Each round starts from the folder `start`.
struct FileKillLoop {
    std::string folder;  // the data folder the work runs on
    std::string start;   // the folder each round starts from
    int step = 1;
    int limit = 400;
    std::function<void()> prepare;              // as KillLoop::prepare
    std::function<void()> open;                 // in the child, before the fault is armed
    std::function<bool()> work;                 // in the child, the fault armed
    std::function<void(const KillRun&)> check;  // here, after each run
    int stride = 1;                             // the first round's, as KillLoop::stride
};
// The step of changes a FileKillLoop kills at: `ci_step`, or 1 with ZEL_KILL_SWEEP=all.
inline int file_kill_step(int ci_step) {
    const char* sweep = std::getenv("ZEL_KILL_SWEEP");
    return sweep && std::string(sweep) == "all" ? 1 : ci_step;
}
// Arms a KillLoop's child of point n to die just before a change it makes to a file (a write,
// a cut, a forcing, a file made, renamed or removed): the ((n - 1) * step + 1)-th one, every
// one with ZEL_KILL_SWEEP=all. The loop then ends with the first run that made fewer changes.
inline void die_at_file_change(int n, int step = 1) {
    const int every = std::max(1, file_kill_step(step));
    platform::fileio::inject_fault(
        {platform::fileio::Fault::Kind::DieAtAny, (n - 1) * every + 1, ""});
}
// A KillLoop run in two rounds, both from the folder as it stands when run: first its child is
// killed at the points `points` arms (the work's own steps, the journal's), then before each
// change it makes to a file (every `file_step`-th one, see die_at_file_change: every one with
// ZEL_KILL_SWEEP=all). The child arms the round's fault through arm(n), just before the work.
class KillRounds {
  public:
    explicit KillRounds(std::function<void(int)> points, int file_step = 3)
        : points_(std::move(points)), file_step_(file_step) {}
    void arm(int n) const {
        if (files_)
            die_at_file_change(n, file_step_);
        else
            points_(n);
    }
    // Whether the round now running kills at the changes to files.
    bool files() const { return files_; }
    // The second round's stride over its points (KillLoop::stride): in CI it kills before
    // every (2 * file_step)-th change, at each one with ZEL_KILL_SWEEP=all.
    int file_stride = 2;
    // Answers the points passed in each round (see kill_at_every_point); the second round runs
    // at most file_limit times.
    std::pair<int, int> run(KillLoop loop, int file_limit) {
        namespace fs = std::filesystem;
        const std::string start = loop.folder + "-rounds";
        platform::db::areas().close_all();
        zel_test::remove_tree(start);
        zel_test::copy_tree(loop.folder, start);
        files_ = false;
        const int points = kill_at_every_point(loop);
        int changes = 0;
        if (!::testing::Test::HasFatalFailure()) {
            SCOPED_TRACE("killed before a change to a file");
            restore_folder(start, loop.folder);
            files_ = true;
            loop.limit = file_limit;
            loop.stride = file_stride;
            changes = kill_at_every_point(loop);
            files_ = false;
        }
        std::error_code ec;
        zel_test::remove_tree(start, ec);
        return {points, changes};
    }

  private:
    std::function<void(int)> points_;
    int file_step_;
    bool files_ = false;
};

// Answers the points passed, over both rounds.
inline int kill_at_every_file_point(const FileKillLoop& f) {
    using Kind = platform::fileio::Fault::Kind;
    const int step = std::max(1, file_kill_step(f.step));
    int killed = 0;
    for (const Kind kind : {Kind::DieAtAny, Kind::DieAtStep}) {
        const bool every = kind == Kind::DieAtAny;
        if (!every && step == 1) break;  // the first round has killed at each of them
        restore_folder(f.start, f.folder);
        SCOPED_TRACE(every ? "every change" : "files made, renamed or removed");
        KillLoop loop;
        loop.folder = f.folder;
        loop.limit = f.limit;
        loop.prepare = f.prepare;
        loop.child = [&](int n) {
            if (f.open) f.open();
            platform::fileio::inject_fault({kind, every ? (n - 1) * step + 1 : n, ""});
            return f.work();
        };
        loop.check = f.check;
        if (every) loop.stride = f.stride;
        killed += kill_at_every_point(loop);
        if (::testing::Test::HasFatalFailure()) break;
    }
    return killed;
}

}  // namespace zel_test
