// The data-folder templates kept between test processes: built once however many processes ask
// at the same moment, never seen half-built, and a build that fails or dies leaves nothing
// that a later process would take for a template.
#include "tests/support/data_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/file_io.h"

namespace {

namespace fs = std::filesystem;

class KeptTemplates : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("ZEL_TEMPLATE_CACHE", cache.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ZEL_TEMPLATE_CACHE"); }

    // The build used below: slow, leaving its file complete only at its end, and counting each
    // run in a file outside the cache.
    std::function<void(const std::string&)> slow_build() {
        const std::string count = runs.file("runs");
        return [count](const std::string& d) {
            std::ofstream(count, std::ios::app) << "x";
            std::ofstream f(d + "/part");
            f << "start";
            f.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            f << " end";
        };
    }
    size_t build_runs() const {
        std::ifstream in(runs.file("runs"));
        std::string s;
        std::getline(in, s);
        return s.size();
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(cache.path()))
            if (e.path().filename().string().find(".build-") != std::string::npos)
                v.push_back(e.path().filename().string());
        return v;
    }

    zel_test::TempDir cache{"zel-kept"};
    zel_test::TempDir runs{"zel-kept-runs"};
};

TEST_F(KeptTemplates, ProcessesAskingAtOnceShareOneCompleteBuild) {
    std::vector<pid_t> kids;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string& t = zel_test::template_folder("kept-once", slow_build());
            std::ifstream in(t + "/part");
            std::string s;
            std::getline(in, s);
            ::_exit(s == "start end" ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a process saw the template half-built";
    }
    EXPECT_EQ(build_runs(), 1u);
    // A later process of the same program takes it as it is.
    EXPECT_EQ(zel_test::template_folder("kept-once", slow_build()).rfind(cache.path(), 0), 0u);
    EXPECT_EQ(build_runs(), 1u);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(KeptTemplates, AFailedOrKilledBuildLeavesNothingToTake) {
    EXPECT_THROW(zel_test::template_folder("kept-fails",
                                           [](const std::string& d) {
                                               std::ofstream(d + "/part") << "start";
                                               throw std::runtime_error("build failed");
                                           }),
                 std::runtime_error);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(fs::is_empty(cache.path()) ||
                std::none_of(fs::directory_iterator(cache.path()), fs::directory_iterator(),
                             [](const auto& e) { return e.is_directory(); }));
    // A builder killed half-way leaves its unfinished folder; the next builder removes it.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        zel_test::template_folder("kept-killed", [](const std::string& d) {
            std::ofstream(d + "/part") << "start";
            ::_exit(3);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    ASSERT_EQ(leftovers().size(), 1u);
    const std::string& t = zel_test::template_folder("kept-killed", slow_build());
    std::ifstream in(t + "/part");
    std::string s;
    std::getline(in, s);
    EXPECT_EQ(s, "start end");
    EXPECT_TRUE(leftovers().empty());
}

// A build whose write is refused for want of space, though the build itself goes on (as a
// table's close gives no error back), leaves nothing to take: the next call builds it anew.
TEST_F(KeptTemplates, ABuildThatMetAFullDiskIsNotKept) {
    namespace fileio = platform::fileio;
    const auto build = [](const std::string& d) {
        const int fd = fileio::create_file(d + "/part", O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string text = "start end";
        (void)fileio::write_all(fd, text.data(), text.size());  // its error not looked at
        fileio::close_file(fd);
    };
    fileio::inject_fault({fileio::Fault::Kind::NoSpace, 1, "/part"});
    EXPECT_THROW(zel_test::template_folder("kept-full", build), std::runtime_error);
    fileio::clear_fault();
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(std::none_of(fs::directory_iterator(cache.path()), fs::directory_iterator(),
                             [](const auto& e) { return e.is_directory(); }));
    const std::string& t = zel_test::template_folder("kept-full", build);
    std::ifstream in(t + "/part");
    std::string s;
    std::getline(in, s);
    EXPECT_EQ(s, "start end");
}

TEST_F(KeptTemplates, SwitchedOffEachProcessBuildsItsOwn) {
    ::setenv("ZEL_TEMPLATE_CACHE", "0", 1);
    const std::string& t = zel_test::template_folder("kept-off", slow_build());
    EXPECT_NE(t.rfind(cache.path(), 0), 0u);
    EXPECT_TRUE(fs::exists(t + "/part"));
    EXPECT_TRUE(fs::is_empty(cache.path()));
}

}  // namespace
