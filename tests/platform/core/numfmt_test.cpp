#include "platform/core/numfmt.h"

#include <gtest/gtest.h>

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

TEST(ToDisplay, EachType) {
    EXPECT_EQ(to_display(Value(12)), "        12");
    EXPECT_EQ(to_display(Value(1.5, 6, 2)), "  1.50");
    EXPECT_EQ(to_display(Value(make_date(2000, 1, 1))), "01.01.2000");
    EXPECT_EQ(to_display(Value(true)), ".T.");
    EXPECT_EQ(to_display(Value(false)), ".F.");
    EXPECT_EQ(to_display(Value()), "NIL");
    EXPECT_EQ(to_display(Value("x ")), "x ");
}
