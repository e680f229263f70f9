#include "platform/text/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>
#include <vector>

namespace text = platform::text;

namespace {

// The 18 letters Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż in UTF-8.
const std::vector<std::string> kLettersUtf8 = {"Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż",
                                               "ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż"};

struct LetterSet {
    int cp;
    const char* name;
    unsigned char bytes[18];
};

// Published code charts of each standard (Mazovia: code page 437 with the Polish letters).
const LetterSet kSets[] = {
    {text::kMazovia,
     "Mazovia",
     {0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1,  //
      0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7}},
    {text::kLatin2,
     "CP852",
     {0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD,  //
      0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE}},
    {text::kIso88592,
     "ISO-8859-2",
     {0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF,  //
      0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF}},
    {text::kWin1250,
     "Windows-1250",
     {165, 198, 202, 163, 209, 211, 140, 143, 175,  //
      185, 230, 234, 179, 241, 243, 156, 159, 191}},
};

std::string bytes_of(const LetterSet& s) {
    return std::string((const char*)s.bytes, 18);
}

std::string all_bytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back((char)b);
    return s;
}

TEST(CodePage, EveryPolishLetterConvertsBothWays) {
    for (const auto& set : kSets) {
        SCOPED_TRACE(set.name);
        EXPECT_EQ(text::daj_pol(set.cp), bytes_of(set));
        for (size_t i = 0; i < 18; ++i) {
            SCOPED_TRACE(kLettersUtf8[i]);
            const std::string one(1, (char)set.bytes[i]);
            EXPECT_EQ(text::to_utf8(one, set.cp), kLettersUtf8[i]);
            EXPECT_EQ(text::from_utf8(kLettersUtf8[i], set.cp), one);
            // UTF-16LE: the code point of the letter, low byte first.
            const std::string u16 = text::to_utf16le(one, set.cp);
            ASSERT_EQ(u16.size(), 2u);
            EXPECT_EQ(text::from_utf16le(u16, set.cp), one);
            const std::string be = {u16[1], u16[0]};
            EXPECT_EQ(text::from_utf16be(be, set.cp), one);
        }
        // Between every pair of standards the letters change place by place.
        for (const auto& other : kSets) {
            EXPECT_EQ(text::_rt(bytes_of(set), set.cp, other.cp), bytes_of(other))
                << set.name << " -> " << other.name;
            EXPECT_EQ(text::_rt(bytes_of(set), text::daj_pol(set.cp), text::daj_pol(other.cp)),
                      bytes_of(other));
        }
        EXPECT_EQ(text::_rt(bytes_of(set), set.cp, text::kNoPolish), "ACELNOSZZacelnoszz");
    }
}

TEST(CodePage, NoPolishStandardUsesBaseLetters) {
    EXPECT_EQ(text::daj_pol(text::kNoPolish), "ACELNOSZZacelnoszz");
    EXPECT_EQ(text::from_utf8("Zażółć gęślą jaźń", text::kNoPolish), "Zazolc gesla jazn");
    // Plain letters are never taken for Polish ones.
    EXPECT_EQ(text::_rt("ZAZOLC", text::kNoPolish, text::kLatin2), "ZAZOLC");
    EXPECT_EQ(text::daj_pol(0), "");
    EXPECT_EQ(text::daj_pol(9), "");
    EXPECT_EQ(text::_rt("abc", 0, text::kLatin2), "abc");
}

TEST(CodePage, AllBytesRoundTripThroughUnicode) {
    const std::string all = all_bytes();
    for (const auto& set : kSets) {
        SCOPED_TRACE(set.name);
        std::set<char32_t> seen;
        for (int b = 0; b < 256; ++b) seen.insert(text::to_unicode((unsigned char)b, set.cp));
        EXPECT_EQ(seen.size(), 256u) << "two bytes share a character";
        EXPECT_EQ(text::from_utf8(text::to_utf8(all, set.cp), set.cp), all);
        EXPECT_EQ(text::from_utf16le(text::to_utf16le(all, set.cp), set.cp), all);
    }
}

// glibc's iconv is an independent witness of the generated tables.
TEST(CodePage, TablesAgreeWithIconv) {
    const struct {
        int cp;
        const char* iconv_name;
    } cases[] = {
        {text::kLatin2, "CP852"}, {text::kIso88592, "ISO-8859-2"}, {text::kWin1250, "CP1250"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iconv_name);
        iconv_t cd = iconv_open("UTF-8", c.iconv_name);
        ASSERT_NE(cd, (iconv_t)-1);
        int compared = 0;
        for (int b = 0; b < 256; ++b) {
            char in[1] = {(char)b};
            char out[8];
            char* pin = in;
            char* pout = out;
            size_t nin = 1, nout = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &pin, &nin, &pout, &nout) == (size_t)-1) continue;  // undefined byte
            EXPECT_EQ(text::to_utf8(std::string(1, (char)b), c.cp),
                      std::string(out, (size_t)(pout - out)))
                << "byte " << b;
            ++compared;
        }
        EXPECT_GE(compared, 251);
        iconv_close(cd);
    }
}

