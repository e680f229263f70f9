// What other areas call of stock/: the stock records (records/records.h), the stock engine of
// the transaction journal (journal/engine.h) and its taken-off bookings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/dates.h"

#include "platform/core/value.h"
#include "stock/hooks.h"
#include "stock/journal/engine.h"
#include "stock/records/records.h"
#include "stock/short_key_map.h"

namespace platform::db {
class WorkArea;
struct Field;
}  // namespace platform::db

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

// The lots a booking appended while a document was edited (a receipt at a price the goods had
// no lot of) are remembered until a save commits. One of them still empty when its line is
// deleted, or when the document is abandoned, is deleted again, so that no lot the document
// never brought in stays behind (a price offered, a line in the stock listings).
void drop_lot_made_while_editing(std::string_view cMat, int nMag, double nCena);
void drop_lots_made_while_editing();
void forget_lots_made_while_editing();
// The lot of the goods, warehouse and price, remembered as one the editing appended when its
// record came after the table's first records_before (a lot made outside the bookings: a
// purchase line's substitute at a price it had no lot of).
void remember_lot_appended_since(uint32_t records_before, std::string_view cMat, int nMag,
                                 double nCena);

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
// Maintenance of the register kept with price history. STAN_CHECK(): the check that every
// lot record has its goods card (analytic mode: the lots without one are listed, lots priced 0
// deleted) or every card at least one lot (synthetic mode: listed, a card's price set to 0), with
// the review of the findings (ACH_STAN its key routine: F6 prints, Del in the analytic mode
// deletes the listed lots still without a card). DEL_ZEROWE(): deletes the lots of the branch
// with quantity 0 whose price no document line of their goods item and warehouse carries
// (DEL_TOW_0(@l_usuniete) for the card STAN_MAG stands on); false when refused or declined.
// ZER_ZDJ(): sets zdjety to 0 in every stock record of the branch under the table's lock, with
// an optional report; false always.
void stan_check();
int ach_stan(int tryb);
bool del_tow_0(double& l_usuniete);
bool del_zerowe();
bool zer_zdj();
// The lot split of the POZYCJE line under the cursor rebuilt. ANALIZA_WZ(str_doki, czy_bylo_sum,
// tab_tym_1): from the goods-issue documents it was copied from (7-character entries, the
// reference in characters 2-7): WZ_AN_1(s_doki, sale price, purchase price) sums the lot shares
// of the line's goods item (of its components, for a product realised during sale) over the
// documents by price, the first price onto the line, the others appended; WZ_AN_2(reference,
// line number) copies the split of one source line. AN_WZ_ED(): from the lot-share rows of the
// work table TYMCZAS. The records written stay written whatever the result.
bool analiza_wz(const std::string& str_doki, bool czy_bylo_sum, const platform::Value& tab_tym_1);
bool wz_an_1(const std::string& s_doki, const platform::Value& old_c_sp,
             const platform::Value& old_c_pb);
bool wz_an_2(const std::string& odn_bazowy, const std::string& poz_bazowa);
bool an_wz_ed();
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

// _DAJ_CENKE(zn_ceny, rodz_cen, czy_z_poz, _d_dok): the unit price of a printed line by price
// kind ("0" purchase, "1".."3" the card's sale prices, "4" the line's sale price) and mode (1/2
// net, 3/4 gross; 2 and 4 with the markup), rounded to 2 decimals. Line prices come from
// POZYCJE (source 0), STAN_MAG (1, purchase price only) or TYMCZAS (2); the card prices from the
// goods card of the line's goods and warehouse, in the currency rate of NAGLOWEK's date. Every
// table is left as it was.
double _daj_cenke(const platform::Value& price_number, const platform::Value& price_mode,
                  const platform::Value& source, const platform::Value& date);
