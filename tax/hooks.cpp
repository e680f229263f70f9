// The hooks of tax/hooks.h, installed by sales; and the tax routines that the areas below call
// through their hooks.
#include "tax/hooks.h"

#include "documents/adddata_window.h"
#include "tax/tax.h"

namespace tax::above {

platform::Hook<bool(const platform::Value& pole, const platform::Value& czy_nowe_bon,
                    const platform::Value& czy_wyswietlac, const platform::Value& znana_cena)>
    _oblicz{"_OBLICZ"};
platform::Hook<platform::Value(const platform::Value& OdnRek, const platform::Value& lWczesniejsze,
                               std::string* cOdnAkt, bool dod_kol, bool lKorekty, bool* lCzyZamk)>
    zal_doki{"ZAL_DOKI"};
platform::Hook<std::string(const platform::Value& OdnRek)> zal_pierwszy{"ZAL_PIERWSZY"};

}  // namespace tax::above

namespace {

const bool correction_installed = documents::above::ed_kor_par.install(&tax::ed_kor_par);

}  // namespace
