// _DEL_POZ: the deletion of the current item of the warehouse document under edit. Before the
// row goes, the quantities the item took off stock while the document was edited are brought
// in line with its quantity falling to zero: on its warehouse, on both warehouses of a move, on
// the components of a recipe item. A release that fails keeps the item; a half-done move is
// taken back. Then the linked packaging follows, the row is marked deleted and the totals are
// redrawn.
#include <string>

#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"
#include "stock/records/records.h"
#include "stock/stock.h"
#include "warehouse/editor/editor.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::rtrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {

// The two advice texts for a recipe whose taken-off quantities could not be put right.
void recipe_advice(const char* line2) {
    tk::kom3(
        Value::array({Value("Jes`li chcesz x`eby kontrola stano`w byl`a poprawna"), Value(line2),
                      Value("i wykonaj: \"Zerowanie ilos`ci zdje`tych z magazynu\" !")}),
        0, 0, 4);
}

// The whole STAN_MAG table locked for the components of a recipe, given back on every exit.
class StockTableLock {
  public:
    StockTableLock() {
        db::WorkArea* s = db::areas().find("stan_mag");
        if (!s) return;
        const int area = db::areas().current_area();
        db::areas().select_area(s->number());
        locked_ = db::_file_lock();
        db::areas().select_area(area);
    }
    ~StockTableLock() {
        if (!locked_) return;
        db::WorkArea* s = db::areas().find("stan_mag");
        const int area = db::areas().current_area();
        db::areas().select_area(s->number());
        db::_db_unlock(0);
        db::areas().select_area(area);
    }
    bool locked() const { return locked_; }

  private:
    bool locked_ = false;
};

// Deletes the lot of goods, warehouse and price this editing appended unless a live item of the
// work table books on it too; the work table's record is kept.
void drop_lot_if_unheld(db::WorkArea& t, const std::string& material, int magazyn, double cena) {
    const uint32_t at = t.recno();
    bool held = false;
    for (t.go_top(); !t.eof() && !held; t.skip(1)) {
        if (t.table().deleted()) continue;
        const bool same_goods = db::field_text(t, "material") == material &&
                                stock::stanmag_cena(db::field_num(t, "cena")) == cena;
        held = same_goods && (db::field_num(t, "magazyn") == magazyn ||
                              (t.field_index("mag_new") >= 0 &&
                               db::field_num(t, "mag_new") == magazyn));
    }
    t.go_to(at);
    if (!held) stock::drop_lot_made_while_editing(material, magazyn, cena);
}

}  // namespace

void drop_item_lots_if_unheld(db::WorkArea& t, const std::string& code,
                              const std::string& material, int magazyn, int mag_new, double cena) {
    if (code == "5a" || code == "5b" || code == "5c") return;
    drop_lot_if_unheld(t, material, magazyn, cena);
    if (code == "8") drop_lot_if_unheld(t, material, mag_new, cena);
}

bool _del_poz() {
    db::WorkArea& t = tymczas();
    const std::string code = operation();
    const std::string material = db::field_text(t, "material");
    const int magazyn = static_cast<int>(db::field_num(t, "magazyn"));
    // A price correction holds off its lot only the part of its quantity the lot moves.
    const double il = db::field_num(t, code == "5a" || code == "5b" ? "il_analit" : "ilosc");
    const double old_il = db::field_num(t, "old_ilosc");
    const double cena = stock::stanmag_cena(db::field_num(t, "cena"));
    const bool recep = db::field_value(t, "czy_recep").as_log();
    auto release = [&](const std::string& movement, int kind, double price,
                       std::optional<int> mag_new = std::nullopt, bool zm_ceny = false) {
        stock::ZdjZapiszArgs a;
        a.cOperacja = movement;
        a.nOperKier = kind;
        a.cMater = material;
        a.nMag = magazyn;
        a.nCena = price;
        a.nilPocz = old_il;
        a.nilStara = old_il;
        a.nilNowa = il;
        a.lLock = true;
        a.nMagNew = mag_new;
        a.lCzyZmCeny = zm_ceny;
        a.lSemafor = true;
        return stock::zdj_zapisz(a);
    };
    if (code == "5c") {
    } else if (code == "5a" || code == "5b") {
        if (!release("rozchod_wew", 3, db::field_num(t, "old_cena"), std::nullopt, true))
            return false;
    } else if (code == "8") {
        if (!release("rozchod_wew", 3, cena)) return false;
        if (!release("przychod", 3, cena, static_cast<int>(db::field_num(t, "mag_new")))) {
            release("rozchod_wew", 4, cena);
            return false;
        }
    } else {
        if (code == "1" && mv::log("czy_edycja") && recep && !ok_skl_ww(recep)) return false;
        const bool components = (code == "1" || code == "3") && recep;
        const std::string movement = code == "3" ? "rozchod_wew" : "przychod";
        const std::string nr = platform::str(static_cast<double>(t.recno()), 5);
        auto components_call = [&](int kind, bool an_ost_ed) {
            stock::ZdjZerujArgs z;
            z.cOperacja = movement;
            z.nOperKier = kind;
            z.cNrPozGl = nr;
            z.cRecMat = material;
            z.nRecMag = magazyn;
            z.lAnOstEd = an_ost_ed;
            return stock::zdj_zeruj(z);
        };
        if (components) {
            StockTableLock lock;
            if (!lock.locked()) return false;
            if (!components_call(3, false)) {
                recipe_advice("Przejdz` do NARZEDZIA/STANY MAGAZYNOWE/ZEROWANIE ZDJE`TYCH");
                return false;
            }
        }
        if (!mv::log("lZamow") && !release(mv::text("_typ"), 3, cena)) {
            if (components) {
                StockTableLock lock;
                if (!lock.locked() || !components_call(4, true))
                    recipe_advice(
                        "Przejdz` do opcji NARZE`DZIA/STANY MAGAZYNOWE/ZEROWANIE ZDJETYCH");
            }
            return false;
        }
    }
    db::areas().select_area(t.number());
    packaging::op_zdj_zw(il, 0, true, true, Value(), true);
    t.delete_record();
    // A lot the item's booking appended (a new price) and no other item holds goes with it.
    drop_item_lots_if_unheld(t, code, material, magazyn,
                             static_cast<int>(db::field_num(t, "mag_new")), cena);
    wysw_sumy(true);
    return true;
}

namespace {
const platform::expr::Registrar reg_del_poz("_DEL_POZ", [](platform::expr::Args&) {
    return Value(_del_poz());
});
}  // namespace

}  // namespace warehouse
