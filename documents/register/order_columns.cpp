// The columns of an order's lines in the items window: the goods name of a line, read from its
// stock card in the branch's stock records, and the quantity its reservation holds.
#include "documents/register/order_columns.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"

using namespace platform;

namespace orders {

std::string nazwa_towaru() {
    db::WorkArea* poz = db::areas().find("pozycje");
    db::WorkArea* stan = db::areas().find("stan_mag");
    if (!poz || !stan || poz->eof()) return space(40);
    const std::string material = db::field_text(*poz, "material");
    const std::string magazyn = str(db::field_num(*poz, "magazyn"), 3);
    const bool by_price = memvar::log("sp_ceny");
    const std::string key = suite::przeds() + suite::zaklad() + "11" + material +
                            (by_price ? str(db::field_num(*poz, "cena"), 13, 2) : "") + magazyn;
    db::KeepArea keep(stan);
    db::areas().select_area(stan->number());
    stan->set_order(by_price ? 2 : 4);
    if (!stan->seek(Value(text::_pl(key)))) return space(40);
    return db::field_text(*stan, "nazwa_mat");
}

std::string daj_rez_poz() {
    const int decimals = static_cast<int>(memvar::num("sp_ilosc"));
    const std::string picture =
        "99999999" + (decimals >= 1 ? "." + std::string(static_cast<size_t>(decimals), '9') : "");
    db::WorkArea* z = db::areas().find("zamow");
    db::WorkArea* p = db::areas().find("pozycje");
    if (z && p &&
        z->seek(
            Value(suite::zaklad() + db::field_text(*p, "odnosnik") + db::field_text(*p, "nr_poz"))))
        return transform(db::field_value(*z, "il_blok"), picture);
    return space(8 + (decimals >= 1 ? 1 + decimals : 0));
}

}  // namespace orders
