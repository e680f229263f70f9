// Quantities a station killed while editing a document left taken off stock: given back by the
// next start of the program when no other station works on the register, and left alone while
// one does (its own bookings cannot be told from the dead station's). The start looks at the
// register only when a run that took stock off is gone without removing its mark.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/db/io_counts.h"
#include "platform/db/locks.h"
#include "platform/fs/identity.h"
#include "platform/term/keys.h"
#include "tests/support/other_station.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

// The marks of taken-off bookings in the folder.
std::vector<std::string> marks_in(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.rfind("ZDJ", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".INF")
                out.push_back(n);
        }
        closedir(d);
    }
    return out;
}

double taken_off_sum(db::WorkArea& s) {
    double sum = 0;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        sum += db::field_num(s, "zdjety");
    }
    return sum;
}

// A station killed while it edits: its next start gives back exactly what its run held taken
// off, while another station has the register open.
TEST_F(WarehouseSave, QuantitiesTakenOffByAKilledEditorComeBackAtItsNextStartWhileOthersWork) {
    editor_killed({{"A", 3, 2.0}, {"B", 1, 5.0}});
    if (HasFatalFailure()) return;
    restart();
    // Card and lot of each row.
    EXPECT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 8);
    // The register open here (another station): the dead run's card and lot of each row.
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), 4);
    EXPECT_TRUE(marks_in(db::przeds_path()).empty());
    db::areas().close_all();
    restart();
    EXPECT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 0);
    EXPECT_EQ(card_quantity("A"), 10);
    journal_testing::expect_tags_agree(area("STAN_MAG"), "STAN_MAG");
}

// A run killed between noting a change of its own record and writing it (its record cut inside
// a step) cannot say what it holds: nothing is given back while the register is in use, and
// the start that has it alone gives back every leftover.
TEST_F(WarehouseSave, QuantitiesOfARunKilledInsideAStepComeBackAtTheNextLoneStart) {
    db::areas().close_all();
    pid_t pid = fork();
    if (pid == 0) {
        restart();
        begin_wh("1");
        rows({{"A", 3, 2.0}, {"B", 1, 5.0}});
        // The next change noted, and the process killed before it writes the register.
        std::string ledger = db::przeds_path() + "/" + marks_in(db::przeds_path()).front();
        ledger.replace(ledger.size() - 4, 4, ".ZDL");
        std::ofstream(ledger, std::ios::app) << "P 1 1.00000\n";
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    restart();
    EXPECT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 8);
    // While a station has the register open nothing is given back.
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), -1);
    db::areas().close_all();
    // The dead run's mark stays for a later start meanwhile.
    EXPECT_EQ(marks_in(db::przeds_path()).size(), 1u);
    // Alone: every leftover is given back, and the mark goes.
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), 4);
    EXPECT_TRUE(marks_in(db::przeds_path()).empty());
    restart();
    EXPECT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 0);
    EXPECT_EQ(card_quantity("A"), 10);
    journal_testing::expect_tags_agree(area("STAN_MAG"), "STAN_MAG");
}

// Another station's dead run is not this station's to give back: its quantities stay while
// the register is in use, and the start that has the register alone zeroes them.
TEST_F(WarehouseSave, AnotherStationsDeadRunIsLeftToTheLoneStart) {
    db::areas().close_all();
    const int own = platform::fs::station_nr();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("ZEL_STATION", std::to_string(own % 99 + 1).c_str(), 1);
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
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), -1);
    EXPECT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 8);
    db::areas().close_all();
    EXPECT_EQ(marks_in(db::przeds_path()).size(), 1u);
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), 4);
    EXPECT_TRUE(marks_in(db::przeds_path()).empty());
    restart();
    EXPECT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 0);
}

// With nothing taken off the register is only read, never taken alone: another station working
// on it meanwhile does not stop the look (stations starting together do not shut each other out).
TEST_F(WarehouseSave, NothingTakenOffIsFoundWithoutTakingTheRegisterAlone) {
    db::areas().close_all();
    const std::string path = db::find_file_nocase(db::przeds_path(), "STAN_MAG.dbf");
    ASSERT_FALSE(path.empty());
    zel_test::StationHoldingTable other(path);
    ASSERT_TRUE(other.locked());
    // A run that died with nothing left taken off.
    std::ofstream(db::przeds_path() + "/ZDJ07_1.INF") << "stanowisko=07\nKONIEC\n";
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), 0);
    EXPECT_TRUE(marks_in(db::przeds_path()).empty());
}

