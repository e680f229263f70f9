// The choice of the third party ("Podmiot 3", the payer of a document) for a selection of
// documents: all parties, one chosen by its short name through the suite's customer picker,
// or, when the caller asks for it, a free value.
#include <algorithm>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "print/picker/others.h"
#include "print/picker/picker.h"

using namespace platform;

namespace print {

bool wyb_podm3(int x, int y, Value& tekst_kontr, const Value& czy_say, const Value& xs,
               const Value& ys, Value* end_30, Value* _numer) {
    const Value kolor = term::k_set_zestaw(Value(38));
    std::vector<std::string> aTab = {" Wszyscy           ", " Wybrany           "};
    if (_numer && _numer->is_char()) {
        aTab.push_back(" Pole \"NUMER\"      ");
        *_numer = Value(padr(_numer->str(), 50));
    }
    const bool say = czy_say.as_log(false) && xs.is_num() && ys.is_num();
    x = std::min(x, 14);
    y = std::min(y, 60);
    bool end_petli = false;
    int _rodz = 0;
    while (!end_petli) {
        Value okno;
        tk::MenuOptions o;
        o.top = x + 1;
        o.left = y;
        o.title = " Wybierz ";
        o.keep = &okno;
        _rodz = tk::menu(aTab, o);
        if (_rodz == 0) {
            tk::zwin(okno);
            break;
        }
        if (_rodz == 1) {
            tekst_kontr = Value("Wszyscy");
            end_petli = true;
        } else if (_rodz == 2) {
            Value skr = memvar::value("_skr_plat");
            if (!skr.is_char()) skr = Value(space(10));
            Value plat = memvar::value("_platnik");
            {
                tk::WindowGuard okn1(
                    tk::_rozwin(-2, x + 4, y + 5, x + 7, y + 26, "Podmiot 3", Value(38)));
                term::devpos(x + 6, y + 7);
                term::devout("Wybrany");
                tk::GetList list;
                auto g = tk::Get::ref(x + 6, y + 15, skr, "_skr_plat", "XXXXXXXXXX");
                g->valid([&](tk::Get&) {
                    suite::customers::PickerOptions po;
                    return suite::customers::f_kontrah(skr, plat, po);
                });
                list.push_back(g);
                tk::readmodal(list);
            }
            if (term::lastkey() != term::K_ESC) {
                memvar::assign("_skr_plat", skr);
                memvar::assign("_platnik", plat);
                tekst_kontr = skr;
                end_petli = true;
            }
        } else if (_rodz == 3) {
            Value numer(padr(_numer->as_str(), 50));
            {
                tk::WindowGuard okn1(
                    tk::_rozwin(-2, x + 4, y - 20, x + 7, y + 26, "Pole \"NUMER\"", Value(38)));
                term::devpos(x + 6, y - 17);
                term::devout(text::_p("Wybrana wartos`c`:"));
                tk::GetList list;
                auto g = tk::Get::ref(x + 6, y, numer, "_numer", "@S25");
                g->valid([&](tk::Get&) { return !alltrim(numer.as_str()).empty(); });
                list.push_back(g);
                tk::readmodal(list);
            }
            if (term::lastkey() != term::K_ESC) {
                tekst_kontr = Value("NUMER");
                *_numer = Value(padr(numer.as_str(), 50));
                end_petli = true;
            } else {
                *_numer = Value("");
            }
        }
        tk::zwin(okno);
    }
    if (say && end_petli) {
        term::devpos(static_cast<int>(xs.num()), static_cast<int>(ys.num()));
        term::devout(padr(tekst_kontr.as_str(), 20), term::k_bold(Value(0), Value(38)));
    }
    if (end_30 && end_30->is_char()) {
        *end_30 = Value(_rodz == 3 && _numer ? padr("Num: " + _numer->as_str(), 30)
                                             : padr(tekst_kontr.as_str(), 30));
    }
    term::k_set_zestaw(kolor);
    return end_petli;
}

}  // namespace print
