/*
 * Turns typed values into the byte strings that index trees compare, and turns number and date
 * keys back into values. Dates pass through the number encoding, so one bit transform and its
 * inverse must stay in step. cdx_key_of picks the encoding once the value's type matches the
 * tag's; cdx_key_into gives the same bytes but builds character keys in the caller's buffer.
 */
#include "platform/db/cdx_key.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::db {

size_t cdx_fixed_key_len(CdxKeyType t) {
    switch (t) {
        case CdxKeyType::Numeric:
        case CdxKeyType::Date:
            return 8;
        case CdxKeyType::Logical:
            return 1;
        case CdxKeyType::Character:
            break;
    }
    // Zero means the type fixes no length: a character tag takes its length from its key
    // expression's value.
    return 0;
}

std::string cdx_encode_number(double d) {
    // Without this, -0 would be inverted to 7F FF.. and sort just below +0's 80 00.., giving equal
    // numbers different keys.
    if (d == 0) d = 0;  // -0 sorts with +0
    uint64_t bits = std::bit_cast<uint64_t>(d);
    // Inverting reverses the order of negatives, whose magnitude bits grow as the value falls: -2
    // gives 3F FF.., -1 gives 40 0F.., 1 gives BF F0...
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= uint64_t{1} << 63;
    std::string out(8, '\0');
    for (int i = 7; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
    return out;
}

double cdx_decode_number(std::string_view key) {
    uint64_t bits = 0;
    // A key shorter than 8 bytes reads as if zero bytes followed it; bytes past the eighth are
    // ignored.
    for (size_t i = 0; i < 8; ++i)
        bits = (bits << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    if (bits >> 63)
        bits &= ~(uint64_t{1} << 63);
    else
        bits = ~bits;
    return std::bit_cast<double>(bits);
}

std::string cdx_encode_date(Date d) {
    return cdx_encode_number(static_cast<double>(d.jd));
}

Date cdx_decode_date(std::string_view key) {
    return Date{static_cast<int32_t>(cdx_decode_number(key))};
}

CdxKeyType cdx_key_type_of(const Value& v) {
    switch (v.type()) {
        case Type::Character:
        case Type::Memo:
            return CdxKeyType::Character;
        case Type::Numeric:
            return CdxKeyType::Numeric;
        case Type::Date:
            return CdxKeyType::Date;
        case Type::Logical:
            return CdxKeyType::Logical;
        default:
            break;
    }
    throw RuntimeError("INDEX", std::string("a key cannot be of type ") + type_name(v.type()));
}

std::string cdx_key_of(const Value& v, CdxKeyType type, size_t key_len, bool prefix) {
    if (cdx_key_type_of(v) != type)
        throw RuntimeError("INDEX", std::string("key type mismatch: ") + type_name(v.type()));
    switch (type) {
        case CdxKeyType::Character: {
            std::string s = v.str();
            // With key_len 4, "ABCDEF" becomes "ABCD" even as a prefix, while "AB" gains two
            // blanks unless it is one.
            if (s.size() > key_len)
                s.resize(key_len);
            else if (!prefix)
                s.resize(key_len, ' ');
            return s;
        }
        case CdxKeyType::Numeric:
            return cdx_encode_number(v.num());
        case CdxKeyType::Date:
            return cdx_encode_date(v.date());
        case CdxKeyType::Logical:
            return v.log() ? "T" : "F";
    }
    return {};
}

void cdx_key_into(const Value& v, CdxKeyType type, size_t key_len, bool prefix, std::string& out) {
    // A mismatched type falls through to cdx_key_of, which throws before out is assigned.
    if (type == CdxKeyType::Character && cdx_key_type_of(v) == type) {
        // As cdx_key_of: cut to the key's length, or padded to it unless a prefix.
        const std::string& s = v.str();
        out.assign(s, 0, std::min(s.size(), key_len));
        if (!prefix && out.size() < key_len) out.resize(key_len, ' ');
        return;
    }
    out = cdx_key_of(v, type, key_len, prefix);
}

}  // namespace platform::db
