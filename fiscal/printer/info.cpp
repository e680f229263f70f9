// The printer information screen: the printer's clock, versions, resources, modes, VAT rates,
// last receipt, limits, paper state and the characters allowed in fiscal names, with the sales
// the printer has recorded in the current shift; read from the driver in one call, nothing is
// printed or stored.
#include <string>
#include <vector>

#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace pdev = platform::devices;

namespace fiscal {
namespace {

const char* const kMonths[] = {"Stycznia",  "Lutego",        "Marca",     "Kwietnia",
                               "Maja",      "Czerwca",       "Lipca",     "Sierpnia",
                               "Wrzes`nia", "Paz`dziernika", "Listopada", "Grudnia"};

std::string rate_text(int r) {
    return r < 0 ? std::string("NZ") : str(r / 100.0, 5, 2);
}

// The 23 display texts of the screen, in its order.
std::vector<std::string> info_texts(const pdev::PrinterInfo& i, int last, int max_shift,
                                    int max_plu, int max_name, const std::string& chars,
                                    int cashiers, int cashier_name) {
    const int month = i.month >= 1 && i.month <= 12 ? i.month : 1;
    std::vector<std::string> t;
    t.push_back(strzero(i.hour, 2) + ":" + strzero(i.minute, 2) + "  " + str(i.day, 2) + " " +
                kMonths[month - 1] + " " + str(i.year, 4));
    t.push_back(i.version);
    t.push_back(i.library);
    t.push_back(str(i.receipts_free / 100.0, 6, 2));
    t.push_back(str(i.receipts_free / 100.0, 6, 2));
    t.push_back(i.mode == 1 ? "fiskalny." : "szkoleniowy.");
    t.push_back(i.shift_open == 1 ? "otwarta." : text::_p("zamknie`ta"));
    for (int r : i.rates) t.push_back(rate_text(r));
    t.push_back(i.receipt_open == 1 ? "otwarty." : text::_p("zamknie`ty."));
    t.push_back(str(last, 6));
    t.push_back(str(max_shift, 1));
    t.push_back(str(max_plu, 6));
    t.push_back(str(max_name, 2));
    t.push_back(chars);
    t.push_back(i.paper_out == 1 ? "TAK" : "NIE");
    t.push_back(std::to_string(cashiers));
    t.push_back(std::to_string(cashier_name));
    return t;
}

}  // namespace

void _dfinfo() {
    db::AreaGuard selected(db::areas().current_area());
    if (!ok_fiskal(Value(0.0), Value("  1")) || !_dfinit(false)) return;
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    std::vector<std::string> t;
    std::string sales;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        pdev::PrinterInfo info;
        _dfbladkom(d->information(info), false, false, Value(), "WD_DRPARAM");
        int last = 0, max_shift = 0, max_plu = 0, max_name = 0, st = 0, cash = 0, cash_name = 0;
        std::string chars;
        d->last_receipt(last);
        d->max_shifts(max_shift);
        d->plu_params(max_plu, max_name, chars);
        d->cashier_params(st, cash, cash_name);
        d->from_printer(chars);
        t = info_texts(info, last, max_shift, max_plu, max_name, chars, cash, cash_name);
        if (auto* v = dynamic_cast<pdev::VirtualFiscalPrinter*>(d)) {
            const pdev::RateTotals& s = v->shift_totals();
            sales = str(s.total() / 100.0, 12, 2);
            for (const auto& [rate, gross] : s.gross)
                sales += "  " + rate + "=" + alltrim(str(gross / 100.0, 12, 2));
        }
    }
    const std::string bold = term::k_bold(Value(0.0), Value(38.0));
    term::dispbegin();
    const Value old_set = term::k_set_zestaw(Value(38.0));
    tk::WindowGuard window(tk::_rozwin(
        -2, 2, 7, 20, 72, text::_p(" Ogo`lne informacje o drukarce i o bibliotece "), Value(38.0)));
    auto row = [&](int y, std::initializer_list<std::pair<std::string, bool>> pieces) {
        term::devpos(y, 10);
        for (const auto& [s, value] : pieces) {
            if (value)
                term::devout(s, bold);
            else
                term::devout(text::_p(s));
        }
    };
    row(4, {{"Czas i data : ", false}, {t[0], true}});
    row(5, {{"Wersja drukarki : ", false}, {t[1], true}});
    row(6, {{"Wersja i nazwa biblioteki : ", false}, {t[2], true}});
    row(7, {{"Wolne zasoby : odzyskiwalne    : ", false}, {t[3], true}, {"%", false}});
    row(8, {{"               nieodzyskiwalne : ", false}, {t[4], true}, {"%", false}});
    row(9, {{"Tryb ", false}, {t[5], true}, {" Zmiana ", false}, {t[6], true}});
    row(10, {{"Stawki VAT : ", false},
             {"A=", false},
             {t[7], true},
             {" B=", false},
             {t[8], true},
             {" C=", false},
             {t[9], true},
             {" D=", false},
             {t[10], true},
             {" E=", false},
             {t[11], true},
             {" F=", false},
             {t[12], true},
             {" G=", false},
             {t[13], true}});
    row(11, {{"Paragon : ", false}, {t[14], true}, {" Ostatni nr : ", false}, {t[15], true}});
    row(12, {{"Maksymalna ilos`c` zmian w cia`gu doby : ", false}, {t[16], true}});
    row(13, {{"Brak papieru : ", false}, {t[20], true}});
    row(14, {{"Maksymalna : wartos`c` PLU = ", false},
             {t[17], true},
             {", dl`ugos`c` nazwy = ", false},
             {t[18], true}});
    row(15, {{"Kasjerzy : maksymalna liczba = ", false},
             {t[21], true},
             {", dlugos`c` nazwy = ", false},
             {t[22], true}});
    lnsay(16, 10, t[19], 41, "Dozwolone znaki:", term::k_inv(Value(0.0), Value(38.0)));
    if (!sales.empty()) row(19, {{"Sprzedaz` zmiany : ", false}, {sales, true}});
    term::dispend();
    tk::statline("Nacis`nij dowolny klawisz ...");
    term::e_inkey(0);
    tk::statline(-1);
    term::k_set_zestaw(old_set);
}

namespace {
const expr::Registrar reg_dfinfo("_DFINFO", [](expr::Args&) {
    _dfinfo();
    return Value();
});
}  // namespace

}  // namespace fiscal
