// The text viewer (MK_VIEWER): a file shown in a full-screen window, scrolled and paged, searched
// and printed.
//
// Keys: Up, Down, PgUp, PgDn, Ctrl+PgUp / Ctrl+Home (first line), Ctrl+PgDn (last line), Left,
// Right, Home, End (sideways); F7 asks for a text and finds its next line (letter case ignored),
// Shift+F7 finds the next one again; Ctrl+P prints the file on the printer; Esc, Enter or Ctrl+W
// leave.
#pragma once

#include <string>
#include <vector>

namespace platform::tk {

// MK_VIEWER(cFile[, cTitle]): false when the file cannot be read (a message says so).
bool mk_viewer(const std::string& path, const std::string& title = {});

// The viewer's search: the index (0-based) of the first line at or after `from` holding the
// text (letter case ignored, Polish letters included), wrapping around; -1 when none does.
int viewer_find(const std::vector<std::string>& lines, const std::string& what, int from);

}  // namespace platform::tk
