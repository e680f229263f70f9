// The stock engine of a save and of the document editors: the available quantity of a goods
// item, the journal copies of stock records (found, or made from the goods' card), the walk
// over a goods item's lots in STAN_MAG and in the journal as one sequence, the stock records
// of a taken-off booking (found, made, locked), the computation and booking of taken-off
// quantities (stock/stock.h: ZDJ_ZAPISZ, ZDJ_ZAP1), the movement of one document line by its
// movement kind, and the lot (FIFO) analysis of issues with its lot shares.
//
// During a save every change goes into the journal copies (TRANMAG, TRANPOZ) and reaches the
// masters only through the replay; STAN_MAG is read and its work area comes back as it was.
// While a document is edited the taken-off quantities zdjety of the cards and lots change
// directly, under record locks taken here or a table lock the caller holds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace stock {

// Movement kinds.
inline constexpr std::string_view kPrzychod = "przychod";
inline constexpr std::string_view kRozchod = "rozchod";
inline constexpr std::string_view kUjemnyRozchod = "ujemny_rozchod";
inline constexpr std::string_view kRozchodWew = "rozchod_wew";
inline constexpr std::string_view kUjemnyPrzychod = "ujemny_przychod";
inline constexpr std::string_view kPrzesuniecie = "przesuniecie";
// Kinds that lower stock.
bool issue_like(std::string_view kind);

// IL_MAT_DOST(): ilosc less zdjety of the record stan_mag stands on, rounded to 5 decimals.
double il_mat_dost();
// IL_MAT_DOST(cMat, nMag, nCena): the same of the goods' card (the price counts only without
// price history); 0 with a message when the card is missing.
double il_mat_dost(std::string_view cMat, int nMag, double nCena);
// The available quantity of every lot of the goods item, warehouse and price of the lot stan_mag
// stands on (two lots of one price, received on two days, hold one price's stock between them),
// rounded to 5 decimals; stan_mag's order and record come back.
double il_lots_dost();
// OK_ALL_ILOSCI(lSprStany): every line of TYMCZAS passes the check of a correction's quantity.
bool ok_all_ilosci(bool lSprStany = true);
// KOMNOTZNAL(cMat, nMag, nCena): the message that the stock record was not found. Always true.
bool komnotznal(std::string_view cMat, int nMag, std::optional<double> nCena = std::nullopt);

// DAJTRSTMG0(cMat, nMag, nCena, lTworzyc): TRANMAG on the journal copy of the lot, made from
// the goods' card when missing and allowed. False: TRANMAG where it was.
bool dajtrstmg0(std::string_view cMat, int nMag, double nCena, bool lTworzyc = true);
// DAJTRSTMG1(cMat, nMag, nCena): TRANMAG on the journal copy of the card of that price, made
// from another card of the goods and warehouse when missing; false (with a message) when the
// goods have no card there at all.
bool dajtrstmg1(std::string_view cMat, int nMag, double nCena);
// One lot share of a stored item: the goods, warehouse and price of the lot it was taken from.
struct LotShare {
    std::string material;
    int magazyn = 0;
    double cena = 0;
};
// The STAN_MAG lot each share of one item came from. The shares stand in the order the issue
// took them, oldest lot first; the lots of their goods and warehouse are walked from the newest
// back and each is paired with the last share of its price not paired yet, so that of two lots
// of one price each gets its own share (as a lowered sale gives them back). 0 for a share left
// without a lot of its price.
std::vector<uint32_t> lots_of_shares(const std::vector<LotShare>& shares);
// How a stored line's shares stand: as an issue took them (oldest lot first) or as a return gave
// them back (newest lot first, its walk from the newest lot back).
enum class LineShares { kIssued, kReturned };
// The STAN_MAG lot each share of one stored line moved, for the stock to go the other way
// (0: left to the lot of its price). An issue's shares are paired by lots_of_shares when the
// line took from several lots; a line that took from one is left to its price. A return's
// shares are paired as its walk gave them: its first share with the newest lot of its price.
std::vector<uint32_t> lots_of_line(const std::vector<LotShare>& shares, LineShares how);
// The journal copy of the STAN_MAG lot at record lot (its own copy: another lot of the same
// price has its own) moved by q; TRANMAG stands on it. False when the record is no live lot or
// its copy cannot be made.
bool move_lot(uint32_t lot, double q);
// TOWAPPETRAN(_mm, _cc, _mg, _czy_synt, czy_zap_rec): a new journal card or lot filled from
// the record stan_mag stands on; TRANMAG stands on it.
bool towappetran(std::string_view _mm, double _cc, int _mg, bool _czy_synt,
                 bool czy_zap_rec = true);

