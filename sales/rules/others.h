// Routines of the other sales editors that the document and line rules call. Their bodies are
// in sales/rules/not_built.cpp until the editors that own them are in place.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"
#include "sales/items/items.h"
#include "sales/services/services.h"
#include "sales/header/header.h"

namespace sales {

}  // namespace sales
