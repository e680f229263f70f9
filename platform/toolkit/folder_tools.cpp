// Folder removal for the device registers: what is removed is bounded by a folder the caller
// names (the enterprise's data folder), checked on the resolved paths, so a name from the data
// that steps out of it ("..", a link) removes nothing.
#include "platform/toolkit/folder_tools.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/fs/paths.h"

namespace platform::tk {

namespace fsys = std::filesystem;

bool delstruct(const std::string& folder, const std::string& within) {
    std::error_code ec;
    const fsys::path native = fs::map_path(folder);
    if (!fsys::exists(fsys::symlink_status(native, ec))) return true;
    if (fsys::is_symlink(fsys::symlink_status(native, ec)) || !fsys::is_directory(native, ec))
        return false;
    const fsys::path base = fsys::weakly_canonical(fs::map_path(within), ec);
    if (ec) return false;
    const fsys::path target = fsys::weakly_canonical(native, ec);
    if (ec) return false;
    const auto [end, at] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    // Strictly below the bounding folder (an empty last element is base's trailing separator).
    if (end != base.end() && !(std::next(end) == base.end() && end->empty())) return false;
    if (at == target.end()) return false;
    for (const fsys::directory_entry& e : fsys::directory_iterator(target, ec)) {
        fsys::remove_all(e.path(), ec);
        if (ec) return false;
    }
    return !ec && fsys::is_empty(target, ec);
}

int e_remdir(const std::string& folder) {
    std::error_code ec;
    const fsys::path native = fs::map_path(folder);
    if (!fsys::exists(fsys::symlink_status(native, ec))) return 0;
    fsys::remove(native, ec);
    return ec ? ec.value() : 0;
}

}  // namespace platform::tk
