// What other areas call of stock/: the stock records (records/records.h), the stock engine of
// the transaction journal (journal/engine.h) and its taken-off bookings.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"
#include "stock/journal/engine.h"
#include "stock/records/records.h"

namespace stock {

// ZDJ_ZAPISZ: books the change of the taken-off quantity zdjety of a goods item's card and,
// with price history, of its analytic record at nCena in nMag (nMagNew for the receipt side of
// a move), by the amount that follows from the movement kind, the direction code (2: editing
// abandoned, 4: a saved item removed during the editing) and the three quantities.
struct ZdjZapiszArgs {
    std::string cOperacja;
    int nOperKier = 0;
    std::string cMater;
    int nMag = 0;
    double nCena = 0;
    double nilPocz = 0, nilStara = 0, nilNowa = 0;
    bool lLock = true;
    std::optional<int> nMagNew;  // nMag when not given
    bool lRodzRec = true;
    platform::Value aReki;
    bool lRecZewn = false;
    bool lCzyZmCeny = false;
    bool lZmCSp = false;
    platform::Value cUwagi;
    bool lUsuwacUwagi = false;
    bool lSemafor = false;
    bool PokazCeny = true;
};
bool zdj_zapisz(const ZdjZapiszArgs& a);

// ZDJ_ZAP1: the same booking for one record inside a saved and restored STAN_MAG state.
struct ZdjZap1Args {
    std::string cOperacja;
    int nOperKier = 0;
    std::string cMater;
    int nMag = 0;
    std::optional<int> nMagNew;
    double nCena = 0;
    double nilPocz = 0, nilStara = 0, nilNowa = 0;
    bool lLock = true;
    bool lZmCeny = false;
    platform::Value cUwagi;
    bool lUsuwacUwagi = false;
    platform::Value lDodRec, lDodRek;
    bool lSemafor = false;
    bool PokazCeny = true;
};
bool zdj_zap1(const ZdjZap1Args& a);

// ZDJ_ZERUJ: gives back the taken-off quantities of the components of the recipe item whose
// main item number in TYM_REC is cNrPozGl.
struct ZdjZerujArgs {
    std::string cOperacja;
    int nOperKier = 0;
    std::string cNrPozGl;  // 5 characters
    std::string cRecMat;
    int nRecMag = 0;
    bool lAnOstEd = false;
    bool lZerStare = false;
};
bool zdj_zeruj(const ZdjZerujArgs& a);

// SUM_STAN(_material, _magazyn): sums the analytic quantities into the goods card of the goods
// code and warehouse (3 characters), or into every card of the branch when the code is empty.
void sum_stan(const std::string& material, const std::string& magazyn);
// DR_NIEDOB(): the shortage printout (cards below their minimum stock) on the device the
// operator chooses. True.
bool dr_niedob();
// SYMILEREC(_rec, _mag): how much of a recipe product the components on hand allow, shown, with
// the component report on request; false (with a message) when it cannot be computed.
bool symilerec(const std::string& rec, int mag);
// G_DOKUMENT(otwieraj): the documents of the goods report through the report generator; with
// false the caller keeps KONTRAHE, GRUPY and MATGRUPY open (they are neither opened nor closed).
void g_dokument(bool otwieraj);
// DAJ_OD_DO(@_data_od, @_data_do): the window "Daty od..do" asking for a date range (neither
// date empty, the end not before the start); false when left with Esc.
bool daj_od_do(platform::Value& od, platform::Value& do_);

// _DAJ_CENKE(price_number, price_mode, source, date): the stocktaking price of the current
// POZYCJE item. Not built: raises.
double _daj_cenke(const platform::Value& price_number, const platform::Value& price_mode,
                  const platform::Value& source, const platform::Value& date);
// ALFA_INW(cRodzDok): rewrites TYMCZAS physically in the order of goods code, warehouse and
// price; for a stocktaking ("i", the default) numbers the items with a quantity in lp_dodat.
void alfa_inw(const std::string& rodz_dok);

// Secondary internal issue of the components of recipe products on an internal receipt.
// Recipes are not built yet: their bodies are in stock/not_built.cpp.
// WTOR_WW_SKL(cOdnosnik): the kind of the secondary issue to make ("   ": none). Meanwhile
// none is made: "   ".
std::string wtor_ww_skl(const std::string& odnosnik);
// ZROB_WW_SKL(odn_pierw, ww_skl_dok, @ww_odn_new): makes the secondary issue through the open
// journal. Meanwhile, with no kind chosen, there is nothing to make: true, no reference.
bool zrob_ww_skl(const std::string& odn_pierw, const std::string& ww_skl_dok,
                 std::string& ww_odn_new);
// DR_WW_SKL(cOdnosnik): prints the secondary issue. Meanwhile there is none to print.
void dr_ww_skl(const std::string& odnosnik);

// The quantities left taken off stock (zdjety) by editing runs that never gave them back (a
// station killed while editing) given back: every zdjety of STAN_MAG in the folder set to 0,
// only when the table can be opened exclusively (no station works on the register, so none is
// editing). The number of records changed; -1 when another station has the table open.
int zeruj_zdjete(const std::string& folder);

}  // namespace stock
