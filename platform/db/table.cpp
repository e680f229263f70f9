#include "platform/db/table.h"
#include "platform/core/strings.h"
#include "platform/db/io_counts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/events.h"
#include "platform/core/file_io.h"
#include "platform/core/strict_fields.h"
#include "platform/db/cdx_file.h"
#include "platform/db/errors.h"
#include "platform/db/locks.h"
#include "platform/db/memo.h"
#include "platform/fs/paths.h"

namespace platform::db {

namespace {

constexpr size_t kPendingLimit = 1 << 20;      // appended bytes buffered in exclusive use
constexpr size_t kWritesBeforeWriteBack = 32;  // of held records, before the disk is given them
constexpr size_t kCacheBytes = 64 * 1024;      // read-ahead window in exclusive use
constexpr uint32_t kFirstAhead = 8;            // records read by the first read of a walk, at least
// ... or as many as fill this many bytes: one read more costs about as much as copying twenty
// kilobytes more, so a walk that goes on past its first few records (the lots of a goods item
// after its card) takes them in one read instead of three.
constexpr size_t kFirstAheadBytes = 32 * 1024;
// The bytes an open reads from a table's start at first: the header of a table of up to about
// 120 fields and the first record's mark.
constexpr size_t kHeaderRead = 4096;
// The bytes of each read of a look over the whole file (find_stored).
constexpr size_t kScanBytes = 256 * 1024;

Table::AreaRunner g_area_runner = nullptr;

// The record count as the header's bytes 4 to 7 hold it (b at byte 4).
uint32_t count_at(const char* b) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24);
}

StructuralIndexOpener& opener_ref() {
    static StructuralIndexOpener o;
    return o;
}

std::string folder_of(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? std::string(".") : path.substr(0, p == 0 ? 1 : p);
}

std::string stem_of(const std::string& path) {
    auto p = path.find_last_of('/');
    std::string name = p == std::string::npos ? path : path.substr(p + 1);
    auto d = name.find_last_of('.');
    return d == std::string::npos ? name : name.substr(0, d);
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == ".") return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The companion file (memo, index) of a table: same folder and stem, given extension, in any
// letter case; empty when there is none.
std::string found_companion(const std::string& table_path, std::string_view ext) {
    return find_file_nocase(folder_of(table_path), stem_of(table_path) + std::string(ext));
}

// The path of a new companion: in the letter case of the table's extension.
std::string new_companion(const std::string& table_path, std::string_view ext) {
    bool upper_case = !table_path.empty() && table_path.back() >= 'A' && table_path.back() <= 'Z';
    std::string e(ext);
    if (upper_case) e = upper_ascii(e);
    return join(folder_of(table_path), stem_of(table_path) + e);
}

// The companion as found, else the path a new one gets.
std::string companion(const std::string& table_path, std::string_view ext) {
    std::string found = found_companion(table_path, ext);
    return found.empty() ? new_companion(table_path, ext) : found;
}

}  // namespace

void set_structural_index_opener(StructuralIndexOpener opener) {
    opener_ref() = std::move(opener);
}
const StructuralIndexOpener& structural_index_opener() {
    return opener_ref();
}

void Table::set_area_runner(AreaRunner runner) {
    g_area_runner = runner;
}

std::string find_file_nocase(const std::string& folder, const std::string& name) {
    return fs::find_in_folder(folder, name);
}

// ---------------------------------------------------------------------------------------------
// Opening, creating, closing

std::unique_ptr<Table> Table::open(const std::string& path, const OpenOptions& options) {
    // Another station's exclusive use is mostly a moment's (a start-up putting the table
    // right): a shared open looks again for a while before it gives up. Each look opens the
    // file anew, since the holder may have rewritten its header or replaced the file.
    const OpenWait wait = open_wait();
    const auto deadline = std::chrono::steady_clock::now() + wait.wait;
    while (true) {
        const bool last = std::chrono::steady_clock::now() >= deadline;
        if (std::unique_ptr<Table> t = open_attempt(path, options, last)) return t;
        std::this_thread::sleep_for(wait.step);
    }
}

namespace {

[[noreturn]] void throw_in_use(const std::string& path, bool exclusive) {
    throw FileError(path,
                    exclusive ? "table in use by another station (exclusive use refused)"
                              : "table held exclusively by another station",
                    expr::EG_OPEN);
}

// Whether path still names the file of status st (a holder may have renamed a rewritten table
// into its place meanwhile).
bool names_file(const std::string& path, const struct stat& st) {
    struct stat named {};
    return ::stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
           named.st_ino == st.st_ino;
}

}  // namespace

// The header as the file holds it now (see open_attempt), and the first record's mark checked.
// The header is read in one read, with the first record's mark after it where the header is
// not longer than kHeaderRead.
void Table::read_header(const struct stat* known) {
    const std::string& path = path_;
    struct stat st {};
    if (known) {
        st = *known;
    } else if (fstat(fd_, &st) != 0) {
        throw FileError(path, "not a regular file", expr::EG_OPEN);
    }
    std::string head;
    size_t hl = 0;
    size_t got = 0;  // the bytes read from the file's start
    for (int attempt = 0;; ++attempt) {
        uint64_t size = static_cast<uint64_t>(st.st_size);
        if (size < kHeaderPrefix) throw FileError(path, "file too short for a table header");
        head.resize(static_cast<size_t>(std::min<uint64_t>(size, kHeaderRead)));
        got = pread_upto(head.data(), head.size(), 0);
        if (got < kHeaderPrefix) throw FileError(path_, "file ends inside a record", expr::EG_READ);
        hl = static_cast<uint8_t>(head[8]) | (static_cast<uint8_t>(head[9]) << 8);
        if (hl > size)
            throw FileError(path,
                            "file shorter than its header (" + std::to_string(hl) + " bytes)");
        const size_t whole = std::max(hl, kHeaderPrefix);
        if (whole > got) {
            // A longer header is read again whole in one read, as it stands at one moment.
            head.resize(whole);
            pread_all(head.data(), whole, 0);
            got = whole;
        }
        if (fstat(fd_, &st) != 0) throw FileError(path, "not a regular file", expr::EG_OPEN);
        try {
            h_ = parse_header(std::string_view(head.data(), whole),
                              static_cast<uint64_t>(st.st_size), path);
            reserved12_[0] = head[12];
            reserved12_[1] = head[13];
            break;
        } catch (const FileError&) {
            if (attempt >= 3) throw;
            ::usleep(2000);
        }
    }
    if (h_.record_count > 0) {
        // The first record starts with its deletion mark: anything else there means the
        // header's length is wrong and every field would be read from shifted bytes. (A
        // record is written before the count that names it: read with the count, or after
        // it, the mark is there.)
        char mark = 0;
        if (got > h_.header_length)
            mark = head[h_.header_length];
        else
            pread_all(&mark, 1, h_.header_length);
        if (mark != ' ' && mark != kDeletedMark)
            throw FileError(path, "table damaged: header length " +
                                      std::to_string(h_.header_length) +
                                      " does not end where the first record starts");
    }
}

