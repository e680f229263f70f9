// The record file of a deletion in progress (left_deletion.h): name=value lines closed by an
// end line; a file cut short before its end line was written changed nothing and is removed.
#include "documents/deletion/left_deletion.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/core/file_io.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"

using namespace platform;

namespace documents::deletion_detail {
namespace {

constexpr const char* kEnd = "KONIEC";

// The branch is part of the file name, so left_deletions picks up only the records of the current
// branch.
std::string prefix() {
    return "KASDOK" + suite::przeds() + suite::zaklad() + "_";
}

// Locks one byte at the start of the file. A refused lock is taken to mean that another station is
// using the record.
bool lock_fd(int fd) {
    return fileio::lock_range(fd, F_WRLCK, 0, 1, false) == 0;
}

// Syncing the folder makes the creation or removal of a file name itself last through a crash. A
// folder that cannot be opened is passed over silently.
void sync_folder() {
    const int d = ::open(db::przeds_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (d < 0) return;
    fileio::sync(d);
    ::close(d);
}

// Succeeds only on reaching the end line with its line break; whatever follows is ignored. A line
// is split at its first equals sign, so a=b=c stores b=c under a, and names and values must hold
// no line breaks.
bool parse(const std::string& text, Facts& facts) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) return false;
        const std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line == kEnd) return true;
        const size_t eq = line.find('=');
        if (eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return false;
}

}  // namespace

// Closes the file without removing it: a record not ended stays on disk for left_deletions, and
// its lock is released.
LeftRecord::~LeftRecord() {
    if (fd_ >= 0) ::close(fd_);
}

// After success the file stays open and locked until end or the destructor, which marks the
// deletion as still running.
bool LeftRecord::begin(const std::string& odnosnik, const Facts& facts) {
    path_ = db::przeds_path() + "/" + prefix() + odnosnik + ".INF";
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    // The lock comes before the truncation, so a record held by another station is not emptied.
    if (!lock_fd(fd_)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    std::string text;
    for (const auto& [name, value] : facts) text += name + "=" + value + "\n";
    text += std::string(kEnd) + "\n";
    // The record must be on disk before true is returned, as the deletion may start then. Any
    // failure removes the file.
    if (fileio::truncate(fd_, 0) != 0 || fileio::write_at(fd_, text.data(), text.size(), 0) != 0 ||
        fileio::sync(fd_) != 0) {
        end();
        return false;
    }
    sync_folder();
    return true;
}

// The name is removed while the lock is still held, so no other station can take the record in
// between. A second call does nothing.
void LeftRecord::end() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    sync_folder();
    ::close(fd_);
    fd_ = -1;
}

// Each returned entry holds an open, locked file, which the caller has to hand to release when
// done with it.
std::vector<LeftDeletion> left_deletions() {
    std::vector<LeftDeletion> out;
    DIR* d = ::opendir(db::przeds_path().c_str());
    if (!d) return out;
    const std::string p = prefix();
    // The names are gathered first because release removes files from this folder, which should
    // not happen while it is being read.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.rfind(p, 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".INF")
            names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) {
        LeftDeletion l;
        l.path = db::przeds_path() + "/" + n;
        l.fd = ::open(l.path.c_str(), O_RDWR | O_CLOEXEC);
        if (l.fd < 0) continue;
        if (!lock_fd(l.fd)) {  // its station is still at work
            ::close(l.fd);
            continue;
        }
        std::string text;
        char buf[4096];
        uint64_t off = 0;
        for (;;) {
            size_t got = 0;
            if (fileio::read_at(l.fd, buf, sizeof buf, off, &got) != 0 || got == 0) break;
            text.append(buf, got);
            off += got;
        }
        if (!parse(text, l.facts)) {
            release(l);
            continue;
        }
        out.push_back(std::move(l));
    }
    return out;
}

// Removes the name before the close drops the lock, as end does; fd set to -1 makes a repeated
// call harmless.
void release(LeftDeletion& l) {
    if (l.fd < 0) return;
    ::unlink(l.path.c_str());
    sync_folder();
    ::close(l.fd);
    l.fd = -1;
}

}  // namespace documents::deletion_detail
