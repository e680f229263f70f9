// The routines of the stocktaking (desk/stocktaking) that the areas below the desk call: each a
// hook under the routine's own name, installed by the stocktaking at start-up
// (platform/core/hook.h).
#pragma once

#include <string>

#include "platform/core/hook.h"

namespace stock::above {

// INWENTAR(nCzyWorek, nKol): the stocktaking editor.
extern platform::Hook<void(int nCzyWorek, int nKol)> inwentar;
// ZAP_D_INW(czy_kontynu, czy_pomijac_z): the stocktaking held by the editor written as its
// header, items and kind counter, under the save's locks.
extern platform::Hook<bool(bool czy_kontynu, bool czy_pomijac_z)> zap_d_inw;
// KL_FIFO_IN(ilosc, @cLine): the quantity of the goods of the current STAN_MAG card spread over
// its lots from the last one back; cLine the report.
extern platform::Hook<bool(double ilosc, std::string& cLine)> kl_fifo_in;

}  // namespace stock::above
