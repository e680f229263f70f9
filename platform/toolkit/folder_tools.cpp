// Folder removal for the device registers: what is removed is bounded by a folder the caller
// names (the enterprise's data folder), checked on the resolved paths, so a name from the data
// that steps out of it ("..", a link) removes nothing.
#include "platform/toolkit/folder_tools.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"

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

namespace {

// The folder's subfolders by name (the names "." and ".." left out).
std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    const fsys::path native = fs::map_path(folder.empty() ? std::string(".") : folder);
    for (const fsys::directory_entry& e : fsys::directory_iterator(native, ec)) {
        if (!e.is_directory(ec) || e.is_symlink(ec)) continue;
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The folder above (program form, ending with "\"; "" for the current folder's parent given
// as "..\" steps).
std::string parent_of(const std::string& folder) {
    std::string f = folder;
    while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
    if (f.empty() || f == ".") return "..\\";
    const size_t at = f.find_last_of("\\/");
    const std::string last = at == std::string::npos ? f : f.substr(at + 1);
    if (last == "..") return f + "\\..\\";
    if (at == std::string::npos) return "";
    return f.substr(0, at + 1);
}

}  // namespace

bool wyb_katalog(std::string& folder, int) {
    std::string at = alltrim(folder);
    if (!at.empty() && !fs::isdir(at)) at.clear();
    if (!at.empty() && at.back() != '\\' && at.back() != '/') at += "\\";
    if (at == ".\\" || at == "./") at.clear();  // the current folder: its names stay relative
    for (;;) {
        const std::vector<std::string> names = subfolders(at);
        std::vector<std::string> rows;
        rows.push_back(
            padr(text::_p(" [Wybierz: ") + (at.empty() ? std::string(".\\") : at) + "]", 40));
        rows.push_back(padr(" ..", 40));
        for (const std::string& n : names) rows.push_back(padr(" " + n, 40));
        MenuOptions o;
        o.title = text::_p("Wybo`r katalogu");
        const int picked = menu(rows, o);
        if (picked <= 0) return false;
        if (picked == 1) {
            folder = at.empty() ? std::string(".\\") : at;
            return true;
        }
        at = picked == 2 ? parent_of(at) : at + names[static_cast<size_t>(picked - 3)] + "\\";
    }
}

namespace {

// F2 of a folder field: the folder picked from what the field shows, put back into it.
void pick_into_field(int width) {
    GetPtr g = getactive();
    if (!g) return;
    std::string chosen = g->buffer();  // typed but not yet taken included
    if (!wyb_katalog(chosen, -1)) return;
    g->var_put(Value(padr(chosen, width)));
    g->update_buffer();
    g->display(true);
}

}  // namespace

FolderPickerKey::FolderPickerKey(int width)
    : kept_(term::setkey(term::K_F2, term::make_block([width](std::span<Value>) {
                             pick_into_field(width);
                             return Value();
                         }))) {}

FolderPickerKey::~FolderPickerKey() {
    term::setkey(term::K_F2, kept_);
}

}  // namespace platform::tk
