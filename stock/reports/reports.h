// The stock reports and maintenance runs of the goods register that other routines of the
// stock area share (the entries called from outside are declared in stock/stock.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "stock/records/fields.h"
#include "stock/stock.h"

namespace stock {

// Whether the line P of the header H is a deposit document's copy of its document's deposit
// packaging: a main item marked for the deposit document on a header that names its deposit
// link (odn_kauc). The document moved those crates; the copies move nothing.
bool deposit_copy(platform::db::WorkArea& h, platform::db::WorkArea& p);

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
// PRZYG_DOK(pola, typy, naglowki, mnoz, co, lprzychod, lObrMies): the column dictionary of the
// goods reports: "D" the documents of the goods (with a multiplier per column in mnoz), "M" the
// monthly reports (one row per month; mnoz is left as it is).
void przyg_dok(platform::Value& pola, platform::Value& typy, platform::Value& naglowki,
               platform::Value& mnoz, const std::string& co = "D", bool lprzychod = true,
               bool lObrMies = false);
// GETPARDOD(@nWartPoz): which items print their values.
bool getpardod(platform::Value& nWartPoz);

}  // namespace stock

namespace stock {

// The document items of one goods item and warehouse (of one lot with lAnalityki) dated from
// `from` (empty: from the first) to `to`, as the stock at a date counts them: the change of the
// quantity they make; with wart_zak (card rows) their value added to it. POZYCJE and NAGLOWEK
// come back as they were; with set_relation POZYCJE keeps the relation into NAGLOWEK.
struct ItemWalk {
    std::string cMat;
    int nMag = 0;
    double nCena = 0;
    bool lAnalityki = false;
    platform::Date from{}, to{};
    bool set_relation = true;
    double* wart_zak = nullptr;
};
double items_to_date(const ItemWalk& a, const KindTable& kinds);
// The same for a run that walks every goods item of the branch (the stock on a date): the
// first call reads the branch's items from a.from to a.to once, in the order they lie in
// POZYCJE, and keeps them with the kind table; each walk then counts its goods item's items
// from there, in the order items_to_date meets them, with the same arithmetic. The items are
// as they stood at that first call. A walk that sets the relation, or a POZYCJE whose order
// cannot serve so, is walked by items_to_date.
double branch_items_to_date(const ItemWalk& a, const KindTable& kinds);
// With no snapshot serving the date d the stock on it is counted from the documents alone,
// which is the stock only where the documents give every goods card of the branch its current
// stock: false, after saying so, where they do not.
bool stock_knowable(platform::Date d, const KindTable& kinds);

}  // namespace stock

namespace stock {

// The stock on a date (WYDR_STDZ). PRZYGOTUJ: appends the report's column catalogue (46
// columns, 45 without "Cena zakupu" over cards of the register with price history).
bool przygotuj(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
               bool lAnalityki);
// DAJ_DANE: the row's quantity on st_data_do and its prices and values into the run's privates.
void daj_dane(const KindTable& kinds, bool lAnalityki, int nOtwBaza);
// DAJ_JM_NAZ(): the name of the unit of the row's goods.
std::string daj_jm_naz();
// F_PRZED: the date prompt and the snapshot that serves the date; F_PO: closes it.
bool f_przed();
void f_po();
// GEN_STDZ: the run over cards (or lots with lAnalityki) with dDataZest as the default date.
bool gen_stdz(platform::Date dDataZest, bool lAnalityki);
// WYDR_STDZ(): the menu entry. True.
bool wydr_stdz();

}  // namespace stock

namespace stock {

// The definitions of the documents' additional data ("faktury.mem" of the enterprise's folder)
// as privates of the caller's scope: fx_ilosc and per field fx_hash, fx_t, fx_s, fx_u, fx_n and
// a w_fx variable followed by its number. Publics of those names stay as they were.
void load_document_definitions(platform::memvar::PrivateScope& scope);
// The goods' additional-data definitions (md_*) restored as the reports' columns need them;
// the names restored, for the caller to release.
std::vector<std::string> load_goods_definitions();

}  // namespace stock

