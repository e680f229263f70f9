// BROWSE_DIRECTORY: the file picker over the files of one folder that match a mask.
#pragma once

#include <string_view>

#include "platform/core/value.h"

namespace platform::tk {

// BROWSE_DIRECTORY(cMask, NIL, 3, 2, NIL, NIL, cTitle): the files of the mask's folder whose
// names match its last part, in a list titled cTitle. Nil when nothing was chosen (Esc, or no
// file matches); otherwise {name to open in the folder, name to record}, both the file's own
// name without a folder.
Value browse_directory(std::string_view mask, std::string_view title);

}  // namespace platform::tk
