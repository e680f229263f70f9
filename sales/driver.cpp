#include "sales/driver.h"

#include <array>

#include "platform/core/memvar.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace sales {
namespace {

constexpr std::array<const char*, 15> kParameters = {
    "_faktura",   "odn_fisk",    "czy_kasa",    "kontr",    "nSeryjny",
    "cOdnSer",    "lWydrSer",    "cStcNrZlec",  "dStcData", "opisbledu",
    "aLustrzane", "jeszcze_raz", "cPlikWHOKNA", "GTU_z_OK", "nKolektor"};

bool run_driver(expr::Args& args) {
    memvar::PrivateScope scope;
    std::array<Value*, kParameters.size()> vars{};
    for (size_t i = 0; i < kParameters.size(); ++i)
        vars[i] = &scope.declare(kParameters[i], args[i]);
    bool byl_zapis = false;
    const Value* opis = vars[9];
    const char* text = "Edycja dokumento`w sprzedax`y nie jest jeszcze doste`pna.";
    if (opis->is_char())
        *vars[9] = Value(text);  // a caller that collects errors gets the reason
    else
        tk::kom3(Value(text), 0, 0, 3);
    // Parameters passed by reference carry their values back.
    for (size_t i = 0; i < kParameters.size(); ++i)
        if (args.by_ref(i)) args[i] = *vars[i];
    return byl_zapis;
}

}  // namespace

Seam<bool(expr::Args&)> faktura{&run_driver};

namespace {

const expr::Registrar reg_faktura("FAKTURA", [](expr::Args& a) { return Value(faktura(a)); });

}  // namespace
}  // namespace sales
