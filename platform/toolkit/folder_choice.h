// WYB_KATALOG: the operator chooses a folder by walking the folders of the machine.
#pragma once

#include "platform/core/value.h"

namespace platform::tk {

// WYB_KATALOG(@cFolder, -1): a list of the folder's subfolders, headed by "[.]" (this folder)
// and "[..]" (the one above); Enter on a subfolder opens it, on "[.]" chooses the folder shown
// in the title. It starts in cFolder when that is a folder, else in the working folder. True
// with the chosen folder in cFolder (its path as the machine names it, ending in "/"); false on
// Esc, cFolder unchanged.
bool wyb_katalog(Value& folder, int unused = -1);

}  // namespace platform::tk
