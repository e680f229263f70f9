// The payment form of a receipt confirmed on the printers of the "FP600" family before the
// receipt is saved: the form the printer proposes is shown in a small window and may be changed
// (F8 the payment-form dictionary); it stays in the editor's _forma_plat.
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/error.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {

std::string fp6_fplat(const std::string& cFormaPl) {
    const Value old_set = term::k_set_zestaw(Value(38));
    tk::WindowGuard window(
        tk::_rozwin(-2, 10, 14, 14, 67, "Wprowadz` forme` pl`atnos`ci", Value(38)));
    const Value f8 = term::setkey(term::K_F8, Value(expr::make_block([](std::span<Value>) {
                                      suite::_forma_pl();
                                      return Value();
                                  })));
    memvar::assign("_forma_plat", Value(padr(alltrim(cFormaPl), 30)));
    // The field one column after its label as shown.
    const std::string label = text::_p("Forma pl`atnos`ci:");
    term::devpos(12, 17);
    term::devout(label);
    tk::GetList list{tk::Get::memvar(12, 17 + static_cast<int>(label.size()) + 1, "_forma_plat",
                                     std::string(30, 'X'))};
    term::devpos(13, 17);
    term::devout(text::_p("F8-Sl`ownik"), term::k_bold(Value(0), Value(38)));
    tk::myread(list, Value(), {term::K_F8});
    term::setkey(term::K_F8, f8);
    window.close();
    term::k_set_zestaw(old_set);
    return memvar::text("_forma_plat");
}

std::string fp6_formpl() {
    std::string forma;
    if (_dfsymbol() == "FP600" && wd_drfis() && cw_forpl(forma)) return fp6_fplat(forma);
    return {};
}

}  // namespace fiscal