std::unique_ptr<Table> Table::open_attempt(const std::string& path, const OpenOptions& options,
                                           bool last) {
    std::unique_ptr<Table> t(new Table());
    t->path_ = path;
    t->exclusive_ = options.exclusive;
    t->read_only_ = options.read_only;
    t->fd_ = ::open(path.c_str(), (options.read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (t->fd_ < 0) {
        int e = errno;
        throw FileError(path,
                        e == ENOENT ? "table not found"
                                    : std::string("cannot open the table: ") + std::strerror(e),
                        expr::EG_OPEN);
    }
    struct stat st {};
    if (fstat(t->fd_, &st) != 0 || !S_ISREG(st.st_mode))
        throw FileError(path, "not a regular file", expr::EG_OPEN);
    fileio::keep_identity(t->fd_, &st);
    // The header is read before the file's size: another station writes a record before the
    // count that names it, so a size taken after the count covers every record counted. A
    // record being written meanwhile may show part of its bytes: a disagreement is looked at
    // again a few times before it is taken for damage. A station that has the table alone may
    // be rewriting it (a pack): what looks damaged then is its work in progress, waited for as
    // its exclusive use is; only a table that nobody holds alone is said to be damaged.
    try {
        t->read_header(&st);
    } catch (const FileError&) {
        auto probe = TableLocks::of(path, t->fd_, !options.read_only, &st);
        if (probe->lock_open_mode(false)) {
            // Nobody has the table alone now, but a holder may have finished its rewrite and
            // let go between the read and this lock: read again under the lock, and only what
            // still looks damaged is said to be damaged (the next attempt opens the rest).
            bool sound = false;
            try {
                t->read_header();
                sound = true;
            } catch (const FileError&) {
            }
            probe->release_open_mode(false);
            if (!sound) throw;
            return nullptr;
        }
        if (!last && !options.exclusive && !probe->open_mode_excluded_here(false)) return nullptr;
        throw_in_use(path, options.exclusive);
    }
    t->index_names();
    t->count_ = t->h_.record_count;

    t->locks_ = TableLocks::of(path, t->fd_, !options.read_only, &st);
    if (!t->locks_->lock_open_mode(options.exclusive)) {
        // Given up with nothing taken: the table closes as it was.
        if (!last && !options.exclusive && !t->locks_->open_mode_excluded_here(false))
            return nullptr;
        throw_in_use(path, options.exclusive);
    }
    t->open_mode_taken_ = true;
    // A holder that rewrote the table into a new file and renamed it into the table's place may
    // have let go between our open and this lock: the descriptor would stand on the old,
    // removed file, and what we wrote there would be lost. The next attempt opens the new one.
    if (!names_file(path, st)) return nullptr;

    MemoKind mk = t->h_.memo_kind();
    bool has_memo_fields = false;
    for (const Field& f : t->h_.fields)
        if (is_memo_type(f.type)) has_memo_fields = true;
    std::string mp;  // the memo file as found
    if (mk == MemoKind::None && has_memo_fields) {
        // Memo fields in a table whose version byte names no memo file: use one if present.
        if (!(mp = found_companion(path, ".dbt")).empty())
            mk = MemoKind::Dbt;
        else if (!(mp = found_companion(path, ".fpt")).empty())
            mk = MemoKind::Fpt;
    } else if (mk != MemoKind::None) {
        const std::string_view ext = mk == MemoKind::Fpt ? ".fpt" : ".dbt";
        mp = found_companion(path, ext);
        if (mp.empty())
            throw FileError(new_companion(path, ext), "memo file of the table is missing",
                            expr::EG_OPEN);
    }
    t->open_rest(options, mk, mp);
    t->settle_past_count();
    return t;
}

// What an open does once the table file is open, locked and its header known: the memo file
// (mk, at mp), the phantom record and the structural index.
void Table::open_rest(const OpenOptions& options, MemoKind mk, const std::string& mp) {
    if (mk != MemoKind::None)
        memo_ = MemoFile::open(mp, mk, !options.read_only, !options.exclusive);

    blank_ = blank_record(h_);
    stand_on_phantom();

    if ((h_.table_flags & kFlagStructuralIndex) && opener_ref()) {
        std::string ip = found_companion(path_, kIndexExtension);
        if (!ip.empty()) {
            attach(opener_ref()(*this, ip));
        } else if (!options.read_only) {
            // Writing without the index would leave it behind the table for other programs.
            throw FileError(companion(path_, kIndexExtension),
                            "structural index of the table is missing", expr::EG_OPEN);
        }
    }
}

void Table::settle_past_count() {
    const size_t rl = h_.record_length;
    const auto past_end = [&](uint64_t size, uint32_t count) {
        const uint64_t counted = offset_of(count + 1);
        return size > counted + 1 ? size - counted : 0;
    };
    uint64_t size = 0;
    const bool ours = h_.appending;
    // This program's mark over nothing past the count (its append killed before its first
    // record) is cleared as its trace is cut: left, it would make the record another
    // program's dying append leaves past the count look like this program's trace.
    if (fileio::size(fd_, &size) != 0 || (!ours && past_end(size, count_) == 0)) return;
    if (read_only_) {
        // Nothing can be settled here: another program's whole record is read as a record,
        // this program's trace as nothing (its station's count is the one that holds).
        if (const uint64_t past = past_end(size, count_); !ours && past >= rl) {
            check_past_records(count_, past / rl);
            past_seen_ = count_;
            past_taken_ = count_ + static_cast<uint32_t>(past / rl);
            count_ = past_taken_;
            records_present_ = count_;
        }
        return;
    }
    // Taken here, the header lock tells that nobody is appending: an append of any station
    // holds it from its first record written past the count to the count that takes the last
    // in. A run that holds its records writes them under the file lock and takes the header
    // lock only for the count: this program's trace is cut off under both. Another table of
    // this process on the file might be inside such a run.
    if (ours && locks_->uses() != 1) return;
    if (!locks_->lock_header()) return;
    struct Unlock {
        TableLocks& l;
        bool file = false;
        ~Unlock() {
            if (file) l.unlock_file();
            l.unlock_header();
        }
    } unlock{*locks_};
    if (ours) {
        if (locks_->file_locked() || !locks_->lock_file()) return;
        unlock.file = true;
    }
    // The header and the size as they are under the lock: another station may have appended
    // meanwhile.
    char b[kAppendingMarkAt + 1];
    pread_all(b, sizeof b, 0);
    uint32_t n = count_at(b + 4);
    if (fileio::size(fd_, &size) != 0) return;
    // This program's count over records that never reached the disk (a loss of power while
    // they were forced, the mark kept over the count until then) names only those present.
    bool lost = false;
    if (b[kAppendingMarkAt] != 0 && ours && size > h_.header_length) {
        const uint64_t present = (size - h_.header_length) / rl;
        if (n > present) {
            report_event(kEventAppendTrace,
                         path_ + ": the count " + std::to_string(n) + " names records that never "
                                 "reached the disk; " + std::to_string(present) + " are counted");
            n = static_cast<uint32_t>(present);
            lost = true;
        }
    }
    uint64_t past = past_end(size, n);
    if ((n < count_ && !lost) || (past == 0 && !ours) || (b[kAppendingMarkAt] != 0) != ours)
        return;
    count_ = n;
    if (ours) {
        // An append of this program that died before its count: the record was never told
        // as written. The count written again with the mark still set, then the file cut
        // after the counted records, then the mark cleared; the index the append had marked
        // is built again at its next use, from the records counted.
        // The index may hold the keys of what is cut off (its pages can reach the disk
        // without its own mark of the change): every index is marked, before the cut, to be
        // built again at its next use, which says so.
        if (past > 0 || lost)
            for (auto& bag : bags_)
                bag->mark_stale_told("rekordy przerwanego dopisywania odcie`te przy otwarciu");
        mark_on_file_ = true;
        write_header_counts(true);
        if (past > 0)
            report_event(kEventAppendTrace,
                         path_ +
                             ": what an interrupted append of this program left past the count " +
                             std::to_string(n) + " (" + std::to_string(past / rl) +
                             " whole records) is cut off; the indexes are built again");
        return;
    }
    if (past >= rl) {
        take_in_past_records(n, past / rl);
        past -= past / rl * rl;
    }
    if (past > 1)
        report_event(kEventRecordPastCount,
                     path_ + ": a record cut short past the count " + std::to_string(count_) +
                         " (an interrupted append of another program) is no record; the next "
                         "append writes over it");
}

void Table::check_past_records(uint32_t n, uint64_t k) const {
    // Their deletion marks read a stretch of records at a time.
    const size_t rl = h_.record_length;
    const uint64_t stretch = std::max<uint64_t>(1, (64 << 10) / rl);
    std::string bytes;
    for (uint64_t first = 0; first < k; first += stretch) {
        const uint64_t m = std::min(stretch, k - first);
        bytes.resize(static_cast<size_t>((m - 1) * rl + 1));
        pread_all(bytes.data(), bytes.size(), offset_of(static_cast<uint32_t>(n + first + 1)));
        for (uint64_t i = 0; i < m; ++i)
            if (const char mark = bytes[static_cast<size_t>(i * rl)];
                mark != kLiveMark && mark != kDeletedMark)
                throw FileError(path_, "table damaged: record " +
                                           std::to_string(n + first + i + 1) + " past the " +
                                           std::to_string(n) +
                                           " its header counts does not start with a deletion "
                                           "mark");
    }
}

void Table::take_in_past_records(uint32_t n, uint64_t k) {
    if (k > 0x3FFFFFFDu - uint64_t(n)) throw FileError(path_, "table full", expr::EG_WRITE);
    check_past_records(n, k);
    // Appends of another program that died between their records and their counts: the
    // records are ones, as that program reads them. Their keys are in no index: every index is
    // marked, before the count takes them in, to be built again at its next use here or at
    // another station of this program.
    for (auto& bag : bags_)
        bag->mark_stale_told("rekordy przerwanego dopisywania innego programu przyje`te");
    count_ = n + static_cast<uint32_t>(k);
    records_present_ = std::max(records_present_, count_);
    write_header_counts(true);
    report_event(
        kEventRecordPastCount,
        path_ + ": " +
            (k == 1 ? "the record past the count " + std::to_string(n) +
                          " that an interrupted append of another program left is "
                          "taken in as record " +
                          std::to_string(n + 1)
                    : "the " + std::to_string(k) + " records past the count " + std::to_string(n) +
                          " that interrupted appends of another program left are "
                          "taken in as records " +
                          std::to_string(n + 1) + " to " + std::to_string(count_)) +
            "; the indexes are built again");
}

bool table_in_use(const std::string& path) {
    int old = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (old < 0) return false;
    bool busy = ofd_conflict(old, kShareLockOffset, 1, LockKind::Write) || !flock_try(old, true);
    ::close(old);
    return busy;
}

// The files of a new table (see create), the table file left open: its descriptor, the header
// as an open would read it from the bytes written, and the memo file made (kind and path).
struct Table::Made {
    int fd = -1;
    struct stat st {};  // the file's status, taken when the descriptor stays open
    Header header;
    MemoKind memo_kind = MemoKind::None;
    std::string memo_path;
    std::unique_ptr<MemoFile> memo;  // the memo file made, open, when the descriptor stays open

    Made() = default;
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    ~Made() { fileio::close_file(fd); }
};

namespace {

// The header of a new table with no record, as an open reads it back from the bytes written
// (the date of its last update left unset), and those bytes with the end-of-file mark.
struct MadeHeader {
    std::vector<FieldDef> defs;
    uint8_t version = 0, codepage = 0, flags = 0;
    Header header;
    std::string bytes;
};

// The header for these fields and settings into h and bytes, from those made lately (a save
// makes its journal's tables with the same fields every time), the oldest giving way past a few.
void made_header(const std::vector<FieldDef>& defs, uint8_t version, uint8_t codepage,
                 uint8_t flags, const std::string& path, Header& h, std::string& bytes) {
    static std::mutex mutex;
    static std::vector<MadeHeader> kept;
    constexpr size_t kKept = 8;
    std::lock_guard<std::mutex> g(mutex);
    for (const MadeHeader& m : kept)
        if (m.version == version && m.codepage == codepage && m.flags == flags && m.defs == defs) {
            h = m.header;
            bytes = m.bytes;
            return;
        }
    MadeHeader m;
    m.bytes = encode_header(make_header(defs, version, codepage, flags, path));
    m.bytes.push_back(kEndOfFile);
    m.header = parse_header(m.bytes, m.bytes.size(), path);
    m.defs = defs;
    m.version = version;
    m.codepage = codepage;
    m.flags = flags;
    h = m.header;
    bytes = m.bytes;
    if (kept.size() >= kKept) kept.erase(kept.begin());
    kept.push_back(std::move(m));
}

}  // namespace

void Table::make_files(const std::string& path, const std::vector<FieldDef>& fields,
                       const CreateOptions& options, bool kept_open, Made& m) {
    bool memo = false;
    for (const FieldDef& f : fields)
        if (f.type == 'M' || f.type == 'm') memo = true;
    uint8_t version =
        !memo ? kVersionDbase3
              : (options.memo == MemoKind::Fpt ? kVersionFoxProMemo : kVersionDbase3Memo);
    Header h;
    std::string bytes;
    made_header(fields, version, options.codepage,
                options.structural_index ? kFlagStructuralIndex : 0, path, h, bytes);
    split_date(today(), h.year, h.month, h.day);

    // Never replace a table that another station has open: a table made anew is nobody's,
    // an old one is replaced only when unused.
    int fd = fileio::create_file(path, O_RDWR | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
        if (table_in_use(path))
            throw FileError(path, "table in use, not replaced", expr::EG_CREATE);
        fd = fileio::create_file(path, O_RDWR | O_TRUNC, 0666);
    }
    if (fd < 0)
        throw FileError(path, std::string("cannot create the table: ") + std::strerror(errno),
                        expr::EG_CREATE);
    m.fd = fd;
    if (kept_open) {
        // The descriptor stays the table's: its writes need not ask the system which file it is.
        if (fstat(fd, &m.st) != 0) throw FileError(path, "not a regular file", expr::EG_OPEN);
        fileio::keep_identity(fd, &m.st);
    }
    encode_counts(h, &bytes[1]);
    if (fileio::write_at(fd, bytes.data(), bytes.size(), 0) != 0)
        throw FileError(path, "cannot write the table header", expr::EG_CREATE);
    if (kept_open) m.header = std::move(h);
    const auto companion_made = [&](std::string_view ext) {
        return options.companions_as_named ? new_companion(path, ext) : companion(path, ext);
    };
    if (memo) {
        m.memo_kind = options.memo == MemoKind::Fpt ? MemoKind::Fpt : MemoKind::Dbt;
        m.memo_path = companion_made(m.memo_kind == MemoKind::Fpt ? ".fpt" : ".dbt");
        if (kept_open)
            m.memo = MemoFile::create_open(m.memo_path, m.memo_kind, options.memo_block_size);
        else
            MemoFile::create(m.memo_path, m.memo_kind, options.memo_block_size);
    }
    if (options.structural_index) CdxFile::create(companion_made(kIndexExtension));
}

void Table::create(const std::string& path, const std::vector<FieldDef>& fields,
                   const CreateOptions& options) {
    Made m;
    make_files(path, fields, options, false, m);
}

std::unique_ptr<Table> Table::create_exclusive(const std::string& path,
                                               const std::vector<FieldDef>& fields,
                                               const CreateOptions& options) {
    Made m;
    make_files(path, fields, options, true, m);
    // Opened from what was made: the descriptor that wrote it, the header written and the memo
    // file made, with the locks an open takes (another station meets the same ones).
    const struct stat& st = m.st;
    std::unique_ptr<Table> t(new Table());
    t->path_ = path;
    t->exclusive_ = true;
    t->fd_ = std::exchange(m.fd, -1);
    t->h_ = std::move(m.header);
    t->index_names();
    t->count_ = t->h_.record_count;
    t->locks_ = TableLocks::of(path, t->fd_, true, &st);
    if (!t->locks_->lock_open_mode(true)) throw_in_use(path, true);
    t->open_mode_taken_ = true;
    // Replaced under our hands before the lock (see open_attempt): the file now of that name is
    // opened as any other.
    if (!names_file(path, st)) {
        t.reset();
        return open(path, {.exclusive = true});
    }
    t->memo_ = std::move(m.memo);
    t->open_rest({.exclusive = true}, MemoKind::None, std::string());
    return t;
}

Table::~Table() {
    try {
        close();
    } catch (...) {
        // close() already released the files; a failed final write has nowhere to go here.
    }
}

void Table::close() {
    if (fd_ < 0) return;
    std::exception_ptr failure;
    try {
        flush(false);
        if (modified_ && !read_only_) write_header_counts(exclusive_);
        clear_unforced_mark();
    } catch (...) {
        failure = std::current_exception();
        // The indexes must not be written as if the table held what failed to reach it.
        for (auto& b : bags_) b->abandon();
    }
    if (hold_) {
        // A run still holding records at the close (it should have ended before): they were
        // written by the flush above, or are lost with the failure.
        held_.clear();
        stop_holding();
    }
    bags_.clear();
    memo_.reset();
    if (locks_) {
        if (open_mode_taken_) locks_->release_open_mode(exclusive_);
        if (locks_.use_count() == 1) locks_->unlock_all();
        locks_.reset();
    }
    map_.reset();
    local_disk_ = -1;
    fileio::close_file(fd_);
    fd_ = -1;
    if (failure) std::rethrow_exception(failure);
}

void Table::close_without_indexes() {
    if (fd_ < 0) return;
    orders_deferred_ = false;  // the indexes are left marked to be built again anyway
    orders_put_off_ = false;
    try {
        for (auto& b : bags_) b->mark_stale();
    } catch (...) {
        // An index that cannot be marked must not miss a change the table gets: the close
        // writes with the indexes or not at all.
        try {
            close();
        } catch (...) {
        }
        throw;
    }
    bags_.clear();
    close();
}

std::string Table::memo_path() const {
    return memo_ ? memo_->path() : std::string();
}

void Table::renamed(const std::string& path) {
    // A companion keeps what follows the table's stem in its name (its extension).
    const std::string old_stem = join(folder_of(path_), stem_of(path_));
    const std::string new_stem = join(folder_of(path), stem_of(path));
    const auto moved = [&](const std::string& p) {
        return p.starts_with(old_stem) ? new_stem + p.substr(old_stem.size()) : p;
    };
    if (memo_) memo_->renamed(moved(memo_->path()));
    for (auto& b : bags_) b->renamed(moved(b->path()));
    path_ = path;
}

void Table::index_names() {
    names_.reset(h_.fields.size());
    for (size_t i = 0; i < h_.fields.size(); ++i) {
        const std::string& name = h_.fields[i].name;
        if (!name.empty() && name.size() <= kLongestFieldName)
            names_.add(name, static_cast<int>(i));
    }
}

Date Table::last_update() const {
    return make_date(h_.year, h_.month, h_.day);
}

// ---------------------------------------------------------------------------------------------
// Record counts

namespace {
std::atomic<uint64_t> g_records_read{0};
std::atomic<uint64_t> g_records_written{0};
std::atomic<uint64_t> g_index_reads{0};
std::atomic<uint64_t> g_table_file_reads{0};
std::atomic<uint64_t> g_table_file_writes{0};
}  // namespace

namespace {
std::atomic<bool> g_file_views{true};
}  // namespace

void set_file_views(bool on) {
    g_file_views = on;
}

uint64_t table_file_reads() {
    return g_table_file_reads.load();
}
uint64_t table_file_writes() {
    return g_table_file_writes.load();
}

void count_index_read() {
    ++g_index_reads;
}
uint64_t index_reads() {
    return g_index_reads.load();
}

uint64_t records_read() {
    return g_records_read.load();
}
uint64_t records_written() {
    return g_records_written.load();
}

// ---------------------------------------------------------------------------------------------
// File input and output

size_t Table::pread_upto(char* buf, size_t n, uint64_t at) const {
    ++g_table_file_reads;
    size_t done = 0;
    if (int e = fileio::read_at(fd_, buf, n, at, &done))
        throw FileError(path_, std::string("read failed: ") + std::strerror(e), expr::EG_READ);
    return done;
}

void Table::pread_all(char* buf, size_t n, uint64_t at) const {
    if (pread_upto(buf, n, at) < n)
        throw FileError(path_, "file ends inside a record", expr::EG_READ);
}

namespace {
[[noreturn]] void throw_write_failed(const std::string& path, int e) {
    throw FileError(path, std::string("write failed: ") + std::strerror(e), expr::EG_WRITE);
}
}  // namespace

void Table::pwrite_all(const char* buf, size_t n, uint64_t at) {
    write_change_marks();
    ++g_table_file_writes;
    if (watching_) [[unlikely]] {
        if (!watch_put_off_) watch_look();
        const size_t rl = h_.record_length;
        if (n && rl && at + n > h_.header_length) {
            const uint64_t from = at > h_.header_length ? at - h_.header_length : 0;
            const uint64_t to = at + n - 1 - h_.header_length;
            watch_note(static_cast<uint32_t>(from / rl + 1), static_cast<uint32_t>(to / rl + 1));
        }
    }
    if (int e = fileio::write_at(fd_, buf, n, at)) throw_write_failed(path_, e);
    map_.written_to(at + n);
    if (watching_ && !watch_put_off_) [[unlikely]]
        watch_absorb();
}

namespace {
std::atomic<uint64_t> g_watch_ids{0};
}  // namespace

Table::FileSeen Table::file_seen() const {
    struct ::stat st {};
    FileSeen f;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return f;
    f.dev = static_cast<uint64_t>(st.st_dev);
    f.ino = static_cast<uint64_t>(st.st_ino);
    f.size = static_cast<uint64_t>(st.st_size);
    f.mtime_s = st.st_mtim.tv_sec;
    f.mtime_ns = st.st_mtim.tv_nsec;
    f.ctime_s = st.st_ctim.tv_sec;
    f.ctime_ns = st.st_ctim.tv_nsec;
    return f;
}

void Table::watch_look() {
    const FileSeen now = file_seen();
    // A file not seen (no status), or on a file system whose stamps another station's write
    // need not change, is taken as changed every time.
    if (now.ino == 0 || local_disk_ != 1 || !(now == watch_seen_)) {
        ++watch_others_;
        watch_seen_ = now;
    }
}

void Table::watch_note(uint32_t first, uint32_t last) {
    // A range joins the last one only when no mark was taken since that one came.
    if (!watch_log_.empty() && !watch_sealed_ && watch_log_.back().first <= first &&
        first <= watch_log_.back().second + 1) {
        watch_log_.back().second = std::max(watch_log_.back().second, last);
        return;
    }
    if (watch_log_.size() >= kWatchLog) {
        watch_log_.pop_front();
        ++watch_base_;
    }
    watch_log_.emplace_back(first, last);
    watch_sealed_ = false;
}

void Table::watch_absorb() {
    // The file's status after this table's own write is taken as seen only while nobody else
    // can write the file at the same time; else the next look finds it changed.
    if (exclusive_ || (locks_ && locks_->file_locked())) watch_seen_ = file_seen();
}

Table::ChangeMark Table::change_mark() {
    if (!watching_) {
        watching_ = true;
        watch_id_ = ++g_watch_ids;
        if (local_disk_ < 0 && fd_ >= 0) local_disk_ = fileio::local_file_system(fd_) ? 1 : 0;
        watch_seen_ = file_seen();
        ++watch_others_;
    }
    watch_look();
    watch_sealed_ = true;
    return {watch_id_, watch_others_, watch_base_ + watch_log_.size()};
}

bool Table::changed_since(const ChangeMark& mark, std::vector<std::pair<uint32_t, uint32_t>>& out,
                          bool look) {
    out.clear();
    if (!watching_ || mark.table != watch_id_) return false;
    if (look) watch_look();
    if (mark.others != watch_others_ || mark.own < watch_base_) return false;
    out.assign(watch_log_.begin() + static_cast<std::ptrdiff_t>(mark.own - watch_base_),
               watch_log_.end());
    // What this table holds in memory and has not written is counted as changed too.
    if (pending_count_) out.emplace_back(pending_first_, pending_first_ + pending_count_ - 1);
    if (dirty_ && recno_) out.emplace_back(recno_, recno_);
    if (!held_.empty()) {
        std::vector<KeptRecords::Place> held;
        held_.in_order(held);
        for (const KeptRecords::Place& p : held) out.emplace_back(p.recno, p.recno);
    }
    return true;
}

void Table::refuse_read_only() const {
    throw FileError(path_, "table is open read-only", expr::EG_READONLY);
}

void Table::refuse_lost_landing(const char* operation) const {
    // A damaged table, named as such to the operator (the index told built again before).
    throw FileError(path_,
                    std::string(operation) +
                        ": the record sought is not found any more: its index was built again "
                        "from the table and holds no record of the key sought",
                    expr::EG_CORRUPTION);
}

void Table::require_lock(const char* operation) const {
    // In shared use a record changes only under this process's lock of it or of the file:
    // without one another station may be changing it at the same time.
    if (exclusive_ || locks_->file_locked() || locks_->record_locked(recno_)) return;
    throw RuntimeError(operation, "lock required", expr::EG_UNLOCKED);
}

void Table::stamp_today() {
    split_date(today(), h_.year, h_.month, h_.day);
}

uint32_t Table::read_count_from_file() {
    char b[4];
    pread_all(b, 4, 4);
    uint32_t n = count_at(b);
    // A count beyond the records the file holds (a writer that died between the count and the
    // record) is cut to them; while it stays within what the file held before, the file's size
    // is not asked again.
    // Open read-only on another program's record past the count: read as that program reads.
    if (n == past_seen_ && past_taken_ > n) n = past_taken_;
    if (exclusive_ || n > records_present_) {
        uint64_t size = 0;
        if (fileio::size(fd_, &size) == 0) {
            uint64_t present =
                size > h_.header_length ? (size - h_.header_length) / h_.record_length : 0;
            if (n > present) n = static_cast<uint32_t>(present);
            if (!exclusive_) records_present_ = std::max(records_present_, n);
        }
    }
    return n;
}

void Table::write_header_counts(bool with_count) {
    require_writable();
    stamp_today();
    char b[7];
    // The header is not copied for this (its field list would be copied with it, name by name):
    // the count is put in and taken out again.
    const uint32_t count_in_header = h_.record_count;
    h_.record_count = count_;
    encode_counts(h_, b);
    h_.record_count = count_in_header;
    // In shared use the count belongs to whoever holds the header lock; only the date is ours.
    if (with_count && mark_on_file_) {
        // Anything the file holds past the records counted now is what an interrupted append
        // left (ours written over it, the rest beyond): taken back before the mark goes, so
        // that no record is ever left past a count with the mark clear.
        const uint64_t end = offset_of(count_ + 1);
        uint64_t size = 0;
        if (fileio::size(fd_, &size) == 0 && size > end + 1) {
            // The count first, the mark still set: a station dying anywhere below leaves the
            // mark over what is left past the count, a trace the next append takes back.
            pwrite_all(b, 7, 1);
            const char eof = kEndOfFile;
            pwrite_all(&eof, 1, end);
            // The cut counts as a change of the file, as a look after it would find it.
            if (watching_) ++watch_others_;
            if (fileio::truncate(fd_, end + 1) != 0)
                throw FileError(path_, "cannot take back the records an interrupted append left",
                                expr::EG_WRITE);
        }
        // The count that takes the appended records in keeps the mark in shared use while the
        // station holds its locks (a save, which forces its tables before it gives the locks
        // back: the masters under the file's lock, a card under its record's): the disk takes a
        // file's pages in no set order, and a header reaching it alone must not count, under a
        // clear mark, records that did not reach it.
        const bool keep = appended_ && !scratch_ && !exclusive_;
        appended_ = false;
        char w[kAppendingMarkAt + 1];
        std::memcpy(w, b, 7);
        w[7] = static_cast<char>(h_.header_length & 0xFF);
        w[8] = static_cast<char>(h_.header_length >> 8);
        w[9] = static_cast<char>(h_.record_length & 0xFF);
        w[10] = static_cast<char>(h_.record_length >> 8);
        w[11] = reserved12_[0];
        w[12] = reserved12_[1];
        w[13] = keep ? 1 : 0;
        pwrite_all(w, kAppendingMarkAt, 1);
        mark_on_file_ = keep;
        mark_unforced_ = keep;
    } else {
        pwrite_all(b, with_count ? 7 : 3, 1);
    }
    header_pending_ = false;
}

void Table::mark_appending() {
    appended_ = true;
    if (mark_on_file_) return;
    const char on = 1;
    pwrite_all(&on, 1, kAppendingMarkAt);
    mark_on_file_ = true;
}

void Table::clear_unforced_mark() {
    if (!mark_unforced_) return;
    mark_unforced_ = false;
    if (!mark_on_file_ || fd_ < 0 || read_only_) return;
    // Records written past the count since (not yet counted) keep it.
    if (pending_count_ > 0 || header_pending_ || !held_.empty()) return;
    const bool header = !exclusive_;
    // Tried for the usual time, nobody asked: the station may still hold the locks of its save.
    const auto take_header = [&] {
        const LockPolicy& p = lock_policy();
        const auto deadline = std::chrono::steady_clock::now() + p.wait;
        while (!locks_->lock_header()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(lock_pause(p.step));
        }
        return true;
    };
    if (header && !take_header()) return;  // left: the next count, the close or the next opener
    struct Unlock {
        TableLocks* l;
        ~Unlock() {
            if (l) l->unlock_header();
        }
    } unlock{header ? locks_.get() : nullptr};
    const char off = 0;
    pwrite_all(&off, 1, kAppendingMarkAt);
    mark_on_file_ = false;
}


bool Table::records_past_count(uint32_t& n, bool take_in) {
    uint64_t size = 0;
    if (fileio::size(fd_, &size) != 0 || size <= h_.header_length) return false;
    const uint64_t present = (size - h_.header_length) / h_.record_length;
    if (present <= n) return false;
    char mark = 0;
    pread_all(&mark, 1, kAppendingMarkAt);
    if (mark != 0) return true;
    // Another program's records its stations left when they died before their counts (whole
    // records, then at most one cut short, which the append writes over): taken in, and their
    // keys with the indexes built again.
    if (!take_in) throw FileError(path_, past_count_text(present - n, n));
    take_in_past_records(n, present - n);
    before_change();
    n = count_;
    return false;
}

uint32_t Table::record_count() {
    if (!exclusive_ && fd_ >= 0) {
        // Under a run that holds its records nobody else appends: the count is ours.
        if (hold_ && holding()) return count_;
        uint32_t n = read_count_from_file();
        if (n != count_) {
            count_ = n;
            if (phantom_) recno_ = count_ + 1;
        }
    }
    return count_;
}

// ---------------------------------------------------------------------------------------------
// Positioning and reading

void Table::go_to(uint32_t recno) {
    // A move names its record: the seek's check goes with it, also where the move names the
    // record the seek landed on (that record is the one asked for, whatever the seek finds).
    landing_ = nullptr;
    landing_lost_ = false;
    stand_at(recno);
}

void Table::go_back(const Place& p) {
    go_to(p.recno);
    landing_lost_ = p.landing_lost;
    if (p.landing && !phantom_) {
        landing_ = p.landing;
        landing_rec_ = recno_;
    }
}

void Table::stand_at(uint32_t recno) {
    flush_record();
    if (recno > count_ && !exclusive_) record_count();
    if (recno == 0 || recno > count_) {
        stand_on_phantom();
        return;
    }
    // The record is read when something first looks at it: a walk in key order that only
    // counts or positions never reads the records it passes.
    recno_ = recno;
    phantom_ = false;
    loaded_ = false;
    partial_ = false;
}

void Table::stand_on_phantom() {
    landing_ = nullptr;
    recno_ = count_ + 1;
    phantom_ = true;
    loaded_ = true;
    partial_ = false;
    buf_ = blank_;
}

bool Table::read_stored(uint32_t recno, char* out) {
    if (const char* held = held_record(recno)) {
        std::memcpy(out, held, h_.record_length);
        return true;
    }
    return read_from_file(recno, out);
}

bool Table::read_from_file(uint32_t recno, char* out) {
    const size_t rl = h_.record_length;
    const uint64_t at = offset_of(recno);
    if (read_viewed(out, rl, at)) return true;
    return pread_upto(out, rl, at) == rl;
}

bool Table::read_viewed(char* out, size_t n, uint64_t at) {
    return mapped_reads() && map_.read(fd_, at, n, out);
}

bool Table::mapped_reads() {
    if (fd_ < 0 || !g_file_views.load(std::memory_order_relaxed)) return false;
    if (local_disk_ < 0) local_disk_ = fileio::local_file_system(fd_) ? 1 : 0;
    return local_disk_ == 1;
}

void Table::set_read_plan(const std::vector<int>& fields) {
    plan_.clear();
    plan_spans_.clear();
    partial_ = false;
    if (fields.empty()) return;
    plan_.assign(h_.fields.size(), 0);
    std::vector<RecordMap::Span> spans{{0, 1}};  // the deletion mark
    for (const int i : fields) {
        const Field& f = h_.fields.at(static_cast<size_t>(i));
        plan_[static_cast<size_t>(i)] = 1;
        spans.push_back({f.offset, static_cast<uint32_t>(f.length)});
    }
    std::sort(spans.begin(), spans.end(),
              [](const RecordMap::Span& a, const RecordMap::Span& b) { return a.at < b.at; });
    // Neighbouring fields (and those a few bytes apart) are copied as one stretch.
    for (const RecordMap::Span& sp : spans) {
        if (!plan_spans_.empty() && sp.at <= plan_spans_.back().at + plan_spans_.back().len + 16) {
            RecordMap::Span& last = plan_spans_.back();
            last.len = std::max(last.at + last.len, sp.at + sp.len) - last.at;
        } else {
            plan_spans_.push_back(sp);
        }
    }
}

bool Table::load_planned() {
    // Only a record load would read from the view: one held or appended in memory, or read
    // without a view, is read whole (a file the view does not reach too, which load reports).
    // A record a seek's check waits for is read whole, the check with it.
    if (loaded_ || phantom_ || dirty_ || landing_ || held_record(recno_) ||
        (pending_count_ && recno_ >= pending_first_ && recno_ < pending_first_ + pending_count_) ||
        !mapped_reads())
        return false;
    buf_.resize(h_.record_length);
    if (!map_.read_spans(fd_, offset_of(recno_), plan_spans_.data(), plan_spans_.size(),
                         buf_.data()))
        return false;
    ++g_records_read;
    partial_ = true;
    last_loaded_ = recno_;
    return true;
}
bool Table::read_planned(const uint32_t* recnos, size_t n, char* out) {
    // The sources load_planned leaves to a whole read are left to the caller's moves.
    if (plan_spans_.empty() || !shown_.empty() || dirty_ || !mapped_reads()) return false;
    constexpr size_t kMost = 256;
    uint64_t offs[kMost];
    for (size_t from = 0; from < n; from += kMost) {
        const size_t m = std::min(kMost, n - from);
        for (size_t i = 0; i < m; ++i) {
            const uint32_t r = recnos[from + i];
            if (r == 0 || r > count_ || held_record(r) ||
                (pending_count_ && r >= pending_first_ && r < pending_first_ + pending_count_))
                return false;
            offs[i] = offset_of(r);
        }
        if (!map_.read_spans_of(fd_, offs, m, plan_spans_.data(), plan_spans_.size(),
                                out + from * h_.record_length, h_.record_length))
            return false;
    }
    g_records_read += n;
    return true;
}

bool Table::stored_reads_ready() {
    return !plan_spans_.empty() && shown_.empty() && !dirty_ && mapped_reads();
}

bool Table::read_stored_images(const uint32_t* recnos, size_t n, std::string& room,
                               const char** images) const {
    // The conditions read_planned asks (stored_reads_ready found the view usable).
    if (plan_spans_.empty() || !shown_.empty() || dirty_ || local_disk_ != 1 ||
        !g_file_views.load(std::memory_order_relaxed))
        return false;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = recnos[i];
        if (r == 0 || r > count_ || (i > 0 && r < recnos[i - 1]) || held_record(r) ||
            (pending_count_ && r >= pending_first_ && r < pending_first_ + pending_count_))
            return false;
    }
    // Records near each other are read in one read: a run ends at a gap of more than a few
    // pages or where its read would grow too long. The end of the run from record i on:
    const size_t rl = h_.record_length;
    constexpr size_t kGap = 8192, kMostRead = size_t{1} << 18;
    const auto run_end = [&](size_t i) {
        size_t j = i + 1;
        while (j < n && (recnos[j] - recnos[j - 1]) * rl <= kGap + rl &&
               (recnos[j] - recnos[i] + 1) * rl <= kMostRead)
            ++j;
        return j;
    };
    const auto run_bytes = [&](size_t i, size_t j) { return (recnos[j - 1] - recnos[i] + 1) * rl; };
    size_t room_needed = 0;
    for (size_t i = 0, j = 0; i < n; i = j) room_needed += run_bytes(i, j = run_end(i));
    if (room.size() < room_needed) room.resize(room_needed);
    char* at = room.data();
    for (size_t i = 0, j = 0; i < n; i = j) {
        j = run_end(i);
        const size_t len = run_bytes(i, j);
        size_t done = 0;
        ++g_table_file_reads;
        if (fileio::read_at(fd_, at, len, offset_of(recnos[i]), &done) != 0 || done < len)
            return false;
        for (size_t k = i; k < j; ++k) images[k] = at + (recnos[k] - recnos[i]) * rl;
        at += len;
    }
    g_records_read += n;
    return true;
}

std::string_view Table::stored_view(uint32_t recno) {
    if (recno == 0 || recno > count_ || dirty_ || !shown_.empty()) return {};
    const size_t rl = h_.record_length;
    if (const char* held = held_record(recno)) return std::string_view(held, rl);
    if (pending_count_ && recno >= pending_first_ && recno < pending_first_ + pending_count_)
        return std::string_view(pending_).substr((recno - pending_first_) * rl, rl);
    // The same sources load takes the record from, in the same order.
    if (!(exclusive_ || locks_->sole_file_lock())) return {};
    if (mapped_reads()) {
        // The one record copied out of the view, as load reads it: a copy, so that nothing
        // looks into the mapping outside a guarded read (a file cut short under the view), nor
        // after the view is mapped anew. A record the view does not give is left to load.
        seen_.resize(rl);
        return read_viewed(seen_.data(), rl, offset_of(recno)) ? std::string_view(seen_)
                                                               : std::string_view();
    }
    if (!exclusive_ && cache_epoch_ != locks_->epoch()) return {};
    if (cache_count_ && recno >= cache_first_ && recno < cache_first_ + cache_count_) {
        reached(recno);
        return std::string_view(cache_.get() + (recno - cache_first_) * rl, rl);
    }
    if (exclusive_) return {};
    const char* kept = kept_record(recno);
    return kept ? std::string_view(kept, rl) : std::string_view();
}

void Table::prefetch_next(uint32_t from, uint32_t next) {
    if (from == 0 || last_loaded_ != from || next == 0 || next > count_ || local_disk_ != 1) return;
    map_.prefetch(offset_of(next), h_.record_length);
}

void Table::prefetch_record(uint32_t recno) const {
    if (recno == 0 || recno > count_ || local_disk_ != 1) return;
    const uint64_t at = offset_of(recno);
    if (plan_spans_.empty()) {
        map_.prefetch(at, h_.record_length);
        return;
    }
    for (const RecordMap::Span& sp : plan_spans_) map_.prefetch(at + sp.at, sp.len);
}

bool Table::peek_stored(uint32_t recno, std::initializer_list<int> index, char* out) {
    if (recno == 0 || recno > count_ || index.size() > 8 || !mapped_reads()) return false;
    RecordMap::Span spans[8];
    size_t n = 0;
    for (const int i : index) {
        const Field& f = h_.fields.at(static_cast<size_t>(i));
        spans[n++] = {f.offset, static_cast<uint32_t>(f.length)};
    }
    return map_.peek(fd_, offset_of(recno), spans, n, out);
}

uint32_t Table::find_stored(int index, const std::function<bool(std::string_view)>& test,
                            uint32_t from) {
    const Field& f = field_for(index, "FIELDGET");
    flush_record();
    const uint32_t count = record_count();
    const size_t rl = h_.record_length;
    const uint32_t per = static_cast<uint32_t>(std::max<size_t>(1, kScanBytes / rl));
    std::string buf;
    for (uint32_t first = std::max<uint32_t>(from, 1); first <= count; first += per) {
        const uint32_t n = std::min(per, count - first + 1);
        buf.resize(size_t{n} * rl);
        // Records the file does not hold yet (appends waiting in memory) are not read.
        const uint32_t got =
            static_cast<uint32_t>(pread_upto(buf.data(), buf.size(), offset_of(first)) / rl);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t r = first + i;
            const char* rec = block_record(r, first, got, buf.data());
            if (!rec) return 0;  // the file ends here (cut short meanwhile)
            if (test(std::string_view(rec + f.offset, static_cast<size_t>(f.length)))) return r;
        }
    }
    return 0;
}

