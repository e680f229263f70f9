// The numbers under which a Posnet register driven through the driver library knows returnable
// packaging: with sp_pluopak above 0 the packaging cards' PLU numbers lie above it and the
// register holds each packaging under its PLU less sp_pluopak (a card at or below it has no
// such number); "0" is a goods line without packaging in both directions.
#include <string>

#include "devices/registers/exchange.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"

using namespace platform;

namespace devices {
namespace {

// The value of a number text's leading digits (0 when it has none), as a whole number.
double leading_number(const std::string& t) {
    return val(t);
}

std::string whole(double n) {
    return alltrim(str(n, 20, 0));
}

}  // namespace

std::string pos_pluopak(const std::string& opakowanie, double mag) {
    if (alltrim(opakowanie).empty()) return "0";
    db::WorkArea* stan = db::areas().find("stan_mag");
    if (!stan) return "0";
    db::KeepArea keep(stan, db::KeepArea::kOrderRecord);
    stan->set_order(4);
    const std::string key =
        text::_pl(suite::przeds() + suite::zaklad() + "11" + padr(opakowanie, 13) + str(mag, 3, 0));
    if (!stan->seek(Value(key))) return "0";
    return register_packaging_number(db::field_text(*stan, "plu"));
}

std::string register_packaging_number(const std::string& plu) {
    const std::string number = alltrim(plu);
    const double base = memvar::num("sp_pluopak");
    // A card numbered at or below the start has no number of the register's packaging range:
    // empty, the record refused by its writer (never a number below 1).
    if (base > 0) return leading_number(number) > base ? whole(leading_number(number) - base) : "";
    return number;
}

bool pos_opakplu(const std::string& copak, std::string& nazopak, double& magopak) {
    const std::string number = alltrim(copak);
    if (number.empty() || number == "0") return false;
    db::WorkArea* stan = db::areas().find("stan_mag");
    if (!stan) return false;
    db::KeepArea keep(stan, db::KeepArea::kOrderRecord);
    stan->set_order(12);
    const double base = memvar::num("sp_pluopak");
    const std::string plu = base > 0 ? whole(leading_number(number) + base) : number;
    const int width = static_cast<int>(db::field_text(*stan, "plu").size());
    std::string w;
    if (memvar::log("p_unik_plu"))
        if (db::WorkArea* urz = db::areas().find("fisk_urz"))
            w = str(db::field_num(*urz, "magazyn"), 3, 0);
    if (!stan->seek(
            Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + padl(plu, width) + w))))
        return false;
    nazopak = db::field_text(*stan, "material");
    magopak = db::field_num(*stan, "magazyn");
    return true;
}

}  // namespace devices
