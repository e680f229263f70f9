// The order services other areas use.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "documents/order_settings.h"
#include "documents/register/order_columns.h"
#include "orders/reservations/reservations.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace orders {

// DODAT2DOK(s_doki): the additional data of the document's order (the only one of the string
// of references, or the one the operator picks) copied into the document's w_fx variables;
// false when the string is empty or malformed, nothing was chosen, or the order is gone.
bool dodat2dok(const platform::Value& docs);
// STCZAPZLEC(cNrZlec, dDataZlec): the order number and date of an order imported from a
// joinery-design order file put into the document's additional data (w_fx) named by the import
// settings stc_nrzlec and stc_datazl (absent, empty or "brak": none). True.
// ZAPDODDANA(Co, dana): dana into the datum whose number the setting text Co names; false
// when no datum has it.
bool stczapzlec(const platform::Value& number, const platform::Value& date);
bool zapdoddana(const std::string& co, const platform::Value& dana);

// The ordering data of the current STAN_MAG card in a window: ED_DOD_TOW() (minimum and maximum
// stock, suppliers, quality class, minimum price), ED_D_TOW_PELU(lOpakow) (the same with weights
// and, with lOpakow, the packaging kind) and ED_K_D_TOW() (with the deposit packaging). True.
bool ed_dod_tow();
bool ed_d_tow_pelu(const platform::Value& lOpakow = {});
bool ed_k_d_tow();
// OK_MIN_MAX(nMin, nMax, nCo): the check of the minimum (nCo 1) or maximum field: false for a
// negative value, a warning when the two cross.
bool ok_min_max(double nMin, double nMax, int nCo);
// ED_BLOK_ZAM(wymag_rez, lBlokSemaf): the dialog "Rezerwacja towaru" of the current STAN_MAG
// card (control flag, change or zeroing of its orders' reservations). With wymag_rez: true when
// the card's reservation now fits under it or is no longer controlled; else true (false for an
// operator who may only look, or when the card's semaphore is refused). The dialog waits with
// nothing of the card held and writes under the card's semaphore and lock only when the card
// still holds what it showed; else it is shown again on the card as it stands. lBlokSemaf
// false: the caller holds the card's semaphore.
bool ed_blok_zam(const platform::Value& wymag_rez = {}, const platform::Value& lBlokSemaf = {});
// SHREZERW(): the list of the orders holding reservations of the current STAN_MAG card (F6
// prints it); false when its tables cannot be opened.
bool shrezerw();

// OK_REZERWACJA(quantity, previous quantity, change of the taken-off quantity, order
// realisation, serial mode, semaphore): whether the quantity may be taken off the current
// STAN_MAG card without eating into what other orders hold reserved there (order setting 4:
// 1 no check, 2 refuse, 3 warn); an entitled operator may change the reservations on the spot.
// A caller that holds the card's semaphore (semafor false) gives `held`: the question waits for
// the operator with the card given back (give_back), and the card is taken again after it
// (again: the change of the taken-off quantity read afresh, nullopt when the card is refused),
// the reservation checked again on what the card then holds, with no question. Without it the
// question waits with the card held.
struct HeldCard {
    std::function<void()> give_back;
    std::function<std::optional<double>()> again;
};
bool ok_rezerwacja(double ilosc, double old_il, double zdj_ile, bool czy_real_zam, int seryjny,
                   bool semafor, const HeldCard* held = nullptr);
// NAZWA_TOWARU() and DAJ_REZ_POZ(), the columns of the items window, are in
// documents/register/order_columns.h.
// JM_ILOSCI(cOdn): the quantities of the document's items summed per unit of measure of their
// goods cards, in a pick list (at most 101 units). True.
bool jm_ilosci(const std::string& cOdn);
// ALL_WART_ZAM(_kontr, lCzyZam): the gross value (wartosc + kw_podatku) of the customer's orders
// not yet realised (status 1 or 2) in the branch; 0 when the computation is switched off (with
// lCzyZam .F.: unless sp_dlug > 1 and sp_dlug_za). `delivered` holds, by order reference, the
// gross value a document being issued takes from an order: that part of the order is the
// document's own value, so it counts once, as the document, and no longer as unrealised.
double all_wart_zam(const std::string& kontr, const platform::Value& lCzyZam = {},
                    const std::map<std::string, double>& delivered = {});
