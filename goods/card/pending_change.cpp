// The record of a goods deletion or code change in progress (pending_change.h).
#include "goods/card/pending_change.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"

using namespace platform;

namespace goods::card_detail {
namespace {

// Keeps a file on disk for each goods deletion or code change while it runs, so that one
// interrupted half-way can be found and completed. PendingChange writes and locks the file in
// begin and removes it in complete or abandon. left_changes gathers the files whose lock is free
// and hands them over still open and locked, until release_left_change lets them go.
constexpr const char* kPrefix = "ZMTOW";
// Closes every full record; parse rejects a text without this line, which is how a half-written
// file is recognised.
constexpr const char* kEnd = "KONIEC";

std::string folder() {
    return db::przeds_path();
}

std::string branch_prefix() {
    return std::string(kPrefix) + suite::przeds() + suite::zaklad() + "_";
}

bool lock_fd(int fd) {
    return fileio::lock_range(fd, F_WRLCK, 0, 1, false) == 0;
}

// A created or deleted file name survives a power loss only once its directory is synced too.
void sync_folder() {
    int d = ::open(folder().c_str(), O_RDONLY | O_DIRECTORY);
    if (d >= 0) {
        fileio::sync(d);
        ::close(d);
    }
}

bool parse(const std::string& text, std::string& kind, ChangeValues& values) {
    size_t pos = 0;
    bool ended = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break;  // a line cut short
        const std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line == kEnd) {
            ended = true;
            break;
        }
        // Only the first '=' separates, so "a=b=c" gives the name a and the value "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq);
        if (name == "kind")
            kind = line.substr(eq + 1);
        else
            values[name] = line.substr(eq + 1);
    }
    return ended && !kind.empty();
}

}  // namespace

PendingChange::~PendingChange() {
    // Closes without deleting: a change neither completed nor abandoned leaves its file for
    // left_changes.
    if (fd_ >= 0) ::close(fd_);
}

// Call it before the first table write and go on only if it returns true. Record 123 gives a file
// name ending in "_00000123.INF".
bool PendingChange::begin(std::string_view kind, uint32_t recno, const ChangeValues& values) {
    path_ = folder() + "/" + branch_prefix() + padl(std::to_string(recno), 8, '0') + ".INF";
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd_ < 0) return false;
    if (!lock_fd(fd_)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    std::string text = "kind=" + std::string(kind) + "\n";
    for (const auto& [name, value] : values) text += name + "=" + value + "\n";
    text += std::string(kEnd) + "\n";
    // The file may hold older text, so it is emptied first, but only under the lock, which leaves
    // a record in use by another station intact.
    if (fileio::truncate(fd_, 0) != 0 || fileio::write_at(fd_, text.data(), text.size(), 0) != 0 ||
        fileio::sync(fd_) != 0) {
        abandon();
        return false;
    }
    sync_folder();
    return true;
}

void PendingChange::complete() {
    // Table data must reach the disk before the record goes; the other way round, a crash between
    // the two would leave a partial change with no trace.
    db::flush_all();
    abandon();
}

void PendingChange::abandon() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    // The name is removed before the close frees the lock, so no other station can take the file
    // for a left one.
    sync_folder();
    ::close(fd_);
    fd_ = -1;
}

std::vector<LeftChange> left_changes() {
    std::vector<LeftChange> out;
    DIR* d = ::opendir(folder().c_str());
    if (!d) return out;
    const std::string prefix = branch_prefix();
    // Names are collected first because the loop below may delete files, which should not happen
    // while the folder is being read.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.rfind(prefix, 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".INF")
            names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) {
        LeftChange c;
        c.path = folder() + "/" + n;
        c.fd = ::open(c.path.c_str(), O_RDWR);
        if (c.fd < 0) continue;
        if (!lock_fd(c.fd)) {  // its station is still at work
            ::close(c.fd);
            continue;
        }
        std::string text;
        char buf[4096];
        uint64_t off = 0;
        for (;;) {
            size_t got = 0;
            if (fileio::read_at(c.fd, buf, sizeof buf, off, &got) != 0 || got == 0) break;
            text.append(buf, got);
            off += got;
        }
        if (!parse(text, c.kind, c.values)) {
            // Cut short before the first change: nothing to complete.
            release_left_change(c, true);
            continue;
        }
        out.push_back(std::move(c));
    }
    return out;
}

// With done false the file stays on disk and a later left_changes finds it again. A second call
// does nothing, as fd is then -1.
void release_left_change(LeftChange& c, bool done) {
    if (c.fd < 0) return;
    if (done) {
        ::unlink(c.path.c_str());
        sync_folder();
    }
    ::close(c.fd);
    c.fd = -1;
}

}  // namespace goods::card_detail
