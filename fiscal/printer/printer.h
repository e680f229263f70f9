// The fiscal printer of this run: its initialisation (once per run, again from the menu), the
// settings of the active printer, the receipt footer, the printer's PLU parameters, the one
// report every device result passes through, and the drawer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace fiscal {

// The settings of the active printer that AKT_DRUK keeps for the run (slots 1 to 7).
struct PrinterSettings {
    platform::Value nr_stan, il_szuf, port_s, typ_szuf, ceprom, nip_novi, nip_posnet;
};
// AKT_DRUK "SET": all seven slots at once, empty values included.
void akt_druk_set(const PrinterSettings& s);
// AKT_DRUK "GET": each slot, or its empty-slot value (station 1, 0 drawers, port 1, drawer
// type 1, "" EPROM kind, both NIP flags false); the EPROM kind trimmed.
PrinterSettings akt_druk_get();

// ST_KODURZ(): the current shift of the active printer: the device code chosen at the last
// initialisation (3 characters) and the shift number STR(n, 6) after the last recorded closing.
std::string st_kodurz();
// ZAMK_KAUCJE(cczmiana): the closing of the current shift recorded in FISK_ZM; always true.
bool zamk_kaucje(const std::string& cczmiana);
// _DRRAPZM(): the shift report of a "DF301" printer and the closing of the shift.
void _drrapzm();

// _DRUK_KAUCJE(ddzien, zmiana): the deposit balance of the day printed by a "DF301" printer;
// false when the printer is another or cannot be initialised, the device's verdict when the
// printout was sent, true when nothing was sent.
bool _druk_kaucje(const platform::Date& ddzien, const platform::Value& zmiana = {});
// _DFKAUCJE(): the menu entry of the deposit balance: the day asked, then the printout.
void _dfkaucje();

// _DFOBS_KASY(): the printer's cash box: pay-in, pay-out and state until "Koniec".
void _dfobs_kasy();
// _DFGLOS(): the printer's key sound switched on or off.
void _dfglos();

// _DFBLADKOM(rezultat, show, lWaga, ckodslo): the verdict on a device result (0 success,
// 1 not available, 2 failure), with its three 8511 event-log lines and the device's message
// box (always when the device reported an error code of its own, else only when show).
// caller names the routine whose result it is (shown on the details screen); nrbledu, when
// given, receives the device's own error number (0 without one).
int _dfbladkom(int rezultat, bool show = false, bool lWaga = false,
               const platform::Value& ckodslo = {}, std::string_view caller = {},
               int* nrbledu = nullptr);
// SYMB_ERR(rez): the symbol of a device result.
std::string symb_err(int rez);
// The lines SH_SZCZEGOLY shows of a detail text: at most 14 of 60 characters, broken at blanks.
std::vector<std::string> detail_lines(const std::string& detail);
// SH_SZCZEGOLY(cTytul, detailfull): the whole detail text in a window; true.
bool sh_szczegoly(const std::string& tytul, const std::string& detail);
// LNSAY(y, x, s, max, tekst, kol): the label, then s in colour kol, max characters per row.
void lnsay(int y, int x, std::string s, int max, const std::string& tekst, const std::string& kol);

// TEST_CHAR(ckodslo): the printer's PLU parameters into its FISK_SLO kind record when they
// differ from it (under the table's semaphore and a record lock).
void test_char(const std::string& ckodslo);
// _DFDEFSTOPKA(cstopka, nMaxLines, nLength, show): loads the receipt footer (0 lines or length:
// asked of the printer).
void _dfdefstopka(std::string cstopka, int nMaxLines, int nLength, bool show);

}  // namespace fiscal
