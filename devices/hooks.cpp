// The routines of devices that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "goods/hooks.h"
#include "devices/devices.h"
#include "documents/device_hooks.h"
#include "fiscal/device_hooks.h"

namespace {

// The constant exists for its initializer, which makes the install calls during static
// initialization. They run left to right, and && stops at the first that yields false, leaving the
// later hooks of this chain uninstalled.
const bool collectors_installed =
    documents::above::kl_pl2sp.install(&::devices::kl_pl2sp) &&
    documents::above::collector_file_done.install(&::devices::collector_file_done) &&
    documents::above::collector_file_commit.install(&::devices::collector_file_commit) &&
    documents::above::register_read_commit.install(&::devices::register_read_commit) &&
    documents::above::kl_daj_tow.install(&::devices::kl_daj_tow) &&
    documents::above::kl_rap_kop.install(&::devices::kl_rap_kop) &&
    documents::above::fc_dok2cennik.install(&::devices::fc_dok2cennik);
// A chain of its own, so a false result among the document hooks above does not keep these from
// being installed. The pointer to akolceny carries no default for czy_brutto, as default arguments
// are not part of a function's type.
const bool collector_prices_installed =
    goods::above::akolceny.install(&::devices::akolceny) &&
    goods::above::kl_rodzaje_cen.install(&::devices::kl_rodzaje_cen);
// Runs last of the three, since initializers within one source file follow their order of
// definition.
const bool links_installed = fiscal::above::getprogline.install(&::devices::getprogline) &&
                             fiscal::above::run_link.install(&::devices::run_link) &&
                             fiscal::above::err_link.install(&::devices::err_link) &&
                             fiscal::above::klerror.install(&::devices::klerror) &&
                             fiscal::above::klparmessa.install(&::devices::klparmessa);

}  // namespace
