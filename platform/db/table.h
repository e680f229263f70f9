// One open DBF table with its memo file and attached index files.
//
// The table holds a record buffer for the current record. Field puts change the buffer; the
// change is written (through the one record writer that also tells the index files) when the
// table moves to another record, appends, unlocks, commits or closes.
//
// A record is read when something first looks at it after the table was positioned on it (a
// field, the deletion mark, the image); shared use reads it from the file then, so that it
// sees what other stations wrote, and re-reads the record count from the header when it
// matters (going past the known end, going to the bottom, appending); taking a record or file
// lock reads the current record again, so that a change starts from what is stored. Exclusive
// use buffers reads and appends; shared use under a file lock that only this table holds in
// the process reads ahead too and keeps what it read and wrote (nobody else can change a record
// meanwhile), unless the file is read through a view of it (a local disk): a read there copies
// the one record asked for out of the view.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/dbf_format.h"
#include "platform/db/field_name_table.h"
#include "platform/db/order_hooks.h"
#include "platform/db/record_map.h"

struct stat;

namespace platform::db {

class MemoFile;
class TableLocks;

struct OpenOptions {
    bool exclusive = false;
    bool read_only = false;
};

struct CreateOptions {
    MemoKind memo = MemoKind::Dbt;  // memo file kind when the fields include memos
    uint8_t codepage = kCodePage852;
    uint16_t memo_block_size = 64;  // .fpt only
    // Marks the table as having a structural compound index (the table-flags byte) and
    // creates that index empty beside it (replacing an old one), so that the table opens with
    // it here and at other stations; tags are added with INDEX ON (ord_create).
    bool structural_index = false;
    // The memo file (and the index) are made under the table's name with the extension in the
    // letter case of the table's, without looking through the folder for an old one of the
    // name in another letter case to reuse: for a caller that erases its files under those
    // names and has no others.
    bool companions_as_named = false;
};

// Room for the bytes of a block of records, not cleared when it is made or grows: its user
// writes every byte it reads back.
class RecordBlock {
  public:
    // At least n bytes; what they held before is lost when they grow.
    char* room(size_t n) {
        if (n > size_) {
            bytes_.reset(new char[n]);
            size_ = n;
        }
        return bytes_.get();
    }
    const char* data() const { return bytes_.get(); }

  private:
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
};

// Whether a table file is open at some station (this one included): it must not be replaced.
bool table_in_use(const std::string& path);

// How force_tables forces the keys of tables written since their last forcing (see there).
enum class ForcedKeys { MarkedAhead, MendedByTheJournal };

class Table {
  public:
    // Opens path (the exact file name; see find_table_file for names in any letter case).
    // Throws FileError naming the file when it is missing, damaged, not a table, or held
    // exclusively by another station beyond open_wait() (or held by others when exclusive use
    // is asked: that is never waited for).
    static std::unique_ptr<Table> open(const std::string& path, const OpenOptions& options = {});
    // Creates the table file (and its memo file when there are memo fields), replacing an
    // old one unless another station has that one open.
    static void create(const std::string& path, const std::vector<FieldDef>& fields,
                       const CreateOptions& options = {});
    // Creates the table as create does and opens it exclusively, as open would, from what was
    // made (nothing read back, no companion looked for).
    static std::unique_ptr<Table> create_exclusive(const std::string& path,
                                                   const std::vector<FieldDef>& fields,
                                                   const CreateOptions& options = {});

    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    // Writes what is pending and closes the files; the destructor does the same quietly.
    void close();
    // The close of a table whose pending change cannot reach its indexes (a key that cannot be
    // made): the indexes are left marked to be built again by their next user, and what is
    // pending reaches the table without them.
    void close_without_indexes();

    // Identity and structure.
    const std::string& path() const { return path_; }
    std::string memo_path() const;
    // The table file was renamed to path while open, its memo and index files with it to the
    // names of the same stem: the table goes on under them.
    void renamed(const std::string& path);
    bool exclusive() const { return exclusive_; }
    bool read_only() const { return read_only_; }
    // A work table of this process, made anew by every user (nothing after the process reads
    // what it left): its durable flush writes everything out and forces no file.
    void set_scratch() { scratch_ = true; }
    bool scratch() const { return scratch_; }
    const Header& header() const { return h_; }
    const std::vector<Field>& fields() const { return h_.fields; }
    int field_count() const { return static_cast<int>(h_.fields.size()); }
    // 0-based index of a field (case and trailing blanks ignored), -1 when there is none.
    int field_index(std::string_view name) const { return names_.find(name); }
    // The longest field name a table holds (a descriptor's 11 bytes without their terminator).
    static constexpr size_t kLongestFieldName = FieldNameTable::kLongest;
    Date last_update() const;

    // Records. Numbers are 1-based; the phantom record lastrec + 1 has blank fields.
    uint32_t record_count();  // re-read from the header in shared use
    uint32_t known_record_count() const { return count_; }
    uint32_t recno() const { return recno_; }
    bool phantom() const { return phantom_; }
    void go_to(uint32_t recno);
    // A check a seek leaves for the current record it landed on, run once when the record's
    // bytes or its deletion mark are first read, a change of it begins or its area asks for its
    // number (it may move the table, as the seek made again would have landed); a move drops
    // it, one to the record it stands on too (reload keeps it). landed_read says whether the
    // seek made again finds nothing where the seek had found its key: the table then refuses
    // every change until it moves (the caller was told found, and the record it stands on now
    // is none or another key's).
    class LandingCheck {
      public:
        virtual ~LandingCheck() = default;
        virtual bool landed_read() = 0;
    };
    void leave_landing_check(LandingCheck* check) {
        landing_ = check;
        landing_rec_ = recno_;
    }
    void drop_landing_check() { landing_ = nullptr; }
    // Where the table stands, with what a seek left there: a walk of the table's own that moves
    // it (a build of its indexes) goes back to it as it was, the seek's check still to come when
    // it was, a change still refused when it was.
    struct Place {
        uint32_t recno;
        LandingCheck* landing;
        bool landing_lost;
    };
    Place place() const {
        return {recno_, landing_ && landing_rec_ == recno_ ? landing_ : nullptr, landing_lost_};
    }
    void go_back(const Place& p);
    // Runs the check left for the current record now (reading it), when there is one.
    void settle_landing() {
        if (landing_) loaded_ ? run_landing_check() : load(recno_);
    }
    bool record_read() const { return loaded_; }
    // Reads the current record again from the file (pending changes are written first); a
    // record read again where the table stands is still the one a seek's check waits for.
    void reload() { stand_at(recno_); }

