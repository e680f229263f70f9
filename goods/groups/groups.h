// Goods groups of an enterprise and branch: their tables GRUPY and MATGRUPY, the look-ups that
// printouts and reports call per row, the group discount, the account assignments of groups and
// goods (GRKONTA, MATKONTA) and the crash-safe renumbering of a group with its completion at
// start-up, and the priorities of groups.
//
// A group number is a whole number right-aligned in 5 characters; it is also the group's
// priority (smaller first). Every routine works in the current enterprise and branch and puts
// the tables it visits back on their record and order.
#pragma once

#include <string>
#include <vector>

#include "goods/lock_list.h"
#include "platform/core/value.h"

namespace goods {

// OK_GRUPA(nazwa_gr, lNowa): a group name may be stored (not empty, no leading blank, unique in
// the branch; on a change GRUPY stands on the group changed). Shows its own message.
bool ok_grupa(const std::string& nazwa_gr, bool lNowa);
// EMPTY_GRUPA(): the group of the current GRUPY record has no goods.
bool empty_grupa();
// SPR_GR_ZAZ(@grupy_str): keeps, in their order, the entries of a marked-groups string ("|" and
// a 5-character number each) whose group still exists. Always true.
bool spr_gr_zaz(std::string& grupy_str);

// GR_TOWAROWA(skr_towaru): the name of the goods item's first group (20 blanks for none); in
// the brewery-partner variant of a report (wydr_kp true) the first group listed in kz_grkomp
// or kz_grkon.
std::string gr_towarowa(const std::string& skr_towaru);
// GR_NUMER(skr_towaru): the number of the goods item's first group (5 blanks for none).
std::string gr_numer(const std::string& skr_towaru);
// CZY_W_GR(cTowar, cGrupy): the goods item is a member of a group of the marked-groups string.
bool czy_w_gr(const std::string& cTowar, const std::string& cGrupy);
// DAJ_VAT(skr_towaru) and DAJ_NAZTOW(skr_towaru): the VAT-rate description and the name of the
// goods card in its lowest-numbered warehouse (blanks when there is none).
std::string daj_vat(const std::string& skr_towaru);
std::string daj_naztow(const std::string& skr_towaru);

// UPUST_GRUPY(): the group discount of the goods of the current TYMCZAS line: with sp_upust 4
// the goods' first group, with 2 its only group or the one the operator picks ("Wybierz
// grupe`"); 0 otherwise, for goods in no group, or after Esc. MATGRUPY and GRUPY are put back.
double upust_grupy();
// OK_UPUST(_upust): a group discount from 0 up to but not including 100 (else the message).
bool ok_upust(double upust);

// VIEWGROUPS(dzialanie, czy_otwierac_bazy, @nr_grupy, czy_fk, @grupy_str, lInnyModul): the
// group register ("edycja") and picker ("wybor"); with grupy_str the marking mode. The name of
// the accepted group, 20 blanks after Esc or when it cannot start; nr_grupy gets its number.
std::string viewgroups(const std::string& dzialanie = "edycja", bool czy_otwierac_bazy = true,
                       std::string* nr_grupy = nullptr, bool czy_fk = false,
                       std::string* grupy_str = nullptr, bool lInnyModul = false);

// A membership of the goods code in the group, appended under its own lock.
bool append_membership(const std::string& grupa, const std::string& material);
// OK_TOWAR(_material, _czy_fk): the goods form's check: the typed goods (one card) or the goods
// marked in the picker become members of the current group. True accepts the field.
bool ok_towar(const std::string& _material, bool _czy_fk);
// CZY_WPISANY(czy_kom, nr_grupy): the card under the STAN_MAG cursor may not join the group
// (nil: the current one): already in it, or in another group under sp_gr_unik 1 or 2 (asked).
bool czy_wpisany(bool czy_kom, const platform::Value& nr_grupy = {});
// LWPISANY(czy_kom, @nr_grupy): with sp_gr_unik 1, the card already has a group (its number).
bool lwpisany(bool czy_kom, std::string& nr_grupy);
// WYB_1GRUPY(cMat, cTryb): one of the goods item's groups ("wybor": no window for one group;
// "przeglad": always the list); its number, "" for none.
std::string wyb_1grupy(const std::string& cMat, const std::string& cTryb = "wybor");
// POKAZGRTOW(_mat): the window of a goods item's groups (or the message that it has none).
bool pokazgrtow(const std::string& _mat);
// DELTOWGR(_material): deletes the code's memberships when its last card goes (all or none);
// false when a lock was refused.
bool deltowgr(const std::string& _material);
// MOZNA_MATGRUPY(czy_z_cen): the memberships may follow a changed goods code.
bool mozna_matgrupy(bool czy_z_cen = false);
// DODTOWDOGRUPY(czy_fk): offers the new or recoded card under STAN_MAG a group (sp_prz_gru) and
// then the group's accounts. Always true.
bool dodtowdogrupy(bool czy_fk);
// SLOWTOWAR(czy_zamien): F2 of a goods-code field: the goods picker into the field.
bool slowtowar(bool czy_zamien = true);

// KOL_TOW_GEN(@wartosci, @typy, @naglowki, lDodDane): appends the standard goods columns (value
// blocks, definitions, captions) of the selection generators and, with lDodDane, one column per
// goods additional data (MD_PRZ_KOL into the caller's private aDodDane). Always true.
bool kol_tow_gen(platform::Array& wartosci, platform::Array& typy, platform::Array& naglowki,
                 bool lDodDane = false);
// ZR_DAN_GEN(): the computed column values of the current STAN_MAG card into the generator's
// privates (_vat, _ry_staw, _cena_*, _ncena_*, _gr_towarowa). Always true.
bool zr_dan_gen();
// GR_GEN_TOW(nSkad): the generator that assigns chosen goods cards to the current group
// (mode 1). Always true.
bool gr_gen_tow(const platform::Value& nSkad = {});
// SPR_SELEKCJI(nGrupCen): the start check of the goods generators (1 group, 2 price list,
// 3 collector, 4 repricing, 5 VAT rates): consent when the whole register would be processed.
bool spr_selekcji(double nGrupCen);
// DAJ_NAG_STOP(l_all, l_jest, l_niedopis, nGrupCen): the header and footer lines of the run
// report (two lists of 7).
platform::Value daj_nag_stop(double l_all, double l_jest, double l_niedopis, double nGrupCen);
// DOPISZ_TOWAR(@ile_wszystkich, @ile_jest, @ile_niedopis, npSkad): one goods card into the
// current group, with its report line.
bool dopisz_towar(double& ile_wszystkich, double& ile_jest, double& ile_niedopis, double npSkad);

// KONGRGEN(czy_del) and KONTAGEN(czy_del): one account assignment of the working year given to
// (or, with czy_del true, removed from) every group or goods card chosen in the generator.
void kongrgen(const platform::Value& czy_del = {});
void kontagen(const platform::Value& czy_del = {});

// The marker file "ubreta" in the working folder switches on the substitute goods of groups.
bool marker_ubreta();
// TOW_ZASTEP(): the window of the current group's substitute goods card (edited from
// permission level 3).
void tow_zastep();
// OK_MAT_ZAST(@cMat, @nMag, @nCena): the substitute's goods code names one goods card (else the
// goods picker decides); its code, warehouse and purchase price. A blank code is accepted.
bool ok_mat_zast(std::string& cMat, double& nMag, double& nCena);
// TBRTOWZAST(): the current group's substitute for the register's column.
std::string tbrtowzast();
// DELTOWZAST(cTowZast): blanks the substitute in every group of the branch that names it; false
// when GRUPY cannot be locked.
bool deltowzast(const std::string& cTowZast);
// DAJ_TOW_ZAST(@cMat, @nCena, @nMag): the goods for the current POZYCJE line when it is copied:
// its first group's substitute (sp_tow_wt and "UBRETA"), else its own. Always true.
bool daj_tow_zast(std::string& cMat, double& nCena, double& nMag);

// WYDRUK_GRUP(czy_fk): the printout of the groups of the branch with their goods and, with
// czy_fk, their account assignments of the working year (GRKONTA open). True.
bool wydruk_grup(bool czy_fk);
// PRZYG_TAB(@wartosci, @typy, @naglowki, czy_fk, @laczDzKol): the printout's columns (the six
// account columns only with czy_fk).
void przyg_tab(platform::Array& wartosci, platform::Array& typy, platform::Array& naglowki,
               bool czy_fk, platform::Array& laczDzKol);

// DOPKONTAGR(_klucz): adds to the goods card of the key the working year's assignments of the
// goods item's first group that it lacks. Always true.
bool dopkontagr(const std::string& klucz);
// PRZEPISZKONTA(aWpisane): after one question, the group assignments to every card of the goods
// codes. Always true.
bool przepiszkonta(const std::vector<std::string>& aWpisane);
// DOPZMKGR(): the assignments to every card of every goods item of the current group.
bool dopzmkgr();
// USUNKGR(): removes the group's accounts from every goods item of the current group; false
// when a row could not be locked (and stays).
bool usunkgr();
// USUNKTOW(): the same for the goods item of the current MATGRUPY record.
bool usunktow();

// ZR_B_BLOKAD: the lock list of a number change, in goods/lock_list.h.
// BLOK_GRUPA(cGrupa, lBlokSem, lOdtwarzanie): locks every record that carries the group number
// and lists it in the lock list; nothing stays locked on false.
bool blok_grupa(const platform::Value& cGrupa, bool lBlokSem = true, bool lOdtwarzanie = false);
// ZM_GRUPY0(cGrupaNew, @lBylaZmiana, jest_plik): rewrites the listed records to the new number
// under the renumbering file, the group record last; false only when that file cannot be
// written (nothing changed). Every lock is released and the lock list deleted afterwards.
bool zm_grupy0(const std::string& cGrupaNew, bool& lBylaZmiana, bool jest_plik = false);
// ZM_GRUPY(oldGrupa, newGrupa, @zwrot, lBlokSem, jest_plik): one renumbering; true when a
// record was rewritten, zwrot true when it was carried out.
bool zm_grupy(const platform::Value& oldGrupa, const std::string& newGrupa, bool& zwrot,
              bool lBlokSem = true, bool jest_plik = false);
// CZMPLIK(): "ZMG" + enterprise (blanks as "_") + branch + ".INF".
std::string czmplik();
// OKOLDZMGR(): true when there is no renumbering file of the current enterprise and branch or
// the renumbering it names was completed; false (the program does not go on) otherwise.
bool okoldzmgr();
// SPR_ZM_GR(): the older form of the same check.
bool spr_zm_gr();

// ZM_GR_PRIOR(): the priority form of the current group; true when a record was renumbered.
bool zm_gr_prior();
// OK_PRIORYTET(priorytet): not below 0.
bool ok_priorytet(double priorytet);
// ZM_PRIOR(cNewPrior): moves the current group to the priority, moving up the run of groups
// that holds it first; true when a record was renumbered.
bool zm_prior(const std::string& cNewPrior);
// PRZEN_PRIOR(): renumbers all groups of the branch 0, 1, 2 ... in their order.
bool przen_prior();

}  // namespace goods
