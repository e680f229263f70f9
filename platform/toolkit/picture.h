// Edit templates of input fields: the picture's functions and template, per value type.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::tk {

struct Picture {
    char type = 'C';              // C N D L of the value edited
    std::string functions;        // letters after "@" ("!", "K", "R", "S" ...), upper case
    std::string mask;             // one template character per buffer position
    int scroll_width = 0;         // @S<n>
    bool upper = false;           // @!
    bool clear_first = false;     // @K
    bool literal_insert = false;  // @R: template literals are shown, not stored
    bool blank_zero = false;      // @Z
    int decimal_pos = -1;         // position of the decimal point in a numeric mask
    bool own_template = false;    // the template is the picture's, not the value's default
    bool has(char f) const { return functions.find(f) != std::string::npos; }
};

// The edit template of a value under a picture (an empty picture gives the runtime's default:
// the value's width for texts, width and decimals for numbers, the date form, one letter for
// logicals).
Picture parse_picture(const Value& value, std::string_view picture);

// Whether the buffer position is one the operator types into.
bool editable_at(const Picture& p, int pos);
// Whether a typed byte fits a template character; returns the byte to store (upper-cased for
// "!" and @!), or -1 when refused.
int accept_char(const Picture& p, int pos, uint8_t ch);

// The buffer of a value (mask length) and the value of a buffer.
std::string to_buffer(const Picture& p, const Value& value);
// The value a buffer stands for; ok false when it cannot be read (an impossible date).
Value from_buffer(const Picture& p, const std::string& buffer, const Value& original, bool& ok);

}  // namespace platform::tk
