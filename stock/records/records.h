// The goods register and stock records of STAN_MAG, and the routines that keep them.
//
// One shared table holds both the goods register and the stock of every warehouse. A card
// record (filt "11") is one goods item in one warehouse with its descriptive data and total
// quantities; an analytic record (filt "0 ") is one purchase price of a goods item in a
// warehouse with its own quantity. The register mode sp_ceny decides which exist:
//   sp_ceny true  (no price history): one card per goods item, warehouse and purchase price;
//                                     no analytic records;
//   sp_ceny false (price history):    one card per goods item and warehouse with cena 0, and
//                                     one analytic record per purchase price.
// Every change of a card sets imp_status from GET_IMPORT(.F.) and empties stat_kwar; a changed
// analytic record gets imp_status 0 and an empty stat_kwar.
//
// Unless a routine says otherwise it works on the work area aliased stan_mag, which the
// start-up opens shared, and leaves the selected work area as it found it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace stock {

// Record kinds (filt).
inline constexpr std::string_view kCardFilt = "11";
inline constexpr std::string_view kAnalyticFilt = "0 ";

// Orders of STAN_MAG used by number.
inline constexpr int kOrderGroupGoodsPrice = 1;  // przeds zaklad grupa filt material cena
inline constexpr int kOrderGoodsPriceWh = 2;     // przeds zaklad filt material cena magazyn
inline constexpr int kOrderGoodsWh = 4;          // przeds zaklad filt material magazyn
inline constexpr int kOrderWhGoods = 5;          // przeds zaklad filt magazyn material
inline constexpr int kOrderGoodsWhFifo = 13;     // order 4, then the FIFO order of lots

// The work area of stan_mag; a RuntimeError when the table is not open.
platform::db::WorkArea& stan_mag();

// True in the register kept with price history (sp_ceny false).
bool price_history();

// Seek keys (already in the stored collation form):
// the card of a goods item, price and warehouse in order 2 (the price is used only without
// price history, 0 with it);
std::string card_key(std::string_view material, double cena, int magazyn);
// the analytic record of a goods item, price and warehouse in order 2;
std::string analytic_key(std::string_view material, double cena, int magazyn);
// the first record of a kind of a goods item and warehouse in order 4;
std::string goods_wh_key(std::string_view filt, std::string_view material, int magazyn);
// the same of the enterprise and branch given (as the save read them).
std::string goods_wh_key(std::string_view filt, std::string_view material, int magazyn,
                         std::string_view przeds, std::string_view zaklad);

// What a card made for the goods item in another warehouse keeps of the card it is made from,
// beside the goods data every new card takes: the margins, the maximum, the suppliers, the
// quality class, the weights, the packaging kind and the deposit marks (its quantities start at
// 0). The goods card's copy to another warehouse, a move's receipt and a stock update of another
// warehouse all keep these; a name the table lacks is skipped.
inline constexpr const char* kKeptInAnotherWarehouse[] = {
    "marza1",    "marza2",   "marza3",    "maximum",  "dostawca1", "dostawca2", "dostawca3",
    "jakosc_rr", "waga_net", "waga_brut", "rodz_opak", "kaucyjne", "dok_kauc"};

// ZROB_APPE(_mm, _cc, _mg, _czy_synt, _z_odbl, czy_zap_rec): appends a card (_czy_synt) or an
// analytic record for the goods item, price and warehouse, copying the goods data from the
// record stan_mag stands on. The new record is current and stays locked (the caller releases
// it with its other locks). False when the append was refused; nothing is written then.
// with_barcode: a card made for another warehouse keeps the source card's barcode too.
bool zrob_appe(std::string_view _mm, double _cc, int _mg, bool _czy_synt, bool _z_odbl = true,
               bool czy_zap_rec = true, bool with_barcode = false);

// STANMAG_CENA([kwota]): kwota rounded to 2 decimals; without it the cena of the current
// stan_mag record so rounded.
double stanmag_cena(std::optional<double> kwota = std::nullopt);
// PO_DEN(kwota): kwota rounded to 2 decimals.
double po_den(double kwota);

// JEST_CHOC_JEDEN(_mat, _mag): whether the goods item has at least two analytic records in
// the warehouse. The caller has stan_mag current in order 4; the record pointer comes back.
bool jest_choc_jeden(std::string_view _mat, int _mag);
// CZY_TEN_SAM(_mater, _mag): whether the record after the current one (in the current order)
// is an analytic record of the goods item and warehouse; the pointer comes back.
bool czy_ten_sam(std::string_view _mater, int _mag);

// ZAP_IL(): logs code 6000 when the card's ilosc differs from the goods card's old_il (the
// goods code in get_mater). Always true.
bool zap_il();

// KLAW1: the key handler that does nothing (bound to keys an editor makes inert).
void klaw1();

