// The copy and the removal of the tests' folders. A test copies its data folder several times
// (its own copy of a template, the state a kill or power-loss loop starts each run from, the
// folder before its work for the ledger check) and removes each copy again, hundreds of files
// each time: both walk the tree by the kinds its listing gives, open every name relative to its
// folder's descriptor and let the kernel copy the bytes, without the second look at each file
// std::filesystem takes.
//
// copy_tree(from, to) makes what std::filesystem::copy(from, to, copy_options::recursive)
// makes: `to` made with the permissions of `from` (the process's file mask applied) unless it is
// a folder already; in it every file with its bytes and exact permissions, every folder (empty
// ones too) with its permissions less the mask, a link followed to what it names; a file that
// is there already, or an entry neither a file nor a folder, is an error. remove_tree(path) does
// what std::filesystem::remove_all(path) does: a link removed, not followed; a missing path is
// no error.
#pragma once

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zel_test {

namespace folder_tree_detail {

// The process's file mask, read without changing it.
inline mode_t file_mask() {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (f) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t m = ::umask(022);  // no status file: read it the old way
    ::umask(m);
    return m;
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

struct Dir {
    DIR* d = nullptr;
    explicit Dir(int fd) : d(::fdopendir(fd)) {}
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    ~Dir() {
        if (d) ::closedir(d);  // closes its descriptor too
    }
};

inline bool failed(std::error_code& ec) {
    ec.assign(errno, std::generic_category());
    return false;
}

// How a tree's files are copied: the kernel copies between two files of one filesystem; across
// two, or where that is refused once, the bytes are sent from one file to the other; read and
// written where neither is taken.
struct CopyWay {
    mode_t mask = 0;
    bool ranges = true, send = true;
};

// The bytes of `in` (of `size` bytes) into `out`.
inline bool copy_bytes(int in, int out, off_t size, CopyWay& way, std::error_code& ec) {
    off_t done = 0;
    while (done < size) {
        const size_t want = static_cast<size_t>(size - done);
        ssize_t n = -1;
        if (way.ranges) {
            n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                          errno == EOPNOTSUPP || errno == EPERM)) {
                way.ranges = false;
                continue;
            }
        } else if (way.send) {
            n = ::sendfile(out, in, nullptr, want);
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                way.send = false;
                continue;
            }
        } else {
            char buf[65536];
            n = ::read(in, buf, want < sizeof buf ? want : sizeof buf);
            for (ssize_t w = 0; n > 0 && w < n;) {
                const ssize_t r = ::write(out, buf + w, static_cast<size_t>(n - w));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) return failed(ec);
                w += r;
            }
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(ec);
        if (n == 0) break;  // the file ended sooner than its size said: what it holds is copied
        done += n;
    }
    return true;
}

