// The console code page (852, Latin 2) against Unicode, for the terminal and its keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::term {

// The character a cell byte shows. Bytes below 32 show the console's glyphs (arrows 24 to 27,
// triangles 16, 17, 30, 31 ...), 127 a house; box-drawing bytes give the line characters.
char32_t cp852_to_unicode(uint8_t byte);
// The byte of a Unicode character in code page 852, or -1 when it has none.
int unicode_to_cp852(char32_t ch);
// A whole text of cell bytes as UTF-8.
std::string cp852_to_utf8(std::string_view bytes);
// UTF-8 to code page 852; characters without a byte become '?'.
std::string utf8_to_cp852(std::string_view utf8);
// Appends one character as UTF-8.
void append_utf8(std::string& out, char32_t ch);

}  // namespace platform::term
