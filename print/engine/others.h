// Routines of the neighbouring print and sales subsystems that the print engine calls. Their
// bodies in print/engine/not_built.cpp stand in until those subsystems land.
#pragma once

#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "print/table/table.h"
#include "sales/driver/deposit_document.h"

namespace print {

}  // namespace print
