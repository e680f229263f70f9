// Amounts: rounding to a unit and amounts in words.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::suite {

// LICZ_ZAOKR(nAmount, nUnit): the amount rounded to the nearest multiple of the unit (half
// away from zero, so 0.05 rounds 1.025 to 1.05), then to 2 decimals. A unit not greater than
// 0 rounds to the grosz.
double licz_zaokr(double amount, double unit);

// SLOWNIE(cAmount, nKind, nGrosze): the amount in Polish words, in the data code page.
// The amount is a text ("1234.56", blanks and a comma as the decimal point allowed) or a
// number. Kind 1 names the currency (zl`oty / grosz); any other kind writes the bare number.
// Grosze: 2 (or true) writes them in words too, anything else as digits over 100
// ("56/100"). "dwa tysia`ce trzysta zl`otych 56/100". An empty or unreadable amount gives "".
std::string slownie(const Value& amount, int kind = 1, const Value& grosze = Value());
// The words of a whole number in backtick form ("dwadzies`cia jeden"); 0 is "zero".
std::string number_words(long long n);

}  // namespace platform::suite
