#include "platform/text/polish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace text = platform::text;

namespace {

const int kPages[] = {text::kMazovia, text::kLatin2, text::kIso88592, text::kWin1250};

class PolishInDataCodePage : public ::testing::Test {
  protected:
    void TearDown() override { text::set_data_codepage(saved_); }
    int saved_ = text::data_codepage();
};

TEST(BacktickText, DisplayFormInEveryCodePage) {
    const struct {
        const char* in;
        const char* utf8;
    } cases[] = {
        {"Pocza`tek", "Początek"},
        {"S`redni", "Średni"},
        {"L`an`cuch", "Łańcuch"},
        {"a`c`e`l`n`o`s`z`x`", "ąćęłńóśźż"},
        {"A`C`E`L`N`O`S`Z`X`", "ĄĆĘŁŃÓŚŹŻ"},
        {"Wyjs`cie, z`ro`dl`o, x`o`l`w", "Wyjście, źródło, żółw"},
        {"no backticks at all", "no backticks at all"},
        {"`lead, b` and trailing a`", "`lead, b` and trailing ą"},
        {"``", "``"},
        {"a``", "ą`"},
        {"", ""},
    };
    for (int cp : kPages) {
        for (const auto& c : cases) {
            const std::string out = text::_p(c.in, cp);
            EXPECT_EQ(text::to_utf8(out, cp), c.utf8) << c.in << " in code page " << cp;
        }
    }
    EXPECT_EQ(text::_p("Z`o`l`w X`aba", text::kNoPolish), "Zolw Zaba");
}

TEST_F(PolishInDataCodePage, DisplayFormFollowsDataCodePage) {
    text::set_data_codepage(text::kLatin2);
    EXPECT_EQ(text::_p("ge`s`"), "g\xA9\x98");
    // A byte of the code page written directly stays as it is.
    EXPECT_EQ(text::_p("\xA9"), "\xA9");
    text::set_data_codepage(text::kWin1250);
    EXPECT_EQ(text::_p("ge`s`"), "g\xEA\x9C");
}

// Sorting a list of words by their collation form gives the Polish dictionary order.
TEST(Collation, SortsWordsInPolishOrder) {
    const std::vector<std::string> words = {"Łódź", "Lodz", "Ząb", "Zab", "Żaba", "Źrebię", "ćma",
                                            "Cma",  "abc",  "ABC", "123", " x",   "Ósmy",   "Oset",
                                            "Ęta",  "Eta",  "Fa",  "ąb",  "b",    "Śnieg",  "Sz",
                                            "Ta",   "[x",   "{x",  "Nu",  "Ńa",   "Oa"};
    const std::vector<std::string> expected = {
        " x",   "123",  "[x",  "{x",    "abc",  "ABC",  "ąb",  "b",      "Cma",
        "ćma",  "Eta",  "Ęta", "Fa",    "Lodz", "Łódź", "Nu",  "Ńa",     "Oa",
        "Oset", "Ósmy", "Sz",  "Śnieg", "Ta",   "Zab",  "Ząb", "Źrebię", "Żaba"};
    for (int cp : kPages) {
        SCOPED_TRACE(cp);
        std::vector<std::pair<std::string, std::string>> keyed;
        for (const auto& w : words) {
            const std::string stored = text::from_utf8(w, cp);
            const std::string key = text::_pl(stored, cp);
            ASSERT_EQ(key.size(), stored.size());
            keyed.emplace_back(key, w);
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> got;
        for (const auto& k : keyed) got.push_back(k.second);
        EXPECT_EQ(got, expected);
    }
}

TEST(Collation, FoldsCaseOfEveryLetter) {
    for (int cp : kPages) {
        const std::string l = text::daj_pol(cp);
        EXPECT_EQ(text::_pl(l.substr(0, 9), cp), text::_pl(l.substr(9), cp)) << cp;
        EXPECT_EQ(text::_pl("ABCDEFGHIJKLMNOPQRSTUVWXYZ", cp),
                  text::_pl("abcdefghijklmnopqrstuvwxyz", cp));
    }
    EXPECT_EQ(text::_pl("Zolw", text::kNoPolish), text::_pl("ZOLW", text::kNoPolish));
}

TEST(Collation, ByteClassesKeepTheirPlaces) {
    const std::string digits_punct = " !\"#$%&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~\x7F";
    for (int cp :
         {text::kMazovia, text::kLatin2, text::kIso88592, text::kWin1250, text::kNoPolish}) {
        SCOPED_TRACE(cp);
        const unsigned char* t = text::collation_table(cp);
        const std::string polish = cp == text::kNoPolish ? "" : text::daj_pol(cp);
        auto is_letter = [&](int b) {
            return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                   polish.find((char)b) != std::string::npos;
        };
        int max_punct = -1, min_letter = 256, max_letter = -1, last_other = -1;
        for (int b = 0; b < 256; ++b) {
            EXPECT_NE(t[b], 0xFF);
            if (is_letter(b)) {
                min_letter = std::min(min_letter, (int)t[b]);
                max_letter = std::max(max_letter, (int)t[b]);
            } else if (b < 0x80) {
                EXPECT_GT((int)t[b], max_punct) << "ASCII order broken at " << b;
                max_punct = t[b];
            } else {
                EXPECT_GT((int)t[b], last_other) << "order of other bytes broken at " << b;
                last_other = t[b];
            }
        }
        EXPECT_LT(max_punct, min_letter);
        for (int b = 0x80; b < 256; ++b) {
            if (is_letter(b)) continue;
            EXPECT_GT((int)t[b], max_letter);
        }
        // Blanks, digits and ordinary punctuation are unchanged, so mixed keys read the same.
        EXPECT_EQ(text::_pl(" 0123456789-./", cp), " 0123456789-./");
        EXPECT_LT(text::_pl(digits_punct, cp), text::_pl("A", cp));
        // The form of plain ASCII text does not depend on the code page.
        EXPECT_EQ(text::_pl("Kowalski & S-ka 12", cp),
                  text::_pl("Kowalski & S-ka 12", text::kLatin2));
    }
}

TEST_F(PolishInDataCodePage, CollationUsesDataCodePage) {
    for (int cp : kPages) {
        text::set_data_codepage(cp);
        const std::string l = text::daj_pol(cp);
        EXPECT_EQ(text::_pl(l), text::_pl(l, cp));
        // In place, every byte as _pl gives it.
        std::string all;
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
        std::string in_place = all;
        text::pl_in_place(in_place);
        EXPECT_EQ(in_place, text::_pl(all, cp)) << cp;
    }
}

TEST(Case, PolishLettersInEveryCodePage) {
    for (int cp : kPages) {
        const std::string l = text::daj_pol(cp);
        const std::string big = l.substr(0, 9), small = l.substr(9);
        EXPECT_EQ(text::_upper("abc xyz " + small + " 123", cp), "ABC XYZ " + big + " 123");
        EXPECT_EQ(text::_lower("ABC XYZ " + big + " 123", cp), "abc xyz " + small + " 123");
    }
    // Other accented letters and signs stay (852: 0x82 e-acute, 0xCD frame line).
    EXPECT_EQ(text::_upper("\x82\xCD", text::kLatin2), "\x82\xCD");
    EXPECT_EQ(text::_upper("zolw", text::kNoPolish), "ZOLW");
}

TEST_F(PolishInDataCodePage, CaseUsesDataCodePage) {
    text::set_data_codepage(text::kMazovia);
    EXPECT_EQ(text::_upper("\x86\x92"), "\x8F\x9C");  // ął -> ĄŁ
    EXPECT_EQ(text::_lower("\x8F\x9C"), "\x86\x92");
    text::set_data_codepage(text::kLatin2);
    EXPECT_EQ(text::_upper("\x86"), "\x8F");  // ć -> Ć in 852
}

TEST(TextToAscii, ThreeDigitCodes) {
    EXPECT_EQ(text::texttoascii("abc"), "097098099");
    EXPECT_EQ(text::texttoascii(""), "");
    EXPECT_EQ(text::texttoascii(std::string("\0\xFF\x09", 3)), "000255009");
    EXPECT_EQ(text::texttoascii("1234567890123").size(), 39u);
}

TEST(XmlSpecialCharacters, EscapeAndUndo) {
    EXPECT_EQ(text::xmlznspec("a<b & \"c\" 'd'>", false),
              "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");
    const std::string samples[] = {"", "plain", "&amp;", "<<&>>", "&#261; & ; &", "a&b;c"};
    for (const auto& s : samples)
        EXPECT_EQ(text::xmlznspec(text::xmlznspec(s, false), true), s) << s;
    // One pass: an escaped reference comes back as the reference, not as the character.
    EXPECT_EQ(text::xmlznspec("&amp;lt;", true), "&lt;");
    EXPECT_EQ(text::xmlznspec("&unknown; &; & &#; &#xZZ; &#0;", true),
              "&unknown; &; & &#; &#xZZ; &#0;");
}

TEST_F(PolishInDataCodePage, XmlNumericReferencesUseDataCodePage) {
    text::set_data_codepage(text::kLatin2);
    EXPECT_EQ(text::xmlznspec("&#261;&#x142;&#65;&#8364;", true),
              "\xA5\x88"
              "A&#8364;");
}

TEST(PolishKeyboard, SwitchReportsPreviousSetting) {
    const bool was = text::e_polznak();
    EXPECT_TRUE(was);  // on by default
    EXPECT_TRUE(text::e_polznak(false));
    EXPECT_FALSE(text::e_polznak());
    EXPECT_FALSE(text::e_polznak(true));
    EXPECT_TRUE(text::e_polznak());
}

}  // namespace
