#include "platform/core/dates.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

int g_epoch = 1950;

bool is_leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// Julian day number of a Gregorian calendar day (valid input assumed).
int32_t to_jd(int y, int m, int d) {
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void from_jd(int32_t jd, int& y, int& m, int& d) {
    int a = jd + 32044;
    int b = (4 * a + 3) / 146097;
    int c = a - 146097 * b / 4;
    int dd = (4 * c + 3) / 1461;
    int e = c - 1461 * dd / 4;
    int mm = (5 * e + 2) / 153;
    d = e - (153 * mm + 2) / 5 + 1;
    m = mm + 3 - 12 * (mm / 10);
    y = 100 * b + dd - 4800 + mm / 10;
}

// The dates this runtime can hold: years 1 to 9999.
const int32_t kFirstJd = 1721426;  // 1 Jan 0001
const int32_t kLastJd = 5373484;   // 31 Dec 9999

}  // namespace

int set_epoch() {
    return g_epoch;
}
int set_epoch(int year) {
    int old = g_epoch;
    if (year >= 100 && year <= 9899) g_epoch = year;
    return old;
}

Date make_date(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return Date{};
    return Date{to_jd(y, m, d)};
}

bool split_date(Date date, int& y, int& m, int& d) {
    if (date.empty() || date.jd < kFirstJd || date.jd > kLastJd) {
        y = m = d = 0;
        return false;
    }
    from_jd(date.jd, y, m, d);
    return true;
}

std::string dtos(Date date) {
    int y, m, d;
    if (!split_date(date, y, m, d)) return std::string(8, ' ');
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

Date stod(std::string_view s) {
    if (s.size() < 8) return Date{};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return Date{};
        v[i] = s[i] - '0';
    }
    int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    return make_date(y, v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

Date stod(const std::string& s) {
    return stod(std::string_view(s));
}
Date stod(const char* s) {
    return s ? stod(std::string_view(s)) : Date{};
}

std::string dtoc(Date date) {
    int y, m, d;
    if (!split_date(date, y, m, d)) return "  .  .    ";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    return buf;
}

Date ctod(std::string_view s) {
    // Three runs of digits: day, month, year, separated by anything else.
    int part[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    size_t i = 0;
    while (i < s.size() && k < 3) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isdigit(c)) {
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                if (digits[k] >= 4) return Date{};
                part[k] = part[k] * 10 + (s[i] - '0');
                ++digits[k];
                ++i;
            }
            ++k;
        } else {
            ++i;
        }
    }
    if (k < 3) return Date{};
    // Anything but blanks after the year makes the text no date.
    for (; i < s.size(); ++i)
        if (s[i] != ' ') return Date{};
    int y = part[2];
    if (digits[2] <= 2) {
        // A short year falls in the hundred years from the epoch on.
        int century = g_epoch / 100 * 100;
        y += century;
        if (y < g_epoch) y += 100;
    }
    return make_date(y, part[1], part[0]);
}

int dow(Date date) {
    if (date.empty()) return 0;
    // jd 0 was a Monday; Sunday is 1.
    int w = static_cast<int>((static_cast<int64_t>(date.jd) + 1) % 7);
    if (w < 0) w += 7;
    return w + 1;
}

Date today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Date bom(Date date) {
    int y, m, d;
    if (!split_date(date, y, m, d)) return Date{};
    return make_date(y, m, 1);
}

Date eom(Date date) {
    int y, m, d;
    if (!split_date(date, y, m, d)) return Date{};
    return make_date(y, m, days_in_month(y, m));
}

Date add_months(Date date, int n) {
    int y, m, d;
    if (!split_date(date, y, m, d)) return Date{};
    long months = static_cast<long>(y) * 12 + (m - 1) + n;
    if (months < 12 || months > 9999L * 12 + 11) return Date{};
    y = static_cast<int>(months / 12);
    m = static_cast<int>(months % 12) + 1;
    if (d > days_in_month(y, m)) d = days_in_month(y, m);
    return make_date(y, m, d);
}

std::string cmonth(Date date) {
    static const char* const names[] = {"Styczen`",  "Luty",         "Marzec",   "Kwiecien`",
                                        "Maj",       "Czerwiec",     "Lipiec",   "Sierpien`",
                                        "Wrzesien`", "Paz`dziernik", "Listopad", "Grudzien`"};
    int y, m, d;
    if (!split_date(date, y, m, d)) return "";
    return names[m - 1];
}

std::string time_hhmmss() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace platform
