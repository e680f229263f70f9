#include "platform/fs/lowio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "platform/core/file_io.h"
#include "platform/fs/paths.h"

namespace platform::fs {

namespace {

thread_local int g_ferror = 0;

struct Handle {
    bool can_read = false;
    bool can_write = false;
};

std::mutex g_mutex;
std::unordered_map<int, Handle> g_handles;

bool lookup(int handle, Handle& out) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) return false;
    out = it->second;
    return true;
}

// Takes the whole-file lock the sharing mode asks for; false (file left open) when another
// opener holds the file against us.
bool take_share_lock(int fd, int access, int share) {
    bool writes = access != FO_READ;
    int op = 0;
    if (share == FO_EXCLUSIVE || (share == FO_DENYWRITE && writes))
        op = LOCK_EX;
    else if (share == FO_DENYWRITE || writes)
        op = LOCK_SH;
    if (op == 0) return true;
    while (::flock(fd, op | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return false;
    }
    return true;
}

int register_handle(int fd, bool r, bool w) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_handles[fd] = Handle{r, w};
    return fd;
}

}  // namespace

int dos_error_of(int err) {
    switch (err) {
        case 0:
            return 0;
        case ENOENT:
            return 2;
        case ENOTDIR:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return 5;
        case EBADF:
            return 6;
        case EWOULDBLOCK:
            return 32;
        case EEXIST:
            return 80;
        case ENOSPC:
        case EDQUOT:
            return 29;
        case EIO:
            return 30;
        case ESPIPE:
        case EINVAL:
            return 25;
        default:
            return 5;
    }
}

void set_ferror(int code) {
    g_ferror = code;
}
int ferror() {
    return g_ferror;
}

int fcreate(std::string_view path, int /*attribute*/) {
    if (path.empty()) {
        g_ferror = 2;
        return -1;
    }
    std::string p = map_path(path);
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        g_ferror = dos_error_of(errno);
        return -1;
    }
    // Emptied only once no one else holds the file against writing.
    if (!take_share_lock(fd, FO_READWRITE, FO_COMPAT)) {
        ::close(fd);
        g_ferror = 32;
        return -1;
    }
    if (::ftruncate(fd, 0) != 0) {
        g_ferror = dos_error_of(errno);
        ::close(fd);
        return -1;
    }
    g_ferror = 0;
    return register_handle(fd, true, true);
}

int fopen(std::string_view path, int mode) {
    if (path.empty()) {
        g_ferror = 2;
        return -1;
    }
    int access = mode & 3;
    int share = mode & 0x70;
    if (access == 3) {
        g_ferror = 12;  // invalid access code
        return -1;
    }
    std::string p = map_path(path);
    int flags = access == FO_READ ? O_RDONLY : (access == FO_WRITE ? O_WRONLY : O_RDWR);
    int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        g_ferror = dos_error_of(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        g_ferror = 5;
        return -1;
    }
    if (!take_share_lock(fd, access, share)) {
        ::close(fd);
        g_ferror = 32;
        return -1;
    }
    g_ferror = 0;
    return register_handle(fd, access != FO_WRITE, access != FO_READ);
}

long fread(int handle, std::string& buffer, long n) {
    Handle h;
    buffer.clear();
    if (!lookup(handle, h)) {
        g_ferror = 6;
        return 0;
    }
    if (!h.can_read) {
        g_ferror = 5;
        return 0;
    }
    if (n <= 0) {
        g_ferror = 0;
        return 0;
    }
    buffer.resize(static_cast<size_t>(n));
    size_t done = 0;
    while (done < buffer.size()) {
        ssize_t r = ::read(handle, buffer.data() + done, buffer.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            g_ferror = dos_error_of(errno);
            buffer.resize(done);
            return static_cast<long>(done);
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    buffer.resize(done);
    g_ferror = 0;
    return static_cast<long>(done);
}

long fwrite(int handle, std::string_view text, long n) {
    Handle h;
    if (!lookup(handle, h)) {
        g_ferror = 6;
        return 0;
    }
    if (!h.can_write) {
        g_ferror = 5;
        return 0;
    }
    if (n >= 0 && static_cast<size_t>(n) < text.size())
        text = text.substr(0, static_cast<size_t>(n));
    // Through the file layer, which then knows what a later FCOMMIT has to force.
    if (const int e = fileio::write_all(handle, text.data(), text.size())) {
        g_ferror = dos_error_of(e);
        return 0;
    }
    g_ferror = 0;
    return static_cast<long>(text.size());
}

long fseek(int handle, long offset, int origin) {
    Handle h;
    if (!lookup(handle, h)) {
        g_ferror = 6;
        return 0;
    }
    int whence = origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET);
    off_t r = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (r < 0) {
        g_ferror = 25;
        return 0;
    }
    g_ferror = 0;
    return static_cast<long>(r);
}

bool fcommit(int handle) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_handles.count(handle) == 0) {
            g_ferror = 6;
            return false;
        }
    }
    if (const int e = fileio::sync(handle)) {
        g_ferror = dos_error_of(e);
        return false;
    }
    g_ferror = 0;
    return true;
}

bool fclose(int handle) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_handles.erase(handle) == 0) {
            g_ferror = 6;
            return false;
        }
    }
    if (::close(handle) != 0 && errno != EINTR) {
        g_ferror = dos_error_of(errno);
        return false;
    }
    g_ferror = 0;
    return true;
}

}  // namespace platform::fs
