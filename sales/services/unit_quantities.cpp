// How much of each unit of measure the edited document holds: one line per unit, in the order
// the units first appear, with the summed quantity. Only shown; nothing is written.
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/dictionaries.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

bool ilo_jm_fa() {
    // The 102nd different unit and later ones are left out, while further lines in units already
    // listed are still added up.
    constexpr size_t kMaxUnits = 101;
    db::WorkArea& t = open_area("tymczas");
    // Two parallel lists: the sum at an index belongs to the unit at the same index, so both must
    // grow together. Lines of 2 "szt", 1.5 "kg" and 3 "szt" give 5 and 1.5, in that order.
    std::vector<std::string> units;
    std::vector<double> sums;
    bool told = false;
    std::vector<std::string> lines;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        // The block ends before the menu opens, so by then the note is closed and tymczas is back
        // in the caller's state.
        db::KeepArea keep(&t, db::KeepArea::kAll);
        t.set_order(1);
        for (t.go_top(); !t.eof(); t.skip()) {
            const std::string jm = db::field_text(t, "jm");
            auto it = std::find(units.begin(), units.end(), jm);
            if (it != units.end()) {
                sums[static_cast<size_t>(it - units.begin())] += db::field_num(t, "ilosc");
            } else if (units.size() < kMaxUnits) {
                units.push_back(jm);
                sums.push_back(db::field_num(t, "ilosc"));
            } else if (!told) {
                // Set at the first unit that does not fit, so the message appears once and not for
                // every later line.
                told = true;
                tk::kom3(Value::array({Value("Przekroczony zakres tablicy jednostek miar !"),
                                       Value("Naste`pne nie jednostki nie be`da` uwzgle`dnione"),
                                       Value(" w wykazie.")}),
                         0, 0, 5);
            }
        }
        for (size_t i = 0; i < units.size(); ++i)
            lines.push_back(" " + suite::jm_nazwa(Value(units[i])) + " " + str(sums[i], 15, 2));
        if (lines.empty())
            tk::kom3(Value("Brak jednostek miary w biex`a`cym dokumencie !"), 0, 0, 3);
    }
    // The menu only displays the lines: its result is ignored, and the function returns true even
    // for a document without units.
    if (!lines.empty()) {
        tk::MenuOptions o;
        o.title = "Ilos`ci dla jm (Jm/Ilos`c`)";
        tk::menu(lines, o);
    }
    return true;
}

}  // namespace sales
