// Memory files in the classic binary layout of xBase runtimes.
//
// Each variable is a 32-byte header followed by its value:
//   0..10  name, upper case, zero-padded (at most 10 characters and a terminating zero)
//   11     type letter with the high bit set: 0xC3 text, 0xCE number, 0xC4 date, 0xCC logical
//   12..15 reserved (zero)
//   16     length: for texts the low byte of a 16-bit length (17 the high byte) that counts the
//          terminating zero; for numbers the display width; 8 for dates; 1 for logicals
//   17     decimals of a number (texts: the length's high byte)
//   18..31 reserved (zero)
// Values: a text as its bytes and a zero; a number as an 8-byte little-endian IEEE double; a date
// as the same double holding the Julian day number (0 for the empty date); a logical as one byte
// (1 true, 0 false). A 0x1A byte ends the file.
#include "platform/core/memfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/core/dates.h"
#include "platform/core/events.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"

namespace platform {

namespace {

constexpr size_t kHeader = 32;
constexpr unsigned char kText = 'C' | 0x80;
constexpr unsigned char kNumber = 'N' | 0x80;
constexpr unsigned char kDate = 'D' | 0x80;
constexpr unsigned char kLogical = 'L' | 0x80;
constexpr unsigned char kEof = 0x1A;
// A text's length (with its zero) must fit 16 bits.
constexpr size_t kMaxText = 0xFFFF - 1;

size_t name_end(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

bool has_extension(std::string_view path) {
    size_t base = name_end(path);
    size_t dot = path.rfind('.');
    return dot != std::string_view::npos && dot > base;
}

std::string with_default_extension(const std::string& path) {
    return has_extension(path) ? path : path + memorxpf();
}

void put_double(std::string& out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

double get_double(const unsigned char* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string header(const std::string& name, unsigned char type, unsigned len, unsigned dec) {
    std::string h(kHeader, '\0');
    std::memcpy(h.data(), name.data(), std::min<size_t>(name.size(), 10));
    h[11] = static_cast<char>(type);
    h[16] = static_cast<char>(len & 0xFF);
    h[17] = static_cast<char>(dec & 0xFF);
    return h;
}

bool valid_name(const std::string& name) {
    if (name.empty()) return false;
    unsigned char c0 = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(c0) || c0 == '_')) return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || u == '_')) return false;
    }
    return true;
}

// Writes data to path through a temporary file in the same folder and a rename, so a reader
// never sees half a file and a failed write leaves the old file as it was.
bool write_file(const std::string& path, const std::string& data, std::string& error) {
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (int e = fileio::write_all(fd, data.data(), data.size())) {
        error = std::strerror(e);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    int e = fileio::sync(fd);
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e != 0) {
        error = std::strerror(e);
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

enum class ReadStatus { Ok, Missing, Failed };

// Memory files are small; anything bigger than this is not one.
constexpr off_t kMaxFile = 64 * 1024 * 1024;

ReadStatus read_file(const std::string& path, std::string& data) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFile) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;  // fewer when the file shrank meanwhile: take what is there
    if (fileio::read_at(fd, data.data(), data.size(), 0, &done) != 0) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    data.resize(done);
    ::close(fd);
    return ReadStatus::Ok;
}

}  // namespace

std::string memorxpf() {
    return ".xpf";
}

std::string fmemorxpf(std::string_view name) {
    std::string_view base = name;
    if (has_extension(name)) base = name.substr(0, name.rfind('.'));
    return std::string(base) + memorxpf();
}

