// A save with its postings killed at every point: each step of the save, each point of the
// journal's work and each point of a posting (a record written, its undo notes complete), up to
// the marks written into the header. After the next start's recovery (the journal and the
// postings left half-way) the document is wholly there or absent, no ledger holds it twice, a
// mark in the header always has its entry, and posting the document again (saving it once more
// from the register) leaves every ledger holding it exactly once, with all its marks.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/fs/identity.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/driver.h"
#include "stock/journal/journal.h"
#include "tests/sales/driver/postings_fixture.h"
#include "tests/stock/journal_checks.h"
#include "tests/support/dead_station.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/next_start.h"
#include "tests/support/table_checks.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

// A station's save set to die at its step "lines" (its journal's lines written, before its commit).
void killed_in_lines() {
    sales::set_save_point_hook([](std::string_view p) {
        if (p == "lines") raise(SIGKILL);
        return true;
    });
}

class Driver2PostingsKilled : public driver_testing::PostingsSave {
  protected:
    void TearDown() override {
        platform::suite::set_posting_fault({});
        PostingsSave::TearDown();
    }
    // The document's state in every ledger after a kill: at most once each, and each mark of
    // the header backed by its entry.
    void expect_at_most_once(uint32_t rec) {
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const Entry book = entries("ksiega", odn, "kwota");
        const Entry vat = entries("vat", odn, "pozycja");
        const FkParts fk = fk_parts(odn);
        EXPECT_LE(book.records, 1);
        EXPECT_LE(vat.records, 1);
        EXPECT_LE(fk.accounts.records, 1);
        EXPECT_LE(fk.own.records, 2);
        const std::map<std::string, Settled> s = settlements();
        EXPECT_LE(s.size(), 1u);
        for (const auto& [key, e] : s) EXPECT_DOUBLE_EQ(e.wartosc, 61.50) << key;
        if (db::field_num(n, "lp") != 0) {
            EXPECT_EQ(book.positions, std::set<double>{db::field_num(n, "lp")});
        }
        if (db::field_num(n, "do_vat") != 0) {
            EXPECT_EQ(vat.records, 1);
        }
        if (db::field_num(n, "do_fk") != 0) {
            EXPECT_EQ(fk.accounts.records, 1);
            EXPECT_EQ(fk.own.records, 2);
        }
        if (db::field_value(n, "rozrach").as_log()) {
            EXPECT_EQ(s.size(), 1u);
        }
    }
    // The run's start and its posting settings, made once before the children of a kill loop.
    void run_start() {
        start_of_run();
        settings();
    }
    // The tables a child of a kill loop opens: the run's and the ledgers.
    void open_tables() {
        open_run_tables();
        open_ledgers();
    }
    // The start of a child standing for a station: its run, settings, tables and ledgers.
    void station_start() {
        run_start();
        open_tables();
    }
    // An invoice of A x 5 passed on and saved: whether the save went through.
    bool invoice_saved() {
        begin();
        lines({{"A", 5}});
        passed_on();
        return sales::write_all(Value("tak"), Value(false), Value());
    }
    // An invoice of A x 5 saved and passed on, in a child standing for a station: its exit code
    // (0 saved, 3 refused).
    int invoice_passed_on() { return invoice_saved() ? 0 : 3; }
    // A child standing for the station `station` (empty: this one), started, with `arm` setting
    // where it dies, saving an invoice of A x 5 passed on: its wait status.
    int station_saving(const std::string& station, const std::function<void()>& arm) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                if (!station.empty()) setenv("ZEL_STATION", station.c_str(), 1);
                station_start();
                arm();
                code = invoice_passed_on();
            } catch (...) {
                code = 4;
            }
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // This station on the same folder after a dead one's: its tables opened again and an invoice
    // of A x 2 begun.
    void other_station_begins() {
        db::areas().close_all();
        restart();
        open_ledgers();
        settings();
        begin();
        lines({{"A", 2}});
    }
    // The invoice's number as the messages name it, of the header `n` stands on.
    static std::string number_of(db::WorkArea& n) {
        return "Fa " + platform::alltrim(db::field_text(n, "nr_dowodu"));
    }
    // After the document was posted again: once in every ledger, with every mark.
    void expect_posted_once(uint32_t rec) {
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const Entry book = entries("ksiega", odn, "kwota");
        EXPECT_EQ(book.records, 1);
        EXPECT_DOUBLE_EQ(book.amount, 50);
        EXPECT_EQ(book.positions, std::set<double>{db::field_num(n, "lp")});
        EXPECT_EQ(entries("vat", odn, "pozycja").records, 1);
        // Finance-accounting: the goods account's row and the document's net and VAT.
        const FkParts fk = fk_parts(odn);
        EXPECT_EQ(fk.accounts.records, 1);
        EXPECT_DOUBLE_EQ(fk.accounts.amount, 50);
        EXPECT_EQ(fk.own.records, 2);
        EXPECT_DOUBLE_EQ(fk.own.amount, 61.50);
        EXPECT_EQ(fk.own.positions, fk.accounts.positions);
        area("fk_obr").set_order(1);
        ASSERT_TRUE(area("fk_obr").seek(Value("000112024" + platform::padr("700", 14) + " 3")));
        EXPECT_DOUBLE_EQ(db::field_num(area("fk_obr"), "obroty_ma"), 50);
        const std::map<std::string, Settled> s = settlements();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_DOUBLE_EQ(s.begin()->second.wartosc, 61.50);
        EXPECT_DOUBLE_EQ(s.begin()->second.do_zaplaty, 61.50);
        EXPECT_DOUBLE_EQ(s.begin()->second.kw_pod_doz, 11.50);
        EXPECT_GT(db::field_num(n, "lp"), 0);
        EXPECT_EQ(db::field_num(n, "do_vat"), 1);
        EXPECT_EQ(db::field_num(n, "do_fk"), 1);
        EXPECT_TRUE(db::field_value(n, "rozrach").as_log());
    }
};

