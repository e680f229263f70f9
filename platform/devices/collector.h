// The data-collector library as the program sees it: the dictionary of the collector kinds
// (names, applications, the loader programs of each application, the base names of the files a
// collector exchanges, ports, speeds and communication kinds), its initialisation, the run of a
// loader program, and the last error of a collector operation with its texts.
//
// The dictionary answers for a kind code (" 10  1" C8000, " 10  2" SCANPAL 2, " 10  3" CPT 711);
// an unknown kind has no applications and no loaders. Numbers outside a list give "".
#pragma once

#include <string>
#include <vector>

namespace platform::devices {

// The base name of an exchange file: program 1 the application, 2 lookup file n, 3 data file
// n; "" for an application of 0 or less or a number it does not know.
std::string collector_base_name(int application, int program, int file);

// The kind's name ("" for an unknown kind).
std::string collector_kind_name(const std::string& kind);
// The names of the kind's applications, position = application number.
std::vector<std::string> collector_applications(const std::string& kind);
std::string collector_application_name(const std::string& kind, int application);
// The program that loads the collector's program (sub 1), loads files into it (2) or fetches
// files from it (3) for the application; "" when there is none.
std::string collector_loader(const std::string& kind, int application, int sub);
// The word of the generic loader command line.
std::string collector_loader_word();
// The port's name ("COM1" ...).
std::string collector_port_name(int port);
// The speeds, position = speed number; a speed's name, or (form1) the speed as a loader command
// line and the reader's INI file take it.
std::vector<std::string> collector_speeds();
std::string collector_speed_name(int speed, bool form1 = false);
// The operation word of the generic command line for operation 1 (program), 2 (lookup files)
// or 3 (data).
std::string collector_operation_word(int operation);
// The communication kinds: comma-separated texts, the name first, then the command-line
// parameter; one kind's name (sub 1) or parameter (sub 2).
std::vector<std::string> collector_communications();
std::string collector_communication(int kind, int sub);

// KL_INIT(): the library is ready when the exchange folder "KOLEKTOR" is there (made when
// missing); false when it cannot be made.
bool collector_init();

// WD_RUNLINK for a collector: the loader command line (program name first, then its
// arguments; the program is looked for in "KOLEKTOR") run in "KOLEKTOR" through the program
// runner, never a shell, as a screen runs an outside program (tk::run_from_screen: the terminal
// lent to it, the screen and the key-help line as they were afterwards). True when it ran and
// ended with exit code 0; otherwise the collector error is set naming the program (missing, not
// started, or its exit code) and false. An empty command line is a failure.
bool collector_run(const std::string& command);

// The last collector error (0 none) and its group and detail texts.
int collector_error();
void collector_error_texts(int code, std::string& group, std::string& detail);
void set_collector_error(int code, std::string group, std::string detail);

}  // namespace platform::devices
