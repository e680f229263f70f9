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

}  // namespace sales
