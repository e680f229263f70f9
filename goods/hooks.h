// The routines of the goods screens above the goods services (catalog/) that goods and the areas
// below the screens call: each a hook under the routine's own name, installed by
// catalog/hooks.cpp at start-up (platform/core/hook.h), with the routine's parameters in their
// order (a parameter the routine lets a caller leave out is given here). And the two routines
// of the collectors (devices/) that the goods-to-group generator's collector mode reads,
// installed by devices/hooks.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "goods/card/card.h"
#include "goods/list/list.h"
#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace goods::above {

// ---- The goods list (catalog/list/list.h) ------------------------------------------------------

// VIEW_MATER(tryb, args): the goods register ("edycja") or the goods picker ("wybor").
extern platform::Hook<bool(std::string_view tryb, const ViewMaterArgs& args)> view_mater;
// DAJ_VIEW_MAT(_mater, co, czy_zamien): the picker of report parameter columns.
extern platform::Hook<std::string(std::string_view _mater, int co, bool czy_zamien)> daj_view_mat;
// POKAZSWW(): the classification code the pane does not show.
extern platform::Hook<bool()> pokazsww;
// WYPISZ_OKNO(mode, display, reservation_label): the goods information panel.
extern platform::Hook<void(int mode, const platform::Value& display,
                           const platform::Value& reservation_label)>
    wypisz_okno;
// OSTATNI_ZAKUP(recno): the last purchase of a stock record.
extern platform::Hook<void(uint32_t recno)> ostatni_zakup;

// ---- The goods card (catalog/card/card.h) ------------------------------------------------------

// CHANGE_MATER(...): the goods card's form.
extern platform::Hook<bool(const ChangeMaterArgs& a)> change_mater;
// DEL_MATER(czy_del_fk, refusal): the deletion of the goods item STAN_MAG stands on.
extern platform::Hook<bool(bool czy_del_fk, std::string* refusal)> del_mater;
// FISK_NAME(name, nplu, edycja_mat, cutcsf, maxnazwa, nMag, cgrupa, maxnazopak).
extern platform::Hook<std::string(std::string_view name, double nplu, bool edycja_mat,
                                  const platform::Value& cutcsf, const platform::Value& maxnazwa,
                                  int nMag, const platform::Value& cgrupa,
                                  const platform::Value& maxnazopak)>
    fisk_name;
// LAST_PLU(@nplu, nMag, cgrupa).
extern platform::Hook<double(double& nplu, int nMag, const platform::Value& cgrupa)> last_plu;
// OK_FISK(czy_plu, rekord, czy_edycja, byly_fiski, nMag, wartosc).
extern platform::Hook<bool(bool czy_plu, uint32_t rekord, bool czy_edycja, bool byly_fiski,
                           int nMag, const platform::Value& wartosc)>
    ok_fisk;
// WYBOR_GTU(cMat, cNazwaMat, @cGTU), DOD_TOW_GTU(cMat, nMag, nCena, @_oz_GTU), USUN_GTU(@_oz_GTU).
extern platform::Hook<bool(const platform::Value& cMat, const platform::Value& cNazwaMat,
                           platform::Value& cGTU)>
    wybor_gtu;
extern platform::Hook<bool(const platform::Value& cMat, const platform::Value& nMag,
                           const platform::Value& nCena, platform::Value& _oz_GTU)>
    dod_tow_gtu;
extern platform::Hook<bool(platform::Value& _oz_GTU)> usun_gtu;
// OBL_CMIN(@nCMin, lCzyBrutto, nWspCmin), OK_CMIN(nMin).
extern platform::Hook<bool(double& nCMin, bool lCzyBrutto, double nWspCmin)> obl_cmin;
extern platform::Hook<bool(double nMin)> ok_cmin;
// OK_KOD_PAS(@cKod, lNowy, _material): the main barcode of the card's form, which the barcode
// window checks a new code with.
extern platform::Hook<bool(platform::Value& cKod, bool lNowy, std::string_view _material)>
    ok_kod_pas;

// ---- Substitutes and the register's barcodes (catalog/substitutes, catalog/barcodes) ----------

// INISHZAM(cKey, lSmall), SHZAM(window, cKey, @cChoice), CLOSESHZAM(window): the substitutes
// window, through which the choice of a substitute (goods/substitutes/choice.cpp) picks one.
extern platform::Hook<platform::Value(const std::string& klucz, bool lMaleOk)> inishzam;
extern platform::Hook<bool(const platform::Value& przeglad, const std::string& klucz,
                           std::string* cKluczZam)>
    shzam;
extern platform::Hook<bool(const platform::Value& przeglad)> closeshzam;
// WPR_ZAMIENNIK(mode, old_il, semafor), WPR_ZAM_1(nZamieniac): substitutes on a sales line.
extern platform::Hook<bool(int mode, double old_il, bool semafor)> wpr_zamiennik;
extern platform::Hook<bool(int nZamieniac)> wpr_zam_1;
// ZAP_KODY(records, operacja, lBlokada), ODCZ_KODOW(): the barcodes exchanged with the register.
extern platform::Hook<bool(const std::vector<uint32_t>& records, const std::string& operacja,
                           bool lock)>
    zap_kody;
extern platform::Hook<bool()> odcz_kodow;

// ---- The collectors (devices/devices.h) --------------------------------------------------------

// AKOLCENY(_mat, _mag, lCzyBrutto): the nine prices a collector can get for a goods item.
extern platform::Hook<std::array<double, 9>(const std::string& mat, double mag,
                                            const platform::Value& czy_brutto)>
    akolceny;
// The kinds of price a collector's goods are given, in the order of the price choice.
extern platform::Hook<const std::array<const char*, 9>&()> kl_rodzaje_cen;

}  // namespace goods::above
