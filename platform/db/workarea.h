// Work areas: numbered slots holding an open table under an alias, with the runtime's record
// pointer rules (EOF, BOF, FOUND), deleted-record hiding, filters, the controlling order and
// relations. The areas are the expression language's data environment: `alias->field` and
// bare field names in expressions resolve here.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/name_key.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/expr/data_env.h"
#include "platform/expr/expr.h"

namespace platform::db {

// SET DELETED: whether records marked deleted are passed over (default off).
bool set_deleted();
bool set_deleted(bool on);
// SET SOFTSEEK: whether a seek that does not say otherwise (DBSEEK without its soft flag) stops
// on the next greater key when the key is not found (default off).
bool set_softseek();
bool set_softseek(bool on);

class WorkArea : private Table::LandingCheck {
  public:
    WorkArea(int number, std::string alias, std::unique_ptr<Table> table);
    ~WorkArea();

    int number() const { return number_; }
    const std::string& alias() const { return alias_; }
    // The alias as a look-up key (empty for an alias longer than a key holds).
    const NameKey& alias_key() const { return alias_key_; }
    Table& table() { return *table_; }
    const Table& table() const { return *table_; }
    // The table taken out of the area, still open (the area is being taken down).
    std::unique_ptr<Table> release_table();

    // Record pointer. Asked after a seek, the record is the one the seek's check of it finds.
    uint32_t recno() const {
        table_->settle_landing();
        return table_->recno();
    }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool found() const { return found_; }
    void set_found(bool f) { found_ = f; }
    void go_top();
    void go_bottom();
    void go_to(uint32_t recno);
    void skip(long n = 1);
    // Seek in the controlling order; without one a RuntimeError (no order).
    bool seek(const Value& key, bool soft = false, bool last = false);

    // Whether the current record may be shown: not hidden as deleted, and the filter holds.
    bool visible();

    // Orders: 0 is record order; 1.. the orders of the table's index files.
    int order_number() const { return order_no_; }
    Order* order() const { return order_; }
    int order_count() const { return static_cast<int>(table_->order_total()); }
    bool set_order(int n);
    bool set_order(std::string_view tag);  // by tag name, case ignored

    // Filter from an expression text, compiled once; "" clears it. A syntax error throws
    // and leaves the old filter.
    void set_filter(std::string_view text);
    const std::string& filter_text() const { return filter_text_; }

    // Relations to child areas by a key expression evaluated in this area.
    void set_relation(int child_area, std::string_view key_text, bool additive = true);
    void clear_relations();
    void drop_relations_to(int child);
    struct Relation {
        int child = 0;
        std::string text;
        expr::CompiledPtr key;
    };
    const std::vector<Relation>& relations() const { return relations_; }

    // Fields.
    Value get(int index) { return table_->get(index); }
    void put(int index, const Value& v) { table_->put(index, v); }
    int field_index(std::string_view name) const { return table_->field_index(name); }

    // Writes.
    bool append_blank(bool release_locks = true);
    // Appends a record with its finished image (Table::append_image) and stands on it.
    bool append_image(std::string_view image, bool release_locks = true);
    void delete_record() { table_->set_deleted(true); }
    void recall() { table_->set_deleted(false); }

    // After a change of what lies under the pointer (relations, pack, zap).
    void after_move() {
        if (!relations_.empty()) follow_relations();
    }

  private:
    // Moves the child areas of the relations to what the current record relates to.
    void follow_relations();
    uint32_t next_record(uint32_t from);
    uint32_t prev_record(uint32_t from);
    uint32_t first_record();
    uint32_t last_record();
    void stand(uint32_t recno);  // 0: end of file
    bool visible_here();
    // The check the last seek left for the record it landed on (Table::LandingCheck): the
    // seek made again when the order built its tags again (or another station did meanwhile);
    // whether that one finds nothing where the first had found.
    bool landed_read() override;
    Value seek_key_;
    bool seek_soft_ = false, seek_last_ = false;
    Order* seek_order_ = nullptr;

    int number_;
    std::string alias_;
    NameKey alias_key_;
    std::unique_ptr<Table> table_;
    bool eof_ = true, bof_ = true, found_ = false;
    Order* order_ = nullptr;
    int order_no_ = 0;
    std::string filter_text_;
    expr::CompiledPtr filter_;
    std::vector<Relation> relations_;
};

// How a program words a failure of the tables layer for its operator; empty: its own what().
using FailureWords = std::function<std::string(const std::exception&)>;

class WorkAreas final : public expr::DataEnvironment {
  public:
    WorkAreas();
    ~WorkAreas() override;

