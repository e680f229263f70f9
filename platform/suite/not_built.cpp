// The bodies of the suite services not built yet (declared in platform/suite/not_built.h).
#include "platform/suite/not_built.h"

#include "platform/core/not_built.h"

namespace platform::suite {

std::string konw2string() {
    return "";
}

Value daj_kontrah(const Value&) {
    return Value();
}

std::string zux_ukryty(const std::string&, bool) {
    throw RuntimeError("ZUX_UKRYTY", "the hidden short codes are not built yet");
}

}  // namespace platform::suite
