// The routines of the stocktaking (desk/stocktaking) that the areas below the desk call: each a
// hook the stocktaking installs at start-up (platform/core/hook.h).
#pragma once

#include <string>

#include "platform/core/hook.h"

namespace stock {

// INWENTAR(nCzyWorek, nKol): the stocktaking editor.
extern platform::Hook<void(int nCzyWorek, int nKol)> stocktaking_editor;
// ZAP_D_INW(czy_kontynu, czy_pomijac_z): the stocktaking held by the editor written as its
// header, items and kind counter, under the save's locks.
extern platform::Hook<bool(bool czy_kontynu, bool czy_pomijac_z)> stocktaking_save;
// KL_FIFO_IN(ilosc, @cLine): the quantity of the goods of the current STAN_MAG card spread over
// its lots from the last one back; cLine the report.
extern platform::Hook<bool(double ilosc, std::string& cLine)> stocktaking_fifo_lines;

}  // namespace stock
