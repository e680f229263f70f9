// The runtime's text functions on single-byte texts (positions are 1-based).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

// PADL/PADR/PADC: fit to n characters (cut or fill); n <= 0 gives "".
std::string padl(std::string_view s, int n, char fill = ' ');
std::string padr(std::string_view s, int n, char fill = ' ');
std::string padc(std::string_view s, int n, char fill = ' ');

// ALLTRIM/LTRIM/RTRIM: blanks (and for LTRIM/ALLTRIM also tabs, CR and LF at the start).
std::string alltrim(std::string_view s);
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);

// SUBSTR(s, start, count): start 0 is taken as 1, a negative start counts from the end,
// a start past the end gives ""; count < 0 means to the end.
std::string substr(std::string_view s, int start, int count = -1);
std::string left(std::string_view s, int n);
std::string right(std::string_view s, int n);

// STRTRAN: replaces occurrences of `from` by `to`, from the start-th occurrence on, at most
// count of them (count < 0: all).
std::string strtran(std::string_view s, std::string_view from, std::string_view to = {},
                    int start = 1, int count = -1);

// AT/RAT: 1-based position of the first/last occurrence of needle; 0 when absent or empty.
int at(std::string_view needle, std::string_view hay);
int rat(std::string_view needle, std::string_view hay);
// The `$` operator: true when needle occurs in hay (an empty needle never does).
bool contains(std::string_view needle, std::string_view hay);

std::string replicate(std::string_view s, int n);
std::string space(int n);
// UPPER/LOWER of the letters a-z only (national letters are handled by the text layer).
std::string upper_ascii(std::string_view s);
std::string lower_ascii(std::string_view s);
inline char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// Whether a and b are the same text with the case of a-z ignored (no string made).
inline bool same_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    return true;
}

// EMPTY: "" or only blanks/tabs/CR/LF, 0, the empty date, .F., nil, an empty array.
// Pass a Value: given a std::string, unqualified lookup picks std::empty (length zero) instead.
bool empty(const Value& v);

// MLCOUNT and MEMOLINE: a text broken into lines of width, at blanks where possible
// (a word longer than the width is cut), at CR LF / LF always; lines are padded to width.
int mlcount(std::string_view text, int width);
std::string memoline(std::string_view text, int width, int line);

// TOKEN: the n-th token of s (1-based), tokens separated by any character of delims; "" when
// absent. By default runs of separators count as one and leading or trailing separators give no
// token; with keep_empty every separator ends a field, so "a||c" holds an empty second field and
// a trailing separator an empty last one. Empty delims take the runtime's default separators
// (blank, tab, CR, LF, FF, NUL, 0x1A and , . ; : ! ? / \ < > ( ) # & % + - *).
std::string token(std::string_view s, std::string_view delims, int n, bool keep_empty = false);
// NUMTOKEN: how many tokens s holds (under the same rules).
int numtoken(std::string_view s, std::string_view delims, bool keep_empty = false);

}  // namespace platform
