// A file a durable flush forces to disk, with the error that tells its failure: a table gathers
// its own files and its memo file's, and then its index's, so that each group (with those of
// other tables flushed with it) is forced at the same time, the records before the index.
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