const char* Table::block_record(uint32_t r, uint32_t first, uint32_t got, const char* buf) const {
    if (const char* held = held_record(r)) return held;
    if (pending_count_ && r >= pending_first_ && r < pending_first_ + pending_count_)
        return pending_.data() + size_t{r - pending_first_} * h_.record_length;
    const uint32_t i = r - first;
    return i < got ? buf + size_t{i} * h_.record_length : nullptr;
}

uint32_t Table::stored_images(uint32_t first, uint32_t n, RecordBlock& buf) {
    if (!exclusive_) return 0;
    flush_record();
    if (first == 0 || first > count_ || !shown_.empty()) return 0;
    n = std::min(n, count_ - first + 1);
    const size_t rl = h_.record_length;
    // Every byte of the records given is read or copied in below: the room is not cleared.
    char* const room = buf.room(size_t{n} * rl);
    // Records the file does not hold yet (appends waiting in memory) are not read.
    const uint32_t got =
        static_cast<uint32_t>(pread_upto(room, size_t{n} * rl, offset_of(first)) / rl);
    for (uint32_t i = 0; i < n; ++i) {
        char* at = room + size_t{i} * rl;
        const char* rec = block_record(first + i, first, got, room);
        if (!rec) return i;  // the file ends here
        if (rec != at) std::memcpy(at, rec, rl);
    }
    return n;
}

