/*
 * Asks for a document number in a window shaped by a template and accepts it once a stored header
 * carries it. wpis_nr draws the window, runs the entry fields and hands the joined text to
 * ok_numerek, which either stays on the header found or goes back to the old record; a failed
 * check starts the entry again. The kind is read from the caller's memory variable _dokument,
 * which must be set first. nr_dow_dopas stands apart and only shapes a number for display.
 */
#include "print/number_entry.h"

#include <algorithm>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace print {
namespace {

// Puts the caller's area back on every exit.
struct AreaBack {
    // Read when the object is made, so an AreaBack has to be declared before the function selects
    // another area.
    int area = db::areas().current_area();
    ~AreaBack() { db::areas().select_area(area); }
};

}  // namespace

bool ok_numerek(std::string_view dokument, std::string_view text_dowodu) {
    AreaBack back;
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    db::areas().select_area(n->number());
    // Taken before the seek, because a seek that finds nothing also moves the record pointer.
    const uint32_t rek_akt = n->recno();
    n->set_order(4);
    // The whole number typed, as wide as the header keeps it: a number that only begins
    // another one ("FV/2024/1" of "FV/2024/12") names no document.
    const int width = db::field_width(*n, "nr_dowodu");
    const std::string number =
        width > 0 ? padr(std::string(text_dowodu), width) : std::string(text_dowodu);
    const bool found = n->seek(Value(suite::branch_key() + std::string(dokument) + number));
    if (!found) {
        tk::kom3(Value("Nie ma dokumentu " + std::string(dokument) + " o takim numerze !"), 0, 0,
                 3);
        n->go_to(rek_akt);
    }
    // The record number carries the position across the change of order: the header found, or the
    // old record after a failure.
    const uint32_t rec = n->recno();
    n->set_order(1);
    n->go_to(rec);
    return found;
}

bool wpis_nr(int xx, int yy, const Value& d, const Value& rok_mies, const Value& d_od,
             const Value& znak_okresu) {
    AreaBack back;
    // kolor keeps the previous colour set, and colours_back refers to it, so it must be declared
    // first. On exit the window closes, then the colours return, then the caller's area.
    Value kolor = term::k_set_zestaw(Value(38));
    struct ColoursBack {
        Value& k;
        ~ColoursBack() { term::k_set_zestaw(k); }
    } colours_back{kolor};

    const std::string znak = znak_okresu.as_str();
    Date data;
    if (znak == "M") {
        const std::string rm = rok_mies.as_str();
        // "202403" gives "2024" + "03" + "01", the first of March 2024.
        data = platform::stod(left(rm, 4) + right(rm, 2) + "01");
    } else if (znak == "O") {
        data = d_od.is_date() ? d_od.date() : Date();
    } else {
        data = d.is_date() ? d.date() : Date();
    }
    // The window (56 columns, 4 rows) is kept on the screen: moved left or up when the place
    // asked for would put it past the edge.
    yy = std::clamp(yy, 10, std::max(10, term::maxcol() - 45));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With maxrow 24 a wanted row of 30 becomes 20, and the window takes rows 20 to 23.
    xx = std::clamp(xx, 0, std::max(0, term::maxrow() - 4));
    tk::WindowGuard okno(tk::_rozwin(-2, xx, yy - 10, xx + 3, yy + 45, "Wpisz numer", Value(38)));

    const std::string dokument = memvar::text("_dokument");
    std::string szablon;
    int width = 40;
    if (db::WorkArea* k = db::areas().find("dokument")) {
        db::areas().select_area(k->number());
        k->seek(Value(suite::branch_key() + dokument));
        const int f = k->field_index("szablon");
        if (f >= 0) {
            szablon = k->get(f).as_str();
            width = std::max(1, k->table().fields()[f].length);
        }
    }
    Value text_n(std::string(width, ' '));
    term::devpos(xx + 2, yy - 8);
    term::devout("Nr");
    for (;;) {
        suite::szabl_get(szablon, xx + 2, yy - 5, text_n, data);
        Value& list =
            memvar::find("getList") ? memvar::get("getList") : memvar::declare_public("getList");
        if (list.is_array()) {
            tk::GetList gets;
            for (const Value& g : list.arr())
                if (auto p = std::dynamic_pointer_cast<tk::Get>(g.is_object() ? g.object()
                                                                              : ObjectPtr()))
                    gets.push_back(p);
            tk::readmodal(gets);
        }
        // Emptied after each pass, or the next one would read the old fields along with the new.
        list = Value::array();
        if (term::lastkey() == 27) return false;
        text_n = Value(suite::szabl_read(szablon, data));
        memvar::assign("_nr_dow", Value(suite::szabl_num(szablon, text_n.as_str()), 6, 0));
        if (ok_numerek(dokument, text_n.as_str())) break;
    }
    return true;
}

std::string nr_dow_dopas(std::string_view cnrdow) {
    std::string tekst = alltrim(cnrdow);
    int dlug = 25;
    const Value* rows = memvar::find("_DefRows");
    const double r = rows && rows->is_num() ? rows->num() : 25;
    // 90 rows give 25 + 90 - 80 = 35 columns; from 105 rows on the cap of 50 holds.
    if (r > 80) dlug = std::min(dlug + static_cast<int>(r) - 80, 50);
    // The dots count towards the width: at 25, a number of 30 characters keeps its first 22.
    if (static_cast<int>(tekst.size()) > dlug) tekst = left(tekst, dlug - 3) + "...";
    return padr(tekst, dlug);
}

namespace {

const expr::Registrar reg_wpis_nr("WPIS_NR", [](expr::Args& a) {
    return Value(wpis_nr(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()), a[2],
                         a[3], a[4], a[5]));
});
const expr::Registrar reg_ok_numerek("OK_NUMEREK", [](expr::Args& a) {
    return Value(ok_numerek(a[0].as_str(), a[1].as_str()));
});
const expr::Registrar reg_nr_dow_dopas("NR_DOW_DOPAS", [](expr::Args& a) {
    return Value(nr_dow_dopas(a[0].as_str()));
});

}  // namespace
}  // namespace print
