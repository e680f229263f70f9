#include "platform/core/numfmt.h"
#include "platform/term/keyboard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/term/default_keys.h"
#include "platform/term/keys.h"

namespace platform::term {

namespace {

using Clock = std::chrono::steady_clock;

struct Keyboard {
    std::deque<int> buffer;
    int last = 0;
    std::map<int, Value> hot;
    HotKeyContext context;
};

Keyboard& kb() {
    static Keyboard k;
    return k;
}

// Under ZEL_BUSY_LOG (a file name) every wait for a key notes in that file how long the
// program worked since it last had a key ("busy ms") and every wait that ran out without a key
// ("pause ms"): what an operator waits for, apart from the operator's own time.
class BusyLog {
  public:
    BusyLog() {
        if (const char* path = std::getenv("ZEL_BUSY_LOG"); path && *path)
            file_ = std::fopen(path, "a");
        since_ = Clock::now();
    }
    ~BusyLog() {
        if (file_) std::fclose(file_);
    }
    bool on() const { return file_ != nullptr; }
    void waiting() { note("busy", since_); }
    void waited(const Clock::time_point& from, bool key) {
        if (!key) note("pause", from);
        since_ = Clock::now();
    }

  private:
    void note(const char* what, const Clock::time_point& from) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        std::fprintf(file_, "%s %s\n", what, printf_number(ms, 'f', 3).c_str());
        std::fflush(file_);
    }
    std::FILE* file_ = nullptr;
    Clock::time_point since_;
};

BusyLog& busy_log() {
    static BusyLog b;
    return b;
}

struct WaitTick {
    std::function<void()> fn;
    int interval_ms = 0;
};
WaitTick& wait_tick() {
    static WaitTick t;
    return t;
}

// A wait on the device, cut into slices of the tick's interval when one is set: the tick runs
// after each slice that brought no key.
std::optional<int> read_device(int timeout_ms) {
    Backend& b = backend();
    WaitTick& t = wait_tick();
    if (!t.fn || t.interval_ms <= 0 || timeout_ms == 0 || b.is_virtual())
        return b.read_key(timeout_ms);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int slice = t.interval_ms;
        if (timeout_ms > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            slice = static_cast<int>(std::min<long long>(slice, left));
        }
        if (std::optional<int> key = b.read_key(slice)) return key;
        if (!t.fn) return b.read_key(timeout_ms < 0 ? -1 : 0);
        const std::function<void()> tick = t.fn;  // the tick may set another
        tick();
        refresh();
    }
}

// The next key from the buffer, else from the device (the screen is shown first).
std::optional<int> next_raw(int timeout_ms) {
    Keyboard& k = kb();
    if (!k.buffer.empty()) {
        int c = k.buffer.front();
        k.buffer.pop_front();
        return c;
    }
    refresh();
    BusyLog& log = busy_log();
    if (!log.on() || timeout_ms == 0) return read_device(timeout_ms);
    log.waiting();
    const Clock::time_point from = Clock::now();
    std::optional<int> key = read_device(timeout_ms);
    log.waited(from, key.has_value());
    return key;
}

int to_ms(double seconds) {
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000 + 0.5);
}

}  // namespace

void set_wait_tick(std::function<void()> tick, int interval_ms) {
    wait_tick() = WaitTick{std::move(tick), interval_ms};
}

void keyboard(std::string_view keys) {
    kb().buffer.clear();
    _keyboard(keys);
}

void _keyboard(std::string_view keys) {
    for (char c : keys) kb().buffer.push_back(static_cast<uint8_t>(c));
}

void keyboard(std::span<const int> codes) {
    kb().buffer.clear();
    for (int code : codes) kb().buffer.push_back(code);
}

void push_key(int code) {
    kb().buffer.push_back(code);
}

void give_back(int code) {
    kb().buffer.push_front(code);
}

void clear_keyboard() {
    kb().buffer.clear();
    Backend& b = backend();
    // Drops what is waiting on the device. A virtual script is the test's and stays, unless it
    // is typed ahead of the screen: then the keys up to its next pause are on the device.
    if (!b.is_virtual() || b.keys_typed_ahead())
        while (b.read_key(0)) {
        }
}

void clear_keyboard_to_typing() {
    kb().buffer.clear();
    Backend& b = backend();
    if (b.is_virtual() && !b.keys_typed_ahead()) return;
    bool typing = false;
    while (const std::optional<int> k = b.read_key(0)) {
        typing = typing || (*k > ' ' && *k <= 0xFF && *k != 0x7F);
        if (typing) kb().buffer.push_back(*k);
    }
}

int rest_of_split_key(int wait_ms) {
    if (!backend().keys_typed_ahead()) return 0;
    std::vector<int> read;
    std::string rest;
    for (;;) {
        const std::optional<int> k = next_raw(wait_ms);
        if (!k) break;
        read.push_back(*k);
        const bool starts = rest.empty() && (*k == '[' || *k == 'O');
        if (!starts && (rest.empty() || *k < 0x20 || *k > 0x7E || rest.size() > 12)) break;
        rest += static_cast<char>(*k);
        if (escape_sequence_whole(rest)) {
            if (const int key = escape_sequence_key(rest)) return key;
            break;
        }
    }
    for (auto it = read.rbegin(); it != read.rend(); ++it) give_back(*it);
    return 0;
}

std::vector<int> take_buffer() {
    std::vector<int> keys(kb().buffer.begin(), kb().buffer.end());
    kb().buffer.clear();
    return keys;
}

