// The balance of returnable-packaging deposits for a day printed by a "DF301" printer: the menu
// entry asks for the day (_DFKAUCJE) and the printout goes to the driver with the shift, the
// shift's name, the cashier and the day (_DRUK_KAUCJE). The balance itself is the printer's.
// The marker files "DEBUG" and "DEBUGWIN" of the working folder put the entry in test mode.
#include <string>

#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "fiscal/receipts/receipts.h"
#include "platform/core/dates.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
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

void only_df301() {
    tk::kom3(Value::array({Value("Funkcja wydruku salda opakowan` na drukarce fiskalnej"),
                           Value("doste`pna jest wyl`a`cznie na drukarkach DF301!")}),
             0, 0, 3);
}

void test_version() {
    tk::kom3(Value("Wersja testowa bez inicjacji drukarki fiskalnej !"), 0, 0, 3);
}

}  // namespace

bool _druk_kaucje(const Date& ddzien, const Value& zmiana_in) {
    tk::WindowGuard note(tk::kom4(Value("drukowanie salda opakowan`....")));
    const std::string zmiana = zmiana_in.is_char() ? zmiana_in.str() : std::string();
    if (_dfsymbol() != "DF301") {
        only_df301();
        return false;
    }
    if (fs::file("DEBUG")) {
        test_version();
        return true;
    }
    if (!_dfinit(false)) return false;
    std::string kasjer;
    _dfkasjer(&kasjer);
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d || !wd_drfis()) return true;
    return _dfbladkom(d->packaging_report(st_kodurz(), zmiana, kasjer, dtos(ddzien)), true, false,
                      Value(), "WD_DRKAUCJE") == 0;
}

void _dfkaucje() {
    Value ddzien(today());
    const Value colours = term::k_set_zestaw(Value(38));
    struct Back {
        Value c;
        ~Back() { term::k_set_zestaw(c); }
    } back{colours};
    if (!ok_fiskal(Value(0.0), Value("  1"))) return;
    if (_dfsymbol() != "DF301") {
        only_df301();
        return;
    }
    {
        tk::WindowGuard window(tk::_rozwin(-2, 10, 15, 13, 65,
                                           text::_p("Wprowadz` date` raportowania salda opakowan`"),
                                           Value(38)));
        const std::string label = text::_p("Data raportowania salda opakowan`:");
        term::devpos(12, 18);
        term::devout(label);
        tk::GetList gets;
        gets.push_back(
            tk::Get::ref(12, 18 + static_cast<int>(label.size()) + 1, ddzien, "ddzien", "@D"));
        tk::readmodal(gets);
    }
    if (term::lastkey() == 27) return;
    if (fs::file("DEBUGWIN"))
        tk::kom3(Value::array({Value("Drukarka: " + _dfsymbol()),
                               Value("Wersja testowa bez uruchamiania drukarki fiskalnej"),
                               Value("Wydruk salda opakowan` na drukarce - inicjacja drukarki")}));
    if (fs::file("DEBUG")) {
        test_version();
        return;
    }
    if (_dfinit(false)) _druk_kaucje(ddzien.is_date() ? ddzien.date() : Date(), Value());
}

namespace {

const expr::Registrar reg_dfkaucje("_DFKAUCJE", [](expr::Args&) {
    _dfkaucje();
    return Value();
});

}  // namespace
}  // namespace fiscal