// _RODZ_CEN([czy_z_menu]): the operator's choice of the price kind and mode of stocktaking
// printouts into sp_zn_ceny and sp_rodz_ce (kept in the parameter file); the kind as one digit,
// "-1" on Esc (nothing changed).
std::string _rodz_cen(const platform::Value& czy_z_menu = {});
// ALFA_INW(cRodzDok): rewrites TYMCZAS physically in the order of goods code, warehouse and
// price; for a stocktaking ("i", the default) numbers the items with a quantity in lp_dodat.
void alfa_inw(const std::string& rodz_dok);

// The quantities left taken off stock (zdjety) by editing runs that never gave them back (a
// station killed while editing) given back: every zdjety of STAN_MAG in the folder set to 0,
// only when the table can be opened exclusively (no station works on the register, so none is
// editing); a register with nothing taken off is only read, in shared use. The register is
// looked at only when a run that took stock off left its mark (put_taken_off) and is gone: the
// mark's lock can be taken. The marks of such runs are removed once nothing they left is
// taken off any more. The number of records changed (0 also when no such mark is left); -1
// when another station has the table open (or, with nothing taken off, holds it exclusively),
// the marks then kept for the next start.
// A dead run whose own record (put_taken_off) is whole gets exactly its quantities back, under
// the records' locks, while other stations work on the register: the count includes them.
int zeruj_zdjete(const std::string& folder);
// What this station's dead runs left taken off, given back (zeruj_zdjete) once no save's journal
// is left in the folder: a journal's replay writes the stock records as they stood at its save,
// so a quantity given back before it would be taken off again. false (nothing given back) while
// a journal is left: the caller gives back once it is finished.
bool give_back_when_no_journal(const std::string& folder);
// A zeroing of the zdjety of the folder's register, run under its exclusive hold (the table
// taken alone or its file lock): every dead run's record of what it holds (and this run's own)
// is first made void, so that no later start gives back what the zeroing took. Once zero() has
// ended, the dead runs' marks and records are removed when it zeroed the whole register (whole);
// else they stay, void, for the start that has the register alone (a dead run may hold
// quantities of records the zeroing left). A kill anywhere leaves each record whole and
// unzeroed or void. false (nothing zeroed) when a record could not be made void.
bool zero_taken_off(const std::string& folder, bool whole, const std::function<void()>& zero);
// Writes zdjety of the STAN_MAG record s stands on (not yet forced), after this run has left
// its mark in the table's folder: a file of the station and process, held under its lock until
// the run ends. A run killed while editing leaves the mark unheld, and the next start then
// gives back what is left taken off (zeruj_zdjete).
// The change is noted in the run's own record of what it holds taken off (beside the mark)
// before it is written, and confirmed once the record is in the file (the record is written
// here): a dead run's start then gives back exactly what the record holds, while other stations
// work on; a record cut inside a step leaves its run's quantities to the start that has the
// register alone.
void put_taken_off(platform::db::WorkArea& s, double zdjety);
// A save's journal about to be committed: what it lowers of the zdjety this run holds taken off
// (the journal copies of STAN_MAG against their masters) noted in the run's record before the
// journal's mark 30; note_save_committed confirms it once the mark is on disk.
void note_save_changes();
void note_save_committed();
// A left journal settled (committed: completed, else thrown away): the save of this run or of a
// dead one whose changes were noted without their outcome gets it in its record.
void settle_left_saves(bool committed);

// ZNAK_ILOSC: the sign (1, -1 or 0) with which the items of document kind dok count in stock
// and turnover figures, and what sort of kind it is. DOKUMENT must be open in its kind order.
struct ZnakIlosc {
    bool czy_kor = true;     // value corrections count 0
    bool czy_odtw = false;   // purchase corrections count 0 also without czy_kor
    bool czy_obr_p = false;  // the result negated
    bool czy_nagl = false;   // the header's sign: returns not reversed
    bool KorWartSp0 = true;  // sales value corrections count as corrections
};
struct KindClass {
    bool czy_wew = false, czy_kor_pz = false, czy_inw = false, czy_zwrot = false,
         czy_kor_fa = false, czy_kor_sp = false, czy_kaucja = false;
};
double znak_ilosc(const std::string& dok, const ZnakIlosc& in = {}, KindClass* out = nullptr);
// WART_OBR_POZ: the net value of the movement of the current POZYCJE item (NAGLOWEK on its
// header) times mnoznik, rounded to 0.01; w_pod receives its VAT part.
double wart_obr_poz(bool czy_sprzedaz, double mnoznik, bool czy_synt, bool licz_kvat = false,
                    double* w_pod = nullptr);