TEST_F(Driver2PostingsKilled, KilledAnywhereThePostingsStandOnceAfterPostingAgain) {
    int saved_runs = 0, in_postings = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 200;
    // The run's start and its posting settings are made once; each child opens the tables.
    loop.prepare = [&] { run_start(); };
    loop.child = [&](int n) {
        open_tables();
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
        platform::suite::set_posting_fault(kill_at);
        return invoice_saved();
    };
    loop.check = [&](const zel_test::KillRun&) {
        next_start();
        EXPECT_FALSE(journal_left());
        const std::vector<uint32_t> headers = live("naglowek");
        ASSERT_LE(headers.size(), 1u);
        if (headers.empty()) {
            // Nothing of the document, and nothing posted.
            EXPECT_EQ(live("ksiega").size() + live("vat").size() + live("fk_dok").size() +
                          live("rozrach").size(),
                      0u);
            return;
        }
        ++saved_runs;
        const uint32_t rec = headers.front();
        expect_at_most_once(rec);
        if (!live("ksiega").empty() || !live("rozrach").empty()) ++in_postings;
        // Posted again from the register: the document saved once more.
        open_for_edit(rec);
        ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed")));
        state_.reset();
        expect_posted_once(rec);
    };
    const int killed = zel_test::kill_at_every_point(loop);
    EXPECT_GT(saved_runs, 5);
    // Kills fell between the postings, not only before them.
    EXPECT_GT(in_postings, 3);
    std::fprintf(stderr, "save killed at %d points, %d after the document was saved\n", killed,
                 saved_runs);
}

