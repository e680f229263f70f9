// The saving sequence of the goods card form: the checks without locks, the recipe question of
// a copy, the lock of the whole STAN_MAG (SKLADNIK first when a recipe is copied), the
// decisive checks again under the lock, the card written from the form's variables, the logged
// purchase-price change (carried on request to the other cards of the code, and always to the
// rows of other tables that name a changed card by its price: price_change.cpp) and the code
// given to the line of an EDI delivery order being processed.
//
// A pass that refuses writes nothing and releases what it locked; the locks of STAN_MAG of a
// written pass are released by the form as it ends.
#include <optional>
#include <utility>
#include <vector>

#include "catalog/card/card.h"
#include "catalog/card/card_form.h"
#include "catalog/card/card_internal.h"
#include "catalog/card/table_rewrite.h"
#include "catalog/catalog.h"
#include "fiscal/fiscal.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "platform/suite/classification.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/stock.h"

using namespace platform;

namespace goods::card_detail {
namespace {

// The card's fields from the form, in the order they are written.
void write_fields(CardForm& f, db::WorkArea& w) {
    auto put = [&](const char* field, const Value& v) { db::put_field(w, field, v); };
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("filt", Value(std::string(stock::kCardFilt)));
    put("material", Value(memvar::text("get_mater")));
    put("nazwa_mat", f.get_nazwa);
    put("cena", Value(e_round(memvar::num("get_cena"), 2)));
    put("magazyn", Value(memvar::num("get_mag")));
    put("czy_brut", Value(memvar::text("czy_br") == "Tak"));
    put("vat_symbol", memvar::value("_vat"));
    put("vat_symb_2", memvar::value("_vat2"));
    put("jm", f._jm);
    put("waluta", f._waluta);
    if (f.creating() && memvar::type_of("symb_grupy") == 'C')
        put("grupa", Value(memvar::text("symb_grupy")));
    // The card's quantity is the form's only where the form edits it (without price history):
    // there a change is logged. With price history the form shows the quantity less what
    // documents being edited hold, and the card keeps its own: nothing changed, nothing logged.
    if (!stock::price_history()) {
        put("ilosc", f.get_ilosc);
        stock::zap_il();
    }
    put("cena1", f.get_cena1);
    put("cena2", f.get_cena2);
    put("cena3", f.get_cena3);
    put("narzut", f.get_narzut);
    put("uwagi", f.get_uwagi);
    put("aktualny", Value(f.get_akt.as_log()));
    put("opis", f._opis);
    put("skladniki", f._skl);
    put("typ_rec", f._typ_rec);
    put("ryczalt", f._rycz);
    put(platform::suite::classified_by_pkwiu() ? "pkwiu" : "sww", f.get_sww);
    put("imp_status", Value(db::get_import(false)));
    put("stat_kwar", Value(""));
    put("minimum", f.nMin);
    put("kodpaskowy", f.cpaskowy);
    put("plu",
        Value(f.nplu.as_num() == 0 ? space(stan_mag_width("plu")) : plu_text(f.nplu.as_num())));
    put("csp_min", f._csp_min);
    put("mar_cmin", f._mar_cmin);
    put("oz_tow_gtu", f._oz_gtu);
    if (f.byly_fiski) {
        put("nazwa_fis", f.cnazwa_fis);
        put("dzial", f.cdzial);
        put("cenaspfisk", f.ccenasp);
    }
    if (f.creating()) {
        const Value blokada = orders::daj_par_zam(5);
        put("blokada", Value(blokada.is_log() ? blokada.log() : true));
        put("id_mater", Value(daj_id_new_entry()));
    }
    w.table().flush_record();
}

// Releases SKLADNIK after a recipe copy was pending.
void release_recipe_table(CardForm& f) {
    if (db::WorkArea* s = db::areas().find("skladnik")) {
        db::AreaGuard sel(s->number());
        db::_db_unlock(0);
    }
    if (!f.open_skl) db::_close_only("SKLADNIK");
}

}  // namespace

SaveOutcome save_card(CardForm& f) {
    db::WorkArea& w = stock::stan_mag();
    db::areas().select_area(w.number());
    const bool nowy = f.nowy();
    // 1-6: the checks without locks.
    if (!ok_mag(14, 59, f.zn1, false, nowy)) return SaveOutcome::refused;
    if (!ok_mag(0, 0, f.zn1, false, nowy)) return SaveOutcome::refused;
    if (!ok_nazw_mat(f.get_nazwa)) return SaveOutcome::refused;
    if (!ok_wal(f.edycja_mat, f._waluta, f.old_waluta, false, f.get_akt))
        return SaveOutcome::refused;
    if (!ok_kod_pas(f.cpaskowy, !f.edycja_mat, memvar::text("get_mater")))
        return SaveOutcome::refused;
    if (!ok_pkwiu(f.get_sww, memvar::value("_vat"))) return SaveOutcome::refused;
    db::areas().select_area(w.number());
    w.go_to(f.rekord_);
    // 7: a changed purchase price of an edited card, for every card of the code?
    f.zm_cen = false;
    const double stored_price = stock::stanmag_cena();
    if (f.edycja_mat && memvar::num("get_cena") != stored_price && stored_price != 0)
        f.zm_cen =
            tk::decyzja(false, Value("Czy zmienic` ceny dla wszystkich towaro`w o tym skro`cie ?"),
                        0, 0, Value::array(Array{Value("Byl`a zmiana ceny zakupu !")}));
    // 8: the recipe of a copy or a new warehouse.
    f.open_skl = false;
    bool recipe_copy = false;
    if (stock::price_history() && (f.lOld2New || f.bylo_f6) && !alltrim(f._skl.as_str()).empty()) {
        const bool yes = tk::decyzja(
            true,
            Value(f.bylo_f6 ? "Czy ma byc` przeniesiony jako receptura ?"
                            : "Czy nowy ma tex` byc` receptura` ?"),
            0, 0, Value::array(Array{Value("Wybrany przedmiot obrotu jest  receptura` !")}));
        if (yes) {
            f.open_skl = db::_test_open("SKLADNIK");
            if (!f.open_skl && !db::_open_set("SKLADNIK", "S")) return SaveOutcome::refused;
            db::AreaGuard sel(area("skladnik").number());
            if (!db::_file_lock()) {
                if (!f.open_skl) db::_close_only("SKLADNIK");
                db::areas().select_area(w.number());
                return SaveOutcome::abandoned;
            }
            recipe_copy = true;
        } else {
            f._skl = Value(space(10));
        }
    }
    // 9: the whole table.
    db::areas().select_area(w.number());
    if (!db::_file_lock()) {
        if (recipe_copy) release_recipe_table(f);
        db::areas().select_area(w.number());
        return SaveOutcome::refused;
    }
    // 10-11: the decisive checks under the lock, then the record.
    const int mag = static_cast<int>(memvar::num("get_mag"));
    bool ok = ok_mag(0, 0, f.zn1, false, f.bylo_f6 || nowy);
    db::areas().select_area(w.number());
    w.go_to(f.rekord_);
    ok = ok && unikalne(f.nplu.as_num(), f.byly_fiski ? f.cnazwa_fis : Value(), f.rekord_,
                        f.edycja_mat, f.byly_fiski, mag);
    ok = ok && ok_kod_pas(f.cpaskowy, !f.edycja_mat, memvar::text("get_mater"));
    db::areas().select_area(w.number());
    w.go_to(f.rekord_);
    // A new card is held, under the lock of the whole table, until its fields are in, and
    // reaches the file whole in one write: a station killed between the append and the write
    // of its fields would leave a blank card standing in the goods register.
    std::optional<db::Table::WriteBatch> whole;
    // A card taken to a new warehouse is the same goods item there: what the form does not show
    // of it comes across from the card it is made from (its quantities start at 0).
    std::vector<std::pair<const char*, Value>> carried;
    if (ok && f.bylo_f6)
        for (const char* n : stock::kKeptInAnotherWarehouse)
            if (w.field_index(n) >= 0) carried.emplace_back(n, db::field_value(w, n));
    if (ok && f.creating()) {
        whole.emplace(w.table(), true);
        ok = db::_appe_blan(false);
    }
    if (!ok) {
        if (recipe_copy) release_recipe_table(f);
        db::areas().select_area(w.number());
        db::_db_unlock(0);
        w.go_to(f.rekord_);
        return SaveOutcome::refused;
    }
    // A purchase price edited without price history: the rows that name the card (and the
    // other cards of the code, when asked) by its price follow it, so their tables are locked
    // and the change recorded before the card is written. A first price set on a card at 0.00
    // (a service) takes its rows along too: left at 0.00 they would name no card; only the
    // question and the log line belong to a price that was set before.
    const double new_price = e_round(memvar::num("get_cena"), 2);
    const bool price_edit = !stock::price_history() && f.edycja_mat && stored_price != new_price;
    PriceEditGuard reprice;
    if (price_edit) {
        w.go_to(f.rekord_);
        PriceChange c;
        c.code = ftext(w, "material");
        c.old_price = stored_price;
        c.new_price = new_price;
        if (!reprice.begin(std::move(c), f.rekord_, ftext(w, "grupa"), f.zm_cen)) {
            db::areas().select_area(w.number());
            db::_db_unlock(0);
            w.go_to(f.rekord_);
            return SaveOutcome::refused;
        }
        db::areas().select_area(w.number());
        w.go_to(f.rekord_);
    }
    const uint32_t target = w.recno();
    // 12: the recipe under a new number.
    if (recipe_copy) {
        std::string skl = f._skl.as_str();
        if (!stock::skl_rec_przep(skl))
            tk::kom3(Value("Przedmiot obrotu nie zostanie przepisany jako receptura !"), 0, 0, 3);
        f._skl = Value(padr(skl, 10));
        release_recipe_table(f);
        db::areas().select_area(w.number());
        w.go_to(target);
    }
    // 13: the fiscal name as the first device takes it.
    if (db::WorkArea* urz = db::areas().find("fisk_urz")) {
        if (!urz->eof() && left(ftext(*urz, "kodslo"), 3) == "  1" && f.znaki_fisk)
            f.cnazwa_fis = Value(
                padr(fiscal::cutchrcsf(rtrim(f.cnazwa_fis.as_str())), stan_mag_width("nazwa_fis")));
        if (!f.otw_fisk_urz) {
            db::_close_only("FISK_URZ");
        } else {
            urz->set_order(f.f_order);
            urz->go_to(f.f_recno);
        }
    }
    db::areas().select_area(w.number());
    w.go_to(target);
    // 14: the card.
    write_fields(f, w);
    for (const auto& [n, v] : carried) db::put_field(w, n, v);
    w.table().flush_record();
    if (whole) whole->end();
    // 15: the purchase price of an edited card without price history, logged, and carried to
    // the rows naming the card (and to the other cards of the code when asked).
    if (price_edit) {
        if (stored_price != 0)
            fs::raport(6001, "\"" + padr(memvar::text("get_mater"), 13) + "\" cena" +
                                 alltrim(str(new_price, 13, 2)));
        reprice.complete();
        db::areas().select_area(w.number());
        w.set_order(f.zn1);
        w.go_to(f.rekord_);
    }
    // 16: the line of an EDI delivery order.
    // Only the item the goods search is resolving: a card saved while the document made from an
    // order is edited names no order item's goods.
    if (const uint32_t item = orders::delord_item_resolved(); item != 0 && orders::czy_delord()) {
        if (db::WorkArea* d = db::areas().find("delpoz")) {
            db::AreaGuard sel(d->number());
            const uint32_t here = d->recno();
            d->go_to(item);
            if (!d->eof() && db::_rec_lock()) {
                db::put_field(*d, "material", Value(memvar::text("get_mater")));
                d->table().flush_record();
                db::_db_unlock(1);
            }
            d->go_to(here);
        }
    }
    db::areas().select_area(w.number());
    w.go_to(target);
    return SaveOutcome::written;
}

}  // namespace goods::card_detail
