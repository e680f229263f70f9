// A save killed at every point of the journal's work (each stage boundary, each master record
// applied, each table forced to disk, each file erased) and recovered afterwards: the document
// is wholly there or wholly absent, stock equals what the saved documents imply, every tag of
// the masters agrees with its table and the kind's counter follows the saved documents.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "journal_fixture.h"
#include "platform/core/file_io.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"

namespace {

using namespace journal_testing;

const std::vector<Line> kFirst = {{"A", 1}, {"B", 2}};
// The second document also makes a new card (D), so STAN_MAG gets an append as well.
const std::vector<Line> kSecond = {{"A", 2}, {"B", 3}, {"C", 4}, {"D", 5}};

class JournalFaults : public JournalTest {
  protected:
    // The second save killed at each point the child's arm() counts, recovered after each.
    // Answers how many saves were killed.
    int kill_second_save(const std::function<void(int n)>& arm, int limit) {
        zel_test::KillLoop loop;
        loop.folder = folder->path();
        loop.limit = limit;
        // The run's start is made once; each child opens the masters and saves.
        loop.prepare = [&] { start_run(); };
        loop.child = [&](int n) {
            if (!db::_open_set(kMasters, "")) return false;
            arm(n);
            return save_document(2, 2, kSecond);
        };
        loop.check = [&](const zel_test::KillRun& run) {
            start_run();
            expect_consistent(run.point);
        };
        return zel_test::kill_at_every_point(loop);
    }

