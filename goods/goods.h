// The goods services other areas use (units of measure, discounts, warehouses, lump-sum rates,
// group renumbering, the arguments of the goods list and card, whose screens stand above in
// catalog/ and are reached through goods/hooks.h). Services not built yet are
// declared at the end, with their bodies in goods/not_built.cpp; each says what it answers
// meanwhile or that it is not built.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "goods/adddata/goods_data.h"
#include "goods/adddata/item_data.h"
#include "goods/adddata/pkwiu.h"
#include "goods/adddata/value_editor.h"
#include "goods/barcodes/extra_barcodes.h"
#include "goods/bulk/bulk.h"
#include "goods/card/card.h"
#include "goods/discounts.h"
#include "goods/groups/groups.h"
#include "goods/hooks.h"
#include "goods/list/list.h"
#include "goods/lock_list.h"
#include "goods/lump_sum_rate.h"
#include "goods/pricelists/pricelists.h"
#include "goods/substitutes/substitutes.h"
#include "goods/units/units_of_measure.h"
#include "goods/warehouses.h"
#include "platform/core/value.h"

namespace goods {

// WYB_MAG(): the choice of a warehouse of the current branch; its number, -1 when there is
// none or the operator gave up.
double wyb_mag();

// INI_RYKOL(), LEN_KOLEJ(), RY_KOLEJ(n): the columns of the lump-sum register from 2021 on,
// one per rate in force (p_st_rycz), in the register's order; RY_KOLEJ gives the rate code of
// column n (0 outside 1 to LEN_KOLEJ). goods/lump_sum_order.cpp.
void ini_rykol();
int len_kolej();
double ry_kolej(int n);

// Additional barcodes and scanner input. IS_KODYKR(): the table of additional barcodes is open.
// KOD_Z_CZYT(@text): whether the key just taken began a scan (goods/barcodes/scanner.h).
// SET_MAG_SZUK(): the screen of the barcode search's warehouse
// (sp_mag_szu), saved with the parameters (goods/barcodes/search_warehouse.cpp). SZUKAJ_KOD
// (cCode, lChoose): STAN_MAG on the goods card of a code, main barcode first, then the
// additional ones (goods/barcodes/search.h has the full form). The barcode window: INISHKODY,
// FRESHSHKODY, SHKODY, CLOSESHKODY (goods/barcodes/window.cpp, codes.h).
bool is_kodykr();
bool kod_z_czyt(std::string& text);
void set_mag_szuk();
bool szukaj_kod(const std::string& cbarkod, bool lWybTowar);
platform::Value inishkody(const std::string& klucz, bool lMaleOk);
bool freshshkody(const platform::Value& przeglad, const std::string& klucz);
void shkody(const platform::Value& przeglad, const std::string& klucz,
            const platform::Value& cNowyKod);
bool closeshkody(const platform::Value& przeglad);
// ZWROC_CENE(gdzie): the price a document line proposes for the current STAN_MAG card: "s" a
// sales line (price lists or the customer group's price, currencies, markup, net or gross as
// the document is priced), "z" the net default sale price, anything else the stored price 1.
double zwroc_cene(const std::string& gdzie = "m");

// ZAM_OR_MAX(@action, substitutes allowed, required, available): with substitutes the choice of
// maximum (1), substitute (2) or giving up (0), else the maximum question; whether action is
// not 0.
bool zam_or_max(int& action, bool substitutes, double required, double available);

// ZAM2TOW(): a substitute for the goods of the current STAN_MAG card (sp_zamien 2 and the
// operator's consent); true with STAN_MAG, in its order, on the substitute's card.
bool zam2tow();
// USTAW_TOWAR(cKod, @cMat, @nMag, @nCena, cTryb, WyswIlCeny, czysc_bufor): the goods, warehouse
// and sale price (ZWROC_CENE(cTryb)) of a scanned code, several goods offered for a choice in
// the goods list (WyswIlCeny its display flag: false hides quantities and prices); STAN_MAG
// keeps the caller's order and stands on the card found.
bool ustaw_towar(const std::string& kod, platform::Value& mat, platform::Value& mag,
                 platform::Value& cena, const std::string& tryb,
                 const platform::Value& WyswIlCeny = {}, bool czysc_bufor = false);

// WPR_ZAM_ZAK(): the form "Wybo`r zamiennika towaru" over the current TYMCZAS line of a new
// purchase document (substitutes on, the line's first goods in tzam_mat): the line takes a
// registered substitute of its first goods with a purchase price and quantity, the substitute's
// lot at that price created when missing. True when the line took it or the first goods was
// kept. SLOW_ZAM(cKlucz, @zamiennik, @zam_mag): F3, the picker of the first goods' substitutes.
// OK_ZAM_ZAK(cKlucz, @zamiennik, @zam_mag, lValid, nRow, nCol): the entry is the first goods in
// its own warehouse or a registered substitute (in the field, lValid: the picker is offered).
// OK_CEN_ZAM / OK_IL_ZAM: a price / quantity above zero. CENY_ZAK(cMat, nMag): F2, the purchase
// prices of the substitute's priced lots in the warehouse, one chosen (0 when none).
bool wpr_zam_zak();
bool slow_zam(const std::string& klucz, std::string& zamiennik, double& zam_mag);
bool ok_zam_zak(const std::string& klucz, std::string& zamiennik, double& zam_mag,
                const platform::Value& lValid, int wiersz_mag = 0, int kol_mag = 0);
bool ok_cen_zam(double cena);
bool ok_il_zam(double ilosc);
double ceny_zak(const std::string& mat, double mag);
// ETI_DR_DOK(cOdnosnik, lFlag): labels for the goods of the saved document, as the label
// settings say (asked, chosen and printed through the label program); lFlag takes the header's
// semaphore while the items are read.
void eti_dr_dok(const std::string& odnosnik, bool lFlag);

// The price rounding ranges of the repricing. ZROB_PRZEDZIAL(od, do, zaokr): one range as its
// 56-character line (lower bound, upper bound, rounding step); DAJ_OD / DAJ_DO / DAJ_ZAOKR read
// them back (blanks ignored, 0 where nothing is). SZUK_PRZEDZ(cena, lines, @od, @do, @zaokr): the
// position of the first range holding the price (both bounds included), 0 and the default range
// 0.00-9 999 999 999.99 by 0.01 when none. The table lives in r_zaokr_01 .. r_zaokr_30:
// rounding_ranges() reads it (the default range when the first is empty), keep_rounding_ranges
// writes all thirty. PRZ_ZAOKR(cena): the price rounded to the step of the first of the thirty
// ranges holding it (0.01 .. 1 000 000.00; any other step, or no range, to 0.01).
std::string zrob_przedzial(double od, double do_, double zaokr);
double daj_od(const std::string& line);
double daj_do(const std::string& line);
double daj_zaokr(const std::string& line);
int szuk_przedz(double cena, const std::vector<std::string>& zakresy, double& od, double& do_,
                double* zaokr = nullptr);
std::vector<std::string> rounding_ranges();
void keep_rounding_ranges(const std::vector<std::string>& ranges);
double prz_zaokr(double cena);

// The rounding table changed one range at a time. OK_ZAKR_OD / OK_ZAKR_DO: a bound from 0.00 to
// 9 999 999 999.99 (else a message and false); OK_OD_DO: the lower bound not above the upper.
// SPR_ZAKRESY(od, do, lines[, akt]): true when the new range meets no other range (leaving out
// line akt), or the operator agrees to store it anyway. DOD_PRZEDZ(lines, od, do, step, @nr):
// the list with the range put in its place (line nr, when above 0, replaced), the ranges it
// meets cut, split or dropped; more than thirty: a message, the old list and nr unchanged;
// otherwise nr is the new range's position. CIAGLOSCI(@lines, n[, lOkKomun]): true when range n
// joins both neighbours (0.00 before the first, 9 999 999 999.99 after the last); otherwise the
// gaps and overlaps are shown and, on yes, the neighbours (or the range's own outer bounds)
// mended. INS_PRZEDZ / ED_PRZEDZ(@lines, @wybor): the forms of a new range and of range wybor
// edited on its row; true when a range was stored, wybor then its position. ZAOKRAGLENIA(): the
// table's editor over r_zaokr_01 .. r_zaokr_30.
bool ok_zakr_od(double od);
bool ok_zakr_do(double do_);
bool ok_od_do(double od, double do_);
bool spr_zakresy(double od, double do_, const std::vector<std::string>& zakresy, int akt = 0);
std::vector<std::string> dod_przedz(const std::vector<std::string>& zakresy, double od, double do_,
                                    double zaokr, int& nr_nowy);
bool ciaglosci(std::vector<std::string>& zakresy, int ktory, bool ok_komun = false);
bool ins_przedz(std::vector<std::string>& zakresy, int& wybor);
bool ed_przedz(std::vector<std::string>& zakresy, int& wybor);
bool zaokraglenia();

// The repricing of goods cards (menu entry GEN_PRZEC, "Przecena towaro`w na magazynie"). The run's
// private variables (r_rodzprzec, r_podstproc, r_podstkw, r_proc1..3, r_prtak1..3, r_kw1..3,
// r_kwtak1..3, aTab, aPodst, nSumPrzec, nSumPrzec1..3, n_all, n_nieskas, data_przec, lBlokada)
// are read by name.
// JAKI_SPOSOB(): the method chosen and its form confirmed. SPOSOB(n): the form of method n (1
// percentage, 2 amount); true when confirmed (and the asked-for file lock of STAN_MAG taken).
// DAJ_PODST(@p1, @p2, @p3): the price bases of the card STAN_MAG stands on. DR_RODZ_PRZEC(): the
// method lines of the report heading. PRZECTOWAR(@n_all, @n_nieskas): the card's goods row and
// price rows in the report table baz_raport; nothing of STAN_MAG is written; false when the row
// cannot be appended. The report table: repricing_zrob_baze(name) makes it, PRZECWMAG(@lBlokada)
// writes its prices into the goods cards (the lock released at the end), DR_RAPORT(lProbny)
// prints it, ACH_RAPORT(mode) is its review's key callback and repricing_daj_konc_wydruk(name)
// the review, after which the table is deleted. finish_interrupted_repricing(): completes the
// writing a station left part-way (run at start-up and before a repricing).
bool gen_przec();
bool jaki_sposob();
bool sposob(int nSposob);
bool daj_podst(double& p1, double& p2, double& p3);
std::vector<std::string> dr_rodz_przec();
bool przectowar(double& n_all, double& n_nieskas);
bool repricing_zrob_baze(const std::string& naz_baza);
bool przecwmag(bool& lBlokada);
bool dr_raport(bool lProbny);
int ach_raport(int tryb);
bool repricing_daj_konc_wydruk(const std::string& plik);
bool finish_interrupted_repricing();
// The VAT-rate change of goods cards (menu entry GEN_ZM_VAT, "Zmiana stawek VAT towaro`w w
// magazynach"); the run's private variables (NewVatSymb, lPrzeliczac, lBlokada, n_all, n_jest,
// n_nieskas, n_niskie) are read by name. vat_recompute(g, old, new, gross_prices,
// recompute_gross): a stored sale price g for the new rate: recomputing gross prices keeps the
// net, recomputing net prices keeps the gross; a card whose stored kind is not the recomputed
// one keeps g and only the shown prices change. MAX_C_ZAK(): the highest purchase price of the
// goods code and warehouse of the card STAN_MAG stands on (its own price without price
// history, of the lots with a quantity with it). ZROB_B_ST(name): the report table.
// JAKA_STAW(): the form of the new rate. ZMSTAWKE(@n_all, @n_jest, @n_niskie): the card's report
// group. ZMSTWMAG(@lBlokada, co_robic): writes the rate and prices into the cards (co_robic 2:
// only the cards whose compared prices are all above the purchase price). DR_RAPZMST(lProbny)
// prints the report, ACH_RAP(mode) is the review's key routine, DAJ_WYDR1(name) the review.
struct VatRecomputed {
    double stored = 0;     // the stored price afterwards
    double old_shown = 0;  // the old and new price of the recomputed kind
    double new_shown = 0;
    double compared = 0;  // the net price compared with the purchase price
    bool compares = false;
};
VatRecomputed vat_recompute(double g, const std::string& old_vat, const std::string& new_vat,
                            bool gross_prices, bool recompute_gross);
bool gen_zm_vat();
double max_c_zak();
bool zrob_b_st(const std::string& naz_baza);
bool jaka_staw();
bool zmstawke(double& n_all, double& n_jest, double& n_niskie);
bool zmstwmag(bool& lBlokada, int co_robic);
bool dr_rapzmst(bool lProbny);
int ach_rap(int tryb);
bool daj_wydr1(const std::string& plik);
// A hook called at each point of the writing of the prices (before its record file is made,
// before each card, before the record file is removed); for the tests that kill it there.
void set_repricing_point_hook(std::function<void(std::string_view)> hook);

}  // namespace goods
