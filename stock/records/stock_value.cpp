// MAG_WART: the value of one goods item's stock in one warehouse at purchase prices and at
// the three sale prices, as stored, as their net or gross counterparts, and with the card's
// markup. Read only; the selected work area, the order and the record come back.
#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

using namespace platform;

namespace stock {
namespace {

using detail::Rec;

constexpr int kSet = 38;
constexpr const char* kPicture = "9 999 999 999.99";

// The purchase value: the analytic records' quantities at their prices with price history,
// the card's quantity at its price without.
double purchase_value(db::WorkArea& w, std::string_view material, int magazyn) {
    Rec r(w);
    if (!price_history()) return r.num("ilosc") * stanmag_cena();
    tk::WindowGuard note(tk::kom4(Value("wyszukiwanie danych ...")));
    detail::DeletedHidden hidden;
    // The list's filter (goods in stock) hides the lots below zero: every lot counts.
    detail::WholeTable whole(w);
    db::KeepArea back(&w, db::KeepArea::kOrderRecord);
    w.set_order(kOrderGoodsWh);
    double sum = 0;
    for (w.seek(Value(goods_wh_key(kAnalyticFilt, material, magazyn)));
         detail::is_record_of(r, kAnalyticFilt, material, magazyn); w.skip(1))
        sum += r.num("ilosc") * stanmag_cena();
    return sum;
}

}  // namespace

void mag_wart() {
    db::WorkArea& w = stan_mag();
    const int selected = db::areas().current_area();
    Rec r(w);
    const std::string material = r.text("material");
    const int magazyn = static_cast<int>(r.num("magazyn"));
    tk::ColourSetGuard colours{Value(kSet)};
    const uint8_t bold = term::pair_attr(kSet, 2);
    const uint8_t norm = term::pair_attr(kSet, 1);
    db::areas().select_area(w.number());
    const double wg_cen_zak = purchase_value(w, material, magazyn);

    const double ilosc = r.num("ilosc");
    const bool brutto = r.log("czy_brut");
    const double narzut = r.num("narzut");
    double sale[3], counter[3];
    for (int i = 0; i < 3; ++i) {
        sale[i] = r.num("cena" + std::to_string(i + 1));
        counter[i] =
            documents::csp_obl(sale[i], Value(brutto ? "n" : "b"), Value(true), Value(brutto));
    }

    tk::WindowGuard win(
        tk::_rozwin(2, 2, 1, 10, 78, "Wartos`ciowy stan towaru na magazynie wg", Value(kSet)));
    auto value = [](double v) { return transform(Value(v), kPicture); };
    term::put_text(3, 2, "Ceny zakupu: ", norm);
    term::put_text(
        3, 15, suite::spr_upraw("042", "f", "") ? value(wg_cen_zak) : std::string(16, '*'), bold);
    term::put_text(4, 2, "Cen bez narzutu:", norm);
    term::put_text(7, 2, "Cen z narzutem:", norm);
    const char* labels[3] = {"1: ", "2:  ", "3:   "};
    auto row = [&](int at, const std::string& caption, const double prices[3], double markup) {
        term::put_text(at, 2, caption, norm);
        int col = 2 + static_cast<int>(caption.size());
        for (int i = 0; i < 3; ++i) {
            col += 2;
            term::put_text(at, col, labels[i], norm);
            col += static_cast<int>(std::string_view(labels[i]).size());
            const std::string v = value(ilosc * (prices[i] + prices[i] * markup / 100));
            term::put_text(at, col, v, bold);
            col += static_cast<int>(v.size());
        }
    };
    const std::string other = brutto ? "Netta   " : "Brutta  ";
    row(5, "Ceny sp.", sale, 0);
    row(6, other, counter, 0);
    row(8, "Ceny sp.", sale, narzut);
    row(9, other, counter, narzut);
    {
        tk::StatlineGuard help("Nacis`nij dowolny klawisz ...");
        term::inkey(0);
    }
    win.close();
    db::areas().select_area(selected);
}

}  // namespace stock
