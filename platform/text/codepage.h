// Code pages of Polish text: the single-byte letter standards, the data code page setting, the
// letter sets of DAJ_POL and the letter translation _RT, and conversions to and from UTF-8 and
// UTF-16.
//
// Text inside the program is single-byte, in the data code page (the data folder's p_pol,
// code page 852 unless the folder says otherwise). UTF-8 and UTF-16 exist only at the edges.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// Letter standards, numbered as DAJ_POL and p_pol number them; Windows-1250 has no number there
// and gets 5 here (the formats that use it name it themselves).
inline constexpr int kMazovia = 1;
inline constexpr int kLatin2 = 2;  // code page 852
inline constexpr int kIso88592 = 3;
inline constexpr int kNoPolish = 4;  // Polish letters written as their base letters
inline constexpr int kWin1250 = 5;

// True for 1..5.
bool valid_codepage(int cp);

// The data code page (p_pol); kLatin2 until set.
int data_codepage();
// Sets the data code page; an unknown number is refused (false) and the setting kept.
bool set_data_codepage(int cp);

// DAJ_POL: the 18 Polish letters of standard n, in the order
//   Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż
// (standard 4 gives "ACELNOSZZacelnoszz"); an unknown standard gives the empty text, so that a
// translation with it changes nothing.
std::string daj_pol(int n);

// _RT: each byte of text found in from is replaced by the byte at the same position in to (the
// first position when it occurs more than once); a byte without a partner in to, and every other
// byte, stays. One pass, so a replaced byte is not looked at again; the length never changes.
std::string _rt(std::string_view text, std::string_view from, std::string_view to);
// The same between two standards: the 18 letters of from become those of to. Nothing changes
// when both are the same or when from is 4 (plain letters are not taken for Polish ones).
std::string _rt(std::string_view text, int from, int to);

// Byte -> Unicode code point in code page cp (every byte has one; standard 4 reads like 852 above
// 0x7F, should such bytes occur). An unknown cp reads as the data code page.
char32_t to_unicode(unsigned char byte, int cp);
// Unicode code point -> byte in code page cp; false when cp has no such character. Standard 4
// takes the Polish letters as their base letters.
bool from_unicode(char32_t u, int cp, unsigned char& out);

// Single-byte text in cp -> UTF-8.
std::string to_utf8(std::string_view text, int cp);
// UTF-8 -> single-byte text in cp. Characters cp does not have, and malformed sequences
// (one per bad byte), become '?'. A byte-order mark at the start is dropped.
std::string from_utf8(std::string_view utf8, int cp);
// The same for text that must arrive whole (names typed outside the program): nullopt when a
// character is missing from cp or malformed; that first character (as written) goes to *bad.
std::optional<std::string> from_utf8_exact(std::string_view utf8, int cp,
                                           std::string* bad = nullptr);
// Single-byte text in cp -> UTF-16 little-endian bytes (no byte-order mark).
std::string to_utf16le(std::string_view text, int cp);
// UTF-16 bytes -> single-byte text in cp. Unmappable characters, unpaired surrogates and a
// trailing odd byte become '?'. A byte-order mark at the start is dropped.
std::string from_utf16le(std::string_view bytes, int cp);
std::string from_utf16be(std::string_view bytes, int cp);

// The toolkit's names for the same conversions on the data code page.
std::string std2utf8(std::string_view text);      // STD2UTF8
std::string utf82std(std::string_view utf8);      // UTF82STD
std::string utf16le2std(std::string_view bytes);  // UTF16LE2STD
std::string utf16be2std(std::string_view bytes);  // UTF16BE2STD

}  // namespace platform::text
