// HASHSTAWKI: the print field codes of the rate-sum table. A template names a rate by its
// position in the VAT-rate table in force (1..9) after a letter saying what it prints:
//
//   N<n>  the net sum of the rate        (number)
//   V<n>  the VAT sum of the rate        (number)
//   G<n>  the gross sum of the rate      (number)
//   S<n>  the rate's symbol              (text)
//   O<n>  the rate's description         (text, as the rate table keeps it)
//   P<n>  the rate's percentage          (text, "23" or "5.5"; "" for a rate without one)
//
// A letter-and-digit code names no user field of the document header, so these codes never
// hide one. A position beyond the rates in force gives 0 or "" (the code is still known).
#pragma once

#include <string_view>

#include "platform/core/value.h"

namespace platform::suite {

// HASHSTAWKI(cCode, @xValue): true when code is one of the codes above, with its value.
bool hashstawki(std::string_view code, Value& value);

}  // namespace platform::suite
