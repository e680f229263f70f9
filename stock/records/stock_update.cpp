// MAG_STANY: one stock movement applied directly to the records of STAN_MAG, outside the
// transaction journal (stocktaking and the deletion of documents come here).
//
// Movement kinds:
//   target-warehouse group (a kind beginning with "przychod", "zwrot", "ujemny_przychod" or
//   "rozchod_wew"): the card of _new_mag, created from the card of _mag when missing, and with
//   price history the analytic record of the price, created when missing;
//     "przychod"                      card and analytic record + quantity (prices may change)
//     "ujemny_przychod", "rozchod_wew" card and analytic record - quantity
//     "zwrot"                          card + quantity (the analytic record only made)
//   source-warehouse group (every other kind): the card of _mag only;
//     "rozchod" - quantity, "ujemny_rozchod" + quantity, other kinds nothing;
//   a kind beginning with "nic": nothing at all.
// Without price history the card of the price stands for both records.
//
// Order of work: the sale-price question and window (no lock held), the table lock, the
// search and creation of records, the quantity change, the release. Everything written is
// written under the whole-table lock, so two stations never lose each other's update.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

using namespace platform;

namespace stock {
namespace {

using detail::Rec;

bool starts_with(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

bool target_group(std::string_view op) {
    for (std::string_view k : {"przychod", "zwrot", "ujemny_przychod", "rozchod_wew"})
        if (starts_with(op, k)) return true;
    return false;
}

// What the sale-price change returned.
struct NewPrices {
    double c[3] = {-1, -1, -1};
    double m[3] = {0, 0, 0};
    bool changed = false;  // the window ran: minimum price and coefficient are set
    double cmin = 0, wspcmin = 0;
    bool any_price() const { return c[0] >= 0 || c[1] >= 0 || c[2] >= 0; }
};

void write_prices(Rec& r, const NewPrices& np, bool prices) {
    if (prices) {
        for (int i = 0; i < 3; ++i) {
            r.put("cena" + std::to_string(i + 1), Value(np.c[i]));
            r.put("marza" + std::to_string(i + 1), Value(np.m[i]));
        }
    }
    if (np.changed) {
        r.put("csp_min", Value(np.cmin));
        r.put("mar_cmin", Value(np.wspcmin));
    }
}

void report_missing(std::string_view mater, double cena, int mag) {
    std::string line = "o skro`cie: " + alltrim(mater);
    if (!price_history()) line += " i cenie " + alltrim(str(stanmag_cena(cena), 13, 2));
    line += " w magazynie nr " + str(mag, 3, 0) + " !";
    tk::kom3(Value::array({Value("Niepoprawny indeks lub brak towaru"), Value(line)}), 0, 0, 3);
}

}  // namespace

bool mag_stany(std::string_view _operacja, std::string_view _mater, double _cena, double _ilosc,
               int _mag, const MagStanyArgs& more) {
    db::WorkArea& w = stan_mag();
    Rec r(w);
    std::string uw = more.uw ? *more.uw : std::string(static_cast<size_t>(r.width("uwagi")), ' ');
    if (alltrim(_mater).empty() || starts_with(_operacja, "nic")) return true;
    const int new_mag = more._new_mag.value_or(_mag);
    db::AreaGuard selected(w.number());
    detail::DeletedHidden hidden;

    NewPrices np;
    if (_operacja == "przychod" && more._czy_zm_ceny) {
        if (tk::decyzja(false, Value("Czy zmienic` (wprowadzic`) ceny sprzedax`y ?"))) {
            Value c1 = r.get("cena1"), c2 = r.get("cena2"), c3 = r.get("cena3");
            Value m1 = r.get("marza1"), m2 = r.get("marza2"), m3 = r.get("marza3");
            Value u(rtrim(uw).empty() ? r.text("uwagi") : uw);
            Value cmin = r.get("csp_min"), wsp = r.get("mar_cmin");
            zmien_sp(c1, c2, c3, u, m1, m2, m3, _cena, Value(), cmin, wsp);
            np.c[0] = c1.as_num(), np.c[1] = c2.as_num(), np.c[2] = c3.as_num();
            np.m[0] = m1.as_num(), np.m[1] = m2.as_num(), np.m[2] = m3.as_num();
            uw = u.as_str(uw);
            np.changed = true;
            np.cmin = cmin.as_num();
            np.wspcmin = wsp.as_num();
        }
        term::clear_keyboard();
    }

    if (more.czy_lock && !db::_file_lock()) return false;
    struct Leave {
        db::WorkArea& w;
        bool unlock;
        int order;
        ~Leave() {
            w.table().flush_record();
            if (unlock) {
                db::AreaGuard g(w.number());
                db::_db_unlock(0);
            }
            w.set_order(order);
        }
    } leave{w, more.czy_lock, w.order_number()};
    w.set_order(kOrderGoodsPriceWh);

    const double p = price_history() ? 0.0 : _cena;
    const bool history = price_history();
    uint32_t card_rec = 0;
    bool service = false;
    if (target_group(_operacja)) {
        if (!w.seek(Value(card_key(_mater, p, new_mag)))) {
            if (_mag == new_mag || !w.seek(Value(card_key(_mater, p, _mag)))) {
                report_missing(_mater, _cena, _mag);
                return false;
            }
            if (!zrob_appe(_mater, p, new_mag, true, true, more.czy_dod_rec)) return false;
        }
        service = r.text("grupa") == "u";
        card_rec = w.recno();
        if (history && !service) {
            if (!w.seek(Value(analytic_key(_mater, _cena, new_mag)))) {
                w.go_to(card_rec);
                if (!zrob_appe(_mater, _cena, new_mag, false)) return false;
            }
        }
    } else {
        if (!w.seek(Value(card_key(_mater, p, _mag)))) {
            report_missing(_mater, _cena, _mag);
            return false;
        }
        service = r.text("grupa") == "u";
        card_rec = w.recno();
        if (history && !service && !alltrim(r.text("skladniki")).empty() && r.num("typ_rec") == 2)
            return true;
    }
    if (service) return true;

    // Locks: under the table lock every record may be written; without it (the caller holds
    // the table lock) the same holds.
    auto add = [&](double q) {
        r.put("ilosc", Value(r.num("ilosc") + q));
        detail::mark_changed(r);
    };
    auto to_card = [&] {
        w.table().flush_record();
        w.go_to(card_rec);
    };
    if (_operacja == "przychod") {
        add(_ilosc);
        if (np.any_price() || np.changed) write_prices(r, np, np.any_price());
        if (more.usuwac_uw) r.put("uwagi", Value(uw));
        if (history) {
            to_card();
            add(_ilosc);
            write_prices(r, np, np.c[0] >= 0);
        }
    } else if (_operacja == "ujemny_przychod" || _operacja == "rozchod_wew") {
        add(-_ilosc);
        if (history) {
            to_card();
            add(-_ilosc);
        }
    } else if (_operacja == "rozchod") {
        add(-_ilosc);
    } else if (_operacja == "ujemny_rozchod") {
        add(_ilosc);
    } else if (_operacja == "zwrot") {
        if (history) to_card();
        add(_ilosc);
    }
    // The pointer is left on the card worked with.
    if (w.recno() != card_rec) to_card();
    return true;
}

}  // namespace stock
