// Two stations on one card: station B holds a quantity taken off while it edits and keeps the
// register open; station A takes off another quantity of the same card, saves its issue and is
// killed before each change it makes to any file. A's next start (B still working) gives back
// exactly what A held taken off at its death, nothing of B's and nothing A's committed save
// used already; where A died inside a step its own record cannot confirm, A's start leaves
// everything as it is and the start that has the register alone zeroes what is left.
#include <dirent.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/fs/identity.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/term/keys.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/next_start.h"
#include "tests/support/other_station.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

std::vector<std::string> files_with(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        closedir(d);
    }
    return out;
}

TEST_F(WarehouseSave, AnEditorKilledAtEveryPointGetsBackOnlyItsOwnTakenOffQuantity) {
    db::areas().close_all();
    // Station B takes 1 of A (card and the lot of price 2) off while it edits its issue. It is
    // still at work through the loop: what a live station holds is in the register, its mark
    // held by it (not copied: a folder put back holds no lock), its register open.
    {
        const pid_t pid = fork();
        if (pid == 0) {
            restart();
            begin_wh("1");
            rows({{"A", 1, 2.0}});
            _exit(HasFailure() ? 1 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string f0 = db::przeds_path();
        for (const std::string& f : files_with(f0, "ZDJ")) std::remove((f0 + "/" + f).c_str());
    }
    restart();
    const uint32_t card = records("11", "A", 1).front().recno;
    uint32_t lot = 0;
    for (const auto& r : records("0 ", "A", 1))
        if (r.cena == 2.0) lot = r.recno;
    ASSERT_NE(lot, 0u);
    const auto zdjety = [&](uint32_t r) {
        db::WorkArea& s = area("stan_mag");
        s.go_to(r);
        return db::field_num(s, "zdjety");
    };
    ASSERT_EQ(zdjety(card), 1);
    ASSERT_EQ(zdjety(lot), 1);
    const std::string folder = db::przeds_path();
    db::areas().close_all();

    int exact = 0, exact_saved = 0, left_alone = 0, after_journal = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 1000;
    loop.stride = 2;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        zel_test::die_at_file_change(n);
        // Station A: 3 of A taken off (card and lot) as the item form accepts the row, then its
        // issue saved, which uses them.
        begin_wh("1");
        rows({{"A", 3, 2.0}});
        return save_wh();
    };
    // A's start: the register given back (B having it open), then the journal A left settled.
    const auto start_a = [&](bool journal) {
        db::areas().close_all();
        int given = 0;
        {
            zel_test::StationHolding b([&] {
                db::areas().close_all();
                return db::_open_local(folder, "STAN_MAG", "B_STAN", "S");
            });
            EXPECT_TRUE(b.held());
            platform::suite::recover_postings(folder);
            given = stock::zeruj_zdjete(folder);
        }
        restart();
        if (journal) {
            keys().key(platform::term::K_ENTER);
            zel_test::recover_with_tables();
            while (keys().pending() > 0) keys().read_key(1);
        }
        return given;
    };
    loop.check = [&](const zel_test::KillRun& run) {
        int given = start_a(true);
        if (given < 0) {
            // Killed while its save's outcome was unknown: the settled journal told its record,
            // and the next start gives back what is left while B works on.
            given = start_a(false);
            after_journal += given >= 0;
        }
        EXPECT_FALSE(journal_left());
        // The issue of 3 is wholly there (the card 10 -> 7, the lot of price 2: 4 -> 1) or absent.
        const bool saved = card_quantity("A") == 7;
        if (!saved) {
            EXPECT_EQ(card_quantity("A"), 10) << "point " << run.point;
        }
        EXPECT_EQ(lot_quantities("A"),
                  saved ? (std::vector<double>{1, 6}) : (std::vector<double>{4, 6}))
            << "point " << run.point;
        if (given >= 0) {
            // A's own record was whole: only B's 1 stays taken off, on card and lot.
            ++exact;
            exact_saved += saved;
            EXPECT_EQ(zdjety(card), 1) << "point " << run.point;
            EXPECT_EQ(zdjety(lot), 1) << "point " << run.point;
            EXPECT_TRUE(files_with(folder, "ZDJ").empty()) << "point " << run.point;
            // Given back: the card and the lot when A still held its 3, nothing once its save
            // had used them.
            EXPECT_LE(given, saved ? 0 : 2) << "point " << run.point;
        } else {
            // A died inside a step: nothing is given back while B works; B's 1 is still there.
            ++left_alone;
            EXPECT_GE(zdjety(card), 1) << "point " << run.point;
            EXPECT_GE(zdjety(lot), 1) << "point " << run.point;
            EXPECT_FALSE(files_with(folder, "ZDJ").empty()) << "point " << run.point;
            // The start that has the register alone (B gone) zeroes what is left.
            db::areas().close_all();
            EXPECT_GE(stock::zeruj_zdjete(folder), 0) << "point " << run.point;
            restart();
            EXPECT_EQ(zdjety(card), 0) << "point " << run.point;
            EXPECT_EQ(zdjety(lot), 0) << "point " << run.point;
            EXPECT_TRUE(files_with(folder, "ZDJ").empty()) << "point " << run.point;
        }
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"})
            journal_testing::expect_tags_agree(area(t), t);
    };
    const int killed = zel_test::kill_at_every_point(loop);
    platform::fileio::watch_files(nullptr);
    ASSERT_GT(killed, 20);
    // Most points are settled exactly while B works, before the save and after it.
    EXPECT_GT(exact, 20 * left_alone);
    EXPECT_GT(exact_saved, 1);
    EXPECT_GT(exact - exact_saved, 1);
    EXPECT_GT(after_journal, 0);
    std::fprintf(stderr,
                 "editor killed at %d points: exact %d (after the save %d, after the journal's "
                 "settlement %d), left alone %d\n",
                 killed, exact, exact_saved, after_journal, left_alone);
}

// A zeroing of the whole register (the lone start's, the menu's) killed before each change it
// makes to a file, with station B's dead run and its whole record in the folder: B's next start
// (another station working) never gives back what the zeroing took, so no quantity falls below
// 0, and the start that has the register alone leaves every quantity 0 and no record.
TEST_F(WarehouseSave, AZeroingKilledAtEveryFileChangeNeverLetsAQuantityBeGivenBackTwice) {
    const std::string other_station = std::to_string(platform::fs::station_nr() % 99 + 1);
    const auto as_b = [&](const std::function<int()>& work) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("ZEL_STATION", other_station.c_str(), 1);
            int n = 98;
            try {
                n = work();
            } catch (...) {
            }
            _exit(n + 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) - 1 : 99;
    };
    db::areas().close_all();
    const std::string folder = db::przeds_path();
    // B's run killed while it edits: 3 of A and 1 of B held, card and lot each.
    as_b([&] {
        restart();
        begin_wh("1");
        rows({{"A", 3, 2.0}, {"B", 1, 5.0}});
        raise(SIGKILL);
        return 0;
    });
    ASSERT_EQ(files_with(folder, "ZDJ").size(), 2u);
    db::areas().close_all();
    const auto all_zdjety = [&](std::vector<double>& out) {
        restart();
        db::WorkArea& s = area("stan_mag");
        out.clear();
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            out.push_back(db::field_num(s, "zdjety"));
        }
        db::areas().close_all();
    };
    const std::string prepared = dir + "-zeroing";
    zel_test::remove_tree(prepared);
    zel_test::copy_tree(dir, prepared);
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "the menu's zeroing" : "the lone start's zeroing");
        zel_test::restore_folder(prepared, dir);
        zel_test::KillLoop loop;
        loop.folder = dir;
        loop.limit = 200;
        // The start of a run is the same at every point: made once, in the loop's prepared process.
        loop.prepare = [&] { start_of_run(); };
        loop.child = [&](int n) {
            open_run_tables();
            if (menu) {
                keys().key('T').key('N').key(platform::term::K_ENTER);
                zel_test::die_at_file_change(n);
                stock::zer_zdj();
                return true;
            }
            db::areas().close_all();
            zel_test::die_at_file_change(n);
            return stock::zeruj_zdjete(folder) >= 0;
        };
        loop.check = [&](const zel_test::KillRun& run) {
            db::areas().close_all();
            {
                zel_test::StationHolding working([&] {
                    db::areas().close_all();
                    return db::_open_local(folder, "STAN_MAG", "B_STAN", "S");
                });
                EXPECT_TRUE(working.held());
                EXPECT_NE(as_b([&] { return stock::zeruj_zdjete(folder); }), 98);
            }
            std::vector<double> z;
            all_zdjety(z);
            for (size_t r = 0; r < z.size(); ++r)
                EXPECT_GE(z[r], 0) << "point " << run.point << " record " << r + 1;
            EXPECT_GE(stock::zeruj_zdjete(folder), 0) << "point " << run.point;
            all_zdjety(z);
            for (size_t r = 0; r < z.size(); ++r)
                EXPECT_EQ(z[r], 0) << "point " << run.point << " record " << r + 1;
            EXPECT_TRUE(files_with(folder, "ZDJ").empty()) << "point " << run.point;
        };
        const int killed = zel_test::kill_at_every_point(loop);
        platform::fileio::watch_files(nullptr);
        EXPECT_GT(killed, 3);
    }
    std::error_code ec;
    zel_test::remove_tree(prepared, ec);
}

}  // namespace
