// Serial documents: the cycle of a task (its stored form in FAKT_SER->okres and the seven
// parameters it holds) and the planning of its dates: the planned date the cycle gives and the
// term, that date moved off a free day by the task's rule.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// The cycle parameters. nOkres: 1 none, 2 daily, 3 weekly, 4 monthly, 5 yearly; nIleOkr the
// count of units; nRodzDni 1 all days, 2 working days; nPrzes 1 next day, 2 previous day;
// nDzTyg Monday 1 .. Sunday 7; nDzMies 1..31; cDzRok "DD.MM".
struct Cycle {
    int nOkres = 1, nIleOkr = 1, nRodzDni = 1, nPrzes = 1, nDzTyg = 1, nDzMies = 1;
    std::string cDzRok;
};

// DAJ_PAR_CYKLU(cOkres, lKomun, @...): the parameters of the stored cycle; false (with the
// message of the first fault when lKomun) when it is not usable.
bool daj_par_cyklu(const std::string& okres, bool komun, Cycle& c);
// ZROB_OKRES(cKind, ...): the stored form ("" with a message for an unknown kind letter; the
// kind none, "B" or "", is blanks of the field's width).
std::string zrob_okres(const std::string& kind, const Cycle& c, int width = 16);

// FIRST_PLAN(cOkres, d_pocz, d_konc, @d_plan, lKomun): the first planned date on or after the
// start; false (d_plan unchanged) when it falls after the end.
bool first_plan(const std::string& okres, platform::Date d_pocz, platform::Date d_konc,
                platform::Date& d_plan, bool komun = true);
// NEXT_PLAN(cOkres, d_poprz, d_min, d_konc, @d_nast, , lKomunikat): the first planned date
// after d_min, stepping by the cycle from d_poprz; false when it falls after the end.
bool next_plan(const std::string& okres, platform::Date d_poprz, platform::Date d_min,
               platform::Date d_konc, platform::Date& d_nast, bool komunikat = true);
// The date after which the next planned date of a task lies once its term is behind it: the
// term, or the planned date when the previous-day rule moved the term before it (else that
// planned date would come again, its period falling due once more after it).
platform::Date behind_term(platform::Date plan, platform::Date term);
// DAJ_TERM(cOkres, d_plan, @d_term, d_poprz, d_dolna, d_gorna, lKomBaza, lKomunikat): the term
// of a planned date; a previous-day term not after d_poprz is looked for by the next-day rule.
// Errors go to the screen (lKomBaza) or to the serial run's error log under the task's name.
bool daj_term(const std::string& okres, platform::Date d_plan, platform::Date& d_term,
              platform::Date d_poprz, platform::Date d_dolna, platform::Date d_gorna,
              bool kom_baza = true, bool komunikat = true, const std::string& zadanie = {});

// NEXT_TERMIN(lBlokada, lKomBaza, lKomunikat): the current FAKT_SER task moved to its next term
// (d_plan, d_term, zazn blank), or marked "2" when there is none; true when a term was found.
bool next_termin(bool blokada = false, bool kom_baza = true, bool komunikat = true);

}  // namespace documents
