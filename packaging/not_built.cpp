// The bodies of the packaging services not built yet (declared in packaging/packaging.h).
#include "packaging/packaging.h"
#include "platform/core/value.h"

using platform::RuntimeError;

namespace packaging {

bool t_transaction() {
    throw RuntimeError("T_TRANSACTION", "the packaging accounts are not built yet");
}

bool t_commit(const platform::Value&) {
    return true;
}

bool t_niezreal(platform::Value& nr_tran) {
    nr_tran = platform::Value("");
    return false;
}

void t_rollback() {}

bool write_trpoz(const std::string&, const std::string&, int, double, const platform::Value&,
                 double, double, bool, bool) {
    throw RuntimeError("WRITE_TRPOZ", "the packaging items are not built yet");
}

}  // namespace packaging
