// The replay of a complete journal into NAGLOWEK, POZYCJE and STAN_MAG (in that order, each
// table forced to disk and then marked in the stage mark), the journal's deletion after it,
// and the small look-ups the replay and the saves use.
//
// A replay may be repeated for a table after a crash. Deletions and overwrites come out the
// same; appends are made safe by giving each new master record its record number in the
// journal first (forced to disk before any append): a repeated replay finds that record and
// writes it again instead of appending a second one. A record found at that number that is
// neither blank nor the journal's copy belongs to someone else, and the copy is appended anew.
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "goods/goods.h"
#include "stock/hooks.h"
#include "platform/core/aside.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/dbf_format.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/docdata/docdata.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/messages.h"
#include "stock/journal/journal.h"
#include "stock/journal/journal_internal.h"

namespace stock {

using platform::Value;
namespace db = platform::db;

namespace {

struct ReplayStep {
    const char* master;
    const char* journal;
    int stage;     // written when the table is done
    int required;  // the mark the table needs before it (a recovery run for NAGLOWEK)
};

const ReplayStep kSteps[] = {
    {"NAGLOWEK", "TRANNAGL", kStageHeaders, kStageComplete},
    {"POZYCJE", "TRANPOZ", kStageItems, kStageHeaders},
    {"STAN_MAG", "TRANMAG", kStageStock, kStageItems},
};

// The positions of the journal's own fields in a journal table (looked up once a table).
struct JournalFields {
    int recno, oper, stat;
    explicit JournalFields(const db::WorkArea& j)
        : recno(db::field_at(j, "TRANRECNO")),
          oper(db::field_at(j, "TRANOPER")),
          stat(db::field_at(j, "TRANSTAT")) {}
};

double num_at(db::WorkArea& w, int index) {
    const Value v = w.get(index);
    return v.is_num() ? v.num() : 0;
}

// A whole number of the journal's own fields (TRANOPER, TRANRECNO) as the bytes of a numeric
// field spell it: blanks, a minus sign and digits, or blanks alone (0, as such a field reads);
// nothing for anything else (read as the field's value).
std::optional<double> plain_whole(const db::Field& f, std::string_view raw) {
    if (f.type != 'N' && f.type != 'F') return std::nullopt;
    size_t i = 0;
    while (i < raw.size() && raw[i] == ' ') ++i;
    if (i == raw.size()) return 0.0;
    const bool minus = raw[i] == '-';
    if (minus) ++i;
    if (i == raw.size()) return std::nullopt;
    double n = 0;
    for (; i < raw.size(); ++i) {
        if (raw[i] < '0' || raw[i] > '9') return std::nullopt;
        n = n * 10 + (raw[i] - '0');
    }
    return minus ? -n : n;
}

// A whole number of the journal's own fields of the record w stands on.
double whole_at(db::WorkArea& w, int index) {
    db::Table& t = w.table();
    if (const std::optional<double> n =
            plain_whole(t.fields()[static_cast<size_t>(index)], t.raw(index)))
        return *n;
    return num_at(w, index);
}

// The journal tables whose new records this process numbered (reserve_new_records) since the
// journal was made, and how many records each had then: the replay of the same journal,
// which nothing has added to since, need not look for records without a number again.
struct Numbered {
    const db::Table* table = nullptr;
    uint32_t count = 0;
};
Numbered g_numbered[3];

std::string branch_key() {
    return platform::memvar::text("p_przds") + platform::memvar::text("p_zkld");
}

bool is_blank_record(db::WorkArea& m) {
    std::string_view image = m.table().image();
    return std::all_of(image.begin(), image.end(), [](char c) { return c == ' '; });
}

// Whether the master record holds the journal copy's values (the marks the replay adds to
// stock records left aside).
bool holds_copy(db::WorkArea& m, db::WorkArea& j) {
    const auto& fields = m.table().fields();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        if (fields[i].name == "IMP_STATUS" || fields[i].name == "STAT_KWAR") continue;
        const Value a = m.get(i), b = j.get(i);
        if (a.valtype() != b.valtype() || !a.exact_equal(b)) return false;
    }
    return true;
}

// The master record a new journal copy is written into: the one reserved for it when it is
// still free or already holds the copy, else a newly appended one (its number kept in the
// journal at once). 0 when the append was refused.
template <typename Append>
uint32_t record_for_new(db::WorkArea& m, db::WorkArea& j, const JournalFields& jf,
                        uint32_t reserved, Append append) {
    if (reserved > 0 && reserved <= m.table().record_count()) {
        m.go_to(reserved);

        if (is_blank_record(m) || holds_copy(m, j)) return reserved;
    }
    if (!append()) return 0;
    const uint32_t r = m.recno();
    if (r != reserved) {
        // A change of a record the commit's sum counts.
        commit_stood();
        j.put(jf.recno, Value(static_cast<double>(r)));
        j.table().flush(true);
    }
    return r;
}

// The bytes of the journal's marks of a record the replay left as it was and of an applied one,
// as the journal's mark field holds them.
struct JournalMarks {
    std::string left, applied;
    JournalMarks(db::Table& j, int stat) {
        const db::Field& f = j.fields().at(static_cast<size_t>(stat));
        left.assign(f.length, ' ');
        applied.assign(f.length, ' ');
        db::encode_field(f, Value(0), left.data());
        db::encode_field(f, Value(10), applied.data());
    }
};

// The bytes of a stock record's change marks as the replay writes them (the same for every
// record of a table's replay): the import mark of a changed record and an empty quarantine
// mark, each encoded once with where it goes, when the first record needs them.
struct ChangeMarks {
    struct Mark {
        size_t offset = 0;
        std::string bytes;
    };
    std::vector<Mark> marks;
    ChangeMarks(const ImageCopy& c, db::Table& m) {
        const auto encoded = [&](int index, const Value& v) {
            const db::Field& f = m.fields()[static_cast<size_t>(index)];
            Mark mark{f.offset, std::string(f.length, ' ')};
            db::encode_field(f, v, mark.bytes.data());
            marks.push_back(std::move(mark));
        };
        if (c.imp >= 0) encoded(c.imp, Value(db::get_import(false)));
        if (c.stat >= 0) encoded(c.stat, Value(""));
    }
};

// The master record of the journal copy j stands on: the copy's fields, the deletion mark and
// memo pointers of base (the stored record), and a stock record's change marks.
void make_image(const ImageCopy& c, std::optional<ChangeMarks>& marks, db::Table& m,
                db::Table& j, std::string_view base, std::string& out) {
    out.assign(j.image().substr(0, m.header().record_length));
    out[0] = base[0];
    for (size_t i : c.memos) {
        const db::Field& f = m.fields()[i];
        std::copy_n(base.data() + f.offset, f.length, out.data() + f.offset);
    }
    if (!marks) marks.emplace(c, m);
    for (const ChangeMarks::Mark& mark : marks->marks)
        std::copy_n(mark.bytes.data(), mark.bytes.size(), out.data() + mark.offset);
}

// Whether the memo field of the current record names no text (its text reads empty).
bool memo_text_empty(db::Table& t, int index) {
    const std::optional<uint32_t> block =
        db::parse_memo_block(t.fields()[static_cast<size_t>(index)], t.raw(index));
    return block && *block == 0;
}

// Whether the memo field of the current record holds what writing an empty text leaves there.
bool names_no_text(db::Table& t, int index) {
    const db::Field& f = t.fields()[static_cast<size_t>(index)];
    std::string none(f.length, ' ');
    db::encode_memo_block(f, 0, none.data());
    return t.raw(index) == none;
}

bool taxable_item(const Value& cTow2Vat, bool is_new, db::WorkArea& j, bool lOdtw,
                  const char* master) {
    if (!cTow2Vat.is_char()) return true;
    const std::string odn = db::field_text(j, "odnosnik");
    const bool set = !platform::alltrim(cTow2Vat.str()).empty();
    if (!set && is_new) return true;
    bool ok = false;
    if (platform::suite::opendoddane(true)) {
        ok = set ? platform::suite::setdoddane(odn, "V  0", cTow2Vat)
                 : platform::suite::deldoddane(odn, "V  0");
        platform::suite::closedoddane();
    }
    if (!ok)
        platform::fs::raport(lOdtw ? 6231 : 6201,
                             std::string(" Baza ") + master +
                                 (set ? "nie dodany przedmiot opodatkowania"
                                      : "nie usuniety przedmiot opodatkowania"));
    return ok;
}

// Gives each new record of journal table j (from record first on) the number it will have in
// its master m, after the master's last record; true when any was given (or a change was made
// an append, below).
//
// For a recovery (`recovery`), a change of a record past the master's last one names a record
// appended to the master ahead of the journal (a card or lot made while the document was
// edited, outside the journal) that the disk lost with everything not forced, the journal's
// commit excepted: the copy is the whole record, so it is made a new record, appended again at
// the number it had when it is still free, else after the last. (A save numbers its journal
// while it holds the masters' locks, every record it appended counted.)
bool reserve_new(db::WorkArea& j, db::WorkArea& m, uint32_t first, bool recovery) {
    const JournalFields jf(j);
    const uint32_t last = j.table().record_count();
    const uint32_t held = m.table().record_count();
    uint32_t next = held;
    bool reserved = false;
    const db::Field& oper = j.table().fields()[static_cast<size_t>(jf.oper)];
    const db::Field& recno = j.table().fields()[static_cast<size_t>(jf.recno)];
    const auto bytes_of = [](std::string_view record, const db::Field& f) {
        return record.substr(f.offset, static_cast<size_t>(f.length));
    };
    // The operation's bytes as putting it writes them (encoded for the first record numbered):
    // a record that holds them already is left as it is.
    std::string append_bytes;
    // The numbers reach the journal file in one write when the numbering ends.
    db::Table::WriteBatch numbers(j.table(), true);
    for (uint32_t r = first; r <= last; ++r) {
        // Most records need no number: their two fields are read where the table keeps the
        // record, and only a record to be numbered (or one not at hand) is loaded.
        const std::string_view stored = j.table().stored_view(r);
        bool standing = false;
        const auto number = [&](int index, const db::Field& f) {
            if (!standing) {
                if (!stored.empty())
                    if (const std::optional<double> n = plain_whole(f, bytes_of(stored, f)))
                        return *n;
                j.go_to(r);
                standing = true;
            }
            return whole_at(j, index);
        };
        const int op = static_cast<int>(number(jf.oper, oper));
        if (op != kOpAppend && op != kOpChange) continue;
        const double at = number(jf.recno, recno);
        const bool lost = recovery && op == kOpChange && at > held;
        if (at <= 0 || lost) {
            if (!standing) j.go_to(r);
            if (!lost) j.put(jf.recno, Value(static_cast<double>(++next)));
            if (append_bytes.empty()) {
                append_bytes.assign(static_cast<size_t>(oper.length), ' ');
                encode_operation(oper, kOpAppend, append_bytes.data());
            }
            j.table().put_encoded(jf.oper, append_bytes);
            // Written now, as the move to the next record would write it.
            j.table().flush_record();
            reserved = true;
        }
    }
    // The numbering ends on the last record, as a walk through all of them does.
    if (last >= first) j.go_to(last);
    return reserved;
}

// Record numbers for the new master records of a table, on disk before its first append (a
// save gives them with its stage mark 30; a journal from before that, or one a recovery run
// finds, is given them here). The journal table counts as numbered afterwards.
void number_new_records(const ReplayStep& step, db::WorkArea& j, db::WorkArea& m, bool lOdtw) {
    Numbered& numbered = g_numbered[&step - kSteps];
    const uint32_t last = j.table().record_count();
    const bool all_numbered = !lOdtw && numbered.table == &j.table() && numbered.count == last;
    if (all_numbered) return;
    // Numbers given after the commit change records its sum counts (none stands before it).
    commit_stood();
    if (reserve_new(j, m, step.stage == kStageHeaders ? 2 : 1, lOdtw)) {
        j.table().flush(true);
        journal_point(std::string("reserved ") + step.master);
    }
    if (!lOdtw) numbered = {&j.table(), j.table().record_count()};
}

// What a call of wpisz_tr1 does of a table's replay: all of it, or the records alone (written
// and on their way to the disk, not forced, no mark).
enum class Phase { kWhole, kApply };

// Forces the master of a table whose records are applied and marks the table done. A table
// whose write to the disk was started when its records were applied (written is true) has
// nothing new to send: nothing writes to it between. With mark_forced false the mark is
// written and its forcing left to a later mark (see zazn_wyk).
bool force_and_mark(const ReplayStep& step, db::WorkArea& m, bool written = false,
                    bool mark_forced = true) {
    // The table's and its index's pages are sent to the disk together; the forcing then waits
    // for the table's and, once they are on the disk, for its index's.
    if (!written) m.table().start_write_back();
    m.table().flush(true);
    journal_point(std::string("forced ") + step.master);
    return zazn_wyk(step.stage, mark_forced);
}

// A table's records applied and held in memory by their runs (the master's and that of the
// journal's marks of applied records), written when the run ends.
struct HeldRun {
    std::optional<db::Table::WriteBatch> batch, journal_marks;
    bool ok = true;  // every record applied
    // Writes what the runs hold: the master's records and indexes, then the journal's marks.
    void end() {
        // Ended before they go: a failed write is thrown (an optional's reset lets nothing out).
        if (batch) batch->end();
        batch.reset();
        if (journal_marks) journal_marks->end();
        journal_marks.reset();
    }
    // What the end will write of the master's indexes worked out now, while `more` says the
    // caller would otherwise wait.
    void prepare(const std::function<bool()>& more) {
        if (batch) batch->prepare_end(more);
    }
    bool prepared() const { return !batch || batch->end_prepared(); }
    // Drops it instead (the files left as they are).
    void drop() {
        if (batch) batch->drop();
        if (journal_marks) journal_marks->drop();
        batch.reset();
        journal_marks.reset();
    }
};

// The documents' counter raised to a header's number (when it is below), and the record
// written: DOKUMENT stands on the kind's record.
void raise_counter(db::WorkArea& d, std::optional<double> number) {
    if (number && db::field_num(d, "nr_dow_os") < *number)
        db::put_field(d, "nr_dow_os", Value(*number));
    d.table().flush_record();
}

// The counter moves of a headers' replay held until it has passed its refusals: written in
// the headers' order, or dropped; the DOKUMENT records locked for them are given back either
// way (also on the way out of an exception), and only those: a kind's record the caller held
// locked before (a save finishing a journal left before its own) stays the caller's.
class CounterMoves {
  public:
    CounterMoves() = default;
    CounterMoves(const CounterMoves&) = delete;
    CounterMoves& operator=(const CounterMoves&) = delete;
    ~CounterMoves() {
        try {
            release();
        } catch (...) {
            // Leaving on an exception: the locks go with the save's own release of them.
        }
    }
    void add(uint32_t recno, std::optional<double> number, bool locked) {
        moves_.push_back({recno, number});
        if (locked) locked_.push_back(recno);
    }
    // Writes every move (as the headers' replay would have, one after another).
    void write() {
        if (moves_.empty()) return;
        db::SavedAreas saved;
        if (saved.save("DOKUMENT", 1)) {
            db::WorkArea& d = *db::areas().find("DOKUMENT");
            for (const Move& m : moves_) {
                d.go_to(m.recno);
                raise_counter(d, m.number);
            }
            saved.restore();
        }
        release();
    }
    // Drops the moves not written, giving back the locks taken for them.
    void release() {
        moves_.clear();
        if (locked_.empty()) return;
        const std::vector<uint32_t> taken = std::move(locked_);
        locked_.clear();
        if (db::WorkArea* d = db::areas().find("DOKUMENT"))
            for (const uint32_t r : taken) d->table().unlock_record(r);
    }

