// The routines of the areas above packaging that packaging and the areas below print call: each a
// hook under the routine's own name, installed by the routine's area at start-up
// (platform/core/hook.h), with the routine's parameters in their order: the goods card's values
// of the sales line (sales/rules/rules.h), installed by sales; the print engine's line syntax and
// the document print (print/engine/engine.h), installed by print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace packaging::above {

// ODCZYT_Z_MAG(co): a value of the goods card STAN_MAG stands on, for the current line.
extern platform::Hook<platform::Value(std::string_view co)> odczyt_z_mag;
// ILE_KODOW(@tekst, @licz_l, nSeryjny): the control codes of a template line marked and counted;
// ZAMIEN_STERY(@sterki, @poz_sterki, @nowa_linia): the marked codes replaced by the device's
// control strings, their length given back.
extern platform::Hook<bool(std::string& tekst, int& licz_l, const platform::Value& nseryjny)>
    ile_kodow;
extern platform::Hook<int(std::vector<std::string>& sterki, std::vector<int>& poz_sterki,
                          std::string& nowa_linia)>
    zamien_stery;
// DRUK_FAKT(_odnosnik, ktory_rodz, jaka_cena, egz, @byl_kom3, odn_przes, lCzyDpl, nSeryjny,
// @__plik_cfg): one copy of a document printed.
extern platform::Hook<bool(const platform::Value& odnosnik, const platform::Value& ktory_rodz,
                           const platform::Value& jaka_cena, const platform::Value& egz,
                           platform::Value* byl_kom3, const platform::Value& odn_przes,
                           const platform::Value& lczydpl, const platform::Value& nseryjny,
                           platform::Value* plik_cfg)>
    druk_fakt;

}  // namespace packaging::above
