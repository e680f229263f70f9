#include "platform/db/locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <thread>

#include "platform/core/file_io.h"
#include "platform/db/errors.h"

namespace platform::db {

namespace {

bool set_lock(int fd, short type, off_t start, off_t len) {
    return fileio::lock_range(fd, type, start, len, false) == 0;
}

LockPolicy& policy_ref() {
    static LockPolicy p;
    return p;
}

OpenWait& open_wait_ref() {
    static OpenWait w;
    return w;
}

// Never destroyed: tables still open when the process ends (a work area closed by a static
// destructor) give their locks back after the other statics are gone.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<TableLocks>>& registry() {
    static auto* r = new std::map<std::pair<dev_t, ino_t>, std::weak_ptr<TableLocks>>();
    return *r;
}

// Network file systems emulate flock() with a whole-file byte-range lock, which would collide
// with the record locks of other stations: there the open-mode byte alone marks the use.
bool flock_usable(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE (sshfs and the like)
            return false;
        default:
            return true;
    }
}

// flock() of the whole file where it is usable (flock_usable asked by the caller), one attempt;
// and its release.
bool flock_take(int fd, bool exclusive, bool usable) {
    if (!usable) return true;
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return false;
    }
    return true;
}

void flock_give_back(int fd, bool usable) {
    if (usable) ::flock(fd, LOCK_UN);
}

}  // namespace

bool flock_try(int fd, bool exclusive) {
    return flock_take(fd, exclusive, flock_usable(fd));
}

bool ofd_try_lock(int fd, off_t start, off_t len, LockKind kind) {
    return set_lock(fd, kind == LockKind::Write ? F_WRLCK : F_RDLCK, start, len);
}

void ofd_unlock(int fd, off_t start, off_t len) {
    set_lock(fd, F_UNLCK, start, len);
}

bool ofd_conflict(int fd, off_t start, off_t len, LockKind kind) {
    struct flock fl {};
    fl.l_type = kind == LockKind::Write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

void set_lock_policy(LockPolicy policy) {
    policy_ref() = std::move(policy);
}
const LockPolicy& lock_policy() {
    return policy_ref();
}

void set_open_wait(OpenWait wait) {
    open_wait_ref() = wait;
}
const OpenWait& open_wait() {
    return open_wait_ref();
}

std::string BusyLock::text() const {
    switch (kind) {
        case Kind::Record:
            return table + " record " + std::to_string(record);
        case Kind::Semaphore:
            return table + " record " + std::to_string(record) + " (semaphore)";
        case Kind::SemaphoreElsewhere:
            return table + " record " + std::to_string(record) + " (semaphore held elsewhere)";
        case Kind::Append:
            return table + " (append)";
        case Kind::Header:
            return table + " header";
        case Kind::Table:
            break;
    }
    return table;
}

namespace {
std::map<std::string, LockWaits>& waits_ref() {
    static std::map<std::string, LockWaits> w;
    return w;
}
}  // namespace

std::map<std::string, LockWaits> lock_waits() {
    return waits_ref();
}

void reset_lock_waits() {
    waits_ref().clear();
}

std::chrono::microseconds lock_pause(std::chrono::milliseconds step) {
    using std::chrono::microseconds;
    const microseconds most = std::max<microseconds>(step, std::chrono::milliseconds(1));
    thread_local std::minstd_rand pauses(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<unsigned>(::getpid()) * 65537U));
    std::uniform_int_distribution<microseconds::rep> span(1000, most.count());
    return microseconds(span(pauses));
}

namespace {
// The innermost span of LockQuestionAfterSet standing (this thread's).
thread_local LockQuestionAfterSet* t_question_after_set = nullptr;
}  // namespace

LockQuestionAfterSet::LockQuestionAfterSet() : outer_(t_question_after_set) {
    t_question_after_set = this;
}

LockQuestionAfterSet::~LockQuestionAfterSet() {
    end();
}

void LockQuestionAfterSet::end() {
    if (!open_) return;
    open_ = false;
    t_question_after_set = outer_;
}

bool LockQuestionAfterSet::ask() const {
    const LockPolicy& p = policy_ref();
    return refused_ && p.on_busy && p.on_busy(*refused_);
}

bool take_lock_set(const std::function<bool()>& take, const std::function<void()>& give_back) {
    for (;;) {
        LockQuestionAfterSet asked_after;
        if (take()) return true;
        asked_after.end();
        give_back();
        if (!asked_after.ask()) return false;
    }
}

bool retry_lock(const BusyLock& what, const std::function<bool()>& attempt) {
    if (attempt()) return true;
    const LockPolicy& p = policy_ref();
    const auto began = std::chrono::steady_clock::now();
    // The wait counted on every way out: taken, given up, or an attempt that throws.
    struct Counted {
        const std::string& table;
        std::chrono::steady_clock::time_point began;
        ~Counted() {
            LockWaits& w = waits_ref()[table];
            ++w.waits;
            w.ms +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                    .count();
        }
    } counted{what.table, began};
    auto deadline = began + p.wait;
    while (true) {
        while (true) {
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(lock_pause(p.step));
            if (attempt()) return true;
        }
        if (LockQuestionAfterSet* set = t_question_after_set) {
            // Asked by the set's taker once what it holds is given back.
            set->refused_ = what;
            return false;
        }
        if (!p.on_busy || !p.on_busy(what)) return false;
        deadline = std::chrono::steady_clock::now() + p.wait;
        if (attempt()) return true;
    }
}

