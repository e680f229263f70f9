// The fiscal printer's cash box (_DFOBS_KASY: pay-in, pay-out and state) and its key sound
// (_DFGLOS). Both work the printer initialised for the run; a device error is shown and logged
// by the device report, and the cash-box menu comes back after it.
#include <string>

#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "platform/core/numfmt.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace pdev = platform::devices;

namespace fiscal {
namespace {

long long in_grosze(double amount) {
    return static_cast<long long>(e_round(amount * 100, 0));
}

// The amount of a pay-in (true) or pay-out asked in its window; false on Esc.
bool ask_amount(bool pay_in, double& kwota) {
    const Value colours = term::k_set_zestaw(Value(38));
    struct Back {
        Value c;
        ~Back() { term::k_set_zestaw(c); }
    } back{colours};
    tk::WindowGuard window(
        tk::_rozwin(-2, 10, 18, 13, 62, pay_in ? "Wpl`ata" : "Pobranie", Value(38)));
    Value amount(0.0, 13, 2);
    const std::string prompt =
        text::_p(pay_in ? "Podaj kwote` do wpl`aty :" : "Podaj kwote` do wypl`aty :");
    term::devpos(12, 20);
    term::devout(prompt);
    tk::GetList gets;
    gets.push_back(tk::Get::ref(12, 20 + static_cast<int>(prompt.size()) + 1, amount, "kwota",
                                "9 999 999 999.99"));
    gets.back()->valid([&](tk::Get&) { return amount.as_num() > 0; });
    tk::readmodal(gets);
    if (term::lastkey() == 27) return false;
    kwota = amount.as_num();
    return true;
}

}  // namespace

void _dfobs_kasy() {
    if (!_dfinit(false)) return;
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    int wybor = 3;
    while (wybor != 4) {
        wybor = tk::_alert(
            Value("Wybierz dzial`anie dla kasetki :"),
            Value::array({Value("Wpl`ata"), Value("Pobranie"), Value("Stan"), Value("Koniec")}),
            wybor);
        if (wybor == 0) wybor = 4;
        if (wybor == 1 || wybor == 2) {
            double kwota = 0;
            if (ask_amount(wybor == 1, kwota))
                _dfbladkom(d->cash_box(wybor == 1 ? in_grosze(kwota) : -in_grosze(kwota)), true,
                           false, Value(), "PSN_KASA");
        } else if (wybor == 3) {
            if (wd_drfis())
                _dfbladkom(d->cash_box(0), true, false, Value(), "PSN_KASA");
            else
                d->cash_box(0);
        }
    }
}

void _dfglos() {
    if (!_dfinit(false)) return;
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    const int choice = tk::_alert(Value("Aktywny \"gl`os\" na drukarce fiskalnej :"),
                                  Value::array({Value("Tak"), Value("Nie")}), 1);
    if (choice != 0) d->key_sound(choice == 1);
}

namespace {

const expr::Registrar reg_dfobs_kasy("_DFOBS_KASY", [](expr::Args&) {
    _dfobs_kasy();
    return Value();
});
const expr::Registrar reg_dfglos("_DFGLOS", [](expr::Args&) {
    _dfglos();
    return Value();
});

}  // namespace
}  // namespace fiscal