void Table::load(uint32_t recno) {
    // A record whose planned fields were read is counted once.
    if (!(partial_ && recno == recno_)) ++g_records_read;
    partial_ = false;
    const size_t rl = h_.record_length;
    buf_.resize(rl);
    // A table read through a view of the file (on a local disk) reads the one record from the
    // view, in exclusive use as in shared use whatever the locks: the view shows every write the
    // moment it is made, so a copy of more records than the one asked for, or of records read
    // before, would save nothing. Without a view, exclusive use and shared use under a file lock
    // that no other table of this process shares (nobody else changes records then) read
    // records ahead and keep them; a window read under an earlier lock (or before another use
    // of the file came and went) is dropped.
    const bool buffered = (exclusive_ || locks_->sole_file_lock()) && !mapped_reads();
    if (!exclusive_ && buffered && cache_epoch_ != locks_->epoch()) {
        cache_count_ = 0;
        cache_epoch_ = locks_->epoch();
    }
    // The read-ahead window and the kept records agree (every write goes to both); the window
    // is the cheaper look.
    const bool in_window =
        buffered && cache_count_ && recno >= cache_first_ && recno < cache_first_ + cache_count_;
    const char* kept = buffered && !exclusive_ && !in_window ? kept_record(recno) : nullptr;
    if (const char* held = held_record(recno)) {
        std::memcpy(buf_.data(), held, rl);
    } else if (pending_count_ && recno >= pending_first_ &&
               recno < pending_first_ + pending_count_) {
        std::memcpy(buf_.data(), pending_.data() + (recno - pending_first_) * rl, rl);
    } else if (kept) {
        std::memcpy(buf_.data(), kept, rl);
    } else if (buffered) {
        if (!(cache_count_ && recno >= cache_first_ && recno < cache_first_ + cache_count_)) {
            uint32_t on_disk = pending_count_ ? pending_first_ - 1 : count_;
            // Appends held back by a run are counted but not in the file yet.
            if (hold_ && !exclusive_ && held_count_ > held_base_)
                on_disk = std::min(on_disk, held_base_);
            // A walk forward reads ahead: half a window first, twice as many each time it
            // goes on past the window, up to the full window. A jump reads the one record,
            // unless the walk after the jump before went on past its landing (a seek's
            // landing, then the lots of the goods item after it): then it reads as many as
            // that walk took, and half as many again, at most the first read of a walk.
            const bool going_on = cache_count_ && recno == cache_first_ + cache_count_;
            const bool walking = recno == last_loaded_ + 1 || going_on;
            const uint32_t full = static_cast<uint32_t>(std::max<size_t>(1, kCacheBytes / rl));
            const uint32_t first =
                std::max<uint32_t>(kFirstAhead, static_cast<uint32_t>(kFirstAheadBytes / rl));
            uint32_t n;
            if (walking) {
                n = std::min(full, going_on ? std::max<uint32_t>(first, 2 * cache_count_) : first);
            } else {
                if (walk_first_ != 0) walk_length_ = walk_end_ - walk_first_ + 1;
                walk_first_ = walk_end_ = recno;
                n = walk_length_ > 1
                        ? static_cast<uint32_t>(std::min<uint64_t>(
                              {full, first, walk_length_ + uint64_t{walk_length_} / 2}))
                        : 1;
            }
            if (recno + n - 1 > on_disk) n = on_disk - recno + 1;
            // The window keeps its memory: a single read after a long one does not give it
            // back, so the next long one does not clear it all again.
            const size_t bytes = static_cast<size_t>(n) * rl;
            // The window holds nothing until the read is done: a read that fails leaves none.
            cache_count_ = 0;
            if (cache_room_ < bytes) {
                cache_ = std::make_unique_for_overwrite<char[]>(bytes);
                cache_room_ = bytes;
            }
            pread_all(cache_.get(), bytes, offset_of(recno));
            cache_first_ = recno;
            cache_count_ = n;
        }
        reached(recno);
        std::memcpy(buf_.data(), cache_.get() + (recno - cache_first_) * rl, rl);
        if (!exclusive_) keep_record(recno, buf_);
    } else if (!read_from_file(recno, buf_.data())) {
        // The file was cut short under us (another station emptied it): end of file.
        record_count();
        if (recno > count_) {
            stand_on_phantom();
            return;
        }
        throw FileError(path_, "file ends inside record " + std::to_string(recno), expr::EG_READ);
    }
    recno_ = recno;
    phantom_ = false;
    loaded_ = true;
    last_loaded_ = recno;
    if (landing_) run_landing_check();
}

void Table::run_landing_check() {
    LandingCheck* check = std::exchange(landing_, nullptr);
    if (!check || phantom_ || recno_ != landing_rec_) return;
    if (check->landed_read()) landing_lost_ = true;
    // The seek made again may stand elsewhere: that record is the one read.
    if (!loaded_) load(recno_);
}

size_t Table::KeptRecords::slot_of(uint32_t recno) const {
    // Eight neighbouring record numbers share two cache lines of slots (a walk touches one
    // new line every few records, not one per record); the groups are spread by a hash.
    const size_t mask = slots_.size() - 1;
    size_t i = (((recno >> 3) * size_t{2654435761u}) << 3 | (recno & 7u)) & mask;
    while (slots_[i].gen == gen_ && slots_[i].recno != recno) i = (i + 1) & mask;
    return i;
}

const char* Table::KeptRecords::find(uint32_t recno) const {
    if (count_ == 0) return nullptr;
    const Slot& s = slots_[slot_of(recno)];
    return s.gen == gen_ ? pieces_[s.at >> kPieceShift].get() + (s.at & kPieceMask) * length_
                         : nullptr;
}

