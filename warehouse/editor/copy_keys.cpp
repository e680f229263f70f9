// The keys of the item browse that bring items from outside: a scanned barcode (an issue item
// over the lots, a receipt item with the default quantity, or the item form on the goods), the
// scanner's search warehouse (Ctrl-Z), the collector report (Ctrl-K), items copied from a
// purchase or an internal receipt into an internal issue (F7, Alt-F7), from orders into a
// purchase (Alt-F7), an order filled with goods below their limits (Ctrl-F7) and a substitute
// for the current goods (Ctrl-Y).
#include <string>

#include "documents/device_hooks.h"
#include "documents/documents.h"
#include "documents/userfields.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "stock/records/records.h"
#include "stock/stock.h"
#include "warehouse/editor/editor.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

bool scanner_on() {
    const int kres = static_cast<int>(mv::num("sp_cz_kres"));
    return !mv::log("sp_ceny") && (kres == 1 || kres == 4);
}

void redisplay(tk::TBrowse& b) {
    db::areas().select_area(tymczas().number());
    tk::after(b);
}

// The goods of a scanned code made an item as the operation code wants it.
void scanned(const std::string& code, tk::TBrowse& b) {
    Value mat, mag, cena;
    if (goods::ustaw_towar(code, mat, mag, cena, "z", mv::value("spr_upr_08"), true)) {
        const std::string op = operation();
        const std::string m = mat.as_str();
        const double w = mag.as_num();
        bool added = false;
        if ((op == "1" || (op == "8" && mv::log("ob_mm_magi"))) && mv::log("sp_mm_fifo")) {
            added = ins_poz1(m, w);
        } else if (op == "3" && mv::num("sp_pw_ile") > 0) {
            added = (mv::log("spr_upr_08") && ins_poz_pw(m, w)) ||
                    ins_poz(m, w, mv::num("sp_pw_ile"));
        } else {
            added = ins_poz(m, w);
        }
        wysw_sumy(true);
        if (added) {
            db::areas().select_area(tymczas().number());
            tk::after_added(b);
        } else {
            redisplay(b);
        }
    }
    term::clear_keyboard();
}

}  // namespace

bool copy_key(int key, tk::TBrowse& b) {
    const std::string op = operation();
    const bool ceny = mv::log("sp_ceny");
    if (scanner_on()) {
        std::string code;
        if (goods::kod_z_czyt(code)) {
            scanned(code, b);
            return true;
        }
    }
    switch (key) {
        case 26:  // Ctrl-Z
            if (!scanner_on() || (mv::log("ob_mm_magi") && op == "8")) return false;
            goods::set_mag_szuk();
            return true;
        case 11:  // Ctrl-K
            if (ceny || mv::num("nKolektor") <= 0 || !code_in(op, "134")) return false;
            documents::above::kl_rap_kop();
            return true;
        case -6:     // F7
        case -36: {  // Alt-F7
            if (op == "1" && !ceny) {
                if (documents::moj_eof() != 0) {
                    tk::kom3(Value("Operacja kopiowania mox`liwa tylko przed wprowadzeniem "
                                   "pozycji !"),
                             0, 0, 3);
                    return true;
                }
                const int status = key == -6 ? 3 : 5;
                Value odn, dok, nr;
                if (!documents::switch_(mv::value("_kontrahent"), odn, dok, nr, status))
                    return true;
                bool rec = false;
                documents::above::wpisz_pztke(odn, dok, nr, rec, status == 5 ? Value(5) : Value());
                if (status == 5) {
                    mv::assign("s_doki", Value(mv::text("s_doki") + "?" + odn.as_str()));
                    documents::zap_dod_dane(false, Value(), odn);
                }
                if (rec && !mv::log("jest_tym_rec"))
                    mv::assign("jest_tym_rec", Value(zrob_tym_rec()));
                wysw_sumy(true);
                redisplay(b);
                return true;
            }
            if (key == -36 && op == "4" && !mv::log("lZamow")) {
                Value odn, dok, nr;
                if (!documents::switch_(mv::value("_kontrahent"), odn, dok, nr, 4,
                                        mv::text("s_doki")))
                    return true;
                mv::assign("s_doki", Value(mv::text("s_doki") + "?" + odn.as_str()));
                documents::above::wpisz_oferte(odn, dok, nr, 4);
                wysw_sumy(true);
                redisplay(b);
                return true;
            }
            return false;
        }
        case -26:  // Ctrl-F7
            if (op != "4" || !mv::log("lZamow")) return false;
            orders::tow_kontr0(mv::text("_kontrahent"));
            wysw_sumy(true);
            redisplay(b);
            return true;
        case 25: {  // Ctrl-Y
            if (ceny || mv::log("czy_edycja") || op != "4") return false;
            db::WorkArea& t = tymczas();
            const std::string material = db::field_text(t, "material");
            const int magazyn = static_cast<int>(db::field_num(t, "magazyn"));
            const double cena = stock::stanmag_cena(db::field_num(t, "cena"));
            const uint32_t records = stock::stan_mag().table().record_count();
            if (goods::wpr_zam_zak()) {
                // The substitute's lot the swap appended is the editing's, as a booking's is.
                stock::remember_lot_appended_since(
                    records, db::field_text(t, "material"),
                    static_cast<int>(db::field_num(t, "magazyn")),
                    stock::stanmag_cena(db::field_num(t, "cena")));
                // The swapped goods' lot this editing appended goes, as for a deleted line.
                if (db::field_text(t, "material") != material ||
                    db::field_num(t, "magazyn") != magazyn ||
                    stock::stanmag_cena(db::field_num(t, "cena")) != cena)
                    drop_item_lots_if_unheld(t, op, material, magazyn, magazyn, cena);
                wysw_sumy(true);  // the line swapped has its own value now
                redisplay(b);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace warehouse
