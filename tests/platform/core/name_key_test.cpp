#include "platform/core/name_key.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// The key as plainly as it can be made: the bytes copied into 16 zeroed ones, the length in
// the last, ASCII lower-case letters made upper case.
NameKey plain_key(std::string_view name) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, name.data(), name.size());
    for (size_t i = 0; i < name.size(); ++i)
        if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<unsigned char>(bytes[i] - 32);
    bytes[15] = static_cast<unsigned char>(name.size());
    NameKey k;
    std::memcpy(&k.lo, bytes, 8);
    std::memcpy(&k.hi, bytes + 8, 8);
    return k;
}

// Every length up to the longest, with bytes of every kind (the letters' neighbours in the
// code table and national letters included), read from the end of a buffer so that a read past
// the name would show under the address checker.
TEST(NameKey, EqualsThePlainKeyForEveryLengthAndByte) {
    std::mt19937 rng(7);
    const std::string alphabet = std::string("@AZ[`az{_09 \x80\xa5\xc1\xe1\xff") + '\0';
    for (size_t n = 0; n <= NameKey::kMaxLength; ++n)
        for (int round = 0; round < 300; ++round) {
            std::string name(n, ' ');
            for (char& c : name)
                c = round % 2 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
            auto tail = std::make_unique<char[]>(n);
            std::memcpy(tail.get(), name.data(), n);
            const NameKey k = make_name_key(std::string_view(tail.get(), n));
            const NameKey want = plain_key(name);
            ASSERT_EQ(k.lo, want.lo) << n << " [" << name << "]";
            ASSERT_EQ(k.hi, want.hi) << n << " [" << name << "]";
        }
    EXPECT_EQ(make_name_key("Sp_Ceny"), make_name_key("SP_CENY"));
    EXPECT_FALSE(make_name_key("a{") == make_name_key("A["));
    EXPECT_FALSE(make_name_key(std::string_view("AB\0", 3)) == make_name_key("AB"));
}

}  // namespace
}  // namespace platform
