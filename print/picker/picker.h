// The document picker and batch printing: the selection of stored documents by kind, period,
// customer and state, for the editors, the registers and the batch print.
#pragma once

#include "print/picker/selection_filter.h"

#include <functional>
#include <string>

namespace print {

// ZR_TYMDOKI(@_nazwa_bazy): creates the picker's work table TYMDOKI (named after the process,
// "v" added; handed back in _nazwa_bazy), empty, open exclusively, current, its tag "jeden"
// (kind, date, number) in control. False when it could not be created, opened (a message) or
// indexed; its files are then gone and the work area of the call is selected again.
bool zr_tymdoki(std::string& _nazwa_bazy);
// Copies into TYMDOKI, from the current NAGLOWEK record on while in_scope holds, every header
// for which the predicate holds (its record number in NR_REK); stops early when a row cannot be
// appended. The number of rows copied.
int copy_headers(const std::function<bool()>& in_scope, const std::function<bool()>& predicate);
// Closes TYMDOKI and deletes its files.
void drop_tymdoki(const std::string& _nazwa_bazy);

}  // namespace print
