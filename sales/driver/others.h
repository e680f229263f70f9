// Routines of the other sales subsystems that the driver and the save call. Their bodies are
// in sales/driver/not_built.cpp until the subsystems that own them are in place.
#pragma once

#include <string_view>

#include "platform/core/value.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"
#include "sales/header/header.h"

namespace sales {

// owner: sales/items
// ED_FAKT(x1, y1, x2, y2): the item editor over TYMCZAS in that window, ending in the end menu
// that saves (WRITE_ALL) or abandons the document; its result is not used.
bool ed_fakt(int x1, int y1, int x2, int y2);

}  // namespace sales
