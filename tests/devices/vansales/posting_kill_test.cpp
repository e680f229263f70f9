// The posting run of a device's documents killed at each point of its work (the journal's
// points and the posting's own), and two stations posting the same device at once: the next
// run of the device leaves every document posted exactly once, its stock taken once, and no
// document half there.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "desk/deletion/deletion.h"
#include "platform/core/file_io.h"
#include "platform/db/cdx_routines.h"
#include "platform/fs/identity.h"
#include "platform/suite/posting/pending.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "stock/journal/journal.h"
#include "tests/devices/vansales/posting_fixture.h"
#include "tests/support/dead_station.h"
#include "tests/support/next_start.h"
#include "tests/support/other_station.h"
#include "tests/support/power_loss.h"
#include "tests/support/stations.h"
#include "tests/support/table_checks.h"

using namespace vansales_testing;

namespace {

// The tables as a station opens them for the review of a device.
class StationTest : public PostingTest {
  protected:
    bool open_station() {
        return db::_open_set("STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE|SETSLO|KONTRAHE|NAGLOWEK|DOKUMENT",
                             "") &&
               db::_open_local(folder, "SET_NAGL", "set_nagl", "E") &&
               db::_open_local(folder, "SET_POZ", "set_poz", "E") &&
               (area("setslo").go_to(device), true);
    }
    // A kill loop from this folder whose child station posts the device's documents, killed at
    // point n of the journal and the posting alike (and of what `more` arms besides).
    zel_test::KillLoop posting_loop(std::function<void(const zel_test::KillAt&)> more = {}) {
        zel_test::KillLoop loop;
        loop.folder = dir;
        loop.child = [this, more](int n) {
            if (!open_station()) return false;
            const zel_test::KillAt kill_at(n);
            stock::set_journal_point_hook(kill_at);
            vs::set_posting_point_hook(kill_at);
            if (more) more(kill_at);
            return post();
        };
        return loop;
    }
};

class PostingKillTest : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        device_document("Fa ", "0012", 1, 61.50, {{"T1", 10, 5.00}});
        device_document("Fa ", "0013", 1, 11.06, {{"T2", 1, 9.99, 10}});
        device_document("Fk ", "0001", 3, -30.75, {{"T1", -5, 5.00}},
                        {{"pierw_nr", Value("0012")},
                         {"pierw_data", Value(platform::make_date(2024, 3, 15))}});
    }
    // What every run of the three documents ends with, however often it was started.
    void expect_posted_once() {
        EXPECT_EQ(rows("naglowek", {"nr_dowodu", "wartosc"}),
                  (std::vector<std::string>{"12/W1/2024|50.00", "13/W1/2024|8.99",
                                            "1/W1/2024|-25.00"}));
        EXPECT_EQ(rows("pozycje", {"material", "nr_poz", "il_analit", "cena"}),
                  (std::vector<std::string>{"T1|    1|4.00|2.00", "T1|    0|6.00|3.00",
                                            "T2|    1|1.00|4.00", "T1|    1|5.00|3.00"}));
        EXPECT_EQ(num(t1, "ilosc"), 5);
        EXPECT_EQ(num(t1_lots[0], "ilosc"), 0);
        EXPECT_EQ(num(t1_lots[2], "ilosc"), 2);
        EXPECT_EQ(num(t2, "ilosc"), 4);
        EXPECT_EQ(num(t2_lot, "ilosc"), 4);
        EXPECT_EQ(rows("set_nagl", {"status", "blad"}),
                  (std::vector<std::string>{"3.00|0.00", "3.00|0.00", "3.00|0.00"}));
        db::WorkArea& d = area("dokument");
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value("00011Fa ")));
        EXPECT_EQ(db::field_num(d, "nr_dow_os"), 13);
        EXPECT_EQ(left_postings(), 0u);
    }
    // The records of postings a dead station left (read and given back at once).
    size_t left_postings() {
        auto left = db::left_record_files(folder, "SETPOS");
        for (db::LeftRecordFile& f : left) db::release_record_file(f, false);
        return left.size();
    }
};

