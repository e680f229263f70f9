// Numbers as text and back: STR, VAL, rounding and pictures (TRANSFORM).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

// STR(n, width, decimals): right-aligned, rounded half away from zero on the decimal value;
// a number that does not fit gives `width` asterisks.
std::string str(double n, int width = 10, int decimals = 0);
// STR(n) of a numeric Value with its own width and decimals.
std::string str(const Value& n);
// STRZERO(n, width): STR with leading zeros (the sign, if any, first).
std::string strzero(double n, int width);

// VAL: the leading numeric part of a text (leading blanks skipped); "" or no digits give 0.
double val(std::string_view s);
// VAL as the runtime returns it: a numeric Value whose width and decimals follow the text.
Value val_value(std::string_view s);

// Numbers read and written the same whatever the process's locale: the C library's readers
// and printf take the locale's decimal separator (a Polish station's is the comma, so strtod
// reads "2.50" as 2). Product code reads and writes numbers only through these and `val`/`str`.
//
// read_number: the longest number at the start of `s`, as strtod reads it in the C locale:
// leading white space skipped, an optional sign, digits with an optional point and exponent,
// "inf" and "nan" (no hexadecimal form). `used` (when given) is the count of characters taken,
// 0 when no number starts the text (the result is then 0). Out of a double's range: +-HUGE_VAL.
double read_number(std::string_view s, size_t* used = nullptr);
// The whole text one number as read_number reads it, with nothing after it: true and `out`.
bool parse_number(std::string_view s, double& out);
// A plain decimal as a file writes one: an optional minus, digits with at most one point, at
// least one digit, nothing else (no plus, blank, exponent, hexadecimal, infinity or NaN).
bool parse_plain_decimal(std::string_view text, double& out);
// What printf("%.<precision><conversion>") writes in the C locale, for conversion 'f', 'e'
// or 'g' (precision as printf takes it; 'g' with 0 is 1).
std::string printf_number(double x, char conversion, int precision);

// Rounds half away from zero on the decimal value (2.675 -> 2.68), not on the binary double.
// Negative decimals round to tens, hundreds ...
double e_round(double x, int decimals);
// Integer part (truncated toward zero).
double e_int(double x);

// TRANSFORM(value, picture): functions after "@" ("@!", "@Z", "@E", "@K", "@S<n>", "@R",
// "@B", "@(", "@C", "@X") and templates ("9", "#", "X", "!", "A", "N", "L", "Y", ".", ",",
// other characters inserted as they are). An empty picture gives the runtime's default form.
// Under "@R" a text that already holds every literal of the template in its place, as long as
// the template (trailing blanks aside), is shown as it stands: "20-001" under "@R 99-999" gives
// "20-001" as "20001" does; any other text has the literals put between its characters.
std::string transform(const Value& v, std::string_view picture);

// How `?` and DEVOUT show a value: numbers STR'ed with their own width and decimals, dates
// DTOC, logicals ".T."/".F.", nil "NIL", texts as they are.
std::string to_display(const Value& v);

}  // namespace platform
