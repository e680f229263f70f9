// A receipt that never stood: refused by the printer, or left by a station that died before it
// was printed. It goes with what its save posted (the VAT register and the book hold nothing of
// it), and the next start settles only the receipt the dead station noted as its own, after the
// journal of its save is finished: another station's printed receipt stays.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "fiscal/receipts/receipts.h"
#include "platform/core/file_io.h"
#include "platform/core/seam.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/pending.h"
#include "sales/driver.h"
#include "sales/driver/driver.h"
#include "stock/journal/journal.h"
#include "tests/fiscal/receipts/receipt_fixture.h"
#include "tests/stock/journal_checks.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/next_start.h"
#include "tests/support/other_station.h"
#include "tests/support/power_loss.h"

using namespace fiscal_testing;

namespace {

class Fisc2ReceiptSettled : public ReceiptTest {
  protected:
    void SetUp() override {
        ReceiptTest::SetUp();
        przesyly = "tak";
        book_lines = true;
        before_save = [] { mv::assign("czy_ksieg", Value(true)); };
        open_ledgers();
        mark_kind("Pa ", {{"ksiega", "1"}, {"rodz_ewid", "SP"}, {"nr_ewid", "1"}});
        posting_settings();
    }
    void TearDown() override {
        ::unsetenv("ZEL_STATION");
        ReceiptTest::TearDown();
        zel_test::remove_tree(base);
    }
    // The folder as SetUp left it (with the printer's settings), for tests of several rounds.
    void keep_base() {
        db::areas().close_all();
        base = dir + "-base";
        zel_test::remove_tree(base);
        zel_test::copy_tree(dir, base);
    }
    std::string base;
    void open_ledgers() {
        ASSERT_TRUE(db::_open_set("VAT | SUMY_VAT | VAT_WAL | KSIEGA | OPIS", ""));
        ASSERT_TRUE(db::_open_local(platform::suite::config_folder(), "PRZEDS", "przeds"));
    }
    // The receipt is posted to the book and the VAT register without a question.
    void posting_settings() {
        for (const char* f : {"_wrk_vat", "p_vat", "_wrk_ksiega", "p_ksiega", "czy_ksieg"})
            set(f, Value(true));
        for (const char* f : {"_wrk_ryczalt", "p_ryczalt", "_wrk_fk", "p_fk", "_wrk_rozrach"})
            set(f, Value(false));
        for (const char* f : {"sp_vat", "sp_ksieg", "sp_vatpr", "sp_kspr"}) set(f, Value(1));
        set("p_query", Value(1));
        set("pikoperator", Value("TESTER"));
    }
    // The next start of a station: the tables opened again, the printer installed, the
    // receipts dead stations left settled (their journals finished first).
    void next_start(bool settle = true) {
        start_settings();
        if (HasFatalFailure()) return;
        start_tables(settle);
    }
    // The part of the next start that opens no table: the folders, the enterprise, the run's
    // settings. A kill loop makes it once, in its prepared process.
    void start_settings() {
        start_of_run();
        if (HasFatalFailure()) return;
        settings();
        posting_settings();
    }
    // The rest of the next start: the tables, the printer, the settling.
    void start_tables(bool settle) {
        open_run_tables();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        open_ledgers();
        fiscal::install_printer_driver(dir);
        auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
        p->rates = {2300, 800, 500, 0, 700, 300, 0};
        if (settle) fiscal::finish_interrupted_receipt();
    }
    // Station 2 starts issuing a receipt (its note made) and dies in the editor.
    std::string dead_station_in_editor() {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            ::setenv("ZEL_STATION", "2", 1);
            try {
                restart();
                fiscal::install_printer_driver(dir);
                auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
                p->rates = {2300, 800, 500, 0, 700, 300, 0};
                if (!fiscal::_dfinit(false)) _exit(5);
                fiscal::note_issue();
            } catch (...) {
                _exit(4);
            }
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        return {};
    }
    // Live records of a ledger holding the reference.
    size_t entries(const char* alias, const std::string& odn) {
        size_t n = 0;
        db::WorkArea& w = area(alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() && db::field_text(w, "odnosnik") == odn) ++n;
        }
        return n;
    }
    // Station 2 issues a receipt and dies: before it is printed, or at the write to `file` the
    // save's journal replay makes after the journal was marked complete.
    std::string dead_station_receipt(const char* file = nullptr) {
        db::areas().close_all();
        int up[2];
        if (pipe(up) != 0) return {};
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(up[0]);
            ::setenv("ZEL_STATION", "2", 1);
            try {
                restart();
                settings();
                posting_settings();
                if (!db::_open_set("KONTRAHE", "")) _exit(3);
                open_ledgers();
                fiscal::install_printer_driver(dir);
                auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
                p->rates = {2300, 800, 500, 0, 700, 300, 0};
                if (!fiscal::_dfinit(false)) _exit(5);
                fiscal::note_issue();
                if (file)
                    stock::set_journal_point_hook([file](std::string_view point) {
                        if (point == "stage 30")
                            platform::fileio::inject_fault(
                                {platform::fileio::Fault::Kind::Die, 1, file});
                    });
                const std::string odn = save_receipt({{"A", "S", 3, 10}, {"B", "T", 2, 4.5}});
                if (write(up[1], odn.data(), odn.size()) != static_cast<ssize_t>(odn.size()))
                    _exit(6);
            } catch (...) {
                _exit(4);
            }
            raise(SIGKILL);
        }
        close(up[1]);
        char buf[16] = {};
        const ssize_t got = read(up[0], buf, sizeof buf);
        close(up[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        if (got > 0) return std::string(buf, static_cast<size_t>(got));
        // Killed in the save: the reference its note names.
        for (const std::string& line : platform::fs::file2array(
                 db::przeds_path() + "/FISKPAR" + platform::suite::branch_key() + "_2.INF"))
            if (line.rfind("odnosnik=", 0) == 0) return line.substr(9);
        return {};
    }
};

// The printer refuses the second line: the receipt is deleted, and its VAT register entry and
// book entry with it.
TEST_F(Fisc2ReceiptSettled, ARefusedReceiptGoesWithItsPostings) {
    printer({{"bledy.odrzuc_linie", "2"}});
    ASSERT_TRUE(fiscal::_dfinit(false));
    fiscal::note_issue();
    const std::string odn = save_receipt({{"A", "S", 3, 10}, {"B", "T", 2, 4.5}});
    ASSERT_EQ(entries("vat", odn), 1u);
    ASSERT_EQ(entries("ksiega", odn), 1u);
    keys().key(platform::term::K_ENTER);  // the printer's message
    EXPECT_FALSE(fiscal::_druk_parag(odn));
    EXPECT_TRUE(fiscal::del_parag(odn, true));
    EXPECT_EQ(header(odn), nullptr);
    EXPECT_EQ(entries("vat", odn), 0u);
    EXPECT_EQ(entries("ksiega", odn), 0u);
    EXPECT_DOUBLE_EQ(on_hand("A"), 10);
    EXPECT_EQ(pa_counter(), 0);
    EXPECT_TRUE(journal("PARAGON").empty());
}

// Station 2 dies in the receipt editor (before it saved anything, or with its receipt saved
// and not yet printed); station 1 then issues and prints a receipt of its own. The next start
// deletes what station 2 left (its receipt, with its postings and stock) and keeps station 1's
// printed receipt, though it was saved after station 2's note.
TEST_F(Fisc2ReceiptSettled, OnlyTheDeadStationsOwnUnprintedReceiptIsDeleted) {
    printer();
    keep_base();
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "in the editor");
        const std::string dead = saved ? dead_station_receipt() : dead_station_in_editor();
        // Station 1 works on while station 2's note stands.
        next_start(false);
        ASSERT_TRUE(fiscal::_dfinit(false));
        fiscal::note_issue();
        const std::string own = save_receipt({{"A", "S", 1, 10}});
        ASSERT_NE(own, dead);
        ASSERT_TRUE(fiscal::_druk_parag(own));
        fiscal::printing_done();
        next_start();
        EXPECT_NE(header(own), nullptr);
        EXPECT_EQ(entries("vat", own), 1u);
        EXPECT_EQ(entries("ksiega", own), 1u);
        if (saved) {
            EXPECT_EQ(header(dead), nullptr);
            EXPECT_EQ(entries("vat", dead), 0u);
            EXPECT_EQ(entries("ksiega", dead), 0u);
        }
        EXPECT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(journal("PARAGON").size(), 1u);
        EXPECT_DOUBLE_EQ(on_hand("A"), 9);
        EXPECT_DOUBLE_EQ(on_hand("B"), 5);
        // The next round starts from no receipt again.
        db::areas().close_all();
        zel_test::remove_tree(dir);
        zel_test::copy_tree(base, dir);
        ASSERT_EQ(::chdir(dir.c_str()), 0);  // the folder made anew
    }
}

