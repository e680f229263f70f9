// The warehouse saves cut short by a loss of power before each change they make to a file (the
// journal, the masters and their indexes, the counter): after the next start's recoveries, as
// the program makes them, every document is whole or not there, a loss after the journal's
// commit leaves it whole with the lots it adds, every tag agrees with its table, the ledger's
// rules hold, nothing told as saved is lost, and the next save works.
#include <string>
#include <vector>

#include "platform/term/keys.h"
#include "tests/support/next_start.h"
#include "tests/support/power_loss.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

class WarehousePowerLoss : public WarehouseSave {
  protected:
    // The next start, as far as its main menu: the postings and quantities a dead station left
    // undone, the tables opened, the journal finished (a question it asks answered with Enter).
    void next_start() {
        zel_test::recover_before_tables();
        restart();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
        zel_test::recover_with_tables();
        while (keys().pending() > 0) keys().read_key(1);
    }
    static zel_test::TablesState documents_and_stock() {
        // The save's time and the day's dates it stamps left out.
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "dokument"},
                                      {"czas", "data_obow", "data_kontr", "data_zakld"});
    }
    // The loss loop of a warehouse document of the operation with the rows; the next save is a
    // receipt of 1 of B at 5.00.
    zel_test::PowerLossLoop loop_of(const std::string& operacja, std::vector<WhRow> rs) {
        db::areas().close_all();
        zel_test::PowerLossLoop loop;
        loop.folder = dir;
        loop.open = [this, operacja, rs] {
            start_of_run();
            open_run_tables();
            begin_wh(operacja);
            rows(rs);
        };
        loop.work = [this] { return save_wh(); };
        loop.recover = [this] { next_start(); };
        loop.state = [] { return documents_and_stock(); };
        loop.more = [this] {
            std::vector<std::string> out;
            if (journal_left()) out.push_back("a journal is left after the start");
            return out;
        };
        loop.again = [this] {
            next_start();
            begin_wh("4");
            rows({{"B", 1, 5.0}});
            return save_wh();
        };
        return loop;
    }
};

// A purchase receipt of 5 of A at 2.50 (a new lot: A has lots at 2.00 and 3.00 only) and 3 of B
// at 5.00 (B's lot raised).
TEST_F(WarehousePowerLoss, APurchaseKilledByAPowerLossAtEveryChange) {
    const zel_test::PowerLossResult r =
        zel_test::lose_power_at_every_change(loop_of("4", {{"A", 5, 2.5}, {"B", 3, 5.0}}));
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    EXPECT_GT(r.points - r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A move of 3 of A and 1 of B from warehouse 1 to 2, where neither has a lot yet: the lots the
// receipt into 2 makes are new records.
TEST_F(WarehousePowerLoss, AMoveKilledByAPowerLossAtEveryChange) {
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(
        loop_of("8", {{"A", 3, 2.0, 1, 2}, {"B", 1, 5.0, 1, 2}}));
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

}  // namespace
