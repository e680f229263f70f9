// The check of an item's quantity against what customer orders hold reserved on its goods
// card (OK_REZERWACJA), the document's own share of that reservation (DAJ_IL_REZ) and the
// reserved quantity of an order line for the items window (DAJ_REZ_POZ). The check takes no
// lock of its own; a change of the reservations goes through the dialog ED_BLOK_ZAM. A caller
// holding the card gives it back for the question and takes it again after it.
#include <algorithm>
#include <memory>

#include "documents/order_settings.h"
#include "documents/serial_errors.h"
#include "orders/orders.h"
#include "orders/reservations/holds.h"
#include "orders/reservations/reservations.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

using rez::area;

bool daj_il_rez(double& all_il_rez, bool czy_real_zam) {
    db::WorkArea& t = area("tymczas");
    const std::string material = db::field_text(t, "material");
    const double magazyn = db::field_num(t, "magazyn");
    const double cena = db::field_num(t, "cena");
    all_il_rez = 0;
    db::KeepArea keep_t(&t);
    if (czy_real_zam) {
        db::WorkArea& z = area("zamow");
        db::KeepArea keep_z(&z);
        z.set_order(rez::kOrderStock);
        const std::string key = suite::zaklad() + db::field_text(area("naglowek"), "odnosnik") +
                                str(magazyn, 3, 0) + material + str(cena, 13, 2);
        if (!z.seek(Value(text::_pl(key)))) return false;
        db::put_field(t, "rezerwacja", Value(db::field_num(z, "il_blok")));
        t.table().flush_record();
    }
    // A line holds of the card's reservation only what its order line still holds there; a line
    // typed in or copied from an offer carries the card's whole reservation in its rezerwacja,
    // all of it other customers' orders.
    const bool opened = !db::areas().find("zamow") && db::_open_set("ZAMOW", "S");
    struct Close {
        bool on;
        ~Close() {
            if (on) db::_close_set("ZAMOW");
        }
    } close{opened};
    db::WorkArea* z = db::areas().find("zamow");
    std::unique_ptr<db::KeepArea> keep_z;
    if (z) {
        keep_z = std::make_unique<db::KeepArea>(z);
        z->set_order(rez::kOrderLine);
    }
    auto held = [&]() -> double {
        const std::string odn = db::field_text(t, "zamodn");
        if (!z || alltrim(odn).empty() ||
            !z->seek(Value(suite::zaklad() + odn + db::field_text(t, "zampoz"))) ||
            db::field_text(*z, "material") != material || db::field_num(*z, "magazyn") != magazyn)
            return 0;
        return db::field_num(*z, "il_blok");
    };
    t.set_order(2);
    if (t.seek(Value(text::_pl(material + str(magazyn, 3, 0) + str(cena, 13, 2))))) {
        for (; !t.eof() && db::field_num(t, "cena") == cena &&
               db::field_num(t, "magazyn") == magazyn && db::field_text(t, "material") == material;
             t.skip())
            all_il_rez += std::min(held(), db::field_num(t, "ilosc"));
    }
    return true;
}

bool ok_rezerwacja(double ilosc, double old_il, double zdj_ile, bool czy_real_zam, int seryjny,
                   bool semafor, const HeldCard* held) {
    db::WorkArea& m = area("stan_mag");
    const Value setting = daj_par_zam(4);
    const int kontrola = setting.is_num() ? static_cast<int>(setting.num()) : 3;
    const double rezerwacja_m = db::field_num(m, "rezerwacja");
    if (kontrola == 1 || !db::field_value(m, "blokada").as_log() || rezerwacja_m <= 0) return true;
    if (zdj_ile >= 0) return true;

    bool result = false;
    double all_il_rez = 0;
    if (daj_il_rez(all_il_rez, czy_real_zam)) {
        const double left = stock::il_mat_dost() + zdj_ile;
        if (rezerwacja_m - all_il_rez <= left) return true;
        const char q = '"';
        const std::string big = "9 999 999.99999";
        auto num = [](double v, const std::string& pic) { return ltrim(transform(Value(v), pic)); };
        std::string goods = "Towar " + std::string(1, q) +
                            alltrim(text::_p(db::field_text(m, "material"))) + q + ", magazyn " +
                            q + str(db::field_num(m, "magazyn"), 3, 0) + q;
        if (!stock::price_history())
            goods +=
                ", cena " + std::string(1, q) + alltrim(str(db::field_num(m, "cena"), 13, 2)) + q;
        goods += ".";
        const Value lines = Value::array(
            {Value(goods),
             Value("Przekroczono ilos`c` zarezerwowana` o " + num(rezerwacja_m - left, big) + " !"),
             Value(""), Value("Ilos`c` zarezerwowana: " + num(rezerwacja_m, big)),
             Value("Wprowadzana ilos`c`: " + num(ilosc, rez::quantity_picture())),
             Value("Ilos`c` na magazynie: " + num(stock::il_mat_dost() + old_il, big))});
        if (suite::pikuprawn() >= 3 && seryjny != 2) {
            const double limit = stock::il_mat_dost() + zdj_ile;
            if (held) held->give_back();
            if (tk::decyzja(true, Value("Chcesz zmienic` rezerwacje` zamo`wien` dla towaru ?"), 0,
                            0, lines)) {
                // The dialog takes the card itself when it was given back for the question.
                result = ed_blok_zam(Value(limit), Value(held ? true : semafor));
                if (kontrola == 3) result = true;
            } else {
                result = kontrola == 3;
            }
            if (held && result) {
                // Another station may have taken of the card or changed its reservation while
                // the operator was asked: a refusing control checks it again on what the card
                // holds now.
                const std::optional<double> now = held->again();
                if (!now) return false;
                double own_now = 0;
                const double rez_now = db::field_num(m, "rezerwacja");
                if (kontrola == 2 && db::field_value(m, "blokada").as_log() && rez_now > 0 &&
                    *now < 0 &&
                    !(daj_il_rez(own_now, czy_real_zam) &&
                      rez_now - own_now <= stock::il_mat_dost() + *now))
                    result = false;
            }
        } else {
            result = kontrola == 3;
        }
    }
    if (seryjny == 2 && !result) {
        db::WorkArea* f = db::areas().find("fakt_ser");
        sales::add_blad(
            Value(f ? db::field_text(*f, "zadanie") : std::string()),
            Value("Kontrola rezerwacji towaro`w"),
            Value("Tow: " + alltrim(db::field_text(m, "material")) + " przekr. rezerwacja"),
            Value(1.0), Value(false));
    }
    return result;
}

}  // namespace orders
