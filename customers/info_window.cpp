// The customer information window SHOW_KON_KAR: the labels and values of one customer record in
// a framed panel, the background of the chip-card customer form, or, with a title, a window
// that shows the customer until a key is pressed.
#include <algorithm>

#include "customers/customers.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;

// Draws one customer record in three passes within one display batch: the labels, the text values
// cut to their room, then four fields through pictures. Title and alias together decide who closes
// the window: with a title and no alias it waits for a key, closes the window and returns nil;
// otherwise the window stays open and its handle goes back to the caller.
Value show_kon_kar(int y, const Value& title, const Value& alias) {
    const bool no_alias = !alias.is_char();
    tk::ColourSetGuard colours{Value(38)};
    // Null when no such area is found; the form is still drawn then, with empty field texts and
    // both flags at "Nie".
    db::WorkArea* w = db::areas().find(no_alias ? std::string("kontrahe") : alias.str());
    term::dispbegin();
    // A title only moves the top edge up a row: y = 5 gives a frame from row 4 to 16 without one,
    // 3 to 16 with one. An empty or non-text title gets the default caption.
    Value win;
    if (title.is_nil())
        win = tk::_rozwin(1, y - 1, 1, y + 11, 78, "", Value(38));
    else
        win = tk::_rozwin(
            2, y - 2, 1, y + 11, 78,
            title.is_char() && !title.str().empty() ? title.str() : "Informacja o kontrahencie",
            Value(38));
    const std::string norm = term::k_norm(Value(0), Value(38)),
                      bold = term::k_bold(Value(0), Value(38));
    auto text = [w](const char* f) { return w ? db::field_text(*w, f) : std::string(); };
    auto flag = [w](const char* f) {
        return w && db::field_value(*w, f).as_log() ? std::string("Tak") : std::string("Nie");
    };
    struct Item {
        int row, label_col;
        const char* label;
        int value_col;
        std::string value;
    };
    // Row 5 is left free for the rule. Regon, Kod, Upust and Limit stay empty here so that the
    // text pass skips them; their value columns must match the pict calls below.
    const Item items[] = {
        {0, 2, "Skro`t:", 9, text("skrot")},
        {0, 34, "NIP:", 39, suite::daj_nip(text("nip"))},
        {0, 55, "Regon:", 62, ""},
        {1, 2, "Nazwa:", 9, left(text("nazwa"), 68)},
        {2, 2, "Imie` i nazwisko:", 19, text("osoba")},
        {3, 2, "Kod:", 7, ""},
        {3, 18, "Miejsc.:", 27, text("miasto")},
        {3, 53, "Tel:", 58, text("tel")},
        {4, 2, "Ulica:", 9, text("ulica")},
        {4, 40, "Nr domu:", 49, text("nr_d")},
        {6, 2, "Nr m.:", 9, text("nr_m")},
        {6, 21, "Status:", 29, suite::customers::shstkontr(text("dostawca"))},
        {6, 49, "Grupa:", 56, text("grupa")},
        {6, 59, "VAT:", 64, flag("czy_vat")},
        {6, 68, "Stal`y:", 75, flag("wybrany")},
        {7, 2, "Poczta:", 10, text("poczta")},
        {7, 40, "Upust:", 47, ""},
        {7, 55, "Limit:", 62, ""},
        {8, 2, "Skrytka:", 11, text("skrytka")},
        {8, 18, "Telex:", 25, text("telex")},
        {8, 56, "Fax:", 61, text("fax")},
        {9, 2, "Email:", 9, left(text("email"), 60)},
        {10, 2, "Uwagi:", 9, text("uwagi")},
        {10, 41, "Numer:", 48, left(text("numer"), 25)},
    };
    for (const Item& it : items) {
        term::devpos(y + it.row, it.label_col);
        term::devout(tk::screen_form(it.label), norm);
    }
    term::devpos(y + 5, 2);
    term::devout(replicate(tk::kody_ramek("-"), 76), norm);
    // A value stops short of the next label of its row (one blank before it) or of the frame,
    // however wide the data folder's field is.
    auto room = [&items](const Item& v) {
        // The first value starts at column 9 and the next label at 34, so end is 33 and 24
        // characters fit; Fax, last in its row, gets 78 - 61 = 17.
        int end = 78;
        for (const Item& other : items)
            if (other.row == v.row && other.label_col > v.value_col)
                end = std::min(end, other.label_col - 1);
        return end - v.value_col;
    };
    for (const Item& it : items) {
        if (it.value.empty()) continue;
        term::devpos(y + it.row, it.value_col);
        term::devout(left(it.value, room(it)), bold);
    }
    auto pict = [&](int row, int col, const char* f, const char* picture) {
        term::devpos(y + row, col);
        term::devoutpict(w ? db::field_value(*w, f) : Value(), picture, bold);
    };
    // These bypass room, so the picture alone bounds the width: 15 places from column 62 end at
    // 76, inside the frame.
    pict(0, 62, "regon", "999999999999999");
    pict(3, 7, "kod", "@R 99-999");
    pict(7, 47, "upust", "999.99");
    pict(7, 62, "limit_z", "999999999999.99");
    // Ends the batch before the key wait, so that the finished window is on screen while the
    // operator is asked for a key.
    term::dispend();
    if (!title.is_nil() && no_alias) {
        tk::StatlineGuard line("Nacis`nij dowolny klawisz ...");
        term::wait_key();
        tk::zwin(win);
        return Value();
    }
    return win;
}

namespace {

const expr::Registrar reg_show_kon_kar("SHOW_KON_KAR", [](expr::Args& a) -> Value {
    return show_kon_kar(static_cast<int>(a[0].as_num()), a[1], a[2]);
});

}  // namespace

}  // namespace customers