// What the current POZYCJE line of a sale's correction takes back of the line it corrects: the
// line holds the quantity and price after the correction, and the corrected line's quantity in
// old_iloscp and net value in old_cw. Both are positive where the correction lowers the sale: 5
// corrected to 3 takes back 2 pieces and the value of 2; a value correction to 9.00 of 5 at
// 10.00 takes back no piece and 5.00. The value is the one WART_OBR_POZ gives the line (the
// sale's value, czy_sprzedaz, or the purchase's) against the one it had.
struct TakenBack {
    double quantity = 0, value = 0;
};
TakenBack sale_correction_taken_back(bool czy_sprzedaz);
// The same of the item `pozycje` stands on, its fields found once (those of
// ItemValueFields(pozycje)) and its header's od_brutta given (gross).
struct ItemValueFields {
    int at[6];
    explicit ItemValueFields(const platform::db::WorkArea& pozycje);
};
double wart_obr_poz_of(platform::db::WorkArea& pozycje, const ItemValueFields& fields, bool gross,
                       bool czy_sprzedaz, double mnoznik, bool czy_synt, bool licz_kvat = false,
                       double* w_pod = nullptr);
// The same of an item's stored record image (its fields at their places, as `fields` of
// POZYCJE lay them out), when wart_obr_poz_image_fits: the value fields are numbers stored as N
// or F fields and vat_symbol a C field, read as the item's fields read them.
bool wart_obr_poz_image_fits(const std::vector<platform::db::Field>& fields,
                             const ItemValueFields& at);
// ilosc and il_analit: the item's, as its fields read them.
double wart_obr_poz_image(const char* image, const std::vector<platform::db::Field>& fields,
                          const ItemValueFields& at, double ilosc, double il_analit, bool gross,
                          bool czy_sprzedaz, double mnoznik, bool czy_synt, bool licz_kvat = false,
                          double* w_pod = nullptr);

