// Giving back the quantities taken off stock by editing runs that ended without giving them
// back themselves: a station killed (or switched off) while it edited a document leaves the
// zdjety of the cards and lots it booked. Its own record (below) tells its next start exactly
// what it held, given back while other stations work on the register. Where that record cannot
// tell (or the dead run is another station's), the quantities are given back only when the
// stock table can be taken exclusively: no station has it open, so no document is being edited
// anywhere and every taken-off quantity left is a leftover. Whether anything is left at all is
// first looked at in shared use, so that the table is taken alone only when there is work.
//
// The register is not looked at all unless a run that took stock off is gone without giving
// it back: every run writes a mark of its own (ZDJ<station>_<process>.INF in the register's
// folder) before its first booking and holds the mark's lock until it ends, when the mark is
// removed. A mark whose lock can be taken is a dead run's; with none, the start reads nothing of
// the register whatever its size.
//
// Beside its mark each run keeps its own record of what it holds taken off, one line appended
// (a single write, so a kill leaves a line whole or absent) per step, in
// ZDJ<station>_<process>.ZDL:
//   "P <record> <change> <identity>"  a change of a record's zdjety about to be written (the
//                          identity: the record's kind, goods, warehouse and price);
//   "C"                    that change is in the register's file, forced to the disk;
//   "S <record> <change>..." the changes a save's journal makes (what the save used) about to be
//                          committed: the journal's mark 30 follows;
//   "E"                    the mark is on disk, so the save's changes stand (the recovery of
//                          the journal completes it whatever comes after);
//   "X"                    the save's journal was thrown away: its changes never stood;
//   "G"                    the start-up of this station began to give the quantities back
//                          (forced before its first change).
//   "Z" (after a blank line) a zeroing of the whole register made the record void.
// A run killed between "S" and "E" leaves its journal: whoever settles that journal (the first
// settlement after the kill, as no other journal can be made before it) writes "E" or "X" into
// the dead run's record, so the next start knows what the save used.
// A zeroing of the register's zdjety (the menu's, the lone start's) makes every dead run's
// record void before it zeroes anything, under the same hold: a record given back after a
// zeroing would take its quantities off a second time. The lone start's, which zeroes every
// record, removes them after; the menu's (one branch's records) leaves them void, for the lone
// start.
// A dead run's record read whole (every step confirmed) says exactly what it holds: the start
// gives that back under the records' locks while other stations work on, and removes the mark
// and the record. A record that ends inside a step (the kill fell between the note and the
// write it notes), or that is missing, cannot say what the register holds for that run: its
// quantities are left to the start that has the register alone, which zeroes everything.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/dbf_format.h"
#include "platform/db/fields.h"
#include "platform/db/record_file.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "stock/journal/journal.h"
#include "stock/records/records.h"
#include "stock/stock.h"

