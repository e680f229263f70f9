// Errors of the tables layer.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::db {

// Generic error codes of the runtime's error system, as the tables layer raises them.
enum ErrorCode : int {
    kErrArgument = 1,
    kErrNoAlias = 15,
    kErrDupAlias = 18,
    kErrCreate = 20,
    kErrOpen = 21,
    kErrClose = 22,
    kErrRead = 23,
    kErrWrite = 24,
    kErrUnsupported = 30,
    kErrCorruption = 32,
    kErrDataType = 33,
    kErrDataWidth = 34,
    kErrNoTable = 35,
    kErrShared = 37,
    kErrReadOnly = 39,
    kErrLock = 41,
};

// A file that cannot be used: missing, unreadable, damaged, of the wrong kind, or held by
// another station. Carries the file's path; what() reads "<path>: <description>".
class FileError : public RuntimeError {
  public:
    FileError(std::string path, std::string description, int code = kErrCorruption)
        : RuntimeError(path, description, code), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace platform::db
