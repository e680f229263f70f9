// Routines of the neighbouring sales, register and print subsystems that these services call.
// Their bodies are in not_built.cpp until those subsystems are in place.
#pragma once

#include <string>

#include "documents/register/register.h"
#include "platform/core/value.h"
#include "sales/items/items.h"
#include "sales/rules/rules.h"

namespace documents {

}  // namespace documents

namespace print {

}  // namespace print

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace documents {

}  // namespace documents

namespace sales {

}  // namespace sales