// MAG_STANY: one stock movement of one goods item at one purchase price applied directly to
// the card and (with price history) the analytic record; see stock_update.cpp for the kinds.
// True when applied or when nothing was to be done; false when the table lock was refused, a
// card was missing (reported) or a record could not be created.
struct MagStanyArgs {
    bool _czy_zm_ceny = false;      // offer the sale-price change for "przychod"
    std::optional<int> _new_mag;    // target warehouse (default: _mag)
    bool czy_lock = true;           // lock the whole table for the update
    std::optional<std::string> uw;  // notes (default: blanks of the width of uwagi)
    bool usuwac_uw = false;         // write uw into the notes on "przychod"
    bool czy_dod_rec = true;        // copy the recipe fields into a card created here
};
bool mag_stany(std::string_view _operacja, std::string_view _mater, double _cena, double _ilosc,
               int _mag, const MagStanyArgs& more = {});

// ANULUJ_STANY(_typ, _czy_porownac, _odnosnik, usuwac_uw, lblokowac, lSemafor): gives back
// through the stock engine what the items of the abandoned document (TYMCZAS, and for an
// edited document its saved items deleted meanwhile, from POZYCJE) took off stock. False only
// when the table lock was refused; a failed give-back is reported once and still gives true.
bool anuluj_stany(std::string_view _typ, bool _czy_porownac = false,
                  std::string_view _odnosnik = {}, const platform::Value& usuwac_uw = {},
                  bool lblokowac = true, std::optional<bool> lSemafor = std::nullopt);
// Test seam: the stock engine's bookings as the rollback reaches them (stock/stock.h). A test
// installs functions that record the calls; empty members mean the engine itself.
struct ZdjZapiszArgs;
struct ZdjZap1Args;
struct ZdjZerujArgs;
struct RollbackEngine {
    std::function<bool(const ZdjZapiszArgs&)> zapisz;
    std::function<bool(const ZdjZap1Args&)> zap1;
    std::function<bool(const ZdjZerujArgs&)> zeruj;
};
void set_rollback_engine(RollbackEngine engine);

// PISZ_OKNO(_mat, _cen, _mag, czy_sp, czy_all_il, WyswIlCeny): the goods information window
// of the item's card, followed by the analytic stock window (at once when czy_all_il, else on
// Enter). Nothing is shown when the card is missing.
void pisz_okno(std::string_view _mat, double _cen, int _mag, bool czy_sp, bool czy_all_il,
               const platform::Value& WyswIlCeny = {});
// PISZ_MAGAZ(_mat, _tryb, WyswIlCeny): the stock of a goods item in every warehouse; in the
// mode "edycja" with price history Del deletes a zero analytic record.
void pisz_magaz(std::string_view _mat, std::string_view _tryb,
                const platform::Value& WyswIlCeny = {});

// MAG_WART(): the value of the stock of the card stan_mag stands on, at purchase and sale
// prices; changes nothing.
void mag_wart();

// KAS_ZEROWE(_mm, _mg): deletes zero analytic records of the current card or of every card of
// the branch, leaving at least one per goods item and warehouse. Always true.
bool kas_zerowe(std::string_view _mm, int _mg);

// ZMIEN_SP(@c1, @c2, @c3, @uw, @m1, @m2, @m3, _cena, PokazCeny, @cmin, @wspcmin): the form
// that sets new sale prices, margins, notes and minimum price on a receipt. stan_mag stands on
// the goods card. Always true.
bool zmien_sp(platform::Value& c1, platform::Value& c2, platform::Value& c3, platform::Value& uw,
              platform::Value& m1, platform::Value& m2, platform::Value& m3, double _cena,
              const platform::Value& PokazCeny, platform::Value& cmin, platform::Value& wspcmin);
// CENA_Z_MARZA(_cen, _mar): the sale price from a purchase price and a margin in percent.
double cena_z_marza(double _cen, double _mar);
// DATA_DO_UWAG(): F2 of the form: appends the document's symbol, number and date (or today)
// to the notes field being edited. Always true.
bool data_do_uwag();

// SEEK_SKL(skl): SKLADNIK on the first line of the recipe (order 1 comes back afterwards).
bool seek_skl(std::string_view skl);
// ZAP_DO_TYMREC(...): writes or updates the TYM_REC line of the component stan_mag stands on
// for the document item TYMCZAS stands on. False when a new line could not be appended. lot: a
// lot share's lot (stan_mag's record), which the line found must be of and a new line keeps
// (lot_recno); 0: the line is told by its price alone.
bool zap_do_tymrec(double _ile, const platform::Value& _usluga, double _cen_sp,
                   std::string_view _symb_vat, std::string_view _gr, bool _czy_sp_br,
                   const platform::Value& _cena_zak = {}, const platform::Value& cCzyOld = {},
                   uint32_t lot = 0);
// SKL_REC_PRZEP(@skl): copies the recipe's lines under a new number (the branch's greatest
// plus one); skl becomes the new number, or "" when the copy failed (nothing is left of it).
bool skl_rec_przep(std::string& skl);

}  // namespace stock
