// Stocktaking: the differences table of a saved stocktaking, the difference records of its
// document (POZYCJE items numbered 0), the emission that sets stock to the counted quantities,
// the save of a stocktaking document and the cancellation of an emission.
//
// The emission and its cancellation change STAN_MAG, POZYCJE and NAGLOWEK together: both go
// through the transaction journal, so that a station killed part-way leaves, after the next
// start's recovery, the stocktaking wholly emitted or wholly as it was. The save of a
// stocktaking document goes through the journal too (it appends the header and replaces the
// items in one replay).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace stock {

// ADD_REK_TYMCZAS(z_kad, czy_il, czy_sum_wart, @nLpDod, _vat): appends a row to TYMCZAS built
// from the current record of "stan_mag" or "pozycje"; true.
bool add_rek_tymczas(const std::string& z_kad, bool czy_il, const platform::Value& czy_sum_wart = {},
                     platform::Value* nLpDod = nullptr, const platform::Value& vat = {});
// BAZA_ROZNIC(codn): TYMCZAS rebuilt as the differences table of the stocktaking codn (one row
// per goods code, warehouse and price with the counted and the old quantity); true with the
// table open in order 2, false (the table closed) when the document is missing.
bool baza_roznic(const std::string& codn);
// DAJ_OLD_ILOSC(): the old quantity of the current row of the differences table.
bool daj_old_ilosc();

// The eight values of a difference record: kind, goods code, warehouse, purchase price,
// quantity (the stock change), sale price, VAT symbol, goods type letter.
struct DifferenceRecord {
    int kind = 0;
    std::string material;
    int magazyn = 0;
    double cena = 0;
    double ilosc = 0;
    double cena_sp = 0;
    std::string vat_symbol;
    std::string grupa;
};
// DO_POZYCJI(aRekord): the difference record appended to the open journal's items (TRANPOZ)
// for the stocktaking NAGLOWEK stands on; true also when nothing was to be written (a change
// of 0 of a kind other than 1).
bool do_pozycji(const DifferenceRecord& r);
// SYNT_MAG(_mat, _mag): the goods card of the goods in the warehouse exists (always true
// without price history).
bool synt_mag(const std::string& material, int magazyn);

// BLOKUJ_INWENT(): the header's semaphore, its record lock, the file locks of POZYCJE and
// STAN_MAG, taken in this order on the stocktaking NAGLOWEK stands on and given back in the
// reverse order when the holder goes (or at once when one is refused: then false).
class StocktakingLocks {
  public:
    StocktakingLocks() = default;
    ~StocktakingLocks();
    StocktakingLocks(const StocktakingLocks&) = delete;
    StocktakingLocks& operator=(const StocktakingLocks&) = delete;
    bool take();
    void release();
    bool held() const { return held_; }

  private:
    bool held_ = false;
    bool semaphore_ = false, record_ = false, items_ = false, stock_ = false;
    unsigned long header_ = 0;
};
bool blokuj_inwent(StocktakingLocks& locks);

// AKT_STANY(smagi, czy_zer_n, czy_zer_u): stock set to the counted quantities of the
// differences table (built by BAZA_ROZNIC), every change recorded as a difference record, the
// uncounted prices of counted goods zeroed (czy_zer_u), the goods not included zeroed in the
// warehouses of smagi (czy_zer_n, not for an opening balance), the header marked emitted. All
// of it in one journal replay. Runs under StocktakingLocks. True when it ran or the table was
// empty; false when the document has no items or the journal could not be written (then
// nothing changed).
bool akt_stany(const std::string& smagi, bool czy_zer_n, bool czy_zer_u);
// CZY_ZER_CEN(@il_zer), CZY_IL_OK(@il_ok): the current row of the differences table has
// price 0 / an unchanged quantity (then the counter is raised).
bool czy_zer_cen(int& il_zer);
bool czy_il_ok(int& il_ok);
// MOZNA_ZEROWAC(ktore_mag): the current STAN_MAG card may be zeroed as goods not included.
bool mozna_zerowac(const std::string& ktore_mag);

// ZAP_D_INW(czy_kontynu, czy_pomijac_z): the stocktaking held by the editor (TYMCZAS and its
// private variables) written as its header, items and kind counter, under the save's locks.
bool zap_d_inw(bool czy_kontynu, bool czy_pomijac_z);

// ZAP_DAN_INW(czy_zer_zer): the save of an emitted stocktaking (_odnosnik) into the open
// journal: every row of TYMCZAS paired by its record number with the stored item of that
// number; an unchanged row only renumbered, a changed, deleted (or, with czy_zer_zer, zeroed)
// or added row corrects its item, the difference record of its goods, price and warehouse
// (POPRAW_ROZNICE) and, where the difference is in stock, stock by the change; the kept items
// numbered 1, 2, 3 ...; the difference records reviewed at the end (POPRAW_ANALIT: empty ones
// of kinds 0, 2, 3 deleted, the kinds of the others derived from the items, their values
// added to _rozn_nadw and _rozn_nied). The items' values are added to global_wart and
// global_sp. 1 written, 0 an empty work table (with its message, nothing written), -1 the
// journal refused a record.
int zap_dan_inw(bool czy_zer_zer, double& global_wart, double& global_sp);

