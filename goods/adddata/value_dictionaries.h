// Value dictionaries of additional data (table SLOWNIK, alias "slownik": `zaklad`, `slownik`
// the dictionary's number right-aligned in the field, `wartosc` one allowed value). A
// dictionary's number is the permanent number of the definition it serves; every dictionary
// keeps one blank value, so that an empty value passes. Renaming or deleting a value carries
// over to the goods values (MATERDOD, second order) that hold it, all of them held first.
#pragma once

#include "platform/core/value.h"

namespace goods {

// SLOW_DOD(@tekst, nr_slownik, kol_naglowek, len_pola): the dictionary window; choosing when
// tekst is a text (it receives the choice, padded to len_pola), maintaining otherwise. True
// when a value was chosen (and when SLOWNIK cannot be opened).
bool slow_dod(platform::Value& tekst, double nr_slownik, const platform::Value& kol_naglowek,
              int len_pola);
// OK_SLOWDOD(@dana, nr_slownik, kol_naglowek, len_pola): the check of a dictionary field.
bool ok_slowdod(platform::Value& dana, double nr_slownik, const platform::Value& kol_naglowek,
                int len_pola);
// NIE1PUSTY(): the current SLOWNIK record may be deleted on its own.
bool nie1pusty();
// BLOK_MDOD(nr_pola, cWartosc, szer_pola) / DEL_MDOD(...): hold every goods value row of the
// value (all or none) / delete them and release everything.
bool blok_mdod(double nr_pola, const std::string& cWartosc, int szer_pola);
bool del_mdod(double nr_pola, const std::string& cWartosc, int szer_pola);

}  // namespace goods
