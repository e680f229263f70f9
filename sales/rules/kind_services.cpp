// Small services of the sales editors around document kinds and receipts: the proposed kind of
// a new order (PODP_DOK_ZAM), the line limit of a receipt on the configured fiscal printer
// (MAX_NA_PARAG) and the event-log line of an abandoned document (RAP_ANUL). DOKUMENT is left
// in the order and on the record it was found.
#include "fiscal/fiscal.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "sales/rules/rules.h"

using namespace platform;

namespace sales {

std::string podp_dok_zam(std::string_view cznaczenie) {
    std::string result = "   ";
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return result;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    d->set_order(2);
    const std::string key = suite::branch_key() + "s";
    if (!d->seek(Value(key))) return result;
    for (;
         !d->eof() && db::field_text(*d, "przeds") == suite::przeds() &&
         db::field_text(*d, "zaklad") == suite::zaklad() && db::field_text(*d, "oper_kier") == "s";
         d->skip(1)) {
        if (db::field_text(*d, "magazyn") == cznaczenie) {
            result = db::field_text(*d, "dokument");
            break;
        }
    }
    return result;
}

int max_na_parag() {
    const std::string symbol = fiscal::_dfsymbol();
    if (symbol == "DF301") return 99;
    if (symbol == "FP600") return 180;
    return 100;
}

std::string parag_limit_text() {
    return "Na paragonie nie mox`e byc` wie`cej pozycji nix`" + str(max_na_parag(), 5);
}

void rap_anul() {
    const std::string dokument = memvar::text("_dokument");
    if (dokument.empty() || alltrim(dokument).empty()) return;
    const Value data = memvar::value("_data_dok");
    fs::raport(6008, dokument + " Nr " + alltrim(memvar::text("text_dowodu")) +
                         " | Data dok.:" + (data.is_date() ? dtoc(data.date()) : std::string()));
}

namespace {
const expr::Registrar reg_podp_dok_zam("PODP_DOK_ZAM", [](expr::Args& a) {
    return Value(podp_dok_zam(a[0].as_str()));
});
const expr::Registrar reg_max_na_parag("MAX_NA_PARAG",
                                       [](expr::Args&) { return Value(max_na_parag(), 10, 0); });
const expr::Registrar reg_rap_anul("RAP_ANUL", [](expr::Args&) {
    rap_anul();
    return Value();
});
}  // namespace

}  // namespace sales