TEST_F(PostingKillTest, AStationKilledAtAnyPointLeavesEachDocumentWholeOrAbsent) {
    zel_test::KillLoop loop = posting_loop();
    loop.stride = 2;
    int completed_by_recovery = 0;
    loop.check = [&](const zel_test::KillRun& run) {
        ASSERT_TRUE(open_station());
        // The next start: a left journal finished, then the device's run again.
        ASSERT_TRUE(stock::finish_left_journal());
        const size_t before = area("naglowek").table().record_count();
        if (run.killed && left_postings() > 0) ++completed_by_recovery;
        ASSERT_TRUE(post());
        EXPECT_GE(area("naglowek").table().record_count(), before);
        expect_posted_once();
    };
    const int killed = zel_test::kill_at_every_point(loop);
    EXPECT_GT(killed, 10);
    // Some kills fell between a document's replay and its mark on the device document.
    EXPECT_GT(completed_by_recovery, 0);
}

// The posting of the device's three documents cut short by a loss of power at each change it
// makes to a file: after the next start's recoveries and the device's run again every document
// is posted once with its stock taken once, every tag agrees with its table, the ledger's rules
// hold, and the next invoice is saved.
TEST_F(PostingKillTest, KilledByAPowerLossAtEveryChangeTheNextRunPostsEachDocumentOnce) {
    db::areas().close_all();
    zel_test::PowerLossLoop loop;
    loop.folder = dir;
    loop.resumed = true;
    loop.open = [&] {
        if (!open_station()) throw std::runtime_error("the station's tables do not open");
    };
    loop.work = [&] { return post(); };
    loop.step = 36;  // three documents, many points: the states kept in part at fewer of them
    loop.stride = 6;
    loop.recover = [&] {
        zel_test::recover_before_tables();
        ASSERT_TRUE(open_station());
        zel_test::recover_with_tables();
        vs::finish_left_postings(folder);
        ASSERT_TRUE(post());
    };
    loop.state = [] {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "dokument", "set_nagl"},
                                      {"czas", "data_obow", "data_kontr", "data_zakld"});
    };
    loop.more = [&] {
        std::vector<std::string> out;
        if (left_postings() != 0) out.push_back("a posting's record is left after the run");
        return out;
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 20);
    zel_test::expect_no_power_loss_faults(r);
}

TEST_F(PostingKillTest, TwoStationsPostingTheSameDeviceTakeEachDocumentOnce) {
    db::areas().close_all();
    zel_test::expect_stations(2, [&](int st) {
        // The device's tables are this station's alone once opened: the other waits.
        db::areas().close_all();
        const bool open = zel_test::retry(st, [&] {
            if (open_station()) return true;
            db::areas().close_all();
            return false;
        }, 20000);
        return open && post() ? 0 : 3;
    });
    ASSERT_TRUE(open_station());
    expect_posted_once();
}

