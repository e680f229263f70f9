// Record arrays and searches over arrays: the form READ_REKORD gives a record in (an array of
// {FIELDNAME, value} pairs, names in capitals) and the exact search ASCAN_EXACT.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

// ASCAN_EXACT(aArray, bTest or xValue[, nStart]): the 1-based position of the first element
// from start on that the block accepts (called with the element) or that equals the value
// exactly (`==`: texts of the same length and bytes, no type mixing); 0 when none or when
// aArray is not an array.
size_t ascan_exact(const Value& array, const Value& test, size_t start = 1);

// A_DAJ_DANA(@aRec, cField[, @xValue, @cErr]): the value of the named item of a record array
// (names compared without case and trailing blanks); nil when the item is missing, and then
// error (when given) names the missing item. value receives the item's value when found.
Value a_daj_dana(const Value& record, std::string_view field, Value* value = nullptr,
                 std::string* error = nullptr);

// M_ASCAN(aRec, cFIELD, xTemplate, xNew): sets the named item of a record array to xNew
// (to xTemplate when xNew is nil); true when the array holds that item, false (and nothing
// changed) otherwise.
bool m_ascan(Value& record, std::string_view field, const Value& templ, const Value& value);

}  // namespace platform
