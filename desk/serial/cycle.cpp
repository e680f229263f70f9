// The cycle of a serial task and the planning of its dates (cycle.h).
//
// Stored form of okres (positions from 1): the kind letter, the count in 3, then per kind: daily
// the days-kind and shift letters; weekly the weekday code, days kind, shift; monthly the day
// of the month in 2, days kind, shift; yearly "DD.MM" padded to 10, days kind, shift. The kind
// none is a blank field.
#include "desk/serial/cycle.h"

#include <array>

#include "platform/core/calendar.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/sales.h"

using namespace platform;

namespace documents {
namespace {

constexpr std::array<const char*, 5> kKinds = {"B", "D", "T", "M", "R"};
constexpr std::array<char, 2> kDays = {'W', 'R'};
constexpr std::array<char, 2> kShifts = {'N', 'P'};
constexpr std::array<const char*, 7> kWeekdays = {"Po", "Wt", "Sr", "Cz", "Pi", "So", "Ni"};

std::string part(const std::string& s, size_t from, size_t n) {
    return from - 1 < s.size() ? s.substr(from - 1, n) : std::string();
}

int number(const std::string& s) {
    const std::string t = alltrim(s);
    if (t.empty()) return 0;
    try {
        return std::stoi(t);
    } catch (...) {
        return 0;
    }
}

int index_of(char c, const std::array<char, 2>& table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == c) return static_cast<int>(i) + 1;
    return 0;
}

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int last_day(int y, int m) {
    int yy = 0, mm = 0, dd = 0;
    split_date(eom(make_date(y, m, 1)), yy, mm, dd);
    return dd;
}

// Day d of month m of year y, lowered to the month's last day.
Date day_in(int y, int m, int d) {
    return make_date(y, m, std::min(d, last_day(y, m)));
}

// The day and month of a yearly cycle in year y (29 February is 28 in a common year).
Date yearly_day(const Cycle& c, int y) {
    int d = number(part(c.cDzRok, 1, 2)), m = number(part(c.cDzRok, 4, 2));
    if (d == 29 && m == 2 && !leap(y)) d = 28;
    return make_date(y, m, d);
}

void say(const std::vector<std::string>& lines, int seconds) {
    std::vector<Value> v;
    for (const std::string& l : lines) v.push_back(Value(l));
    tk::kom3(v.size() == 1 ? v[0] : Value::array(std::move(v)), 0, 0, seconds);
}

}  // namespace

bool daj_par_cyklu(const std::string& okres, bool komun, Cycle& c) {
    c = Cycle{};
    const std::string k = part(okres, 1, 1);
    c.nOkres = 1;
    for (size_t i = 1; i < kKinds.size(); ++i)
        if (k == kKinds[i]) c.nOkres = static_cast<int>(i) + 1;
    if (c.nOkres == 1) return true;
    auto fail = [&](std::vector<std::string> lines) {
        if (komun) say(lines, 3);
        return false;
    };
    c.nIleOkr = number(part(okres, 2, 3));
    if (c.nIleOkr < 1)
        return fail({c.nOkres == 2   ? "Bl`e`dnie okres`lona liczba dni cyklu!"
                     : c.nOkres == 3 ? "Bl`e`dnie okres`lona liczba tygodni cyklu!"
                                     : "Bl`e`dnie okres`lona liczba miesie`cy cyklu!"});
    size_t days_at = 7;
    if (c.nOkres == 2) {
        days_at = 5;
    } else if (c.nOkres == 3) {
        const std::string w = part(okres, 5, 2);
        c.nDzTyg = 0;
        for (size_t i = 0; i < kWeekdays.size(); ++i)
            if (w == kWeekdays[i]) c.nDzTyg = static_cast<int>(i) + 1;
        if (c.nDzTyg == 0) return fail({"Bl`e`dnie okres`lony dzien` tygodnia!"});
    } else if (c.nOkres == 4) {
        c.nDzMies = number(part(okres, 5, 2));
        if (c.nDzMies < 1 || c.nDzMies > 31)
            return fail({"Bl`e`dnie okres`lony dzien` miesia`ca!"});
    } else {
        c.cDzRok = part(okres, 5, 5);
        days_at = 15;
    }
    const std::string dk = part(okres, days_at, 1), sh = part(okres, days_at + 1, 1);
    c.nRodzDni = dk.empty() ? 0 : index_of(dk[0], kDays);
    if (c.nRodzDni == 0) return fail({"Bl`e`dnie okres`lony rodzaj uwzgle`dnianych dni!"});
    c.nPrzes = sh.empty() ? 0 : index_of(sh[0], kShifts);
    if (c.nPrzes == 0)
        return fail({"Bl`e`dnie okres`lony sposo`b zmiany terminu",
                     "gdy zadanie wypadnie w wolny dzien`!"});
    return true;
}

std::string zrob_okres(const std::string& kind, const Cycle& c, int width) {
    if (kind.empty() || kind == "B") return std::string(static_cast<size_t>(width), ' ');
    auto letters = [&] {
        return std::string(1, kDays.at(static_cast<size_t>(c.nRodzDni - 1))) +
               kShifts.at(static_cast<size_t>(c.nPrzes - 1));
    };
    const std::string head = kind + str(c.nIleOkr, 3);
    if (kind == "D") return head + letters();
    if (kind == "T") return head + kWeekdays.at(static_cast<size_t>(c.nDzTyg - 1)) + letters();
    if (kind == "M") return head + str(c.nDzMies, 2) + letters();
    if (kind == "R") return head + padr(c.cDzRok, 10) + letters();
    say({"Bl`a`d w okres`leniu okresu zdarzenia!"}, 3);
    return "";
}

