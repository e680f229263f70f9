// Dictionary services of the suite over the open shared tables: the document kinds of the
// branch as choice texts (DAJ_T_DOKUM) and the names of units of measure (JM_NAZWA).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::suite {

// DAJ_T_DOKUM(bFilter, @nPosition[, cSymbol]): one text per kind of DOKUMENT (alias
// "dokument") of the enterprise and branch of the run for which the filter block, evaluated
// with that record current, gives true (a filter that is not a block passes every kind). Each
// text is " " + symbol + "  " + a vertical line + "  " + the kind's name; characters 2 to 4 are
// the symbol. position receives the place of symbol in the result, 0 when absent or not given.
// The table's order, record and the current area are left as they were. Empty when the table
// is not open.
std::vector<std::string> daj_t_dokum(const Value& filter, int* position,
                                     std::string_view symbol = {});

// JM_NAZWA(cUnit): the name of a unit (table JM, alias "jm", unit entries), trimmed; "" when
// there is none. The code may be given as a number or as text in any alignment.
std::string jm_nazwa(const Value& unit);

}  // namespace platform::suite
