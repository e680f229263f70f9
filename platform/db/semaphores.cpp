// Named semaphores on records.
//
// The semaphores of a table live in a lock file beside it, named after the table with the
// extension ".sem": the semaphore of record n is a write lock on byte n of that file, held
// with an open-file-description lock. Every station working on the data folder sees it; the
// kernel drops it when the holding process ends however it ends, so a dead station never
// leaves one behind. Inside a process a semaphore is counted: taking it again opens another
// section, and it is released when the last section ends (or all at once).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "platform/db/errors.h"
#include "platform/db/holds.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"

namespace platform::db {

namespace {

struct SemaphoreFile {
    int fd = -1;
    std::map<uint32_t, int> sections;  // record -> sections held by this process
};

std::map<std::string, SemaphoreFile>& files() {
    static std::map<std::string, SemaphoreFile> f;
    return f;
}

std::string semaphore_path(const Table& t) {
    std::string p = t.path();
    auto slash = p.find_last_of('/');
    auto dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
    return p + ".sem";
}

SemaphoreFile* file_of(const Table& t, bool create) {
    std::string path = semaphore_path(t);
    auto& all = files();
    auto it = all.find(path);
    if (it != all.end()) return &it->second;
    if (!create) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return nullptr;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    SemaphoreFile& f = all[path];
    f.fd = fd;
    return &f;
}

void release_file(const std::string& path) {
    auto& all = files();
    auto it = all.find(path);
    if (it == all.end()) return;
    ::close(it->second.fd);  // drops every semaphore of this process on the table
    all.erase(it);
}

// The table's semaphores end with the last work area that has it open.
[[maybe_unused]] const bool g_listening =
    (add_close_listener([](WorkArea& a) {
         // Most tables closed never had a semaphore file opened here: nothing to look for.
         if (files().empty()) return;
         std::string path = semaphore_path(a.table());
         if (!files().contains(path)) return;
         for (int i = 1; i <= areas().highest_used(); ++i) {
             WorkArea* o = areas().area(i);
             if (o && o != &a && semaphore_path(o->table()) == path) return;
         }
         release_file(path);
     }),
     true);

WorkArea* area_arg(const Value& v) {
    if (v.is_nil()) return areas().current();
    if (v.is_num())
        return v.num() == 0 ? areas().current() : areas().area(static_cast<int>(v.num()));
    if (v.is_char()) return areas().find(v.str());
    return areas().current();
}

}  // namespace

bool semaf_t(bool /*notice*/, bool /*check_others*/) {
    WorkArea* w = areas().current();
    if (!w) return false;
    uint32_t recno = w->recno();
    SemaphoreFile* f = file_of(w->table(), true);
    if (!f) return false;
    auto it = f->sections.find(recno);
    if (it != f->sections.end()) {
        ++it->second;
        return true;
    }
    // Waiting notices and the operator's retry come through the lock policy.
    bool taken = retry_lock({BusyLock::Kind::Semaphore, w->alias(), recno}, [&] {
        return ofd_try_lock(f->fd, static_cast<off_t>(recno), 1, LockKind::Write);
    });
    if (taken) f->sections[recno] = 1;
    return taken;
}

bool semaf_f(bool all) {
    WorkArea* w = areas().current();
    if (!w) return false;
    SemaphoreFile* f = file_of(w->table(), false);
    if (!f) return true;
    if (all) {
        for (auto& [recno, n] : f->sections) ofd_unlock(f->fd, static_cast<off_t>(recno), 1);
        f->sections.clear();
        return true;
    }
    end_semaphore(*w, w->recno());
    return true;
}

void end_semaphore(WorkArea& w, uint32_t recno) {
    SemaphoreFile* f = file_of(w.table(), false);
    if (!f) return;
    auto it = f->sections.find(recno);
    if (it == f->sections.end()) return;
    if (--it->second <= 0) {
        ofd_unlock(f->fd, static_cast<off_t>(recno), 1);
        f->sections.erase(it);
    }
}

namespace {

// The first record of the table whose semaphore another station holds.
std::optional<uint32_t> held_elsewhere(WorkArea& w) {
    auto first_held = [](int fd, LockKind kind) -> std::optional<uint32_t> {
        struct flock fl {};
        fl.l_type = kind == LockKind::Write ? F_WRLCK : F_RDLCK;
        fl.l_whence = SEEK_SET;
        if (fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return std::nullopt;
        return static_cast<uint32_t>(fl.l_start);
    };
    if (SemaphoreFile* f = file_of(w.table(), false)) return first_held(f->fd, LockKind::Write);
    // Not opened here yet: look without creating the file.
    int fd = ::open(semaphore_path(w.table()).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const std::optional<uint32_t> held = first_held(fd, LockKind::Read);
    ::close(fd);
    return held;
}

}  // namespace

bool jest_semaf(const Value& area) {
    WorkArea* w = area_arg(area);
    return w && held_elsewhere(*w).has_value();
}

bool wait_no_semaf() {
    WorkArea* w = areas().current();
    if (!w) return false;
    BusyLock what{BusyLock::Kind::SemaphoreElsewhere, w->alias(), 0};
    return retry_lock(what, [&] {
        const std::optional<uint32_t> held = held_elsewhere(*w);
        if (held) what.record = *held;
        return !held;
    });
}

namespace {

bool flag(const expr::Args& a, size_t i, bool dflt) {
    return a.missing(i) || !a[i].is_log() ? dflt : a[i].log();
}

const expr::Registrar reg_semaf_t("SEMAF_T", [](expr::Args& a) -> Value {
    return Value(semaf_t(flag(a, 0, false), flag(a, 1, true)));
});
const expr::Registrar reg_semaf_f("SEMAF_F", [](expr::Args& a) -> Value {
    return Value(semaf_f(flag(a, 0, false)));
});
const expr::Registrar reg_jest_semaf("JEST_SEMAF", [](expr::Args& a) -> Value {
    return Value(jest_semaf(a.missing(0) ? Value() : a[0]));
});

}  // namespace

}  // namespace platform::db
