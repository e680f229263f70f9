// Keys of compound-index tags as stored bytes: character keys padded with blanks, numbers and
// dates as 8-byte big-endian doubles arranged so that byte order is numeric order, logicals as
// one byte ("T" or "F").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::db {

enum class CdxKeyType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

// The byte a key of this type is padded with (and that leaf pages drop from its end).
inline char cdx_pad_char(CdxKeyType t) {
    return t == CdxKeyType::Character ? ' ' : '\0';
}

// The stored length of a key of a non-character type (8 for numbers and dates, 1 for logicals).
size_t cdx_fixed_key_len(CdxKeyType t);

// A number as its 8 stored bytes: big-endian IEEE double, the sign bit set for values >= 0 and
// every bit inverted for negative values, so that unsigned byte order is numeric order.
std::string cdx_encode_number(double d);
double cdx_decode_number(std::string_view key);
// A date is stored as its Julian day number encoded as a number (the empty date as 0).
std::string cdx_encode_date(Date d);
Date cdx_decode_date(std::string_view key);

// The key type of a value (character, memo, numeric, date, logical); throws RuntimeError for
// any other type.
CdxKeyType cdx_key_type_of(const Value& v);

// The stored key of a value for a tag of the given type and length: texts are cut or padded with
// blanks to key_len; a shorter text is kept as it is when `prefix` is true (a seek or scope
// value compares over its own length). Throws RuntimeError when the value's type does not fit.
std::string cdx_key_of(const Value& v, CdxKeyType type, size_t key_len, bool prefix = false);
// The same key written into out (whose room it takes).
void cdx_key_into(const Value& v, CdxKeyType type, size_t key_len, bool prefix, std::string& out);

}  // namespace platform::db
