// Numbering templates: how the printed number of a document (`nr_dowodu`) is laid out from its
// sequence number (`numer`), a text part the operator may type, and the document date.
//
// A template is a text (`DOKUMENT.szablon`) in which
//   a run of "*"      stands for the sequence number, written in decimal without leading zeros;
//   "!!!!" / "!!"     for the year of the date in four / two digits;
//   "@@"              for the month of the date in two digits;
//   a run of "&"      for the text part, as wide as the run at most;
// every other character stands for itself. A template without "*" ends with the number
// (an empty one is the number alone). So
// "FV ****/@@/!!!!" numbers the seventh invoice of February 2024 "FV 7/02/2024", and the van-sales
// template "****/A7/!!!!" gives "12/A7/2024". Equal inputs always give equal texts, and a text the
// template made is read back into the same number and text part.
//
// The routines that set and read the current number (_SZABL_NUM, _SZABL_TEKST, SZABL_GET,
// SZABL_READ) share one loaded state per process: the number and the text part last set.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/dates.h"
#include "platform/core/value.h"

namespace platform::suite {

// SZABL_ZLOZ(cTemplate, nNumber, cText, dDate): the number text of the template for the number,
// the text part and the date.
std::string szabl_zloz(std::string_view szablon, double numer, std::string_view tekst, Date data);

// RESET_SZABL(): the loaded number becomes 0 and the text part empty.
void reset_szabl();
// _SZABL_NUM(n) / _SZABL_TEKST(c): set the loaded number / text part.
void _szabl_num(double n);
void _szabl_tekst(std::string_view c);
// SZABL_READ(cTemplate, dDate): the number text of the loaded number and text part.
std::string szabl_read(std::string_view szablon, Date data);
// SZABL_NUM(cTemplate, cNumberText): the sequence number held in a number text; a text of
// digits alone is that number; 0 when the text does not follow the template.
double szabl_num(std::string_view szablon, std::string_view tekst_numeru);
// SZABL_TXT(cTemplate, cNumberText): the text part of a number text ("" when the template has
// none or the text does not follow it).
std::string szabl_txt(std::string_view szablon, std::string_view tekst_numeru);
// SZABL_GET(cTemplate, nRow, nCol, xNumber, dDate): loads the number (a number text, or a
// sequence number) and adds to the form's input list `getList` the fields of the number and of
// the text part at the given place, the template's fixed pieces shown between them; after the
// form was read, SZABL_READ gives the number typed.
void szabl_get(std::string_view szablon, int row, int col, const Value& numer, Date data);
// SZABL_GET's layout width: the columns its fields and fixed pieces take on the screen.
int szabl_width(std::string_view szablon);

}  // namespace platform::suite
