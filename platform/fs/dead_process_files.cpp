// Finding and removing the work files left by dead processes (see dead_process_files.h). The
// test of a name asks the lock file through a description of its own (F_OFD_GETLK), so a
// name held by this very process is seen as held too.
#include "platform/fs/dead_process_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/fs/identity.h"
#include "platform/fs/paths.h"

namespace platform::fs {

namespace {

constexpr const char* kLockFile = "_WRK.LCK";
constexpr std::string_view kPrefix = "_WRK";
constexpr size_t kNameLength = 7;  // "_WRK" + three digits

// The slot number of a process name, 0 when the text is not one.
int slot_of(std::string_view name) {
    if (name.size() != kNameLength) return 0;
    for (size_t i = 0; i < kPrefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != kPrefix[i]) return 0;
    int slot = 0;
    for (size_t i = kPrefix.size(); i < kNameLength; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        slot = slot * 10 + (name[i] - '0');
    }
    return slot;
}

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether the slot's byte is locked; true also when the lock file cannot be asked.
bool slot_held(int fd, int slot) {
    return process_slot_lock(fd, slot, true);
}

int open_lock_file(const std::string& folder) {
    const std::string path = join(folder.empty() ? std::string(".") : folder, kLockFile);
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

bool process_name_held(const std::string& folder, std::string_view name) {
    const int slot = slot_of(name);
    if (slot == 0) return true;
    const int fd = open_lock_file(folder);
    if (fd < 0) return true;
    const bool held = slot_held(fd, slot);
    ::close(fd);
    return held;
}

namespace {

// The files "<process name><letter>.<ext>" of the folder, each with whether a live process
// holds its name; false from the walk's function stops it.
template <class Fn>
void walk_process_files(const std::string& folder, char letter,
                        const std::vector<std::string>& extensions, Fn fn) {
    const int fd = open_lock_file(folder);
    if (fd < 0) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string file = entry.path().filename().string();
        const size_t dot = file.rfind('.');
        if (dot != kNameLength + (letter ? 1 : 0)) continue;
        if (letter && std::tolower(static_cast<unsigned char>(file[kNameLength])) !=
                          std::tolower(static_cast<unsigned char>(letter)))
            continue;
        const int slot = slot_of(std::string_view(file).substr(0, kNameLength));
        if (slot == 0) continue;
        bool wanted = false;
        for (const std::string& ext : extensions)
            wanted = wanted || same_text(std::string_view(file).substr(dot + 1), ext);
        if (!wanted) continue;
        if (!fn(entry.path(), file, slot_held(fd, slot))) break;
    }
    ::close(fd);
}

}  // namespace

std::vector<std::string> remove_dead_process_files(const std::string& folder, char letter,
                                                   const std::vector<std::string>& extensions) {
    std::vector<std::string> removed;
    walk_process_files(folder, letter, extensions,
                       [&](const std::filesystem::path& path, const std::string& file, bool held) {
                           std::error_code rm;
                           if (!held && std::filesystem::remove(path, rm)) removed.push_back(file);
                           return true;
                       });
    return removed;
}

std::vector<std::string> live_process_files(const std::string& folder, char letter,
                                            const std::vector<std::string>& extensions) {
    std::vector<std::string> live;
    const std::string own = claimed_process_name();
    walk_process_files(
        folder, letter, extensions,
        [&](const std::filesystem::path&, const std::string& file, bool held) {
            if (held && !same_text(std::string_view(file).substr(0, kNameLength), own))
                live.push_back(file);
            return true;
        });
    return live;
}

}  // namespace platform::fs
