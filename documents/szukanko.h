// SZUKANKO: jump to an item line of a document by the beginning of its goods code.
#pragma once

namespace app {

// SZUKANKO(): asks for a text; on acceptance the current work area (the item work table,
// tag "dwa" by goods code, warehouse and price) stands on the first line whose goods code
// begins with the text, or the nearest after it, or the last line when there is none. The
// area's own order stays.
void szukanko();

}  // namespace app
