#include "platform/fs/identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/core/events.h"
#include "platform/fs/paths.h"

namespace platform::fs {

namespace {

constexpr int kSlots = 999;
constexpr const char* kLockFile = "_WRK.LCK";

struct ProcessName {
    std::mutex mutex;
    std::string folder;  // program form; empty: the current folder
    std::string name;
    int fd = -1;
    pid_t owner = 0;
};

ProcessName& state() {
    static ProcessName* s = new ProcessName;  // lives past static destruction
    return *s;
}

void drop_locked(ProcessName& s) {
    // A descriptor inherited through fork shares the parent's lock; closing our copy leaves
    // the parent's claim in place.
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.name.clear();
    s.owner = 0;
}

std::string slot_name(int slot) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "_WRK%03d", slot);
    return buf;
}

}  // namespace

bool process_slot_lock(int fd, int slot, bool ask_only) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = slot;
    fl.l_len = 1;
    const int cmd = ask_only ? F_OFD_GETLK : F_OFD_SETLK;
    int rc;
    while ((rc = ::fcntl(fd, cmd, &fl)) != 0 && errno == EINTR) {
    }
    if (ask_only) return rc != 0 || fl.l_type != F_UNLCK;
    return rc == 0;
}

void set_process_folder(std::string path) {
    ProcessName& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (path == s.folder) return;
    s.folder = std::move(path);
    drop_locked(s);
}

std::string claimed_process_name() {
    ProcessName& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.owner == ::getpid() ? s.name : std::string();
}

void release_process_name() {
    ProcessName& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    drop_locked(s);
}

std::string nazwa_procesu() {
    ProcessName& s = state();
    std::string problem;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        pid_t me = ::getpid();
        if (!s.name.empty() && s.owner == me) return s.name;
        drop_locked(s);
        std::string path = join(s.folder.empty() ? std::string(".") : s.folder, kLockFile);
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0) {
            for (int slot = 1; slot <= kSlots; ++slot) {
                if (process_slot_lock(fd, slot, false)) {
                    s.fd = fd;
                    s.name = slot_name(slot);
                    s.owner = me;
                    return s.name;
                }
            }
            ::close(fd);
            problem = "Wszystkie nazwy procesu w " + path + " sa` zaje`te";
        } else {
            problem = "Nie mox`na utworzyc` pliku " + path;
        }
        s.name = slot_name(static_cast<int>(me % 1000));
        s.owner = me;
    }
    report_event(0, problem + "; nazwa procesu z numeru procesu");
    return claimed_process_name();
}

int station_nr() {
    if (const char* env = std::getenv("ZEL_STATION"); env && *env) {
        char* end = nullptr;
        long n = std::strtol(env, &end, 10);
        if (end && *end == '\0' && n >= 1 && n <= 99) return static_cast<int>(n);
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return 1;
    std::string h = host;
    size_t dot = h.find('.');
    if (dot != std::string::npos) h.resize(dot);
    size_t digits = h.size();
    while (digits > 0 && h[digits - 1] >= '0' && h[digits - 1] <= '9') --digits;
    if (digits < h.size() && h.size() - digits <= 9) {
        int n = std::atoi(h.c_str() + digits);
        if (n >= 1 && n <= 99) return n;
    }
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : h) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash % 99) + 1;
}

std::string _path_to_exe() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string p(buf, static_cast<size_t>(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1);
}

}  // namespace platform::fs
