/*
 * Moves record pointers through open tables and keeps those tables in numbered areas that
 * expressions can read. A relative move or seek selects its area with AreaGuard, flushes the
 * pending record, takes candidates from the controlling order (or by record number) until
 * visible_here accepts one, then settles on it with stand and moves related child areas through
 * after_move. Opening runs through place, which checks first and changes the slots last. Closing
 * runs through settle, while the area still stands, and then take_down, which empties the slot.
 * AreaGuard and the expression environment share the one WorkAreas object behind areas().
 */
#include "platform/db/workarea.h"
#include "platform/core/strings.h"

#include <algorithm>

#include "platform/db/errors.h"

namespace platform::db {

namespace {

// One setting for all areas. It is read at each visibility test, so a change acts from the next
// move on and does not shift a pointer already on a deleted record.
bool g_set_deleted = false;
// WorkArea::seek does not consult this; its caller passes the soft flag.
bool g_set_softseek = false;

// A static inside the function exists from its first use, so a listener can be added from another
// source's static initialiser whatever the order of initialisation.
std::vector<CloseListener>& close_listeners() {
    static std::vector<CloseListener> l;
    return l;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// Only the last extension goes: "data/cust.old.dbf" gives "CUST.OLD", which valid_alias then
// refuses for its dot, so such a file needs an explicit alias.
std::string default_alias(const std::string& path) {
    auto p = path.find_last_of('/');
    std::string name = p == std::string::npos ? path : path.substr(p + 1);
    auto d = name.find_last_of('.');
    if (d != std::string::npos) name = name.substr(0, d);
    return upper_ascii(name);
}

// ASCII letters and underscore anywhere, digits from the second character on: "A1" passes, "1A"
// and "" do not.
bool valid_alias(std::string_view a) {
    if (a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!(letter || (i > 0 && digit))) return false;
    }
    return true;
}

}  // namespace

bool set_deleted() {
    return g_set_deleted;
}
// Gives the previous setting, so a caller can put it back after a temporary change.
bool set_deleted(bool on) {
    bool old = g_set_deleted;
    g_set_deleted = on;
    return old;
}
bool set_softseek() {
    return g_set_softseek;
}
bool set_softseek(bool on) {
    bool old = g_set_softseek;
    g_set_softseek = on;
    return old;
}

void add_close_listener(CloseListener listener) {
    close_listeners().push_back(listener);
}

namespace {
std::vector<CloseAllListener>& close_all_listeners() {
    static std::vector<CloseAllListener> l;
    return l;
}
// A listener that throws keeps the later ones from being called; both callers catch that and still
// go on to close the areas.
void tell_close_all() {
    for (CloseAllListener l : close_all_listeners()) l();
}
}  // namespace

void add_close_all_listener(CloseAllListener listener) {
    close_all_listeners().push_back(listener);
}

// ---------------------------------------------------------------------------------------------
// WorkArea

WorkArea::WorkArea(int number, std::string alias, std::unique_ptr<Table> table)
    : number_(number), alias_(std::move(alias)), table_(std::move(table)) {
    // An alias too long for a key leaves alias_key_ empty, and WorkAreas::find then compares the
    // names themselves.
    if (alias_.size() <= NameKey::kMaxLength) alias_key_ = make_name_key(alias_);
    table_->set_area(number_);
}

// The table may still hold this area as its landing check (seek leaves `this` there), so the check
// goes before the area does. After release_table there is no table left to tell.
WorkArea::~WorkArea() {
    if (table_) table_->drop_landing_check();
}

// Both ties to the area are cut before ownership passes on. Afterwards table_ is null and the area
// is fit only to be destroyed, since its other methods use table_ unchecked.
std::unique_ptr<Table> WorkArea::release_table() {
    table_->drop_landing_check();
    table_->set_area(0);
    return std::move(table_);
}

// Tests the record the table stands on now. The area must already be selected, because the
// filter's bare field names resolve in the current area; visible() does that for outside callers.
bool WorkArea::visible_here() {
    if (table_->phantom()) return false;
    if (g_set_deleted && table_->deleted()) return false;
    if (filter_) {
        Value v = filter_->eval();
        // Only a logical false hides the record; a filter giving any other type lets it through.
        if (v.is_log() && !v.log()) return false;
    }
    return true;
}

bool WorkArea::visible() {
    AreaGuard g(number_);
    return visible_here();
}

uint32_t WorkArea::first_record() {
    if (order_) return order_->first();
    return table_->record_count() >= 1 ? 1 : 0;
}

uint32_t WorkArea::last_record() {
    if (order_) return order_->last();
    return table_->record_count();
}

// Gives 0 past the end, which the walking loops take as their stop.
uint32_t WorkArea::next_record(uint32_t from) {
    if (order_) return order_->next(from);
    // The known count answers first and record_count() is asked only at its edge. With 10 known, 9
    // gives 10 at once; 10 asks again and gives 11 if the table has grown, else 0.
    if (from + 1 <= table_->known_record_count()) return from + 1;
    return from + 1 <= table_->record_count() ? from + 1 : 0;
}

uint32_t WorkArea::prev_record(uint32_t from) {
    if (order_) return order_->prev(from);
    // A pointer far past the end is brought to just behind the last known record: with 10 known,
    // 50 becomes 11 and the step back gives 10.
    if (from > table_->known_record_count() + 1) from = table_->known_record_count() + 1;
    return from > 1 ? from - 1 : 0;
}

void WorkArea::stand(uint32_t recno) {
    if (recno == 0) {
        table_->go_to(0);
        eof_ = true;
    } else {
        // The walk has usually left the table on this record already, so it is positioned again
        // only when it stands elsewhere or on the phantom.
        if (table_->recno() != recno || table_->phantom()) table_->go_to(recno);
        eof_ = table_->phantom();
    }
}

void WorkArea::go_top() {
    AreaGuard g(number_);
    table_->flush_record();  // the order must see the pending change first
    uint32_t r = first_record();
    while (r) {
        table_->go_to(r);
        if (visible_here()) break;
        r = next_record(r);
    }
    stand(r);
    // BOF and EOF are set together only when no visible record was found.
    bof_ = eof_;
    found_ = false;
    after_move();
}

void WorkArea::go_bottom() {
    AreaGuard g(number_);
    table_->flush_record();
    uint32_t r = last_record();
    while (r) {
        table_->go_to(r);
        if (visible_here()) break;
        r = prev_record(r);
    }
    stand(r);
    bof_ = eof_;
    found_ = false;
    after_move();
}

// Goes straight to the record without testing the filter or the deleted mark, so the pointer may
// stand on a record that skip would pass over.
void WorkArea::go_to(uint32_t recno) {
    table_->go_to(recno);
    eof_ = table_->phantom();
    bof_ = eof_ && table_->known_record_count() == 0;
    found_ = false;
    after_move();
}

// Counts visible records, not physical ones. Forward it ends at EOF at the latest; backward it
// ends on the first visible record with BOF set.
void WorkArea::skip(long n) {
    AreaGuard g(number_);
    // A skip goes from the record the last seek found: its check first (it may stand elsewhere).
    if (n != 0) table_->settle_landing();
    table_->flush_record();
    found_ = false;
    if (n == 0) {
        // A skip of 0 reads the current record again and moves the children; BOF keeps its value.
        table_->reload();
        eof_ = table_->phantom();
        after_move();
        return;
    }
    if (n > 0) {
        bof_ = false;
        // At EOF the loop does not run, so a forward skip from there stays put.
        for (long i = 0; i < n && !eof_; ++i) {
            uint32_t r = next_record(table_->recno());
            while (r) {
                table_->go_to(r);
                if (visible_here()) break;
                r = next_record(r);
            }
            stand(r);
        }
        after_move();
        return;
    }
    eof_ = false;
    for (long i = 0; i < -n; ++i) {
        // From the phantom the step back is to the last record, so skip(-1) at EOF lands on the
        // last visible one.
        uint32_t r = table_->phantom() ? last_record() : prev_record(table_->recno());
        while (r) {
            table_->go_to(r);
            if (visible_here()) break;
            r = prev_record(r);
        }
        if (r == 0) {
            // Before the first record: stand on the first one with BOF set.
            uint32_t t = first_record();
            while (t) {
                table_->go_to(t);
                if (visible_here()) break;
                t = next_record(t);
            }
            // Skipping -5 from the third visible record takes two steps, finds nothing on the
            // third and ends here on the first one; the remaining steps are dropped. With nothing
            // visible t is 0, and EOF is set along with BOF.
            stand(t);
            bof_ = true;
            after_move();
            return;
        }
        stand(r);
    }
    bof_ = false;
    after_move();
}

bool WorkArea::seek(const Value& key, bool soft, bool last) {
    if (!order_)
        throw RuntimeError("DBSEEK", "no controlling order in " + alias_, expr::EG_NOORDER);
    AreaGuard g(number_);
    // An earlier seek's check concerns a record about to be left, so it is dropped rather than
    // run.
    table_->drop_landing_check();
    table_->flush_record();
    // The order tries candidates through this callback, which moves the table as it tests them;
    // stand() below puts the pointer on the result.
    auto res = order_->seek(key, soft, last, [this](uint32_t r) {
        table_->go_to(r);
        return visible_here();
    });
    stand(res.recno);
    bof_ = false;
    // A seek can land on a record without finding the key; then FOUND and EOF are both false.
    found_ = res.found && res.recno != 0;
    // The arguments are kept so that landed_read can repeat this very seek. On such a repeat `key`
    // is seek_key_ itself, so the assignment is then onto itself.
    if (res.recno != 0 && order_->landing_left()) {
        seek_key_ = key;
        seek_soft_ = soft;
        seek_last_ = last;
        seek_order_ = order_;
        table_->leave_landing_check(this);
    }
    after_move();
    return found_;
}

// Does nothing when the controlling order has changed since the seek or the order reports no
// difference. Otherwise the repeated seek moves the pointer and the children, and may leave a new
// check.
bool WorkArea::landed_read() {
    if (order_ != seek_order_ || !order_->landing_unlike()) return false;
    // Saved first because seek overwrites found_.
    const bool was_found = found_;
    seek(seek_key_, seek_soft_, seek_last_);
    return was_found && !found_;
}

bool WorkArea::set_order(int n) {
    if (n < 0) return false;
    // One walk of the bags finds the order, or that there are fewer (order_at gives none).
    Order* o = table_->order_at(static_cast<size_t>(n));
    // Order 0 is accepted without an Order object and means record order; a number beyond the last
    // order is refused and the present order stays.
    if (n > 0 && !o) return false;
    // A change of order is no move: the record a seek found stays, its check run first in the
    // order it was sought in (the same order kept keeps the check for the record's first use).
    if (o != order_) table_->settle_landing();
    order_ = o;
    order_no_ = n;
    return true;
}

bool WorkArea::set_order(std::string_view tag) {
    std::string want = upper_ascii(trim(tag));
    auto all = table_->orders();
    // The first matching name wins. Position i is order number i + 1, so a match at index 2
    // becomes set_order(3).
    for (size_t i = 0; i < all.size(); ++i)
        if (upper_ascii(all[i]->name()) == want) return set_order(static_cast<int>(i + 1));
    return false;
}

// Does not move the pointer: the current record stays current even if the new filter hides it.
void WorkArea::set_filter(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) {
        filter_.reset();
        filter_text_.clear();
        return;
    }
    filter_ = expr::compile(t);
    filter_text_ = t;
}

