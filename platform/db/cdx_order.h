// Compound index files attached to a table: each tag is an order the work area navigates
// through (first, last, next, prev, seek within the scope, key counts), and every record write
// of the table keeps every tag up to date (FOR conditions honoured; a unique tag keeps the
// first record of a key).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/hook.h"
#include "platform/db/cdx_file.h"
#include "platform/db/key_plan.h"
#include "platform/db/order_hooks.h"
#include "platform/expr/expr.h"

namespace platform::db {

class CdxBag;

// Tells the operator on the screen that the tag of the table (its name, upper-case) was found
// broken and built again (an empty tag: every tag, after the table's count changed under them
// at an opening); installed by the layer that shows messages (a program without it tells the
// event log alone).
extern Hook<void(const std::string& table, const std::string& tag)> show_rebuilt_tag;

// INDEX ON key_expr TAG tag [FOR for_expr] [UNIQUE] [DESCENDING]
struct IndexOnSpec {
    std::string tag;
    std::string key_expr;
    std::string for_expr;
    bool unique = false;
    bool descending = false;
};

// The program's own definition of a tag of a table it makes (the table's path; the tag's name,
// upper-case), nullopt where it makes no such tag or no such table: a tag whose directory entry
// lost its header is made again from it. Installed by the layer that knows the tables'
// layouts; without it no table is the program's.
extern Hook<std::optional<IndexOnSpec>(const std::string& table_path, const std::string& tag)>
    own_tag_definition;

// Tells the operator that the tags of the table (its name, upper-case) were dropped, their
// keys being lost with their headers and the table no table of the program's; installed by
// the layer that shows messages (a program without it tells the event log alone).
extern Hook<void(const std::string& table, const std::vector<std::string>& tags)> show_dropped_tags;

// A callable seen through a reference, neither copied nor allocated (the visitor of
// CdxOrder::keys_in_range); it answers false to stop the visit.
class KeyVisitor {
  public:
    template <class F>
    KeyVisitor(F&& f)  // NOLINT: stands for any callable, as std::function does
        : obj_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, std::string_view key, uint32_t recno) -> bool {
              return (*static_cast<std::remove_reference_t<F>*>(o))(key, recno);
          }) {}
    bool operator()(std::string_view key, uint32_t recno) const { return call_(obj_, key, recno); }

  private:
    void* obj_;
    bool (*call_)(void*, std::string_view, uint32_t);
};

class CdxOrder final : public Order {
  public:
    CdxOrder(CdxBag& bag, CdxTag& tag) : bag_(bag), tag_(&tag) {}

    std::string name() const override { return tag_->name(); }
    // Whether its key upkeep is put off (CdxBag::put_off_order) and it is not built yet.
    bool upkeep_put_off() const { return put_off_; }
    std::string key_expression() const override { return tag_->key_expr(); }
    std::string for_expression() const override { return tag_->for_expr(); }
    bool descending() const override { return tag_->descending(); }
    bool unique() const override { return tag_->unique(); }

    uint32_t first() override;
    uint32_t last() override;
    uint32_t next(uint32_t from) override;
    uint32_t prev(uint32_t from) override;
    SeekResult seek(const Value& key, bool soft, bool last,
                    const std::function<bool(uint32_t)>& visible) override;
    bool landing_left() const override { return landing_due_; }
    bool landing_unlike() override;
    Value scope(int which) const override;
    void set_scope(int which, const Value& key) override;
    uint64_t key_count() override;
    uint64_t key_no(uint32_t recno) override;