    bool deleted();
    // Whether record recno carries the deletion mark, without moving to it (the current record
    // as this table shows it; a record past the end: false). Exclusive use keeps the marks of
    // the whole file in memory once many records have been asked about.
    bool record_deleted(uint32_t recno);
    // How many of these records record_deleted finds not marked, asked at once (the order of
    // recnos is changed). In shared use the marks read from the file are read in few reads:
    // the records in file order, those near each other in one read.
    uint64_t count_undeleted(std::vector<uint32_t>& recnos);
    // The bytes of record recno as standing on it would read them, when this table holds them
    // in memory already (held or pending records, the read-ahead window, the kept records) or,
    // under a sole file lock, has a view of the file that gives them, without moving to it, a
    // read call or counting a read; empty when only a read of the file has them, or while the
    // current record has a change not written yet. Valid until the table next moves, reads or
    // writes, or is asked for another record this way.
    std::string_view stored_view(uint32_t recno);
    // What changed in the file since a mark, for a caller that keeps something it read (a
    // position in a walk) from one use of the table to the next. A mark names this open
    // table, what it saw of the file as others may change it, and its own changes so far.
    struct ChangeMark {
        uint64_t table = 0;
        uint64_t others = 0;
        uint64_t own = 0;
    };
    // The mark of now; the table watches its file from the first mark on.
    ChangeMark change_mark();
    // The records this table changed since the mark (written, held or appended), as ranges of
    // record numbers from first to last, into `out`; false when the mark is another table's,
    // when the file may have been changed otherwise since (another station or another open
    // table of the file, a write made where others could write at the same time, a file
    // system whose stamps cannot be trusted), or when more changed than the table keeps count
    // of: the caller then trusts nothing it kept. Without `look` the file is taken as the table
    // saw it at its last look (a mark taken just before).
    bool changed_since(const ChangeMark& mark, std::vector<std::pair<uint32_t, uint32_t>>& out,
                       bool look = true);
    // A walk that read record `from` goes on to record `next`: its bytes are asked of memory
    // now, while the caller still works on `from`, when the table reads through a view of its
    // file. Nothing is read or moved; a walk that reads no records asks nothing.
    void prefetch_next(uint32_t from, uint32_t next);
    // Asks memory for the bytes a read of record recno would copy out of the view of the file
    // (those of the read plan, else the whole record), for a walk that knows the records it
    // reads next: nothing is read or moved, and nothing is asked without a view.
    void prefetch_record(uint32_t recno) const;
    // The stored bytes of the fields `index` of record recno, copied through the view of the
    // file into out one after another (each its field's length), without moving to the record
    // or counting a read: for a walk that asks memory ahead for what it will look up with them.
    // The bytes are the file's, not a change made in memory and not yet written: a hint, never
    // a value. False (out left unspecified) without a view or when the view does not give them.
    bool peek_stored(uint32_t recno, std::initializer_list<int> index, char* out);
    // The bytes of the read plan (set_read_plan: the deletion mark and the planned fields) of
    // the n records recnos (in rising order), each copied into out + i * record_length() at
    // their places in the record, as a move to each record would read them, without moving to
    // any (the image's other bytes are unspecified). Each is counted as a record read. False
    // (out left unspecified) without a plan or a view, or when one of them is not to be read
    // through the view (held or appended in memory, changed and not yet written, past the
    // records the table knows of): the caller then moves to each record.
    bool read_planned(const uint32_t* recnos, size_t n, char* out);
    // Whether read_stored_images may be asked now: the table would read records through the
    // view of its file (read_planned's conditions, those of the records apart).
    bool stored_reads_ready();
    // The stored images of the n records recnos (in rising order), read straight from the
    // file in few reads (records near each other in one) into room: images[i] points at the
    // whole record i there, as read_planned would give its planned bytes. Each is counted as a
    // record read. Nothing of the table changes, so that several threads may read at once
    // while the table is otherwise left alone (after stored_reads_ready). False (room and
    // images left unspecified) when read_planned would be false, or the file does not hold
    // them all or cannot be read: the caller then reads them as it otherwise would.
    bool read_stored_images(const uint32_t* recnos, size_t n, std::string& room,
                            const char** images) const;
    // The first record from `from` on (deleted ones included) whose bytes of field `index`, as
    // stored, `test` accepts; 0 when none. The records are read straight from the file in large
    // reads into a buffer of the call's own (those this table holds in memory as it holds them),
    // without moving to them: a look over a whole large table that keeps neither its records nor
    // the pages of its file in the process.
    uint32_t find_stored(int index, const std::function<bool(std::string_view)>& test,
                         uint32_t from = 1);
    // In exclusive use, the bytes of records first to first + n - 1, as standing on each would
    // read them, one after another into buf (a whole record each), read from the file in one
    // read (those this table holds in memory as it holds them), without moving to them or
    // counting reads: for a pass over every record that reads each one once (an index build).
    // A change of the current record not written yet is written first. The number of records
    // given: fewer where the file ends before them, none in shared use.
    uint32_t stored_images(uint32_t first, uint32_t n, RecordBlock& buf);
    Value get(int index);
    // Throws RuntimeError for a wrong type or a number too wide, and in shared use without a
    // lock of the record or the file (EG_UNLOCKED, "lock required"); ignored on the phantom
    // record.
    void put(int index, const Value& v);
    // put of a value given as the bytes encode_field makes of it (the field's length; not a
    // memo field): for a caller that puts the same value into many records.
    void put_encoded(int index, std::string_view bytes);
    void set_deleted(bool deleted);
    // The current record's bytes (deletion flag and fields), and a whole-record write of the
    // same length (memo fields keep their own pointers).
    std::string_view image() {
        if (!shown_.empty()) return shown_;
        if (!loaded_) load(recno_);
        return buf_;
    }
    void put_image(std::string_view bytes);
    // put_image of the bytes a caller made in its own string, taken from it without a copy:
    // the string holds other bytes afterwards (room for the caller's next image).
    void take_image(std::string& bytes);
    // The raw bytes of one field of the current record.
    std::string_view raw(int index) {
        const Field& f = h_.fields.at(static_cast<size_t>(index));
        if (!loaded_ && planned(index))
            return std::string_view(buf_.data() + f.offset, static_cast<size_t>(f.length));
        return image().substr(f.offset, static_cast<size_t>(f.length));
    }
    // The fields a walk reads of each record it stands on (0-based indexes; none: every record
    // is read whole, as without a plan). A record read through the view of the file then has
    // only its deletion mark and these fields copied out of the view, together, when the first
    // of them is looked at; anything else asked of it reads it whole. The values are the same
    // either way: only what is copied differs.
    void set_read_plan(const std::vector<int>& fields);

