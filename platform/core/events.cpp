#include "platform/core/events.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::atomic<EventSink> g_sink{nullptr};
}

void set_event_sink(EventSink sink) {
    g_sink.store(sink);
}

void report_event(int code, const std::string& text) {
    if (EventSink sink = g_sink.load()) {
        sink(code, text);
        return;
    }
    std::fprintf(stderr, "[%d] %s\n", code, text.c_str());
}

}  // namespace platform
