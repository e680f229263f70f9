// The toolkit's system-parameter screen (kept with the suite's settings it edits): the settings of
// the enterprise that the toolkit itself uses (box-drawing characters, lines per printed page, page
// eject after a printout).
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::suite {

// PAR_SYS(cFile): edits p_graf, p_licz_wie and p_eject. Leaving with any key but Esc commits
// them and writes the ones changed into the memory file cFile (program form), or into the
// settings file of the current enterprise when cFile is empty; what other stations wrote into
// that file meanwhile stays. A file that cannot be written is named to the operator. Returns
// false after Esc or a failed save.
bool par_sys(const Value& cFile = {});

}  // namespace platform::suite
