// Routines of the neighbouring parts of the sales editor that the header forms call: the line
// and document rules and the services of the sales editors. Their bodies stand in
// sales/header/not_built.cpp until those parts come.
#pragma once

#include <string_view>

#include "platform/core/value.h"
#include "sales/services/services.h"
#include "sales/rules/rules.h"

namespace sales {

}  // namespace sales
