// The one report every device result passes through: the result's symbol, the device's own
// error code and texts (fiscal printer, data collector or scale), three event-log lines, the
// message box and, on request, the details screen and the whole detail text.
//
// The report never stops its caller: it answers a verdict (0 success, 1 not available on this
// device, 2 failure) and changes no table and no device state.
#include <string>
#include <vector>

#include "fiscal/device_hooks.h"
#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "fiscal/scale.h"
#include "platform/core/strings.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {
namespace {

constexpr int kLogCode = 8511;

enum class Family { printer, collector, scale };

Family family_of(bool waga, const std::string& kodslo) {
    if (waga) return Family::scale;
    if (left(kodslo, 3) == " 10") return Family::collector;
    return Family::printer;
}

const char* prefix_of(Family f) {
    switch (f) {
        case Family::scale:
            return "Informacja z wagi => ";
        case Family::collector:
            return "Informacja z kolektora danych => ";
        default:
            return "Informacja z drukarki fiskalnej => ";
    }
}

// The device's error code and its texts.
int device_error(Family f, std::string& group, std::string& detail) {
    int code = 0;
    platform::devices::FiscalDriver* d = platform::devices::fiscal_driver();
    switch (f) {
        case Family::scale:
            code = ::devices::azodova();
            ::devices::axparmessa(code, group, detail);
            break;
        case Family::collector:
            code = above::klerror();
            above::klparmessa(code, group, detail);
            break;
        default:
            if (d) {
                code = d->error();
                d->error_texts(code, group, detail);
            }
            break;
    }
    if (d) {
        d->from_printer(group);
        d->from_printer(detail);
    }
    return code;
}

std::string hline(int n) {
    return std::string(static_cast<size_t>(n), static_cast<char>(196));
}

// The error number as the details screen shows it.
std::string error_number(int nerror, const std::string& kodslo) {
    platform::devices::FiscalDriver* d = platform::devices::fiscal_driver();
    if ((d && d->whole_parameters()) || left(kodslo, 3) == " 10")
        return "#" + std::to_string(nerror);
    return std::to_string((nerror >> 8) & 0xFF) + "." + std::to_string(nerror & 0xFF);
}

void show_det(int rezultat, int nerror, std::string group, std::string detail,
              const std::string& caller, const std::string& kodslo) {
    tk::WindowGuard window(tk::_rozwin(-2, 3, 5, 21, 74, group, Value(38.0)));
    const Value old_set = term::k_set_zestaw(Value(38.0));
    const std::string bold = term::k_bold(Value(0.0), Value(38.0));
    const std::string full = detail;
    group = left(group, 69);
    // The device's text comes in the program's form: shown with its Polish letters.
    detail = left(text::_p(detail), 69);
    tk::statline("F2-Szczego`l`y,Dowolny inny klawisz ...");
    for (;;) {
        term::dispbegin();
        lnsay(6, 7, detail, 41, text::_p("Opis szczego`l`owy bl`e`du : "), bold);
        multisay(8, 7,
                 Value::array({Value::array({Value("Wywol`ane z procedury   : "), Value("")}),
                               Value::array({Value(caller), Value(bold)})}));
        multisay(10, 7,
                 Value::array({Value::array({Value("Symbol tekstowy bl`e`du  : "), Value("")}),
                               Value::array({Value(symb_err(rezultat)), Value(bold)})}));
        multisay(11, 7,
                 Value::array({Value::array({Value("Nr szczego`l`owy bl`e`du   : "), Value("")}),
                               Value::array({Value(error_number(nerror, kodslo)), Value(bold)})}));
        term::devpos(13, 7);
        term::devout("Komentarz producenta :");
        term::devpos(17, 7);
        term::devout(hline(21));
        if (rezultat == -2 || rezultat == -4) {
            lnsay(14, 10,
                  text::_p("Niepoprawne wykonanie funkcji. Powto`rzenie lub zmiana warunko`w "
                           "mox`e spowodowac` poprawne wykonanie."),
                  62, "", bold);
        } else if (rezultat == 1 || rezultat == -3) {
            lnsay(14, 10, text::_p("Funkcja nie jest zaimplementowana w tej bibliotece."), 62, "",
                  bold);
            term::devpos(18, 10);
            term::devout("Jest przeznaczona dla innej drukarki (biblioteki)");
        } else if (rezultat == -1) {
            term::devpos(14, 10);
            term::devout(text::_p("Niepoprawne wywol`anie funkcji fiskalnej."));
            lnsay(18, 10,
                  text::_p("W niekto`rych przypadkach jest to NADMIERNE, a nie NIEPOPRAWNE "
                           "wywol`anie."),
                  62, "", bold);
        }
        term::dispend();
        if (term::e_inkey(0) != term::K_F2) break;
        sh_szczegoly(group, full);
    }
    tk::statline(-1);
    term::k_set_zestaw(old_set);
}

}  // namespace