    CdxTag& tag() { return *tag_; }
    CdxBag& bag() { return bag_; }
    // The entries whose key, compared over the length of each end, lies from lo to hi (an
    // empty end is open), in stored order: visit gets each key as stored and its record number
    // until it answers false. The index is read under one read lock, as fresh as a seek reads
    // it, and the visits come after that read; no record is read and the area does not move,
    // and the order's scope and the area's filter and deletion rule play no part (the caller
    // reads the records it uses and looks at their deletion marks). The keys are valid during
    // the visit only. For short ranges: the range's entries are gathered in memory first.
    void keys_in_range(std::string_view lo, std::string_view hi, const KeyVisitor& visit);
    // The same for a range of any length, nothing gathered: visit gets each entry while the
    // index is read, and must not use this order. When the read starts over (another station
    // changed the file under it) `again` is called and the visits come again from the range's
    // first entry.
    void each_key_in_range(std::string_view lo, std::string_view hi, const KeyVisitor& visit,
                           const std::function<void()>& again);
    // The key of the record the table shows, as stored; and whether the FOR condition holds.
    std::string record_key();
    // The same as a view, into the record or into scratch (valid until either changes).
    std::string_view record_key(std::string& scratch);
    bool record_for();
    // A value as a key of this order: a shorter text stays a prefix when `prefix`.
    std::string key_of(const Value& v, bool prefix);
    // The scope ends as stored keys (nullopt: open end), in the order's logical sense.
    std::optional<std::string> scope_key(int which);
    // The key prefix that the filter of the order's work area implies (see cdx_filter_prefix),
    // nullopt when it implies none. Navigation keeps to it; counts do not.
    std::optional<std::string> filter_prefix();
    // Whether a record changed from old_image to new_image keeps its key and its place under
    // the FOR condition: the fields they read are the same (false when that cannot be told).
    bool same_keys(std::string_view old_image, std::string_view new_image);
    // The same when the images are known to differ only inside the bytes [from, to).
    bool same_keys(std::string_view old_image, std::string_view new_image, size_t from, size_t to);

  private:
    friend class CdxBag;
    struct Cur {
        CdxPos p;
        std::string key;
        uint32_t rec = 0;
        uint64_t gen = 0;
    };
    // The key expression compiled (once: every key and condition asks first).
    void ready() {
        if (!ready_) make_ready();
    }
    void make_ready();
    void compile_tag();  // make_ready()'s work; its expression errors are said as index damage
    // Before an operation on the index: the pending record written, a tree left damaged by a
    // station that died while writing rebuilt, the key expression compiled.
    void enter();
    // enter without writing the pending record first (unless this order's upkeep was put off:
    // it is built from the table as the table holds it): what is put off built, a damaged tree
    // rebuilt, the key expression compiled.
    void make_current();
    // enter, the key expression compiled (the first time) with the table's area selected.
    void enter_with_area();
    // After enter_with_area: the entries from lo to hi (each cut to the key's length) given to
    // take while the index is read, until take answers false; start runs before each read of the range (once more when
    // another station changed the file under the read, which then starts over).
    void read_range(std::string_view lo, std::string_view hi, const std::function<void()>& start,
                    const KeyVisitor& take);
    // A read of the index (see read_index) that finds the tag broken builds it again (see
    // CdxBag::repair_if_interrupted) and reads again, once; outside a read lock only (the
    // outermost read repairs).
    template <class F>
    auto read_mended(F&& f) -> decltype(f());
    void retag(CdxTag& t) {
        tag_ = &t;
        leaf_of_.reset();
        seek_leaf_.reset();
        ready_ = false;
        forget_bounds();
    }
    // The ends navigation keeps to (lo, hi: stored keys or prefixes in physical order, nullopt
    // an open end): the scope's, narrowed by the filter's prefix when with_filter.
    struct Bounds {
        std::optional<std::string> lo, hi;
    };
    // Kept as stored keys and made again only when a scope is set, the tag is taken again or
    // compiled again, or the area's filter text changes; a scope given as a code block is
    // evaluated on every call. The reference holds until the next call.
    const Bounds& bounds(bool with_filter = true);
    const Bounds& bounds_again(bool with_filter);
    void bounds(std::optional<std::string>& lo, std::optional<std::string>& hi,
                bool with_filter = true);
    void make_bounds(Bounds& out, bool with_filter);
    // Analyses the area's filter text again when it changed since the last look.
    void note_filter();
    void note_filter_text(std::string_view text);  // a new filter text analysed
    void forget_bounds() {
        scoped_known_ = false;
        filtered_known_ = false;
        filter_known_ = false;
    }
    bool in_range(std::string_view key, const std::optional<std::string>& lo,
                  const std::optional<std::string>& hi) const;
    CdxPos phys_begin(const std::optional<std::string>& lo, const std::optional<std::string>& hi);
    CdxPos phys_end(const std::optional<std::string>& lo, const std::optional<std::string>& hi);
    uint32_t land(const CdxPos& p);
    // Whether a seek compares the key of the record it lands on with the entry's (the key is
    // the record's bytes' alone, and the tree checks are on), and the mend of a difference
    // (CdxBag::mend_misplaced): true when the tags were built again; gone: the tree as the file
    // holds it no longer names the record under that key (another station mended or changed it
    // meanwhile), so that the seek is to be made again in it, as after a mend.
    bool key_checked() const;
    bool mend_misplaced(uint32_t rec, const std::string& key, bool& gone);
    // Each of these reads the index under a lock it takes (or the caller's); the _locked forms
    // run inside one.
    bool step(Cur& c, bool forward);
    bool step_locked(Cur& c, bool forward);
    uint32_t move_locked(uint32_t from, bool forward);
    uint64_t key_count_locked();
    uint64_t key_no_locked(uint32_t recno);
    CdxPos locate(uint32_t recno, std::string* key);
    uint32_t move(uint32_t from, bool forward);
    // Keys from a to b inclusive (a not after b) whose records are not marked deleted.
    uint64_t count_shown(CdxPos a, const CdxPos& b);

