// A save that moves stock by lots, killed at every point of the journal's work and recovered:
// the document is wholly there or wholly absent, the cards and lots hold what the saved
// documents imply, every tag agrees with its table and the kind's counter follows the saves.
#include "journal_checks.h"
#include "stock_engine_fixture.h"
#include "tests/support/kill_loop.h"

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
    // The second save killed at each point of the journal; the run's start is made once.
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 199;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        stock::set_journal_point_hook(zel_test::KillAt(n));
        return save(2, "rozchod", kSecond);
    };
    // The run that was not killed is checked as well.
    loop.check = [&](const zel_test::KillRun& run) {
        restart();
        expect_consistent(run.point);
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 15);
}

}  // namespace
