// One unit of a goods item read by a barcode reader put on the current line of the edited
// document's work table.
#pragma once

#include "platform/core/value.h"

namespace documents {

// TOW2TYMCZ(mat, mag, cena, @gtu): the goods card of the item in the warehouse found (false
// after a message when there is none), the current TYMCZAS line filled from it when empty, and
// its quantity set to one or raised by one through the line checks.
bool tow2tymcz(const platform::Value& mat, const platform::Value& mag, const platform::Value& cena,
               platform::Value& gtu);

}  // namespace documents
