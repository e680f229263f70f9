#include "platform/core/numfmt.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dates.h"

using namespace platform;

TEST(ERound, HalvesRoundAwayFromZeroOnTheDecimalValue) {
    struct Case {
        double x;
        int dec;
        double want;
    };
    const Case cases[] = {
        {2.675, 2, 2.68},
        {1.005, 2, 1.01},
        {0.125, 2, 0.13},
        {-1.005, 2, -1.01},
        {-2.5, 0, -3},
        {2.5, 0, 3},
        {0.5, 0, 1},
        {0.49999, 0, 0},
        {1.115, 2, 1.12},
        {1234.5, -1, 1230},
        {1235, -1, 1240},
        {1250, -2, 1300},
        {-1250, -2, -1300},
        {49, -2, 0},
        {51, -2, 100},
        {0, 2, 0},
        {12.344999, 2, 12.34},
        {1e17, 2, 1e17},
        {123456789012.345, 2, 123456789012.35},
        // computed values whose binary form lies just under the half
        {0.2675 * 10, 2, 2.68},
        {1.15 * 100, 0, 115},
        {4.35 * 100, 0, 435},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " to " + std::to_string(c.dec));
        EXPECT_EQ(e_round(c.x, c.dec), c.want);
    }
}

namespace {

// Rounding by the decimal digits alone: the fifteen significant digits of x, half away from
// zero at the given decimals, the kept digits read back as a decimal text.
double rounded_by_digits(double x, int decimals) {
    if (!std::isfinite(x) || x == 0.0) return x;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    const int exp10 = std::stoi(text.substr(e + 1));
    const int keep = exp10 + decimals + 1;
    if (keep >= static_cast<int>(digits.size())) return x;
    const double sign = x < 0 ? -1.0 : 1.0;
    if (keep < 0) return 0.0 * sign;
    long long mant = keep == 0 ? 0 : std::stoll(digits.substr(0, static_cast<size_t>(keep)));
    if (digits[static_cast<size_t>(keep)] >= '5') ++mant;
    if (mant == 0) return 0.0;
    const std::string back = std::to_string(mant) + "e" + std::to_string(-decimals);
    double d = 0;
    std::from_chars(back.data(), back.data() + back.size(), d);
    return sign * d;
}

}  // namespace

// Values already on their decimals (read from fields, whole amounts) and values between them,
// against the rounding of the decimal digits alone, bit for bit.
TEST(ERound, EqualsTheRoundingOfTheDecimalDigitsBitForBit) {
    std::mt19937_64 gen(37);
    std::vector<std::pair<double, int>> cases;
    for (int dec = 0; dec <= 6; ++dec) {
        for (int i = 0; i < 4000; ++i) {
            // A decimal text of up to fifteen digits with dec decimals, as a field holds it.
            const int digits = 1 + static_cast<int>(gen() % 15);
            long long whole = static_cast<long long>(gen() % 1000000000000000ull);
            long long limit = 1;
            for (int k = 0; k < digits; ++k) limit *= 10;
            whole %= limit;
            if (gen() & 1) whole = -whole;
            std::string text = std::to_string(std::llabs(whole));
            if (dec > 0) {
                if (static_cast<int>(text.size()) <= dec)
                    text.insert(0, static_cast<size_t>(dec + 1 - static_cast<int>(text.size())), '0');
                text.insert(text.size() - static_cast<size_t>(dec), 1, '.');
            }
            double x = 0;
            std::from_chars(text.data(), text.data() + text.size(), x);
            if (whole < 0) x = -x;
            for (int d : {dec, dec + 1, dec - 1, 2}) cases.push_back({x, d});
            // Computed amounts near it: products, sums and halves.
            cases.push_back({x * 1.23, dec});
            cases.push_back({x / 3, dec});
            cases.push_back({x + 0.005, 2});
            cases.push_back({x * 0.01, 2});
        }
    }
    // Doubles of every magnitude, with their neighbours.
    for (int i = 0; i < 20000; ++i) {
        const double m = std::ldexp(static_cast<double>(gen() >> 11), -53);
        const double x = m * std::pow(10.0, static_cast<int>(gen() % 40) - 20);
        const int dec = static_cast<int>(gen() % 18) - 2;
        for (double y : {x, -x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)})
            cases.push_back({y, dec});
    }
    // The edges of fifteen digits and of the powers the check scales by.
    for (double x : {999999999999999.0, 99999999999999.9, 9999999999999.99, 1e15, 1e15 + 2,
                     123456789012.345, 0.005, 0.015, 0.045, 1.005, 2.675, 1e-7, 5e-16, 4.35})
        for (int dec = -2; dec <= 16; ++dec) {
            cases.push_back({x, dec});
            cases.push_back({-x, dec});
        }
    size_t differing = 0;
    for (const auto& [x, dec] : cases) {
        const double got = e_round(x, dec), want = rounded_by_digits(x, dec);
        if (std::memcmp(&got, &want, sizeof got) != 0 && ++differing <= 10)
            ADD_FAILURE() << std::setprecision(17) << x << " to " << dec << ": " << got
                          << ", by the digits " << want;
    }
    EXPECT_EQ(differing, 0u) << "of " << cases.size();
}

