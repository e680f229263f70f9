// DAJ_PLIKIM: one file of a folder chosen from a list of names, sizes, dates and times, with F4
// showing the highlighted file; the name handed back is one of the listing, never a path.
#include <algorithm>
#include <string>
#include <utility>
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
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::brewery {

// Works in rounds: list the folder, sort, show the menu, act on the key. Esc, Enter or no chosen
// row ends the picker; any other key starts a new round, so files added or removed meanwhile show
// up.
bool daj_plikim(const std::string& sciezka, std::string& cnazwa, const Value& cExt) {
    // The destructor of restore hands this value back to k_set_zestaw on both ways out, the empty
    // folder included.
    const Value colour = term::k_set_zestaw(Value(35));
    struct Restore {
        Value c;
        ~Restore() { term::k_set_zestaw(c); }
    } restore{colour};
    std::string shown_folder = alltrim(sciezka);
    // The end of a long path is kept: 70 characters without blanks become "... " and the last 56,
    // 60 in all.
    if (sciezka.size() > 60)
        shown_folder = "... " + shown_folder.substr(shown_folder.size() -
                                                    std::min<size_t>(56, shown_folder.size()));
    cnazwa.clear();
    const std::string ext = cExt.is_char() ? cExt.str() : "*";
    size_t width = 0;
    // Row numbers count from 1; the row last chosen is carried into the next round.
    int current = 1;
    const std::string bar = std::string(" ") + static_cast<char>(0xB3) + " ";
    for (;;) {
        // Each row with the whole name of its file: the row may show the name cut.
        std::vector<std::pair<std::string, std::string>> listed;
        {
            tk::WindowGuard note(tk::kom4(Value("czytanie pliko`w ...")));
            // The mask is glued straight to sciezka, so the caller must pass the folder with its
            // closing separator.
            const Value dir = fs::directory(sciezka + "*." + ext);
            std::vector<std::string> tails;
            size_t tail = 0;
            for (const Value& e : dir.arr()) {
                const Array& r = e.arr();
                width = std::max(width, std::min<size_t>(40, r[0].str().size()));
                tails.push_back(bar + transform(r[1], "999 999 999") + bar + dtoc(r[2].date()) +
                                bar + r[3].str() + " ");
                tail = std::max(tail, tails.back().size());
            }
            // The row, the list's margins and its frame fit the screen: the name's column gives
            // way, never the time.
            const size_t screen = static_cast<size_t>(term::maxcol()) + 1;
            // The test also keeps the unsigned subtraction from wrapping. With 80 columns and a
            // tail of 39, the name gets at most 80 - 39 - 5 = 36 characters; a screen too narrow
            // for the test leaves the width as it was.
            if (screen > tail + 5 + 12) width = std::min(width, screen - tail - 5);
            for (size_t i = 0; i < tails.size(); ++i) {
                const std::string name = dir.arr()[i].arr()[0].str();
                listed.emplace_back(
                    " " + padr(name.substr(0, width), static_cast<int>(width)) + tails[i], name);
            }
        }
        // Sorting the pairs, before rows is copied from them, keeps row n and listed[n - 1] the
        // same file.
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> rows;
        for (const auto& l : listed) rows.push_back(l.first);
        if (rows.empty()) {
            tk::kom3(Value::array({Value("W katalogu: " + shown_folder),
                                   Value("brak pliko`w z importem danych !")}),
                     0, 0, 3);
            return false;
        }
        Value window;
        tk::MenuOptions o;
        // The new listing may be shorter than the last: row 5 of a list now holding 3 becomes row
        // 3.
        o.current = std::min<int>(current, static_cast<int>(rows.size()));
        o.title = "Wybo`r pliku z importem danych";
        o.keep = &window;
        o.extra_keys = {term::K_F4, term::K_F6, term::K_DEL};
        int chosen = 0;
        {
            tk::StatlineGuard help("F4-Podgla`d");
            chosen = tk::menu(rows, o);
        }
        // Read before the question or the viewer below can take further keys.
        const int key = term::lastkey();
        auto name_of = [&](int row) {
            return alltrim(listed[static_cast<size_t>(row - 1)].second);
        };
        if (key == term::K_ESC || key == term::K_ENTER || chosen == 0) {
            // With p_query below 2 the choice counts without a question. Answering no ends the
            // picker with false and an empty cnazwa; it does not return to the list.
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
    // Written back on failure too, so the caller's earlier name is replaced by an empty one.
    a[1] = Value(name);
    return Value(ok);
});
}  // namespace

}  // namespace exchange::brewery
