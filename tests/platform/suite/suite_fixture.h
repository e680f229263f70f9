// Throw-away folders and a demo data folder made by the administration program, shared by the
// suite's tests.
#pragma once

#include "tests/support/temp_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/fs/run.h"
#include "platform/suite/folders.h"

namespace suite_test {

using TempDir = zel_test::TempDir;

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a program (no shell) and gives its standard output; the exit code in *status.
inline std::string run(const std::vector<std::string>& argv, int* status,
                       const std::string& scratch) {
    platform::fs::RunOptions o;
    o.stdout_file = scratch + "/run.out";
    o.stderr_file = scratch + "/run.err";
    int rc = platform::fs::run_program(argv, o);
    if (status) *status = rc;
    return read_file(o.stdout_file) + read_file(o.stderr_file);
}

inline std::string brelstan() {
    return std::string(ZEL_BINARY_DIR) + "/platform/suite/brelstan";
}

// Sets or clears an environment variable for the life of the object.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

  private:
    std::string name_, old_;
    bool had_ = false;
};

}  // namespace suite_test