// While a station posts, the documents' tables are its own: another station's save, which
// takes their locks, is refused (after the lock policy's waits) until the run has ended.
TEST_F(StationTest, WhileAStationPostsAnotherCannotLockTheDocumentTables) {
    device_document("Fa ", "0012", 1, 61.50, {{"T1", 10, 5.00}});
    db::areas().close_all();
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        close(down[1]);
        int code = 3;
        try {
            if (open_station()) {
                vs::set_posting_point_hook([&](std::string_view p) {
                    if (p != "journal filled") return;
                    char c = 'y';
                    if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) != 1) _exit(5);
                });
                code = post() ? 0 : 3;
            }
        } catch (...) {
            code = 4;
        }
        _exit(code);
    }
    // Each end the other station writes or reads is its own alone: a station that ends early
    // closes its end, and the wait below sees it. On any way out of the test the station is let
    // go (its pipe closed) and reaped, killed if it has not ended by then.
    close(up[1]);
    close(down[0]);
    struct Station {
        pid_t pid;
        int up, down;
        bool reaped = false;
        int status = 0;
        void reap() {
            if (!reaped && waitpid(pid, &status, 0) == pid) reaped = true;
        }
        ~Station() {
            close(up);
            if (down >= 0) close(down);
            if (!reaped) {
                kill(pid, SIGKILL);
                reap();
            }
        }
    } station{pid, up[0], down[1]};
    // The other station's point, within a generous limit (it is no measure of speed).
    pollfd ready{station.up, POLLIN, 0};
    const int polled = poll(&ready, 1, 120000);
    char c = 0;
    if (polled <= 0 || read(station.up, &c, 1) != 1) {
        if (polled > 0) station.reap();
        const int st = station.status;
        FAIL() << (polled <= 0 ? std::string("the posting station did not reach its run's "
                                             "journal within two minutes")
                   : WIFEXITED(st)
                       ? "the posting station ended before its run filled the journal, exit code " +
                             std::to_string(WEXITSTATUS(st))
                       : "the posting station died before its run filled the journal, signal " +
                             std::to_string(WTERMSIG(st)));
    }
    ASSERT_TRUE(db::_open_set("NAGLOWEK|POZYCJE|STAN_MAG", ""));
    for (const char* alias : {"naglowek", "pozycje", "stan_mag"}) {
        db::AreaGuard g(area(alias).number());
        EXPECT_FALSE(db::_file_lock()) << alias;
    }
    ASSERT_EQ(write(station.down, &c, 1), 1);
    station.reap();
    EXPECT_TRUE(station.reaped && WIFEXITED(station.status) && WEXITSTATUS(station.status) == 0)
        << station.status;
    // Given back at the end of the run.
    for (const char* alias : {"naglowek", "pozycje", "stan_mag"}) {
        db::AreaGuard g(area(alias).number());
        EXPECT_TRUE(db::_file_lock()) << alias;
        db::_db_unlock(0);
    }
    EXPECT_EQ(rows("naglowek", {"nr_dowodu"}), std::vector<std::string>{"12/W1/2024"});
}

