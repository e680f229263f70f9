// Small helpers shared by the document services: memory variables read with a fallback, the
// current enterprise and branch, work areas by alias, and calls of routines of other areas
// through the routine registry (with a local fallback while no area registers them).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/expr/registry.h"

namespace platform::db {
class WorkArea;
}

namespace documents {

// A memory variable's value when it has the wanted type, else the fallback.
std::string var_text(std::string_view name, std::string fallback = {});
double var_num(std::string_view name, double fallback = 0);
bool var_log(std::string_view name, bool fallback = false);

// p_przds + p_zkld.
std::string branch_key();

// The work area of an alias, nullptr when the table is not open.
platform::db::WorkArea* area_of(std::string_view alias);

// Calls a routine by name; when no area has registered it, the fallback runs instead.
platform::Value call_or(std::string_view name, platform::expr::Args& args,
                        const std::function<platform::Value(platform::expr::Args&)>& fallback);

// STRZERO(n, width): the number with leading zeros.
std::string strzero(double n, int width);

// The `$` operator of the runtime: true when needle occurs in hay (an empty needle never does).
bool contains(std::string_view needle, std::string_view hay);

// Keeps the order and record of a work area and puts them back when the scope ends.
class OrderRecordGuard {
  public:
    explicit OrderRecordGuard(platform::db::WorkArea* w);
    ~OrderRecordGuard();
    OrderRecordGuard(const OrderRecordGuard&) = delete;
    OrderRecordGuard& operator=(const OrderRecordGuard&) = delete;

  private:
    platform::db::WorkArea* w_;
    int order_ = 0;
    uint32_t recno_ = 0;
    bool eof_ = false;
};

// Work-area state saved with ZAP_OBSZAR and restored with ODTW_OBSZAR when the scope ends.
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
    platform::Value saved_;
    bool active_ = false;
};

}  // namespace documents