    // Appends a blank record and stands on it. In shared use the new record is locked (other
    // record locks are released first when release_locks; a lock of the whole table is kept);
    // false when the header or the new record could not be locked.
    bool append_blank(bool release_locks = true);
    // Appends a record whose whole image (deletion flag and fields, of the record's length) is
    // given, and stands on it, as append_blank followed by put_image would: same locks, same
    // result. Exclusive use and a run that holds its records take the image at once (the
    // indexes get its keys once, when it is written); other shared use writes the whole image
    // in the one write of the append, under the header lock and with the new record locked, so
    // that a station killed at any point leaves either no record or the finished one, never a
    // blank record standing. Memo fields are the caller's, as in put_image.
    bool append_image(std::string_view image, bool release_locks = true);
    // The blank record: the start of an image made whole in memory before it is appended.
    const std::string& blank_image() const { return blank_; }
    // Puts v into field index of an image of this table's record made in memory (no record of
    // the table is touched), encoded as put encodes it. A memo's text is written to the memo
    // file at once and its block put into the image: a record that never follows leaves a
    // block nobody points at, never a record without its text.
    void put_into(std::string& image, int index, const Value& v);
    // Writes the pending change of the current record (the one record writer); an appended
    // record in exclusive use reaches the indexes here.
    void flush_record();
    bool dirty() const { return dirty_ || append_unindexed_; }
    // Writes every buffer; durable: and forces table, memo and index files to disk.
    void flush(bool durable = false);
    // Builds every order of every index file again from the table as its file holds it now
    // (what the table holds in memory written first), under each index file's lock: for a
    // recovery after a loss of power, when an index file and its table may have reached the
    // disk one without the other. Nothing is forced here.
    void rebuild_indexes();
    // Writes what the table holds (as flush does) and names the files a durable flush forces
    // first: the table's own and its memo file's (none of a scratch table).
    void files_to_force(ForcedFiles& out);
    // From now on the memo file is named among the files to force only once it holds a text:
    // for a table whose reader after a loss of power makes a memo file the disk kept shorter
    // than its header anew, empty (mend_textless_memo), as no record of the table points into
    // a memo file that never held a text.
    void force_memo_only_with_text() { memo_only_with_text_ = true; }
    // Then, once those are on the disk: writes the index files' pages and names them (a bag
    // that cannot name its files forces them here). An index never reaches the disk ahead of
    // the records it names.
    void index_files_to_force(ForcedFiles& out);
    // Writes every buffer (as flush) and starts the write-back of the table and index files to
    // disk without waiting for it: a later durable flush still forces them, and waits only for
    // what has not reached the disk by then.
    void start_write_back();
    // Exclusive use: records appended are written (and their write-back started) whenever
    // `bytes` of them wait in memory, instead of when the buffer is full or the table flushed
    // (0: as before). For a table forced at a later point: the disk takes it while it fills.
    void write_ahead(size_t bytes) { write_ahead_ = bytes; }
    // Exclusive use: the key upkeep of every index of the table is put off from here on (a
    // work table filled with many records before anything is sought in it): record writes leave
    // the indexes alone, and every index is built again from the table, in one pass over its
    // records, at the first use of one of its orders (a move, a seek, a count), a flush, the
    // close, or build_deferred_orders. The indexes then hold what a reindex gives: what upkeep
    // record by record would have given them, equal keys in the order of their record numbers
    // (a unique tag keeps the lowest record of each key, also where upkeep would have kept a
    // later one). False in shared use (other stations read the indexes): nothing is put off.
    bool defer_orders();
    bool orders_deferred() const { return orders_deferred_; }
    // Exclusive use: the key upkeep of the one order named is put off from here on (an order a
    // table filled record by record does not seek in until it is written out): record writes
    // leave it alone, and it is built again from the table, in one pass, at its first use (a
    // move, a seek, a count), a flush, the close, or build_deferred_orders, the others being
    // kept up as ever. It then holds what upkeep record by record would have given it. False
    // in shared use, or when no index of the table has such an order.
    bool put_off_order(std::string_view tag);
    // Builds what defer_orders and put_off_order put off.
    void build_deferred_orders();
    // Compiles every order's key expression now, as its first use would, so that the first
    // use (a key written, a build) finds it compiled.
    void make_orders_ready();
    // Builds what defer_orders put off (before a use of one of the orders: an order put off on
    // its own is built at its own first use). Asked before every move through an order: with
    // nothing put off it is one look at the flag.
    void build_deferred_indexes() {
        if (orders_deferred_) build_orders_put_off(false);
    }
    // Exclusive use only (RuntimeError expr::EG_SHARED otherwise).
    void pack();
    void zap();

