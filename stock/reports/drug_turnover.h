// The detailed drug-turnover report (RAPMARKU): for the goods cards of the branch taken into a
// run of the selection generator, the quantities and values issued per customer number in
// three periods, gathered in two per-process work tables (goods `towary`, turnover `obroty`)
// and written as one XML message file for the health authority. A goods item without a
// barcode is identified by a drug description kept in its card's `opis` as seven fixed-width
// pieces.
//
// The routines of this report are its own (other reports have routines of the same names with
// other behaviour), so they live in a namespace of their own.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/value.h"

namespace stock::drug {

// The document-kind arrays of a run, parallel, one entry per kind chosen (r_doki): the symbol,
// the sign with which its lines count (1, -1 or 0) and its class (8 stocktaking, 1 internal,
// 7 purchase correction, 9 return, 10 invoice correction, 0 any other).
struct KindArrays {
    std::vector<std::string> doki;
    std::vector<double> te_znaki;
    std::vector<int> typy_doki;
};

// The sixteen report parameters, in the order the parameter screen and the generator name
// them (r_nr_kontr ... r_opis_odt).
inline constexpr const char* kParamNames[] = {
    "r_nr_kontr", "r_doki",     "r_mies1_od", "r_mies1_do", "r_mies2_od", "r_mies2_do",
    "r_mies3_od", "r_mies3_do", "r_odbiorca", "r_spr_symb", "r_spr_data", "r_okres_nr",
    "r_nr_k_org", "r_katalog",  "r_opis_zap", "r_opis_odt"};
using Params = std::array<platform::Value, 16>;

// RAPMARKU(): the menu entry. True after the generator was left; false when the run cannot
// start (operator rights, no document kinds, tables, work tables).
bool rapmarku();
// PRZYGOTUJ: the column table (31 columns, 30 without the purchase price when sp_ceny is off).
void przygotuj(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
// ZROB_B_OBR(goods, turnover): both work tables (paths without extension) created, open
// exclusively, empty and indexed; false after a failure with nothing of them left.
bool zrob_b_obr(const std::string& goods, const std::string& turnover);
// F_PRZED_WYK: the parameters checked (OK_DANE), the kind arrays built, both tables emptied.
bool f_przed_wyk(KindArrays& k);
// DAJ_NR_KNT: the distinct customer numbers of the enterprise, in the order of KONTRAHE;
// false when the enterprise has no customers.
bool daj_nr_knt(std::vector<std::string>& tab_nr);
// DAJ_TAB_DOK: the sale and purchase kinds with a stock effect 3, 4 or 5: their symbols and
// "symbol name" texts. Always true.
bool daj_tab_dok(std::vector<std::string>& tab_symb, std::vector<std::string>& tab_dok);

// PAR_DOD: the parameter screen over the sixteen parameters (written back only on Ctrl+W with
// the checks passed). False only when an option list cannot be built.
bool par_dod(Params& p);
// OK_DANE over the first thirteen parameters: the message of the first failed check.
bool ok_dane(const Params& p);
// The parameters from and to the run's private variables.
Params load_params();
void store_params(const Params& p);

// DAJ_DANE_0: the price and VAT columns of the current goods card.
void daj_dane_0();
// DAJ_DANE: the card's record in `towary`, its turnover of the three periods in `obroty`, its
// drug description; "T" when the card was not processed completely, nil otherwise.
platform::Value daj_dane(const KindArrays& k);
// OBL_MIES: the card's items of one period into `obroty`; false when an item's customer is
// missing from KONTRAHE.
bool obl_mies(int nMiesiac, platform::Date mies_od, platform::Date mies_do, const KindArrays& k);
// ZAP_OBR_KNT: adds a quantity and a value into the card's record of a period and customer
// number, creating it; false when it cannot be added.
bool zap_obr_knt(int nMiesiac, const std::string& cNumer, double obr_il, double obr_wart);

// The drug description: the seven pieces in the order product name, common name, form, dose,
// package, entity, country, with their widths and places in the stored text.
using Description = std::array<std::string, 7>;
inline constexpr int kPieceWidth[7] = {40, 40, 30, 20, 30, 70, 40};
inline constexpr const char* kPieceField[7] = {"naz_prod",   "naz_powsz", "postac", "dawka",
                                               "opakowanie", "podmiot",   "kraj"};
// The pieces cut from a stored text (blank where it is short); the 282-character stored text.
Description restore_description(const std::string& opis);
std::string stored_description(const Description& d);
// ED_TOW_DOD: the window that edits a description; true unless left with Esc (then d is as it
// was).
bool ed_tow_dod(const std::string& material, double magazyn, const std::string& nazwa_mat,
                Description& d);
// OK_TOW_DOD: common name, form, package, entity and country filled in; else the message of
// the first missing one.
bool ok_tow_dod(const Description& d);
// The same test without a message.
bool description_complete(const Description& d);
// The description written as the stored text into `opis` of the current goods card, under
// its semaphore and record lock, with the message of the outcome. False when the lock was
// refused; true when stored, and also when another station holds the card's semaphore (then
// nothing is stored and nothing said).
bool store_description(const Description& d);

// F_PO_WYK: the file name asked for, the message built and written into r_katalog; true when
// the file was written.
bool f_po_wyk();
// OK_PLIK: the file-name entry's check.
bool ok_plik(const std::string& name);
// The file name proposed for a run: "m" + year of the first period + "_" + period number +
// ".xml", padded to 12.
std::string proposed_file_name();

// The producer's name and e-mail address written into the message: the installation's file
// MARKU.INI in the configuration folder, section [Producent], keys Nazwa and Eadres.
std::string producer_name();
std::string producer_email();

}  // namespace stock::drug