// A document that replaces one posted before deletes the old one on the way: the run still holds
// the document tables whole for the next document, another station cannot lock them then.
TEST_F(StationTest, AfterAReplacementTheRunStillHoldsTheDocumentTables) {
    const uint32_t fa = device_document("Fa ", "0012", 1, 61.50, {{"T1", 2, 5.00}});
    ASSERT_TRUE(post());
    device_document("Fa ", "0013", 1, 12.30, {{"T1", 1, 5.00}});
    {
        db::WorkArea& s = area("set_nagl");
        s.go_to(fa);
        put(s, "status", Value(1));
        s.table().flush_record();
    }
    keys().key('T');
    db::areas().close_all();
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 3;
        try {
            if (open_station()) {
                int filled = 0;
                vs::set_posting_point_hook([&](std::string_view p) {
                    // The second document's journal: the first one's replacement is done.
                    if (p != "journal filled" || ++filled != 2) return;
                    char c = 'y';
                    if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) != 1) _exit(5);
                });
                code = post() ? 0 : 3;
            }
        } catch (...) {
            code = 4;
        }
        _exit(code);
    }
    char c = 0;
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_TRUE(db::_open_set("NAGLOWEK|POZYCJE|STAN_MAG", ""));
    for (const char* alias : {"naglowek", "pozycje", "stan_mag"}) {
        db::AreaGuard g(area(alias).number());
        EXPECT_FALSE(db::_file_lock()) << alias;
        db::_db_unlock(0);
    }
    ASSERT_EQ(write(down[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(rows("naglowek", {"nr_dowodu"}),
              (std::vector<std::string>{"12/W1/2024", "13/W1/2024"}));
}

// The posting of an invoice killed before each of its writes to any file: the next run finishes
// it, and the invoice is there once.
TEST_F(StationTest, APostingKilledAtAnyWriteIsFinishedOnce) {
    device_document("Fa ", "0012", 1, 61.50, {{"T1", 10, 5.00}});
    {
        const auto kind = platform::fileio::Fault::Kind::DieAtAny;
        zel_test::KillLoop loop;
        loop.folder = dir;
        loop.limit = 1000;
        loop.stride = 2;
        loop.child = [&](int n) {
            if (!open_station()) return false;
            platform::fileio::inject_fault({kind, n, ""});
            return post();
        };
        loop.check = [&](const zel_test::KillRun&) {
            platform::fileio::clear_fault();
            ASSERT_TRUE(open_station());
            ASSERT_TRUE(stock::finish_left_journal());
            ASSERT_TRUE(post());
            EXPECT_EQ(rows("naglowek", {"nr_dowodu", "wartosc"}),
                      std::vector<std::string>{"12/W1/2024|50.00"});
            EXPECT_EQ(rows("pozycje", {"nr_poz", "il_analit"}),
                      (std::vector<std::string>{"    1|4.00", "    0|6.00"}));
            EXPECT_EQ(num(t1, "ilosc"), 0);
            EXPECT_EQ(num(t1_lots[2], "ilosc"), -3);
            EXPECT_EQ(rows("set_nagl", {"status"}), std::vector<std::string>{"3.00"});
        };
        EXPECT_GT(zel_test::kill_at_every_point(loop), 20);
    }
}

// A document posted again in place of the one posted before, the station killed at each point:
// the old document goes only with the writing of the new one, so there is always exactly one
// document of the number, and its stock taken once.
TEST_F(StationTest, AReplacementKilledAtAnyPointLeavesExactlyOneDocument) {
    const uint32_t r = device_document("Fa ", "0012", 1, 12.30, {{"T1", 2, 5.00}});
    ASSERT_TRUE(post());
    {
        db::WorkArea& s = area("set_nagl");
        s.go_to(r);
        put(s, "status", Value(1));
        s.table().flush_record();
    }
    area("naglowek").go_top();
    const std::string old_odn = db::field_text(area("naglowek"), "odnosnik");
    zel_test::KillLoop loop = posting_loop([this](const zel_test::KillAt& kill_at) {
        documents::set_deletion_point_hook(kill_at);
        keys().key('T');
    });
    int replaced = 0;
    loop.check = [&](const zel_test::KillRun&) {
        ASSERT_TRUE(open_station());
        ASSERT_TRUE(stock::finish_left_journal());
        documents::complete_left_deletions();
        vs::finish_left_postings(folder);
        EXPECT_EQ(rows("naglowek", {"nr_dowodu"}), std::vector<std::string>{"12/W1/2024"});
        EXPECT_EQ(rows("pozycje", {"material", "il_analit"}), std::vector<std::string>{"T1|2.00"});
        EXPECT_EQ(num(t1, "ilosc"), 8);
        EXPECT_EQ(num(t1_lots[0], "ilosc"), 2);
        const double status = device_num("set_nagl", r, "status");
        EXPECT_TRUE(status == 1 || status == 3) << status;
        // The document left is the new one exactly when the device document is marked posted.
        const std::vector<std::string> left = rows("naglowek", {"odnosnik"});
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0] == platform::rtrim(old_odn), status == 1) << left[0];
        if (status == 3) ++replaced;
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 10);
    EXPECT_GT(replaced, 1);
}