  private:
    struct Move {
        uint32_t recno;
        std::optional<double> number;  // none: the record written as it is
    };
    std::vector<Move> moves_;
    std::vector<uint32_t> locked_;  // the records locked for the moves
};

// The items' and stock records a save applied while its journal's commit was in flight
// (commit_applying): stock records, then items, until the first that failed.
struct AppliedEarly {
    bool active = false;
    HeldRun runs[2];
    const ReplayStep* steps[2] = {nullptr, nullptr};
    size_t count = 0;
    std::exception_ptr failure;  // thrown while applying: thrown again by the replay
    void drop() {
        for (size_t i = 0; i < count; ++i) runs[i].drop();
        count = 0;
        active = false;
        failure = nullptr;
    }
};
AppliedEarly g_early;

// The disk writes an applied table's records while the other tables are replayed; the forcing
// waits only for what it has not written by then.
void send_applied(const ReplayStep& step, db::WorkArea& m) {
    m.table().start_write_back();
    journal_point(std::string("written ") + step.master);
}

// The new records of the three tables numbered, in the tables' own order, before the first of
// them is replayed.
void number_all() {
    for (const ReplayStep& step : kSteps) {
        db::WorkArea* j = journal_area(step.journal);
        db::WorkArea* m = db::areas().find(step.master);
        if (j && m) number_new_records(step, *j, *m, false);
    }
}

// The documents' counter of DOKUMENT a header record moves, found (and its record locked, with
// `lock`) as NR_LAST_DOK finds it. With `held` the move is kept there, to be written once the
// headers' replay has passed every point where it can refuse, and the record stays locked
// until then; else it is written at once and the lock given back.
bool move_counter(bool lock, CounterMoves* held) {
    db::WorkArea& j = journal_area_or_throw("TRANNAGL");
    db::WorkArea* nagl = db::areas().find("NAGLOWEK");
    const uint32_t nagl_rec = nagl ? nagl->recno() : 0;
    const bool overwrite = db::field_num(j, "TRANOPER") == kOpChange;
    const uint32_t master_rec = static_cast<uint32_t>(db::field_num(j, "TRANRECNO"));
    const std::string kind = db::field_text(j, "dokument");
    const double number = platform::val(db::field_text(j, "numer"));
    double old = number;
    db::SavedAreas saved;
    if (!saved.save("DOKUMENT", 1)) return false;
    db::WorkArea& d = *db::areas().find("DOKUMENT");
    if (!d.seek(Value(branch_key() + kind))) {
        saved.restore();
        platform::tk::kom3(Value("Nie znaleziono dokumentu \"" + kind + "\" w bazie dokumento`w !"),
                           0, 0, 3);
        return false;
    }
    // A record the caller holds locked already is not locked again, nor given back here.
    const bool take = lock && !d.table().record_locked(d.recno());
    if (take && !db::_rec_lock()) {
        saved.restore();
        return false;
    }
    if (overwrite && master_rec > 0 && nagl) {
        nagl->go_to(master_rec);
        old = platform::val(db::field_text(*nagl, "numer"));
        nagl->go_to(nagl_rec);
    }
    const bool moves = !overwrite || number != old;
    if (held) {
        held->add(d.recno(), moves ? std::optional<double>(number) : std::nullopt, take);
    } else {
        raise_counter(d, moves ? std::optional<double>(number) : std::nullopt);
        if (take) d.table().unlock_record(d.recno());
    }
    saved.restore();
    return true;
}

// The tags of a master a recovery replays built again from its table, and with `store` those
// of the documents' data store (its description data and item data), under its own lock.
void rebuild_tags(db::WorkArea& m, bool store) {
    m.table().rebuild_indexes();
    if (!store || !platform::suite::opendoddane(true)) return;
    struct Close {
        ~Close() { platform::suite::closedoddane(); }
    } close;
    if (db::WorkArea* d = db::areas().find("doddane")) {
        d->table().rebuild_indexes();
        d->table().flush(true);
    }
}

// WPISZ_TR1: replays one master table. The headers' description datum is forced before the
// headers' own forcing: with `held` (the phase of applying) it waits there to be forced with
// the masters, else it is forced as it is stored.
// With `keep` (the phase of applying, items or stock) the records stay held in keep's runs when
// it returns, for the caller to end. With `ahead` (the phase of applying, headers) it is called
// once the headers have passed every point where they can refuse, before anything of them is
// written: what it writes reaches the disk first.
bool wpisz_tr1(const ReplayStep& step, bool lOdtw, const Value& cPrzeds, Value lSzukDok,
               const Value& cTow2Vat, Phase phase = Phase::kWhole,
               platform::suite::HeldStore* held = nullptr, HeldRun* keep = nullptr,
               const std::function<void()>* ahead = nullptr) {
    const bool headers = step.stage == kStageHeaders;
    if (!lSzukDok.is_log()) lSzukDok = Value(headers && lOdtw);
    // The phase of applying comes right after the caller found the mark 30.
    const int mark = phase == Phase::kApply ? kStageComplete : pokaz_wyk();
    if (mark >= step.stage) return true;
    const int required = headers && !lOdtw        ? kStageCreated
                         : phase == Phase::kApply ? kStageComplete
                                                  : step.required;
    if (mark < required) {
        platform::fs::raport(lOdtw ? 6231 : 6211,
                             std::string(" Baza ") + step.master + " nie wyk. poprz. oper.");
        Value lines = Value::array();
        lines.arr().push_back(Value("Nie udana pro`ba przepisania transakcji"));
        lines.arr().push_back(Value(std::string("do bazy ") + step.master));
        lines.arr().push_back(Value("Nie wykonana poprzednia operacja !"));
        platform::tk::kom3(lines, 0, 0, 3);
        return false;
    }
    const std::string folder = journal_folder(cPrzeds);
    if (lOdtw && !_test_op_local(step.journal, folder + "/" + step.journal + ".dbf")) {
        // The line tables' indexes are not forced with their records (the mark vouches for the
        // records alone): after a loss of power they may hold anything, so they are made anew.
        const bool opened =
            headers ? db::_open_local(folder, std::string(step.journal) + ".DBF", step.journal, "E")
                    : open_left_line_table(step.journal, folder);
        if (!opened) {
            platform::fs::raport(6231,
                                 std::string(" Baza ") + step.journal + " nie udane otwarcie");
            return false;
        }
    }
    db::WorkArea& j = journal_area_or_throw(step.journal);
    db::WorkArea* mp = db::areas().find(step.master);
    if (!mp) {
        platform::fs::raport(lOdtw ? 6231 : 6201,
                             std::string(" Baza ") + step.master + " nie otwarta");
        return false;
    }
    db::WorkArea& m = *mp;
    const int remembered = db::areas().current_area();
    const int order = j.order_number();
    if (!headers) j.set_order(1);
    const uint32_t first = headers ? 2 : 1;
    const uint32_t last = j.table().record_count();

    number_new_records(step, j, m, lOdtw);
    const JournalFields jf(j);
    const std::string applied_point = std::string("applied ") + step.master;

    bool ok = true;
    double highest = 0;
    if (headers && !lOdtw) platform::fs::raport(6210, "Poczatek zapisu do baz macierzystych");
    const int fields = m.table().field_count();
    const ImageCopy copy = image_copy_for(m.table(), j.table(), step.stage == kStageStock);
    std::optional<ChangeMarks> marks;
    const std::string blank = copy.usable ? db::blank_record(m.table().header()) : std::string();
    std::string image;
    // The journal's marks of a record left as it was and of an applied one, encoded once.
    const JournalMarks stat_bytes(j.table(), jf.stat);
    // Items and stock records go into their master under the save's file lock: its indexes
    // take the whole run at once instead of one write per record, and so do its records (and
    // the journal's marks of the applied records): they reach the file together when the
    // table is forced below. A replay cut short is repeated whole for the table, so records
    // that never reached the file are written then.
    // A save's headers are held the same way (the journal's marks of them excepted), with the
    // documents' counter they move: nothing of them reaches a file before the last header has
    // passed every point where the replay can refuse, and a refused replay leaves the masters
    // as they are.
    // A recovery cannot tell which of a table's writes the disk kept: after a loss of power a
    // table and its index may stand one without the other (pages written back before their
    // forcing, or the table forced and its index not yet). The tags of the master it replays, and of the store the headers'
    // data go to, are built again from the tables first, so that the replay's look-ups and its
    // key upkeep start from tags that agree with them; they reach the disk with the table's
    // forcing, before its mark.
    if (lOdtw) rebuild_tags(m, headers);
    HeldRun own;
    HeldRun& run = keep && !headers ? *keep : own;
    const bool hold_headers = headers && phase == Phase::kApply;
    CounterMoves counters;
    if (!headers || hold_headers) run.batch.emplace(m.table(), true);
    if (!headers) run.journal_marks.emplace(j.table(), true);
    // The records of the next steps are asked of memory while this one is applied: the journal's
    // record after the next, and the master record the next one names (read as a hint from the
    // view of the journal's file; a wrong one costs nothing).
    const db::Field& recno_field = j.table().fields()[static_cast<size_t>(jf.recno)];
    std::string next_recno(recno_field.length, ' ');
    for (uint32_t r = first; r <= last; ++r) {
        j.go_to(r);
        if (r < last) {
            j.table().prefetch_record(r + 2);
            if (j.table().peek_stored(r + 1, {jf.recno}, next_recno.data()))
                if (const std::optional<double> n = plain_whole(recno_field, next_recno);
                    n && *n > 0 && *n < 4294967296.0)
                    m.table().prefetch_record(static_cast<uint32_t>(*n));
        }
        if (headers) {
            db::areas().select_area(j.number());
            if (!move_counter(lSzukDok.as_log(true), hold_headers ? &counters : nullptr)) {
                ok = false;
                break;
            }
        }
        bool applied = false;
        const int op = static_cast<int>(whole_at(j, jf.oper));
        const uint32_t target = static_cast<uint32_t>(whole_at(j, jf.recno));
        if (op == kOpDelete) {
            m.go_to(target);
            m.delete_record();
            applied = true;
        } else if (op == kOpChange || op == kOpAppend) {
            const bool is_new = op == kOpAppend;
            if (headers && !taxable_item(cTow2Vat, is_new, j, lOdtw, step.master)) {
                ok = false;
                break;
            }
            uint32_t at = target;
            bool appended = false;
            bool imaged = false;  // the record holds the copy's image already
            if (is_new) {
                at = record_for_new(m, j, jf, target, [&] {
                    // A new record is appended with the copy's image built on a blank record
                    // at once, as a blank append and the image put after it would leave it.
                    if (copy.usable) {
                        make_image(copy, marks, m.table(), j.table(), blank, image);
                        appended = m.append_image(image, false);
                        imaged = appended;
                    } else {
                        appended = m.append_blank(false);
                    }
                    return appended;
                });
                if (at == 0) {
                    platform::fs::raport(lOdtw ? 6231 : 6201,
                                         std::string(" Baza ") + step.master + "nie dodany rekord");
                    ok = false;
                    break;
                }
            } else {
                m.go_to(at);
            }
            if (copy.usable) {
                if (!imaged) {
                    // The stored record is read through until its image is replaced.
                    make_image(copy, marks, m.table(), j.table(), m.table().image(), image);
                    m.table().take_image(image);
                }
                for (size_t i : copy.memos) {
                    const int index = static_cast<int>(i);
                    // An empty text changes nothing where the record holds none either: a new
                    // record, or one already changed (written anyway) whose field names no
                    // block as an empty text would leave it.
                    if (memo_text_empty(j.table(), index) &&
                        (appended || (m.table().dirty() && names_no_text(m.table(), index))))
                        continue;
                    const Value text = j.get(index);
                    if (!appended || !text.as_str().empty()) m.put(index, text);
                }
            } else {
                for (int i = 0; i < fields; ++i) m.put(i, j.get(i));
                if (!headers && step.stage == kStageStock) {
                    if (db::has_field(m, "imp_status"))
                        db::put_field(m, "imp_status", Value(db::get_import(false)));
                    if (db::has_field(m, "stat_kwar")) db::put_field(m, "stat_kwar", Value(""));
                }
            }
            if (headers && is_new)
                highest = std::max(highest, platform::val(db::field_text(j, "odnosnik")));
            applied = true;
        }
        j.table().put_encoded(jf.stat, applied ? stat_bytes.applied : stat_bytes.left);
        m.table().flush_record();
        journal_point(applied_point);
    }
    run.ok = ok;
    if (&run == keep) {
        j.set_order(order);
        db::areas().select_area(remembered);
        return ok;
    }
    if (hold_headers && !ok) {
        run.drop();
        counters.release();
    } else {
        if (ahead && ok) (*ahead)();
        counters.write();
        run.end();
    }
    if (headers && highest > 0 && (ok || !hold_headers))
        platform::suite::osp_zapisz(platform::str(highest, 6), held);
    if (phase == Phase::kApply) {
        send_applied(step, m);
    } else if (ok) {
        // The documents' counter the headers moved goes to the disk ahead of their mark: once
        // the journal is erased nothing would raise it again, and the next document would take
        // a number that stands.
        if (headers)
            if (db::WorkArea* d = db::areas().find("DOKUMENT")) d->table().flush(true);
        force_and_mark(step, m);
    } else {
        m.table().flush(true);
        journal_point(std::string("forced ") + step.master);
    }
    j.set_order(order);
    db::areas().select_area(remembered);
    return ok;
}

// The work a WhileMastersForced guard set for the masters' forcing.
std::function<void()>& while_masters_forced() {
    static std::function<void()> work;
    return work;
}

// USUN_TRANS: deletes a journal replayed to the end.
bool usun_trans() {
    if (pokaz_wyk() != kStageStock) {
        Value lines = Value::array();
        lines.arr().push_back(Value("Nie udana pro`ba usunie`cia transakcji"));
        lines.arr().push_back(Value("z powodu niewykonania poprzednich operacji !"));
        platform::tk::kom3(lines, 0, 0, 3);
        return false;
    }
    if (!goods::pdoddel("")) {
        Value lines = Value::array();
        lines.arr().push_back(Value("Nieudana pro`ba usunie`cia tymczaspwych danych"));
        lines.arr().push_back(Value("dodatkowych pozycji dokumentu!"));
        platform::tk::kom3(lines, 0, 0, 3);
        return false;
    }
    del_trans();
    return true;
}

}  // namespace

