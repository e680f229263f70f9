// The WH OKNA import settings: the wh_* set (WH_INI, WH_RELEASE), its screen WH_PARAM and the
// unit picker JMWYBOR bound to F2 in the unit field. The set exists only while the screen or an
// import run uses it.
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

namespace {

// wh_ini and wh_release both hand over this one table, so a setting added here is known to the
// start and to the release. Saving goes by the mask "wh_*" instead, so a new name must keep that
// prefix. The list is built at the first call and the same object is returned afterwards.
const std::vector<joinery::SettingVar>& wh_set() {
    static const std::vector<joinery::SettingVar> set = {
        {"wh_init", 'L', Value(false), Value(false)},
        {"wh_fcat", 'C', Value(".\\"), Value("")},
        {"wh_za", 'C', Value(""), Value("")},
        {"wh_magazyn", 'N', Value(0, 3, 0), Value(0, 3, 0)},
        {"wh_cenasp", 'N', Value(1), Value(1)},
        {"wh_brutto", 'L', Value(false), Value(false)},
        {"wh_jm", 'C', Value(""), Value(std::string(6, ' '))},
    };
    return set;
}

}  // namespace

// The settings screen passes true and ignores the result; the import run passes an empty value and
// stops on false, after calling wh_release itself.
bool wh_ini(const Value& lCzyParam) {
    return joinery::start_set(wh_set(), ".who", lCzyParam, "wh_init",
                              "ustaw je i naste`pnie zapisz.");
}

bool wh_release() {
    joinery::release_set(wh_set());
    return true;
}

// Both arguments are references handed on to the list, so a choice reaches the caller through
// them. F2 is unbound while the list is open, because the key that opened it would otherwise start
// a second picker inside the first; the old binding is put back afterwards.
bool jmwybor(Value& c_jm, Value& c_nazwa) {
    const Value f2 = term::setkey(term::K_F2, Value());
    term::clear_keyboard();
    goods::jmbrowse(Value("wybor"), c_jm, c_nazwa);
    term::setkey(term::K_F2, f2);
    return true;
}

