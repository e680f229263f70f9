// Calendar dates: construction, the program's text forms and month arithmetic.
//
// A Date holds the Julian day number (1 Jan 2000 = 2451545), the number index keys of dates
// are built from; date + n and date - date are plain arithmetic on jd.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

// The date of a calendar day (proleptic Gregorian); an impossible day gives the empty date.
Date make_date(int y, int m, int d);
// Year, month and day of a date; false (and zeros) for the empty date.
bool split_date(Date date, int& y, int& m, int& d);

// DTOS: "YYYYMMDD"; eight blanks for the empty date.
std::string dtos(Date date);
// STOD: a date from "YYYYMMDD"; blanks or anything impossible give the empty date.
// Callers holding a std::string should write platform::stod: unqualified, argument-dependent
// lookup also finds std::stod (which returns a double); the overload below makes that an
// ambiguity the compiler reports instead of a silent number.
Date stod(std::string_view s);
Date stod(const std::string& s);
Date stod(const char* s);

// DTOC: the program's form "dd.mm.yyyy"; the empty date gives "  .  .    ".
std::string dtoc(Date date);
// CTOD: a date from "dd.mm.yyyy" (any non-digit separates; a year of one or two digits falls
// in the hundred years that start at the epoch); empty or impossible text gives the empty date.
Date ctod(std::string_view s);
// SET EPOCH: the first year of the window of two-digit years (default 1950: "24" is 2024,
// "50" is 1950); returns the previous setting.
int set_epoch();
int set_epoch(int year);

// DOW: day of week, 1 = Sunday .. 7 = Saturday; 0 for the empty date.
int dow(Date date);
// DATE(): today on the local clock.
Date today();
// First and last day of the date's month (empty stays empty).
Date bom(Date date);
Date eom(Date date);
// The same day n months later (or earlier); a day past the target month's end becomes its last.
Date add_months(Date date, int n);
// Polish month name of the date in backtick form ("stycze`n", "pa`zdziernik"); "" when empty.
std::string cmonth(Date date);
// TIME(): "hh:mm:ss" on the local clock.
std::string time_hhmmss();

}  // namespace platform
