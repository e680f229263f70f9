// DAJ_PLIKIM: one file of a folder chosen from a list of names, sizes, dates and times, with F4
// showing the highlighted file; the name handed back is one of the listing, never a path.
#include <algorithm>
#include <string>
#include <vector>

#include "exchange/brewery/file_picker.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::brewery {

bool daj_plikim(const std::string& sciezka, std::string& cnazwa, const Value& cExt) {
    const Value colour = term::k_set_zestaw(Value(35));
    struct Restore {
        Value c;
        ~Restore() { term::k_set_zestaw(c); }
    } restore{colour};
    std::string shown_folder = alltrim(sciezka);
    if (sciezka.size() > 60)
        shown_folder = "... " + shown_folder.substr(shown_folder.size() -
                                                    std::min<size_t>(56, shown_folder.size()));
    cnazwa.clear();
    const std::string ext = cExt.is_char() ? cExt.str() : "*";
    size_t width = 0;
    int current = 1;
    const std::string bar = std::string(" ") + static_cast<char>(0xB3) + " ";
    for (;;) {
        std::vector<std::string> rows;
        {
            tk::WindowGuard note(tk::kom4(Value("czytanie pliko`w ...")));
            const Value dir = fs::directory(sciezka + "*." + ext);
            for (const Value& e : dir.arr())
                width = std::max(width, std::min<size_t>(40, e.arr()[0].str().size()));
            for (const Value& e : dir.arr()) {
                const Array& r = e.arr();
                rows.push_back(" " + padr(r[0].str(), static_cast<int>(width)) + bar +
                               transform(r[1], "999 999 999") + bar + dtoc(r[2].date()) + bar +
                               r[3].str() + " ");
            }
        }
        if (rows.empty()) {
            tk::kom3(Value::array({Value("W katalogu: " + shown_folder),
                                   Value("brak pliko`w z importem danych !")}),
                     0, 0, 3);
            return false;
        }
        std::sort(rows.begin(), rows.end());
        Value window;
        tk::MenuOptions o;
        o.current = std::min<int>(current, static_cast<int>(rows.size()));
        o.title = "Wybo`r pliku z importem danych";
        o.keep = &window;
        o.extra_keys = {term::K_F4, term::K_F6, term::K_DEL};
        int chosen = 0;
        {
            tk::StatlineGuard help("F4-Podgla`d");
            chosen = tk::menu(rows, o);
        }
        const int key = term::lastkey();
        auto name_of = [&](int row) {
            return alltrim(rows[static_cast<size_t>(row - 1)].substr(1, width));
        };
        if (key == term::K_ESC || key == term::K_ENTER || chosen == 0) {
            const bool confirmed =
                chosen > 0 && key != term::K_ESC &&
                (memvar::num("p_query") < 2 ||
                 tk::decyzja(key == term::K_ENTER,
                             Value("Przeprowadzic` import danych z wybranego pliku ?")));
            if (confirmed) cnazwa = name_of(chosen);
            tk::zwin(window);
            return confirmed;
        }
        current = chosen;
        // The preview is an operation of its own right (level 1); a barred operator is told.
        if (key == term::K_F4 && chosen > 0 && !suite::blokada_kom(1))
            tk::mk_viewer(fs::map_path(sciezka + name_of(chosen)));
        tk::zwin(window);
    }
}

namespace {
const expr::Registrar reg_daj_plikim("DAJ_PLIKIM", [](expr::Args& a) {
    std::string name;
    const bool ok = daj_plikim(a[0].as_str(), name, a[2]);
    a[1] = Value(name);
    return Value(ok);
});
}  // namespace

}  // namespace exchange::brewery
