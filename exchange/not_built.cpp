// The bodies of the exchange services not built yet (declared in exchange/exchange.h).
#include "platform/core/not_built.h"
#include "exchange/brewery/sales_report.h"
#include "exchange/exchange.h"

namespace exchange {

bool brewery::rap2bazy() {
    platform::not_built("RAP2BAZY");
}

bool kontr_sel() {
    platform::not_built("KONTR_SEL");
}

}  // namespace exchange
