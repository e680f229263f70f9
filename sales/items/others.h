// Routines of the other sales subsystems that the item editor calls: the driver's save, the
// header editors and their module tables, the line and document rules, and the services of the
// sales editors. Their bodies live in sales/items/not_built.cpp until the owners' come.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "platform/toolkit/tbrowse.h"

namespace sales {

// owner: sales/driver
// WRITE_ALL(czy_przesyly, czy_dr_dok, wart_zal_ed): the transactional save of the document;
// true when the editor may end (byl_zapis tells whether the document was written).
bool write_all(const std::string& czy_przesyly, bool czy_dr_dok,
               const platform::Value& wart_zal_ed);

// owner: sales/header
bool edit_nagl(bool czy_naglowek);
bool k_edit_nagl(bool czy_naglowek);
bool n_edit_nagl(bool czy_naglowek);
// TAB1(n) / TAB2(n): the field expression / picture of browse column n.
platform::Value tab1(const platform::Value& n = {});
platform::Value tab2(const platform::Value& n = {});
// S_DOKI(cNew): the references of the documents copied onto the document (a text replaces it).
std::string s_doki(const platform::Value& nowy = {});
bool bon_nie_pr(const platform::Value& flag = {});
bool przel_bon(const platform::Value& flag = {});
// AFTER1(przeglad, key): the browse re-positioned on the current TYMCZAS line and refreshed.
void after1(platform::tk::TBrowse& przeglad, const platform::Value& key = {});

// owner: sales/rules
bool ok_mater(platform::Value& mater_pole, platform::Value& grupowe, platform::Value& ZnanaCena,
              const platform::Value& odnosnik, const platform::Value& nMag,
              const platform::Value& nIlosc);
bool s_ok_ilosc(double old_il, bool lZeroOk, bool debug = false);
bool _ok_cena(int co, const platform::Value& old_pole = {});
bool ok_bon(int co, const platform::Value& old_pole);
bool ok_kor_vat();
bool ok_kwvat(double old_v);
bool ok_br();
bool spr_pole(platform::tk::TBrowse& przeglad);
void przel_proc_bon();
void przel_kwot_bon();
void przel_kor_cen();
void przel_kw_kor();
bool del_poz_sp();
bool par_kontr1(const platform::Value& odnosnik, platform::Value& aWtorne);
bool nip_kup(platform::Value& nip_parag);
void rap_anul();
void daj_marze();
platform::Value odczyt_z_mag(const std::string& co_);

// owner: sales/services
void inputosoba(bool czy_parag);
bool par_kontrah(platform::Value& ckontr, platform::Value& cskrot, bool czy_pusty);
bool wtor_fisk(const std::string& cDok, int nJak = 2);
bool wtor_paragon(bool lPytac = false);
bool czy_dok(const std::string& cCo, const std::string& cDok);
bool daj_zaniechany(platform::tk::TBrowse& przeglad, int key);
bool ceny_sp(int x, int y);
std::string wyb_dok(bool czy_kontr, const platform::Value& jakie_doki,
                    const platform::Value& lZalicz, bool lWz, const platform::Value& lWybJeden,
                    const platform::Value& lFSer, platform::Value& co_wz2fakt, bool Dostawy);
bool skopiuj_wz(const std::string& s_odn, bool& czy_sum, platform::Value& tab_tymczas,
                platform::Value& ost_ddost, bool _dostakt);
bool sum_poz_sp(const platform::Value& cOdn, const std::string& s_doki);
bool pozy_pierw(const platform::Value& cOdn, platform::Value& cMat, platform::Value& nMag,
                platform::Value& nCena, platform::Value& nCenaZak);
bool daj_ost_cene(const platform::Value& cKontrahent, const platform::Value& cMaterial,
                  const platform::Value& nMagazyn, bool lNETTO, platform::Value& nCenaSp,
                  const platform::Value& cWal);
void ilo_jm_fa();
void daj_st_vat();

}  // namespace sales
