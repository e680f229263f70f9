// The keys that change the price or quantity of the current line from another source, or open a
// window about the line or the document: the last sale price to the customer (Ctrl+N), a
// substitute (Ctrl+Y), re-pricing from the exchange rate (Ctrl+F7), quantities per unit (Tab),
// archived customer and enterprise data (Backspace, Alt+H), the scale's weight (Ctrl+Q), margins
// (Alt+T) and the line's additional data (Ctrl+F6).
#include "documents/currency.h"
#include "documents/item_services.h"
#include "fiscal/scale.h"
#include "goods/adddata/value_editor.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/fs/files.h"
#include "platform/suite/archive_dates.h"
#include "platform/suite/not_built.h"
#include "platform/suite/operators.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "sales/items/editor.h"
#include "sales/items/others.h"
#include "sales/sales.h"

using namespace platform;
using platform::text::_pl;

namespace sales::items {
namespace {

// Re-prices every line whose goods card keeps its sale price in a foreign currency.
void reprice_from_rate(Editor& e) {
    db::WorkArea& t = tymczas();
    const uint32_t kept = t.eof() ? 0 : t.recno();
    db::WorkArea* s = db::areas().find("stan_mag");
    if (s) {
        db::KeepArea keep(s, db::KeepArea::kOrder | db::KeepArea::kRecord);
        s->set_order(2);
        const bool ceny = flag("sp_ceny");
        const std::string prefix = text("p_przds") + text("p_zkld") + "11";
        for (t.go_top(); !t.eof(); t.skip(1)) {
            const std::string key = prefix + db::field_text(t, "material") +
                                    str(ceny ? db::field_num(t, "cena") : 0.0, 13, 2) +
                                    str(db::field_num(t, "magazyn"), 3, 0);
            if (!s->seek(Value(_pl(key)))) continue;
            const std::string waluta = alltrim(db::field_text(*s, "waluta"));
            if (!db::field_value(*s, "aktualny").as_log() || waluta.empty() || waluta == "PLZ" ||
                waluta == "PLN")
                continue;
            record_line();
            db::put_field(t, "cena_sp", odczyt_z_mag("cena"));
            _oblicz(Value(6));
        }
    }
    if (kept)
        t.go_to(kept);
    else
        t.go_bottom();
    forget_goods();
    e.przeglad->refresh_all();
}

}  // namespace

Case line_data_keys_1(Editor& e) {
    const int key = e.key, k = kind();
    db::WorkArea& t = tymczas();
    if (key == term::K_CTRL_N && !mirror() && has_goods() && !flag("czy_parag") &&
        !flag("czy_kasa") && !alltrim(text("_kontrahent")).empty() &&
        right_granted("0412", "Edycja ceny sprzedax`y")) {
        Value cena_sp(0.0);
        if (daj_ost_cene(text("_kontrahent"), db::field_text(t, "material"),
                         db::field_num(t, "magazyn"), flag("_czy_vat"), cena_sp,
                         memvar::value("_waluta"))) {
            record_line();
            db::put_field(t, "cena_sp", cena_sp);
            _oblicz(Value(6));
        }
        return Case::Loop;
    }
    if (key == term::K_CTRL_Y && !mirror() && k < 11 && num("sp_zamien") == 2 && has_goods() &&
        !flag("czy_kasa")) {
        // The line's values before it, for the totals: a substitute that replaces the line
        // counts it as new; one declined leaves the line to be valued again as it was.
        record_line();
        if (goods::above::wpr_zam_1(1)) {
            _oblicz(Value(6));
            set("wprow", Value(false));
            forget_goods();
            set("text_cz_kres", Value(""));
            e.przeglad->refresh_all();
        } else {
            _oblicz(Value(6));
        }
        return Case::Loop;
    }
    if (key == term::K_CTRL_F7 && documents::jestwaluta() && !mirror() &&
        (!flag("f_zalicz") || num("rek_num") == 0)) {
        const int temp =
            tk::_alert(Value("Wartos`c` sprzedax`y z kursu waluty wg cen"),
                       Value::array({Value("Zakupu"), Value("Sprzedax`y"), Value("S`redni")}),
                       static_cast<int>(num("cena_sprzedazy")));
        if (temp == 0) {
            forget_goods();
            return Case::Loop;
        }
        set("cena_sprzedazy", Value(temp));
        if (lines() > 0) reprice_from_rate(e);
        return Case::Loop;
    }
    return Case::NotMine;
}

Case line_data_keys_2(Editor& e) {
    const int key = e.key, k = kind();
    if (key == term::K_TAB && fs::file("ubreta") && !mirror()) {
        ilo_jm_fa();
        return Case::Loop;
    }
    if (key == term::K_BS && k != 2 && k != 4) {
        Value data = memvar::value("_data_kont");
        set("zm_d_arc_k",
            suite::arch_dat_k(memvar::value("_kontrahent"), memvar::value("_data_dok"), data,
                              memvar::value("zm_d_arc_k")));
        set("_data_kont", data);
        return Case::Loop;
    }
    if (key == term::K_ALT_H && ((k != 2 && k != 4) || flag("czy_kasa"))) {
        Value data = memvar::value("_data_zakl");
        set("zm_d_arc_z",
            suite::arch_dat_z(memvar::value("_data_dok"), data, memvar::value("zm_d_arc_z")));
        set("_data_zakl", data);
        return Case::Loop;
    }
    return Case::NotMine;
}

Case line_data_keys_3(Editor& e) {
    const int key = e.key;
    db::WorkArea& t = tymczas();
    if (key == term::K_CTRL_Q && has_goods() && num("sp_axiscom") != 0 && !mirror()) {
        Value ciezar(0.0);
        if (devices::ciezarzwagi(ciezar, db::field_text(t, "material"),
                                 static_cast<int>(db::field_num(t, "magazyn")),
                                 db::field_num(t, "cena"))) {
            const Value old = db::field_value(t, "ilosc");
            db::put_field(t, "ilosc", ciezar);
            if (s_ok_ilosc(old.as_num(), false, 0, true, true, false, nullptr, kind() == 15)) {
                // The quantity the check accepted (cut to the maximum when the weight is above
                // the stock) is the one it booked; the line's values before it, for the totals.
                const Value accepted = db::field_value(t, "ilosc");
                db::put_field(t, "ilosc", old);
                record_line();
                db::put_field(t, "ilosc", accepted);
                _oblicz(Value(5));
            } else {
                db::put_field(t, "ilosc", old);
            }
        }
        e.przeglad->refresh_all();
        return Case::Loop;
    }
    if (key == term::K_ALT_T && has_goods() && !mirror()) {
        daj_marze();
        return Case::Loop;
    }
    if (key == term::K_CTRL_F6 && has_goods()) {
        goods::pozydod(Value(""), Value(str(l_p(), 5)));
        return Case::Loop;
    }
    return Case::NotMine;
}

}  // namespace sales::items