    // Locks: single attempts (the retry policy is the caller's, see locks.h).
    bool lock_record(uint32_t recno);
    void unlock_record(uint32_t recno);
    bool lock_file();
    void unlock_all();
    bool record_locked(uint32_t recno) const;
    bool file_locked() const;
    std::vector<uint32_t> locked_records() const;

    // Index files.
    // Marks the header as having (or not) a structural index beside the table, so that it is
    // opened with the table from now on (the table-flags byte).
    void set_structural_index(bool present);
    void attach(std::unique_ptr<OrderBag> bag);
    // Closes the index files that are not structural.
    void detach_secondary();
    size_t bag_count() const { return bags_.size(); }
    OrderBag* bag(size_t i) const { return bags_[i].get(); }
    // Every order of every bag, in bag order; order numbers are 1-based positions here.
    std::vector<Order*> orders() const;
    // The n-th order (1-based) over every bag and the number of orders, without building the
    // list (a work area changes order many times a second).
    Order* order_at(size_t n) const;
    size_t order_total() const;

    // The work area the table is open in (0: none). The area layer installs how to run a
    // piece of work with an area selected; hooks and rebuilds run inside it.
    int area() const { return area_; }
    void set_area(int area) { area_ = area; }
    // Runs work(context) with the area selected. A plain function, not a wrapped one: every
    // record write that changes keys runs its index upkeep through it.
    using AreaRunner = void (*)(int area, void (*work)(void* context), void* context);
    static void set_area_runner(AreaRunner runner);

    // A run of record writes in shared use under this process's file lock of the table, with no
    // other table of the process on the file: while it lives the index files stay locked and
    // take the run's key changes in memory, written once when it ends (other stations wait to
    // read the indexes meanwhile; a station that dies inside leaves them marked for rebuilding).
    // Elsewhere it changes nothing. The file lock is kept until it ends; giving up the file
    // lock, or a write after the lock went, ends the run early. A run ends before its table
    // closes.
    //
    // hold_records: the run's records are held in memory as well (every read of this table sees
    // them) and reach the file once, in as few writes as their numbers allow and the record
    // count after them, when the run ends, the table is flushed or unlocked, or the file lock
    // or the file's sole use is about to go. A station that dies inside the run leaves none of
    // its records on the file, so this is for a writer that repeats the whole run after a
    // crash (a journal's replay). In exclusive use it holds the written records only.
    class WriteBatch {
      public:
        explicit WriteBatch(Table& t, bool hold_records = false);
        ~WriteBatch() noexcept(false);
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
        // Ends the run dropping what it holds instead of writing it, the held records and the
        // index changes both (for records that must not reach the file: a journal's replay
        // whose commit failed): the files stay as they are and the table reads them afresh.
        void drop();
        // Ends the run now, as its end would (what it holds written; a failed write thrown
        // here, where a holder that cannot let a destructor throw can take it); the run's end
        // then has nothing left to do.
        void end();
        // Works out now, writing nothing, what the run's end will write of the index files'
        // changes made so far (for a holder that waits on something else meanwhile); the end
        // writes the same bytes either way. `more` is asked before each piece: false leaves
        // the rest to the end.
        void prepare_end(const std::function<bool()>& more = {});
        // Whether prepare_end has nothing left to do.
        bool end_prepared() const;

      private:
        Table& t_;
        int uncaught_;
        bool on_ = false;     // this run holds the indexes (not one around it, not none)
        bool holds_ = false;  // this run holds the written records
    };

    // Shows a record image as the current record while it lives (key evaluation).
    class ShownImage {
      public:
        ShownImage(Table& t, std::string_view bytes) : t_(t), saved_(t.shown_) { t.shown_ = bytes; }
        ~ShownImage() { t_.shown_ = saved_; }
        ShownImage(const ShownImage&) = delete;
        ShownImage& operator=(const ShownImage&) = delete;

      private:
        Table& t_;
        std::string_view saved_;
    };

    // The current record's pending change as the one write that stores it, for a caller that
    // makes that write itself (a commit's mark, written once what it vouches for is on disk):
    // the table counts it and takes it as written from here on. Nothing when the change is not
    // one plain write of the record (its keys change, appends or held records wait, the table
    // is not open for writing): the table then writes it as usual.
    struct RecordWrite {
        int fd = -1;
        uint64_t off = 0;
        std::string bytes;
    };
    std::optional<RecordWrite> take_record_write();
    // Forgets what the table knows of its file's records (read afresh from here on), the
    // current record's change dropped: for a write taken by a caller that could not make it.
    void read_afresh();

