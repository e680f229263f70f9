// Small text and number helpers of the toolkit: fitting texts to print columns, splitting texts
// into lines and at separators, trimming of memo texts, numbers with leading zeros, the sign
// and the two halves of an error number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform {

// ROWNAJ(cText, nWidth): the text without trailing blanks, right-aligned in width (a longer
// text keeps its first width characters). ROWNAJ_L: left-aligned (cut or padded).
// CENTR: the trimmed text centred in width (a longer one keeps its first width characters).
// A width of 0 or less gives "".
std::string rownaj(std::string_view text, int width);
std::string rownaj_l(std::string_view text, int width);
std::string centr(std::string_view text, int width);
// A formatted number right-aligned in a print column of width, never cut: its picture's
// thousands blanks give way when the digits need the room, and a number too wide even without
// them is a row of "*" of the width.
std::string fit_number(std::string_view formatted, int width);

// STRING2ARRAY(cText, nWidth, lWords): the text as lines of at most width characters. A line
// ends at CR LF, LF or CR always; with words, a line longer than the width is broken after the
// last blank that fits (a word longer than the width is cut) and the blanks at the break are
// dropped; without, lines are cut every width characters. Lines keep no trailing blanks. An
// empty text gives no lines; a width below 1 is taken as 1.
std::vector<std::string> string2array(std::string_view text, int width, bool words = true);

// TOKENLEFT(cText, cSeparators, n): the text before the n-th separator (any character of
// separators); the whole text when it holds fewer. TOKENRIGHT: the text after the n-th
// separator; "" when it holds fewer. n below 1 is taken as 1.
std::string tokenleft(std::string_view text, std::string_view separators, int n = 1);
std::string tokenright(std::string_view text, std::string_view separators, int n = 1);

// _ALLTRIM(x): a text or memo without blanks, tabs, CR and LF at both ends.
std::string alltrim_memo(std::string_view text);
// _EMPTY(x): EMPTY of the runtime, a text counting as empty when it holds only blanks, tabs,
// CR and LF.
bool empty_memo(const Value& v);

// STRZER(n, nWidth): the whole number (rounded) right-aligned in width with leading zeros; a
// negative number keeps its minus sign in front of the zeros. A number that does not fit gives
// width asterisks, as STR does.
std::string strzer(double n, int width);
// SIGNUM(x): -1, 0 or 1.
int signum(double x);
// NHIGH(n) / NLOW(n): the high and low byte of a 16-bit error number (258 -> 1 and 2).
int nhigh(double n);
int nlow(double n);

// DAJPICTUR(n): the picture ledger account numbers are shown through (the 14 characters of an
// account as they are stored).
std::string dajpictur(int n);

}  // namespace platform
