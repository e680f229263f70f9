// Stand-in for a library routine the selection screen calls by name, registered only while no
// library registers its own: the one-time permission A_B_C (toolkit) that lifts the
// closed-invoice refusal.
#include <string>
#include <vector>

#include "documents/choose_edit.h"
#include "documents/kinds_common.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {

namespace {

// The permission asks the operator to confirm; it holds until the screen that asked for it
// releases a_b_c.
Value a_b_c() {
    if (tk::decyzja(false, Value("Zezwolic` na jednorazowa` edycje` zamknie`tego dokumentu ?")))
        memvar::assign("a_b_c", Value(2));
    return Value();
}

struct RegisterWhenMissing {
    RegisterWhenMissing(const char* name, expr::Routine fn) {
        if (!expr::find_routine(name)) expr::register_routine(name, std::move(fn));
    }
};

const RegisterWhenMissing reg_a_b_c("A_B_C", [](expr::Args&) { return a_b_c(); });

}  // namespace
}  // namespace documents
