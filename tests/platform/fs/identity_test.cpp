#include "platform/fs/identity.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "tmpdir.h"

namespace fs = platform::fs;
using fs_test::EnvVar;
using fs_test::TempDir;

namespace {

// A child process that claims a process name, reports it and holds it until told to end.
struct Holder {
    pid_t pid = -1;
    int release_fd = -1;
    std::string name;
};

Holder start_holder() {
    int name_pipe[2], release_pipe[2];
    if (::pipe(name_pipe) != 0 || ::pipe(release_pipe) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(name_pipe[0]);
        ::close(release_pipe[1]);
        std::string n = fs::nazwa_procesu();
        ssize_t w = ::write(name_pipe[1], n.data(), n.size());
        ::close(name_pipe[1]);
        char c;
        ssize_t r = ::read(release_pipe[0], &c, 1);  // until the parent closes its end
        ::_exit(w == 7 && r >= 0 ? 0 : 1);
    }
    ::close(name_pipe[1]);
    ::close(release_pipe[0]);
    Holder h;
    h.pid = pid;
    h.release_fd = release_pipe[1];
    char buf[16] = {};
    ssize_t r = ::read(name_pipe[0], buf, sizeof buf);
    ::close(name_pipe[0]);
    if (r > 0) h.name.assign(buf, static_cast<size_t>(r));
    return h;
}

// Ends a holder without letting it clean up (later children hold copies of the release pipe,
// so closing ours would not wake it).
void end_holder(Holder& h) {
    ::kill(h.pid, SIGKILL);
    ::close(h.release_fd);
    int status = 0;
    ::waitpid(h.pid, &status, 0);
}

class IdentityTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::set_process_folder(tmp.path()); }
    void TearDown() override {
        fs::release_process_name();
        fs::set_process_folder("");
    }
    TempDir tmp;
};

TEST_F(IdentityTest, NamesAreUniqueAcrossProcessesAndFreedWhenTheHolderDies) {
    std::string mine = fs::nazwa_procesu();
    EXPECT_EQ(mine, "_WRK001");
    EXPECT_EQ(fs::nazwa_procesu(), mine);  // stable for the run

    // Children (which inherit our claim) each get a name of their own.
    std::vector<Holder> holders;
    for (int i = 0; i < 5; ++i) holders.push_back(start_holder());
    std::set<std::string> names{mine};
    for (const Holder& h : holders) {
        EXPECT_EQ(h.name.size(), 7u);
        EXPECT_EQ(h.name.rfind("_WRK", 0), 0u);
        names.insert(h.name);
    }
    EXPECT_EQ(names.size(), 6u);

    // A holder that dies without any clean-up frees its name for the next process.
    std::string freed = holders[2].name;
    end_holder(holders[2]);
    Holder next = start_holder();
    EXPECT_EQ(next.name, freed);
    // Our own claim survived the children's exits.
    Holder another = start_holder();
    EXPECT_EQ(names.count(another.name), 0u);
    EXPECT_NE(another.name, mine);
    end_holder(next);
    end_holder(another);
    for (size_t i = 0; i < holders.size(); ++i)
        if (i != 2) end_holder(holders[i]);
}

TEST_F(IdentityTest, AnUnusableFolderStillGivesANameAndSaysWhy) {
    fs::set_event_log_folder(tmp.path());
    fs::set_process_folder(tmp / "brak");
    std::string n = fs::nazwa_procesu();
    EXPECT_EQ(n.size(), 7u);
    EXPECT_EQ(n.rfind("_WRK", 0), 0u);
    std::vector<std::string> log = fs::file2array(fs::event_log_path());
    fs::set_event_log_folder("");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("brak"), std::string::npos);
}

TEST(StationTest, NumberFromTheEnvironmentOrTheHostName) {
    int from_host;
    {
        EnvVar unset("ZEL_STATION", "");
        from_host = fs::station_nr();
    }
    EXPECT_GE(from_host, 1);
    EXPECT_LE(from_host, 99);
    struct Case {
        const char* env;
        int want;
    } cases[] = {{"5", 5},           {"99", 99},        {"0", from_host},
                 {"100", from_host}, {"7x", from_host}, {"-3", from_host}};
    for (const Case& k : cases) {
        EnvVar v("ZEL_STATION", k.env);
        EXPECT_EQ(fs::station_nr(), k.want) << k.env;
    }
}

TEST(ExeFolderTest, EndsWithSlashAndHoldsTheProgram) {
    std::string dir = fs::_path_to_exe();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::file(dir + "test_platform_fs"));
}

}  // namespace