  private:
    friend void force_tables(std::span<Table* const> tables, const std::function<void()>& meanwhile,
                             ForcedKeys keys);
    Table() = default;
    // One look at the file; nullptr when another station holds it exclusively and `last` is
    // false (a shared open that will look again), else as open().
    // Reads and checks the header and the first record's mark (FileError when damaged).
    // `known`: the file's status, when the caller has just taken it.
    void read_header(const struct ::stat* known = nullptr);
    static std::unique_ptr<Table> open_attempt(const std::string& path, const OpenOptions& options,
                                               bool last);
    void open_rest(const OpenOptions& options, MemoKind mk, const std::string& mp);
    // What an append that died left past the count, settled once the table is open: under
    // the header lock (nobody appending), this program's trace (the appending mark set) is cut
    // off when no other station holds the file lock either; another program's whole record is
    // taken into the count, its indexes marked to be built again at their next use. A record
    // cut short is left for the next append to write over. Each is told to the event log.
    void settle_past_count();
    // The files of a new table, the table file still open (see make_files).
    struct Made;
    // Makes the files into m; kept_open: the descriptor's identity kept for the table that
    // takes it.
    static void make_files(const std::string& path, const std::vector<FieldDef>& fields,
                           const CreateOptions& options, bool kept_open, Made& m);
    void load(uint32_t recno);
    // go_to without dropping the seek's check (the record read again where the table stands).
    void stand_at(uint32_t recno);
    void run_landing_check();
    LandingCheck* landing_ = nullptr;
    uint32_t landing_rec_ = 0;
    bool landing_lost_ = false;  // the seek made again found nothing: changes refused till a move
    [[noreturn]] void refuse_lost_landing(const char* operation) const;
    // Record recno as stored: held, else read from the file (through the view where there is
    // one); false when the file ends before the record does.
    bool read_stored(uint32_t recno, char* out);
    bool read_from_file(uint32_t recno, char* out);
    void refresh_after_lock();
    void stand_on_phantom();
    void write_record(uint32_t recno, std::string_view old_image, std::string_view new_image);
    bool append_record(std::string_view image, bool lock_new, bool release_locks);
    void store(uint32_t recno, std::string_view bytes);
    void flush_pending();
    // The records held, pending and changed, and the header's counts, written to the file.
    void write_out();
    void write_header_counts(bool with_count);
    // The event of records an interrupted append left past the count, written over.
    static constexpr int kEventAppendTrace = 1320;
    // The event of another program's record past the count taken in, or one cut short found.
    static constexpr int kEventRecordPastCount = 1321;
    // Sets the appending mark on the file (once) before records are written past its count.
    void mark_appending();
    // The mark kept over a count (mark_unforced_) cleared, under the header lock in shared use,
    // as the file lock goes or the table closes; not forced.
    void clear_unforced_mark();

    // Under the header lock: whether the file holds whole records past the count n: false for
    // none; true for the trace of an append (the mark set). Without the mark, another
    // program's records are taken in with take_in (n raised to the count that takes them in,
    // false; not within a run whose index changes stay in memory); without take_in they are a
    // damaged count (a FileError).
    bool records_past_count(uint32_t& n, bool take_in);
    // Under the header lock: another program's k whole records past the count n taken in as
    // records n + 1 to n + k, the indexes marked to be built again (FileError for a record that
    // does not start with a deletion mark).
    void take_in_past_records(uint32_t n, uint64_t k);
    // The k records past the count n each start with a deletion mark (else a FileError: the
    // bytes are no record).
    void check_past_records(uint32_t n, uint64_t k) const;
    uint32_t read_count_from_file();
    // Reads up to n bytes (fewer only where the file ends); pread_all throws when it ends.
    size_t pread_upto(char* buf, size_t n, uint64_t at) const;
    void pread_all(char* buf, size_t n, uint64_t at) const;
    void pwrite_all(const char* buf, size_t n, uint64_t at);
    // Runs work with the table's area selected (see AreaRunner), without wrapping it.
    template <class Work>
    void run_in_area(Work&& work) {
        using W = std::remove_reference_t<Work>;
        run_in_area_with([](void* w) { (*static_cast<W*>(w))(); }, &work);
    }
    void run_in_area_with(void (*work)(void* context), void* context);
    void require_writable() const {
        if (read_only_) [[unlikely]]
            refuse_read_only();
    }
    [[noreturn]] void refuse_read_only() const;
    // Refuses a change of the current record in shared use without a record or file lock.
    void require_lock(const char* operation) const;
    // The field of that number (from 0), or a refusal of the operation naming it out of range.
    const Field& field_for(int index, const char* operation) const;
    // The checks and the read a change of the current record starts with (a field's or the
    // whole image's): false on the phantom record, where nothing stands to change.
    bool begin_change(const char* operation);
    // The field's bytes at raw replaced by the len bytes at with, the record marked changed
    // when they differ.
    void change_bytes(char* raw, const char* with, size_t len);
    // The checks of a whole-record write; true when the image differs from the record's.
    bool image_changes(std::string_view bytes);
    void stamp_today();
    // Ends a write batch's hold of the index files (their changes written).
    void end_batch();
    // Write-behind of a run that holds its records: whether writes are held now, the held
    // record standing for recno (nullptr: none), and the writing of every held record.
    bool holding();
    const char* held_record(uint32_t recno) const;
    // Record r of the records read from the file into buf from record `first` on (`got` of
    // them read whole): held or appended in memory as this table holds it, else buf's copy;
    // nullptr when the file ended before it.
    const char* block_record(uint32_t r, uint32_t first, uint32_t got, const char* buf) const;
    void write_held();
    void end_hold();
    // The hold ends (what it held written or dropped): the write-behind's state is cleared.
    void stop_holding();
    // While a run holds both the records and the index files' changes (shared use), the
    // indexes' marks of a change are owed until the first write to one of the table's files
    // (OrderBag::hold_change_mark): write_change_marks writes them first.
    void hold_marks(bool on);
    void write_change_marks() {
        if (marks_held_) [[unlikely]]
            write_owed_marks();
    }
    void write_owed_marks();
    // WriteBatch::drop: the held records and the index files' changes dropped.
    void drop_held();
    void drop_batch();
    // What the table knows of the file's records beside the held ones, forgotten.
    void forget_stored();
    // What a record written (or held) at recno changes in the read window, the kept records and
    // the deletion marks. held_before: the record was held until now, and so kept as it is when
    // the kept records have it (a held record is kept whenever it is held, and never kept from
    // the file while it is held), so that it is not copied into them a second time.
    void note_stored(uint32_t recno, std::string_view bytes, bool held_before = false);
    // Exclusive use: the deletion marks of the stored records from 1 up to on_disk.
    void read_marks(uint32_t on_disk);
    // record_deleted's answer when it needs no read of the file (false: the mark is on disk).
    bool mark_known(uint32_t recno, bool& deleted);
    // mark_known, or else the mark read through the view of the file (false: neither has it).
    bool mark_seen(uint32_t recno, bool& deleted);
    void forget_marks() {
        marks_.clear();
        marks_count_ = 0;
        mark_probes_ = 0;
    }

