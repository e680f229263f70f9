// Byte-range locks between processes, held with Linux open-file-description locks (so that
// closing another handle of the same file never drops them), and the retry policy for locks
// that another station holds.
//
// Lock layout of a table file (the scheme of xBase runtimes for tables with compound indexes):
//   record n            1 byte at kLockBase - n
//   header / append     1 byte at kLockBase
//   whole table         kFileLockLength bytes ending just below kLockBase (every record)
//   open mode           1 byte at kShareLockOffset: read lock while open shared, write lock
//                       while open exclusively; on local file systems also flock() of the
//                       whole file, shared or exclusive, as other programs mark their use
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct stat;

namespace platform::db {

inline constexpr off_t kLockBase = 0x7FFFFFFE;
inline constexpr off_t kFileLockLength = 0x3FFFFFFD;
inline constexpr off_t kFileLockStart = kLockBase - kFileLockLength;
inline constexpr off_t kShareLockOffset = 0x7FFFFFFF;

enum class LockKind { Read, Write };

// One attempt, never waiting: true when taken (also when this file description holds it).
bool ofd_try_lock(int fd, off_t start, off_t len, LockKind kind);
void ofd_unlock(int fd, off_t start, off_t len);
// True when another file description holds a lock that conflicts with `kind` on the range.
bool ofd_conflict(int fd, off_t start, off_t len, LockKind kind);
// flock() of the whole file, one attempt (always granted on network file systems, where
// flock() would turn into a byte-range lock over the record locks).
bool flock_try(int fd, bool exclusive);

// What a lock that another station holds was wanted for.
struct BusyLock {
    // Semaphore: one to take; SemaphoreElsewhere: any semaphore of another station on the
    // table, waited out without taking one (record: the one found held last).
    enum class Kind { Record, Table, Append, Header, Semaphore, SemaphoreElsewhere };
    Kind kind = Kind::Record;
    std::string table;    // the alias, or the file's name without its folder and extension
    uint32_t record = 0;  // Record and the semaphores: the record number
    // "NAGLOWEK record 12", "NAGLOWEK (append)" ... for logs.
    std::string text() const;
};

// How long a lock held by another station is retried before giving up, and who is asked
// then. `on_busy` is told what is locked and returns true to retry for another period (the
// console layer asks the operator, see the toolkit's lock dialog); by default it gives up.
struct LockPolicy {
    std::chrono::milliseconds wait{1500};
    std::chrono::milliseconds step{25};
    std::function<bool(const BusyLock& what)> on_busy;
};
void set_lock_policy(LockPolicy policy);
const LockPolicy& lock_policy();
// The pause before the next attempt at a lock another station holds: a random span of at least
// a millisecond and at most `step`. Stations that began waiting for one lock together (saves
// started at once) would, pausing the same span, keep looking at the same moments, and every
// hand-over of the lock would wait for their next look while the lock stood free.
std::chrono::microseconds lock_pause(std::chrono::milliseconds step);
// Calls `attempt` until it succeeds, retrying for the policy's time; false when given up.
bool retry_lock(const BusyLock& what, const std::function<bool()>& attempt);
// While one stands, a lock another station holds is retried for the policy's time and then
// given up without asking (on_busy is not called): a routine taking a set of locks gives back
// what it took, asks about the lock given up (ask) with nothing of the set held, and takes the
// set again whole when told to retry. A question waiting for a person never holds the locks
// taken before it, which every other station's save would wait for.
class LockQuestionAfterSet {
  public:
    LockQuestionAfterSet();
    ~LockQuestionAfterSet();
    LockQuestionAfterSet(const LockQuestionAfterSet&) = delete;
    LockQuestionAfterSet& operator=(const LockQuestionAfterSet&) = delete;
    // Ends the span now (the destructor then does nothing).
    void end();
    // The lock given up last while the span stood, if any.
    const std::optional<BusyLock>& refused() const { return refused_; }
    // Asks the policy's on_busy about the lock given up; true to take the set again. False
    // when none was given up or nobody asks. Call it once the span has ended and what the set
    // took is given back.
    bool ask() const;

