#include "platform/db/kept_maps.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/file_io.h"

namespace platform::db {

namespace {

class KeptMaps {
  public:
    // Never destroyed: files closed at the end of the process give their mappings back.
    static KeptMaps& get() {
        static KeptMaps* maps = [] {
            auto* m = new KeptMaps;
            fileio::on_removal([](const struct stat& st, fileio::SpaceFreeing freeing) {
                get().forget(st, freeing);
            });
            return m;
        }();
        return *maps;
    }

    // The file is being removed: a mapping of it that no one uses is given back now, while the
    // removal still holds the file, so that its space comes free as the removal asks and not in
    // a later unmapping on the way of the caller's work. When later, the forcing crew undoes it
    // (before it lets the removed file go), and the caller goes on meanwhile.
    void forget(const struct stat& st, fileio::SpaceFreeing freeing = fileio::SpaceFreeing::Now) {
        std::lock_guard<std::mutex> lock(mu_);
        for (auto it = maps_.begin(); it != maps_.end();) {
            if (it->users == 0 && it->dev == st.st_dev && it->ino == st.st_ino) {
                if (freeing == fileio::SpaceFreeing::Later)
                    fileio::unmap_later(it->map, it->len);
                else
                    ::munmap(it->map, it->len);
                it = maps_.erase(it);
            } else {
                ++it;
            }
        }
    }

    size_t kept(const struct stat& st) {
        std::lock_guard<std::mutex> lock(mu_);
        size_t n = 0;
        for (const Entry& e : maps_) n += e.dev == st.st_dev && e.ino == st.st_ino;
        return n;
    }

    const char* take(int fd, const struct stat& st, size_t len, size_t* got) {
        if (len == 0) return nullptr;
        std::lock_guard<std::mutex> lock(mu_);
        for (auto it = maps_.begin(); it != maps_.end(); ++it) {
            if (it->dev != st.st_dev || it->ino != st.st_ino || it->dropped) continue;
            if (it->len >= len) {
                ++it->users;
                *got = it->len;
                return it->map;
            }
            if (it->users == 0) {
                // Too short for the file as it has grown: made anew below.
                ::munmap(it->map, it->len);
                maps_.erase(it);
                break;
            }
        }
        void* m = ::mmap(nullptr, len, PROT_READ, MAP_SHARED, fd, 0);
        if (m == MAP_FAILED) return nullptr;
        maps_.push_back({st.st_dev, st.st_ino, static_cast<char*>(m), len, 1, 0});
        *got = len;
        return static_cast<const char*>(m);
    }

    void give_back(const char* map) {
        std::lock_guard<std::mutex> lock(mu_);
        for (auto it = maps_.begin(); it != maps_.end(); ++it)
            if (it->map == map && it->dropped && it->users == 1) {
                ::munmap(it->map, it->len);
                maps_.erase(it);
                return;
            }
        size_t idle = 0;
        for (Entry& e : maps_) {
            if (e.map == map && --e.users == 0) e.last_used = ++clock_;
            if (e.users == 0) ++idle;
        }
        if (idle <= kIdle) return;
        auto oldest = maps_.end();
        for (auto it = maps_.begin(); it != maps_.end(); ++it)
            if (it->users == 0 && (oldest == maps_.end() || it->last_used < oldest->last_used))
                oldest = it;
        ::munmap(oldest->map, oldest->len);
        maps_.erase(oldest);
    }

    void drop(const char* map) {
        std::lock_guard<std::mutex> lock(mu_);
        for (auto it = maps_.begin(); it != maps_.end(); ++it) {
            if (it->map != map) continue;
            if (--it->users > 0) {
                // Others still read through it (they are guarded too): undone with the last.
                it->last_used = 0;
                it->dropped = true;
                return;
            }
            ::munmap(it->map, it->len);
            maps_.erase(it);
            return;
        }
    }

  private:
    static constexpr size_t kIdle = 8;
    struct Entry {
        dev_t dev;
        ino_t ino;
        char* map;
        size_t len;
        int users;
        uint64_t last_used;
        bool dropped = false;  // to be undone when its last user gives it back, never kept
    };
    std::mutex mu_;
    std::vector<Entry> maps_;
    uint64_t clock_ = 0;
};

}  // namespace

const char* take_mapping(int fd, size_t len, size_t* got) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return nullptr;
    return take_mapping(fd, st, len, got);
}

const char* take_mapping(int fd, const struct stat& st, size_t len, size_t* got) {
    return KeptMaps::get().take(fd, st, len, got);
}

void give_back_mapping(const char* map) {
    if (map) KeptMaps::get().give_back(map);
}

void drop_mapping(const char* map) {
    if (map) KeptMaps::get().drop(map);
}

void give_back_kept_mappings(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) KeptMaps::get().forget(st);
}

size_t kept_mappings(const struct stat& st) { return KeptMaps::get().kept(st); }

}  // namespace platform::db
