// A hook through which lower layers report to the event log that lives higher up.
#pragma once

#include <string>

namespace platform {

using EventSink = void (*)(int code, const std::string& text);

// Installs the sink (nullptr restores the default: the text goes to stderr).
void set_event_sink(EventSink sink);
// Reports an event through the sink.
void report_event(int code, const std::string& text);

}  // namespace platform