    std::string path_;
    int fd_ = -1;
    bool exclusive_ = false;
    // A file on a local disk: records (and, in shared use, marks) read through a view of the
    // file instead of a read call each (see RecordMap); whether the disk is local is asked once.
    RecordMap map_;
    int8_t local_disk_ = -1;
    bool mapped_reads();
    // Writes the appended records waiting in memory but the last (still being filled in).
    void write_pending_ahead();
    // The n bytes at `at` read through the view, where there is one and it reaches them (false:
    // a read call is to read them).
    bool read_viewed(char* out, size_t n, uint64_t at);
    // The read plan (set_read_plan): per field whether it is in it, and the record's bytes it
    // copies. partial_: buf_ holds the planned bytes of recno_ (and nothing else of it), while
    // the record is not loaded.
    std::vector<uint8_t> plan_;
    std::vector<RecordMap::Span> plan_spans_;
    bool partial_ = false;
    // Whether field index is planned and its bytes are in buf_ (copied now when they are not
    // yet); false leaves the field to a whole read.
    bool planned(int index) {
        return !plan_.empty() && plan_[static_cast<size_t>(index)] && shown_.empty() && !landing_ &&
               (partial_ || load_planned());
    }
    bool load_planned();
    // Whether a memo other than the current record's field `index` starts at a block from
    // first to last: one of the current record's other memo fields, or a memo field of another
    // record as stored.
    bool other_memo_starts_at(uint32_t first, uint32_t last, int index);
    // The check above for a read or write of the current record's memo field `index`; the
    // stored starts are brought up to date once for it.
    std::function<bool(uint32_t, uint32_t)> other_memo_check(int index);
    // The record whose memo starts at block too, besides the current record's field `index`
    // (the current record's number for another of its own memo fields), 0 for none.
    uint32_t memo_sharer(uint32_t block, int index);
    // Whether any memo but the current record's field `index` starts at block, as the file
    // holds the records now: a record that is the current one's copy whole counts too.
    bool memo_start_shared(uint32_t block, int index);
    // Where the memos of the records as the file holds them start, (block, record) in block
    // order, every one that starts before memo_size in the memo file. A start before the file's
    // end never appears where none was (a memo is stored again in its own blocks or in new ones
    // at the end), so the list is read again only for a block at or past memo_size; this
    // station's own memo stored at that end extends it.
    struct MemoStarts {
        bool read = false;
        uint64_t memo_size = 0;
        std::vector<std::pair<uint32_t, uint32_t>> at;
    };
    MemoStarts memo_starts_;
    void read_memo_starts(uint32_t last);
    // The current record's memo of `bytes` stored at block, the memo file `before` bytes long
    // before.
    void memo_stored(uint64_t before, uint32_t block, size_t bytes);
    // Where record recno starts in the file.
    uint64_t offset_of(uint32_t recno) const {
        return h_.header_length + uint64_t(recno - 1) * h_.record_length;
    }
    bool read_only_ = false;
    bool scratch_ = false;
    bool open_mode_taken_ = false;
    Header h_;
    FieldNameTable names_;  // the fields by name
    void index_names();
    std::shared_ptr<TableLocks> locks_;
    std::unique_ptr<MemoFile> memo_;
    std::vector<std::unique_ptr<OrderBag>> bags_;
    int area_ = 0;
    bool batch_ = false;       // a WriteBatch holds the index files
    bool hold_ = false;        // a WriteBatch holds the written records
    bool marks_held_ = false;  // hold_marks: the indexes' marks of a change wait for a write
    // Records written while held, not in the file yet (a KeptRecords without a limit, below),
    // and the record count with the held appends (the file's own count below it until they
    // are written).
    uint32_t held_count_ = 0;
    uint32_t held_base_ = 0;  // the count in the file when the holding began

