// The routines of the desk that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "desk/register/register.h"
#include "desk/stocktaking/stocktaking.h"
#include "stock/hooks.h"

namespace {

const bool register_installed = documents::duplicate_info.install(&documents::pok_duplikat);
const bool stocktaking_installed = stock::stocktaking_editor.install(&stock::inwentar) &&
                                   stock::stocktaking_save.install(&stock::zap_d_inw) &&
                                   stock::stocktaking_fifo_lines.install(&stock::kl_fifo_in);

}  // namespace
