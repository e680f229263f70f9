// Record counts; see record_count.h.
#include "platform/toolkit/record_count.h"

#include "platform/db/cdx_routines.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"

namespace platform::tk {

// Counts index keys in the current work area, first narrowing the scope to the prefix when one is
// given and an order is active; the inner block ends that scope before the record is restored.
uint64_t _rec_count(std::string_view prefix) {
    db::WorkArea* w = db::areas().current();
    if (!w) return 0;
    if (prefix.empty() || w->order_number() == 0) return db::cmx_key_count(*w);
    const uint32_t rec = w->recno();
    uint64_t n;
    {
        const db::ScopeOn scope(*w, Value(std::string(prefix)));
        n = db::cmx_key_count(*w);
    }
    w->go_to(rec);
    return n;
}

namespace {

// An argument that is not text counts as no prefix.
const expr::Registrar reg_rec_count("_REC_COUNT", [](expr::Args& a) {
    return Value(static_cast<double>(_rec_count(a[0].is_char() ? a[0].str() : std::string())), 10,
                 0);
});

}  // namespace
}  // namespace platform::tk
