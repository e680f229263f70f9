// The orders routines that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "stock/hooks.h"
#include "documents/adddata_window.h"
#include "documents/register/register.h"
#include "orders/orders.h"

namespace {

const bool items_window_installed = documents::above::jm_ilosci.install(&orders::jm_ilosci);
const bool order_data_installed = documents::above::dodat2dok.install(&orders::dodat2dok) &&
                                  documents::above::stczapzlec.install(&orders::stczapzlec);
const bool file_name_installed = stock::above::daj_n_plik.install(&orders::daj_n_plik);

}  // namespace