TEST(ERound, IntTruncatesTowardZero) {
    EXPECT_EQ(e_int(2.9), 2);
    EXPECT_EQ(e_int(-2.9), -2);
    EXPECT_EQ(e_int(-0.1), 0);
}

TEST(Str, WidthDecimalsAndOverflow) {
    struct Case {
        double n;
        int width, dec;
        const char* want;
    };
    const Case cases[] = {
        {12, 10, 0, "        12"},
        {-12.5, 10, 0, "       -13"},
        {2.675, 8, 2, "    2.68"},
        {1.005, 6, 2, "  1.01"},
        {-0.001, 6, 2, "  0.00"},  // no negative zero
        {123456, 5, 0, "*****"},
        {99999.995, 8, 2, "********"},
        {99999.994, 8, 2, "99999.99"},
        {-1234, 4, 0, "****"},
        {0.5, 1, 0, "1"},
        {1234567890123.45, 16, 2, "1234567890123.45"},
        // Whole numbers (a key's warehouse, a price of whole zlotys), signs and zeros.
        {7, 3, 0, "  7"},
        {0, 13, 2, "         0.00"},
        {-0.0, 5, 2, " 0.00"},
        {-12, 7, 2, " -12.00"},
        {15, 13, 2, "        15.00"},
        {1000, 3, 0, "***"},
        {-100, 4, 0, "-100"},
        {999999999999999, 15, 0, "999999999999999"},
        {-999999999999999, 19, 2, "-999999999999999.00"},
        {1e15, 16, 0, "1000000000000000"},
        {3, 0, 1, "3.0"},
        {4, 62, 61, "4.000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(str(c.n, c.width, c.dec), c.want);
    }
    EXPECT_EQ(str(Value(3.14159, 8, 3)), "   3.142");
    EXPECT_EQ(str(Value(7)), "         7");
    EXPECT_THROW(str(Value("7")), RuntimeError);
}

TEST(Val, LeadingNumericPart) {
    struct Case {
        const char* s;
        double want;
        int dec;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"   ", 0, 0},
        {"abc", 0, 0},
        {"  12", 12, 0},
        {"12abc", 12, 0},
        {"-3.25xyz", -3.25, 2},
        {"+7", 7, 0},
        {"1.", 1, 0},
        {".5", 0.5, 1},
        {"1 2", 1, 0},
        {"-", 0, 0},
        {"1,5", 1, 0},
        {"00123.100", 123.1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(val(c.s), c.want);
        Value v = val_value(c.s);
        EXPECT_EQ(v.num(), c.want);
        EXPECT_EQ(v.decimals(), c.dec);
    }
}

TEST(Transform, NumberPictures) {
    struct Case {
        double n;
        const char* pic;
        const char* want;
    };
    const Case cases[] = {
        {1234567.891, "999999999999.99", "     1234567.89"},
        {1234567.891, "999 999 999 999.99", "      1 234 567.89"},
        {-1234567.891, "999 999 999 999.99", "     -1 234 567.89"},
        {5, "999 999 999 999.99", "              5.00"},
        {0.5, "99.99", " 0.50"},
        {-0.5, "99.99", "-0.50"},
        {123.456, "99.99", "**.**"},
        {-12, "99", "**"},
        {42, "9999", "  42"},
        {1234567.5, "9,999,999.99", "1,234,567.50"},
        {4567.5, "9,999,999.99", "    4,567.50"},
        {1234567.5, "@E 9,999,999.99", "1.234.567,50"},
        {0, "@Z 9999.99", "       "},
        {12, "@Z 9999.99", "  12.00"},
        {5, "#####", "    5"},
        {12345, "@R 99-999", "12-345"},
        {2.675, "9.99", "2.68"},
        {-5, "@( 9999", "  (5)"},
        {7, "@B 9999", "7   "},
        // The minus stands next to the first digit, not across a blank of the picture.
        {-631.58, "999 999.99", "   -631.58"},
        {-1631.58, "999 999.99", " -1 631.58"},
        {-631.58, "9,999.99", " -631.58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pic);
        EXPECT_EQ(transform(Value(c.n), c.pic), c.want);
    }
}

TEST(Transform, TextsDatesLogicals) {
    struct Case {
        Value v;
        const char* pic;
        const char* want;
    };
    const Case cases[] = {
        {Value("ala ma kota"), "@!", "ALA MA KOTA"},
        {Value("ala ma kota"), "@S6", "ala ma"},
        {Value("ala ma kota"), "@!S3", "ALA"},
        {Value("ab"), "XXXX", "ab  "},
        {Value("abcdef"), "XXX", "abc"},
        {Value("abc"), "!XX", "Abc"},
        {Value("00950"), "@R 99-999", "00-950"},
        {Value("00950"), "99-999", "00-50 "},
        {Value("abc"), "@K", "abc"},
        {Value("abc"), "", "abc"},
        {Value(make_date(2024, 2, 29)), "", "29.02.2024"},
        {Value(make_date(2024, 2, 29)), "@E", "29.02.2024"},
        {Value(Date{}), "", "  .  .    "},
        {Value(true), "", "T"},
        {Value(false), "Y", "N"},
        {Value(true), "Y", "Y"},
        {Value(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pic);
        EXPECT_EQ(transform(c.v, c.pic), c.want);
    }
    EXPECT_EQ(transform(Value(3.5, 10, 2), ""), "      3.50");
    EXPECT_EQ(transform(Value(3.5, 10, 2), "@E"), "      3,50");
    EXPECT_THROW(transform(Value::array(), "X"), RuntimeError);
}

// Under "@R" the value's characters fill the template's places and its literals are put between
// them; a text that already holds every literal in its place, as long as the template, is
// shown as it stands (a postal code kept with its hyphen). Any other text keeps the insertion.
TEST(Transform, InsertingPictureOverATextThatHoldsItsLiterals) {
    struct Case {
        const char* text;
        const char* pic;
        const char* want;
    };
    const Case cases[] = {
        {"20001", "@R 99-999", "20-001"},
        {"20-001", "@R 99-999", "20-001"},
        {"20-001    ", "@R 99-999", "20-001"},  // as a wider field keeps it
        {"20001", "@R 99-999 ", "20-001 "},
        {"20-001", "@R 99-999 ", "20-001 "},
        {"", "@R 99-999", "  -   "},
        {"      ", "@R 99-999 ", "  -    "},
        {"2000", "@R 99-999", "20-00 "},
        {"20-00", "@R 99-999", "20--00"},    // short: the hyphen is a character of the code
        {"20-0011", "@R 99-999", "20--00"},  // long
        {"2-0001", "@R 99-999", "2--000"},   // another character at the literal's place
        {"20 001", "@R 99-999", "20- 00"},
        {"1234567890", "@R 999-999-99-99", "123-456-78-90"},
        {"123-456-78-90", "@R 999-999-99-99", "123-456-78-90"},
        {"123-456-7890", "@R 999-999-99-99", "123--45-6--78"},
        {"123 456 78 90", "@R 999-999-99-99", "123- 45-6 -78"},
        {"abcd", "@R !!-!!", "AB-CD"},
        {"ab-cd", "@R !!-!!", "ab-cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pic);
        EXPECT_EQ(transform(Value(c.text), c.pic), c.want);
    }
    EXPECT_EQ(transform(Value(20001), "@R 99-999"), "20-001");
}

TEST(ToDisplay, EachType) {
    EXPECT_EQ(to_display(Value(12)), "        12");
    EXPECT_EQ(to_display(Value(1.5, 6, 2)), "  1.50");
    EXPECT_EQ(to_display(Value(make_date(2000, 1, 1))), "01.01.2000");
    EXPECT_EQ(to_display(Value(true)), ".T.");
    EXPECT_EQ(to_display(Value(false)), ".F.");
    EXPECT_EQ(to_display(Value()), "NIL");
    EXPECT_EQ(to_display(Value("x ")), "x ");
}

// The locale-free readers and writers give the C locale's forms whatever the process's locale:
// the test binaries run under pl_PL.UTF-8, whose decimal separator is the comma.
TEST(LocaleFreeNumbers, ReadAsTheCLocaleReads) {
    struct Case {
        const char* text;
        double value;
        size_t used;
    };
    const Case cases[] = {
        {"500.25", 500.25, 6},   {"  -615.31xyz", -615.31, 9}, {"+2.5", 2.5, 4},
        {"1e3", 1000, 3},        {"3,50", 3, 1},               {".5", 0.5, 2},
        {"abc", 0, 0},           {"", 0, 0},                   {"-", 0, 0},
        {"+-1", 0, 0},           {"\t\n7", 7, 3},              {"1e-400", 0, 6},
    };
    for (const Case& c : cases) {
        size_t used = 99;
        EXPECT_EQ(read_number(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_TRUE(std::isinf(read_number("1e400")));
    double d = 0;
    EXPECT_TRUE(parse_number("12.345", d));
    EXPECT_EQ(d, 12.345);
    for (const char* bad : {"12.3 ", "12,3", "", "1.2.3", "x1"}) EXPECT_FALSE(parse_number(bad, d)) << bad;
}

TEST(LocaleFreeNumbers, WriteAsTheCLocaleWrites) {
    EXPECT_EQ(printf_number(3.5, 'f', 2), "3.50");
    EXPECT_EQ(printf_number(-0.125, 'f', 0), "-0");
    EXPECT_EQ(printf_number(1234.5, 'e', 3), "1.234e+03");
    EXPECT_EQ(printf_number(0.1, 'g', 15), "0.1");
    EXPECT_EQ(printf_number(1e20, 'g', 15), "1e+20");
    EXPECT_EQ(printf_number(2.0 / 3, 'f', 10), "0.6666666667");
}

// Every test binary runs under a Polish station's locale (the tests' main), so that a number
// read or written through the C library's locale shows as a failure somewhere.
TEST(LocaleFreeNumbers, TheTestsRunUnderThePolishDecimalComma) {
    const char* wanted = std::getenv("ZEL_TEST_LOCALE");
    if (wanted && *wanted) GTEST_SKIP() << "ZEL_TEST_LOCALE=" << wanted;
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1,5");
    EXPECT_EQ(printf_number(1.5, 'f', 1), "1.5");
    EXPECT_EQ(read_number("1.5"), 1.5);
}

// A plain decimal of an outside file: what each reader takes as a number before its own range.
TEST(LocaleFreeNumbers, PlainDecimalsOnly) {
    const std::pair<const char*, double> good[] = {{"12.345", 12.345}, {"-2", -2}, {".5", 0.5},
                                                   {"7.", 7},          {"0", 0}};
    for (const auto& [text, want] : good) {
        double d = -1;
        EXPECT_TRUE(parse_plain_decimal(text, d)) << text;
        EXPECT_EQ(d, want) << text;
    }
    for (const char* bad : {"", "-", ".", "+1", " 1", "1 ", "1e3", "0x10", "inf", "NaN", "2,5",
                            "1.2.3", "--1", "1-"}) {
        double d = -1;
        EXPECT_FALSE(parse_plain_decimal(bad, d)) << bad;
        EXPECT_EQ(d, -1) << bad;
    }
}
