// The packaging items of a stored document read into the packaging work table (PRZEP_OPAK):
// items of one packaging, warehouse, purchase price and sale price gathered into one live line
// with the edited document's sign, the sale price turned between net and gross when the two
// documents are priced differently, and in the register with price history one copy line
// ("T") per item record, which the save and the abandoning of changes give back to its lot.
//
// Two operations on stored documents stand here too: ODDAC_OPAK takes a document's packaging
// items back from their stock records and deletes them, each item with its card (and lot)
// under their record locks, an item whose records cannot all be locked left whole; ZROB_AN_TOW
// makes a new stock record of a goods item from its goods card in the warehouse.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/records/records.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

const std::string kPackagingItem = platform::str(0, 5);

// A memory variable that exists as a number changed by delta.
void add_to_number(const char* name, double delta) {
    Value* v = mv::find(name);
    if (v && v->is_num()) *v = Value(v->num() + delta);
}

void put(db::WorkArea& t, const char* field, Value v) {
    db::put_field(t, field, std::move(v));
}

// The record locks one item's change takes, each given back when the change is done (a lock
// held before is left held).
class ItemLocks {
  public:
    ItemLocks() = default;
    ItemLocks(const ItemLocks&) = delete;
    ItemLocks& operator=(const ItemLocks&) = delete;
    ~ItemLocks() {
        for (auto& [table, rec] : taken_) table->unlock_record(rec);
    }
    bool take(db::WorkArea& w) {
        const uint32_t rec = w.recno();
        if (w.table().file_locked() || w.table().record_locked(rec)) return true;
        db::AreaGuard g(w.number());
        if (!db::_rec_lock()) return false;
        taken_.emplace_back(&w.table(), rec);
        return true;
    }

  private:
    std::vector<std::pair<db::Table*, uint32_t>> taken_;
};

void take_off(db::WorkArea& s, double ilosc) {
    db::put_field(s, "ilosc", Value(db::field_num(s, "ilosc") - ilosc));
    s.table().flush_record();
}

}  // namespace

bool op_dod_an() {
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& t = *db::areas().find("tymopak");
    db::areas().select_area(t.number());
    if (!db::_appe_blan(false)) return false;
    const double il = db::field_num(p, "il_analit");
    put(t, "stary", Value("T"));
    put(t, "opakowanie", Value(db::field_text(p, "material")));
    put(t, "mag_opak", Value(db::field_num(p, "magazyn")));
    put(t, "cen_opak", Value(platform::e_round(db::field_num(p, "cena"), 2)));
    put(t, "il_pocz", Value(il));
    put(t, "ilosc", Value(il));
    put(t, "cena_sp", Value(db::field_num(p, "cena_sp")));
    put(t, "dok_kauc", Value(db::field_value(p, "dok_kauc").as_log()));
    t.table().flush_record();
    return true;
}

namespace {

// Walks the document's packaging items of no goods line (the save writes their main-item number
// as "    0", older documents may hold it empty), POZYCJE on each while `each` runs; `each`
// answers false to end the walk there.
void for_each_packaging_of_no_line(db::WorkArea& p, const std::string& odnosnik,
                                   const std::function<bool()>& each) {
    const std::string branch = platform::suite::branch_key();
    const std::string odn = platform::padr(odnosnik, 6);
    if (!p.seek(Value(branch + odn + kPackagingItem))) return;
    while (!p.eof() && db::field_text(p, "nr_poz") == kPackagingItem &&
           db::field_text(p, "przeds") + db::field_text(p, "zaklad") == branch &&
           db::field_text(p, "odnosnik") == odn) {
        if (platform::val(db::field_text(p, "nr_poz_gl")) == 0 &&
            db::field_text(p, "grupa") == "o" && !each())
            return;
        p.skip(1);
    }
}

}  // namespace

