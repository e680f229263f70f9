// The printed per-rate VAT summary (see vat_summary.h).
#include "platform/suite/vat_summary.h"

#include "platform/core/fitting.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/vat_rates.h"

namespace platform::suite {

namespace {
std::string amount(double x) {
    // 18 characters of the picture in a column of 17: never a digit cut (fit_number).
    return fit_number(transform(Value(x, 18, 2), "999 999 999 999.99"), 17);
}
}  // namespace

Value sumy_st(bool oss) {
    Array lines;
    double net = 0, vat = 0, gross = 0;
    const std::string country = oss ? osskraj() : std::string();
    for (const VatRate& r : vat_rates()) {
        if (r.net == 0 && r.vat == 0 && r.gross == 0) continue;
        std::string label = country.empty() ? r.opis : country + " " + r.opis;
        lines.push_back(
            Value(rownaj_l(alltrim(label), 12) + amount(r.net) + amount(r.vat) + amount(r.gross)));
        net += r.net;
        vat += r.vat;
        gross += r.gross;
    }
    if (!lines.empty())
        lines.push_back(Value(rownaj_l("Razem", 12) + amount(net) + amount(vat) + amount(gross)));
    return Value::array(std::move(lines));
}

namespace {
// SUMY_ST([lOss]), called by name from print forms.
const expr::Registrar reg_sumy_st("SUMY_ST",
                                  [](expr::Args& a) { return sumy_st(a[0].as_log(false)); });
}  // namespace

}  // namespace platform::suite
