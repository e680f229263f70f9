// The open tables the route routines work on (the route browser keeps them open).
#pragma once

#include <stdexcept>
#include <string>

#include "platform/db/workarea.h"

namespace exchange::pepsi::routes_detail {

inline platform::db::WorkArea& area(const char* alias) {
    platform::db::WorkArea* a = platform::db::areas().find(alias);
    if (!a) throw std::runtime_error(std::string("table not open: ") + alias);
    return *a;
}

}  // namespace exchange::pepsi::routes_detail