std::string symb_err(int rez) {
    switch (rez) {
        case 1:
            return "mfeImplementation";
        case -1:
            return "mfeApplication";
        case -2:
            return "mfeFunction";
        case -3:
            return "mfeAssociation";
        case -4:
            return "mfeAccess";
        default:
            return hline(10);
    }
}

int _dfbladkom(int rezultat, bool show, bool lWaga, const Value& ckodslo, std::string_view caller,
               int* nrbledu) {
    int nerror = 0;
    const std::string kodslo = ckodslo.is_char() ? ckodslo.str() : std::string("  1  1");
    const Family f = family_of(lWaga, kodslo);
    if (rezultat != 0) {
        std::string group, detail;
        if (rezultat == -2 || rezultat == -4) {
            nerror = device_error(f, group, detail);
        } else {
            group = text::_p("Bl`a`d zwro`cony przez funkcje`.");
        }
        fs::raport(kLogCode, symb_err(rezultat));
        fs::raport(kLogCode, group);
        fs::raport(kLogCode, detail);
        if (nerror != 0 || show) {
            for (;;) {
                const int choice = tk::_alert(Value(prefix_of(f) + group),
                                              Value::array({Value("Koniec"), Value("Szczego`l`y")}),
                                              1, Value(true));
                if (choice != 2) break;
                show_det(rezultat, nerror, group, detail, std::string(caller), kodslo);
            }
        }
    }
    if (nrbledu) *nrbledu = nerror;
    if (rezultat == 1 || rezultat == -3) return 1;
    return rezultat != 0 || nerror != 0 ? 2 : 0;
}

std::vector<std::string> detail_lines(const std::string& detail) {
    std::vector<std::string> lines;
    std::string text = alltrim(detail);
    bool first = true;
    while (!alltrim(text).empty()) {
        const size_t width = first ? 57 : 60;
        std::string piece = text.substr(0, width);
        size_t cut = piece.size();
        if (piece.back() != ' ' && piece.size() < text.size() && text[piece.size()] != ' ') {
            const size_t blank = piece.rfind(' ');
            if (blank != std::string::npos) {
                piece = piece.substr(0, blank + 1);
                cut = blank + 1;
            } else {
                piece.back() = '-';
                cut = piece.size() - 1;
            }
        }
        text = ltrim(text.substr(cut));
        if (!alltrim(piece).empty()) {
            piece = ltrim(piece);
            if (lines.size() == 13 && !alltrim(text).empty())
                piece = left(rtrim(piece), 57) + "...";
            lines.push_back((first ? "   " : "") + padr(piece, 60));
            first = false;
        }
        if (lines.size() == 14) break;
    }
    return lines;
}

bool sh_szczegoly(const std::string& tytul, const std::string& detail) {
    const Value old_set = term::k_set_zestaw(Value(38.0));
    const std::vector<std::string> lines = detail_lines(text::_p(detail));
    if (!lines.empty()) {
        tk::statline("Nacis`nij dowolny klawisz...");
        term::dispbegin();
        tk::WindowGuard window(
            tk::_rozwin(2, 3, 5, static_cast<int>(lines.size()) + 7, 74, tytul, Value(38.0)));
        term::devpos(6, 7);
        term::devout(text::_p("Opis szczego`l`owy bl`e`du :"));
        const std::string bold = term::k_bold(Value(0.0), Value(38.0));
        for (size_t i = 0; i < lines.size(); ++i) {
            term::devpos(6 + static_cast<int>(i) + 1, 10);
            term::devout(lines[i], bold);
        }
        term::dispend();
        term::e_inkey(0);
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    return true;
}

void lnsay(int y, int x, std::string s, int max, const std::string& tekst, const std::string& kol) {
    term::devpos(y, x);
    term::devout(tekst);
    x += static_cast<int>(tekst.size());
    while (static_cast<int>(s.size()) > max) {
        term::devpos(y, x);
        term::devout(s.substr(0, static_cast<size_t>(max)), kol);
        ++y;
        s = s.substr(static_cast<size_t>(max));
    }
    term::devpos(y, x);
    term::devout(s, kol);
}

namespace {

const expr::Registrar reg_dfbladkom("_DFBLADKOM", [](expr::Args& a) {
    return Value(static_cast<double>(
        _dfbladkom(static_cast<int>(a[0].as_num()), a[1].as_log(false), a[2].as_log(false), a[3])));
});

}  // namespace
}  // namespace fiscal
