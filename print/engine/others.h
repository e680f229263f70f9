// Routines of the neighbouring print and sales subsystems that the print engine calls. Their
// bodies in print/engine/not_built.cpp stand in until those subsystems land.
#pragma once

#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace print {

// owner: print/table
// DRUK_POZ(_rodzaj_fa, _odnosnik, jaka_cena, korekta, data, wybor, @global_w_obl,
// @global_w_pod, @global_w_bon, @global_brut, tab_nagl, len_stopka, @byl_kom3, @wart_dod,
// odn_przes, czy_inw, @nr_str, @wglob_w_obl, @wglob_w_pod, @wglob_w_bon, @wglob_brut,
// @wwart_dod): prints one item table of the document and sets the ten sums to its totals.
extern platform::Seam<bool(
    const std::string& rodzaj_fa, const std::string& odnosnik, const std::string& jaka_cena,
    const platform::Value& korekta, const platform::Value& data, const platform::Value& wybor,
    double& global_w_obl, double& global_w_pod, double& global_w_bon, double& global_brut,
    std::vector<std::string>& tab_nagl, int len_stopka, platform::Value& byl_kom3, double& wart_dod,
    const platform::Value& odn_przes, bool czy_inw, int& nr_str, double& wglob_w_obl,
    double& wglob_w_pod, double& wglob_w_bon, double& wglob_brut, double& wwart_dod)>
    druk_poz;

}  // namespace print

namespace sales {

// owner: sales/driver
// DAJDKAUC(): the description of the deposit document linked to the printed one ("" none).
std::string dajdkauc();

}  // namespace sales
