/*
 * Edits a group of settings in one window and gives the helpers that check a folder, put it in its
 * saved form and run a one-choice menu. The form writes straight through each field's value
 * pointer, so the caller owns the values and must keep its own copy if Esc is to undo them. Folder
 * fields are checked together when the operator leaves the form, and the first one refused is
 * edited again. folder_check offers a check of this kind as a block, for an editor that validates
 * a single field.
 */
#include "exchange/settings_form.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/folder_tools.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

// "C:\EXP" gives "C:\EXP\", a text that ends with the backslash already is only trimmed, and an
// empty one gives "\". The empty test must come first, since back() needs a character.
std::string folder_saved(const Value& v) {
    std::string f = alltrim(v.str());
    if (f.empty() || f.back() != '\\') f += "\\";
    return f;
}

// The block holds a reference to folder, so that Value must outlive it.
Value folder_check(const Value& folder, bool empty_is_current) {
    return term::make_block([&folder, empty_is_current](std::span<Value>) {
        const std::string f = alltrim(folder.as_str());
        // For an empty text the answer is empty_is_current itself and the disk is not asked.
        if (f.empty() ? empty_is_current : fs::sprawdz_kat(f)) return Value(true);
        tk::kom3(Value::array({Value("Katalog: " + f),
                               Value("Niepoprawny katalog do zapisu pliko`w")}),
                 0, 0, 3);
        return Value(false);
    });
}

bool edit_settings_form(int bottom, const std::string& title, std::vector<SettingsField>& fields,
                        int first_row, int left, int right, bool gap) {
    const Value colour = term::k_set_zestaw(Value(38));
    bool esc = false;
    {
        tk::WindowGuard win(tk::_rozwin(-2, 5, left, bottom, right, title, Value(38)));
        // _len records each caption's length in lens, and the field's column follows from it: a
        // length of 20 gives column 27, or 26 when gap is false.
        Value lens = Value::array();
        std::vector<int> cols;
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string l = tk::_len(fields[i].caption, static_cast<int>(i) + 1, lens);
            term::devpos(first_row + static_cast<int>(i), 7);
            term::devout(l);
            cols.push_back(7 + static_cast<int>(lens.arr()[i].num()) - (gap ? 0 : 1));
        }
        // Counted from 1, while fields counts from 0. The first field is read at once, so the list
        // must not be empty.
        int opcja = 1;
        for (;;) {
            SettingsField& f = fields[static_cast<size_t>(opcja - 1)];
            const int row = first_row - 1 + opcja, col = cols[static_cast<size_t>(opcja - 1)];
            if (f.options.is_nil()) {
                // F2 on a folder field picks the folder.
                std::optional<tk::FolderPickerKey> f2;
                // The picker lives only in this branch, so F2 is bound while this one field is
                // edited and released before the next.
                if (f.folder) f2.emplace(static_cast<int>(f.value->str().size()));
                tk::read_par(row, col, *f.value, f.picture);
            } else if (f.options.is_array() && f.options.arr().empty())
                tk::wybor_op(row, col, *f.value);  // a Tak/Nie field
            else
                tk::wybor_op(row, col, *f.value, f.options);
            if (!tk::inc_opcje(opcja, static_cast<int>(fields.size()), 3)) continue;
            // Taken before any message is shown, since a key pressed there would replace the last
            // key.
            esc = term::lastkey() == term::K_ESC;
            if (!esc) {
                auto bad = std::find_if(fields.begin(), fields.end(), [](const SettingsField& x) {
                    return x.folder && !fs::sprawdz_kat(fs::map_path(alltrim(x.value->str())));
                });
                if (bad != fields.end()) {
                    Array a{Value("Katalog: " + alltrim(bad->value->str())),
                            Value("Niepoprawny katalog do zapisu pliko`w")};
                    tk::kom3(Value::array(std::move(a)), 0, 0, 4);
                    // Back to a position from 1: a refused third field lies 2 past begin() and
                    // gives 3.
                    opcja = static_cast<int>(bad - fields.begin()) + 1;
                    continue;
                }
            }
            break;
        }
    }
    // Done after the inner block, so the window is closed before the caller's colours return.
    term::k_set_zestaw(colour);
    term::clear_keyboard();
    return !esc;
}

int options_menu(const std::vector<std::string>& rows, int current, const std::string& title,
                 std::vector<bool> selectable) {
    tk::statline("Enter-Potwierdzenie,Esc-Rezygnacja");
    tk::MenuOptions o;
    o.top = 5;
    o.left = 4;
    o.current = current;
    o.title = title;
    o.selectable = std::move(selectable);
    // The help line stands for as long as the menu runs; statline(-1) after it takes back the one
    // put up above, so the two calls belong together.
    const int chosen = tk::menu(rows, o);
    tk::statline(-1);
    return chosen;
}

}  // namespace exchange
