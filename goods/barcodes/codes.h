// The operations on the additional barcodes of KODYKRES that the barcode window performs: the
// check of an entered code, the code editor with its goods check, adding a code (and assigning
// it in every warehouse of the goods), copying marked codes to another warehouse, standing on
// a scanned code, the marks, and the deletions, all within the current enterprise and branch.
//
// KODYKRES orders: 1 code + goods + warehouse, 2 goods + warehouse + code, 3 code + warehouse,
// every key after the enterprise and branch and through the collation key. Every routine here
// gives the work areas it moves in back as it found them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace goods {

// The one form of a barcode in keys, as the index tags hold it (STAN_MAG order 9, KODYKRES
// orders 1 and 3): the enterprise and branch, for STAN_MAG the card mark "11", then the code
// padded to the width of the table's `kodpaskowy`, all through the collation key. The key
// folds letter case, so a seek finds every spelling of the code: the walk goes on while the
// record is under the key and takes only the records holding the code exactly.
std::string barcode_text(platform::db::WorkArea& w, std::string_view code);
std::string barcode_key(platform::db::WorkArea& w, std::string_view code, bool card);
// The current record of w is under the key of the code (a record of the current enterprise
// and branch, a goods card for STAN_MAG, whose code collates as `text`).
bool under_barcode_key(platform::db::WorkArea& w, const std::string& text, bool card);

// Record numbers of KODYKRES, ascending, without repeats, at most kMaxMarks.
using CodeMarks = std::vector<uint32_t>;
constexpr size_t kMaxMarks = 4000;
// The marks of the barcode window: one list for the whole run of the program.
CodeMarks& tab_oznacz();

// OK_KOD(ckod, _material, _magazyn): the code may be stored for the goods (emptiness, length,
// digits, then the uniqueness setting sp_kodp_un); false after a message saying why not.
bool ok_kod(const std::string& ckod, const std::string& material, double magazyn = 0);

// EDYTKOD(_klucz, @_material, @_magazyn, @_kodkreskowy): the form of a new code; with a goods
// key (code 13 + warehouse 3) only the code is asked, else the goods too. True when left with
// a key other than Esc, the values then passed back.
bool edytkod(const std::string& klucz, std::string& material, int& magazyn, std::string& kod);
// OK_TOWAR_S(@_material, @_magazyn, @lWyborSlow): the goods exists as a goods card (the lowest
// warehouse of a typed code, the chosen warehouse after a choice); else the goods picker is
// offered. True with the card's code and warehouse.
bool ok_towar_s(std::string& material, int& magazyn, bool& wybor_slow);

// DODAJ_KOD(code, goods, warehouse): adds the code under KODYKRES's file lock after the goods
// and the code passed their checks (true also when it stood there already); then offers to
// assign it in the other warehouses of the goods (POWIEL_KOD).
bool dodaj_kod(const std::string& kod, std::string material, int magazyn);
bool powiel_kod(const std::string& material, const std::string& kod);
// KOP_KODY(@marks): copies the marked codes into a warehouse the operator chooses; the codes
// copied (or standing there already) leave the marks.
bool kop_kody(CodeMarks& marks);
// USTAW_KOD(code): KODYKRES on the code (in the scanner's search warehouse sp_mag_szu), its
// order kept; false, the record kept, when it is missing.
bool ustaw_kod(const std::string& kod);

// ZAZ_ODZ_P(@marks, recno): toggles a mark. ZAZ_P_TOW / DEL_ZAZ_TOW(@marks, goods[, warehouse]):
// marks / unmarks every code of the goods (in the warehouse; all without one).
bool zaz_odz_p(CodeMarks& marks, uint32_t recno);
bool zaz_p_tow(CodeMarks& marks, std::string_view towar, std::optional<int> mag = std::nullopt);
bool del_zaz_tow(CodeMarks& marks, std::string_view towar, std::optional<int> mag = std::nullopt);
// DEL_KODY(@marks, sa_delty, posn_kodyd): deletes the listed codes, all or none (every code and
// its goods card locked first, the register told first when there is one); the list is
// emptied on success.
bool del_kody(CodeMarks& marks, bool sa_delty, bool posn_kodyd);
// DEL_TOW_KODY(goods, warehouse (none: all), @marks, sa_delty, posn_kodyd): deletes every code
// of the goods, all or none; each deleted code leaves the marks.
bool del_tow_kody(std::string_view material, std::optional<int> magazyn, CodeMarks* marks,
                  bool sa_delty, bool posn_kodyd);
// POSN_KODYD(): a Posnet register that keeps additional codes is configured for the branch.
bool posn_kodyd();

// SHKODY(oBrowse, key, @cKluczTowar, cNowyKod): the barcode window's key loop; with a place for
// cKluczTowar (picking) it starts on that code and receives the goods key (code 13 + warehouse
// 3) of the row left with Enter, "" after Esc. KODY_PASKOWE(): the window of every code of the
// branch from the menu (refused in the register without price history).
bool shkody(const platform::Value& przeglad, const std::string& klucz, std::string* cKluczTowar,
            const platform::Value& cNowyKod);
bool kody_paskowe();

}  // namespace goods
