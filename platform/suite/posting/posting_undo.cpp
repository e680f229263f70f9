// Posting undo, in memory and on disk.
//
// Undo file layout: the magic line, then notes appended one by one, each flushed to disk before
// the change it covers is made:
//   type (1 byte) | name length (u32) | table | record (u32) | count (u32) | data length
//   (u32) | data
// The table is named relative to the undo file's folder (a table outside it by its full path,
// as every table was in files written before), and a replay acts only on tables of the folder
// it was started on: a copy of the folder, its restore or another station's mount point undoes
// its own tables, never those of the folder the posting ran in.
// B  the record's image before its first change (data)
// A  an append is coming; count = the record count before it, data = the record's image when it
//    is appended whole
// R  the record was appended
// W  a watch: count = the record count, data = prefix NUL field names joined by ","
// N  written at commit: the record's image after the posting, so that a replay after the last
//    flush touches nothing another station has changed since
// A note cut short by a kill is ignored: the change it was to cover was never made.
#include "platform/suite/posting/posting_undo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/table.h"
#include "platform/db/tag_check.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/posting/pending.h"
#include "platform/toolkit/messages.h"

namespace platform::suite {
namespace {

constexpr std::string_view kMagic = "ZELUNDO1\n";
constexpr std::string_view kPrefix = "ZELUNDO-";
constexpr std::string_view kSuffix = ".und";

PostingFault& fault_hook() {
    static PostingFault f;
    return f;
}

bool lock_whole(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    int rc;
    while ((rc = ::fcntl(fd, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool get_u32(std::string_view in, size_t& at, uint32_t& v) {
    if (at + 4 > in.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}

std::string blank_image(size_t size) {
    std::string blank(size, ' ');
    if (!blank.empty()) blank[0] = '*';
    return blank;
}

std::string joined_fields(db::WorkArea& w, const std::vector<std::string>& fields) {
    std::string s;
    for (const std::string& f : fields) {
        const int i = w.field_index(f);
        if (i >= 0) s += w.get(i).as_str();
    }
    return s;
}

std::vector<std::string> split_fields(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string_view::npos) end = s.size();
        if (end > start) out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

class UndoFile {
  public:
    explicit UndoFile(std::string folder) : folder_(std::move(folder)) {
        static std::atomic<unsigned> serial{0};
        char host[64] = {0};
        ::gethostname(host, sizeof host - 1);
        path_ = folder_ + "/" + std::string(kPrefix) + host + "-" + std::to_string(::getpid()) +
                "-" + std::to_string(++serial) + std::string(kSuffix);
        // Made, written, forced and removed through the file layer, as the tables it covers are.
        fd_ = platform::fileio::create_file(path_, O_EXCL | O_RDWR, 0644);
        if (fd_ < 0)
            throw std::runtime_error("cannot create the posting's undo file " + path_ + ": " +
                                     std::strerror(errno));
        if (!lock_whole(fd_)) {
            ::close(fd_);
            platform::fileio::remove_file(path_);
            throw std::runtime_error("cannot lock the posting's undo file " + path_);
        }
        // The mark goes out with the first note, in the same forced write: a file killed before
        // it holds nothing and is replayed as nothing.
        pending_ = kMagic;
        platform::fileio::sync_folder(folder_);
    }
    ~UndoFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    UndoFile(const UndoFile&) = delete;
    UndoFile& operator=(const UndoFile&) = delete;

    void note(char type, const std::string& table, uint32_t recno, uint32_t count,
              std::string_view data, bool sync = true) {
        const std::string& name = name_of(table);
        std::string rec(1, type);
        put_u32(rec, static_cast<uint32_t>(name.size()));
        rec += name;
        put_u32(rec, recno);
        put_u32(rec, count);
        put_u32(rec, static_cast<uint32_t>(data.size()));
        rec += data;
        pending_ += rec;
        if (sync) flush();
    }
    void flush() {
        if (pending_.empty()) return;
        write_all(pending_);
        pending_.clear();
    }
    // The posting is complete or undone: nothing is left to replay.
    void remove() {
        platform::fileio::remove_file(path_);
        platform::fileio::sync_folder(folder_);
        ::close(fd_);
        fd_ = -1;
    }
    const std::string& folder() const { return folder_; }

  private:
    // The table's name in the notes: relative to the folder, its full path when it lies
    // outside (which a replay applies only where that is the folder's own).
    const std::string& name_of(const std::string& table) {
        auto it = names_.find(table);
        if (it == names_.end()) {
            const std::optional<std::string> n = platform::fs::name_in_folder(folder_, table);
            it = names_.emplace(table, n ? *n : table).first;
        }
        return it->second;
    }
    void write_all(std::string_view bytes) {
        if (const int e = platform::fileio::write_all(fd_, bytes.data(), bytes.size()))
            throw std::runtime_error("cannot write the posting's undo file " + path_ + ": " +
                                     std::strerror(e));
        if (platform::fileio::sync(fd_) != 0)
            throw std::runtime_error("cannot flush the posting's undo file " + path_);
    }
    std::string folder_, path_, pending_;
    std::map<std::string, std::string> names_;
    int fd_ = -1;
};

void set_posting_fault(PostingFault fault) {
    fault_hook() = std::move(fault);
}

void posting_point(std::string_view point) {
    if (fault_hook()) fault_hook()(point);
}

PostingUndo::PostingUndo() = default;

PostingUndo::~PostingUndo() {
    try {
        rollback();
    } catch (...) {
        // A failure while putting records back leaves the undo file for the next start.
    }
}

UndoFile& PostingUndo::file(db::WorkArea& w) {
    if (!file_) {
        std::string folder = db::przeds_path();
        if (folder.empty()) {
            const std::string& p = w.table().path();
            const size_t slash = p.find_last_of('/');
            folder = slash == std::string::npos ? "." : p.substr(0, slash);
        }
        file_ = std::make_unique<UndoFile>(folder);
    }
    return *file_;
}

bool PostingUndo::known(int area, uint32_t recno) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.area == area && e.recno == recno; });
}

void PostingUndo::before_change(db::WorkArea& w) {
    if (w.eof() || known(w.number(), w.recno())) return;
    std::string image(w.table().image());
    file(w).note('B', w.table().path(), w.recno(), 0, image);
    entries_.push_back({w.number(), w.recno(), std::move(image), false});
}

void PostingUndo::before_append(db::WorkArea& w, std::string_view image) {
    file(w).note('A', w.table().path(), 0, w.table().record_count(), std::string(image));
}

void PostingUndo::appended(db::WorkArea& w) {
    if (known(w.number(), w.recno())) return;
    file(w).note('R', w.table().path(), w.recno(), 0, {});
    entries_.push_back({w.number(), w.recno(), {}, true});
}

void PostingUndo::watch(db::WorkArea& w, const std::string& prefix,
                        const std::vector<std::string>& fields) {
    db::AreaGuard g(w.number());
    const uint32_t keep = w.recno();
    Watch watch{w.number(), w.table().record_count(), prefix, fields, {}};
    std::string names;
    for (const std::string& f : fields) names += (names.empty() ? "" : ",") + f;
    UndoFile& f = file(w);
    for (w.seek(Value(prefix), true); !w.eof() && joined_fields(w, fields) == prefix; w.skip(1)) {
        f.note('B', w.table().path(), w.recno(), 0, w.table().image(), false);
        watch.records.push_back({w.number(), w.recno(), std::string(w.table().image()), false});
    }
    f.note('W', w.table().path(), 0, watch.count, prefix + '\0' + names);
    w.go_to(keep);
    watches_.push_back(std::move(watch));
}

void PostingUndo::undo_watch(Watch& watch) {
    db::WorkArea* w = db::areas().area(watch.area);
    if (!w) return;
    db::AreaGuard g(w->number());
    db::Table& t = w->table();
    auto restore = [&](uint32_t recno, const std::string& image) {
        w->go_to(recno);
        if (t.image() == image) return;
        if (!db::_rec_lock(recno)) return;
        t.put_image(image);
        t.flush_record();
        t.unlock_record(recno);
    };
    for (const Entry& e : watch.records) restore(e.recno, e.image);
    const uint32_t now = t.record_count();
    for (uint32_t r = watch.count + 1; r <= now; ++r) {
        w->go_to(r);
        if (t.deleted() || joined_fields(*w, watch.fields) != watch.prefix) continue;
        restore(r, blank_image(t.image().size()));
    }
}

void PostingUndo::commit() {
    // The images after the posting go to the undo file first: a kill from here on is undone
    // only where nobody has changed the records since.
    if (file_) {
        for (const Entry& e : entries_) {
            db::WorkArea* w = db::areas().area(e.area);
            if (!w) continue;
            w->go_to(e.recno);
            file_->note('N', w->table().path(), e.recno, 0, w->table().image(), false);
        }
        file_->flush();
        posting_point("undo:after-images");
    }
    std::vector<int> done;
    auto flush_area = [&](int area) {
        if (std::find(done.begin(), done.end(), area) != done.end()) return;
        done.push_back(area);
        if (db::WorkArea* w = db::areas().area(area)) w->table().flush(true);
    };
    for (const Entry& e : entries_) flush_area(e.area);
    for (const Watch& w : watches_) flush_area(w.area);
    watches_.clear();
    entries_.clear();
    if (file_) {
        file_->remove();
        file_.reset();
    }
}

void PostingUndo::rollback() {
    while (!watches_.empty()) {
        Watch w = std::move(watches_.back());
        watches_.pop_back();
        undo_watch(w);
    }
    std::vector<int> touched;
    while (!entries_.empty()) {
        Entry e = std::move(entries_.back());
        entries_.pop_back();
        db::WorkArea* w = db::areas().area(e.area);
        if (!w) continue;
        w->go_to(e.recno);
        db::Table& t = w->table();
        t.put_image(e.added ? blank_image(t.image().size()) : e.image);
        t.flush_record();
        if (std::find(touched.begin(), touched.end(), e.area) == touched.end())
            touched.push_back(e.area);
    }
    for (int area : touched)
        if (db::WorkArea* w = db::areas().area(area)) w->table().flush(true);
    if (file_) {
        file_->remove();
        file_.reset();
    }
}

namespace {

struct Note {
    char type;
    std::string table;
    uint32_t recno, count;
    std::string data;
};

std::vector<Note> read_notes(std::string_view bytes) {
    std::vector<Note> out;
    if (bytes.substr(0, kMagic.size()) != kMagic) return out;
    size_t at = kMagic.size();
    while (at < bytes.size()) {
        Note n;
        n.type = bytes[at++];
        uint32_t len = 0, dlen = 0;
        if (!get_u32(bytes, at, len) || at + len > bytes.size()) break;
        n.table = std::string(bytes.substr(at, len));
        at += len;
        if (!get_u32(bytes, at, n.recno) || !get_u32(bytes, at, n.count) ||
            !get_u32(bytes, at, dlen) || at + dlen > bytes.size())
            break;
        n.data = std::string(bytes.substr(at, dlen));
        at += dlen;
        out.push_back(std::move(n));
    }
    return out;
}

// Whether a record stands as a posting appended it: blank, or the image noted for its append.
bool as_appended(std::string_view image, std::string_view noted) {
    return image.find_first_not_of(' ', 1) == std::string_view::npos ||
           (!noted.empty() && image == noted);
}

// The smallest piece of a file a disk writes whole: a loss of power while a table is forced may
// leave some of a record's pieces on the disk and not the others.
constexpr uint64_t kDiskSector = 512;

// Whether the record at `offset` of its file holds, piece by piece of the disk, either what the
// posting found there (`before`) or what it left (`after`): a record the posting's forcing put on
// the disk in part (a loss of power between the pieces of a record that spans them), not one
// another station has written since.
bool posting_pieces_only(std::string_view image, std::string_view before, std::string_view after,
                         uint64_t offset) {
    if (image.size() != after.size() || image.size() != before.size()) return false;
    for (size_t at = 0; at < image.size();) {
        const size_t len =
            std::min<uint64_t>(image.size() - at, kDiskSector - (offset + at) % kDiskSector);
        const std::string_view piece = image.substr(at, len);
        if (piece != after.substr(at, len) && piece != before.substr(at, len)) return false;
        at += len;
    }
    return true;
}

// How a replay of one undo file ended.
enum class Replayed {
    Done,     // every note undone where it had to be: the file goes
    Left,     // a record locked by another station, a table not opened: the next start again
    Refused,  // a note names a table of another folder: nothing undone, the operator told
};

// Replays one undo file's notes on the tables of the folder; `why` says what kept it short of
// done. Notes naming a table of another folder leave the whole file unapplied: half an undo
// would leave this folder's posting worse than whole.
Replayed replay(const std::string& folder, std::vector<Note> notes, std::string& why) {
    for (Note& n : notes) {
        const std::optional<std::string> path = platform::fs::path_of_name_in(folder, n.table);
        if (!path) {
            why = n.table;
            return Replayed::Refused;
        }
        n.table = *path;
    }
    std::map<std::string, int> areas_of;
    std::map<std::pair<std::string, uint32_t>, std::string> after;
    for (const Note& n : notes)
        if (n.type == 'N') after[{n.table, n.recno}] = n.data;
    bool complete = true;
    static int serial = 0;
    auto area_for = [&](const std::string& path) -> db::WorkArea* {
        auto it = areas_of.find(path);
        if (it == areas_of.end()) {
            int a = 0;
            try {
                a = db::areas().open(path, "ZELUNDO" + std::to_string(++serial), {}, 0, false);
            } catch (const std::exception&) {
                a = 0;
            }
            it = areas_of.emplace(path, a).first;
        }
        return it->second ? db::areas().area(it->second) : nullptr;
    };
    // Puts image on the record unless it holds it already or another station has changed it
    // since the posting's last flush (an own record: one only this posting can have written).
    // A record holding, piece by piece of the disk, only the image put back and the posting's
    // own is the posting's: its forcing reached the disk in part.
    auto restore = [&](db::WorkArea& w, const std::string& key, uint32_t recno,
                       const std::string& image, bool own = false) {
        db::Table& t = w.table();
        if (recno == 0 || recno > t.record_count()) return;
        t.go_to(recno);
        auto a = after.find({key, recno});
        const uint64_t offset =
            t.header().header_length + uint64_t(recno - 1) * t.header().record_length;
        if (!own && a != after.end() && t.image() != a->second &&
            !posting_pieces_only(t.image(), image, a->second, offset))
            return;
        if (t.image() == image) return;
        if (!t.lock_record(recno)) {
            complete = false;
            why = "rekord " + std::to_string(recno) + " " + key + " zablokowany";
            return;
        }
        t.go_to(recno);
        t.put_image(image);
        t.flush_record();
        t.unlock_record(recno);
    };
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        const Note& n = *it;
        db::WorkArea* w = area_for(n.table);
        if (!w) {
            complete = false;
            why = "nie otwarta baza " + n.table;
            continue;
        }
        db::Table& t = w->table();
        switch (n.type) {
            case 'B':
                restore(*w, n.table, n.recno, n.data);
                break;
            case 'R': {
                if (n.recno == 0 || n.recno > t.record_count()) break;
                t.go_to(n.recno);
                if (t.deleted()) break;
                // Still as it was appended (a loss kept the append and not the writes after it,
                // though the images after the posting were noted): nobody but this posting has
                // written it, and it goes whatever those images say.
                const auto made = std::find_if(notes.begin(), notes.end(), [&](const Note& o) {
                    return o.type == 'A' && o.table == n.table && o.count + 1 == n.recno;
                });
                restore(*w, n.table, n.recno, blank_image(t.image().size()),
                        as_appended(t.image(), made == notes.end() ? std::string() : made->data));
                break;
            }
            case 'A': {
                // An append whose record number was never noted: the record after the count, when
                // it is still blank or holds the image noted for it, is this posting's.
                const uint32_t r = n.count + 1;
                const bool noted = std::any_of(notes.begin(), notes.end(), [&](const Note& o) {
                    return o.type == 'R' && o.table == n.table && o.recno == r;
                });
                if (noted || r > t.record_count()) break;
                t.go_to(r);
                if (!t.deleted() && as_appended(t.image(), n.data))
                    restore(*w, n.table, r, blank_image(t.image().size()));
                break;
            }
            case 'W': {
                const size_t nul = n.data.find('\0');
                const std::string prefix = n.data.substr(0, nul);
                const std::vector<std::string> fields =
                    split_fields(nul == std::string::npos ? "" : n.data.substr(nul + 1));
                const uint32_t now = t.record_count();
                for (uint32_t r = n.count + 1; r <= now; ++r) {
                    w->go_to(r);
                    if (!t.deleted() && joined_fields(*w, fields) == prefix)
                        restore(*w, n.table, r, blank_image(t.image().size()));
                }
                break;
            }
            default:
                break;
        }
    }
    // The posting's tables and their indexes may have reached the disk one without the other
    // (a loss of power between their forcings): a key of a record the table never got, or a
    // record put back under its later key. The tags of every table the notes name are built
    // again from the tables as the undo leaves them, and forced with them.
    for (auto& [path, a] : areas_of)
        if (a) {
            if (db::WorkArea* w = db::areas().area(a)) {
                try {
                    w->table().rebuild_indexes();
                } catch (const std::exception& e) {
                    // The undo file stays: the next start builds them again.
                    platform::fs::raport(6231, "Nie odbudowane indeksy " + path + ": " + e.what());
                    complete = false;
                    why = "nie odbudowane indeksy " + path;
                }
                w->table().flush(true);
            }
            db::areas().close(a);
        }
    return complete ? Replayed::Done : Replayed::Left;
}

// An undo file that names tables of another folder, told (on the screen and in the event log)
// each start it is found: nothing of that folder nor of this one is touched, and the file stays
// for the one who knows which folder it belongs to.
void tell_refused(const std::string& file, const std::string& folder, const std::string& table) {
    const std::string name = file.substr(file.rfind('/') + 1);
    platform::fs::raport(6231, "Nie wycofane ksiegowanie z pliku " + name + ": baza " + table +
                                   " spoza katalogu " + folder + ", plik pozostawiony");
    Value lines = Value::array();
    lines.arr().push_back(Value("Plik wycofania przerwanego ksie`gowania " + name));
    lines.arr().push_back(Value("wskazuje baze` spoza katalogu danych:"));
    lines.arr().push_back(Value(table));
    lines.arr().push_back(Value("Nie wycofano go; bazy obu katalogo`w pozostaja` bez zmian."));
    tk::kom3(lines, 0, 0, 5);
}

}  // namespace

int recover_postings(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > kPrefix.size() + kSuffix.size() && name.rfind(kPrefix, 0) == 0 &&
                name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
                files.push_back(folder + "/" + name);
        }
        ::closedir(d);
    }
    std::sort(files.begin(), files.end());
    int undone = 0;
    for (const std::string& path : files) {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        // The owner still runs while it holds its lock.
        if (!lock_whole(fd)) {
            ::close(fd);
            continue;
        }
        std::string bytes;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
        const int saved_area = db::areas().current_area();
        std::string why;
        const Replayed done = replay(folder, read_notes(bytes), why);
        db::areas().select_area(saved_area);
        if (done == Replayed::Done) {
            platform::fileio::remove_file(path);
            ++undone;
        } else if (done == Replayed::Refused) {
            tell_refused(path, folder, why);
        } else {
            // Kept for the next start, which tries again: said in the event log.
            platform::fs::raport(6231, "Nie wycofane w calosci ksiegowanie z pliku " +
                                           path.substr(path.rfind('/') + 1) + ": " + why);
        }
        ::close(fd);
    }
    if (undone) platform::fileio::sync_folder(folder);
    // A run this station left part-way may have changed tables outside its documents' journals
    // (a customer an import added) whose indexes did not reach the disk with them.
    rebuild_left_run_tags(folder);
    // A save that died while it wrote its header's posting marks, after its postings: the header
    // table and its index are forced together on different threads, and a loss of power between
    // the two leaves them apart. Its tags are built again from it, and forced, before anything
    // seeks a document by them.
    if (postings_left_in(folder)) {
        const std::string file = db::find_file_nocase(folder, "NAGLOWEK.dbf");
        if (!file.empty()) rebuild_tags_of(file, "ZELUNDON", "NAGLOWEK");
    }
    // This station's own save died between its journal's commit and the end of its postings:
    // the tables it writes outside the journal's replay (the item data its documents move, the
    // ledgers its postings write) may stand apart from their indexes, a loss of power having
    // kept an index's pages and not the records they name. Their tags are checked and one that
    // disagrees is built again.
    if (own_postings_left_in(folder))
        for (const char* name : {"POZYDOD", "DODDANE", "VAT", "KSIEGA", "ROZRACH", "ROZR_DOK",
                                 "FK_DOK"}) {
            const std::string file =
                db::find_file_nocase(db::table_folder(name), std::string(name) + ".dbf");
            if (!file.empty()) mend_tags_of(file, "ZELTAGCK", name);
        }
    return undone;
}

namespace {

// The table of the file opened (shared) under `alias` for `work`, and closed again however the
// work ends; what the open or the work throws goes to the caller.
template <class Work>
auto with_table_of(const std::string& file, const std::string& alias, Work work) {
    const int a = db::areas().open(file, alias, {}, 0, false);
    struct Close {
        int a;
        ~Close() { db::areas().close(a); }
    } close{a};
    return work(*db::areas().area(a));
}

}  // namespace

void rebuild_tags_of(const std::string& file, const std::string& alias, const std::string& name) {
    try {
        with_table_of(file, alias, [](db::WorkArea& w) {
            db::Table& t = w.table();
            t.rebuild_indexes();
            t.flush(true);
        });
    } catch (const std::exception& e) {
        platform::fs::raport(6231, "Nie odbudowane indeksy " + name + ": " + e.what());
    }
}

namespace {

// A tag found broken while the program read or changed it, built again from its table.
void show_rebuilt_tag(const std::string& table, const std::string& tag) {
    Value lines = Value::array();
    if (tag.empty()) {
        // Every tag built again (the table's count changed under them at its opening, the
        // index's free list damaged): the event log says why.
        lines.arr().push_back(Value("Indeksy bazy " + table + " byl`y uszkodzone:"));
        lines.arr().push_back(Value("zostal`y odbudowane z bazy."));
    } else {
        lines.arr().push_back(Value("Indeks " + tag + " bazy " + table + " byl` uszkodzony:"));
        lines.arr().push_back(Value("zostal` odbudowany z bazy."));
    }
    tk::kom3(lines, 0, 0, 5);
}

[[maybe_unused]] const bool show_rebuilt_tag_installed =
    db::show_rebuilt_tag.install(&show_rebuilt_tag);

// Tags dropped: their directory entries had lost their headers, and the program does not make
// the table, so their keys are not known.
void show_dropped_tags(const std::string& table, const std::vector<std::string>& tags) {
    std::string names;
    for (const std::string& t : tags) names += (names.empty() ? "" : ", ") + t;
    Value lines = Value::array();
    if (tags.size() == 1) {
        lines.arr().push_back(Value("Indeks " + names + " bazy " + table + " byl` uszkodzony:"));
        lines.arr().push_back(Value("zostal` usunie`ty, jego klucz jest nieznany."));
    } else {
        lines.arr().push_back(Value("Indeksy " + names + " bazy " + table + " byl`y uszkodzone:"));
        lines.arr().push_back(Value("zostal`y usunie`te, ich klucze sa` nieznane."));
    }
    tk::kom3(lines, 0, 0, 5);
}

[[maybe_unused]] const bool show_dropped_tags_installed =
    db::show_dropped_tags.install(&show_dropped_tags);

}  // namespace

bool mend_tags(db::WorkArea& w, const std::string& name) {
    std::string apart;
    try {
        apart = db::tags_apart(w);
    } catch (const std::exception& e) {
        apart = e.what();
    }
    if (apart.empty()) return true;
    db::Table& t = w.table();
    const bool held = t.file_locked();
    if (!held && !t.lock_file()) {
        // Another station works on the table: its tags are not built under it.
        platform::fs::raport(6231, "Indeksy " + name + " niezgodne z baza (" + apart +
                                       "), baza do przeindeksowania");
        Value lines = Value::array();
        lines.arr().push_back(Value("Indeksy bazy " + name + " nie zgadzaja` sie` z baza`,"));
        lines.arr().push_back(Value("a z bazy korzysta inne stanowisko."));
        lines.arr().push_back(Value("Baze` " + name + " trzeba przeindeksowac` !"));
        tk::kom3(lines, 0, 0, 5);
        return false;
    }
    struct Unlock {
        db::Table& t;
        bool own;
        ~Unlock() {
            if (own) t.unlock_all();
        }
    } unlock{t, !held};
    try {
        t.rebuild_indexes();
        t.flush(true);
    } catch (const std::exception& e) {
        platform::fs::raport(6231, "Nie odbudowane indeksy " + name + ": " + e.what());
        return false;
    }
    platform::fs::raport(6240, "Odbudowane indeksy " + name + ": " + apart);
    // Told on the screen as well, as the start tells the other repairs it made.
    Value lines = Value::array();
    lines.arr().push_back(Value("Indeksy bazy " + name + " nie zgadzal`y sie` z baza`"));
    lines.arr().push_back(Value("po przerwanym zapisie: zostal`y odbudowane."));
    tk::kom3(lines, 0, 0, 5);
    return true;
}

bool mend_tags_of(const std::string& file, const std::string& alias, const std::string& name) {
    try {
        return with_table_of(file, alias, [&](db::WorkArea& w) { return mend_tags(w, name); });
    } catch (const std::exception& e) {
        platform::fs::raport(6231, "Nie sprawdzone indeksy " + name + ": " + e.what());
        return false;
    }
}

}  // namespace platform::suite
