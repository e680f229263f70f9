// The work area open under one alias, for a routine that asks for the same alias many times a
// save: the area found last is taken again while no table was opened into it or closed there
// (the area's stamp changes whenever one is), else the alias is looked up again. An alias is
// open in one area at most, so the area kept is the one the look-up would give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/workarea.h"

namespace platform::db {

class KeptArea {
  public:
    explicit KeptArea(std::string_view alias) : alias_(alias) {}
    KeptArea(const KeptArea&) = delete;
    KeptArea& operator=(const KeptArea&) = delete;

    // The area open under the alias, or nullptr.
    WorkArea* find() {
        WorkAreas& all = areas();
        if (number_ != 0 && stamp_ != 0 && all.area_stamp(number_) == stamp_)
            if (WorkArea* w = all.area(number_)) return w;
        WorkArea* w = all.find(alias_);
        number_ = w ? w->number() : 0;
        stamp_ = w ? all.area_stamp(number_) : 0;
        return w;
    }

  private:
    std::string alias_;
    int number_ = 0;
    uint64_t stamp_ = 0;
};

}  // namespace platform::db
