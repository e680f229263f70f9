// The outside e-invoice viewer ("RAZAdezuruvezar.exe" in the KSEF folder under the program's
// current folder), started from its folder with the file's full path as its one argument,
// never through a shell.
#pragma once

#include <string>

namespace tax {

// Shows the e-invoice file (a native path) in the viewer; waits for it to end when wait is true.
// A missing viewer or file is said on the screen; false then, or when it could not be started.
bool show_in_viewer(const std::string& file, bool wait);

}  // namespace tax
