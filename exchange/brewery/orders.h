// The brewery's order files made into customer orders (KP_ZAMOW): a file picked from the
// server's ORDERS folder (fetched into the exchange folder) or from the exchange folder, read
// whole and checked (its text converted from UTF-8, every column, number, goods item and
// warehouse) before anything is locked or written; then the order (header, lines and the goods
// cards' reserved quantities, an earlier order of the same brewery number replaced when the
// operator agrees) goes through the transaction journal, its reservation records follow in
// ZAMOW, and the file is added to the processed-file list KP\zam_zap.lst.
//
// What the journal cannot hold (the reservation records and the processed-file mark) is
// written first into a record file of the station (KPZ<enterprise><branch>_<station number>_
// <process id>.INF in the enterprise folder) before the journal is marked complete, and removed
// when both are done. A station that died with the record left finishes it at its next start or
// order import: the journal completed or discarded, then, when the order stands, its reservation
// records written again and the file marked processed; when it does not, nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/dates.h"

namespace exchange::brewery {

// UST_NAG_KP(cPlik, @aTabNagl, cLinia): the column names of a brewery file's header line
// ("ZAMOWIENIA": the comma form, names as they stand; "KATEGORIE": the semicolon form).
bool ust_nag_kp(const std::string& cPlik, std::vector<std::string>& aTabNagl, std::string cLinia);

// The column names of the order file being read (zam_nagl) and its name, said in messages.
std::vector<std::string>& zam_nagl();
void set_order_file_name(const std::string& name);

// DANA_ZAM(cPole, aLinia, NrLinii, @cWartosc): the value of the column (its name compared in
// upper case) of a split data line; false, after "Brak pola: ..." naming the line and the
// file, with cWartosc empty.
bool dana_zam(const std::string& cPole, const std::vector<std::string>& aLinia, int NrLinii,
              std::string& cWartosc);
// DANA_KP(cPlik, cLinia, cKtora, @cDana): the value of a column of an unsplit line whose values
// stand in quotes ("ZAMOWIENIA": the order file's names; any other kind the list zamp_nagl
// holds); false after its message, cDana as it was.
bool dana_kp(const std::string& cPlik, const std::string& cLinia, const std::string& cKtora,
             std::string& cDana);

// One line of an order, as read and checked.
struct BreweryOrderLine {
    int line = 0;          // in the file, from 1
    std::string material;  // 13 characters
    int magazyn = 0;       // the warehouse chosen
    double ilosc = 0, cena = 0, rabat = 0;
    std::string nr_poz;  // right-aligned in 5
};
// An order file read whole.
struct BreweryOrder {
    std::string file;
    std::string nr_zam, imie, nazwisko, id_ph;
    platform::Date data_wyst, term_real;
    std::string kontrahent, skrot;  // the customer found
    std::vector<BreweryOrderLine> lines;
};

// The order file's lines read and checked into `order` (the column names set up, the customer
// and every goods item found, its warehouse chosen among the exchange warehouses); false after
// the message that names the file and the line. Nothing is locked or written.
bool read_brewery_order(const std::vector<std::string>& lines, BreweryOrder& order);
// ZNAJDZ_MAG(cTowar, aMagi, @nWybrMag): the exchange warehouse of the goods item (asked when
// several); OK_WYB_M(cTowar, nWybrMag): its card exists (STAN_MAG then stands on it).
bool znajdz_mag(const std::string& cTowar, const std::vector<int>& aMagi, int& nWybrMag);
bool ok_wyb_m(const std::string& cTowar, int nWybrMag);
// REZERWUJ's quantity: what a line of `ilosc` may reserve on a card with `available` on hand
// (less what documents took off) and `reserved` already held.
double reservable(double ilosc, double available, double reserved);

// The processed-file list KP\zam_zap.lst of the enterprise (program form), its names, and a
// name added (written whole under a temporary name); false after its message.
std::string processed_list_file();
std::vector<std::string> processed_names();
bool mark_processed(const std::string& name);
// KP_DAJ_ZAM(cPlik, @cPlikZam): a file of the server's listing chosen, the processed ones
// marked; KP_DAJ_PLIK(@cPlik): a file of the exchange folder chosen.
bool kp_daj_zam(const std::string& cPlik, std::string& cPlikZam);
bool kp_daj_plik(std::string& cPlik);
// The listing file of this process (the current folder).
std::string order_listing_file();

// KP_ZAMOW(): one order file made into an order; true when written (and, with the FTP server,
// deleted there).
bool kp_zamow();

// The import runs a station of this enterprise and branch left when it died, finished (see
// above); left as they are when the tables cannot be locked now. True when none is left.
bool finish_left_order_imports();

// A point of an import written to disk after its journal (tests stop the process there).
void set_order_import_point_hook(std::function<void(std::string_view)> hook);

}  // namespace exchange::brewery