// Station 2 dies while its receipt's journal is replayed (the header not yet written, a line
// being written): the start finishes the journal first, then deletes the unprinted receipt
// with its stock; nothing is left saved that the printer did not record.
TEST_F(Fisc2ReceiptSettled, AReceiptKilledInItsReplayIsFinishedThenDeleted) {
    printer();
    keep_base();
    for (const char* file : {"/NAGLOWEK", "/POZYCJE", "/STAN_MAG"}) {
        SCOPED_TRACE(file);
        const std::string dead = dead_station_receipt(file);
        ASSERT_FALSE(dead.empty());
        next_start();
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(header(dead), nullptr);
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_DOUBLE_EQ(on_hand("A"), 10);
        EXPECT_DOUBLE_EQ(on_hand("B"), 5);
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
        EXPECT_TRUE(journal("PARAGON").empty());
        db::areas().close_all();
        zel_test::remove_tree(dir);
        zel_test::copy_tree(base, dir);
        ASSERT_EQ(::chdir(dir.c_str()), 0);  // the folder made anew
    }
}

// The receipt's save has its replay refused (its journal left complete, the editor answering
// that nothing was saved). Either the issue finishes the journal and prints the receipt, or,
// when the journal cannot be finished then (another station holds the headers' table for the
// rest of the issue), nothing is printed and the receipt goes with its postings and stock once
// its journal is finished: at the next start after the program ended, or at the station's next
// issue (whose own receipt of one A is printed and stands). A replay whose write fails breaks
// the issue off (the error goes out of it): its receipt goes at the next issue likewise. After
// the next start the receipts that stand are the ones the printer recorded, each once.
TEST_F(Fisc2ReceiptSettled, AReceiptWhoseReplayWasCutShortStandsOnlyAsPrinted) {
    printer();
    keep_base();
    const struct Case {
        const char* name;
        bool held;         // the headers' table held by another station during the issue
        bool write_fails;  // the replay's first write to the headers' table fails instead
        bool next_issue;   // the station issues a receipt of one A afterwards
        size_t kept;       // receipts standing and printed after the next start
        size_t posted;     // their entries in the VAT register and the book (a save whose
                           // replay was cut short posts nothing: that is done later)
        double a, b;       // on hand after the next start (10 and 5 before)
    } cases[] = {{"finished by the issue", false, false, false, 1, 0, 7, 3},
                 {"left to the next start", true, false, false, 0, 0, 10, 5},
                 {"left to the next issue", true, false, true, 1, 1, 9, 5},
                 {"broken off by a failed write", false, true, true, 1, 1, 9, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::areas().close_all();
        // What the station's own checks find is told by its exit (the case's alone).
        const auto checks = [] {
            return ::testing::UnitTest::GetInstance()
                ->current_test_info()
                ->result()
                ->total_part_count();
        };
        const int before = checks();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            ::setenv("ZEL_STATION", "2", 1);
            try {
                next_start(false);
                if (checks() > before) _exit(3);
                for (int i = 0; i < 12; ++i) keys().key(platform::term::K_ENTER);
                std::optional<zel_test::StationHoldingTable> holder;
                std::vector<ReceiptLine> lines{{"A", "S", 3, 10}, {"B", "T", 2, 4.5}};
                bool refuse = true;
                platform::Seam<bool(platform::expr::Args&)>::StandIn editor{
                    sales::faktura, [&](platform::expr::Args& a) {
                        const std::string file =
                            std::filesystem::path(table_path("naglowek")).filename().string();
                        if (refuse)
                            sales::set_save_point_hook([&c, file](std::string_view p) {
                                if (p != "replay" || !c.write_fails) return p != "replay";
                                platform::fileio::inject_fault(
                                    {platform::fileio::Fault::Kind::FailWrite, 1, file});
                                return true;
                            });
                        const std::string odn = save_receipt(lines);
                        sales::set_save_point_hook({});
                        if (refuse && c.held) holder.emplace(table_path("naglowek"));
                        a[1] = Value(odn);
                        a[3] = Value("");
                        return replayed;
                    }};
                try {
                    fiscal::_dfparag();
                } catch (const db::FileError&) {
                    // As the menu the issue was started from takes the error.
                    if (!c.write_fails) throw;
                    sales::set_save_point_hook({});
                }
                platform::fileio::clear_fault();
                holder.reset();
                if (c.next_issue) {
                    refuse = false;
                    lines = {{"A", "S", 1, 10}};
                    fiscal::_dfparag();
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "the station's issue threw: %s\n", e.what());
                _exit(4);
            } catch (...) {
                _exit(4);
            }
            std::fflush(nullptr);
            _exit(checks() > before ? 3 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The program's start: its recoveries, the journal first, then the receipts.
        zel_test::recover_before_tables();
        next_start(false);
        zel_test::recover_with_tables(true);
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(live("naglowek").size(), c.kept);
        EXPECT_EQ(journal("PARAGON").size(), c.kept);
        EXPECT_EQ(live("vat").size(), c.posted);
        EXPECT_EQ(live("ksiega").size(), c.posted);
        EXPECT_EQ(pa_counter(), static_cast<double>(c.kept));
        EXPECT_DOUBLE_EQ(on_hand("A"), c.a);
        EXPECT_DOUBLE_EQ(on_hand("B"), c.b);
        EXPECT_FALSE(std::filesystem::exists(db::przeds_path() + "/FISKPAR" +
                                             platform::suite::branch_key() + "_2.INF"));
        db::areas().close_all();
        zel_test::remove_tree(dir);
        zel_test::copy_tree(base, dir);
        ASSERT_EQ(::chdir(dir.c_str()), 0);  // the folder made anew
    }
}

// A station died deleting its refused receipt after the receipt went and its number went back
// to the kind, before its note was put away; another station then printed a receipt under that
// number. The next start settles the dead station's note without giving the number back a
// second time: the next receipt does not take the printed receipt's number.
TEST_F(Fisc2ReceiptSettled, ANumberGivenBackOnceIsNotGivenBackAgainAtTheStart) {
    printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    fiscal::note_issue();
    const std::string own = save_receipt({{"A", "S", 1, 10}});
    ASSERT_TRUE(fiscal::_druk_parag(own));
    fiscal::printing_done();
    ASSERT_EQ(pa_counter(), 1);
    db::WorkArea* n = header(own);
    ASSERT_NE(n, nullptr);
    const std::string number_text = db::field_text(*n, "nr_dowodu");
    {
        std::ofstream note(db::przeds_path() + "/FISKPAR" + platform::suite::branch_key() +
                           "_2.INF");
        note << "odnosnik=999999\nnumer=0\nurzadzenie=  1\ndruk=N\ndokument=Pa \nnr_dok=1\n"
             << "nr_dowodu=" << number_text << "\nkoniec\n";
    }
    next_start();
    EXPECT_EQ(pa_counter(), 1);
    EXPECT_NE(header(own), nullptr);
    EXPECT_FALSE(std::filesystem::exists(db::przeds_path() + "/FISKPAR" +
                                         platform::suite::branch_key() + "_2.INF"));
}

// A dead station's note of its deleted receipt number 1, whose number text no receipt carries,
// while the kind's last number is 2 (another station's receipt, printed since): number 1 is not
// the kind's last any more, so nothing goes back and the next receipt does not repeat number 2.
TEST_F(Fisc2ReceiptSettled, ANumberNoLongerTheKindsLastIsNotGivenBack) {
    printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    std::vector<std::string> own;
    for (int i = 0; i < 2; ++i) {
        fiscal::note_issue();
        own.push_back(save_receipt({{"A", "S", 1, 10}}));
        ASSERT_TRUE(fiscal::_druk_parag(own.back()));
        fiscal::printing_done();
    }
    ASSERT_EQ(pa_counter(), 2);
    {
        std::ofstream note(db::przeds_path() + "/FISKPAR" + platform::suite::branch_key() +
                           "_2.INF");
        note << "odnosnik=999999\nnumer=0\nurzadzenie=  1\ndruk=N\ndokument=Pa \nnr_dok=1\n"
             << "nr_dowodu=PA 9999/99\nkoniec\n";
    }
    next_start();
    EXPECT_EQ(pa_counter(), 2);
    for (const std::string& r : own) EXPECT_NE(header(r), nullptr);
    EXPECT_FALSE(std::filesystem::exists(db::przeds_path() + "/FISKPAR" +
                                         platform::suite::branch_key() + "_2.INF"));
}

// Station 2's receipt is refused and station 2 dies deleting it, its postings withdrawn and the
// receipt still standing; station 1 then prints a receipt on the same printer. The next start
// still deletes station 2's receipt: the printer's number moved on, but not for that receipt.
TEST_F(Fisc2ReceiptSettled, AReceiptDiedInItsDeletionIsDeletedThoughThePrinterPrintedSince) {
    printer({{"bledy.odrzuc_linie", "2"}});
    db::areas().close_all();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ::setenv("ZEL_STATION", "2", 1);
        try {
            next_start(false);
            // The printer's messages.
            for (int i = 0; i < 6; ++i) keys().key(platform::term::K_ENTER);
            if (!fiscal::_dfinit(false)) _exit(5);
            fiscal::note_issue();
            const std::string odn = save_receipt({{"A", "S", 3, 10}, {"B", "T", 2, 4.5}});
            if (fiscal::_druk_parag(odn)) _exit(6);
            stock::set_journal_point_hook([](std::string_view) { raise(SIGKILL); });
            fiscal::del_parag(odn, true);
        } catch (...) {
            _exit(4);
        }
        _exit(7);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    printer({{"bledy.odrzuc_linie", "0"}});
    next_start(false);
    ASSERT_EQ(live("naglowek").size(), 1u);  // station 2's receipt, its postings withdrawn
    ASSERT_TRUE(fiscal::_dfinit(false));
    fiscal::note_issue();
    const std::string own = save_receipt({{"A", "S", 1, 10}});
    ASSERT_TRUE(fiscal::_druk_parag(own));
    fiscal::printing_done();
    next_start();
    EXPECT_FALSE(journal_left());
    ASSERT_EQ(live("naglowek").size(), 1u);
    EXPECT_NE(header(own), nullptr);
    EXPECT_EQ(journal("PARAGON").size(), 1u);
    EXPECT_DOUBLE_EQ(on_hand("A"), 9);
    EXPECT_DOUBLE_EQ(on_hand("B"), 5);
    EXPECT_EQ(live("vat").size(), 1u);
    EXPECT_EQ(live("ksiega").size(), 1u);
}

// A receipt issued with its postings (saved, printed, deleted when the printer refuses it) killed
// before each write it makes to any file, and before each file it makes, renames or removes,
// the printer's journal among them. Right after the next start's recoveries, before any editor
// opens: the receipts saved are the receipts the printer recorded (one, whole, with its stock
// issued, or none, the stock as before and its number given back), nothing stays taken off
// stock, nothing is left open in the printer, the ledgers hold only the receipt's entries and each
// at most once, a mark of the header stands only with its entry, every tag agrees with its table,
// and a receipt kept but posted in part is named to be saved again. CI kills at every third write;
// ZEL_KILL_SWEEP=all kills at every one.
class Fisc2ReceiptKilledAnywhere : public Fisc2ReceiptSettled {
  protected:
    struct Counts {
        int kept = 0, in_part = 0;
    };
    // The rounds of kills (at writes, then at files made, renamed or removed) of the issue of
    // one receipt, each from the folder as keep_base() left it.
    Counts kill_the_issue() {
        Counts c;
        zel_test::FileKillLoop loop;
        loop.folder = dir;
        loop.start = base;
        loop.step = 3;
        loop.stride = 2;
        loop.limit = 600;
        // The start of the run, the same at every point, is made once; each child opens its
        // tables on the folder put back.
        loop.prepare = [&] {
            if (::chdir(dir.c_str()) == 0) start_settings();
        };
        loop.open = [&] {
            if (::chdir(dir.c_str()) == 0) open_issue();
        };
        loop.work = [&] { return issue_receipt(); };
        loop.check = [&](const zel_test::KillRun&) { expect_after_start(c); };
        const int killed = zel_test::kill_at_every_file_point(loop);
        std::fprintf(stderr, "receipt killed at %d points (writes every %d), %d kept, %d in part\n",
                     killed, zel_test::file_kill_step(loop.step), c.kept, c.in_part);
        return c;
    }
    // The station's tables and printer as the issue finds them, the printer's messages of a
    // refusal and the deletion's answered.
    void open_issue() {
        start_tables(false);
        for (int i = 0; i < 6; ++i) keys().key(platform::term::K_ENTER);
    }
    // As the receipt issue does: the note, the save, the print, then the deletion of a receipt
    // the printer refused or the note put away.
    bool issue_receipt() {
        if (!fiscal::_dfinit(false)) return false;
        fiscal::note_issue();
        const std::string odn = save_receipt({{"A", "S", 3, 10}, {"B", "T", 2, 4.5}});
        if (!fiscal::_druk_parag(odn)) return fiscal::del_parag(odn, true);
        fiscal::printing_done();
        return true;
    }
    // The issue's losses of power: the loop of the sweep, each loss recovered by the next start.
    zel_test::PowerLossLoop issue_losses() {
        db::areas().close_all();
        zel_test::PowerLossLoop loop;
        loop.folder = dir;
        // The printer's journal is the program's file like any other: what a loss leaves of it
        // is what was forced, so a receipt told printed must be there.
        // The start opens the item data of documents (POZYDOD) with the document tables: the
        // save records its transfer there after its journal's replay, and its tags are checked
        // with the others.
        loop.open = [this] {
            if (::chdir(dir.c_str()) != 0) throw std::runtime_error("no data folder");
            start_settings();
            open_issue();
            if (!db::_open_set("POZYDOD", "")) throw std::runtime_error("no POZYDOD");
        };
        loop.work = [this] { return issue_receipt(); };
        loop.recover = [this] {
            ASSERT_EQ(::chdir(dir.c_str()), 0);
            zel_test::recover_before_tables();
            next_start(false);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(db::_open_set("POZYDOD", ""));
            zel_test::recover_with_tables(true);
        };
        // The receipt and the stock; its postings (undone by the start while the issue had not
        // told its end) only once it was told done. A receipt saved and never printed is
        // deleted by the start: its stock comes back and its lots stay marked as changed for the
        // next export (imp_status), as after any deletion, so the mark is compared only once the
        // issue was told.
        loop.state = [] {
            return zel_test::tables_state(
                {"naglowek", "pozycje", "stan_mag", "pozydod"},
                {"czas", "data_obow", "data_kontr", "data_zakld", "lp", "do_vat", "imp_status"});
        };
        loop.told_state = [] {
            return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "vat", "ksiega"},
                                          {"czas", "data_obow", "data_kontr", "data_zakld"});
        };
        loop.more = [this] {
            std::vector<std::string> out;
            if (journal_left()) out.push_back("a journal is left after the start");
            const size_t printed = journal("PARAGON").size(), saved = live("naglowek").size();
            if (printed != saved)
                out.push_back("receipts saved: " + std::to_string(saved) +
                              ", recorded by the printer: " + std::to_string(printed));
            auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
            if (p && p->receipt_open()) out.push_back("a receipt is left open in the printer");
            return out;
        };
        return loop;
    }
    void expect_after_start(Counts& c) {
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        zel_test::recover_before_tables();
        next_start(false);
        zel_test::recover_with_tables(true);
        EXPECT_FALSE(journal_left());
        for (const char* t : {"naglowek", "pozycje", "stan_mag", "vat", "ksiega"})
            journal_testing::expect_tags_agree(area(t), t);
        const std::vector<uint32_t> headers = live("naglowek");
        ASSERT_LE(headers.size(), 1u);
        const bool saved = headers.size() == 1;
        c.kept += saved;
        EXPECT_EQ(journal("PARAGON").size(), headers.size());
        auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
        EXPECT_FALSE(p->receipt_open());
        EXPECT_EQ(pa_counter(), saved ? 1 : 0);
        std::string odn;
        if (saved) {
            area("naglowek").go_to(headers.front());
            odn = db::field_text(area("naglowek"), "odnosnik");
        }
        for (const char* t : {"vat", "ksiega"}) {
            EXPECT_LE(live(t).size(), 1u) << t;
            EXPECT_EQ(entries(t, odn), live(t).size()) << t;
        }
        // Whether saved or not, nothing stays taken off stock once the issue is gone.
        {
            db::WorkArea& s = area("stan_mag");
            for (const uint32_t r : live("stan_mag")) {
                s.go_to(r);
                EXPECT_EQ(db::field_num(s, "zdjety"), 0) << "record " << r;
            }
        }
        const std::vector<std::string> left = platform::suite::left_unposted();
        if (!saved) {
            EXPECT_TRUE(live("pozycje").empty());
            EXPECT_TRUE(live("vat").empty());
            EXPECT_TRUE(live("ksiega").empty());
            EXPECT_DOUBLE_EQ(on_hand("A"), 10);
            EXPECT_DOUBLE_EQ(on_hand("B"), 5);
            EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
            return;
        }
        EXPECT_FALSE(live("pozycje").empty());
        EXPECT_DOUBLE_EQ(on_hand("A"), 7);
        EXPECT_DOUBLE_EQ(on_hand("B"), 3);
        db::WorkArea& n = area("naglowek");
        n.go_to(headers.front());
        const bool lp = db::field_num(n, "lp") != 0, vat = db::field_num(n, "do_vat") != 0;
        if (lp) {
            EXPECT_EQ(entries("ksiega", odn), 1u);
        }
        if (vat) {
            EXPECT_EQ(entries("vat", odn), 1u);
        }
        if (!(lp && vat)) {
            ++c.in_part;
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left.front().substr(0, left.front().find('|')), odn);
        }
    }
};

