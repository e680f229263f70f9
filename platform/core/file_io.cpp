#include "platform/core/file_io.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/aside.h"

namespace platform::fileio {

namespace {

Fault g_fault;
int g_seen = 0;  // matching writes since the fault was set
FileWatcher g_watcher = nullptr;
FileWatcher g_end_watcher = nullptr;  // told of each forcing's end

// The commit started last (start_commit): its thread and, once it is done, its outcome.
struct Commit {
    std::mutex m;
    std::condition_variable done_cv;
    // Set under m (its waits look at it there), and looked at without it by a caller coming for
    // the commit's end (look_for_end).
    std::atomic<bool> done{true};
    CommitOutcome out;
    std::exception_ptr thrown;  // what its work threw (a watcher's exception)
    // The thread that makes the commits waits for the next one (none made yet: false), and
    // the commit handed to it and not yet taken.
    bool has_thread = false;
    std::function<void()> job;
    std::condition_variable job_cv;
    // The thread waits for a job, holding nothing of the allocator's; a fork waits for this.
    bool parked = false;
    std::condition_variable parked_cv;
};
// Makes a fork wait until no thread of this file's own (the commits' thread, the forcing crew's)
// can be taking or giving back memory: see before_fork below.
void install_fork_handlers();
// The commit state of this process: a child gets its own (its parent's thread, and whatever
// that thread was waiting on, are not in it). Never destroyed: files are closed by other static
// ends.
Commit& commit_state() {
    static auto* m = new std::mutex;
    static auto* states = new std::vector<std::pair<pid_t, Commit*>>;
    const pid_t me = ::getpid();
    std::lock_guard<std::mutex> g(*m);
    if (states->empty() || states->back().first != me) {
        install_fork_handlers();
        states->emplace_back(me, new Commit);
    }
    return *states->back().second;
}
// Set from start_commit to finish_commit; the gate looks at nothing else while it is clear.
std::atomic<bool> g_commit_held{false};
// The commit's own work goes through the gate.
thread_local bool t_committing = false;

// Whether a change of a file may be made now: the commit in flight is waited for first. 0 to go
// on; else the error of a commit that failed and is not finished yet (nothing is to be done).
int gate() {
    if (!g_commit_held.load(std::memory_order_acquire) || t_committing) return 0;
    Commit& c = commit_state();
    std::unique_lock<std::mutex> l(c.m);
    c.done_cv.wait(l, [&] { return c.done.load(); });
    return c.thrown ? EIO : c.out.error();
}

std::string path_of(int fd) {
    char buf[4096];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Tells the watcher, naming a descriptor's file for it.
void tell(FileEvent e) {
    if (!g_watcher) return;
    std::string path;
    if (!e.path && e.fd >= 0) {
        path = path_of(e.fd);
        e.path = &path;
    }
    g_watcher(e);
}

// Tells the watcher of forcings' ends that the forcing of fd's file (or of the folder) ended.
void tell_end(FileEvent::Kind kind, int fd, const std::string* folder = nullptr) {
    if (!g_end_watcher || !g_watcher) return;
    FileEvent e;
    e.kind = kind;
    e.fd = folder ? -1 : fd;
    std::string path;
    if (folder) {
        e.path = folder;
    } else {
        path = path_of(fd);
        e.path = &path;
    }
    g_end_watcher(e);
}

// The process dies here when the armed fault counts every change and this one, on a file
// whose path holds the fault's text (or on fd's file), is the one it waits for.
// Whether a change of the file `path` (or renamed to or from `other`) is the one the armed
// fault waits for: the file named by the fault, if any, and then the at_write-th of them.
bool counted_and_due(const std::string& path, const std::string& other = {}) {
    if (!g_fault.file.empty() && path.find(g_fault.file) == std::string::npos &&
        other.find(g_fault.file) == std::string::npos)
        return false;
    return ++g_seen >= g_fault.at_write;
}

// Waits until every rename handed aside is made (see rename_aside).
void wait_for_renames();

// A kill leaves every rename handed over before it made, as when each was made at once.
void die_now() {
    wait_for_renames();
    ::kill(::getpid(), SIGKILL);
    ::pause();
}

void die_at_any(const std::string& path, const std::string& other = {}, int fd = -1) {
    if (g_fault.kind != Fault::Kind::DieAtAny) return;
    const bool named = !g_fault.file.empty();
    if (counted_and_due(named && fd >= 0 ? path_of(fd) : path, other)) die_now();
}
void die_at_any(int fd) {
    if (g_fault.kind == Fault::Kind::DieAtAny) die_at_any(std::string(), std::string(), fd);
}

// What an injected fault does to this write: 0 to go on as usual, else the error to give
// (after writing *partial bytes).
int fault_for(int fd, size_t n, size_t* partial) {
    *partial = 0;
    if (g_fault.kind == Fault::Kind::None || g_fault.kind == Fault::Kind::DieAtStep ||
        g_fault.kind == Fault::Kind::FailSync || g_fault.kind == Fault::Kind::FailRename)
        return 0;
    if (g_fault.kind == Fault::Kind::DieAtAny) {
        die_at_any(fd);
        return 0;
    }
    if (!g_fault.file.empty() && path_of(fd).find(g_fault.file) == std::string::npos) return 0;
    if (++g_seen < g_fault.at_write) return 0;
    switch (g_fault.kind) {
        case Fault::Kind::Die:
        case Fault::Kind::DieAtAny:
            die_now();
            return EIO;
        case Fault::Kind::NoSpace:
            return ENOSPC;  // and stays full
        case Fault::Kind::HalfWrite:
            *partial = n / 2;
            g_fault.kind = Fault::Kind::None;
            return EIO;
        case Fault::Kind::FailWrite:
            g_fault.kind = Fault::Kind::None;
            return EIO;
        case Fault::Kind::None:
        case Fault::Kind::DieAtStep:   // folder changes only, see step_fault
        case Fault::Kind::FailSync:    // forcings only, see sync_fault
        case Fault::Kind::FailRename:  // renames only, see rename_fault
            break;
    }
    return 0;
}

// The process dies here when the armed fault counts folder changes and this one, on a file
// whose path holds the fault's text, is the one it waits for.
void step_fault(const std::string& path, const std::string& other = {}) {
    if (g_fault.kind == Fault::Kind::DieAtAny) die_at_any(path, other);
    if (g_fault.kind == Fault::Kind::DieAtStep && counted_and_due(path, other)) die_now();
}

// Whether the armed fault fails this rename of `from` to `to` (it then renames nothing).
bool rename_fault(const std::string& from, const std::string& to) {
    if (g_fault.kind != Fault::Kind::FailRename || !counted_and_due(from, to)) return false;
    g_fault.kind = Fault::Kind::None;
    return true;
}

// Whether the armed fault fails this forcing of fd (it then forces nothing).
bool sync_fault(int fd) {
    if (g_fault.kind != Fault::Kind::FailSync) return false;
    if (!g_fault.file.empty() && path_of(fd).find(g_fault.file) == std::string::npos) return false;
    if (++g_seen < g_fault.at_write) return false;
    g_fault.kind = Fault::Kind::None;
    return true;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int write_loop(int fd, const char* p, size_t n, const uint64_t* off) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = off ? ::pwrite(fd, p + done, n - done, static_cast<off_t>(*off + done))
                        : ::write(fd, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) return ENOSPC;
        done += static_cast<size_t>(r);
    }
    return 0;
}

// Regular files this process wrote (or cut) since it last forced them to disk, by device and
// inode, so that a file open under several descriptors, or closed and opened again, is known
// whichever descriptor wrote it. Forcing a file with none of our writes pending is left out: it
// would make nothing more durable and costs a disk flush. Other processes force their own
// writes.
std::mutex g_unsynced_mutex;
std::set<std::pair<dev_t, ino_t>> g_unsynced;
// How many times a file was taken out of g_unsynced (under g_unsynced_mutex): a descriptor
// that marked its file when the count was what it is now knows the file is marked still.
uint64_t g_unsynced_takes = 0;
uint64_t g_syncs = 0;
// Folders whose entries a rename changed, to be forced with the next forcing of files (under
// g_unsynced_mutex).
std::vector<std::string> g_folders_due;

// The file's key; false for what is not a regular file (a folder is always forced).
bool file_key(int fd, std::pair<dev_t, ino_t>* key) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *key = {st.st_dev, st.st_ino};
    return true;
}

// The identities kept by keep_identity, by descriptor number (under g_unsynced_mutex). Never
// destroyed: tables still open when the process ends are closed by other static objects' ends.
struct KeptIdentity {
    bool kept = false;
    bool regular = false;
    std::pair<dev_t, ino_t> key;
    // g_unsynced_takes + 1 when this descriptor last marked its file (0: not yet): the writes
    // after it need not look the file up again until a file is taken out.
    uint64_t marked = 0;
};
std::vector<KeptIdentity>& identities() {
    static auto* ids = new std::vector<KeptIdentity>();
    return *ids;
}

// The identity kept for the descriptor, or null (under g_unsynced_mutex).
KeptIdentity* kept_identity(int fd) {
    std::vector<KeptIdentity>& ids = identities();
    if (fd < 0 || static_cast<size_t>(fd) >= ids.size() || !ids[static_cast<size_t>(fd)].kept)
        return nullptr;
    return &ids[static_cast<size_t>(fd)];
}

// The file's identity: the one kept for the descriptor, else asked of the system (outside the
// lock).
KeptIdentity identity_of(int fd) {
    {
        std::lock_guard<std::mutex> g(g_unsynced_mutex);
        if (const KeptIdentity* id = kept_identity(fd)) return *id;
    }
    KeptIdentity id;
    id.regular = file_key(fd, &id.key);
    return id;
}

void mark_unsynced(int fd) {
    {
        std::lock_guard<std::mutex> g(g_unsynced_mutex);
        if (KeptIdentity* id = kept_identity(fd)) {
            if (!id->regular || id->marked == g_unsynced_takes + 1) return;
            g_unsynced.insert(id->key);
            id->marked = g_unsynced_takes + 1;
            return;
        }
    }
    // A descriptor whose identity is not kept is asked of the system (outside the lock).
    std::pair<dev_t, ino_t> key;
    if (!file_key(fd, &key)) return;
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    g_unsynced.insert(key);
}

std::atomic<uint64_t> g_failed_writes{0};

// The error of a write or cut, counted when there is one.
int counted(int e) {
    if (e != 0) g_failed_writes.fetch_add(1, std::memory_order_relaxed);
    return e;
}

int write_checked(int fd, const void* buf, size_t n, const uint64_t* off) {
    if (int e = gate()) return counted(e);
    if (g_watcher) {
        FileEvent e;
        e.fd = fd;
        e.off = off ? *off : static_cast<uint64_t>(::lseek(fd, 0, SEEK_CUR));
        e.bytes = buf;
        e.n = n;
        tell(e);
    }
    mark_unsynced(fd);
    size_t partial = 0;
    if (int e = fault_for(fd, n, &partial)) {
        if (partial) write_loop(fd, static_cast<const char*>(buf), partial, off);
        return counted(e);
    }
    return counted(write_loop(fd, static_cast<const char*>(buf), n, off));
}

}  // namespace

