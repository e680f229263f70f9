/*
 * Routes the suite's messages, questions, pick lists and password input through one shared set of
 * replaceable functions. The public calls look up the installed function at each use and fall back
 * to a fixed answer when it is empty. The setters swap a function in that same set, so a
 * replacement takes effect from the next call.
 */
#include "platform/suite/ui.h"

#include <utility>

#include "platform/core/events.h"
#include "platform/toolkit/messages.h"

namespace platform::suite::ui {

namespace {

struct Services {
    MessageFn message;
    AskFn ask;
    PickFn pick;
    SecretFn read_secret;
};

// A single line goes on as plain text; any other count, none included, becomes an array.
Value lines_value(const std::vector<std::string>& lines) {
    if (lines.size() == 1) return Value(lines[0]);
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    return Value::array(std::move(a));
}

// The toolkit's message, question and pick list serve until something else is installed; the
// password window is the program's.
Services& services() {
    // Built on first use and returned by reference, so what a setter stores here is what later
    // calls see.
    static Services s{
        [](const std::vector<std::string>& lines) { tk::kom3(lines_value(lines), 0, 0, 3); },
        [](bool default_answer, const std::string& question) {
            return tk::decyzja(default_answer, Value(question));
        },
        [](const std::vector<std::string>& items, const std::string& title) {
            tk::MenuOptions o;
            o.title = title;
            return tk::menu(items, o);
        },
        nullptr};
    return s;
}

}  // namespace

void message(const std::vector<std::string>& lines, int event_code) {
    std::string joined;
    for (const std::string& l : lines) joined += (joined.empty() ? "" : " ") + l;
    // Logged before showing, so the event is recorded even when no message function is installed.
    report_event(event_code, joined);
    if (services().message) services().message(lines);
}

bool ask(bool default_answer, const std::string& question) {
    if (!services().ask) return default_answer;
    return services().ask(default_answer, question);
}

bool can_ask() {
    return static_cast<bool>(services().pick);
}

int pick(const std::vector<std::string>& items, const std::string& title) {
    // An empty list gives 0, the same as Esc, without opening a menu.
    if (!can_ask() || items.empty()) return 0;
    return services().pick(items, title);
}

bool read_secret(std::string& out) {
    return read_secret(12, 20, out);
}

bool read_secret(int row, int col, std::string& out) {
    if (!services().read_secret) return false;
    // Input goes to a local first, so out keeps its old value when the operator gives up; trailing
    // spaces are cut only from an accepted text.
    std::string text;
    if (!services().read_secret(row, col, text)) return false;
    out = std::move(text);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return true;
}

MessageFn set_message(MessageFn fn) {
    // The exchange hands back the previous function, which the caller can install again later.
    return std::exchange(services().message, std::move(fn));
}

AskFn set_ask(AskFn fn) {
    return std::exchange(services().ask, std::move(fn));
}

PickFn set_pick(PickFn fn) {
    return std::exchange(services().pick, std::move(fn));
}

SecretFn set_read_secret(SecretFn fn) {
    return std::exchange(services().read_secret, std::move(fn));
}

}  // namespace platform::suite::ui
