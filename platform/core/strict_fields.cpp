/*
 * While a process-wide switch is on, a value whose non-blank text runs past its field's width is
 * reported to stderr, added to a mutex-guarded list that take_field_cuts empties, and thrown as a
 * RuntimeError.
 */
#include "platform/core/strict_fields.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/core/value.h"

namespace platform {

namespace {

std::mutex cuts_mutex;
// The caller must hold cuts_mutex while using the returned reference.
std::string& cuts() {
    static std::string text;
    return text;
}

std::atomic<bool>& strict_switch() {
    // The environment is read once, at first use; after that only set_strict_fields changes the
    // switch.
    static std::atomic<bool> on = [] {
        const char* s = std::getenv("ZEL_STRICT_FIELDS");
        return s && std::string_view(s) == "1";
    }();
    return on;
}

}  // namespace

bool strict_fields() {
    return strict_switch().load(std::memory_order_relaxed);
}

bool set_strict_fields(bool on) {
    return strict_switch().exchange(on);
}

void check_field_cut(std::string_view where, std::string_view field, size_t width,
                     std::string_view text) {
    if (text.size() <= width || !strict_fields()) return;
    // kept is a 0-based index: at width 3, "ABC  " gives 2 and passes, while "ABCD" gives 3 and is
    // a cut.
    const size_t kept = text.find_last_not_of(' ');
    if (kept == std::string_view::npos || kept < width) return;
    std::string what = "value cut: " + std::string(where) + " field " + std::string(field) +
                       " (width " + std::to_string(width) + "): '" + std::string(text) + "'";
    std::fprintf(stderr, "%s\n", what.c_str());
    {
        std::lock_guard<std::mutex> hold(cuts_mutex);
        cuts() += what + "\n";
    }
    throw RuntimeError("FIELDPUT", what);
}

std::string take_field_cuts() {
    std::lock_guard<std::mutex> hold(cuts_mutex);
    std::string out;
    out.swap(cuts());
    return out;
}

}  // namespace platform