void WorkArea::set_relation(int child_area, std::string_view key_text, bool additive) {
    if (!additive) relations_.clear();
    if (child_area == number_)
        throw RuntimeError("DBSETRELATION", "a table cannot be related to itself", expr::EG_ARG);
    Relation r;
    r.child = child_area;
    r.text = trim(key_text);
    r.key = expr::compile(r.text);
    // Added only once its key has compiled, so follow_relations finds a usable key in each
    // relation.
    relations_.push_back(std::move(r));
    after_move();
}

void WorkArea::clear_relations() {
    relations_.clear();
}

void WorkArea::drop_relations_to(int child) {
    relations_.erase(std::remove_if(relations_.begin(), relations_.end(),
                                    [child](const Relation& r) { return r.child == child; }),
                     relations_.end());
}

// A child's seek or go_to ends in its own after_move, so the move carries on down to the child's
// children. Relations to areas now free are passed over.
void WorkArea::follow_relations() {
    for (const Relation& r : relations_) {
        WorkArea* child = areas().area(r.child);
        if (!child) continue;
        Value key;
        {
            // The key's field names belong to this area, so it is selected for the evaluation only
            // and released before the child moves.
            AreaGuard g(number_);
            key = r.key->eval();
        }
        if (child->order()) {
            child->seek(key);
        } else if (key.is_num()) {
            double k = key.num();
            // The range is tested before the cast because converting a double that does not fit is
            // undefined. 12.7 goes to record 12; 0.5 or a negative key goes to 0, no record.
            child->go_to(k >= 1 && k < 4294967295.0 ? static_cast<uint32_t>(k) : 0);
            // Must follow go_to, which clears the flag.
            child->set_found(!child->eof());
        } else {
            child->go_to(0);
        }
    }
}

