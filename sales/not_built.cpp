// The bodies of the sales services not built yet (declared in sales/sales.h).
#include "platform/expr/registry.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace {
bool zamk_c_zal_not_built(bool) {
    return false;
}
}  // namespace
Seam<bool(bool)> zamk_c_zal{&zamk_c_zal_not_built};

namespace {

const expr::Registrar reg_zamk_c_zal("ZAMK_C_ZAL", [](expr::Args& a) {
    return Value(zamk_c_zal(a[5].as_log()));
});

}  // namespace
bool nagl_seryjny() {
    throw RuntimeError("NAGL_SERYJNY", "the serial documents' header step is not built yet");
}

}  // namespace sales
