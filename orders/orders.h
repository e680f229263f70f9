// The order services other areas use. Services not built yet are declared at the end, with
// their bodies in orders/not_built.cpp.
#pragma once

#include <string>

#include "orders/order_settings.h"
#include "orders/reservations/reservations.h"
#include "platform/core/value.h"

namespace orders {

// DODAT2DOK(aDocs): copies the additional data of the orders into the document; nothing.
void dodat2dok(const platform::Value& docs);
// STCZAPZLEC(cOrderNo, dDate): the order number and date of a fuel-station document; nothing.
void stczapzlec(const platform::Value& number, const platform::Value& date);

// The goods item's extra data: ED_DOD_TOW() (minimum and maximum stock, suppliers, quality
// class, minimum price) and ED_D_TOW_PELU(lOpakow) (the same with weights and packaging kind).
// Not built: raise.
void ed_dod_tow();
void ed_d_tow_pelu(bool lOpakow = false);
// ED_BLOK_ZAM(wymag_rez, lBlokSemaf): the dialog "Rezerwacja towaru" of the current STAN_MAG
// card (control flag, change or zeroing of its orders' reservations). With wymag_rez: true when
// the card's reservation now fits under it or is no longer controlled; else true (false for an
// operator who may only look, or when the card's semaphore is refused). lBlokSemaf false: the
// caller holds the card's semaphore.
bool ed_blok_zam(const platform::Value& wymag_rez = {}, const platform::Value& lBlokSemaf = {});
// SHREZERW(): the orders holding reservations of the current STAN_MAG card. Not built: raise.
void shrezerw();

// OK_REZERWACJA(quantity, previous quantity, change of the taken-off quantity, order
// realisation, serial mode, semaphore): whether the quantity may be taken off the current
// STAN_MAG card without eating into what other orders hold reserved there (order setting 4:
// 1 no check, 2 refuse, 3 warn); an entitled operator may change the reservations on the spot.
bool ok_rezerwacja(double ilosc, double old_il, double zdj_ile, bool czy_real_zam, int seryjny,
                   bool semafor);
// NAZWA_TOWARU(): the goods name of the stock card of the current POZYCJE line, for the screen;
// blank when the card is missing. STAN_MAG keeps its order and record.
std::string nazwa_towaru();
// DAJ_REZ_POZ(): the reserved quantity of the current POZYCJE line as text (ZAMOW in its
// current order); blanks of its width when ZAMOW is closed or the line holds no record.
std::string daj_rez_poz();
// JM_ILOSCI(cOdn): the document's quantities per unit of measure in a pick list. Not built:
// raise.
bool jm_ilosci(const std::string& cOdn);
// ALL_WART_ZAM(_kontr, lCzyZam): the gross value (wartosc + kw_podatku) of the customer's orders
// not yet realised (status 1 or 2) in the branch; 0 when the computation is switched off (with
// lCzyZam .F.: unless sp_dlug > 1 and sp_dlug_za).
double all_wart_zam(const std::string& kontr, const platform::Value& lCzyZam = {});
// ERRORPLIK(cOdn, lPoz2Zam, lSprPozost): the reservations of the order whose header is the
// current NAGLOWEK record, under its semaphore: rebuilt from its lines (lPoz2Zam), edited by an
// entitled operator, applied to stock. True only when they reached stock.
bool errorplik(const std::string& cOdn, bool l1, bool l2);
// ZAP_DOP_ZAM(cOdn): the approval status of a saved order; raises. ZROBZAMWTORNE(sOdn,
// lCzyZal): whether a follow-up order of the unrealised items can be made; false meanwhile.
void zap_dop_zam(const std::string& cOdn);
bool zrobzamwtorne(const std::string& sOdn, bool lCzyZal);

// WPISZ_ZLECENIE(): the lines of the EDI delivery order of the run copied into TYMCZAS with
// the totals. Not built yet: an error.
bool wpisz_zlecenie();

}  // namespace orders