// On refusal the flags and the child areas stay as they were. On success the new record is current
// even when the filter would hide it.
bool WorkArea::append_blank(bool release_locks) {
    if (!table_->append_blank(release_locks)) return false;
    eof_ = bof_ = false;
    found_ = false;
    after_move();
    return true;
}

bool WorkArea::append_image(std::string_view image, bool release_locks) {
    if (!table_->append_image(image, release_locks)) return false;
    eof_ = bof_ = false;
    found_ = false;
    after_move();
    return true;
}

// ---------------------------------------------------------------------------------------------
// WorkAreas

WorkAreas::WorkAreas() {
    // Lets the table layer run work with a given area selected. The constructor itself runs inside
    // the static initialisation in make_areas, so it must not reach areas(): entering that
    // initialisation again is undefined.
    Table::set_area_runner([](int area, void (*work)(void* context), void* context) {
        AreaGuard g(area);
        work(context);
    });
    expr::set_data_environment(this);
}

// The programs close their areas at their end (close_at_end): this runs after the statics of
// the layers a write needs may be gone, and finds areas open only in a run that did not.
WorkAreas::~WorkAreas() {
    // Unregisters only itself; an environment installed later is left in place.
    if (expr::data_environment() == this) expr::set_data_environment(nullptr);
    for (auto& a : areas_) {
        if (!a) continue;
        // An exception leaving a destructor would end the program, so a failing table is passed
        // over and the next one is still closed.
        try {
            a->table().close();
        } catch (...) {
        }
    }
}

