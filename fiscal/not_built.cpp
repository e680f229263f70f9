// The bodies of the fiscal-printer driver routines not built yet (declared in fiscal/fiscal.h).
#include "fiscal/fiscal.h"
#include "platform/expr/registry.h"

using namespace platform;

namespace fiscal {

bool _dfinit(bool) {
    return false;
}

void fddrawerop(int) {}

bool ok_nip_par() {
    return false;
}

namespace {

const expr::Registrar reg_dfinit("_DFINIT",
                                 [](expr::Args& a) { return Value(_dfinit(a[0].as_log())); });

}  // namespace

}  // namespace fiscal
