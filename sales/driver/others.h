// Routines of the other sales subsystems that the driver and the save call. Their bodies are
// in sales/driver/not_built.cpp until the subsystems that own them are in place.
#pragma once

#include <string_view>

#include "platform/core/value.h"
#include "sales/header/header.h"
#include "sales/items/items.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"

namespace sales {}  // namespace sales