// Constant initialised, so areas() can test it even while other statics are being built.
WorkAreas* detail::g_areas = nullptr;

WorkAreas& detail::make_areas() {
    static WorkAreas w;
    g_areas = &w;
    return w;
}

namespace {
// The areas are the data environment from the start of the run.
[[maybe_unused]] const bool g_areas_installed = (areas(), true);
}  // namespace

WorkArea* WorkAreas::find(std::string_view alias) const {
    // The alias trimmed and upper case, compared without making it (asked many times a save).
    size_t b = 0, e = alias.size();
    while (b < e && (alias[b] == ' ' || alias[b] == '\t')) ++b;
    while (e > b && (alias[e - 1] == ' ' || alias[e - 1] == '\t')) --e;
    const std::string_view a = alias.substr(b, e - b);
    if (a.empty()) return nullptr;
    if (a.size() <= NameKey::kMaxLength) {
        // Keys are equal exactly when the names are, the case of a-z aside.
        const NameKey key = make_name_key(a);
        for (const auto& w : areas_)
            if (w && w->alias_key() == key) return w.get();
        return nullptr;
    }
    for (const auto& w : areas_)
        if (w && same_ascii_nocase(w->alias(), a)) return w.get();
    return nullptr;
}

WorkArea& WorkAreas::current_or_throw(std::string_view operation) const {
    WorkArea* w = current();
    if (!w) throw RuntimeError(std::string(operation), "work area not in use", expr::EG_NOTABLE);
    return *w;
}

