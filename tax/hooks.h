// The routines of the areas above tax that the tax files call: each a hook under the routine's
// own name, installed by sales at start-up (platform/core/hook.h), with the routine's parameters
// in their order (sales/sales.h).
#pragma once

#include <string>

#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace tax::above {

// _OBLICZ(pole, czy_nowe_bon, czy_wyswietlac, znana_cena): the values of the current TYMCZAS
// line worked out again from the field pole.
extern platform::Hook<bool(const platform::Value& pole, const platform::Value& czy_nowe_bon,
                           const platform::Value& czy_wyswietlac,
                           const platform::Value& znana_cena)>
    _oblicz;
// ZAL_DOKI(OdnRek, lWczesniejsze, @cOdnAkt, dod_kol, lKorekty, @lCzyZamk): the documents of an
// advance chain; ZAL_PIERWSZY(OdnRek): the reference of the chain's first document.
extern platform::Hook<platform::Value(const platform::Value& OdnRek,
                                      const platform::Value& lWczesniejsze, std::string* cOdnAkt,
                                      bool dod_kol, bool lKorekty, bool* lCzyZamk)>
    zal_doki;
extern platform::Hook<std::string(const platform::Value& OdnRek)> zal_pierwszy;

}  // namespace tax::above