namespace stock {

// The stock card (GEN_KARTA). DANE_SYNT: the goods data of the current stock record's goods
// card into _plu, _nazwa_mat, _nazwa_fis, _dzial and _pkwiu.
bool dane_synt();
// DAJKODPASKOWY(), ST_NAZ_MAT(): the barcode and the name from the goods card of the record.
std::string dajkodpaskowy();
std::string st_naz_mat();
// FUNC_MATKA(): prepares a stock record (goods data, suppliers, the items' position, the
// opening stock when r_stanpocz, through the run's snapshot state); "T" and przerwanie set when
// the opening stock failed.
std::string func_matka(StockAtDateState& opening);
// DZIALANIE: the current item's receipt, issue and running stock; "T" when it is not listed.
std::string dzialanie(const KindTable& kinds, const std::vector<std::string>& zn_mag);
// A packaging item (item number 0, bound to no goods line, goods type "o") of a document whose
// kind takes goods back (stock effect "4"): such an item keeps the sale's sign (what went out
// positive) while the document's goods items carry what came back, so it counts against the
// kind's sign.
bool packaging_item_of_return(platform::db::WorkArea& pozycje, const std::string& zn_mag);
// The stock card's kind table (with the sales-correction and deposit types) and per kind its
// stock effect code (DOKUMENT's magazyn); false when the branch has no kinds.
bool card_kind_table(KindTable& kinds, std::vector<std::string>& zn_mag);
// PRZYG_KARM: the stock card's column catalogue.
void przyg_karm(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
// OKRES_OD_DO(): the period of _data_od.._data_do from the period prompt. True.
bool okres_od_do();
// GEN_KARTA(): the menu entry; false when its tables cannot be opened.
bool gen_karta();

}  // namespace stock

namespace stock {

// The turnover statements. The period of the run variables (rodz_dat, _data_dok, okres,
// data_od, data_do) as the heading shows it, and as a range of days.
std::string period_text();
std::pair<platform::Date, platform::Date> period_range();
// The kinds the statement walks: every kind of the branch for "ogo`l`em", else dok_string's.
std::vector<std::string> chosen_kinds();
// DRUK_WS(jakie_wtor): the documents' list with day sums on the open device (1 secondary
// documents, 2 all but secondary ones, 3 all).
void druk_ws(int jakie_wtor);
// OK_SZER(szer1, szer2): both widths within 0..99 (else a message and false).
bool ok_szer(double szer1, double szer2);
// ZEST_SKROCONY (ZESTAW_K): the short statement's screen.
void zest_skrocony();
// ZESTAWIK (RAPORTY): the goods turnover report's screen.
void zestawik();

// The goods turnover report (GEN_RAPORT of the turnover statements): every goods card of the
// branch with its stock and its signed turnover in the screen's period, per purchase-price lot
// with price history. False when its work table cannot be created.
bool gen_raport_obr();
// PRZYGOTUJ: its column catalogue (56 columns, 57 with price history, then the goods'
// additional data with price history).
void przyg_obroty(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
}  // namespace stock

namespace stock::reports {

// What of the goods turnover rows a report prints: the catalogue columns (1-based) whose print
// needs the turnover, the column of the value at the items' own prices, and whether the
// quantity in an additional unit (ilosc_obr2, from the run's dodjm and dodjmwsp) is wanted.
struct TurnoverShape {
    std::vector<int> turnover_columns;
    int value_column = 0;
    bool two_units = false;
};
const TurnoverShape& goods_turnover_shape();
// The rows of the two-unit turnover report.
const TurnoverShape& two_unit_shape();
// A goods turnover run through the report generator: the work table (the process name and
// work_suffix), the generator's settings key, its default layout, the rows' shape, the column
// catalogue, and whether the goods' additional-data definitions are restored for it (else the
// caller holds them). False when the work table cannot be created.
struct TurnoverReport {
    std::string work_suffix, extension, layout;
    const TurnoverShape* shape = nullptr;
    std::function<void(platform::Value&, platform::Value&, platform::Value&)> columns;
    bool load_definitions = false;
    // The run has md_ilosc at 0 when no settings file brings it (the two-unit report's caller
    // restores the file itself).
    bool declares_md_ilosc = false;
};
bool run_turnover_report(const TurnoverReport& r);
// The run's kinds: every kind of the branch, or those of the screen's dok_string.
bool turnover_kinds(KindTable& t);
// The work table `analityki` of the lots, made and indexed on the price (file plik).
bool create_lots(const std::string& plik);

}  // namespace stock::reports

namespace stock {

// DAJ_DANE: one goods card's stock and turnover figures into the run's privates (with price
// history into the work table `analityki`, one record per lot); DAJ_DZ_DORAP: one lot's.
void daj_dane_obroty(const KindTable& kinds, const reports::TurnoverShape& shape);
bool daj_dz_dorap(const reports::TurnoverShape& shape);
// The two-unit turnover report (GEN_RAPORT of OBR2JED): the goods turnover rows with the
// turnover also in the additional unit of the form's dodjm and dodjmwsp. PRZYGOTUJ: its
// catalogue (39 columns, then the goods' additional data).
bool gen_raport_o2j();
void przyg_o2j(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
// OBR2JED(): the menu entry, its parameter form.
void obr2jed();
// GETPARDOD(@lRoznice, @lAllStart): the report's two extra print options. True.
bool getpardod_obroty(platform::Value& lRoznice, platform::Value& lAllStart);

}  // namespace stock

namespace stock {

// The printed price list (NEW_CEN). ROB_PORZ(nr_ord, ile_indeksow): the goods table's two
// temporary orders (by PKWiU or SWW, by remarks, each then by goods code) made once while it
// has ile_indeksow orders; nr_ord back. PRZYG_CEN: the price list's catalogue (with czy_fk the
// account columns; lZamTow for the ordered goods; laczDzKol gets each column's table mark).
// DAJ_DAN_C: a card's row ("T" when it is outside the chosen groups). DAJ_OZGTU(): a GTU mark
// chosen by the operator (two blanks for none). GETPARDOD(@r_gr_towar): the group choice.
// Over the branch's cards only (cards_only), else over its cards and lots.
int rob_porz(int nr_ord, int ile_indeksow, bool cards_only = true);
void przyg_cen(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
               bool czy_fk, bool lZamTow, platform::Value* laczDzKol);
platform::Value daj_dan_c();
std::string daj_ozgtu();
bool getpardod_cen(platform::Value& r_gr_towar);
void new_cen();

// The goods by their turnover (STAGNACYJNE). ZROB_B_OBR: the process's empty work table
// `obroty` with its eleven orders (false when it cannot be made). PRZYGOTUJ: the catalogue of
// the gathering (the row variables) or, with lDuzyGen, of the printout (the work table's
// rows, per goods record with l_tow_mag). DAJ_DANE_0: one card's receipts, issues, turnover
// and values of the period into the row variables; DAJ_MAG_ZAK: its lots at purchase prices;
// DAJ_DANE: its figures added to the work table ("T" when no row can be added). A_DAJ_DANE: a
// printed row's goods card sought and its state; PRZED_WYK and USUWANIE: the deletion of the
// printed goods through the goods register's own deletion. PAR_DOD: the extra parameters.
bool zrob_b_obr();
// The row variables of the gathering, declared 0 in the caller's scope; the kinds of a run
// (those of r_dok_string, else every kind of baza_dok) with their signs and classes.
void declare_stagnant_rows(platform::memvar::PrivateScope& scope);
KindTable stagnant_kinds(const std::string& r_dok_string);
void przyg_stagn(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
                 bool lDuzyGen, bool l_tow_mag);
double daj_mag_zak();
void daj_dane_0(const KindTable& kinds);
platform::Value daj_dane_stagn();
void a_daj_dane();
bool przed_wyk();
void usuwanie();
bool par_dod(platform::Value& r_tyt_zest, platform::Value& r_dok_string, platform::Value& r_kontrah,
             platform::Value& r_skrot, platform::Value& r_platnik, platform::Value& r_skrot_pl,
             platform::Value& r_tow_mag);
// F_PRZED_WYK: the period and the kinds before a gathering (false: none); F_PO_WYK: the
// printout after it; GEN_WYDR: the printout of the work table; STAGNACYJNE: the menu entry.
bool f_przed_wyk();
bool f_po_wyk();
bool gen_wydr(const std::string& tytul_zest, bool l_tow_mag);
bool stagnacyjne();

// Snapshot maintenance. The deletion of the snapshot tables of the months before year/month
// (progress bar, Esc stops before the next file): the number of tables deleted whole.
int usun_stdz_before(int year, int month, bool& interrupted);
// USUN_STDZ(), _REIN_STDZ(): the menu entries. True.
bool usun_stdz();
bool _rein_stdz();

}  // namespace stock

namespace stock::reports {

// A report column's value block: fn called with the row current.
platform::Value column_block(std::function<platform::Value()> fn);
// The block a printout's line routine runs at the start of each page: the first title line
// ends with its page's number after marker ("strona nr ", "str. ").
platform::Value page_number_block(const std::string& marker);
// Before the last row of a table: the closing footer (its totals) goes with that row, so a
// page that cannot hold both is ended first under the table's plain footer; dev_stopka is the
// closing footer after it.
void last_row_with_footer(const platform::Value& closing, const platform::Value& plain);
// The block of a private variable read by name at each row, and of a field of an alias.
platform::Value private_block(const char* name);
platform::Value field_block(const char* alias, const char* name);
// The open work area of an alias (nullptr when it is not open); STAN_MAG's; the block of a
// STAN_MAG field; "1c" + the width of a field padded to three characters + rest (a column
// definition); the year of the working date; the column value of the card's lump-sum rate in
// that year.
platform::db::WorkArea* area(const char* alias);
platform::db::WorkArea& card();
platform::Value card_field(const char* name);
std::string width_def(const char* alias, const char* field, const std::string& rest = ";");
int working_year();
platform::Value lump_sum_rate_column();
// Runs fn when the scope ends, an exception included.
struct Finally {
    std::function<void()> fn;
    ~Finally() { fn(); }
};
// A table seen whole while the scope lasts (the stock records' own, which their look-ups from a
// list take too).
using WholeTable = detail::WholeTable;
// The parameter dialogs of the turnover screens over the run variables; each true when the
// operator confirmed. The title (tytul_zest), edited under the screen's corner top, lc.
bool ask_title(int top, int lc);
// The period (_data_dok, okres, data_od, data_do, rodz_dat; ostat_30 its description).
bool ask_period(int row, platform::Value& ostat_30);
// The counterparty (tekst_2, _kontrahent, _skrot; with numer also the NUMER choice, _numer).
bool ask_counterparty(int row, platform::Value& ostat_30, bool numer);
// The screens' parameter menu at top, lc with its key help: the row chosen, 0 for Esc.
int parameter_menu(const std::vector<std::string>& rows, const std::vector<bool>& selectable,
                   int top, int lc, int current);
// Rows 1, 3 and 5 of the screens (title, period, counterparty): true when choice is one of
// them; a confirmed value is shown through show (the row and its text) and opcja moves on.
bool first_parameter_rows(int choice, int top, int lc, platform::Value& ostat_30, bool numer,
                          int& opcja, const std::function<void(int, const std::string&)>& show);
// The kind of turnover (rodz_obrot, dok_string): 0 Esc, 1 all kinds, 2 kinds chosen, 3 the
// kind picker left without a choice (all kinds again). current: the item the menu opens on.
int ask_kind(int row, int current = 1);
// The statements' "Ogółem": a filter left on the work copy of the kinds (baza_dok) is dropped.
void drop_kinds_filter();
// The sort orders, key fields, start key and while block (arguments 7 to 12 of the report
// generator) of the goods reports over the branch's STAN_MAG records of filt ("11" cards,
// "0 " lots); the ninth order is the temporary one by PKWiU or SWW (the goods table has ile
// orders before it). erase_temporary_orders: closes and removes the temporary orders' files.
void goods_report_orders(std::vector<platform::Value>& a, int ile, const std::string& filt);
void erase_temporary_orders(platform::db::WorkArea& sm);
// The frame of the goods reports that gather their rows into work tables over the documents
// (the drug-turnover and the stagnant-goods report). Made with the report's private scope, it
// declares there the generator's kod, the goods-type options T_Glob and the extension, and notes
// the orders of the goods cards, headers and items and the current area. open() then takes the
// run's first steps; started() says the work tables are made. Whatever was taken is given back
// when the frame ends, an exception included: the set closed; after started() also the work
// tables closed (through the routine given), the temporary orders erased and the three tables'
// orders and relations put back; at last the area selected on entry.
class GoodsWorkRun {
  public:
    GoodsWorkRun(platform::memvar::PrivateScope& scope, const char* extension);
    ~GoodsWorkRun();
    GoodsWorkRun(const GoodsWorkRun&) = delete;
    GoodsWorkRun& operator=(const GoodsWorkRun&) = delete;
    // The goods cards, headers and items open, the operator not barred, the note "przygotowanie
    // danych ..." shown, the branch's document kinds there and the tables of `set` opened with
    // `modes` (closed with the first of them); false when the run cannot go on.
    bool open(const std::string& set, const std::string& modes);
    // The work tables made (closed at the end by close_work_tables); the goods groups and the
    // goods' group links set to their second order.
    void started(std::function<void()> close_work_tables);
    void close_note();
    platform::db::WorkArea& cards() { return *sm_; }
    platform::db::WorkArea& headers() { return *h_; }
    platform::db::WorkArea& items() { return *p_; }

