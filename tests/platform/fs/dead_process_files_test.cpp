#include "platform/fs/dead_process_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/fs/identity.h"
#include "tmpdir.h"

namespace fs = platform::fs;
using fs_test::TempDir;

namespace {

class DeadProcessFiles : public ::testing::Test {
  protected:
    void SetUp() override { fs::set_process_folder(tmp.path()); }
    void TearDown() override {
        fs::release_process_name();
        fs::set_process_folder("");
    }
    void touch(const std::string& name) { std::ofstream(tmp.path() + "/" + name) << "x"; }
    bool exists(const std::string& name) {
        return std::filesystem::exists(tmp.path() + "/" + name);
    }
    // A child that claims a name and holds it until killed; gives its pid and name.
    std::pair<pid_t, std::string> holder() {
        int p[2];
        if (::pipe(p) != 0) return {-1, ""};
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            std::string n = fs::nazwa_procesu();
            (void)!::write(p[1], n.data(), n.size());
            ::close(p[1]);
            for (;;) ::pause();
        }
        ::close(p[1]);
        char buf[16] = {};
        ssize_t r = ::read(p[0], buf, sizeof buf);
        ::close(p[0]);
        return {pid, r > 0 ? std::string(buf, static_cast<size_t>(r)) : std::string()};
    }
    static void kill_child(pid_t pid) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    TempDir tmp;
};

TEST_F(DeadProcessFiles, OnlyTheFilesOfDeadNamesGo) {
    const std::string mine = fs::nazwa_procesu();
    auto [alive_pid, alive] = holder();
    auto [dead_pid, dead] = holder();
    ASSERT_EQ(alive.size(), 7u);
    ASSERT_EQ(dead.size(), 7u);
    kill_child(dead_pid);
    for (const std::string& n : {mine, alive, dead}) {
        touch(n + "t.dbf");
        touch(n + "T.CDX");
        touch(n + "c.dbf");  // another letter: kept whoever owns it
    }
    touch("_WRK999t.txt");  // an extension not asked for
    touch("KLIENTt.dbf");   // not a process name
    EXPECT_TRUE(fs::process_name_held(tmp.path(), mine));
    EXPECT_TRUE(fs::process_name_held(tmp.path(), alive));
    EXPECT_FALSE(fs::process_name_held(tmp.path(), dead));

    auto removed = fs::remove_dead_process_files(tmp.path(), 't', {"dbf", "dbt", "cdx"});
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{dead + "T.CDX", dead + "t.dbf"}));
    EXPECT_TRUE(exists(mine + "t.dbf"));
    EXPECT_TRUE(exists(alive + "t.dbf"));
    EXPECT_TRUE(exists(dead + "c.dbf"));
    EXPECT_TRUE(exists("_WRK999t.txt"));
    EXPECT_TRUE(exists("KLIENTt.dbf"));
    kill_child(alive_pid);
}

TEST_F(DeadProcessFiles, WithoutALockFileNothingIsRemoved) {
    touch("_WRK005t.dbf");
    EXPECT_TRUE(fs::process_name_held(tmp.path(), "_WRK005"));
    EXPECT_TRUE(fs::remove_dead_process_files(tmp.path(), 't', {"dbf"}).empty());
    EXPECT_TRUE(exists("_WRK005t.dbf"));
}

}  // namespace
