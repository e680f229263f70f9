// Array files of the toolkit (ARYWRITE / ARYREAD): one nested array of texts, numbers, dates,
// logicals and nils saved whole in a small binary file.
//
// Layout (little-endian): the 5 bytes "ZARY" 0x01, then one value:
//   'U'                                  nil
//   'L' <u8 0|1>                         logical
//   'C' <u32 length> <bytes>             character or memo (bytes as stored in the program)
//   'N' <f64 value> <i16 width> <i16 decimals>
//   'D' <i32 Julian day, 0 = empty date>
//   'A' <u32 count> <count values>       array
// The file is replaced atomically; a short, damaged or foreign file is refused as a whole.
#pragma once

#include <string_view>

#include "platform/core/value.h"

namespace platform::fs {

// ARYWRITE(cFile, aList): true when written. Code blocks and objects cannot be saved (false,
// the file left as it was).
bool arywrite(std::string_view path, const Value& list);
// ARYREAD(cFile, @aList): true when the file was read; list then holds the saved value.
bool aryread(std::string_view path, Value& list);

}  // namespace platform::fs