// Without the mark of a dead run the start reads nothing of the register: a quantity taken off
// by a run still at work (another station editing) stays, however the start finds the register.
TEST_F(WarehouseSave, TheStartLooksAtTheRegisterOnlyForTheMarkOfADeadRun) {
    db::areas().close_all();
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        close(down[1]);
        restart();
        begin_wh("1");
        rows({{"A", 3, 2.0}});
        // Another station's run, still editing, with the register closed meanwhile.
        db::areas().close_all();
        char c = 'y';
        if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char c = 'n';
    ASSERT_EQ(read(up[0], &c, 1), 1);
    close(up[0]);
    EXPECT_EQ(marks_in(db::przeds_path()).size(), 1u);
    const uint64_t read_before = db::records_read();
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), 0);
    EXPECT_EQ(db::records_read(), read_before);
    restart();
    EXPECT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 6);
    // The run killed: its mark is a dead run's now, and the next start gives its stock back.
    kill(pid, SIGKILL);
    close(down[1]);
    waitpid(pid, nullptr, 0);
    db::areas().close_all();
    EXPECT_EQ(stock::zeruj_zdjete(db::przeds_path()), 2);
    EXPECT_TRUE(marks_in(db::przeds_path()).empty());
    restart();
    EXPECT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 0);
}

// A run that ends as a run ends removes its mark: the next start has nothing to look at.
TEST_F(WarehouseSave, ARunThatEndsLeavesNoMark) {
    db::areas().close_all();
    const pid_t pid = fork();
    if (pid == 0) {
        restart();
        begin_wh("1");
        rows({{"A", 3, 2.0}});
        db::areas().close_all();
        exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(marks_in(db::przeds_path()).empty());
}

// A move into a warehouse where the goods item has no stock yet makes its card and lot there:
// their quantities (on hand and taken off) are numbers, 0 before the row, never blanks, and
// giving the row up leaves them 0.
TEST_F(WarehouseSave, AMovesNewReceivingRecordsHoldZeroQuantities) {
    db::WorkArea& s = area("stan_mag");
    const auto stored = [&](const char* filt, int mag, const char* field) {
        std::vector<std::string> out;
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (s.table().deleted() || db::field_text(s, "filt") != filt ||
                platform::alltrim(db::field_text(s, "material")) != "A" ||
                db::field_num(s, "magazyn") != mag)
                continue;
            out.push_back(platform::alltrim(std::string(s.table().raw(s.field_index(field)))));
        }
        return out;
    };
    // The card and the lot in the receiving warehouse, each once, with numbers that read 0.
    const auto expect_zero = [&] {
        for (const char* filt : {"11", "0 "})
            for (const char* field : {"ilosc", "zdjety", "rezerwacja"}) {
                const std::vector<std::string> v = stored(filt, 3, field);
                ASSERT_EQ(v.size(), 1u) << filt << " " << field;
                EXPECT_FALSE(v.front().empty()) << filt << " " << field << " is blank";
                EXPECT_EQ(platform::val(v.front()), 0) << filt << " " << field;
            }
    };
    ASSERT_TRUE(stored("11", 3, "ilosc").empty());
    begin_wh("8");
    rows({{"A", 3, 2.0, 1, 3}});
    expect_zero();
    // The row given up: both sides given back, the receiving records stay at 0.
    stock::ZdjZap1Args a;
    a.cOperacja = "rozchod_wew";
    a.nOperKier = 2;
    a.cMater = "A";
    a.nMag = 1;
    a.nCena = 2.0;
    a.nilNowa = 3;
    ASSERT_TRUE(stock::zdj_zap1(a));
    a.cOperacja = "przychod";
    a.nMagNew = 3;
    ASSERT_TRUE(stock::zdj_zap1(a));
    expect_zero();
    expect_consistent();
}

