// Who this run is: the workstation number, the process name and the program's folder.
#pragma once

#include <string>
#include <string_view>

namespace platform::fs {

// The folder in which process names are claimed: the data folder that the processes share.
// Until it is set, the current folder is used. Changing it to another folder gives up the name
// claimed so far; the next nazwa_procesu() claims one there.
void set_process_folder(std::string path);

// NAZWA_PROCESU(): a name of 7 characters, "_WRK" + three digits, that no other process
// working on the same process folder holds at the same time. The name is claimed by locking
// one byte (the slot's number) of the file "_WRK.LCK" in that folder with an open-file-
// description lock held for the whole run; the system drops it when the process ends however
// it ends, so the slot of a process that died is free again. The lowest free slot is taken.
// A child process (fork) claims its own name. When the folder cannot hold the lock file, the
// name is made from the process id and the problem is reported.
std::string nazwa_procesu();
// The name claimed so far, "" when none (never claims one).
std::string claimed_process_name();
// Gives up the name (the next call claims again); for the end of a run and for tests.
void release_process_name();

// The lock of a process-name slot in an open lock file: taken (false when another holds it),
// or with ask_only whether some open description holds it (true also when it cannot be told).
bool process_slot_lock(int fd, int slot, bool ask_only);

// STATION_NR(): the workstation number, 1 to 99. From the environment variable ZEL_STATION
// when it holds a number 1-99; otherwise from the host name: its trailing digits when it ends
// in a number 1-99 ("kasa03" is 3), else a number 1-99 derived from the whole name.
int station_nr();

// _PATH_TO_EXE(): the folder of the running program, ending with a slash.
std::string _path_to_exe();

}  // namespace platform::fs
