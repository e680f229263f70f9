// The bodies of the exchange services not built yet (declared in exchange/exchange.h).
#include "platform/core/not_built.h"
#include "exchange/exchange.h"

namespace exchange {

bool knt4podm3(const platform::Value&, platform::Value&, platform::Value&, platform::Value&,
               platform::Value&, platform::Value&, const platform::Value&, const platform::Value&) {
    return true;
}

bool stc_pozzam(platform::Value&, const platform::Value&) {
    platform::not_built("STC_POZZAM");
}

}  // namespace exchange