int inkey(std::optional<double> seconds) {
    std::optional<int> k;
    if (!seconds)
        k = next_raw(0);
    else if (*seconds == 0)
        k = next_raw(-1);
    else
        k = next_raw(to_ms(*seconds));
    if (!k) return 0;
    kb().last = *k;
    return *k;
}

int e_inkey(std::optional<double> seconds) {
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now();
    bool forever = seconds && *seconds == 0;
    if (seconds && *seconds > 0) deadline += std::chrono::milliseconds(to_ms(*seconds));
    for (;;) {
        int timeout = -1;
        if (!forever) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        std::optional<int> k = next_raw(timeout);
        if (!k) return 0;
        kb().last = *k;
        if (fire_hot_key(*k)) {
            if (!forever && !seconds) return 0;
            continue;
        }
        return *k;
    }
}

int wait_key(const std::function<void()>& after_hot) {
    for (;;) {
        int k = *next_raw(-1);
        kb().last = k;
        if (fire_hot_key(k)) {
            if (after_hot) after_hot();
            continue;
        }
        return k;
    }
}

int lastkey() {
    return kb().last;
}
void set_lastkey(int code) {
    kb().last = code;
}

int nextkey() {
    Keyboard& k = kb();
    if (k.buffer.empty()) {
        refresh();
        if (auto c = backend().read_key(0)) k.buffer.push_back(*c);
    }
    return k.buffer.empty() ? 0 : k.buffer.front();
}

Value setkey(int code) {
    auto it = kb().hot.find(code);
    return it == kb().hot.end() ? Value() : it->second;
}

Value setkey(int code, const Value& block) {
    Value old = setkey(code);
    if (block.is_block())
        kb().hot[code] = block;
    else
        kb().hot.erase(code);
    return old;
}

bool has_hot_key(int code) {
    return kb().hot.count(code) != 0;
}

namespace {

struct DefaultKey {
    std::function<void()> action;
    int off = 0;  // scopes that switched it off
};
std::map<int, DefaultKey>& default_keys() {
    static std::map<int, DefaultKey> keys;
    return keys;
}

}  // namespace

void set_default_key(int code, std::function<void()> action) {
    default_keys()[code].action = std::move(action);
}

bool fire_default_key(int code) {
    auto it = default_keys().find(code);
    if (it == default_keys().end() || !it->second.action || it->second.off > 0) return false;
    static bool running = false;  // the action's own reads leave the key to it
    if (running) return false;
    running = true;
    struct Done {
        ~Done() { running = false; }
    } done;
    std::function<void()> action = it->second.action;
    action();
    return true;
}

DefaultKeyOff::DefaultKeyOff(int code) : code_(code) {
    ++default_keys()[code].off;
}

DefaultKeyOff::~DefaultKeyOff() {
    --default_keys()[code_].off;
}

bool fire_hot_key(int code) {
    auto it = kb().hot.find(code);
    if (it == kb().hot.end()) return fire_default_key(code);
    Value block = it->second;  // the block may rebind its own key while it runs
    const HotKeyContext& c = kb().context;
    eval_block(block, {Value(c.routine), Value(c.line), Value(c.field), c.object});
    return true;
}

HotKeyScope::HotKeyScope(HotKeyContext ctx) : saved_(std::move(kb().context)) {
    kb().context = std::move(ctx);
}

HotKeyScope::~HotKeyScope() {
    kb().context = std::move(saved_);
}

Value make_block(std::function<Value(std::span<Value>)> fn, std::string text) {
    if (text.empty()) return Value(expr::make_block(std::move(fn)));
    return Value(expr::make_block(std::move(fn), std::move(text)));
}

Value eval_block(const Value& block, std::vector<Value> args) {
    if (!block.is_block()) return Value();
    return block.block()->eval(std::span<Value>(args));
}

void reset_keyboard() {
    Keyboard& k = kb();
    k.buffer.clear();
    k.hot.clear();
    k.last = 0;
    k.context = HotKeyContext{};
}

// --- routines callable by name -------------------------------------------------------------

namespace {

std::optional<double> seconds_arg(const expr::Args& a, size_t i) {
    if (a.missing(i) || !a[i].is_num()) return std::nullopt;
    return a[i].num();
}

const expr::Registrar reg_inkey("INKEY",
                                [](expr::Args& a) { return Value(inkey(seconds_arg(a, 0))); });
const expr::Registrar reg_e_inkey("E_INKEY",
                                  [](expr::Args& a) { return Value(e_inkey(seconds_arg(a, 0))); });
const expr::Registrar reg_lastkey("LASTKEY", [](expr::Args&) { return Value(lastkey()); });
const expr::Registrar reg_nextkey("NEXTKEY", [](expr::Args&) { return Value(nextkey()); });
const expr::Registrar reg_e_nextkey("E_NEXTKEY", [](expr::Args&) { return Value(nextkey()); });
const expr::Registrar reg_nextappevent("NEXTAPPEVENT",
                                       [](expr::Args&) { return Value(nextkey()); });
const expr::Registrar reg_keyboard("KEYBOARD", [](expr::Args& a) {
    keyboard(a[0].as_str());
    return Value();
});
const expr::Registrar reg__keyboard("_KEYBOARD", [](expr::Args& a) {
    _keyboard(a[0].as_str());
    return Value();
});
const expr::Registrar reg_clear_keyboard("CLEAR_KEYBOARD", [](expr::Args&) {
    clear_keyboard();
    return Value();
});
const expr::Registrar reg_setkey("SETKEY", [](expr::Args& a) {
    int code = static_cast<int>(a[0].as_num());
    if (a.size() < 2) return setkey(code);
    return setkey(code, a[1]);
});

}  // namespace

}  // namespace platform::term
