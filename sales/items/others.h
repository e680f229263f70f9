// Routines of the other sales subsystems that the item editor calls: the driver's save, the
// header editors and their module tables, the line and document rules, and the services of the
// sales editors. Their bodies live in sales/items/not_built.cpp until the owners' come.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"
#include "sales/header/header.h"
#include "sales/driver/driver.h"
#include "platform/toolkit/tbrowse.h"

namespace sales {

}  // namespace sales