// The kind table of a report run: per document kind of the branch its symbol, its sign in
// stock (ZNAK_ILOSC with sales corrections not counted as value corrections) and its type
// (8 stocktaking, 1 internal, 7 purchase correction, 0 any other; with card_types also 9 sales
// correction and 10 deposit).
struct CardItems;
struct CustomerTurnoverPass;
struct KindTable {
    std::vector<std::string> doki;
    std::vector<double> te_znaki;
    std::vector<int> typy_doki;
    // Per kind, whether it is a sales value correction (a discount, a price or VAT change of a
    // sale): its items keep the corrected quantity, which moves no goods.
    std::vector<uint8_t> kor_sp;
    int find(const std::string& kind) const;  // -1 when the kind is not there
    bool value_correction(int k) const {
        return k >= 0 && static_cast<size_t>(k) < kor_sp.size() && kor_sp[static_cast<size_t>(k)];
    }
    // What the item walk reads of a document header, kept for the run by the header's key
    // (branch + odnosnik): a report reads many items of one document and writes nothing, so
    // each header is sought once per run instead of once per item.
    struct HeaderFacts {
        bool counted = false;  // found and in force
        bool czy_nic = false;
        // A deposit document made from a document (odn_kauc): its main items copy that
        // document's deposit packaging, which that document moved.
        bool deposit = false;
        int kind = -1;  // index in doki, -1 when the kind is no longer there
    };
    mutable ShortKeyMap<HeaderFacts> headers;
    // What the customer turnover reads of a goods card (filt "11"), kept for the run by its
    // goods code and warehouse (the material as its items hold it and str(magazyn, 3)): the
    // items of a year name the same cards again and again.
    struct CardFacts {
        std::string material, nazwa_mat;
        double magazyn = 0, typ_rec = 0;
    };
    mutable std::vector<CardFacts, LargeTableAllocator<CardFacts>> card_facts;
    // A card's place in card_facts under its key, with what every item asks of it kept beside
    // the key: whether its typ_rec is 2, and whether its code and warehouse are the key's.
    struct CardPlace {
        uint32_t at = 0;
        bool typ_rec_2 = false;
        bool same_as_key = false;
    };
    mutable ShortKeyMap<CardPlace> cards;
    // Whether the branch's cards have been read into `cards` at once (see the turnover).
    mutable bool cards_read_ahead = false;
    // The items of the branch up to a day, read once for a run over every card (see
    // branch_items_to_date).
    mutable std::shared_ptr<CardItems> card_items;
    // The customer turnover of a run over many customers: how many customers the run treats
    // (0: not known), the turnover of every customer read at once (see the turnover) and how
    // many customers it has served.
    size_t customers_chosen = 0;
    mutable std::shared_ptr<CustomerTurnoverPass> customer_pass;
    mutable uint32_t customers_read_at_once = 0;
    // Gives back what a run over customers read (the cards, the pass), at the run's start (each
    // run reads the files as they are then) and at its end (the summing and printing after it
    // need none of it).
    void forget_run() const;
};
// Builds it from the branch's work copy baza_dok (DOKUMENT when there is none); false, with
// the message of CZY_SA_DOKI, when the branch has no document kinds. Without ask_kinds that
// question is not put: a branch without kinds gives an empty table. With sales_corrections_zero
// the sales value corrections take the sign 0 (ZNAK_ILOSC's default), else the sales one.
bool build_kind_table(KindTable& t, bool card_types = false, bool ask_kinds = true,
                      bool sales_corrections_zero = false);

// The stock at a date: the snapshot table in use (nOtwBaza: 1 open under STANDZIEN, 0 none
// serves, -1 opening failed), the snapshot date and the kind table, kept by a report from one
// goods item to the next.
struct StockAtDateState {
    int nOtwBaza = 0;
    platform::Date data_st_od{};
    KindTable kinds;
};
// OPEN_STDZ(dDataZest): opens the snapshot table that serves the date (1), none serves (0),
// the chosen table cannot be opened (-1).
int open_stdz(platform::Date dDataZest);
// DAJ_D_OD(nOtwBaza, dDataZest): the date of the snapshot to start from; empty when none.
platform::Date daj_d_od(int nOtwBaza, platform::Date dDataZest);
// DAJ_IL_POCZ: the quantity the open snapshot holds for one stock record at dstdata.
double daj_il_pocz(int nOtwBaza, const std::string& cMat, int nMag, const std::string& cFilt,
                   double nCena, platform::Date dstdata);
// The same summed over every row of that record's key: lots of one goods item, warehouse and
// price have a row each, and their quantity together is the price's.
double il_pocz_of_price(int nOtwBaza, const std::string& cMat, int nMag, const std::string& cFilt,
                        double nCena, platform::Date dstdata);