// A save killed after its document stood and before its postings were over leaves a note that the
// next start finds: the document is named (once), while a save that ran to its end, or one killed
// before its journal was complete, leaves none. Killed once every posting was made (before the
// header's marks), it is named as posted, never as posted in part.
TEST_F(Driver2PostingsKilled, ADocumentLeftUnpostedIsNamedAtTheNextStart) {
    const struct {
        const char* point;
        bool named, posted;
    } cases[] = {{"journal", false, false},
                 {"follow-up", true, false},
                 {"vat:begin", true, false},
                 {"postings:posted", true, true},
                 {nullptr, false, false}};
    const std::string base = dir + "-base";
    db::areas().close_all();
    zel_test::remove_tree(base);
    zel_test::copy_tree(dir, base);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point ? c.point : "not killed");
        zel_test::restore_folder(base, dir);
        const int status = station_saving("", [&c] {
            const std::string point = c.point ? c.point : "";
            auto kill_at = [point](std::string_view p) {
                if (p == point) raise(SIGKILL);
            };
            sales::set_save_point_hook([kill_at](std::string_view p) {
                kill_at(p);
                return true;
            });
            platform::suite::set_posting_fault(kill_at);
        });
        EXPECT_EQ(WIFSIGNALED(status), c.point != nullptr) << status;
        next_start();
        if (c.posted) {
            // What the start tells of it: the postings finished, the marks perhaps missing.
            std::string said;
            keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
            platform::suite::tell_left_unposted();
            EXPECT_NE(said.find("Jego księgowania zakończono."), std::string::npos) << said;
            EXPECT_EQ(said.find("nie został zaksięgowany w całości"), std::string::npos) << said;
            EXPECT_TRUE(platform::suite::left_unposted().empty());  // named once
            EXPECT_EQ(live("naglowek").size(), 1u);
            EXPECT_EQ(live("vat").size(), 1u);  // its VAT register entry is there
            continue;
        }
        const std::vector<std::string> left = platform::suite::left_unposted();
        if (c.named) {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left.front().find("|zaksiegowano"), std::string::npos);
            ASSERT_EQ(live("naglowek").size(), 1u);
            area("naglowek").go_to(live("naglowek").front());
            EXPECT_EQ(left.front().substr(0, left.front().find('|')),
                      db::field_text(area("naglowek"), "odnosnik"));
            EXPECT_TRUE(platform::suite::left_unposted().empty());  // named once
        } else {
            EXPECT_TRUE(left.empty());
        }
    }
    zel_test::remove_tree(base);
}

