// Memory files: public memory variables saved by name mask and restored.
//
// The layout is the classic binary memory file of xBase runtimes: per variable a 32-byte
// header (name, type, length, decimals) followed by the value; a 0x1A byte ends the file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform {

// Event codes reported through report_event.
inline constexpr int kEventMemFileDamaged = 1102;
inline constexpr int kEventMemFileIo = 1103;

// What a restore brought back.
struct MemRestoreResult {
    bool opened = false;                // the file could be opened and read (false and no
                                        // problem when it does not exist)
    std::vector<std::string> restored;  // names (canonical) assigned from the file
    std::vector<std::string> kept;      // additive restore: names already present, left alone
    std::vector<std::string> problems;  // damage found (each also reported as an event)
    bool ok() const { return opened && problems.empty(); }
};

// _SYMSAVE(file, .T., mask): writes every public matching the mask (texts, numbers, dates,
// logicals, memos; arrays, blocks, objects and nil are skipped). The file is written under a
// temporary name and renamed into place, so a failed save never leaves a half file.
// False (and an event) when the file cannot be written.
bool save_memvars(const std::string& path, std::string_view mask);

// Restores the variables of a memory file as publics. Replacing: every variable of the file
// is assigned (overwriting a public of the same name). Additive: variables that already exist
// are kept as they are and only the missing ones are created.
MemRestoreResult restore_memvars(const std::string& path, bool additive);

// The variables of a memory file, names canonical, in file order.
using MemVars = std::vector<std::pair<std::string, Value>>;

// The variables of a memory file, read without touching any variable of the run; none when the
// file is missing or cannot be read (the damage found ends the list, as in a restore).
MemVars read_memvars(const std::string& path);

// Changes a memory file that several stations share without losing what another station
// wrote meanwhile: under an exclusive lock of the file it is read again, `change` edits its
// variables, and the result is written as save_memvars writes (temporary file and rename).
// A missing file starts empty. False (and an event) when it cannot be locked, read or written.
// A file found damaged is left as it is (false and an event) unless `replace_damaged` says the
// operator agreed to have it replaced by what could be read plus the change.
bool update_memfile(const std::string& path, const std::function<void(MemVars&)>& change,
                    bool replace_damaged = false);

// The damage found in a memory file's contents (as restore_memvars would report it): empty
// when the file is sound, missing or cannot be read at all (its writing fails on its own).
std::vector<std::string> memfile_damage(const std::string& path);

// MEMORXPF(): the extension of the program's memory and settings files (".xpf").
std::string memorxpf();
// FMEMORXPF(name): the name with the memory-file extension in place of any extension.
std::string fmemorxpf(std::string_view name);

}  // namespace platform