TEST(CodePage, MazoviaDiffersFromCp437OnlyInPolishLetters) {
    iconv_t cd = iconv_open("UTF-8", "CP437");
    ASSERT_NE(cd, (iconv_t)-1);
    const std::string polish = text::daj_pol(text::kMazovia);
    for (int b = 0x80; b < 0x100; ++b) {
        char in[1] = {(char)b};
        char out[8];
        char *pin = in, *pout = out;
        size_t nin = 1, nout = sizeof out;
        ASSERT_NE(iconv(cd, &pin, &nin, &pout, &nout), (size_t)-1);
        const bool is_polish = polish.find((char)b) != std::string::npos;
        const bool same = text::to_utf8(std::string(1, (char)b), text::kMazovia) ==
                          std::string(out, (size_t)(pout - out));
        // 0xA2 is o-acute in both.
        EXPECT_EQ(same, !is_polish || b == 0xA2) << "byte " << b;
    }
    iconv_close(cd);
}

TEST(CodePage, RtKeepsLengthAndTranslatesInOnePass) {
    const std::string all = all_bytes();
    for (const auto& a : kSets)
        for (const auto& b : kSets) EXPECT_EQ(text::_rt(all, a.cp, b.cp).size(), 256u);
    // 0x8F is Ą in Mazovia and Ć in 852: it is translated once, by its place in the source set.
    EXPECT_EQ(text::_rt("\x8F\x8D", text::kMazovia, text::kLatin2), "\xA4\x86");
    EXPECT_EQ(text::_rt("\xA4\x86", text::kLatin2, text::kMazovia), "\x8F\x8D");
    // A letter found twice in the source takes its first partner; a short target leaves the rest.
    EXPECT_EQ(text::_rt("ZZz", "ZZz", "12"), "11z");
    EXPECT_EQ(text::_rt("", "ab", "cd"), "");
}

TEST(CodePage, MalformedAndUnmappableInput) {
    const struct {
        const char* name;
        std::string in;
        int cp;
        std::string out;
    } cases[] = {
        {"euro sign missing in 852", "a€b", text::kLatin2, "a?b"},
        {"euro sign in 1250", "€", text::kWin1250, "\x80"},
        {"character outside the BMP", "x\xF0\x9F\x98\x80y", text::kLatin2, "x?y"},
        {"lone continuation byte", "a\x80z", text::kLatin2, "a?z"},
        {"truncated sequence", "a\xC5", text::kLatin2, "a?"},
        {"overlong slash", "\xC0\xAF", text::kLatin2, "??"},
        {"encoded surrogate", "\xED\xA0\x80", text::kLatin2, "???"},
        {"broken then ASCII",
         "\xC5"
         "A",
         text::kLatin2, "?A"},
        {"byte-order mark dropped",
         "\xEF\xBB\xBF"
         "ok",
         text::kLatin2, "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::from_utf8(c.in, c.cp), c.out) << c.name;
}

TEST(CodePage, Utf16) {
    // "Zażółć" in UTF-16LE with a byte-order mark.
    const std::string le(
        "\xFF\xFE"
        "Z\0a\0\x7C\x01\xF3\0\x42\x01\x07\x01",
        14);
    EXPECT_EQ(text::to_utf8(text::from_utf16le(le, text::kLatin2), text::kLatin2), "Zażółć");
    std::string be;
    for (size_t i = 0; i < le.size(); i += 2) be += std::string{le[i + 1], le[i]};
    EXPECT_EQ(text::from_utf16be(be, text::kIso88592), text::from_utf8("Zażółć", text::kIso88592));
    EXPECT_EQ(text::to_utf16le("Za\xBE", text::kLatin2), std::string("Z\0a\0\x7C\x01", 6));
    // A surrogate pair (outside every code page), an unpaired surrogate and a trailing odd byte.
    EXPECT_EQ(text::from_utf16le(std::string("\x3D\xD8\x00\xDE"
                                             "A\0",
                                             6),
                                 text::kLatin2),
              "?A");
    EXPECT_EQ(text::from_utf16le(std::string("\x00\xDC"
                                             "A\0",
                                             4),
                                 text::kLatin2),
              "?A");
    EXPECT_EQ(text::from_utf16le(std::string("\x00\xD8"
                                             "A\0",
                                             4),
                                 text::kLatin2),
              "?A");
    EXPECT_EQ(text::from_utf16le(std::string("A\0B", 3), text::kLatin2), "A?");
}

class DataCodePage : public ::testing::Test {
  protected:
    void TearDown() override { text::set_data_codepage(saved_); }
    int saved_ = text::data_codepage();
};

TEST_F(DataCodePage, SettingAndDefaults) {
    EXPECT_TRUE(text::set_data_codepage(text::kMazovia));
    EXPECT_EQ(text::data_codepage(), text::kMazovia);
    EXPECT_FALSE(text::set_data_codepage(0));
    EXPECT_FALSE(text::set_data_codepage(6));
    EXPECT_EQ(text::data_codepage(), text::kMazovia);
    EXPECT_EQ(text::utf82std("ł"), "\x92");
    EXPECT_EQ(text::std2utf8("\x92"), "ł");
    EXPECT_EQ(text::utf16le2std(std::string("\x42\x01", 2)), "\x92");
    EXPECT_EQ(text::utf16be2std(std::string("\x01\x42", 2)), "\x92");
    text::set_data_codepage(text::kLatin2);
    EXPECT_EQ(text::utf82std("ł"), "\x88");
}

TEST(CodePage, DefaultDataCodePageIs852) {
    // Holds when no test before has left another setting (fixtures restore theirs).
    EXPECT_EQ(text::data_codepage(), text::kLatin2);
}

}  // namespace
