/*
 * Scales the net and VAT sums of each rate, either by a plain factor that is not rounded
 * (zmien_znak) or by a rate with rounding to two decimals (przel_stawki). Both work on the suite's
 * rate-sum table and store it back when done, while przel_stawki takes a caller's array instead
 * when it gets one. The registrars at the end offer both to expressions by name.
 */
#include "documents/vat_structure.h"

#include "platform/core/numfmt.h"
#include "platform/expr/registry.h"
#include "platform/suite/vat_rates.h"

using namespace platform;

namespace documents {
namespace {

// A value that is not a number passes through untouched; a width of zero or less becomes 15.
Value times(const Value& v, double f) {
    if (!v.is_num()) return v;
    return Value(v.num() * f, v.width() > 0 ? v.width() : 15, v.decimals());
}

// Lets the caller read both items unchecked: a row that is no array becomes a zero pair, a short
// one is filled up with zeros.
void ensure_pair(Value& row) {
    if (!row.is_array()) row = Value::array({Value(0.0, 15, 2), Value(0.0, 15, 2)});
    while (row.arr().size() < 2) row.arr().push_back(Value(0.0, 15, 2));
}

}  // namespace

bool zmien_znak(const Value& mnoznik, Value& n_u, Value& v_u, Value& n_p, Value& v_p, Value& n_m,
                Value& v_m, Value& n_h, Value& v_h, Value& n_w, Value& v_w) {
    const double f = mnoznik.is_num() ? mnoznik.num() : -1.0;
    Value table = suite::allnettovat_get();
    for (Value& row : table.arr()) {
        if (!row.is_array()) continue;
        Array& r = row.arr();
        if (r.size() > 0) r[0] = times(r[0], f);
        if (r.size() > 1) r[1] = times(r[1], f);
    }
    for (Value* v : {&n_u, &v_u, &n_p, &v_p, &n_m, &v_m, &n_h, &v_h, &n_w, &v_w}) *v = times(*v, f);
    suite::allnettovat_set(table);
    return true;
}

bool przel_stawki(double mnoznik, const Value& operacja, bool lNetto, Value* aSt) {
    const bool divide = operacja.is_char() && operacja.str() == "/";
    auto conv = [&](double x) { return e_round(divide ? x / mnoznik : x * mnoznik, 2); };
    const bool own = aSt != nullptr && aSt->is_array();
    Value table = own ? *aSt : suite::allnettovat_get();
    for (Value& row : table.arr()) {
        ensure_pair(row);
        Array& r = row.arr();
        const double net = r[0].as_num(), vat = r[1].as_num();
        if (lNetto) {
            r[0] = Value(conv(net), 15, 2);
            r[1] = Value(conv(vat), 15, 2);
        } else {
            // VAT is rounded on its own and net is what remains, so the two always add up to the
            // converted gross. At 4.2, net 0.33 and VAT 0.08 give gross 1.72, VAT 0.34 and net
            // 1.38; the net-based way would give net 1.39.
            const double gross = conv(net + vat), new_vat = conv(vat);
            r[0] = Value(e_round(gross - new_vat, 2), 15, 2);  // binary noise only
            r[1] = Value(new_vat, 15, 2);
        }
    }
    if (!own) suite::allnettovat_set(table);
    return true;
}

namespace {

const expr::Registrar reg_zmien_znak("ZMIEN_ZNAK", [](expr::Args& a) -> Value {
    return Value(zmien_znak(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]));
});

const expr::Registrar reg_przel_stawki("PRZEL_STAWKI", [](expr::Args& a) -> Value {
    Value* arr = a[3].is_array() ? &a[3] : nullptr;
    return Value(przel_stawki(a[0].as_num(1), a[1], a[2].as_log(true), arr));
});

}  // namespace

}  // namespace documents
