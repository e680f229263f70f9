// Errors of the tables layer.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "platform/expr/error.h"

namespace platform::db {

// The runtime's generic error codes under the names the tables layer uses.
enum ErrorCode : int {
    kErrArgument = expr::EG_ARG,
    kErrCreate = expr::EG_CREATE,
    kErrOpen = expr::EG_OPEN,
    kErrRead = expr::EG_READ,
    kErrWrite = expr::EG_WRITE,
    kErrCorruption = expr::EG_CORRUPTION,
    kErrDataType = expr::EG_DATATYPE,
    kErrDataWidth = expr::EG_DATAWIDTH,
    kErrShared = expr::EG_SHARED,
    kErrReadOnly = expr::EG_READONLY,
    kErrLock = expr::EG_LOCK,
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
