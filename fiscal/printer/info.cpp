// The printer information screen: the printer's clock, versions, resources, modes, VAT rates,
// last receipt, limits, paper state and the characters allowed in fiscal names; read from the
// driver in one call when it gives them so (WD_DRPARAM), else asked one by one (DRUK_PAR),
// a value the printer does not offer shown as its marker. Nothing is printed or stored.
#include <optional>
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

// A value the printer does not offer.
const std::string kNotOffered = "|||NIM|||";

// The screen's 23 display texts, in its order.
struct InfoTexts {
    std::string data_czas, ver_dr, ver_lib, zas_odz, zas_nie, tryb, zmiana;
    std::string rates[6];
    std::optional<std::string> sG;  // only the one-call source gives it
    std::string par_open, lastNr, max_zmian, maxPlu, maxNazwa, znaki, cPaper, ilKasjer, maxKasjer;
};

// The facts of the printer's information call, formatted.
void from_information(InfoTexts& t, const pdev::PrinterInfo& i) {
    const int month = i.month >= 1 && i.month <= 12 ? i.month : 1;
    t.data_czas = strzero(i.hour, 2) + ":" + strzero(i.minute, 2) + "  " + str(i.day, 2) + " " +
                  text::_p(kMonths[month - 1]) + " " + str(i.year, 4);
    t.ver_dr = i.version;
    t.ver_lib = i.library;
    t.zas_odz = str(i.resources_recoverable / 100.0, 6, 2);
    t.zas_nie = str(i.resources_unrecoverable / 100.0, 6, 2);
    t.tryb = i.mode == 1 ? "fiskalny." : "szkoleniowy.";
    t.zmiana = i.shift_open == 1 ? "otwarta." : text::_p("zamknie`ta");
    for (int k = 0; k < 6; ++k) t.rates[k] = rate_text(i.rates[static_cast<size_t>(k)]);
    t.par_open = i.receipt_open == 1 ? "otwarty." : text::_p("zamknie`ty.");
    t.cPaper = i.paper_out == 1 ? "TAK" : "NIE";
}

// WD_DRPARAM: every text from the driver at once, the seventh rate included.
InfoTexts wd_drparam(pdev::FiscalDriver& d) {
    InfoTexts t;
    pdev::PrinterInfo info;
    d.information(info);
    from_information(t, info);
    t.sG = rate_text(info.rates[6]);
    int last = 0, max_shift = 0, max_plu = 0, max_name = 0, st = 0, cash = 0, cash_name = 0;
    d.last_receipt(last);
    d.max_shifts(max_shift);
    d.plu_params(max_plu, max_name, t.znaki);
    d.cashier_params(st, cash, cash_name);
    t.lastNr = str(last, 6);
    t.max_zmian = str(max_shift, 1);
    t.maxPlu = str(max_plu, 6);
    t.maxNazwa = str(max_name, 2);
    t.ilKasjer = std::to_string(cash);
    t.maxKasjer = std::to_string(cash_name);
    return t;
}

// DRUK_PAR: the printer asked one fact at a time; what it does not offer (class 1) shows the
// marker, the VAT rates "NIM"; a driver error is told and the texts are made of what is left.
InfoTexts druk_par(pdev::FiscalDriver& d) {
    InfoTexts t;
    auto klasa = [](int result) { return _dfbladkom(result, false, false, Value(), "DRUK_PAR"); };
    pdev::PrinterInfo info;
    if (klasa(d.information(info)) == 1) {
        for (std::string* s : {&t.data_czas, &t.ver_dr, &t.ver_lib, &t.zas_odz, &t.zas_nie, &t.tryb,
                               &t.zmiana, &t.par_open, &t.cPaper})
            *s = kNotOffered;
        for (std::string& r : t.rates) r = "NIM";
    } else {
        from_information(t, info);
    }
    int last = 0, max_shift = 0, max_plu = 0, max_name = 0, st = 0, cash = 0, cash_name = 0;
    t.lastNr = klasa(d.last_receipt(last)) == 1 ? kNotOffered : str(last, 6);
    t.max_zmian = klasa(d.max_shifts(max_shift)) == 1 ? kNotOffered : str(max_shift, 1);
    std::string chars;
    if (klasa(d.plu_params(max_plu, max_name, chars)) == 1) {
        t.maxPlu = t.maxNazwa = t.znaki = kNotOffered;
    } else {
        t.maxPlu = str(max_plu, 6);
        t.maxNazwa = str(max_name, 2);
        t.znaki = chars;
    }
    klasa(d.cashier_params(st, cash, cash_name));
    t.ilKasjer = std::to_string(cash);
    t.maxKasjer = std::to_string(cash_name);
    return t;
}

}  // namespace

void _dfinfo() {
    db::AreaGuard selected(db::areas().current_area());
    if (!ok_fiskal(Value(0.0), Value("  1")) || !_dfinit(false)) return;
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    InfoTexts t;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        t = d->whole_parameters() ? wd_drparam(*d) : druk_par(*d);
        d->from_printer(t.znaki);
    }
    const std::string bold = term::k_bold(Value(0.0), Value(38.0));
    term::dispbegin();
    const Value old_set = term::k_set_zestaw(Value(38.0));
    tk::WindowGuard window(tk::_rozwin(
        -2, 2, 7, 20, 72, text::_p(" Ogo`lne informacje o drukarce i o bibliotece "), Value(38.0)));
    using Pieces = std::vector<std::pair<std::string, bool>>;
    auto row = [&](int y, const Pieces& pieces) {
        term::devpos(y, 10);
        for (const auto& [s, value] : pieces) {
            if (value)
                term::devout(s, bold);
            else
                term::devout(text::_p(s));
        }
    };
    row(4, {{"Czas i data : ", false}, {t.data_czas, true}});
    row(5, {{"Wersja drukarki : ", false}, {t.ver_dr, true}});
    row(6, {{"Wersja i nazwa biblioteki : ", false}, {t.ver_lib, true}});
    row(7, {{"Wolne zasoby : odzyskiwalne    : ", false}, {t.zas_odz, true}, {"%", false}});
    row(8, {{"               nieodzyskiwalne : ", false}, {t.zas_nie, true}, {"%", false}});
    row(9, {{"Tryb ", false}, {t.tryb, true}, {" Zmiana ", false}, {t.zmiana, true}});
    Pieces rates{{"Stawki VAT : ", false}};
    const char* const labels[] = {"A=", " B=", " C=", " D=", " E=", " F="};
    for (int k = 0; k < 6; ++k) {
        rates.push_back({labels[k], false});
        rates.push_back({t.rates[k], true});
    }
    if (t.sG) {
        rates.push_back({" G=", false});
        rates.push_back({*t.sG, true});
    }
    row(10, rates);
    row(11,
        {{"Paragon : ", false}, {t.par_open, true}, {" Ostatni nr : ", false}, {t.lastNr, true}});
    row(12, {{"Maksymalna ilos`c` zmian w cia`gu doby : ", false}, {t.max_zmian, true}});
    row(13, {{"Brak papieru : ", false}, {t.cPaper, true}});
    row(14, {{"Maksymalna : wartos`c` PLU = ", false},
             {t.maxPlu, true},
             {", dl`ugos`c` nazwy = ", false},
             {t.maxNazwa, true}});
    row(15, {{"Kasjerzy : maksymalna liczba = ", false},
             {t.ilKasjer, true},
             {", dlugos`c` nazwy = ", false},
             {t.maxKasjer, true}});
    lnsay(16, 10, t.znaki, 41, "Dozwolone znaki:", term::k_inv(Value(0.0), Value(38.0)));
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