int read_at(int fd, void* buf, size_t n, uint64_t off, size_t* done) {
    *done = 0;
    while (*done < n) {
        ssize_t r = ::pread(fd, static_cast<char*>(buf) + *done, n - *done,
                            static_cast<off_t>(off + *done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) break;
        *done += static_cast<size_t>(r);
    }
    return 0;
}

int write_at(int fd, const void* buf, size_t n, uint64_t off) {
    return write_checked(fd, buf, n, &off);
}

int write_all(int fd, const void* buf, size_t n) {
    return write_checked(fd, buf, n, nullptr);
}

int write_whole_file_bytes(int fd, const void* buf, size_t n) {
    size_t partial = 0;
    if (int e = fault_for(fd, n, &partial)) {
        if (partial) write_loop(fd, static_cast<const char*>(buf), partial, nullptr);
        return counted(e);
    }
    return counted(write_loop(fd, static_cast<const char*>(buf), n, nullptr));
}

uint64_t failed_writes() {
    return g_failed_writes.load(std::memory_order_relaxed);
}

void keep_identity(int fd, const struct ::stat* known) {
    if (fd < 0) return;
    KeptIdentity id;
    id.kept = true;
    if (known) {
        id.regular = S_ISREG(known->st_mode);
        id.key = {known->st_dev, known->st_ino};
    } else {
        id.regular = file_key(fd, &id.key);
    }
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    std::vector<KeptIdentity>& ids = identities();
    if (static_cast<size_t>(fd) >= ids.size()) ids.resize(static_cast<size_t>(fd) + 1);
    ids[static_cast<size_t>(fd)] = id;
}

namespace {
void wait_for_write_back(int fd);
}  // namespace

void close_file(int fd) {
    if (fd < 0) return;
    gate();  // the commit in flight may be forcing this descriptor's file
    wait_for_renames();
    wait_for_write_back(fd);
    {
        std::lock_guard<std::mutex> g(g_unsynced_mutex);
        std::vector<KeptIdentity>& ids = identities();
        if (static_cast<size_t>(fd) < ids.size()) ids[static_cast<size_t>(fd)] = KeptIdentity{};
    }
    ::close(fd);
}

namespace {

int force_file(int fd) {
    while (::fsync(fd) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

void write_back(int fd) {
    while (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno == EINTR) {
    }
}

// Write-back starts handed to the crew and not yet made, in all crews of the process (lets a
// close that has none to wait for skip the crew).
std::atomic<int> g_backs_waiting{0};
// Renames handed to the crew and not yet made, likewise.
std::atomic<int> g_renames_waiting{0};

// A few threads that force files for sync_together, so that the disk has all of them at once.
// The caller forces files too while any are left, so a crew that cannot grow (no thread to be
// had) only makes the forcing one after another again. Threads do nothing else; they wait while
// there is nothing to force. They also start the write-back of files for the caller, forcings
// first when both wait, and close descriptors handed to them last of all. A forked child starts a
// crew of its own (the parent's threads are not in it); the old one is kept reachable and never
// touched. Its threads are made with every signal blocked (SignalsBlocked): a signal meant for
// the program (a key, a resized terminal, an end) goes to a thread of the program's own, where
// its handlers expect it.
class SyncCrew {
  public:
    static SyncCrew& mine() {
        std::lock_guard<std::mutex> g(registry_lock());
        std::vector<SyncCrew*>& crews = registry();
        if (crews.empty() || crews.back()->pid_ != ::getpid()) {
            install_fork_handlers();
            crews.push_back(new SyncCrew);
        }
        return *crews.back();
    }

    // With meanwhile, every file is handed to the threads and meanwhile runs here while they
    // force them; its exception is kept in failed.
    void force(const int* fds, size_t n, int* err, const std::function<void()>* meanwhile = nullptr,
               std::exception_ptr* failed = nullptr) {
        if (n == 0) {
            run_meanwhile(meanwhile, failed);
            return;
        }
        Batch b;
        b.left = n;
        const size_t first = meanwhile ? 0 : 1;
        {
            std::lock_guard<std::mutex> g(m_);
            for (size_t i = first; i < n; ++i) jobs_.push_back({fds[i], &err[i], &b});
            // Up to kForcing threads for these files besides those busy: forcing files handed
            // over before, starting a write-back (which can hold a thread until the disk has
            // taken the file's pages) or closing one.
            grow(busy_ + std::min(jobs_.size(), kForcing));
        }
        // One thread is woken; each that takes a file wakes the next while files are left, so
        // that no thread waits for the wake-ups of all the others before it starts its own.
        wake_.notify_one();
        if (meanwhile)
            run_meanwhile(meanwhile, failed);
        else
            err[0] = force_file(fds[0]);
        std::unique_lock<std::mutex> l(m_);
        if (!meanwhile) finish_one(b);
        // Whatever no thread has taken yet is forced here.
        while (!jobs_.empty()) {
            Job j = jobs_.front();
            jobs_.pop_front();
            l.unlock();
            *j.err = force_file(j.fd);
            l.lock();
            finish_one(*j.batch);
        }
        b.done_cv.wait(l, [&] { return b.left == 0; });
    }

    static void run_meanwhile(const std::function<void()>* meanwhile, std::exception_ptr* failed) {
        if (!meanwhile) return;
        try {
            (*meanwhile)();
        } catch (...) {
            if (failed) *failed = std::current_exception();
        }
    }

    // Starts the write-back of fd on a thread of the crew, the caller going on at once; without
    // a thread to be had, here.
    void start_back(int fd) {
        hand_over(
            [&] {
                backs_.push_back(fd);
                ++backing_[fd];
                g_backs_waiting.fetch_add(1, std::memory_order_relaxed);
                return true;
            },
            [&] { write_back(fd); });
    }

    // Closes fd on a thread of the crew (here and now when no thread can be had). The closes
    // are made one after another: a thread is woken only when none has one to make, so that a
    // caller that hands over many wakes one thread, not one for each.
    void close_later(int fd) { undo_later({fd, nullptr, 0}); }

    // Undoes a mapping on a thread of the crew, in the queue of the closes (here and now when no
    // thread can be had).
    void unmap_later(void* map, size_t len) { undo_later({-1, map, len}); }

    // Hands the rename of from to to over, to be made by one thread of the crew after those
    // handed over before it (here and now when no thread can be had). Nothing is made once one
    // has failed (or a failure was kept) until the failure is taken by finish_renames.
    void rename_later(const std::string& from, const std::string& to) {
        hand_over(
            [&] {
                if (rename_error_ != 0) return false;
                renames_.push_back({from, to});
                g_renames_waiting.fetch_add(1, std::memory_order_release);
                return !renaming_;
            },
            [&] {
                {
                    std::lock_guard<std::mutex> g(m_);
                    if (rename_error_ != 0) return;
                }
                const int e = ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
                std::lock_guard<std::mutex> g(m_);
                if (e != 0) keep_rename_error(e, to);
            });
    }

    // Keeps the error of a rename handed over (the first only).
    void rename_failed(int e, const std::string& to) {
        std::lock_guard<std::mutex> g(m_);
        keep_rename_error(e, to);
    }

    // Waits until every rename handed over is made.
    void wait_renames() {
        std::unique_lock<std::mutex> l(m_);
        wait_renames(l);
    }

    // Waits as wait_renames, then gives the error kept and forgets it.
    int finish_renames(std::string* failed_to) {
        std::unique_lock<std::mutex> l(m_);
        wait_renames(l);
        if (failed_to) *failed_to = std::move(rename_failed_to_);
        rename_failed_to_.clear();
        return std::exchange(rename_error_, 0);
    }

    // Waits until no write-back start of fd is left to make (before fd is closed and its number
    // can name another file).
    void wait_back(int fd) {
        std::unique_lock<std::mutex> l(m_);
        back_done_.wait(l, [&] { return backing_.find(fd) == backing_.end(); });
    }

  private:
    struct Batch {
        size_t left = 0;
        std::condition_variable done_cv;
    };
    struct Job {
        int fd;
        int* err;
        Batch* batch;
    };
    struct Rename {
        std::string from, to;
    };

    // Under m_.
    void keep_rename_error(int e, const std::string& to) {
        if (rename_error_ != 0) return;
        rename_error_ = e;
        rename_failed_to_ = to;
    }

    // Under m_: waits until every rename handed over is made.
    void wait_renames(std::unique_lock<std::mutex>& l) {
        renames_done_.wait(l, [&] { return renames_.empty() && !renaming_; });
    }

    // A descriptor to close, or a mapping to undo.
    struct Undo {
        int fd;
        void* map;
        size_t len;
    };
    static void undo(const Undo& u) {
        if (u.map)
            ::munmap(u.map, u.len);
        else
            ::close(u.fd);
    }
    void undo_later(const Undo& u) {
        hand_over(
            [&] {
                closes_.push_back(u);
                return closes_.size() == 1 && closing_ == 0;
            },
            [&] { undo(u); });
    }

    // Makes the renames waiting, one after another, while no other thread is making one (under
    // m_, given back while each is made). The names are the queue's own: the rename itself takes
    // no memory, as nothing outside the lock does. After a failure the rest is dropped.
    void make_renames(std::unique_lock<std::mutex>& l) {
        renaming_ = true;
        while (!renames_.empty()) {
            const Rename& r = renames_.front();
            l.unlock();
            const int e = ::rename(r.from.c_str(), r.to.c_str()) == 0 ? 0 : errno;
            l.lock();
            if (e != 0) keep_rename_error(e, r.to);
            const int made = rename_error_ != 0 ? static_cast<int>(renames_.size()) : 1;
            if (rename_error_ != 0)
                renames_.clear();
            else
                renames_.pop_front();
            g_renames_waiting.fetch_sub(made, std::memory_order_release);
        }
        renaming_ = false;
        renames_done_.notify_all();
    }
    static constexpr size_t kForcing = 7;      // threads a forcing's files are given at most
    static constexpr size_t kMaxThreads = 14;  // with those busy with other work

    SyncCrew() : pid_(::getpid()) {}

    // Every crew ever made stays reachable, up to the process's very end (tables closed then may
    // still force their files, and its threads still wait on it).
    static std::mutex& registry_lock() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::vector<SyncCrew*>& registry() {
        static auto* crews = new std::vector<SyncCrew*>;
        return *crews;
    }
    // This process's own crew, when it has made one.
    static SyncCrew* own() {
        std::vector<SyncCrew*>& crews = registry();
        return crews.empty() || crews.back()->pid_ != ::getpid() ? nullptr : crews.back();
    }
  public:
    // A fork waits until every thread of this process's crew has started (a thread starting up
    // takes memory before it reaches the crew's lock) and none is inside the crew's lock, where
    // the threads take and give back memory; outside it they only force, start and close files.
    static void before_fork() {
        registry_lock().lock();
        if (SyncCrew* c = own()) {
            std::unique_lock<std::mutex> l(c->m_);
            c->started_.wait(l, [&] { return c->starting_ == 0; });
            l.release();
        }
    }
    static void after_fork_in_parent() {
        if (SyncCrew* c = own()) c->m_.unlock();
        registry_lock().unlock();
    }
    // The child's only thread made the fork and holds the lock; the parent's crew, whose lock
    // stays taken here, is never used by the child (it makes a crew of its own).
    static void after_fork_in_child() { registry_lock().unlock(); }

  private:
    // Gives one thread of the crew a piece of work, put in its queue by `queue` (under m_; true
    // when a thread is to be woken for it); when no thread can be had, `here` does it in the
    // calling thread.
    template <class Queue, class Here>
    void hand_over(Queue&& queue, Here&& here) {
        bool handed = false, wake = false;
        {
            std::lock_guard<std::mutex> g(m_);
            grow(std::max<size_t>(threads_, 1));
            if (threads_ > 0) {
                wake = queue();
                handed = true;
            }
        }
        if (!handed) {
            here();
            return;
        }
        if (wake) wake_.notify_one();
    }

    static void finish_one(Batch& b) {
        if (--b.left == 0) b.done_cv.notify_all();
    }

    // Under m_. The threads block every signal.
    void grow(size_t wanted) {
        if (threads_ >= std::min(wanted, kMaxThreads)) return;
        SignalsBlocked blocked;
        while (threads_ < std::min(wanted, kMaxThreads)) {
            try {
                std::thread([this] { work(); }).detach();
            } catch (const std::system_error&) {
                break;
            }
            ++threads_;
            ++starting_;
        }
    }

    void work() {
        ThreadStackNoted noted;
        std::unique_lock<std::mutex> l(m_);
        if (--starting_ == 0) started_.notify_all();
        for (;;) {
            wake_.wait(l, [&] {
                return !jobs_.empty() || !backs_.empty() || !closes_.empty() ||
                       (!renames_.empty() && !renaming_);
            });
            // Counted busy until it is back under the lock, its piece done.
            ++busy_;
            // The renames first: their caller goes on meanwhile, but its next change of the
            // folder or forcing waits for them.
            if (!renames_.empty() && !renaming_) {
                make_renames(l);
                --busy_;
                continue;
            }
            if (jobs_.empty() && backs_.empty()) {
                // Every close waiting is made before the thread waits again.
                const Undo u = closes_.front();
                closes_.pop_front();
                ++closing_;
                l.unlock();
                undo(u);
                l.lock();
                --closing_;
                --busy_;
                continue;
            }
            if (jobs_.empty()) {
                const int fd = backs_.front();
                backs_.pop_front();
                l.unlock();
                write_back(fd);
                l.lock();
                g_backs_waiting.fetch_sub(1, std::memory_order_relaxed);
                auto it = backing_.find(fd);
                if (--it->second == 0) {
                    backing_.erase(it);
                    back_done_.notify_all();
                }
                --busy_;
                continue;
            }
            Job j = jobs_.front();
            jobs_.pop_front();
            const bool more = !jobs_.empty();
            l.unlock();
            if (more) wake_.notify_one();
            *j.err = force_file(j.fd);
            l.lock();
            --busy_;
            finish_one(*j.batch);
        }
    }

    const pid_t pid_;
    std::mutex m_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<int> backs_;           // write-back starts to make, in the order asked
    std::deque<Undo> closes_;         // closes and unmappings, after the forcings and starts
    size_t closing_ = 0;              // threads closing one of them
    std::map<int, int> backing_;      // how many of them each descriptor has waiting
    std::condition_variable back_done_;
    std::deque<Rename> renames_;      // renames handed over, in their order, the one made first
    bool renaming_ = false;           // a thread is making them
    int rename_error_ = 0;            // the first failure kept, until finish_renames takes it
    std::string rename_failed_to_;    // its new name
    std::condition_variable renames_done_;
    size_t threads_ = 0;
    size_t busy_ = 0;                 // threads forcing, starting a write-back or closing
    size_t starting_ = 0;             // threads made that have not reached m_ yet
    std::condition_variable started_;
};

// The commits' thread is waited for first (its commit forces files through the crew), then the
// crew. The child never uses either: it makes a commit state and a crew of its own.
void commit_before_fork();
void commit_after_fork_in_parent();

void before_fork() {
    commit_before_fork();
    SyncCrew::before_fork();
}
void after_fork_in_parent() {
    SyncCrew::after_fork_in_parent();
    commit_after_fork_in_parent();
}
void after_fork_in_child() { SyncCrew::after_fork_in_child(); }

void install_fork_handlers() {
    static const bool installed = [] {
        // After the noted stacks' handlers: the wait for the threads comes before their list is
        // taken, as a thread starting takes the list before it reaches what the wait waits on.
        ThreadStackNoted::note_at_fork();
        ::pthread_atfork(&before_fork, &after_fork_in_parent, &after_fork_in_child);
        return true;
    }();
    (void)installed;
}

void wait_for_write_back(int fd) {
    if (g_backs_waiting.load(std::memory_order_relaxed) > 0) SyncCrew::mine().wait_back(fd);
}

void wait_for_renames() {
    if (g_renames_waiting.load(std::memory_order_acquire) > 0) SyncCrew::mine().wait_renames();
}

}  // namespace

bool has_unforced(int fd) {
    const KeptIdentity id = identity_of(fd);
    if (!id.regular) return true;
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    return g_unsynced.count(id.key) != 0;
}

namespace {

// Takes a file out of those to force: false when it has nothing of ours to force.
bool take_unsynced(int fd, std::pair<dev_t, ino_t>* key, bool* regular) {
    const KeptIdentity id = identity_of(fd);
    *regular = id.regular;
    *key = id.key;
    if (!*regular) return true;
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    // Taken out before the flush: a write that comes meanwhile marks the file again.
    ++g_unsynced_takes;
    return g_unsynced.erase(*key) != 0;
}

void tell_sync(int fd, bool with_next) {
    if (!g_watcher) return;
    FileEvent ev;
    ev.kind = FileEvent::Kind::Sync;
    ev.fd = fd;
    ev.with_next = with_next;
    tell(ev);
}

void after_sync(int e, bool regular, const std::pair<dev_t, ino_t>& key) {
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    ++g_syncs;
    if (e != 0 && regular) g_unsynced.insert(key);
}

}  // namespace

namespace {

// A folder opened for its forcing, the watcher told of the forcing first; -1 with errno set when
// it cannot be opened.
int open_folder_to_force(const std::string& folder, bool with_next) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0 && g_watcher) {
        FileEvent e;
        e.kind = FileEvent::Kind::SyncFolder;
        e.path = &folder;
        e.with_next = with_next;
        tell(e);
    }
    return dir;
}

// The folders due to be forced, opened (those that cannot be opened are left, as a rename that
// could not open its folder leaves it), each told to the watcher as forced with what follows.
// Their forcing is not counted among the files forced, as a rename's own forcing of its folder
// is not.
class DueFolders {
  public:
    explicit DueFolders(bool files_follow) {
        std::vector<std::string> due;
        {
            std::lock_guard<std::mutex> g(g_unsynced_mutex);
            due.swap(g_folders_due);
        }
        for (size_t i = 0; i < due.size(); ++i)
            if (const int dir = open_folder_to_force(due[i], files_follow || i + 1 < due.size());
                dir >= 0) {
                fds_.push_back(dir);
                names_.push_back(due[i]);
            }
    }
    ~DueFolders() {
        for (int dir : fds_) ::close(dir);
    }
    DueFolders(const DueFolders&) = delete;
    DueFolders& operator=(const DueFolders&) = delete;
    const std::vector<int>& fds() const { return fds_; }
    // The watcher of forcings' ends is told that they were forced.
    void tell_forced() const {
        for (const std::string& name : names_) tell_end(FileEvent::Kind::SyncFolder, -1, &name);
    }

  private:
    std::vector<int> fds_;
    std::vector<std::string> names_;
};

bool folders_due() {
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    return !g_folders_due.empty();
}

}  // namespace

int sync(int fd) {
    if (int e = gate()) return e;
    wait_for_renames();
    if (folders_due()) {
        int err = 0;
        sync_together(&fd, 1, &err);
        return err;
    }
    std::pair<dev_t, ino_t> key;
    bool regular = false;
    if (!take_unsynced(fd, &key, &regular)) return 0;
    tell_sync(fd, false);
    die_at_any(fd);
    const int e = sync_fault(fd) ? EIO : force_file(fd);
    if (e == 0) tell_end(FileEvent::Kind::Sync, fd);
    after_sync(e, regular, key);
    return e;
}

namespace {
void force_together_with(const int* fds, size_t n, int* err, const std::function<void()>* meanwhile,
                         std::exception_ptr* failed) {
    if (int e = gate()) {
        std::fill(err, err + n, e);
        SyncCrew::run_meanwhile(meanwhile, failed);
        return;
    }
    if (n == 1 && !meanwhile)
        err[0] = force_file(fds[0]);
    else
        SyncCrew::mine().force(fds, n, err, meanwhile, failed);
}

void sync_together_with(const int* fds, size_t n, int* err,
                        const std::function<void()>* meanwhile) {
    struct Forced {
        bool regular;
        std::pair<dev_t, ino_t> key;
        size_t at;
    };
    std::exception_ptr failed;
    if (int e = gate()) {
        std::fill(err, err + n, e);
        SyncCrew::run_meanwhile(meanwhile, &failed);
        if (failed) std::rethrow_exception(failed);
        return;
    }
    wait_for_renames();
    std::vector<Forced> forced;
    std::vector<int> fd_list;
    forced.reserve(n);
    fd_list.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        err[i] = 0;
        Forced f{false, {}, i};
        if (take_unsynced(fds[i], &f.key, &f.regular)) {
            forced.push_back(f);
            fd_list.push_back(fds[i]);
        }
    }
    std::optional<DueFolders> folders;
    try {
        folders.emplace(!fd_list.empty());
        for (size_t i = 0; i < fd_list.size(); ++i) tell_sync(fd_list[i], i + 1 < fd_list.size());
    } catch (...) {
        // Taken out and not forced: marked again.
        std::lock_guard<std::mutex> g(g_unsynced_mutex);
        for (const Forced& t : forced)
            if (t.regular) g_unsynced.insert(t.key);
        throw;
    }
    // A file the armed fault fails is left out of the forcing. The folders go with the files;
    // a folder's error is not told, as a rename's is not.
    std::vector<int> errs(fd_list.size(), 0), live;
    std::vector<size_t> live_at;
    for (size_t i = 0; i < fd_list.size(); ++i) {
        die_at_any(fd_list[i]);
        if (sync_fault(fd_list[i])) {
            errs[i] = EIO;
        } else {
            live.push_back(fd_list[i]);
            live_at.push_back(i);
        }
    }
    live.insert(live.end(), folders->fds().begin(), folders->fds().end());
    std::vector<int> live_errs(live.size(), 0);
    force_together_with(live.data(), live.size(), live_errs.data(), meanwhile, &failed);
    folders->tell_forced();
    for (size_t i = 0; i < live_at.size(); ++i)
        if (live_errs[i] == 0) tell_end(FileEvent::Kind::Sync, fd_list[live_at[i]]);
    for (size_t i = 0; i < live_at.size(); ++i) errs[live_at[i]] = live_errs[i];
    for (size_t i = 0; i < forced.size(); ++i) {
        after_sync(errs[i], forced[i].regular, forced[i].key);
        err[forced[i].at] = errs[i];
    }
    if (failed) std::rethrow_exception(failed);
}
}  // namespace

