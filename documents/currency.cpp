/*
 * Tells whether the open document is in a foreign currency and turns its amounts into złoty. A
 * single amount is multiplied and rounded, while a rate table is copied, converted by przel_stawki
 * and then summed, so the totals come from the converted rows. The registrars offer the first two
 * functions to expressions.
 */
#include "documents/currency.h"

#include "documents/vat_structure.h"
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
    // For example 100.55 at a rate of 4.1234 is 414.60787, which gives 414.61.
    if (rate > 0) return e_round(kwota * rate, 2);
    return kwota;
}

PlnRates pln_rates(const Value& rates, double kurs, bool net_priced) {
    PlnRates out;
    // A new table: the currency rows are shared by whoever holds them and stay as they are.
    Array rows;
    if (rates.is_array())
        for (const Value& row : rates.arr()) {
            // A row that is no array, or is too short, gets 0 for each missing amount, so the sums
            // below can read both columns.
            const bool pair = row.is_array();
            const size_t n = pair ? row.arr().size() : 0;
            rows.push_back(Value::array({Value(n > 0 ? row.arr()[0].as_num() : 0.0, 15, 2),
                                         Value(n > 1 ? row.arr()[1].as_num() : 0.0, 15, 2)}));
        }
    out.table = Value::array(std::move(rows));
    // The table is converted in place. Unlike wal2zl, there is no fallback to _wart_kursu here.
    if (kurs > 0 && !out.table.arr().empty())
        przel_stawki(kurs, Value("*"), net_priced, &out.table);
    double net = 0, vat = 0;
    for (const Value& row : out.table.arr()) {
        net += row.arr()[0].as_num();
        vat += row.arr()[1].as_num();
    }
    out.net = e_round(net, 2);
    out.vat = e_round(vat, 2);
    return out;
}

static const expr::Registrar reg_jestwaluta("JESTWALUTA",
                                            [](expr::Args&) { return Value(jestwaluta()); });
static const expr::Registrar reg_wal2zl("WAL2ZL", [](expr::Args& a) {
    const double rate = a[1].is_num() ? a[1].num() : memvar::get("_wart_kursu").as_num();
    if (rate > 0) return Value(wal2zl(a[0].as_num(), a[1]), 15, 2);
    // Without a positive rate the argument itself goes back, not a new number of width 15 with 2
    // decimals.
    return a[0];
});

}  // namespace documents