TEST_F(Fisc2ReceiptKilledAnywhere, TheReceiptsAgreeWithThePrinterAfterTheStart) {
    printer();
    keep_base();
    EXPECT_GT(kill_the_issue().kept, 0);
}

// The issue of a receipt (its note, its lines taken off stock, its save with its postings, its
// print) cut short by a loss of power at each change it makes to a file, the printer keeping what
// it printed: after the next start's recoveries the receipts saved are the receipts the printer
// recorded, each whole with its stock issued or absent (the quantities taken off as before the
// issue), nothing is left open in the printer, every tag agrees with its table, the ledger's
// rules hold and nothing told as saved is lost.
TEST_F(Fisc2ReceiptKilledAnywhere, TheReceiptKilledByAPowerLossAtEveryChangeAgreesWithThePrinter) {
    printer();
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(issue_losses());
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// One loss of power right after the lines were taken off stock, before the save began, that
// keeps half of each file's unforced changes: the station's record of what it took off confirms
// the second line's change, which the stock table lost. The next start gives back what the
// table holds of the station's quantities and no more: goods B is not left with -2 taken off.
TEST_F(Fisc2ReceiptKilledAnywhere, ALossAfterTheLinesWereTakenOffGivesBackOnlyWhatTheTableHolds) {
    printer();
    zel_test::PowerLossLoop loop = issue_losses();
    loop.step = 1;
    bool picked = false;
    loop.pick = [&picked](const zel_test::PowerLossLoop::Loss& l) {
        if (picked || l.state != "half kept" || l.next != "P0001/TRANNAGL.cdx") return false;
        return picked = true;
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_EQ(r.points, 1);
    zel_test::expect_no_power_loss_faults(r);
    EXPECT_TRUE(r.faults.empty());
}

// The printer refuses the receipt's second line: the receipt is deleted with its postings, and
// a kill anywhere in its save, its print or its deletion leaves no receipt, posting or stock
// moved after the next start.
TEST_F(Fisc2ReceiptKilledAnywhere, ARefusedReceiptGoesWithItsPostingsAfterTheStart) {
    printer({{"bledy.odrzuc_linie", "2"}});
    keep_base();
    EXPECT_EQ(kill_the_issue().kept, 0);
}

}  // namespace
