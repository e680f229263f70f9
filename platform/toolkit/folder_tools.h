// Folders removed with their contents, and the folder picker.
#pragma once

#include <string>

namespace platform::tk {

// DELSTRUCT(folder): everything inside the folder removed (files and subfolders), the folder
// itself kept. Only a folder that lies inside `within` (both in the program's form) and is no
// symbolic link is touched; true when it is empty afterwards (or does not exist).
bool delstruct(const std::string& folder, const std::string& within);
// E_REMDIR(folder): the empty folder removed; 0 on success (also when it is already gone), else
// the system's error number.
int e_remdir(const std::string& folder);

// WYB_KATALOG(@cFolder[, mode]): the folder picker: a list of the folder's subfolders (from the
// given folder when it exists, else the current one), " .." going up, a subfolder going into it,
// its first row choosing the folder shown. True with the chosen folder in cFolder, ending with
// the path separator; false when the operator left with Esc (cFolder unchanged).
bool wyb_katalog(std::string& folder, int mode = -1);

}  // namespace platform::tk
