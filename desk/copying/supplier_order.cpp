// TOW_KONTR1: an order to a supplier filled with the goods this supplier delivers whose stock
// has fallen below their minimum (or maximum) level, each ordered up to its maximum (up to its
// minimum when it has no maximum above its stock) at its last purchase price. Only the
// process's item work table is written.
#include <string>

#include "desk/copying/copying.h"
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace documents {

double daj_cen_zak() {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s || s->eof()) return 0;
    if (memvar::log("sp_ceny")) return e_round(db::field_num(*s, "cena"), 2);
    const std::string key = text::_pl(suite::branch_key() + "0 " + db::field_text(*s, "material") +
                                      str(db::field_num(*s, "magazyn"), 3));
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    const double cena = s->seek(Value(key), false, true) ? db::field_num(*s, "cena") : 0;
    db::odtw_obszar(saved);
    return e_round(cena, 2);
}

bool tow_kontr1(const std::string& kontrahent, int min_max) {
    if (alltrim(kontrahent).empty()) return true;
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* t = db::areas().find("tymczas");
    if (!s || !t) return true;
    {
        tk::WindowGuard note(tk::kom4(Value("wyszukiwanie danych ...")));
        tk::ProgressBar bar;
        Value saved;
        db::zap_obszar(saved, "STAN_MAG", 2);
        struct Restore {
            Value& s;
            ~Restore() { db::odtw_obszar(s); }
        } restore{saved};
        const std::string prefix = text::_pl(suite::branch_key() + "11");
        const double total = static_cast<double>(s->table().record_count());
        double done = 0;
        for (s->seek(Value(prefix), true); !s->eof(); s->skip(1)) {
            if (text::_pl(db::field_text(*s, "przeds") + db::field_text(*s, "zaklad") +
                          db::field_text(*s, "filt")) != prefix)
                break;
            bar.step(++done, total);
            const bool supplier = db::field_text(*s, "dostawca1") == kontrahent ||
                                  db::field_text(*s, "dostawca2") == kontrahent ||
                                  db::field_text(*s, "dostawca3") == kontrahent;
            const double ilosc = db::field_num(*s, "ilosc");
            const double level = db::field_num(*s, min_max == 1 ? "minimum" : "maximum");
            if (!supplier || !(level > 0 && ilosc < level)) continue;
            const double cena = daj_cen_zak();
            db::AreaGuard g(t->number());
            if (!db::_appe_blan()) continue;
            // Ordered up to the maximum; a card without a maximum above its stock (none, or
            // one below what is there) is ordered up to its minimum, so that no line of zero
            // or less, which the save refuses, goes on the order.
            const double maximum = db::field_num(*s, "maximum");
            const double q = (maximum > ilosc ? maximum : level) - ilosc;
            const std::string vat = db::field_text(*s, "vat_symbol");
            const double net = e_round(q * cena, 2);
            const double tax = e_round(net * suite::getprocptu(Value(vat)) / 100, 2);
            db::put_field(*t, "magazyn", db::field_value(*s, "magazyn"));
            db::put_field(*t, "material", db::field_value(*s, "material"));
            db::put_field(*t, "jm", db::field_value(*s, "jm"));
            db::put_field(*t, "ilosc", Value(q, 13, 5));
            db::put_field(*t, "cena", Value(cena, 13, 2));
            db::put_field(*t, "ryczalt", db::field_value(*s, "ryczalt"));
            db::put_field(*t, "vat_symbol", Value(vat));
            db::put_field(*t, "old_vat", Value(vat));
            db::put_field(*t, "grupa", db::field_value(*s, "grupa"));
            db::put_field(*t, "old_cena", Value(cena, 13, 2));
            db::put_field(*t, "wartosc_p", Value(net, 15, 2));
            db::put_field(*t, "kw_podatku", Value(tax, 15, 2));
            db::put_field(*t, "wart_brut", Value(net + tax, 15, 2));
            db::put_field(*t, "odl_vat", Value("P"));
            t->table().flush_record();
        }
    }
    t->go_top();
    warehouse::wysw_sumy(true);
    return true;
}

}  // namespace documents
