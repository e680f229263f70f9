// The bodies of the toolkit services not built yet (declared in platform/toolkit/not_built.h).
#include "platform/toolkit/not_built.h"

#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

bool aryread(const std::string&, Value&) {
    return false;
}

namespace {

const expr::Registrar reg_aryread("ARYREAD", [](expr::Args& a) {
    Value out;
    bool ok = aryread(a[0].as_str(), out);
    if (ok && a.by_ref(1)) a[1] = out;
    return Value(ok);
});

}  // namespace
}  // namespace platform::tk