    CdxBag& bag_;
    CdxTag* tag_;
    bool ready_ = false;
    bool put_off_ = false;  // its key upkeep is put off (CdxBag::put_off_order)
    expr::CompiledPtr key_, for_;
    int key_field_ = -1;  // the key is this field's value (see plain_field)
    // The key and FOR condition worked out from the record's bytes (see KeyPlan), when their
    // texts are of the forms a plan covers.
    std::shared_ptr<const KeyPlan> key_plan_, for_plan_;  // shared with orders of the same text
    std::vector<int> reads_;  // fields the key and FOR condition read (-1: the deletion flag)
    bool reads_known_ = false;
    // The record bytes of those fields: offset and length.
    std::vector<std::pair<uint32_t, uint32_t>> read_spans_;
    size_t read_from_ = 0, read_to_ = 0;  // from the first of those bytes to past the last
    Value scope_[2];
    Cur last_;                 // where the last navigation stood
    // The leaf each record a navigation stood on lately was found in, one slot per record
    // number modulo the slot count (made at the first step from elsewhere): a step from such a
    // record finds its entry there when the cache still holds that leaf with the entry in it,
    // without a descent (a walk that comes back to where it stopped, in a later save too).
    struct LeafOf {
        uint32_t rec = 0, leaf = 0;
    };
    static constexpr size_t kLeafSlots = 2048;
    std::unique_ptr<LeafOf[]> leaf_of_;
    void note_leaf(const CdxPos& p, uint32_t rec) {
        if (leaf_of_) leaf_of_[rec % kLeafSlots] = {rec, p.leaf->off};
    }
    // The leaf each key sought lately was found in, one slot per hash of the key modulo the
    // slot count (made at the first seek that finds an entry): a seek of the same key looks
    // there first (the card of a goods item sought again in a later save).
    struct SeekLeaf {
        size_t hash = 0;
        uint32_t leaf = 0;
    };
    static constexpr size_t kSeekSlots = 512;
    std::unique_ptr<SeekLeaf[]> seek_leaf_;
    // A seek's cursor and the key it seeks (their room kept between seeks), and the seeks under
    // way (a seek inside a seek makes its own).
    Cur seek_cur_;
    std::string seek_key_;
    int seek_depth_ = 0;
    std::string check_room_;   // the landed record's key, as the seek compares it
    bool mending_ = false;     // the mend of a seek's landing is under way
    bool mended_ = false;      // a seek made again after a mend: a difference is told, not mended
    // The comparison a seek left for the first read of the record it landed on: the entry's
    // key and record, and whether the seek was made again after a mend.
    std::string landing_key_;
    uint32_t landing_rec_ = 0;
    bool landing_due_ = false, landing_after_mend_ = false;
    bool next_after_mend_ = false;  // the next seek is made again after a mend
    std::string filter_seen_;  // the area's filter text last analysed, and what it implies
    std::optional<std::string> filter_prefix_;
    bool filter_known_ = false;  // filter_seen_/filter_prefix_ stand for this tag
    uint64_t filter_gen_ = 0;    // counts the changes of filter_prefix_
    // The kept bounds (see bounds()): without and with the filter's prefix, the filter change
    // the second was made for, the key layout both were made for; fresh_ when a scope is a
    // code block.
    Bounds scoped_, filtered_, fresh_;
    std::vector<uint32_t> count_run_;  // count_shown's records of one run
    std::string range_keys_;           // keys_in_range's gathered entries (room kept)
    std::vector<uint32_t> range_recs_;
    bool scoped_known_ = false, filtered_known_ = false;
    uint64_t filtered_gen_ = 0;
    CdxKeyType bounds_type_ = CdxKeyType::Character;
    size_t bounds_len_ = 0;
    bool bounds_desc_ = false;
};

