// What the operator reads when a table cannot be used. The tables layer words its failures for
// the event log ("<path>: <description>", with the path of this machine); the operator gets a
// Polish text that names the file as the program knows it (its name and its folder: the
// configuration folder, or a data folder below it by its name there) and says what can be done
// about it. The layer's own wording goes to the event log.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace platform::tk {

// Event code under which the tables layer's own wording is logged.
inline constexpr int kEventTableFailure = 1301;
// Event code under which a routine's own failure text is logged (the routine named).
inline constexpr int kEventRoutineFailure = 1302;

// Gives the configuration folder of the run as a path of this machine; the suite sets it when
// it learns the folder. Without it every folder is named by its path in the program's form.
void set_configuration_folder(std::function<std::string()> native_folder);

// The folder of a file (a path of this machine) as the operator knows it, in the words that
// follow the file's name: "w katalogu konfiguracji" for the configuration folder itself,
// "w katalogu danych P0001" or "w katalogu danych P0001\KSEF_XML" for a folder below it (its
// path there, as the program writes it), else "w katalogu " + the folder in the program's
// form (fs::shown_path).
std::string folder_words(std::string_view native_file);

// The Polish line for a failure as the tables layer reported it (last_table_error() or a
// FileError's what()).
std::string table_failure_text(std::string_view error);
// The line to show for an exception, always Polish and never naming a routine: a file the
// tables layer could not use as above; a routine whose part of the program is not built yet;
// a failure a routine words in Polish for the operator (backtick or code page letters), as it
// reads; anything else as a failure of the program. The routine's own wording goes to the
// event log.
std::string failure_text(const std::exception& e);
// What the error output says of a failure at the end of a run, once the screen is given back:
// the line of failure_text in the terminal's letters (UTF-8).
std::string end_failure_line(const std::exception& e);
// A text in the program's notation (backtick letters) in the terminal's letters (UTF-8).
std::string terminal_form(std::string_view text);

// One follow-up of a document already written (a printout, an export, labels, a posting, the
// event log): an error it raises is shown to the operator (failure_text) and false returned,
// so that the next follow-up runs and the written document is never taken back into its
// editor, to be written again or given up with the stock it already moved. The end of a
// virtual console's key script passes through.
bool follow_up_step(const std::function<void()>& step);

}  // namespace platform::tk
