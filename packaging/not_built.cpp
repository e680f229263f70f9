// The bodies of the packaging services not built yet (declared in packaging/packaging.h).
#include "platform/core/not_built.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using platform::RuntimeError;

namespace packaging {

// Throws on every call, so a menu entry leading here has to be ready for a RuntimeError.
void gg_wer_kop() {
    throw RuntimeError("GG_WER_KOP", "the packaging balances are not built yet");
}

bool dr_opak(const std::string&, const std::string&, double, const std::vector<std::string>&, int,
             platform::Value&, const std::string&, int&) {
    // There is no return statement, so this relies on not_built not coming back; the reference
    // arguments are left untouched.
    platform::not_built("DR_OPAK");
}
bool dr_r_opak(const std::string&, const std::string&, double, const std::vector<std::string>&, int,
               platform::Value&, const std::string&, int&) {
    platform::not_built("DR_R_OPAK");
}

void dr_sal_opa(const std::string&) {
    // Stops in not_built before any device is chosen or anything printed.
    platform::not_built("DR_SAL_OPA");
}

}  // namespace packaging