namespace {

// Appends one variable in the file's layout; false (and an event) when it cannot be kept.
bool encode_var(std::string& out, const std::string& file, const std::string& name,
                const Value& v) {
    switch (v.type()) {
        case Type::Character:
        case Type::Memo: {
            const std::string& s = v.str();
            if (s.size() > kMaxText) {
                report_event(kEventMemFileIo, "Memory file " + file + ": variable " + name +
                                                  " is too long to be saved (" +
                                                  std::to_string(s.size()) + " bytes)");
                return false;
            }
            size_t len = s.size() + 1;
            out += header(name, kText, len & 0xFF, (len >> 8) & 0xFF);
            out += s;
            out += '\0';
            break;
        }
        case Type::Numeric: {
            int w = std::clamp(v.width(), 0, 255);
            int d = std::clamp(v.decimals(), 0, 255);
            out += header(name, kNumber, static_cast<unsigned>(w), static_cast<unsigned>(d));
            put_double(out, v.num());
            break;
        }
        case Type::Date:
            out += header(name, kDate, 8, 0);
            put_double(out, static_cast<double>(v.date().jd));
            break;
        case Type::Logical:
            out += header(name, kLogical, 1, 0);
            out += static_cast<char>(v.log() ? 1 : 0);
            break;
        default:  // nil, arrays, blocks and objects are not kept in memory files
            break;
    }
    return true;
}

bool write_encoded(const std::string& file, std::string& out) {
    out += static_cast<char>(kEof);
    std::string error;
    if (!write_file(file, out, error)) {
        report_event(kEventMemFileIo, "Memory file " + file + " could not be written: " + error);
        return false;
    }
    return true;
}

}  // namespace

bool save_memvars(const std::string& path, std::string_view mask) {
    std::string file = with_default_extension(path);
    std::string out;
    bool all_written = true;
    memvar::for_each_public(mask, [&](const std::string& name, Value& v) {
        if (!encode_var(out, file, name, v)) all_written = false;
    });
    return write_encoded(file, out) && all_written;
}

