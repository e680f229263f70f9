// The one small file layer under tables, memo files, indexes and memory files: positioned reads
// and writes that finish what they start, sync, truncate, size and byte-range locks, each giving
// 0 or an errno value for the caller to turn into its own error.
//
// Tests make the layer misbehave on purpose (as a disk or a station would): a write that fails,
// a disk that is full, a write that stops half-way, or the process dying just before a write.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct stat;

namespace platform::fileio {

// Reads up to n bytes at off; *done is less than n only where the file ends.
int read_at(int fd, void* buf, size_t n, uint64_t off, size_t* done);
// Writes all n bytes at off (a short write is continued; a write of nothing is ENOSPC).
int write_at(int fd, const void* buf, size_t n, uint64_t off);
// Writes all n bytes at the file position.
int write_all(int fd, const void* buf, size_t n);
// The same for a file written whole beside the tables (a report, a settings file): it neither
// waits for a commit nor is told to the watcher; the test faults strike at it all the same.
int write_whole_file_bytes(int fd, const void* buf, size_t n);
// How many writes and cuts made through here failed since the process started (for tests: a
// folder built for them is whole only when none failed meanwhile).
uint64_t failed_writes();
// A descriptor kept open for many writes (a table, an index): its file's identity is taken once
// now, so that each write notes the file for sync without asking the system which file it is.
// Such a descriptor is closed through close_file, which forgets it before the number can be
// given to another file. `known`: the file's status, when the caller has just taken it.
void keep_identity(int fd, const struct ::stat* known = nullptr);
void close_file(int fd);
// Forces the file to disk; a regular file this process has not written (nor cut) since it last
// forced it is left as it is, having nothing of ours to force.
int sync(int fd);
// Forces several files to disk at the same time, each as sync would, and waits for all of them:
// the disk takes their pages in one go instead of one file after another. err[i] gets 0 or the
// errno value of fds[i]. The watcher hears of each forced file, in the order given (the first
// with `with_next` set on all but the last), before any of them is started; folders due to be
// forced with them (see rename_file) are forced at the same time, told first.
// Given `meanwhile`, the calling thread runs it while the files are being forced (every one of
// them handed to the crew first); its exception is thrown once the forcing is over.
void sync_together(const int* fds, size_t n, int* err, const std::function<void()>& meanwhile = {});
// Whether the file open as fd has writes of this process that no forcing took yet (a file that
// is not a regular one: true).
bool has_unforced(int fd);
// Forces the files of these names together, as sync_together does (each opened for the
// forcing and closed after it): 0, or the errno value of the first that could not be opened or
// forced (the others are forced all the same). `meanwhile` as sync_together's.
int sync_files(const std::vector<std::string>& paths, const std::function<void()>& meanwhile = {});
// Only the forcing of sync_together, for files written by other means (benchmarks).
void force_together(const int* fds, size_t n, int* err);
// How many times sync forced a file to disk, since the process started (for benchmarks).
uint64_t syncs_done();
// Starts writing the file's changed pages to disk and returns without waiting for them (a later
// sync still forces the file, and waits only for what is not written by then). Nothing is
// promised about what reaches the disk first. The start itself is made by a thread of the
// forcing crew, so that the caller goes on at once; a close of the descriptor through
// close_file waits for it. An error of the write-back is kept by the system for the forcing that
// follows, which reports it. EBADF for no descriptor, otherwise 0.
int start_write_back(int fd);
// How many times start_write_back started a file's write-back (counted apart from syncs).
uint64_t write_backs_started();
int truncate(int fd, uint64_t size);
int size(int fd, uint64_t* out);
// An open-file-description lock of [start, start + len): type F_RDLCK, F_WRLCK or F_UNLCK;
// wait: block until granted. EAGAIN (or EACCES) when another description holds it.
int lock_range(int fd, short type, off_t start, off_t len, bool wait);
// The changes to a folder, made through here so that a fault can strike at them as well:
// create_file opens path with O_CREAT added to flags (O_CLOEXEC too) and gives the descriptor,
// or -1 with errno set; remove_file and rename_file give 0 or an errno value (ENOENT when the
// file was not there). rename_file replaces a file of the new name in one step and forces the
// folder's entries to disk, so that after a crash a reader finds the old file or the new one:
// at once, or (WithNextForcing) together with the files of the next sync or sync_together,
// which then wait for the folder too; the caller must not rely on the new name surviving a
// crash before that forcing.
enum class FolderForcing { Now, WithNextForcing };
// Forces a folder's entries to disk (the files made, renamed and removed in it): 0 or an errno
// value. The watcher hears of it as a folder's forcing; it is not counted among the files forced.
int sync_folder(const std::string& folder);
int create_file(const std::string& path, int flags, mode_t mode);
// Later: the name goes at once, and the space of the file (with a file system that discards
// freed blocks, the discard too) is given back by a thread of the forcing crew, so that the caller
// does not wait for it. Either way a crash can bring the name back until the folder is forced.
enum class SpaceFreeing { Now, Later };
int remove_file(const std::string& path, SpaceFreeing freeing = SpaceFreeing::Now);
// For the layer above that keeps files mapped past their closing: told of each file about to be
// removed through remove_file (its status, read just before the name goes, and the removal's
// freeing), so that it gives back what it keeps of the file while the removal still holds the
// file. The space then comes free where the removal says, not when the kept mapping is given
// back one day: for a removal that frees it later, the mapping is undone through unmap_later.
using RemovalHook = void (*)(const struct ::stat& st, SpaceFreeing freeing);
void on_removal(RemovalHook hook);
// Undoes a mapping (munmap) on a thread of the forcing crew, while the caller goes on: before
// the space of a file removed with SpaceFreeing::Later comes free, when handed over before its
// removal returns.
void unmap_later(void* map, size_t len);
int rename_file(const std::string& from, const std::string& to,
                FolderForcing forcing = FolderForcing::Now);
// A rename handed over to be made aside: checked, counted and told here, on the caller's thread
// and in its order, as rename_file with WithNextForcing would be (a fault that fails it keeps its
// error, and it renames nothing), then made by one thread of the forcing crew, after every rename
// handed over before it, while the caller goes on. Its folder is forced with the next forcing.
// Until every one handed over is made, each creation, removal, rename made at once, folder's or
// file's forcing and close_file made through here waits for them (writes, reads and write-back
// starts do not): nothing else changes the folder, and no folder is forced, ahead of them. Once
// one has failed, none handed over after it is made.
void rename_aside(const std::string& from, const std::string& to);
// Waits until every rename handed over is made: 0, or the error of the first that failed (its
// new name in *failed_to), which is forgotten then.
int finish_renames(std::string* failed_to = nullptr);
// Whether the file lies on a local disk file system, where every process sees what another
// wrote the moment the write returns, also through a mapping (not so on network file systems,
// whose caches are brought up to date by locks).
bool local_file_system(int fd);

// For benchmarks: a watcher told, in order, of every write, forced write, cut, creation, rename
// and removal made through here, and of a rename's flush of its folder: a creation once made
// (with its descriptor), the rest just before. None is set in the program; one at a time.
struct FileEvent {
    enum class Kind { Write, Sync, Truncate, Create, Remove, Rename, SyncFolder };
    Kind kind = Kind::Write;
    int fd = -1;                  // Write, Sync, Truncate; Create: the new descriptor
    uint64_t off = 0;             // Write: where (the file position for a write_all); Truncate: size
    const void* bytes = nullptr;  // Write: its bytes
    size_t n = 0;                 // Write: how many
    const std::string* path = nullptr;  // the file (Rename: its old name), the folder
    const std::string* to = nullptr;    // Rename: the new name
    bool with_next = false;  // Sync, SyncFolder: forced at the same time as the next Sync
};
using FileWatcher = void (*)(const FileEvent&);
void watch_files(FileWatcher watcher);
// For tests that model what a loss of power leaves on the disk: told, once a forcing told to the
// watcher above has ended with the file (or the folder's entries) on disk, of the same
// event again (a file's Sync, a folder's SyncFolder), on the thread that made the forcing, before
// the call that made it returns. Until then a forcing is under way: writes made meanwhile (by the
// work run while files are forced together) may or may not be on the disk with it. None is set in
// the program.
void watch_forcing_ends(FileWatcher watcher);

// For tests that model what a loss of power leaves: after the whole system's files were forced
// (sync(2)), every file this process wrote is taken as forced, so that its next forcings are
// those of the changes made from here on, whatever the process wrote before. None in the program.
void take_all_as_forced();

// A commit made on a thread of its own while the caller goes on: the files of `forced` are
// forced together (as sync_together), and once every one of them is on disk, `mark` is written
// at `mark_off` of `mark_fd` and the files of `mark_forced` are forced together (the mark's file
// among them). Until the caller finishes it, every write, forcing, write-back start, cut,
// creation, rename or removal (and close_file) made through here by any other thread first
// waits for the commit to end, and while a failed commit is not finished each of them but the
// close fails with the commit's error, doing nothing: nothing reaches a file ahead of the
// commit's mark, nor after a commit that could not be made. One at a time. With mark_fd -1 there
// is no mark to write after them (it was written among the files forced): the commit is the
// forcing alone, made while the caller goes on, and mark_forced is not used.
struct CommitOutcome {
    std::vector<int> forced;       // the errno value of each file of `forced` (0: forced)
    int written = 0;               // of the mark's write (not made when a forcing failed)
    std::vector<int> mark_forced;  // of each file of `mark_forced` (not made without the mark)
    // The first error on the way (0: the commit is on disk).
    int error() const;
};
void start_commit(std::vector<int> forced, int mark_fd, std::string mark, uint64_t mark_off,
                  std::vector<int> mark_forced);
// Waits for the commit started last and gives its outcome (all zero when none is in flight);
// the files are open to everyone again.
CommitOutcome finish_commit();
// Whether the commit started last is still being made (its finish would wait).
bool commit_in_flight();

// Faults for tests. The fault strikes at the `at_write`-th write from now (1: the next one) to a
// file whose path contains `file` (any file when empty):
//   FailWrite  that write fails (EIO) and writes nothing; later writes work
//   NoSpace    that write and every later one to such files fail (ENOSPC), nothing written
//   HalfWrite  that write stores the first half of its bytes and fails (EIO)
//   Die        the process is killed (SIGKILL) just before that write
//   DieAtStep  the process is killed just before the `at_write`-th creation, rename or
//              removal of such a file (a rename matches by either name); writes are not
//              counted (Die kills at those)
//   FailSync   the `at_write`-th forcing of such a file fails (EIO) and forces nothing; later
//              forcings work; writes are not counted
//   DieAtAny   the process is killed just before the `at_write`-th change of such a file of any
//              kind: a write, a cut, a forcing (each file of a forcing together, and a folder's
//              forcing of its own), a creation, a rename or a removal
//   FailRename the `at_write`-th rename of such a file (by either name) fails (EIO) and renames
//              nothing; later renames work; writes are not counted
struct Fault {
    enum class Kind {
        None,
        FailWrite,
        NoSpace,
        HalfWrite,
        Die,
        DieAtStep,
        FailSync,
        DieAtAny,
        FailRename
    };
    Kind kind = Kind::None;
    int at_write = 1;
    std::string file;
};
void inject_fault(const Fault& fault);
void clear_fault();

}  // namespace platform::fileio
