// The one-time permission A_B_C of the selection screen, which lifts the closed-invoice refusal.
#include <string>

#include "desk/editing/choose_edit.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {

void a_b_c() {
    if (tk::decyzja(false, Value("Zezwolic` na jednorazowa` edycje` zamknie`tego dokumentu ?")))
        memvar::assign("a_b_c", Value(2));
}

namespace {

const expr::Registrar reg_a_b_c("A_B_C", [](expr::Args&) {
    a_b_c();
    return Value();
});

}  // namespace
}  // namespace documents
