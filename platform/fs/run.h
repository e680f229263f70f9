// Running outside programs. No command processor (shell) is ever involved: a program is
// started from an argument vector, so no character of an argument (blanks, quotes, ";", "&",
// "|", "$", "`" ...) is interpreted by anything but the program itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

struct RunOptions {
    std::string workdir;      // folder to run in (program form); empty: the current folder
    std::string stdout_file;  // file that receives the program's output; empty: inherited
    std::string stderr_file;  // file that receives its error output; empty: inherited
    bool wait = true;         // false: start it and return at once (0 when it started)
};

// Runs argv[0] with the arguments argv[1..] and waits for it. argv[0] in the program's form
// ("FISK\datecs.exe") is mapped; a bare name is looked for in the current folder (letter case
// ignored) and then along PATH. Returns the exit code; 128 + the signal number when a signal
// ended it; -1 when it could not be started, with the reason in *message.
int run_program(const std::vector<std::string>& argv, const RunOptions& options = {},
                std::string* message = nullptr);

// Splits a command line into program and arguments: blanks and tabs separate, double quotes
// group (and are removed; "" inside quotes is one quote); backslashes are ordinary characters
// (they are path separators here). Nothing else is special.
std::vector<std::string> split_command_line(std::string_view command);

// RUNSHELL(parameters[, program[, asynchronous]]): the runtime's run of the command processor
// with "/C " + command line. Here the command line is split by split_command_line and run
// directly, without a shell; the "/C " prefix is dropped. With a program given, the
// parameters are its arguments. Arguments that are paths in the program's form (a drive letter
// "X:\" or a backslash in them) are mapped to this system's paths, since the programs started
// live here. Returns the exit code (0 when started asynchronously), -1 when the run failed.
int runshell(std::string_view parameters, std::string_view program = {}, bool asynchronous = false);

// EXIT_TO_DOS(command): runs a command line (as RUNSHELL does) and waits; its exit code.
int exit_to_dos(std::string_view command);

// The reason the last run failed to start ("" after a successful start).
std::string last_run_message();

}  // namespace platform::fs
