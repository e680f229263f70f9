// A receipt killed anywhere: in the save, between the save and the printer, between the
// printer's operations and between the lines it records. After the next start (the journal's
// recovery, the printer opened again, the receipt a dead station left half-printed finished)
// the receipt is either saved once and recorded once by the printer, with its stock gone, or
// absent from the tables and from the printer's totals, with the stock as before.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "fiscal/receipts/receipts.h"
#include "stock/journal/journal.h"
#include "tests/fiscal/receipts/receipt_fixture.h"
#include "tests/support/kill_loop.h"

using namespace fiscal_testing;

namespace {

class Fisc2ReceiptKilled : public ReceiptTest {
  protected:
    void start_again() {
        start_settings();
        if (HasFatalFailure()) return;
        start_tables();
    }
    // The part of the start that opens no table: the folders, the enterprise, the run's
    // settings. The kill loop makes it once, in its prepared process.
    void start_settings() {
        ASSERT_EQ(::chdir(dir.c_str()), 0);  // the folder made anew
        start_of_run();
        if (HasFatalFailure()) return;
        settings();
    }
    // The rest of the start: the tables, the journal's recovery, the printer.
    void start_tables() {
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        open_run_tables();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        fiscal::install_printer_driver(dir);
    }
};

TEST_F(Fisc2ReceiptKilled, TheReceiptIsWhollyThereAndRecordedOrAbsent) {
    printer();
    db::areas().close_all();
    int saved = 0, printed_points = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 299;
    loop.prepare = [&] { start_settings(); };
    loop.child = [&](int n) {
        start_tables();
        if (HasFatalFailure()) return false;
        const zel_test::KillAt kill_at(n);
        auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
        p->rates = {2300, 800, 500, 0, 700, 300, 0};
        p->before_operation = [kill_at](const std::string& op) { kill_at(op); };
        stock::set_journal_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view pnt) { return kill_at.go_on(pnt); });
        if (!fiscal::_dfinit(false)) return false;
        fiscal::note_issue();
        const std::string odn = save_receipt({{"A", "S", 3, 10}, {"B", "T", 2, 4.5}});
        return fiscal::_druk_parag(odn);
    };
    loop.check = [&](const zel_test::KillRun&) {
        start_again();
        fiscal::finish_interrupted_receipt();
        EXPECT_FALSE(journal_left());
        const std::vector<uint32_t> headers = live("naglowek");
        const size_t recorded = journal("PARAGON").size();
        ASSERT_LE(headers.size(), 1u);
        if (headers.empty()) {
            EXPECT_EQ(recorded, 0u);
            EXPECT_DOUBLE_EQ(on_hand("A"), 10);
            EXPECT_DOUBLE_EQ(on_hand("B"), 5);
            EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
        } else {
            ++saved;
            EXPECT_EQ(recorded, 1u);
            EXPECT_DOUBLE_EQ(on_hand("A"), 7);
            EXPECT_DOUBLE_EQ(on_hand("B"), 3);
            if (!journal("PARAGON-POCZATEK").empty()) ++printed_points;
        }
        // Nothing of the receipt is left open in the printer.
        auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
        EXPECT_FALSE(p->receipt_open()) << [&] {
            std::string names;
            for (const auto& r : journal()) names += r.name + " ";
            return names;
        }();
    };
    const int killed = zel_test::kill_at_every_point(loop);
    EXPECT_GT(saved, 0);
    std::fprintf(stderr, "receipt killed at %d points, %d kept\n", killed, saved);
}

}  // namespace
