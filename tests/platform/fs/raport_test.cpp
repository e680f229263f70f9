#include "platform/fs/raport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>

#include "platform/core/events.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "tmpdir.h"

namespace fs = platform::fs;
using fs_test::TempDir;

namespace {

class RaportTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::set_event_log_folder(tmp.path()); }
    void TearDown() override { fs::set_event_log_folder(""); }
    TempDir tmp;
};

TEST_F(RaportTest, ManyProcessesAppendWithoutInterleaving) {
    constexpr int kChildren = 8, kLines = 150;
    const std::string pad(300, 'x');  // long lines make torn writes show
    std::vector<pid_t> pids;
    for (int c = 0; c < kChildren; ++c) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kLines; ++i)
                ok &= fs::raport(
                    6200, "child " + std::to_string(c) + " line " + std::to_string(i) + " " + pad);
            ::_exit(ok ? 0 : 1);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string text = fs_test::read_text(fs::event_log_path());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> lines = fs::file2array(fs::event_log_path());
    ASSERT_EQ(lines.size(), size_t{kChildren * kLines});
    std::regex form(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d S\d\d \S+ 6200 child (\d+) line (\d+) x{300})");
    std::map<std::pair<int, int>, int> seen;
    for (const std::string& l : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, form)) << l.substr(0, 80);
        ++seen[{std::stoi(m[1]), std::stoi(m[2])}];
    }
    EXPECT_EQ(seen.size(), size_t{kChildren * kLines});
}

TEST_F(RaportTest, CoreEventsLandInTheLogOneLineEach) {
    fs::set_process_folder(tmp.path());
    std::string name = fs::nazwa_procesu();
    platform::report_event(8511, "Drukarka: bl`a`d\r\nFAIL.");
    std::vector<std::string> lines = fs::file2array(fs::event_log_path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" " + name + " 8511 Drukarka: bl`a`d  FAIL."), std::string::npos)
        << lines[0];
    char station[8];
    std::snprintf(station, sizeof station, " S%02d ", fs::station_nr());
    EXPECT_NE(lines[0].find(station), std::string::npos);
    fs::release_process_name();
    fs::set_process_folder("");
}

TEST_F(RaportTest, MissingFolderIsReportedAsFailure) {
    fs::set_event_log_folder(tmp / "brak");
    EXPECT_FALSE(fs::raport(1, "x"));
}

}  // namespace
