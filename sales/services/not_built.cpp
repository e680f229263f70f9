// The bodies of the neighbouring routines these services call that are not in place yet
// (declared in others.h).
#include "platform/core/value.h"
#include "sales/services/others.h"

namespace documents {

// owner: documents/register
platform::Value doki_zadl(const std::string&) {
    throw platform::RuntimeError("DOKI_ZADL", "DOKI_ZADL is not built yet");
}

}  // namespace documents

namespace print {

// owner: print/engine
bool druk_fakt(const std::string&, int, const std::string&, int, bool&) {
    throw platform::RuntimeError("DRUK_FAKT", "DRUK_FAKT is not built yet");
}

}  // namespace print

namespace sales {

// owner: sales/rules
void del_bon_poz() {
    throw platform::RuntimeError("DEL_BON_POZ", "DEL_BON_POZ is not built yet");
}

}  // namespace sales

namespace sales {

// owner: sales/rules
bool s_ok_ilosc(const platform::Value&) {
    throw platform::RuntimeError("S_OK_ILOSC", "S_OK_ILOSC is not built yet");
}

}  // namespace sales

namespace sales {

// owner: sales/rules
bool ok_dok(const platform::Value&, const platform::Value&, const platform::Value&,
            const platform::Value&, const platform::Value&) {
    throw platform::RuntimeError("OK_DOK", "OK_DOK is not built yet");
}

}  // namespace sales
