// The bodies of the print services not built yet (declared in print/print.h).
#include <vector>

#include "platform/core/not_built.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "print/print.h"

using namespace platform;

namespace print {

namespace {
void drukru_not_built(const Value&, const Value&, const Value&, const Value&, bool) {
    not_built("DRUKRU");
}
}  // namespace
Seam<void(const Value&, const Value&, const Value&, const Value&, bool)> drukru{&drukru_not_built};

namespace {

const expr::Registrar reg_drukru("DRUKRU", [](expr::Args& a) {
    drukru(a[0], a[1], a[2], a[5], a[10].as_log(false));
    return Value();
});

}  // namespace
}  // namespace print