void Table::KeptRecords::put(uint32_t recno, std::string_view bytes) {
    // The slots start few and double as records come, up to twice the most records kept: a
    // table that keeps a few records (most tables a save uses) does not clear a table of slots
    // for the most.
    constexpr size_t kFirstSlots = 256;
    const size_t most_slots = most_ ? std::bit_ceil(2 * most_) : SIZE_MAX;
    if (slots_.empty()) slots_.resize(kFirstSlots);
    if (length_ != bytes.size()) {
        clear();
        pieces_.clear();
        length_ = bytes.size();
    }
    Slot* s = &slots_[slot_of(recno)];
    if (s->gen != gen_) {
        if (most_ && count_ >= most_) {
            clear();
            s = &slots_[slot_of(recno)];
        } else if (2 * (count_ + 1) > slots_.size() && slots_.size() < most_slots) {
            std::vector<Slot> old(2 * slots_.size());
            old.swap(slots_);
            for (const Slot& o : old)
                if (o.gen == gen_) slots_[slot_of(o.recno)] = o;
            s = &slots_[slot_of(recno)];
        }
        s->gen = gen_;
        s->recno = recno;
        s->at = placed_.size();
        placed_.push_back(recno);
        if ((s->at >> kPieceShift) >= pieces_.size())
            pieces_.push_back(
                std::make_unique_for_overwrite<char[]>(((kPieceMask + 1) * length_) + 1));
        ++count_;
    }
    std::memcpy(pieces_[s->at >> kPieceShift].get() + (s->at & kPieceMask) * length_, bytes.data(),
                length_);
}

void Table::KeptRecords::in_order(std::vector<Place>& out) const {
    out.clear();
    for (size_t k = 0; k < placed_.size(); ++k) out.push_back({placed_[k], k});
    const auto by_number = [](const Place& a, const Place& b) { return a.recno < b.recno; };
    if (!std::is_sorted(out.begin(), out.end(), by_number))
        std::sort(out.begin(), out.end(), by_number);
}

void Table::KeptRecords::clear() {
    count_ = 0;
    placed_.clear();
    if (++gen_ == 0) {
        // The generations came round: mark every slot free once.
        for (Slot& s : slots_) s.gen = 0;
        gen_ = 1;
    }
}

void Table::stand_on_appended(const RecordImage& oldi, const RecordImage& newi) {
    landing_lost_ = false;
    recno_ = newi.recno;
    phantom_ = false;
    loaded_ = true;
    partial_ = false;
    buf_.assign(newi.bytes);
    if (!bags_.empty()) {
        ShownImage show(*this, newi.bytes);
        run_in_area([&] {
            for (auto& b : bags_) b->after_write(oldi, newi);
        });
    }
}

const char* Table::kept_record(uint32_t recno) {
    if (kept_epoch_ != locks_->epoch()) {
        kept_.clear();
        kept_epoch_ = locks_->epoch();
        return nullptr;
    }
    return kept_.find(recno);
}

void Table::keep_record(uint32_t recno, std::string_view bytes) {
    if (kept_epoch_ != locks_->epoch()) {
        kept_.clear();
        kept_epoch_ = locks_->epoch();
    }
    kept_.put(recno, bytes);
}

void Table::refresh_after_lock() {
    // What was read before the lock may be older than another station's last write; changes
    // made from here on must start from the record as stored.
    if (exclusive_ || phantom_ || dirty_ || !loaded_) return;  // unread: read fresh when used
    std::string fresh(h_.record_length, '\0');
    if (!read_stored(recno_, fresh.data())) return;
    buf_ = fresh;  // in place: a view of the record taken before the lock stays valid
}

bool Table::deleted() {
    // The mark of the record a seek finds: its check first (which reads the record).
    if (landing_) [[unlikely]]
        settle_landing();
    // A walk that only tests the mark reads no record: in exclusive use once the marks are kept,
    // in shared use through the view of the file (the mark as it stands when it is asked; the
    // record is read, as it stands then, when something first looks at a field).
    if (shown_.empty() && !loaded_ && !phantom_) {
        // A walk with a read plan reads the mark with the planned fields.
        if (!plan_.empty() && (partial_ || load_planned())) return buf_[0] == kDeletedMark;
        if (exclusive_) return record_deleted(recno_);
        // A record the view does not reach is read as a record, which tells what is wrong.
        bool deleted = false;
        if (mapped_reads() && mark_seen(recno_, deleted)) return deleted;
    }
    std::string_view img = image();
    return !img.empty() && img[0] == kDeletedMark;
}

namespace {

// The kept deletion marks are one bit per record (record r at bit r - 1), so that the marks of a
// large table stay in the processor's nearer caches while a walk asks them in key order.
bool mark_bit(const std::vector<uint8_t>& marks, uint32_t i) {
    return (marks[i >> 3] >> (i & 7)) & 1;
}
void set_mark_bit(std::vector<uint8_t>& marks, uint32_t i, bool on) {
    const uint8_t bit = static_cast<uint8_t>(1u << (i & 7));
    if (on)
        marks[i >> 3] = static_cast<uint8_t>(marks[i >> 3] | bit);
    else
        marks[i >> 3] = static_cast<uint8_t>(marks[i >> 3] & ~bit);
}

// Sorts the first n record numbers rising: passes of 11 bits each, as many as the largest
// number needs (a count's thousands of numbers sort several times faster this way than by
// comparisons).
void sort_recnos(std::vector<uint32_t>& recnos, size_t n) {
    if (n < 256) {
        std::sort(recnos.begin(), recnos.begin() + static_cast<std::ptrdiff_t>(n));
        return;
    }
    uint32_t top = 0;
    for (size_t i = 0; i < n; ++i) top = std::max(top, recnos[i]);
    std::vector<uint32_t> tmp(n);
    uint32_t* from = recnos.data();
    uint32_t* to = tmp.data();
    constexpr int kBits = 11;
    constexpr uint32_t kMask = (1u << kBits) - 1;
    for (int shift = 0; shift < 32 && (shift == 0 || (top >> shift) != 0); shift += kBits) {
        uint32_t at[kMask + 2] = {};
        for (size_t i = 0; i < n; ++i) ++at[((from[i] >> shift) & kMask) + 1];
        for (uint32_t d = 1; d <= kMask + 1; ++d) at[d] += at[d - 1];
        for (size_t i = 0; i < n; ++i) to[at[(from[i] >> shift) & kMask]++] = from[i];
        std::swap(from, to);
    }
    if (from != recnos.data()) std::memcpy(recnos.data(), from, n * sizeof(uint32_t));
}

}  // namespace

bool Table::mark_known(uint32_t recno, bool& deleted) {
    deleted = false;
    if (recno == 0) return true;
    if (recno == recno_ && !phantom_ && (loaded_ || !shown_.empty())) {
        deleted = this->deleted();
        return true;
    }
    const size_t rl = h_.record_length;
    if (const char* held = held_record(recno)) {
        deleted = held[0] == kDeletedMark;
        return true;
    }
    if (pending_count_ && recno >= pending_first_ && recno < pending_first_ + pending_count_) {
        deleted = pending_[(recno - pending_first_) * rl] == kDeletedMark;
        return true;
    }
    if (recno > count_ && !exclusive_) record_count();
    if (recno > count_) return true;
    if (cache_count_ && recno >= cache_first_ && recno < cache_first_ + cache_count_ &&
        (exclusive_ || (locks_->sole_file_lock() && cache_epoch_ == locks_->epoch()))) {
        deleted = cache_[(recno - cache_first_) * rl] == kDeletedMark;
        reached(recno);
        return true;
    }
    if (!exclusive_ && locks_->sole_file_lock())
        if (const char* kept = kept_record(recno)) {
            deleted = kept[0] == kDeletedMark;
            return true;
        }
    if (exclusive_) {
        if (recno <= marks_count_) {
            deleted = mark_bit(marks_, recno - 1);
            return true;
        }
        // Single reads until they would have cost about as much as reading the marks of the
        // whole file once.
        uint32_t on_disk = pending_count_ ? pending_first_ - 1 : count_;
        if (++mark_probes_ > on_disk / 16 + 256) {
            read_marks(on_disk);
            if (recno <= marks_count_) {
                deleted = mark_bit(marks_, recno - 1);
                return true;
            }
        }
    }
    return false;
}

bool Table::mark_seen(uint32_t recno, bool& deleted) {
    if (mark_known(recno, deleted)) return true;
    char mark = 0;
    if (!mapped_reads() || !map_.read(fd_, offset_of(recno), 1, &mark)) return false;
    deleted = mark == kDeletedMark;
    return true;
}

bool Table::record_deleted(uint32_t recno) {
    bool deleted = false;
    if (mark_seen(recno, deleted)) return deleted;
    char mark = 0;
    if (pread_upto(&mark, 1, offset_of(recno)) < 1) return false;
    return mark == kDeletedMark;
}

uint64_t Table::count_undeleted(std::vector<uint32_t>& recnos) {
    uint64_t n = 0;
    if (exclusive_) {
        for (uint32_t r : recnos)
            if (!record_deleted(r)) ++n;
        return n;
    }
    // The marks that need the file, read in file order: records up to kGap bytes apart in one
    // read (reading the bytes between costs less than a second call), each read at most kSpan
    // bytes. Every mark is read here, during this count: none is kept for later.
    constexpr uint64_t kGap = 16384, kSpan = 256 * 1024;
    size_t far = 0;
    for (uint32_t r : recnos) {
        bool deleted = false;
        if (mark_known(r, deleted)) {
            if (!deleted) ++n;
        } else {
            recnos[far++] = r;
        }
    }
    sort_recnos(recnos, far);
    if (mapped_reads()) {
        std::vector<uint64_t> offs(far);
        for (size_t i = 0; i < far; ++i) offs[i] = offset_of(recnos[i]);
        std::string marks(far, '\0');
        if (map_.bytes_at(fd_, offs.data(), far, marks.data())) {
            for (char m : marks)
                if (m != kDeletedMark) ++n;
            return n;
        }
    }
    // The buffer only grows: a shorter read after a longer one does not fill it again.
    std::string in;
    for (size_t i = 0; i < far;) {
        const uint64_t from = offset_of(recnos[i]);
        size_t j = i + 1;
        while (j < far) {
            const uint64_t at = offset_of(recnos[j]);
            const uint64_t prev = offset_of(recnos[j - 1]);
            if (at - prev > kGap || at + 1 - from > kSpan) break;
            ++j;
        }
        const uint64_t to = offset_of(recnos[j - 1]) + 1;
        const size_t span = static_cast<size_t>(to - from);
        if (in.size() < span) in.resize(span);
        const size_t got = pread_upto(in.data(), span, from);
        // A record the file no longer reaches (cut short meanwhile) is not marked.
        for (size_t k = i; k < j; ++k) {
            const uint64_t off = offset_of(recnos[k]) - from;
            if (off >= got || in[static_cast<size_t>(off)] != kDeletedMark) ++n;
        }
        i = j;
    }
    return n;
}

void Table::read_marks(uint32_t on_disk) {
    const size_t rl = h_.record_length;
    const uint32_t chunk = static_cast<uint32_t>(std::max<size_t>(1, (1 << 20) / rl));
    marks_.resize((size_t{on_disk} + 7) / 8);
    std::string in;
    for (uint32_t first = marks_count_ + 1; first <= on_disk; first += chunk) {
        uint32_t n = std::min(chunk, on_disk - first + 1);
        in.resize(size_t{n} * rl);
        pread_all(in.data(), in.size(), offset_of(first));
        for (uint32_t i = 0; i < n; ++i)
            set_mark_bit(marks_, first - 1 + i, in[size_t{i} * rl] == kDeletedMark);
    }
    marks_count_ = on_disk;
}

const Field& Table::field_for(int index, const char* operation) const {
    if (index < 0 || index >= field_count())
        throw RuntimeError(
            operation, "field number " + std::to_string(index + 1) + " out of range in " + path_,
            expr::EG_ARG);
    return h_.fields[static_cast<size_t>(index)];
}

Value Table::get(int index) {
    const Field& f = field_for(index, "FIELDGET");
    std::string_view r =
        !loaded_ && planned(index)
            ? std::string_view(buf_.data() + f.offset, static_cast<size_t>(f.length))
            : image().substr(f.offset, static_cast<size_t>(f.length));
    if (is_memo_type(f.type)) {
        std::optional<uint32_t> block = parse_memo_block(f, r);
        if (!block)
            throw FileError(path_, "field " + f.name + " of record " + std::to_string(recno_) +
                                       " holds no memo block number");
        if (*block == 0 || !memo_) return Value::memo("");
        if (const uint32_t other = memo_sharer(*block, index))
            throw FileError(path_, "memo field " + f.name + " of record " + std::to_string(recno_) +
                                       " starts at block " + std::to_string(*block) +
                                       ", where the memo of record " + std::to_string(other) +
                                       " starts too: one of them names the other's text");
        return Value::memo(memo_->read(*block, other_memo_check(index)));
    }
    return decode_field(f, r);
}

uint32_t Table::memo_sharer(uint32_t block, int index) {
    const auto sharer = [&]() -> uint32_t {
        if (other_memo_starts_at(block, block, index)) {
            // Another memo field of the current record, or another record as stored.
            const std::string current(image());
            for (int i = 0; i < field_count(); ++i) {
                const Field& f = h_.fields[static_cast<size_t>(i)];
                if (i != index && is_memo_type(f.type) &&
                    memo_block(f, std::string_view(current).substr(
                                      f.offset, static_cast<size_t>(f.length))) == block)
                    return recno_;
            }
            // A record that is the current one's copy whole (a pack killed while it moved the
            // records down, another program's append that died before its count) names its
            // own text: both read it alike.
            const size_t rl = h_.record_length;
            std::string other(rl, '\0');
            for (auto it = std::lower_bound(memo_starts_.at.begin(), memo_starts_.at.end(),
                                            std::pair<uint32_t, uint32_t>{block, 0});
                 it != memo_starts_.at.end() && it->first == block; ++it)
                if (it->second != recno_ &&
                    !(read_stored(it->second, other.data()) &&
                      std::string_view(other).substr(1) == std::string_view(current).substr(1)))
                    return it->second;
        }
        return 0;
    };
    read_memo_starts(block);
    if (sharer() == 0) return 0;
    // The starts kept may be older than the record that shared one: as the file holds them now.
    memo_starts_ = {};
    read_memo_starts(block);
    return sharer();
}

bool Table::memo_start_shared(uint32_t block, int index) {
    read_memo_starts(block);
    if (!other_memo_starts_at(block, block, index)) return false;
    // The starts kept may be older than a record that has moved its memo since.
    memo_starts_ = {};
    read_memo_starts(block);
    return other_memo_starts_at(block, block, index);
}