// Closed areas leave empty slots that are used again: with 1 and 3 open this gives 2, with 1 to 3
// open it gives 4.
int WorkAreas::lowest_free() const {
    for (size_t i = 0; i < areas_.size(); ++i)
        if (!areas_[i]) return static_cast<int>(i + 1);
    return static_cast<int>(areas_.size() + 1);
}

int WorkAreas::highest_used() const {
    for (size_t i = areas_.size(); i > 0; --i)
        if (areas_[i - 1]) return static_cast<int>(i);
    return 0;
}

int WorkAreas::open(const std::string& path, std::string_view alias, const OpenOptions& options,
                    int area, bool select) {
    return place(path, alias, area, select, [&] { return Table::open(path, options); });
}

int WorkAreas::create_open(const std::string& path, const std::vector<FieldDef>& fields,
                           const CreateOptions& create, std::string_view alias, int area,
                           bool select) {
    return place(path, alias, area, select,
                 [&] { return Table::create_exclusive(path, fields, create); });
}

// The order of steps keeps a failure harmless to the area's former table: name and number are
// checked, the new table is opened, and only then is the old one closed.
int WorkAreas::place(const std::string& path, std::string_view alias, int area, bool select,
                     const std::function<std::unique_ptr<Table>()>& opened) {
    std::string a = alias.empty() ? default_alias(path) : upper_ascii(trim(alias));
    if (!valid_alias(a))
        throw RuntimeError("DBUSEAREA", "invalid alias \"" + a + "\"", expr::EG_BADALIAS);
    if (area < 0 || area > 65534)
        throw RuntimeError("DBUSEAREA", "no such work area", expr::EG_ARG);
    int target = area == 0 ? lowest_free() : area;
    // The alias may be the one the target area itself holds, since that table is about to be
    // closed.
    if (WorkArea* other = find(a); other && other->number() != target)
        throw RuntimeError("DBUSEAREA", "alias " + a + " already in use", expr::EG_DUPALIAS);
    std::unique_ptr<Table> t = opened();
    // If the old table's pending change cannot be written this throws with the old area still in
    // place, and the new table is released with `t`.
    close(target);
    if (static_cast<size_t>(target) > areas_.size()) {
        // Both vectors grow together; area_stamp and take_down index stamps_ by area number.
        areas_.resize(static_cast<size_t>(target));
        stamps_.resize(static_cast<size_t>(target), 0);
    }
    areas_[static_cast<size_t>(target - 1)] = std::make_unique<WorkArea>(target, a, std::move(t));
    // A fresh stamp on opening and again on take-down lets a holder of the old value see that the
    // area's table has changed.
    stamps_[static_cast<size_t>(target - 1)] = expr::next_area_stamp();
    WorkArea& w = *areas_[static_cast<size_t>(target - 1)];
    if (select) current_ = target;
    w.go_top();
    return target;
}

void WorkAreas::settle(WorkArea& w) {
    // The pending change is written, and indexes whose upkeep was put off are built, while the
    // area still stands: the tags' key expressions name its fields. When that fails the area
    // stays open and nothing is lost.
    AreaGuard g(w.number());
    w.table().flush_record();
    w.table().build_deferred_orders();
}

void WorkAreas::close(int number) {
    WorkArea* w = area(number);
    if (!w) return;
    settle(*w);
    // The area is already out of its slot here, but the temporary keeps it alive until its table
    // has closed.
    take_down(number)->table().close();
}

std::unique_ptr<Table> WorkAreas::detach(int number) {
    WorkArea* w = area(number);
    if (!w) return nullptr;
    settle(*w);
    return take_down(number)->release_table();
}

int WorkAreas::adopt(std::unique_ptr<Table> table, std::string_view alias) {
    // Copied out because the lambda gives the table away while place still holds the path by
    // reference. If place throws at its checks, the table is still owned here and goes with the
    // parameter.
    const std::string path = table->path();
    return place(path, alias, 0, true, [&] { return std::move(table); });
}

