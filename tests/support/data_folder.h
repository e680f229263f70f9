// A data folder template made once per program (kept in the build tree between test processes)
// and copied for every test, and the reset of
// the run's state (work areas, memory variables, keyboard, a fresh virtual console) that each
// test starts from.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "folder_tree.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/db/workarea.h"
#include "platform/suite/operators.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "temp_dir.h"

namespace zel_test {

namespace detail {

inline uint64_t fnv1a(uint64_t h, std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// What the running program is made of: the test binary and every file it has mapped (its
// libraries), each by its file's identity (device, inode, size, modification time). Any change
// to the program changes it.
inline uint64_t program_identity() {
    uint64_t h = 14695981039346656037ull;
    std::set<std::string> files;
    std::error_code ec;
    files.insert(std::filesystem::read_symlink("/proc/self/exe", ec).string());
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        files.insert(line.substr(slash));
    }
    for (const std::string& f : files) {
        struct stat st {};
        if (::stat(f.c_str(), &st) != 0) continue;
        h = fnv1a(h, f);
        for (uint64_t v :
             {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
              static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_mtim.tv_sec),
              static_cast<uint64_t>(st.st_mtim.tv_nsec)})
            h = fnv1a(h, std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
    }
    return h;
}

// The folder of the build tree where templates are kept between test processes; empty when they
// are not kept (ZEL_TEMPLATE_CACHE=0, or a binary built outside the build tree's tests).
inline std::string template_cache_root() {
    const char* env = ::getenv("ZEL_TEMPLATE_CACHE");
    if (env && std::string(env) == "0") return "";
    if (env && *env) return env;
#ifdef ZEL_BINARY_DIR
    return std::string(ZEL_BINARY_DIR) + "/test-templates";
#else
    return "";
#endif
}

// An exclusive lock on a file, held for the life of the object.
class FileLock {
  public:
    explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
        if (fd_ < 0) throw std::runtime_error("cannot open the lock file " + path);
        while (::flock(fd_, LOCK_EX) != 0)
            if (errno != EINTR) {
                ::close(fd_);
                throw std::runtime_error("cannot lock " + path);
            }
    }
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_;
};

// The template of `prefix` kept in `root` for this program: built by the first process that
// needs it, under the lock file of the binary and prefix, in a folder of its own that is renamed
// into place once complete, so another process sees the whole template or none. A build that
// throws or meets a failed write (a full disk) removes its folder and throws; a builder killed
// half-way leaves only its unfinished folder, removed by the next builder; templates of the same
// prefix made by an earlier program are removed once they are ten minutes old.
inline std::string kept_template(const std::string& root, const std::string& prefix,
                                 const std::function<void(const std::string&)>& build) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Named by the binary and the prefix, so no two binaries ever share or remove a template.
    const std::string own =
        fs::read_symlink("/proc/self/exe", ec).filename().string() + "-" + prefix;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(fnv1a(program_identity(), prefix)));
    const std::string name = own + "-" + hex, final_path = root + "/" + name;
    if (fs::is_directory(final_path)) return final_path;
    fs::create_directories(root);
    FileLock lock(root + "/" + own + ".lock");
    if (fs::is_directory(final_path)) return final_path;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(root, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(own + "-", 0) != 0 || n.size() < own.size() + 17) continue;
        const std::string rest = n.substr(own.size() + 1);
        const bool unfinished = rest.find(".build-") != std::string::npos;
        const bool older_program =
            rest.size() == 16 && now - e.last_write_time(ec) > std::chrono::minutes(10);
        if (unfinished || older_program) zel_test::remove_tree(e.path(), ec);
    }
    std::string work = root + "/" + name + ".build-XXXXXX";
    if (!::mkdtemp(work.data())) throw std::runtime_error("cannot make " + work);
    try {
        // A write refused on the way (a full disk) may be one the build does not see (a table's
        // close gives no error back): such a folder is not whole and never becomes a template.
        const uint64_t failed_before = platform::fileio::failed_writes();
        build(work);
        // Tables the build left open are written and closed before the folder moves.
        platform::db::areas().close_all();
        if (platform::fileio::failed_writes() != failed_before)
            throw std::runtime_error("a write failed while the template " + name +
                                     " was built: it is not kept");
        fs::rename(work, final_path);
    } catch (...) {
        platform::db::areas().close_all();
        zel_test::remove_tree(work, ec);
        throw;
    }
    return final_path;
}

}  // namespace detail

// A folder filled by `build` on the first call for `prefix`; later calls with the same prefix
// give the same folder. Within the build tree the folder is kept between test processes (each
// test case runs as a process of its own) and built again when the program changes; elsewhere
// it is made once per process and removed at its exit.
inline const std::string& template_folder(const std::string& prefix,
                                          const std::function<void(const std::string&)>& build) {
    // On the heap, so the removal at exit still finds them after static destructors ran.
    struct Folder {
        std::string path;
        TempDir* own = nullptr;  // a folder of this process only, removed at exit
    };
    using Folders = std::map<std::string, Folder>;
    static Folders* dirs = new Folders;
    static const bool removal_registered = [] {
        std::atexit([] {
            for (auto& [p, d] : *dirs) delete d.own;
            delete dirs;
        });
        return true;
    }();
    (void)removal_registered;
    auto it = dirs->find(prefix);
    if (it != dirs->end()) return it->second.path;
    const std::string root = detail::template_cache_root();
    Folder f;
    if (!root.empty()) {
        f.path = detail::kept_template(root, prefix, build);
    } else {
        f.own = new TempDir(prefix);
        f.path = f.own->path();
        build(f.path);
    }
    return dirs->emplace(prefix, f).first->second.path;
}

// A test's own copy of a template folder.
class FolderCopy : public TempDir {
  public:
    FolderCopy(const std::string& from, const std::string& prefix) : TempDir(prefix) {
        zel_test::copy_tree(from, path());
    }
};

// The state every test starts from: no open table, no operator, no memory variable, an empty
// keyboard and a fresh virtual console with the program's palette.
inline void fresh_run() {
    platform::db::areas().close_all();
    platform::suite::clear_operator();  // nobody has logged in yet
    platform::memvar::reset_all();
    platform::term::reset_keyboard();
    platform::term::install_virtual();
    platform::term::k_zmien_palete();
}

// What every test leaves behind it: no open table, no memory variable, an empty keyboard (no
// last key, no key in the buffer) and a fresh virtual console, so that no key left in a test's
// script, nor its typing ahead, reaches the next test.
inline void end_run() {
    platform::db::areas().close_all();
    platform::memvar::reset_all();
    platform::term::reset_keyboard();
    platform::term::install_virtual();
}

}  // namespace zel_test
