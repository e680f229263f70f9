// The sales services other areas use. Services not built yet are declared at the end, with
// their bodies in sales/not_built.cpp.
#pragma once

#include <string>
#include <vector>

#include "documents/correction_check.h"
#include "documents/item_services.h"
#include "documents/serial_errors.h"
#include "documents/serial_reminder.h"
#include "platform/core/seam.h"
#include "sales/document_chain.h"
#include "sales/driver.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/items/items.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"

namespace sales {

// S_OK_ZWROT(ile_dod): on a correction document (_faktura 11) the quantity of the goods of the
// current TYMCZAS line (plus *ile_dod) does not exceed that of the corrected document; else
// the operator lowers it to the maximum or the check fails. True on any other document.
// DST_SZUK_DOST(cOdn): after the save of the sales document cOdn whose items carry their own
// delivery dates, one delivery document offered and made per date of its waiting items. False
// when the base document or its items are not found (after a message), when the base header
// has a delivery date of its own, or when the last delivery document was not made.
bool dst_szuk_dost(const std::string& cOdn);

// ZAMK_C_ZAL(cOdn, wart_dod, wart_poz, cWykluczenia, lKorekty, lKom, @cOdnNast) (registered):
// whether the advance chain of cOdn (NIL: the current header's) ends closed: when what its
// documents invoiced (cWykluczenia left out) plus wart_dod covers wart_poz (NIL: the chain's
// value), the operator is asked to close it, or, for a chain already closed and nothing added,
// whether to reopen it; cOdnNast "ZAMK" when closed, "" otherwise.
bool zamk_c_zal_full(const platform::Value& cOdn, const platform::Value& wart_dod,
                     const platform::Value& wart_poz, const platform::Value& cWykluczenia,
                     const platform::Value& lKorekty, const platform::Value& lKom,
                     platform::Value& cOdnNast);
// The chain-closing check: ZAMK_C_ZAL with NAGLOWEK on the document examined, its corrections
// counted and lKom as given.
extern platform::Seam<bool(bool komunikat)> zamk_c_zal;
// SPR_AKT_ST(nr_rek, @lMoznaZmienic, wtor_kas): 1 when the document saved is to take the goods of
// its advance chain (from header record nr_rek; 0 none) off stock now: no document of the chain
// did and the operator agrees; 0 otherwise. lMoznaZmienic comes back false when the chain's
// stock was already moved.
int spr_akt_st(double nr_rek, bool& lMoznaZmienic, bool wtor_kas = false);
// ZROB_AKT_ST(): every TYMCZAS line taken off stock through the quantity check; a refused line
// has its quantity and values cleared and the result is false.
bool zrob_akt_st();
// DDOSTZAL(ddok): the delivery date of a chain document that takes the stock over, as sp_zaldost
// says (1 ddok, 2 entered by the operator, else empty), into _data_dost and shown.
platform::Date ddostzal(const platform::Date& ddok);
// F_WART_ZWROTU(f_kw_zwrotu, cOdnosnik, @Wart_pierw, @rozr_kw_pod): what a correction of an
// advance gives back: 0 nothing, 1 the gross of the document cOdnosnik (its VAT into rozr_kw_pod
// for a home-currency document), 2 the gross of its chain without corrections, 3 Wart_pierw.
double f_wart_zwrotu(double f_kw_zwrotu, const std::string& cOdnosnik, platform::Value& Wart_pierw,
                     platform::Value& rozr_kw_pod);
// F_DAJ_ZAMOW(rek_num): "?" + the reference of each order named in the description of the first
// document of the advance chain of header record rek_num, in the description's order; "" when
// none.
std::string f_daj_zamow(double rek_num);

// _OBLICZ(_pole, czy_nowe_bon, czy_wyswietlac, ZnanaCena): the current TYMCZAS line valued
// again from the column that changed (2 goods, 5 quantity, 6 price, 8 discount percent,
// 9 price after discount, 11 VAT rate) onward, with the document's running totals and VAT
// structure. Always true.
// The current TYMCZAS line's values into tab_fast, through which the value computation moves the
// document's VAT totals, before the line is valued again.
void record_line_values();
bool _oblicz(const platform::Value& pole, const platform::Value& czy_nowe_bon = {},
             const platform::Value& czy_wyswietlac = {}, const platform::Value& znana_cena = {});

// ZALOPSPTU(): the VAT-rate description of the current POZYCJE item for print (of its OSS rate
// when os_panstwo names a country); ten "*" on a gross-priced document of an advance-invoice
// chain whose item VAT differs by more than 0.01 from the VAT recomputed from its gross value.
std::string zalopsptu();

// Advance-invoice chains (sales/advance_chain.cpp). ZAL_PIERWSZY(OdnRek): the reference of the
// chain's first document ("" for none); DAJ_ZAPL_DOK(cOdn): the payments of one document
// (PLATNOSC open in order 8); ZAL_DOD_KOR(tab, dod_kol): tab with the rows of the corrections of
// the current header; ZAL_DOKI(OdnRek, extent, @cOdnAkt, dod_kol, lKorekty, @lCzyZamk): the
// chain's rows {odnosnik, description, paid, gross} (extended: net, VAT), extent 0 whole, 1 up
// to OdnRek, 2 before it; OST_ODN_ZAL(nr_rek, zm_ord): the last document's reference, STR(-1, 6)
// when none (zm_ord false leaves NAGLOWEK on it in order 3).
std::string zal_pierwszy(const platform::Value& OdnRek);
double daj_zapl_dok(const platform::Value& cOdn = {});
platform::Value zal_dod_kor(platform::Value tab, bool dod_kol);
platform::Value zal_doki(const platform::Value& OdnRek, const platform::Value& lWczesniejsze = {},
                         std::string* cOdnAkt = nullptr, bool dod_kol = false,
                         bool lKorekty = false, bool* lCzyZamk = nullptr);
std::string ost_odn_zal(const platform::Value& nr_rek, bool zm_ord = true);
// DAJ_WART_CIAGU(cOdn, @nWartNetto): the gross value of the chain of cOdn, from the VAT
// structure of its last document (its net value into nWartNetto).
// POK_CIAG_ZAL(OdnRek, aDokDod, nWartDok): the window of the chain's documents and sums.
double daj_wart_ciagu(const std::string& cOdn);
double daj_wart_ciagu(const std::string& cOdn, double* nWartNetto);
void pok_ciag_zal(const std::string& OdnRek, platform::Value& aDokDod, double nWartDok);
// SPR_F_ZALICZ(f_zalicz, @rek_num, @no_stany, wtor_kas, @_czy_export, @PTUZalPop, @_odnosnik,
// @mozna_zmienic): the advance chain of the header being accepted. A new advance invoice without
// lines starts a chain or continues one the operator picks (its last document into _odnosnik)
// and may take the chain's stock over; an edited one finds its chain from its stored links
// (f_zalicz of the editor follows them). PTUZalPop gets the earlier documents' VAT structure
// and the document is priced gross. Always true.
bool spr_f_zalicz(bool f_zalicz, platform::Value& rek_num, platform::Value& no_stany, bool wtor_kas,
                  platform::Value& czy_export, platform::Value& ptu_zal_pop,
                  platform::Value& odnosnik, platform::Value& mozna_zmienic);
// WYB_CIAG_ZAL(@rek_num, @codnosnik, @lEksport): a document of an existing chain picked by the
// operator (its record, reference and export mark); false when it or its kind is missing.
bool wyb_ciag_zal(platform::Value& rek_num, platform::Value& codnosnik, platform::Value& lEksport);
// SUMAPTUZAL(RekNum, extent): per earlier document of the chain of header record RekNum
// (extent 0 all, 2 those before it) {odnosnik, {{net, VAT} per rate}, {items' net, VAT}},
// its rates scaled to the document's gross; empty for RekNum 0. The rate-sum table is kept.
platform::Value sumaptuzal(double rek_num, int extent);

// F_POPRZPOZ(PTUZalPop, cNrPoz): net and VAT of the current TYMCZAS line already invoiced by the
// earlier documents of its chain, at their rates, into poprz_net and poprz_vat (0 when they all
// used the line's rate or a line is missing, with a message). True.
bool f_poprzpoz(const platform::Value& ptu_zal_pop, const std::string& nr_poz);
// Advance-invoice chains: ILE_F_ZAL(cOdn) the documents of the chain before cOdn (0: none),
// SA_PIERW(cOdn) a secondary document listing its primary ones in its description.
int ile_f_zal(const std::string& odn);
bool sa_pierw(const std::string& odn);
// DR_F_ZAL / DR_F_ZAL_D / DR_D_PIERW(_rodzaj_fa, _odnosnik, tab_nagl, len_stopka, @nr_str):
// at the print format's "#fz" / "#FZ" the framed table of the chain documents before _odnosnik
// (value; net, VAT and gross), carried over pages with the running total; at "#fp" the primary
// documents of a secondary document. False, with a message and a warning printed in the
// document, when there is nothing to print or the form kind is missing.
bool dr_f_zal(const std::string& rodzaj_fa, const std::string& odn,
              const std::vector<std::string>& tab_nagl, int len_stopka, int& nr_str);
bool dr_f_zal_d(const std::string& rodzaj_fa, const std::string& odn,
                const std::vector<std::string>& tab_nagl, int len_stopka, int& nr_str);
bool dr_d_pierw(const std::string& rodzaj_fa, const std::string& odn,
                const std::vector<std::string>& tab_nagl, int len_stopka, int& nr_str);

// F_ZAL_ZAPL(cOdn, lZaplWart, cWykluczenia, lWczesniejsze, lZwroty): the paid amounts (or gross
// values) of the documents of the advance-invoice chain of cOdn, leaving out the documents whose
// references occur in cWykluczenia.
double f_zal_zapl(const platform::Value& odn, const platform::Value& zapl_wart = {},
                  const platform::Value& wykluczenia = {}, const platform::Value& wczesniejsze = {},
                  const platform::Value& zwroty = {});
// FZ_SPR_STR(): false when the operator declines an advance invoice whose gross (the rate-sum
// table) does not exceed what the earlier documents of its chain invoiced (PTUZalPop).
bool fz_spr_str();
// NAGL_SERYJNY(): the header of a document a serial task issues automatically, from the task's
// model document: customer checked (findings to the run's error log), kind found, dates set,
// numbered from the kind's template; true when the number is accepted.
bool nagl_seryjny();
// Advance-invoice chains. UST_DOKAKT(cOdnZal, @cOdnList, @nKwZwrotu): which document updates
// stock for a return of cOdnZal (outside a chain: DAJ_ODN_AKT, without a window) and what the
// returned amount concerns (1 the document, 2 the whole advance, 3 the return's own items),
// chosen in the window "Zwrot zaliczki"; Esc keeps both as they came. False when nothing can be
// returned. POK_CIAG_ZAL(cOdn,
// aDok, nWart): the chain of advance invoices with the edited document.
bool ust_dokakt(const platform::Value& f_odn_zal, platform::Value& odn_list,
                platform::Value& f_kw_zwrotu);
void pok_ciag_zal(const platform::Value& odnosnik, const platform::Value& dokument, double wartosc);
// OST_ODN_ZAL(nr_rek, zm_ord): the reference of the last document of the advance chain of the
// header at record nr_rek (next-document links followed to an empty one or "ZAMK"); -1 in the
// reference's width when there is none or a link is broken (with a message).
std::string ost_odn_zal(double nr_rek, bool zm_ord);
// DAJ_ODN_AKT(cOdn, lTylkoBiez): the reference of the document whose save moved the stock for
// the document cOdn (NIL: the current header): itself, or its primary documents followed down
// (several joined with "|"); blank, after a message naming the documents seen, when none.
std::string daj_odn_akt(const platform::Value& cOdn = {}, bool lTylkoBiez = false);
// The references of the documents without stock effect whose goods went with the stored
// document odn (those its description names that move no stock: a receipt of an invoice).
std::vector<std::string> stock_taken_for(const std::string& odn);

// POZ_PAR_ZAL(cOdn, cNewOdn, nParZal): the items of the receipt cNewOdn (its header written) of
// the chain document cOdn: one advance item (nParZal 1) or settlement item (2) per VAT rate with
// that rate's share of cOdn's gross. False, with a message, when a header is missing or an item
// could not be written (the items written so far stay; the caller decides).
bool poz_par_zal(const std::string& odnosnik, const std::string& new_odn, double npar_zal);
// JEST_ST_ZAL(cStawka, nParZal): STAN_MAG (order 4) stands on a usable card of the advance item
// of the rate (1 "Zaliczka ", 2 "Rozl. zal. "), made on request when there is none.
// DANE_FISK(): the current STAN_MAG card gets a new PLU number and fiscal name (lock held).
bool jest_st_zal(const std::string& cStawka, double nParZal);
bool dane_fisk();

}  // namespace sales
