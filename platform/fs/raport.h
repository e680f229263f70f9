// The program's event log: RAPORT(nCode, cText) appends one line per event.
//
// The log is the file "ZELMORAN.LOG" in the enterprise folder the layer above sets with
// set_event_log_folder (the current folder before that). A line is
//   "yyyy-mm-dd hh:mm:ss S01 _WRK001 6200 text" + CR LF
// (date, time, station number, process name or "-" when none was claimed yet, code, text).
// Line ends inside the text become blanks, so one event is always one line. Many processes
// append at once: each line goes out in a single write() on a descriptor opened for appending,
// under an exclusive whole-file lock, so lines never interleave.
//
// The log is installed as the sink of platform::report_event, so lower layers' events land
// here too.
#pragma once

#include <string>
#include <string_view>

namespace platform::fs {

void set_event_log_folder(std::string folder);
// The native path of the log file.
std::string event_log_path();

// RAPORT(code, text): true when the line was written.
bool raport(int code, std::string_view text);

// The line raport writes for an event (without the line end); exposed for tests and viewers.
std::string event_line(int code, std::string_view text);

}  // namespace platform::fs
