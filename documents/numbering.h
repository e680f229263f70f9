// The next own number of a document kind and the next free document reference of the branch.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace documents {

// _NUMER_D(_dok, czy_dok, opisbledu): nr_dow_os + 1 of the kind p_przds + p_zkld + _dok, read
// from DOKUMENT (czy_dok true or not a logical) or from the work copy baza_dok; 0 when the kind
// is missing, reported in opisbledu when that holds a text, else in a message window. The
// caller's work area is selected again; the table read stays on the kind found.
double _numer_d(std::string_view _dok, const platform::Value& czy_dok = platform::Value(),
                platform::Value* opisbledu = nullptr);

// A document's number as the program shows it on its screens, printouts and files: the stored
// number text (`nr_dowodu`) without the blanks around it; the blanks its numbering template puts
// inside stay ("FV 3/12/2026").
std::string shown_number(std::string_view nr_dowodu);

// SZUKAJ_ODN(cAlias, nOrder, NIL, cField, cBranch): a reference not yet used in the table for
// the branch, one above the greatest it holds, as a text of 6. Without cField the reference
// field is `odnosnik` and the branch is p_zkld. A table that is not open is opened for the
// search and closed again; one that cannot be opened gives "0".
std::string szukaj_odn(std::string_view alias, int order, std::string_view field = {},
                       std::string_view branch = {});

// DAJ_NEW_ODN(): the greatest of SZUKAJ_ODN over NAGLOWEK, POZYCJE, ROZRACH and PLATNOSC (each
// when open, or every one under the installation profiles KWARTEL, ZUX and YRM), right-aligned
// in six characters. The caller holds the file locks of NAGLOWEK and POZYCJE.
std::string daj_new_odn();

// The numbering step of a save that numbers a header itself: with the whole NAGLOWEK and
// POZYCJE files locked, the new reference from DAJ_NEW_ODN and the next own number of the kind
// from DOKUMENT are taken, a header of the current enterprise and branch with that kind,
// reference, number (STR(n, 6)), its number text by the kind's template and date is appended, and
// the kind's nr_dow_os is raised to the number; then the locks are given back. nullopt when a lock
// or the append was refused or the kind is missing (nothing is written then).
struct NumberedHeader {
    std::string odnosnik;
    double numer = 0;
    uint32_t recno = 0;
};
std::optional<NumberedHeader> append_numbered_header(std::string_view kind,
                                                     platform::Date data_dok = {});

}  // namespace documents
