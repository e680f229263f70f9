// Polish text in the data code page: the display form of backtick texts (_P), the collation form
// of index keys (_PL), case change with Polish letters (_UPPER, _LOWER) and small text helpers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/codepage.h"

namespace platform::text {

// _P: the display form of a text whose Polish letters are written as base letter + backtick
// (a` c` e` l` n` o` s` z` x` and capitals; x` is ż, z` is ź): each such pair becomes the letter
// of the code page (standard 4: the base letter alone). Any other backtick and every other byte
// stay, so a text without backticks comes back unchanged.
std::string _p(std::string_view text);          // in the data code page
std::string _p(std::string_view text, int cp);  // in code page cp

// _PL: the collation form used in every index key, one byte out per byte in. See polish.cpp for
// the byte table. Letters fold case and sort A Ą B C Ć D E Ę ... Z Ź Ż; digits, blanks and
// punctuation keep their ASCII order below the letters; other bytes follow the letters in
// their own order. No output byte is 0xFF.
std::string _pl(std::string_view text);          // input in the data code page
std::string _pl(std::string_view text, int cp);  // input in code page cp
// The 256-byte table behind _pl for code page cp (for callers that build keys in place).
const unsigned char* collation_table(int cp);
// _pl of a text in the data code page, put in place of the text (a key built in one string).
void pl_in_place(std::string& text);

// _UPPER / _LOWER: ASCII letters and the 18 Polish letters change case; other bytes stay.
std::string _upper(std::string_view text);
std::string _upper(std::string_view text, int cp);
std::string _lower(std::string_view text);
std::string _lower(std::string_view text, int cp);

// TEXTTOASCII: each byte as its code (0..255) in three decimal digits ("abc" -> "097098099").
std::string texttoascii(std::string_view text);

// XMLZNSPEC: with decode false, & < > " ' become &amp; &lt; &gt; &quot; &apos;. With decode true
// those references, and numeric references (&#261; &#x105;) of characters the data code page
// has, become the characters again; anything else stays as written. Decoding what was encoded
// gives the text back.
std::string xmlznspec(std::string_view text, bool decode = false);

// E_POLZNAK: switches Polish letters on keyboard and screen on or off; without an argument only
// reports. Returns the setting before the call. On by default.
bool e_polznak(std::optional<bool> on = std::nullopt);

}  // namespace platform::text