// The key prefix that every record passing a filter must have in an order with this key
// expression, when the filter's leading conditions allow one: a condition
// `<leading part of the key> = "text"` (or ==) joined by .AND. to the rest, e.g. the filter
// `przeds+zaklad == "0102" .and. ilosc > 0` under the key `PRZEDS+ZAKLAD+KOD` gives "0102".
// The rest of the filter is still tested record by record.
std::optional<std::string> cdx_filter_prefix(std::string_view key_expr, std::string_view filter);

class CdxBag final : public OrderBag {
  public:
    // Opens an index file of the table (structural: the one beside it, of the same name).
    // Throws CdxError when it is missing or damaged.
    static std::unique_ptr<CdxBag> open(Table& table, const std::string& path, bool structural);
    // Creates an empty index file for the table (replacing an old one).
    static std::unique_ptr<CdxBag> create(Table& table, const std::string& path, bool structural);
    // Destroyed between writes, or while an exception unwinds: the held lock is then released
    // without throwing.
    ~CdxBag() noexcept override;

    std::string path() const override { return file_->path(); }
    void renamed(const std::string& path) override { file_->renamed(path); }
    bool structural() const override { return structural_; }
    size_t order_count() const override { return orders_.size(); }
    Order* order(size_t i) override { return i < orders_.size() ? orders_[i].get() : nullptr; }
    CdxOrder* find_order(std::string_view tag);

