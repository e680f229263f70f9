// The chip-card reader of the customer register. The reader works as a keyboard wedge: its
// driver types what it reads from a customer card into the console's keyboard queue, so the
// program tells card input from typing by its shape and speed. In the customer list a NIP that
// arrives as 13 fast keystrokes in dashed form finds the customer (NIP_Z_CZYT, CZY_TO_NIP); in
// the card editor the card's eleven fields arrive each ended by the Down-arrow code
// (CZYT_KARTE, CZYT_POLE). PAR_CZYT_KART edits the reader's mode and waiting time.
//
// No keystroke is lost: keys read ahead that do not form a card NIP go back to the queue in
// their order, and an abandoned card read leaves the edited record as it was.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "customers/customers.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;

namespace {

// The waiting time for the next character of a card read: p_cz_ocz, never below 0.1 second.
double waiting_time() {
    return std::max(0.1, memvar::num("p_cz_ocz", 0.1));
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool czy_to_nip(std::string& text) {
    const std::string in = text;
    std::string out;
    int dashes = 0;
    for (char c : in) {
        if (c == '-')
            ++dashes;
        else if (is_digit(c))
            out += c;
    }
    auto dash_at = [&in](size_t pos) { return in.size() >= pos && in[pos - 1] == '-'; };
    if (dashes == 3 && dash_at(4)) {
        ++dashes;
        if (dash_at(7)) {
            ++dashes;
            if (dash_at(10)) ++dashes;
        } else if (dash_at(8)) {
            ++dashes;
            if (dash_at(11)) ++dashes;
        }
    }
    text = out;
    return out.size() == 10 && dashes == 6;
}

bool nip_z_czyt(Value& nip) {
    const int last = term::lastkey();
    nip = Value("");
    if (last < 0 || last > 255 || !is_digit(static_cast<char>(last))) return false;
    // The keys as they came: a function key among them is no character of a NIP, and goes
    // back to the queue as the same key.
    std::vector<int> keys{last};
    while (keys.size() < 13) {
        const int k = term::inkey(waiting_time());
        if (k == 0) break;
        keys.push_back(k);
    }
    bool result = false;
    if (keys.size() == 13 &&
        std::all_of(keys.begin(), keys.end(), [](int k) { return k > 0 && k <= 255; })) {
        std::string digits;
        for (int k : keys) digits += static_cast<char>(k);
        result = czy_to_nip(digits);
        nip = Value(digits);
    }
    if (!result && keys.size() > 1) {
        std::vector<int> back(keys.begin() + 1, keys.end());
        while (term::nextkey() != 0) back.push_back(term::inkey());
        term::keyboard(std::span<const int>(back));
    }
    return result;
}

bool czyt_pole(Value& field) {
    const int row = static_cast<int>(field.at(1).as_num()),
              col = static_cast<int>(field.at(2).as_num());
    const int width = static_cast<int>(field.at(4).as_num());
    term::k_set_zestaw(Value(38));
    const std::string bold = term::k_bold(Value(0), Value(38));
    bool started = false, ok = false;
    std::string text;
    int shown = 0;
    for (;;) {
        const int k = started ? term::inkey(waiting_time()) : term::inkey(0.0);
        if (k == 0) break;
        if (!started) {
            started = true;
            term::devpos(row, col);
            term::devout(space(width), bold);
        }
        if (k == term::K_ESC) break;
        if (k == term::K_DOWN) {
            ok = true;
            break;
        }
        if (k < 0 || k > 255) continue;  // a key without a character (a function key)
        text += static_cast<char>(k);
        if (shown < width) {
            term::devpos(row, col + shown);
            term::devout(std::string(1, static_cast<char>(k)), bold);
            ++shown;
        }
    }
    if (ok) field.at(3) = Value(text);
    return ok;
}

bool czyt_karte(int r, Value& gety) {
    const Value previous_set = term::k_set_zestaw(Value(38));
    // room: the columns up to the next label of the form's row (one blank before it) or up to
    // its frame; a value of a wider field is echoed and painted only that far.
    struct Place {
        const char* key;
        int row, col, room;
    };
    const Place places[11] = {{"SKROT", 0, 9, 24}, {"NAZWA", 1, 9, 68}, {"ULICA", 4, 9, 30},
                              {"NR_D", 4, 49, 29}, {"KOD", 3, 7, 10},   {"MIASTO", 3, 27, 25},
                              {"NIP", 0, 39, 15},  {"TEL", 3, 58, 20},  {"REGON", 0, 62, 16},
                              {nullptr, 4, 49, 0}, {"OSOBA", 2, 19, 59}};
    auto current = [&gety](const char* key) {
        return key ? a_daj_dana(gety, key).as_str() : std::string();
    };
    Value fields[11];
    for (size_t i = 0; i < 11; ++i) {
        const Place& p = places[i];
        const int width =
            i == 1 ? 68 : std::min(p.room, p.key ? static_cast<int>(current(p.key).size()) : 0);
        fields[i] = Value::array({Value(r + p.row), Value(p.col), Value(""), Value(width)});
    }
    bool all = true;
    {
        tk::StatlineGuard line("Z (czytnik kart chipowych)-Odczyt danych,Esc-Wyjs`cie ");
        for (Value& f : fields)
            if (!czyt_pole(f)) {
                all = false;
                break;
            }
    }
    if (all) {
        for (size_t i = 0; i < 11; ++i)
            if (places[i].key) m_ascan(gety, places[i].key, Value(), fields[i].at(3));
    } else {
        const std::string bold = term::k_bold(Value(0), Value(38));
        for (const Place& p : places) {
            if (!p.key) continue;
            term::devpos(r + p.row, p.col);
            const std::string v = current(p.key);
            term::devout(left(std::string(p.key) == "NAZWA" ? padr(v, 68) : v, p.room), bold);
        }
    }
    term::k_set_zestaw(previous_set);
    return all;
}

std::string daj_kod(const std::string& kod5) {
    return left(kod5, 2) + "-" + right(kod5, 3);
}

void par_czyt_kart() {
    const double tryb_now = memvar::num("p_cz_tryb", 1), ocz_now = memvar::num("p_cz_ocz", 0.1);
    Value tryb(tryb_now < 1 || tryb_now > 2 ? 1.0 : tryb_now);
    Value ocz(Value::number(ocz_now <= 0.1 ? 0.1 : ocz_now, 3, 1));
    bool saved = false;
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(
            tk::_rozwin(-2, 3, 3, 7, 75, "Parametry obsl`ugi czytnika kart KORDEMA", Value(38)));
        const std::string arrows = tk::unichr(24) + tk::unichr(25);
        const std::string sides = tk::unichr(27) + tk::unichr(26);
        tk::StatlineGuard line("F2-Lista," + arrows + "-Wybo`r pozycji," + sides +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const std::string norm = term::k_norm(Value(0), Value(38));
        term::devpos(5, 5);
        term::devout(tk::screen_form("Tryb pracy czytnika kart:"), norm);
        term::devpos(6, 5);
        term::devout(tk::screen_form("Czas oczekiwania na znak w trakcie czytania danych:"), norm);
        const Value texts =
            Value::array({Value(" Po`l`automatyczny "), Value(" Automatyczny    ")});
        int opcja = 1;
        for (;;) {
            if (opcja == 1) {
                tk::wybor_op(5, 31, tryb, texts);
            } else {
                tk::read_par(6, 57, ocz, Value("9.9"), expr::make_block([&ocz](std::span<Value>) {
                                 tk::GetPtr g = tk::getactive();
                                 if (g) g->assign();
                                 return Value((g ? g->var_get() : ocz).as_num() >= 0.1);
                             }));
            }
            if (tk::inc_opcje(opcja, 2)) break;
        }
        saved = term::lastkey() != term::K_ESC;
    }
    if (!saved) return;
    memvar::declare_public("p_cz_tryb") = tryb;
    memvar::declare_public("p_cz_ocz") = ocz;
    save_memvars(fs::join(suite::config_folder_native(), "vorna" + memorxpf()), "p_cz_*");
}

namespace {

const expr::Registrar reg_nip_z_czyt("NIP_Z_CZYT", [](expr::Args& a) -> Value {
    return Value(nip_z_czyt(a[0]));
});
const expr::Registrar reg_czy_to_nip("CZY_TO_NIP", [](expr::Args& a) -> Value {
    std::string t = a[0].as_str();
    const bool ok = czy_to_nip(t);
    a[0] = Value(t);
    return Value(ok);
});
const expr::Registrar reg_czyt_pole("CZYT_POLE",
                                    [](expr::Args& a) -> Value { return Value(czyt_pole(a[0])); });
const expr::Registrar reg_czyt_karte("CZYT_KARTE", [](expr::Args& a) -> Value {
    return Value(czyt_karte(static_cast<int>(a[0].as_num()), a[1]));
});
const expr::Registrar reg_par_czyt_kart("PAR_CZYT_KART", [](expr::Args&) -> Value {
    par_czyt_kart();
    return Value(true);
});
const expr::Registrar reg_daj_kod("DAJ_KOD", [](expr::Args& a) -> Value {
    return Value(daj_kod(a[0].as_str()));
});

}  // namespace

}  // namespace customers
