// The hooks of stock/hooks.h, installed by the stocktaking.
#include "stock/hooks.h"

namespace stock::above {

platform::Hook<void(int nCzyWorek, int nKol)> inwentar{"INWENTAR"};
platform::Hook<bool(bool czy_kontynu, bool czy_pomijac_z)> zap_d_inw{"ZAP_D_INW"};
platform::Hook<bool(double ilosc, std::string& cLine)> kl_fifo_in{"KL_FIFO_IN"};

}  // namespace stock::above
