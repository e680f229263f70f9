// The routines of the areas above that document services call, each installed by its area at
// start-up (platform/core/hook.h).
#include "documents/register/register.h"

namespace documents {

platform::Hook<bool(const platform::Value& cOdn)> duplicate_info{"POK_DUPLIKAT"};

}  // namespace documents