  private:
    platform::db::WorkArea* sm_;
    platform::db::WorkArea* h_;
    platform::db::WorkArea* p_;
    int selected_;
    int sm_order_ = 0, h_order_ = 0, p_order_ = 0;
    platform::Value note_;
    std::string set_;
    std::function<void()> close_work_;
};
// The sale price variables of a goods row: sale prices 1 to 3 net, then gross.
inline constexpr const char* kSalePrices[] = {"_cena_1",  "_cena_2",  "_cena_3",
                                              "_cena_1b", "_cena_2b", "_cena_3b"};
// The goods card's sale and fiscal data as report columns, from the mark-up to the barcode:
// caption, column definition and the STAN_MAG field shown.
struct CardColumn {
    const char* caption;
    std::string def;
    const char* field;
};
std::vector<CardColumn> card_sale_columns();
// Whether the branch has a goods card; says "Brak wprowadzonych przedmioto`w obrotu !" (the
// note closed first) when it has none.
bool branch_has_goods(const std::function<void()>& before_message = {});

}  // namespace stock::reports

namespace stock {

// The full turnover statement (ZESTAW_M). ZROB_BAZE(naz_baza): the run's empty table of faulty
// items (alias baz_bledy); DODAJ_BLAD: one faulty item of the current document, at most 100 a
// run; DAJ_KONC_WYDRUK(plik): their list shown (with its printout) and the table deleted.
bool zrob_baze(const std::string& naz_baza);
bool dodaj_blad(int typ_bledu, const std::string& mat, double mag, const std::string& n_p,
                const std::string& n_p_g);
bool daj_konc_wydruk(const std::string& plik);
// CZAK_PIERW(): the current item's purchase price from the primary documents of its secondary
// document (r_czakpier 2 the mean of the lot prices, 3 the weighted mean; else 0).
double czak_pierw();
// DAJ_DZIECI(czy_od_mamy): the current item's values into the run variables ("T": left out);
// W_ZAK_WTOR(): the lot value of the primary documents of a secondary document; DAJ_MAMKE():
// the current document's values (POZYCJE on its first item).
platform::Value daj_dzieci(bool czy_od_mamy);
double w_zak_wtor();
void daj_mamke();
// PRZYG_TAB: the dictionary (129 + fx_ilosc columns, then the goods' additional data with
// price history). GETPARDOD1 / GETPARDOD: the extra parameters; UST_WART_Z: their rule at the
// start of a run. GEN_OBROTY: the driver; ZESTAW_M: the menu entry.
void przyg_tab(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
               platform::Value& mnozniki);
bool getpardod_pelne(platform::Value& lRoznice, platform::Value& r_wzak_wt,
                     platform::Value& r_ilsyntsp, platform::Value& r_czakpier);
bool getpardod1(platform::Value& r_gr_towar, platform::Value& inw_roznice,
                platform::Value& r_wzak_wt, platform::Value& r_ilsyntsp,
                platform::Value& r_czakpier);
void ust_wart_z();
void gen_obroty();
void zestaw_m();

}  // namespace stock

namespace stock {

// The five sums of a month of a goods item (SUMUJ, SUMUJ_ALL): net after discount, quantity,
// net before discount, value at purchase prices, VAT.
struct MonthSums {
    double wartosc_p = 0, ilosc = 0, wart_obl = 0, wart_zak = 0, kw_podatku = 0;
    void add(double sign, double net, double net_before, double vat, double qty, double purchase);
};
// SUMUJ(cdata, @sums..., lprzychod): adds the month cdata ("YYYYMM") of receipts (or issues)
// of the current goods card's code to s, within the report's r_* document filter. "N".
// POZYCJE in its fourth order with the relation into NAGLOWEK, DOKUMENT in its first.
std::string sumuj(const std::string& cdata, MonthSums& s, bool lprzychod);
// SUMUJ_ALL: the month's net movement (receipts added, issues subtracted) of the items whose
// customer is in KONTRAHE; with wydr_kp true also only those the selection accepts. "N".
std::string sumuj_all(const std::string& cdata, MonthSums& s,
                      const std::function<bool()>& selection = {});
// PAR_ZEST: the customer, payer, kinds and secondary documents of the monthly reports, handed
// back only through "Zapamie`tanie parametro`w". True.
bool par_zest(platform::Value& r_dok_string, platform::Value& r_tekst_1,
              platform::Value& r_kontrahent, platform::Value& r_skrot, platform::Value& r_tekst_2,
              platform::Value& r_platnik, platform::Value& r_skrot_pl,
              platform::Value& r_wtor_synt);
// G_MIESIAC(lprzychod): the monthly receipts (true) or issues (false) per goods item.
void g_miesiac(bool lprzychod);
// G_OBR_MIES(): the monthly turnover per goods item (receipts less issues, SUMUJ_ALL).
void g_obr_mies();

// The stock of a goods code (STAN_SUM): cWyz is filt + goods code; the goods card's data
// with it. STAN_MAG comes back to its order and record.
struct StanSum {
    double ilosc = 0, wartosc = 0;
    int il_analit = 0;
    std::string pkwiu, vat, kodpaskowy, nazwa_fis;
    double cena[3] = {0, 0, 0};
    double waga_net = 0, waga_brut = 0;
};
StanSum stan_sum(const std::string& cWyz, double nWspWart);
// PRZYG_STAN: the column dictionary of the stock on all warehouses.
void przyg_stan(platform::Value& pola, platform::Value& typy, platform::Value& naglowki);
// DAJ_SYNT_M: the suppliers' short names and the goods name of the record's goods card.
bool daj_synt_m(std::string& s1, std::string& s2, std::string& s3, std::string& nazwa);
// GETWSP(@nWspWart): the value factor (0 to 99.99). GETPARDOD1(@r_gr_towar, @nWspWart): the
// groups and, where the file "wspcen" exists, the factor. Both true.
bool getwsp(platform::Value& nWspWart);
bool getpardod1_stan(platform::Value& r_gr_towar, platform::Value& nWspWart);
// G_STAN(): the stock on all warehouses; false when the VAT rates cannot be loaded.
bool g_stan();

}  // namespace stock

namespace stock::reports {

// The goods groups (and with nWspWart the value factor) behind "Par. dod.": kept only when the
// operator leaves through the exit line; Esc and a yes give the values back. True.
bool group_parameters(platform::Value& r_gr_towar, platform::Value* nWspWart);
// The first and the last month of a report (each "YYYYMM"), each picked in the month list of
// the working year; false when the operator gives up.
bool month_range(platform::Value& od, platform::Value& do_);
// The relations of the goods reports: each item (POZYCJE) to its header, the header to its
// customer (when KONTRAHE is open); earlier relations of both tables are cleared.
void item_relations();
// The four tables of the goods reports (STAN_MAG, NAGLOWEK, POZYCJE, DOKUMENT) put in the
// orders the reports walk (2, 3, 4, 1) with next-key seeking off; their orders and records,
// the seeking and the selected work area come back when the object ends. ok() is false (the
// message shown, nothing changed) when one of them is not open.
class GoodsReportTables {
  public:
    GoodsReportTables();
    ~GoodsReportTables();
    GoodsReportTables(const GoodsReportTables&) = delete;
    GoodsReportTables& operator=(const GoodsReportTables&) = delete;
    bool ok() const { return ok_; }

