// The hooks of stock/hooks.h, installed by the stocktaking.
#include "stock/hooks.h"

namespace stock {

platform::Hook<void(int nCzyWorek, int nKol)> stocktaking_editor{"INWENTAR"};
platform::Hook<bool(bool czy_kontynu, bool czy_pomijac_z)> stocktaking_save{"ZAP_D_INW"};
platform::Hook<bool(double ilosc, std::string& cLine)> stocktaking_fifo_lines{"KL_FIFO_IN"};

}  // namespace stock
