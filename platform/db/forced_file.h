// A file a durable flush forces to disk, with the error that tells its failure: a table gathers
// its own files and those of its index and memo file, so that all of them (and those of other
// tables flushed with it) are forced at the same time.
#pragma once

#include <vector>

namespace platform::db {

struct ForcedFile {
    int fd = -1;
    // Throws the owner's error for a failed forcing (err: the errno value).
    void (*fail)(const void* owner, int err) = nullptr;
    const void* owner = nullptr;
};

using ForcedFiles = std::vector<ForcedFile>;

}  // namespace platform::db