namespace stock {

namespace db = platform::db;
using platform::Value;

namespace {

constexpr const char* kAlias = "ZDJ_ZERO";
constexpr const char* kMarkPrefix = "ZDJ";
constexpr const char* kOwnAlias = "ZDJ_WLAS";
// The mark's word saying that its run keeps its own record of what it holds.
constexpr const char* kLedgerWord = "zapis";
// The line that makes a record void. The blank line before it ends whatever line a kill cut
// short and is itself no step, so a record read to its end is never whole past it.
constexpr const char* kVoidLine = "\nZ";

// The run's record of what it holds taken off: appended to, never rewritten.
class Ledger {
  public:
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;
    Ledger(std::string path, std::string table) : path_(std::move(path)), table_(std::move(table)) {
        fd_ = platform::fileio::create_file(path_, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        // Its name on the disk before the first booking: a mark saying the run keeps a record,
        // with none beside it, is a run that booked nothing.
        const size_t slash = path_.rfind('/');
        if (fd_ >= 0 && platform::fileio::sync_folder(slash == std::string::npos
                                                          ? std::string(".")
                                                          : path_.substr(0, slash ? slash : 1)) != 0)
            broken_ = true;
    }
    ~Ledger() {
        if (fd_ >= 0) platform::fileio::close_file(fd_);
    }
    bool ok() const { return fd_ >= 0 && !broken_; }
    const std::string& table() const { return table_; }
    const std::map<uint32_t, double>& held() const { return held_; }
    void note(const std::string& line) {
        if (!ok()) return;
        const std::string l = line + "\n";
        if (platform::fileio::write_all(fd_, l.data(), l.size()) != 0) broken_ = true;
    }
    // A line the change it notes must not reach the disk without: forced before the change is
    // made (a loss of power may write the register's change out and lose the line).
    void note_forced(const std::string& line) {
        note(line);
        if (ok() && platform::fileio::sync(fd_) != 0) broken_ = true;
    }
    void change(uint32_t rec, double d) {
        double& h = held_[rec];
        h = platform::e_round(h + d, 5);
        if (h == 0) held_.erase(rec);
    }
    // The changes of a save noted, applied once it is committed.
    std::map<uint32_t, double> saving;
    // A zeroing of the register took everything this run held: the record says so (void from
    // here: a kill of the run leaves it to the start that has the register alone).
    void voided() {
        if (held_.empty() && saving.empty()) return;
        note(kVoidLine);
        held_.clear();
        saving.clear();
    }
    void remove() {
        if (fd_ >= 0) platform::fileio::close_file(fd_);
        fd_ = -1;
        platform::fileio::remove_file(path_);
    }

  private:
    std::string path_, table_;
    int fd_ = -1;
    bool broken_ = false;
    std::map<uint32_t, double> held_;
};

std::string ledger_path(const std::string& mark_path) {
    return mark_path.substr(0, mark_path.size() - 4) + ".ZDL";
}

std::string number_text(double d) {
    return platform::alltrim(platform::str(d, 20, 5));
}

// Which stock record a record number named when it was noted (its kind, goods, warehouse and
// price), as one word: a register whose records were renumbered since is not given back by
// number.
std::string record_identity(db::WorkArea& s) {
    std::string id;
    for (const char* f : {"filt", "material", "magazyn", "cena"}) {
        const Value v = db::field_value(s, f);
        id += v.is_num() ? number_text(v.num()) : v.as_str();
        id += '|';
    }
    for (char& c : id)
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') c = '_';
    return id;
}

// The marks this run holds, one per register folder. A forked child holds none of its parent's:
// it makes its own and never removes the parent's.
class Marks {
  public:
    ~Marks() {
        if (owner_ == ::getpid())
            for (auto& [folder, mark] : held_) {
                // The record before the mark: a mark left alone says nothing is held.
                if (auto l = ledgers_.find(folder); l != ledgers_.end() && l->second)
                    l->second->remove();
                mark->end();
            }
    }
    // The mark of the folder held, and this run's record of it (null when it could not be made).
    Ledger* hold(const std::string& folder, const std::string& table) {
        if (owner_ != ::getpid()) {
            held_.clear();  // the parent's: closed here, never removed
            ledgers_.clear();
            owner_ = ::getpid();
        }
        std::unique_ptr<db::HeldRecordFile>& mark = held_[folder];
        std::unique_ptr<Ledger>& ledger = ledgers_[folder];
        if (mark && mark->held()) return ledger && ledger->ok() ? ledger.get() : nullptr;
        mark = std::make_unique<db::HeldRecordFile>();
        const std::string station = platform::strzero(platform::fs::station_nr(), 2);
        const std::string process = std::to_string(::getpid());
        const std::string path = folder + "/" + kMarkPrefix + station + "_" + process + ".INF";
        // The mark first, saying that the run keeps its own record: a dead mark with the word
        // and no record is a run that died before it booked anything, or that ended.
        if (!mark->begin(path, {{"stanowisko", station}, {"proces", process}, {kLedgerWord, "1"}}))
            platform::fs::raport(6251, "Nie mozna zapisac znacznika ilosci zdjetych w " + folder);
        ledger = std::make_unique<Ledger>(ledger_path(path), table);
        if (mark->held() && !ledger->ok()) {
            // Without its record the run's bookings are left to the lone start, as the mark
            // without the word says.
            mark->end();
            mark = std::make_unique<db::HeldRecordFile>();
            if (!mark->begin(path, {{"stanowisko", station}, {"proces", process}}))
                platform::fs::raport(6251,
                                     "Nie mozna zapisac znacznika ilosci zdjetych w " + folder);
        }
        return ledger->ok() ? ledger.get() : nullptr;
    }
    // The run's record of the folder, when it holds one.
    Ledger* ledger_of(const std::string& folder) {
        if (owner_ != ::getpid()) return nullptr;
        const auto l = ledgers_.find(folder);
        return l != ledgers_.end() && l->second && l->second->ok() ? l->second.get() : nullptr;
    }

