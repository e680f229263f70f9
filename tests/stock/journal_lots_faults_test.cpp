// A save that moves stock by lots, killed at every point of the journal's work and recovered:
// the document is wholly there or wholly absent, the cards and lots hold what the saved
// documents imply, every tag agrees with its table and the kind's counter follows the saves.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "journal_checks.h"
#include "stock_engine_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;

namespace {

const std::vector<DocLine> kFirst = {{"A", 3}, {"B", 1}};
// Takes the rest of A's first lot and part of the next, and drives B's last lot negative.
const std::vector<DocLine> kSecond = {{"A", 4}, {"B", 8}, {"A", 2}};

class JournalLotFaults : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        card("A", 1, 0, 12);
        lot("A", 1, 1.0, 5, 1);
        lot("A", 1, 2.0, 7, 2);
        card("B", 1, 0, 6);
        lot("B", 1, 3.0, 6, 1);
    }
    // Runs the second save in a child killed at point n; true when the child got that far.
    bool save_killed_at(int n) {
        db::areas().close_all();
        pid_t pid = fork();
        if (pid == 0) {
            int seen = 0;
            try {
                restart();
                stock::set_journal_point_hook([&](std::string_view) {
                    if (++seen == n) raise(SIGKILL);
                });
                _exit(save(2, "rozchod", kSecond) ? 0 : 3);
            } catch (...) {
                _exit(4);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        restart();
        if (WIFSIGNALED(status)) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "point " << n;
        return false;
    }
    double lot_sum(const char* mat) {
        double sum = 0;
        for (double q : lot_quantities(mat)) sum += q;
        return sum;
    }
    void expect_consistent(int n) {
        SCOPED_TRACE("killed at point " + std::to_string(n));
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        const auto second = items(2);
        const bool saved = !second.empty();
        EXPECT_EQ(items(1).size(), 2u);
        EXPECT_EQ(counter(), saved ? 2 : 1);
        if (saved) {
            // Each item and its lot shares, and nothing twice.
            EXPECT_EQ(second, (std::vector<std::string>{"A 1/1 1.00 2", "A 0/1 2.00 2",
                                                        "B 2/2 3.00 8", "A 3/3 2.00 2"}));
            EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 3}));
            EXPECT_EQ(lot_quantities("B"), (std::vector<double>{-3}));
        } else {
            EXPECT_EQ(lot_quantities("A"), (std::vector<double>{2, 7}));
            EXPECT_EQ(lot_quantities("B"), (std::vector<double>{5}));
        }
        EXPECT_EQ(card_quantity("A"), saved ? 3 : 9);
        EXPECT_EQ(card_quantity("B"), saved ? -3 : 5);
        EXPECT_EQ(lot_sum("A"), card_quantity("A"));
        EXPECT_EQ(lot_sum("B"), card_quantity("B"));
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"})
            journal_testing::expect_tags_agree(area(t), t);
    }
};

TEST_F(JournalLotFaults, SaveByLotsKilledAtEveryPointIsWhollyThereOrAbsentAfterRecovery) {
    ASSERT_TRUE(save(1, "rozchod", kFirst));
    const std::string base = dir + "-base";
    db::areas().close_all();
    std::filesystem::copy(dir, base, std::filesystem::copy_options::recursive);
    int n = 1;
    for (; n < 200; ++n) {
        db::areas().close_all();
        std::filesystem::remove_all(dir);
        std::filesystem::copy(base, dir, std::filesystem::copy_options::recursive);
        restart();
        if (!save_killed_at(n)) break;
        expect_consistent(n);
        if (HasFatalFailure()) break;
    }
    std::filesystem::remove_all(base);
    EXPECT_GT(n, 15);
    EXPECT_LT(n, 200);
    expect_consistent(n);
}

}  // namespace
