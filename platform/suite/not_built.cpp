// The bodies of the suite services not built yet (declared in platform/suite/not_built.h).
#include "platform/suite/not_built.h"

#include "platform/core/not_built.h"

namespace platform::suite {

Value daj_kontrah(const Value&) {
    return Value();
}

}  // namespace platform::suite
