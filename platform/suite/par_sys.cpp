// The toolkit's system-parameter screen and its save.
#include "platform/suite/par_sys.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/suite/settings.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite {

namespace {

// One row of the screen. The value is a working copy, so the run's own variable stays untouched
// while the operator edits.
struct Setting {
    const char* name;
    const char* label;
    Value value;
};

// The value of a setting as the run holds it, or its default from the suite's table.
Value current(const char* name) {
    // A variable already held by the run goes before the table's default. With neither the result
    // is nil, and par_sys supplies its own fallback, such as 60 lines.
    if (const Value* v = memvar::find(name)) return *v;
    for (const ParamDef& d : enterprise_defs())
        if (memvar::canonical(d.name) == memvar::canonical(name)) return d.default_value();
    return Value();
}

// Values of different types differ, so a setting found nowhere (nil) counts as changed once the
// screen gives it a value.
bool same(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    if (a.is_log()) return a.log() == b.log();
    if (a.is_num()) return a.num() == b.num();
    return a.is_char() && a.str() == b.str();
}

std::string settings_path(const Value& cFile) {
    if (cFile.is_char() && !cFile.str().empty()) return cFile.str();
    const Value* code = memvar::find("p_przds");
    return enterprise_settings_file(code ? code->as_str() : std::string());
}

}  // namespace

bool par_sys(const Value& cFile) {
    std::vector<Setting> rows{
        {"p_graf", "Znaki graficzne:", Value(current("p_graf").as_log(true))},
        {"p_licz_wie",
         "Liczba wierszy na stronie wydruku:", Value(current("p_licz_wie").as_num(60), 3, 0)},
        {"p_eject", "Wysuw strony po wydruku:", Value(current("p_eject").as_log(true))},
    };
    const int il_opcji = static_cast<int>(rows.size());
    const int top = 8, left = 10;
    {
        // With three rows the frame runs from row 8 to row 12 and the settings take rows 9 to 11.
        // The block ends before the save, so both guards are gone when a failure message is shown.
        tk::WindowGuard okno(
            tk::_rozwin(-2, top, left, top + il_opcji + 1, 68, " Parametry systemu ", Value(38)));
        tk::StatlineGuard help("SPACE-Zmiana,Ctrl_W-Zapis,Esc-Rezygnacja");
        Value lens = Value::array();
        int col = 0;
        for (int i = 0; i < il_opcji; ++i) {
            term::devpos(top + 1 + i, left + 2);
            term::devout(tk::_len(rows[static_cast<size_t>(i)].label, i + 1, lens));
        }
        // The widest label sets one input column for all rows; lens is read from position 1.
        for (int i = 1; i <= il_opcji; ++i)
            col = std::max(col, static_cast<int>(lens.at(static_cast<size_t>(i)).as_num()));
        col += left + 2;
        int opcja = 1;
        tk::pikedycja(true);
        do {
            Setting& s = rows[static_cast<size_t>(opcja - 1)];
            const int row = top + opcja;
            if (s.value.is_log()) {
                tk::wybor_op(row, col, s.value);
            } else {
                Value& v = s.value;
                // The picture allows three digits and the block demands at least 10, so 10 to 999
                // is accepted. The block refers to the value inside rows, which must not be
                // resized while the screen is open.
                tk::read_par(row, col, v, Value("999"), term::make_block([&v](std::span<Value>) {
                                 return Value(v.as_num() >= 10);
                             }));
            }
        } while (!tk::inc_opcje(opcja, il_opcji, 3));
    }
    // Tested before any variable is assigned, so Esc discards all edits. No other key may be read
    // between the loop and this test.
    if (term::lastkey() == term::K_ESC) return false;

    std::vector<std::pair<std::string, Value>> changed;
    for (const Setting& s : rows) {
        // The comparison must come before the assignment below, because current reads the very
        // variable being assigned and would then find no change.
        if (!same(current(s.name), s.value)) changed.emplace_back(s.name, s.value);
        memvar::declare_public(s.name) = s.value;
    }
    if (changed.empty()) return true;
    const std::string file = settings_path(cFile);
    // Only the changed settings are passed on. If this fails, the new values are already in force
    // for the run although the result is false.
    if (store_settings(file, changed)) return true;
    tk::kom3(Value::array({Value("Nie zapisano parametro`w systemu !"),
                           Value("Nie mox`na zapisac` pliku " + fmemorxpf(file))}),
             0, 0, 3);
    return false;
}

namespace {

const expr::Registrar reg_par_sys("PAR_SYS", [](expr::Args& a) -> Value {
    return Value(par_sys(a.size() > 0 ? a[0] : Value()));
});

}  // namespace

}  // namespace platform::suite
