// The sales services other areas use. Services not built yet are declared at the end, with
// their bodies in sales/not_built.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "sales/document_chain.h"
#include "sales/driver.h"
#include "sales/header/header.h"
#include "sales/item_services.h"
#include "sales/rules/rules.h"
#include "sales/driver/driver.h"
#include "sales/serial_errors.h"
#include "sales/items/items.h"
#include "sales/serial_reminder.h"
#include "sales/services/services.h"

namespace sales {

// S_OK_ZWROT(ile_dod): on a correction document (_faktura 11) the quantity of the goods of the
// current TYMCZAS line (plus *ile_dod) does not exceed that of the corrected document; else
// the operator lowers it to the maximum or the check fails. True on any other document.
bool s_ok_zwrot(double* ile_dod = nullptr);

// ZAMK_C_ZAL(x, x, x, x, lFlag, lKom) (registered): whether the chain of advance invoices of the
// current document is closed; false (not known to be closed).
extern platform::Seam<bool(bool komunikat)> zamk_c_zal;

// _OBLICZ(_pole, czy_nowe_bon, czy_wyswietlac, ZnanaCena): the current TYMCZAS line valued
// again from the column that changed (2 goods, 5 quantity, 6 price, 8 discount percent,
// 9 price after discount, 11 VAT rate) onward, with the document's running totals and VAT
// structure. Always true.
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
// @mozna_zmienic): starts or joins the advance-invoice chain of the header; the chains are not
// built yet (accepted as the header stands).
bool spr_f_zalicz(bool f_zalicz, platform::Value& rek_num, platform::Value& no_stany,
                  bool wtor_kas, platform::Value& czy_export, platform::Value& ptu_zal_pop,
                  platform::Value& odnosnik, platform::Value& mozna_zmienic);

// F_POPRZPOZ(PTUZalPop, cNrPoz): net and VAT of the current line carried by the earlier
// advance invoices of its chain; raises meanwhile (advance chains are not built yet).
void f_poprzpoz(const platform::Value& ptu_zal_pop, const std::string& nr_poz);
// Advance-invoice chains: ILE_F_ZAL(cOdn) the documents of the chain before cOdn (0: none),
// SA_PIERW(cOdn) a secondary document listing its primary ones (not built yet: false).
int ile_f_zal(const std::string& odn);
bool sa_pierw(const std::string& odn);
// DR_F_ZAL / DR_F_ZAL_D / DR_D_PIERW(_rodzaj_fa, _odnosnik, tab_nagl, len_stopka, @nr_str):
// the printed tables of an advance chain and of the primary documents; not built: an error.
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
// FZ_SPR_STR(): false when the operator declines an advance invoice whose value does not exceed
// the earlier advances of its chain. Not built yet: true (no earlier advances known).
bool fz_spr_str();
// NAGL_SERYJNY(): the header of a document issued automatically by a serial task, filled from
// the task's model document and numbered; true when it is ready. Not built (raises).
bool nagl_seryjny();
// Advance-invoice chains. UST_DOKAKT(cOdnZal, @cOdnList, @nKwZwrotu): which document updates
// stock for a return correction of cOdnZal (outside a chain: DAJ_ODN_AKT; a chain's own window
// is not built yet and raises) and the advance to return. POK_CIAG_ZAL(cOdn, aDok, nWart): the
// chain of advance invoices with the edited document.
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

// Delivery documents from dated items. DST_OK_DATA(@dData) / DST_WHEN_DATA(): the check and the
// permission of a line's delivery date (accepted meanwhile); DATA_BIEZ(nCol): today's date into
// the delivery-date field; MA_REJESTR(cDok): the kind keeps a VAT register (false meanwhile);
// WYSW_D_DOST(lParagon): the header's delivery date shown again (nothing meanwhile).
bool dst_ok_data(platform::Value& data);
bool dst_when_data();
void data_biez(int kolumna);
bool ma_rejestr(const std::string& dokument);
void wysw_d_dost(bool czy_parag);

// POZ_PAR_ZAL(cOdn, cNewOdn, nParZal): the lines of the secondary document cNewOdn of the
// advance invoice cOdn, one per VAT rate; not built: raises.
bool poz_par_zal(const std::string& odnosnik, const std::string& new_odn, double npar_zal);

}  // namespace sales