namespace {

// The variables of a memory file's bytes, in file order; damage ends the reading and is added
// to `problems` (and reported as an event).
MemVars decode(const std::string& file, const std::string& data,
               std::vector<std::string>& problems) {
    MemVars vars;
    auto problem = [&](const std::string& text) {
        problems.push_back(text);
        report_event(kEventMemFileDamaged, "Memory file " + file + ": " + text);
    };
    // A file written holds at least its end mark: an empty one was cut or never finished.
    if (data.empty()) {
        problem("the file is empty");
        return vars;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t size = data.size(), pos = 0;
    // Files written by some runtimes end without the 0x1A mark; that is no damage.
    while (pos < size && bytes[pos] != kEof) {
        if (size - pos < kHeader) {
            problem("truncated variable header at offset " + std::to_string(pos));
            return vars;
        }
        const unsigned char* h = bytes + pos;
        size_t nlen = 0;
        while (nlen < 11 && h[nlen] != 0) ++nlen;
        std::string name(reinterpret_cast<const char*>(h), nlen);
        if (nlen > 10 || !valid_name(name)) {
            problem("damaged variable header at offset " + std::to_string(pos));
            return vars;
        }
        name = memvar::canonical(name);
        unsigned char type = h[11];
        size_t vpos = pos + kHeader;
        std::optional<Value> value;
        size_t vlen;
        switch (type) {
            case kText: {
                vlen = static_cast<size_t>(h[16]) | (static_cast<size_t>(h[17]) << 8);
                if (size - vpos < vlen) {
                    problem("variable " + name + " is cut short");
                    return vars;
                }
                std::string s(reinterpret_cast<const char*>(bytes + vpos), vlen);
                if (!s.empty() && s.back() == '\0') s.pop_back();
                value = Value(std::move(s));
                break;
            }
            case kNumber:
            case kDate: {
                vlen = 8;
                if (size - vpos < vlen) {
                    problem("variable " + name + " is cut short");
                    return vars;
                }
                double d = get_double(bytes + vpos);
                if (type == kNumber) {
                    if (std::isfinite(d)) {
                        int w = h[16], dec = h[17];
                        if (w == 0 || dec >= w) w = -1, dec = -1;
                        value = Value(d, w, dec);
                    } else {
                        problem("variable " + name + " holds no valid number");
                    }
                } else if (d == 0.0) {
                    value = Value(Date{});
                } else {
                    // The day number is checked before it is made an integer.
                    int y, m, dd;
                    if (std::isfinite(d) && d == std::floor(d) && d > 0 && d < 1e8 &&
                        split_date(Date{static_cast<int32_t>(d)}, y, m, dd))
                        value = Value(Date{static_cast<int32_t>(d)});
                    else
                        problem("variable " + name + " holds no valid date");
                }
                break;
            }
            case kLogical:
                vlen = 1;
                if (size - vpos < vlen) {
                    problem("variable " + name + " is cut short");
                    return vars;
                }
                value = Value(bytes[vpos] != 0);
                break;
            default:
                // The size of an unknown value is unknown: nothing after it can be trusted.
                problem("variable " + name + " has an unknown type");
                return vars;
        }
        pos = vpos + vlen;
        if (value) vars.emplace_back(std::move(name), std::move(*value));
    }
    return vars;
}

// Holds the memory file itself locked (flock) from opening to closing. A file replaced by a
// rename meanwhile is opened again, so the lock is always on the file the path names. A
// missing file is created empty, which readers take for a file without variables.
class FileLock {
  public:
    explicit FileLock(const std::string& path) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
            if (fd_ < 0) return;
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                struct stat held, named;
                if (::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
                    held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                    return;
                ::close(fd_);  // replaced while we waited: lock the new one
                fd_ = -1;
                continue;
            }
            ::close(fd_);
            fd_ = -1;
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            ::usleep(kPauseMicros);
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    // A save holds the lock for milliseconds; ten seconds of waiting means a station hangs.
    static constexpr int kAttempts = 1000;
    static constexpr useconds_t kPauseMicros = 10000;
    int fd_ = -1;
};

}  // namespace

MemRestoreResult restore_memvars(const std::string& path, bool additive) {
    MemRestoreResult result;
    std::string file = with_default_extension(path);
    std::string data;
    switch (read_file(file, data)) {
        case ReadStatus::Missing:
            return result;  // not written yet: the caller supplies defaults
        case ReadStatus::Failed:
            result.problems.push_back("cannot be read");
            report_event(kEventMemFileIo, "Memory file " + file + " cannot be read");
            return result;
        case ReadStatus::Ok:
            break;
    }
    result.opened = true;
    for (auto& [name, value] : decode(file, data, result.problems)) {
        if (additive && (memvar::is_public(name) || memvar::is_private(name))) {
            result.kept.push_back(name);
            continue;
        }
        memvar::declare_public(name) = std::move(value);
        result.restored.push_back(name);
    }
    return result;
}

MemVars read_memvars(const std::string& path) {
    std::string file = with_default_extension(path);
    std::string data;
    std::vector<std::string> problems;
    if (read_file(file, data) != ReadStatus::Ok) return {};
    return decode(file, data, problems);
}

std::vector<std::string> memfile_damage(const std::string& path) {
    std::string file = with_default_extension(path);
    std::string data;
    std::vector<std::string> problems;
    if (read_file(file, data) == ReadStatus::Ok) decode(file, data, problems);
    return problems;
}

bool update_memfile(const std::string& path, const std::function<void(MemVars&)>& change,
                    bool replace_damaged) {
    std::string file = with_default_extension(path);
    FileLock lock(file);
    if (!lock.held()) {
        report_event(kEventMemFileIo,
                     "Memory file " + file + " cannot be locked: " + std::strerror(errno));
        return false;
    }
    std::string data;
    if (read_file(file, data) != ReadStatus::Ok) {
        report_event(kEventMemFileIo, "Memory file " + file + " cannot be read");
        return false;
    }
    std::vector<std::string> problems;
    // An empty file is the one the lock above made for a file not written yet.
    MemVars vars = data.empty() ? MemVars() : decode(file, data, problems);
    if (!problems.empty() && !replace_damaged) {
        report_event(kEventMemFileIo, "Memory file " + file + " is damaged and was not changed");
        return false;
    }
    // A damaged file agreed to be replaced keeps what could be read; the rest comes from the
    // caller's changes.
    change(vars);
    std::string out;
    bool all_written = true;
    for (const auto& [name, value] : vars)
        if (!encode_var(out, file, name, value)) all_written = false;
    return write_encoded(file, out) && all_written;
}

}  // namespace platform