// A station killed inside its save, after its postings were noted and before its commit: the
// next save, another station's, settles the leftovers and tells of them only once its locks are
// given back, naming the document; it takes the same reference and number (the dead one never
// stood). The dead station's next start then says that its own document was not saved, and
// does not name the other station's invoice as its own, left half-posted.
TEST_F(Driver2PostingsKilled, AnotherStationsSaveOverTheLeftReferenceIsNotTakenForTheDeadOne) {
    const std::string dead = std::to_string(platform::fs::station_nr() % 99 + 1);
    int times[2];
    ASSERT_EQ(pipe(times), 0);
    const int status = station_saving(dead, [this, &times] {
        sales::set_save_point_hook([this, &times](std::string_view p) {
            if (p != "stage 30") return true;
            db::WorkArea& j = area("TRANNAGL");
            j.go_to(2);
            const std::string czas = db::field_text(j, "czas");
            if (czas.size() == 8 && write(times[1], czas.data(), 8) == 8) raise(SIGKILL);
            _exit(5);
        });
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    close(times[1]);
    // The dead save's time, as its journal's header has it: the other save comes in a later
    // second.
    char noted[8] = {};
    ASSERT_EQ(read(times[0], noted, sizeof noted), static_cast<ssize_t>(sizeof noted));
    close(times[0]);
    while (platform::time_hhmmss() == std::string(noted, sizeof noted)) {
    }
    // The other station, on the same folder.
    other_station_begins();
    std::string told;
    bool free_then = false;
    keys().action([&] {
        told = platform::term::screen_text();
        free_then = true;
        for (const char* alias : {"naglowek", "pozycje", "stan_mag"})
            if (area(alias).table().file_locked()) free_then = false;
    }).key(platform::term::K_ENTER);
    ASSERT_TRUE(save());
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").front());
    const std::string number = number_of(n);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(told.find("Usunięto pozostałości przerwanego zapisu dokumentu:"), std::string::npos)
        << told;
    EXPECT_NE(told.find(number + " (stanowisko " + dead + "),"), std::string::npos)
        << number << told;
    EXPECT_TRUE(free_then) << "the message stood over the save's locks";
    // The dead station starts again.
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    platform::suite::tell_left_unposted();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(said.find("nie został zaksięgowany w całości"), std::string::npos) << said;
    EXPECT_NE(said.find("nie został zapisany."), std::string::npos) << said;
    EXPECT_NE(said.find(number), std::string::npos) << said;
    EXPECT_TRUE(platform::suite::left_unposted().empty());  // named once
    // The other station's invoice is as it saved it: not posted, its stock taken.
    EXPECT_EQ(db::field_num(n, "lp"), 0);
    EXPECT_EQ(db::field_num(n, "do_vat"), 0);
}

// A station killed in its journal's first writes (the journal made, its header copied, the
// reference taken, the lines written), before its commit: the other station's save that clears
// its journal names the dead station's invoice and the station, and the dead station's next
// start says that its invoice was not saved, naming it.
TEST_F(Driver2PostingsKilled, AJournalKilledInItsFirstWritesIsNamedToBothStations) {
    const std::string dead = std::to_string(platform::fs::station_nr() % 99 + 1);
    struct Point {
        bool journal;  // a point of the journal's work, else a step of the save
        const char* name;
    };
    const Point points[] = {
        {true, "created"}, {false, "header"}, {false, "reference"}, {false, "lines"}};
    uint32_t saved = 0;
    for (const Point& point : points) {
        SCOPED_TRACE(point.name);
        const int status = station_saving(dead, [&point] {
            if (point.journal)
                stock::set_journal_point_hook([&point](std::string_view p) {
                    if (p == point.name) raise(SIGKILL);
                });
            else
                sales::set_save_point_hook([&point](std::string_view p) {
                    if (p == point.name) raise(SIGKILL);
                    return true;
                });
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        ASSERT_TRUE(stock::journal_files_left());
        // The other station, on the same folder.
        other_station_begins();
        std::string told;
        keys().action([&] { told = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        ASSERT_TRUE(save());
        ++saved;
        ASSERT_EQ(live("naglowek").size(), saved);
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        // The dead invoice never stood: the other one took its number.
        const std::string number = number_of(n);
        EXPECT_EQ(keys().pending(), 0u);
        zel_test::expect_clearing_named(told, number, dead);
        // The dead station starts again (the one its note is told to).
        const std::string said = zel_test::expect_start_names_unsaved(keys(), dead, number);
        EXPECT_EQ(said.find("nie został zaksięgowany w całości"), std::string::npos) << said;
        // A message not shown leaves its key to the next point's.
        while (keys().pending() > 0) keys().read_key(1);
    }
}

// A station killed in its journal's lines, before its commit, while two other stations work on:
// the one whose save clears the journal names the dead station's invoice, the start of the
// third says nothing of it and leaves it to its own station, whose next start says that its
// invoice was not saved, naming it.
TEST_F(Driver2PostingsKilled, AJournalKilledBeforeItsCommitIsToldAtTheKilledStationsOwnStart) {
    const int here = platform::fs::station_nr();
    const std::string dead = std::to_string(here % 99 + 1);
    const std::string third = std::to_string((here + 1) % 99 + 1);
    const char* const was = std::getenv("ZEL_STATION");
    const std::string kept = was ? was : "";
    struct Station {
        std::string kept;
        bool had;
        ~Station() {
            if (had)
                setenv("ZEL_STATION", kept.c_str(), 1);
            else
                unsetenv("ZEL_STATION");
        }
    } give_back{kept, was != nullptr};
    const int status = station_saving(dead, killed_in_lines);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // This station's save clears the dead one's journal.
    other_station_begins();
    keys().key(platform::term::K_ENTER);
    ASSERT_TRUE(save());
    while (keys().pending() > 0) keys().read_key(1);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    const std::string number = number_of(n);
    const auto start_of = [this](const std::string& station) {
        setenv("ZEL_STATION", station.c_str(), 1);
        std::string said;
        keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        platform::suite::tell_left_unposted();
        while (keys().pending() > 0) keys().read_key(1);
        return said;
    };
    const std::string at_third = start_of(third);
    EXPECT_EQ(at_third.find("nie został zapisany."), std::string::npos) << at_third;
    const std::string at_dead = start_of(dead);
    EXPECT_NE(at_dead.find("nie został zapisany."), std::string::npos) << at_dead;
    EXPECT_NE(at_dead.find(number), std::string::npos) << number << at_dead;
}

// Two stations killed one after the other in their journals' lines, before their commits, each
// journal cleared by this station's next save: each clearing names the invoice of the station
// whose journal it cleared, never the one an earlier clearing told of.
TEST_F(Driver2PostingsKilled, EachClearingNamesOnlyTheDocumentOfTheJournalItClears) {
    const int here = platform::fs::station_nr();
    const std::string first = std::to_string(here % 99 + 1);
    const std::string second = std::to_string((here + 1) % 99 + 1);
    for (const std::string& dead : {first, second}) {
        SCOPED_TRACE("station " + dead);
        const int status = station_saving(dead, killed_in_lines);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        other_station_begins();
        std::string told;
        keys().action([&] { told = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        ASSERT_TRUE(save());
        while (keys().pending() > 0) keys().read_key(1);
        EXPECT_NE(told.find("(stanowisko " + dead + ")"), std::string::npos) << told;
        if (dead == second) {
            EXPECT_EQ(told.find("(stanowisko " + first + ")"), std::string::npos) << told;
        }
    }
}

// The save killed at each write of its VAT posting to the register's table and index (the blank
// entry appended, its keys written, its fields put): the next start's undo leaves no live entry
// of the document's posting behind, blank or half-written, and every tag of the register lists
// exactly its records with their keys.
TEST_F(Driver2PostingsKilled, AVatPostingKilledAtItsWritesIsUndoneWithItsKeys) {
    int killed_in_vat = 0;
    for (const char* file : {"/VAT.cdx", "/VAT.dbf"}) {
        zel_test::KillLoop loop;
        loop.folder = dir;
        loop.limit = 60;
        loop.prepare = [&] { run_start(); };
        loop.child = [&](int n) {
            open_tables();
            // The fault is armed when the VAT posting begins: the writes counted are its own.
            platform::suite::set_posting_fault([n, file](std::string_view p) {
                static bool armed = false;
                if (armed || p != "vat:begin") return;
                armed = true;
                platform::fileio::inject_fault({platform::fileio::Fault::Kind::Die, n, file});
            });
            return invoice_saved();
        };
        loop.check = [&](const zel_test::KillRun& run) {
            next_start();
            if (run.killed) ++killed_in_vat;
            db::WorkArea& v = area("vat");
            for (uint32_t r : live("vat")) {
                v.go_to(r);
                EXPECT_FALSE(platform::alltrim(db::field_text(v, "odnosnik")).empty())
                    << file << " record " << r;
            }
            // Each entry is a saved document's (the second round starts from the first's end).
            std::set<std::string> saved;
            db::WorkArea& n = area("naglowek");
            for (uint32_t r : live("naglowek")) {
                n.go_to(r);
                saved.insert(db::field_text(n, "odnosnik"));
            }
            for (uint32_t r : live("vat")) {
                v.go_to(r);
                EXPECT_EQ(saved.count(db::field_text(v, "odnosnik")), 1u) << file << " " << r;
            }
            journal_testing::expect_tags_agree(v, "VAT");
        };
        zel_test::kill_at_every_point(loop);
        if (HasFatalFailure()) break;
    }
    EXPECT_GT(killed_in_vat, 2);
}

// The save with its postings killed before each write it makes to any file, and before each
// file it makes, renames or removes (the journal, the masters and their indexes, the ledgers,
// the undo notes): right after the next start's recoveries (before any editor) the document is
// whole or absent, no journal is left, every ledger holds it at most once with each mark of its
// header backed, every tag of the masters and of the VAT register agrees with its table, and a
// document posted in part is named to be saved again; so for a złoty invoice and for one in
// euro. CI kills at every seventh change (every nineteenth of the euro invoice's);
// ZEL_KILL_SWEEP=all kills at every one.
TEST_F(Driver2PostingsKilled, KilledBeforeEveryWriteTheStateAfterTheStartHolds) {
    const std::string kept = dir + "-kept";
    db::areas().close_all();
    zel_test::remove_tree(kept);
    zel_test::copy_tree(dir, kept);
    // A złoty invoice, and one in euro (its VAT register entry in the currency too).
    for (const bool euro : {false, true}) {
        SCOPED_TRACE(euro ? "EUR" : "PLN");
        int saved_runs = 0, in_part = 0;
        zel_test::FileKillLoop loop;
        loop.folder = dir;
        loop.start = kept;
        loop.step = euro ? 19 : 7;
        loop.stride = 3;
        loop.prepare = [&] { run_start(); };
        loop.open = [&] { open_tables(); };
        loop.work = [&] {
            begin();
            if (euro) in_euro();
            lines({{"A", 5}});
            passed_on();
            return sales::write_all(Value("tak"), Value(false), Value());
        };
        loop.check = [&](const zel_test::KillRun&) {
            zel_test::recover_before_tables();
            restart();
            open_ledgers();
            settings();
            zel_test::recover_with_tables();
            EXPECT_FALSE(journal_left());
            for (const char* t : {"naglowek", "pozycje", "stan_mag", "vat", "ksiega"})
                journal_testing::expect_tags_agree(area(t), t);
            zel_test::expect_open_tables_agree();
            const std::vector<uint32_t> headers = live("naglowek");
            ASSERT_LE(headers.size(), 1u);
            EXPECT_EQ(live("pozycje").empty(), headers.empty());
            const std::vector<std::string> left = platform::suite::left_unposted();
            if (headers.empty()) {
                EXPECT_EQ(live("ksiega").size() + live("vat").size() + live("fk_dok").size() +
                              live("rozrach").size(),
                          0u);
                EXPECT_DOUBLE_EQ(on_hand("A"), 10);
                return;
            }
            ++saved_runs;
            EXPECT_DOUBLE_EQ(on_hand("A"), 5);
            expect_at_most_once(headers.front());
            db::WorkArea& n = area("naglowek");
            n.go_to(headers.front());
            if (db::field_num(n, "lp") == 0 || db::field_num(n, "do_vat") == 0 ||
                db::field_num(n, "do_fk") == 0 || !db::field_value(n, "rozrach").as_log()) {
                ++in_part;
                ASSERT_EQ(left.size(), 1u);
                EXPECT_EQ(left.front().substr(0, left.front().find('|')),
                          db::field_text(n, "odnosnik"));
            }
        };
        const int killed = zel_test::kill_at_every_file_point(loop);
        EXPECT_GT(saved_runs, 0);
        EXPECT_GT(in_part, 0);
        std::fprintf(stderr, "save killed at %d points (changes every %d), %d saved, %d in part\n",
                     killed, zel_test::file_kill_step(loop.step), saved_runs, in_part);
        if (HasFatalFailure()) break;
    }
    zel_test::remove_tree(kept);
}

// An invoice of 61.50 under customer 1 saved again under customer 2 and then under customer 3,
// each time answering "Nie" to "Czy usuna`c` stary zapis w rozrachunkach ?": the entries of
// customers 1 and 2 stay as the operator kept them, 61.50 each, beside customer 3's. Saved
// again under customer 2 ("Tak"), the station dies between the journal's commit and the
// settlement's: the header names customer 2, the shares stand as before. The start finishes the
// settlement step: the invoice's 61.50 leaves customer 3 for customer 2, where it takes up what
// the operator had kept (61.50 once, not twice); customer 1's kept entry stays. Saved again as
// it stands ("Tak"), customer 1's kept entry is taken off too and the 61.50 is owed once.
TEST_F(Driver2PostingsKilled, TheStartMovesTheShareOfAnInvoiceBackUnderAnEntryItsOperatorKept) {
    const uint32_t rec = invoice(5, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    const std::string odn = db::field_text(n, "odnosnik");
    // The stored invoice under the customer, the book's message and the old entry's question
    // answered.
    const auto saved_under = [&](const char* kontrahent, const char* answer) {
        area("tymczas").table().zap();
        open_for_edit(rec);
        ledger_resaved(odn);
        mv::assign("_kontrahent", Value(kontrahent));
        keys().key(platform::term::K_ENTER).type(answer);
        const bool ok = sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed"));
        state_.reset();
        return ok;
    };
    const auto owed = [&] {
        std::map<std::string, double> out;
        for (const auto& [who, e] : settlements()) {
            EXPECT_DOUBLE_EQ(e.wartosc, e.do_zaplaty) << who;
            out[who] = e.do_zaplaty;
        }
        return out;
    };
    ASSERT_TRUE(saved_under("     2", "N"));
    ASSERT_TRUE(saved_under("     3", "N"));
    ASSERT_EQ(owed(), (std::map<std::string, double>{
                          {"1 " + numer, 61.50}, {"2 " + numer, 61.50}, {"3 " + numer, 61.50}}));
    db::areas().close_all();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        restart();
        open_ledgers();
        settings();
        platform::suite::set_posting_fault([](std::string_view point) {
            if (point == "settlement:record") raise(SIGKILL);
        });
        (void)saved_under("     2", "T");
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    next_start();
    db::WorkArea& header = area("naglowek");
    header.go_to(rec);
    ASSERT_EQ(platform::alltrim(db::field_text(header, "kontrahent")), "2");
    EXPECT_EQ(owed(), (std::map<std::string, double>{
                          {"1 " + numer, 61.50}, {"2 " + numer, 61.50}, {"3 " + numer, 0}}));
    (void)platform::suite::left_unposted();
    ASSERT_TRUE(saved_under("     2", "T"));
    EXPECT_EQ(owed(), (std::map<std::string, double>{
                          {"1 " + numer, 0}, {"2 " + numer, 61.50}, {"3 " + numer, 0}}));
}

// An invoice of 61.50 paid in full at its save (by transfer), saved again under customer 2
// ("Czy usuna`c` stary zapis w rozrachunkach ?" yes), killed before each write the save makes to
// any file (between its journal's commit and its settlement's among them), then the start:
// whichever customer its header names, the invoice owes nothing there, its entry holding its
// 61.50 and its payment (naming it, of that customer); an entry it left holds neither amount
// nor payment.
TEST_F(Driver2PostingsKilled,
       APaidInvoiceKilledInItsChangeOfCustomerHasItsPaymentWhereItsShareStands) {
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(2));
    // The book's message, "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the window as proposed.
    keys().key(platform::term::K_ENTER).type("T").key(platform::term::K_CTRL_W);
    const uint32_t rec = invoice(5, false);
    ASSERT_EQ(keys().pending(), 0u);
    ASSERT_EQ(live("platnosc").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string numer = platform::alltrim(db::field_text(n, "nr_dowodu"));
    ledger_resaved(odn);
    const std::string kept = dir + "-kept";
    db::areas().close_all();
    zel_test::remove_tree(kept);
    zel_test::copy_tree(dir, kept);
    int runs = 0, moved = 0;
    zel_test::FileKillLoop loop;
    loop.folder = dir;
    loop.start = kept;
    loop.step = 5;
    loop.stride = 2;
    loop.prepare = [&] { run_start(); };
    loop.open = [&] { open_tables(); };
    loop.work = [&] {
        area("tymczas").table().zap();
        open_for_edit(rec);
        mv::assign("_kontrahent", Value("     2"));
        keys().key(platform::term::K_ENTER).type("T");
        return sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed"));
    };
    loop.check = [&](const zel_test::KillRun&) {
        ++runs;
        next_start();
        (void)platform::suite::left_unposted();
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        const std::string now = platform::alltrim(db::field_text(h, "kontrahent"));
        moved += now == "2";
        std::map<std::string, std::string> want{{now + " " + numer, "61.50 0.00"}};
        if (now != "1") want["1 " + numer] = "0.00 0.00";
        std::map<std::string, std::string> got;
        for (const auto& [who, e] : settlements())
            got[who] = platform::alltrim(platform::str(e.wartosc, 15, 2)) + " " +
                       platform::alltrim(platform::str(e.do_zaplaty, 15, 2));
        EXPECT_EQ(got, want);
        db::WorkArea& p = area("platnosc");
        EXPECT_EQ(live("platnosc").size(), 1u);
        for (uint32_t r : live("platnosc")) {
            p.go_to(r);
            EXPECT_EQ(db::field_text(p, "vat_odn"), odn);
            EXPECT_EQ(platform::alltrim(db::field_text(p, "kontrahent")), now);
            EXPECT_DOUBLE_EQ(db::field_num(p, "kwota"), 61.50);
        }
        EXPECT_TRUE(db::field_value(h, "rozrach").as_log(false));
    };
    const int killed = zel_test::kill_at_every_file_point(loop);
    zel_test::remove_tree(kept);
    EXPECT_GT(runs, 10);
    EXPECT_GT(moved, 0);
    std::fprintf(stderr, "paid invoice's change killed at %d points, %d moved\n", killed, moved);
}

}  // namespace
