// The goods services other areas use (units of measure, discounts, warehouses, lump-sum rates,
// group renumbering, the goods register browser and the goods card). Services not built yet are
// declared at the end, with their bodies in goods/not_built.cpp; each says what it answers
// meanwhile or that it is not built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "goods/bulk/bulk.h"
#include "goods/barcodes/extra_barcodes.h"
#include "goods/card/card.h"
#include "goods/adddata/goods_data.h"
#include "goods/adddata/item_data.h"
#include "goods/adddata/pkwiu.h"
#include "goods/adddata/value_editor.h"
#include "goods/discounts.h"
#include "goods/lock_list.h"
#include "goods/list/list.h"
#include "goods/lump_sum_rate.h"
#include "goods/pricelists/pricelists.h"
#include "goods/regroup.h"
#include "goods/substitutes/substitutes.h"
#include "goods/units/units_of_measure.h"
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

// VIEWGROUPS(dzialanie, czy_otwierac_bazy, @nr_grupy): the goods-groups register; as a picker
// ("wybor") the chosen group's name (nr_grupy its number), or blanks and an empty number after
// Esc. Not built: as after Esc.
std::string viewgroups(const std::string& dzialanie, bool czy_otwierac_bazy,
                       platform::Value& nr_grupy);
// KOL_TOW_GEN(@wartosci, @typy, @naglowki): appends the standard goods condition columns of the
// selection generators. Not built: none.
void kol_tow_gen(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
// ZR_DAN_GEN(): the caller's private goods values of the current STAN_MAG card. Not built:
// nothing is set.
void zr_dan_gen();
// SPR_SELEKCJI(nGrupCen): the start check of the goods-assignment generators; false when the
// operator declines. Not built: false, so that no run assigns goods unasked.
bool spr_selekcji(int n_grup_cen);
// DAJ_NAZTOW(material): the name of the branch's goods card of that code. Not built: blanks.
std::string daj_naztow(const std::string& material);
// OK_PRIORYTET(priorytet): a priority of a group or price list is not below zero. Not built:
// true (the priority fields' picture takes no sign).
bool ok_priorytet(double priorytet);
// GR_TOWAROWA(cMaterial): the name of the goods item's group, blank when it has none (the
// goods groups).
std::string gr_towarowa(const std::string& material);
// The goods groups. DELTOWGR(cMat): removes the group membership of a goods code (false when
// it belongs to groups while more than one card of the code exists); DELTOWZAST(cKey29):
// clears the goods key as substitute goods of every group; MOZNA_MATGRUPY(lChosenPrice): the
// membership may follow a code change; DODTOWDOGRUPY(czy_fk): offers a group for the goods
// item STAN_MAG stands on. Not built: each raises an error naming it.
bool deltowgr(std::string_view cMat);
bool deltowzast(std::string_view cKey);
bool mozna_matgrupy(const platform::Value& lChosenPrice);
void dodtowdogrupy(bool czy_fk);

// Goods groups. POKAZGRTOW(_mat): the groups of a goods item. Not built: raises.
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
