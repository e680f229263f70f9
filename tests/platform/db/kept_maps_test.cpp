// The mappings kept past a file's closing: a file removed through the file layer loses the
// mapping no one uses at its removal (so that its room on the disk comes free as the removal
// says), while a mapping still in use stays until it is given back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "platform/db/kept_maps.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::TempFolder;

// A file of a few pages, opened; its status in st.
int made_file(const std::string& path, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    const std::string bytes(3 * 4096, 'x');
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::fstat(fd, &st), 0);
    return fd;
}

// Whether the process maps the file of this name (removed or not).
bool mapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(path) != std::string::npos) return true;
    return false;
}

TEST(KeptMappings, AnUnusedMappingGoesWithItsFilesRemoval) {
    for (auto freeing : {fileio::SpaceFreeing::Now, fileio::SpaceFreeing::Later}) {
        SCOPED_TRACE(freeing == fileio::SpaceFreeing::Now ? "now" : "later");
        TempFolder dir;
        const std::string path = dir.path() + "/T.dbf";
        struct stat st {};
        const int fd = made_file(path, st);
        size_t got = 0;
        const char* map = take_mapping(fd, 4096, &got);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map[0], 'x');
        give_back_mapping(map);
        ::close(fd);
        // Kept for the file's next opening...
        EXPECT_EQ(kept_mappings(st), 1u);
        // ...until the file goes.
        ASSERT_EQ(fileio::remove_file(path, freeing), 0);
        EXPECT_EQ(kept_mappings(st), 0u);
        // Undone at once, or (later) by the forcing crew while the caller goes on.
        if (freeing == fileio::SpaceFreeing::Now) {
            EXPECT_FALSE(mapped(path));
        } else {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (mapped(path) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_FALSE(mapped(path));
        }
    }
}

TEST(KeptMappings, AMappingInUseOutlivesTheRemoval) {
    TempFolder dir;
    const std::string path = dir.path() + "/T.dbf";
    struct stat st {};
    const int fd = made_file(path, st);
    size_t got = 0;
    const char* map = take_mapping(fd, 3 * 4096, &got);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(fileio::remove_file(path, fileio::SpaceFreeing::Later), 0);
    EXPECT_EQ(kept_mappings(st), 1u);
    // The file's bytes are still there to read through it.
    EXPECT_EQ(map[3 * 4096 - 1], 'x');
    give_back_mapping(map);
    ::close(fd);
}

}  // namespace
}  // namespace platform::db
