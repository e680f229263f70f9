// The comparison of version and number texts that the suite XML import uses and the stock
// routines borrow to choose the order of analytic records.
#pragma once

#include <string_view>

namespace exchange {

// POR_STR(ciag1, ciag2, operacja): both texts trimmed and padded on the left with blanks to
// the longer one's length, then compared by the operator ("<", "<=", ">", ">=", "=", "==",
// "!=", "<>", "#"); an unknown operator gives false.
bool por_str(std::string_view ciag1, std::string_view ciag2, std::string_view operacja);

}  // namespace exchange
