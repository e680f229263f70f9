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

namespace sales {

// owner: sales/rules
int max_na_parag() {
    return 100;  // the limit of every device but two; the device-specific ones come with the rules
}

}  // namespace sales

namespace documents {

// owner: documents/register
platform::Value inishpoz(const std::string&, bool, bool, int) {
    throw platform::RuntimeError("INISHPOZ", "INISHPOZ is not built yet");
}

// owner: documents/register
void shpoz(const platform::Value&, const std::string&, platform::Value&, platform::Value&,
           platform::Value&, platform::Value&, platform::Value&, bool, platform::Value&) {
    throw platform::RuntimeError("SHPOZ", "SHPOZ is not built yet");
}

}  // namespace documents

namespace sales {

// owner: sales/items
void ed_poz(const platform::Value&, const platform::Value&, bool) {
    throw platform::RuntimeError("ED_POZ", "ED_POZ is not built yet");
}

// owner: sales/rules
void gdzie_(const platform::Value&) {}

}  // namespace sales
