// Keys with a default action: where a read that runs hot keys gets a key no hot key is bound
// to, the key's default action runs instead and the read goes on (the toolkit's information
// key, Ctrl+F1, and F1 with it).
#pragma once

#include <functional>

namespace platform::term {

// Installs a key's default action (an empty function removes it).
void set_default_key(int code, std::function<void()> action);
// Runs the default action of the key when it has one and it is not switched off; true when
// one ran.
bool fire_default_key(int code);

// Within its scope the key keeps no default action: a routine that reads the key itself.
class DefaultKeyOff {
  public:
    explicit DefaultKeyOff(int code);
    ~DefaultKeyOff();
    DefaultKeyOff(const DefaultKeyOff&) = delete;
    DefaultKeyOff& operator=(const DefaultKeyOff&) = delete;

  private:
    int code_;
};

}  // namespace platform::term
