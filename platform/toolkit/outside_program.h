// An outside program run from a screen, the console set back after it.
#pragma once

#include <string>
#include <vector>

#include "platform/fs/run.h"

namespace platform::tk {

// Runs argv through the program runner as a screen does: the cursor switched on, the key-help
// line "Uruchamianie programu komunikacyjnego ...", the terminal lent to the program and taken
// back after it; the screen, the cursor and the key-help line are then as they were. Gives
// run_program's result (-1 when it could not start, the reason in *message).
int run_from_screen(const std::vector<std::string>& argv, const fs::RunOptions& options,
                    std::string* message = nullptr);

}  // namespace platform::tk
