// The routines of the areas above that the fiscal services call, each a hook under the
// routine's own name, installed by its area at start-up (platform/core/hook.h).
#include "fiscal/fiscal.h"

namespace fiscal::above {

platform::Hook<bool(platform::Value& odn_fisk)> fiskopak{"FISKOPAK"};

}  // namespace fiscal::above