    void before_write(const RecordImage& old_image, const RecordImage& new_image) override;
    void after_write(const RecordImage& old_image, const RecordImage& new_image) override;
    bool leaves_keys(const RecordImage& old_image, const RecordImage& new_image) override;
    void write_failed() override;
    void abandon() override { file_->abandon(); }
    void mark_stale() override { file_->mark_stale(); }
    void mark_stale_told(const std::string& why) override;
    void rebuild() override;
    void rebuild_locked() override;
    // Exclusive use (the table sees to it): the key upkeep of the tag named is put off from
    // here on. Record writes leave its entries alone, and it is built again from the table, in
    // one pass over its records, at its first use (a move, a seek, a count: CdxOrder::enter)
    // or, with every other order put off, by build_put_off (the table's flush and close). It
    // then holds what upkeep record by record would have given it. False when the bag has no
    // tag of that name.
    bool put_off_order(std::string_view tag) override;
    void build_put_off() override;
    void make_orders_ready() override;
    // The one order built again when it is put off (its first use).
    void build_put_off(CdxOrder& o);
    void flush(bool durable) override;
    void files_to_force(ForcedFiles& out) override;
    void begin_forcing() override;
    void end_forcing() override;
    bool changes_unforced() override;
    void before_change() override;
    void keep_stored_keys(const RecordImage& stored, bool first) override;
    void start_write_back() override;
    void begin_batch() override;
    void end_batch() override;
    void drop_batch() override;
    void prepare_end_batch(const std::function<bool()>& more) override;
    bool end_batch_prepared() const override { return !batch_ || file_->flush_prepared(); }
    void hold_change_mark(bool on) override { hold_mark_ = on; }
    void write_change_mark() override { file_->write_owed_mark(); }
    // When a station died while writing the index (CdxFile::interrupted), or a tag of it was
    // found broken (note_damage), every order is built again from the table, under the index's
    // write lock, as the busy mark asks; a broken tag built again is told on the screen and in
    // the event log (the table and the tag named). A tag found broken that is whole under the
    // lock (another station built it meanwhile) builds nothing.
    void repair_if_interrupted();
    // A tag of this file found broken (the error names it): noted for repair_if_interrupted.
    // False when the tag is no tag of the bag's orders (the tag directory), or the table is
    // read-only (nothing is built).
    bool note_damage(const CdxDamage& e);
    // A seek of order o landed on record rec under an entry of key `key` that the record's own
    // key differs from: under the index's write lock, the record read again and the entry
    // found again; when they still differ every order is built again (told as a broken tag is)
    // and true is answered. gone: the record still differs, but the entry no longer stands (the
    // tree changed since the seek read it).
    bool mend_misplaced(CdxOrder& o, uint32_t rec, const std::string& key, bool& gone);
    // A seek of order o made again after its tags were built again landed on record rec, whose
    // key still differs from its entry's: told in the event log (nothing is built again).
    void tell_unlike_after_rebuild(CdxOrder& o, uint32_t rec);
    // The event of a broken tag built again (the code of the other repairs of indexes).
    static constexpr int kEventRebuiltTag = 6240;

    // INDEX ON ... TAG ...: adds the tag (replacing one of the same name) and builds it from
    // every record of the table; `progress` is called with each record number visited.
    // A code block as key_block gives each record's key instead of the key expression.
    CdxOrder& index_on(const IndexOnSpec& tag_def,
                       const std::function<void(uint32_t recno)>& progress = {},
                       const Value& key_block = Value());
    // Builds one order again from the table.
    void rebuild_order(CdxOrder& o, const std::function<void(uint32_t recno)>& progress = {},
                       const Value& key_block = Value());
    void drop_order(std::string_view tag);

    CdxFile& file() { return *file_; }
    Table& table() { return table_; }

  private:
    CdxBag(Table& t) : table_(t) {}
    void sync_orders();
    // Every order built again from the table (see rebuild), under the caller's lock: the tags
    // sharing a header first given headers of their own or dropped (see separate_headers).
    void rebuild_trees();
    // Each tag of a group whose directory entries name one header gets a header of its own
    // from the program's definition of it (own_tag_definition), except the one whose definition
    // the header holds; a tag the program has no definition of takes back the header it left
    // in its place, with the definition that holds (left_definition). Where neither tells which
    // tag the header is, or a tag has neither, the tag left without one is dropped (noted for
    // tell_lost_tags).
    void separate_headers();
    // The program's definition of tag t of this table, checked against the table (its key
    // worked out for the record shown), nullopt where there is none or it does not fit.
    std::optional<CdxTagSpec> own_definition(const CdxTag& t);
    // The definition the header tag t left in its place holds (see CdxFile::header_left_by),
    // checked against the table as own_definition checks, its key's length as stored; nullopt
    // where there is none or it does not fit.
    std::optional<CdxTagSpec> left_definition(const CdxTag& t, const CdxTag* keeper);
    // Definition ts checked against the table (its key worked out for the record shown): the
    // key's type, and its length where `stored` is false; nullopt where it does not fit.
    std::optional<CdxTagSpec> fitting(CdxTagSpec ts, bool stored);
    // The tags separate_headers dropped, said in the event log and on the screen (outside the
    // index's lock).
    void tell_lost_tags();
    // A broken tag built again, said in the event log and on the screen.
    void tell_rebuilt_tag(const std::string& tag, const std::string& what);
    // Runs work with the table's work area selected (so field names resolve to its fields).
    void in_area(const std::function<void()>& work);
    // Builds the orders `which` (in the bag's order) again from the table, in one pass; those
    // put off are kept up again from there.
    void rebuild_orders(const std::vector<CdxOrder*>& which);
    void built_put_off(const std::vector<CdxOrder*>& built);