bool Table::other_memo_starts_at(uint32_t first, uint32_t last, int index) {
    // The current record's other memo fields, as it holds them now.
    const std::string current(image());
    for (int i = 0; i < field_count(); ++i) {
        const Field& f = h_.fields[static_cast<size_t>(i)];
        if (i == index || !is_memo_type(f.type)) continue;
        const uint32_t at = memo_block(
            f, std::string_view(current).substr(f.offset, static_cast<size_t>(f.length)));
        if (at >= first && at <= last) return true;
    }
    // Every other record as the file holds it.
    for (auto it = std::lower_bound(memo_starts_.at.begin(), memo_starts_.at.end(),
                                    std::pair<uint32_t, uint32_t>{first, 0});
         it != memo_starts_.at.end() && it->first <= last; ++it)
        if (it->second != recno_) return true;
    return false;
}

std::function<bool(uint32_t, uint32_t)> Table::other_memo_check(int index) {
    return [this, index](uint32_t first, uint32_t last) {
        read_memo_starts(last);
        return other_memo_starts_at(first, last, index);
    };
}

void Table::read_memo_starts(uint32_t last) {
    const uint64_t bs = memo_->block_size();
    if (memo_starts_.read && uint64_t{last} * bs < memo_starts_.memo_size) return;
    memo_starts_ = {};
    // Its length first: a memo is written before the record that names it.
    memo_starts_.memo_size = memo_->size();
    const uint32_t count = record_count();
    const size_t rl = h_.record_length;
    const uint32_t chunk = static_cast<uint32_t>(std::max<size_t>(1, (1 << 20) / rl));
    std::string in;
    for (uint32_t first = 1; first <= count; first += chunk) {
        const uint32_t n = std::min(chunk, count - first + 1);
        in.resize(size_t{n} * rl);
        const size_t got = pread_upto(in.data(), in.size(), offset_of(first)) / rl;
        for (size_t k = 0; k < got; ++k) {
            const std::string_view rec(in.data() + k * rl, rl);
            for (int i = 0; i < field_count(); ++i) {
                const Field& f = h_.fields[static_cast<size_t>(i)];
                if (!is_memo_type(f.type)) continue;
                const uint32_t at =
                    memo_block(f, rec.substr(f.offset, static_cast<size_t>(f.length)));
                if (at != 0) memo_starts_.at.emplace_back(at, first + static_cast<uint32_t>(k));
            }
        }
        if (got < n) break;
    }
    std::sort(memo_starts_.at.begin(), memo_starts_.at.end());
    memo_starts_.read = true;
}

void Table::memo_stored(uint64_t before, uint32_t block, size_t bytes) {
    const uint64_t bs = memo_->block_size();
    // Only a memo stored right at the end the list knows, nothing appended since: the blocks
    // from there to its text's end are its own.
    if (!memo_starts_.read || memo_starts_.memo_size != before ||
        uint64_t{block} * bs != (before + bs - 1) / bs * bs)
        return;
    const std::pair<uint32_t, uint32_t> start{block, recno_};
    memo_starts_.at.insert(std::upper_bound(memo_starts_.at.begin(), memo_starts_.at.end(), start),
                           start);
    memo_starts_.memo_size = uint64_t{block} * bs + bytes + 1;
}

// ---------------------------------------------------------------------------------------------
// Changing the current record

bool Table::begin_change(const char* operation) {
    // A seek's check of the record first: a change starts from the record the seek finds.
    settle_landing();
    if (landing_lost_) [[unlikely]]
        refuse_lost_landing(operation);
    require_writable();
    if (phantom_) return false;  // nothing stands there to change
    require_lock(operation);
    before_change();
    if (!loaded_) load(recno_);
    return true;
}

void Table::change_bytes(char* raw, const char* with, size_t len) {
    if (std::memcmp(with, raw, len) == 0) return;
    keep_stored_image();
    std::memcpy(raw, with, len);
    dirty_ = true;
}

void Table::put(int index, const Value& v) {
    const Field& f = field_for(index, "FIELDPUT");
    if (!begin_change("FIELDPUT")) return;
    char* raw = buf_.data() + f.offset;
    if (is_memo_type(f.type)) {
        if (!v.is_char())
            throw RuntimeError("DBFIELDPUT",
                               "data type error: memo field " + f.name + " takes text",
                               expr::EG_DATATYPE);
        if (!memo_) throw FileError(path_, "table has no memo file", expr::EG_WRITE);
        const bool first = !dirty_;
        keep_stored_image();
        if (!append_unindexed_ && !orders_deferred_) {
            // The text may be rewritten where it stands, leaving the image as it was: keys
            // that read it are taken from the record as stored now, while it reads so.
            const RecordImage stored{recno_, orig_};
            for (auto& b : bags_) b->keep_stored_keys(stored, first);
        }
        uint32_t old = memo_block(f, std::string_view(raw, static_cast<size_t>(f.length)));
        // Blocks where another memo starts too are not this one's to write over, not even
        // those of a record that is this one's copy whole (it reads them as its own text): the
        // new text takes blocks of its own.
        if (old != 0 && memo_start_shared(old, index)) old = 0;
        write_change_marks();
        const uint64_t before = memo_->size();
        uint32_t block = memo_->write(old, v.str(), other_memo_check(index));
        if (block != old && block != 0) memo_stored(before, block, v.str().size());
        encode_memo_block(f, block, raw);
        dirty_ = true;
        return;
    }
    // Encoded aside first: a refused value leaves the field as it was.
    const size_t len = static_cast<size_t>(f.length);
    char small[256];
    std::string large;
    char* tmp = small;
    if (len > sizeof small) {
        large.resize(len);
        tmp = large.data();
    }
    std::memcpy(tmp, raw, len);
    if (f.type == 'C' && v.is_char()) check_field_cut(path_, f.name, len, v.str());
    encode_field(f, v, tmp);
    change_bytes(raw, tmp, len);
}

void Table::put_encoded(int index, std::string_view bytes) {
    const Field& f = field_for(index, "FIELDPUT");
    if (is_memo_type(f.type) || bytes.size() != static_cast<size_t>(f.length))
        throw RuntimeError("FIELDPUT", "encoded value of a wrong length for field " + f.name,
                           expr::EG_ARG);
    if (!begin_change("FIELDPUT")) return;
    change_bytes(buf_.data() + f.offset, bytes.data(), bytes.size());
}

void Table::set_deleted(bool deleted) {
    if (!begin_change(deleted ? "DBDELETE" : "DBRECALL")) return;
    const char mark = deleted ? kDeletedMark : kLiveMark;
    change_bytes(buf_.data(), &mark, 1);
}

bool Table::image_changes(std::string_view bytes) {
    require_writable();
    if (bytes.size() != buf_.size())
        throw RuntimeError("PUT_IMAGE", "record image of a wrong length for " + path_,
                           expr::EG_ARG);
    return begin_change("PUT_IMAGE") && std::memcmp(buf_.data(), bytes.data(), bytes.size()) != 0;
}

void Table::put_image(std::string_view bytes) {
    if (!image_changes(bytes)) return;
    keep_stored_image();
    buf_.assign(bytes);
    dirty_ = true;
}

void Table::take_image(std::string& bytes) {
    if (!image_changes(bytes)) return;
    // The record as stored is kept by taking buf_ itself (no copy), and the new image
    // becomes buf_; the caller's string gets the room orig_ had.
    if (!dirty_) orig_.swap(buf_);
    buf_.swap(bytes);
    dirty_ = true;
}

void Table::run_in_area_with(void (*work)(void* context), void* context) {
    if (area_ != 0 && g_area_runner)
        g_area_runner(area_, work, context);
    else
        work(context);
}

// The one record writer: every change of a stored record passes here.
void Table::write_record(uint32_t recno, std::string_view old_image, std::string_view new_image) {
    ++g_records_written;
    if (batch_ && !locks_->file_locked()) end_batch();
    RecordImage oldi{recno, old_image};
    RecordImage newi{recno, new_image};
    const auto write = [&] {
        try {
            store(recno, new_image);
        } catch (...) {
            for (auto& b : bags_) b->write_failed();
            throw;
        }
        modified_ = true;
    };
    // A write no bag's keys see (most writes of a save) is stored without visiting the bags;
    // nor is one while their upkeep is put off.
    if (orders_deferred_) {
        write();
        return;
    }
    bool keyed = false;
    for (auto& b : bags_) keyed = keyed || !b->leaves_keys(oldi, newi);
    if (!keyed) {
        write();
        return;
    }
    keys_unforced_ = true;
    // The bags see the old image, the record is stored, and they see the new one, in the
    // table's area selected once for the three.
    run_in_area([&] {
        {
            ShownImage show(*this, old_image);
            for (auto& b : bags_) b->before_write(oldi, newi);
        }
        write();
        ShownImage show(*this, new_image);
        for (auto& b : bags_) b->after_write(oldi, newi);
    });
}

void Table::store(uint32_t recno, std::string_view bytes) {
    const size_t rl = h_.record_length;
    if (pending_count_ && recno >= pending_first_ && recno < pending_first_ + pending_count_) {
        std::memcpy(pending_.data() + (recno - pending_first_) * rl, bytes.data(), rl);
        return;
    }
    if (holding())
        held_.put(recno, bytes.substr(0, rl));
    else
        pwrite_all(bytes.data(), rl, offset_of(recno));
    note_stored(recno, bytes);
}

void Table::flush_record() {
    if (append_unindexed_) {
        // An exclusive append reaches the indexes once, with what was put into it since.
        write_record(recno_, {}, buf_);
        append_unindexed_ = false;
        dirty_ = false;
        return;
    }
    if (!dirty_ || phantom_) {
        dirty_ = false;
        return;
    }
    write_record(recno_, orig_, buf_);
    dirty_ = false;
}

bool Table::append_record(std::string_view image, bool lock_new, bool release_locks) {
    require_writable();
    before_change();
    const size_t rl = h_.record_length;
    // The table stands on the new record, whose keys the indexes get when it is written.
    const auto stand_on_unindexed = [&](uint32_t recno) {
        landing_lost_ = false;
        recno_ = recno;
        phantom_ = false;
        loaded_ = true;
        partial_ = false;
        buf_.assign(image);
        append_unindexed_ = !bags_.empty();
    };
    if (exclusive_) {
        if (count_ >= 0x3FFFFFFDu) throw FileError(path_, "table full", expr::EG_WRITE);
        uint32_t recno = count_ + 1;
        if (pending_.size() + rl > kPendingLimit) flush_pending();
        if (pending_count_ == 0) {
            pending_first_ = recno;
            pending_.clear();
            pending_.reserve(kPendingLimit + 1);
        }
        // Appears in the file when the buffer is written; the indexes get its keys when the
        // record is written (flush_record), once, instead of blank keys now and the real ones
        // then. Whatever looks at an index writes the pending record first.
        pending_.append(image);
        ++pending_count_;
        count_ = recno;
        header_pending_ = true;
        modified_ = true;
        stand_on_unindexed(recno);
        if (write_ahead_ > 0 && pending_.size() >= write_ahead_) {
            // Written up to the record before this one: the new record's fields are still
            // being put.
            write_pending_ahead();
        }
        return true;
    }

    // Shared under a run that holds its records (and the sole file lock, so nobody else can
    // append): the new record is numbered after the held ones and held with them.
    if (holding() && !(lock_new && release_locks)) {
        const uint32_t recno = held_count_ + 1;
        if (recno >= 0x3FFFFFFDu) throw FileError(path_, "table full", expr::EG_WRITE);
        // Held records are read before kept ones: the record is kept when it is written
        // (flush_record, or the run's end).
        held_.put(recno, image);
        held_count_ = recno;
        count_ = recno;
        modified_ = true;
        // As an exclusive append: neither the record nor the run's index changes reach the
        // files before the run ends, so the indexes get the record's keys once, when it is
        // written (flush_record), instead of blank keys now and the real ones then. Whatever
        // looks at an index writes the pending record first.
        stand_on_unindexed(recno);
        return true;
    }

    // Shared: the header lock makes the new record number ours (held records counted first).
    write_held();
    if (!retry_lock({BusyLock::Kind::Header, stem_of(path_), 0},
                    [&] { return locks_->lock_header(); }))
        return false;
    try {
        uint32_t n = read_count_from_file();
        // Records past the count are written over only when they are an append's trace (a
        // station died between its records and its count): never records a damaged count
        // hides, nor another program's record (taken in first).
        const bool trace = records_past_count(n, !batch_);
        if (n >= 0x3FFFFFFDu) throw FileError(path_, "table full", expr::EG_WRITE);
        const uint32_t recno = n + 1;
        if (lock_new) {
            // Record locks go; a lock of the whole table stays. Given up here, another station
            // could take it before the new record is locked and read the table without the
            // record the holder appends on what it read under its lock (a number it found
            // free, a balance it checked): both would then write on the same reading.
            if (release_locks && !locks_->file_locked()) locks_->unlock_all();
            if (!locks_->lock_record(recno)) {
                locks_->unlock_header();
                return false;
            }
        }
        RecordImage oldi{recno, {}};
        RecordImage newi{recno, image};
        keys_unforced_ = true;  // as a record's write: the indexes see the appended one
        if (!bags_.empty()) {
            ShownImage show(*this, image);
            run_in_area([&] {
                for (auto& b : bags_) b->before_write(oldi, newi);
            });
        }
        if (trace)
            report_event(kEventAppendTrace, path_ + ": records past the count " +
                                                std::to_string(n) +
                                                " left by an interrupted append are written over");
        std::string out(image);
        out.push_back(kEndOfFile);
        try {
            mark_appending();
            pwrite_all(out.data(), out.size(), offset_of(recno));
            records_present_ = std::max(records_present_, recno);
            count_ = recno;
            write_header_counts(true);
        } catch (...) {
            for (auto& b : bags_) b->write_failed();
            throw;
        }
        modified_ = true;
        locks_->unlock_header();
        stand_on_appended(oldi, newi);
        return true;
    } catch (...) {
        locks_->unlock_header();
        throw;
    }
}

bool Table::append_blank(bool release_locks) {
    flush_record();
    return append_record(blank_, true, release_locks);
}

