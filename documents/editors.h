// The document editors of the areas above that lower areas open (the receipt issue and the
// orders register open the sales document editor): each a hook under the editor's own name,
// installed by the editor's area at start-up (platform/core/hook.h).
#pragma once

#include "platform/core/hook.h"
#include "platform/expr/registry.h"

namespace documents::above {

// FAKTURA(_faktura, @odn_fisk, ...) of sales/driver.h, the sales document editor: true when the
// document was saved; arguments passed by reference get back what the editor put there.
extern platform::Hook<bool(platform::expr::Args& args)> faktura;

}  // namespace documents::above