// A primary document with a return against it, posted again in its place, the station killed at
// each point: after the next start the return refers to the one invoice left, the old one while
// the device document waits, its replacement once it is marked posted.
TEST_F(StationTest, AReplacedPrimaryKilledAtAnyPointLeavesItsReturnReferringToTheInvoiceLeft) {
    const uint32_t r = device_document("Fa ", "0012", 1, 12.30, {{"T1", 2, 5.00}});
    device_document("Fk ", "0001", 3, -6.15, {{"T1", -1, 5.00}},
                    {{"pierw_nr", Value("0012")},
                     {"pierw_data", Value(platform::make_date(2024, 3, 15))}});
    ASSERT_TRUE(post());
    {
        db::WorkArea& s = area("set_nagl");
        s.go_to(r);
        put(s, "status", Value(1));
        s.table().flush_record();
    }
    zel_test::KillLoop loop = posting_loop([this](const zel_test::KillAt& kill_at) {
        documents::set_deletion_point_hook(kill_at);
        keys().key('T');
    });
    int replaced = 0;
    loop.check = [&](const zel_test::KillRun&) {
        ASSERT_TRUE(open_station());
        ASSERT_TRUE(stock::finish_left_journal());
        documents::complete_left_deletions();
        vs::finish_left_postings(folder);
        // The invoice left first in the rows when it is the old one (1), after the return (2)
        // when it is its replacement (3).
        const std::vector<std::string> left = rows("naglowek", {"dokument", "odnosnik", "nr_obcego"});
        const double status = device_num("set_nagl", r, "status");
        if (status == 3) {
            ++replaced;
            EXPECT_EQ(left, (std::vector<std::string>{"Fk|     2|              3", "Fa|     3|"}));
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(left, (std::vector<std::string>{"Fa|     1|", "Fk|     2|              1"}));
        }
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 10);
    EXPECT_GT(replaced, 1);
}

// Alt+Minus in the review unmarks every marked document (a failed one back to its status 2),
// the station killed before each change to the device's header table or its index: at the next
// start the status tag agrees with the table, whatever write the kill came before.
TEST_F(StationTest, AReviewKilledAtAnyWriteOfTheHeadersLeavesTheStatusTagAgreeing) {
    set("p_query", Value(1));
    device_document("Fa ", "0012", 1, 6.15, {{"T1", 1, 5.00}});
    device_document("Fa ", "0013", 1, 6.15, {{"T1", 1, 5.00}}, {{"blad", Value(5)}});
    device_document("Fa ", "0014", 1, 6.15, {{"T1", 1, 5.00}}, {{"status", Value(3)}});
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [this](int n) {
        if (!open_station()) return false;
        keys().key(330).pause().key(platform::term::K_ESC);
        platform::fileio::inject_fault({platform::fileio::Fault::Kind::DieAtAny, n, "SET_NAGL"});
        return vs::showposred();
    };
    int done = 0;
    loop.check = [&](const zel_test::KillRun& run) {
        ASSERT_TRUE(vs::_open_s_nagl(folder, "E"));
        db::WorkArea& n = area("set_nagl");
        zel_test::expect_tags_agree(n);
        // The status tag's own keys: the documents it holds under each status (a scope reads
        // the keys stored) are those of that status in the table, as the posting's seek of "1"
        // takes them.
        for (const char* v : {"0", "1", "2", "3"}) {
            std::vector<uint32_t> tagged, table;
            {
                db::AreaGuard g(n.number());
                n.set_order(4);
                db::cmx_set_scope(n, 0, Value(v));
                db::cmx_set_scope(n, 1, Value(v));
                for (n.go_top(); !n.eof(); n.skip()) tagged.push_back(n.recno());
                db::cmx_set_scope(n, 0, Value());
                db::cmx_set_scope(n, 1, Value());
                n.set_order(0);
            }
            for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
                n.go_to(r);
                if (platform::str(db::field_num(n, "status"), 1, 0) == v) table.push_back(r);
            }
            EXPECT_EQ(tagged, table) << "status " << v << " at point " << run.point;
        }
        // Each document as before the review or as after it.
        const std::vector<std::string> s = rows("set_nagl", {"numer", "status"});
        ASSERT_EQ(s.size(), 3u);
        EXPECT_TRUE(s[0] == "0012|1.00" || s[0] == "0012|0.00") << s[0];
        EXPECT_TRUE(s[1] == "0013|1.00" || s[1] == "0013|2.00") << s[1];
        EXPECT_EQ(s[2], "0014|3.00");
        if (!run.killed) {
            ++done;
            EXPECT_EQ(s, (std::vector<std::string>{"0012|0.00", "0013|2.00", "0014|3.00"}));
        }
        db::areas().close_all();
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 1);
    EXPECT_EQ(done, 1);
}

