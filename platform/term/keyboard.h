// The keyboard: a buffer of keys put by the program, waits with and without a time limit,
// the last key, and hot keys (SETKEY) that fire inside the program's waits.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::term {

// KEYBOARD / _KEYBOARD: puts the bytes of a text into the buffer, read before the device's
// keys (CHR(0) is the no-op key 0). KEYBOARD empties the buffer first, _KEYBOARD adds.
void keyboard(std::string_view keys);
void _keyboard(std::string_view keys);
// KEYBOARD for keys read ahead: empties the buffer and puts the key codes as they are, so
// that function and Alt keys come back as themselves (a text carries only the codes 0 to 255).
void keyboard(std::span<const int> codes);
// Puts one key code (any code, also function keys) at the end of the buffer.
void push_key(int code);
// Gives a key just read back: the next read takes it first.
void give_back(int code);
// CLEAR_KEYBOARD: empties the buffer and drops the keys waiting on the device.
void clear_keyboard();
// CLEAR_KEYBOARD where a list opens after a form's last answer: empties the buffer and drops the
// keys waiting on the device up to the first character (a letter, a digit, a sign): from that
// key on the operator has begun typing for the list ahead of its screen, and those keys are
// kept, in order. Keys before it (an Enter held down through the form) go.
void clear_keyboard_to_typing();
// After an Esc read alone, where keys may come faster than the screen is drawn (a real
// terminal): when the rest of a key's sequence follows within `wait_ms` ("[" or "O", its
// parameters and its final byte: a sequence that came apart on its way, its Esc given alone),
// the key it names; else 0, the keys read meanwhile given back to be read next.
int rest_of_split_key(int wait_ms = 150);
// Takes the keys the program put into the buffer (those given back after a look ahead), leaving
// it empty; the keys waiting on the device stay.
std::vector<int> take_buffer();

// INKEY: no limit given (nullopt) takes a waiting key or 0; 0 waits without limit; n > 0
// waits up to n seconds. Hot keys do not fire.
int inkey(std::optional<double> seconds = std::nullopt);
// E_INKEY: the same times (0 = no limit, nothing = no wait), but a hot key fires its block and
// the wait goes on for the rest of the time.
int e_inkey(std::optional<double> seconds = std::nullopt);
// The key the program waits for in its own waits (messages, menus, fields): without limit;
// a hot key fires its block (then after_hot runs, to let the caller redraw) and the wait goes
// on. Returns the key read, which is also LASTKEY.
int wait_key(const std::function<void()>& after_hot = nullptr);

// A routine run every interval while the program waits for a key on the real terminal (the
// key-help line switching its pages); nullptr stops it. A virtual console never runs it: its
// waits end at once or at the end of the script.
void set_wait_tick(std::function<void()> tick, int interval_ms);

// LASTKEY and its setter (the field editors set it when a field ends by a key of their own).
int lastkey();
void set_lastkey(int code);
// NEXTKEY / E_NEXTKEY: the key that the next read would take, without taking it (0: none).
int nextkey();

// SETKEY(code[, block]): the block bound to a key (nil: none). With a second argument given
// (a block, or nil to free the key) binds it and returns the block it replaces.
Value setkey(int code);
Value setkey(int code, const Value& block);
bool has_hot_key(int code);
// Runs the hot key of code, if any, with the four arguments of the wait in force; true when a
// block ran.
bool fire_hot_key(int code);

// What a hot-key block receives: the routine waiting, the line, the field name and the field
// object. The form system sets it while it edits a field.
struct HotKeyContext {
    std::string routine;
    int line = 0;
    std::string field;
    Value object;
};
// Sets the context for the time of a scope and puts the previous one back.
class HotKeyScope {
  public:
    explicit HotKeyScope(HotKeyContext ctx);
    ~HotKeyScope();
    HotKeyScope(const HotKeyScope&) = delete;
    HotKeyScope& operator=(const HotKeyScope&) = delete;

  private:
    HotKeyContext saved_;
};

// A code block made of a C++ function (hot keys, checks and actions set from C++).
Value make_block(std::function<Value(std::span<Value>)> fn, std::string text = {});
// Evaluates a block value with arguments; a value that is no block gives nil.
Value eval_block(const Value& block, std::vector<Value> args = {});

// Drops every hot key, the buffer and the last key (tests).
void reset_keyboard();

}  // namespace platform::term
