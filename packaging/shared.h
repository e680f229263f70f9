// What the packaging windows and routines share: a table that must be open, and the look and
// the whole-range movement of their browses.
#pragma once

#include "platform/db/workarea.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/tbrowse.h"

namespace packaging {

// The work area of an alias; a RuntimeError naming it when the table is not open.
platform::db::WorkArea& need(const char* alias);

// A browse of the current work area with the packaging windows' separators and colours
// (colour set 35).
platform::tk::TBrowsePtr packaging_browse(int top, int left, int bottom, int right);
// Its first, last and skip moves over the whole current range of the work area (its scopes).
void whole_range(platform::tk::TBrowse& b);
// Right, Left, End and Home move the browse a column right, left, to the last or the first
// column; true when the key was one of them.
using platform::tk::pan_key;

}  // namespace packaging
