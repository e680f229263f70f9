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

}  // namespace platform::tk
