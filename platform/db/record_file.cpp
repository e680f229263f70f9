// Record files of a change in progress (record_file.h).
#include "platform/db/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/core/file_io.h"

namespace platform::db {
namespace {

constexpr const char* kEnd = "KONIEC";

bool lock_fd(int fd) {
    return fileio::lock_range(fd, F_WRLCK, 0, 1, false) == 0;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The lines up to the end line; false when the end line is missing.
bool parse(const std::string& text, RecordLines& lines) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) return false;
        const std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line == kEnd) return true;
        const size_t eq = line.find('=');
        if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return false;
}

}  // namespace

HeldRecordFile::~HeldRecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool HeldRecordFile::begin(const std::string& path, const RecordLines& lines) {
    path_ = path;
    // Made, written, forced and removed through the file layer, the folder forced after each
    // change of its names: a station that loses its power finds the file as the change it
    // guards needs it.
    fd_ = fileio::create_file(path_, O_RDWR, 0666);
    if (fd_ < 0) return false;
    if (!lock_fd(fd_)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    std::string text;
    for (const auto& [name, value] : lines) text += name + "=" + value + "\n";
    text += std::string(kEnd) + "\n";
    if (fileio::truncate(fd_, 0) != 0 || fileio::write_at(fd_, text.data(), text.size(), 0) != 0 ||
        fileio::sync(fd_) != 0 || fileio::sync_folder(folder_of(path_)) != 0) {
        end();
        return false;
    }
    return true;
}

void HeldRecordFile::end() {
    if (fd_ < 0) return;
    fileio::remove_file(path_);
    fileio::sync_folder(folder_of(path_));
    ::close(fd_);
    fd_ = -1;
}

std::vector<LeftRecordFile> left_record_files(const std::string& folder,
                                              const std::string& prefix) {
    std::vector<LeftRecordFile> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.rfind(prefix, 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".INF")
            names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) {
        LeftRecordFile f;
        f.path = folder + "/" + n;
        f.fd = ::open(f.path.c_str(), O_RDWR | O_CLOEXEC);
        if (f.fd < 0) continue;
        if (!lock_fd(f.fd)) {  // its station is still at work
            ::close(f.fd);
            continue;
        }
        std::string text;
        char buf[4096];
        uint64_t off = 0;
        for (;;) {
            size_t got = 0;
            if (fileio::read_at(f.fd, buf, sizeof buf, off, &got) != 0 || got == 0) break;
            text.append(buf, got);
            off += got;
        }
        f.complete = parse(text, f.lines);
        out.push_back(std::move(f));
    }
    return out;
}

void release_record_file(LeftRecordFile& f, bool remove) {
    if (f.fd < 0) return;
    if (remove) {
        fileio::remove_file(f.path);
        fileio::sync_folder(folder_of(f.path));
    }
    ::close(f.fd);
    f.fd = -1;
}

}  // namespace platform::db
