// The services of the devices around the program (scales, data collectors) other areas use.
// Routines not built yet are declared at the end with their bodies in devices/not_built.cpp.
#pragma once

#include <array>
#include <string>

#include "platform/core/value.h"

namespace devices {

// ---- Scale ----------------------------------------------------------------------------------

// GETWAGA(@nCiezar, @cJm): runs the scale program and parses its result file; 0 with the
// weight and the scale's unit text, -2 on any failure (after its message).
int getwaga(double& ciezar, std::string& jm);
// CIEZARZWAGI(@nCiezar, cTowar, nMag, nCena): the weight read from the scale, in the goods'
// unit when sp_axisjm is 2 (asking for a missing unit, goods unit or converter); false, with
// nCiezar 0, when no usable quantity came.
bool ciezarzwagi(platform::Value& ciezar, const std::string& towar, int mag, double cena);
// IL_Z_WAGI(@nIlosc, cTowar, nMag, nCena): the weight as a quantity, the hot key 17 off while
// it is read. Without a numeric nIlosc it goes into the active input field; missing goods,
// warehouse and price are the current TYMCZAS line's. The quantity, 0 after a failure.
double il_z_wagi(platform::Value* ilosc = nullptr, const platform::Value& towar = {},
                 const platform::Value& mag = {}, const platform::Value& cena = {});
// AZODOVA(), AXPARMESSA(code, @group, @detail): the last scale error and its texts.
int azodova();
void axparmessa(int code, std::string& group, std::string& detail);

// ---- Data collectors ------------------------------------------------------------------------

// AKOLCENY(_mat, _mag[, lCzyBrutto]): the nine prices a collector can get for the goods item
// in the warehouse: 0, the last, mean, weighted mean, highest and lowest purchase price of its
// analytic records with stock, and the card's sale prices 1 to 3, rounded to 2 decimals;
// gross or net by lCzyBrutto, else by the current KOLE_URZ record's czy_brutto.
std::array<double, 9> akolceny(const std::string& mat, double mag,
                               const platform::Value& czy_brutto = {});
// KL_TOW_GEN(): the goods chosen in the goods-to-group generator (collector mode) into the goods
// list KOLE_TOW of the current KOLE_URZ collector, with the tables the goods columns need
// opened for the run. False when KOLE_TOW or KOLE_URZ is not open or the tables cannot be.
bool kl_tow_gen();
// KL_PLIK(program, file): the exchange file name of the current KOLE_URZ collector (no folder).
std::string kl_plik(int program, int file);
// KLERROR(), KLPARMESSA(code, @group, @detail): the last collector error and its texts.
int klerror();
void klparmessa(int code, std::string& group, std::string& detail);
// KL_PL2SP(): the current collector's sales data file (below "KOLEKTOR") read into TYMCZAS,
// one line per scanned code; true when at least one code line was read without a failure.
bool kl_pl2sp();

// KL_DAJ_TOW(nCo, operacja): the collected data of collector nCo copied into the item work table
// TYMCZAS of the warehouse document under edit; not built yet (raises, before anything changes).
bool kl_daj_tow(int nCo, const std::string& operacja);

// KL_RAP_KOP(): the report of the last copying of goods from the data collector. Not built yet
// (raises).
void kl_rap_kop();

}  // namespace devices