// The regular file `name` of folder `from` (of status st) as the new file `name` of folder `to`.
inline bool copy_file(int from, int to, const char* name, const struct stat& st, CopyWay& way,
                      std::error_code& ec) {
    const Fd in(::openat(from, name, O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return failed(ec);
    const mode_t mode = st.st_mode & 07777;
    Fd out(::openat(to, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (out.fd < 0) return failed(ec);
    // The mask took bits off: the file is given its exact permissions.
    if ((mode & way.mask) != 0 && ::fchmod(out.fd, mode) != 0) return failed(ec);
    if (st.st_size > 0 && !copy_bytes(in.fd, out.fd, st.st_size, way, ec)) return false;
    const int closed = ::close(out.fd);
    out.fd = -1;
    return closed == 0 || failed(ec);
}

// The entries of the open folder `from` into the open folder `to`; the descriptor of `from` is
// taken over.
inline bool copy_entries(int from_fd, int to, CopyWay& way, std::error_code& ec) {
    Dir dir(from_fd);
    if (!dir.d) {
        ::close(from_fd);
        return failed(ec);
    }
    const int from = ::dirfd(dir.d);
    errno = 0;
    while (const dirent* e = ::readdir(dir.d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        unsigned char type = e->d_type;
        struct stat st {};
        // A file's permissions and size come from its status; a link is followed, as the
        // standard copy follows it; a folder's status is taken after it is opened.
        if (type != DT_DIR) {
            if (::fstatat(from, e->d_name, &st, 0) != 0) return failed(ec);
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            if (!copy_file(from, to, e->d_name, st, way, ec)) return false;
        } else if (type == DT_DIR) {
            const int sub = ::openat(from, e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub < 0) return failed(ec);
            if (::fstat(sub, &st) != 0) {
                ::close(sub);
                return failed(ec);
            }
            if (::mkdirat(to, e->d_name, st.st_mode & 07777) != 0 && errno != EEXIST) {
                ::close(sub);
                return failed(ec);
            }
            const Fd made(::openat(to, e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (made.fd < 0) {
                ::close(sub);
                return failed(ec);
            }
            if (!copy_entries(sub, made.fd, way, ec)) return false;
        } else {
            ec = std::make_error_code(std::errc::not_supported);
            return false;
        }
        errno = 0;
    }
    if (errno != 0) return failed(ec);
    return true;
}

// The entries of the open folder `fd` (taken over) removed, all it can remove when one fails.
inline bool remove_entries(int fd, std::error_code& ec) {
    Dir dir(fd);
    if (!dir.d) {
        ::close(fd);
        return failed(ec);
    }
    const int at = ::dirfd(dir.d);
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir.d);
        if (!e) {
            if (errno != 0 && ok) ok = failed(ec);
            break;
        }
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        // A name whose kind the listing does not tell is taken for a file first.
        if (e->d_type != DT_DIR && ::unlinkat(at, e->d_name, 0) == 0) continue;
        if (e->d_type != DT_DIR && errno != EISDIR && errno != EPERM) {
            if (errno != ENOENT && ok) ok = failed(ec);
            continue;
        }
        const int sub = ::openat(at, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            if (errno != ENOENT && ok) ok = failed(ec);
            continue;
        }
        std::error_code sub_ec;
        if (!remove_entries(sub, sub_ec) && ok) {
            ec = sub_ec;
            ok = false;
        }
        if (::unlinkat(at, e->d_name, AT_REMOVEDIR) != 0 && errno != ENOENT && ok) ok = failed(ec);
    }
    return ok;
}

}  // namespace folder_tree_detail

// Copies the folder `from` to `to` (see above); false with the error in `ec` when it fails,
// leaving what it copied so far.
inline bool copy_tree(const std::string& from, const std::string& to, std::error_code& ec) {
    namespace d = folder_tree_detail;
    ec.clear();
    const int src = ::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (src < 0) return d::failed(ec);
    struct stat st {};
    if (::fstat(src, &st) != 0) {
        ::close(src);
        return d::failed(ec);
    }
    if (::mkdir(to.c_str(), st.st_mode & 07777) != 0 && errno != EEXIST) {
        ::close(src);
        return d::failed(ec);
    }
    const d::Fd dst(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dst.fd < 0) {
        ::close(src);
        return d::failed(ec);
    }
    d::CopyWay way;
    way.mask = d::file_mask();
    struct stat to_st {};
    if (::fstat(dst.fd, &to_st) != 0) {
        ::close(src);
        return d::failed(ec);
    }
    way.ranges = to_st.st_dev == st.st_dev;
    return d::copy_entries(src, dst.fd, way, ec);
}

// As above; a failure throws, as std::filesystem::copy does.
inline void copy_tree(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!copy_tree(from, to, ec))
        throw std::filesystem::filesystem_error("cannot copy the folder", from, to, ec);
}

// Removes `path` and all it holds (see above); false with the error in `ec` when something
// could not be removed (the rest is removed).
inline bool remove_tree(const std::string& path, std::error_code& ec) {
    namespace d = folder_tree_detail;
    ec.clear();
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    if (errno != EISDIR && errno != EPERM) return d::failed(ec);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? true : d::failed(ec);
    const bool ok = d::remove_entries(fd, ec);
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return ok ? d::failed(ec) : false;
    return ok;
}

// As above; a failure throws, as std::filesystem::remove_all does.
inline void remove_tree(const std::string& path) {
    std::error_code ec;
    if (!remove_tree(path, ec))
        throw std::filesystem::filesystem_error("cannot remove the folder", path, ec);
}

}  // namespace zel_test
