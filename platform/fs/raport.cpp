#include "platform/fs/raport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/core/events.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"

namespace platform::fs {

namespace {

constexpr const char* kLogName = "ZELMORAN.LOG";

std::mutex& folder_mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::string& folder() {
    static std::string* f = new std::string;
    return *f;
}

void sink(int code, const std::string& text) {
    if (!raport(code, text)) std::fprintf(stderr, "%d %s\n", code, text.c_str());
}

// The log takes the place of the default sink as soon as this layer is linked in.
const bool installed = [] {
    set_event_sink(&sink);
    return true;
}();

}  // namespace

void set_event_log_folder(std::string f) {
    std::lock_guard<std::mutex> lock(folder_mutex());
    folder() = std::move(f);
}

std::string event_log_path() {
    std::string f;
    {
        std::lock_guard<std::mutex> lock(folder_mutex());
        f = folder();
    }
    return join(f.empty() ? std::string(".") : f, kLogName);
}

std::string event_line(int code, std::string_view text) {
    time_t now = ::time(nullptr);
    struct tm tmv;
    ::localtime_r(&now, &tmv);
    std::string name = claimed_process_name();
    char head[96];
    std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d S%02d %s %d ",
                  tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min,
                  tmv.tm_sec, station_nr(), name.empty() ? "-" : name.c_str(), code);
    std::string line = head;
    for (char c : text) line += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
    return line;
}

bool raport(int code, std::string_view text) {
    (void)installed;
    std::string line = event_line(code, text) + "\r\n";
    std::string path = event_log_path();
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    int rc;
    while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    bool ok = rc == 0;
    if (ok) {
        // One write per line: with O_APPEND the line lands whole at the end of the file.
        ssize_t w;
        while ((w = ::write(fd, line.data(), line.size())) < 0 && errno == EINTR) {
        }
        ok = w == static_cast<ssize_t>(line.size());
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return ok;
}

}  // namespace platform::fs
