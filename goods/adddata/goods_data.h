// The goods side of additional data outside its editor: the identifier that ties a goods card
// of STAN_MAG (`id_mater`, a whole number right-aligned in the field) to its MATERDOD rows, the
// removal of a goods item's rows, and the look-ups through which reports, printouts, labels and
// exports read the values. The look-ups only read and leave every table as the caller had it
// (DAJ_DOD_DANA alone moves MATERDOD's record pointer).
#pragma once

#include <string>

#include "platform/core/value.h"

namespace goods {

// DAJ_ID_NEW(): the identifier for a new goods card of the current enterprise and branch (the
// highest plus one, whatever scope or filter STAN_MAG has); "" when there is no card at all.
std::string daj_id_new();
// DEL_MAT_DOD(cIdMater): deletes every MATERDOD row of the goods item in the current branch,
// all rows held first. False when a row is held elsewhere or the index is damaged (nothing
// deleted).
bool del_mat_dod(const std::string& cIdMater);

// MATDODDANE(nrZm, cMat, nMag, nCenaZak, @cIdSlow, @nLen, @nDec): one value of one goods item.
platform::Value matdoddane(const platform::Value& nrZm, const platform::Value& cMat,
                           const platform::Value& nMag, const platform::Value& nCenaZak,
                           platform::Value& cIdSlow, platform::Value& nLen,
                           platform::Value& nDec);
// DAJ_DOD_DANA(column) / DAJ_DOD_DANA1(column): the value of an additional-data report column
// for the current STAN_MAG record (its goods card's, for the second).
platform::Value daj_dod_dana(const platform::Value& column);
platform::Value daj_dod_dana1(const platform::Value& column);
// SL_MDOD(number, caption, width): the F2 dictionary of a column of dictionary data.
std::string sl_mdod(const platform::Value& nrZm, const platform::Value& cNagl,
                    const platform::Value& nLen);
// MD_PRZ_KOL(@values, @definitions, @captions, @aDodDane, @laczDzkol, lCzyDziecko,
// lSzukSynt): one report column per additional data defined in the variables md_* visible.
void md_prz_kol(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
                platform::Value& aDodDane, platform::Value* laczDzkol = nullptr,
                const platform::Value& lCzyDziecko = {}, const platform::Value& lSzukSynt = {});
// INI_TAB_DDANE(enterprise, branch) / REL_TAB_DDANE(): the public table aParDodDane.
bool ini_tab_ddane(const std::string& przeds, const std::string& zaklad);
void rel_tab_ddane();

}  // namespace goods
