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

using namespace fiscal_testing;

namespace {

class Fisc2ReceiptKilled : public ReceiptTest {
  protected:
    void start_again() {
        restart();
        settings();
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        fiscal::install_printer_driver(dir);
    }
};

TEST_F(Fisc2ReceiptKilled, TheReceiptIsWhollyThereAndRecordedOrAbsent) {
    printer();
    db::areas().close_all();
    const std::string base = dir + "-base";
    std::filesystem::copy(dir, base, std::filesystem::copy_options::recursive);
    int n = 1, saved = 0, printed_points = 0;
    for (; n < 300; ++n) {
        db::areas().close_all();
        std::filesystem::remove_all(dir);
        std::filesystem::copy(base, dir, std::filesystem::copy_options::recursive);
        ASSERT_EQ(::chdir(dir.c_str()), 0);  // the folder made anew
        pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                start_again();
                int seen = 0;
                auto kill_at = [&](std::string_view) {
                    if (++seen == n) raise(SIGKILL);
                };
                auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
                p->rates = {2300, 800, 500, 0, 700, 300, 0};
                p->before_operation = [&](const std::string& op) { kill_at(op); };
                stock::set_journal_point_hook(kill_at);
                sales::set_save_point_hook([&](std::string_view pnt) {
                    kill_at(pnt);
                    return true;
                });
                if (!fiscal::_dfinit(false)) _exit(5);
                fiscal::note_issue();
                const std::string odn = save_receipt({{"A", "S", 3, 10}, {"B", "T", 2, 4.5}});
                code = fiscal::_druk_parag(odn) ? 0 : 3;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child: %s\n", e.what());
                code = 4;
            } catch (...) {
                code = 4;
            }
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        SCOPED_TRACE("point " + std::to_string(n));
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
        if (HasFatalFailure()) break;
        if (!WIFSIGNALED(status)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            break;
        }
    }
    std::filesystem::remove_all(base);
    EXPECT_LT(n, 300);
    EXPECT_GT(saved, 0);
    std::fprintf(stderr, "receipt killed at %d points, %d kept\n", n - 1, saved);
}

}  // namespace
