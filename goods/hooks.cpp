// The hooks of goods/hooks.h, installed by the goods screens (catalog/hooks.cpp) and by the
// collectors (devices/hooks.cpp); and the goods routines that the document services call through
// their hooks, installed while the program's static objects are made.
#include "goods/hooks.h"

#include "documents/prices_conversions.h"
#include "goods/discounts.h"

namespace goods::above {

// Defines the hooks through which goods code calls routines that lie above it, so that the lower
// code need not include the screens' headers. Each object is made with the routine's upper-case
// name, and the routine itself is put in later through install. The same mechanism runs the other
// way at the end, where a static initializer puts two discount routines into hooks of the
// documents area; its && tries the second install only after the first returned true.
platform::Hook<bool(std::string_view tryb, const ViewMaterArgs& args)> view_mater{"VIEW_MATER"};
platform::Hook<std::string(std::string_view _mater, int co, bool czy_zamien)> daj_view_mat{
    "DAJ_VIEW_MAT"};
platform::Hook<bool()> pokazsww{"POKAZSWW"};
platform::Hook<void(int mode, const platform::Value& display,
                    const platform::Value& reservation_label)>
    wypisz_okno{"WYPISZ_OKNO"};
platform::Hook<void(uint32_t recno)> ostatni_zakup{"OSTATNI_ZAKUP"};
platform::Hook<bool(const ChangeMaterArgs& a)> change_mater{"CHANGE_MATER"};
platform::Hook<bool(bool czy_del_fk, std::string* refusal)> del_mater{"DEL_MATER"};
// Default arguments are not part of a function type, so the hook cannot carry any: a call has to
// pass all eight values, in this order.
platform::Hook<std::string(std::string_view name, double nplu, bool edycja_mat,
                           const platform::Value& cutcsf, const platform::Value& maxnazwa, int nMag,
                           const platform::Value& cgrupa, const platform::Value& maxnazopak)>
    fisk_name{"FISK_NAME"};
// nplu is a non-const reference, so a call needs a double variable of its own and must expect it
// to change besides getting the result.
platform::Hook<double(double& nplu, int nMag, const platform::Value& cgrupa)> last_plu{"LAST_PLU"};
platform::Hook<bool(bool czy_plu, uint32_t rekord, bool czy_edycja, bool byly_fiski, int nMag,
                    const platform::Value& wartosc)>
    ok_fisk{"OK_FISK"};
platform::Hook<bool(const platform::Value& cMat, const platform::Value& cNazwaMat,
                    platform::Value& cGTU)>
    wybor_gtu{"WYBOR_GTU"};
platform::Hook<bool(const platform::Value& cMat, const platform::Value& nMag,
                    const platform::Value& nCena, platform::Value& _oz_GTU)>
    dod_tow_gtu{"DOD_TOW_GTU"};
platform::Hook<bool(platform::Value& _oz_GTU)> usun_gtu{"USUN_GTU"};
platform::Hook<bool(double& nCMin, bool lCzyBrutto, double nWspCmin)> obl_cmin{"OBL_CMIN"};
platform::Hook<bool(double nMin)> ok_cmin{"OK_CMIN"};
platform::Hook<bool(platform::Value& cKod, bool lNowy, std::string_view _material)> ok_kod_pas{
    "OK_KOD_PAS"};
platform::Hook<platform::Value(const std::string& klucz, bool lMaleOk)> inishzam{"INISHZAM"};
platform::Hook<bool(const platform::Value& przeglad, const std::string& klucz,
                    std::string* cKluczZam)>
    shzam{"SHZAM"};
platform::Hook<bool(const platform::Value& przeglad)> closeshzam{"CLOSESHZAM"};
platform::Hook<bool(int mode, double old_il, bool semafor)> wpr_zamiennik{"WPR_ZAMIENNIK"};
platform::Hook<bool(int nZamieniac)> wpr_zam_1{"WPR_ZAM_1"};
platform::Hook<bool(const std::vector<uint32_t>& records, const std::string& operacja, bool lock)>
    zap_kody{"ZAP_KODY"};
platform::Hook<bool()> odcz_kodow{"ODCZ_KODOW"};
platform::Hook<std::array<double, 9>(const std::string& mat, double mag,
                                     const platform::Value& czy_brutto)>
    akolceny{"AKOLCENY"};
// The result is a reference, unlike the nine prices of akolceny, which come back as a copy: the
// installed routine must return an array that outlives the call, not a local one.
platform::Hook<const std::array<const char*, 9>&()> kl_rodzaje_cen{"KL_RODZAJE_CEN"};

}  // namespace goods::above

namespace {

// The discounts a document line's price is figured with (documents/prices_conversions.h).
const bool discounts_installed = documents::above::upust_grupy.install(&goods::upust_grupy) &&
                                 documents::above::upust_indyw.install(&goods::upust_indyw);

}  // namespace
