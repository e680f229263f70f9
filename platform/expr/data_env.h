// What the expression language needs of the work areas: the tables layer implements this and
// installs it, so that names in expressions resolve to fields of open tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/value.h"

namespace platform::expr {

class DataEnvironment {
  public:
    virtual ~DataEnvironment() = default;
    // The selected work area (1-based), 0 when none is selected.
    virtual int current_area() const = 0;
    virtual void select_area(int area) = 0;
    // The area open under alias (case ignored), 0 when there is none.
    virtual int area_of_alias(std::string_view alias) const = 0;
    // Changes whenever what is open in the area changes (open, close, reopen), so a compiled
    // expression may cache a field's index and check it cheaply. Stamps are taken from
    // next_area_stamp(): a compiled tree outlives the environment it ran in (trees are reused
    // by text), and a stamp another environment gave out must never match.
    virtual uint64_t area_stamp(int area) const = 0;
    // The 0-based index of a field of the table in area, -1 when it has no such field.
    virtual int field_index(int area, std::string_view name) const = 0;
    virtual Value field_get(int area, int index) = 0;
    virtual void field_put(int area, int index, const Value& v) = 0;
};

// A stamp not given out before in this process (never 0).
uint64_t next_area_stamp();

// Installed once by the tables layer; nullptr when no tables layer is linked.
void set_data_environment(DataEnvironment* env);
DataEnvironment* data_environment();

}  // namespace platform::expr
