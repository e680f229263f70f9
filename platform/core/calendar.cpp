// Weekdays, periods and working-day terms; see calendar.h.
#include "platform/core/calendar.h"

#include <cctype>

#include "platform/core/dates.h"

namespace platform {
namespace {

// Easter Sunday of a Gregorian year (the anonymous Gregorian algorithm).
Date easter(int y) {
    // For 2024 a is 10, b 20 and c 24, which give h = 4, l = 5 and m = 0; 4 + 5 + 114 = 123, and
    // 123 / 31 is month 3 with 30 left over, so the day is 31 March.
    int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    int f = (b + 8) / 25, g = (b - f + 1) / 3;
    int h = (19 * a + b - d - g + 15) % 30;
    int i = c / 4, k = c % 4;
    // The 32 keeps the sum from going below zero, as h is at most 29 and k at most 3.
    int l = (32 + 2 * e + 2 * i - h - k) % 7;
    int m = (a + 11 * h + 22 * l) / 451;
    int month = (h + l - 7 * m + 114) / 31;
    int day = ((h + l - 7 * m + 114) % 31) + 1;
    return make_date(y, month, day);
}

bool holiday(Date d) {
    int y, m, day;
    // An empty date cannot be split and so is no holiday.
    if (!split_date(d, y, m, day)) return false;
    struct Fixed {
        int m, d, from;
    };
    // The third number is the first year the day counts: 24 December is a working day in 2024 and
    // a holiday in 2025.
    static const Fixed fixed[] = {{1, 1, 0},   {1, 6, 2011}, {5, 1, 0},   {5, 3, 0},
                                  {8, 15, 0},  {11, 1, 0},   {11, 11, 0}, {12, 24, 2025},
                                  {12, 25, 0}, {12, 26, 0}};
    for (const Fixed& f : fixed)
        if (f.m == m && f.d == day && y >= f.from) return true;
    // Day numbers are compared, so the offsets cross months freely: Easter on 31 March 2024 puts
    // the other two feasts on 19 and 30 May.
    const int e = easter(y).jd;
    // Easter Sunday and Monday, Pentecost (49 days on), Corpus Christi (60 days on).
    return d.jd == e || d.jd == e + 1 || d.jd == e + 49 || d.jd == e + 60;
}

}  // namespace

// Numbers the week from Monday as 1 to Sunday as 7, with 0 for an empty date.
int e_dow(Date d) {
    if (d.empty()) return 0;
    int w = dow(d);  // 1 Sunday .. 7 Saturday
    return w == 1 ? 7 : w - 1;
}

namespace {

// Takes a date or a text beginning with year and month: "202403" and "20240315" both give 2024 and
// 3, while "202413" is refused. On false y and m are not to be used.
bool period_parts(const Value& p, int& y, int& m) {
    int d;
    if (p.is_date()) return split_date(p.date(), y, m, d);
    if (!p.is_char()) return false;
    const std::string& s = p.str();
    if (s.size() < 6) return false;
    for (int i = 0; i < 6; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    y = std::stoi(s.substr(0, 4));
    m = std::stoi(s.substr(4, 2));
    return m >= 1 && m <= 12;
}

}  // namespace

int miesiac_of(const Value& period) {
    int y, m;
    return period_parts(period, y, m) ? m : 0;
}

int rok_of(const Value& period) {
    int y, m;
    return period_parts(period, y, m) ? y : 0;
}

bool free_day(Date d) {
    int w = e_dow(d);
    return w == 6 || w == 7 || holiday(d);
}

// With days 'R' a free day is moved to the nearest working one, back for shift 'P' and forward
// otherwise: Saturday 30 March 2024 becomes Tuesday 2 April, or Friday 29 March going back.
bool daj_termin(Date planned, char days, char shift, Date& term, Date lower, Date upper) {
    if (planned.empty()) return false;
    const bool working = std::toupper(static_cast<unsigned char>(days)) == 'R';
    const int step = std::toupper(static_cast<unsigned char>(shift)) == 'P' ? -1 : 1;
    Date d = planned;
    // Free days never run longer than a few days; the bound stops a damaged call.
    for (int i = 0; working && free_day(d) && i < 366; ++i) d.jd += step;
    // The limits are tested after the move and include their own day; an empty one does not bind.
    // On refusal term keeps its old value.
    if (!lower.empty() && d < lower) return false;
    if (!upper.empty() && d > upper) return false;
    term = d;
    return true;
}

}  // namespace platform
