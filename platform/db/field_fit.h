// Whether a value can be written into a field of a work area's current table: readers of files
// from outside check each value with these before anything is written, so that a value too wide
// for its field is refused with the reader's own message, never a data width error half-way.
#pragma once

#include <string>
#include <string_view>

namespace platform::db {

class WorkArea;

// A number: whether the field (numeric, or any type that takes a number) can hold it as it
// stands; never for an infinite or NaN one.
bool number_fits(const WorkArea& w, std::string_view name, double x);
// A text: whether it fits the field's width whole once the blanks around it are dropped.
bool text_fits(const WorkArea& w, std::string_view name, const std::string& text);

// A number as a refusal says it: a plain decimal of at most 4 places, without trailing zeros
// ("-12.5", "150").
std::string said_number(double x);

}  // namespace platform::db
