// LONG_DIRECTORY: the files of a folder as a pick list shows them, by their long names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// One file listed: the name it is opened by (relative to the folder) and the name shown.
struct LongEntry {
    std::string name;
    std::string shown;
};

// LONG_DIRECTORY(cMask): the plain files matching the mask (a folder, then a name pattern with
// "*" and "?", letter case ignored), sorted by name. Only names that can be a file's name in
// that folder are listed (SPRAWDZ_NAZ): a name from the folder never leads out of it.
std::vector<LongEntry> long_directory(std::string_view mask);

}  // namespace platform::fs
