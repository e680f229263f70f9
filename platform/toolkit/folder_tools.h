// Folders removed with their contents, and the folder picker.
#pragma once

#include <string>

#include "platform/core/value.h"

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

// F2 on a folder field: while it lives, F2 runs the folder picker (mode -1) from what the field
// being edited shows (typed text included) and puts the folder chosen back into the field,
// padded to width; Esc in the picker leaves the field as it was. The block F2 had before is
// given back at its end (an exception included).
class FolderPickerKey {
  public:
    explicit FolderPickerKey(int width);
    ~FolderPickerKey();
    FolderPickerKey(const FolderPickerKey&) = delete;
    FolderPickerKey& operator=(const FolderPickerKey&) = delete;

  private:
    Value kept_;
};

}  // namespace platform::tk