    Table& table_;
    std::unique_ptr<CdxFile> file_;
    bool structural_ = false;
    bool repairing_ = false;
    // The tags found broken and what was found, until they are built again.
    std::vector<std::pair<std::string, std::string>> damaged_;
    // The tags dropped by separate_headers and why, until told.
    std::vector<std::pair<std::string, std::string>> lost_;
    // CdxFile::tags_gone when the orders last took the file's tags (sync_orders).
    uint64_t tags_gone_seen_ = 0;
    std::optional<CdxFile::WriteLock> held_;  // shared use: from before_write to after_write
    bool untouched_ = false;  // the write between before_write and after_write changes no key
    std::optional<CdxFile::WriteLock> batch_;  // shared use: from begin_batch to end_batch
    std::optional<CdxFile::WriteLock> forcing_;  // from begin_forcing to end_forcing
    int batch_depth_ = 0;
    bool hold_mark_ = false;  // hold_change_mark: the mark of a change made in the run is owed
    std::vector<std::unique_ptr<CdxOrder>> orders_;
    std::vector<std::unique_ptr<CdxOrder>> retired_;
    // A record's key in one order; `in` false when the record is outside the FOR condition
    // (it has no entry). The text keeps its room from write to write.
    struct Key {
        std::string bytes;
        bool in = false;
    };
    // Keys of the old image between before_write and after_write, per order (old_keys_ready_:
    // before_write gave them); whether the write leaves the fields each order reads as they
    // were; whether every old key is known (an order the write leaves alone is not worked out
    // unless a recent write gave it). new_keys_ is after_write's room for the new ones.
    std::vector<Key> old_keys_, new_keys_;
    bool old_keys_ready_ = false;
    // The keys of a record as stored, worked out when a change began that its image does not
    // show (keep_stored_keys), until the record is written (0: none).
    std::vector<Key> stored_keys_;
    uint32_t stored_keys_recno_ = 0;
    std::vector<uint8_t> same_;
    bool old_keys_whole_ = true;
    // The keys recent writes gave their records: a record written again from the image it was
    // given then has them as its old keys, as they stand in the index, without working them
    // out again. One slot per record number modulo the slot count (a power of two sized to
    // about 256 KB of images), so that neither a look-up nor a store allocates.
    struct Written {
        uint32_t recno = 0;
        bool valid = false;
        std::string image;
        std::vector<Key> keys;
    };
    std::vector<Written> written_;
    // The slots of bags gone, by record length, for the next bag of a table whose records have
    // that length: a table made and dropped again and again (the journal of every save) takes
    // over their room instead of allocating each record's image and keys anew.
    struct SpareWritten {
        size_t record_length;
        std::vector<Written> slots;
    };
    static std::vector<SpareWritten>& spare_written();
    void take_spare_written();
    Written* find_written(uint32_t recno);
    void forget_written();
    // Whether two images of a record give every order the same key and the same place under
    // its FOR condition because the bytes the orders read are equal (all of the images when
    // an order reads something else): a kept record's keys hold for any image that agrees
    // with the kept one there. The bytes read by all orders, merged (key_spans_whole_: every
    // order's are known), are worked out once for the orders the bag has.
    bool same_read_bytes(std::string_view a, std::string_view b);
    bool read_bytes_known();  // whether every order's bytes are known (worked out if need be)
    std::vector<std::pair<uint32_t, uint32_t>> key_spans_;
    bool key_spans_ready_ = false;
    bool key_spans_whole_ = false;
    // The key order i gives the record the table shows, into out.
    void record_key_into(size_t i, std::string& out);
};

}  // namespace platform::db
