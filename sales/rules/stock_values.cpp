// The values a sales line takes from the goods card STAN_MAG stands on (ODCZYT_Z_MAG): unit,
// sale price, type letter, warehouse and the VAT symbols, with the document's export kind and
// the enterprise's VAT status. The stock table is read where it stands and never moved.
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "sales/rules/rules.h"

using namespace platform;

namespace sales {

namespace {

// The line's symbol from a card symbol: the export kinds replace it, and an enterprise outside
// the VAT register takes its own symbol.
std::string line_symbol(const std::string& card, const char* no_vat) {
    const std::string eksport = memvar::text("_czy_export");
    std::string s = card;
    if (eksport == "T")
        s = "J";
    else if (eksport == "W")
        s = "E";
    if (!memvar::log("p_vat")) s = no_vat;
    return s;
}

// The runtime's non-exact comparison: the argument begins with the keyword.
bool is(std::string_view co, std::string_view keyword) {
    return co.substr(0, keyword.size()) == keyword;
}

}  // namespace

namespace {
double goods_price_chain(const std::string& gdzie) {
    return goods::zwroc_cene(gdzie);
}
}  // namespace

Seam<double(const std::string&)> sale_price_of_card{&goods_price_chain};

Value odczyt_z_mag(std::string_view co) {
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m) throw RuntimeError("ODCZYT_Z_MAG", "the stock table STAN_MAG is not open");
    if (co == "jm") return db::field_value(*m, "jm");
    if (co == "cena") {
        db::AreaGuard g(m->number());
        return Value(sale_price_of_card("s"), 13, 2);
    }
    if (co == "grupa") return db::field_value(*m, "grupa");
    if (co == "magazyn") return db::field_value(*m, "magazyn");
    const std::string first = db::field_text(*m, "vat_symbol");
    const std::string second = db::field_text(*m, "vat_symb_2");
    if (is(co, "vat_2")) {
        std::string s = line_symbol(second, "E");
        if (alltrim(s).empty()) s = line_symbol(first, "E");
        return Value(s);
    }
    if (is(co, "vat")) return Value(line_symbol(first, "B"));
    if (is(co, "tabu_vat_2")) return Value(alltrim(second).empty() ? first : second);
    if (is(co, "tabu_vat")) return Value(first);
    return Value(std::string());
}

namespace {
const expr::Registrar reg_odczyt_z_mag("ODCZYT_Z_MAG",
                                       [](expr::Args& a) { return odczyt_z_mag(a[0].as_str()); });
}  // namespace

}  // namespace sales