bool first_plan(const std::string& okres, Date d_pocz, Date d_konc, Date& d_plan, bool komun) {
    Cycle c;
    if (!daj_par_cyklu(okres, true, c)) return false;
    int y = 0, m = 0, d = 0;
    split_date(d_pocz, y, m, d);
    Date plan = d_pocz;
    if (c.nOkres == 3) {
        const int w = e_dow(d_pocz), t = c.nDzTyg;
        plan = Date{d_pocz.jd + (w <= t ? t - w : 7 - w + t)};
    } else if (c.nOkres == 4) {
        if (d_pocz > day_in(y, m, c.nDzMies)) {
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
        plan = day_in(y, m, c.nDzMies);
    } else if (c.nOkres == 5) {
        if (d_pocz > yearly_day(c, y)) ++y;
        plan = yearly_day(c, y);
    }
    if (!d_konc.empty() && plan > d_konc) {
        if (komun)
            say({"Data wykonania zadanie jest po`z`niejsza nix` data kon`cowa", "",
                 "Planowana data wykonania: " + dtoc(plan),
                 "            Data kon`cowa: " + dtoc(d_konc)},
                5);
        return false;
    }
    d_plan = plan;
    return true;
}

bool next_plan(const std::string& okres, Date d_poprz, Date d_min, Date d_konc, Date& d_nast,
               bool komunikat) {
    Cycle c;
    if (!daj_par_cyklu(okres, true, c)) return false;
    Date date = d_poprz;
    while (c.nOkres != 1 && date <= d_min && !date.empty()) {
        int y = 0, m = 0, d = 0;
        split_date(date, y, m, d);
        if (c.nOkres == 2) {
            date = Date{date.jd + c.nIleOkr};
        } else if (c.nOkres == 3) {
            date = Date{date.jd + 7 * c.nIleOkr};
        } else if (c.nOkres == 4) {
            m += c.nIleOkr;
            while (m > 12) {
                m -= 12;
                ++y;
            }
            date = day_in(y, m, c.nDzMies);
        } else {
            date = yearly_day(c, y + c.nIleOkr);
        }
    }
    if (!d_konc.empty() && date > d_konc) {
        if (komunikat)
            say({"Data wykonania zadania jest po`z`niejsza nix` data kon`cowa", "",
                 "Mox`liwy termin wykonania: " + dtoc(date),
                 "           Data kon`cowa: " + dtoc(d_konc)},
                5);
        return false;
    }
    d_nast = date;
    return true;
}

Date behind_term(Date plan, Date term) {
    return !term.empty() && plan > term ? plan : term;
}

bool daj_term(const std::string& okres, Date d_plan, Date& d_term, Date d_poprz, Date d_dolna,
              Date d_gorna, bool kom_baza, bool komunikat, const std::string& zadanie) {
    Cycle c;
    if (!daj_par_cyklu(okres, true, c)) return false;
    if (c.nOkres == 1) return true;
    const char days = kDays.at(static_cast<size_t>(c.nRodzDni - 1));
    char shift = kShifts.at(static_cast<size_t>(c.nPrzes - 1));
    Date term = d_term;
    bool ok = daj_termin(d_plan, days, shift, term, d_dolna, d_gorna);
    if (shift == 'P' && (!ok || term <= d_poprz)) {
        shift = 'N';
        term = d_term;
        ok = daj_termin(d_plan, days, shift, term, d_dolna, d_gorna);
    }
    if (!ok) {
        if (komunikat) {
            if (kom_baza)
                say({"Nie mox`na poprawnie ustalic`", "wlas`ciwego terminu wykonania.",
                     "Termin poza zakresem !"},
                    3);
            else
                sales::add_blad(Value(zadanie), Value(text::_p("Wyznaczanie naste`pnego terminu")),
                                Value("Nowy termin poza zakresem"), Value(), Value(true));
        }
        return false;
    }
    d_term = term;
    return true;
}

bool next_termin(bool blokada, bool kom_baza, bool komunikat) {
    db::WorkArea* f = db::areas().find("fakt_ser");
    if (!f || f->eof()) return false;
    const std::string okres = db::field_text(*f, "okres");
    const Date stored_plan = db::field_value(*f, "d_plan").date();
    const Date stored_term = db::field_value(*f, "d_term").date();
    const Date d_pocz = db::field_value(*f, "d_pocz").date();
    const Date d_konc = db::field_value(*f, "d_konc").date();
    Date plan{}, term{};
    bool ok = next_plan(okres, stored_plan, behind_term(stored_plan, stored_term), d_konc, plan,
                        komunikat) &&
              daj_term(okres, plan, term, stored_term, d_pocz, d_konc, kom_baza, komunikat,
                       db::field_text(*f, "zadanie"));
    db::AreaGuard g(f->number());
    if (blokada && !db::_rec_lock()) return ok;
    if (ok) {
        db::put_field(*f, "d_plan", Value(plan));
        db::put_field(*f, "d_term", Value(term));
        db::put_field(*f, "zazn", Value(" "));
    } else {
        db::put_field(*f, "zazn", Value("2"));
    }
    f->table().flush_record();
    if (blokada) db::_db_unlock(1);
    return ok;
}

}  // namespace documents