  private:
    pid_t owner_ = ::getpid();
    std::map<std::string, std::unique_ptr<db::HeldRecordFile>> held_;
    std::map<std::string, std::unique_ptr<Ledger>> ledgers_;
};

Marks& marks() {
    static Marks m;
    return m;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < line.size()) {
        const size_t b = line.find_first_not_of(' ', at);
        if (b == std::string::npos) break;
        const size_t e = line.find(' ', b);
        out.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
        at = e == std::string::npos ? line.size() : e;
    }
    return out;
}

// What a dead run's record says it holds taken off, per record of the register; nothing when
// the record is missing, cut inside a step or left by a give-back begun.
struct Holding {
    std::map<uint32_t, double> held;
    std::map<uint32_t, std::string> identity;  // of each record as its first change noted it
};
std::optional<Holding> read_ledger(const db::LeftRecordFile& mark) {
    // A mark cut short was written before its run booked anything.
    if (!mark.complete) return Holding{};
    const bool kept = mark.lines.count(kLedgerWord) != 0;
    std::ifstream in(ledger_path(mark.path), std::ios::binary);
    if (!in) {
        if (kept) return Holding{};
        return std::nullopt;
    }
    if (!kept) return std::nullopt;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!all.empty() && all.back() != '\n') return std::nullopt;  // a line cut short
    Holding out;
    std::map<uint32_t, double>& held = out.held;
    std::vector<std::pair<uint32_t, double>> pending;
    bool open = false;  // a step noted and not confirmed
    size_t at = 0;
    while (at < all.size()) {
        const size_t end = all.find('\n', at);
        const std::vector<std::string> words = split_words(all.substr(at, end - at));
        at = end + 1;
        const std::string tag = words.empty() ? std::string() : words[0];
        if (tag == "P" || tag == "S") {
            if (open) return std::nullopt;
            pending.clear();
            if (tag == "P") {
                if (words.size() != 4) return std::nullopt;
                const double r = platform::val(words[1]);
                if (r < 1) return std::nullopt;
                pending.assign(1, {static_cast<uint32_t>(r), platform::val(words[2])});
                const auto [at_id, made] = out.identity.emplace(pending[0].first, words[3]);
                if (!made && at_id->second != words[3]) return std::nullopt;
                open = true;
                continue;
            }
            if (words.size() % 2 != 1) return std::nullopt;
            for (size_t w = 1; w + 1 < words.size(); w += 2) {
                const double r = platform::val(words[w]), q = platform::val(words[w + 1]);
                if (r < 1) return std::nullopt;
                pending.emplace_back(static_cast<uint32_t>(r), q);
            }
            open = true;
        } else if (tag == "X") {
            if (!open) return std::nullopt;
            pending.clear();
            open = false;
        } else if (tag == "C" || tag == "E") {
            if (!open) return std::nullopt;
            for (const auto& [r, q] : pending) {
                double& h = held[r];
                h = platform::e_round(h + q, 5);
                if (h == 0) held.erase(r);
            }
            open = false;
        } else {
            return std::nullopt;  // "G" or anything else
        }
    }
    if (open) return std::nullopt;
    return out;
}

// The marks of dead runs found in the folder, held while the register is looked at; each
// removed when what its run left is given back (or nothing was), else released for a later
// start.
class DeadMarks {
  public:
    explicit DeadMarks(const std::string& folder)
        : files_(db::left_record_files(folder, kMarkPrefix)), settled_(files_.size(), false) {}
    ~DeadMarks() {
        // The record before the mark: a mark left alone says its run holds nothing, and no
        // record is left without its mark.
        for (size_t i = 0; i < files_.size(); ++i) {
            if (settled_[i]) platform::fileio::remove_file(ledger_path(files_[i].path));
            db::release_record_file(files_[i], settled_[i]);
        }
    }
    DeadMarks(const DeadMarks&) = delete;
    DeadMarks& operator=(const DeadMarks&) = delete;
    bool empty() const { return files_.empty(); }
    size_t size() const { return files_.size(); }
    const std::string& path(size_t i) const { return files_[i].path; }
    const db::LeftRecordFile& file(size_t i) const { return files_[i]; }
    void settle(size_t i) { settled_[i] = true; }
    bool settled(size_t i) const { return settled_[i]; }