// The lots of a goods item and warehouse as one sequence: those of STAN_MAG in lot order, then
// the new ones of the journal (TRANMAG order 3) in the order they were made. cBaza holds the
// table of the position, "STAN_MAG" or "TRANMAG".
bool lasttowanalit(std::string_view cMat, int nMag, std::string& cBaza);
bool skiptowanalit(int nIle, std::string& cBaza);
bool oktowanalit(std::string_view cBaza, std::string_view cMat, int nMag);
// ILOSC_MAT(cBaza): the lot's quantity as the save sees it (the journal copy's when there is
// one).
double ilosc_mat(std::string_view cBaza);
// Whether the journal holds a copy of any lot of the goods item and warehouse (new or of
// STAN_MAG): while it holds none, each lot's quantity is the one in STAN_MAG.
bool journal_has_lots(std::string_view cMat, int nMag);
// The lot order of STAN_MAG: 13 (by lot date), or 4 for a program version below "26.04".
int lot_order();

// MAG_REK_SYNT / MAG_REK_ANALIT: the record number of the card (in nMagNew) or lot of a
// booking, made when missing (a card from the card in nMag); 0 not found nor made; -1 a
// semaphore or record lock refused. stan_mag stands on the record; its order is kept.
int mag_rek_synt(std::string_view cMat, int nMag, int nMagNew, double nCena, bool lLock = false,
                 bool lRodzRec = true, bool lSemafor = false);
int mag_rek_analit(std::string_view cMat, int nMag, double nCena, bool lLock = false,
                   bool lSemafor = false);
// BEZP_SEM_T: the semaphore of the current record is held and no other station locks it.
bool bezp_sem_t(bool czy_napis, bool spr_obce, bool odbl_wszystkie);
// US_AN_ZER(cMat, nMag): the service has its lot of price 0 (made in the journal if missing).
bool us_an_zer(std::string_view cMat, int nMag);

// ZDJ_ILE_DOD: the quantity to subtract from zdjety for a change of an item from S to N (P
// the stored quantity) in the direction nOperKier (1 book a change, 2 take it back, 3 book a
// deletion, 4 take that back).
double zdj_ile_dod(std::string_view cOperacja, const platform::Value& nOperKier, double nLPocz,
                   double nLStara, double nLNowa, std::string_view cBaza = "INNA");
// KOMERBLAD: the message that a taken-off booking failed.
void komerblad();

// AKT_ST_TOW: the stock effect of the line cBaza stands on, in the journal copies of its card
// and (with price history, not for sales issues) its lot.
struct AktStTowArgs {
    bool lZmCeny = false;
    std::string cBaza = "TYMCZAS";
    int nOperKier = 2;
    bool lNewMag = false;
    std::optional<std::array<double, 3>> aIlosci;
    bool l_rec_skl = false;
    platform::Value* _data_fifo = nullptr;  // lot date in and, for moves, out
    uint32_t* card = nullptr;  // out: the record of the goods' card found in STAN_MAG (0: none)
};
bool akt_st_tow(std::string_view cOperacja, const AktStTowArgs& a = {});
// TR_TOWILOSCI: the change of ilosc and zdjety of the journal record TRANMAG stands on.
bool tr_towilosci(std::string_view cOperacja, const AktStTowArgs& a);
// NOT_OPERKIER: the opposite direction.
int not_operkier(int nOperKier);

