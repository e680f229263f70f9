// Helpers of the tables tests: a throw-away folder, outside witnesses run as child processes.
#pragma once

#include <string>
#include <vector>

namespace platform::db::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A whole file's bytes, and writing them back.
std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& bytes);

// Runs a program with arguments (no shell) and gives its standard output; exit status in *rc.
std::string run(const std::vector<std::string>& argv, int* rc = nullptr);
// Runs a Python script with /usr/bin/python3, giving it args after the script.
std::string python(const std::string& script, const std::vector<std::string>& args = {},
                   int* rc = nullptr);

}  // namespace platform::db::testing
