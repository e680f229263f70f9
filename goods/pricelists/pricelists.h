// Price lists of a branch: the lists (CENNIK), their goods and group entries (CEN_TOW) and the
// customers assigned to them (CENKONTR). What other areas use: the customer's price and
// discount of a goods card, the removal of a deleted goods card's or group's entry, and the
// change of a list's number with the completion of a change a station left unfinished.
//
// Every key of the three tables begins with the branch code; a list's number (6 characters,
// right-aligned) is also its priority: where lists compete, the lowest number comes first.
// Each routine saves the work-area states it moves and puts them back before it returns.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "platform/toolkit/tbrowse.h"

namespace goods::pricelists {

// DAJ_CENNIK(mode, code): the name (mode 1) or the remarks (any other mode) of the list with
// that number of the current branch; the field's blanks when there is none. A code that is not
// a character value means the list of the current CENKONTR record.
std::string daj_cennik(const platform::Value& mode, const platform::Value& code = {});
// EMPTY_CENNIK(): the list of the current CENNIK record has no goods entry (group entries do not
// count).
bool empty_cennik();
// SA_KONTRAH(): some customer is assigned to the list of the current CENNIK record.
bool sa_kontrah();
// OK_UPUST(discount): a discount of a list or of a customer on a list, 0 to 99.99.
bool ok_upust(double upust);

// C_SP_Z_CEN(_kontr, _magazyn, _material, _cena, @lCzyBr): the price of the goods card
// (warehouse, goods code, lot price) from the customer's price lists, in list-number order: its
// goods entry and the group entries of each list; several prices are offered in a window when
// sp_csp_cen is 2, the first is taken otherwise. 0 (and lCzyBr false) when the lists give none.
double c_sp_z_cen(const std::string& kontr, double magazyn, const std::string& material,
                  double cena, bool& czy_br);
// CENA_Z_GR(cCennik, cMaterial, @aCeny): appends {list name, price, gross, group name} for each
// group entry of the list whose group holds the goods code. Always true.
bool cena_z_gr(const std::string& cennik, const std::string& material, platform::Value& ceny);

// UPUST_INDYW(_kontrahent): the customer's discount on the price list that holds the goods card
// current in STAN_MAG (through one of its groups or directly); several lists are offered in
// "Wybierz cennik" unless sp_upust is 5 (the lowest list number then). 0 when none.
double upust_indyw(const platform::Value& kontrahent);

// DELTOWCEN(_material, _magazyn, _cena) / DELGRCEN(_grupa): remove the goods card's (group's)
// entry of the lowest-numbered list holding it before the card (group) is deleted; false when
// the entry could not be locked or the tables not opened: the caller then keeps its record.
bool deltowcen(const std::string& material, double magazyn, double cena);
bool delgrcen(const std::string& grupa);

// CZY_WPISANY(czy_kom, _material, _cena, _magazyn, cCennik, nCzyPrzer, @przerw_kontr): the goods
// card must not enter list cCennik: it stands there already (always said), it stands in another
// list or one of its groups does (by sp_ce_unik), or one of its groups stands in that list.
// czy_przer above 1 offers to stop a longer check after a yes (przerw_kontr then true).
bool czy_wpisany(bool czy_kom, const std::string& material, double cena, double magazyn,
                 const std::string& cennik, int czy_przer, bool& przerw_kontr);
// TOW_W_GR(_towar, czy_kom, cCennik, nCzyPrzer, @przerw_kontr): a group of the goods item stands
// in list cCennik, or (by sp_ce_unik) in another list.
bool tow_w_gr(const std::string& towar, bool czy_kom, const std::string& cennik, int czy_przer,
              bool& przerw_kontr);
// TOW_W_CEN(_grupa, cCennik): some goods card of the group's goods fails CZY_WPISANY.
bool tow_w_cen(const std::string& grupa, const std::string& cennik);
// TOW_W_GRCEN(_mat, _gr): the goods item and the group both stand in price lists and putting
// the item into the group is not accepted (sp_gr_unik).
bool tow_w_grcen(const std::string& mat, const std::string& gr);
// GR_W_CENNIKU(_gr): the group stands in a price list (said in a message).
bool gr_w_cenniku(const std::string& gr);

// CZMPLIK(): the name of the protection file of a list-number change of the current enterprise
// and branch ("ZMC" + enterprise with blanks as "_" + branch + ".INF").
std::string czmplik();
// The protection file with its folder.
std::string czmplik_path();

// ZM_CENNIKA(old, new, @zwrot, lBlokSem, jest_plik): moves the list `stary` of the current branch
// to the number `nowy` in CENNIK, CEN_TOW and CENKONTR, all records locked before the first
// write and the change guarded by the protection file. zwrot: the change ran to its end. Result:
// some record received the new number. blok_sem false: the caller holds CENNIK's semaphore.
// jest_plik true: completing a change whose protection file exists already.
bool zm_cennika(const std::string& stary, const std::string& nowy, bool& zwrot,
                bool blok_sem = true, bool jest_plik = false);
// BLOK_CENNIK(cGrupa, lBlokSem, lOdtwarzanie): the locking step; on success the locks, the
// semaphores and the open lock list stay for ZM_CENNIK0.
bool blok_cennik(const std::string& cennik, bool blok_sem = true, bool odtwarzanie = false);
// ZM_CENNIK0(cGrupaNew, @lBylaZmiana, jest_plik, cNazwaCen): the writing step over the lock list.
bool zm_cennik0(const std::string& nowy, bool& byla_zmiana, bool jest_plik = false,
                const std::string& nazwa = {});

// OKOLDZMCE(): completes a list-number change left unfinished (its protection file still
// there). True when there was none or it is completed now; false when the file names another
// enterprise or branch (with a message) or the completion failed.
bool okoldzmce();

// ZM_PRIOR(cNewPrior): gives the list of the current CENNIK record the number cNewPrior, the run
// of lists holding consecutive numbers from there shifted up by one first. True when some
// record received a new number.
bool zm_prior(const std::string& new_prior);
// PRZEN_PRIOR(): renumbers the lists of the branch 0, 1, 2 ... in the order of their numbers.
bool przen_prior();

// OK_CENNIK(nazwa_ce, lNowy): the name of a new (or the current, edited) list: not empty, not
// beginning with a blank, not another list's of the branch.
bool ok_cennik(const std::string& nazwa_ce, bool nowy);
// OK_CENA_SP(price): a list price is not below zero.
bool ok_cena_sp(double cena);
// OK_TOWAR(@_material, @_cena, @_magazyn, @tab_oznacz, cCennik): the goods field of a new goods
// entry: a typed code of a free goods card is taken at once (with its lot price and warehouse),
// otherwise the goods picker is offered; true accepts the field. Goods marked in the picker
// (STAN_MAG record numbers in tab_oznacz) are offered for entry together: accepted, they are
// checked by SPR_A_TOW and the form's read ends at once; refused, the marks stay.
bool ok_towar(platform::Value& material, platform::Value& cena, platform::Value& magazyn,
              platform::Value& tab_oznacz, const std::string& cennik);
// SPR_A_TOW(@tab_oznacz, cCennik): each marked goods card checked for the list; for one that may
// not go in, the operator either skips it (it leaves the set) or gives up the rest (the set is
// emptied). Always true.
bool spr_a_tow(platform::Value& tab_oznacz, const std::string& cennik);
// OK_CZY_BR(czy_br, @_cena1, ...): after the net/gross flag of an entry changed from `was`, offers
// to recompute the price by the goods card's VAT rate; "Rezygnacja" puts the flag back. True.
bool ok_czy_br(platform::Value& czy_br, const platform::Value& was, platform::Value& cena1,
               const std::string& material, double magazyn, double cena);
// ZM_CE_PRIOR(): F7 of the register: a new priority for the list of the current CENNIK record.
bool zm_ce_prior();
// VIEWCENNIKI(dzialanie, @nr_cennika, @cNazwa, @_upust): the register ("edycja") or picker
// ("wybor") of the branch's price lists.
platform::Value viewcenniki(const platform::Value& dzialanie, platform::Value& nr_cennika,
                            platform::Value& nazwa, platform::Value& upust);

// The counts of a bulk assignment run: goods cards processed, refused as assigned already
// (directly or through a group), refused because the new entry could not be appended.
struct BulkCounts {
    int all = 0, existing = 0, not_written = 0;
};
// DOPISZ_TOWAR(@ile_wszystkich, @ile_jest, @ile_niedopis): adds the goods card current in
// STAN_MAG to the list of the current CENNIK record (its first sale price and gross flag)
// unless the card stands in a price list of the branch or one of its groups is in the way
// (CEN_TOW in order 2); gives the card's line of the run report.
std::string dopisz_towar(BulkCounts& counts);
// GR_GEN_TOW(): the selection generator over the branch's goods cards, adding each card chosen
// to the list of the current CENNIK record.
bool gr_gen_tow();

// WYDR_CEN(): the printout of the branch's price lists with their goods entries and customers.
bool wydr_cen();
// PRZYG_TAB(@wartosci, @typy, @naglowki, @laczDzKol): the printout's column table (value,
// definition, caption and level of each of its eight columns).
void przyg_tab(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
               platform::Value& lacz);
// NAZWAKONTR(cNrKontr): the name of the customer with that code (blanks when there is none).
std::string nazwakontr(const std::string& kontrahent);

// The window of the group entries of a list, the register's lower window in group mode:
// INIGRUPY builds it, FRESHGRUPY shows the entries of another list, SHGRUPY runs its keys
// (assign a group with its price, change the price, remove) until Tab, Ctrl+W or Esc,
// CLOSEGRUPY closes it.
platform::tk::TBrowsePtr inigrupy(const std::string& cennik);
bool freshgrupy(platform::tk::TBrowse& b, const std::string& cennik);
bool shgrupy(platform::tk::TBrowse& b, const std::string& cennik);
bool closegrupy(platform::tk::TBrowse& b);
// EDGRUPA(lNowa, @_grupa, @_nazwa, @_cena_sp, @_czy_br, cCennik): the form of a group entry;
// true when the operator confirmed it.
bool edgrupa(bool nowa, platform::Value& grupa, platform::Value& nazwa, platform::Value& cena_sp,
             platform::Value& czy_brut, const std::string& cennik);
// OK_GRUPA(@_grupa, @_nazwa, lCzyValid, cCennik): the group named may enter the list (it is not
// there yet and the overlap rules take all its goods); otherwise the groups dictionary is
// offered until a group passes or the operator gives up.
bool ok_grupa(platform::Value& grupa, platform::Value& nazwa, bool valid,
              const std::string& cennik);
// SLOWGRUPY(): F2 of the group field: the groups dictionary.
bool slowgrupy();
// DANE_GRUPY(nCo): the remarks (1) or the discount of the group of the current CEN_TOW entry.
platform::Value dane_grupy(int co);

// The window of a customer's price lists below the customer register (the current KONTRAHE
// record is the customer whose code is passed). INICENNIKI builds it (its frame's screen kept in
// the browse's cargo), FRESHCENNIKI points it at the customer and redraws it, SHCENNIKI runs its
// keys (assign a list, change the customer's discount on it, remove it) until Tab, Ctrl+W or
// Esc, CLSHCENNIKI closes it.
platform::tk::TBrowsePtr inicenniki(const std::string& kontrahent);
void freshcenniki(platform::tk::TBrowse& b, const std::string& kontrahent);
bool shcenniki(platform::tk::TBrowse& b, const std::string& kontrahent);
bool clshcenniki(platform::tk::TBrowse& b);
// DODCENNIK(@cennik, @upust, lEdycja): the form of an assignment; true when it is to be saved.
bool dodcennik(platform::Value& cennik, platform::Value& upust, bool edycja = false);
// OK_CEN_DOD(@cennik, nazwa, @upust, lCzyValid): the list may be assigned to the customer (the
// picker is offered when the typed list is unknown or the customer has it already).
bool ok_cen_dod(platform::Value& cennik, const platform::Value& nazwa, platform::Value& upust,
                bool valid);
// UPUST_Z_CEN(entered, list's own): asks which discount to keep when they differ.
double upust_z_cen(double entered, double list);
// SLOWCENNIKI(): F2 of the list-name field: the picker puts the chosen list's name there.
bool slowcenniki();

// A list number as the tables hold it: the number right-aligned in 6 characters.
std::string list_number(double n);

}  // namespace goods::pricelists
