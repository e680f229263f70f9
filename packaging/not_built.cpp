// The bodies of the packaging services not built yet (declared in packaging/packaging.h).
#include <stdexcept>

#include "packaging/packaging.h"

namespace packaging {

bool t_transaction() {
    throw std::runtime_error("T_TRANSACTION: the packaging accounts are not built yet");
}

bool t_commit(const platform::Value&) {
    return true;
}

bool t_niezreal(platform::Value& nr_tran) {
    nr_tran = platform::Value("");
    return false;
}

void t_rollback() {}

}  // namespace packaging
