// The routines of the areas above that document services call, each a hook under the routine's
// own name, installed by its area at start-up (platform/core/hook.h).
#include "documents/adddata_window.h"
#include "documents/deletion_options.h"
#include "documents/device_hooks.h"
#include "documents/documents.h"
#include "documents/editors.h"
#include "documents/posting_state.h"
#include "documents/prices_conversions.h"
#include "documents/register/register.h"

namespace documents::above {

// Defines the objects through which document code calls routines of the areas above it without
// naming their functions. The template argument fixes the call's signature and the initialiser
// gives the routine name, so a call is checked against the type here and not against the routine's
// body. Answers travel back by return value or, for some hooks, through a non-const reference or
// pointer. A changed signature has to be changed together in the matching declaration, at the
// callers and in the function that is installed.
platform::Hook<bool(const platform::Value& cOdn)> pok_duplikat{"POK_DUPLIKAT"};
platform::Hook<void(const platform::Value& odnosnik, const platform::Value& dokument,
                    const platform::Value& nr_dowodu, int status)>
    wpisz_oferte{"WPISZ_OFERTE"};
platform::Hook<bool(const std::string& list)> doki2dost{"DOKI2DOST"};
// Two answers come back from one call: the returned bool and czy_jest_rec, which the caller must
// supply as a real variable because it is a non-const reference.
platform::Hook<bool(const platform::Value& odnosnik, const platform::Value& dokument,
                    const platform::Value& nr_dowodu, bool& czy_jest_rec,
                    const platform::Value& status)>
    wpisz_pztke{"WPISZ_PZTKE"};
platform::Hook<bool(const std::string& kontrahent, int min_max)> tow_kontr1{"TOW_KONTR1"};
// The bool alone cannot carry a reason, so opisbledu is a writable string through which error text
// can reach the caller.
platform::Hook<bool(const std::string& odn_dok, bool czy_z_akt, const DelDokOptions& o,
                    std::string& opisbledu)>
    del_dok{"DEL_DOK"};
platform::Hook<bool()> ok_del_ksef{"OK_DEL_KSEF"};
platform::Hook<bool(platform::expr::Args& args)> faktura{"FAKTURA"};
platform::Hook<void(const std::string& operacja, const std::string& codndok2)> obroty{"OBROTY"};
// Shares the name OBROTY with the hook above but has another call type, so a search by routine
// name has to consider both objects.
platform::Hook<bool(warehouse::ObrotyArgs& args)> obroty_run{"OBROTY"};
platform::Hook<void(platform::Value& org_odn, const platform::Value& sym_dok,
                    const platform::Value& osoba_upr, const platform::Value& czy_druk,
                    const platform::Value& czy_par_wt, const platform::Value& ckontr,
                    const platform::Value& npar_zal, const platform::Value& lwtor_zwr,
                    const platform::Value& ldok_kauc)>
    drukru{"DRUKRU"};
// This hook and the four after it have the same empty signature, so the compiler cannot notice if
// two of them are swapped.
platform::Hook<void()> wystaw_xmldok{"WYSTAW_XMLDOK"};
platform::Hook<void()> wystaw_pcmdok{"WYSTAW_PCMDOK"};
platform::Hook<void()> wystaw_vardok{"WYSTAW_VARDOK"};
platform::Hook<void()> wystaw_pssdok{"WYSTAW_PSSDOK"};
platform::Hook<void()> wyst_vxmld{"WYST_VXMLD"};
platform::Hook<bool()> kl_pl2sp{"KL_PL2SP"};
platform::Hook<void(bool document_saved)> collector_file_done{"collector_file_done"};
platform::Hook<bool(const std::string& odnosnik, const std::string& czas)> collector_file_commit{
    "collector_file_commit"};
platform::Hook<bool(const std::string& odnosnik, const std::string& czas)> register_read_commit{
    "register_read_commit"};
// sum_netto is a plain pointer, so the caller's double must outlive the call.
platform::Hook<bool(int nCo, const std::string& operacja, double* sum_netto,
                    const platform::Value& lDodAnalit)>
    kl_daj_tow{"KL_DAJ_TOW"};
platform::Hook<bool()> kl_rap_kop{"KL_RAP_KOP"};
platform::Hook<bool(const std::string& odnosnik, const platform::Value& lSemafor)> fc_dok2cennik{
    "FC_DOK2CENNIK"};

platform::Hook<bool(const platform::Value& docs)> dodat2dok{"DODAT2DOK"};
platform::Hook<bool(const platform::Value& number, const platform::Value& date)> stczapzlec{
    "STCZAPZLEC"};
platform::Hook<void(platform::Value& kor_param)> ed_kor_par{"ED_KOR_PAR"};
platform::Hook<double()> upust_grupy{"UPUST_GRUPY"};
platform::Hook<double(const platform::Value& kontrahent)> upust_indyw{"UPUST_INDYW"};
platform::Hook<bool(bool komunikat)> zamk_c_zal{"ZAMK_C_ZAL"};
platform::Hook<bool(const std::string& cOdn)> jm_ilosci{"JM_ILOSCI"};

}  // namespace documents::above
