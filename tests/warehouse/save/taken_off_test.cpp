// Quantities a station killed while editing a document left taken off stock: given back by the
// next start of the program when no other station works on the register, and left alone while
// one does (its own bookings cannot be told from the dead station's).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/other_station.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

TEST_F(WarehouseSave, QuantitiesTakenOffByAKilledEditorComeBackAtTheNextLoneStart) {
    db::areas().close_all();
    pid_t pid = fork();
    if (pid == 0) {
        restart();
        begin_wh("1");
        rows({{"A", 3, 2.0}, {"B", 1, 5.0}});
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    restart();
    const auto taken = [&] {
        double sum = 0;
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            sum += db::field_num(s, "zdjety");
        }
        return sum;
    };
    // Card and lot of each row.
    EXPECT_DOUBLE_EQ(taken(), 8);
    // While a station has the register open nothing is given back.
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), -1);
    db::areas().close_all();
    // Alone: every leftover is given back.
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), 4);
    restart();
    EXPECT_DOUBLE_EQ(taken(), 0);
    EXPECT_EQ(card_quantity("A"), 10);
    journal_testing::expect_tags_agree(area("STAN_MAG"), "STAN_MAG");
}

// With nothing taken off the register is only read, never taken alone: another station working
// on it meanwhile does not stop the look (stations starting together do not shut each other out).
TEST_F(WarehouseSave, NothingTakenOffIsFoundWithoutTakingTheRegisterAlone) {
    db::areas().close_all();
    const std::string path = db::find_file_nocase(db::przeds_path(), "STAN_MAG.dbf");
    ASSERT_FALSE(path.empty());
    zel_test::StationHoldingTable other(path);
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), 0);
}

}  // namespace
