// Naming one stored document by its printed number: the number entry window, its existence
// check, and the fitting of a number into the picker's number column.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace print {

// WPIS_NR(xx, yy, _d, _rok_mies, _d_od, znak_okresu): the window "Wpisz numer" at row xx around
// column yy, laid out by the numbering template of the caller's kind _dokument; the template's
// date is the first day of the month _rok_mies ("YYYYMM") for "M", _d_od for "O", else _d. The
// entry repeats until a document of that kind with the number exists; true then, with NAGLOWEK
// on it in order 1 and _nr_dow holding its sequence number. Esc gives false. The caller's work
// area, colour set and screen are as before.
bool wpis_nr(int xx, int yy, const platform::Value& d, const platform::Value& rok_mies,
             const platform::Value& d_od, const platform::Value& znak_okresu);

// OK_NUMEREK(_dokument, text_dowodu): the header (order 4) of the kind whose number is
// text_dowodu, the whole of it (a longer number that begins with it is another document);
// NAGLOWEK stays on it. Otherwise the message and NAGLOWEK back on its
// record. Either way NAGLOWEK is left in order 1 and the caller's area selected.
bool ok_numerek(std::string_view dokument, std::string_view text_dowodu);

// NR_DOW_DOPAS(cnrdow): the trimmed number fitted to the column width (25, wider on screens of
// more than 80 rows up to 50), cut with "..." when longer, padded to the width.
std::string nr_dow_dopas(std::string_view cnrdow);

}  // namespace print