// ERRORPLIK(cOdn, lPoz2Zam, lSprPozost): the reservations of the order whose header is the
// current NAGLOWEK record, under its semaphore: rebuilt from its lines (lPoz2Zam), edited by an
// entitled operator, applied to stock. True only when they reached stock.
bool errorplik(const std::string& cOdn, bool l1, bool l2);
// ZAP_DOP_ZAM(cOdn, lSet): the approval of the saved order of that reference against its
// customer's credit limit (status 2, or an approval withdrawn to 1); lSet: the caller holds the
// header's record lock. False with a message when it cannot run. SPR_DOPUSZCZENIE(@_dlug,
// inc_dlug, lSet): the decision for the current NAGLOWEK order against akt_limit().
bool zap_dop_zam(const std::string& cOdn, bool lSet = false);
bool spr_dopuszczenie(double& _dlug, double inc_dlug, bool lSet = false);
// The approval status written to the order header of that area under its record lock (unless
// `held`: the caller holds it), and not over an order realised meanwhile (status 3).
enum class ApprovalWrite { kWritten, kRealised, kLocked };
ApprovalWrite write_approval_status(platform::db::WorkArea& n, double status, bool held);
double akt_limit();
// GG_DOP_ZAM(): the approval verification report of the customers chosen in the selection
// generator; false when its tables cannot be opened or the parameters were left with Esc.
// PAR_DOP_ZAM(@cTypKontr, @dOd, @dDo): its parameter form (customer kind "" all, "1" regular,
// "2" one-time; the period); false after Esc, the values unchanged. F_PRZED(@nDlug): the
// current customer's settlement debt (0 unless the settings count it). WERYF_ZAM(dOd, dDo,
// @lp, nDlug): the current customer's orders of the period printed with their verdicts (each
// order's value added to the debt before it is weighed), statuses brought up to date under
// debt control. NAGL_STOPKA(cRodzKontr, dOd, dDo): {header lines, footer line}.
bool gg_dop_zam();
bool par_dop_zam(platform::Value& typ_kontr, platform::Value& d_od, platform::Value& d_do);
bool f_przed(double& dlug);
bool weryf_zam(const platform::Value& d_od, const platform::Value& d_do, double& lp, double dlug);
platform::Value nagl_stopka(const std::string& rodz, const platform::Value& d_od,
                            const platform::Value& d_do);
// ZROBZAMWTORNE(sOdn,
// lCzyZal): TYMCZAS (the saved invoice's lines) turned into the lines of a follow-up order of
// what the orders of sOdn ("?" + reference each) left unrealised; true when one line is left.
bool zrobzamwtorne(const std::string& sOdn, bool lCzyZal);

// SPR_CEN_ALL(): every item of TYMCZAS has a quantity and a price above zero; at the first that
// has not, its message (with the item's number, goods and warehouse) and false, TYMCZAS left on
// that item. True with the work area as it was.
bool spr_cen_all();

// TOW_KONTR0(cKontr): the supplier's goods below their minimum or maximum stock added to the
// own order under edit (TYMCZAS), in the mode of order setting 6 (1: the operator picks
// minimum, maximum or nothing); a question first when the order holds lines already. True.
bool tow_kontr0(const std::string& kontrahent);
// ZAMOW2PLIK(cOdnosnik): the saved own order copied into the EPACTA order file (order settings 7
// to 10: whether, the folder, the default name, the letters' standard). True only when the file
// was written whole; false when copying is off or declined, the order or its items are missing,
// its header's semaphore is held elsewhere, the folder is missing, no name is given, or the
// writing failed.
bool zamow2plik(const std::string& codnosnik);
// ZAM_EPACTA(cOdnosnik, cPlik): writes the file (POZYCJE, NAGLOWEK and STAN_MAG open). True when
// every line was written and the operator did not stop it.
bool zam_epacta(const std::string& codnosnik, const std::string& plik);
// DAJ_N_PLIK(@plik, cKatalog, cDefPlik): the file name asked for in a small window, 12
// characters padded; "" after Esc. SPRAWDZ_PLIK(cNazwa, cKatalog): the name is a plain file name
// of that folder (not empty, no folder separators or drive).
std::string daj_n_plik(const std::string& cKatalog, const std::string& cDefPlik);
bool sprawdz_plik(const std::string& name, const std::string& folder);

}  // namespace orders
