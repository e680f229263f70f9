// Where index files plug into tables and work areas.
//
// A table keeps the index files open on it as OrderBags (one compound index file each, holding
// one Order per tag). The table layer guarantees two things:
//
//  1. Every record write -- append, field replace, delete and recall marks, whole-record writes --
//     passes through one place (Table's record writer), which calls, for every attached bag:
//         bag->before_write(old, new)    the table shows the OLD image as its current record
//         ... the record is written to the table file ...
//         bag->after_write(old, new)     the table shows the NEW image as its current record
//     Both calls run with the table's work area selected, so a key expression evaluated through
//     the expression language (unqualified field names) sees the image being indexed. For an
//     append, old.bytes is empty. A bag takes and releases its own file lock around the pair.
//     A write that every bag says leaves its keys alone (leaves_keys) goes without the pair.
//     Pack and zap call rebuild() afterwards; commit calls flush(true) (fsync).
//
//  2. A work area with a controlling order navigates through it: go top, go bottom, skip and
//     seek call first/last/next/prev/seek of the order; without one they walk record numbers.
//     The work area applies deleted-record hiding and the filter by passing over records; the
//     order applies its scope. Navigation calls run with the table's area selected and, for
//     next/prev, positioned on `from`.
//
// A record image is the record's bytes as stored: the deletion flag (' ' or '*') followed by
// the fields.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/db/forced_file.h"

namespace platform::db {

class Table;

struct RecordImage {
    uint32_t recno = 0;
    std::string_view bytes;  // empty when there is no record (the old image of an append)
    bool deleted() const { return !bytes.empty() && bytes[0] == '*'; }
};

// One order (index tag) as a work area uses it.
class Order {
  public:
    virtual ~Order() = default;

    virtual std::string name() const = 0;            // tag name
    virtual std::string key_expression() const = 0;  // as stored in the index file
    virtual std::string for_expression() const = 0;  // "" when the tag has none
    virtual bool descending() const = 0;
    virtual bool unique() const = 0;

    // Key-order navigation within the scope. Each gives a record number, 0 when there is none
    // (no key in scope, or stepping past either end).
    virtual uint32_t first() = 0;
    virtual uint32_t last() = 0;
    virtual uint32_t next(uint32_t from) = 0;
    virtual uint32_t prev(uint32_t from) = 0;

    struct SeekResult {
        uint32_t recno = 0;  // 0: nothing to stand on (the area goes to end of file)
        bool found = false;
    };
    // Seeks key (for character keys, a shorter value is a prefix). `visible` says whether the
    // area may stop on a record (deleted records when hidden, the filter); the seek passes over
    // records it refuses, in key order. Not found: with soft, the first visible record with a
    // greater key (in scope); without, recno 0. last: the last matching key instead of the first.
    virtual SeekResult seek(const Value& key, bool soft, bool last,
                            const std::function<bool(uint32_t)>& visible) = 0;
    // Whether the last seek left the comparison of the record it landed on with the entry that
    // named it to the first read of that record (it is not read yet), and that comparison when
    // it comes (the record is the table's current one, read): true when the two differed and
    // the tags were built again, so that the seek is to be made again. The seek made again
    // after that tells a difference it still finds and builds nothing again.
    virtual bool landing_left() const { return false; }
    virtual bool landing_unlike() { return false; }

    // Scope: which 0 = top, 1 = bottom; a nil value clears that end. The value is a key (or
    // key prefix) or a code block giving one.
    virtual Value scope(int which) const = 0;
    virtual void set_scope(int which, const Value& key) = 0;

    // Keys within the scope, and the 1-based position of a record among them (0: not in scope).
    virtual uint64_t key_count() = 0;
    virtual uint64_t key_no(uint32_t recno) = 0;
};

// An index file attached to an open table.
class OrderBag {
  public:
    virtual ~OrderBag() = default;

    virtual std::string path() const = 0;
    // The bag's file was renamed to path while open: it goes on under that name (a bag of no
    // file has nothing to follow).
    virtual void renamed(const std::string& path) { (void)path; }
    // True for the table's structural index (opened and maintained with the table).
    virtual bool structural() const = 0;
    virtual size_t order_count() const = 0;
    virtual Order* order(size_t i) = 0;  // 0-based

