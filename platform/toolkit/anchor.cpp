// Anchor blocks (ANCHORCB): a field's variable reached through a get/set block.
#include "platform/toolkit/anchor.h"

#include <span>

#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/term/keyboard.h"

namespace platform::tk {

Value anchorcb(Value& var) {
    Value* p = &var;
    return term::make_block(
        [p](std::span<Value> a) {
            if (!a.empty()) *p = a[0];
            return *p;
        },
        "ANCHORCB");
}

Value anchorcb_by_name(const std::string& name) {
    return term::make_block(
        [name](std::span<Value> a) {
            if (!a.empty()) return memvar::assign(name, a[0]);
            return memvar::get(name);
        },
        "ANCHORCB(" + name + ")");
}

namespace {

const expr::Registrar reg_anchorcb("ANCHORCB", [](expr::Args& a) {
    if (a.by_ref(0)) return anchorcb(a[0]);
    if (a[0].is_char()) return anchorcb_by_name(a[0].str());
    throw RuntimeError("ANCHORCB", "a variable by reference or a variable name is needed");
});

}  // namespace
}  // namespace platform::tk
