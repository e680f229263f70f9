// The positions of a fixed list of fields in the table of a work area, for a routine that reads
// or writes the same fields of many records: found by name when the list is first used on a
// table, then known by the names at those positions (a table opened anew where an earlier one
// was is told by them), so that reaching a field costs no look-up by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

namespace platform::db {

// The place of a name in a list of names, found while compiling (a name not in the list does
// not compile).
template <size_t N>
consteval size_t field_slot(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return i;
    throw "the field is not in the list";
}

template <size_t N>
class FieldPositions {
  public:
    using Names = std::array<std::string_view, N>;
    explicit FieldPositions(const Names& names) : names_(names) {}

    // The list bound to the area's table: the positions found before are kept while the table
    // they were found in stays open in its area (the area's stamp changes whenever a table is
    // opened into it or closed), or while each position still holds its name there; else they
    // are found again.
    FieldPositions& in(const WorkArea& w) {
        area_ = &w;
        const Table& t = w.table();
        const uint64_t stamp = areas().area_stamp(w.number());
        if (table_ == &t && stamp != 0 && stamp == stamp_ && number_ == w.number()) return *this;
        stamp_ = stamp;
        number_ = w.number();
        bool known = table_ == &t;
        const auto& fields = t.fields();
        for (size_t i = 0; known && i < N; ++i)
            known = at_[i] < 0 ? t.field_index(names_[i]) < 0
                               : static_cast<size_t>(at_[i]) < fields.size() &&
                                     same_ascii_nocase(fields[static_cast<size_t>(at_[i])].name,
                                                       names_[i]);
        if (!known) {
            table_ = nullptr;
            for (size_t i = 0; i < N; ++i) at_[i] = t.field_index(names_[i]);
            table_ = &t;
        }
        return *this;
    }

    // The position of the i-th name in the table bound last; a name that table lacks is the
    // error field_at gives.
    int operator[](size_t i) const { return at_[i] >= 0 ? at_[i] : field_at(*area_, names_[i]); }
    // The same, -1 when that table lacks the name.
    int found(size_t i) const { return at_[i]; }

  private:
    Names names_;
    const Table* table_ = nullptr;
    const WorkArea* area_ = nullptr;
    int number_ = 0;       // the area table_ was bound in
    uint64_t stamp_ = 0;   // and its stamp then
    std::array<int, N> at_{};
};

}  // namespace platform::db