    uint32_t count_ = 0;
    // Shared use: records the file is known to hold. Nobody shortens a table open shared (pack
    // and zap need it alone), so a count up to this needs no look at the file's size.
    uint32_t records_present_ = 0;
    bool mark_on_file_ = false;  // this table set the appending mark, not cleared yet
    bool appended_ = false;      // records were written past the count since the count last came
    // The mark kept over a count whose records may not be on the disk yet (a station holding
    // the shared table's file lock, whose save forces the table before it gives the lock back):
    // cleared as the file lock goes or the table closes.
    bool mark_unforced_ = false;
    // Open read-only, with another program's whole record past the header's count seen_: the
    // count read as taken_ while the header still says seen_ (as that program reads it).
    uint32_t past_seen_ = 0, past_taken_ = 0;
    char reserved12_[2] = {0, 0};  // header bytes 12 and 13, written again with the mark
    uint32_t recno_ = 0;
    bool phantom_ = true;
    bool dirty_ = false;
    bool loaded_ = true;             // buf_ holds the record recno_ (read when first used)
    uint32_t last_loaded_ = 0;       // the record read last (read-ahead when walking forward)
    bool append_unindexed_ = false;  // exclusive: the appended record is not in the indexes yet
    bool orders_deferred_ = false;   // defer_orders: the indexes are built at their next use
    bool orders_put_off_ = false;    // put_off_order: some order is built at its next use
    void build_orders_put_off(bool single_too);
    bool modified_ = false;        // anything written since open (date of last update)
    bool keys_unforced_ = false;   // a write the indexes saw since the last forcing
    bool memo_only_with_text_ = false;  // see force_memo_only_with_text
    bool header_pending_ = false;  // exclusive: count not yet in the header
    std::string blank_;            // a blank record
    std::string buf_;              // current record as changed
    // The current record as stored, while it is changed (dirty_); a record not changed is
    // buf_ itself, copied here only when its first change comes.
    std::string orig_;
    void keep_stored_image() {
        if (!dirty_) orig_ = buf_;
    }
    // Before the current record's first change or an append, while nothing is pending.
    void before_change() {
        if (!dirty_)
            for (auto& b : bags_) b->before_change();
    }
    std::string_view shown_;  // an image shown instead of buf_ (ShownImage)
    std::string seen_;        // a record stored_view copied out of the view of the file
    size_t write_ahead_ = 0;  // appended bytes written as they reach it (see write_ahead)

    // Exclusive use: appended records not yet written. Without a view of the file, exclusive use
    // and shared use under a sole file lock: a read-ahead window (in shared use valid while the
    // locks' epoch stays).
    std::string pending_;
    uint32_t pending_first_ = 0;
    uint32_t pending_count_ = 0;
    // The window's room (cache_room_ bytes, of which the first cache_count_ records are read):
    // a window that grows takes new room without clearing it or keeping what it held, as the
    // read that follows fills what is used.
    std::unique_ptr<char[]> cache_;
    size_t cache_room_ = 0;
    uint32_t cache_first_ = 0;
    uint32_t cache_count_ = 0;
    uint64_t cache_epoch_ = 0;
    // The walk from the last jump that read the file: the record it landed on and the
    // furthest record taken from a window since; and how many records the walk from the jump
    // before took (how far the next jump reads ahead: the lots of one goods item after another
    // are walks of about the same length).
    uint32_t walk_first_ = 0;
    uint32_t walk_end_ = 0;
    uint32_t walk_length_ = 0;
    // A record taken from the window: the walk reaches it.
    void reached(uint32_t recno) {
        if (recno > walk_end_) walk_end_ = recno;
    }

    // Shared use under a sole file lock without a view of the file: every record read or
    // written while the locks' epoch stays, so a record looked at again (a jump back, the old
    // image a write gives the indexes) costs no second read of the file.
    // The kept records live in one block with an open-addressed index of their numbers, so
    // keeping one costs no allocation and forgetting them all costs no walk. Records new to
    // the block are placed one after another, in the order they come, in pieces of a fixed
    // number of records taken as they are needed (never moved, cleared or given back
    // before the table goes).
    class KeptRecords {
      public:
        // most: how many records are kept at most (the next one forgets them all); 0: no limit.
        explicit KeptRecords(size_t most) : most_(most) {}
        const char* find(uint32_t recno) const;
        void put(uint32_t recno, std::string_view bytes);
        void clear();
        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        // The kept records' numbers and places (0, 1, ... in the order they came), in rising
        // numbers.
        struct Place {
            uint32_t recno;
            size_t at;
        };
        void in_order(std::vector<Place>& out) const;
        // The bytes in a place. Places in one piece lie one after another; one byte past the
        // last place used is always there to be written into.
        char* bytes_at(size_t place) {
            return pieces_[place >> kPieceShift].get() + (place & kPieceMask) * length_;
        }
        static bool same_piece(size_t a, size_t b) { return a >> kPieceShift == b >> kPieceShift; }
        size_t places() const { return placed_.size(); }

      private:
        struct Slot {
            uint32_t recno = 0;
            uint32_t gen = 0;  // the slot is used when it equals gen_
            size_t at = 0;     // the record's place
        };
        static constexpr unsigned kPieceShift = 6;  // 64 records a piece
        static constexpr size_t kPieceMask = (size_t{1} << kPieceShift) - 1;
        std::vector<Slot> slots_;  // a power of two, growing up to twice the most records kept
        // Pieces of 64 records and a byte, the places in order.
        std::vector<std::unique_ptr<char[]>> pieces_;
        std::vector<uint32_t> placed_;  // the record in each place, in order
        size_t most_;
        size_t length_ = 0;  // the record length (the same for every record of a table)
        size_t count_ = 0;
        uint32_t gen_ = 1;
        size_t slot_of(uint32_t recno) const;
    };
    // The records a run holds, and the ones being written at the run's end (their memory
    // kept from run to run).
    KeptRecords held_{0};
    KeptRecords writing_{0};
    std::vector<KeptRecords::Place> held_order_;
    // The current record becomes the one just appended, and the indexes take its keys.
    void stand_on_appended(const RecordImage& oldi, const RecordImage& newi);
    const char* kept_record(uint32_t recno);
    void keep_record(uint32_t recno, std::string_view bytes);
    static constexpr size_t kKeptRecords = 65536;  // records kept under a sole file lock, at most
    KeptRecords kept_{kKeptRecords};
    uint64_t kept_epoch_ = 0;