WhileMastersForced::WhileMastersForced(std::function<void()> work)
    : before_(std::exchange(while_masters_forced(), std::move(work))) {}

WhileMastersForced::~WhileMastersForced() {
    while_masters_forced() = std::move(before_);
}

std::string enterprise_folder(const std::string& code) {
    std::string f = platform::fs::map_path(platform::suite::przeds_path(code));
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

bool wpisz_trans(const Value& cPrzeds, const Value& lOdtw, const Value& lSzukDok,
                 const Value& tr_numer, const Value& cTow2Vat, const Value& OdnDodDan,
                 const Value&) {
    const bool recovery = lOdtw.as_log(false);
    // The stock records and items a save's commit applied already (commit_applying) are held
    // until the headers are replayed, and written then in their turn; held records the replay
    // does not come to write are dropped.
    struct Applied {
        ~Applied() { g_early.drop(); }
    } applied_early;
    if (!stock::above::t_commit(tr_numer)) return false;
    // A save's replay (the journal complete, nothing of it replayed yet) applies the three
    // tables first, each one's records sent on their way to the disk as soon as the table is
    // applied, and then forces and marks them in their order: the disk writes one table while
    // the processor applies the next, and the forcing waits only for what is left. Each table
    // is forced before its own mark, and a repeated replay of a table comes out as the first,
    // so a save cut short anywhere in between is finished by the recovery as before. A
    // recovery replays the tables one after another.
    const bool apply_first = !recovery && pokaz_wyk() == kStageComplete;
    if (apply_first) {
        const bool early = g_early.active;
        if (!early) number_all();
        // The headers are applied first. The stock records and items applied already are
        // written once the headers can no longer refuse, ahead of them: the stock records' many
        // pages lie apart in the file, and the disk is given them first. The stock records of a
        // replay that applies them now are written while the items are applied. A headers'
        // replay that returns true has called early_ahead: its headers are held until then.
        bool early_ok = true;
        const std::function<void()> early_ahead = [&] {
            if (!early || g_early.failure) return;
            // The items' index pages not encoded in the commit's wait are encoded beside the
            // stock records' writes (nothing else touches the items' table or index meanwhile,
            // and the encoding writes nothing); it ends before the stock records' point.
            std::optional<platform::AsideWork> encoding;
            if (g_early.count > 1 && !g_early.runs[1].prepared())
                encoding.emplace([&items = g_early.runs[1]] { items.prepare({}); });
            for (size_t i = 0; i < g_early.count && early_ok; ++i) {
                HeldRun& run = g_early.runs[i];
                run.end();
                if (encoding) {
                    encoding->wait();
                    encoding.reset();
                }
                send_applied(*g_early.steps[i], *db::areas().find(g_early.steps[i]->master));
                early_ok = run.ok;
            }
        };
        platform::suite::HeldStore description;
        if (!wpisz_tr1(kSteps[0], recovery, cPrzeds, lSzukDok, cTow2Vat, Phase::kApply,
                       &description, nullptr, &early_ahead))
            return false;
        if (early && g_early.failure) std::rethrow_exception(g_early.failure);
        if (!early_ok) return false;
        if (!early)
            for (const ReplayStep* step : {&kSteps[2], &kSteps[1]})
                if (!wpisz_tr1(*step, recovery, cPrzeds, lSzukDok, cTow2Vat, Phase::kApply,
                               &description))
                    return false;
        // All three are forced at the same time before the first mark, with the headers'
        // description datum; each table's own forcing before its mark then finds nothing left
        // to force. Forced earlier than its mark, never later: a recovery finds what it found
        // before.
        std::vector<db::Table*> masters;
        for (const ReplayStep& step : kSteps)
            if (db::WorkArea* m = db::areas().find(step.master)) masters.push_back(&m->table());
        if (db::Table* d = description.table()) masters.push_back(d);
        // The documents' counter the headers' replay moved goes with them (else the closing
        // flush of the save would force it on its own).
        if (db::WorkArea* d = db::areas().find("DOKUMENT")) masters.push_back(&d->table());
        // While the disk takes them, the next journal's tables are made, and the journal's
        // line tables, which the replay writes no more, are closed ahead of the erasing.
        const std::function<void()>& callers_work = while_masters_forced();
        db::force_tables(
            masters,
            [&] {
                // The closing, and the saving caller's own work (WhileMastersForced).
                make_journal_tables_ahead([&] {
                    close_line_tables(cPrzeds);
                    if (callers_work) callers_work();
                });
            },
            db::ForcedKeys::MendedByTheJournal);
        description.release();
    }
    for (const ReplayStep& step : kSteps) {
        if (!apply_first) {
            if (!wpisz_tr1(step, recovery, cPrzeds, lSzukDok, cTow2Vat)) return false;
            continue;
        }
        // Applied after the mark 30, and the tables before this one forced and marked, so the
        // mark is the one this table requires. Nothing but the marks is written from the
        // first mark to the last (every master was forced above): the last one's forcing
        // forces them all.
        db::WorkArea* m = db::areas().find(step.master);
        const bool last = &step == &kSteps[std::size(kSteps) - 1];
        if (!m || !force_and_mark(step, *m, true, last)) return false;
    }
    if (OdnDodDan.is_char() && !platform::alltrim(OdnDodDan.str()).empty() &&
        !goods::pdod2baza(OdnDodDan.str()))
        return false;
    // A recovery knows no reference: the item data recorded for the journal's documents move.
    if (recovery) goods::complete_item_data_transfers();
    return usun_trans();
}

void commit_applying(const Value& cPrzeds) {
    g_early.drop();
    start_journal_commit(kStageComplete, true);
    try {
        // The records are applied as the replay applies them after the mark 30 (which they
        // require): any write they come to make waits for the commit first.
        g_early.active = true;
        try {
            number_all();
            for (const ReplayStep* step : {&kSteps[2], &kSteps[1]}) {
                const size_t i = g_early.count++;
                g_early.steps[i] = step;
                if (!wpisz_tr1(*step, false, cPrzeds, Value(), Value(), Phase::kApply, nullptr,
                               &g_early.runs[i]))
                    break;
            }
        } catch (...) {
            // Thrown by the replay in its turn (if the commit is made).
            const std::exception_ptr failure = std::current_exception();
            g_early.drop();
            g_early.active = true;
            g_early.failure = failure;
        }
        // While the journal is still being forced, the index pages the applied runs will write
        // are encoded (nothing is written before the commit is finished).
        const std::function<bool()> waiting = [] { return platform::fileio::commit_in_flight(); };
        for (size_t i = 0; i < g_early.count; ++i) g_early.runs[i].prepare(waiting);
        finish_journal_commit();
    } catch (...) {
        // The commit failed (or what was applied could not be dropped while it was in flight):
        // it is finished, and nothing applied reaches the masters.
        try {
            finish_journal_commit();
        } catch (...) {
            // Its own error is told by the first finish, or yields to the one on its way.
        }
        g_early.drop();
        throw;
    }
}

void drop_applied() {
    g_early.drop();
}

void reserve_new_records() {
    for (const ReplayStep& step : kSteps) {
        Numbered& numbered = g_numbered[&step - kSteps];
        numbered = {};
        db::WorkArea* j = journal_area(step.journal);
        db::WorkArea* m = db::areas().find(step.master);
        if (!j || !m) continue;
        db::KeepArea keep(j, db::KeepArea::kRecord);
        reserve_new(*j, *m, step.stage == kStageHeaders ? 2 : 1, false);
        numbered = {&j->table(), j->table().record_count()};
    }
}

void forget_numbered_journal() {
    for (Numbered& n : g_numbered) n = {};
}

bool nr_last_dok(const Value& lBlokada) {
    return move_counter(lBlokada.as_log(true), nullptr);
}

std::string daj_d_opis(std::string_view cOdnosnik) {
    db::SavedAreas saved;
    if (!saved.save("NAGLOWEK", 3)) return "";
    db::WorkArea& n = *db::areas().find("NAGLOWEK");
    std::string opis;
    if (n.seek(Value(branch_key() + std::string(cOdnosnik))))
        opis = platform::alltrim(db::field_value(n, "opis").as_str());
    return opis;
}

bool _test_op_local(std::string_view cBaza, const std::string& cBazSciezka) {
    if (db::find_file_nocase(
            cBazSciezka.substr(0, cBazSciezka.find_last_of('/') == std::string::npos
                                      ? 0
                                      : cBazSciezka.find_last_of('/')),
            cBazSciezka.substr(cBazSciezka.find_last_of('/') + 1))
            .empty())
        return false;
    db::WorkArea* w = db::areas().find(cBaza);
    return w != nullptr;
}

bool tr_sz_poz(std::string_view cOdn, std::string_view cPozGl, std::string_view cPoz) {
    db::WorkArea& j = journal_area_or_throw("TRANPOZ");
    const int order = j.order_number();
    const uint32_t start = j.recno();
    j.set_order(2);
    const bool found = j.seek(Value(std::string(cOdn) + std::string(cPozGl) + std::string(cPoz)));
    const uint32_t at = j.recno();
    j.set_order(order);
    j.go_to(found ? at : start);
    return found;
}

void replay_interrupted_note() {
    Value lines = Value::array();
    for (const char* l : {"Transakcja przerwana w trakcie przepisywania do baz macierzystych.",
                          "Dokon`czenie zapisu transakcji nasta`pi automatycznie przy ponownej",
                          "pro`bie edycji dokumentu, pro`bie zapisu dokumentu z innej",
                          "kon`co`wki lub podczas indeksowania baz.",
                          "Operacje towarzysza`ce mox`na przeprowadzic` po dokon`czeniu transakcji",
                          "i ponownej edycji dokumentu lub usunie`ciu dokumentu i ponownym jego",
                          "wystawieniu. Przesyl`y mox`na zrealizowac` w opcji \"Ksie`gowanie\"."})
        lines.arr().push_back(Value(l));
    platform::tk::kom3(lines, 0, 0, 0);
}

}  // namespace stock
