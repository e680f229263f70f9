// A short name as a fixed-size key for look-ups by name that cost no allocation: its first
// characters upper case (ASCII letters only; other bytes as they are) in two machine words,
// zero-padded, with the length in the last byte, so that two keys are equal exactly when the
// names are and compare as two words.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform {

struct NameKey {
    static constexpr size_t kMaxLength = 15;
    uint64_t lo = 0;
    uint64_t hi = 0;

    bool operator==(const NameKey&) const = default;
    bool empty() const { return lo == 0 && hi == 0; }
    // A spread of the key's bits over a 64-bit word (the top bits are the best).
    uint64_t hash() const {
        return (lo ^ (hi * 0x9E3779B97F4A7C15ull) ^ (hi >> 29)) * 0xD6E8FEB86659FD93ull;
    }
};

namespace detail {
// Each byte of w that is an ASCII lower-case letter, upper case (bytes 0x80 and up untouched).
inline uint64_t upper_ascii_word(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t high = 0x8080808080808080ull;
    const uint64_t low7 = w & ~high;
    const uint64_t ge_a = low7 + ones * (0x80 - 'a');  // high bit set where the byte >= 'a'
    const uint64_t gt_z = low7 + ones * (0x7F - 'z');  // high bit set where the byte > 'z'
    const uint64_t lower = ge_a & ~gt_z & ~w & high;   // ASCII (high bit clear) and a..z
    return w - (lower >> 2);                           // 0x80 >> 2 == 0x20 per such byte
}
}  // namespace detail

// The key of name, which must be at most NameKey::kMaxLength characters long. The bytes are
// read with few loads (those of a longer name overlapping) and never past the name's end.
inline NameKey make_name_key(std::string_view name) {
    const char* p = name.data();
    const size_t n = name.size();
    NameKey k;
    if constexpr (std::endian::native == std::endian::little) {
        auto load8 = [](const char* at) {
            uint64_t w;
            std::memcpy(&w, at, 8);
            return w;
        };
        auto load4 = [](const char* at) {
            uint32_t w;
            std::memcpy(&w, at, 4);
            return static_cast<uint64_t>(w);
        };
        if (n >= 8) {
            k.lo = load8(p);
            if (n > 8) {
                if (n >= 12) {
                    k.hi = load4(p + 8) | (load4(p + n - 4) << (8 * (n - 12)));
                } else {
                    // The 8 bytes ending at the name's end hold bytes 8 .. n-1 at their top.
                    k.hi = load8(p + n - 8) >> (8 * (16 - n));
                }
            }
        } else if (n >= 4) {
            k.lo = load4(p) | (load4(p + n - 4) << (8 * (n - 4)));
        } else if (n > 0) {
            k.lo = static_cast<unsigned char>(p[0]) |
                   (static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << (8 * (n / 2))) |
                   (static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << (8 * (n - 1)));
        }
        k.hi |= static_cast<uint64_t>(n) << 56;
    } else {
        unsigned char bytes[16] = {};
        std::memcpy(bytes, p, n);
        bytes[15] = static_cast<unsigned char>(n);
        std::memcpy(&k.lo, bytes, 8);
        std::memcpy(&k.hi, bytes + 8, 8);
    }
    k.lo = detail::upper_ascii_word(k.lo);
    k.hi = detail::upper_ascii_word(k.hi);
    return k;
}

}  // namespace platform
