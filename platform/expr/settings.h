// The runtime's settings by number, SET(n[, value]): each layer installs the settings it owns
// (text comparison and decimals here, deleted-record hiding and soft seek in the tables, the
// cursor shape in the console), and SET reaches them by number. A setting nobody installed
// reads as nil and ignores a new value.
#pragma once

#include <functional>

#include "platform/core/value.h"

namespace platform::expr {

// The runtime's numbers of the settings the program uses.
enum : int {
    kSetExact = 1,
    kSetDecimals = 3,
    kSetSoftseek = 9,
    kSetDeleted = 11,
    kSetCursor = 16,
};

struct Setting {
    std::function<Value()> get;
    // Called with the new value as the caller gave it (see logical_setting for on/off ones).
    std::function<void(const Value&)> put;
};
// Installs (or replaces) the setting of a number.
void install_setting(int number, Setting setting);

// SET(n[, value]): the setting's value before the call; a value given (not nil) replaces it.
Value set(int number, const Value& value = Value());

// An on/off setting's new state from a value: a logical, or the texts "ON" / "OFF" (blanks and
// letter case ignored); anything else keeps `current`.
bool logical_setting(const Value& value, bool current);

}  // namespace platform::expr