// A document whose kind another station holds (its semaphore) is recorded with the lock's code
// and writes nothing; the run goes on with the next document.
TEST_F(StationTest, ADocumentWhoseKindAnotherStationHoldsWaitsWithItsCode) {
    const uint32_t fa = device_document("Fa ", "0012", 1, 12.30, {{"T1", 2, 5.00}});
    const uint32_t wz = device_document("Wz ", "0013", 5, 6.15, {{"T2", 1, 5.00}});
    db::areas().close_all();
    zel_test::StationHolding other([] {
        if (!db::_open_set("DOKUMENT", "")) return false;
        db::WorkArea& d = *db::areas().find("dokument");
        d.set_order(1);
        if (!d.seek(Value("00011Fa "))) return false;
        db::AreaGuard g(d.number());
        return db::semaf_t(true);
    });
    ASSERT_TRUE(other.held());
    ASSERT_TRUE(open_station());
    ASSERT_TRUE(post());
    EXPECT_EQ(device_num("set_nagl", fa, "status"), 2);
    EXPECT_EQ(device_num("set_nagl", fa, "blad"), 3);
    EXPECT_EQ(device_num("set_nagl", wz, "status"), 3);
    EXPECT_EQ(rows("naglowek", {"nr_dowodu"}), std::vector<std::string>{"13/W1/2024"});
    EXPECT_EQ(num(t1, "ilosc"), 10);
    EXPECT_EQ(num(t2, "ilosc"), 4);
}

// A station killed in its journal's first writes (the journal made; then its header, lines and
// stock written), before its commit: this station's next posting run, which clears its journal,
// names the dead station's document and the station, and the dead station's next start says
// that its document was not saved, naming it.
TEST_F(StationTest, AJournalKilledInItsFirstWritesIsNamedToBothStations) {
    const std::string dead = std::to_string(platform::fs::station_nr() % 99 + 1);
    struct Point {
        bool journal;  // a point of the journal's work, else of the posting
        const char* name;
        const char* numer;  // the device document's number, posted by this station afterwards
    } const points[] = {{true, "created", "0012"}, {false, "journal filled", "0013"}};
    for (const Point& point : points) {
        SCOPED_TRACE(point.name);
        device_document("Fa ", point.numer, 1, 12.30, {{"T1", 2, 5.00}});
        const std::string number = std::to_string(std::stoi(point.numer)) + "/W1/2024";
        db::areas().close_all();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 3;
            try {
                setenv("ZEL_STATION", dead.c_str(), 1);
                if (open_station()) {
                    if (point.journal)
                        stock::set_journal_point_hook([&point](std::string_view p) {
                            if (p == point.name) raise(SIGKILL);
                        });
                    else
                        vs::set_posting_point_hook([&point](std::string_view p) {
                            if (p == point.name) raise(SIGKILL);
                        });
                    post();
                }
            } catch (...) {
                code = 4;
            }
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        ASSERT_TRUE(stock::journal_files_left());
        // This station posts the device: its run clears the dead one's journal.
        ASSERT_TRUE(open_station());
        ASSERT_TRUE(post());
        EXPECT_FALSE(stock::journal_files_left());
        // The clearing is told once the station holds no lock any more (the review holds the
        // device's tables): here when it gives every lock back.
        std::string told;
        keys().action([&] { told = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        db::_db_unlock(2);
        zel_test::expect_clearing_named(told, "Fa " + number, dead);
        EXPECT_EQ(rows("naglowek", {"nr_dowodu"}).back(), number);
        // The dead station starts again.
        zel_test::expect_start_names_unsaved(keys(), dead, number);
        while (keys().pending() > 0) keys().read_key(1);
    }
}

}  // namespace
