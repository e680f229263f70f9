#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"

namespace platform::fs {

namespace {

bool stat_path(const std::string& p, struct stat& st) {
    return ::stat(p.c_str(), &st) == 0;
}

std::string read_all_fd(int fd, bool& ok) {
    std::string out;
    char buf[65536];
    ok = true;
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ok = false;
            set_ferror(dos_error_of(errno));
            break;
        }
        if (r == 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    return out;
}

// Writes the data at the file's position through the file layer, which notes the file for the
// forcing that follows (a write of nothing writes nothing).
bool write_all_fd(int fd, std::string_view data) {
    if (data.empty()) return true;
    if (int e = fileio::write_all(fd, data.data(), data.size())) {
        set_ferror(dos_error_of(e));
        return false;
    }
    return true;
}

std::string temp_suffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}() ^
                                            static_cast<uint64_t>(::getpid())};
    char buf[32];
    std::snprintf(buf, sizeof buf, ".%d.%08llx.tmp", static_cast<int>(::getpid()),
                  static_cast<unsigned long long>(rng() & 0xffffffffULL));
    return buf;
}

// Writes the content beside the native target through the file layer, forces it and renames it
// over the target, the folder forced after, so that after a loss of power the target holds the
// old content or the new one, never neither nor half. `fill` writes the content into the
// descriptor it is given and says whether it succeeded.
template <class Fill>
bool write_native_atomic_with(const std::string& target, mode_t mode, Fill fill) {
    std::string tmp = target + temp_suffix();
    int fd = fileio::create_file(tmp, O_WRONLY | O_EXCL, mode);
    if (fd < 0) {
        set_ferror(dos_error_of(errno));
        return false;
    }
    bool ok = fill(fd);
    if (ok) {
        if (const int e = fileio::sync(fd)) {
            set_ferror(dos_error_of(e));
            ok = false;
        }
    }
    if (::close(fd) != 0 && ok) {
        set_ferror(dos_error_of(errno));
        ok = false;
    }
    if (ok) {
        if (const int e = fileio::rename_file(tmp, target)) {
            set_ferror(dos_error_of(e));
            ok = false;
        }
    }
    if (!ok) fileio::remove_file(tmp);
    return ok;
}

bool write_native_atomic(const std::string& target, std::string_view data, mode_t mode) {
    return write_native_atomic_with(target, mode, [&](int fd) { return write_all_fd(fd, data); });
}

// Copies what is left of `in` into `out` in pieces, so large files never sit in memory.
bool copy_fd(int in, int out) {
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            set_ferror(dos_error_of(errno));
            return false;
        }
        if (r == 0) return true;
        if (!write_all_fd(out, std::string_view(buf, static_cast<size_t>(r)))) return false;
    }
}

}  // namespace

bool file(std::string_view path) {
    if (path.empty()) return false;
    std::string p = map_path(path);
    std::string folder, name;
    split_path(p, folder, name);
    if (has_wildcards(name)) return !list_matching(folder, name).empty();
    struct stat st;
    return stat_path(p, st);
}

int ferase(std::string_view path) {
    if (path.empty()) {
        set_ferror(2);
        return -1;
    }
    std::string p = map_path(path);
    struct stat st;
    if (stat_path(p, st) && S_ISDIR(st.st_mode)) {
        set_ferror(5);
        return -1;
    }
    if (::unlink(p.c_str()) != 0) {
        set_ferror(dos_error_of(errno));
        return -1;
    }
    set_ferror(0);
    return 0;
}

int frename(std::string_view old_path, std::string_view new_path) {
    if (old_path.empty() || new_path.empty()) {
        set_ferror(2);
        return -1;
    }
    std::string from = map_path(old_path);
    std::string to = map_path(new_path);
    struct stat st;
    if (!stat_path(from, st)) {
        set_ferror(2);
        return -1;
    }
    // The runtime never replaces an existing file; a change of letter case only is allowed.
    if (from != to && ::access(to.c_str(), F_OK) == 0) {
        struct stat st2;
        if (!(stat_path(to, st2) && st2.st_ino == st.st_ino && st2.st_dev == st.st_dev)) {
            set_ferror(5);
            return -1;
        }
    }
    // link + unlink would refuse an existing target atomically, but folders cannot be linked;
    // renameat2 with RENAME_NOREPLACE does both.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                    from == to ? 0 : RENAME_NOREPLACE) != 0) {
        int err = errno;
        if (err == EINVAL && ::rename(from.c_str(), to.c_str()) == 0) {
            set_ferror(0);
            return 0;
        }
        set_ferror(err == EEXIST ? 5 : dos_error_of(err));
        return -1;
    }
    set_ferror(0);
    return 0;
}