bool przep_opak(const std::string& odnosnik, bool zak, bool old_net, bool new_net) {
    const bool sp_ceny = mv::log("sp_ceny");
    Value saved;
    db::zap_obszar(saved, "POZYCJE", 1);
    db::zap_obszar(saved, "TYMOPAK", 1);
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& t = *db::areas().find("tymopak");
    bool ok = true;
    for_each_packaging_of_no_line(p, odnosnik, [&] {
        if (!sp_ceny && !op_dod_an()) ok = false;
        if (ok) {
            const std::string code = db::field_text(p, "material");
            const double mag = db::field_num(p, "magazyn");
            const double cen = sp_ceny ? platform::e_round(db::field_num(p, "cena"), 2) : 0;
            const double s = db::field_num(p, "cena_sp");
            const double il = zak ? db::field_num(p, "il_analit") : -db::field_num(p, "il_analit");
            if (t.seek(Value(platform::text::_pl(" " + code + platform::str(mag, 3) +
                                                 platform::str(cen, 13, 2) +
                                                 platform::str(s, 13, 2))))) {
                const double sum = db::field_num(t, "ilosc") + il;
                put(t, "ilosc", Value(sum));
                put(t, "il_pocz", Value(sum));
                t.table().flush_record();
            } else {
                db::areas().select_area(t.number());
                if (!db::_appe_blan(false)) {
                    ok = false;
                } else {
                    put(t, "stary", Value(" "));
                    put(t, "opakowanie", Value(code));
                    put(t, "mag_opak", Value(mag));
                    put(t, "cen_opak", Value(cen));
                    put(t, "ilosc", Value(il));
                    put(t, "il_pocz", Value(il));
                    const Value vat(db::field_text(p, "vat_symbol"));
                    double cena_sp = s;
                    if (new_net && !old_net) {
                        cena_sp =
                            s - platform::e_round(
                                    s * platform::suite::stbr(vat, mv::log("sp_stawki")) / 100, 2);
                        add_to_number("global_opak", -platform::e_round(il * s, 2));
                    } else if (!new_net && old_net) {
                        cena_sp = packaging_gross(code, static_cast<int>(mag),
                                                  db::field_num(p, "cena"), s, vat);
                        add_to_number("global_opak", -platform::e_round(il * cena_sp, 2));
                    }
                    put(t, "cena_sp", Value(cena_sp));
                    const bool kauc = db::field_value(p, "dok_kauc").as_log();
                    put(t, "dok_kauc", Value(kauc));
                    if (kauc) add_to_number("psk_ile_ok", 1);
                    t.table().flush_record();
                }
            }
        }
        if (!ok) {
            platform::tk::kom3(Value("Bl`a`d przy przepisywaniu opakowan` !"), 0, 0, 3);
            return false;
        }
        return true;
    });
    if (!ok) {
        // The copy lines go; the live lines read before the failure stay.
        while (t.seek(Value(platform::text::_pl("T")))) {
            t.delete_record();
            t.table().flush_record();
        }
    }
    db::odtw_obszar(saved);
    return ok;
}

bool oddac_opak(const std::string& odnosnik) {
    const bool history = stock::price_history();
    Value saved;
    db::zap_obszar(saved, "POZYCJE", 1);
    db::zap_obszar(saved, "STAN_MAG", history ? stock::kOrderGoodsWh : stock::kOrderGoodsPriceWh);
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& s = stock::stan_mag();
    bool all = true;
    for_each_packaging_of_no_line(p, odnosnik, [&] {
        const std::string code = db::field_text(p, "material");
        const int mag = static_cast<int>(db::field_num(p, "magazyn"));
        const double cena = db::field_num(p, "cena");
        const double ilosc = db::field_num(p, "ilosc");
        const uint32_t item = p.recno();
        ItemLocks locks;
        bool locked = locks.take(p);
        uint32_t card = 0, lot = 0;
        if (locked && s.seek(Value(history ? stock::goods_wh_key(stock::kCardFilt, code, mag)
                                           : stock::card_key(code, cena, mag)))) {
            card = s.recno();
            locked = locks.take(s);
            if (locked && history) {
                const int order = s.order_number();
                s.set_order(stock::kOrderGoodsPriceWh);
                if (s.seek(Value(stock::analytic_key(code, cena, mag)))) {
                    lot = s.recno();
                    locked = locks.take(s);
                }
                s.set_order(order);
            }
        }
        p.go_to(item);
        if (!locked) {
            // Nothing of the item is changed: it stays with its quantities where they are.
            all = false;
            return true;
        }
        if (card) {
            s.go_to(card);
            take_off(s, ilosc);
        }
        if (lot) {
            s.go_to(lot);
            take_off(s, ilosc);
        }
        p.delete_record();
        p.table().flush_record();
        return true;
    });
    db::odtw_obszar(saved);
    return all;
}

bool zrob_an_tow(const std::string& mat, double cen, int mag, bool synt, bool odbl, bool zap_rec) {
    db::WorkArea& s = stock::stan_mag();
    const int order = s.order_number();
    uint32_t rec = s.recno();
    s.set_order(stock::kOrderGoodsWh);
    bool ok = false;
    if (s.seek(Value(stock::goods_wh_key(stock::kCardFilt, mat, mag)))) {
        ok = stock::zrob_appe(mat, cen, mag, synt, odbl, zap_rec);
        if (ok) rec = s.recno();
    }
    s.set_order(order);
    s.go_to(rec);
    return ok;
}

}  // namespace packaging