// JAKA_INW(_dok, czy_lp, jaki_stat): the stocktaking documents of a kind to choose from: -1
// none, 0 Esc, 1 chosen (NAGLOWEK on it).
int jaka_inw(const std::string& dok, bool czy_lp, int jaki_stat);
// SPOSOB_AKT(@way): how an emission is cancelled: 1 without, 2 with the stock update, 0 not.
bool sposob_akt(int& way);
// DEL_EMISJA(): the emission of a chosen stocktaking cancelled.
bool del_emisja();
// The statements of differences, on the open print device: _DRUK_NEW by document (the
// differences table TYMCZAS of the stocktaking NAGLOWEK stands on), _DRUKOW_ by stock records
// (every lot of the marked warehouses). cRodzWydr: "wszystkie" (also when not a text),
// "niezerowe", "nadwyzki", "niedobory". DAJ_LINIE gives the table's four fixed lines,
// DR_PODSUM prints the totals box of columns 7 to 12.
bool _druk_new(const platform::Value& rodz_wydr);
bool _drukow_(const std::string& odn, const platform::Value& rodz_wydr);
bool daj_linie(const std::vector<int>& kol, std::string& top, std::string& heading,
               std::string& separator, std::string& bottom);
bool dr_podsum(const std::vector<int>& kol, const std::string& linia_pocz,
               const std::string& pict_il, const std::string& pict_w,
               const std::array<double, 6>& sums);
// DRUK_INW([cRodzWydr]): the statement of a stocktaking's differences and its emission.
void druk_inw(const platform::Value& rodz_wydr = {});
// SPIS_N(): the count sheet of a chosen stocktaking printed with the chosen price kind;
// DRUK_S() prints it for the stocktaking NAGLOWEK stands on between the header and footer texts
// of "spis.txt" (current folder); DR_SPIS(_odn) the sheet of the stocktaking _odn alone, on the
// open device.
void spis_n();
void druk_s();
void dr_spis(const std::string& odn);
// INW_KSIEG(): a chosen stocktaking's value at purchase prices posted once to the book of
// revenue and expenses or the lump-sum register (the header's lp), and the stocktaking passed to
// finance-accounting; false (the menu ignores it).
bool inw_ksieg();
// DAJ_LP_DOD(): the highest additional item number of the work table (its order 4 current).
double daj_lp_dod();
// KOPIUJ_INW(s_odn): the items numbered from 1 of the documents of s_odn ("!" + reference per
// document, as WYB_DOK gives them) copied into the stocktaking's work table, summed into equal
// rows when the operator asks; false only for an empty choice. REK_Z_POZ(czy_sum, @nLpDod): the
// current POZYCJE item so copied.
bool kopiuj_inw(const std::string& s_odn);
// KOPIA_GEN(lBilans): goods of the stock register chosen through the selection generator and
// appended to the stocktaking's work table (lBilans: the opening-balance mark); true. Its
// callbacks over the current STAN_MAG record and the run's privates: the condition columns
// (PRZYGOTUJ) and their row data (ZROB_DANE), the row writer WPISZ_TOWAR and its append
// ZAPISZ_TOWAR (nJakAkt 1 only new goods, warehouse and price, 2 all), the card's goods name
// (1), fiscal name (2) or PLU (3) (DAJ_SYNT), the "Par.dod." screen (r_jakakt), the before-run
// question and the closing message.
bool kopia_gen(bool lBilans);
bool przygotuj_inw(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
                   bool lBilans);
bool zrob_dane_inw(bool lBilans);
bool wpisz_towar_inw(bool lBilans, bool czy_il);
bool zapisz_towar_inw(bool czy_il, platform::Value& nIleDod, const platform::Value& vat);
platform::Value daj_synt_inw(int nCo);
bool par_gen_inw();
bool przed_wyk_inw();
bool po_wyk_inw();
// The documents to copy from, chosen as WYB_DOK(.F., 2) chooses them (the stocktaking kinds).
extern platform::Seam<std::string()> wyb_dok_inw;
bool rek_z_poz(bool czy_sum, platform::Value& nLpDod);
// INS_FIFO(zn_Mat, zn_Mag): the counted quantity of the goods in the warehouse asked and added
// as rows at the prices of its lots (KL_FIFO_IN); true when added. KL_FIFO_IN(_ilosc, @cLine):
// the quantity of the goods of the current STAN_MAG card spread over its lots from the last
// one back; cLine the report.
bool ins_fifo(const std::string& zn_mat, int zn_mag);
bool kl_fifo_in(double ilosc, std::string& cLine);
// INWENTAR(nCzyWorek, nKol): the stocktaking editor.
void inwentar(int nCzyWorek, int nKol = 0);

}  // namespace stock