  private:
    std::vector<db::LeftRecordFile> files_;
    std::vector<bool> settled_;
};

// A dead run's record made void (see kVoidLine), forced: false when it could not be written.
bool void_record(const std::string& mark_path) {
    const int fd =
        platform::fileio::create_file(ledger_path(mark_path), O_WRONLY | O_APPEND, 0644);
    if (fd < 0) return false;
    const std::string line = std::string(kVoidLine) + "\n";
    const bool ok = platform::fileio::write_all(fd, line.data(), line.size()) == 0 &&
                    platform::fileio::sync(fd) == 0;
    platform::fileio::close_file(fd);
    return ok;
}

// Whether a stored zdjety is not 0: blanks and zeros (with a sign or a point) without another
// digit are 0, anything else as the field's value reads.
bool taken_off(std::string_view raw) {
    for (char c : raw)
        if (c >= '1' && c <= '9') return db::decode_number(raw) != 0;
    return false;
}

// The next record of the register opened as kAlias after `after` with something taken off; 0
// when none. The register is looked over in large reads, not record by record: a register of
// many cards is read in a few tens of milliseconds and none of it stays in memory.
uint32_t next_taken_off(int field, uint32_t after) {
    return db::areas().find(kAlias)->table().find_stored(field, taken_off, after + 1);
}

// Every zdjety of the folder's register given back, when the register can be had alone; the
// dead runs' marks `dead` holds (and any found meanwhile) made void first.
int give_back(const std::string& folder, const DeadMarks& dead) {
    // Mostly nothing is left: a look in shared use finds that without taking the register
    // alone, so that stations starting together do not shut each other out of it.
    if (!db::_open_local(folder, "STAN_MAG", kAlias, "S")) return -1;
    bool left = false;
    try {
        const int field = db::areas().find(kAlias)->field_index("zdjety");
        left = field >= 0 && next_taken_off(field, 0) != 0;
    } catch (...) {
        db::_close_local(kAlias);
        throw;
    }
    db::_close_local(kAlias);
    if (!left) return 0;
    if (!db::_open_local(folder, "STAN_MAG", kAlias, "E")) return -1;
    int given_back = 0;
    bool zeroed = false;
    try {
        bool voided = true;
        for (size_t i = 0; i < dead.size() && voided; ++i) voided = void_record(dead.path(i));
        zeroed = voided && zero_taken_off(folder, true, [&] {
                     db::WorkArea& s = *db::areas().find(kAlias);
                     const int field = s.field_index("zdjety");
                     if (field < 0) return;
                     s.set_order(0);
                     for (uint32_t r = next_taken_off(field, 0); r != 0;
                          r = next_taken_off(field, r)) {
                         s.go_to(r);
                         s.put(field, Value(0.0));
                         ++given_back;
                     }
                     s.table().flush(true);
                 });
    } catch (...) {
        db::_close_local(kAlias);
        throw;
    }
    db::_close_local(kAlias);
    if (!zeroed) return -1;
    if (given_back > 0)
        platform::fs::raport(6250,
                             "Zerowanie ilosci zdjetych z magazynu: " + std::to_string(given_back));
    return given_back;
}

// What one dead run's record says it holds given back while other stations work on the
// register: every record locked first (a record another station has locked now is left for a
// later start), the record of the run then marked as being given back (from here a kill leaves
// it to the start that has the register alone), each zdjety lowered by the run's quantity and
// forced. The number of records changed; -1 when the register or a record could not be had.
constexpr int kNotByNumber = -2;
int give_back_own(const std::string& folder, const std::string& mark, const Holding& holding) {
    const std::map<uint32_t, double>& held = holding.held;
    if (held.empty()) return 0;
    if (!db::_open_local(folder, "STAN_MAG", kOwnAlias, "S")) return -1;
    struct Close {
        ~Close() { db::_close_local(kOwnAlias); }
    } close;
    db::WorkArea& s = *db::areas().find(kOwnAlias);
    db::Table& t = s.table();
    const int field = s.field_index("zdjety");
    if (field < 0) return -1;
    std::vector<uint32_t> locked;
    struct Unlock {
        db::Table& t;
        std::vector<uint32_t>& recs;
        ~Unlock() {
            for (uint32_t r : recs) t.unlock_record(r);
        }
    } unlock{t, locked};
    s.set_order(0);
    for (const auto& [r, q] : held) {
        if (r > t.record_count()) return kNotByNumber;
        if (!t.lock_record(r)) return -1;
        locked.push_back(r);
        s.go_to(r);
        const auto id = holding.identity.find(r);
        if (t.deleted() || id == holding.identity.end() || id->second != record_identity(s))
            return kNotByNumber;
    }
    // The record marked on the disk before the first change: a loss of power may write the
    // changes out and lose the mark with the removal of the record, and the next start would
    // give the record's quantities back a second time.
    const int fd = platform::fileio::create_file(ledger_path(mark), O_WRONLY | O_APPEND, 0644);
    if (fd < 0) return -1;
    const int wrote =
        platform::fileio::write_all(fd, "G\n", 2) == 0 ? platform::fileio::sync(fd) : -1;
    platform::fileio::close_file(fd);
    if (wrote != 0) return -1;
    int changed = 0;
    for (const auto& [r, q] : held) {
        s.go_to(r);
        s.put(field, Value(platform::e_round(db::field_num_at(s, field) - q, 5)));
        t.flush_record();
        ++changed;
    }
    t.flush(true);
    return changed;
}

}  // namespace

