// Weekdays, months given as periods, and terms over working days.
//
// The calendar of free days: Saturdays, Sundays and the Polish public holidays (1 and 6
// January, Easter Sunday and Monday, 1 and 3 May, Pentecost Sunday, Corpus Christi, 15 August,
// 1 and 11 November, 24 December from 2025 on, 25 and 26 December).
#pragma once

#include "platform/core/value.h"

namespace platform {

// E_DOW(d): weekday Monday 1 .. Sunday 7; 0 for the empty date.
int e_dow(Date d);

// _MIESIAC(x) / _ROK(x): month number (1..12) and year of a period: a date, or a text
// "YYYYMM" (as WYB_OKRESU leaves it; "YYYYMMDD" also serves). 0 when x is neither.
int miesiac_of(const Value& period);
int rok_of(const Value& period);

// True for a Saturday, a Sunday or a public holiday.
bool free_day(Date d);

// DAJ_TERMIN(dPlanned, cDays, cShift, @dTerm, dLower, dUpper): the planned date itself when it
// is allowed ("W" every day, "R" working days only), otherwise the nearest allowed day after
// it (shift "N") or before it ("P"). True with term set when that day lies within the bounds
// (an empty bound is open); false otherwise (term then untouched).
bool daj_termin(Date planned, char days, char shift, Date& term, Date lower, Date upper);

}  // namespace platform