    void expect_consistent(int n) {
        SCOPED_TRACE("killed at point " + std::to_string(n));
        // Recovery as an editor starting runs it.
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(any_journal_file());
        const size_t headers = records("NAGLOWEK", "odnosnik", "2").size();
        const size_t items = records("POZYCJE", "odnosnik", "2").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        EXPECT_EQ(items, saved ? kSecond.size() : 0u);
        EXPECT_EQ(records("NAGLOWEK", "odnosnik", "1").size(), 1u);
        EXPECT_EQ(records("POZYCJE", "odnosnik", "1").size(), kFirst.size());
        std::map<std::string, double> issued;
        for (const Line& l : kFirst) issued[l.material] += l.ilosc;
        if (saved)
            for (const Line& l : kSecond) issued[l.material] += l.ilosc;
        for (const char* mat : {"A", "B", "C"}) EXPECT_EQ(on_hand(mat), 10 - issued[mat]) << mat;
        EXPECT_EQ(records("STAN_MAG", "material", "D").size(), saved ? 1u : 0u);
        if (saved) {
            EXPECT_EQ(on_hand("D"), -5);
        }
        EXPECT_EQ(counter(), saved ? 2 : 1);
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
    }
};

TEST_F(JournalFaults, SaveKilledAtEveryPointIsWhollyThereOrAbsentAfterRecovery) {
    ASSERT_TRUE(save_document(1, 1, kFirst));
    const int killed =
        kill_second_save([](int n) { stock::set_journal_point_hook(zel_test::KillAt(n)); }, 80);
    // Every point of a whole save was visited (and the last run completed without a kill).
    EXPECT_GE(killed, 15);
}

TEST_F(JournalFaults, RecoveryKilledItselfIsCompletedByTheNextOne) {
    ASSERT_TRUE(save_document(1, 1, kFirst));
    // The save dies right after its journal was marked complete.
    int stage_points = 0;
    {
        db::areas().close_all();
        pid_t pid = fork();
        if (pid == 0) {
            start_run();
            stock::set_journal_point_hook([](std::string_view p) {
                if (p == "stage 30") raise(SIGKILL);
            });
            save_document(2, 2, kSecond);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Recovery dies in turn after each point of its own replay; then the next one finishes.
    for (int n = 1; n < 40; ++n) {
        db::areas().close_all();
        pid_t pid = fork();
        if (pid == 0) {
            start_run();
            int seen = 0;
            stock::set_journal_point_hook([&](std::string_view) {
                if (++seen == n) raise(SIGKILL);
            });
            _exit(stock::old_trans(Value("0001"), Value(true)) ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFSIGNALED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            break;
        }
        ++stage_points;
    }
    start_run();
    EXPECT_GT(stage_points, 5);
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_EQ(records("NAGLOWEK", "odnosnik", "2").size(), 1u);
    EXPECT_EQ(records("POZYCJE", "odnosnik", "2").size(), kSecond.size());
    EXPECT_EQ(on_hand("A"), 7);
    EXPECT_EQ(on_hand("C"), 6);
    EXPECT_EQ(records("STAN_MAG", "material", "D").size(), 1u);
    EXPECT_EQ(counter(), 2);
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
}

// The same save killed just before each creation, rename and removal of a file of its journal
// (the work files its header table is built under included): no such kill may leave files the
// recovery cannot settle.
namespace fileio = platform::fileio;

void die_at_step(int n) {
    fileio::inject_fault({fileio::Fault::Kind::DieAtStep, n, "/TRAN"});
}

class JournalFileStepFaults : public JournalFaults {};

TEST_F(JournalFileStepFaults, SaveKilledAtEveryFileStepIsWhollyThereOrAbsentAfterRecovery) {
    ASSERT_TRUE(save_document(1, 1, kFirst));
    const int killed = kill_second_save(die_at_step, 1000);
    // Eight files made, two renamed, at least seven erased: a whole save has that many steps.
    EXPECT_GE(killed, 15);
}

// The same save killed just before each write to a file of its journal: the replay writes its
// marks into the journal between the master records, so these kills fall inside the replay of
// each table, where neither the journal points nor the folder changes reach.
TEST_F(JournalFileStepFaults, SaveKilledBeforeEveryJournalWriteIsWhollyThereOrAbsentAfterRecovery) {
    ASSERT_TRUE(save_document(1, 1, kFirst));
    const int killed = kill_second_save(
        [](int n) {
            fileio::inject_fault({fileio::Fault::Kind::Die, n, "/TRAN"});
        },
        1000);
    EXPECT_GE(killed, 50);
    std::fprintf(stderr, "killed before %d writes\n", killed);
}

TEST_F(JournalFileStepFaults, RecoveryKilledAtEveryFileStepIsFinishedByTheNextOne) {
    ASSERT_TRUE(save_document(1, 1, kFirst));
    const std::string base = folder->path() + "-base";
    db::areas().close_all();
    zel_test::copy_tree(folder->path(), base);
    // Journals left at each stage the recovery treats differently: discarded unfinished,
    // completed, discarded replayed.
    for (const char* left_at : {"created", "stage 30", "stage 80"}) {
        SCOPED_TRACE(left_at);
        zel_test::restore_folder(base, folder->path());
        pid_t pid = fork();
        if (pid == 0) {
            start_run();
            const std::string point = left_at;
            stock::set_journal_point_hook([point](std::string_view p) {
                if (p == point) raise(SIGKILL);
            });
            save_document(2, 2, kSecond);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Each recovery dies at its n-th step, from the journal as the save left it, and the
        // next one finishes the work.
        zel_test::KillLoop loop;
        loop.folder = folder->path();
        loop.limit = 1000;
        // The run's start is made once; each child opens the masters and recovers.
        loop.prepare = [&] { start_run(); };
        loop.child = [&](int n) {
            if (!db::_open_set(kMasters, "")) return false;
            die_at_step(n);
            return stock::old_trans(Value("0001"), Value(true));
        };
        loop.check = [&](const zel_test::KillRun& run) {
            start_run();
            expect_consistent(run.point);
        };
        EXPECT_GT(zel_test::kill_at_every_point(loop), 2);
        if (HasFatalFailure()) break;
    }
    zel_test::remove_tree(base);
}

// A save killed while its journal is replayed into the masters (before a write to POZYCJE or to
// STAN_MAG: the header replayed, its lines or stock not yet) leaves a complete journal. A
// journal made next by a routine that runs no recovery of its own (a deletion, a stocktaking
// emission, under the same file locks) finishes it first instead of making its own over it and
// leaving the header without its lines for good.
TEST_F(JournalFaults, SaveKilledInItsReplayIsFinishedByTheNextJournalsMaking) {
    ASSERT_TRUE(save_document(1, 1, kFirst));
    const std::string base = folder->path() + "-base";
    db::areas().close_all();
    zel_test::copy_tree(folder->path(), base);
    const struct {
        const char* file;
        int write;
    } kills[] = {{"/POZYCJE", 1}, {"/POZYCJE", 3}, {"/STAN_MAG", 1}};
    for (const auto& k : kills) {
        SCOPED_TRACE(std::string(k.file) + " " + std::to_string(k.write));
        zel_test::restore_folder(base, folder->path());
        pid_t pid = fork();
        if (pid == 0) {
            start_run();
            stock::set_journal_point_hook([&](std::string_view p) {
                if (p == "stage 30")
                    platform::fileio::inject_fault(
                        {platform::fileio::Fault::Kind::Die, k.write, k.file});
            });
            save_document(2, 2, kSecond);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        start_run();
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        EXPECT_EQ(records("NAGLOWEK", "odnosnik", "2").size(), 1u);
        EXPECT_EQ(records("POZYCJE", "odnosnik", "2").size(), kSecond.size());
        stock::del_trans();
        db::_db_unlock(2);
        expect_consistent(0);
        if (HasFatalFailure()) break;
    }
    zel_test::remove_tree(base);
}

}  // namespace