    virtual void before_write(const RecordImage& old_image, const RecordImage& new_image) = 0;
    virtual void after_write(const RecordImage& old_image, const RecordImage& new_image) = 0;
    // Whether a write of a stored record from old_image to new_image surely changes no key and
    // no FOR condition of the bag, told without evaluating anything (false when that would be
    // needed): the pair above would then do nothing, and the write goes without it.
    virtual bool leaves_keys(const RecordImage&, const RecordImage&) { return false; }
    // A record is about to be changed or appended, with no change of the table pending: an
    // index a station killed in the middle of its change left half written is built again now
    // (the build walks the table), also for a writer that found its record without the index.
    virtual void before_change() {}
    // The current record is about to change where its image does not show it (a memo text
    // rewritten where it stands, the record's block number unchanged): keys that read such a
    // text are worked out now, from the record as stored (the bag shows it, in the table's
    // area), for before_write to take as the old ones. first: the record's first change since
    // it was stored (later ones keep the keys worked out at the first).
    virtual void keep_stored_keys(const RecordImage& stored, bool first) {
        (void)stored;
        (void)first;
    }
    // The record could not be written after before_write (after_write does not come).
    virtual void write_failed() {}
    // The table could not write what it holds: changes kept in memory are dropped and the
    // file is left marked for rebuilding at its next use.
    virtual void abandon() {}
    // The table is about to get changes this bag will not see (a key that cannot be made): the
    // file is left marked for rebuilding at its next use, changes kept in memory are dropped.
    virtual void mark_stale() {}
    // The same when the table's count changed under the index at an opening (records cut off
    // or taken in): the rebuild at the next use is told on the screen and in the event log,
    // with `why`.
    virtual void mark_stale_told(const std::string& why) {
        (void)why;
        mark_stale();
    }
    // Every record changed at once (pack, zap): rebuild every order from the table.
    virtual void rebuild() = 0;
    // The same in any use, under the file's own lock (other stations wait to read it meanwhile
    // and read the new trees after): for a recovery that cannot tell which of its keys a lost
    // write left in the file.
    virtual void rebuild_locked() { rebuild(); }
    // Exclusive use: the key upkeep of the named order is put off until its first use or
    // build_put_off (false: the bag has no such order, or cannot put one off).
    virtual bool put_off_order(std::string_view tag) {
        (void)tag;
        return false;
    }
    // Every order put off built again from the table (its area selected by the caller).
    virtual void build_put_off() {}
    // Every order's key expression compiled now (as its first use would), with the table's
    // area selected: nothing is read or written.
    virtual void make_orders_ready() {}
    // Around the forcing of the table's records whose keys the bag may not have on the disk
    // yet: begin_forcing marks the index as being changed (files_to_force then names it, for
    // the mark to be forced ahead of the records) and keeps it locked; end_forcing writes the
    // keys and takes the mark off, for them to be forced after the records. A loss of power in
    // between leaves the index marked, and its next user builds it again.
    virtual void begin_forcing() {}
    virtual void end_forcing() {}
    // Whether the bag holds changes the disk may not have yet (pages kept in memory, or written
    // and not forced): only then is its mark forced ahead of the records.
    virtual bool changes_unforced() { return false; }
    // Writes buffered pages; durable: and forces them to disk.
    virtual void flush(bool durable) = 0;
    // Writes buffered pages and names the files a durable flush forces, for the table to force
    // together with its own; a bag that cannot name them forces them here.
    virtual void files_to_force(ForcedFiles& out) {
        (void)out;
        flush(true);
    }
    // Writes buffered pages and starts their write-back to disk without waiting for it.
    virtual void start_write_back() {}
    // A run of record writes under the table's file lock (see Table::WriteBatch): the bag may
    // keep its file locked from begin_batch to end_batch and write its changes once, at the end
    // (or drop them, leaving the file marked for rebuilding, when an exception is on its way).
    virtual void begin_batch() {}
    virtual void end_batch() {}
    // Ends the run as end_batch does on an exception's way: its changes dropped.
    virtual void drop_batch() { end_batch(); }
    // Works out ahead what end_batch will write of the changes made so far (while the caller
    // waits on something else); end_batch then writes that unless a change came in between.
    // `more` is asked before each piece of the work: false leaves the rest to end_batch.
    virtual void prepare_end_batch(const std::function<bool()>& more) { (void)more; }
    // Whether end_batch has nothing left to work out (prepare_end_batch would do nothing).
    virtual bool end_batch_prepared() const { return true; }
    // Within such a run, while the table holds its written records in memory too: a bag that
    // marks its file as being changed before a change's first key (shared use) writes that
    // mark only when write_change_mark is called, which the table does before the first of
    // its writes to any of its files (or at the hold's end), or else before the bag's own
    // first page; a run dropped writes none. Until then the files are as they were, and a
    // station that dies leaves nothing to repair.
    virtual void hold_change_mark(bool on) { (void)on; }
    virtual void write_change_mark() {}
};

// Opens the structural index of a table (the table-flags byte says it has one; `path` is the
// existing index file beside the table). Installed by the index engine; without it tables
// open without orders.
using StructuralIndexOpener =
    std::function<std::unique_ptr<OrderBag>(Table& table, const std::string& path)>;
void set_structural_index_opener(StructuralIndexOpener opener);
const StructuralIndexOpener& structural_index_opener();
// The extension of index files beside a table, with its leading dot.
inline constexpr std::string_view kIndexExtension = ".cdx";

}  // namespace platform::db
