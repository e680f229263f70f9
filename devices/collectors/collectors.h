// The collected-data intake's own routines: the collector work table TYM_KOL read from the
// collector's data file, the copy report's file, the price choice for collected items without
// a price, and the converters that turn the work table into lines of the document under edit.
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace devices::collectors {

// The folder below the current one into which a collector's loader leaves its files.
inline constexpr const char* kFolder = "KOLEKTOR";

// The current collector (KOLE_URZ record), its kind code and application number; the test
// marker "DEBUGWIN" in the current folder (no transfer program is started).
platform::db::WorkArea& current_device();
std::string device_kind();
int device_application();
bool transfer_test_mode();

// KL_TYM0(@_nazwa_bazy): the work table created (named after the process + "h", in the current
// folder), opened exclusively as "tym_kol", empty, its three orders made, order 1 controlling
// and selected. False after a message, with nothing left open or on disk and the caller's work
// area selected again.
bool kl_tym0(std::string& nazwa_bazy);
// KL_PL2TYM0(@_nazwa_bazy): the data file of the current collector (below "KOLEKTOR") read into
// a new work table; true when it holds at least one collected record ("KOD:"/"TOWAR:"). False
// after a message, with no work table left.
bool kl_pl2tym0(std::string& nazwa_bazy);
// KL_PL2TYM1(@_nazwa_bazy): the same for the data layout of the applications above 5, whose
// lookup records carry a warehouse and a price.
bool kl_pl2tym1(std::string& nazwa_bazy);
// FIREADLINE(handle, @line, @ok, plik[, too_long]): the next line (without its line end) of a
// collector text file; true when it was the last one (or a read failed: ok false, with a
// message naming plik when it is a text). A line longer than a read chunk is passed whole
// (line holds its first 100 characters); *too_long tells a line of more than 98 characters.
bool fireadline(int handle, std::string& line, bool& ok, const platform::Value& plik,
                bool* too_long = nullptr);
// A damaged record of a data file: the line number in the file (from 1), the line as read and
// why.
struct DamagedLine {
    int line = 0;
    std::string text;
    std::string reason;
};
// A data file holding damaged records refused whole: the copy report rewritten to name each of
// them, and the message naming the file (`shown`, in capitals), the first record and why, the
// report, and the file kept with no line taken from it.
void refuse_damaged_file(const std::string& shown, const std::vector<DamagedLine>& refused);
// The quantity of a collected record ("KOD:"/"TOWAR:"), field `at` (from 0) of the line's
// fields `f`, the line end dropped: a number as the collectors write it (blanks around, a sign,
// digits with at most one decimal point). "" when it reads, else why not. A field right after
// it of digits alone is the rest of a quantity written with a decimal comma ("2,5"): the line
// cannot say its quantity. The one reader of a collected quantity, for the work table and for
// the sales document alike.
std::string collected_quantity(const std::vector<std::string>& f, size_t at, double& ilosc);
// A collector's line split at its commas (fields from 0).
std::vector<std::string> collector_fields(const std::string& line);

// The work table's two files removed (name without extension).
void erase_work_table(const std::string& nazwa_bazy);

// KL_ZROBLKP(lookup): lookup file 1 (by barcode) or 2 (by goods code) of the current collector
// built from its goods table KOLE_TOW (open as kole_tow) into "KOLEKTOR": 0 built with lines,
// 1 built empty (after its message), -1 no file (not created, a field holding a comma, a
// repeated code the operator stopped at, a line not written whole): nothing is left under the
// file's name then.
int kl_zroblkp(int lookup);
// SPR_TEXT(lookup, @pole): the current KOLE_TOW record may go into the lookup file: no field the
// file's layout checks holds a comma; false after its message with the field's number (2
// barcode, 1 goods code, 3 name).
bool spr_text(int lookup, int& pole);

// Opens the collector goods table KOLE_TOW.DBF of the folder native alone and only for reading,
// under alias: so it opens whether or not it still has the index its header names. False when
// the file is missing or cannot be opened.
bool open_goods_table_alone(const std::string& native, const char* alias);

// KL_DEL_TY(): every line of the current branch in the open goods table (kole_tow) marked
// deleted under a lock of the table, after the operator's second yes.
bool kl_del_ty();

// KLNOWYTOW(): a goods item entered into the open goods table (kole_tow) of the current
// KOLE_URZ collector under a lock of the table: its main line written or overwritten and, in
// the list with additional codes, one line for each additional barcode of its warehouse that
// the branch's lines do not carry. True when the main line was written and no barcode line
// failed.
bool kl_nowy_tow();
// KLEDYTTOW(): the price of the current line of kole_tow edited and stored under the record's
// lock; false after Esc, on an empty list or when the lock is refused.
bool kl_edyt_tow();

// KL_RAP_PLIK(): the copy report's path for the current KOLE_URZ collector.
std::string kl_rap_plik();
// What a collector of the branch and code leaves behind, removed: its working folder (only
// inside the enterprise's data folder) and every file of "KOLEKTOR" named with its ending (its
// lookup and data files, whatever application named them, and its copy report). The files of
// other devices carry other endings and are not touched. True when nothing of it is left;
// otherwise `left` names the first folder or file that stayed.
bool drop_device_files(const std::string& zaklad, const std::string& kodurz, std::string& left);

// DAJ_TAB_CEN(goods, warehouse, individual, @values, gross, fifo): the pick-list lines of the
// price kinds (9, or 10 with the FIFO kind) and their values.
std::vector<std::string> daj_tab_cen(const std::string& material, double mag, bool indywidualna,
                                     std::vector<double>& wartosci, const platform::Value& brutto,
                                     bool fifo);
// The pick list of the price kinds' lines at row 3, column 19, the line current given; the
// line picked (0 after Esc).
int price_kind_menu(const std::vector<std::string>& linie, int current);
// KL_WYB_CENE(goods, warehouse, name, barcode, @nKtoraCena, lFIFO): the purchase price of a
// collected item without one; 0 when the FIFO kind is in force (nKtoraCena 10 or 11).
double kl_wyb_cene(const std::string& material, double mag, const std::string& nazwa,
                   const std::string& kod, int& nKtoraCena, bool lFIFO = false);

// KL_TYM2TYM(nMag, nCo): the collected records as items of the receipt or purchase under edit.
bool kl_tym2tym(int nMag, int nCo);
// KL_TYM2TY1(nMag, nCo): the same for the data layout of the applications above 5: a record's
// warehouse is its lookup record's (else its goods' only card's, else nMag's).
bool kl_tym2ty1(int nMag, int nCo);
// KL_TYM2WW(nMag, nCo): the collected records as items of the internal issue under edit: goods
// and lots only as they exist, each quantity checked against the stock, a FIFO price kind
// spreading it over the lots (KL_FIFO_WW).
bool kl_tym2ww(int nMag, int nCo);
// KL_FIFO_WW(@cLine): the quantity of the current TYM_KOL record issued from the lots of the
// goods of the current STAN_MAG card, oldest first, one TYMCZAS item per lot, each share taken
// off its lot under its semaphore and lock; cLine the report text.
bool kl_fifo_ww(std::string& cLine);
// KL_TYM2INW(nMag, nCo, @sum_netto, lDodAnalit): the collected records as stocktaking items.
bool kl_tym2inw(int nMag, int nCo, double& sum_netto, const platform::Value& lDodAnalit);
// KL_TYM2IN1(...): the same for the data layout of the applications above 5.
bool kl_tym2in1(int nMag, int nCo, double& sum_netto, const platform::Value& lDodAnalit);

// The VAT-rate table of the warehouse (kind 3) in force for the life of the object; the kind in
// force before is loaded again at its end. False when it did not load, or when it has no active
// rate (said, and the kind before loaded again at once).
class WarehouseRates {
  public:
    WarehouseRates();
    ~WarehouseRates();
    WarehouseRates(const WarehouseRates&) = delete;
    WarehouseRates& operator=(const WarehouseRates&) = delete;
    explicit operator bool() const { return ready_; }

  private:
    void restore();
    int old_kind_ = 0;
    bool loaded_ = false;
    bool ready_ = false;
};

}  // namespace devices::collectors
