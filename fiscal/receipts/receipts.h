// The receipt routines of the fiscal area (internal to fiscal/): the printing protocols, the
// cashier, the printer kind's limits and rate conversion, the deletion of an unprinted receipt
// and the record of a receipt being printed.
#pragma once

#include <string>

namespace fiscal {

// _DRUK_PARAG(codnosnik, lZwrOpak): the receipt of the saved document printed; false when it
// was not (the caller deletes it).
bool _druk_parag_full(const std::string& codnosnik, bool lZwrOpak);
// PAR_POZYCJE(): the receipt's lines sent one by one from line 1 on which POZYCJE stands.
bool par_pozycje();
// _DFKASJER(@nazwa): the logged-in operator defined as the printer's cashier.
void _dfkasjer(std::string* nazwa);
// MAX_PLU(kodslo, @mPLU, @mNazwa): the highest PLU number and longest fiscal name of the kind
// (recorded in FISK_SLO by the printer's initialisation); false when the kind is not there.
bool max_plu(const std::string& kodslo, int& mPLU, int& mNazwa);
// The saved receipt with its lines deleted through the journal, its stock given back (the card
// and the lots its lines were issued from); false, with nothing changed, when it could not be.
bool delete_receipt(const std::string& codnosnik);

// A receipt being issued is noted in a small file of the enterprise's folder
// (FISKPAR<enterprise><branch>_<station>.INF, locked while its station lives): the printer's last
// receipt number before it, and from the moment its save draws it the receipt's reference
// (note_receipt_reference), until the receipt stands printed or is deleted. The next start finds
// the note of a station that died: the receipt it names (that one only) stays when the printer
// recorded a receipt since (its last number moved on); otherwise it is deleted with what it
// posted, once the journal of its save is finished.
void note_printing(const std::string& codnosnik, int last_number);
// The same before a receipt is saved, with no reference yet: the printer's last number. A note
// this station still holds of an earlier receipt (its save's replay was cut short, or its issue
// broke off) is settled first as the next start would; false, the note kept, when it cannot be
// yet: no new receipt is issued meanwhile.
bool note_issue();
void printing_done();
// The next start's completion; true when nothing was left.
bool finish_interrupted_receipt();

}  // namespace fiscal