// Deleting a move item whose receiving warehouse's stock records another station holds: the
// item stays, and what the issuing side gave back is taken off again, as before.
TEST_F(WarehouseSave, AMoveItemThatCannotBeGivenBackOnTheReceivingSideStays) {
    begin_wh("8");
    rows({{"B", 2, 5, 1, 2}});
    db::WorkArea& s = area("stan_mag");
    const auto taken = [&](int mag) {
        std::map<uint32_t, double> out;
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (platform::alltrim(db::field_text(s, "material")) == "B" &&
                db::field_num(s, "magazyn") == mag)
                out[r] = db::field_num(s, "zdjety");
        }
        return out;
    };
    const auto issuing = taken(1), receiving = taken(2);
    ASSERT_FALSE(issuing.empty());
    ASSERT_FALSE(receiving.empty());
    double off = 0;
    for (auto [r, z] : issuing) off += z;
    ASSERT_GT(off, 0);  // the row took its quantity off the issuing warehouse
    // Another station holds the receiving warehouse's records.
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    const std::string path = s.table().path();
    const pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        close(down[1]);
        db::areas().close_all();
        char c = 'n';
        try {
            db::WorkArea& o = *db::areas().area(db::areas().open(path, "other", {}, 0, true));
            c = 'y';
            for (auto [r, z] : receiving)
                if (!o.table().lock_record(r)) c = 'n';
        } catch (...) {
        }
        if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char c = 'n';
    ASSERT_EQ(read(up[0], &c, 1), 1);
    close(up[0]);
    ASSERT_EQ(c, 'y');
    const db::LockPolicy policy = db::lock_policy();
    db::set_lock_policy({std::chrono::milliseconds(50), std::chrono::milliseconds(5),
                         [](const db::BusyLock&) { return false; }});
    // A stored move opened again: 1 of its 2 was on the document before, so the deletion gives
    // 1 back on the issuing side and takes 1 off the receiving side.
    db::WorkArea& t = area("tymczas");
    const uint32_t row = t.recno();
    db::areas().select_area(t.number());
    db::put_field(t, "old_ilosc", Value(1));
    t.table().flush_record();
    const bool deleted = warehouse::_del_poz();
    close(down[1]);
    waitpid(pid, nullptr, 0);
    db::set_lock_policy(policy);
    EXPECT_FALSE(deleted);
    t.go_to(row);
    EXPECT_FALSE(t.table().deleted());
    EXPECT_EQ(taken(1), issuing);
    EXPECT_EQ(taken(2), receiving);
}

}  // namespace

// A zeroing of the taken-off quantities (the menu's, the lone start's) makes every dead run's
// record void: station B's later start gives nothing back, and no quantity falls below 0.
TEST_F(WarehouseSave, AZeroingOfTheRegisterLeavesNoDeadRunsRecordToBeGivenBackAgain) {
    const std::string other_station = std::to_string(platform::fs::station_nr() % 99 + 1);
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "the menu's zeroing" : "the lone start's zeroing");
        if (!menu) {
            TearDown();
            SetUp();
        }
        db::areas().close_all();
        const std::string folder = db::przeds_path();
        // B's run killed while it edits, its record whole: 3 of A (card and lot) and 1 of B
        // (card and lot) held taken off.
        pid_t pid = fork();
        if (pid == 0) {
            setenv("ZEL_STATION", other_station.c_str(), 1);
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
        ASSERT_DOUBLE_EQ(taken_off_sum(area("stan_mag")), 8);
        if (menu) {
            keys().key('T').key('N').key(platform::term::K_ENTER);  // no report
            EXPECT_FALSE(stock::zer_zdj());
            EXPECT_EQ(keys().pending(), 0u);
        } else {
            db::areas().close_all();
            EXPECT_EQ(stock::zeruj_zdjete(folder), 4);
        }
        // B's next start, while another station works on the register.
        db::areas().close_all();
        {
            zel_test::StationHolding working([&] {
                db::areas().close_all();
                return db::_open_local(folder, "STAN_MAG", "B_STAN", "S");
            });
            ASSERT_TRUE(working.held());
            pid = fork();
            if (pid == 0) {
                setenv("ZEL_STATION", other_station.c_str(), 1);
                int n = 98;
                try {
                    n = stock::zeruj_zdjete(folder);
                } catch (...) {
                }
                _exit(n + 1);
            }
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            // Nothing given back: B's record was removed by the lone start's zeroing, and made
            // void by the menu's (then removed by B's start, nothing being left taken off).
            EXPECT_EQ(WEXITSTATUS(status) - 1, 0);
        }
        EXPECT_TRUE(marks_in(folder).empty());
        restart();
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            EXPECT_EQ(db::field_num(s, "zdjety"), 0) << "record " << r;
        }
    }
}
