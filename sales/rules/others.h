// Routines of the other sales editors that the document and line rules call. Their bodies are
// in sales/rules/not_built.cpp until the editors that own them are in place.
#pragma once

#include <optional>
#include <string>

namespace sales {

// owner: sales/header
// BONIFKI(czy_nowe_bon, @_pole): the value of the current TYMCZAS line at its price after
// discount, its discount amount and the header's discount total; moves _pole to 11 unless a
// value overflowed. Always true.
bool bonifki(bool czy_nowe_bon, double& pole);

// owner: sales/header
// BON_NIE_PR([lUstaw]): the flag "the header discount was last changed as an amount"; an
// argument sets it first.
bool bon_nie_pr(std::optional<bool> ustaw = std::nullopt);

// owner: sales/header
// PRZEL_BON([lCo]): the flag "the header discount has been spread over the lines"; an
// argument sets it first.
bool przel_bon(std::optional<bool> co = std::nullopt);

// owner: sales/services
// DAJ_WART_VAT(_rodzaj, czy_wyswietlac): the document's VAT structure worked out again from
// TYMCZAS, with global_wart and global_podat.
void daj_wart_vat(const std::string& rodzaj, bool czy_wyswietlac);

}  // namespace sales
