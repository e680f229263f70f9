// TOW_KONTR0: an own purchase order under edit filled with the goods of its supplier whose stock
// is below their minimum or maximum, in the mode the order settings give or the operator picks.
#include <string>

#include "documents/documents.h"
#include "documents/order_settings.h"
#include "orders/orders.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace orders {

// Settles how a supplier's goods are to be chosen and hands the copying itself to tow_kontr1. If
// the document already has lines, the operator must first agree to go on; then the mode comes from
// order parameter 6 or from a menu. The result is true on every path, a refusal included, so it
// does not tell whether anything was copied.
bool tow_kontr0(const std::string& kontrahent) {
    if (documents::moj_eof() > 0 &&
        !tk::decyzja(false, Value("Czy mimo to chcesz kontynuowac`?"), 0, 0,
                     Value::array({Value("Wprowadzono jux` towary na ten dokument."),
                                   Value("Operacja kopiowania towaro`w mox`e spowodowac`"),
                                   Value("powielenie sie` ich ilos`ci na zamo`wieniu.")})))
        return true;
    const Value v = daj_par_zam(6);
    // Setting 1, also taken when the parameter is not a number, means asking the operator. Other
    // settings are one above the mode: 2 gives mode 1 (minimum) and 3 gives mode 2 (maximum).
    const int setting = v.is_num() ? static_cast<int>(v.num()) : 1;
    int mode = 0;
    if (setting == 1) {
        std::string skrot;
        {
            db::SavedAreas saved;
            if (saved.save("KONTRAHE", 1)) {
                db::WorkArea* k = db::areas().find("kontrahe");
                // The short name serves only the menu's heading; if the supplier is not found, the
                // heading goes without it and the menu still opens.
                if (k && k->seek(Value(suite::przeds() + kontrahent)))
                    skrot = db::field_text(*k, "skrot");
            }
        }
        const int choice = tk::_alert(
            Value("kto`rych stan na magazynie jest ponix`ej:"),
            Value::array({Value(" Minimum "), Value(" Maksimum "), Value(" Rezygnacja ")}), 1,
            Value(),
            Value::array({Value("Kopiowanie towaro`w dla dostawcy: " +
                                text::_p(alltrim(skrot)) + ",")}));
        // Every answer but the first two becomes mode 0, which skips the copying below.
        mode = choice == 1 || choice == 2 ? choice : 0;
    } else {
        mode = setting - 1;
    }
    if (mode > 0) documents::above::tow_kontr1(kontrahent, mode);
    return true;
}

namespace {
const expr::Registrar reg_tow_kontr0("TOW_KONTR0",
                                     [](expr::Args& a) { return Value(tow_kontr0(a[0].as_str())); });
}  // namespace

}  // namespace orders
