// The bodies of the tax services not built yet (declared in tax/tax.h).
#include "platform/core/not_built.h"
#include "platform/core/numfmt.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "tax/tax.h"

using namespace platform;

namespace tax {

void jpk_par_zak(Value&) {}

namespace {
void jpk_dok_not_built() {
    not_built("JPK_DOK");
}
}  // namespace
Seam<void()> jpk_dok{&jpk_dok_not_built};
void jpk_par_spr(Value&, Value&, Value&, Value&) {
    not_built("JPK_PAR_SPR");
}

}  // namespace tax
