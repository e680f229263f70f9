#pragma once
// Short readers and writers of the warehouse document's private variables, and a key bound to a
// C++ handler for the time of a scope, shared by the editor's and the save's sources.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/term/keyboard.h"

namespace warehouse::vars {

inline void set(std::string_view name, platform::Value v) {
    platform::memvar::assign(name, std::move(v));
}
inline std::string T(std::string_view name) {
    return platform::memvar::text(name);
}
inline bool L(std::string_view name) {
    return platform::memvar::log(name);
}
inline double N(std::string_view name) {
    return platform::memvar::num(name);
}
inline platform::Value V(std::string_view name) {
    return platform::memvar::value(name);
}
inline platform::Date D(std::string_view name) {
    const platform::Value v = platform::memvar::value(name);
    return v.is_date() ? v.date() : platform::Date();
}

// The binding of the key before comes back when the scope ends.
class HotKey {
  public:
    HotKey(int code, std::function<void()> fn)
        : code_(code),
          before_(platform::term::setkey(
              code, platform::term::make_block([fn](std::span<platform::Value>) {
                  fn();
                  return platform::Value();
              }))) {}
    ~HotKey() { platform::term::setkey(code_, before_); }
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

  private:
    int code_;
    platform::Value before_;
};

}  // namespace warehouse::vars
