// The exchange routines that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "sales/hooks.h"
#include "documents/editors.h"
#include "exchange/brewery/settings_sets.h"
#include "exchange/exchange.h"
#include "stock/hooks.h"
#include "warehouse/hooks.h"

namespace {

// Fills the hooks of the documents, sales, warehouse and stock areas as a side effect of
// initialising three constants, so those areas reach the routines without naming them. The
// constants are set in the order written, and within one, && skips the installs after the first
// that answers false.
const bool exports_installed = documents::above::wystaw_xmldok.install(&exchange::wystaw_xmldok) &&
                               documents::above::wystaw_pcmdok.install(&exchange::wystaw_pcmdok) &&
                               documents::above::wystaw_vardok.install(&exchange::wystaw_vardok) &&
                               documents::above::wystaw_pssdok.install(&exchange::wystaw_pssdok) &&
                               documents::above::wyst_vxmld.install(&exchange::wyst_vxmld);
// stc_pozww has an overload for std::string& and one for Value&; the type the hook takes decides
// which is installed.
const bool order_files_installed = sales::above::wh_pozzam.install(&exchange::wh_pozzam) &&
                                   sales::above::stc_pozzam.install(&exchange::stc_pozzam) &&
                                   warehouse::above::stc_pozww.install(&exchange::stc_pozww);

const bool brewery_settings_installed =
    stock::above::kp_ini.install(&stock::brewery::kp_ini) &&
    stock::above::kp_release.install(&stock::brewery::kp_release) &&
    stock::above::sel_kontr.install(&stock::brewery::sel_kontr);

}  // namespace