bool e_filedelete(std::string_view path) {
    if (path.empty()) return false;
    ferase(path);
    return !file(path);
}

bool longerase(std::string_view path) {
    return ferase(path) == 0;
}
bool long_rename(std::string_view old_path, std::string_view new_path) {
    return frename(old_path, new_path) == 0;
}
bool long_replace(std::string_view old_path, std::string_view new_path) {
    if (old_path.empty() || new_path.empty()) {
        set_ferror(2);
        return false;
    }
    if (const int e = fileio::rename_file(map_path(old_path), map_path(new_path))) {
        set_ferror(dos_error_of(e));
        return false;
    }
    set_ferror(0);
    return true;
}
bool longfile(std::string_view path) {
    if (path.empty()) return false;
    struct stat st;
    return stat_path(map_path(path), st) && S_ISREG(st.st_mode);
}

Value directory(std::string_view mask, std::string_view attributes) {
    Value result = Value::array();
    if (mask.empty()) mask = "*.*";
    std::string m(mask);
    if (m.back() == '\\' || m.back() == '/') m += "*.*";
    std::string p = map_path(m);
    std::string folder, pattern;
    split_path(p, folder, pattern);
    bool want_dirs = false, want_hidden = false;
    for (char c : attributes) {
        if (c == 'D' || c == 'd') want_dirs = true;
        if (c == 'H' || c == 'h' || c == 'S' || c == 's') want_hidden = true;
    }
    std::vector<std::string> names;
    if (has_wildcards(pattern)) {
        names = list_matching(folder, pattern);
    } else {
        struct stat st;
        if (stat_path(p, st)) names.push_back(pattern);
    }
    for (const std::string& name : names) {
        std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat st;
        if (!stat_path(full, st)) continue;
        bool is_dir = S_ISDIR(st.st_mode);
        bool hidden = !name.empty() && name[0] == '.';
        if (is_dir && !want_dirs) continue;
        if (hidden && !want_hidden) continue;
        struct tm tmv;
        time_t t = st.st_mtime;
        ::localtime_r(&t, &tmv);
        char hms[16];
        std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
        std::string attr;
        if (is_dir) attr += 'D';
        if (hidden) attr += 'H';
        if (!is_dir && ::access(full.c_str(), W_OK) != 0) attr += 'R';
        if (attr.empty()) attr = "A";
        Array row;
        row.emplace_back(program_text(name));
        row.emplace_back(static_cast<double>(is_dir ? 0 : st.st_size));
        row.emplace_back(make_date(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday));
        row.emplace_back(std::string(hms));
        row.emplace_back(attr);
        result.arr().push_back(Value::array(std::move(row)));
    }
    return result;
}

bool isdir(std::string_view path) {
    if (path.empty()) return false;
    struct stat st;
    return stat_path(map_path(path), st) && S_ISDIR(st.st_mode);
}

bool jest_katalog(std::string_view path) {
    return isdir(path);
}

bool makedir(std::string_view path) {
    if (path.empty()) return false;
    std::string p = map_path(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // Create each missing level in turn.
    for (size_t pos = 1; pos <= p.size(); ++pos) {
        if (pos == p.size() || p[pos] == '/') {
            std::string part = p.substr(0, pos);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
                set_ferror(dos_error_of(errno));
                return false;
            }
        }
    }
    struct stat st;
    return stat_path(p, st) && S_ISDIR(st.st_mode);
}

bool sprawdz_kat(std::string_view folder) {
    if (!isdir(folder)) return false;
    std::string p = map_path(folder);
    return ::access(p.c_str(), W_OK | X_OK) == 0;
}

bool sprawdz_naz(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 ||
            std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

int copyfile(std::string_view from, std::string_view to) {
    if (from.empty() || to.empty()) {
        set_ferror(2);
        return 2;
    }
    std::string src = map_path(from);
    std::string dst = map_path(to);
    int fd = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int code = dos_error_of(errno);
        set_ferror(code);
        return code;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set_ferror(5);
        return 5;
    }
    struct stat dst_st;
    if (stat_path(dst, dst_st) && dst_st.st_ino == st.st_ino && dst_st.st_dev == st.st_dev) {
        ::close(fd);
        set_ferror(0);
        return 0;  // the same file
    }
    bool ok =
        write_native_atomic_with(dst, st.st_mode & 0777, [&](int out) { return copy_fd(fd, out); });
    ::close(fd);
    if (!ok) return ferror() ? ferror() : 29;
    set_ferror(0);
    return 0;
}

bool long_copy1(std::string_view dir1, std::string_view name1, std::string_view dir2,
                std::string_view name2) {
    return copyfile(join(dir1, name1), join(dir2, name2)) == 0;
}

