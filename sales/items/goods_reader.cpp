// TOW2TYMCZ: one unit of a goods item read by a barcode reader put on the current line.
#include "sales/items/goods_reader.h"

#include "goods/goods.h"
#include "goods/hooks.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/sales.h"
#include "stock/stock.h"

namespace documents {

using platform::Value;
namespace db = platform::db;

// The stock card is looked up before anything is written, so a false result leaves the document's
// line as it was. Once the card is found the result is true even if the quantity check then turns
// the unit down, so true does not mean that the quantity rose.
bool tow2tymcz(const Value& mat, const Value& mag, const Value& cena_sp, Value& gtu) {
    namespace mv = platform::memvar;
    db::WorkArea* t = db::areas().find("tymczas");
    db::WorkArea& m = stock::stan_mag();
    if (!t) return false;
    // The order change and the seek below move the stock table, so its order and record are kept
    // for the caller on every way out.
    db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
    // The search keys hold the goods code at a fixed width of 13: "ABC" is followed by ten spaces.
    // The message for a missing card trims it again.
    const std::string material = platform::padr(mat.as_str(), 13);
    const int magazyn = static_cast<int>(mag.as_num());
    // With price history the goods have one card per warehouse, at price 0; without it a card
    // per purchase price, of which the first serves.
    bool card = false;
    if (stock::price_history()) {
        m.set_order(stock::kOrderGoodsPriceWh);
        card = m.seek(Value(stock::card_key(material, 0.0, magazyn)));
    } else {
        m.set_order(stock::kOrderGoodsWh);
        card = m.seek(Value(stock::goods_wh_key(stock::kCardFilt, material, magazyn)));
    }
    if (!card) {
        platform::tk::kom3(
            Value::array(
                {Value("Brak towaru: \"" + platform::text::_p(platform::alltrim(material)) +
                       "\" w magazynie: \"" + platform::alltrim(platform::str(magazyn, 3)) + "\""),
                 Value("Pozycja nie zostal`a wl`a`czona do dokumentu !")}),
            0, 0, 3);
        return false;
    }
    // The sales routines below are given no table, so the document's work table is made the
    // current area for them until the function returns.
    db::AreaGuard on_line(t->number());
    // A line that already has a goods code keeps its price, discount and VAT data, and only its
    // quantity changes. Its code is not compared with the one read, so the caller must stand on
    // the right line.
    if (platform::alltrim(db::field_text(*t, "material")).empty()) {
        const std::string eksport = mv::text("_czy_export");
        const std::string card_vat = db::field_text(m, "vat_symbol");
        const double cena = cena_sp.as_num();
        const double bon = mv::num("_bon_proc");
        db::put_field(*t, "magazyn", Value(magazyn));
        db::put_field(*t, "material", Value(material));
        db::put_field(*t, "old_ilosc", Value(0.0));
        db::put_field(*t, "cena_sp", Value(cena));
        db::put_field(*t, "bon_proc", Value(bon));
        for (const char* f : {"ryczalt", "grupa", "czy_brut", "nazwa_mat", "jm", "rezerwacja"})
            db::put_field(*t, f, db::field_value(m, f));
        // The export flag overrides the card's symbol: "T" gives J and "W" gives E. old_vat below
        // ignores the flag, so a card with A on a "T" document gets vat_symbol J and old_vat A
        // while p_vat is on.
        db::put_field(*t, "vat_symbol",
                      Value(eksport == "T"   ? "J"
                            : eksport == "W" ? "E"
                                             : card_vat));
        db::put_field(*t, "old_vat", Value(mv::log("p_vat") ? card_vat : std::string("E")));
        // The discount is rounded before it is subtracted: 15% of 9.99 is 1.4985, rounded to 1.50,
        // which leaves 8.49.
        db::put_field(*t, "cena_pobon", Value(cena - platform::e_round(bon / 100 * cena, 2)));
        db::put_field(*t, "czy_recep",
                      Value(!mv::log("sp_ceny") &&
                            !platform::alltrim(db::field_text(m, "skladniki")).empty() &&
                            db::field_num(m, "typ_rec") == 2));
    }
    if (!mv::log("sp_cz_dop")) {
        // The new quantity must be on the line before s_ok_ilosc runs, since its argument is only
        // the former quantity, here 0.
        db::put_field(*t, "ilosc", Value(1.0));
        if (sales::s_ok_ilosc(0)) {
            sales::record_line_values();
            sales::_oblicz(Value(6));
        } else {
            sales::zer_rek_tym();
        }
    } else {
        double one = 1;
        if (sales::ok_il_t(one)) {
            // The values are recorded while ilosc still holds the old quantity, so the totals can
            // be corrected by the difference when the line is valued again.
            sales::record_line_values();
            const double ilosc = db::field_num(*t, "ilosc") + 1;
            db::put_field(*t, "ilosc", Value(ilosc));
            // czy_opak may not be declared at all, so it is looked up by pointer and its type
            // tested before use. The packaging gets the quantity before and after, such as 3 and
            // 4.
            const Value* opak = mv::find("czy_opak");
            if (opak && opak->is_log() && opak->log())
                packaging::op_zdj_zw(ilosc - 1, ilosc, false, mv::log("_czy_vat"),
                                     Value(!mv::log("czy_kasa")), false);
            sales::_oblicz(Value(5));
        }
    }
    if (gtu.is_char()) goods::above::dod_tow_gtu(Value(), Value(), Value(), gtu);
    return true;
}

}  // namespace documents