    // The watch of the file's changes (change_mark): the file's status as last seen after
    // this table's own writes, how often it was found changed otherwise, and the records this
    // table changed, as ranges in the order they came (the oldest go as new ones come: those
    // before watch_base_ are lost).
    struct FileSeen {
        uint64_t dev = 0, ino = 0, size = 0;
        int64_t mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
        bool operator==(const FileSeen&) const = default;
    };
    bool watching_ = false;
    bool watch_sealed_ = false;  // a mark was taken since the last range came
    uint64_t watch_id_ = 0;
    FileSeen watch_seen_;
    uint64_t watch_others_ = 0;
    uint64_t watch_base_ = 0;
    std::deque<std::pair<uint32_t, uint32_t>> watch_log_;
    static constexpr size_t kWatchLog = 8192;
    FileSeen file_seen() const;
    // Before a write: the file found changed since last seen counts as changed otherwise.
    void watch_look();
    // The records from first to last changed here; after_write: the file's status then is what
    // this table made it, when nobody else could have written at the same time.
    void watch_note(uint32_t first, uint32_t last);
    void watch_absorb();
    // Set while write_held writes its runs: their look and their absorb are made once, before
    // the first and after the last.
    bool watch_put_off_ = false;

    // Exclusive use: deletion marks of stored records 1..marks_count_ (one bit each, kept up to
    // date by every write), read once mark_probes_ says single reads would cost more.
    std::vector<uint8_t> marks_;
    uint32_t marks_count_ = 0;
    uint64_t mark_probes_ = 0;
};

// Flushes the tables and forces their files to disk, waiting for all of them: the tables' own
// and memo files at the same time, then (their index pages written only now) their index files
// at the same time; throws the error of the first that cannot be forced.
// Given `meanwhile`, the caller runs it while the files are being forced (its exception thrown
// once they are; a failed forcing is thrown before it).
// A table whose indexes saw writes since its last forcing (a save without a journal) has its
// indexes marked as being changed, the marks forced ahead of its records, one table after the
// other (see ForcedKeys); a journal's replay, whose next start mends the tags it wrote, asks
// for none.
void force_tables(std::span<Table* const> tables, const std::function<void()>& meanwhile = {},
                  ForcedKeys keys = ForcedKeys::MarkedAhead);

// A new record of a table made whole in memory: its fields put here, then appended in one
// write (append_image), so that a station killed between the append and its fields cannot
// leave a blank or half-filled record standing. Starts as the table's blank record.
class NewRecord {
  public:
    explicit NewRecord(Table& t) : t_(t), image_(t.blank_image()) {}
    // Throws RuntimeError (EG_NOVAR) for a field the table does not have.
    void put(std::string_view field, const Value& v) { t_.put_into(image_, index(field), v); }
    void put(int index, const Value& v) { t_.put_into(image_, index, v); }
    // The stored bytes of a field as put so far.
    std::string_view raw(int index) const;
    const std::string& image() const { return image_; }

  private:
    int index(std::string_view field) const;
    Table& t_;
    std::string image_;
};

// force_tables followed by a mark, made while the caller goes on: the tables' pending writes
// are made at once (and the mark table's files named); start then takes the change of the mark
// table's current record and starts forcing the files, writing that change once all of them
// are on disk and forcing the mark table (fileio::start_commit: until the commit is finished no
// other change reaches a file). The tables' files and their indexes' are forced together: for
// tables that count only once the mark stands (a journal), whose recovery throws away what
// reached the disk without it. finish waits for it and throws what force_tables and the mark
// table's durable flush would have thrown; the mark table then reads its file afresh. Without
// overlap, or where the change cannot be taken, the whole commit is made by start, one step
// after the other. The destructor finishes a commit left unfinished, quietly.
// With indexes_forced false the tables' index pages are written but not forced, and the mark
// does not vouch for them: for tables whose reader after a crash builds their indexes again
// from their records before using them (a journal's recovery).
// With mark_among_tables the mark table is one of the tables and its change is made before the
// commit is constructed: it goes out with the tables' files in the one forcing, and nothing is
// written after it. For a mark whose reader checks for itself that what it vouches for reached
// the disk with it (a sum of the records kept beside the mark).
class TablesCommit {
  public:
    TablesCommit(std::span<Table* const> tables, Table& mark, bool indexes_forced = true,
                 bool mark_among_tables = false);
    ~TablesCommit();
    TablesCommit(const TablesCommit&) = delete;
    TablesCommit& operator=(const TablesCommit&) = delete;
    void start(bool overlap);
    void finish();

  private:
    ForcedFiles files_, mark_files_;
    Table& mark_;
    bool in_flight_ = false;
    bool mark_among_tables_ = false;
};

// The file in folder whose name equals name ignoring letter case ("" when there is none);
// an exact match wins (fs::find_in_folder, under the name the table layer's callers use).
std::string find_file_nocase(const std::string& folder, const std::string& name);

// A read plan (Table::set_read_plan) for the life of the object, taken off on every exit.
class ReadPlanScope {
  public:
    ReadPlanScope(Table& t, const std::vector<int>& fields) : t_(t) { t_.set_read_plan(fields); }
    ~ReadPlanScope() { t_.set_read_plan({}); }
    ReadPlanScope(const ReadPlanScope&) = delete;
    ReadPlanScope& operator=(const ReadPlanScope&) = delete;

  private:
    Table& t_;
};

}  // namespace platform::db
