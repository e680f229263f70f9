// Routines of other subsystems that the document picker and batch printing call.
#pragma once

#include <string>

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace print {

// owner: documents/register
// POK_DUPLIKAT(): the window of the duplicate information of the current NAGLOWEK document.
void pok_duplikat();

// owner: print/engine
// DRUK_FAKT(_odnosnik, ktory_rodz, jaka_cena, egz, @byl_kom3, odn_przes, lCzyDpl, nSeryjny,
// @__plik_cfg): prints one copy of a document through its first or second format on the open
// print device (second-format copies pass the first six arguments only: nil and nullptr).
extern platform::Seam<void(const platform::Value& _odnosnik, int ktory_rodz,
                           const std::string& jaka_cena, int egz, platform::Value& byl_kom3,
                           const std::string& odn_przes, const platform::Value& lCzyDpl,
                           const platform::Value& nSeryjny, platform::Value* __plik_cfg)>
    druk_fakt;

// owner: sales/services
// WYB_KONTRAH(x, y, @tekst_kontr, czy_say, xs, ys, @end_30, _numer): all customers or one
// chosen (setting the caller's _kontrahent and _skrot); true when a choice was made.
bool wyb_kontrah(int x, int y, platform::Value& tekst_kontr, const platform::Value& czy_say,
                 const platform::Value& xs, const platform::Value& ys, platform::Value* end_30,
                 platform::Value* _numer);

}  // namespace print
