// A renumbering killed before each write it makes (table, index, lock list and renumbering
// file alike), then the next start: every table holds the group under one number, no number
// is doubled, every tag agrees with its table and no renumbering file is left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "groups_fixture.h"
#include "platform/core/file_io.h"
#include "platform/fs/files.h"
#include "tests/support/folder_tree.h"

namespace {

using namespace groups_testing;
namespace fileio = platform::fileio;

class RenumberingFaults : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(0, "Zero");
        add_group(12, "Dwunasta");
        add_group(13, "Trzynasta");
        for (const char* m : {"A", "B", "C", "D"}) add_member(12, m);
        add_member(0, "A");
        add_price_entry(12, "C1");
        add_price_entry(12, "C2");
        add_account("grkonta", nr(12), "701");
        add_account("grkonta", nr(12), "702");
        add_account("grkonta", nr(0), "703");
        db::areas().close_all();
        base = dir + "-base";
        zel_test::copy_tree(dir, base);
    }
    void TearDown() override {
        zel_test::remove_tree(base);
        GroupsTest::TearDown();
    }
    void reset_folder() {
        db::areas().close_all();
        zel_test::remove_tree(dir);
        zel_test::copy_tree(base, dir);
    }
    std::string file() { return data_folder() + "/" + goods::czmplik(); }

    // Runs `work` in a child killed before its n-th write; true when the kill struck.
    bool killed_at(int n, const std::function<void()>& work) {
        db::areas().close_all();
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                fileio::inject_fault({fileio::Fault::Kind::DieAtAny, n, ""});
                work();
                fileio::clear_fault();
                _exit(0);
            } catch (...) {
                _exit(4);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "write " << n;
        return false;
    }
    void renumber() {
        open_tables();
        bool zwrot = false;
        goods::zm_grupy(Value(nr(12)), nr(5), zwrot);
    }

    // The group is whole under one number; that number.
    std::string expect_consistent() {
        open_tables();
        const std::vector<std::string> numbers = column("grupy", "grupa");
        EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size());
        const std::vector<std::string> name =
            column("grupy", "grupa", "nazwa", platform::padr("Dwunasta", 20));
        EXPECT_EQ(name.size(), 1u);
        const std::string now = name.empty() ? "" : name[0];
        EXPECT_TRUE(now == nr(12) || now == nr(5)) << now;
        for (const char* m : {"A", "B", "C", "D"})
            EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code(m)).front(), now) << m;
        EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("A")).back(), nr(0));
        EXPECT_EQ(column("cen_tow", "grupa"), (std::vector<std::string>{now, now}));
        EXPECT_EQ(column("grkonta", "klucz"),
                  (std::vector<std::string>{platform::padr(now, 29), platform::padr(now, 29),
                                            platform::padr(nr(0), 29)}));
        for (const char* t : {"grupy", "matgrupy", "cen_tow", "grkonta"}) expect_tags_agree(t);
        EXPECT_FALSE(platform::fs::file(file()));
        return now;
    }
    // The stopped run left some account already under the new number.
    bool column_after_kill_changed() {
        open_tables();
        const std::vector<std::string> v = column("grkonta", "klucz");
        db::areas().close_all();
        return std::find(v.begin(), v.end(), platform::padr(nr(5), 29)) != v.end();
    }
    std::string base;
};

TEST_F(RenumberingFaults, KilledBeforeAnyWriteTheNextStartCompletesIt) {
    int n = 1;
    int with_file = 0;
    for (; n < 400; ++n) {
        reset_folder();
        if (!killed_at(n, [this] { renumber(); })) break;
        SCOPED_TRACE("killed before write " + std::to_string(n));
        const bool file_left = platform::fs::file(file());
        with_file += file_left;
        ASSERT_TRUE(goods::okoldzmgr());
        const std::string now = expect_consistent();
        if (file_left) {
            EXPECT_EQ(now, nr(5));
        }
        if (HasFatalFailure()) break;
    }
    EXPECT_GT(n, 20);
    EXPECT_LT(n, 400);
    EXPECT_GT(with_file, 5);
    EXPECT_EQ(expect_consistent(), nr(5));  // the run that was not killed
}

TEST_F(RenumberingFaults, ACompletionKilledInTurnIsCompletedByTheNextStart) {
    // A run stopped with the file written and part of the records rewritten.
    int n = 1;
    for (; n < 400; ++n) {
        reset_folder();
        ASSERT_TRUE(killed_at(n, [this] { renumber(); }));
        if (platform::fs::file(file()) && column_after_kill_changed()) break;
    }
    ASSERT_LT(n, 400);
    int kills = 0;
    for (int m = 1; m < 400; ++m) {
        if (!killed_at(m, [] { goods::okoldzmgr(); })) break;
        ++kills;
    }
    EXPECT_GT(kills, 5);
    if (platform::fs::file(file())) {
        ASSERT_TRUE(goods::okoldzmgr());
    }
    EXPECT_EQ(expect_consistent(), nr(5));
}

}  // namespace
