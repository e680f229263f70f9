// The bodies of the neighbouring routines these services call that are not in place yet
// (declared in others.h).
#include "platform/core/value.h"
#include "sales/services/others.h"

namespace documents {

}  // namespace documents

namespace print {

}  // namespace print

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace sales {

}  // namespace sales

namespace documents {

}  // namespace documents

namespace sales {

// owner: sales/items
void ed_poz(const platform::Value&, const platform::Value&, bool) {
    throw platform::RuntimeError("ED_POZ", "ED_POZ is not built yet");
}

// owner: sales/items
void gdzie_(const platform::Value&) {}

}  // namespace sales
