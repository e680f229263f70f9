// Fields of a work area's current record by name, and the state of a work area kept for the
// time of a scope.
//
// A field name that the table does not have is an error naming the table and the field, never
// a silent nil or a dropped write: a misspelt name shows at its first use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::db {

class WorkArea;

// The 0-based index of a field; an unknown name is a RuntimeError naming table and field.
int field_at(const WorkArea& w, std::string_view name);
bool has_field(const WorkArea& w, std::string_view name);
// The declared width of a field (an unknown name is an error).
int field_width(const WorkArea& w, std::string_view name);

// A field of the current record. With no area (nullptr) the value is nil and the text "".
Value field_value(WorkArea& w, std::string_view name);
Value field_value(WorkArea* w, std::string_view name);
// Like field_value, but nil when the area stands at end of file (no record under the pointer).
Value record_field(WorkArea& w, std::string_view name);
// The field as text ("" when it is not a character or memo field).
std::string field_text(WorkArea& w, std::string_view name);
std::string field_text(WorkArea* w, std::string_view name);
// The field as a number (0 when it is not numeric).
double field_num(WorkArea& w, std::string_view name);
// Field i as text or as a number, as the value of the field gives them (as_str, as_num), read
// from the field's bytes without the value when it is a text or numeric field (a routine that
// reads the same fields of many records).
std::string field_text_at(WorkArea& w, int i);
double field_num_at(WorkArea& w, int i);

// Writes a field of the current record.
void put_field(WorkArea& w, std::string_view name, const Value& v);

// Keeps, for the time of a scope, what a visit to another table may change: which area is
// selected, and of one area its controlling order, its scopes and its record (end of file
// included). Each is put back when the scope ends, in that order; a closed area is left alone.
class KeepArea {
  public:
    enum : unsigned {
        kSelection = 1,
        kOrder = 2,
        kRecord = 4,
        kScopes = 8,
        // With kRecord: an area of a table this station holds alone that still stands on the
        // record, with no change pending and no relation to follow, is left standing there
        // (standing on the record again would only have it read again).
        kRecordUnlessThere = 16,
        kOrderRecord = kOrder | kRecord,
        kAll = kSelection | kOrder | kRecord | kScopes
    };
    explicit KeepArea(WorkArea* w, unsigned what = kAll);
    ~KeepArea();
    KeepArea(const KeepArea&) = delete;
    KeepArea& operator=(const KeepArea&) = delete;

    // Puts the state back now (once; the end of the scope then does nothing).
    void restore();

  private:
    WorkArea* w_;
    unsigned what_;
    bool done_ = false;
    int selected_ = 0;
    int area_ = 0;
    std::string alias_;
    int order_ = 0;
    uint32_t recno_ = 0;
    bool eof_ = false;
    Value top_, bottom_;
};

// An area's filter taken off for the time of a scope and put back on every exit: a look-up of
// a record the filter of a browse hides (a goods list filtered to one warehouse, and the card of
// a goods item in another) still finds it. A null area or one without a filter is left alone.
class PastListFilter {
  public:
    explicit PastListFilter(WorkArea* w);
    ~PastListFilter();
    PastListFilter(const PastListFilter&) = delete;
    PastListFilter& operator=(const PastListFilter&) = delete;
    const std::string& filter() const { return filter_; }

  private:
    WorkArea* w_;
    std::string filter_;
};

// Work-area states saved with ZAP_OBSZAR (each save also selects its table and sets its order)
// and all put back with ODTW_OBSZAR when the scope ends.
class SavedAreas {
  public:
    SavedAreas() = default;
    ~SavedAreas();
    SavedAreas(const SavedAreas&) = delete;
    SavedAreas& operator=(const SavedAreas&) = delete;
    // Saves the table's state, selects it and sets the order; false when it is not open.
    bool save(std::string_view alias, int order);
    void restore();

  private:
    Value saved_;
    bool active_ = false;
};

}  // namespace platform::db
