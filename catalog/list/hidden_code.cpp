// The search of a goods card by its hidden short code (DAJ_UKRTOW): the operator types the
// rest of a code that begins with "XXX", the suite resolves it to a goods code, and STAN_MAG is
// put on the first goods card of that code in order 2 (lowest price, then lowest warehouse).
// It changes no data; a failed search leaves STAN_MAG where and in the order it stood.
#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/not_built.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

bool daj_ukrtow() {
    tk::WindowGuard okno(
        tk::_rozwin(-2, 10, 20, 13, 57, "Wprowadz` ukryty skro`t towaru", Value(38)));
    tk::ColourSetGuard colours{Value(38)};
    Value cUkryty(std::string(26, ' '));
    term::devpos(12, 24);
    term::devout("XXX", term::k_bold(Value(0), Value(38)));
    for (;;) {
        // The one field is left with Enter or Ctrl+W (the look-up follows) or with Esc.
        if (!tk::read_one_field(12, 27, cUkryty, Value(std::string(26, 'X')), Value())) {
            if (tk::decyzja(true, Value("Chcesz wyjs`c` bez znalezienia towaru?"))) return false;
            continue;
        }
        const std::string code = suite::zux_ukryty(alltrim("XXX" + cUkryty.as_str()), false);
        Value why = Value::array();
        why.arr().push_back(Value("Ukryty skro`t towatu: " + code));
        if (!tk::decyzja(true, Value("Znalez`c` towar w magazynie?"), 0, 0, why)) continue;
        db::WorkArea& w = stock::stan_mag();
        db::AreaGuard g(w.number());
        const int order = w.order_number();
        const uint32_t rec = w.recno();
        w.set_order(2);
        // The whole code is sought, so that a code is never taken for the start of a longer one
        // (nor one longer than a goods code for the goods code it begins with).
        const int width = db::field_width(w, "material");
        const bool found =
            static_cast<int>(code.size()) <= width &&
            w.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + padr(code, width))));
        const uint32_t at = w.recno();
        w.set_order(order);
        if (found) {
            w.go_to(at);
            return true;
        }
        tk::kom3(Value("Nie znaleziono towaru: " + code + " !"), 0, 0, 3);
        w.go_to(rec);
    }
}

namespace {
const expr::Registrar reg_daj_ukrtow("DAJ_UKRTOW", [](expr::Args&) { return Value(daj_ukrtow()); });
}  // namespace

}  // namespace goods
