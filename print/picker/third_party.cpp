// The choice of the third party ("Podmiot 3", the payer of a document) for a selection of
// documents: all parties, one chosen by its short name through the suite's customer picker,
// or, when the caller asks for it, a free value.
#include <algorithm>
#include <span>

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
#include "sales/sales.h"

using namespace platform;

namespace print {

namespace {

constexpr int kCtrlW = 23;
constexpr int kPickerKeys[3] = {-1, -2, -3};  // F2, F3, F4

// F2, F3 and F4 run the customer picker of the field (all customers, kind "1", kind "2") while
// the party window is open; then they and Ctrl+W are left without a handler, whatever they had.
class PickerKeys {
  public:
    PickerKeys() {
        const char* kinds[3] = {"", "1", "2"};
        for (int i = 0; i < 3; ++i) {
            const std::string kind = kinds[i];
            term::setkey(kPickerKeys[i], term::make_block([kind](std::span<Value>) {
                             sales::daj_kontrah(kind);
                             return Value();
                         }));
        }
    }
    ~PickerKeys() {
        for (int k : {kPickerKeys[2], kPickerKeys[1], kPickerKeys[0], kCtrlW})
            term::setkey(k, Value());
    }
    PickerKeys(const PickerKeys&) = delete;
    PickerKeys& operator=(const PickerKeys&) = delete;
};

}  // namespace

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
            // The party is entered straight into the caller's _skr_plat and _platnik.
            if (memvar::type_of("_skr_plat") != 'C') memvar::assign("_skr_plat", Value(space(10)));
            if (!memvar::find("_platnik")) memvar::assign("_platnik", Value(""));
            {
                tk::WindowGuard okn1(
                    tk::_rozwin(-2, x + 4, y + 5, x + 7, y + 26, "Podmiot 3", Value(38)));
                const PickerKeys keys;
                term::devpos(x + 6, y + 7);
                term::devout("Wybrany");
                tk::GetList list;
                auto g = tk::Get::memvar(x + 6, y + 15, "_skr_plat", "XXXXXXXXXX");
                g->valid([](tk::Get&) {
                    suite::customers::PickerOptions po;
                    return suite::customers::f_kontrah(memvar::get("_skr_plat"),
                                                       memvar::get("_platnik"), po);
                });
                list.push_back(g);
                tk::myread(list, Value(), {kPickerKeys[0], kPickerKeys[1], kPickerKeys[2]});
            }
            if (term::lastkey() != term::K_ESC) {
                tekst_kontr = memvar::value("_skr_plat");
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
    // The caller's form shows the result, chosen now or kept from before.
    if (say) {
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
