// What a writer does to make a file it tells as made survive a loss of power: the file forced
// before it takes its final name, and that name with its folder forced after the rename.
//
//   zel_test::ForcingLog log;                 // watches the file layer until it goes
//   ASSERT_TRUE(write_the_file());
//   zel_test::expect_forced_then_named(log.events, folder + "/JAN.tow");
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <string>
#include <vector>

#include "platform/core/file_io.h"

namespace zel_test {

// The file events while it lives, in order: "sync <file>", "rename <from> <to>", "folder <dir>".
class ForcingLog {
  public:
    ForcingLog() {
        current() = this;
        platform::fileio::watch_files(&note);
    }
    ~ForcingLog() {
        platform::fileio::watch_files(nullptr);
        current() = nullptr;
    }
    ForcingLog(const ForcingLog&) = delete;
    ForcingLog& operator=(const ForcingLog&) = delete;
    std::vector<std::string> events;
    std::string all() const {
        std::string text;
        for (const std::string& e : events) text += e + "\n";
        return text;
    }

  private:
    static ForcingLog*& current() {
        static ForcingLog* log = nullptr;
        return log;
    }
    static void note(const platform::fileio::FileEvent& e) {
        using K = platform::fileio::FileEvent::Kind;
        ForcingLog* log = current();
        if (!log) return;
        if (e.kind == K::Sync) {
            // The file the descriptor stands for, as the system names it now.
            char buf[4096];
            const std::string link = "/proc/self/fd/" + std::to_string(e.fd);
            const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
            if (n > 0) log->events.push_back("sync " + std::string(buf, static_cast<size_t>(n)));
        }
        // A name relative to the current folder (the program's data folder) made whole.
        const auto whole = [](const std::string& p) {
            return std::filesystem::absolute(p).lexically_normal().string();
        };
        if (e.kind == K::Rename && e.path && e.to)
            log->events.push_back("rename " + whole(*e.path) + " " + whole(*e.to));
        if (e.kind == K::SyncFolder && e.path) {
            std::string folder = whole(*e.path);
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            log->events.push_back("folder " + folder);
        }
    }
};

// The last rename to `final_path` (a path whose file name may differ in letter case only) was of a
// file forced before it, and the folder was forced after it.
inline void expect_forced_then_named(const std::vector<std::string>& events,
                                     const std::string& final_path) {
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string all;
    for (const std::string& e : events) all += e + "\n";
    size_t renamed = events.size();
    std::string temp;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("rename ", 0) != 0) continue;
        const std::string names = events[i].substr(7);
        const size_t space = names.find(' ');
        if (lower(names.substr(space + 1)) != lower(final_path)) continue;
        renamed = i;
        temp = names.substr(0, space);
    }
    ASSERT_LT(renamed, events.size()) << "no rename to " << final_path << "\n" << all;
    const auto before = std::find(events.begin(), events.begin() + static_cast<long>(renamed),
                                  "sync " + temp);
    EXPECT_NE(before, events.begin() + static_cast<long>(renamed))
        << temp << " was not forced before it took its name\n"
        << all;
    const std::string folder = final_path.substr(0, final_path.find_last_of('/'));
    const auto after =
        std::find(events.begin() + static_cast<long>(renamed), events.end(), "folder " + folder);
    EXPECT_NE(after, events.end()) << "the folder was not forced after the rename\n" << all;
}

}  // namespace zel_test
