// The goods services other areas use (units of measure, discounts, warehouses, lump-sum rates,
// group renumbering, the goods register browser and the goods card). Services not built yet are
// declared at the end, with their bodies in goods/not_built.cpp; each says what it answers
// meanwhile or that it is not built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "goods/discounts.h"
#include "goods/list/list.h"
#include "goods/lump_sum_rate.h"
#include "goods/regroup.h"
#include "goods/units_of_measure.h"
#include "goods/warehouses.h"
#include "platform/core/value.h"

namespace goods {

// WYB_MAG(): the choice of a warehouse of the current branch; its number, -1 when there is
// none or the operator gave up.
double wyb_mag();

// INI_RYKOL(), LEN_KOLEJ(), RY_KOLEJ(n): the order of the lump-sum rates in force from 2021;
// none (LEN_KOLEJ 0).
void ini_rykol();
int len_kolej();
double ry_kolej(int n);
// ZM_GRUPY(cOld, cNew, @lResult, lFlag, lFlag2): the renumbering of a goods group; not built:
// nothing is renumbered (false).
bool zm_grupy(const std::string& stary, const std::string& nowy);

// WYPISZ_OKNO(mode, display flag, reservation-label flag): the goods information panel on the
// rows _DefRows - 14 to _DefRows - 3: 1 its labels, 2 the values of the current STAN_MAG card,
// 3 blank value areas. A display flag of false masks quantities and prices.
void wypisz_okno(int mode, const platform::Value& display = {},
                 const platform::Value& reservation_label = {});

// OSTATNI_ZAKUP(record number of STAN_MAG): shows the last purchase document and supplier of
// the stock record; the work areas come back as they were.
void ostatni_zakup(uint32_t recno);

// OBL_CMIN(@nCMin, lCzyBrutto, nWspCmin): the minimum sale price of the card STAN_MAG stands
// on, from its highest purchase price and the coefficient. Always true.
bool obl_cmin(double& nCMin, bool lCzyBrutto, double nWspCmin);

// PDODDEL(cOdnosnik): deletes the additional item data (POZYDOD) of a reference ("" the
// process's temporary rows). True meanwhile: nothing writes temporary rows yet.
bool pdoddel(std::string_view cOdnosnik);
// PDOD2BAZA(cNewOdn): makes the process's temporary additional item data the saved document's.
bool pdod2baza(std::string_view cNewOdn);

// The goods card. CHANGE_MATER(edycja_mat, zn1, bylo_f6, czy_usl, set_nr_mag, czy_opak,
// lOld2New, aNewTowar, WyswIlCeny, lZerCenySp): edits (true) or creates the card over the
// current STAN_MAG record; true when a record was written. Not built: raises.
struct ChangeMaterArgs {
    bool edycja_mat = false;
    int zn1 = 0;
    bool bylo_f6 = false;
    bool czy_usl = true;
    std::optional<int> set_nr_mag;
    platform::Value czy_opak, lOld2New, aNewTowar, WyswIlCeny, lZerCenySp;
};
bool change_mater(const ChangeMaterArgs& a);
// DEL_MATER(czy_fk): deletes the current goods item with its dependent data after its own
// checks; true when deleted. Not built: raises.
bool del_mater(bool czy_fk);
// ZMIEN_SKROT(dodgrupy, czy_fk): changes the short code of the current goods item everywhere.
// Not built: raises.
void zmien_skrot(bool dodgrupy, bool czy_fk);
// OZ_TOW_GTU(): the GTU mark of the current goods card. Not built: raises.
void oz_tow_gtu();
// OBLCMINALL(): the minimum price of every goods card of the branch. Not built: raises.
void oblcminall();
// DAJNEWPLU(@nplu, mag, show, grupa): a new PLU number when nplu is empty. Not built: nplu
// is left as it is.
bool dajnewplu(platform::Value& nplu, const platform::Value& mag, bool show,
               const std::string& grupa);
// DAJ_NAZ_FIS(@name, goods name, PLU, editing, VAT symbol, warehouse, type): the automatic
// fiscal name. Not built: the name is left as it is.
bool daj_naz_fis(platform::Value& name, const platform::Value& nazwa, const platform::Value& plu,
                 bool edycja, const std::string& vat, const platform::Value& mag,
                 const std::string& grupa);

// Goods dictionaries and additional data. MATERDOD(id_mater): the definable additional data
// of a goods item; SLOWPKWIU(): the PKWiU dictionary behind F2 of the field GET_SWW. Not built:
// raise.
void materdod(const std::string& id_mater);
void slowpkwiu();

// Goods groups. DODTOWDOGRUPY(czy_fk): offers the new goods item to a group; POKAZGRTOW(_mat):
// the groups of a goods item. Not built: DODTOWDOGRUPY does nothing (the goods item stays
// without a group), POKAZGRTOW raises.
void dodtowdogrupy(bool czy_fk);
void pokazgrtow(const std::string& material);

// Additional barcodes and scanner input. IS_KODYKR(): whether additional barcodes are in use;
// false meanwhile. KOD_Z_CZYT(@text): whether the keys just typed were a scan; false meanwhile
// (every key is typed). SET_MAG_SZUK(), SZUKAJ_KOD(...) and the barcode window raise.
bool is_kodykr();
bool kod_z_czyt(std::string& text);
void set_mag_szuk();
bool szukaj_kod(const std::string& cbarkod, bool lWybTowar);
platform::Value inishkody(const std::string& klucz, bool lMaleOk);
bool freshshkody(const platform::Value& przeglad, const std::string& klucz);
void shkody(const platform::Value& przeglad, const std::string& klucz,
            const platform::Value& cNowyKod);
bool closeshkody(const platform::Value& przeglad);

// Goods substitutes: the substitutes window and USTAW_ZAM(cZamiennik). Raise meanwhile.
platform::Value inishzam(const std::string& klucz, bool lMaleOk);
void freshshzam(const platform::Value& przeglad, const std::string& klucz);
void shzam(const platform::Value& przeglad, const std::string& klucz, std::string* cKluczZam);
bool closeshzam(const platform::Value& przeglad);
bool ustaw_zam(const std::string& cZamiennik);

}  // namespace goods
