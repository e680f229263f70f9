// The stock reports and maintenance runs of the goods register that other routines of the
// stock area share (the entries called from outside are declared in stock/stock.h).
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace stock {

// WYDR_NDB([porzadek]): writes the shortage printout to the open print device, walking the
// goods cards of the branch in STAN_MAG's order porzadek (4 when not a number). True.
bool wydr_ndb(const platform::Value& porzadek);

// One component of a recipe: goods code (13) + warehouse (3) + the card's grupa (1), the
// quantity per unit of product and the card's quantity on hand.
struct RecipeComponent {
    std::string key;
    double per_unit = 0;
    double on_hand = 0;
};
// What the components on hand allow of a recipe product: computed false with the message lines
// of the refusal; otherwise the possible quantity (9999999.99999 when no component limits it)
// and the components in recipe-line order.
struct RecipeQuantity {
    bool computed = false;
    platform::Value refusal;
    double il_rec = 0;
    std::vector<RecipeComponent> skladniki;
};
// The computation of SYMILEREC, without windows (STAN_MAG and SKLADNIK come back as they were).
RecipeQuantity recipe_quantity(const std::string& _rec, int _mag);
// DR_RAP_REC(_rec, _mag, aSkladniki, IlRec): the component report on the device the operator
// chooses. True.
bool dr_rap_rec(const std::string& _rec, int _mag, const std::vector<RecipeComponent>& skladniki,
                double il_rec);
// DAJ_GR(cGr): the short name of a goods type letter, padded to 8 ("" letters: blanks).
std::string daj_gr(const std::string& cGr);

}  // namespace stock

namespace stock {

// The quantity and values of the current POZYCJE item for the documents of the goods.
struct ItemFigures {
    double ilosc = 0, netto_z_bon = 0, netto_bez_bon = 0, kw_podatku = 0, brutto = 0;
};
// What STDZ_TOW keeps from one call to the next within a report: the state of the snapshot
// table (1 opened here and left open, -1 cannot be opened), the branch's document kinds and the
// snapshot date found last.
struct StockAtDateCache {
    int otw_baza = 0;
    bool kinds_built = false;
    bool no_snapshots = false;  // the folder has no snapshot table
    std::vector<std::string> kinds;
    platform::Date data_st_od{};
};

// _ZN_IL(_dok): the sign of the current item of kind _dok: -1 a receipt, +1 an issue (reversed
// for the analytic items of a sale or purchase kind that books stock internally).
double zn_il(const std::string& dok);
// LDRUKDOK(): "N" when the current item is listed, "T" when it is skipped.
std::string ldrukdok();
// DANE_POZYCJI: the item's figures ("T" zeroes them) and the running stock nStanMag lowered by
// jaki_znak times the quantity. nWartPoz: values of main items (0), analytic (1), all (2).
bool dane_pozycji(ItemFigures& f, const std::string& lZerowac, int nWartPoz);
// SYMBPTU(): the item's VAT symbol, the goods card's when the item has none.
std::string symbptu();
// DAJ_CENE(cena, jaka): an item price as net ("N") or gross ("B"), not rounded.
double daj_cene(double cena, const std::string& jaka);
// DAJ_SKRDST: the short names (10) of the current goods card's three suppliers.
bool daj_skrdst(std::string& s1, std::string& s2, std::string& s3);
// STDZ_TOW: the stock of the current goods card's goods item and warehouse at the end of ddata:
// the nearest snapshot in STANDZIEN plus the listed items from the snapshot date to ddata.
// False when the snapshot table cannot be opened or the branch has no document kinds.
bool stdz_tow(platform::Date ddata, double& nStan, StockAtDateCache& cache);
// PRZYG_DOK(..., "D"): the column dictionary of the documents of the goods.
void przyg_dok(platform::Value& pola, platform::Value& typy, platform::Value& naglowki,
               platform::Value& mnoz);
// GETPARDOD(@nWartPoz): which items print their values.
bool getpardod(platform::Value& nWartPoz);

}  // namespace stock