    // Opens a table into an area (0: the lowest free one) under alias ("" : the file's name)
    // and, when select, makes that area current. Returns the area number; throws FileError
    // (file problems) or RuntimeError (alias in use, area in use) and then leaves everything
    // as it was.
    int open(const std::string& path, std::string_view alias, const OpenOptions& options = {},
             int area = 0, bool select = true);
    // Creates a table (Table::create_exclusive) and opens it exclusively as open does; the
    // alias and the area are checked before anything is made.
    int create_open(const std::string& path, const std::vector<FieldDef>& fields,
                    const CreateOptions& create, std::string_view alias, int area = 0,
                    bool select = true);
    // Closes the table of an area (writes what is pending); nothing when the area is free.
    // When the pending change cannot be written the area stays open and nothing is lost.
    void close(int area);
    // Takes the table of an area out as close does before it closes it (the pending change
    // written, the indexes put off built) and gives it, still open, to the caller; the area is
    // free then. nullptr when the area is free.
    std::unique_ptr<Table> detach(int area);
    // Places an open table (detach's) into the lowest free area under alias and selects it, as
    // open does: the area's number. Throws as open does; the table is then closed.
    int adopt(std::unique_ptr<Table> table, std::string_view alias);
    void close_all();
    // Closes an area whatever its pending change: one that cannot reach the indexes (a key
    // that cannot be made) reaches the table without them, and the indexes are left marked to
    // be built again by their next user. Gives the message of what failed ("" for nothing),
    // each failure in the words `words` gives it (by default its own what()).
    std::string close_surely(int area, const FailureWords& words = {});
    // The end of a run: closes every area while everything a write needs still lives (the
    // expression layer's caches and registries, the lock tables), which is no longer so when
    // the destructor runs, after the other statics of the program are gone. No area stays
    // open (close_surely). Every lock and semaphore of the areas is given back. Returns the
    // messages of what failed, for the program to tell, in the words `words` gives them.
    std::vector<std::string> close_at_end(const FailureWords& words = {});

    // nullptr when free or out of range.
    WorkArea* area(int number) const {
        if (number < 1 || number > static_cast<int>(areas_.size())) return nullptr;
        return areas_[static_cast<size_t>(number - 1)].get();
    }
    WorkArea* find(std::string_view alias) const;
    WorkArea* current() const { return area(current_); }
    // The current area, or a RuntimeError (EG_NOTABLE) naming the operation.
    WorkArea& current_or_throw(std::string_view operation) const;
    int lowest_free() const;
    int highest_used() const;

    // DataEnvironment
    int current_area() const override { return current_; }
    void select_area(int area) override { current_ = area < 1 ? 1 : area; }
    int area_of_alias(std::string_view alias) const override;
    uint64_t area_stamp(int area) const override;
    int field_index(int area, std::string_view name) const override;
    Value field_get(int area, int index) override;
    void field_put(int area, int index, const Value& v) override;

  private:
    // open's work: the alias and the area checked, then the table `opened` gives placed there.
    int place(const std::string& path, std::string_view alias, int area, bool select,
              const std::function<std::unique_ptr<Table>()>& opened);
    // Writes an area's pending change and builds its put-off indexes before it is taken down.
    static void settle(WorkArea& area);
    // Takes an open area out (its relations, the close listeners): the caller closes its table.
    std::unique_ptr<WorkArea> take_down(int number);

    std::vector<std::unique_ptr<WorkArea>> areas_;  // index = number - 1
    std::vector<uint64_t> stamps_;
    int current_ = 1;
};

namespace detail {
// The work areas once made (nullptr before), and their making.
extern WorkAreas* g_areas;
WorkAreas& make_areas();
}  // namespace detail

// The program's work areas, installed as the expression language's data environment. Asked
// many times a record write (every area selection), so it is one load once they exist.
inline WorkAreas& areas() {
    if (WorkAreas* w = detail::g_areas) [[likely]]
        return *w;
    return detail::make_areas();
}

// Selects an area for a piece of work and selects back afterwards.
class AreaGuard {
  public:
    explicit AreaGuard(int area) : saved_(areas().current_area()) { areas().select_area(area); }
    ~AreaGuard() { areas().select_area(saved_); }
    AreaGuard(const AreaGuard&) = delete;
    AreaGuard& operator=(const AreaGuard&) = delete;

  private:
    int saved_;
};

// Closes the areas at the end of a run (WorkAreas::close_at_end) when it goes out of scope,
// however the run ends: a program holds one in its main function, so that the tables are
// closed before the statics their writes need are gone. Each message of what could not be
// written is handed to `tell`, in the words `words` gives it (by default its own what()).
class AreasClosedAtEnd {
  public:
    explicit AreasClosedAtEnd(std::function<void(const std::string&)> tell,
                              FailureWords words = {})
        : tell_(std::move(tell)), words_(std::move(words)) {}
    ~AreasClosedAtEnd();
    AreasClosedAtEnd(const AreasClosedAtEnd&) = delete;
    AreasClosedAtEnd& operator=(const AreasClosedAtEnd&) = delete;

  private:
    std::function<void(const std::string&)> tell_;
    FailureWords words_;
};

// Called with the area and table of every table that is about to close (semaphores, sets).
using CloseListener = void (*)(WorkArea& area);
void add_close_listener(CloseListener listener);
// Called when every area is closed (close_all, close_at_end), before the areas close: a layer
// that keeps tables open outside the areas lets them go.
using CloseAllListener = void (*)();
void add_close_all_listener(CloseAllListener listener);

}  // namespace platform::db