bool Table::append_image(std::string_view image, bool release_locks) {
    require_writable();
    if (image.size() != blank_.size())
        throw RuntimeError("APPEND_IMAGE", "record image of a wrong length for " + path_,
                           expr::EG_ARG);
    flush_record();
    return append_record(image, true, release_locks);
}

void Table::put_into(std::string& image, int index, const Value& v) {
    const Field& f = field_for(index, "FIELDPUT");
    if (image.size() != blank_.size())
        throw RuntimeError("FIELDPUT", "record image of a wrong length for " + path_, expr::EG_ARG);
    char* raw = image.data() + f.offset;
    if (is_memo_type(f.type)) {
        if (!v.is_char())
            throw RuntimeError("DBFIELDPUT",
                               "data type error: memo field " + f.name + " takes text",
                               expr::EG_DATATYPE);
        require_writable();
        if (!memo_) throw FileError(path_, "table has no memo file", expr::EG_WRITE);
        const uint32_t old = memo_block(f, std::string_view(raw, static_cast<size_t>(f.length)));
        // A block of an earlier put into this image is reused; a new text takes a new block.
        const uint32_t block = v.str().empty() && old == 0 ? 0 : memo_->write(old, v.str());
        encode_memo_block(f, block, raw);
        return;
    }
    if (f.type == 'C' && v.is_char())
        check_field_cut(path_, f.name, static_cast<size_t>(f.length), v.str());
    encode_field(f, v, raw);
}

std::string_view NewRecord::raw(int index) const {
    const Field& f = t_.fields().at(static_cast<size_t>(index));
    return std::string_view(image_).substr(f.offset, static_cast<size_t>(f.length));
}

int NewRecord::index(std::string_view field) const {
    const int i = t_.field_index(field);
    if (i < 0)
        throw RuntimeError("FIELDPUT", "no field " + std::string(field) + " in " + t_.path(),
                           expr::EG_NOVAR);
    return i;
}

void Table::flush_pending() {
    if (pending_count_ == 0) return;
    // Written with the end mark; the buffer keeps its memory for the next appends.
    pending_.push_back(kEndOfFile);
    try {
        mark_appending();
        pwrite_all(pending_.data(), pending_.size(), offset_of(pending_first_));
    } catch (...) {
        pending_.pop_back();
        throw;
    }
    pending_.clear();
    pending_count_ = 0;
    pending_first_ = 0;
}

void Table::write_pending_ahead() {
    if (pending_count_ < 2) return;
    const size_t rl = h_.record_length;
    const uint32_t written = pending_count_ - 1;
    mark_appending();
    pwrite_all(pending_.data(), written * rl, offset_of(pending_first_));
    pending_.erase(0, written * rl);
    pending_first_ += written;
    pending_count_ = 1;
    // Only a start: the forcing that follows waits for what is not on the disk by then.
    fileio::start_write_back(fd_);
}

void Table::write_out() {
    flush_record();
    write_held();
    flush_pending();
    if (header_pending_) write_header_counts(true);
}

void Table::flush(bool durable) {
    if (fd_ < 0) return;
    build_deferred_orders();
    if (durable) {
        Table* self = this;
        force_tables(std::span<Table* const>(&self, 1));
        return;
    }
    write_out();
    for (auto& b : bags_) b->flush(false);
}

void Table::rebuild_indexes() {
    if (fd_ < 0 || read_only_) return;
    build_deferred_orders();
    write_out();
    for (auto& b : bags_) {
        b->rebuild_locked();
        b->flush(false);
    }
}

void Table::files_to_force(ForcedFiles& out) {
    if (fd_ < 0) return;
    build_deferred_orders();
    write_out();
    if (scratch_ || read_only_) return;
    out.push_back({fd_,
                   [](const void* t, int) {
                       throw FileError(static_cast<const Table*>(t)->path_,
                                       "cannot force the table to disk", expr::EG_WRITE);
                   },
                   this});
    if (memo_ && !(memo_only_with_text_ && memo_->size() <= kMemoHeaderSize))
        memo_->files_to_force(out);
}

void Table::index_files_to_force(ForcedFiles& out) {
    if (fd_ < 0) return;
    if (scratch_) {
        for (auto& b : bags_) b->flush(false);
        return;
    }
    for (auto& b : bags_) b->files_to_force(out);
}

namespace {
std::vector<int> fds_of(const ForcedFiles& files) {
    std::vector<int> fds(files.size());
    for (size_t i = 0; i < files.size(); ++i) fds[i] = files[i].fd;
    return fds;
}

// The first file that could not be forced is told, in the order the files were named.
void tell_failed_forcing(const ForcedFiles& files, const std::vector<int>& errs) {
    for (size_t i = 0; i < files.size() && i < errs.size(); ++i)
        if (errs[i] != 0) files[i].fail(files[i].owner, errs[i]);
}

void force_files(const ForcedFiles& files, const std::function<void()>& meanwhile = {}) {
    const std::vector<int> fds = fds_of(files);
    std::vector<int> errs(files.size(), 0);
    std::exception_ptr failed;
    try {
        fileio::sync_together(fds.data(), fds.size(), errs.data(), meanwhile);
    } catch (...) {
        failed = std::current_exception();
    }
    tell_failed_forcing(files, errs);
    if (failed) std::rethrow_exception(failed);
}
}  // namespace

void force_tables(std::span<Table* const> tables, const std::function<void()>& meanwhile,
                  ForcedKeys keys) {
    // The records first, their memo files with them: an index never reaches the disk ahead of
    // the records it names. Its pages are written (and forced) only once the tables are on the
    // disk, so that a loss of power leaves a table with records its index does not yet name,
    // never a key of a record the table does not hold; the forcing of several tables' files
    // still goes together in each of the two rounds.
    // A table whose indexes saw writes since its last forcing (a save without a journal: a
    // card, a dictionary) has its indexes' mark of a change (written before its records were)
    // forced ahead of its records: a loss of power between its records and their keys leaves
    // the indexes marked, to be built again by their next user, instead of a record in no
    // tag. One table after the other, its indexes locked meanwhile (no two index locks held at
    // once); every table's records are written first, as without the marks.
    ForcedFiles files;
    struct Marked {
        Table* t;
        ForcedFiles own;
    };
    std::vector<Marked> marked;
    for (Table* t : tables) {
        if (t->fd_ >= 0 && !t->read_only_) t->flush_record();  // its keys seen first
        const auto behind = [&] {
            for (auto& b : t->bags_)
                if (b->changes_unforced()) return true;
            return false;
        };
        if (keys == ForcedKeys::MarkedAhead && t->fd_ >= 0 && t->keys_unforced_ && !t->scratch_ &&
            !t->read_only_ && behind()) {
            marked.push_back({t, {}});
            t->files_to_force(marked.back().own);
        } else {
            t->files_to_force(files);
        }
    }
    force_files(files, meanwhile);
    for (Marked& m : marked) {
        Table* t = m.t;
        struct End {
            Table& t;
            bool on = true;
            ~End() {
                if (!on) return;
                for (auto& b : t.bags_) try {
                        b->end_forcing();
                    } catch (...) {
                        // Left marked, to be built again at its next use.
                    }
            }
        } end{*t};
        for (auto& b : t->bags_) b->begin_forcing();
        ForcedFiles marks;
        t->index_files_to_force(marks);
        force_files(marks);
        force_files(m.own);
        end.on = false;
        for (auto& b : t->bags_) b->end_forcing();
    }
    ForcedFiles indexes;
    for (Table* t : tables) t->index_files_to_force(indexes);
    if (!indexes.empty()) force_files(indexes);
    for (Table* t : tables) t->keys_unforced_ = false;
}

TablesCommit::TablesCommit(std::span<Table* const> tables, Table& mark, bool indexes_forced,
                           bool mark_among_tables)
    : mark_(mark), mark_among_tables_(mark_among_tables) {
    // The tables' files and their indexes' are forced together, ahead of the mark: nothing of
    // the tables counts before the mark (a recovery throws away a journal without it), which is
    // written once every one of them is on the disk, so an index that reached the disk ahead of
    // its records is thrown away with them. Indexes not forced are written all the same, so
    // that nothing of them waits in memory for the commit's end.
    for (Table* t : tables) t->files_to_force(files_);
    ForcedFiles written_only;
    for (Table* t : tables) t->index_files_to_force(indexes_forced ? files_ : written_only);
    // The mark written with the tables: nothing is left to write or force after them.
    if (mark_among_tables_) return;
    // Nothing is left to write now: only the mark table's files are named.
    mark.files_to_force(mark_files_);
    mark.index_files_to_force(mark_files_);
}

TablesCommit::~TablesCommit() {
    if (!in_flight_) return;
    try {
        finish();
    } catch (...) {
        // Left unfinished on the way out of an error: the commit's own error goes with it.
    }
}

void TablesCommit::start(bool overlap) {
    if (mark_among_tables_) {
        if (!overlap) {
            force_files(files_);
            return;
        }
        fileio::start_commit(fds_of(files_), -1, {}, 0, {});
        in_flight_ = true;
        return;
    }
    std::optional<Table::RecordWrite> w;
    if (overlap) w = mark_.take_record_write();
    if (!w) {
        // Made here, one step after the other.
        force_files(files_);
        Table* mark = &mark_;
        force_tables(std::span<Table* const>(&mark, 1));
        return;
    }
    fileio::start_commit(fds_of(files_), w->fd, std::move(w->bytes), w->off, fds_of(mark_files_));
    in_flight_ = true;
}

void TablesCommit::finish() {
    if (!in_flight_) return;
    in_flight_ = false;
    fileio::CommitOutcome out;
    try {
        out = fileio::finish_commit();
    } catch (...) {
        mark_.read_afresh();
        throw;
    }
    if (out.error() == 0) return;
    // The file holds what it held before the change, or whatever of it reached the disk.
    mark_.read_afresh();
    tell_failed_forcing(files_, out.forced);
    if (out.written != 0) throw_write_failed(mark_.path(), out.written);
    tell_failed_forcing(mark_files_, out.mark_forced);
}

std::optional<Table::RecordWrite> Table::take_record_write() {
    if (fd_ < 0 || read_only_ || !dirty_ || phantom_ || append_unindexed_ || hold_ || batch_ ||
        pending_count_ > 0)
        return std::nullopt;
    const size_t rl = h_.record_length;
    const std::string_view old_image(orig_.data(), std::min(orig_.size(), rl));
    const std::string_view new_image(buf_.data(), rl);
    for (auto& b : bags_)
        if (!b->leaves_keys(RecordImage{recno_, old_image}, RecordImage{recno_, new_image}))
            return std::nullopt;
    ++g_records_written;
    ++g_table_file_writes;
    RecordWrite w{fd_, offset_of(recno_), std::string(new_image)};
    note_stored(recno_, new_image);
    modified_ = true;
    dirty_ = false;
    return w;
}

void Table::forget_stored() {
    kept_.clear();
    cache_count_ = 0;
    forget_marks();
}

void Table::read_afresh() {
    if (fd_ < 0) return;
    forget_stored();
    dirty_ = false;
    append_unindexed_ = false;
    stand_at(recno_);
}

void Table::start_write_back() {
    if (fd_ < 0 || read_only_) return;
    flush(false);
    if (fileio::start_write_back(fd_) != 0)
        throw FileError(path_, "cannot write the table", expr::EG_WRITE);
    for (auto& b : bags_) b->start_write_back();
}

void Table::pack() {
    require_writable();
    if (!exclusive_)
        throw FileError(path_, "pack needs the table open exclusively", expr::EG_SHARED);
    if (orders_deferred_) {
        flush_record();  // stored without the indexes: every one is built again at the end
        orders_deferred_ = false;
    }
    flush(false);
    cache_count_ = 0;
    forget_marks();
    const size_t rl = h_.record_length;
    const size_t chunk = std::max<size_t>(1, (1 << 20) / rl);
    std::string in, out;
    uint32_t kept = 0;
    // Under the appending mark: a pack that dies before its count is written leaves the
    // records past the count it had as a trace, never a count the file does not hold.
    mark_appending();
    for (uint32_t first = 1; first <= count_; first += static_cast<uint32_t>(chunk)) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(chunk, count_ - first + 1));
        in.resize(n * rl);
        pread_all(in.data(), in.size(), offset_of(first));
        out.clear();
        for (uint32_t i = 0; i < n; ++i)
            if (in[i * rl] != kDeletedMark) out.append(in, i * rl, rl);
        if (!out.empty())
            pwrite_all(out.data(), out.size(), h_.header_length + uint64_t(kept) * rl);
        kept += static_cast<uint32_t>(out.size() / rl);
    }
    count_ = kept;
    memo_starts_ = {};
    // The count, then the records past it cut off, then the mark cleared (write_header_counts).
    write_header_counts(true);
    modified_ = true;
    run_in_area([&] {
        for (auto& b : bags_) b->rebuild();
    });
    go_to(count_ + 1);
}

void Table::zap() {
    require_writable();
    if (!exclusive_)
        throw FileError(path_, "emptying needs the table open exclusively", expr::EG_SHARED);
    if (orders_deferred_) {
        flush_record();  // stored without the indexes: every one is built again at the end
        orders_deferred_ = false;
    }
    flush(false);
    cache_count_ = 0;
    forget_marks();
    count_ = 0;
    // As a pack: the count 0 under the appending mark, then the records cut off, then the mark
    // cleared (write_header_counts).
    mark_appending();
    write_header_counts(true);
    modified_ = true;
    if (memo_) memo_->clear();
    memo_starts_ = {};
    run_in_area([&] {
        for (auto& b : bags_) b->rebuild();
    });
    go_to(1);
}

// ---------------------------------------------------------------------------------------------
// Write batches

