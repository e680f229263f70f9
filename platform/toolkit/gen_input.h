// A one-line text entry in a small window, used by the generators and the viewer for their
// prompts (search text, condition values, file names).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::tk {

struct LineInputOptions {
    std::string title;  // window title (backtick form)
    std::string label;  // text before the field (backtick form)
    int width = 30;     // field width
    // F2 in the field: gives a value to put in the field (a picker), nothing to keep it.
    std::function<std::optional<std::string>()> picker;
    // A line shown above the field (backtick form); none when empty.
    std::string note;
    // The initial text is a proposal: a character typed first replaces it.
    bool proposal = false;
};

// The text entered (trailing blanks removed), or nothing when the operator left with Esc.
// Enter and Ctrl+W accept; Backspace, Del, Left, Right, Home and End edit; F2 runs the picker.
std::optional<std::string> gen_input(std::string_view initial, const LineInputOptions& options);

}  // namespace platform::tk
