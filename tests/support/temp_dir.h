// A throw-away folder for one test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "folder_tree.h"

namespace zel_test {

// Creates a uniquely named folder under the system's temporary directory when constructed and
// removes its whole tree when destroyed. Copying is deleted, because two objects holding one path
// would both remove it.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "zel") {
        std::string templ =
            (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
        // mkdtemp writes the real name over the six X's in templ itself, so the path is taken from
        // templ only after the call.
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        zel_test::remove_tree(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return file(name); }

  private:
    std::string path_;
};

}  // namespace zel_test