// The stock on a date of the lot record STAN_MAG stands on, given `il`, its stock as its own
// snapshot row and the items at its price give it (from the snapshot of st_od): a lot that
// shares its price with other lots of the goods and warehouse gets its share of the price's
// stock on the date (the snapshot's rows of the price with the items), the lots adding up to
// it; any other lot keeps `il`. STAN_MAG stays on the record.
double lot_of_its_price(double il, int nOtwBaza, platform::Date st_od);
// Closes the snapshot table when the state holds it open; the state becomes 0.
void close_stdz(StockAtDateState& st);
// STDZ_TOW: the stock at the end of ddata of the goods item and warehouse (lAnalityki: of the
// lot at nCena); what is left out comes from the current STAN_MAG record. wart_zak (card mode
// only) receives the value of the counted items added. False when the snapshot table cannot be
// opened or the branch has no document kinds; nStan is then 0.
struct StdzTowArgs {
    platform::Date ddata{};
    std::optional<std::string> cMat;
    std::optional<int> nMag;
    std::optional<double> nCena;
    bool lAnalityki = false;
    bool lZamBazy = true;
    bool lUstawRelacje = true;
    bool lZamkRelacje = true;
    double* wart_zak = nullptr;
};
bool stdz_tow(const StdzTowArgs& a, double& nStan, StockAtDateState& st);

// DAJ_CENKE(rodzaj, czy_n, sp, kurs_wal): sale price sp ("1".."3") of the current STAN_MAG card,
// net ("n") or gross ("b"), times kurs_wal when not 0 (0 for a card priced in a foreign
// currency with no rate), with the card's markup when czy_n; rounded to 0.01.
double daj_cenke(const std::string& rodzaj, bool czy_n, const std::string& sp, double kurs_wal);
// The six prices DAJ_CENKE( "n" / "b", .F., "1" / "2" / "3", kurs_wal ) gives of the current
// goods card, net 1-3 then gross 1-3, each of the card's fields and rates read once.
void daj_cenki(double kurs_wal, double out[6]);

// Recipes: the components of a product's goods card, one line per component in SKLADNIK
// (enterprise + branch + the card's recipe number skladniki, order 1).
struct RecipeLine {
    std::string material;  // component's goods code, as stored (13)
    int magazyn = 0;       // component's warehouse
    double ilosc = 0;      // quantity per unit of product
    std::string uwagi;
    uint32_t recno = 0;
};
// The lines of the recipe numbered skladniki (as stored, 10); SKLADNIK must be open and keeps
// its order and record.
std::vector<RecipeLine> recipe_lines(const std::string& skladniki);
// ILE_SKLADNIKOW(_rec_): the number of lines of the recipe (not a text: the empty number).
int ile_skladnikow(const platform::Value& rec);
// The recipe register (menu entry RECEPTA) and its routines, on the work table baza of the
// goods cards with a recipe. PRZEP_REC builds baza (true: open and current); ZROB_REL(ktora)
// relates baza (1) and also SKLADNIK (2) to the goods cards in STAN_MAG order 4; SPR_PROD is
// false when the card STAN_MAG stands on already has a recipe in baza; SPR_SKL(product,
// warehouse) false when the card STAN_MAG stands on may not become a component of the recipe
// of baza's row (a double line, a recipe realised during sale, a loop); KAS_SKLAD deletes the
// lines of the recipe of baza's row; DODAC([skladniki, rodz_rec]) makes a new recipe or a copy.
void recepta();
bool przep_rec();
bool zrob_rel(int ktora);
bool spr_prod();
bool spr_skl(const std::string& product, double product_mag);
bool kas_sklad();
bool dodac(const platform::Value& skladniki = {}, const platform::Value& rodz_rec = {});
// SKLADNIK(pokaz): the components of the recipe of baza's row shown in the register's lower
// pane (pokaz true) or opened for editing (false).
bool skladnik(bool pokaz);
// WYBOR_TYPU(@rodz_rec, czy_nowa_rec, rec_przepisana): the realisation type chosen (1 to 3) and
// checked for the card STAN_MAG stands on; false on Esc, cancel or refusal.
bool wybor_typu(platform::Value& rodz_rec, const platform::Value& czy_nowa_rec,
                const platform::Value& rec_przepisana = {});
// ZMIEN_TYP(): the type of a recipe without one (baza's row) chosen and written.
bool zmien_typ();
// EDYTUJ_UWAGI(): the remark of the product's card of baza's row edited.
void edytuj_uwagi();

}  // namespace stock