// The number must be that of an open area; it is not checked here.
std::unique_ptr<WorkArea> WorkAreas::take_down(int number) {
    WorkArea* w = area(number);
    // Other areas' relations into this one go with it.
    for (auto& o : areas_) {
        if (!o || o.get() == w) continue;
        o->drop_relations_to(number);
    }
    // Called while the area is still in its slot, so a listener can reach it by number or alias
    // and use its table.
    for (CloseListener l : close_listeners()) l(*w);
    std::unique_ptr<WorkArea> gone = std::move(areas_[static_cast<size_t>(number - 1)]);
    stamps_[static_cast<size_t>(number - 1)] = expr::next_area_stamp();
    return gone;
}

std::string WorkAreas::close_surely(int number, const FailureWords& words) {
    const auto said = [&words](const std::exception& e) {
        return words ? words(e) : std::string(e.what());
    };
    std::string failure;
    try {
        close(number);
    } catch (const std::exception& e) {
        failure = said(e);
    }
    // The slot is already empty if the failure came from closing the table itself, and then
    // nothing is left to try. If it came earlier, from settle for instance, the area still stands.
    if (!area(number)) return failure;
    // The pending change could not be written with its keys: the table gets it without them,
    // and the indexes are built again by their next user.
    try {
        take_down(number)->table().close_without_indexes();
    } catch (const std::exception& e) {
        // Two failures are joined into one message, as "first; second".
        failure += (failure.empty() ? "" : "; ") + said(e);
    }
    return failure;
}

std::vector<std::string> WorkAreas::close_at_end(const FailureWords& words) {
    std::vector<std::string> failures;
    try {
        tell_close_all();
    } catch (const std::exception& e) {
        failures.push_back(words ? words(e) : std::string(e.what()));
    }
    // Closing leaves the other areas' numbers unchanged, so one walk down from the highest reaches
    // each open area.
    for (int i = highest_used(); i >= 1; --i)
        if (std::string f = close_surely(i, words); !f.empty()) failures.push_back(std::move(f));
    current_ = 1;
    return failures;
}

AreasClosedAtEnd::~AreasClosedAtEnd() {
    // Catches everything, including what tell_ throws, because an exception leaving a destructor
    // ends the program at once.
    try {
        for (const std::string& m : areas().close_at_end(words_)) tell_(m);
    } catch (...) {
        // The run ends anyway; what could be closed is closed.
    }
}

// Unlike close_at_end, an area whose change cannot be written stays open. The other areas are
// still tried, and the first failure is thrown once they are done.
void WorkAreas::close_all() {
    std::exception_ptr first;
    try {
        tell_close_all();
    } catch (...) {
        first = std::current_exception();
    }
    for (int i = highest_used(); i >= 1; --i) {
        try {
            close(i);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    current_ = 1;
    if (first) std::rethrow_exception(first);
}

int WorkAreas::area_of_alias(std::string_view alias) const {
    WorkArea* w = find(alias);
    return w ? w->number() : 0;
}

// Gives 0 for a number out of range or a slot not yet used: opening area 5 first leaves 1 to 4 at
// 0.
uint64_t WorkAreas::area_stamp(int area) const {
    if (area < 1 || area > static_cast<int>(stamps_.size())) return 0;
    return stamps_[static_cast<size_t>(area - 1)];
}

// A free area gives -1 here, whereas field_get and field_put throw for one.
int WorkAreas::field_index(int area, std::string_view name) const {
    WorkArea* w = this->area(area);
    return w ? w->field_index(name) : -1;
}

Value WorkAreas::field_get(int area, int index) {
    WorkArea* w = this->area(area);
    if (!w) throw RuntimeError("FIELDGET", "work area not in use", expr::EG_NOTABLE);
    return w->get(index);
}

void WorkAreas::field_put(int area, int index, const Value& v) {
    WorkArea* w = this->area(area);
    if (!w) throw RuntimeError("FIELDPUT", "work area not in use", expr::EG_NOTABLE);
    w->put(index, v);
}

}  // namespace platform::db