bool write_private_file(std::string_view path, std::string_view data) {
    const std::string native = map_path(path);
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    return ::close(fd) == 0 && ok;
}

bool write_file_atomic(std::string_view path, std::string_view data) {
    if (path.empty()) {
        set_ferror(2);
        return false;
    }
    std::string target = map_path(path);
    mode_t mode = 0666 & ~[] {
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    struct stat st;
    if (stat_path(target, st)) {
        if (S_ISDIR(st.st_mode)) {
            set_ferror(5);
            return false;
        }
        mode = st.st_mode & 0777;
    }
    if (!write_native_atomic(target, data, mode)) return false;
    set_ferror(0);
    return true;
}

bool write_file_forced(std::string_view path, std::string_view data) {
    if (path.empty()) {
        set_ferror(2);
        return false;
    }
    const std::string target = map_path(path);
    const std::string tmp = target + temp_suffix();
    const int fd = fileio::create_file(tmp, O_WRONLY | O_EXCL, 0666);
    if (fd < 0) {
        set_ferror(dos_error_of(errno));
        return false;
    }
    int e = data.empty() ? 0 : fileio::write_at(fd, data.data(), data.size(), 0);
    if (e == 0) e = fileio::sync(fd);
    ::close(fd);
    if (e == 0) e = fileio::rename_file(tmp, target);
    if (e != 0) {
        fileio::remove_file(tmp);
        set_ferror(dos_error_of(e));
        return false;
    }
    set_ferror(0);
    return true;
}

bool readfile(std::string_view path, std::string& text) {
    if (path.empty()) {
        set_ferror(2);
        return false;
    }
    std::string p = map_path(path);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_ferror(dos_error_of(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        set_ferror(5);
        return false;
    }
    bool ok = false;
    std::string data = read_all_fd(fd, ok);
    ::close(fd);
    if (!ok) return false;
    text = std::move(data);
    set_ferror(0);
    return true;
}

bool writefile(std::string_view path, std::string_view text) {
    return write_file_atomic(path, text);
}

bool file_txt(std::string& path) {
    if (path.empty()) return false;
    std::string p = map_path(path);
    struct stat st;
    if (!stat_path(p, st) || !S_ISREG(st.st_mode) || ::access(p.c_str(), R_OK) != 0) return false;
    // Complete the name with the letter case found on disk, keeping the caller's folder text.
    std::string folder, name;
    split_path(p, folder, name);
    size_t cut = path.find_last_of("\\/:");
    path = (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + name;
    return true;
}

std::vector<std::string> file2array(std::string_view path) {
    std::vector<std::string> lines;
    std::string text;
    if (!readfile(path, text)) return lines;
    if (!text.empty() && text.back() == '\x1a') text.pop_back();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2
                                                                                    : end + 1;
    }
    return lines;
}

bool array2file(std::string_view path, const std::vector<std::string>& lines) {
    std::string data;
    for (const std::string& l : lines) {
        data += l;
        data += "\r\n";
    }
    return write_file_atomic(path, data);
}

bool array2file(std::string_view path, const Array& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const Value& v : lines)
        if (v.is_char()) texts.push_back(v.str());
    return array2file(path, texts);
}

std::string read_line(int& state, std::string& buffer, std::string_view path) {
    constexpr long kChunk = 4096;
    if (state == -999) {
        buffer.clear();
        state = fopen(path, FO_READ);
        if (state < 0) {
            state = -1;
            return {};
        }
    }
    auto fill = [&]() {
        // Reads one chunk; closes the file and makes the state negative at its end.
        if (state < 0) return;
        std::string chunk;
        long got = fread(state, chunk, kChunk);
        if (got <= 0) {
            fclose(state);
            state = -1;
            return;
        }
        buffer += chunk;
    };
    while (buffer.find_first_of("\r\n") == std::string::npos && state >= 0) fill();
    std::string line;
    size_t end = buffer.find_first_of("\r\n");
    if (end == std::string::npos) {
        line = std::move(buffer);
        buffer.clear();
        if (!line.empty() && line.back() == '\x1a') line.pop_back();
        return line;
    }
    // A CR at the very end of the buffer may be the first half of CR LF.
    if (buffer[end] == '\r' && end + 1 == buffer.size() && state >= 0) fill();
    line = buffer.substr(0, end);
    size_t skip =
        (buffer[end] == '\r' && end + 1 < buffer.size() && buffer[end + 1] == '\n') ? 2 : 1;
    buffer.erase(0, end + skip);
    // Look ahead so the end of the file is known as soon as the last line has been handed out.
    while (buffer.find_first_of("\r\n") == std::string::npos && state >= 0) fill();
    if (state < 0 && buffer == "\x1a") buffer.clear();
    return line;
}

}  // namespace platform::fs
