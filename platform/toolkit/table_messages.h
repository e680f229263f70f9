// What the operator reads when a table cannot be used. The tables layer words its failures for
// the event log ("<path>: <description>", with the path of this machine); the operator gets a
// Polish text that names the file as the program knows it (its name in the data folder) and
// says what can be done about it. The layer's own wording goes to the event log.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace platform::tk {

// Event code under which the tables layer's own wording is logged.
inline constexpr int kEventTableFailure = 1301;

// The Polish line for a failure as the tables layer reported it (last_table_error() or a
// FileError's what()).
std::string table_failure_text(std::string_view error);
// The line to show for an exception: a file the tables layer could not use as above, anything
// else as it reads.
std::string failure_text(const std::exception& e);

}  // namespace platform::tk
