// The sender's log: one line per event, with date and time, appended to a text file (UTF-8)
// in the enterprise's KSEF_XML folder that the user can read, and written to the error output.
// Nothing secret is ever given to it: callers pass no token, no header and no key.
#pragma once
#include <string>

namespace ksef {

class Log {
  public:
    explicit Log(std::string path = {}) : path_(std::move(path)) {}
    void set_path(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }
    void line(const std::string& text) const;

  private:
    std::string path_;
};

}  // namespace ksef
