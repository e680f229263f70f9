// See log.h.
#include "ksef_sender/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace ksef {

// Stamps the text with local time and writes it to the error output, then to the file if a path is
// set. A file that cannot be opened does not stop the caller.
void Log::line(const std::string& text) const {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &tm);
    std::string out = stamp + text + "\n";
    std::fputs(out.c_str(), stderr);
    if (path_.empty()) return;
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t w = ::write(fd, out.data(), out.size());
    (void)w;
    ::close(fd);
}

}  // namespace ksef
