// A data folder template made once per test binary and copied for every test, and the reset of
// the run's state (work areas, memory variables, keyboard, a fresh virtual console) that each
// test starts from.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/core/memvar.h"
#include "platform/db/workarea.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "temp_dir.h"

namespace zel_test {

// A folder filled by `build` on the first call for `prefix` and kept for the run of the binary
// (removed at exit); later calls with the same prefix give the same folder.
inline const std::string& template_folder(const std::string& prefix,
                                          const std::function<void(const std::string&)>& build) {
    // On the heap, so the removal at exit still finds them after static destructors ran.
    using Folders = std::map<std::string, TempDir*>;
    static Folders* dirs = [] {
        auto* m = new Folders;
        std::atexit([] {
            for (auto& [p, d] : *dirs) delete d;
            delete dirs;
        });
        return m;
    }();
    auto it = dirs->find(prefix);
    if (it == dirs->end()) {
        auto* d = new TempDir(prefix);
        it = dirs->emplace(prefix, d).first;
        build(d->path());
    }
    return it->second->path();
}

// A test's own copy of a template folder.
class FolderCopy : public TempDir {
  public:
    FolderCopy(const std::string& from, const std::string& prefix) : TempDir(prefix) {
        std::filesystem::copy(from, path(), std::filesystem::copy_options::recursive);
    }
};

// The state every test starts from: no open table, no memory variable, an empty keyboard and
// a fresh virtual console with the program's palette.
inline void fresh_run() {
    platform::db::areas().close_all();
    platform::memvar::reset_all();
    platform::term::reset_keyboard();
    platform::term::install_virtual();
    platform::term::k_zmien_palete();
}

// What every test leaves behind it: no open table, no memory variable, an empty keyboard.
inline void end_run() {
    platform::db::areas().close_all();
    platform::memvar::reset_all();
    platform::term::reset_keyboard();
}

}  // namespace zel_test