void put_taken_off(db::WorkArea& s, double zdjety) {
    Ledger* ledger = marks().hold(folder_of(s.table().path()), s.table().path());
    const uint32_t rec = s.recno();
    const double change = platform::e_round(zdjety - db::field_num(s, "zdjety"), 5);
    const bool noted = ledger && change != 0 && rec >= 1 && !s.eof();
    if (noted)
        ledger->note_forced("P " + std::to_string(rec) + " " + number_text(change) + " " +
                            record_identity(s));
    db::put_field(s, "zdjety", Value(zdjety));
    if (!noted) return;
    // The change on the disk before the line confirming it: a loss of power may write the
    // record's line out and lose the register's change, and the next start would give back a
    // quantity the register never held.
    s.table().flush_record();
    s.table().flush(true);
    ledger->note("C");
    ledger->change(rec, change);
}

void note_save_changes() {
    db::WorkArea* j = db::areas().find("TRANMAG");
    if (!j) return;
    db::WorkArea& s = stan_mag();
    Ledger* ledger = marks().ledger_of(folder_of(s.table().path()));
    if (!ledger) return;
    ledger->saving.clear();
    if (ledger->held().empty()) return;
    const int j_rec = j->field_index("TRANRECNO");
    const int j_oper = j->field_index("TRANOPER");
    const int j_zdj = j->field_index("zdjety");
    const int s_zdj = s.field_index("zdjety");
    if (j_rec < 0 || j_oper < 0 || j_zdj < 0 || s_zdj < 0) return;
    db::KeepArea keep_j(j, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    std::string line = "S";
    for (uint32_t n = 1; n <= j->table().record_count(); ++n) {
        j->go_to(n);
        if (j->table().deleted()) continue;
        const double r = db::field_num_at(*j, j_rec);
        const auto it =
            r >= 1 ? ledger->held().find(static_cast<uint32_t>(r)) : ledger->held().end();
        if (it == ledger->held().end() || it->second == 0) continue;
        const int oper = static_cast<int>(db::field_num_at(*j, j_oper));
        if (oper != kOpChange && oper != kOpDelete) continue;
        if (it->first > s.table().record_count()) continue;
        s.go_to(it->first);
        // What the save changes of the record's zdjety towards 0 is what it used of this run's
        // change (a deleted record takes it all).
        const double h = it->second;
        const double change =
            oper == kOpDelete
                ? -h
                : platform::e_round(db::field_num_at(*j, j_zdj) - db::field_num_at(s, s_zdj), 5);
        const double used =
            h > 0 ? std::max(std::min(change, 0.0), -h) : std::min(std::max(change, 0.0), -h);
        if (used == 0) continue;
        ledger->saving[it->first] += used;
        line += " " + std::to_string(it->first) + " " + number_text(used);
    }
    keep_s.restore();
    keep_j.restore();
    if (ledger->saving.empty()) return;
    // On the disk before the journal commits: a record without it would give back after a loss
    // what the committed save has used.
    ledger->note_forced(line);
}

void note_save_committed() {
    Ledger* ledger = marks().ledger_of(folder_of(stan_mag().table().path()));
    if (!ledger || ledger->saving.empty()) return;
    // On the disk before the journal is done with and removed: a record ending in the save's
    // note with no journal left is taken for a save that never stood, and given back.
    ledger->note_forced("E");
    for (const auto& [r, d] : ledger->saving) ledger->change(r, d);
    ledger->saving.clear();
}

void settle_left_saves(bool committed) {
    const std::string folder = folder_of(stan_mag().table().path());
    if (Ledger* own = marks().ledger_of(folder); own && !own->saving.empty()) {
        own->note(committed ? "E" : "X");
        if (committed)
            for (const auto& [r, d] : own->saving) own->change(r, d);
        own->saving.clear();
    }
    for (db::LeftRecordFile& f : db::left_record_files(folder, kMarkPrefix)) {
        const std::string path = ledger_path(f.path);
        std::ifstream in(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        if (all.size() >= 2 && all.back() == '\n') {
            const size_t start = all.rfind('\n', all.size() - 2);
            const std::string last = all.substr(start == std::string::npos ? 0 : start + 1);
            if (last.rfind("S ", 0) == 0) {
                const int fd = platform::fileio::create_file(path, O_WRONLY | O_APPEND, 0644);
                if (fd >= 0) {
                    // On the disk before the journal is removed, as the run's own note is.
                    if (platform::fileio::write_all(fd, committed ? "E\n" : "X\n", 2) == 0)
                        platform::fileio::sync(fd);
                    platform::fileio::close_file(fd);
                }
            }
        }
        db::release_record_file(f, false);
    }
}

bool give_back_when_no_journal(const std::string& folder) {
    if (journal_files_left()) return false;
    zeruj_zdjete(folder);
    return true;
}

bool zero_taken_off(const std::string& folder, bool whole, const std::function<void()>& zero) {
    // Under the caller's hold no run opens the register, so no mark dies meanwhile unseen.
    DeadMarks dead(folder);
    for (size_t i = 0; i < dead.size(); ++i)
        if (!void_record(dead.path(i))) {
            platform::fs::raport(6251, "Nie mozna uniewaznic zapisu ilosci zdjetych " +
                                           ledger_path(dead.path(i)));
            return false;
        }
    if (Ledger* own = marks().ledger_of(folder)) own->voided();
    zero();
    if (whole)
        for (size_t i = 0; i < dead.size(); ++i) dead.settle(i);
    return true;
}

int zeruj_zdjete(const std::string& folder) {
    DeadMarks dead(folder);
    if (dead.empty()) return 0;
    // Each dead run of this station whose record says what it holds gets exactly that back,
    // whoever else works on the register.
    int changed = 0;
    bool unsure = false;
    for (size_t i = 0; i < dead.size(); ++i) {
        // Another station's dead run is left to that station's start, or to the lone one.
        // (the station is read off the mark's name: a mark cut short holds no lines).
        const std::string own =
            std::string("/") + kMarkPrefix + platform::strzero(platform::fs::station_nr(), 2) + "_";
        if (dead.path(i).find(own) == std::string::npos) {
            unsure = true;
            continue;
        }
        const std::optional<Holding> held = read_ledger(dead.file(i));
        if (!held) {
            unsure = true;
            continue;
        }
        const int n = give_back_own(folder, dead.path(i), *held);
        if (n == kNotByNumber) {
            unsure = true;
            continue;
        }
        if (n < 0) return -1;
        changed += n;
        dead.settle(i);
    }
    if (changed > 0)
        platform::fs::raport(6250, "Zwrot ilosci zdjetych z magazynu: " + std::to_string(changed));
    if (!unsure) return changed;
    // The rest only when no station works on the register.
    const int zeroed = give_back(folder, dead);
    if (zeroed < 0) return -1;
    for (size_t i = 0; i < dead.size(); ++i) dead.settle(i);
    return changed + zeroed;
}

}  // namespace stock