  private:
    friend bool retry_lock(const BusyLock&, const std::function<bool()>&);
    bool open_ = true;
    LockQuestionAfterSet* outer_ = nullptr;
    std::optional<BusyLock> refused_;
};
// A set of locks taken in its order with the question about a lock another station holds asked
// once the set is given back: `take` tries the whole set (under LockQuestionAfterSet: nothing
// is asked inside) and says whether it has it; when not, `give_back` gives back what it took
// and the operator is asked about the lock refused; "Tak" runs `take` again from the start.
// False when the set was not taken (given back).
bool take_lock_set(const std::function<bool()>& take, const std::function<void()>& give_back);
// The waits this process made for locks another station held (a lock taken at its first
// attempt is none), by table (BusyLock::table): how many, and how long they took in all,
// those given up included. For measurements of many stations at once.
struct LockWaits {
    uint64_t waits = 0;
    double ms = 0;
};
std::map<std::string, LockWaits> lock_waits();
void reset_lock_waits();

// How long a shared open waits out another station's exclusive use of the table (a start-up
// takes a table alone for a moment to put it right) before it is refused, and how often it
// looks again meanwhile. An exclusive open never waits: it asks whether nobody else has the
// table open now.
struct OpenWait {
    std::chrono::milliseconds wait{5000};
    std::chrono::milliseconds step{25};
};
void set_open_wait(OpenWait wait);
const OpenWait& open_wait();

// The record and file locks a process holds on one table file: one per file (by device and
// inode) shared by every work area that has the file open, because locks of two descriptions
// would exclude each other inside one process.
class TableLocks {
  public:
    // The lock state of the file open as fd (the object opens its own description of path).
    // `known`: the file's status, when the caller has just taken it.
    static std::shared_ptr<TableLocks> of(const std::string& path, int fd, bool writable,
                                          const struct ::stat* known = nullptr);
    ~TableLocks();

    int fd() const { return fd_; }
    bool writable() const { return writable_; }

    // Single attempts.
    bool lock_record(uint32_t recno);
    void unlock_record(uint32_t recno);
    bool lock_file();  // record locks held so far become part of the file lock
    void unlock_file();
    bool lock_header();
    void unlock_header();
    void unlock_all();

    bool record_locked(uint32_t recno) const { return file_ || records_.count(recno) != 0; }
    bool file_locked() const { return file_; }
    const std::set<uint32_t>& records() const { return records_; }
    // The file lock is held and one open table of this process uses the file: nobody else
    // can change a record, so what was read under it may be kept while epoch() stays.
    bool sole_file_lock() const { return file_ && exclusive_users_ + shared_users_ == 1; }
    // The open tables of this process using the file.
    int uses() const { return exclusive_users_ + shared_users_; }
    // Changes whenever the file lock is taken or given up or a use of the file opens or ends.
    uint64_t epoch() const { return epoch_; }
    // Called once before the file lock goes or a use of the file opens or ends, whichever comes
    // first (a table that holds written records back under the sole file lock writes them
    // there); an empty function clears it.
    void set_before_change(std::function<void()> f) { before_change_ = std::move(f); }
    bool before_change_set() const { return static_cast<bool>(before_change_); }

    // The open-mode lock: shared (read) or exclusive (write); false when another station's
    // use excludes it.
    bool lock_open_mode(bool exclusive);
    // A use of the file by this process excludes the open mode asked: waiting cannot help.
    bool open_mode_excluded_here(bool exclusive) const {
        return exclusive_users_ > 0 || (exclusive && shared_users_ > 0);
    }

  private:
    bool lock_open_mode_bytes(bool exclusive);
    TableLocks(int fd, bool writable, dev_t dev, ino_t ino, bool flock_usable)
        : fd_(fd), writable_(writable), flock_usable_(flock_usable), dev_(dev), ino_(ino) {}
    int fd_;
    bool writable_;
    // Whether flock() marks the use on the file's file system (asked once: it stays the same
    // while the file is open).
    bool flock_usable_;
    dev_t dev_;
    ino_t ino_;
    std::set<uint32_t> records_;
    bool file_ = false;
    int header_depth_ = 0;
    int exclusive_users_ = 0;
    int shared_users_ = 0;
    uint64_t epoch_ = 1;
    std::function<void()> before_change_;
    void before_change() {
        if (!before_change_) return;
        auto f = std::move(before_change_);
        before_change_ = nullptr;
        f();
    }

  public:
    // Ends one use taken with lock_open_mode (the lock goes with the last one).
    void release_open_mode(bool exclusive);
};

}  // namespace platform::db
