#include "platform/core/strings.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Strings, PaddingAndTrimming) {
    EXPECT_EQ(padl("ab", 5), "   ab");
    EXPECT_EQ(padr("ab", 5, '*'), "ab***");
    EXPECT_EQ(padc("ab", 5), " ab  ");
    EXPECT_EQ(padr("abcdef", 3), "abc");
    EXPECT_EQ(padl("abcdef", 3), "abc");
    EXPECT_EQ(padr("ab", -1), "");
    EXPECT_EQ(alltrim("  a b  "), "a b");
    EXPECT_EQ(ltrim("\t a "), "a ");
    EXPECT_EQ(rtrim(" a  "), " a");
    EXPECT_EQ(alltrim("    "), "");
}

TEST(Strings, SubstrLeftRight) {
    struct Case {
        int start, count;
        const char* want;
    };
    const Case cases[] = {
        {1, 3, "abc"}, {0, 2, "ab"}, {-2, -1, "ef"},  {-10, 2, "ab"},
        {7, 1, ""},    {6, 5, "f"},  {3, -1, "cdef"}, {2, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
        EXPECT_EQ(substr("abcdef", c.start, c.count), c.want);
    }
    EXPECT_EQ(left("abc", 5), "abc");
    EXPECT_EQ(left("abc", -1), "");
    EXPECT_EQ(right("abc", 2), "bc");
    EXPECT_EQ(right("abc", 9), "abc");
}

TEST(Strings, SearchAndReplace) {
    EXPECT_EQ(at("b", "abcb"), 2);
    EXPECT_EQ(rat("b", "abcb"), 4);
    EXPECT_EQ(at("", "abc"), 0);
    EXPECT_EQ(at("x", "abc"), 0);
    EXPECT_EQ(strtran("a.b.c.d", ".", ""), "abcd");
    EXPECT_EQ(strtran("a.b.c.d", ".", "--", 2), "a.b--c--d");
    EXPECT_EQ(strtran("a.b.c.d", ".", "-", 1, 1), "a-b.c.d");
    EXPECT_EQ(strtran("aaaa", "aa", "a"), "aa");
    EXPECT_EQ(strtran("abc", "", "x"), "abc");
    EXPECT_EQ(replicate("ab", 3), "ababab");
    EXPECT_EQ(replicate("ab", 0), "");
    EXPECT_EQ(space(3), "   ");
    EXPECT_THROW(replicate("ab", 2000000000), RuntimeError);
    EXPECT_THROW(space(2000000000), RuntimeError);
    EXPECT_EQ(upper_ascii("za`z\xa5"), "ZA`Z\xa5");
    EXPECT_EQ(lower_ascii("ZA`Z"), "za`z");
}

TEST(Strings, Empty) {
    EXPECT_TRUE(empty(Value("")));
    EXPECT_TRUE(empty(Value(" \t\r\n")));
    EXPECT_FALSE(empty(Value(" x")));
    EXPECT_TRUE(empty(Value::memo("  ")));
    EXPECT_TRUE(empty(Value(0)));
    EXPECT_FALSE(empty(Value(0.001)));
    EXPECT_TRUE(empty(Value(Date{})));
    EXPECT_FALSE(empty(Value(Date{2451545})));
    EXPECT_TRUE(empty(Value(false)));
    EXPECT_FALSE(empty(Value(true)));
    EXPECT_TRUE(empty(Value()));
    EXPECT_TRUE(empty(Value::array()));
    EXPECT_FALSE(empty(Value::array(1)));
}

TEST(Strings, MemoLines) {
    const std::string text = "Ala ma kota a kot ma Ale`\r\nKoniec\r\n\r\nabcdefghijklmnop";
    const char* want[] = {"Ala ma    ", "kota a kot", "ma Ale`   ", "Koniec    ",
                          "          ", "abcdefghij", "klmnop    "};
    ASSERT_EQ(mlcount(text, 10), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(memoline(text, 10, i + 1), want[i]) << i + 1;
    EXPECT_EQ(memoline(text, 10, 8), "");
    EXPECT_EQ(mlcount("", 10), 0);
    EXPECT_EQ(mlcount("abc\r\n", 10), 1);
    EXPECT_EQ(mlcount("0123456789\r\nx", 10), 2);  // a full line followed by its break
    EXPECT_EQ(mlcount("abc", 0), 0);
    EXPECT_EQ(mlcount("a\nb\rc", 5), 3);
}

TEST(Strings, Tokens) {
    EXPECT_EQ(token("KOD=\"12345\" ;x", "\"", 2), "12345");
    EXPECT_EQ(token("  one  two,three", "", 3), "three");
    EXPECT_EQ(numtoken("  one  two,three.", ""), 3);
    EXPECT_EQ(token("a;;c", ";", 2), "c");
    EXPECT_EQ(numtoken("a;;c", ";"), 2);
    // With empty fields counted.
    const std::string caps = "L.p.||Opakowanie|Mag|Cena|Ilos`c`||Wartos`c`|";
    EXPECT_EQ(numtoken(caps, "|", true), 9);
    EXPECT_EQ(token(caps, "|", 2, true), "");
    EXPECT_EQ(token(caps, "|", 3, true), "Opakowanie");
    EXPECT_EQ(token(caps, "|", 8, true), "Wartos`c`");
    EXPECT_EQ(token(caps, "|", 9, true), "");
    EXPECT_EQ(token(caps, "|", 10, true), "");
    EXPECT_EQ(token("line1\r\nline2", "\r\n", 1, true), "line1");
    EXPECT_EQ(numtoken("", ";", true), 0);
    EXPECT_EQ(token("abc", ";", 0), "");
}