// The fields edit working copies, and the wh_* variables are written only after the operator
// chooses to save. The result is false only when there is no document kind to offer; leaving
// without saving still returns true.
bool wh_param() {
    const Value colour = term::k_set_zestaw(Value(38));
    wh_ini(Value(true));
    // Runs on each way out, the early return below included. It is declared before the window and
    // the status line guard, so it is destroyed after them: the settings and the colour set go
    // last.
    struct Leave {
        Value colour;
        ~Leave() {
            wh_release();
            term::k_set_zestaw(colour);
        }
    } leave{colour};
    // Padded to 64 characters to leave room for typing a longer path; the padding is trimmed again
    // on saving.
    Value folder(padr(memvar::text("wh_fcat"), 64));
    std::vector<std::string> symbols;
    int pos = 0;
    const std::vector<std::string> kinds =
        joinery::a_doki_typ("ZA", memvar::text("wh_za"), pos, symbols);
    if (kinds.empty()) return false;
    // The choice counts from 1, so a position below 1 falls back to the first kind.
    Value kind_choice(pos >= 1 ? pos : 1);
    Array kind_texts;
    for (const std::string& k : kinds) kind_texts.emplace_back(k);
    memvar::PrivateScope scope;
    Value& mag = scope.declare("_magazyn", Value(memvar::num("wh_magazyn"), 3, 0));
    const double c = memvar::num("wh_cenasp", 1);
    // A stored price number outside 1 to 3 becomes 1: 0 or 4 gives 1, while 2 stays 2.
    Value cena(c >= 1 && c <= 3 ? c : 1);
    Value brutto(memvar::log("wh_brutto"));
    Value unit_name(padr(memvar::text("wh_jm"), 10)), unit_key("");

    tk::WindowGuard win(tk::_rozwin(-2, 8, 3, 16, 75, "Parametry importu z WH OKNA", Value(38)));
    const char* labels[6] = {"Katalog z plikami WH OKNA:",
                             "Symbol dokumentu zamo`wienia:",
                             "Magazyn dla zamo`wienia:",
                             "Numer ceny sprzedax`y w magazynie:",
                             "Ustawienie parametru towaru \"Czy cena BRUTTO?\":",
                             "Jednostka miary:"};
    // Filled by the label loop and read back at once to place each field: an entry of 27 puts the
    // field at column 5 + 27 = 32. Labels stand on rows 10 to 15, matching 9 + opcja in the loop
    // below.
    Value lens = Value::array();
    int cols[6];
    for (int i = 0; i < 6; ++i) {
        term::devpos(9 + i + 1, 5);
        term::devout(tk::_len(labels[i], i + 1, lens));
        cols[i] = 5 + static_cast<int>(lens.arr()[static_cast<size_t>(i)].num());
    }
    tk::statline("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                 tk::unichr(27) + tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    struct Statline {
        ~Statline() { tk::statline(-1); }
    } statline;
    int opcja = 1;
    bool save = false;
    for (;;) {
        const int row = 9 + opcja;
        switch (opcja) {
            case 1: {
                // The variable is captured by reference, so the check tests what it holds when the
                // check runs.
                Value check = term::make_block([&folder](std::span<Value>) {
                    return Value(fs::sprawdz_kat(fs::map_path(alltrim(folder.str()))));
                });
                tk::read_par(row, cols[0], folder, Value("@S32"), check);
                break;
            }
            case 2:
                tk::wybor_op(row, cols[1], kind_choice, Value::array(kind_texts));
                break;
            case 3: {
                // A result of -1 leaves the field alone. Otherwise the number goes in through the
                // active field, whose buffer is then refreshed to show it.
                Value f2 = term::make_block([](std::span<Value>) {
                    const int m = suite::slow_mag(-1);
                    if (m != -1)
                        if (tk::GetPtr g = tk::getactive()) {
                            g->var_put(Value(m, 3, 0));
                            g->update_buffer();
                        }
                    return Value();
                });
                const Value kept = term::setkey(term::K_F2, f2);
                Value check = term::make_block([&mag](std::span<Value>) {
                    return Value(suite::ok_magazyn(static_cast<int>(mag.as_num())));
                });
                tk::read_par(row, cols[2], mag, Value("999"), check);
                term::setkey(term::K_F2, kept);
                break;
            }
            case 4:
                tk::wybor_op(row, cols[3], cena,
                             Value::array({Value(" 1 "), Value(" 2 "), Value(" 3 ")}));
                break;
            case 5:
                tk::wybor_op(row, cols[4], brutto);
                break;
            default: {
                unit_key = Value(goods::jm_nr(Value(alltrim(unit_name.str()))));
                Value f2 = term::make_block([&unit_key, &unit_name](std::span<Value>) {
                    // The picker works on a copy of the name, which reaches the field through
                    // var_put, padded to its 10 characters; the key is changed directly.
                    Value name = unit_name;
                    jmwybor(unit_key, name);
                    if (tk::GetPtr g = tk::getactive()) {
                        g->var_put(Value(padr(name.as_str(), 10)));
                        g->update_buffer();
                    }
                    return Value();
                });
                term::setkey(term::K_F2, f2);
                Value check = term::make_block([&unit_key, &unit_name](std::span<Value>) {
                    return Value(goods::jm_ok(unit_key, unit_name, Value(true)));
                });
                tk::read_par(row, cols[5], unit_name, Value(std::string(10, 'X')), check);
                term::setkey(term::K_F2, Value());
                break;
            }
        }
        // While this returns false the loop goes on with the row opcja now holds; true leads to
        // the closing question, where the edit answer returns to the fields.
        if (!tk::inc_opcje(opcja, 6, 3)) continue;
        const joinery::ScreenEnd end =
            joinery::screen_end(term::lastkey() == term::K_ESC, "WH OKNA");
        if (end == joinery::ScreenEnd::edit) continue;
        save = end == joinery::ScreenEnd::save;
        break;
    }
    if (save) {
        memvar::assign("wh_init", Value(true));
        memvar::assign("wh_fcat", Value(alltrim(folder.str())));
        // Turns the 1-based choice into an index: choice 2 stores symbols[1].
        memvar::assign("wh_za", Value(symbols[static_cast<size_t>(kind_choice.num() - 1)]));
        memvar::assign("wh_magazyn", Value(mag.as_num(), 3, 0));
        memvar::assign("wh_cenasp", Value(cena.num(), 1, 0));
        memvar::assign("wh_brutto", Value(brutto.as_log(false)));
        memvar::assign("wh_jm", Value(padr(unit_name.as_str(), 10)));
        // Must follow the assignments, since save_set is given only the file extension and the
        // name mask, not the values.
        joinery::screen_outcome(joinery::save_set(".who", "wh_*"), "WH OKNA");
    }
    return true;
}

namespace {
const expr::Registrar reg_wh_param("WH_PARAM", [](expr::Args&) { return Value(wh_param()); });
}  // namespace

}  // namespace exchange