void force_together(const int* fds, size_t n, int* err) {
    force_together_with(fds, n, err, nullptr, nullptr);
}

void sync_together(const int* fds, size_t n, int* err, const std::function<void()>& meanwhile) {
    sync_together_with(fds, n, err, meanwhile ? &meanwhile : nullptr);
}

int sync_files(const std::vector<std::string>& paths, const std::function<void()>& meanwhile) {
    std::vector<int> fds;
    int first = 0;
    for (const std::string& p : paths) {
        int fd;
        do {
            fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0)
            fds.push_back(fd);
        else if (first == 0)
            first = errno;
    }
    std::vector<int> errs(fds.size(), 0);
    try {
        sync_together(fds.data(), fds.size(), errs.data(), meanwhile);
    } catch (...) {
        for (int fd : fds) ::close(fd);
        throw;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
        if (first == 0) first = errs[i];
        ::close(fds[i]);
    }
    return first;
}

uint64_t syncs_done() {
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    return g_syncs;
}

namespace {
std::atomic<uint64_t> g_write_backs{0};
}  // namespace

int start_write_back(int fd) {
    if (fd < 0) return EBADF;
    if (int e = gate()) return e;
    {
        // A file with none of this process's writes since its last forcing has nothing of ours
        // to send: no thread is woken for it.
        const KeptIdentity id = identity_of(fd);
        if (id.regular) {
            std::lock_guard<std::mutex> g(g_unsynced_mutex);
            if (g_unsynced.count(id.key) == 0) return 0;
        }
    }
    SyncCrew::mine().start_back(fd);
    g_write_backs.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

uint64_t write_backs_started() {
    return g_write_backs.load(std::memory_order_relaxed);
}

int truncate(int fd, uint64_t size) {
    if (int e = gate()) return e;
    die_at_any(fd);
    if (g_watcher) {
        FileEvent e;
        e.kind = FileEvent::Kind::Truncate;
        e.fd = fd;
        e.off = size;
        tell(e);
    }
    mark_unsynced(fd);
    while (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return counted(errno);
    }
    return 0;
}

int size(int fd, uint64_t* out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    *out = static_cast<uint64_t>(st.st_size);
    return 0;
}

int lock_range(int fd, short type, off_t start, off_t len, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int create_file(const std::string& path, int flags, mode_t mode) {
    if (int e = gate()) {
        errno = e;
        return -1;
    }
    wait_for_renames();
    step_fault(path);
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (g_watcher && fd >= 0) {
        FileEvent e;
        e.kind = FileEvent::Kind::Create;
        e.fd = fd;
        e.path = &path;
        tell(e);
    }
    return fd;
}

std::atomic<RemovalHook> g_removal_hook{nullptr};

void on_removal(RemovalHook hook) { g_removal_hook.store(hook, std::memory_order_release); }

void unmap_later(void* map, size_t len) { SyncCrew::mine().unmap_later(map, len); }

int remove_file(const std::string& path, SpaceFreeing freeing) {
    if (int e = gate()) return e;
    wait_for_renames();
    step_fault(path);
    if (g_watcher) {
        FileEvent e;
        e.kind = FileEvent::Kind::Remove;
        e.path = &path;
        tell(e);
    }
    // A file's space is given back when its last name and descriptor are gone. A descriptor of
    // the file's own (one that reads nothing, so it opens anything) outlives the name and is
    // closed by the crew.
    const int keep = freeing == SpaceFreeing::Later ? ::open(path.c_str(), O_PATH | O_CLOEXEC) : -1;
    if (RemovalHook hook = g_removal_hook.load(std::memory_order_acquire)) {
        struct stat st {};
        if (keep >= 0 ? ::fstat(keep, &st) == 0 : ::lstat(path.c_str(), &st) == 0)
            hook(st, freeing);
    }
    const int e = ::unlink(path.c_str()) == 0 ? 0 : errno;
    if (keep >= 0) {
        if (e == 0)
            SyncCrew::mine().close_later(keep);
        else
            ::close(keep);
    }
    return e;
}

namespace {
// The rename's checks, on the caller's thread: the commit's gate, the kill and the watcher; then
// whether the armed fault fails it (EIO).
int rename_checked(const std::string& from, const std::string& to) {
    if (int e = gate()) return e;
    step_fault(from, to);
    if (g_watcher) {
        FileEvent e;
        e.kind = FileEvent::Kind::Rename;
        e.path = &from;
        e.to = &to;
        tell(e);
    }
    return rename_fault(from, to) ? EIO : 0;
}

void force_folder_with_next(const std::string& to) {
    std::string folder = folder_of(to);
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    if (std::find(g_folders_due.begin(), g_folders_due.end(), folder) == g_folders_due.end())
        g_folders_due.push_back(std::move(folder));
}
}  // namespace

int rename_file(const std::string& from, const std::string& to, FolderForcing forcing) {
    wait_for_renames();
    if (int e = rename_checked(from, to)) return e;
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    if (forcing == FolderForcing::WithNextForcing) {
        force_folder_with_next(to);
        return 0;
    }
    sync_folder(folder_of(to));
    return 0;
}

void rename_aside(const std::string& from, const std::string& to) {
    if (int e = rename_checked(from, to)) {
        SyncCrew::mine().rename_failed(e, to);
        return;
    }
    // Every forcing waits for the renames handed over before it forces the folders due: the
    // folder is forced after the rename is made.
    force_folder_with_next(to);
    SyncCrew::mine().rename_later(from, to);
}

int finish_renames(std::string* failed_to) {
    if (failed_to) failed_to->clear();
    return SyncCrew::mine().finish_renames(failed_to);
}

int sync_folder(const std::string& folder) {
    if (int e = gate()) return e;
    wait_for_renames();
    die_at_any(folder);
    const int dir = open_folder_to_force(folder, false);
    if (dir < 0) return errno;
    const int e = force_file(dir);
    ::close(dir);
    if (e == 0) tell_end(FileEvent::Kind::SyncFolder, -1, &folder);
    return e;
}

int CommitOutcome::error() const {
    for (int e : forced)
        if (e != 0) return e;
    if (written != 0) return written;
    for (int e : mark_forced)
        if (e != 0) return e;
    return 0;
}

namespace {
void run_commit(Commit& c, const std::vector<int>& forced, int mark_fd, const std::string& mark,
                uint64_t mark_off, const std::vector<int>& mark_forced) {
    CommitOutcome out;
    std::exception_ptr thrown;
    t_committing = true;
    try {
        out.forced.assign(forced.size(), 0);
        sync_together(forced.data(), forced.size(), out.forced.data());
        // No mark of its own (mark_fd -1): the mark went out with the files forced.
        if (out.error() == 0 && mark_fd >= 0) {
            out.written = write_at(mark_fd, mark.data(), mark.size(), mark_off);
            if (out.written == 0) {
                out.mark_forced.assign(mark_forced.size(), 0);
                sync_together(mark_forced.data(), mark_forced.size(), out.mark_forced.data());
            }
        }
    } catch (...) {
        thrown = std::current_exception();
    }
    t_committing = false;
    {
        std::lock_guard<std::mutex> g(c.m);
        c.out = std::move(out);
        c.thrown = thrown;
        c.done = true;
    }
    c.done_cv.notify_all();
}

// The commits' thread: makes each commit handed to it, for the rest of the process's life.
void make_commits(Commit& c) {
    ThreadStackNoted noted;
    std::unique_lock<std::mutex> l(c.m);
    for (;;) {
        {
            // The job's captures are given back under the lock, before the thread parks.
            c.parked = true;
            c.parked_cv.notify_all();
            c.job_cv.wait(l, [&] { return static_cast<bool>(c.job); });
            c.parked = false;
        }
        const std::function<void()> job = std::move(c.job);
        c.job = nullptr;
        l.unlock();
        job();
        l.lock();
    }
}

// The commit state of the forking process as it stands at the fork (none made: nullptr).
Commit* g_forking_commit = nullptr;

// A fork waits until the commits' thread has started and is waiting for a job with none handed
// to it: a commit in flight is finished first.
void commit_before_fork() {
    Commit& c = commit_state();
    std::unique_lock<std::mutex> l(c.m);
    c.parked_cv.wait(l, [&] { return !c.has_thread || (c.parked && !c.job); });
    l.release();
    g_forking_commit = &c;
}
void commit_after_fork_in_parent() {
    if (Commit* c = std::exchange(g_forking_commit, nullptr)) c->m.unlock();
}
}  // namespace

void start_commit(std::vector<int> forced, int mark_fd, std::string mark, uint64_t mark_off,
                  std::vector<int> mark_forced) {
    finish_commit();  // one at a time
    Commit& c = commit_state();
    std::function<void()> job = [&c, forced = std::move(forced), mark_fd, mark = std::move(mark),
                                 mark_off, mark_forced = std::move(mark_forced)] {
        run_commit(c, forced, mark_fd, mark, mark_off, mark_forced);
    };
    bool have_thread = false;
    {
        std::lock_guard<std::mutex> g(c.m);
        c.done = false;
        c.out = {};
        c.thrown = nullptr;
        have_thread = c.has_thread;
    }
    g_commit_held.store(true, std::memory_order_release);
    if (!have_thread) {
        // Made once; it blocks every signal, as the forcing crew's threads do.
        SignalsBlocked blocked;
        try {
            std::thread([&c] { make_commits(c); }).detach();
            std::lock_guard<std::mutex> g(c.m);
            c.has_thread = true;
            have_thread = true;
        } catch (const std::system_error&) {
        }
    }
    if (!have_thread) {
        // No thread to be had: the commit is made here, the caller waiting for it.
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> g(c.m);
        c.job = std::move(job);
    }
    c.job_cv.notify_one();
}

namespace {
// The commit mostly ends within a few milliseconds of its caller coming for it: its end is
// looked for that long before the caller sleeps, so that the caller does not wait for its
// thread's wake-up as well. The processor is given up often meanwhile: on one processor the
// commit's own thread goes on. With fewer than four processors to run on, the caller sleeps at
// once: its looking would take a processor from the commit's and the crew's forcing threads.
void look_for_end(const Commit& c) {
    static const bool spare = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 4;
    }();
    if (!spare) return;
    constexpr auto kLooking = std::chrono::microseconds(2000);
    const auto until = std::chrono::steady_clock::now() + kLooking;
    for (unsigned i = 1; !c.done.load(std::memory_order_acquire); ++i) {
        if (i % 64 == 0) {
            if (std::chrono::steady_clock::now() >= until) return;
            std::this_thread::yield();
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}
}  // namespace

CommitOutcome finish_commit() {
    if (!g_commit_held.load(std::memory_order_acquire)) return {};
    Commit& c = commit_state();
    look_for_end(c);
    {
        std::unique_lock<std::mutex> l(c.m);
        c.done_cv.wait(l, [&] { return c.done.load(); });
    }
    g_commit_held.store(false, std::memory_order_release);
    CommitOutcome out = std::move(c.out);
    c.out = {};
    if (std::exception_ptr thrown = std::exchange(c.thrown, nullptr)) std::rethrow_exception(thrown);
    return out;
}

bool commit_in_flight() {
    if (!g_commit_held.load(std::memory_order_acquire)) return false;
    Commit& c = commit_state();
    std::lock_guard<std::mutex> g(c.m);
    return !c.done;
}

void take_all_as_forced() {
    std::lock_guard<std::mutex> g(g_unsynced_mutex);
    g_unsynced.clear();
    // The descriptors' marks name the set cleared: the next write of each marks its file again.
    ++g_unsynced_takes;
}

void watch_files(FileWatcher watcher) { g_watcher = watcher; }

void watch_forcing_ends(FileWatcher watcher) { g_end_watcher = watcher; }

void inject_fault(const Fault& fault) {
    g_fault = fault;
    g_seen = 0;
}

void clear_fault() {
    g_fault = Fault{};
    g_seen = 0;
}

bool local_file_system(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // XFS
        case 0x9123683EUL:  // Btrfs
        case 0x01021994UL:  // tmpfs
        case 0x794C7630UL:  // overlayfs
        case 0xF2F52010UL:  // F2FS
        case 0x2FC12FC1UL:  // ZFS
            return true;
        default:
            return false;
    }
}

}  // namespace platform::fileio
