// The PKWiU dictionary (table PKWIU, alias "pkwiu": `pkwiu` the classification code, unique and
// never empty, `opis` its description; the order in force compares the code's collation form):
// the picker with its maintenance, and the code stored on a goods card.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace goods {

// SLOWPKWIU(): F2 of the goods card's classification field GET_SWW while sp_pkwiu is true: the
// chosen code goes into the field. Always true.
bool slowpkwiu();
// SLOWPKWIUG(): the dictionary of the report generators' "PKWiU" columns: the chosen code, or
// blanks of the width of STAN_MAG's `pkwiu`.
std::string slowpkwiug();
// TBPKWIU(@cKlasyfikator, lOtwieracSlownik): the picker; true when a code was chosen.
bool tbpkwiu(platform::Value& cKlasyfikator, bool lOtwieracSlownik);
// OK_PKWIU(code, new): the code may be saved (not empty, not another record's).
bool ok_pkwiu(const platform::Value& spr_pkwiu, bool czy_nowy);
// OPPKWIU(): the description of the current record for the browse column.
std::string oppkwiu();
// DAJ_PKWIU(cMaterial, nCena, nMagazyn): the code on the goods card, blanks when none.
std::string daj_pkwiu(const platform::Value& cMaterial, const platform::Value& nCena,
                      const platform::Value& nMagazyn);

}  // namespace goods
