// The hooks of sales/hooks.h, installed by print, exchange and posting; and the sales routines
// that the areas below sales call through their hooks, installed while the program's static
// objects are made. The sales editor goes through its seam, so that a test's stand-in for it
// answers these callers too.
#include "sales/hooks.h"

#include "documents/editors.h"
#include "documents/posting_state.h"
#include "packaging/hooks.h"
#include "sales/driver.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "stock/hooks.h"
#include "tax/hooks.h"

namespace sales::above {

platform::Hook<bool(platform::expr::Args& args)> spr_nr{"SPR_NR"};
platform::Hook<bool(platform::Value& opisbledu, const platform::Value& plik)> wh_pozzam{
    "WH_POZZAM"};
platform::Hook<bool(platform::Value& opisbledu, const platform::Value& nr_zlec)> stc_pozzam{
    "STC_POZZAM"};
platform::Hook<bool(const std::string& kier, platform::Value& ackwoty)> przygktow{"PRZYGKTOW"};

}  // namespace sales::above

namespace {

const bool editor_installed = documents::above::faktura.install(
    [](platform::expr::Args& args) { return sales::faktura(args); });
const bool services_installed = packaging::above::odczyt_z_mag.install(&sales::odczyt_z_mag) &&
                                tax::above::_oblicz.install(&sales::_oblicz) &&
                                tax::above::zal_doki.install(&sales::zal_doki) &&
                                tax::above::zal_pierwszy.install(&sales::zal_pierwszy) &&
                                stock::above::tymczas_innych.install(&sales::tymczas_innych) &&
                                stock::above::wyb_kontrah.install(&sales::wyb_kontrah);
const bool chain_installed = documents::above::zamk_c_zal.install(
    [](bool komunikat) { return sales::zamk_c_zal(komunikat); });

}  // namespace
