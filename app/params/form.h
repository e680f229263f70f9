// The parameter screens' shared form: a framed window of labelled rows, each edited by the
// toolkit's option field, edit field, or shown only, moved through with INC_OPCJE until the
// operator leaves with Ctrl+W or Esc. A screen is mostly data: its rows and its window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace app::params {

struct FormRow {
    enum class Kind {
        options,  // WYBOR_OP with the option texts (a number, or a logical for two texts)
        toggle,   // WYBOR_OP without texts: a logical shown as Tak/Nie
        edit,     // READ_PAR with a picture and a check
        display,  // the value's text in the highlight colour, no editor
    };
    std::string label;  // backtick form, as stored
    Kind kind = Kind::options;
    platform::Value* value = nullptr;  // the working copy
    platform::Value texts;             // option texts (options), or the text shown (display)
    std::string picture;               // edit
    std::function<bool()> check;       // edit: keeps the cursor in the field while false

    static FormRow options_row(std::string label, platform::Value* value, platform::Value texts);
    static FormRow toggle_row(std::string label, platform::Value* value);
    static FormRow edit_row(std::string label, platform::Value* value, std::string picture,
                            std::function<bool()> check = {});
    static FormRow display_row(std::string label, platform::Value text);
};

struct Form {
    std::string title;
    int wiersz = 3;   // screen line above the first row
    int right = 75;   // right column of the window
    int bottom = -1;  // bottom line; -1: wiersz + rows + 1
    std::vector<FormRow> rows;
};

// Opens the window (style -2, colour set 38), writes the labels, shows the key-help line of
// the parameter screens and runs the edit loop from row 1. The key-help line and the screen
// beneath come back before it returns. True when the operator left with a key other than Esc.
bool run_form(Form& form);

// The key-help line of the parameter screens.
std::string params_statline();

}  // namespace app::params
