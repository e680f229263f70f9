// The bodies of the warehouse routines not built yet (declared in warehouse/warehouse.h).
#include "warehouse/warehouse.h"

namespace warehouse {

bool _ok_dok(const platform::Value&, const platform::Value&, const platform::Value&,
             const platform::Value&, const platform::Value&, const platform::Value&) {
    throw platform::RuntimeError("_OK_DOK", "_OK_DOK is not built yet");
}

}  // namespace warehouse