  private:
    struct Kept {
        platform::db::WorkArea* w;
        int order;
        uint32_t recno;
        bool eof;
    };
    std::vector<Kept> kept_;
    int selected_ = 0;
    bool soft_ = false, ok_ = false;
};
// The name of month n (1 to 12) from tab_mies in 11 characters; 11 blanks for another n.
std::string month_label(int n);

}  // namespace stock::reports

namespace stock {

// The customer goods turnover (OBR_KON_TOW) over the per-process work table KONTR_TOW (alias
// kontr_tow): goods rows (RODZAJ_REK " ") per customer, goods code and warehouse, group rows
// ("G") and total rows ("T").
// The sign and type of the document of an item: znak the kind's sign (0 counts as 1),
// internal document, purchase value correction, stocktaking, internal receipt.
struct CustomerItemKind {
    double znak = 1;
    bool czy_to_wew = false, czy_kor_pz = false, czy_inw = false, czy_pw = false;
    bool czy_kor_wart = false;  // a value correction (the kind's sign 0): it moves no quantity
};
// One row's customer and amounts, as the summaries add them.
struct CustomerRow {
    std::string kontrahent, skrot, nazwa_kon;
    double ilosc = 0, wartosc_n = 0, wartosc_b = 0;
};
// ZROB_BAZKE(@name): creates and opens KONTR_TOW with its five orders (the first current);
// a name that is no text becomes the process's work-table name followed by "g".
bool zrob_bazke(platform::Value& name);
// PYTANIE_PRZED: empties the table (after a question when it holds rows) and asks the period
// into data_pocz and data_konc; false when the run should not go on.
bool pytanie_przed();
// OBR2TYM: subtracts an item's signed amounts from its goods row (made when missing).
bool obr2tym(double nIlosc, double nKwNetto, double nKwBrutto);
// ZAPISZ_OBROTY: the current item into its goods row; false stops the run.
bool zapisz_obroty(const CustomerItemKind& k);
// The kinds of the customer turnover: every kind with ZNAK_ILOSC's sign as its default
// arguments give it (a sales value correction 0, counted as 1: it lowers the customer's rows).
bool customer_kind_table(KindTable& kinds);
// ZAPIS_OBROTOW: the documents of the current customer (KONTRAHE) in the period, NAGLOWEK
// positioned in its fifth order at the customer's first one; false stops the run.
bool zapis_obrotow(const KindTable& kinds);
// The fewest records each thread of a run's walk over many customers' documents takes on (a
// walk of fewer is made by one thread); 0 gives back the usual. For tests, so that a small
// folder's walk is shared out too.
void set_records_per_walk_thread(size_t records);
// ZAP_TOTAL: adds the amounts to the customer's total row (of the unit jm when it is a text).
bool zap_total(const platform::Value& jm, const CustomerRow& c);
// SUMUJ_KONTR: the current goods row into its group and total rows (by r_grupy, r_podsumy,
// r_jm); deleted afterwards when its group is not among r_gr_tow.
bool sumuj_kontr();
// PO_WYKONANIU: the summaries of every goods row, then the browse.
bool po_wykonaniu();
// POKAZ_BAZE: the browse of the table; TOW4KONTR its key callback (0 ends it).
bool pokaz_baze();
int tow4kontr(int tryb);
// The path of the text file of that name in the folder r_bat_katalog.
std::string bat_path(const std::string& name);
// ZEST_BAT(plik): writes the table, tab-separated, CR LF ended, into the text file.
bool zest_bat(const std::string& plik);
// BAT2PLIK: the copy to the text file by r_bat2plik, with the file name asked.
bool bat2plik();
// PAR_BAT: the text file's settings (copying, folder, default name, Polish letters); written
// back only when the window is left with a key other than Esc. True.
bool par_bat(platform::Value& p_bat2plik, platform::Value& p_bat_katalog,
             platform::Value& p_bat_plik, platform::Value& p_standard);
// DAJ_PARAM: the report's parameter screen over the run's r_* variables. True.
bool daj_param();
// The printout of the table through the report generator (WYDRGEN2, F7 of the browse):
// PRZYG_KOLUMNY its nineteen columns; FUN1 the row's customer data (k_miasto, k_ulica, k_nr_d,
// k_nr_m, k_kod, k_poczta, k_nip, k_nip_ue, k_regon) and its goods card's unit name (jm_nazwa).
bool przyg_kolumny(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
bool fun1();
bool wydrgen2();
// OBR_KON_TOW(): the menu entry; false when its tables cannot be opened.
bool obr_kon_tow();

}  // namespace stock

namespace stock {

// The demand simulation over the per-process work table SYMULACJA (alias symulacja): product
// rows ("T") planned by the operator, demand rows ("P") computed from them.
// OTWSYMULA: the table open with its three orders (made anew when not open in this run).
bool otwsymula();
// ZAL_SCOPY / ZDEJM_SCOPY: every order limited to the product rows, and freed again.
bool zal_scopy();
bool zdejm_scopy();
// DOPISZTOW: the current goods card of STAN_MAG as a product row (a service is passed over);
// outcome, when given, receives what happened instead of a message; without it a row that
// cannot be appended is said, whatever the question level the list passes as `quiet`.
bool dopisztow(std::string* outcome, bool quiet = false);
// DAJ_REC: the recipe kind's text (14); SYM_KOLORY: the row's colour pair indexes.
std::string daj_rec();
platform::Value sym_kolory();
// DOPISZZAP(nIlosc): the demand of the current goods card added to its demand row.
bool dopiszzap(double nIlosc);
// ZR_ZAPOTRZ: the demand rows computed anew from the product rows; false after the first
// error (shown) or without product rows.
bool zr_zapotrz();
// DR_ZAPOTRZ: the products and the demand printed on the device the operator chooses.
bool dr_zapotrz();
// ZAPOTRZEB: the list's F6: the stored result printed, or computed anew and printed.
bool zapotrzeb();
// SYMZAPOTRZ(): the menu entry; false when the list cannot be opened.
bool symzapotrz();

// The counters of a copying run of SYM_GENER: goods cards processed, already listed, not
// appended, changed (never: a listed row stays as it is).
struct SimulationCounts {
    double n_all = 0, n_jest = 0, n_niedopis = 0, n_zmieniono = 0;
};
// SYM_SPR_SEL: the start check (a question before a run over every goods item); the counters
// set to 0. SYM_DOP_TOW: the current goods card added, its report line printed. SYM_NAG_ST: the
// report's header and closing lines. SYM_GENER(): the run; true when a goods card was processed.
bool sym_spr_sel(SimulationCounts& c);
bool sym_dop_tow(SimulationCounts& c);
platform::Value sym_nag_st(const SimulationCounts& c);
bool sym_gener();

}  // namespace stock

namespace stock {

// The recipe listing (DRUK_REC): PRZYG_REC its 19 columns; DAJ_DZ_REC the current recipe
// line's component data (_jm, _nazwa, _min, _pkwiu_skl); GEN_RAP_REC the generator's run over
// the cards with a recipe; DRUK_REC the menu entry.
void przyg_rec(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
void daj_dz_rec();
void gen_rap_rec();
void druk_rec();

}  // namespace stock

namespace stock {

// The stock statement (ZEST_STA) over the privates of its parameter screen (rodz_rek,
// rodz_uporz, rodz_wyb, rodz_mat, rodz_stan, filt_o_mag, tx41, stany, rekordy, nMinim,
// linia_pocz, zn_pp, dev_tytul, dev_stopka). DAJ_MINIM(nMinim): the minimum term of the filter.
// _ROZPISZ(cyfry): the chosen warehouses ("wszystkie" as it is) as a readable list.
// DAJ_JM_SYNT(): the unit code of the goods card of the current lot record.
std::string daj_minim(int nMinim);
std::string rozpisz(const std::string& cyfry);
std::string daj_jm_synt();
// The per-unit work table ILEJM (alias ilejm): ZROB_ILEJM made and opened (n_b_jm its path
// without extension), DODAJ_ILEJM the current stock record's quantity added under its unit's
// name, POKAZ_ILEJM its browse, ACH_ILEJM the browse's key handler (F6 prints the list).
bool zrob_ilejm(std::string& n_b_jm);
bool dodaj_ilejm(const std::string& miara);
bool pokaz_ilejm();
int ach_ilejm(int tryb);
// DRUK_WNETRZE: the statement's body on the open device, STAN_MAG selected, ordered, scoped
// and filtered by the run; kol the eight column widths (0: the minimum column left out).
void druk_wnetrze(bool czy_ilejm, const std::vector<int>& kol,
                  const std::vector<std::string>& tab_minim);
// WYB_MAT(): the goods restriction into rodz_mat and rodz_wyb (cena_mat, ktory_mag).
void wyb_mat();
// ZEST_STA(): the menu entry; false when the operator is barred or the group tables cannot be
// opened.
bool zest_sta();

}  // namespace stock

namespace stock::recipe_turnover {

// The turnover statement with recipes resolved (ZEST_REC). Its per-process work tables:
// MATERY (goods and warehouse) and OBRMAT (goods, warehouse and document), made and opened
// exclusively by ZROB_BAZY under the two base names (paths without extension); false after a
// failure, shown, with nothing left on disk.
bool zrob_bazy(const std::string& naz_baza1, const std::string& naz_baza2);
// The callbacks of the document walk (privates of GEN_OBROTY: jaki_znak, znak_dok, czy_wew,
// czy_pw, _poz_il). DAJ_MAMKE: the signs of the current document. DAJ_DZIECI: the current item
// as a signed quantity added to the work tables, its recipe resolved when LRECNIEUWZGL says so.
// WPISZ_REC: the recipe components of the item's goods for a product quantity. WPISZ_TOWAR: one
// signed movement of the current document added.
bool daj_mamke();
void daj_dzieci();
bool lrecnieuwzgl();
bool wpisz_rec(double nilosc);
bool wpisz_towar(const std::string& cmater, double nmag, double nilosc);
// PRZYG_TAB: the thirty selection columns of the document walk (values, definitions,
// captions, multipliers). GEN_OBROTY: the walk through the report generator, the result shown
// and the work tables deleted. ZEST_REC: the menu entry.
void przyg_tab(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki,
               platform::Value& mnozniki);
void gen_obroty();
void zest_rec();
// WYSW_OBROTY: the statement's screen (goods rows above, the current row's movements below).
// WYDR_OBROTOW: its printout through the generator (PRZYG_KOLUMNY its seven columns); both
// tables' records and orders put back.
bool wysw_obroty();
void przyg_kolumny(platform::Value& wartosci, platform::Value& typy, platform::Value& naglowki);
bool wydr_obrotow();

}  // namespace stock::recipe_turnover