// What every lot share of a save writes alike: the document date (_data_dok), the enterprise
// and the branch, read once for the save.
struct LotShareCommon {
    platform::Value data_dok;
    std::string przeds, zaklad;
};
LotShareCommon lot_share_common();
// The context of the lot analysis of one document item.
struct LotContext {
    std::string _operacja;
    std::string _mater;
    double _ilosc = 0;
    int _mag = 0;
    std::string _odn;
    bool _czy_edycja = false;
    std::string _n_p;
    bool bez_zapisu = false;
    double _cena_s = 0, _cena_pb = 0, _wart = 0;
    platform::Value gr_kontr;
    bool czy_br = false;
    std::string st_vat;
    bool poznaminus = false;
    // The record of the goods' card in STAN_MAG as the item's movement has just found it (0:
    // the analysis looks it up).
    uint32_t card = 0;
    // Shared by the items of one save; read by the first share that needs it when not given.
    std::shared_ptr<const LotShareCommon> common;
    // A lowering of an edited item: by old share (its TYMCZAS record), the part of it that the
    // document's returns gave back already. It is not the lowering's to give back again: it
    // stays with the share.
    std::shared_ptr<const std::map<uint32_t, double>> returned;
    // Working values.
    double _kw = 0;
};
// ANALIZA_STANOW: the issue of one item taken from its lots (FIFO) with its lot shares
// written into TRANPOZ; decreases and negative quantities give back to the lots.
bool analiza_stanow(LotContext& c);
// ANALIZA_UJEMNA(_ujemna, poznaminus): the return of an item's issued quantity to its lots.
bool analiza_ujemna(LotContext& c, int _ujemna, bool poznaminus = false);
// ZAP_DO_POZ: one lot share of the item (the first into the item's own record, then
// sub-items, each with the tax of analit_ile at the item's price) for the lot of goods cMat,
// warehouse nMag and price nCena.
bool zap_do_poz(LotContext& c, bool zapis, bool& byl_pierwszy, double analit_ile,
                std::string_view cMat, int nMag, double nCena, bool poznaminus = false);
// DAJ_BEZ_ZMIAN: the old shares of an edited item (TYMCZAS lines with mag_new) written again.
bool daj_bez_zmian(LotContext& c, const platform::Value& poz_gl, std::string_view _mat_mat,
                   int _mag_mag, bool czy_dod_rek = true);

// Recipes on warehouse documents.
// ZDJ_AN_REC: books the taken-off quantities of the components of the recipe item TYMCZAS
// stands on after its quantity became il_new, remembering each in a component line of
// TYM_REC; settles (or undoes) the lines afterwards.
bool zdj_an_rec(std::string_view _operacja, int nOperKier, std::string_view _mater, int _mag,
                double il_pocz, double il_old, double il_new, bool czy_lock, double nCenaRec);
// AN_REC_RZECZ: gives back the lot shares of the component line TYM_REC stands on and (with
// direction 1) assigns nIleSkl to the component's lots, oldest first; wartosc their value.
bool an_rec_rzecz(int nOperKier, std::string_view cMatRec, int nMagRec, double nIleSkl,
                  double& wartosc);
// AN_REC_RZ1: gives back the lot shares of the current component line (true when none).
bool an_rec_rz1(int nOperKier, std::string_view cMatRec, int nMagRec);
// MODTRPOZ: adds nIlZap to the journal sub-item of a main item, goods, warehouse and price,
// making it (from TYM_REC, or by the packaging writer) when missing. A packaging item that
// takes the quantity is valued again for the quantity it then holds, at its own sale price.
bool modtrpoz(std::string_view cOdnFilt, std::string_view cNrPozGl, std::string_view cMat, int nMag,
              double nCena, const platform::Value& dzien, double nIlZap,
              std::string_view cDaneSkad = "tym_rec", double nCSp = 0, bool lNetto = false,
              bool lDokKauc = false);
// The values of a packaging item: the line value, the sale price cSp (net when lNetto, gross
// otherwise) times the item quantity nIle rounded to the grosz; the VAT amount on it (a net
// document) or in it (a gross one) at the rate of vat, not rounded; and the net value.
struct PackagingItemValues {
    double podatek = 0;
    double netto = 0;
};
PackagingItemValues packaging_item_values(double cSp, double nIle, const std::string& vat,
                                          bool lNetto);
// ZDJ_REC2POZ: fills the new TRANPOZ record with the component TYM_REC stands on.
bool zdj_rec2poz(int num_poz, std::string_view _odn, const platform::Value& dzien, double nCena,
                 double nIlZap);
// ZDJ_REC2MAG: a component's stock change (positive received) on the journal copies of its lot
// and card; cMat empty: the goods of the card stan_mag stands on. lot: the lot's record in
// STAN_MAG when the caller knows which lot of the price it is (0: the price's first lot).
bool zdj_rec2mag(double nIle, std::string_view cMat, std::optional<int> nMag, double nCena,
                 bool lZdjAn = false, uint32_t lot = 0);
// The card-only correction of a save: nZdj added to the taken-off quantity of the journal copy
// of a component's card, its stock and its lots unchanged (what an issue of lot shares took off
// the card beyond the quantity the card held for the component line is given back). A service
// keeps none.
bool zdj_rec2syn(double nZdj, std::string_view cMat, int nMag);

}  // namespace stock
