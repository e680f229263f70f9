// Delivery routes: the sales documents of a period put on numbered routes, the routes kept in
// the branch's route file, and the transport list of every route with its goods and the sums
// per unit of measure.
//
// The two tables live in the memory of one run of the route browser: the routes (number and
// running total quantity, ascending by number, at most 100) and the assignments (document
// reference and route number, at most 1000, one per document). Every route number of an
// assignment has its route and every route is named by at least one assignment.
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace exchange::pepsi {

struct Trasa {
    int nr = 0;
    double ilosc = 0;
};
struct DokTrasy {
    std::string odnosnik;  // NAGLOWEK odnosnik, 6 characters
    int nr = 0;
};
using Trasy = std::vector<Trasa>;
using DokiTras = std::vector<DokTrasy>;

inline constexpr int kMaxTras = 100;
inline constexpr int kMaxPrzypisan = 1000;
inline constexpr int kMaxNrTrasy = 150;

// ILNADOK(): the plain sum of ilosc over the lines of the current NAGLOWEK document (0 when it
// has no line numbered 1). POZYCJE is left as it stood.
double ilnadok();
// ILE2TRASY(aTrasy, {nr, ilosc}): the quantity added to the route, or a new route appended and
// the table sorted; a 101st route is refused with its message.
Trasy& ile2trasy(Trasy& aTrasy, int nr, double ilosc);
// OK_NR_TRASY(nr, aDokiTras, aTrasy): whether the number may take a new assignment (else said).
bool ok_nr_trasy(int nr, const DokiTras& aDokiTras, const Trasy& aTrasy);
// SLOW_TRAS(@nr, aTrasy): the routes with their totals as a pick list; nr takes the one picked.
int slow_tras(int& nr, const Trasy& aTrasy);
// SHNRTRASY(aDokiTras): the route of the current header right-aligned in 3, or 3 blanks.
std::string shnrtrasy(const DokiTras& aDokiTras);
// ZMIEN_TRASE(aDokiTras, aTrasy): the current document taken off its route, or put on the route
// the operator enters; NAGLOWEK moves on to the next document. Always true.
bool zmien_trase(DokiTras& aDokiTras, Trasy& aTrasy);

// The route file of the enterprise and branch: the enterprise folder + "tradoki" + branch +
// ".zes" (program form).
std::string route_file();
// ZAPIS_TRAS(aDokiTras, aTrasy): the routes with their documents (named by kind, date and
// number) written to the route file, or the file erased when no route keeps a document.
bool zapis_tras(const DokiTras& aDokiTras, const Trasy& aTrasy);
// ODCZYT_TRAS(@aDokiTras, @aTrasy, czy_z_przegladu): the tables rebuilt from the route file;
// each document no longer found by its kind, date and number is said and left out. The tables
// are unchanged unless it returns true.
bool odczyt_tras(DokiTras& aDokiTras, Trasy& aTrasy, const platform::Value& czy_z_przegladu = {});

// DOD_TOWARY(@nSuma, @ckom, sJednostek): the lines of the current document gathered into
// TOW_TRAS (goods per warehouse, and sums per group or over all goods and unit).
bool dod_towary(double& nSuma, std::string& ckom, int sJednostek);
// DR_BAZA_TOW(): the goods table of the route printed. DR_SUM_JM(cUzytkownik): the unit sums.
bool dr_baza_tow();
bool dr_sum_jm(const std::string& cUzytkownik);
// TRAS_WNETRZE(...): one page per route (the tables of the route browser open).
bool tras_wnetrze(const Trasy& aTrasy, DokiTras& aDokiTras, const std::string& cUzytkownik,
                  int sJednostek);
// DRUK_TRAS(aTrasy, aDokiTras, cUzytkownik, sJednostek): the transport lists on the device the
// operator chooses; false when the work table cannot be made.
bool druk_tras(const Trasy& aTrasy, DokiTras& aDokiTras, const std::string& cUzytkownik,
               int sJednostek);

// ADR_DOSTAWY(cCo, cUzytkownik): "kod", "miasto" or the street of the current header's delivery
// address (the Pepsi order's receiver in the "PEPSI" variant, else the customer).
std::string adr_dostawy(const std::string& cCo, const std::string& cUzytkownik);
// TRASY_DOK(_data_od, _data_do, dok_string, cUzytkownik, sJednostek): the route browser.
bool trasy_dok(const platform::Date& data_od, const platform::Date& data_do,
               const std::string& dok_string, const platform::Value& cUzytkownik, int sJednostek);
// TR_DOK_0(skad): the parameter screen of the route assignment (menu entry).
bool tr_dok_0(const platform::Value& skad = {});

}  // namespace exchange::pepsi
