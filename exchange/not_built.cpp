// The bodies of the exchange services not built yet (declared in exchange/exchange.h).
#include "platform/core/not_built.h"
#include "exchange/brewery/sales_report.h"
#include "exchange/exchange.h"
#include "platform/core/memvar.h"

namespace exchange {

bool brewery::rap2bazy() {
    platform::not_built("RAP2BAZY");
}

bool kontr_sel() {
    platform::not_built("KONTR_SEL");
}

namespace {
// A file the setting asks for (1 always, 3 after a question) cannot be written yet.
void export_not_built(const char* setting, const char* routine) {
    const double v = platform::memvar::num(setting);
    if (v == 1 || v == 3) platform::not_built(routine);
}
}  // namespace
void wystaw_pssdok() {
    // The PSS settings are not loaded yet, so no document is marked for the partner.
    if (platform::memvar::find("pss_ifgen")) export_not_built("pss_ifgen", "WYSTAW_PSSDOK");
}

}  // namespace exchange
