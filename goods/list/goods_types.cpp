// Goods types: the type menu (WYB_GRUPE) and the type names (JAKA_GRUPA). The goods card's
// chooser, the row colours and the classification window stand with the goods list
// (catalog/list/goods_types.cpp).
//
// Type letters: "m" material, "t" merchandise, "u" service, "w" finished product, "o"
// packaging.
#include <array>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

namespace {

// One table drives both the type menu and the type names: wyb_grupe turns its entries into menu
// rows and maps the chosen row back to a letter, while jaka_grupa looks a letter up for its short
// name. Neither keeps state between calls, so a new type needs only a new entry here.
struct TypeEntry {
    char letter;
    const char* with_services;
    const char* without_services;  // nullptr: not offered
    const char* name;
};
// Entry order is the order of the menu rows. A backquote marks the letter before it and is folded
// in by text::_p, so names written with one take 9 characters here to give 8 on screen.
constexpr std::array<TypeEntry, 5> kTypes{{
    {'m', "   Material`         ", "   Material`        ", "Material`"},
    {'t', "   Towar handlowy   ", "   Towar handlowy   ", "Towar h."},
    {'u', "   Usl`uga           ", nullptr, "Usl`uga  "},
    {'w', "   Wyro`b gotowy     ", "   Wyro`b gotowy     ", "Wyro`b g."},
    {'o', "   Opakowanie       ", "   Opakowanie       ", "Opakow. "},
}};

}  // namespace

std::string wyb_grupe(const std::string& symb_grupy, bool czy_usl, int xx, int yy,
                      int /*rodz_okna*/) {
    std::vector<std::string> rows;
    // Grows in step with rows, so letters[i] belongs to menu row i + 1 even when an entry is left
    // out. Without services it is "mtwo", and 'w' is row 3 instead of 4.
    std::string letters;
    for (const TypeEntry& t : kTypes) {
        const char* text = czy_usl ? t.with_services : t.without_services;
        if (!text) continue;
        rows.push_back(text::_p(text));
        letters += t.letter;
    }
    tk::MenuOptions o;
    o.top = xx;
    o.left = yy;
    o.title = " Wybierz grupe` ";
    // Stays 0 when symb_grupy is empty, longer than one letter, or a type not offered, such as "u"
    // without services.
    o.current = 0;
    for (size_t i = 0; i < letters.size(); ++i)
        if (symb_grupy.size() == 1 && letters[i] == symb_grupy[0]) {
            o.current = static_cast<int>(i) + 1;
            break;
        }
    const int chosen = tk::menu(rows, o);
    // Must come before the lookup below, where 0 would index letters at -1.
    if (chosen <= 0) return symb_grupy;
    return std::string(1, letters[static_cast<size_t>(chosen - 1)]);
}

std::string jaka_grupa(std::string_view symbol) {
    for (const TypeEntry& t : kTypes)
        if (symbol.size() == 1 && symbol[0] == t.letter) return text::_p(t.name);
    // Blanks of the same width as a name keep columns aligned for an unknown or empty symbol.
    return std::string(8, ' ');
}

// Called from an expression, a missing second argument offers services, and a non-numeric position
// falls back to row 15, column 0.
const expr::Registrar reg_wyb_grupe("WYB_GRUPE", [](expr::Args& a) {
    return Value(wyb_grupe(a[0].as_str(), a[1].as_log(true), a[2].is_num() ? int(a[2].num()) : 15,
                           a[3].is_num() ? int(a[3].num()) : 0,
                           a[4].is_num() ? int(a[4].num()) : -2));
});
const expr::Registrar reg_jaka_grupa("JAKA_GRUPA", [](expr::Args& a) {
    return Value(jaka_grupa(a[0].as_str()));
});

}  // namespace goods
