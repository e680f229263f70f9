// The change dialog of a cash sale: the amount due, the amount the customer handed over and the
// change, left on the screen after a confirmed entry so that the cashier still sees it.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/services/services.h"

using namespace platform;

namespace sales {

Value reszta(double do_zaplaty, Value& zaplacono) {
    constexpr const char* kPicture = "999 999 999 999.99";
    const Value colours = term::k_set_zestaw(Value(38));
    term::k_norm();
    Value window = tk::_rozwin(-2, 0, 0, 5, 35, "Wydawanie reszty", Value(38));
    term::devpos(2, 2);
    const std::string label = text::_p("Do zapl`aty:");
    term::devout(label);
    term::devpos(2, 3 + static_cast<int>(label.size()));
    term::devout(transform(Value(do_zaplaty), kPicture), term::k_bold(Value(0), Value(38)));
    Value klient(0.0, 15, 2), change(0.0, 15, 2);
    term::devpos(3, 2);
    term::devout("    Klient:");
    term::devpos(4, 2);
    term::devout("    Reszta:");
    tk::GetList gets;
    gets.push_back(tk::Get::ref(3, 14, klient, "klient", kPicture));
    auto r = tk::Get::ref(4, 14, change, "reszta", kPicture);
    r->when([&](tk::Get&) {
        change = Value(klient.as_num() - do_zaplaty, 15, 2);
        return true;
    });
    gets.push_back(r);
    tk::statline("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
    tk::readmodal(gets);
    tk::statline(-1);
    Value result = window;
    if (term::lastkey() == 27) {
        tk::zwin(window);
        result = Value("");
    }
    term::k_set_zestaw(colours);
    zaplacono = Value(klient.as_num() > do_zaplaty ? do_zaplaty : klient.as_num(), 15, 2);
    return result;
}

}  // namespace sales