Table::WriteBatch::WriteBatch(Table& t, bool hold_records)
    : t_(t), uncaught_(std::uncaught_exceptions()) {
    if (t.read_only_ || t.fd_ < 0) return;
    const bool sole = !t.exclusive_ && t.locks_->sole_file_lock();
    if (hold_records && !t.hold_ && !t.batch_ && sole) {
        // Another program's record left past the count is taken in (its indexes built again)
        // before the run keeps their changes in memory.
        t.flush_record();
        if (!retry_lock({BusyLock::Kind::Header, stem_of(t.path_), 0},
                        [&] { return t.locks_->lock_header(); }))
            throw FileError(t.path_, "cannot lock the table header to count its records",
                            expr::EG_LOCK);
        struct Unlock {
            TableLocks& l;
            ~Unlock() { l.unlock_header(); }
        } unlock{*t.locks_};
        uint32_t n = t.record_count();
        t.records_past_count(n, true);
    }
    if (!t.batch_ && sole) {
        t.flush_record();  // a change made before the run is written on its own
        size_t begun = 0;
        try {
            for (; begun < t.bags_.size(); ++begun) t.bags_[begun]->begin_batch();
        } catch (...) {
            while (begun > 0) t.bags_[--begun]->end_batch();
            throw;
        }
        t.batch_ = true;
        on_ = true;
    }
    if (hold_records && !t.hold_ && (t.exclusive_ || sole)) {
        t.flush_record();
        t.held_base_ = t.exclusive_ ? 0 : t.record_count();
        if (!t.exclusive_) t.records_past_count(t.held_base_, false);  // a damaged count is said
        t.held_count_ = t.held_base_;
        t.hold_ = true;
        holds_ = true;
        if (t.batch_ && !t.exclusive_) t.hold_marks(true);
    }
}

Table::WriteBatch::~WriteBatch() noexcept(false) {
    end();
}

void Table::WriteBatch::end() {
    if (!on_ && !holds_) return;
    const bool on = std::exchange(on_, false), holds = std::exchange(holds_, false);
    // Ends the run however the last write goes: a write that fails on the way out leaves the
    // indexes dropping the run's changes, as an exception through the run does. The held
    // records reach the file before the indexes that name them, and also when an exception
    // passes (as they would have without holding them).
    struct End {
        Table& t;
        bool on, holds;
        ~End() noexcept(false) {
            struct EndIndexes {
                Table& t;
                bool on;
                ~EndIndexes() noexcept(false) {
                    if (on && t.batch_) t.end_batch();
                }
            } indexes{t, on};
            if (holds) t.end_hold();
        }
    } end{t_, on, holds};
    if (std::uncaught_exceptions() == uncaught_) t_.flush_record();
}

void Table::end_hold() {
    if (!hold_) return;
    struct Stop {
        Table& t;
        ~Stop() { t.stop_holding(); }
    } stop{*this};
    if (std::uncaught_exceptions() == 0) {
        write_held();
        // A change whose record went nowhere yet (none held) is marked before writes follow
        // the hold's end.
        write_change_marks();
        return;
    }
    try {
        write_held();
    } catch (...) {
        // Already leaving on an exception: what could not be written is dropped (write_held).
    }
}

void Table::stop_holding() {
    hold_ = false;
    held_count_ = held_base_ = 0;
    if (!exclusive_ && locks_) locks_->set_before_change(nullptr);
    if (marks_held_) hold_marks(false);
}

void Table::hold_marks(bool on) {
    marks_held_ = on;
    for (auto& b : bags_) b->hold_change_mark(on);
}

void Table::write_owed_marks() {
    for (auto& b : bags_) b->write_change_mark();
}

void Table::WriteBatch::prepare_end(const std::function<bool()>& more) {
    if (!on_ || !t_.batch_) return;
    for (auto& b : t_.bags_) b->prepare_end_batch(more);
}

bool Table::WriteBatch::end_prepared() const {
    if (!on_ || !t_.batch_) return true;
    for (const auto& b : t_.bags_)
        if (!b->end_batch_prepared()) return false;
    return true;
}

void Table::WriteBatch::drop() {
    if (holds_) {
        holds_ = false;
        t_.drop_held();
    }
    if (on_) {
        on_ = false;
        if (t_.batch_) t_.drop_batch();
    }
}

void Table::drop_held() {
    held_.clear();
    // The appends held go with them: the count is the file's again. The indexes' marks owed
    // are dropped with their changes (drop_batch).
    if (!exclusive_) count_ = held_base_;
    stop_holding();
    read_afresh();
}

void Table::drop_batch() {
    // The index files drop the run's changes as they do when an exception ends the run (and
    // read their files afresh); an error of one on the way is not told, as on that way.
    batch_ = false;
    for (auto& b : bags_) {
        try {
            b->drop_batch();
        } catch (...) {
        }
    }
    for (auto& b : bags_) b->abandon();
}

bool Table::holding() {
    if (!hold_) return false;
    if (exclusive_) return true;
    if (!locks_->sole_file_lock()) {
        // The sole file lock went without the held records being written (it cannot: they
        // are written before it goes); from here on every write goes to the file.
        write_held();
        return false;
    }
    // Whoever ends the file lock or the sole use of the file writes the held records first.
    if (!locks_->before_change_set()) locks_->set_before_change([this] { write_held(); });
    return true;
}

const char* Table::held_record(uint32_t recno) const {
    return held_.find(recno);
}

void Table::note_stored(uint32_t recno, std::string_view bytes, bool held_before) {
    const size_t rl = h_.record_length;
    if (watching_) [[unlikely]]
        watch_note(recno, recno);
    if (cache_count_ && recno >= cache_first_ && recno < cache_first_ + cache_count_)
        std::memcpy(cache_.get() + (recno - cache_first_) * rl, bytes.data(), rl);
    if (!exclusive_) {
        // What this process wrote under its sole file lock is what the file holds until the
        // lock goes; anything else drops the kept records. A table read through the view keeps
        // none (the view shows the write): what was kept before it read so goes.
        if (!locks_->sole_file_lock() || mapped_reads()) {
            if (!kept_.empty()) kept_.clear();
        } else if (!(held_before && kept_epoch_ == locks_->epoch() && kept_.find(recno)))
            keep_record(recno, bytes);
    }
    if (recno <= marks_count_) set_mark_bit(marks_, recno - 1, bytes[0] == kDeletedMark);
}

void Table::write_held() {
    if (held_.empty()) return;
    // The held records are taken out first: whatever a write below sets off sees none held.
    std::swap(held_, writing_);
    struct Done {
        KeptRecords& w;
        ~Done() { w.clear(); }  // written, or dropped on a failure
    } done{writing_};
    writing_.in_order(held_order_);
    const std::vector<KeptRecords::Place>& held = held_order_;
    const size_t rl = h_.record_length;
    const uint32_t count = held_count_;
    const bool appends = !exclusive_ && count > held_base_;
    try {
        // Records with consecutive numbers go out in one write: from where they are held when
        // they lie there one after another (appends do, 64 at most), else put together in room
        // taken once.
        // The last appended record is followed by the end-of-file mark, and the header's count
        // comes after them all.
        std::string run;
        size_t writes = 0;
        // The runs are this table's own writes one after another: the file is looked at once
        // before them and its status taken once after them.
        if (watching_) watch_look();
        struct PutOff {
            bool& off;
            explicit PutOff(bool& o) : off(o) { off = true; }
            ~PutOff() { off = false; }
        };
        std::optional<PutOff> put_off;
        if (watching_) put_off.emplace(watch_put_off_);
        if (appends) mark_appending();
        for (size_t i = 0; i < held.size();) {
            // Many records lying apart: the disk is given the first of them while the rest
            // are written.
            if (++writes == kWritesBeforeWriteBack) fileio::start_write_back(fd_);
            const uint32_t first = held[i].recno;
            size_t end = i + 1;
            bool in_place = true;
            for (; end < held.size() && held[end].recno == first + (end - i); ++end)
                in_place = in_place && held[end].at == held[end - 1].at + 1 &&
                           KeptRecords::same_piece(held[end].at, held[i].at);
            const uint32_t last = first + static_cast<uint32_t>(end - i - 1);
            const bool ends_file = appends && last == count;
            const uint64_t at = offset_of(first);
            const size_t bytes = (end - i) * rl;
            // The byte after the last place used is there for the end mark.
            if (in_place && ends_file && held[end - 1].at + 1 != writing_.places())
                in_place = false;
            if (in_place) {
                if (ends_file) writing_.bytes_at(held[end - 1].at)[rl] = kEndOfFile;
                pwrite_all(writing_.bytes_at(held[i].at), bytes + (ends_file ? 1 : 0), at);
            } else {
                run.clear();
                run.reserve(bytes + 1);
                for (size_t k = i; k < end; ++k) run.append(writing_.bytes_at(held[k].at), rl);
                if (ends_file) run.push_back(kEndOfFile);
                pwrite_all(run.data(), run.size(), at);
            }
            i = end;
        }
        if (appends) {
            if (!retry_lock({BusyLock::Kind::Header, stem_of(path_), 0},
                            [&] { return locks_->lock_header(); }))
                throw FileError(path_, "cannot lock the table header to count new records",
                                expr::EG_WRITE);
            struct Unlock {
                TableLocks& l;
                ~Unlock() { l.unlock_header(); }
            } unlock{*locks_};
            count_ = count;
            write_header_counts(true);
            held_base_ = count;
        }
        if (put_off) {
            put_off.reset();
            watch_absorb();
        }
    } catch (...) {
        // What the file holds is no longer known record by record: read afresh from here on.
        held_count_ = held_base_;
        forget_stored();
        throw;
    }
    for (const KeptRecords::Place& p : held)
        note_stored(p.recno, std::string_view(writing_.bytes_at(p.at), rl), true);
}

void Table::end_batch() {
    batch_ = false;
    std::exception_ptr failure;
    for (auto& b : bags_) {
        try {
            b->end_batch();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure && std::uncaught_exceptions() == 0) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Locks

bool Table::lock_record(uint32_t recno) {
    if (exclusive_) return true;
    if (!locks_->lock_record(recno)) return false;
    if (recno == recno_) refresh_after_lock();
    return true;
}

void Table::unlock_record(uint32_t recno) {
    if (recno == recno_) flush_record();
    if (!exclusive_) locks_->unlock_record(recno);
}

bool Table::lock_file() {
    if (exclusive_) return true;
    if (!locks_->lock_file()) return false;
    refresh_after_lock();
    return true;
}

void Table::unlock_all() {
    flush_record();
    write_held();
    if (batch_) end_batch();
    // The mark kept over the counts goes with the lock, unforced: the saves force their tables
    // before they give the locks back, and a mark left over a count its records fill (a loss
    // of power before the system wrote it out) is cleared by the next opener. Cleared at the
    // forcing instead, it would cost the table's next forcing under the same lock a write to
    // the disk.
    if (!exclusive_) clear_unforced_mark();
    if (!exclusive_) locks_->unlock_all();
}

bool Table::record_locked(uint32_t recno) const {
    return exclusive_ || locks_->record_locked(recno);
}

bool Table::file_locked() const {
    return exclusive_ || locks_->file_locked();
}

std::vector<uint32_t> Table::locked_records() const {
    const auto& s = locks_->records();
    return std::vector<uint32_t>(s.begin(), s.end());
}

// ---------------------------------------------------------------------------------------------
// Index files

void Table::set_structural_index(bool present) {
    require_writable();
    uint8_t flags = present ? (h_.table_flags | kFlagStructuralIndex)
                            : (h_.table_flags & ~kFlagStructuralIndex);
    if (flags == h_.table_flags) return;
    char b = static_cast<char>(flags);
    pwrite_all(&b, 1, 28);
    h_.table_flags = flags;
}

bool Table::defer_orders() {
    if (!exclusive_ || read_only_) return false;
    // What is pending reaches the indexes first: they stand for the table as it is now.
    if (!orders_deferred_) flush_record();
    orders_deferred_ = true;
    return true;
}

bool Table::put_off_order(std::string_view tag) {
    if (!exclusive_ || read_only_) return false;
    // What is pending reaches the order first: it stands for the table as it is now.
    flush_record();
    for (auto& b : bags_)
        if (b->put_off_order(tag)) {
            orders_put_off_ = true;
            return true;
        }
    return false;
}

void Table::build_deferred_orders() {
    build_orders_put_off(true);
}

void Table::make_orders_ready() {
    for (auto& b : bags_) b->make_orders_ready();
}

void Table::build_orders_put_off(bool single_too) {
    const bool single = single_too && orders_put_off_;
    if (!orders_deferred_ && !single) return;
    flush_record();  // stored without the indexes, as every write since the upkeep stopped
    const bool whole = orders_deferred_;
    orders_deferred_ = false;
    if (whole || single) orders_put_off_ = false;
    try {
        // Every index built again builds the orders put off with it.
        run_in_area([&] {
            for (auto& b : bags_)
                if (whole)
                    b->rebuild();
                else
                    b->build_put_off();
        });
    } catch (...) {
        // An index that could not be built is left marked to be built again at its next use.
        for (auto& b : bags_) {
            try {
                b->mark_stale();
            } catch (...) {
            }
        }
        throw;
    }
}

void Table::attach(std::unique_ptr<OrderBag> bag) {
    if (bag) bags_.push_back(std::move(bag));
}

void Table::detach_secondary() {
    flush_record();
    // A file closed here is read as it stands when opened again: what its orders put off is
    // built first.
    build_deferred_orders();
    std::vector<std::unique_ptr<OrderBag>> keep;
    for (auto& b : bags_) {
        if (b->structural())
            keep.push_back(std::move(b));
        else
            b->flush(false);
    }
    bags_ = std::move(keep);
}

Order* Table::order_at(size_t n) const {
    if (n == 0) return nullptr;
    for (const auto& b : bags_) {
        const size_t c = b->order_count();
        if (n <= c) return b->order(n - 1);
        n -= c;
    }
    return nullptr;
}

size_t Table::order_total() const {
    size_t c = 0;
    for (const auto& b : bags_) c += b->order_count();
    return c;
}

std::vector<Order*> Table::orders() const {
    std::vector<Order*> r;
    for (const auto& b : bags_)
        for (size_t i = 0; i < b->order_count(); ++i) r.push_back(b->order(i));
    return r;
}

}  // namespace platform::db