std::shared_ptr<TableLocks> TableLocks::of(const std::string& path, int fd, bool writable,
                                           const struct ::stat* known) {
    struct stat st {};
    if (known) {
        st = *known;
    } else if (fstat(fd, &st) != 0) {
        throw FileError(path, "cannot read the file's status", expr::EG_OPEN);
    }
    auto key = std::make_pair(st.st_dev, st.st_ino);
    auto& reg = registry();
    auto it = reg.find(key);
    if (it != reg.end()) {
        if (auto sp = it->second.lock()) {
            if (writable && !sp->writable_)
                throw FileError(path, "already open read-only in this program", expr::EG_OPEN);
            return sp;
        }
        reg.erase(it);
    }
    // A description of our own, so that the locks outlive any one handle of the file (and
    // end with ours: a view of the file kept after its table closes holds the table's
    // description, a copy of its handle would keep the locks with it).
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    int lfd = ::open(self.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (lfd < 0) lfd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (lfd < 0) throw FileError(path, "cannot open the file for locking", expr::EG_OPEN);
    std::shared_ptr<TableLocks> sp(
        new TableLocks(lfd, writable, st.st_dev, st.st_ino, flock_usable(lfd)));
    reg[key] = sp;
    return sp;
}

TableLocks::~TableLocks() {
    auto& reg = registry();
    auto it = reg.find(std::make_pair(dev_, ino_));
    if (it != reg.end() && it->second.expired()) reg.erase(it);
    ::close(fd_);  // releases every lock of this description
}

bool TableLocks::lock_record(uint32_t recno) {
    if (file_ || records_.count(recno)) return true;
    if (!ofd_try_lock(fd_, kLockBase - static_cast<off_t>(recno), 1,
                      writable_ ? LockKind::Write : LockKind::Read))
        return false;
    records_.insert(recno);
    return true;
}

void TableLocks::unlock_record(uint32_t recno) {
    auto it = records_.find(recno);
    if (it == records_.end()) return;
    ofd_unlock(fd_, kLockBase - static_cast<off_t>(recno), 1);
    records_.erase(it);
}

bool TableLocks::lock_file() {
    if (file_) return true;
    // Our own record locks merge into the range; another station's make it fail.
    if (!ofd_try_lock(fd_, kFileLockStart, kFileLockLength,
                      writable_ ? LockKind::Write : LockKind::Read))
        return false;
    records_.clear();
    file_ = true;
    ++epoch_;
    return true;
}

void TableLocks::unlock_file() {
    if (!file_) return;
    before_change();
    ofd_unlock(fd_, kFileLockStart, kFileLockLength);
    file_ = false;
    ++epoch_;
}

bool TableLocks::lock_header() {
    if (header_depth_ > 0) {
        ++header_depth_;
        return true;
    }
    if (!ofd_try_lock(fd_, kLockBase, 1, writable_ ? LockKind::Write : LockKind::Read))
        return false;
    header_depth_ = 1;
    return true;
}

void TableLocks::unlock_header() {
    if (header_depth_ == 0) return;
    if (--header_depth_ == 0) ofd_unlock(fd_, kLockBase, 1);
}

void TableLocks::unlock_all() {
    if (file_) {
        unlock_file();
    } else {
        for (uint32_t r : records_) ofd_unlock(fd_, kLockBase - static_cast<off_t>(r), 1);
    }
    records_.clear();
}

bool TableLocks::lock_open_mode(bool exclusive) {
    before_change();
    // Inside one process an exclusive use excludes every other use, as between stations.
    if (open_mode_excluded_here(exclusive)) return false;
    // The first use also takes flock() on the file (exclusive or shared), so that programs
    // that mark exclusive use that way see ours and we see theirs.
    const bool first = exclusive_users_ + shared_users_ == 0;
    if (first && !flock_take(fd_, exclusive, flock_usable_)) return false;
    if (!lock_open_mode_bytes(exclusive)) {
        if (first) flock_give_back(fd_, flock_usable_);
        return false;
    }
    return true;
}

bool TableLocks::lock_open_mode_bytes(bool exclusive) {
    if (exclusive) {
        if (writable_) {
            if (!ofd_try_lock(fd_, kShareLockOffset, 1, LockKind::Write)) return false;
        } else {
            // A read-only description cannot hold a write lock: exclusive use of a read-only
            // file means that nobody else has it open.
            if (ofd_conflict(fd_, kShareLockOffset, 1, LockKind::Write)) return false;
            if (!ofd_try_lock(fd_, kShareLockOffset, 1, LockKind::Read)) return false;
        }
        ++exclusive_users_;
        ++epoch_;
        return true;
    }
    if (!ofd_try_lock(fd_, kShareLockOffset, 1, LockKind::Read)) return false;
    ++shared_users_;
    ++epoch_;
    return true;
}

void TableLocks::release_open_mode(bool exclusive) {
    before_change();
    if (exclusive) {
        if (exclusive_users_ > 0) --exclusive_users_;
    } else if (shared_users_ > 0) {
        --shared_users_;
    }
    ++epoch_;
    if (exclusive_users_ == 0 && shared_users_ == 0) {
        ofd_unlock(fd_, kShareLockOffset, 1);
        flock_give_back(fd_, flock_usable_);
    }
}

}  // namespace platform::db
