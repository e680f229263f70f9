// The one-stop-shop sums of a saved document, taken from its stored items by the same VAT
// structure the register uses: the whole net and VAT, and their split into services and the
// rest. The process-wide rate-sum table is given back as it was.
#include "platform/core/value.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "tax/tax.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace tax {

void osskwdok(const std::string& odnosnik, Value& netto, Value& vat, Value& netto_uslugi,
              Value& vat_uslugi, Value& netto_pozostale, Value& vat_pozostale) {
    const Value kept = suite::allnettovat_get();
    vat::Structure s;
    vat::strstawkowa("POZYCJE", "sp", Value(suite::zaklad()), odnosnik, s);
    netto = Value(suite::getsetptu_get(Value("ALL"), 1).value_or(0), 15, 2);
    vat = Value(suite::getsetptu_get(Value("ALL"), 2).value_or(0), 15, 2);
    netto_uslugi = Value(s.netto_uslugi, 15, 2);
    vat_uslugi = Value(s.vat_uslugi, 15, 2);
    netto_pozostale = Value(s.netto_pozostale, 15, 2);
    vat_pozostale = Value(s.vat_pozostale, 15, 2);
    suite::allnettovat_set(kept);
}

}  // namespace tax
