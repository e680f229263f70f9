// LONG_DIRECTORY over DIRECTORY: on this system a file has one name, so the name opened and
// the name shown are the same.
#include "platform/fs/long_directory.h"

#include <algorithm>

#include "platform/fs/files.h"

namespace platform::fs {

std::vector<LongEntry> long_directory(std::string_view mask) {
    std::vector<LongEntry> out;
    const Value rows = directory(mask);
    for (const Value& row : rows.arr()) {
        const std::string name = row.arr().front().str();
        if (sprawdz_naz(name)) out.push_back({name, name});
    }
    std::sort(out.begin(), out.end(),
              [](const LongEntry& a, const LongEntry& b) { return a.name < b.name; });
    return out;
}

}  // namespace platform::fs
