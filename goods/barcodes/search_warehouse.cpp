// The warehouse the barcode search looks in (sp_mag_szu: -1 every warehouse of the branch, else
// one warehouse number): the small screen on which the operator changes it during work
// (SET_MAG_SZUK), over the list of choices of TAB_MAG_SZ (goods/warehouses.h). A confirmed choice
// is saved at once with the other program parameters of the enterprise and branch; Esc changes
// nothing.
#include <string>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/suite/params.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

void set_mag_szuk() {
    const Value colours = term::k_set_zestaw(Value(38));
    const Value old_key = term::setkey(term::K_F2, Value());
    const int wiersz = 3, il_opcji = 1;
    int nMagWybr = 1;
    Array rows;
    for (const std::string& r : tab_mag_sz(memvar::value("sp_mag_szu"), nMagWybr))
        rows.emplace_back(r);
    const Value list = Value::array(std::move(rows));
    const std::string all = list.at(1).str();
    term::clear_keyboard();
    {
        tk::WindowGuard window(tk::_rozwin(-2, wiersz - 1, 3, wiersz + il_opcji + 1, 75,
                                           " Ustaw parametr ", Value(38)));
        Value were = Value::array(0);
        const std::string label =
            tk::_len("Magazyn przeszukiwania czytnikiem kodo`w kreskowych:", 1, were);
        term::devpos(wiersz + 1, 5);
        term::devout(label);
        tk::StatlineGuard help(
            "F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,"
            "Ctrl_W/Esc-Wyjs`cie");
        const int col = 5 + static_cast<int>(were.at(1).as_num());
        Value choice(static_cast<double>(nMagWybr));
        int opcja = 1;
        for (;;) {
            if (opcja == 1) tk::wybor_op(wiersz + 1, col, choice, list);
            if (tk::inc_opcje(opcja, il_opcji, 3)) break;
        }
        if (term::lastkey() != term::K_ESC) {
            const int at = static_cast<int>(choice.as_num());
            const std::string chosen =
                at >= 1 && at <= static_cast<int>(list.arr().size()) ? list.at(at).str() : all;
            memvar::assign("sp_mag_szu", Value(chosen == all ? -1.0 : val(chosen), 3, 0));
            suite::save_sp(suite::przeds(), suite::zaklad());
        }
    }
    term::setkey(term::K_F2, old_key);
    term::k_set_zestaw(colours);
}

namespace {

const expr::Registrar reg_set_mag_szuk("SET_MAG_SZUK", [](expr::Args&) {
    set_mag_szuk();
    return Value(true);
});

}  // namespace

}  // namespace goods
