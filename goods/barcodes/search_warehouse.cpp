// The warehouse the barcode search looks in (sp_mag_szu: -1 every warehouse of the branch, else
// one warehouse number): the list of choices (TAB_MAG_SZ) and the small screen on which the
// operator changes it during work (SET_MAG_SZUK). A confirmed choice is saved at once with the
// other program parameters of the enterprise and branch; Esc changes nothing.
#include <string>

#include "goods/barcodes/search_warehouse.h"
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
namespace {

constexpr const char* kAll = " Wszystkie ";

std::string element(double magazyn) {
    return padl(str(magazyn, 3, 0) + " ", 11);
}

}  // namespace

Value tab_mag_sz(double ss_mag_szuk, int& nMagWybr) {
    Value list = Value::array({Value(kAll)});
    const bool opened = !db::_test_open("ID_MAGAZ") && db::_open_set("ID_MAGAZ", "S");
    if (db::WorkArea* w = db::areas().find("id_magaz")) {
        db::KeepArea keep(w, db::KeepArea::kAll);
        const std::string prefix = suite::przeds() + suite::zaklad();
        const Value key(text::_pl(prefix));
        db::cmx_set_scope(*w, 0, key);
        db::cmx_set_scope(*w, 1, key);
        for (w->go_top(); !w->eof() && db::field_text(*w, "przeds") == suite::przeds() &&
                          db::field_text(*w, "zaklad") == suite::zaklad();
             w->skip(1))
            list.arr().push_back(Value(element(db::field_num(*w, "magazyn"))));
        db::cmx_set_scope(*w, 0, Value());
        db::cmx_set_scope(*w, 1, Value());
    }
    if (opened) db::_close_set("ID_MAGAZ");
    nMagWybr = 1;
    const std::string wanted = element(ss_mag_szuk);
    for (size_t i = 1; i < list.arr().size(); ++i)
        if (list.arr()[i].str() == wanted) nMagWybr = static_cast<int>(i) + 1;
    return list;
}

void set_mag_szuk() {
    const Value colours = term::k_set_zestaw(Value(38));
    const Value old_key = term::setkey(term::K_F2, Value());
    const int wiersz = 3, il_opcji = 1;
    int nMagWybr = 1;
    const Value list = tab_mag_sz(memvar::num("sp_mag_szu"), nMagWybr);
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
                at >= 1 && at <= static_cast<int>(list.arr().size()) ? list.at(at).str() : kAll;
            memvar::assign("sp_mag_szu", Value(chosen == kAll ? -1.0 : val(chosen), 3, 0));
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
const expr::Registrar reg_tab_mag_sz("TAB_MAG_SZ", [](expr::Args& a) {
    int n = 1;
    Value list = tab_mag_sz(a[0].as_num(), n);
    a[1] = Value(static_cast<double>(n));
    return list;
});

}  // namespace

}  // namespace goods
