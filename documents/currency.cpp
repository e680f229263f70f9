#include "documents/currency.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/expr/registry.h"

using namespace platform;

namespace documents {

bool jestwaluta() {
    if (memvar::type_of("jest_waluta") != 'L') return false;
    return memvar::get("jest_waluta").log();
}

double wal2zl(double kwota, const Value& kurs) {
    const double rate = kurs.is_num() ? kurs.num() : memvar::get("_wart_kursu").as_num();
    if (rate > 0) return e_round(kwota * rate, 2);
    return kwota;
}

static const expr::Registrar reg_jestwaluta("JESTWALUTA",
                                            [](expr::Args&) { return Value(jestwaluta()); });
static const expr::Registrar reg_wal2zl("WAL2ZL", [](expr::Args& a) {
    const double rate = a[1].is_num() ? a[1].num() : memvar::get("_wart_kursu").as_num();
    if (rate > 0) return Value(wal2zl(a[0].as_num(), a[1]), 15, 2);
    return a[0];
});

}  // namespace documents
