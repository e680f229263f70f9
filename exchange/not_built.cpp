// The bodies of the exchange services not built yet (declared in exchange/exchange.h).
#include "exchange/exchange.h"

namespace exchange {

bool knt4podm3(const platform::Value&, platform::Value&, platform::Value&, platform::Value&,
               platform::Value&, platform::Value&, const platform::Value&, const platform::Value&) {
    return true;
}

}  // namespace exchange
