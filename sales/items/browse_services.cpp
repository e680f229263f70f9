// Services of the item browse: whether the work table holds no goods yet, the refusal of a stock
// record whose line was deleted during this edit, the move of the cursor to the next field after
// a line edit, and the common exit of the goods-field check.
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "sales/items/items.h"

using namespace platform;

namespace sales {

bool pusty_tymr1() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return true;
    const uint32_t was = t->eof() ? 0 : t->recno();
    t->go_top();
    if (t->eof() || alltrim(db::field_text(*t, "material")).empty()) return true;
    if (was)
        t->go_to(was);
    else
        t->go_bottom(), t->skip(1);
    return false;
}

bool szuk_kas(std::string_view mat, std::string_view cen, std::string_view mag) {
    constexpr size_t kEntry = 29;
    const std::string kasowane = memvar::text("kasowane");
    const bool price_counts = memvar::log("sp_ceny");
    for (size_t i = 0; i + kEntry <= kasowane.size(); i += kEntry) {
        const std::string_view e(kasowane.data() + i, kEntry);
        if (e.substr(0, 13) == mat && (!price_counts || e.substr(13, 13) == cen) &&
            e.substr(26, 3) == mag) {
            tk::kom3(Value::array({Value("Ten towar byl` jux` wykasoway."),
                                   Value("Jes`li chcesz go przywro`cic` nacis`nij Esc i anuluj "
                                         "zmiany.")}),
                     0, 0, 3);
            return false;
        }
    }
    return true;
}

// Moves the cursor to where editing goes on. Past the rate column the line ends: the cursor goes
// back to the first column of the next line from the browse's last column and from the columns
// the line editor never opens on Enter (the tax amount, and the gross value outside the fuel
// mode, with a VAT register); the discount percent, once given, leaves no price after discount to
// type and ends the line too. Every Enter so moves the cursor, none is spent on a column that
// refuses it. On a price correction (a discount or a price rise), whose lines take only a price
// or a discount, Enter on a column before the price goes to the price, never past it onto the
// discount, so that a price typed next is a price.
bool gdzie_(tk::TBrowse& b) {
    if (memvar::log("czy_przekroczony")) return true;
    db::WorkArea* t = db::areas().find("tymczas");
    auto right = [&b](int n) {
        for (int i = 0; i < n; ++i) b.right();
    };
    auto num = [t](const char* f) { return t && !t->eof() ? db::field_num(*t, f) : 0.0; };
    const int col = b.col_pos();
    const int mode = static_cast<int>(memvar::num("_faktura"));
    if ((mode == 12 || mode == 13) && col >= 2 && col < 6) {
        right(6 - col);
        return true;
    }
    bool line_done = false;
    switch (col) {
        case 1:
        case 3:
        case 4:
        case 11:
            right(1);
            break;
        case 8:
            if (num("bon_proc") != 0)
                line_done = true;
            else
                right(1);
            break;
        case 2:
            if (t && !t->eof() && !alltrim(db::field_text(*t, "material")).empty()) {
                if (memvar::log("sp_paliwa") && num("cena_sp") != 0)
                    right(memvar::log("p_vat") ? 11 : 8);
                else
                    right(3);
            }
            break;
        case 5:
            if (num("ilosc") != 0) right(num("cena_sp") != 0 ? 3 : 1);
            break;
        case 6:
            if (num("cena_sp") != 0) right(num("wart_obl") != 0 ? 2 : 1);
            break;
        case 9:
            right(3);
            break;
        default:
            line_done = col == b.col_count();
            break;
    }
    const int now = b.col_pos();
    if (now > 11 && memvar::log("p_vat") && (now == 12 || (now == 13 && !memvar::log("sp_paliwa"))))
        line_done = true;
    if (line_done) {
        for (int i = 0; i < now - 1; ++i) b.left();
        b.down();
        tk::after(b);
    }
    return true;
}

bool koncowka(int area, int kursor) {
    db::areas().select_area(area);
    tk::statline(memvar::text("tekst_st"));
    term::setcursor(kursor);
    return true;
}

namespace {

const expr::Registrar reg_pusty_tymr1("PUSTY_TYMR1",
                                      [](expr::Args&) { return Value(pusty_tymr1()); });
const expr::Registrar reg_szuk_kas("SZUK_KAS", [](expr::Args& a) {
    return Value(szuk_kas(a[0].as_str(), a[1].as_str(), a[2].as_str()));
});
const expr::Registrar reg_gdzie("GDZIE_", [](expr::Args& a) {
    tk::TBrowse* b = tk::as_browse(a[0]);
    if (!b) throw RuntimeError("GDZIE_", "argument error: a browse expected");
    return Value(gdzie_(*b));
});
const expr::Registrar reg_koncowka("KONCOWKA", [](expr::Args& a) {
    return Value(koncowka(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num())));
});

}  // namespace
}  // namespace sales
