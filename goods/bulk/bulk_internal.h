// What the two bulk runs share with the selection frame.
#pragma once

#include <functional>
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"

namespace goods::bulk {

// A run of the selection generator: its titles, the extension of its kept settings and its
// three callbacks (row action, before-run, after-run).
struct Run {
    const char* window_title;
    const char* run_title;
    const char* extension;
    platform::Value action, before, after;
};

// A code block that calls a C++ function.
platform::Value block(std::function<platform::Value()> f);
// The goods card table (an error naming it when it is not open).
platform::db::WorkArea& stan_mag();
// The private variables of the selection, declared in the caller's scope.
void declare_selection(platform::memvar::PrivateScope& scope, const char* extension);
// The generator frame: window, condition columns, orders, the GEN call, the goods table put
// back. A failure inside the walk releases the table's locks and goes on up.
bool run_selection(const Run& run);
// Releases every lock of the goods card table.
void release_table(platform::db::WorkArea& s);

}  // namespace goods::bulk
