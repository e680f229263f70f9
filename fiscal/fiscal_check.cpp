#include "fiscal/fiscal_check.h"

#include <string>

#include "fiscal/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {
namespace {

// A test of the fiscal driver's device families, when the driver is installed.
bool family(const char* routine, const Value& klucz) {
    if (!expr::find_routine(routine)) return false;
    return expr::call(routine, {klucz}).as_log(false);
}

}  // namespace

bool ok_fiskal(const Value& nr_blokady, const Value& klucz) {
    const Value* ceny = memvar::find("sp_ceny");
    if (ceny && ceny->is_log() && ceny->log()) {
        tk::kom3(Value("System musi dzial`ac` z historia` cen !"), 0, 0, 3);
        return false;
    }
    if (suite::blokada_kom(static_cast<int>(nr_blokady.as_num()))) return false;
    if (klucz.is_char() && ile_fiskal(klucz) == 0) {
        const std::string k = left(klucz.str(), 3);
        const char* line = "x`adnych urza`dzen` fiskalnych !";
        if (k == "  1")
            line = "x`adnych drukarek fiskalnych !";
        else if (family("K_PS2000", klucz))
            line = "x`adnych kas PS2000 !";
        else if (family("K_ENTRY", klucz))
            line = "x`adnych kas ENTRY01 !";
        else if (k == "  2")
            line = "x`adnych kas fiskalnych !";
        tk::kom3(Value::array({Value("Przedsie`biorstwo nie ma zdefiniowanych"), Value(line)}), 0,
                 0, 3);
        return false;
    }
    return true;
}

namespace {

const expr::Registrar reg_ok_fiskal("OK_FISKAL",
                                    [](expr::Args& a) { return Value(ok_fiskal(a[0], a[1])); });

}  // namespace
}  // namespace fiscal
