// The one-window settings form of the exchange formats: captions written one a row from row 7,
// column 7, each field right after its caption, edited field after field (INC_OPCJE) until the
// operator leaves. A folder field is accepted only when the folder exists; while it is edited,
// F2 picks the folder (WYB_KATALOG).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace exchange {

struct SettingsField {
    SettingsField(std::string c, platform::Value* v, platform::Value o, platform::Value p = {},
                  bool f = false)
        : caption(std::move(c)),
          value(v),
          options(std::move(o)),
          picture(std::move(p)),
          folder(f) {}
    std::string caption;
    platform::Value* value;
    platform::Value options;  // texts of a choice field (none: Tak/Nie); nil: an edit field
    platform::Value picture;  // of an edit field ("@S28": 28 shown of the whole)
    bool folder = false;      // an edit field that must name an existing folder
};

// The window from row 5, column left (5) to row bottom, column right (74), titled, in colour
// set 38; each field one column after its caption, or (gap false) right after it. False when it
// was left with Esc (the values then are as the operator left them, unsaved).
bool edit_settings_form(int bottom, const std::string& title, std::vector<SettingsField>& fields,
                        int first_row = 7, int left = 5, int right = 74, bool gap = true);

// One choice in the menu of an exchange's options screen: the rows from row 5, column 4, the
// cursor on row `current` (from 1), only the rows marked in `selectable` taken, the Enter/Esc
// help line shown while it is up; the row chosen, 0 for Esc.
int options_menu(const std::vector<std::string>& rows, int current, const std::string& title,
                 std::vector<bool> selectable);

// The check of a folder field: true when the trimmed folder exists and files can be made in it,
// or (when empty_is_current) when it is empty, standing for the current folder. Otherwise the
// operator is told why ("Niepoprawny katalog do zapisu pliko`w") and stays in the field with
// what was typed. The field's value is read when the check runs.
platform::Value folder_check(const platform::Value& folder, bool empty_is_current = false);

// A folder as it is saved: trimmed, ending with "\".
std::string folder_saved(const platform::Value& v);

}  // namespace exchange
