// Work files of processes that ended without cleaning up after themselves.
//
// A process's work files carry its process name (NAZWA_PROCESU, "_WRK" + three digits) and a
// letter. The name is held by a lock in the process folder's "_WRK.LCK" for as long as the
// process lives, so a name whose lock is free belongs to nobody and its files may go.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// Whether some live process holds the process name in the folder's lock file (this process
// included). When the lock file cannot be read the name counts as held, so nothing is ever
// removed on a guess.
bool process_name_held(const std::string& folder, std::string_view name);

// Removes from folder the files "<process name><letter>.<ext>" (any letter case, ext one of
// extensions, given without the dot; letter 0 for files named after the process alone) whose
// process name no live process holds. Returns the names of the files removed.
std::vector<std::string> remove_dead_process_files(const std::string& folder, char letter,
                                                   const std::vector<std::string>& extensions);

// The files of the same form whose process name another live process holds (this process's own
// left out): the work files of processes still running.
std::vector<std::string> live_process_files(const std::string& folder, char letter,
                                            const std::vector<std::string>& extensions);

}  // namespace platform::fs
