// The bodies of the toolkit services not built yet (declared in platform/toolkit/not_built.h).
#include "platform/toolkit/not_built.h"

#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

void par_sys(const Value&) {
    Value graf = Value(memvar::find("p_graf") ? memvar::get("p_graf").as_log(true) : true);
    WindowGuard okno(_rozwin(-2, 8, 10, 10, 60, "Parametry systemowe", Value(38)));
    StatlineGuard help("SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    Value lens = Value::array();
    term::devpos(9, 12);
    term::devout(_len("Znaki graficzne:", 1, lens));
    int col = 12 + static_cast<int>(lens.at(1).as_num());
    int opcja = 1;
    pikedycja(true);
    do {
        wybor_op(9, col, graf);
    } while (!inc_opcje(opcja, 1, 3));
    if (term::lastkey() != 27) memvar::declare_public("p_graf") = graf;
}

bool aryread(const std::string&, Value&) {
    return false;
}

namespace {

const expr::Registrar reg_aryread("ARYREAD", [](expr::Args& a) {
    Value out;
    bool ok = aryread(a[0].as_str(), out);
    if (ok && a.by_ref(1)) a[1] = out;
    return Value(ok);
});

}  // namespace
}  // namespace platform::tk
